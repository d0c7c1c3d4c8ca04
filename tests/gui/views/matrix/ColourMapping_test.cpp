// The colour map of the pixels and sonogram views: mode names, and one table of (mode, depth,
// value, limit) to the red, green, blue and alpha of the colour.
#include "ColourMapping.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

// Each test walks a table of inputs and expected results, and a failed row does not stop the rows
// after it. Names are turned into mode numbers and back, values into colours under a Scale built
// for each row, and two bounds into an ordered depth. Colours are compared as Rgba, whose channels
// are ints because gtest would print the 8-bit channels of juce::Colour as characters.
struct Rgba {
  int r, g, b, a;
};

juce::Colour rainbowAt(float hue) { return juce::Colour(hue, 1.0f, 1.0f, 0.9f); }
Rgba rgbaOf(juce::Colour c) { return {c.getRed(), c.getGreen(), c.getBlue(), c.getAlpha()}; }

}  // namespace

TEST(ColourMapping, NamesAreTakenExactlyAndReportedPerView) {
  struct Case {
    const char *name;
    int pixels, sonogram;  // the mode each view takes, -1 for none
  } cases[] = {
      {"rainbow", 0, 0}, {"all_colors", 0, 0},     {"fgcolor", 1, 1},   {"fore_color", 1, 1},
      {"binary", 2, -1}, {"binary_colors", 2, -1}, {"Rainbow", -1, -1}, {" fgcolor", -1, -1},
      {"", -1, -1},      {"colors", -1, -1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // The flag picks the view: true is pixels, false is the sonogram, which takes neither of the
    // binary names.
    EXPECT_EQ(ColourMapping::modeOfName(c.name, true), c.pixels);
    EXPECT_EQ(ColourMapping::modeOfName(c.name, false), c.sonogram);
  }
  // Each mode comes back under one name, not its alias. A mode the view lacks falls back by view:
  // 7 and -1 give "rainbow" for pixels but "fgcolor" for the sonogram, which treats 2 the same
  // way.
  struct Reported {
    int mode;
    const char *pixels, *sonogram;
  } reported[] = {{0, "rainbow", "rainbow"},
                  {1, "fgcolor", "fgcolor"},
                  {2, "binary", "fgcolor"},
                  {7, "rainbow", "fgcolor"},
                  {-1, "rainbow", "fgcolor"}};
  for (const Reported &r : reported) {
    EXPECT_EQ(ColourMapping::nameOfMode(r.mode, true).toStdString(), r.pixels) << r.mode;
    EXPECT_EQ(ColourMapping::nameOfMode(r.mode, false).toStdString(), r.sonogram) << r.mode;
  }
}

TEST(ColourMapping, ValuesToColours) {
  const float inf = std::numeric_limits<float>::infinity(), nan = std::nanf("");
  const juce::Colour white = juce::Colours::white, black = juce::Colours::black;
  // Alpha 0.5 is stored as 128. The row that mixes red and blue gives red another alpha, 0.2, so
  // blending the two alphas would not yield the expected 128.
  const juce::Colour red = juce::Colour(200, 0, 0), blue = juce::Colour(0, 0, 100).withAlpha(0.5f);
  struct Case {
    const char *what;
    int mode;
    float min, max;
    float value;
    // True holds the value to the depth first, so 1.5 in 0..1 maps as 1. False lets the rainbow
    // run on past its end.
    bool limit;
    juce::Colour background, foreground;
    Rgba expected;
  };
  // The hue falls from 0.78 at the minimum to 0 at the maximum, 0.78 * (1 - t): t = 0.5 gives 0.39
  // and t = 1.5 gives -0.39.
  auto rainbow = [](float hue) { return rgbaOf(rainbowAt(hue)); };
  // In fgcolor each channel moves from background to foreground and drops its fraction: white to
  // black at 0.5 is 127.5, kept as 127. Binary needs a value strictly above the middle, so in 2..6
  // the value 4 is still background.
  const Case cases[] = {
      {"rainbow: the maximum is red at 0.9", 0, 0, 1, 1, false, white, black, {255, 0, 0, 230}},
      {"rainbow: the minimum is violet", 0, 0, 1, 0, false, white, black, rainbow(0.78f)},
      {"rainbow: half-way is hue 0.39", 0, 0, 1, 0.5f, false, white, black, rainbow(0.39f)},
      {"rainbow: above the depth, unlimited, goes past red", 0, 0, 1, 1.5f, false, white, black,
       rainbow(-0.39f)},
      {"rainbow: above the depth, limited, is red", 0, 0, 1, 1.5f, true, white, black, {255, 0, 0, 230}},
      {"rainbow: below the depth, limited, is violet", 0, 0, 1, -3, true, white, black, rainbow(0.78f)},
      {"rainbow: depth range 0 is the low end", 0, 2, 2, 2, false, white, black, rainbow(0.78f)},
      {"rainbow: an infinite value, unlimited, takes the end it lies past",
       0,
       0,
       1,
       inf,
       false,
       white,
       black,
       {255, 0, 0, 230}},
      {"rainbow: NaN is the low end", 0, 0, 1, nan, false, white, black, rainbow(0.78f)},
      {"fgcolor: the minimum is the background", 1, 0, 1, 0, false, white, black, {255, 255, 255, 255}},
      {"fgcolor: the maximum is the foreground", 1, 0, 1, 1, false, white, black, {0, 0, 0, 255}},
      {"fgcolor: the middle", 1, 0, 1, 0.5f, false, white, black, {127, 127, 127, 255}},
      {"fgcolor: above the depth, unlimited, channels held", 1, 0, 1, 3, false, white, black, {0, 0, 0, 255}},
      {"fgcolor: above the depth, limited", 1, 0, 1, 3, true, white, black, {0, 0, 0, 255}},
      {"fgcolor: below the depth, unlimited, channels held",
       1,
       0,
       1,
       -3,
       false,
       white,
       black,
       {255, 255, 255, 255}},
      {"fgcolor: the foreground's alpha, not the background's",
       1,
       0,
       10,
       5,
       false,
       red.withAlpha(0.2f),
       blue,
       {100, 0, 50, 128}},
      {"fgcolor: depth range 0 is the background's colour", 1, 3, 3, 7, false, red, blue, {200, 0, 0, 128}},
      {"fgcolor: NaN is the background's colour", 1, 0, 1, nan, false, red, black, {200, 0, 0, 255}},
      {"fgcolor: an infinite depth range is the background's colour",
       1,
       0,
       inf,
       1,
       false,
       red,
       black,
       {200, 0, 0, 255}},
      {"binary: the middle is the background", 2, 0, 1, 0.5f, false, white, black, {255, 255, 255, 255}},
      {"binary: above the middle is the foreground", 2, 0, 1, 0.51f, false, white, black, {0, 0, 0, 255}},
      {"binary: depth 2..6, 4 is the background", 2, 2, 6, 4, false, white, black, {255, 255, 255, 255}},
      {"binary: depth 2..6, 4.5 is the foreground", 2, 2, 6, 4.5f, false, white, black, {0, 0, 0, 255}},
      {"binary: depth range 0 divides nothing", 2, 1, 1, 2, false, white, black, {0, 0, 0, 255}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    // The third value is the span, worked out here by the caller. It is 0 when both bounds are
    // equal and infinite when one bound is, and the map must give a colour for both.
    ColourMapping::Scale s{c.min, c.max, c.max - c.min, c.background, c.foreground, c.limit};
    const Rgba got = rgbaOf(ColourMapping::valueToColour(c.value, c.mode, s));
    EXPECT_EQ(got.r, c.expected.r);
    EXPECT_EQ(got.g, c.expected.g);
    EXPECT_EQ(got.b, c.expected.b);
    EXPECT_EQ(got.a, c.expected.a);
  }
}

// A sonogram's depth: ordered as value bounds are, and never narrower than the map divides by.
TEST(ColourMapping, DepthsAreOrderedWithASpanTheMapCanDivideBy) {
  const float inf = std::numeric_limits<float>::infinity(), nan = std::nanf("");
  // A span that is too small moves the upper bound: 2..2 becomes 2..3, and 0..1e-37 becomes 0..1,
  // while 0..1e-30 stays. At 3e7 neighbouring floats are 2 apart, so adding 1 would be lost and
  // the bound rises by 28.
  struct Case {
    float a, b, lo, hi;
  } cases[] = {
      {0, 1, 0, 1},           {1, 0, 0, 1},
      {-2, 5, -2, 5},         {5, -2, -2, 5},
      {2, 2, 2, 3},           {0, 1e-40f, 0, 1},
      {1e-40f, 0, 0, 1},      {0, 1e-37f, 0, 1},
      {0, 1e-30f, 0, 1e-30f}, {3e7f, 3e7f, 3e7f, 30000028.0f},
      {-inf, 0, -inf, 0},     {1, inf, 1, inf},
  };
  for (const Case &c : cases) {
    const auto [lo, hi] = ColourMapping::orderedDepth(c.a, c.b);
    // The comparison is exact, which also works for infinite bounds.
    EXPECT_EQ(lo, c.lo) << c.a << " " << c.b;
    EXPECT_EQ(hi, c.hi) << c.a << " " << c.b;
  }
  // NaN equals nothing, itself included, so this case cannot be a row of the table and needs
  // isnan.
  const auto [lo, hi] = ColourMapping::orderedDepth(nan, 1);
  EXPECT_TRUE(std::isnan(lo)) << "NaN is left as given";
  EXPECT_EQ(hi, 1.0f);
}
