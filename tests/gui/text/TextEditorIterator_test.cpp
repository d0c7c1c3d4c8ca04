// The text layout walk over a fixed-width typeface: lines broken at the wrap width, blanks kept at
// line ends, words too long for a line broken a line at a time, and the index and position maps.
#include "TextEditorIterator.h"

#include "textfieldtest.h"

namespace {

// One line per atom: "index count x right y".
std::vector<std::string> walk(const juce::OwnedArray<UniformTextSection> &sections, float wrap) {
  std::vector<std::string> out;
  // A very large width such as 1.0e10 stands for no wrapping. The iterator reads the sections in
  // place, so they must outlive the walk.
  TextEditorIterator i(sections, wrap);
  while (i.next()) {
    // The fields describe the atom that next() has just reached. "7 6 0 30 10" is the six
    // characters from index 7, spanning x 0 to 30 on the line whose top is at y 10.
    out.push_back(std::to_string(i.indexInText) + " " + std::to_string(i.atom->numChars) + " " +
                  juce::String(i.atomX).toStdString() + " " + juce::String(i.atomRight).toStdString() + " " +
                  juce::String(i.lineY).toStdString());
  }
  return out;
}

// Each run is a text and a font height, and becomes one section. The array owns the sections it is
// given and passes them on when returned.
juce::OwnedArray<UniformTextSection> sectionsOf(std::initializer_list<std::pair<const char *, float>> runs) {
  juce::OwnedArray<UniformTextSection> s;
  for (auto &r : runs) s.add(new UniformTextSection(r.first, fixedFont(r.second), juce::Colours::black));
  return s;
}

}  // namespace

// In the first case the second word would end at 65, past 50, so it moves to x 0 of the next line.
// A right edge equal to the width still fits, which is why twelve 10-pixel characters split into
// 5, 5 and 2. In the two-section case "bb" alone would end at 35, but with "cc" the word ends at
// 55, so both parts move down together.
TEST(TextEditorIterator, LinesBreakAtTheWrapWidth) {
  struct Case {
    const char *name;
    juce::OwnedArray<UniformTextSection> sections;
    float wrap;
    std::vector<std::string> atoms;
  };
  // At height 10 every character is 5 pixels wide; at height 20, 10 pixels.
  Case cases[] = {
      {"the second word starts a new line, the blank stays",
       sectionsOf({{"aaaaaa bbbbbb", 10.0f}}),
       50.0f,
       {"0 6 0 30 0", "6 1 30 35 0", "7 6 0 30 10"}},
      {"a blank past the edge is cut to it",
       sectionsOf({{"aaaaaaaaa  b", 10.0f}}),
       50.0f,
       {"0 9 0 45 0", "9 2 45 50 0", "11 1 0 5 10"}},
      {"a long word goes a line at a time; a right edge at the width fits",
       sectionsOf({{"abcdefghijkl", 20.0f}}),
       50.0f,
       {"0 5 0 50 0", "5 5 0 50 20", "10 2 0 20 40"}},
      {"a long word after a word starts on its own line",
       sectionsOf({{"ab abcdefghijkl", 20.0f}}),
       50.0f,
       {"0 2 0 20 0", "2 1 20 30 0", "3 5 0 50 20", "8 5 0 50 40", "13 2 0 20 60"}},
      {"line breaks start lines",
       sectionsOf({{"ab\ncd", 20.0f}}),
       1.0e10f,
       {"0 2 0 20 0", "2 1 20 30 0", "3 2 0 20 20"}},
      {"a word across two sections wraps as a whole",
       sectionsOf({{"aaaa bb", 10.0f}, {"cc", 20.0f}}),
       50.0f,
       {"0 4 0 20 0", "4 1 20 25 0", "5 2 0 10 20", "7 2 10 30 20"}},
      {"nothing wraps on one line",
       sectionsOf({{"aaaaaa bbbbbb", 10.0f}}),
       1.0e10f,
       {"0 6 0 30 0", "6 1 30 35 0", "7 6 35 65 0"}},
  };
  for (auto &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(walk(c.sections, c.wrap), c.atoms);
  }
}

// next() knows just the height of the atom it reached, here 10. updateLineHeight() looks ahead
// along the line and finds the 30-high section without moving the walk on.
TEST(TextEditorIterator, LineHeightGrowsWithTheTallestFontOnTheLine) {
  auto sections = sectionsOf({{"aa ", 10.0f}, {"bb", 30.0f}, {" cc", 10.0f}});
  TextEditorIterator i(sections, 1.0e10f);
  ASSERT_TRUE(i.next());
  EXPECT_FLOAT_EQ(i.lineHeight, 10.0f);
  i.updateLineHeight();
  EXPECT_FLOAT_EQ(i.lineHeight, 30.0f);
  // The descent comes from the 30-high font as well, not from the font of the current atom.
  EXPECT_FLOAT_EQ(i.maxDescent, 6.0f);
}

TEST(EditorTextFieldLayout, PositionsAndIndexesMapBothWays) {
  FieldFixture f;
  auto &field = f.field;
  field.setMultiLine(true, false);
  field.setText("abc de\nfgh", false);
  struct Pos {
    int index;
    float x, y;
  } positions[] = {{0, 0, 0}, {2, 20, 0}, {4, 40, 0}, {6, 60, 0}, {7, 0, 20}, {9, 20, 20}, {10, 30, 20}};
  for (auto &p : positions) {
    SCOPED_TRACE(p.index);
    float x, y, h;
    field.getCharPosition(p.index, x, y, h);
    EXPECT_FLOAT_EQ(x, p.x);
    EXPECT_FLOAT_EQ(y, p.y);
    EXPECT_FLOAT_EQ(h, 20.0f);
  }
  struct Hit {
    float x, y;
    int index;
  } hits[] = {{14, 5, 1},   {16, 5, 2},  {-5, 5, 0},  {200, 5, 6}, {-3, 25, 7},
              {26, 25, 10}, {5, -10, 0}, {5, 90, 10}, {44, 5, 4}};
  // A hit goes to the nearest character boundary: with 10-pixel characters, 14 gives 1 and 16
  // gives 2. Far right of the first line gives 6, not 7, so the hit stays on its line. Above the
  // text the first line is used; below it the answer is the end of the text, whatever the x.
  for (auto &h : hits) EXPECT_EQ(field.indexAtPosition(h.x, h.y), h.index) << h.x << "," << h.y;

  FieldFixture empty;
  float x, y, h;
  // With no sections there is no atom to take a height from, yet a caret still needs one.
  empty.field.getCharPosition(0, x, y, h);
  EXPECT_EQ(juce::Point<float>(x, y), juce::Point<float>(0, 0));
  EXPECT_FLOAT_EQ(h, 20.0f) << "the current font's height";
}
