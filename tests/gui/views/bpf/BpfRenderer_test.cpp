// The break-point renderers: visible range, density, the reduction of crowded pixel columns, the
// four shapes' rectangles and lines in both orientations, non-finite values and moved selections,
// probed on painted images.
#include "BpfRenderer.h"

#include <algorithm>
#include <random>

#include "bpftest.h"

namespace {

const juce::Colour kCurve = juce::Colours::red, kContrast = juce::Colours::blue;

// A view of w x h pixels showing times 0 .. length and values viewMin .. viewMin + viewRange.
BpfMapping viewOf(int w, int h, float length, float viewMin, float viewRange, bool vertical = false) {
  BpfMapping m;
  m.vertical = vertical;
  m.width = w;
  m.height = h;
  m.domainLength = length;
  m.viewMin = viewMin;
  m.viewRange = viewRange;
  m.laneSize = vertical ? w : h;
  return m;
}

BpfRenderer::Points pointsOf(FakeTrack &t, int column = 0) {
  BpfRenderer::Points p;
  p.getPoint = fakeGetPoint;
  p.object = &t;
  p.column = column;
  p.count = t.size();
  t.lockDepth = 1;  // the painter holds the lock around renderers
  return p;
}

struct Canvas {
  Canvas(int w, int h) : image(juce::Image::ARGB, w, h, true), g(image) {}
  juce::Image image;
  juce::Graphics g;
};

enum class Shape { bpf, lines, steps, peaks };

juce::Image render(FakeTrack &t, const BpfMapping &m, Shape shape, juce::Array<int> selection = {},
                   bool multi = false, int thickness = 1) {
  Canvas c(m.width, m.height);
  const auto points = pointsOf(t);
  BpfRenderer::Style style;
  style.curve = kCurve;
  style.contrasting = kContrast;
  style.font = juce::Font(10.0f);
  style.multi = multi;
  style.thickness = thickness;
  BpfRenderer r(c.g, m, points, selection, style);
  switch (shape) {
    case Shape::bpf:
      r.drawCurve(true);
      break;
    case Shape::lines:
      r.drawCurve(false);
      break;
    case Shape::steps:
      r.drawSteps();
      break;
    case Shape::peaks:
      r.drawPeaks();
      break;
  }
  return c.image;
}

// ---- Visible range and density ----------------------------------------------------------------

// The range as the plain scans from point 0 find it, with the last segment kept when every other
// lies before the view.
BpfRenderer::Range scanned(const FakeTrack &t, const BpfMapping &m) {
  const int n = t.size();
  if (n == 1) return {0, 0};
  const double tL = m.timeAt(0.0f), tR = m.timeAt(float(m.domainExtent()));
  int first = n - 2, last = n - 1;
  for (int i = 0; i <= n - 2; ++i)
    if (t.times[size_t(i)] >= tL) {
      first = std::max(0, i - 1);
      break;
    }
  for (int j = 0; j <= n - 2; ++j)
    if (t.times[size_t(j)] > tR) {
      last = j + 1;
      break;
    }
  return {first, std::max(first, last)};
}

TEST(BpfRenderer, VisibleRangeBySearchMatchesTheScan) {
  std::mt19937 random(7);
  for (int trial = 0; trial < 300; ++trial) {
    FakeTrack t;
    const int n = 1 + int(random() % 60);
    double time = double(random() % 50);
    for (int i = 0; i < n; ++i) {
      t.times.push_back(time);
      t.values.push_back(0.0f);
      time += double(random() % 4);  // repeated times too
    }
    BpfMapping m = viewOf(100, 50, 100.0f, 0.0f, 1.0f);
    m.zoom = float(1 + random() % 8) / 2.0f;
    m.offset = -float(random() % 150);
    const auto got = BpfRenderer::visibleRange(pointsOf(t), m);
    const auto want = scanned(t, m);
    ASSERT_EQ(got.first, want.first) << "trial " << trial;
    ASSERT_EQ(got.last, want.last) << "trial " << trial;
  }
  FakeTrack empty;
  EXPECT_GT(BpfRenderer::visibleRange(pointsOf(empty), viewOf(100, 50, 100.0f, 0.0f, 1.0f)).first, -1);
  EXPECT_LT(BpfRenderer::visibleRange(pointsOf(empty), viewOf(100, 50, 100.0f, 0.0f, 1.0f)).last, 0);
}

TEST(BpfRenderer, TooDenseBelowFourPixelsPerPoint) {
  const BpfMapping m = viewOf(100, 50, 100.0f, 0.0f, 1.0f);
  EXPECT_TRUE(BpfRenderer::isTooDense({0, 199}, m, 5.0f));  // 200 points in 100 px
  EXPECT_TRUE(BpfRenderer::isTooDense({0, 33}, m, 5.0f));   // 2 px per point
  EXPECT_FALSE(BpfRenderer::isTooDense({0, 24}, m, 5.0f));  // 4 px per point
  EXPECT_FALSE(BpfRenderer::isTooDense({0, 0}, m, 5.0f));

  // 200 points in 100 px: no markers; 10 points: a marker at each.
  FakeTrack dense, sparse;
  for (int i = 0; i < 200; ++i) dense.times.push_back(double(i) / 2.0), dense.values.push_back(0.5f);
  for (int i = 0; i < 10; ++i) sparse.times.push_back(double(i * 10 + 5)), sparse.values.push_back(0.5f);
  const BpfMapping tall = viewOf(100, 50, 100.0f, 0.0f, 1.0f);
  const auto d = render(dense, tall, Shape::bpf), s = render(sparse, tall, Shape::bpf);
  EXPECT_FALSE(paintedAs(d, 50, 23, kCurve));  // only the one-pixel line at y 25
  EXPECT_TRUE(paintedAs(s, 55, 23, kCurve));   // the marker reaches 2 px above the line
}

// ---- Crowded pixel columns --------------------------------------------------------------------

// Peaks of 50 points per pixel column: each column is painted exactly over the span from its
// points' extremes to zero, as one line.
TEST(BpfRenderer, CrowdedPeaksColumnsSpanTheirExtremes) {
  std::mt19937 random(3);
  FakeTrack t;
  const int columns = 40, perColumn = 50;
  for (int c = 0; c < columns; ++c)
    for (int k = 0; k < perColumn; ++k) {
      t.times.push_back(double(c) + double(k) / perColumn);
      t.values.push_back(float(int(random() % 200) - 100) / 10.0f);
    }
  const BpfMapping m = viewOf(columns, 200, float(columns), -10.0f, 20.0f);
  const auto image = render(t, m, Shape::peaks, {}, true);
  std::vector<int> lo(columns + 1, m.zero()), hi(columns + 1, m.zero());
  for (int i = 0; i < t.size(); ++i) {
    const int c = m.timePixel(t.times[size_t(i)]), p = m.valuePixel(t.values[size_t(i)]);
    lo[size_t(c)] = std::min(lo[size_t(c)], p);
    hi[size_t(c)] = std::max(hi[size_t(c)], p);
  }
  for (int c = 0; c < columns; ++c) {
    const auto got = paintedExtent(image, c, kCurve);
    EXPECT_EQ(got.first, lo[size_t(c)]) << "column " << c;
    EXPECT_EQ(got.second, std::min(hi[size_t(c)], m.height - 1)) << "column " << c;
  }
}

// A curve's crowded column is one line over its extremes; the run still pending when the walk
// ends is drawn too.
TEST(BpfRenderer, CrowdedCurveColumnsAndAPendingRunAreDrawn) {
  FakeTrack t = FakeTrack::of(
      {{0.0, 5.0}, {20.0, 5.0}, {50.0, 1.0}, {50.1, 9.0}, {50.2, 3.0}, {50.3, 7.0}, {50.4, 4.0}});
  const BpfMapping m = viewOf(100, 100, 100.0f, 0.0f, 10.0f);
  const auto image = render(t, m, Shape::lines);
  const auto column = paintedExtent(image, 50, kCurve);
  EXPECT_LE(column.first, m.valuePixel(9.0));
  EXPECT_GE(column.second, m.valuePixel(1.0));
  for (int y = m.valuePixel(9.0); y <= m.valuePixel(1.0); ++y)
    EXPECT_TRUE(paintedAs(image, 50, y, kCurve)) << y;
}

// Values that are not finite take no part in a crowded column's extremes; a column of nothing
// finite is drawn at the middle of the lane.
TEST(BpfRenderer, NonFiniteValuesInCrowdedColumns) {
  FakeTrack t = FakeTrack::of({{0.0, 5.0},
                               {30.0, kNaN},
                               {30.1, 3.0},
                               {30.2, kInf},
                               {30.3, 7.0},
                               {60.0, kNaN},
                               {60.1, kNaN},
                               {60.2, kNaN},
                               {60.3, kNaN},
                               {99.0, 5.0}});
  const BpfMapping m = viewOf(100, 100, 100.0f, 0.0f, 10.0f);
  const auto image = render(t, m, Shape::lines);
  for (int y = m.valuePixel(7.0); y <= m.valuePixel(3.0); ++y)
    EXPECT_TRUE(paintedAs(image, 30, y, kCurve)) << y;
  EXPECT_TRUE(paintedAs(image, 60, 50, kCurve));
  EXPECT_FALSE(paintedAs(image, 60, 20, kCurve));
}

// ---- Steps and peaks --------------------------------------------------------------------------

// The last step of a selected point at time pixel 150, value pixel 40 and zero line 100 in a
// horizontal view 200 wide: the bar (150, 40, 50, 60), the highlight (149, 39, 51, 62) over it.
TEST(BpfRenderer, LastStepBarAndHighlightInBothOrientations) {
  FakeTrack t = FakeTrack::of({{150.0, 0.6}});
  BpfMapping h = viewOf(200, 200, 200.0f, -1.0f, 2.0f);
  ASSERT_EQ(h.valuePixel(0.6), 40);
  ASSERT_EQ(h.zero(), 100);
  auto plain = render(t, h, Shape::steps);
  EXPECT_TRUE(paintedAs(plain, 150, 40, kCurve));
  EXPECT_TRUE(paintedAs(plain, 199, 99, kCurve));
  EXPECT_FALSE(paintedAs(plain, 149, 70, kCurve, 1));
  EXPECT_FALSE(paintedAs(plain, 175, 39, kCurve, 1));
  EXPECT_FALSE(paintedAs(plain, 175, 100, kCurve, 1));
  auto selected = render(t, h, Shape::steps, {0});
  EXPECT_TRUE(paintedAs(selected, 149, 70, kContrast));
  EXPECT_TRUE(paintedAs(selected, 175, 39, kContrast));
  EXPECT_TRUE(paintedAs(selected, 175, 100, kContrast));
  EXPECT_FALSE(paintedAs(selected, 148, 70, kContrast, 1));
  EXPECT_FALSE(paintedAs(selected, 175, 37, kContrast, 1));

  // Vertical, a value below zero: value pixel 20, zero line 60, time pixel 150, height 200: the
  // bar (20, 150, 40, 50), the highlight (19, 149, 41, 52).
  FakeTrack below = FakeTrack::of({{150.0, -2.0}});
  BpfMapping v = viewOf(100, 200, 200.0f, -3.0f, 5.0f, true);
  ASSERT_EQ(v.valuePixel(-2.0), 20);
  ASSERT_EQ(v.zero(), 60);
  auto vplain = render(below, v, Shape::steps);
  EXPECT_TRUE(paintedAs(vplain, 20, 150, kCurve));
  EXPECT_TRUE(paintedAs(vplain, 59, 199, kCurve));
  EXPECT_FALSE(paintedAs(vplain, 60, 170, kCurve, 1));
  EXPECT_FALSE(paintedAs(vplain, 40, 149, kCurve, 1));
  auto vselected = render(below, v, Shape::steps, {0});
  EXPECT_TRUE(paintedAs(vselected, 19, 170, kContrast));
  EXPECT_TRUE(paintedAs(vselected, 40, 149, kContrast));
  EXPECT_FALSE(paintedAs(vselected, 61, 170, kContrast, 1));
}

// Steps narrower than 2 pixels are one-pixel lines without a highlight; a crowded column of steps
// is one line to zero; a selected step of value 0 shows a strip 2 pixels thick at the zero line.
TEST(BpfRenderer, StepRunsNarrowStepsAndZeroValues) {
  const BpfMapping m = viewOf(200, 100, 200.0f, -5.0f, 10.0f);  // zero line at 50
  // Three points on one time pixel (1, 3, 2), then a point 40 pixels further.
  FakeTrack run = FakeTrack::of({{10.0, 1.0}, {10.2, 3.0}, {10.4, 2.0}, {50.0, 1.0}, {51.0, 4.0}});
  const auto image = render(run, m, Shape::steps, {1});
  EXPECT_EQ(paintedExtent(image, 10, kCurve), std::make_pair(m.valuePixel(3.0), m.zero()));
  EXPECT_TRUE(paintedAs(image, 30, m.valuePixel(2.0), kCurve));  // the third point's step
  EXPECT_FALSE(paintedAs(image, 30, m.valuePixel(2.0) - 1, kCurve, 1));
  EXPECT_FALSE(paintedAs(image, 9, 40, kContrast, 1));  // no highlight inside a crowded column
  // The step from 50 to 51 is one pixel wide: a line, no highlight even when selected.
  const auto narrow = render(run, m, Shape::steps, {3});
  EXPECT_EQ(paintedExtent(narrow, 50, kCurve), std::make_pair(m.valuePixel(1.0), m.zero()));
  EXPECT_FALSE(paintedAs(narrow, 49, 48, kContrast, 1));

  FakeTrack zero = FakeTrack::of({{10.0, 0.0}, {60.0, 1.0}});
  const auto strip = render(zero, m, Shape::steps, {0});
  EXPECT_TRUE(paintedAs(strip, 30, 49, kContrast));
  EXPECT_TRUE(paintedAs(strip, 30, 50, kContrast));
  EXPECT_FALSE(paintedAs(strip, 30, 52, kContrast, 1));
}

// A NaN step runs from the middle of the view to zero; its text comes with it.
TEST(BpfRenderer, NonFiniteStepsSitAtTheMiddle) {
  const BpfMapping m = viewOf(200, 100, 200.0f, 0.0f, 10.0f);  // zero at the bottom, middle 50
  FakeTrack t = FakeTrack::of({{20.0, kNaN}, {120.0, 5.0}});
  const auto image = render(t, m, Shape::steps);
  EXPECT_TRUE(paintedAs(image, 100, 50, kCurve));
  EXPECT_TRUE(paintedAs(image, 100, 99, kCurve));
  EXPECT_FALSE(paintedAs(image, 100, 49, kCurve, 1));
}

// Peaks: a line from each value to zero; the highlight from the value's side, +inf counting as
// positive and NaN as not; the single view still highlights selected peaks in a crowded column.
TEST(BpfRenderer, PeaksAndTheirHighlights) {
  const BpfMapping h = viewOf(200, 100, 200.0f, -2.0f, 10.0f);  // zero at 80, middle at 50
  FakeTrack t = FakeTrack::of({{20.0, 4.0}, {60.0, -1.5}, {100.0, kInf}, {140.0, kNaN}});
  const auto plain = render(t, h, Shape::peaks);
  EXPECT_EQ(paintedExtent(plain, 20, kCurve), std::make_pair(40, 80));
  EXPECT_EQ(paintedExtent(plain, 60, kCurve), std::make_pair(80, 95));
  for (int y = 50; y <= 80; ++y) EXPECT_TRUE(paintedAs(plain, 100, y, kCurve)) << y;  // +inf at the middle
  EXPECT_FALSE(paintedAs(plain, 19, 60, kCurve, 1));
  const auto selected = render(t, h, Shape::peaks, {0, 1, 2, 3});
  EXPECT_TRUE(paintedAs(selected, 19, 60, kContrast));
  EXPECT_TRUE(paintedAs(selected, 21, 60, kContrast));
  EXPECT_FALSE(paintedAs(selected, 23, 60, kContrast, 1));
  EXPECT_TRUE(paintedAs(selected, 59, 90, kContrast));
  EXPECT_FALSE(paintedAs(selected, 59, 70, kContrast, 1));
  EXPECT_TRUE(paintedAs(selected, 100, 49, kContrast));      // +inf: from above the middle
  EXPECT_FALSE(paintedAs(selected, 140, 49, kContrast, 1));  // NaN: from the zero line's side
  EXPECT_TRUE(paintedAs(selected, 140, 60, kContrast));

  // Vertical: values grow to the right of the zero line at 20.
  const BpfMapping v = viewOf(100, 200, 200.0f, -2.0f, 10.0f, true);
  const auto vertical = render(t, v, Shape::peaks, {0});
  EXPECT_EQ(paintedExtent(vertical, 60, kCurve, true), std::make_pair(5, 20));
  EXPECT_TRUE(paintedAs(vertical, 40, 21, kContrast));
  EXPECT_FALSE(paintedAs(vertical, 40, 60, kContrast, 1));

  FakeTrack crowded = FakeTrack::of({{20.0, 1.0}, {20.1, 3.0}, {20.2, 2.0}, {80.0, 1.0}});
  EXPECT_TRUE(paintedAs(render(crowded, h, Shape::peaks, {1}), 21, 60, kContrast));
  EXPECT_FALSE(paintedAs(render(crowded, h, Shape::peaks, {1}, true), 21, 60, kContrast, 1));
}

// ---- bpf and lines ----------------------------------------------------------------------------

TEST(BpfRenderer, MarkersRingsAndThickLines) {
  const BpfMapping m = viewOf(200, 100, 200.0f, 0.0f, 10.0f);
  FakeTrack t = FakeTrack::of({{50.0, 5.0}, {150.0, 5.0}});
  const auto bpf = render(t, m, Shape::bpf, {0});
  EXPECT_TRUE(paintedAs(bpf, 50, 48, kCurve));      // the marker, 5 across
  EXPECT_TRUE(paintedAs(bpf, 150, 48, kCurve));     // the last point's marker
  EXPECT_TRUE(paintedAs(bpf, 50, 46, kCurve, 60));  // the ring around the selected one
  EXPECT_FALSE(paintedAs(bpf, 150, 46, kCurve, 1));
  const auto lines = render(t, m, Shape::lines);
  EXPECT_FALSE(paintedAs(lines, 50, 48, kCurve, 1));
  EXPECT_TRUE(paintedAs(lines, 100, 50, kCurve));
  const auto thick = render(t, m, Shape::lines, {}, false, 5);
  EXPECT_TRUE(paintedAs(thick, 100, 48, kCurve));
  EXPECT_TRUE(paintedAs(thick, 100, 52, kCurve));
}

// ---- Moved selection --------------------------------------------------------------------------

// Selection entries past the points (the track shrank first) are skipped; the others move.
TEST(BpfRenderer, MovedSelectionSkipsStaleEntries) {
  const BpfMapping m = viewOf(200, 100, 200.0f, 0.0f, 10.0f);
  FakeTrack t = FakeTrack::of({{50.0, 5.0}, {100.0, 5.0}, {150.0, 5.0}});
  const juce::Array<int> selection{1, 7, 900};
  for (int shape = 0; shape < 3; ++shape) {
    Canvas c(200, 100);
    c.g.setColour(kContrast);
    const auto points = pointsOf(t);
    BpfRenderer r(c.g, m, points, selection, {});
    if (shape == 0) r.drawMovedCurve(true, 10, -20, true);
    if (shape == 1) r.drawMovedSteps(10, -20, true);
    if (shape == 2) r.drawMovedPeaks(10, -20, true);
    EXPECT_TRUE(paintedAs(c.image, 110, 30, kContrast)) << shape;
    // The value offset is left out when the lane is not the edited one.
    Canvas still(200, 100);
    still.g.setColour(kContrast);
    BpfRenderer s(still.g, m, points, selection, {});
    if (shape == 0) s.drawMovedCurve(true, 10, -20, false);
    if (shape == 1) s.drawMovedSteps(10, -20, false);
    if (shape == 2) s.drawMovedPeaks(10, -20, false);
    EXPECT_TRUE(paintedAs(still.image, 110, 50, kContrast)) << shape;
    EXPECT_FALSE(paintedAs(still.image, 110, 30, kContrast, 1)) << shape;
  }
}

}  // namespace
