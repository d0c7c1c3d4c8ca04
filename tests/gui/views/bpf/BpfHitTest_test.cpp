// The break-point hit tests and rubber bands as tables: boundary pixels of every shape, both
// orientations, first and last match, and the pure helpers of the editing core.
#include "BpfHitTest.h"

#include <gtest/gtest.h>

#include "BpfEditing.h"
#include "ViewReport.h"

namespace {

// A view of 1000 by 200 pixels over 1000 ms, values -1 .. 1: time t at pixel t, value v at row
// 100 - 100 v (the zero line at 100). Vertical: time down 1000 rows, value v at column 100 + 100 v.
BpfMapping mapping(bool vertical = false) {
  // Fields left unset keep their defaults: the tables rely on zoom and offset changing nothing, so
  // that a time of 500 falls on pixel 500.
  BpfMapping m;
  m.vertical = vertical;
  m.width = vertical ? 200 : 1000;
  m.height = vertical ? 1000 : 200;
  m.domainLength = 1000.0f;
  m.viewMin = -1.0f;
  m.viewRange = 2.0f;
  // The lane is measured along the value axis, which is the height when horizontal and the width
  // when vertical, so 200 fits both. With a range of 2, a value of 0.5 then lies 50 pixels from
  // the zero line either way.
  m.laneSize = 200;
  return m;
}

// Supplies points from a list instead of a read callback. The result of points() refers to the
// store, so the List has to outlive it.
struct List {
  std::vector<std::pair<double, double>> store;
  BpfRenderer::Points points() const {
    BpfRenderer::Points p;
    p.list = &store;
    p.count = int(store.size());
    return p;
  }
};

// These have to agree with the shape numbers that BpfHitTest takes.
constexpr int kBpf = 0, kPeaks = 2, kSteps = 3;

// An expected -1 means that nothing is hit. Most cases come in pairs, the last pixel that hits and
// the first that misses, so a limit shifted by one pixel fails a case.
TEST(BpfHitTest, PressTable) {
  const List single{{{500, 0.5}}};
  // The points are 3 pixels apart, so a press at 501 is within reach of both and only the first
  // flag decides between index 0 and 1.
  const List close{{{500, 0.5}, {503, 0.5}}};
  const List peak{{{500, 0.8}}};           // row 20
  const List negativePeak{{{500, -0.5}}};  // row 150
  // A step owns the pixels from its own time up to, but not including, the next point's. Step 0
  // covers columns 100 to 299 and rows 50 to 99; row 100 belongs only to steps below zero, and the
  // last step runs to the view's edge.
  const List steps{{{100, 0.5}, {300, -0.5}, {600, 0.8}}};
  struct Case {
    const char *what;
    // Some rows bind this reference to a temporary List. Brace initialisation of the aggregate
    // keeps those alive as long as the array; a constructor taking the reference would leave them
    // dangling.
    const List &list;
    int shape;
    bool vertical, first;
    int x, y, expected;
  } cases[] = {
      {"4 left, 4 up", single, kBpf, false, false, 496, 46, 0},
      {"4 right, 4 down", single, kBpf, false, false, 504, 54, 0},
      {"5 left", single, kBpf, false, false, 495, 50, -1},
      {"5 down", single, kBpf, false, false, 500, 55, -1},
      {"between two: the last", close, kBpf, false, false, 501, 50, 1},
      {"between two: the first", close, kBpf, false, true, 501, 50, 0},
      {"peak 2 above", peak, kPeaks, false, false, 500, 18, 0},
      {"peak 3 above", peak, kPeaks, false, false, 500, 17, -1},
      {"peak 1 below zero", peak, kPeaks, false, false, 500, 101, 0},
      {"peak 2 below zero", peak, kPeaks, false, false, 500, 102, -1},
      {"peak d - 2", peak, kPeaks, false, false, 498, 50, 0},
      {"peak d + 2", peak, kPeaks, false, false, 502, 50, 0},
      {"peak d + 3", peak, kPeaks, false, false, 503, 50, -1},
      {"peak d - 3", peak, kPeaks, false, false, 497, 50, -1},
      {"negative peak 1 below", negativePeak, kPeaks, false, false, 500, 151, 0},
      {"negative peak 2 below", negativePeak, kPeaks, false, false, 500, 152, -1},
      {"negative peak 2 above zero", negativePeak, kPeaks, false, false, 500, 98, 0},
      {"negative peak 3 above zero", negativePeak, kPeaks, false, false, 500, 97, -1},
      {"step start", steps, kSteps, false, false, 100, 50, 0},
      {"step end", steps, kSteps, false, false, 299, 99, 0},
      {"step zero line outside", steps, kSteps, false, false, 200, 100, -1},
      {"before the first step", steps, kSteps, false, false, 99, 60, -1},
      {"negative step at zero", steps, kSteps, false, false, 300, 100, 1},
      {"negative step above zero", steps, kSteps, false, false, 300, 99, -1},
      {"last step to the edge", steps, kSteps, false, false, 999, 20, 2},
      {"past the edge", steps, kSteps, false, false, 1000, 50, -1},
      // Vertical: value 0.5 at column 150, the zero line at column 100.
      {"vertical 4 off", single, kBpf, true, false, 154, 504, 0},
      {"vertical 5 off", single, kBpf, true, false, 155, 500, -1},
      {"vertical peak end", {{{500, 0.5}}}, kPeaks, true, false, 151, 502, 0},
      {"vertical peak past", {{{500, 0.5}}}, kPeaks, true, false, 152, 500, -1},
      {"vertical peak zero side", {{{500, 0.5}}}, kPeaks, true, false, 98, 500, 0},
      {"vertical peak zero past", {{{500, 0.5}}}, kPeaks, true, false, 97, 500, -1},
      {"vertical step", steps, kSteps, true, false, 149, 150, 0},
      {"vertical step value end", steps, kSteps, true, false, 150, 150, -1},
      {"no points", List{}, kBpf, false, false, 0, 0, -1},
  };
  for (const auto &c : cases) {
    const BpfMapping m = mapping(c.vertical);
    EXPECT_EQ(BpfHitTest::pointAt(c.list.points(), m, c.shape, c.x, c.y, c.first), c.expected) << c.what;
  }
}

// Points have to lie strictly inside the band unless the border counts, while bars and steps need
// only overlap it. The peak at 100 occupies columns 99 to 101, so a band starting at 101 takes it
// and one starting at 102 does not.
TEST(BpfHitTest, RubberBandTable) {
  // Rows 50, 80 and 150.
  const List points{{{100, 0.5}, {200, 0.2}, {300, -0.5}}};
  struct Case {
    const char *what;
    int shape;
    // Given as x, y, width and height: {99, 49, 102, 32} ends at 201 and 81, one pixel beyond the
    // points at (100, 50) and (200, 80) on every side.
    juce::Rectangle<int> r;
    bool border;
    std::vector<int> expected;
  } cases[] = {
      {"points on the border", kBpf, {100, 50, 100, 30}, false, {}},
      {"the border counts", kBpf, {100, 50, 100, 30}, true, {0, 1}},
      {"strictly inside", kBpf, {99, 49, 102, 32}, false, {0, 1}},
      {"zero width", kBpf, {100, 0, 0, 200}, false, {}},
      {"whole view", kBpf, {0, 0, 1000, 200}, false, {0, 1, 2}},
      {"peak bar reaches 1 right", kPeaks, {101, 0, 10, 200}, false, {0}},
      {"peak bar ends", kPeaks, {102, 0, 10, 200}, false, {}},
      {"peak bar reaches 1 left", kPeaks, {90, 0, 10, 200}, false, {0}},
      {"peak beyond zero", kPeaks, {290, 100, 20, 1}, false, {2}},
      {"peaks of empty band", kPeaks, {90, 0, 0, 200}, false, {}},
      {"one step", kSteps, {250, 90, 10, 5}, false, {1}},
      {"three steps", kSteps, {150, 95, 200, 10}, false, {0, 1, 2}},
      {"last step to the edge", kSteps, {900, 120, 50, 5}, false, {2}},
      {"above every step", kSteps, {0, 0, 1000, 40}, false, {}},
  };
  for (const auto &c : cases)
    EXPECT_EQ(BpfHitTest::pointsIn(points.points(), mapping(), c.shape, c.r, c.border), c.expected) << c.what;
}

// The times are 0.001 ms apart, which puts 1000 points on each pixel. A press reaching 4 pixels to
// either side concerns about 9000 of them, well under the limit of 20000.
TEST(BpfHitTest, AMillionPointsAreSearchedNearThePress) {
  // Reads are counted: a press costs the points near it, not the track.
  struct Counted {
    static void get(void *o, void *, int, int i, double *t, double *v) {
      ++*static_cast<int *>(o);
      *t = double(i) * 0.001;
      *v = 0.0;
    }
  };
  int reads = 0;
  BpfRenderer::Points p;
  p.getPoint = Counted::get;
  p.object = &reads;
  p.count = 1000000;
  // Thousands of points match this press, so any valid index will do.
  EXPECT_GE(BpfHitTest::pointAt(p, mapping(), kBpf, 500, 100, false), 0);
  EXPECT_LT(reads, 20000);
  reads = 0;
  // Only pixel 501 lies strictly inside a band from 500 to 502, hence exactly 1000 points. The
  // read limit leaves room for finding where they begin and end.
  EXPECT_EQ(BpfHitTest::pointsIn(p, mapping(), kBpf, {500, 90, 2, 20}, false).size(), 1000u);
  EXPECT_LT(reads, 2000);
}

// Inserted indices are those the new points have afterwards: with 2 and 3 inserted, a selected 2
// moves to 3 and then to 4. Removed indices count from before the removal: without 2 and 3, a
// selected 4 becomes 2 and the selected 2 is dropped.
TEST(BpfEditing, RenumberingTable) {
  struct Case {
    juce::Array<int> selection;
    std::vector<int> changed;
    // Adds the new points to the selection; it affects inserts only.
    bool select;
    juce::Array<int> inserted, removed;
  } cases[] = {
      {{}, {}, true, {}, {}},
      {{0, 2}, {1}, false, {0, 3}, {0, 1}},
      {{0, 2}, {0}, true, {0, 1, 3}, {1}},
      {{1, 3}, {4, 5}, true, {1, 3, 4, 5}, {1, 3}},
      {{5}, {0, 1, 2}, true, {0, 1, 2, 8}, {2}},
      {{2, 4, 6}, {2, 3}, false, {4, 6, 8}, {2, 4}},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(BpfEditing::afterInserts(c.selection, c.changed, c.select), c.inserted);
    EXPECT_EQ(BpfEditing::afterRemoves(c.selection, c.changed), c.removed);
  }
}

TEST(BpfEditing, ClipboardTextTable) {
  EXPECT_EQ(BpfEditing::clipboardText({0, 0.5, 250, 1}), "insertpoints 0 0.5 250 1");
  // Numbers are written with nine significant digits, so the last decimal of 1234567.125 is lost.
  EXPECT_EQ(BpfEditing::clipboardText({1234567.125, 0.1}), "insertpoints 1234567.12 0.1");
  // Only the leading word decides acceptance. Repeated blanks are skipped, a word that is no
  // number reads as 0, trailing letters are ignored as in 12abc, and an odd count of numbers is
  // accepted.
  struct Case {
    const char *text;
    bool ok;
    std::vector<double> numbers;
  } cases[] = {
      {"insertpoints 0 0.5 250 1", true, {0, 0.5, 250, 1}},
      {"insertpoints 10", true, {10}},
      {"insertpoints", true, {}},
      {"insertpoints  1   x 2", true, {1, 0, 2}},
      {"insertpoints 12abc +3 -2.5e2 1e400x", true, {12, 3, -250, 0}},
      {"insert 0 1 2", false, {}},
      {"", false, {}},
  };
  for (const auto &c : cases) {
    std::vector<double> numbers;
    EXPECT_EQ(BpfEditing::readClipboard(c.text, numbers), c.ok) << c.text;
    EXPECT_EQ(numbers, c.numbers) << c.text;
  }
}

// A time offset stays between -before and after, and a fractional limit is cut to whole pixels: 7
// with 6.5 free gives 6.
TEST(BpfEditing, DragLimitsTable) {
  struct Case {
    int offset;
    float before, after;
    int time;
  } times[] = {
      {-50, 100, 100, -50}, {-150, 100, 100, -100}, {150, 100, 100, 100}, {0, 0, 0, 0}, {7, 100, 6.5f, 6}};
  for (const auto &c : times)
    EXPECT_EQ(BpfEditing::limitTime(c.offset, c.before, c.after), c.time) << c.offset;
  // The dragged points span lo to hi within size pixels, so the offset stays between -lo and size
  // - hi. For 20 to 80 in 100 that is -20 to 20; with a size of 200, an offset of 30 passes
  // unchanged.
  struct ValueCase {
    int offset;
    float lo, hi;
    int size, value;
  } values[] = {
      {-30, 20, 80, 100, -20}, {-10, 20, 80, 100, -10}, {30, 20, 80, 100, 20}, {30, 20, 80, 200, 30}};
  for (const auto &c : values)
    EXPECT_EQ(BpfEditing::limitValue(c.offset, c.lo, c.hi, c.size), c.value) << c.offset;
}

}  // namespace
