// The editor container's domain: pixel mapping beside the bars, visible bounds and their report,
// alignment of the views, zoom floor and host values that would break the zoom, the visible-range
// setters, grid steps and label digits, and the grid painted into a view at any zoom.
#include <cmath>
#include <functional>
#include <limits>

#include "EditorContainer.h"
#include "guitest.h"

using EC = EditorContainer;

namespace {

// Serves as a bad input and, in the zoom table, as a mark for "no exact value expected".
const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

// A 500 x 300 container with one view of the given length, mapping through the container.
struct DomainFixture : ContainerFixture {
  // The view maps through the container, so its painting and editorGetX follow the container's
  // zoom and offset. Its white background lets the grid tests find a line as a pixel that is not
  // white.
  explicit DomainFixture(float length = 1000.0f, int w = 500, int h = 300) : ContainerFixture(w, h) {
    view = addViews(ec, 1, length)[0];
    view->mapper = &ec;
    view->background = juce::Colours::white;
  }
  FakeView *view;
};

// Paints the view with its children into a fresh image of at least 1 x 1, as JUCE images need a
// size. Pixels nobody paints stay transparent, which also counts as not white, so a view needs its
// background set before a test looks for lines.
juce::Image paintView(FakeView &v) {
  juce::Image image(juce::Image::ARGB, juce::jmax(1, v.getWidth()), juce::jmax(1, v.getHeight()), true);
  juce::Graphics g(image);
  v.paintEntireComponent(g, false);
  return image;
}

}  // namespace

TEST(EditorContainerDomain, PixelsMapAcrossTheExtentLeftBesideTheBars) {
  // The pixel is lead + (value + offset) * zoom * extent / length, with the extent being what the
  // bars leave. Zoom 2 with offset -250 takes 500 to 250 * 2 * 500 / 1000 = 250. Bars before the
  // views shrink the extent and shift the lead; a bar behind them only shrinks it. The lead of 77
  // is 35 for the ruler, 30 for the toolbar and 12 for the chooser.
  struct Case {
    const char *name;
    EC::orientation_type orientation;
    bool rangeRuler;
    EC::position_type toolbarAt;
    bool chooserLeft;
    float zoom, offset;
    double value;
    // Fractions are cut: 250 over the 470 pixels beside the right toolbar is 117.5 and gives 117.
    int pixel;       // getX(value)
    float at;        // a pixel ...
    double valueAt;  // ... and getInvX of it
  } cases[] = {
      // A 500 x 300 container, domain length 1000; the toolbar is shown, the chooser only when asked.
      {"nothing across the axis", EC::horizontal, false, EC::bottom, false, 1, 0, 250, 125, 125, 250},
      {"range ruler leads by 35", EC::horizontal, true, EC::bottom, false, 1, 0, 0, 35, 35, 0},
      {"range ruler: the end stays at the edge", EC::horizontal, true, EC::bottom, false, 1, 0, 1000, 500,
       500, 1000},
      {"toolbar at the right only shrinks", EC::horizontal, false, EC::right, false, 1, 0, 250, 117, 235,
       500},
      {"toolbar at the left shrinks and leads", EC::horizontal, false, EC::left, false, 1, 0, 0, 30, 500,
       1000},
      {"chooser, toolbar and ruler lead by 77", EC::horizontal, true, EC::left, true, 1, 0, 1000, 500, 77, 0},
      {"toolbar at the top is off the axis", EC::horizontal, false, EC::top, false, 1, 0, 250, 125, 125, 250},
      {"zoom 2 from 250", EC::horizontal, false, EC::bottom, false, 2, -250, 500, 250, 0, 250},
      {"vertical maps the height", EC::vertical, false, EC::bottom, false, 1, 0, 500, 150, 150, 500},
      {"vertical toolbar at 2 lies before the views", EC::vertical, false, EC::left, false, 1, 0, 1000, 300,
       30, 0},
      {"a far pixel is held to the int range", EC::horizontal, false, EC::bottom, false, 1e30f, 0, 1e9,
       std::numeric_limits<int>::max(), 0, 0},
      {"and so is a far negative one", EC::horizontal, false, EC::bottom, false, 1e30f, 0, -1e9,
       std::numeric_limits<int>::min(), 0, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    RecordingListener l;
    EC ec(&l);
    ec.setSize(500, 300);
    ec.setOrientation(c.orientation);
    ec.setRangeRulerVisible(c.rangeRuler);
    ec.setToolbarPosition(c.toolbarAt);
    // Given a position in all cases but shown only on request: a hidden chooser takes no pixels.
    ec.setIndexChooserPosition(EC::left);
    ec.setIndexChooserVisible(c.chooserLeft);
    // There are no views to derive a domain from, so its fields are written directly, past the
    // setters and their limits. That is how a zoom of 1e30 gets in.
    ec.domainLength = 1000.0f;
    ec.zoom = c.zoom;
    ec.offset = c.offset;
    EXPECT_EQ(ec.getX(c.value), c.pixel);
    // The pixel may be a fraction and the mapping uses floats, hence a tolerance instead of
    // equality.
    EXPECT_NEAR(ec.getInvX(c.at), c.valueAt, 1e-3);
  }
}

TEST(EditorContainerDomain, NoDomainLengthMapsToNoPixel) {
  RecordingListener l;
  EC ec(&l);
  ec.setSize(500, 300);
  // NaN needs its own case: it compares false with everything, so a plain test for a length of 0
  // or less lets it through.
  for (float length : {0.0f, -5.0f, kNaN}) {
    ec.domainLength = length;
    EXPECT_EQ(ec.getX(10.0), -1) << length;
  }
  // A usable length again, so that the -1 below can come only from the NaN value.
  ec.domainLength = 1000.0f;
  EXPECT_EQ(ec.getX(std::numeric_limits<double>::quiet_NaN()), -1);
  // With no size there is no extent to divide by. The value does not matter, only that it is
  // finite.
  ec.setSize(0, 0);
  EXPECT_TRUE(std::isfinite(ec.getInvX(10.0f)));
}

TEST(EditorContainerDomain, VisibleBoundsComeFromTheGeometryAndAreReported) {
  {
    RecordingListener l;
    EC ec(&l);
    ec.setSize(500, 300);
    EXPECT_EQ(ec.getVisibleMin(), 0.0f);
    EXPECT_EQ(ec.getVisibleMax(), 0.0f);
    ec.outputRange();
    EXPECT_TRUE(l.messages.empty()) << "nothing to report without views";
  }
  DomainFixture f;
  // Ruler and toolbar take 65 pixels in front of the views. The bounds still read back as 100 and
  // 300, because they are worked out over the extent that is left.
  f.ec.setRangeRulerVisible(true);
  f.ec.setToolbarPosition(EC::left);
  f.ec.setDomainBounds(100, 300);
  EXPECT_NEAR(f.ec.getVisibleMin(), 100.0f, 1e-3);
  EXPECT_NEAR(f.ec.getVisibleMax(), 300.0f, 1e-3);
  EXPECT_NEAR(f.ec.getVisibleRange(), 200.0f, 1e-3);
  // Drops what the set-up sent, so the count below belongs to outputRange alone.
  f.l.messages.clear();
  f.ec.outputRange();
  ASSERT_EQ(f.l.messages.size(), 1u);
  EXPECT_EQ(f.l.messages[0], "domain bounds 100 300");
  EXPECT_EQ(f.l.counts[0], 4);

  f.ec.setSize(0, 300);
  // Written after setSize, so that the change of size cannot replace them. With a width of 0 there
  // is no geometry to work from and the getters fall back on these fields.
  f.ec.visibleMin = 7.0f;
  f.ec.visibleMax = 9.0f;
  EXPECT_EQ(f.ec.getVisibleMin(), 7.0f) << "without a size the stored bounds stand";
  EXPECT_EQ(f.ec.getVisibleMax(), 9.0f);
  float lo = 0, hi = 0;
  f.ec.getHorizontalRange(&lo, &hi);
  EXPECT_EQ(lo, 7.0f);
  EXPECT_EQ(hi, 9.0f);
}

// The length is the largest finite one. With nothing but empty views it is 1.1 instead of 0, since
// a length of 0 maps to no pixel. The start is the smallest finite one but at most 0: 10 and 20
// give 0, while -5 and 3 give -5.
TEST(EditorContainerDomain, AlignmentTakesTheLongestViewAndTheSmallestStart) {
  struct Case {
    const char *name;
    std::vector<float> lengths, starts;
    float length, min;
  } cases[] = {
      {"all empty", {0, 0}, {0, 0}, 1.1f, 0},
      {"the longest", {100, 250}, {0, 0}, 250, 0},
      {"positive starts still give 0", {100, 250}, {10, 20}, 250, 0},
      {"a negative start", {100, 250}, {-5, 3}, 250, -5},
      {"a length that is not finite is left out", {kNaN, 40}, {0, -kInf}, 40, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    ContainerFixture f(500, 300);
    juce::Array<ZenkEditor *> views;
    for (size_t i = 0; i < c.lengths.size(); ++i) {
      auto *v = new FakeView(juce::Colours::white, c.lengths[i]);
      // Set before createMultiEditor, which does the alignment that reads it.
      v->originalStart = c.starts[i];
      views.add(v);
    }
    f.ec.createMultiEditor(views);
    EXPECT_EQ(f.ec.getRangeMax(), c.length);
    EXPECT_EQ(f.ec.domainMin, c.min);
    // A new set of views shows its whole domain: for the start of -5 and length of 250 the visible
    // width is 255.
    EXPECT_EQ(f.ec.visibleMin, c.min);
    EXPECT_EQ(f.ec.visibleMax, c.length);
    EXPECT_EQ(f.ec.visibleWidth, c.length - c.min);
  }
}

TEST(EditorContainerDomain, AlignmentKeepsTheVisiblePartWhenAsked) {
  DomainFixture f;
  // Shows 200 of 1000, a zoom of 5. Once the domain is 2000, the same 200 need 2000 / 200 = 10.
  f.ec.setDomainBounds(100, 300);
  f.view->originalLength = 2000.0f;
  f.ec.alignEditors(true);
  EXPECT_EQ(f.ec.domainLength, 2000.0f);
  EXPECT_EQ(f.ec.visibleMin, 100.0f);
  EXPECT_EQ(f.ec.visibleMax, 300.0f);
  // The zoom counts in whole domains: twice the domain, twice the zoom, the same pixels.
  EXPECT_EQ(f.ec.zoom, 10.0f) << "the visible part keeps its pixels";
  // The fields checked above are stored values; these getters work from size, zoom and offset.
  // Both have to agree on the visible part.
  EXPECT_NEAR(f.ec.getVisibleMin(), 100.0f, 1e-3f);
  EXPECT_NEAR(f.ec.getVisibleMax(), 300.0f, 1e-3f);
  f.ec.alignEditors(false);
  EXPECT_EQ(f.ec.visibleMin, 0.0f);
  EXPECT_EQ(f.ec.visibleMax, 2000.0f);
  EXPECT_EQ(f.ec.zoom, 10.0f) << "alignment without keeping the visible part leaves the zoom";
}

TEST(EditorContainerDomain, ZoomStaysFiniteAndAtLeastAHundredth) {
  // refreshed says whether the view is redrawn. A rejected value and a zoom equal to the present
  // one should cost no redraw. The step amount is linear in the count: -1000 steps of 0.2 percent
  // give 1 - 2 = -1, which the floor turns into 0.01.
  struct Case {
    const char *name;
    std::function<void(EC &)> act;
    float zoom;  // kNaN: only finite and floored
    bool refreshed;
  } cases[] = {
      {"set below the floor", [](EC &ec) { ec.setXZoom(0.001f); }, 0.01f, true},
      {"set to the same", [](EC &ec) { ec.setXZoom(1.0f); }, 1.0f, false},
      {"set NaN", [](EC &ec) { ec.setXZoom(kNaN); }, 1.0f, false},
      {"set infinite", [](EC &ec) { ec.setXZoom(kInf); }, 1.0f, false},
      {"one step in is 0.2 percent", [](EC &ec) { ec.incrementXZoom(1); }, 1.002f, true},
      {"a thousand steps out stop at the floor", [](EC &ec) { ec.incrementXZoom(-1000); }, 0.01f, true},
      {"the largest steps never overflow",
       [](EC &ec) {
         // One call gives a factor of about 4.3 million, far below a float's limit of about
         // 3.4e38. It takes repeated calls to come near an overflow.
         for (int i = 0; i < 20; ++i) ec.incrementXZoom(std::numeric_limits<int>::max());
       },
       kNaN, true},
      {"fixed point steps too",
       [](EC &ec) {
         for (int i = 0; i < 20; ++i) ec.incrementXZoomFixedPoint(std::numeric_limits<int>::max(), 100);
       },
       kNaN, true},
      {"default zoom at 1 does nothing", [](EC &ec) { ec.setDefaultZoom(); }, 1.0f, false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    DomainFixture f;
    // Redraws during the fixture's set-up are counted too, so only the difference tells.
    const int before = f.view->redraws;
    c.act(f.ec);
    // Checked apart from the floor, because infinity would pass the comparison below.
    EXPECT_TRUE(std::isfinite(f.ec.zoom));
    EXPECT_GE(f.ec.zoom, 0.01f);
    // NaN is not equal to itself, so the mark has to be recognised with isnan.
    if (!std::isnan(c.zoom)) {
      EXPECT_FLOAT_EQ(f.ec.zoom, c.zoom);
    }
    EXPECT_EQ(f.view->redraws > before, c.refreshed);
  }
}

TEST(EditorContainerDomain, VisibleRangeSettersIgnoreRangesThatBreakTheZoom) {
  // The expected zoom is the domain length over the visible width: 100 to 300 of 1000 gives 5. A
  // width of 0 or less, or NaN, has no usable zoom. -3e38 to 3e38 fails too, though both ends are
  // finite: the width of 6e38 is beyond a float.
  struct Case {
    const char *name;
    std::function<void(EC &)> act;
    float min, max, zoom;
  } cases[] = {
      // Domain length 1000 over 500 pixels, all of it visible at first.
      {"bounds", [](EC &ec) { ec.setDomainBounds(100, 300); }, 100, 300, 5},
      {"equal bounds are ignored", [](EC &ec) { ec.setDomainBounds(5, 5); }, 0, 1000, 1},
      {"reversed bounds are ignored", [](EC &ec) { ec.setDomainBounds(9, 1); }, 0, 1000, 1},
      {"NaN bounds are ignored", [](EC &ec) { ec.setDomainBounds(kNaN, 3); }, 0, 1000, 1},
      {"unbounded bounds are ignored", [](EC &ec) { ec.setDomainBounds(-3e38f, 3e38f); }, 0, 1000, 1},
      // The zoom steps' floor of 0.01 does not hold here: what is asked is shown.
      {"a range far wider than the domain is kept", [](EC &ec) { ec.setDomainBounds(0, 1e6f); }, 0, 1e6f,
       0.001f},
      {"a far max is kept",
       [](EC &ec) {
         // Starts from a narrow range, so the far max has to take the zoom from 3.33 down to
         // 0.001.
         ec.setDomainBounds(0, 300);
         ec.setDomainMax(1e6f);
       },
       0, 1e6f, 0.001f},
      {"a wide centred range is kept", [](EC &ec) { ec.setDomainCenter(0, 2e6f); }, -1e6f, 1e6f, 0.0005f},
      {"min past the end keeps the width",
       [](EC &ec) {
         // 950 plus the width of 200 would end at 1150. The range is moved back to end at 1000, so
         // it starts at 800 and the zoom stays 5.
         ec.setDomainBounds(100, 300);
         ec.setDomainMin(950);
       },
       800, 1000, 5},
      {"max zooms from the start",
       [](EC &ec) {
         // The start stays at 100 and the width grows to 400, so the zoom falls to 1000 / 400 =
         // 2.5.
         ec.setDomainBounds(100, 300);
         ec.setDomainMax(500);
       },
       100, 500, 2.5f},
      {"max at the start is ignored",
       [](EC &ec) {
         // Would leave a width of 0, and the zoom divides by the width.
         ec.setDomainBounds(100, 300);
         ec.setDomainMax(100);
       },
       100, 300, 5},
      {"max below the start is ignored",
       [](EC &ec) {
         ec.setDomainBounds(100, 300);
         ec.setDomainMax(50);
       },
       100, 300, 5},
      {"centre and width", [](EC &ec) { ec.setDomainCenter(500, 100); }, 450, 550, 10},
      {"a width of 0 becomes 1", [](EC &ec) { ec.setDomainCenter(500, 0); }, 499.5f, 500.5f, 1000},
      {"-1 keeps centre and width",
       [](EC &ec) {
         // -1 stands for "as it is", here for a centre of 200 and a width of 200.
         ec.setDomainBounds(100, 300);
         ec.setDomainCenter(-1, -1);
       },
       100, 300, 5},
      {"scrolling keeps the zoom", [](EC &ec) { ec.scrollBarMoved(200); }, 200, 1200, 1},
      {"default zoom at 1 keeps a scrolled range",
       [](EC &ec) {
         // Scrolling changes the start alone, so the zoom is still 1 and the default zoom returns
         // early without moving the range back to 0.
         ec.scrollBarMoved(200);
         ec.setDefaultZoom();
       },
       200, 1200, 1},
      {"default zoom shows the whole domain",
       [](EC &ec) {
         // At zoom 5 the default zoom does act, and it resets the start along with the zoom.
         ec.setDomainBounds(100, 300);
         ec.setDefaultZoom();
       },
       0, 1000, 1},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    DomainFixture f;
    c.act(f.ec);
    EXPECT_NEAR(f.ec.visibleMin, c.min, 1e-3);
    EXPECT_NEAR(f.ec.visibleMax, c.max, 1e-3);
    EXPECT_NEAR(f.ec.visibleWidth, c.max - c.min, 1e-3);
    EXPECT_FLOAT_EQ(f.ec.zoom, c.zoom);
    // Offset and start describe the same thing with opposite signs: at 100 to 300 the offset is
    // -100, so value 100 falls on pixel 0. The starts in the table are exact as floats, so
    // equality holds.
    if (f.ec.zoom != 1.0f) {
      EXPECT_EQ(f.ec.offset, -c.min);
      // The visible part fills the views.
      EXPECT_EQ(f.ec.getX(c.min), 0);
    }
  }
}

TEST(EditorContainerDomain, GridStepsAndLabelDigits) {
  // The float 0.1f widened to double is about 1.5e-9 more than 0.1, too far for a comparison
  // within a few units in the last place. The expected steps are built from the same float.
  const double tenth = double(0.1f);
  // Extent and step are in milliseconds whatever the unit; the unit decides where round steps
  // fall. The steps here are 1 or 2 times a power of ten in that unit: 120000 ms are 2 minutes,
  // the step is 0.2 minutes, so 12000. An extent that is 0, negative or not finite gives one whole
  // unit: 1, 1000 or 60000.
  struct StepCase {
    double extent;
    EC::time_unit_type unit;
    double step;
  } steps[] = {
      {1000, EC::ms, 100},
      {3000, EC::ms, 200},
      {7, EC::ms, 1},
      {25, EC::ms, 2},
      {1.5, EC::ms, 0.2},
      {1, EC::ms, tenth},
      {0.5, EC::ms, tenth},
      {0.05, EC::ms, tenth * tenth},
      {0, EC::ms, 1},
      {-3, EC::ms, 1},
      {std::numeric_limits<double>::quiet_NaN(), EC::ms, 1},
      {std::numeric_limits<double>::infinity(), EC::ms, 1},
      {3000, EC::sec, 200},
      {500, EC::sec, 1000 * tenth},
      {0, EC::sec, 1000},
      {120000, EC::min, 12000},
      {0, EC::min, 60000},
  };
  for (const auto &c : steps) {
    SCOPED_TRACE(c.extent);
    EXPECT_DOUBLE_EQ(EC::findBestTimeStepWithUnit(c.extent, c.unit), c.step);
  }
  EXPECT_DOUBLE_EQ(EC::findBestTimeStep(3000), 200);

  // A power of ten already takes the next digit: 0.2 needs 1, but 0.1 needs 2. A value of 0 would
  // ask for digits without end and stops at 4.
  const std::pair<double, int> digits[] = {{0.2, 1},   {0.1, 2},   {0.05, 2}, {0.01, 3},
                                           {0.002, 3}, {0.001, 4}, {0, 4}};
  for (auto [value, n] : digits) EXPECT_EQ(EC::getNumOfDigits(value), n) << value;

  // A plain number loses the zeros that rounding leaves, so 0.699999988 at two digits is 0.7 and
  // not 0.70. In front of an exponent they stay: 1.100e-05. Text with no more digits than asked
  // comes back as it was, and with 0 digits the point remains: "1.".
  const struct {
    const char *text;
    int digits;
    const char *cut;
  } cuts[] = {
      {"12.3456", 2, "12.35"},
      {"7", 3, "7"},
      {"0.5", 3, "0.5"},
      {"1.25", 0, "1."},
      {"-0.125", 1, "-0.1"},
      // Labels round to the digits they show: a float's 0.7 is not 0.69, nor -0.3 -0.300.
      {"0.699999988", 2, "0.7"},
      {"0.699999988", 3, "0.7"},
      {"-0.300000012", 3, "-0.3"},
      {"0.999999", 2, "1"},
      {"9.96", 1, "10"},
      {"0.25", 1, "0.2"},
      {"-0.25", 0, "-0."},
      // An exponent is never dropped, and the mantissa is rounded: a cut one would misstate the value.
      {"-2.98023224e-08", 2, "-2.98e-08"},
      {"9.99999997e-07", 2, "1.00e-06"},
      {"1.10000001e-05", 3, "1.100e-05"},
      {"2.5e+20", 1, "2.5e+20"},
      {"1e-05", 2, "1e-05"}};
  for (const auto &c : cuts)
    EXPECT_EQ(EC::formatDecimalString(c.text, c.digits), juce::String(c.cut)) << c.text;

  // Ruler values reached by adding float steps land on the step's grid before they are written.
  const struct {
    double value, step, rounded;
  } sums[] = {
      {double(-1.2f) + 6.0 * double(0.2f), 0.2, 0.0},
      {double(0.4f) - 1.0e-8, 0.2, 0.4},
      {1.0e-6 + 9.0e-6 - 1.0e-17, 1.0e-6, 1.0e-5},
      {-1.0e-9, 0.5, 0.0},
      {0.123, 0.0, 0.123},  // no usable step: the value as it is
  };
  for (const auto &c : sums) {
    const double r = EC::roundedStepValue(c.value, c.step);
    // The tolerance scales with the step, so a step of 1e-6 is checked as strictly as one of 0.5.
    // For the step of 0 it is 0 and the value must come back unchanged.
    EXPECT_NEAR(r, c.rounded, c.step * 1.0e-9) << c.value;
    // -0.0 equals 0.0, so the comparison above cannot tell them apart; the sign bit can.
    EXPECT_FALSE(std::signbit(r) && r == 0.0) << "no negative zero for " << c.value;
  }
}

TEST(EditorContainerDomain, GridLinesFallOnTheStepsAndSkipLinesUnderWideLabels) {
  struct Case {
    const char *name;
    // Over 500 pixels a step of 100 is 50 pixels wide and has room for its label. Over 100 pixels
    // it is 10, too little, so lines stay at 100, 300 and 500, which are pixels 10, 30 and 50. The
    // start of the domain gets no line.
    int width;
    std::vector<int> lines, gaps;  // pixels with and without a grid line, at row 10
  } cases[] = {
      // Domain 1000: step 100, lines at 100 .. 900.
      {"every step over 500 pixels", 500, {50, 100, 450}, {0, 75, 499}},
      {"every second step over 100 pixels", 100, {10, 30, 50}, {20, 40, 60}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    DomainFixture f(1000.0f, c.width, 300);
    f.ec.domainRulerGridVisible = true;
    const juce::Image image = paintView(*f.view);
    for (int x : c.lines) EXPECT_NE(image.getPixelAt(x, 10), juce::Colours::white) << x;
    for (int x : c.gaps) EXPECT_EQ(image.getPixelAt(x, 10), juce::Colours::white) << x;
    // The same pixels without the grid: they turn white, so the grid drew them and nothing else
    // did.
    f.ec.domainRulerGridVisible = false;
    const juce::Image plain = paintView(*f.view);
    for (int x : c.lines) EXPECT_EQ(plain.getPixelAt(x, 10), juce::Colours::white) << "grid off, " << x;
  }
}

TEST(EditorContainerDomain, OnlyTheForemostSuperposedViewDrawsTheGrid) {
  ContainerFixture f(500, 300);
  auto views = addViews(f.ec, 2, 1000.0f);
  f.ec.domainRulerGridVisible = true;
  for (auto *v : views) {
    v->mapper = &f.ec;
    v->background = juce::Colours::white;
  }
  // The first view added is the foremost. Pixel 50 is value 100, the first grid line, and both
  // views cover the same area.
  EXPECT_NE(paintView(*views[0]).getPixelAt(50, 10), juce::Colours::white);
  EXPECT_EQ(paintView(*views[1]).getPixelAt(50, 10), juce::Colours::white);
}

// There is nothing to compare: the test passes by coming back. A step far smaller than the value
// it is added to changes nothing, as with an offset of -1e30 and a visible width of about 1000 /
// 3e38, and a loop that waits for the sum to reach the end would run on.
TEST(EditorContainerDomain, PaintingAtExtremeZoomsReturns) {
  struct Case {
    const char *name;
    float zoom, offset, length;
  } cases[] = {
      {"deepest zoom far out", 3e38f, -1e30f, 1000},
      {"deepest zoom at 0", 3e38f, 0, 1000},
      {"widest zoom", 0.01f, 0, 3e38f},
      {"tiny domain", 1, 0, 1e-30f},
      {"offset past the float range", 1, -3e38f, 1000},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    DomainFixture f;
    f.ec.domainRulerGridVisible = true;
    for (auto unit : {EC::ms, EC::sec, EC::min}) {
      f.ec.domainRulerTimeUnit = unit;
      // Written straight into the fields, since the setters could refuse or limit such values.
      f.ec.zoom = c.zoom;
      f.ec.offset = c.offset;
      f.ec.domainLength = c.length;
      juce::Image image(juce::Image::ARGB, 500, 300, true);
      juce::Graphics g(image);
      // Paints the container with its child view, so the drawing of both has to end.
      f.ec.paintEntireComponent(g, false);
    }
  }
}

// Content that grows or shrinks (a point appended far out, the last point dragged, the last notes
// moved on) keeps the user's zoom: over a sweep of visible domains and new lengths, every time keeps
// its pixel, and the visible domain stays. A container that shows the whole domain unzoomed goes on
// showing all of it.
TEST(EditorContainerDomain, ContentThatGrowsKeepsTheUsersZoom) {
  // -100 to 400 starts before the domain and 990 to 1000 is a zoom of 100. 0 to 1000.5 is a zoom
  // of about 0.9995: nearly the whole domain, yet a zoom the user set, so it must not be taken for
  // an unzoomed container.
  struct Shown {
    float from, to;
  } shown[] = {{0, 500}, {250, 750}, {-100, 400}, {990, 1000}, {0, 1000.5f}};
  // The lengths go up and down. 1000.5 comes last because it equals the widest range shown: there
  // the zoom returns to 1000.5 / 1000.5 = 1, and an unzoomed container would follow the next
  // length.
  const float lengths[] = {2000, 1001, 1560, 36712, 39025, 41478, 1000.5f};
  for (const Shown &s : shown)
    for (ZenkEditor::change_type kind : {ZenkEditor::appended, ZenkEditor::other}) {
      SCOPED_TRACE(std::to_string(s.from) + ".." + std::to_string(s.to) + ", kind " +
                   std::to_string(int(kind)));
      DomainFixture f(1000.0f);
      f.ec.setDomainBounds(s.from, s.to);
      // The reference is what the container reports, not what was asked for, so rounding in
      // setDomainBounds does not count as drift.
      const float from = f.ec.getVisibleMin(), to = f.ec.getVisibleMax();
      std::vector<int> pixels;
      for (double t = s.from; t <= s.to; t += (s.to - s.from) / 7.0) pixels.push_back(f.view->editorGetX(t));
      // Each new length in turn, as a drag of the last point gives them.
      for (float length : lengths) {
        // The fixture is kept from one length to the next, so small errors would add up and show.
        f.view->originalLength = length;
        f.ec.objectChanged(-1, kind);
        EXPECT_NEAR(f.ec.getVisibleMin(), from, 1e-3f * (to - from)) << "length " << length;
        EXPECT_NEAR(f.ec.getVisibleMax(), to, 1e-3f * (to - from)) << "length " << length;
        size_t i = 0;
        // Has to repeat the loop that filled pixels term for term. Rounding in the sum decides
        // whether the last time is still included, and a different count would read past the end.
        for (double t = s.from; t <= s.to; t += (s.to - s.from) / 7.0, ++i)
          EXPECT_NEAR(f.view->editorGetX(t), pixels[i], 1) << "time " << t << " at length " << length;
      }
    }
  // Unzoomed, the whole domain stays in view as it grows.
  DomainFixture f(1000.0f);
  // A zoom of exactly 1 is what marks the container as unzoomed; the rest relies on it.
  ASSERT_EQ(f.ec.zoom, 1.0f);
  f.view->originalLength = 4000.0f;
  f.ec.objectChanged(-1, ZenkEditor::appended);
  // The visible end moves from 1000 to 4000 with the content, where a zoomed container would have
  // kept its old end.
  EXPECT_NEAR(f.ec.getVisibleMax(), 4000.0f, 1.0f);
}
