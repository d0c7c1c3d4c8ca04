// The break-point views' pixel mapping and lanes.
#include "BpfMapping.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ViewMapping.h"

namespace {

BpfMapping horizontal(int w, int h, float length, float viewMin, float viewRange) {
  BpfMapping m;
  m.width = w;
  m.height = h;
  m.domainLength = length;
  m.viewMin = viewMin;
  m.viewRange = viewRange;
  m.laneSize = h;
  return m;
}

TEST(BpfMapping, TimesAndValuesMapToPixelsAndBack) {
  BpfMapping m = horizontal(200, 100, 1000.0f, 0.0f, 10.0f);
  EXPECT_EQ(m.timePixel(500.0), 100);
  EXPECT_DOUBLE_EQ(m.timeAt(100.0f), 500.0);
  EXPECT_EQ(m.valuePixel(10.0), 0);
  EXPECT_EQ(m.valuePixel(0.0), 100);
  EXPECT_EQ(m.valuePixel(5.0), 50);
  EXPECT_DOUBLE_EQ(m.valueAt(50.0f), 5.0);
  // A time mapping to -0.7 pixel is truncated toward zero after adding 0.5.
  EXPECT_EQ(m.timePixel(-3.5), 0);
  // Zoom 2 scrolled to start at 100 ms.
  m.zoom = 2.0f;
  m.offset = -100.0f;
  EXPECT_EQ(m.timePixel(100.0), 0);
  EXPECT_EQ(m.timePixel(350.0), 100);
  EXPECT_DOUBLE_EQ(m.timeAt(100.0f), 350.0);

  // Vertical: time down the view, values to the right.
  BpfMapping v = m;
  v.vertical = true;
  v.width = 100;
  v.height = 200;
  v.laneSize = 100;
  EXPECT_EQ(v.timePixel(350.0), 100);
  EXPECT_EQ(v.valuePixel(10.0), 100);
  EXPECT_EQ(v.valuePixel(0.0), 0);
  EXPECT_DOUBLE_EQ(v.valueAt(25.0f), 2.5);
}

TEST(BpfMapping, NonFiniteValuesAndDegenerateRangesNeverReachACast) {
  BpfMapping m = horizontal(200, 100, 1000.0f, 0.0f, 10.0f);
  m = m.inLane(20, 40);
  for (double v :
       {std::nan(""), std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()})
    EXPECT_EQ(m.valuePixel(v), 40) << v;  // the middle of the lane
  const float bad[] = {0.0f, -1.0f, std::numeric_limits<float>::infinity(), std::nanf("")};
  for (float r : bad) {
    BpfMapping d = m;
    d.viewRange = r;
    d.domainLength = r;
    EXPECT_GE(d.valuePixel(3.0), -ViewMapping::maxPixel);
    EXPECT_TRUE(std::isfinite(d.valueAt(10.0f))) << r;
    EXPECT_TRUE(std::isfinite(d.timeAt(10.0f)) || std::isnan(r)) << r;
    EXPECT_LE(std::abs(d.timePixel(1e30)), ViewMapping::maxPixel) << r;
  }
}

// Paint lanes (single-precision size) against the whole-pixel lanes of overlays and hit tests.
TEST(BpfMapping, LanesTables) {
  struct Case {
    int shown, extent;
    bool vertical;
    std::vector<int> painted, whole;
    int paintedSize, wholeSize;
  } cases[] = {
      {3, 100, false, {0, 33, 66}, {0, 33, 66}, 33, 33},
      {3, 100, true, {66, 33, 0}, {67, 34, 1}, 33, 33},
      {7, 100, false, {0, 14, 28, 42, 57, 71, 85}, {0, 14, 28, 42, 56, 70, 84}, 14, 14},
      {1, 100, false, {0}, {0}, 100, 100},
  };
  for (const auto &c : cases) {
    for (int k = 0; k < c.shown; ++k) {
      const auto p = BpfMapping::paintedLane(k, c.shown, c.extent, c.vertical);
      const auto w = BpfMapping::wholePixelLane(k, c.shown, c.extent, c.vertical);
      EXPECT_EQ(p.getStart(), c.painted[size_t(k)]) << c.shown << " lane " << k;
      EXPECT_EQ(w.getStart(), c.whole[size_t(k)]) << c.shown << " lane " << k;
      EXPECT_EQ(p.getLength(), c.paintedSize);
      EXPECT_EQ(w.getLength(), c.wholeSize);
    }
  }
  // No shown lane: one lane over everything, never a division by zero.
  EXPECT_EQ(BpfMapping::wholePixelLane(0, 0, 100, true), juce::Range<int>(0, 100));
  EXPECT_EQ(BpfMapping::paintedLane(0, 0, 100, false), juce::Range<int>(0, 100));
}

}  // namespace
