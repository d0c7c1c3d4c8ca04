// MusicXML import. One scan over the parsed score collects each measure's steps, which are then
// played in performance order through the importer's visitor (a score the scan cannot take is
// walked by the visitor over its element table instead), learning the parts, their names, their
// notes and the score's tempo marks; the tracks are made to size and the notes inserted.
// Positions are kept in quarter notes and turned into ms through the whole score's tempo map, so
// every part follows the tempo marks wherever they stand. The tracks join the container only when
// they are filled. A score that stops being well-formed part way is read as far as it goes.
#include "rixamusicxml.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <new>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "musicxml/notevisitor.h"
#include "musicxml/transposevisitor.h"
#include "musicxml/xmlbrowser.h"
#include "musicxml/xmlreader.h"
#include "musicxml/xmlscan.h"
#include "rixatrack.h"

namespace {

using musicxml::notevisitor;
using musicxml::xmlelement;

// Tempo marks of the score by position: (quarter notes from the start, quarters per minute).
// Before the first mark the tempo is 60.
class TempoMap {
 public:
  void add(double quarters, double tempo) { marks_.push_back({quarters, tempo, 0.0}); }

  // Sorts the marks (a later mark at an equal position wins) and sums up their times.
  void finish() {
    std::stable_sort(marks_.begin(), marks_.end(), [](const Mark &a, const Mark &b) { return a.at < b.at; });
    double at = 0.0, ms = 0.0, tempo = kDefaultTempo;
    for (Mark &m : marks_) {
      ms += (m.at - at) * 60000.0 / tempo;
      m.ms = ms;
      at = m.at;
      tempo = m.tempo;
    }
  }

  double ms(double quarters) const {
    // The mark in force: the last one not after the position. Notes come mostly in time order,
    // so the one found last is tried first.
    size_t i = last_;
    if (!(i < marks_.size() && marks_[i].at <= quarters &&
          (i + 1 == marks_.size() || quarters < marks_[i + 1].at))) {
      auto it = std::upper_bound(marks_.begin(), marks_.end(), quarters,
                                 [](double q, const Mark &m) { return q < m.at; });
      if (it == marks_.begin()) return quarters * 60000.0 / kDefaultTempo;
      i = last_ = static_cast<size_t>(it - marks_.begin()) - 1;
    }
    const Mark &m = marks_[i];
    return m.ms + (quarters - m.at) * 60000.0 / m.tempo;
  }

 private:
  static constexpr double kDefaultTempo = 60.0;
  struct Mark {
    double at;
    double tempo;
    double ms;
  };
  std::vector<Mark> marks_;
  mutable size_t last_ = 0;  // the mark ms() found last
};

// A tie in progress on one pitch: where it began and how long it has lasted so far (quarters).
struct OpenTie {
  double onset;
  double length;
};

// Whether the tie ends where a note starts; positions are sums of fractions, so up to rounding.
bool reaches(const OpenTie &t, double onset) {
  return std::fabs(t.onset + t.length - onset) <= 1e-9 * std::max(1.0, std::fabs(onset));
}

// The importer's visitor. Lives for one import; owns its maps, the tempo map and, until they are
// handed to the container, the tracks it made. Runs on the caller's thread under its lock.
class rixavisitor : public notevisitor, public musicxml::transposevisitor {
 public:
  rixavisitor(RixaContainerSt *container, const char *prefix);
  ~rixavisitor() override;

  // Makes one note track per part counted; returns how many.
  int createTracks(int32_t buffer);
  // Hands the tracks to the container's buffer.
  void addTracks(int32_t buffer);
  // Inserts the notes the pass over the score collected, timed by its whole tempo map.
  void fill() {
    filling_ = true;
    tempoMap_.finish();
    initilaize();
    for (auto &part : partNotes_) {
      auto it = partTracks_.find(part.first);
      if (it != partTracks_.end() && it->second.track) fillTrack(it->second.track, part.second);
    }
  }
  // What a note element says, as the note visitor gathers it; small, a scan keeps one per note.
  struct NoteFacts {
    int duration;  // divisions
    float midiPitch;
    notevisitor::Kind kind;
    bool grace, cue, chord;
    uint8_t tie;  // notevisitor::Tie bits
  };
  static NoteFacts factsOf(const notevisitor &note) {
    return {note.duration(),
            note.midiPitch(),
            note.kind(),
            note.isGrace(),
            note.isCue(),
            note.isChord(),
            static_cast<uint8_t>(note.tie())};
  }
  // In line where the notes a scan collected are played: it runs for every note played.
  [[gnu::always_inline]] inline void handleNote(const NoteFacts &note);
  void initilaize();
  // A note element cut short by damage to the file: it is not played.
  void skipNote(const xmlelement &note) { skippedNote_ = note; }
  // Adds a tempo mark at the current position (counting pass), when above 0.
  void handleTempoChange(double tempo);
  // The first divisions value that was not above 0 (and so not used), "" when none.
  const std::string &badDivisions() const { return badDivisions_; }
  [[gnu::always_inline]] inline void insertNote(double onsetQuarters, float pitch, double lengthQuarters);

  // The effects of the score's elements, shared by the visit of the element table and the replay
  // of a scan (see ScoreScan).
  void endScorePart(std::string_view id);
  void addInstrumentName(std::string_view name);
  void startPart(std::string_view id);
  // Room for this many more notes of the part being read.
  void reserveNotes(size_t count) {
    if (notes_) notes_->reserve(notes_->size() + count);
  }
  void endPart(std::string_view id);
  void startMeasure() { measureStart_ = position_; }
  void endMeasure() { position_ = furthestPosition_; }
  // `text` as the score writes it, for the line that says the first unusable value once.
  void setDivisions(int d, std::string_view text) {
    if (d > 0)
      divisions_ = d;
    else if (badDivisions_.empty())  // 0 or less would make every duration endless: said once
      badDivisions_ = "'" + std::string(text.substr(0, 32)) + "'";
  }
  // A backup's or forward's duration.
  void move(bool backup, int divisionsCount);
  void setTransposition(int semitones) { transposition_ = semitones; }
  // The tempo a sound element gives, as the score writes it: a metronome of 91.9998 is not 91.
  template <class Element>
  static double tempoOf(const Element &sound) {
    return musicxml::parseFloat(sound.attribute("tempo"), 0.0);
  }

 private:
  struct PartTrack {
    RixaTrackSt *track = nullptr;
    std::string name;  // empty: unnamed
  };
  // A note as the pass over the score found it, in quarters.
  struct NoteRec {
    double onset;
    float pitch;
    double length;
  };

  void resetPart();
  // Puts the part's notes into its track, in time order, timed by the tempo map.
  void fillTrack(RixaTrackSt *t, const std::vector<NoteRec> &notes);
  void advance(double quarters);
  double quarters(int divisionsCount) const { return static_cast<double>(divisionsCount) / divisions_; }

  RixaContainerSt *container_;
  std::string prefix_;
  bool filling_ = false;
  std::map<std::string, PartTrack> partTracks_;
  std::map<std::string, std::vector<NoteRec>> partNotes_;  // by part id, in the order found
  std::vector<NoteRec> *notes_ = nullptr;                  // of the part being read
  std::map<std::string, int64_t> noteCounts_;
  std::map<std::string, std::string> partNames_;
  std::string nameText_;
  int64_t noteCount_ = 0;
  bool inBackup_ = false;
  bool inForward_ = false;
  double position_ = 0.0;          // quarters
  double previousPosition_ = 0.0;  // before the last advance: chord notes start here
  double furthestPosition_ = 0.0;
  double measureStart_ = 0.0;
  std::map<float, OpenTie> ties_;
  TempoMap tempoMap_;
  int divisions_ = 1;
  int transposition_ = 0;
  xmlelement skippedNote_;
  std::string badDivisions_;
};

rixavisitor::rixavisitor(RixaContainerSt *container, const char *prefix)
    : container_(container), prefix_(prefix ? prefix : "") {
  initilaize();
  onEnd("score-part", [this](const xmlelement &e) { endScorePart(e.attribute("id")); });
  onStart("instrument-name", [this](const xmlelement &e) { addInstrumentName(e.text()); });
  onStart("part", [this](const xmlelement &e) { startPart(e.attribute("id")); });
  onEnd("part", [this](const xmlelement &e) { endPart(e.attribute("id")); });
  onStart("measure", [this](const xmlelement &) { startMeasure(); });
  onEnd("measure", [this](const xmlelement &) { endMeasure(); });
  onStart("divisions", [this](const xmlelement &e) { setDivisions(e.intValue(0), e.text()); });
  onStart("sound", [this](const xmlelement &e) {
    if (e.hasAttribute("tempo")) handleTempoChange(tempoOf(e));
  });
  onStart("backup", [this](const xmlelement &) { inBackup_ = true; });
  onEnd("backup", [this](const xmlelement &) { inBackup_ = false; });
  onStart("forward", [this](const xmlelement &) { inForward_ = true; });
  onEnd("forward", [this](const xmlelement &) { inForward_ = false; });
  onStart("duration", [this](const xmlelement &e) {
    if (inBackup_ || inForward_) move(inBackup_, e.intValue(0));
  });
  onEnd("transpose", [this](const xmlelement &) { setTransposition(semitones()); });
  onEnd("note", [this](const xmlelement &e) {
    if (!(e == skippedNote_)) handleNote(factsOf(*this));
  });
}

void rixavisitor::endScorePart(std::string_view id) {
  if (filling_) {
    nameText_.clear();
    return;
  }
  std::string name;
  for (char ch : nameText_)
    if (ch != ' ' && ch != '\t' && ch != '\r' && ch != '\n') name += ch;
  partNames_[std::string(id)] = name;
  nameText_.clear();
}

void rixavisitor::addInstrumentName(std::string_view name) {
  if (!nameText_.empty()) nameText_ += "-";
  nameText_ += name;
}

void rixavisitor::move(bool backup, int divisionsCount) {
  double d = quarters(std::max(0, divisionsCount));
  previousPosition_ = position_;
  // A backup never leaves its measure.
  position_ = backup ? std::max(measureStart_, position_ - d) : position_ + d;
  furthestPosition_ = std::max(furthestPosition_, position_);
}

rixavisitor::~rixavisitor() {
  for (auto &p : partTracks_)
    if (p.second.track) rixaTrack_delete(p.second.track);
}

void rixavisitor::initilaize() {
  nameText_.clear();
  resetPart();
  inBackup_ = inForward_ = false;
}

// The state each part starts from; the tempo is not part of it.
void rixavisitor::resetPart() {
  noteCount_ = 0;
  position_ = previousPosition_ = furthestPosition_ = measureStart_ = 0.0;
  ties_.clear();
  divisions_ = 1;
  transposition_ = 0;
}

void rixavisitor::startPart(std::string_view id) {
  resetPart();
  notes_ = &partNotes_[std::string(id)];
}

void rixavisitor::endPart(std::string_view id) {
  // A tie nobody stopped ends with its part.
  for (auto &t : ties_) insertNote(t.second.onset, t.first, t.second.length);
  ties_.clear();
  // Parts sharing an id share a track, so their notes add up.
  if (!filling_) noteCounts_[std::string(id)] += noteCount_;
}

void rixavisitor::advance(double q) {
  previousPosition_ = position_;
  position_ += q;
  furthestPosition_ = std::max(furthestPosition_, position_);
}

void rixavisitor::handleTempoChange(double tempo) {
  // Below a thousandth of a quarter per minute a note would last for days: no tempo.
  if (tempo >= 1e-3 && !filling_) tempoMap_.add(position_, tempo);
}

void rixavisitor::handleNote(const NoteFacts &note) {
  if (note.kind == notevisitor::Kind::None) return;
  const double dur = quarters(note.duration);
  // Cue notes are not played, yet they fill their voice's time like a rest.
  if (note.kind == notevisitor::Kind::Rest || note.cue) {
    if (!note.chord) advance(dur);
    return;
  }
  const double onset = note.chord ? previousPosition_ : position_;
  float pitch = note.midiPitch;
  pitch = pitch < 0.0f ? 60.0f : pitch + static_cast<float>(transposition_);
  if (note.grace) {
    insertNote(onset, pitch, 0.0);
    return;
  }
  const int tie = note.tie;
  auto it = tie == notevisitor::TieNone ? ties_.end() : ties_.find(pitch);  // untied: not looked at
  if (tie != notevisitor::TieNone && it != ties_.end() && !reaches(it->second, onset)) {
    // A tie that does not end where this note starts was never stopped in playing order (an
    // orphan, a repeat's last note tied into the ending not taken, a tie before a jump): it
    // sounds as a note of its own, and this note starts afresh.
    insertNote(it->second.onset, pitch, it->second.length);
    ties_.erase(it);
    it = ties_.end();
  }
  if (tie == notevisitor::TieNone) {
    insertNote(onset, pitch, dur);
  } else if (tie & notevisitor::TieStart) {
    // The tie goes on: collect its length. The position still moves on, so whatever follows
    // (the next note, a backup to another voice) starts at the right time.
    if (it == ties_.end())
      ties_.emplace(pitch, OpenTie{onset, dur});
    else
      it->second.length += dur;
  } else if (it == ties_.end()) {
    insertNote(onset, pitch, dur);
  } else {
    insertNote(it->second.onset, pitch, it->second.length + dur);
    ties_.erase(it);
  }
  if (!note.chord) advance(dur);
}

void rixavisitor::insertNote(double onsetQuarters, float pitch, double lengthQuarters) {
  ++noteCount_;
  if (!filling_ && notes_) notes_->push_back({onsetQuarters, pitch, lengthQuarters});
}

void rixavisitor::fillTrack(RixaTrackSt *t, const std::vector<NoteRec> &notes) {
  for (const NoteRec &n : notes) {
    const double onset = tempoMap_.ms(n.onset);
    const double duration = n.length > 0.0 ? tempoMap_.ms(n.onset + n.length) - onset : 0.0;
    const int32_t size = t->size;
    // Nearly every note comes after the last frame: written there in place, as appending a frame
    // and setting its values and time tag would leave it.
    if (size < t->capacity && t->mxData && t->timeTags &&
        (size == 0 ? !std::isnan(onset) : onset >= t->timeTags[size - 1])) {
      float *frame = rixaTrack_getFrameData(t, size);  // one row: pitch, duration
      frame[0] = n.pitch;
      frame[1] = static_cast<float>(duration);
      t->timeTags[size] = onset;
      t->size = size + 1;
      continue;
    }
    // Else after the last frame not later.
    const int32_t i = rixaTrack_getCurrentIndex(t, onset, -1) + 1;
    if (rixaTrack_insert(t, i, 1, 0, 0) != 1) continue;
    if (float *frame = rixaTrack_getFrameData(t, i)) {
      frame[0] = n.pitch;
      frame[1] = static_cast<float>(duration);
    }
    rixaTrack_setTimeTag(t, i, onset);
  }
}

int rixavisitor::createTracks(int32_t buffer) {
  int made = 0;
  for (auto &count : noteCounts_) {
    const std::string &id = count.first;
    auto nameIt = partNames_.find(id);
    std::string partName = nameIt == partNames_.end() ? "" : nameIt->second;
    PartTrack p;
    if (!prefix_.empty())
      p.name = prefix_ + "-" + (partName.empty() ? id : partName);
    else
      p.name = partName;
    // A part without notes still gets a proper (time-tagged) note track.
    int64_t capacity = std::max<int64_t>(1, std::min<int64_t>(count.second * 3 / 2, INT32_MAX));
    p.track = rixaTrack_createEmpty(static_cast<int32_t>(capacity), 1, 2, RIXA_NONNUM_NONE, 1, 0);
    if (!p.track) return -1;
    partTracks_[id] = p;
    rixaTrack_setMxColName(p.track, 0, gensym("pitch"));
    rixaTrack_setMxColName(p.track, 1, gensym("duration"));
    t_atom gui;
    atom_setsym(&gui, gensym("score"));
    if (!rixaTrack_setInfo(p.track, gensym("gui"), &gui)) return -1;
    ++made;
  }
  initilaize();
  return made;
}

void rixavisitor::addTracks(int32_t buffer) {
  // A name given to an earlier track of this import leaves the later one unnamed; a name of a
  // track from before the import replaces that track.
  std::set<std::string> used;
  for (auto &p : partTracks_) {
    PartTrack &pt = p.second;
    t_symbol *name = !pt.name.empty() && used.insert(pt.name).second ? gensym(pt.name.c_str()) : nullptr;
    if (rixaContainer_addTrackSilently(container_, buffer, pt.track, name) < 0) {
      rixaImport_error("musicxml import: out of memory adding track '%s'", pt.name.c_str());
      continue;  // the destructor frees it
    }
    pt.track = nullptr;
  }
}

// The import in one pass over the parsed score, without its element table: the scan collects, per
// part and measure, the steps the visit of the element table would take (divisions, tempo marks,
// backups and forwards, transpositions, notes as the note and transposition visitors see them) and
// the measures' repeat and jump marks; the replay plays the measures' steps in performance order
// through the visitor's own handling. It gives up (usable() false) on a score whose elements stand
// where their steps would depend on more than their measure (a note outside any measure, a measure
// in a measure, ...): such a score is read through the element table.
class ScoreScan final : public musicxml::xmlscanner {
 public:
  // textSize: of the score, for a first guess of its number of steps (a note takes some 40 bytes
  // or more); what is reserved and never reached is never touched.
  ScoreScan(rixavisitor &visitor, size_t textSize) : visitor_(visitor) {
    steps_.reserve(std::min<size_t>(textSize / 64, size_t{1} << 24));
  }

  bool usable() const { return usable_; }
  void replay();

  // In line in the walk (see musicxml::scanInLine): it runs for every element of the score.
  [[gnu::always_inline]] inline bool scanStart(const musicxml::xmlnode &e, int depth) override;
  void scanEnd(const musicxml::xmlnode &e, int depth, bool open) override;

 private:
  enum Code : uint8_t {
    Other,
    ScorePart,
    InstrumentName,
    Part,
    Measure,
    Divisions,
    Sound,
    Backup,
    Forward,
    Duration,
    Transpose,
    Note,
    Pitch,
    Step,
    Alter,
    Octave,
    Unpitched,
    Rest,
    Grace,
    Cue,
    Chord,
    Tie,
    Tied,
    Chromatic,
    OctaveChange,
    Barline,
    Direction,
    Repeat,
    Ending
  };
  [[gnu::always_inline]] static inline Code codeOf(const char *name);

  // 16 bytes: a score holds one for every note.
  struct Record {
    union {
      double value;  // divisions, tempo, duration or semitones
      struct {
        int duration;
        float midiPitch;
      } note;  // of a Note, with the facts below
    };
    enum Type : uint8_t { Divisions, Tempo, Backup, Forward, Transpose, Note } type;
    notevisitor::Kind kind;
    bool grace, cue, chord;
    uint8_t tie;

    static Record of(const rixavisitor::NoteFacts &n) {
      Record r;
      r.note = {n.duration, n.midiPitch};
      r.type = Note;
      r.kind = n.kind;
      r.grace = n.grace;
      r.cue = n.cue;
      r.chord = n.chord;
      r.tie = n.tie;
      return r;
    }
    rixavisitor::NoteFacts facts() const {
      return {note.duration, note.midiPitch, kind, grace, cue, chord, tie};
    }
  };
  static_assert(sizeof(Record) == 16);
  struct PartRecord {
    std::string id;
    struct Measure {
      uint32_t first, end;  // its steps
      uint32_t notes;       // how many of them are notes
    };
    std::vector<Measure> measures;
  };

  static bool wantsEnd(Code code) {
    static_assert(Ending < 32, "the codes fit a mask");
    constexpr uint32_t kEnds = 1u << Part | 1u << Measure | 1u << ScorePart | 1u << Note | 1u << Pitch |
                               1u << Backup | 1u << Forward | 1u << Transpose;
    return (kEnds >> code) & 1u;
  }
  void giveUp() { usable_ = false; }
  // What every note holds in line, the rest out of line: the walk stays small.
  [[gnu::always_inline]] inline void startInMeasure(const musicxml::xmlnode &e, int depth, Code code);
  [[gnu::noinline]] void startOtherInMeasure(const musicxml::xmlnode &e, int depth, Code code);
  // Every other start: the part list, parts, measures, and a measure's deepest element yet.
  [[gnu::noinline]] bool startElement(const musicxml::xmlnode &e, int depth, Code code);
  void push(Record::Type type, double value) {
    Record r;
    r.value = value;
    r.type = type;
    add(r);
  }
  void add(const Record &r) { steps_.push_back(r); }

  rixavisitor &visitor_;
  bool usable_ = true;
  std::vector<PartRecord> parts_;
  std::vector<Record> steps_;
  std::vector<std::pair<uint32_t, std::string>> badDivisionTexts_;  // by step, in step order
  std::string_view badDivisionText(uint32_t step) const {
    for (const auto &[at, text] : badDivisionTexts_)
      if (at == step) return text;
    return {};
  }
  std::vector<musicxml::MeasureMarks> marks_;  // by measure, all parts merged
  musicxml::MeasureMarks measureMarks_;        // of the measure being read
  bool measureMarked_ = false;                 // measureMarks_ was read into: most measures have none
  std::vector<Code> codes_;                    // of the open elements, by depth
  int partDepth_ = -1, measureDepth_ = -1;     // -1: not in one
  int skipDepth_ = -1;                         // an element whose content is never visited
  bool skippedOpenNote_ = false;
  // The note and transposition visitors' state.
  bool inNote_ = false, inPitch_ = false, inBackup_ = false, inForward_ = false, inTranspose_ = false;
  rixavisitor::NoteFacts note_{};
  char step_ = 0;
  float alter_ = 0.0f;
  int octave_ = 4;
  int chromatic_ = 0, octaveChange_ = 0;
};

// The names are told apart by their first four bytes, read as one number: every name looked for
// has three letters or more, so a name whose first three are not its end has a fourth byte (a
// letter or its end). The number is hashed into a table without collisions; the rest of the name
// is compared only where the first four bytes agree.
namespace scancodes {

constexpr uint32_t headOf(const char *s) {
  return static_cast<uint32_t>(static_cast<unsigned char>(s[0])) |
         static_cast<uint32_t>(static_cast<unsigned char>(s[1])) << 8 |
         static_cast<uint32_t>(static_cast<unsigned char>(s[2])) << 16 |
         static_cast<uint32_t>(static_cast<unsigned char>(s[3])) << 24;
}

constexpr unsigned slotOf(uint32_t head) { return (head * 0x8c89u) >> 26; }  // 64 slots

struct Entry {
  uint32_t head;  // 0: empty (a name's first byte is never 0)
  uint32_t length;
  const char *name;
  int code;
};

template <size_t N>
constexpr std::array<Entry, 64> tableOf(const std::pair<const char *, int> (&names)[N]) {
  std::array<Entry, 64> t{};
  for (const auto &[name, code] : names) {
    uint32_t length = 0;
    while (name[length]) ++length;
    Entry &e = t[slotOf(headOf(name))];
    if (e.head != 0) return {};  // a collision: no table
    e = Entry{headOf(name), length, name, code};
  }
  return t;
}

}  // namespace scancodes

ScoreScan::Code ScoreScan::codeOf(const char *n) {
  static constexpr std::pair<const char *, int> names[] = {{"alter", Alter},
                                                           {"backup", Backup},
                                                           {"barline", Barline},
                                                           {"chord", Chord},
                                                           {"cue", Cue},
                                                           {"chromatic", Chromatic},
                                                           {"duration", Duration},
                                                           {"divisions", Divisions},
                                                           {"direction", Direction},
                                                           {"ending", Ending},
                                                           {"forward", Forward},
                                                           {"grace", Grace},
                                                           {"instrument-name", InstrumentName},
                                                           {"measure", Measure},
                                                           {"note", Note},
                                                           {"octave", Octave},
                                                           {"pitch", Pitch},
                                                           {"part", Part},
                                                           {"rest", Rest},
                                                           {"repeat", Repeat},
                                                           {"step", Step},
                                                           {"sound", Sound},
                                                           {"score-part", ScorePart},
                                                           {"tie", Tie},
                                                           {"tied", Tied},
                                                           {"transpose", Transpose},
                                                           {"unpitched", Unpitched}};
  static constexpr std::array<scancodes::Entry, 64> table = scancodes::tableOf(names);
  static_assert(table[scancodes::slotOf(scancodes::headOf("note"))].head != 0, "the names share a slot");
  if (!n[0] || !n[1] || !n[2]) return Other;
  const uint32_t head = scancodes::headOf(n);
  const scancodes::Entry &e = table[scancodes::slotOf(head)];
  if (e.head != head) return Other;
  // Each byte read follows one that matched a letter, so none lies past the name's end.
  for (uint32_t i = 4; i < e.length; ++i)
    if (n[i] != e.name[i]) return Other;
  if (e.length < 4 || !n[e.length]) return static_cast<Code>(e.code);
  if (e.code == Octave && musicxml::sameName(n + e.length, "-change")) return OctaveChange;
  return Other;
}

int tieBits(std::string_view type) {
  if (type == "start") return notevisitor::TieStart;
  if (type == "stop") return notevisitor::TieStop;
  return notevisitor::TieNone;
}

// Ends wanted: those with handlers, and the end of a part's element whose content is skipped.
bool ScoreScan::scanStart(const musicxml::xmlnode &e, int depth) {
  if (!usable_ || skipDepth_ >= 0) return false;
  const Code code = codeOf(e.name());
  // Inside a measure, no deeper than an element before: the road nearly every element takes.
  if (measureDepth_ >= 0 && static_cast<size_t>(depth) < codes_.size()) {
    codes_[static_cast<size_t>(depth)] = code;
    if (code != Other) startInMeasure(e, depth, code);
    return wantsEnd(code);
  }
  return startElement(e, depth, code);
}

bool ScoreScan::startElement(const musicxml::xmlnode &e, int depth, Code code) {
  if (codes_.size() <= static_cast<size_t>(depth)) codes_.resize(static_cast<size_t>(depth) + 1);
  codes_[static_cast<size_t>(depth)] = code;
  if (depth == 0) return false;
  if (measureDepth_ >= 0) {
    if (code != Other) startInMeasure(e, depth, code);
    return wantsEnd(code);
  }
  if (partDepth_ >= 0) {
    // Of a part, only its measures are visited.
    if (depth == partDepth_ + 1 && code == Measure) {
      measureDepth_ = depth;
      const uint32_t at = static_cast<uint32_t>(steps_.size());
      parts_.back().measures.push_back({at, at, 0});
      if (measureMarked_) measureMarks_ = musicxml::MeasureMarks();
      measureMarked_ = false;
    } else {
      skipDepth_ = depth;
      return true;
    }
    return wantsEnd(code);
  }
  // Above the parts: their names; what a measure holds has no place here.
  if (depth == 1 && code == Part) {
    partDepth_ = depth;
    parts_.push_back(PartRecord{std::string(e.attribute("id")), {}});
  } else if (code == InstrumentName) {
    visitor_.addInstrumentName(e.text());
  } else if (code != Other && code != ScorePart && code != Barline && code != Direction && code != Repeat &&
             code != Ending) {
    giveUp();
  }
  return wantsEnd(code);
}

// As the note visitor, the transposition visitor and the importer's own handlers take them. What
// every note holds is taken here; the rest out of line.
void ScoreScan::startInMeasure(const musicxml::xmlnode &e, int depth, Code code) {
  switch (code) {
    case Note:
      note_ = rixavisitor::NoteFacts{0,     -1.0f, notevisitor::Kind::None, false,
                                     false, false, notevisitor::TieNone};
      inPitch_ = false;
      step_ = 0;
      alter_ = 0.0f;
      octave_ = 4;
      inNote_ = true;
      return;
    case Pitch:
      if (inNote_ && codes_[static_cast<size_t>(depth) - 1] == Note) {
        note_.kind = notevisitor::Kind::Pitched;
        inPitch_ = true;
      }
      return;
    case Step:
      if (inPitch_) {
        std::string_view t = e.text();
        step_ = (t.size() == 1 && t[0] >= 'A' && t[0] <= 'G') ? t[0] : 0;
      }
      return;
    case Octave:
      if (inPitch_) octave_ = std::clamp(e.intValue(4), 0, 9);
      return;
    case Duration:
      if (inBackup_ || inForward_) break;
      if (inNote_ && codes_[static_cast<size_t>(depth) - 1] == Note)
        note_.duration = std::max(0, e.intValue(0));
      return;
    default:
      break;
  }
  startOtherInMeasure(e, depth, code);
}

void ScoreScan::startOtherInMeasure(const musicxml::xmlnode &e, int depth, Code code) {
  const bool childOfNote = codes_[static_cast<size_t>(depth) - 1] == Note;
  switch (code) {
    case Part:
    case Measure:
    case ScorePart:
    case InstrumentName:
      giveUp();
      break;
    // A note, its pitch, step and octave are taken in line (startInMeasure), never here.
    case Alter:
      if (inPitch_) alter_ = static_cast<float>(std::clamp(e.floatValue(0.0), -12.0, 12.0));
      break;
    case Unpitched:
      if (inNote_ && childOfNote) note_.kind = notevisitor::Kind::Unpitched;
      break;
    case Rest:
      if (inNote_ && childOfNote) note_.kind = notevisitor::Kind::Rest;
      break;
    case Grace:
      if (inNote_ && childOfNote) note_.grace = true;
      break;
    case Cue:
      if (inNote_ && childOfNote) note_.cue = true;
      break;
    case Chord:
      if (inNote_ && childOfNote) note_.chord = true;
      break;
    case Duration: {
      const int v = e.intValue(0);
      if (inNote_ && childOfNote) note_.duration = std::max(0, v);
      if (inBackup_ || inForward_) push(inBackup_ ? Record::Backup : Record::Forward, v);
      break;
    }
    case Tie:
      if (inNote_ && childOfNote) note_.tie |= tieBits(e.attribute("type"));
      break;
    case Tied:
      if (inNote_) note_.tie |= tieBits(e.attribute("type"));
      break;
    case Backup:
      inBackup_ = true;
      break;
    case Forward:
      inForward_ = true;
      break;
    case Transpose:
      inTranspose_ = true;
      chromatic_ = octaveChange_ = 0;
      break;
    case Chromatic:
      if (inTranspose_) chromatic_ = std::clamp(e.intValue(0), -127, 127);
      break;
    case OctaveChange:
      if (inTranspose_) octaveChange_ = std::clamp(e.intValue(0), -10, 10);
      break;
    case Divisions: {
      const int d = e.intValue(0);
      // An unusable value keeps its text for the line that says so.
      if (d <= 0)
        badDivisionTexts_.emplace_back(uint32_t(steps_.size()), std::string(e.text().substr(0, 32)));
      push(Record::Divisions, d);
      break;
    }
    case Sound: {
      if (e.hasAttribute("tempo")) push(Record::Tempo, rixavisitor::tempoOf(e));
      const Code parent = codes_[static_cast<size_t>(depth) - 1];
      if (depth == measureDepth_ + 1 ||
          (depth == measureDepth_ + 2 && (parent == Barline || parent == Direction))) {
        musicxml::readSoundMarks(e, measureMarks_);
        measureMarked_ = true;
      }
      break;
    }
    case Repeat:
      if (depth == measureDepth_ + 2 && codes_[static_cast<size_t>(depth) - 1] == Barline) {
        musicxml::readRepeatMarks(e, measureMarks_);
        measureMarked_ = true;
      }
      break;
    case Ending:
      if (depth == measureDepth_ + 2 && codes_[static_cast<size_t>(depth) - 1] == Barline) {
        musicxml::readEndingMarks(e, measureMarks_);
        measureMarked_ = true;
      }
      break;
    default:
      break;
  }
}

void ScoreScan::scanEnd(const musicxml::xmlnode &e, int depth, bool open) {
  if (!usable_ || depth == 0) return;
  if (skipDepth_ >= 0) {
    if (depth == skipDepth_) skipDepth_ = -1;
    return;
  }
  const Code code = codes_[static_cast<size_t>(depth)];
  if (measureDepth_ < 0) {
    if (depth == partDepth_)
      partDepth_ = -1;
    else if (partDepth_ < 0 && code == ScorePart)
      visitor_.endScorePart(e.attribute("id"));
    return;
  }
  if (depth == measureDepth_) {
    PartRecord &part = parts_.back();
    part.measures.back().end = static_cast<uint32_t>(steps_.size());
    const size_t i = part.measures.size() - 1;
    if (i == marks_.size()) marks_.emplace_back();
    if (measureMarked_) musicxml::mergeMarks(marks_[i], measureMarks_);
    measureDepth_ = -1;
    return;
  }
  switch (code) {
    case Note:
      inNote_ = inPitch_ = false;
      // A note cut short by damage to the file is not played: the innermost one still open.
      if (open && !skippedOpenNote_) {
        skippedOpenNote_ = true;
        break;
      }
      if (note_.kind == notevisitor::Kind::Pitched && step_ != 0) {
        static const int kSemitones[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
        note_.midiPitch = static_cast<float>((octave_ + 1) * 12 + kSemitones[step_ - 'A']) + alter_;
      } else {
        note_.midiPitch = -1.0f;
      }
      add(Record::of(note_));
      ++parts_.back().measures.back().notes;
      break;
    case Pitch:
      inPitch_ = false;
      break;
    case Backup:
      inBackup_ = false;
      break;
    case Forward:
      inForward_ = false;
      break;
    case Transpose:
      inTranspose_ = false;
      push(Record::Transpose, octaveChange_ * 12 + chromatic_);
      break;
    default:
      break;
  }
}

void ScoreScan::replay() {
  const std::vector<int> order = musicxml::performanceOrder(marks_);
  for (const PartRecord &part : parts_) {
    visitor_.startPart(part.id);
    size_t notes = 0;
    for (int i : order)
      if (static_cast<size_t>(i) < part.measures.size()) notes += part.measures[static_cast<size_t>(i)].notes;
    visitor_.reserveNotes(notes);
    for (int i : order) {
      if (static_cast<size_t>(i) >= part.measures.size()) continue;
      const auto &range = part.measures[static_cast<size_t>(i)];
      visitor_.startMeasure();
      for (uint32_t k = range.first; k < range.end; ++k) {
        const Record &s = steps_[k];
        switch (s.type) {
          case Record::Divisions:
            visitor_.setDivisions(int(s.value), s.value > 0 ? std::string_view() : badDivisionText(k));
            break;
          case Record::Tempo:
            visitor_.handleTempoChange(s.value);
            break;
          case Record::Backup:
          case Record::Forward:
            visitor_.move(s.type == Record::Backup, int(s.value));
            break;
          case Record::Transpose:
            visitor_.setTransposition(int(s.value));
            break;
          case Record::Note:
            visitor_.handleNote(s.facts());
            break;
        }
      }
      visitor_.endMeasure();
    }
    visitor_.endPart(part.id);
  }
}

// The first `size` bytes of a file: fewer when it is shorter, none when it cannot be opened.
std::string fileHead(const char *path, size_t size) {
  std::string head(size, '\0');
  FILE *f = std::fopen(path, "rb");
  head.resize(f ? std::fread(head.data(), 1, size, f) : 0);
  if (f) std::fclose(f);
  return head;
}

// Whether a file that gave no tree is still XML that broke off before its first element: it starts
// with the XML declaration (after an optional byte-order mark). No track file of another format
// starts so.
bool startsWithXmlDeclaration(const char *path) {
  const std::string head = fileHead(path, 8);
  std::string_view text(head);
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  return text.substr(0, 5) == "<?xml";
}

// The extension of a path's last component in lower case ("" for none).
std::string lowerExtension(std::string_view path) {
  size_t slash = path.rfind('/'), dot = path.rfind('.');
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return "";
  std::string extension(path.substr(dot + 1));
  for (char &c : extension) c = (char)std::tolower((unsigned char)c);
  return extension;
}

// Whether a file is compressed MusicXML: a zip archive (the .mxl format) named .mxl or holding the
// MusicXML media type or the archive's container entry near its start. A MuseScore file (.mscz)
// is a zip archive with such an entry too, and is not one.
bool isCompressedMusicXML(const char *path) {
  const std::string head = fileHead(path, 4096);
  std::string_view text(head);
  if (text.substr(0, 4) != std::string_view("PK\x03\x04", 4)) return false;
  std::string extension = lowerExtension(path);
  if (extension == "mscz") return false;
  return extension == "mxl" || text.find("application/vnd.recordare.musicxml") != std::string_view::npos ||
         text.find("META-INF/container.xml") != std::string_view::npos;
}

// Whether a file is a MuseScore score: a zip archive named .mscz.
bool isMuseScoreFile(const char *path) {
  return lowerExtension(path) == "mscz" && fileHead(path, 4) == std::string("PK\x03\x04", 4);
}

int importMusicXML(RixaContainerSt *container, int32_t buffer, const char *prefix, const char *path) {
  if (isMuseScoreFile(path)) {
    rixaImport_error(
        "musicxml import: cannot read '%s': a MuseScore file (.mscz) is not a score format read here; "
        "export it as uncompressed MusicXML (.musicxml or .xml)",
        path);
    return -1;
  }
  if (isCompressedMusicXML(path)) {
    rixaImport_error(
        "musicxml import: cannot read '%s': compressed MusicXML (.mxl) is not read here, only "
        "uncompressed MusicXML (.musicxml or .xml)",
        path);
    return -1;
  }
  std::unique_ptr<musicxml::xmltree> tree = musicxml::xmlreader().readFile(path, false);
  if (!tree) {
    if (!startsWithXmlDeclaration(path)) return 0;  // not XML: the next reader may try it
    rixaImport_error(
        "musicxml import: cannot read XML file '%s': it ends or breaks off before its first element", path);
    return -1;
  }
  const std::string_view root = tree->rootName();
  if (root == "score-timewise") {
    rixaImport_error("musicxml import: cannot read '%s': timewise scores are not read, only partwise ones",
                     path);
    return -1;
  }
  if (root != "score-partwise") {
    // Well-formed XML is this reader's file whatever it holds: no other reader makes sense of it.
    if (!tree->damaged()) {
      rixaImport_error(
          "musicxml import: cannot read '%s': it is XML but not a MusicXML score (its document "
          "element is <%.*s>)",
          path, (int)std::min<size_t>(root.size(), 64), root.data());
      return -1;
    }
    // Broken XML that never got to say it is a score is still nothing for another reader.
    if (!startsWithXmlDeclaration(path)) return 0;
    rixaImport_error("musicxml import: cannot read XML file '%s': %s at byte %lld", path,
                     tree->damage().c_str(), tree->damageOffset());
    return -1;
  }
  auto visitor = std::make_unique<rixavisitor>(container, prefix);
  std::string damage;
  if (tree->damaged()) damage = tree->damage() + " at byte " + std::to_string(tree->damageOffset());
  bool scanned = false;
  if (!rixaMusicXML_readThroughElementTable) {
    ScoreScan scan(*visitor, tree->textSize());
    musicxml::scanInLine(*tree, scan);
    if (scan.usable()) {
      scan.replay();
      scanned = true;
    } else {
      visitor = std::make_unique<rixavisitor>(container, prefix);
    }
  }
  if (!scanned) {
    tree->buildElementTable();
    if (tree->damaged())
      for (const xmlelement &e : tree->openElements())
        if (e.name() == "note") visitor->skipNote(e);
    musicxml::unrolled_xml_tree_browser(*visitor).browse(tree->root());
  }
  int32_t b = std::max(0, std::min(buffer, container->numBuffers - 1));
  int n = visitor->createTracks(b);
  if (n < 0) {
    rixaImport_error("musicxml import: out of memory reading '%s'", path);
    return -1;
  }
  if (n == 0) {
    if (tree->damaged())
      rixaImport_error("musicxml import: cannot read score '%s': %s, before any part", path, damage.c_str());
    else
      rixaImport_error("musicxml import: no parts in score '%s'", path);
    return -1;
  }
  if (!visitor->badDivisions().empty())
    rixaImport_warning("musicxml import: divisions %s in score '%s' not used: they must be above 0",
                       visitor->badDivisions().c_str(), path);
  visitor->fill();
  visitor->addTracks(b);
  if (tree->damaged())
    rixaImport_error("musicxml import: score '%s' is damaged (%s); the notes before it were kept", path,
                     damage.c_str());
  rixaContainer_callListeners(container, RIXA_CONTAINER_REPLACED, -1, nullptr);
  return n;
}

}  // namespace

bool rixaMusicXML_readThroughElementTable = false;

int rixaContainer_importMusicXML(RixaContainerSt *container, int32_t buffer, const char *prefix,
                                 const char *path, const char *selection) {
  if (!container || !path) return 0;
  try {
    return importMusicXML(container, buffer, prefix, path);
  } catch (const std::bad_alloc &) {
    rixaImport_error("musicxml import: out of memory reading '%s'", path);
    return -1;
  }
}
