// Marker and segment choice without the host: wrapped indexes, the moves a "position" message asks
// of the play head, the marker a moving head reaches next, and periods and durations in the
// engine's units.
#include "segmentchoice.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <vector>

// Tables of inputs and expected results drive the segmentChoice functions as plain calculations.
// An index wraps into the marker count, a position message becomes either a jump or a speed with
// limits, and a moving head is matched to the marker it reaches next. The last test turns
// milliseconds into samples at a given rate per millisecond.
TEST(SegmentChoice, IndexesWrapIntoTheMarkers) {
  struct Case {
    // Negative indexes count back from the end: -21 of 10 is -21 + 30 = 9. A count of zero or less
    // has nothing to wrap into and gives -1.
    int32_t index, count, wrapped;
  } cases[] = {{0, 10, 0},   {9, 10, 9}, {12, 10, 2}, {-1, 10, 9},
               {-21, 10, 9}, {5, 1, 0},  {3, 0, -1},  {0, -2, -1}};
  for (const Case &c : cases)
    EXPECT_EQ(segmentChoice_wrapIndex(c.index, c.count), c.wrapped) << c.index << " of " << c.count;
}

TEST(SegmentChoice, APositionMovesTheHeadByRampOrJump) {
  struct Case {
    // The ramp is in samples, and speed is the distance over it: 0 to 44100 in 22050 samples is 2.
    // Only the limit on the side the head moves towards becomes the target; the other stays open.
    double current, target, ramp;
    bool jump;
    double speed, begin, end;
  } cases[] = {
      {0, 44100, 22050, false, 2, -DBL_MAX, 44100},    // a ramp forwards stops at its target
      {44100, 0, 44100, false, -1, 0, DBL_MAX},        // and backwards
      {0, 1000, 0, true, 0, -DBL_MAX, DBL_MAX},        // no ramp
      {500, 500, 100, true, 0, -DBL_MAX, DBL_MAX},     // to where the head is
      {0, 88200, 0.0441, true, 0, -DBL_MAX, DBL_MAX},  // shorter than a sample: no speed to keep
      {0, 88200, -0.5, true, 0, -DBL_MAX, DBL_MAX},
      {0, 10, 1, false, 10, -DBL_MAX, 10},  // one sample is a ramp
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.ramp);
    const SegmentHeadMove m = segmentChoice_moveHead(c.current, c.target, c.ramp);
    EXPECT_EQ(m.jump, c.jump);
    EXPECT_DOUBLE_EQ(m.speed, c.speed);
    EXPECT_EQ(m.begin, c.begin);
    EXPECT_EQ(m.end, c.end);
  }
}

TEST(SegmentChoice, AMovingHeadPlaysEachMarkerAsItReachesIt) {
  const std::vector<double> T = {0, 100, 200, 300};
  struct Case {
    const char *what;
    double pos, speed, begin, end;
    // The marker played last. A standing head on that same marker gets index -1, so it does not
    // play it again.
    int32_t last;
    int32_t index;
    bool setsPeriod;
    // A negative period counts segment lengths, here one over the size of the speed: speed 2 gives
    // -0.5 and speed -1 gives -1.
    double period, waitMs;
  } cases[] = {
      {"on a marker", 100, 2, -DBL_MAX, 1000, -1, 1, true, -0.5, 0},
      {"just past one", 100.3, 2, -DBL_MAX, 1000, -1, 1, true, -0.5, 0},
      {"between two", 150, 2, -DBL_MAX, 1000, 1, 2, true, -0.5, 50},
      {"backwards", 150, -1, -1000, DBL_MAX, 2, 1, true, -1, 50},
      {"past the last", 350, 1, -DBL_MAX, 1000, 3, 3, false, 0, 0},
      {"before the first, backwards", -10, -1, -1000, DBL_MAX, -1, 0, false, 0, 0},
      {"standing", 250, 0, -DBL_MAX, DBL_MAX, -1, 2, true, 0, 0},
      {"standing where it played", 250, 0, -DBL_MAX, DBL_MAX, 2, -1, true, 0, 0},
      {"stopped at the end of a ramp", 300, 1, -DBL_MAX, 300, -1, 3, true, 0, 0},
      {"less than a sample away", 199.99, 1, -DBL_MAX, 1000, -1, 2, true, -1, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const SegmentHeadChoice h =
        segmentChoice_followHead(T.data(), int32_t(T.size()), c.pos, c.speed, c.begin, c.end, c.last, 44.1);
    EXPECT_EQ(h.index, c.index);
    EXPECT_EQ(h.setsPeriod, c.setsPeriod);
    // Rows that set no period carry 0 only to fill the column, so it is not compared.
    if (c.setsPeriod) {
      EXPECT_DOUBLE_EQ(h.period, c.period);
    }
    EXPECT_NEAR(h.waitMs, c.waitMs, 1e-9);
  }
  EXPECT_EQ(segmentChoice_followHead(nullptr, 0, 0, 1, 0, 1, -1, 44.1).index, -1) << "no markers";
}

TEST(SegmentChoice, PeriodsCountOutputSamplesAndDurationsSourceFrames) {
  const double column = 20;  // ms
  // 40 ms times 44.1 samples per millisecond is 1764; the next case is 20 * 0.5 * 44.1 = 441.
  EXPECT_DOUBLE_EQ(segmentChoice_period({false, 40, 0}, &column, 44.1), 1764) << "the fixed period";
  EXPECT_DOUBLE_EQ(segmentChoice_period({true, 0, 0.5}, &column, 44.1), 441) << "the column times the factor";
  EXPECT_DOUBLE_EQ(segmentChoice_period({true, 0, 1.5}, nullptr, 44.1), -1.5) << "segment lengths";
  const double negative = -5;
  // The product would be -441. It has to stop at 0, because a negative result stands for segment
  // lengths, as in the case before.
  EXPECT_DOUBLE_EQ(segmentChoice_period({true, 0, 2}, &negative, 44.1), 0) << "never below 0";

  EXPECT_DOUBLE_EQ(segmentChoice_duration({false, 100, 0}, &column, 22.05), 2205)
      << "the fixed duration at the sound's rate";
  EXPECT_DOUBLE_EQ(segmentChoice_duration({true, 0, 2}, &column, 48), 1920);
  EXPECT_DOUBLE_EQ(segmentChoice_duration({true, 0, 1}, nullptr, 48), -1) << "one segment length";
}
