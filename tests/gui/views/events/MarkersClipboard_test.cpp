// The markers clipboard text: exact form, numbers that read back, labels with blanks kept whole,
// short records and texts that are no markers.
#include "MarkersClipboard.h"

#include <gtest/gtest.h>

namespace {
// Cue, duration and offset are 32-bit values in the track: "%.9g" gives them back exactly.
bool same(const MarkerRecord &a, const MarkerRecord &b) {
  // Time is compared unrounded, so the times in these tests keep within nine significant digits,
  // as 1234.5678 does. The other numbers are narrowed first: 0.1f is written as 0.100000001, which
  // reads back as a different double but the same float.
  return a.time == b.time && float(a.cue) == float(b.cue) && a.label == b.label &&
         float(a.duration) == float(b.duration) && float(a.offset) == float(b.offset);
}
}  // namespace

// The keyword stands once at the front and the records follow with nothing to mark where one ends.
// A reader can only count fields, five a marker, so each field has to be written even when it is 0
// or empty.
TEST(MarkersClipboard, WritesTheKeywordAndFiveFieldsAMarker) {
  const std::vector<MarkerRecord> markers{{1000, -1, "intro", 0, 0}, {2500, 3, "verse", 400, -20}};
  EXPECT_EQ(MarkersClipboard::encode(markers), "insertpoints 1000 -1 intro 0 0 2500 3 verse 400 -20");
  // No markers still gives the bare keyword without a trailing blank, a text that decode accepts
  // as an empty list.
  EXPECT_EQ(MarkersClipboard::encode({}), "insertpoints");
}

// Nine significant digits with trailing zeros dropped: 1500 stays "1500", a third stops after nine
// 3s, and 0.1f, which is 0.10000000149 as a double, ends at 0.100000001.
TEST(MarkersClipboard, NumbersAreWrittenSoTheyReadBack) {
  struct Case {
    double value;
    const char *text;
  } cases[] = {{1500, "1500"},
               {12.25, "12.25"},
               {-1, "-1"},
               {1.0 / 3.0, "0.333333333"},
               {double(0.1f), "0.100000001"}};
  for (const Case &c : cases) EXPECT_EQ(MarkersClipboard::formatNumber(c.value), c.text);
}

TEST(MarkersClipboard, RoundTrips) {
  const std::vector<std::vector<MarkerRecord>> cases{
      {{1000, -1, "", 0, 0}, {2000, 2, "b", 5, 6}},             // an empty label leaves two blanks
      {{1000, -1, "the bridge", 10, 0}, {3000, 1, "x", 0, 0}},  // a blank does not shift the fields
      {{5, 0, "say \"hi\" \\ now", 0, 0}},                      // quotes and backslashes inside quotes
      {{5, 0, "\"quoted", 0, 0}},                               // a bare label cannot open with a quote
      {{1234.5678, double(0.1f), "lbl", double(0.1f), double(-0.3f)}},
  };
  for (const auto &markers : cases) {
    const juce::String text = MarkersClipboard::encode(markers);
    // A fresh vector for each case, so the size check below counts only what this text gave.
    std::vector<MarkerRecord> back;
    ASSERT_TRUE(MarkersClipboard::decode(text, back)) << text;
    ASSERT_EQ(back.size(), markers.size()) << text;
    for (size_t i = 0; i < markers.size(); ++i) EXPECT_TRUE(same(back[i], markers[i])) << text;
  }
  // An empty label is written as nothing between its two separators, which leaves cue and duration
  // two blanks apart. Merging blanks on reading would take the duration 0 for the label and shift
  // the fields after it.
  EXPECT_TRUE(MarkersClipboard::encode({{1000, -1, "", 0, 0}}).contains("-1  0"));
  // The blank inside the label would split it into two fields, hence the quotes; "intro" above
  // needs none.
  EXPECT_EQ(MarkersClipboard::encode({{1, -1, "a b", 0, 0}}), "insertpoints 1 -1 \"a b\" 0 0");
}

// Fields are taken by position. In the first text "100 2 a 3 4" fills one record and "200 5" opens
// a second one that lacks its label, duration and offset.
TEST(MarkersClipboard, ReadsShortRecordsBareFieldsAndTrailingLineEnds) {
  std::vector<MarkerRecord> back;
  ASSERT_TRUE(MarkersClipboard::decode("insertpoints 100 2 a 3 4 200 5", back));
  ASSERT_EQ(back.size(), 2u);
  EXPECT_TRUE(same(back[1], {200, 5, "", 0, 0})) << "missing numbers read 0, a missing label empty";
  // Here x stands in the cue's place and y in the duration's, so both read 0 while the 7 still
  // lands in the offset. The line end is not part of the last field.
  ASSERT_TRUE(MarkersClipboard::decode("insertpoints 100 x lab y 7\n", back));
  ASSERT_EQ(back.size(), 1u);
  EXPECT_TRUE(same(back[0], {100, 0, "lab", 0, 7})) << "a field that is no number reads 0";
  // The vector still holds the marker of the text before, so its being empty afterwards shows that
  // decode replaces the contents and does not append.
  ASSERT_TRUE(MarkersClipboard::decode("insertpoints", back));
  EXPECT_TRUE(back.empty());
  // Without a closing quote the label runs to the end of the text, its blank included.
  ASSERT_TRUE(MarkersClipboard::decode("insertpoints 1 2 \"unclosed label", back));
  ASSERT_EQ(back.size(), 1u);
  EXPECT_EQ(back[0].label, "unclosed label");
}

// Every field's number reads as JUCE reads a number, whether the reader takes the plain decimals'
// short way or not, for markers and notes alike.
TEST(MarkersClipboard, NumbersReadAsJuceReadsThem) {
  // A mix of plain decimals, exponents, signs, hexadecimal, leading zeros, trailing text, and more
  // digits or a larger exponent than a double can hold.
  const char *fields[] = {"0",
                          "-0",
                          "5.",
                          "12.25",
                          "0.100000001",
                          "100000.5",
                          "-1234.5678",
                          "1e3",
                          ".5",
                          "-.5",
                          "+3",
                          "0x10",
                          "1.5e-7",
                          "00012",
                          "-",
                          "7abc",
                          "1e400",
                          "12345678901234567",
                          "0.30000000000000004"};
  for (const char *field : fields) {
    // The expected value comes from JUCE itself and not from a literal, so the test demands
    // agreement even for odd fields such as "-" or "7abc". The comparison is by value, which means
    // that it cannot tell -0 from 0.
    const double want = juce::CharacterFunctions::getDoubleValue(juce::CharPointer_UTF8(field));
    std::vector<MarkerRecord> markers;
    ASSERT_TRUE(
        MarkersClipboard::decode(juce::String("insertpoints ") + field + " " + field + " l 0 0", markers));
    ASSERT_EQ(markers.size(), 1u) << field;
    EXPECT_EQ(markers[0].time, want) << field;
    EXPECT_EQ(markers[0].cue, want) << field;
    std::vector<NoteRecord> notes;
    // The same field is tried as the onset, with a blank after it, and as the duration, where the
    // text ends right behind it. Both ways of ending a number are covered.
    ASSERT_TRUE(MarkersClipboard::decodeNotes(juce::String("insertpoints ") + field + " 60 " + field, notes));
    ASSERT_EQ(notes.size(), 1u) << field;
    EXPECT_EQ(notes[0].onset, want) << field;
    EXPECT_EQ(notes[0].duration, want) << field;
  }
}

TEST(MarkersClipboard, TextsWithoutTheKeywordAreNoMarkers) {
  // The vector starts with a marker in it so that the last check can show that a refused text
  // leaves no old contents behind. The keyword has to match in case and stand at the very start.
  std::vector<MarkerRecord> back{{1, 1, "keep", 1, 1}};
  EXPECT_FALSE(MarkersClipboard::decode("Insertpoints 1 2 a 3 4", back));
  EXPECT_FALSE(MarkersClipboard::decode(" insertpoints 1 2 a 3 4", back));
  EXPECT_FALSE(MarkersClipboard::decode("", back));
  EXPECT_TRUE(back.empty());
}

TEST(MarkersClipboard, NotesWriteThreeFieldsAndReadBack) {
  // The onsets need few digits and are compared as doubles below. 64.1f is written as 64.0999985,
  // which only becomes the same value again once it is narrowed to float.
  const std::vector<NoteRecord> notes{{1500, 60, 250}, {2000.5, 62, 100}, {0, double(64.1f), double(0.1f)}};
  const juce::String text = MarkersClipboard::encodeNotes(notes);
  EXPECT_EQ(text, "insertpoints 1500 60 250 2000.5 62 100 0 64.0999985 0.100000001");
  std::vector<NoteRecord> back;
  ASSERT_TRUE(MarkersClipboard::decodeNotes(text, back));
  ASSERT_EQ(back.size(), notes.size());
  for (size_t i = 0; i < notes.size(); ++i) {
    EXPECT_EQ(back[i].onset, notes[i].onset);
    EXPECT_EQ(float(back[i].pitch), float(notes[i].pitch));
    EXPECT_EQ(float(back[i].duration), float(notes[i].duration));
  }
  EXPECT_EQ(MarkersClipboard::encodeNotes({}), "insertpoints");
}

// Notes go by threes: in "1 2 3 4" the 4 opens a second note whose pitch and duration read 0. Two
// blanks in a row enclose an empty field, so "1  3" has pitch 0 and duration 3, but a single blank
// after the keyword makes no note.
TEST(MarkersClipboard, NotesReadShortGroupsEmptyFieldsAndNoKeyword) {
  struct Case {
    const char *text;
    bool read;
    std::vector<std::vector<double>> notes;
  } cases[] = {
      {"insertpoints 100 60", true, {{100, 60, 0}}},
      {"insertpoints 1 2 3 4", true, {{1, 2, 3}, {4, 0, 0}}},
      {"insertpoints 1  3", true, {{1, 0, 3}}},
      {"insertpoints 1 x 3\r\n", true, {{1, 0, 3}}},
      {"insertpoints", true, {}},
      {"insertpoints ", true, {}},
      {"Insertpoints 1 2 3", false, {}},
      {"", false, {}},
  };
  for (const Case &c : cases) {
    // Starts with a note of nines, so the cases that are refused also prove that the old contents
    // are dropped.
    std::vector<NoteRecord> back{{9, 9, 9}};
    EXPECT_EQ(MarkersClipboard::decodeNotes(c.text, back), c.read) << c.text;
    ASSERT_EQ(back.size(), c.notes.size()) << c.text;
    for (size_t i = 0; i < back.size(); ++i)
      EXPECT_EQ((std::vector<double>{back[i].onset, back[i].pitch, back[i].duration}), c.notes[i]) << c.text;
  }
}

// The number of fields cannot decide alone: three markers and five notes both make 15 fields. What
// differs is the label, which is empty, quoted or plain text in a marker, while a copy of notes
// holds numbers only, in whole groups of three.
TEST(MarkersClipboard, MarkersAndNotesTextsAreToldApart) {
  struct Case {
    juce::String text;
    bool markers, notes;
  } cases[] = {
      {MarkersClipboard::encode({{1000, -1, "intro", 0, 0}}), true, false},
      {MarkersClipboard::encode({{1000, -1, "", 0, 0}, {2, 3, "", 4, 5}, {6, 7, "", 8, 9}}), true, false},
      // A label that reads as a number is quoted, so no markers text is all numbers.
      {MarkersClipboard::encode({{1, -1, "12", 0, 0}, {2, -1, "3", 0, 0}, {3, -1, "-4.5", 0, 0}}), true,
       false},
      {MarkersClipboard::encodeNotes({{1, 60, 100}, {2, 61, 100}, {3, 62, 100}, {4, 63, 100}, {5, 64, 100}}),
       false, true},
      {MarkersClipboard::encodeNotes({{1, 60, 100}}), false, true},
      {"insertpoints 100 60", false, false},        // a short group: no copy of either view
      {"insertpoints 100 -1 7 0 0", false, false},  // a hand-made marker with a number label
      {"insertpoints 100 60 abc", false, false},    // neither: read leniently by each view
      {"insertpoints", false, false},
      {"text 1 2 3", false, false},
  };
  // The two answers are not opposites. Both may be false, as for the bare keyword, so a caller has
  // to allow for a text that is neither.
  for (const Case &c : cases) {
    EXPECT_EQ(MarkersClipboard::isMarkersText(c.text), c.markers) << c.text;
    EXPECT_EQ(MarkersClipboard::isNotesText(c.text), c.notes) << c.text;
  }
  std::vector<MarkerRecord> back;
  ASSERT_TRUE(MarkersClipboard::decode(MarkersClipboard::encode({{1, -1, "12", 0, 0}}), back));
  EXPECT_EQ(back[0].label, "12") << "a quoted number label reads back as its text";
}

// A field is a number only when all of it reads as one: plain decimals and every other form the
// number reader takes, nothing with text after the number or a lone sign.
TEST(MarkersClipboard, FieldsAreNumbersOnlyWhenWhollyNumbers) {
  // Three fields make one whole note, so the answer turns on whether each of them is a number. "1
  // 2 3 4" fails by its count instead, and a quoted "3" counts as text.
  struct Case {
    const char *fields;
    bool notes;
  } cases[] = {
      {"1 -5 2.25", true},  {"1. -0 007", true}, {"-.5 1e3 +5", true}, {"1 2 12abc", false},
      {"1 - 2", false},     {"1 2 .", false},    {"1 2 3.5.1", false}, {"1 2 --3", false},
      {"1 2 \"3\"", false}, {"1 2 3 4", false},  {"", false},
  };
  for (const Case &c : cases) {
    const juce::String text = juce::String("insertpoints ") + c.fields;
    EXPECT_EQ(MarkersClipboard::isNotesText(text), c.notes) << c.fields;
  }
  std::vector<NoteRecord> notes;
  // Decoding is more lenient than the check above: 7x is no number as a whole, yet its leading 7
  // is read. It is the fourth field, counting the empty one, and so begins the second note.
  ASSERT_TRUE(MarkersClipboard::decodeNotes("insertpoints 12.5 -3  7x", notes));
  ASSERT_EQ(notes.size(), 2u);
  EXPECT_EQ((std::vector<double>{notes[0].onset, notes[0].pitch, notes[0].duration}),
            (std::vector<double>{12.5, -3, 0}))
      << "an empty field reads 0, not the next field's number";
  EXPECT_EQ(notes[1].onset, 7.0);
}
