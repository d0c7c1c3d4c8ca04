// MusicXML import: note tracks from small inline scores, their timing through divisions, tempo,
// chords, ties, voices and repeats, their names, and files that are no scores.
#include "rixamusicxml.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "host/testing.h"
#include "importtestsupport.h"
#include "rixacontainer.h"
#include "rixatrack.h"

namespace {

using namespace importtest;

// <note> with a pitch like "C4", "F#5", "Bb3", or "rest"; extra child elements go inside.
std::string n(const std::string &pitch, int duration, const std::string &extra = "") {
  // The result is built in three pieces: before holds the marks that lead a note, body its pitch
  // or rest, and after the rest of extra. They are joined around the duration at the end.
  std::string body;
  if (pitch == "rest") {
    body = "<rest/>";
  } else {
    std::string alter;
    // Only a three-character pitch carries an accidental, and any middle character but '#' counts
    // as a flat. "Bb3" gives step B, alter -1, octave 3; "C4" gets no alter element. The octave is
    // the last character alone, so it must be a single digit.
    if (pitch.size() == 3) alter = pitch[1] == '#' ? "<alter>1</alter>" : "<alter>-1</alter>";
    body = "<pitch><step>" + pitch.substr(0, 1) + "</step>" + alter + "<octave>" +
           pitch.substr(pitch.size() - 1) + "</octave></pitch>";
  }
  // Grace and chord marks come before the pitch, as MusicXML orders them.
  std::string before, after = extra;
  // Each mark found in extra is moved from after to before, so callers may pass it together with
  // ties or notations. Only the first occurrence is moved. The comma keeps both the append and the
  // erase under the one if.
  for (const char *lead : {"<grace/>", "<chord/>", "<cue/>"}) {
    size_t at = after.find(lead);
    if (at != std::string::npos) before += lead, after.erase(at, std::string(lead).size());
  }
  // A negative duration leaves the duration element out, as a grace note needs, or lets extra
  // bring a duration of its own. Zero is still written.
  return "<note>" + before + body +
         (duration >= 0 ? "<duration>" + std::to_string(duration) + "</duration>" : "") + after + "</note>";
}

// A quarter note is 4 units of duration. Without a tempo the tests expect 1000 ms for a quarter,
// so n("D4", 8) lasts 2000 ms.
const std::string kDivisions4 = "<attributes><divisions>4</divisions></attributes>";
// A note that continues a tie and is itself tied onward carries both marks, stop and start.
const std::string kTieStart = "<tie type=\"start\"/>";
const std::string kTieStop = "<tie type=\"stop\"/>";

// A partwise score; parts are (id, instrument name or "", measures' contents).
struct Part {
  // Also written as the part's name, and the base of the track name when the part has no
  // instrument.
  std::string id;
  // When empty, no score-instrument element is written at all, rather than one with an empty name.
  std::string instrument;
  // Raw XML for the inside of each measure; score() adds the measure tags and the numbers.
  std::vector<std::string> measures;
};

// Joins the strings without escaping anything, so ids, names and measures must already be valid
// XML text. Tests that need an odd or broken score edit or cut the returned string.
std::string score(const std::vector<Part> &parts) {
  std::string xml =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE score-partwise PUBLIC \"-//Recordare//DTD "
      "MusicXML 3.1 "
      "Partwise//EN\" \"http://www.musicxml.org/dtds/partwise.dtd\">\n<score-partwise "
      "version=\"3.1\"><part-list>";
  // The parts are walked twice: here for the list that declares ids and names, and below for the
  // music. The shared id links the two entries of a part.
  for (const Part &p : parts) {
    xml += "<score-part id=\"" + p.id + "\"><part-name>" + p.id + "</part-name>";
    if (!p.instrument.empty())
      xml += "<score-instrument id=\"" + p.id + "-I1\"><instrument-name>" + p.instrument +
             "</instrument-name></score-instrument>";
    xml += "</score-part>";
  }
  xml += "</part-list>";
  for (const Part &p : parts) {
    xml += "<part id=\"" + p.id + "\">";
    // Measures are numbered from 1 in the order given.
    for (size_t i = 0; i < p.measures.size(); ++i)
      xml += "<measure number=\"" + std::to_string(i + 1) + "\">" + p.measures[i] + "</measure>";
    xml += "</part>";
  }
  return xml + "</score-partwise>";
}

// Each test writes its score to one file and imports it from there, so the tests go through the
// same file-reading entry point as a caller of the container does.
class MusicXmlImport : public ImportFixture {
 protected:
  MusicXmlImport() : ImportFixture("rixamusicxml_case.musicxml") {}

  // Returns what the importer returns: the number of tracks made, 0 for a file passed on as
  // another format or not found, or -1 for a file it claims but gets no part from. The prefix goes
  // before each name with a hyphen; nullptr leaves it out.
  int import(const std::string &text, const char *prefix = "s") {
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the importer opens the file. Binary mode keeps zero bytes and line ends as given. Each call
    // overwrites the text of the one before.
    std::ofstream(path, std::ios::binary) << text;
    return rixaContainer_importMusicXML(c, 0, prefix, path.c_str(), "");
  }
};

// Frames as "time:pitch/duration".
std::vector<std::string> frames(const RixaTrackSt *t) {
  // A missing track gives an empty list, so a comparison fails with readable output instead of
  // crashing on a null pointer.
  std::vector<std::string> out;
  if (!t) return out;
  for (int32_t i = 0; i < t->size; ++i) {
    char buf[96];
    // %g prints six significant digits without trailing zeros. That is why a quarter at tempo
    // 91.9998, 60000 / 91.9998 = 652.17533 ms, is expected as "652.175". Column 0 holds the pitch
    // and column 1 the duration.
    std::snprintf(buf, sizeof buf, "%g:%g/%g", rixaTrack_getTime(t, i),
                  rixaTrack_getMatrixElement(t, i, 0, 0), rixaTrack_getMatrixElement(t, i, 0, 1));
    out.push_back(buf);
  }
  return out;
}

}  // namespace

// Every row is a score of one part whose whole track is compared as text, so a missing, extra or
// misplaced note fails as well as a wrong value.
TEST_F(MusicXmlImport, NotesTable) {
  // At 120 quarters a minute a quarter lasts 60000 / 120 = 500 ms. A mark acts from its place on:
  // in the row with the mark in the middle, C4 keeps its 1000 ms, D4 takes 1000 ms for two
  // quarters and E4 500 ms.
  const std::string tempo120 = "<direction><sound tempo=\"120\"/></direction>";
  // In the row with two endings the measures play as 1, 2, 1, 3, 4, 5, each 4000 ms long. The
  // first C4 is tied into measure 2 and lasts 8000 ms. The second pass goes from measure 1 to E4
  // in measure 3, finds no stop, and its C4 keeps its own 4000 ms.
  struct Case {
    const char *what;
    // The transposition of -2 makes the written D4 sound as 60. The unpitched note beside it also
    // comes out as 60, which is neither its display pitch E4 (64) nor that pitch transposed (62).
    // An octave change of -1 takes 12 off, so C4 becomes 48.
    std::vector<std::string> measures;
    // Frames stand in order of time, and frames at the same time in the order their notes were
    // completed. After a backup the second voice is therefore interleaved with the first: 72 and
    // 48 at 0, then 74 at 2000.
    std::vector<std::string> expected;
  } cases[] = {
      {"quarter C4 then half D4", {kDivisions4 + n("C4", 4) + n("D4", 8)}, {"0:60/1000", "1000:62/2000"}},
      {"tempo 120 halves the times",
       {kDivisions4 + tempo120 + n("C4", 4) + n("D4", 8)},
       {"0:60/500", "500:62/1000"}},
      {"a tempo as the score writes it, fraction and all",
       {kDivisions4 + "<direction><sound tempo=\"91.9998\"/></direction>" + n("C4", 4) + n("D4", 8)},
       {"0:60/652.175", "652.175:62/1304.35"}},
      {"tempo mark in the middle",
       {kDivisions4 + n("C4", 4) + tempo120 + n("D4", 8) + n("E4", 4)},
       {"0:60/1000", "1000:62/1000", "2000:64/500"}},
      {"chord shares the onset; the position moves once",
       {kDivisions4 + n("C4", 4) + n("E4", 4, "<chord/>") + n("G4", 4)},
       {"0:60/1000", "0:64/1000", "1000:67/1000"}},
      {"tied quarters make one note",
       {kDivisions4 + n("C4", 4, kTieStart) + n("C4", 4, kTieStop) + n("D4", 4)},
       {"0:60/2000", "2000:62/1000"}},
      {"tie across a barline with a middle note",
       {kDivisions4 + n("C4", 8) + n("G4", 8, kTieStart), n("G4", 16, kTieStop + kTieStart),
        n("G4", 4, kTieStop)},
       {"0:60/2000", "2000:67/7000"}},
      {"a tie that never stops ends with its part",
       {kDivisions4 + n("C4", 4) + n("A4", 8, kTieStart)},
       {"0:60/1000", "1000:69/2000"}},
      {"a tie stop without start is a plain note", {kDivisions4 + n("C4", 4, kTieStop)}, {"0:60/1000"}},
      {"an orphan tie, then a tied note of the same pitch",
       {kDivisions4 + n("C4", 4, kTieStart) + n("D4", 4) + n("C4", 4, kTieStart) + n("C4", 4, kTieStop)},
       {"0:60/1000", "1000:62/1000", "2000:60/2000"}},
      {"an orphan tie, then a tie stop of the same pitch later",
       {kDivisions4 + n("C4", 4, kTieStart) + n("D4", 4) + n("C4", 4, kTieStop)},
       {"0:60/1000", "1000:62/1000", "2000:60/1000"}},
      {"a tie into the first ending, the second pass taking the second",
       {kDivisions4 + "<barline location=\"left\"><repeat direction=\"forward\"/></barline>" +
            n("C4", 16, kTieStart),
        "<barline location=\"left\"><ending number=\"1\" type=\"start\"/></barline>" + n("C4", 16, kTieStop) +
            "<barline location=\"right\"><ending number=\"1\" type=\"stop\"/><repeat "
            "direction=\"backward\"/></barline>",
        "<barline location=\"left\"><ending number=\"2\" type=\"start\"/></barline>" + n("E4", 16) +
            "<barline location=\"right\"><ending number=\"2\" type=\"stop\"/></barline>",
        n("C4", 16, kTieStart), n("C4", 16, kTieStop)},
       {"0:60/8000", "8000:60/4000", "12000:64/4000", "16000:60/8000"}},
      {"grace note: duration 0, the next note at the same time",
       {kDivisions4 + n("D4", -1, "<grace/>") + n("C4", 4)},
       {"0:62/0", "0:60/1000"}},
      {"rests move the position", {kDivisions4 + n("rest", 4) + n("C4", 4)}, {"1000:60/1000"}},
      {"cue notes are not played but take their time",
       {kDivisions4 + n("C4", 4, "<cue/>") + n("D4", 4)},
       {"1000:62/1000"}},
      {"two voices with backup; the measure ends at the furthest point",
       {kDivisions4 + n("C5", 8) + n("D5", 8) + "<backup><duration>16</duration></backup>" + n("C3", 16),
        n("E4", 4)},
       {"0:72/2000", "0:48/4000", "2000:74/2000", "4000:64/1000"}},
      {"a tie start in the first voice still leaves the second voice on time",
       {kDivisions4 + n("C5", 8) + n("C5", 8, kTieStart) + "<backup><duration>16</duration></backup>" +
            n("rest", 8) + n("E3", 8),
        n("C5", 4, kTieStop)},
       {"0:72/2000", "2000:52/2000", "2000:72/3000"}},  // the tied note is complete only at its stop
      {"forward skips time in a voice",
       {kDivisions4 + n("C4", 16) +
        "<backup><duration>16</duration></backup><forward><duration>8</duration></forward>" + n("G4", 8)},
       {"0:60/4000", "2000:67/2000"}},
      {"a backup past the measure's start stops there",
       {kDivisions4 + n("C4", 4), n("D4", 4) + "<backup><duration>400</duration></backup>" + n("E4", 4)},
       {"0:60/1000", "1000:62/1000", "1000:64/1000"}},
      {"divisions of 0 are ignored",
       {kDivisions4 + "<attributes><divisions>0</divisions></attributes>" + n("C4", 4)},
       {"0:60/1000"}},
      {"transposing instrument: B-flat clarinet",
       {kDivisions4 +
        "<attributes><transpose><diatonic>-1</diatonic><chromatic>-2</chromatic></transpose></attributes>" +
        n("D4", 4) +
        "<note><unpitched><display-step>E</display-step><display-octave>4</display-octave></unpitched>"
        "<duration>4</duration></note>"},
       {"0:60/1000", "1000:60/1000"}},
      {"transposition with octave change",
       {kDivisions4 +
        "<attributes><transpose><chromatic>0</chromatic>"
        "<octave-change>-1</octave-change></transpose></attributes>" +
        n("C4", 4)},
       {"0:48/1000"}},
      {"repeat plays the measures twice, later in time",
       {kDivisions4 + n("C4", 4),
        n("D4", 4) + "<barline location=\"right\"><repeat direction=\"backward\"/></barline>", n("E4", 4)},
       {"0:60/1000", "1000:62/1000", "2000:60/1000", "3000:62/1000", "4000:64/1000"}},
  };
  for (const Case &cs : cases) {
    // The track is fetched by index below, so the container has to be empty before each row.
    rixaContainer_clear(c);
    ASSERT_EQ(import(score({{"P1", "", cs.measures}})), 1) << cs.what;
    EXPECT_EQ(frames(rixaContainer_getTrackByIndex(c, 0, 0)), cs.expected) << cs.what;
  }
}

// Looks at the track around its frames: the column names, the reserved room, the time tags, the
// info entry and the notice sent to listeners.
TEST_F(MusicXmlImport, TrackShapeInfoAndNotice) {
  ASSERT_EQ(import(score({{"P1", "", {kDivisions4 + n("C4", 4) + n("D4", 4) + n("E4", 4)}}})), 1);
  RixaTrackSt *t = rixaContainer_getTrackByIndex(c, 0, 0);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->mxCols, 2);
  // gensym returns the same pointer for the same text, so comparing the pointers compares the
  // names.
  EXPECT_EQ(rixaTrack_getMxColName(t, 0), gensym("pitch"));
  EXPECT_EQ(rixaTrack_getMxColName(t, 1), gensym("duration"));
  // Three notes times 1.5 is 4.5, cut down to 4.
  EXPECT_EQ(t->capacity, 4) << "room for the counted notes × 1.5";
  EXPECT_TRUE(t->timeTags != nullptr);
  t_symbol *gui = nullptr;
  EXPECT_TRUE(rixaTrack_getInfoSymbol(t, gensym("gui"), &gui));
  EXPECT_EQ(gui, gensym("score"));
  // Comparing the whole list checks the number of notices too: adding the track must not send one
  // of its own.
  EXPECT_EQ(notices.codes, (std::vector<int>{0})) << "one notice that the content was replaced";
}

TEST_F(MusicXmlImport, NamesAndOrderOfParts) {
  // All parts share this one measure, because only names and order matter here.
  const std::string m = kDivisions4 + n("C4", 4);
  // P2 stands first in the file but P1 gives the first track. P1 is named after its instrument,
  // and P2 has none and falls back to its id behind the prefix.
  ASSERT_EQ(import(score({{"P2", "", {m}}, {"P1", "Solo Violin", {m}}}), "s"), 2);
  EXPECT_EQ(names(), (std::vector<std::string>{"s-SoloViolin", "s-P2"})) << "parts by id; blanks removed";
  rixaContainer_clear(c);
  // The fallback to the id needs a prefix. Without one, only the instrument name can name a track.
  ASSERT_EQ(import(score({{"P1", "Solo Violin", {m}}, {"P2", "", {m}}}), nullptr), 2);
  EXPECT_EQ(names(), (std::vector<std::string>{"SoloViolin", "<unnamed>"}))
      << "without prefix a nameless part is unnamed";
  rixaContainer_clear(c);
  // A clash of names costs the second track its name, not its place: the import still counts two
  // tracks.
  ASSERT_EQ(import(score({{"P1", "Flute", {m}}, {"P2", "Flute", {m}}}), "s"), 2);
  EXPECT_EQ(names(), (std::vector<std::string>{"s-Flute", "<unnamed>"}))
      << "a name used twice leaves the second unnamed";
}

TEST_F(MusicXmlImport, ReplacesTracksFromBeforeTheImport) {
  RixaTrackSt *old = rixaTrack_createEmpty(2, 1, 2, 0, 1, 0);
  // The old track takes the very name the import will give to part P1. Had it stayed, there would
  // be two tracks, and the new one could not have got the name.
  ASSERT_GE(rixaContainer_addTrack(c, 0, old, gensym("s-P1")), 0);
  ASSERT_EQ(import(score({{"P1", "", {kDivisions4 + n("C4", 4)}}})), 1);
  EXPECT_EQ(names(), (std::vector<std::string>{"s-P1"}));
  EXPECT_EQ(frames(rixaContainer_getTrackByIndex(c, 0, 0)), (std::vector<std::string>{"0:60/1000"}));
}

// The first measure is two quarters long at 120, which makes 1000 ms in both parts. From there a
// quarter lasts 60000 / 30 = 2000 ms, so the half note of the first part takes 4000 ms and the two
// quarters of the second part 2000 ms each.
TEST_F(MusicXmlImport, EveryPartFollowsTheScoreTempo) {
  // The tempo marks stand in the first part only; the second part must follow them in time.
  const std::string tempo = "<direction><sound tempo=\"120\"/></direction>";
  const std::string slow = "<direction><sound tempo=\"30\"/></direction>";
  ASSERT_EQ(import(score({{"P1", "", {kDivisions4 + tempo + n("C4", 4) + n("C4", 4), slow + n("C4", 8)}},
                          {"P2", "", {kDivisions4 + n("E4", 8), n("E4", 4) + n("E4", 4)}}})),
            2);
  EXPECT_EQ(frames(rixaContainer_getTrackByIndex(c, 0, 0)),
            (std::vector<std::string>{"0:60/500", "500:60/500", "1000:60/4000"}));
  EXPECT_EQ(frames(rixaContainer_getTrackByIndex(c, 0, 1)),
            (std::vector<std::string>{"0:64/1000", "1000:64/2000", "3000:64/2000"}))
      << "the second part starts at 120 and slows to 30 at the second measure";
}

// Each measure holds one quarter of a different pitch, so the list of pitches shows the order in
// which the measures were played.
TEST_F(MusicXmlImport, PerformanceOrderShapesTheTimes) {
  const std::string q = kDivisions4;
  struct Case {
    const char *what;
    std::vector<std::string> measures;
    // A fine or a jump to the coda is passed over the first time and obeyed only after the jump
    // back. In the dal segno row, measures 1 to 4 play straight through, then 2 and 3 from the
    // segno, then 5 at the coda: 60, 62, 64, 65, 62, 64, 67.
    std::vector<float> pitches;
  } cases[] = {
      {"first and second endings",
       {q + "<barline location=\"left\"><repeat direction=\"forward\"/></barline>" + n("C4", 4),
        "<barline location=\"left\"><ending number=\"1\" type=\"start\"/></barline>" + n("D4", 4) +
            "<barline location=\"right\"><ending number=\"1\" type=\"stop\"/><repeat "
            "direction=\"backward\"/></barline>",
        "<barline location=\"left\"><ending number=\"2\" type=\"start\"/></barline>" + n("E4", 4) +
            "<barline location=\"right\"><ending number=\"2\" type=\"stop\"/></barline>"},
       {60, 62, 60, 64}},
      {"da capo al fine",
       {q + n("C4", 4), "<direction><sound fine=\"yes\"/></direction>" + n("D4", 4),
        n("E4", 4) + "<direction><sound dacapo=\"yes\"/></direction>"},
       {60, 62, 64, 60, 62}},
      {"dal segno al coda",
       {q + n("C4", 4), "<direction><sound segno=\"s1\"/></direction>" + n("D4", 4),
        n("E4", 4) + "<direction><sound tocoda=\"c1\"/></direction>",
        n("F4", 4) + "<direction><sound dalsegno=\"s1\"/></direction>",
        "<direction><sound coda=\"c1\"/></direction>" + n("G4", 4)},
       {60, 62, 64, 65, 62, 64, 67}},
  };
  for (const Case &cs : cases) {
    rixaContainer_clear(c);
    ASSERT_EQ(import(score({{"P1", "", cs.measures}})), 1) << cs.what;
    // Used without a null check, since the assertion above has already made sure that one track
    // came out.
    RixaTrackSt *t = rixaContainer_getTrackByIndex(c, 0, 0);
    std::vector<float> pitches;
    for (int32_t i = 0; i < t->size; ++i) {
      pitches.push_back(rixaTrack_getMatrixElement(t, i, 0, 0));
      // Repeated measures must move on in time and not go back to the onset of their first pass,
      // so frame i starts at 1000 * i ms.
      EXPECT_DOUBLE_EQ(rixaTrack_getTime(t, i), 1000.0 * i)
          << cs.what << ": one quarter per measure, in order";
    }
    EXPECT_EQ(pitches, cs.pitches) << cs.what;
  }
}

// Files of another format are passed on silently (0); XML that is a score, or broke off before
// saying what it is, is answered here: -1 with one console error when no part can be read.
// Jumps written only in the top part govern every part, as a score means them to.
TEST_F(MusicXmlImport, JumpsInTheTopPartLeadEveryPart) {
  const std::string q = kDivisions4;
  struct Case {
    const char *what;
    // Holds all the jump marks; the lower part is built without any.
    std::vector<std::string> top;
    std::vector<float> lower;  // pitches of the lower part, one per measure played
  } cases[] = {
      {"da capo al fine",
       {q + n("C4", 4), "<direction><sound fine=\"yes\"/></direction>" + n("D4", 4),
        n("E4", 4) + "<direction><sound dacapo=\"yes\"/></direction>"},
       {48, 50, 52, 48, 50}},
      {"dal segno al coda",
       {q + n("C4", 4), "<direction><sound segno=\"s1\"/></direction>" + n("D4", 4),
        n("E4", 4) + "<direction><sound tocoda=\"c1\"/></direction>",
        n("F4", 4) + "<direction><sound dalsegno=\"s1\"/></direction>",
        "<direction><sound coda=\"c1\"/></direction>" + n("G4", 4)},
       {48, 50, 52, 53, 50, 52, 55}},
  };
  for (const Case &cs : cases) {
    rixaContainer_clear(c);
    // The lower part gets as many measures as the top one, each a single quarter: C3, D3, E3, F3,
    // G3, or 48, 50, 52, 53, 55. The five letters limit a row to five measures. Only the first
    // measure sets the divisions.
    std::vector<std::string> lower;
    for (size_t i = 0; i < cs.top.size(); ++i)
      lower.push_back((i ? "" : q) + n(std::string(1, "CDEFG"[i]) + "3", 4));
    ASSERT_EQ(import(score({{"P1", "Top", cs.top}, {"P2", "Low", lower}})), 2) << cs.what;
    std::vector<std::string> expected;
    // The expected text is made from whole numbers, which matches what frames() prints with %g as
    // long as the times stay below a million.
    for (size_t i = 0; i < cs.lower.size(); ++i)
      expected.push_back(std::to_string(1000 * i) + ":" + std::to_string(int(cs.lower[i])) + "/1000");
    EXPECT_EQ(frames(rixaContainer_getTrackByName(c, 0, gensym("s-Low"))), expected) << cs.what;
    // The top part is checked only for its number of notes, which shows that both parts followed
    // the same path.
    EXPECT_EQ(rixaContainer_getTrackByName(c, 0, gensym("s-Top"))->size,
              static_cast<int32_t>(expected.size()))
        << cs.what << ": the top part plays as many measures";
  }
}

// The track added first stays in place through all rows, and the container is not cleared in
// between, so a row that changes anything shows up in the names.
TEST_F(MusicXmlImport, FilesThatGiveNoPartLeaveTheContainerUnchanged) {
  RixaTrackSt *old = rixaTrack_createEmpty(2, 1, 2, 0, 1, 0);
  ASSERT_GE(rixaContainer_addTrack(c, 0, old, gensym("keep")), 0);
  // Adding the track may have sent a notice of its own. Clearing here lets the check after the
  // loop count only what the imports send.
  notices.codes.clear();
  // Taking the console lines also empties the store, so earlier output is not counted for the
  // first row.
  hosttest::takeConsole();
  struct Case {
    const char *what;
    // The binary row gives its length of 8 explicitly, because a plain C string would end at the
    // first zero byte, after "MThd".
    std::string text;
    // 0 leaves the file to other readers and prints nothing; -1 means this reader answers for it
    // and says why. Broken markup such as "<b>1 2 3" gives 0, while a complete <html> document
    // gives -1.
    int result;
    const char *says;  // part of the console line, "" for none
  } cases[] = {
      {"text", "1 2 3\n4 5 6\n", 0, ""},
      {"binary", std::string("MThd\0\0\0\6", 8), 0, ""},
      {"another document", "<html><part id=\"x\"/></html>", -1,
       "it is XML but not a MusicXML score (its document element is <html>)"},
      {"another document with a declaration", "<?xml version=\"1.0\"?>\n<svg width=\"3\"></svg>\n", -1,
       "not a MusicXML score"},
      {"broken markup that never says what it is", "<b>1 2 3\n4 5 6\n", 0, ""},
      {"no parts", "<score-partwise><part-list/></score-partwise>", -1, "no parts in score"},
      {"cut before the first part", "<score-partwise><part-list><score-part id=\"P1\">", -1,
       "before any part"},
      {"cut in the declaration", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE score-part", -1,
       "before its first element"},
      {"timewise score",
       "<score-timewise><measure><part id=\"P1\"><note><pitch><step>C</step><octave>4</octave>"
       "</pitch><duration>1</duration></note></part></measure></score-timewise>",
       -1, "timewise"},
  };
  for (const Case &cs : cases) {
    EXPECT_EQ(import(cs.text), cs.result) << cs.what;
    EXPECT_EQ(names(), (std::vector<std::string>{"keep"})) << cs.what;
    std::vector<hosttest::ConsoleLine> console = hosttest::takeConsole();
    // Tests the first character, so an empty string asks for a silent console.
    if (*cs.says) {
      // Must stop the test when it fails, since console[0] is read next.
      ASSERT_EQ(console.size(), 1u) << cs.what;
      EXPECT_NE(console[0].text.find(cs.says), std::string::npos) << console[0].text;
    } else {
      EXPECT_TRUE(console.empty()) << cs.what;
    }
  }
  EXPECT_TRUE(notices.codes.empty()) << "a file that is not read tells no listener";
  // A file that does not exist gives 0, the same as a file of another format.
  EXPECT_EQ(rixaContainer_importMusicXML(c, 0, "s", tempPath("missing.musicxml").c_str(), ""), 0);

  // The divisions are no number, the duration is negative, and the second note has an unknown step
  // and an octave too large for an int. Only the track count is checked, not which values come
  // out. The -1 makes n() leave out its own duration, so that -5 is the only one.
  EXPECT_EQ(import(score({{"P1",
                           "",
                           {"<attributes><divisions>x</divisions></attributes>" +
                            n("C4", -1, "<duration>-5</duration>") +
                            "<note><pitch><step>Q</step><octave>99999999999</octave></pitch></note>"}}})),
            1)
      << "bad values inside a sound score are read as well as they can be";
}

// Bad divisions are met three times here: measure 1 of P1 is played twice, and P2 has -3. The one
// warning names '0', the first value found.
TEST_F(MusicXmlImport, DivisionsOfZeroOrLessAreSaidOnce) {
  hosttest::takeConsole();
  const std::string repeat = "<barline location=\"right\"><repeat direction=\"backward\"/></barline>";
  ASSERT_EQ(import(score(
                {{"P1",
                  "",
                  {kDivisions4 + "<attributes><divisions>0</divisions></attributes>" + n("C4", 4) + repeat}},
                 {"P2", "", {"<attributes><divisions>-3</divisions></attributes>" + n("D4", 1)}}})),
            2);
  std::vector<hosttest::ConsoleLine> console = hosttest::takeConsole();
  ASSERT_EQ(console.size(), 1u) << "once for the whole score, repeats and parts included";
  EXPECT_EQ(console[0].kind, hosttest::ConsoleKind::Warning);
  EXPECT_NE(console[0].text.find("divisions '0'"), std::string::npos) << console[0].text;
  EXPECT_NE(console[0].text.find(path), std::string::npos) << console[0].text;
  // The 4 set just before the 0 still counts, so the quarter lasts 1000 ms, once for each pass of
  // the repeat.
  EXPECT_EQ(frames(rixaContainer_getTrackByName(c, 0, gensym("s-P1"))),
            (std::vector<std::string>{"0:60/1000", "1000:60/1000"}))
      << "the divisions before stay in force";
}

// Onset and pitch of every note of every track, by track name.
std::vector<std::string> onsets(RixaContainerSt *c) {
  // Durations are left out on purpose of comparison: a tied note cut off before its stop may be
  // shorter than in the whole score, while its onset and pitch stay the same. A track without a
  // name gives entries that start with "@".
  std::vector<std::string> out;
  for (int32_t k = 0; k < c->numTracks; ++k) {
    const RixaTrackSt *t = rixaContainer_getTrackByIndex(c, 0, k);
    for (int32_t i = 0; i < t->size; ++i)
      out.push_back(std::string(t->name ? t->name->s_name : "") + "@" +
                    std::to_string(rixaTrack_getTime(t, i)) + ":" +
                    std::to_string(rixaTrack_getMatrixElement(t, i, 0, 0)));
  }
  return out;
}

// Imports the whole score once as the reference, then every shortened copy, and checks that each
// copy gives only a beginning of what the reference holds.
TEST_F(MusicXmlImport, ACutScoreKeepsTheNotesBeforeTheCut) {
  const std::string q = kDivisions4;
  const std::string good =
      score({{"P1",
              "Flute",
              {q + n("C4", 4) + n("D4", 4, kTieStart), n("D4", 4, kTieStop) + n("E4", 4), n("F4", 8)}},
             {"P2", "Oboe", {q + n("G4", 8), n("A4", 8), n("B4", 8)}}});
  ASSERT_EQ(import(good), 2);
  const std::vector<std::string> full = onsets(c);
  // Four notes for the flute, because the tied D4 counts once, and three for the oboe.
  ASSERT_EQ(full.size(), 7u);
  const size_t rootAt = good.find("<score-partwise");
  int kept = 0;
  // Inside the loop n is the length of the cut text and hides the helper n(). The shortest copy is
  // "<?xml", already enough to mark the file as XML, and starting at 5 keeps n - 2 from running
  // below zero.
  for (size_t n = 5; n < good.size(); ++n) {
    // good[n] is the first character cut away: a '<' there means the text ends just before a tag.
    // A '<' at n - 2 means it ends one character into a tag.
    if (good[n] != '<' && good[n - 2] != '<') continue;  // cuts at each tag and inside its name
    rixaContainer_clear(c);
    notices.codes.clear();
    hosttest::takeConsole();
    const int r = import(good.substr(0, n));
    std::vector<hosttest::ConsoleLine> console = hosttest::takeConsole();
    ASSERT_NE(r, 0) << "cut after " << n << ": an XML file is answered by this reader";
    ASSERT_EQ(console.size(), 1u) << "cut after " << n << ": one line says what happened";
    // A negative result means nothing was taken over, so there must be neither a track nor a
    // notice.
    if (r < 0) {
      EXPECT_EQ(c->numTracks, 0) << "cut after " << n;
      EXPECT_TRUE(notices.codes.empty());
      continue;
    }
    // A cut that gives tracks must at least reach past the start of the root element.
    ASSERT_GT(n, rootAt);
    ++kept;
    EXPECT_NE(console[0].text.find("is damaged"), std::string::npos) << console[0].text;
    EXPECT_EQ(notices.codes, (std::vector<int>{RIXA_CONTAINER_REPLACED}));
    // Each part's notes are the first ones of the whole score's; a part cut off has none.
    std::vector<std::string> got = onsets(c);
    for (const std::string &note : got)
      EXPECT_NE(std::find(full.begin(), full.end(), note), full.end()) << "cut after " << n << ": " << note;
    for (const char *part : {"s-Flute@", "s-Oboe@"}) {
      std::vector<std::string> mine, all;
      // rfind with position 0 can match only at the very start, so this tests for a prefix without
      // searching the rest of the string.
      for (const std::string &x : got)
        if (x.rfind(part, 0) == 0) mine.push_back(x);
      for (const std::string &x : full)
        if (x.rfind(part, 0) == 0) all.push_back(x);
      // Finding each note somewhere in the reference is not enough; this also fixes the order and
      // rules out gaps. A part with no notes passes, as an empty list begins any list.
      EXPECT_TRUE(std::equal(mine.begin(), mine.end(), all.begin()))
          << "cut after " << n << ": a prefix of " << part;
    }
  }
  // Makes sure the checks above really ran, and that not nearly every cut ended in the branch for
  // negative results.
  EXPECT_GT(kept, 50);
}

// Measures 1 and 2 take 4800 ms and are played twice, so measure 3 starts at 9600 ms in both
// parts. The tied flute note starts two quarters later, at 10800, and lasts three quarters, 1800
// ms, up to the last note at 12600.
TEST_F(MusicXmlImport, ExampleFile) {
  const std::string example = std::string(RIXA_TEST_DATA_DIR) + "/../../examples/rixa-duet.musicxml";
  // With no prefix the tracks carry the bare instrument names, their blanks removed.
  ASSERT_EQ(rixaContainer_importMusicXML(c, 0, nullptr, example.c_str(), ""), 2);
  EXPECT_EQ(names(), (std::vector<std::string>{"Flute", "ClarinetinBb"}));
  std::vector<std::string> flute = frames(rixaContainer_getTrackByIndex(c, 0, 0));
  ASSERT_EQ(flute.size(), 19u) << "measures 1 and 2 twice, then 3 and 4 with one tied note";
  EXPECT_EQ(flute[0], "0:76/600") << "tempo 100: a quarter lasts 600 ms";
  EXPECT_EQ(flute[7], "4800:76/600") << "the repeat starts after two measures";
  EXPECT_EQ(flute[17], "10800:81/1800") << "the tie across the bar makes one note";
  EXPECT_EQ(flute[18], "12600:79/1800");
  std::vector<std::string> clarinet = frames(rixaContainer_getTrackByIndex(c, 0, 1));
  ASSERT_EQ(clarinet.size(), 11u);
  EXPECT_EQ(clarinet[0], "0:60/1200") << "written D4 sounds a tone lower";
  EXPECT_EQ(clarinet[8], "9600:62/2400");
  EXPECT_EQ(clarinet[9], "9600:65/2400") << "the chord shares its onset";
  EXPECT_EQ(clarinet[10], "12600:60/1800") << "after the rest";
}

// The import reads a score in one pass over the parsed document and plays its measures from what
// that pass collected; a score whose elements stand where that cannot hold is read through the
// element table instead. Both ways must give the same tracks and the same console lines.
class MusicXmlOnePass : public MusicXmlImport {
 protected:
  // Result, console lines and every track's name and frames after an import of the text.
  std::vector<std::string> outcome(const std::string &text, bool throughElementTable) {
    rixaContainer_clear(c);
    hosttest::takeConsole();
    // This switch is global to the importer. It is set back right after the import, so that later
    // imports in the same process use the usual way again.
    rixaMusicXML_readThroughElementTable = throughElementTable;
    const int r = import(text);
    rixaMusicXML_readThroughElementTable = false;
    std::vector<std::string> out{"returned " + std::to_string(r)};
    for (const hosttest::ConsoleLine &line : hosttest::takeConsole()) out.push_back("console " + line.text);
    for (int32_t i = 0; i < c->numTracks; ++i) {
      const RixaTrackSt *t = rixaContainer_getTrackByIndex(c, 0, i);
      out.push_back("track " + names()[static_cast<size_t>(i)]);
      for (const std::string &f : frames(t)) out.push_back(f);
    }
    return out;
  }
  // Compares the two ways only with each other; the values themselves are held to fixed numbers by
  // the tests above.
  void expectSameBothWays(const std::string &text, const std::string &what) {
    EXPECT_EQ(outcome(text, false), outcome(text, true)) << what;
  }
};

// The rows go from ordinary scores to elements in places where they do not belong. No expected
// notes are written down, because for the odd ones only the agreement of both ways counts.
TEST_F(MusicXmlOnePass, ScoresReadTheSameAsThroughTheElementTable) {
  const std::string q = kDivisions4;
  const std::string forward = "<barline location=\"left\"><repeat direction=\"forward\"/></barline>";
  const std::string backward = "<barline location=\"right\"><repeat direction=\"backward\"/></barline>";
  const std::string transposeDown =
      "<attributes><transpose><diatonic>-1</diatonic><chromatic>-2</chromatic></transpose></attributes>";
  // Packs the ordinary elements into five measures: a tempo change, a chord note shorter than its
  // main note, a tie across a barline, backup and forward, grace, cue and unpitched notes, and a
  // tie written as tied inside notations.
  const Part plainTop{
      "P1",
      "Flute",
      {q + "<direction><sound tempo=\"90\"/></direction>" + n("C4", 4) + n("E4", 2, "<chord/>") +
           n("D4", 4, kTieStart),
       n("D4", 4, kTieStop) + "<backup><duration>4</duration></backup>" + n("F#3", 2) +
           "<forward><duration>2</duration></forward>" + n("rest", 4),
       n("G4", 0, "<grace/>") + n("A4", 4, "<cue/>") + n("Bb4", 4) +
           "<note><unpitched><display-step>E</display-step></unpitched><duration>4</duration></note>",
       "<sound tempo=\"120\"/>" + n("C5", 4, "<notations><tied type=\"start\"/></notations>"),
       n("C5", 4, "<notations><tied type=\"stop\"/></notations>")}};
  // Three measures against the five of the other part, so the shorter part ends while the score
  // goes on. It also brings a transposition that must not reach the other part.
  const Part plainLow{"P2", "Clarinet in Bb", {q + transposeDown + n("D4", 8), n("E4", 8), n("F4", 16)}};
  struct Case {
    const char *what;
    std::string text;
  } cases[] = {
      {"plain, two parts of different lengths", score({plainTop, plainLow})},
      {"repeats",
       score({{"P1", "", {q + forward + n("C4", 4), n("D4", 4, kTieStart) + backward, n("D4", 4, kTieStop)}},
              plainLow})},
      {"endings",
       score({{"P1",
               "",
               {q + forward + n("C4", 4),
                "<barline location=\"left\"><ending number=\"1\" type=\"start\"/></barline>" + n("D4", 4) +
                    "<barline location=\"right\"><ending number=\"1\" type=\"stop\"/><repeat "
                    "direction=\"backward\" "
                    "times=\"3\"/></barline>",
                "<barline location=\"left\"><ending number=\"2, 3\" type=\"start\"/></barline>" + n("E4", 4) +
                    "<barline location=\"right\"><ending number=\"2, 3\" type=\"discontinue\"/></barline>"}},
              plainLow})},
      {"an ending without a repeat",
       score({{"P1",
               "",
               {q + n("C4", 4), "<barline><ending number=\"2\" type=\"start\"/></barline>" + n("D4", 4),
                n("E4", 4)}}})},
      {"da capo al fine in the lower part",
       score({plainLow,
              {"P1",
               "",
               {q + n("C4", 4), "<direction><sound fine=\"yes\"/></direction>" + n("D4", 4),
                n("E4", 4) + "<sound dacapo=\"yes\"/>"}}})},
      {"dal segno al coda",
       score({{"P1",
               "",
               {q + n("C4", 4), "<direction><sound segno=\"s1\"/></direction>" + n("D4", 4),
                n("E4", 4) + "<barline><sound tocoda=\"c1\"/></barline>",
                n("F4", 4) + "<direction><sound dalsegno=\"s1\"/></direction>",
                "<direction><sound coda=\"c1\"/></direction>" + n("G4", 4)}}})},
      {"marks too deep to count",
       score({{"P1",
               "",
               {q + n("C4", 4, "<barline>" + backward + "</barline>"),
                n("D4", 4) +
                    "<direction><direction-type><sound dacapo=\"yes\"/></direction-type></direction>"}}})},
      {"divisions of 0, a tempo of 0, text after a child element",
       score({{"P1",
               "",
               {"<attributes><divisions>0</divisions></attributes><sound tempo=\"0\"/>" + n("C4", 1),
                "<note><pitch><step><x/>D</step><octave>5<y/></octave></pitch><duration> 3 "
                "</duration></note>"}}})},
      {"a note outside the measures of a part",
       [&] {
         std::string s = score({{"P1", "", {q + n("C4", 4), n("D4", 4)}}});
         // Inserting before the second measure's start tag puts the note and the tempo directly
         // into the part, between two measures.
         s.insert(s.find("<measure number=\"2\""), n("E4", 4) + "<print><sound tempo=\"30\"/></print>");
         return s;
       }()},
      {"a note in the part list",
       [&] {
         std::string s = score({{"P1", "", {q + n("C4", 4)}}});
         // Places a note where only part declarations belong, ahead of any part.
         s.insert(s.find("</part-list>"), n("E4", 4));
         return s;
       }()},
      {"a tempo above the parts",
       [&] {
         std::string s = score({{"P1", "", {q + n("C4", 4), n("D4", 4)}}});
         // "<part id" cannot match "<part-list>" or "<part-name>", so the tempo lands after the
         // list and before the first real part.
         s.insert(s.find("<part id"), "<sound tempo=\"30\"/>");
         return s;
       }()},
      {"a measure in a measure",
       score({{"P1", "", {q + n("C4", 4) + "<measure>" + n("D4", 4) + "</measure>", n("E4", 4)}}})},
      {"an instrument name in a measure",
       score({{"P1", "Flute", {q + n("C4", 4) + "<instrument-name>Piccolo</instrument-name>"}}})},
      {"a part that shares its id, and one in the part list",
       [&] {
         std::string s = score({{"P1", "", {q + n("C4", 4)}}, {"P1", "", {q + n("D4", 4)}}});
         // The list now holds an empty part P9, and two further parts share the id P1.
         s.insert(s.find("</part-list>"), "<part id=\"P9\"/>");
         return s;
       }()},
      {"a note in a note",
       score({{"P1",
               "",
               {q + "<note><pitch><step>C</step><octave>4</octave></pitch><duration>4</duration>" +
                n("D4", 2) + "<tie type=\"start\"/></note>" + n("C4", 4, kTieStop)}}})},
      {"names that begin or end like the ones read",
       score({{"P1",
               "",
               {q +
                "<note><pitch><step>C</step><octaves>7</octaves><octave>4</octave><octave->2</octave->"
                "<octave-changes>1</octave-changes></pitch><durations>9</durations><dur>2</dur>"
                "<duration>4</duration><ti type=\"start\"/><ties type=\"start\"/></note>" +
                "<notes><pitch><step>D</step></pitch><duration>4</duration></notes>" +
                "<note><rests/><pitches><step>E</step></pitches><pitch><step>F</step><alters>1</alters>"
                "</pitch><cues/><chords/><graces/><durationx>3</durationx><duration>2</duration></note>" +
                "<backups><duration>2</duration></backups><forwarding><duration>2</duration></forwarding>" +
                n("G4", 4) +
                "<attributes><transposes><chromatic>3</chromatic></transposes>"
                "<divisionsx>8</divisionsx></attributes>" +
                n("A4", 4)}}})},
  };
  for (const Case &cs : cases) expectSameBothWays(cs.text, cs.what);

  const std::string example = std::string(RIXA_TEST_DATA_DIR) + "/../../examples/rixa-duet.musicxml";
  std::ifstream in(example, std::ios::binary);
  // The example runs through the same comparison with its bytes unchanged, as it was opened in
  // binary mode.
  expectSameBothWays(std::string(std::istreambuf_iterator<char>(in), {}), "the example file");
}

// Where a damaged score stops, what was read before is kept and the note still open is not
// played: at every cut of a score with repeats, ties across them and a transposition.
TEST_F(MusicXmlOnePass, EveryCutReadsTheSameAsThroughTheElementTable) {
  const std::string q = kDivisions4;
  // The last measure opens one note more than it closes, so the later cuts also meet a note still
  // open around another one.
  const std::string text = score(
      {{"P1",
        "Flute",
        {q + "<barline location=\"left\"><repeat direction=\"forward\"/></barline>" + n("C4", 4) +
             n("E4", 4, "<chord/>"),
         n("D4", 4, kTieStart) + "<barline location=\"right\"><repeat direction=\"backward\"/></barline>",
         n("D4", 4, kTieStop) + "<direction><sound tempo=\"120\" dacapo=\"yes\"/></direction>"}},
       {"P2",
        "Oboe",
        {q + "<attributes><transpose><chromatic>-3</chromatic></transpose></attributes>" + n("G4", 2) +
             "<backup><duration>2</duration></backup>" + n("A3", 4),
         n("A4", 4), n("B4", 4, "<note>" + n("C5", 4))}}});
  int compared = 0;
  // Cuts at every single character, so the text also ends inside names, attribute values and
  // numbers. The first copy stops just before the root element and holds only the declarations.
  for (size_t cut = text.find("<score-partwise"); cut < text.size(); ++cut) {
    expectSameBothWays(text.substr(0, cut), "cut after " + std::to_string(cut));
    ++compared;
  }
  // If the root element were not found, the loop would not run at all and the test would pass
  // without comparing anything; this count prevents that.
  EXPECT_GT(compared, 500);
}
