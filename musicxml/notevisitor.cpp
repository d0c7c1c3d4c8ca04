// The note visitor: one note's facts, gathered from its child elements.
#include "musicxml/notevisitor.h"

#include <algorithm>

namespace musicxml {

namespace {

// Only direct children of the note count, so an element of the same name nested deeper cannot
// change the note's facts.
bool childOfNote(const xmlelement &e) { return e.parent().is("note"); }

// Any other type, or a missing one, gives 0, which leaves the callers' OR unchanged.
int tieBits(std::string_view type) {
  if (type == "start") return notevisitor::TieStart;
  if (type == "stop") return notevisitor::TieStop;
  return notevisitor::TieNone;
}

}  // namespace

notevisitor::notevisitor() {
  onStart("note", [this](const xmlelement &) {
    reset();
    inNote_ = true;
  });
  onEnd("note", [this](const xmlelement &) {
    inNote_ = false;
    inPitch_ = false;
  });
  onStart("pitch", [this](const xmlelement &e) {
    if (!inNote_ || !childOfNote(e)) return;
    kind_ = Kind::Pitched;
    inPitch_ = true;
  });
  onEnd("pitch", [this](const xmlelement &) { inPitch_ = false; });
  onStart("step", [this](const xmlelement &e) {
    // The flag set by a direct pitch child stands in for a parent check here and in the alter and
    // octave handlers.
    if (!inPitch_) return;
    std::string_view t = e.text();
    // Anything but one capital letter A to G becomes 0; midiPitch relies on this to keep its table
    // index within 0 to 6.
    step_ = (t.size() == 1 && t[0] >= 'A' && t[0] <= 'G') ? t[0] : 0;
  });
  onStart("alter", [this](const xmlelement &e) {
    // Microtones come as fractions; keep them within any sensible range.
    if (inPitch_) alter_ = static_cast<float>(std::clamp(e.floatValue(0.0), -12.0, 12.0));
  });
  onStart("octave", [this](const xmlelement &e) {
    if (inPitch_) octave_ = std::clamp(e.intValue(4), 0, 9);
  });
  onStart("unpitched", [this](const xmlelement &e) {
    if (inNote_ && childOfNote(e)) kind_ = Kind::Unpitched;
  });
  onStart("rest", [this](const xmlelement &e) {
    if (inNote_ && childOfNote(e)) kind_ = Kind::Rest;
  });
  onStart("grace", [this](const xmlelement &e) {
    if (inNote_ && childOfNote(e)) grace_ = true;
  });
  onStart("cue", [this](const xmlelement &e) {
    if (inNote_ && childOfNote(e)) cue_ = true;
  });
  onStart("chord", [this](const xmlelement &e) {
    if (inNote_ && childOfNote(e)) chord_ = true;
  });
  onStart("duration", [this](const xmlelement &e) {
    // A negative or unreadable duration counts as 0.
    if (inNote_ && childOfNote(e)) duration_ = std::max(0, e.intValue(0));
  });
  // The sounding tie and the notated tied mark say the same; a note may carry either.
  onStart("tie", [this](const xmlelement &e) {
    // The bits add up: a note that ends one tie and starts another holds TieStart | TieStop, which
    // is 3.
    if (inNote_ && childOfNote(e)) tie_ |= tieBits(e.attribute("type"));
  });
  onStart("tied", [this](const xmlelement &e) {
    // A tied mark sits deeper, under the note's notations, so a childOfNote test would reject it.
    if (inNote_) tie_ |= tieBits(e.attribute("type"));
  });
}

// Leaves inNote_ to the start handler. With these defaults, a pitch without an octave is read in
// octave 4, and one without a step makes midiPitch return -1.
void notevisitor::reset() {
  inPitch_ = false;
  kind_ = Kind::None;
  grace_ = cue_ = chord_ = false;
  tie_ = TieNone;
  duration_ = 0;
  step_ = 0;
  alter_ = 0.0f;
  octave_ = 4;
}

float notevisitor::midiPitch() const {
  if (kind_ != Kind::Pitched || step_ == 0) return -1.0f;
  // Semitones above the C of the same octave, since octave numbers change at C and not at A. A4
  // gives (4 + 1) * 12 + 9 = 69; B3 with alter -1 gives 48 + 11 - 1 = 58.
  static const int kSemitones[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
  return static_cast<float>((octave_ + 1) * 12 + kSemitones[step_ - 'A']) + alter_;
}

}  // namespace musicxml
