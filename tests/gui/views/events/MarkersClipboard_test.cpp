// The markers clipboard text: exact form, numbers that read back, labels with blanks kept whole,
// short records and texts that are no markers.
#include "MarkersClipboard.h"

#include <gtest/gtest.h>

namespace {
// Cue, duration and offset are 32-bit values in the track: "%.9g" gives them back exactly.
bool same(const MarkerRecord &a, const MarkerRecord &b) {
  return a.time == b.time && float(a.cue) == float(b.cue) && a.label == b.label &&
         float(a.duration) == float(b.duration) && float(a.offset) == float(b.offset);
}
}  // namespace

TEST(MarkersClipboard, WritesTheKeywordAndFiveFieldsAMarker) {
  const std::vector<MarkerRecord> markers{{1000, -1, "intro", 0, 0}, {2500, 3, "verse", 400, -20}};
  EXPECT_EQ(MarkersClipboard::encode(markers), "insertpoints 1000 -1 intro 0 0 2500 3 verse 400 -20");
  EXPECT_EQ(MarkersClipboard::encode({}), "insertpoints");
}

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
    std::vector<MarkerRecord> back;
    ASSERT_TRUE(MarkersClipboard::decode(text, back)) << text;
    ASSERT_EQ(back.size(), markers.size()) << text;
    for (size_t i = 0; i < markers.size(); ++i) EXPECT_TRUE(same(back[i], markers[i])) << text;
  }
  EXPECT_TRUE(MarkersClipboard::encode({{1000, -1, "", 0, 0}}).contains("-1  0"));
  EXPECT_EQ(MarkersClipboard::encode({{1, -1, "a b", 0, 0}}), "insertpoints 1 -1 \"a b\" 0 0");
}

TEST(MarkersClipboard, ReadsShortRecordsBareFieldsAndTrailingLineEnds) {
  std::vector<MarkerRecord> back;
  ASSERT_TRUE(MarkersClipboard::decode("insertpoints 100 2 a 3 4 200 5", back));
  ASSERT_EQ(back.size(), 2u);
  EXPECT_TRUE(same(back[1], {200, 5, "", 0, 0})) << "missing numbers read 0, a missing label empty";
  ASSERT_TRUE(MarkersClipboard::decode("insertpoints 100 x lab y 7\n", back));
  ASSERT_EQ(back.size(), 1u);
  EXPECT_TRUE(same(back[0], {100, 0, "lab", 0, 7})) << "a field that is no number reads 0";
  ASSERT_TRUE(MarkersClipboard::decode("insertpoints", back));
  EXPECT_TRUE(back.empty());
  ASSERT_TRUE(MarkersClipboard::decode("insertpoints 1 2 \"unclosed label", back));
  ASSERT_EQ(back.size(), 1u);
  EXPECT_EQ(back[0].label, "unclosed label");
}

TEST(MarkersClipboard, TextsWithoutTheKeywordAreNoMarkers) {
  std::vector<MarkerRecord> back{{1, 1, "keep", 1, 1}};
  EXPECT_FALSE(MarkersClipboard::decode("Insertpoints 1 2 a 3 4", back));
  EXPECT_FALSE(MarkersClipboard::decode(" insertpoints 1 2 a 3 4", back));
  EXPECT_FALSE(MarkersClipboard::decode("", back));
  EXPECT_TRUE(back.empty());
}
