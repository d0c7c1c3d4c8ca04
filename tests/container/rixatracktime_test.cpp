// Tests of frame times and the four time searches on time-tagged and sampled tracks.
#include "rixatrack.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <vector>

namespace {

// Builds a track whose frames carry exactly these tags. Two spare frames keep the capacity above
// zero even for an empty list.
RixaTrackSt *taggedTrack(const std::vector<double> &tags) {
  RixaTrackSt *t = rixaTrack_createEmpty((int32_t)tags.size() + 2, 1, 1, 0, 1, 0);
  rixaTrack_append(t, (int32_t)tags.size(), 1, 1);
  // Written straight into the array, since rixaTrack_setTimeTag would clamp a tag between its
  // neighbours and unsorted tags could not be built.
  for (size_t i = 0; i < tags.size(); i++) t->timeTags[i] = tags[i];
  return t;
}

struct SearchCase {
  double time;
  int32_t current, next, nearest, inter;
  double fraction;
};

// The hint may speed a search up but must not change its answer, so callers pass the same case
// with good and useless hints.
void checkSearches(const RixaTrackSt *t, const SearchCase &c, int32_t hint) {
  // No case expects a negative fraction, so a search that leaves it unwritten fails the last
  // check.
  double fraction = -1;
  EXPECT_EQ(rixaTrack_getCurrentIndex(t, c.time, hint), c.current) << "current(" << c.time << ") hint " << hint;
  EXPECT_EQ(rixaTrack_getNextIndex(t, c.time, hint), c.next) << "next(" << c.time << ") hint " << hint;
  EXPECT_EQ(rixaTrack_getNearestIndex(t, c.time, hint), c.nearest) << "nearest(" << c.time << ") hint " << hint;
  EXPECT_EQ(rixaTrack_getInterIndex(t, c.time, hint, &fraction), c.inter) << "inter(" << c.time << ") hint " << hint;
  EXPECT_DOUBLE_EQ(fraction, c.fraction) << "fraction(" << c.time << ") hint " << hint;
}

TEST(RixaTrackTime, TaggedSearchesWithAnyHint) {
  RixaTrackSt *t = taggedTrack({0, 10, 10, 20});
  // Time 2 lies between the tags 0 and 10, so the fraction is 2 / 10 = 0.2 from frame 0. Outside
  // the tags, inter stays on the first or last frame with fraction 0, while current goes down to
  // -1 and next up to 4.
  const SearchCase cases[] = {
      {10, 2, 1, 2, 2, 0.0},   // equal tags: last for current, first for next
      {15, 2, 3, 3, 2, 0.5},   // an exact tie goes to the later frame
      {-5, -1, 0, 0, 0, 0.0},  // before the start
      {0, 0, 0, 0, 0, 0.0},
      {20, 3, 4, 3, 3, 0.0},   // at the end: next is one past the last
      {25, 3, 4, 3, 3, 0.0},
      {2, 0, 1, 0, 0, 0.2},
      {NAN, -1, 0, 0, 0, 0.0},  // NaN counts as before the first frame
      {-INFINITY, -1, 0, 0, 0, 0.0},
      {INFINITY, 3, 4, 3, 3, 0.0},
  };
  for (const SearchCase &c : cases)
    for (int32_t hint : {-1, 0, 1, 2, 3, 99, INT32_MIN, INT32_MAX}) checkSearches(t, c, hint);
  rixaTrack_delete(t);
}

TEST(RixaTrackTime, TaggedSearchesOnOddTracks) {
  RixaTrackSt *empty = taggedTrack({});
  double f = 7;
  EXPECT_EQ(rixaTrack_getCurrentIndex(empty, 3, 5), 5) << "an empty track gives the hint back";
  EXPECT_EQ(rixaTrack_getNextIndex(empty, 3, -2), -2);
  EXPECT_EQ(rixaTrack_getInterIndex(empty, 3, 4, &f), 4);
  EXPECT_EQ(f, 7.0) << "fraction untouched on an empty track";
  rixaTrack_delete(empty);

  // Unsorted and NaN tags: any answer, but never a read outside the track (ASan watches).
  for (auto tags : std::vector<std::vector<double>>{{30, 10, 20, 0}, {0, NAN, 5, 10}, {5, 5, 5}, {NAN, NAN}}) {
    RixaTrackSt *t = taggedTrack(tags);
    for (double time : {-1.0, 0.0, 4.0, 7.5, 15.0, 31.0, (double)NAN})
      for (int32_t hint : {-1, 0, 1, 2, 3, 50}) {
        // The ranges differ: current may be -1 for "before the first" and next may be n for "past
        // the last", but nearest and inter must name a frame that exists.
        int32_t n = t->size;
        int32_t c = rixaTrack_getCurrentIndex(t, time, hint);
        EXPECT_TRUE(c >= -1 && c < n);
        int32_t nx = rixaTrack_getNextIndex(t, time, hint);
        EXPECT_TRUE(nx >= 0 && nx <= n);
        int32_t nr = rixaTrack_getNearestIndex(t, time, hint);
        EXPECT_TRUE(nr >= 0 && nr < n);
        int32_t in = rixaTrack_getInterIndex(t, time, hint, &f);
        EXPECT_TRUE(in >= 0 && in < n);
      }
    rixaTrack_delete(t);
  }
}

TEST(RixaTrackTime, SampledSearches) {
  RixaTrackSt *t = rixaTrack_createEmpty(16, 1, 1, 0, 0, 0);
  // Ten frames at 100 Hz lie 1000 / 100 = 10 ms apart, so with the offset they span 50 to 140 ms.
  rixaTrack_append(t, 10, 1, 1);
  rixaTrack_setSampleRate(t, 100);
  t->sampleOffset = 50;
  EXPECT_EQ(t->samplePeriod, 10.0);
  EXPECT_EQ(rixaTrack_getTime(t, 3), 80.0) << "frame 3 at offset + 3 periods";
  // Time 65 is (65 - 50) / 10 = 1.5 periods in: current 1, next 2, and the tie goes up to 2. Time
  // 45 gives -0.5, which must round down to -1 and not towards zero. Time 500 gives 45, which next
  // returns as it is and the others limit to frame 9.
  const SearchCase cases[] = {
      {65, 1, 2, 2, 1, 0.5},
      {45, -1, 0, 0, 0, 0.0},
      {500, 9, 45, 9, 9, 0.0},  // next has no upper bound
      {50, 0, 0, 0, 0, 0.0},
      {NAN, -1, 0, 0, 0, 0.0},
      {1e300, 9, INT32_MAX, 9, 9, 0.0},  // never past what an int holds
  };
  for (const SearchCase &c : cases) checkSearches(t, c, 3);
  // Current has no lower limit at -1 on sampled tracks, unlike tagged ones: time 30 below gives
  // (30 - 50) / 10 = -2.
  EXPECT_EQ(rixaTrack_getCurrentIndex(t, -1e300, 0), INT32_MIN) << "far before the start saturates";
  EXPECT_EQ(rixaTrack_getCurrentIndex(t, 30, 0), -2) << "before the offset gives a negative index";

  rixaTrack_clear(t);
  // The hint is 0, so -1 shows that an empty sampled track doesn't hand the hint back as an empty
  // tagged one does.
  EXPECT_EQ(rixaTrack_getCurrentIndex(t, 60, 0), -1) << "empty sampled track";
  EXPECT_EQ(rixaTrack_getNearestIndex(t, 60, 0), -1);
  rixaTrack_setSamplePeriod(t, 4);
  EXPECT_EQ(t->sampleRate, 250.0);
  rixaTrack_delete(t);
}

TEST(RixaTrackTime, SetTimeTagClamps) {
  // A tag is held between its neighbours: tag 1 set to 35 stops at 20, set to -4 at 0. The last
  // tag has no upper limit and the first no lower one. NaN leaves the old 10 in place.
  struct {
    int32_t index;
    double time, stored;
  } cases[] = {{1, 35, 20}, {1, -4, 0}, {2, 99, 99}, {0, -50, -50}, {0, 15, 10}, {1, NAN, 10}};
  for (auto c : cases) {
    // A fresh track per case, because a stored tag would move the limits of the next one.
    RixaTrackSt *t = taggedTrack({0, 10, 20});
    rixaTrack_setTimeTag(t, c.index, c.time);
    EXPECT_EQ(rixaTrack_getTimeTag(t, c.index), c.stored) << "tag " << c.index << " set to " << c.time;
    rixaTrack_delete(t);
  }
}

}  // namespace
