// The views' pixel conversion: rounding kinds, precision, the guards against bad scales, lanes.
#include "ViewMapping.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {
using R = ViewMapping::Rounding;
constexpr float inf = std::numeric_limits<float>::infinity();
constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();
}  // namespace

TEST(ViewMapping, RoundedAddsHalfAndTruncatedDoesNot) {
  struct Case {
    double position;
    int rounded, truncated;
  } cases[] = {{9.5, 10, 9}, {9.49, 9, 9}, {-0.7, 0, 0}, {-1.6, -1, -1}, {0.0, 0, 0}, {99.999, 100, 99}};
  for (const Case &c : cases) {
    EXPECT_EQ(ViewMapping::toPixel(c.position, R::rounded), c.rounded) << c.position;
    EXPECT_EQ(ViewMapping::toPixel(c.position, R::truncated), c.truncated) << c.position;
  }
}

TEST(ViewMapping, PixelsAreHeldAndNaNIsNoPixel) {
  EXPECT_EQ(ViewMapping::toPixel(1e300, R::rounded), ViewMapping::maxPixel);
  EXPECT_EQ(ViewMapping::toPixel(-1e300, R::truncated), -ViewMapping::maxPixel);
  EXPECT_EQ(ViewMapping::toPixel(double(inf), R::rounded), ViewMapping::maxPixel);
  EXPECT_EQ(ViewMapping::toPixel(double(notANumber), R::rounded), -1);
}

TEST(ViewMapping, DomainFollowsOffsetLengthAndZoom) {
  // 1000 px over 2000 ms: half a pixel per ms; offset 100 moves everything 50 px; zoom 2 doubles.
  EXPECT_EQ(ViewMapping::domainToPixel(1000.0, 1000, 0.0f, 2000.0f, 1.0f, R::rounded), 500);
  EXPECT_EQ(ViewMapping::domainToPixel(1000.0, 1000, 100.0f, 2000.0f, 1.0f, R::rounded), 550);
  EXPECT_EQ(ViewMapping::domainToPixel(1000.0, 1000, 0.0f, 2000.0f, 2.0f, R::rounded), 1000);
  // 19 ms at half a pixel each is 9.5 px: the rounded views draw it at 10, the truncating at 9.
  EXPECT_EQ(ViewMapping::domainToPixel(19.0, 1000, 0.0f, 2000.0f, 1.0f, R::rounded), 10);
  EXPECT_EQ(ViewMapping::domainToPixel(19.0, 1000, 0.0f, 2000.0f, 1.0f, R::truncated), 9);
  EXPECT_FLOAT_EQ(ViewMapping::pixelToDomain(550.0f, 1000, 100.0f, 2000.0f, 1.0f), 1000.0f);
  // A count of pixels is a length: the offset plays no part and nothing is rounded.
  EXPECT_DOUBLE_EQ(ViewMapping::pixelsToDomainLength(1.0, 998, 2500.0f, 1.0f), 2500.0 / 998.0);
  EXPECT_DOUBLE_EQ(ViewMapping::pixelsToDomainLength(-5.0, 1000, 2000.0f, 2.0f), -5.0);
}

TEST(ViewMapping, LongTracksKeepTheirMillisecondsInTheSum) {
  // 30 minutes in ms plus a small offset: the sum is double, so one ms is still one pixel apart.
  const double t = 1800000.0;
  const int a = ViewMapping::domainToPixel(t, 1000, 0.25f, 1000.0f, 1.0f, R::truncated);
  const int b = ViewMapping::domainToPixel(t + 1.0, 1000, 0.25f, 1000.0f, 1.0f, R::truncated);
  EXPECT_EQ(b - a, 1);
}

TEST(ViewMapping, BadScalesNeverDivide) {
  // Zero, negative and non-finite lengths, zooms and ranges give a finite answer.
  for (float bad : {0.0f, -1.0f, inf, notANumber}) {
    EXPECT_EQ(ViewMapping::domainToPixel(10.0, 100, 0.0f, bad, 1.0f, R::rounded), 0) << bad;
    EXPECT_EQ(ViewMapping::domainToPixel(10.0, 100, 0.0f, 100.0f, bad, R::rounded), 0) << bad;
    EXPECT_FLOAT_EQ(ViewMapping::pixelToDomain(10.0f, 100, 5.0f, bad, 1.0f), -5.0f) << bad;
    EXPECT_FLOAT_EQ(ViewMapping::pixelToDomain(10.0f, 100, 5.0f, 100.0f, bad), -5.0f) << bad;
    EXPECT_EQ(ViewMapping::pixelsToDomainLength(10.0, 100, bad, 1.0f), 0.0) << bad;
    EXPECT_EQ(ViewMapping::pixelsToDomainLength(10.0, 100, 100.0f, bad), 0.0) << bad;
    EXPECT_EQ(ViewMapping::rangeToPixel(0.5, 100, 0.0f, bad, R::rounded), 0) << bad;
    EXPECT_FLOAT_EQ(ViewMapping::pixelToRange(10.0f, 100, 3.0f, bad), 3.0f) << bad;
  }
  // A view with no extent maps every pixel to the domain start instead of dividing by zero.
  EXPECT_FLOAT_EQ(ViewMapping::pixelToDomain(10.0f, 0, 5.0f, 100.0f, 1.0f), -5.0f);
  EXPECT_FLOAT_EQ(ViewMapping::pixelToRange(10.0f, 0, 3.0f, 1.0f), 3.0f);
}

TEST(ViewMapping, RangeAndItsFlippedForm) {
  EXPECT_EQ(ViewMapping::rangeToPixel(0.25, 100, 0.0f, 1.0f, R::rounded), 25);
  EXPECT_EQ(ViewMapping::flippedRangeToPixel(0.25, 100, 0.0f, 1.0f, R::rounded), 75);
  EXPECT_FLOAT_EQ(ViewMapping::pixelToRange(25.0f, 100, 0.0f, 1.0f), 0.25f);
  EXPECT_FLOAT_EQ(ViewMapping::pixelToFlippedRange(75.0f, 100, 0.0f, 1.0f), 0.25f);
}

TEST(ViewMapping, PaintedLanesAreWholePixelsStartingAtTheirShare) {
  struct Case {
    int n, extent;
    bool vertical;
    std::vector<int> starts;
    int size;
  } cases[] = {{3, 300, false, {0, 100, 200}, 100},
               {3, 300, true, {200, 100, 0}, 100},
               {7, 100, false, {0, 14, 28, 42, 57, 71, 85}, 14},
               {1, 50, false, {0}, 50},
               {400, 100, false, {0, 0, 0, 0}, 0}};
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.n) + " in " + std::to_string(c.extent));
    for (int k = 0; k < int(c.starts.size()); ++k) {
      const auto lane = ViewMapping::paintedLane(k, c.n, c.extent, c.vertical);
      EXPECT_EQ(lane.start, c.starts[size_t(k)]) << "lane " << k;
      EXPECT_EQ(lane.size, c.size);
    }
  }
}

TEST(ViewMapping, ClicksFindTheirLaneAndNeverDivideByAnEmptyLane) {
  struct Case {
    int p, n, extent;
    bool vertical;
    int lane;
  } cases[] = {{250, 3, 300, false, 2}, {0, 3, 300, false, 0}, {299, 3, 300, false, 2},
               {250, 3, 300, true, 0},  {10, 3, 300, true, 2}, {50, 400, 100, false, -1},
               {5, 0, 100, false, -1},  {99, 7, 100, false, 6}};
  for (const Case &c : cases)
    EXPECT_EQ(ViewMapping::laneAt(c.p, c.n, c.extent, c.vertical), c.lane)
        << c.p << " of " << c.n << " lanes in " << c.extent << (c.vertical ? " vertical" : "");
}
