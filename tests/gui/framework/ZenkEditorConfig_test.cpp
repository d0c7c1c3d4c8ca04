// The view base's configuration text: items, their colours and what is ignored.
#include "guitest.h"

TEST(ZenkEditorConfig, ParseColorReadsUpToThreeBlankSeparatedNumbers) {
  struct Case {
    const char *text;
    juce::Colour expected;
  } cases[] = {
      {"227 227 227", juce::Colour(227, 227, 227)},
      {"10 20 30", juce::Colour(10, 20, 30)},
      {"10", juce::Colours::white},  // no blank
      {"", juce::Colours::white},
      {" 10 20 30", juce::Colours::white},  // opens with a blank
      {"10 ", juce::Colour(10, 255, 255)},  // a second number without a third is not read
      {"40 50", juce::Colour(40, 255, 255)},
      {"1 2 3 128", juce::Colour(1, 2, 3)},        // no alpha: always opaque
      {"300 -1 128", juce::Colour(44, 255, 128)},  // low eight bits of each number
      {"red green blue", juce::Colour(0, 0, 0)},
  };
  for (auto &c : cases) {
    juce::Colour got = ZenkEditor::parseColor(c.text);
    EXPECT_EQ(got, c.expected) << '"' << c.text << '"';
    EXPECT_TRUE(got.isOpaque()) << c.text;
  }
}

TEST(ZenkEditorConfig, ItemsSetTheColoursTheyNameInTextOrder) {
  const juce::Colour bg0 = juce::Colours::green, fg0 = juce::Colours::black;
  struct Case {
    const char *text;
    juce::Colour background, foreground;
  } cases[] = {
      {"bgcolor 227 227 227", juce::Colour(227, 227, 227), fg0},
      {"bgcolor 255 0 0, fgcolor 0 0 255", juce::Colour(255, 0, 0), juce::Colour(0, 0, 255)},
      {"bgcolor 10", juce::Colours::white, fg0},  // one number, no blank after it
      {"bgcolor 10 ", juce::Colour(10, 255, 255), fg0},
      {"bgcolor grey", juce::Colours::white, fg0},
      {"bgcolor", bg0, fg0},                          // no value: nothing
      {"bgcolor  1 2 3", juce::Colours::white, fg0},  // the value opens with a blank
      {"bgcolor 1 2 3 128", juce::Colour(1, 2, 3), fg0},
      {"bgcolor 1 2 3,", juce::Colour(1, 2, 3), fg0},  // a trailing empty item does nothing
      {",bgcolor 1 2 3", bg0, fg0},                    // one item that opens with a comma
      {"fgcolor 4 5 6, thickness 3", bg0, juce::Colour(4, 5, 6)},
      {"  fgcolor 4 5 6 ,  bgcolor 7 8 9  ", juce::Colour(7, 8, 9), juce::Colour(4, 5, 6)},
      {"bgcolor 1 1 1, bgcolor 2 2 2", juce::Colour(2, 2, 2), fg0},  // the later item wins
      {" bgcolor 1 2 3", bg0, fg0},                                  // a single item is not trimmed
      {"", bg0, fg0},
  };
  for (auto &c : cases) {
    FakeView v(bg0);
    v.setConfigByString(c.text);
    EXPECT_EQ(v.getBackgroundColor(), c.background) << '"' << c.text << '"';
    EXPECT_EQ(v.getForegroundColor(), c.foreground) << '"' << c.text << '"';
    EXPECT_EQ(v.lineThickness, 1) << c.text;
  }
}
