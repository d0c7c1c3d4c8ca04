// MusicXML import. A visitor over our MusicXML layer walks the score once in performance order,
// learning the parts, their names, their notes and the score's tempo marks; the tracks are made
// to size and the notes inserted. Positions are kept in quarter notes and turned into ms through
// the whole score's tempo map, so every part follows the tempo marks wherever they stand. The
// tracks join the container only when they are filled. A score that stops being well-formed part
// way is read as far as it goes.
#include "rixamusicxml.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <new>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "musicxml/notevisitor.h"
#include "musicxml/transposevisitor.h"
#include "musicxml/xmlbrowser.h"
#include "musicxml/xmlreader.h"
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
    auto it = std::upper_bound(marks_.begin(), marks_.end(), quarters,
                               [](double q, const Mark &m) { return q < m.at; });
    if (it == marks_.begin()) return quarters * 60000.0 / kDefaultTempo;
    --it;
    return it->ms + (quarters - it->at) * 60000.0 / it->tempo;
  }

 private:
  static constexpr double kDefaultTempo = 60.0;
  struct Mark {
    double at;
    double tempo;
    double ms;
  };
  std::vector<Mark> marks_;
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
      currentTrack_ = it == partTracks_.end() ? nullptr : it->second.track;
      for (const NoteRec &n : part.second) insertNote(n.onset, n.pitch, n.length);
    }
    currentTrack_ = nullptr;
  }
  void handleNote(const notevisitor &note);
  void initilaize();
  // A note element cut short by damage to the file: it is not played.
  void skipNote(const xmlelement &note) { skippedNote_ = note; }
  // Adds a tempo mark at the current position (counting pass), when above 0.
  void handleTempoChange(double tempo);
  // The first divisions value that was not above 0 (and so not used), "" when none.
  const std::string &badDivisions() const { return badDivisions_; }
  void insertNote(double onsetQuarters, float pitch, double lengthQuarters);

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
  void startPart(const xmlelement &part);
  void endPart(const xmlelement &part);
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
  RixaTrackSt *currentTrack_ = nullptr;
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
  onEnd("score-part", [this](const xmlelement &e) {
    if (filling_) {
      nameText_.clear();
      return;
    }
    std::string name;
    for (char ch : nameText_)
      if (ch != ' ' && ch != '\t' && ch != '\r' && ch != '\n') name += ch;
    partNames_[std::string(e.attribute("id"))] = name;
    nameText_.clear();
  });
  onStart("instrument-name", [this](const xmlelement &e) {
    if (!nameText_.empty()) nameText_ += "-";
    nameText_ += e.text();
  });
  onStart("part", [this](const xmlelement &e) { startPart(e); });
  onEnd("part", [this](const xmlelement &e) { endPart(e); });
  onStart("measure", [this](const xmlelement &) { measureStart_ = position_; });
  onEnd("measure", [this](const xmlelement &) { position_ = furthestPosition_; });
  onStart("divisions", [this](const xmlelement &e) {
    int d = e.intValue(0);
    if (d > 0)
      divisions_ = d;
    else if (badDivisions_.empty())  // 0 or less would make every duration endless: said once
      badDivisions_ = "'" + std::string(e.text().substr(0, 32)) + "'";
  });
  onStart("sound", [this](const xmlelement &e) {
    // As the score writes it: a metronome of 91.9998 is not 91.
    if (e.hasAttribute("tempo")) handleTempoChange(musicxml::parseFloat(e.attribute("tempo"), 0.0));
  });
  onStart("backup", [this](const xmlelement &) { inBackup_ = true; });
  onEnd("backup", [this](const xmlelement &) { inBackup_ = false; });
  onStart("forward", [this](const xmlelement &) { inForward_ = true; });
  onEnd("forward", [this](const xmlelement &) { inForward_ = false; });
  onStart("duration", [this](const xmlelement &e) {
    if (!inBackup_ && !inForward_) return;
    double d = quarters(std::max(0, e.intValue(0)));
    previousPosition_ = position_;
    // A backup never leaves its measure.
    position_ = inBackup_ ? std::max(measureStart_, position_ - d) : position_ + d;
    furthestPosition_ = std::max(furthestPosition_, position_);
  });
  onEnd("transpose", [this](const xmlelement &) { transposition_ = semitones(); });
  onEnd("note", [this](const xmlelement &e) {
    if (!(e == skippedNote_)) handleNote(*this);
  });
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
  currentTrack_ = nullptr;
  noteCount_ = 0;
  position_ = previousPosition_ = furthestPosition_ = measureStart_ = 0.0;
  ties_.clear();
  divisions_ = 1;
  transposition_ = 0;
}

void rixavisitor::startPart(const xmlelement &part) {
  resetPart();
  notes_ = &partNotes_[std::string(part.attribute("id"))];
}

void rixavisitor::endPart(const xmlelement &part) {
  // A tie nobody stopped ends with its part.
  for (auto &t : ties_) insertNote(t.second.onset, t.first, t.second.length);
  ties_.clear();
  // Parts sharing an id share a track, so their notes add up.
  if (!filling_) noteCounts_[std::string(part.attribute("id"))] += noteCount_;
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

void rixavisitor::handleNote(const notevisitor &note) {
  if (note.kind() == notevisitor::Kind::None) return;
  const double dur = quarters(note.duration());
  // Cue notes are not played, yet they fill their voice's time like a rest.
  if (note.kind() == notevisitor::Kind::Rest || note.isCue()) {
    if (!note.isChord()) advance(dur);
    return;
  }
  const double onset = note.isChord() ? previousPosition_ : position_;
  float pitch = note.midiPitch();
  pitch = pitch < 0.0f ? 60.0f : pitch + static_cast<float>(transposition_);
  if (note.isGrace()) {
    insertNote(onset, pitch, 0.0);
    return;
  }
  const int tie = note.tie();
  auto it = ties_.find(pitch);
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
  if (!note.isChord()) advance(dur);
}

void rixavisitor::insertNote(double onsetQuarters, float pitch, double lengthQuarters) {
  ++noteCount_;
  if (!filling_) {
    if (notes_) notes_->push_back({onsetQuarters, pitch, lengthQuarters});
    return;
  }
  RixaTrackSt *t = currentTrack_;
  if (!t) return;
  const double onset = tempoMap_.ms(onsetQuarters);
  const double duration = lengthQuarters > 0.0 ? tempoMap_.ms(onsetQuarters + lengthQuarters) - onset : 0.0;
  int32_t i = rixaTrack_getCurrentIndex(t, onset, -1) + 1;
  if (rixaTrack_insert(t, i, 1, 0, 0) != 1) return;
  rixaTrack_setMatrixElement(t, i, 0, 0, pitch);
  rixaTrack_setMatrixElement(t, i, 0, 1, static_cast<float>(duration));
  rixaTrack_setTimeTag(t, i, onset);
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

// Whether a file that gave no tree is still XML that broke off before its first element: it starts
// with the XML declaration (after an optional byte-order mark). No track file of another format
// starts so.
bool startsWithXmlDeclaration(const char *path) {
  FILE *f = std::fopen(path, "rb");
  if (!f) return false;
  char head[8];
  size_t n = std::fread(head, 1, sizeof head, f);
  std::fclose(f);
  std::string_view text(head, n);
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  return text.substr(0, 5) == "<?xml";
}

int importMusicXML(RixaContainerSt *container, int32_t buffer, const char *prefix, const char *path) {
  std::unique_ptr<musicxml::xmltree> tree = musicxml::xmlreader().readFile(path);
  if (!tree) {
    if (!startsWithXmlDeclaration(path)) return 0;  // not XML: the next reader may try it
    rixaImport_error(
        "musicxml import: cannot read XML file '%s': it ends or breaks off before its first element", path);
    return -1;
  }
  const std::string_view root = tree->root().name();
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
  rixavisitor visitor(container, prefix);
  std::string damage;
  if (tree->damaged()) {
    for (const xmlelement &e : tree->openElements())
      if (e.name() == "note") visitor.skipNote(e);
    damage = tree->damage() + " at byte " + std::to_string(tree->damageOffset());
  }
  musicxml::unrolled_xml_tree_browser(visitor).browse(tree->root());
  int32_t b = std::max(0, std::min(buffer, container->numBuffers - 1));
  int n = visitor.createTracks(b);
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
  if (!visitor.badDivisions().empty())
    rixaImport_warning("musicxml import: divisions %s in score '%s' not used: they must be above 0",
                       visitor.badDivisions().c_str(), path);
  visitor.fill();
  visitor.addTracks(b);
  if (tree->damaged())
    rixaImport_error("musicxml import: score '%s' is damaged (%s); the notes before it were kept", path,
                     damage.c_str());
  rixaContainer_callListeners(container, RIXA_CONTAINER_REPLACED, -1, nullptr);
  return n;
}

}  // namespace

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
