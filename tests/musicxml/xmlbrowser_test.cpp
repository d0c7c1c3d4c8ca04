// Performance order of a part's measures: repeats, endings and the sound-attribute jumps.
#include "musicxml/xmlbrowser.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "musicxml/xmlreader.h"

using namespace musicxml;

namespace {

// Builds a part from one word list per measure:
//   |: forward repeat   :| backward repeat   :|3 backward repeat played 3 times
//   [1 or [1,2 ending start   ] ending stop   ]d ending discontinue
//   segno  coda  tocoda  fine  dc  ds  (sound attributes; ds=x and segno=x name the sign)
std::string partXml(const std::vector<std::string> &measures) {
  std::string xml = "<part id=\"P1\">";
  for (size_t i = 0; i < measures.size(); ++i) {
    // Marks are gathered by place first, because the words of a measure may come in any order
    // while the XML needs the left barline before the note and the right one after it.
    std::string left, right, sound;
    std::istringstream words(measures[i]);
    std::string w;
    while (words >> w) {
      // The words with a suffix are matched by prefix and the rest of the word is the value: ":|3"
      // gives times 3 and "[1,2" gives the number list "1,2". In "segno=a" and "ds=b" the name
      // begins after the equals sign; without one both get "s", so a plain ds finds a plain segno.
      if (w == "|:")
        left += "<repeat direction=\"forward\"/>";
      else if (w.rfind(":|", 0) == 0)
        right += w.size() > 2 ? "<repeat direction=\"backward\" times=\"" + w.substr(2) + "\"/>"
                              : "<repeat direction=\"backward\"/>";
      else if (w[0] == '[')
        left += "<ending number=\"" + w.substr(1) + "\" type=\"start\"/>";
      else if (w == "]")
        right += "<ending number=\"1\" type=\"stop\"/>";
      else if (w == "]d")
        right += "<ending number=\"1\" type=\"discontinue\"/>";
      else if (w.rfind("segno", 0) == 0)
        sound += " segno=\"" + (w.size() > 6 ? w.substr(6) : "s") + "\"";
      else if (w == "coda")
        sound += " coda=\"c\"";
      else if (w == "tocoda")
        sound += " tocoda=\"c\"";
      else if (w == "fine")
        sound += " fine=\"yes\"";
      else if (w == "dc")
        sound += " dacapo=\"yes\"";
      else if (w.rfind("ds", 0) == 0)
        sound += " dalsegno=\"" + (w.size() > 3 ? w.substr(3) : "s") + "\"";
      else
        ADD_FAILURE() << "unknown word " << w;
    }
    xml += "<measure number=\"" + std::to_string(i + 1) + "\">";
    if (!left.empty()) xml += "<barline location=\"left\">" + left + "</barline>";
    if (!sound.empty()) xml += "<direction><sound" + sound + "/></direction>";
    xml += "<note/>";
    if (!right.empty()) xml += "<barline location=\"right\">" + right + "</barline>";
    xml += "</measure>";
  }
  return xml + "</part>";
}

// Measures numbered from 1, as a musician reads them.
std::vector<int> order(const std::vector<std::string> &measures) {
  // performanceOrder counts measures from 0, so each index is raised by one for the table.
  auto tree = xmlreader().readString(partXml(measures));
  EXPECT_TRUE(tree);
  if (!tree) return {};
  std::vector<int> o = performanceOrder(tree->root());
  for (int &i : o) ++i;
  return o;
}

}  // namespace

// Jumps change what the marks mean. In "dal segno al coda" the tocoda in measure 3 is passed over
// the first time; ds in 5 goes back to 2, and then 3 leads on to the coda in 6. Likewise fine ends
// the piece only after a jump: 1 2 3 4, then 1 2. With endings 1,2 and 3, passes one and two play
// measure 2 and the third plays measure 3. Repeat counts above kMaxRepeatTimes are cut to it.
TEST(PerformanceOrder, Table) {
  struct Case {
    const char *what;
    std::vector<std::string> measures;
    std::vector<int> expected;
  } cases[] = {
      {"no marks", {"", "", ""}, {1, 2, 3}},
      {"repeat to the start", {"", ":|", ""}, {1, 2, 1, 2, 3}},
      {"repeat twice from a forward bar", {"", "|:", ":|", ""}, {1, 2, 3, 2, 3, 4}},
      {"repeat three times", {"|:", ":|3", ""}, {1, 2, 1, 2, 1, 2, 3}},
      {"one-measure repeat", {"", "|: :|", ""}, {1, 2, 2, 3}},
      {"two repeats in a row", {"|: :|", "|:", ":|"}, {1, 1, 2, 3, 2, 3}},
      {"first and second endings", {"|:", "", "[1 :| ]", "[2 ]", ""}, {1, 2, 3, 1, 2, 4, 5}},
      {"two-measure first ending", {"|:", "[1", ":| ]", "[2 ]d"}, {1, 2, 3, 1, 4}},
      {"endings 1,2 and 3", {"|:", "[1,2 :|3 ]", "[3 ]"}, {1, 2, 1, 2, 1, 3}},
      {"da capo al fine", {"", "fine", "", "dc"}, {1, 2, 3, 4, 1, 2}},
      {"da capo without fine", {"", "dc"}, {1, 2, 1, 2}},
      {"repeats are not taken after the da capo", {"|:", ":|", "dc"}, {1, 2, 1, 2, 3, 1, 2, 3}},
      {"da capo takes the last ending", {"|:", "[1 :| ]", "[2 ] fine", "dc"}, {1, 2, 1, 3, 4, 1, 3}},
      {"dal segno al coda", {"", "segno", "tocoda", "", "ds", "coda", ""}, {1, 2, 3, 4, 5, 2, 3, 6, 7}},
      {"dal segno al fine", {"", "segno", "fine", "ds"}, {1, 2, 3, 4, 2, 3}},
      {"dal segno finds its named sign", {"segno=a", "segno=b", "ds=b"}, {1, 2, 3, 2, 3}},
      {"dal segno without a sign goes to the start", {"", "ds"}, {1, 2, 1, 2}},
      {"to coda before the jump is not taken", {"tocoda", "dc", "coda"}, {1, 2, 1, 3}},
      {"huge repeat count is bounded", {":|100000"}, std::vector<int>(kMaxRepeatTimes, 1)},
      {"zero repeat count means the default", {":|0"}, {1, 1}},
  };
  for (const Case &c : cases) EXPECT_EQ(order(c.measures), c.expected) << c.what;
}

TEST(PerformanceOrder, EveryPartsMarksMakeOneOrder) {
  // The first part has five measures with the jumps, the second has six with a repeat of the first
  // two. Merged, 0 1 is played twice, 2 and 3 follow, ds returns to 1, and tocoda in 2 leads to 4.
  // Index 5 exists only in the second part.
  auto tree = xmlreader().readString("<score-partwise>" + partXml({"", "segno", "tocoda", "ds", "coda"}) +
                                     partXml({"|:", ":|", "", "", "", ""}) + "</score-partwise>");
  ASSERT_TRUE(tree);
  std::vector<xmlelement> parts;
  for (xmlelement p = tree->root().firstChild(); p; p = p.nextSibling()) parts.push_back(p);
  EXPECT_EQ(performanceOrder(parts), (std::vector<int>{0, 1, 0, 1, 2, 3, 1, 2, 4, 5}))
      << "the lower part's repeat and the top part's jumps, for a score as long as its longest part";
  // The same jumps without the other part's repeat and sixth measure.
  EXPECT_EQ(performanceOrder(parts[0]), (std::vector<int>{0, 1, 2, 3, 1, 2, 4})) << "one part alone";
}

TEST(PerformanceOrder, SoundsDirectlyInTheMeasureAndInBarlinesCount) {
  auto tree = xmlreader().readString(
      "<part><measure><sound fine=\"yes\"/></measure><measure/>"
      "<measure><barline><sound dacapo=\"yes\"/></barline></measure></part>");
  ASSERT_TRUE(tree);
  // The da capo is found inside the barline of the last measure, and the replay stops at once at
  // the fine in measure 0.
  EXPECT_EQ(performanceOrder(tree->root()), (std::vector<int>{0, 1, 2, 0}));
  auto empty = xmlreader().readString("<part/>");
  EXPECT_TRUE(performanceOrder(empty->root()).empty()) << "a part without measures plays nothing";
}
