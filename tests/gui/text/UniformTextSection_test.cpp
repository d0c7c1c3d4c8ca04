// A text field's content model: text split into measured atoms, sections split and merged, the
// content queries and word breaks.
#include "UniformTextSection.h"

#include "textfieldtest.h"

namespace {
// The atoms of a section as "text:count" words, line breaks written as \n and \r.
std::vector<std::string> atomsOf(const UniformTextSection &s) {
  std::vector<std::string> out;
  for (int i = 0; i < s.getNumAtoms(); ++i) {
    const auto &a = s.getAtom(i);
    // The count is taken from the atom, not from the escaped text, so an atom whose count
    // disagrees with its characters would show up.
    out.push_back(a.atomText.replace("\n", "\\n").replace("\r", "\\r").toStdString() + ":" +
                  std::to_string(a.numChars));
  }
  return out;
}
}  // namespace

// A "\r\n" pair becomes a single "\n" atom and counts once, so "ab\r\ncd" has length 5. In
// "x\r\r\ny" the first "\r" stands alone and just the second pairs up, giving 4. Breaks do not
// join into runs as blanks and tabs do, and punctuation does not end a word.
TEST(UniformTextSection, TextSplitsIntoWordsBlankRunsAndLineBreaks) {
  struct Case {
    const char *text;
    std::vector<std::string> atoms;
    int length;
  } cases[] = {
      {"ab\r\ncd", {"ab:2", "\\n:1", "cd:2"}, 5},
      {"a  b", {"a:1", "  :2", "b:1"}, 4},
      {"\r", {"\\r:1"}, 1},
      {"\n\n", {"\\n:1", "\\n:1"}, 2},
      {"x\r\r\ny", {"x:1", "\\r:1", "\\n:1", "y:1"}, 4},
      {" \t x", {" \t :3", "x:1"}, 4},
      {"word,and.more", {"word,and.more:13"}, 13},
      {"", {}, 0},
  };
  for (auto &c : cases) {
    SCOPED_TRACE(c.text);
    UniformTextSection s(c.text, fixedFont(10.0f), juce::Colours::black);
    EXPECT_EQ(atomsOf(s), c.atoms);
    EXPECT_EQ(s.getTotalLength(), c.length);
  }
  UniformTextSection words("abc  d", fixedFont(10.0f), juce::Colours::black);
  // At height 10 a character is 5 pixels wide, so the three letters measure 15 and the two blanks
  // 10.
  EXPECT_FLOAT_EQ(words.getAtom(0).width, 15.0f);
  EXPECT_FLOAT_EQ(words.getAtom(1).width, 10.0f);
}

// A cut at 2 falls inside "hello" and divides that atom, while one at 5 falls between atoms and
// just moves the later ones. At 0 the head is left empty; at 11, the length, or beyond it the rest
// is empty.
TEST(UniformTextSection, SplitKeepsTheHeadAndHandsOverTheRest) {
  struct Case {
    int at;
    std::vector<std::string> head, rest;
  } cases[] = {
      {2, {"he:2"}, {"llo:3", " :1", "world:5"}}, {5, {"hello:5"}, {" :1", "world:5"}},
      {0, {}, {"hello:5", " :1", "world:5"}},     {11, {"hello:5", " :1", "world:5"}, {}},
      {40, {"hello:5", " :1", "world:5"}, {}},
  };
  for (auto &c : cases) {
    SCOPED_TRACE(c.at);
    UniformTextSection s("hello world", fixedFont(10.0f), juce::Colours::red);
    // The rest comes back as a section of its own even when it has no atoms, so it can be read
    // without a null check. It keeps the colour of the original.
    auto rest = s.split(c.at);
    EXPECT_EQ(atomsOf(s), c.head);
    EXPECT_EQ(atomsOf(*rest), c.rest);
    EXPECT_EQ(rest->colour, juce::Colours::red);
    if (c.at == 2) EXPECT_FLOAT_EQ(rest->getAtom(0).width, 15.0f) << "the cut atom is measured again";
  }
}

// Two atoms join when the last of the first section and the first of the second are both parts of
// a word. A blank or a line break on either side of the seam keeps them apart.
TEST(UniformTextSection, AppendJoinsAWordCutBetweenTwoSections) {
  struct Case {
    const char *first, *second;
    std::vector<std::string> atoms;
  } cases[] = {
      {"ab", "cd", {"abcd:4"}},
      {"ab ", "cd", {"ab:2", " :1", "cd:2"}},
      {"ab", " cd", {"ab:2", " :1", "cd:2"}},
      {"ab\n", "cd", {"ab:2", "\\n:1", "cd:2"}},
      {"", "cd", {"cd:2"}},
  };
  for (auto &c : cases) {
    SCOPED_TRACE(std::string(c.first) + "|" + c.second);
    UniformTextSection a(c.first, fixedFont(10.0f), juce::Colours::black);
    UniformTextSection b(c.second, fixedFont(10.0f), juce::Colours::black);
    a.append(b);
    EXPECT_EQ(atomsOf(a), c.atoms);
    // The atoms are handed over, not copied, so the second section is empty afterwards and must
    // not be read for its old text.
    EXPECT_EQ(b.getNumAtoms(), 0);
  }
  UniformTextSection a("ab", fixedFont(10.0f), juce::Colours::black);
  UniformTextSection b("cd", fixedFont(10.0f), juce::Colours::black);
  a.append(b);
  // The joined atom's width covers both halves, 4 characters of 5 pixels.
  EXPECT_FLOAT_EQ(a.getAtom(0).width, 20.0f);
  UniformTextSection copy(a);
  EXPECT_EQ(atomsOf(copy), atomsOf(a));
}

TEST(EditorTextFieldContent, InsertionsJoinLikeSectionsAndQueriesReadAcrossThem) {
  FieldFixture f;
  auto &field = f.field;
  const juce::Font font = fixedFont(20.0f);
  field.insert("cd", 0, font, juce::Colours::black, nullptr, 0);
  // Goes in front of "cd" with the same font and colour, so the two sections merge and the word
  // cut between them becomes one atom.
  field.insert("ab", 0, font, juce::Colours::black, nullptr, 0);
  // Stops the test here on failure, because the next line reads section 0.
  ASSERT_EQ(field.getSections().size(), 1);
  EXPECT_EQ(atomsOf(*field.getSections()[0]), std::vector<std::string>{"abcd:4"});
  // A red word in the middle makes three sections; the queries read across them.
  field.insert("XY", 2, font, juce::Colours::red, nullptr, 0);
  EXPECT_EQ(field.getSections().size(), 3);
  EXPECT_EQ(field.getText(), "abXYcd");
  EXPECT_EQ(field.getTotalNumChars(), 6);
  // The end is exclusive. An end past the text is cut to its length, a negative start counts as 0,
  // and an end before the start gives an empty text.
  struct Sub {
    int start, end;
    const char *text;
  } subs[] = {{0, 6, "abXYcd"}, {1, 3, "bX"}, {3, 5, "Yc"}, {2, 4, "XY"},
              {4, 40, "cd"},    {5, 2, ""},   {-3, 1, "a"}};
  for (auto &s : subs) EXPECT_EQ(field.getTextSubstring(s.start, s.end), s.text) << s.start << ".." << s.end;
  // Removing the red word leaves one black section again.
  field.remove(2, 4, nullptr, 0);
  EXPECT_EQ(field.getSections().size(), 1);
  EXPECT_EQ(field.getText(), "abcd");
}

// Going forward from inside a word skips its rest and the blanks after it, so 0 gives 5; from a
// blank it skips the blanks and the next word, so 3 gives 8. Going back skips blanks first and
// then the word, so 5 gives 0. At the end of the text, forward stays at 8, and a negative index
// acts like 0.
TEST(EditorTextFieldContent, WordBreaks) {
  FieldFixture f;
  f.field.setText("abc  def", false);
  struct Case {
    int from, after, before;
  } cases[] = {{0, 5, 0}, {3, 8, 0}, {5, 8, 0}, {8, 8, 5}, {4, 8, 0}, {-2, 5, 0}, {6, 8, 5}};
  for (auto &c : cases) {
    SCOPED_TRACE(c.from);
    EXPECT_EQ(f.field.findWordBreakAfter(c.from), c.after);
    EXPECT_EQ(f.field.findWordBreakBefore(c.from), c.before);
  }
  f.field.setText("a.,b c", false);
  EXPECT_EQ(f.field.findWordBreakAfter(0), 1) << "letters and punctuation are different kinds";
  // The two marks ".," form one run, so the break is after both, at the "b".
  EXPECT_EQ(f.field.findWordBreakAfter(1), 3);
}
