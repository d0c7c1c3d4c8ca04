// The note and transposition visitors: what they collect from each note and transpose element.
#include "musicxml/notevisitor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "musicxml/transposevisitor.h"
#include "musicxml/xmlbrowser.h"
#include "musicxml/xmlreader.h"

using namespace musicxml;

namespace {

// A snapshot of the visitor's getters for one note. It has to be copied because the visitor reuses
// its state for the next note.
struct Seen {
  notevisitor::Kind kind;
  // MIDI key number, where fractions are quarter tones and the like; -1 when there is no usable
  // pitch.
  float pitch;
  int duration;
  bool grace, cue, chord;
  // Bits of TieStart and TieStop; 0 for a note without ties.
  int tie;
  // Semitones of the transposition in force when the note ended.
  int transpose;
};

// Copies the note facts at each note end, as an importer would.
class Collector : public notevisitor, public transposevisitor {
 public:
  // Base constructors run first and handlers of one name run in the order of registration, so the
  // visitor's own end handler has already closed the note when this one reads it. The getters must
  // therefore keep their values past the end of the note, and be reset only when the next one
  // begins.
  Collector() {
    onEnd("note", [this](const xmlelement &) {
      EXPECT_FALSE(inNote()) << "the base class's end handler runs first";
      notes.push_back({kind(), midiPitch(), duration(), isGrace(), isCue(), isChord(), tie(), semitones()});
    });
  }
  std::vector<Seen> notes;
};

// The measure element gives the fragments the single root that a document needs. If parsing fails,
// the result is empty and the callers' size checks stop the test.
std::vector<Seen> collect(const std::string &notesXml) {
  auto tree = xmlreader().readString("<measure>" + notesXml + "</measure>");
  EXPECT_TRUE(tree);
  Collector c;
  if (tree) tree_browser(c).browse(tree->root());
  return c.notes;
}

}  // namespace

// Pitches follow 12 * (octave + 1) + step + alter, with C as step 0. F sharp 5 is 72 + 5 + 1 = 78,
// B flat 0 is 12 + 11 - 1 = 22, and A4 raised by 0.5 is 69.5. An unknown step such as H gives -1
// but leaves the kind Pitched, and a negative duration reads as 0.
TEST(NoteVisitor, Table) {
  using K = notevisitor::Kind;
  struct Case {
    const char *what;
    std::string xml;
    K kind;
    float pitch;
    int duration;
    bool grace, cue, chord;
    int tie;
  } cases[] = {
      {"C4 is 60", "<note><pitch><step>C</step><octave>4</octave></pitch><duration>4</duration></note>",
       K::Pitched, 60, 4, false, false, false, 0},
      {"alter",
       "<note><pitch><step>F</step><alter>1</alter><octave>5</octave></pitch><duration>2</duration></note>",
       K::Pitched, 78, 2, false, false, false, 0},
      {"flat and low octave", "<note><pitch><step>B</step><alter>-1</alter><octave>0</octave></pitch></note>",
       K::Pitched, 22, 0, false, false, false, 0},
      {"quarter tone", "<note><pitch><step>A</step><alter>0.5</alter><octave>4</octave></pitch></note>",
       K::Pitched, 69.5f, 0, false, false, false, 0},
      {"unpitched",
       "<note><unpitched><display-step>E</display-step><display-octave>4</display-octave></unpitched>"
       "<duration>1</duration></note>",
       K::Unpitched, -1, 1, false, false, false, 0},
      {"rest", "<note><rest/><duration>8</duration></note>", K::Rest, -1, 8, false, false, false, 0},
      {"no kind", "<note><duration>8</duration></note>", K::None, -1, 8, false, false, false, 0},
      {"grace", "<note><grace/><pitch><step>D</step><octave>4</octave></pitch></note>", K::Pitched, 62, 0,
       true, false, false, 0},
      {"cue", "<note><cue/><pitch><step>D</step><octave>4</octave></pitch><duration>1</duration></note>",
       K::Pitched, 62, 1, false, true, false, 0},
      {"chord", "<note><chord/><pitch><step>E</step><octave>4</octave></pitch><duration>1</duration></note>",
       K::Pitched, 64, 1, false, false, true, 0},
      {"tie start", "<note><pitch><step>C</step><octave>4</octave></pitch><tie type=\"start\"/></note>",
       K::Pitched, 60, 0, false, false, false, notevisitor::TieStart},
      {"tie stop and start",
       "<note><pitch><step>C</step><octave>4</octave></pitch><tie type=\"stop\"/><tie "
       "type=\"start\"/></note>",
       K::Pitched, 60, 0, false, false, false, notevisitor::TieStart | notevisitor::TieStop},
      {"tied notation only",
       "<note><pitch><step>C</step><octave>4</octave></pitch><notations><tied "
       "type=\"stop\"/></notations></note>",
       K::Pitched, 60, 0, false, false, false, notevisitor::TieStop},
      {"bad step", "<note><pitch><step>H</step><octave>4</octave></pitch></note>", K::Pitched, -1, 0, false,
       false, false, 0},
      {"negative duration", "<note><rest/><duration>-3</duration></note>", K::Rest, -1, 0, false, false,
       false, 0},
  };
  for (const Case &c : cases) {
    auto notes = collect(c.xml);
    // Stops the test here, since notes[0] does not exist in an empty list.
    ASSERT_EQ(notes.size(), 1u) << c.what;
    const Seen &s = notes[0];
    EXPECT_EQ(s.kind, c.kind) << c.what;
    EXPECT_FLOAT_EQ(s.pitch, c.pitch) << c.what;
    EXPECT_EQ(s.duration, c.duration) << c.what;
    EXPECT_EQ(s.grace, c.grace) << c.what;
    EXPECT_EQ(s.cue, c.cue) << c.what;
    EXPECT_EQ(s.chord, c.chord) << c.what;
    // Both tie and tied elements set these bits, and a note that ends one tie and begins another
    // carries the two together.
    EXPECT_EQ(s.tie, c.tie) << c.what;
  }
}

TEST(NoteVisitor, EachNoteStartsClean) {
  auto notes = collect(
      "<note><chord/><grace/><pitch><step>G</step><alter>1</alter><octave>2</octave></pitch>"
      "<tie type=\"start\"/><duration>3</duration></note>"
      "<note><rest/></note>"
      "<backup><duration>9</duration></backup>");
  // The backup element adds no entry of its own. The first note sets chord, grace, tie and a
  // duration of 3, and the second sets none of them, so a value left over would show in notes[1].
  ASSERT_EQ(notes.size(), 2u);
  EXPECT_EQ(notes[1].kind, notevisitor::Kind::Rest);
  EXPECT_FALSE(notes[1].chord || notes[1].grace) << "flags of the previous note must not leak";
  EXPECT_EQ(notes[1].tie, 0);
  EXPECT_EQ(notes[1].duration, 0) << "a backup's duration is not a note's";
}

TEST(TransposeVisitor, ChromaticPlusOctaveChange) {
  // The rests only sample the transposition: each one records the value that the elements before
  // it have left in force.
  auto notes = collect(
      "<attributes><transpose><diatonic>-1</diatonic><chromatic>-2</chromatic></transpose></attributes>"
      "<note><rest/></note>"
      "<attributes><transpose><chromatic>-3</chromatic><octave-change>-1</octave-change></transpose></"
      "attributes>"
      "<note><rest/></note>"
      "<attributes><transpose><chromatic>5000</chromatic></transpose></attributes><note><rest/></note>"
      "<chromatic>4</chromatic><note><rest/></note>");
  ASSERT_EQ(notes.size(), 4u);
  // The diatonic value of -1 is not added; only chromatic steps and octaves count.
  EXPECT_EQ(notes[0].transpose, -2) << "B-flat instrument: chromatic -2";
  // -3 + 12 * -1 = -15. The new transpose element replaces the earlier -2 and does not add to it.
  EXPECT_EQ(notes[1].transpose, -15) << "octave change counts 12 semitones";
  EXPECT_EQ(notes[2].transpose, 127) << "absurd values are bounded";
  // The stray 4 changes nothing, so the bounded value of the last real transpose stays in force.
  EXPECT_EQ(notes[3].transpose, 127) << "a chromatic element outside a transpose is not read";
}
