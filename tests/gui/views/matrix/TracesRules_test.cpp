// The traces view's pure rules as tables: the column choice of "paramcols", the colour of a colour
// value, the colour drag's step, the reduction threshold of sampled tracks, and which frames of a
// time-tagged track a span covers.
#include "TracesRules.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(TracesRules, ParamcolsChooseTheColumnsInOrder) {
  struct Case {
    const char *what;
    juce::StringArray names;
    juce::Array<int> indexes;
    std::vector<juce::String> wantNames;
    // A column of -1 means none. A real name leaves its column number as it was, since no name is
    // looked up here; "-" marks a column chosen by number.
    std::vector<int> wantColumns;
  };
  // The columns before: value 2, colour 5, thickness 6, all by name.
  const Case cases[] = {
      {"no names change nothing", {}, {}, {"v", "c", "t"}, {2, 5, 6}},
      {"one name: colour and thickness become none", {"freq"}, {-1}, {"freq", "-", "-"}, {2, -1, -1}},
      {"two names: thickness becomes none", {"freq", "amp"}, {-1, -1}, {"freq", "amp", "-"}, {2, 5, -1}},
      {"three names", {"freq", "amp", "bw"}, {-1, -1, -1}, {"freq", "amp", "bw"}, {2, 5, 6}},
      {"numbers", {"-", "-", "-"}, {1, 3, 7}, {"-", "-", "-"}, {1, 3, 7}},
      {"a number without its index is column 0", {"-", "-", "-"}, {4}, {"-", "-", "-"}, {4, 0, 0}},
      {"a number past the track is kept (the view checks it where it reads)",
       {"-"},
       {99},
       {"-", "-", "-"},
       {99, -1, -1}},
      {"four names: the fourth is not used", {"a", "b", "c", "d"}, {}, {"a", "b", "c"}, {2, 5, 6}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    TracesRules::Columns before;
    // The starting columns 2, 5 and 6 occur in none of the index lists, so a kept column cannot be
    // mistaken for one that was set.
    before.names[0] = "v", before.names[1] = "c", before.names[2] = "t";
    before.columns[0] = 2, before.columns[1] = 5, before.columns[2] = 6;
    const TracesRules::Columns after = TracesRules::chooseColumns(before, c.names, c.indexes);
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(after.names[k], c.wantNames[size_t(k)]) << k;
      EXPECT_EQ(after.columns[k], c.wantColumns[size_t(k)]) << k;
    }
  }
}

TEST(TracesRules, ColourOfAValue) {
  const juce::Colour fg = juce::Colours::blue;
  struct Case {
    const char *what;
    double q, min, max;
    int mode;
    // A hue of -1 is this table's mark for a foreground case, where the colour itself is compared
    // instead of hue and saturation.
    float hue, alpha;
  };
  // The position in the range is (q - min) / (max - min): 15 in 10..20 gives 0.5, which is hue
  // 0.39, half of 0.78, in rainbow mode and alpha 0.5 in foreground mode. Rainbow alpha stays at
  // 0.9. Empty and reversed ranges have no usable position and take the maximum's colour.
  const Case cases[] = {
      {"rainbow: red at the maximum", 1, 0, 1, TracesRules::rainbow, 0.0f, 0.9f},
      {"rainbow: violet at the minimum", 0, 0, 1, TracesRules::rainbow, 0.78f, 0.9f},
      {"rainbow: halfway", 15, 10, 20, TracesRules::rainbow, 0.39f, 0.9f},
      {"rainbow: held to the bounds", 50, 10, 20, TracesRules::rainbow, 0.0f, 0.9f},
      {"rainbow: not a number is the maximum", NAN, 10, 20, TracesRules::rainbow, 0.0f, 0.9f},
      {"fgcolor: transparent at the minimum", 0, 0, 1, TracesRules::foreground, -1, 0.0f},
      {"fgcolor: below the minimum", -3, 0, 1, TracesRules::foreground, -1, 0.0f},
      {"fgcolor: from the minimum, not from 0", 15, 10, 20, TracesRules::foreground, -1, 0.5f},
      {"fgcolor: opaque at the maximum", 20, 10, 20, TracesRules::foreground, -1, 1.0f},
      {"empty depth range: the maximum's colour", 3, 3, 3, TracesRules::rainbow, 0.0f, 0.9f},
      {"empty depth range in fgcolor: opaque", 3, 3, 3, TracesRules::foreground, -1, 1.0f},
      {"reversed depth range never divides", 3, 5, 1, TracesRules::foreground, -1, 1.0f},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const juce::Colour k = TracesRules::colourOf(c.q, c.min, c.max, c.mode, fg);
    EXPECT_NEAR(k.getFloatAlpha(), c.alpha, 0.01f);
    if (c.hue >= 0) {
      EXPECT_NEAR(k.getHue(), c.hue, 0.01f);
      EXPECT_NEAR(k.getSaturation(), 1.0f, 0.01f);
    } else {
      // Alpha carries the value in this mode, so it is set to opaque before comparing; red, green
      // and blue must survive even at alpha 0.
      EXPECT_EQ(k.withAlpha(1.0f), fg) << "the foreground colour itself";
    }
  }
}

TEST(TracesRules, ColourDragStepFollowsTheDepthRange) {
  // Each decade's lower end belongs to the larger step: 99 still gives 0.1, 100 gives 1. The step
  // stops growing at 10, and a range that is not a number gets that largest step too.
  const std::pair<double, double> cases[] = {{0, 0.01}, {5, 0.01},  {10, 0.1}, {99, 0.1}, {100, 1},
                                             {999, 1},  {1000, 10}, {1e9, 10}, {NAN, 10}};
  for (auto [range, want] : cases) EXPECT_EQ(TracesRules::colourStep(range), want) << range;
}

TEST(TracesRules, SampledTracksAreReducedAboveTwoFramesAPixel) {
  // The threshold itself is not reduced: 2.0 keeps every frame and 2.01 does not. A density that
  // is not a number counts as reduced.
  const std::pair<double, bool> cases[] = {
      {0.5, false}, {2.0, false}, {2.01, true}, {3.0, true}, {NAN, true}};
  for (auto [framesPerPixel, reduced] : cases)
    EXPECT_EQ(TracesRules::sampledReduced(framesPerPixel), reduced) << framesPerPixel;
}

// Frames at 0, 10, 20, 30, 40 ms: each frame's span runs to the next frame's time; the last one's
// is empty.
TracesRules::FrameTimes fiveFrames() {
  // A frame number outside 0..4 yields -1 for both times, an empty span before the data, so a
  // lookup that runs past either end still gets defined values.
  return [](int f, double *t0, double *t1) {
    *t0 = f >= 0 && f < 5 ? 10.0 * f : -1.0;
    *t1 = f >= 0 && f < 4 ? 10.0 * (f + 1) : *t0;
  };
}

TEST(TracesRules, FramesOfASpan) {
  struct Case {
    double t;
    int frame;
  };
  // Spans are half open: 9.99 belongs to frame 0 and 10 to frame 1. Time 40 has no holder because
  // the last frame's span is empty.
  for (const Case &c : {Case{0, 0}, {9.99, 0}, {10, 1}, {39.9, 3}, {40, -1}, {45, -1}, {-1, -1}})
    EXPECT_EQ(TracesRules::frameHolding(c.t, 5, fiveFrames()), c.frame) << c.t;

  struct Drag {
    double start, end;
    int first, last;  // last < first: no frame
  };
  // The first frame is the one holding the start, even if partly covered; a frame that the end
  // falls inside is left out. So 12..27 gives frame 1 alone: it began at 10, while 27 lies within
  // frame 2's 20..30.
  const Drag drags[] = {
      {10, 30, 1, 2},  {12, 27, 1, 1},   {-5, 30, 0, 2},
      {45, 50, 0, -1}, {-10, -5, 0, -1}, {30, 40, 3, 3},  // a pick in the last segment changes its frame
      {10, 10, 1, 0},                                     // an empty span changes nothing
      {0, 40, 0, 3},
  };
  for (const Drag &d : drags) {
    SCOPED_TRACE(testing::Message() << d.start << ".." << d.end);
    const auto [first, last] = TracesRules::dragFrames(d.start, d.end, 5, fiveFrames());
    // Without a frame only the order of the pair is fixed, so callers must test last < first and
    // not look for particular values.
    if (d.last < d.first) {
      EXPECT_LT(last, first);
    } else {
      EXPECT_EQ(first, d.first);
      EXPECT_EQ(last, d.last);
    }
  }
  // The time function would still answer for frame 0 here, so the count of 0 has to decide.
  EXPECT_LT(TracesRules::dragFrames(0, 10, 0, fiveFrames()).second, 0) << "no frames";
}

TEST(TracesRules, ARangeDragReleaseSnapsOutwardToFrameTimes) {
  struct Case {
    double start, end, wantStart, wantEnd;
  };
  // 12..27 widens to 10..30, while edges already on a frame time stay put: 30 does not move on to
  // 40. An edge that no frame holds, such as 45 or -5, is kept, and the empty span at 33 is not
  // widened to 30..40.
  const Case cases[] = {{12, 27, 10, 30}, {10, 30, 10, 30}, {25, 45, 20, 45},
                        {-5, 3, -5, 10},  {33, 33, 33, 33}, {-1, 15, -1, 20}};
  for (const Case &c : cases) {
    const auto [start, end] = TracesRules::snapOutward(c.start, c.end, 5, fiveFrames());
    EXPECT_EQ(start, c.wantStart) << c.start << ".." << c.end;
    EXPECT_EQ(end, c.wantEnd) << c.start << ".." << c.end;
  }
}

}  // namespace
