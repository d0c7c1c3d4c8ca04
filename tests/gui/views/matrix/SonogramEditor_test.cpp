// The sonogram view: placement of sampled and time-tagged frames, bins and their groups, values
// held to the depth, the crosshair and the frame it picks, the selection list, auto bounds and the
// configuration text.
#include "SonogramEditor.h"

#include <cmath>
#include <limits>

#include "ViewMapping.h"
#include "colourtest.h"

namespace {

// White background, black foreground, fgcolor mode: a value v in 0 .. 1 paints grey 255 x (1 - v).
struct SonogramFixture : ColourFixture<SonogramEditor> {
  SonogramEditor &makeView(int width, int height, float domainLength) {
    SonogramEditor &v = make(&fakeSonogramTable.head, width, height, domainLength);
    v.setColorMode("fgcolor");
    return v;
  }
  static int greyOf(float v) { return int(-255.0f * v + 255.0f); }
  static int grey(const juce::Image &image, int x, int y) { return image.getPixelAt(x, y).getRed(); }
  // One bin a frame, frame i holding values[i].
  void frames(std::vector<float> values, std::vector<double> times = {}) {
    const int n = int(values.size());
    track.fill(n, 1, 1, values, std::move(times));
  }
};

}  // namespace

TEST_F(SonogramFixture, ConstructionAndConfiguration) {
  track.fill(3, 4, 4, {});
  SonogramEditor &v = make(&fakeSonogramTable.head, 30, 40, 3.0f);
  float lo = 0, hi = 0;
  v.getViewBounds(&lo, &hi);
  EXPECT_EQ(lo, 0.0f);
  EXPECT_EQ(hi, 4.0f) << "all bins shown";
  EXPECT_EQ(v.depthMin, 0.0f);
  EXPECT_EQ(v.depthMax, 1.0f);
  EXPECT_FALSE(v.hasRangeRuler());
  EXPECT_TRUE(v.selectionAsRange());
  EXPECT_EQ(
      v.getConfigAsString(true).toStdString(),
      "interface sonogram, bgcolor 255 255 255 1, fgcolor 0 0 0 1, colormode rainbow, bounds 0 4, depth 0 1, "
      "visible 1, autobounds 0");
  struct Mode {
    const char *set, *reported;
  } modes[] = {{"binary", "rainbow"},
               {"fore_color", "fgcolor"},
               {"binary_colors", "fgcolor"},
               {"FGCOLOR", "fgcolor"},
               {"all_colors", "rainbow"}};
  for (const Mode &m : modes) {
    v.setColorMode(m.set);
    EXPECT_EQ(v.getColorMode().toStdString(), m.reported) << m.set;
  }
  v.setColorMode("fgcolor");
  EXPECT_EQ(v.getChangedProperties().joinIntoString(",").toStdString(), "colormode,bounds,depth");
}

TEST_F(SonogramFixture, StepAndOffsetPlaceSampledFrames) {
  frames({0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  SonogramEditor &v = makeView(100, 10, 10.0f);
  EXPECT_EQ(v.getOriginalLength(), 10.0f);
  v.setStep(2.0f);
  EXPECT_EQ(v.getOriginalLength(), 20.0f) << "a sampled track's length follows the step";
  v.setOffset(1.0f);
  EXPECT_EQ(v.getOriginalLength(), 22.0f);
  frames({0, 0, 0}, {0, 100, 250});
  v.objectChanged(ZenkEditor::other);
  EXPECT_EQ(v.getOriginalLength(), 250.0f) << "a time-tagged track's length is its last time";
}

TEST_F(SonogramFixture, SampledFramesEachCoverTheirStep) {
  // 10 frames, step 1, all in 100 pixels: frame i from pixel 10 i to 10 (i + 1), frame 9 included.
  std::vector<float> v;
  for (int i = 0; i < 10; ++i) v.push_back(float(i) / 9.0f);
  frames(v);
  makeView(100, 10, 10.0f);
  const juce::Image image = paint();
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(grey(image, i * 10 + 2, 5), greyOf(v[size_t(i)])) << "frame " << i;
    EXPECT_EQ(grey(image, i * 10 + 8, 5), greyOf(v[size_t(i)])) << "frame " << i;
  }
  EXPECT_EQ(track.badReads, 0);
}

TEST_F(SonogramFixture, ManySampledFramesAreSampledOnePerPixel) {
  // 1000 frames in 100 pixels, one frame a pixel: each pixel shows the frame under it, the last
  // pixel the last frame's period; scrolled, the pixels follow.
  std::vector<float> v;
  for (int i = 0; i < 1000; ++i) v.push_back(float(i) / 999.0f);
  frames(v);
  makeView(100, 10, 1000.0f);
  struct Case {
    float domainLength, offset;
    int pixel, frame;
  } cases[] = {{1000, 0, 0, 0},    {1000, 0, 1, 10},  {1000, 0, 50, 500},  {1000, 0, 98, 980},
               {1000, 0, 99, 990}, {250, 0, 99, 247}, {250, -750, 0, 750}, {250, -750, 99, 997},
               {1100, 0, 90, 990}, {1100, 0, 91, -1}};
  for (const Case &c : cases) {
    container.domainLength = c.domainLength;
    container.offset = c.offset;
    const juce::Image image = paint();
    EXPECT_NEAR(grey(image, c.pixel, 5), c.frame < 0 ? 255 : greyOf(v[size_t(c.frame)]), 1)
        << "pixel " << c.pixel << " of " << c.domainLength << " from " << -c.offset;
  }
}

// Above 1.5 frames a pixel every column shows the frame under it, read from the picture: a sweep
// of widths, densities and scrolls whose view reaches past the data's end, so that the columns of
// the last frame, and the white ones after it, are among those read.
TEST_F(SonogramFixture, EveryColumnOfSampledFramesShowsTheFrameUnderIt) {
  const int n = 600;
  std::vector<float> v;
  // Neighbouring frames far apart in grey, so that a column one frame off shows.
  for (int i = 0; i < n; ++i) v.push_back(float((i * 37) % 101) / 100.0f);
  frames(v);
  for (int width : {97, 333}) {
    makeView(width, 8, 1.0f);
    for (double perPixel : {1.55, 1.6, 1.75, 2.0, 2.5, 3.3, 6.999, 10.5, 64.0}) {
      // The view from 0, and scrolled so that the column three quarters in lands inside the last
      // frame, in its middle or at its start: the data ends there.
      const double length = width * perPixel;
      const int c = 3 * width / 4;
      for (double start : {0.0, n - 0.5 - c * perPixel, n - 0.99 - c * perPixel}) {
        SCOPED_TRACE(std::to_string(width) + " px, " + std::to_string(perPixel) + " frames a pixel from " +
                     std::to_string(start));
        container.domainLength = float(length);
        container.offset = float(-start);
        const juce::Image image = paint();
        int wrong = 0;
        for (int p = 0; p < width && wrong < 3; ++p) {
          const double at =
              ViewMapping::pixelToDomain(p, width, container.offset, container.domainLength, 1.0f);
          const double frame = std::floor(at);
          const int want = frame >= 0.0 && frame < n ? greyOf(v[size_t(frame)]) : 255;
          if (std::abs(grey(image, p, 4) - want) > 1) {
            ++wrong;
            ADD_FAILURE() << "column " << p << " at " << at << " ms shows grey " << grey(image, p, 4)
                          << ", frame " << frame << " is " << want;
          }
        }
      }
    }
  }
}

TEST_F(SonogramFixture, TaggedFramesRunToTheNextTimeAndTheLastAsLongAsTheOneBefore) {
  frames({0.0f, 0.5f, 1.0f}, {0, 100, 250});
  SonogramEditor &v = makeView(400, 10, 400.0f);
  // The domain as long as the content (250 ms) and zoomed out to show 0 .. 400 ms: the last frame
  // covers the 150 ms of the frame before it, to 400 ms; nothing lies beyond.
  struct Probe {
    float domainLength, zoom;
    int x;
    float value;  // -1: nothing drawn
  } probes[] = {{400, 1, 1, 0.0f},        {400, 1, 99, 0.0f},
                {400, 1, 101, 0.5f},      {400, 1, 249, 0.5f},
                {400, 1, 251, 1.0f},      {400, 1, 397, 1.0f},
                {250, 0.625f, 251, 1.0f}, {250, 0.625f, 399, 1.0f},
                {600, 1, 260, 1.0f},      {600, 1, 401 * 400 / 600, -1.0f}};
  for (const Probe &p : probes) {
    container.domainLength = p.domainLength;
    container.zoom = p.zoom;
    const juce::Image image = paint();
    EXPECT_EQ(grey(image, p.x, 5), p.value < 0 ? 255 : greyOf(p.value))
        << "x " << p.x << " of " << p.domainLength << " at zoom " << p.zoom;
  }
  // The crosshair picks the last frame over its band.
  container.domainLength = 250.0f;
  container.zoom = 0.625f;
  listener.picks = 0;
  v.startDragging(380, 5, 0, 0, false, false);
  v.endMovingSelection();
  EXPECT_EQ(listener.picks, 1) << "the last frame is picked past the domain length";
  container.domainLength = 400.0f;
  container.zoom = 1.0f;
  // Scrolled to 120 .. 220 ms over 400 pixels: the frame at 100 fills the view.
  container.domainLength = 100.0f;
  container.offset = -120.0f;
  const juce::Image scrolled = paint();
  EXPECT_EQ(grey(scrolled, 200, 5), greyOf(0.5f));
  // A lone frame reaches the view's far edge.
  frames({1.0f}, {100});
  v.objectChanged(ZenkEditor::other);
  container.offset = 0.0f;
  container.domainLength = 100.0f;
  container.zoom = 0.25f;
  EXPECT_EQ(grey(paint(), 399, 5), greyOf(1.0f));
  EXPECT_EQ(track.badReads, 0);
}

TEST_F(SonogramFixture, BinsGoUpAndAreAveragedWhenTheyOutnumberThePixels) {
  // 4 bins over 40 pixels: bin 0 at the bottom.
  track.fill(1, 4, 4, {0.0f, 1.0f / 3, 2.0f / 3, 1.0f});
  SonogramEditor &v = makeView(10, 40, 1.0f);
  juce::Image image = paint();
  for (int k = 0; k < 4; ++k) EXPECT_EQ(grey(image, 5, 35 - 10 * k), greyOf(track.values[size_t(k)])) << k;
  // Bins 1 .. 3 shown: three bands, bin 1 at the bottom.
  v.setViewBounds(1, 3);
  image = paint();
  EXPECT_EQ(grey(image, 5, 30), greyOf(1.0f / 3));
  EXPECT_EQ(grey(image, 5, 10), greyOf(2.0f / 3));

  // 512 bins over 300 pixels: each line averages the bins the mapping puts in it, from the bottom
  // line up; the top line holds the last bin.
  std::vector<float> bins;
  for (int k = 0; k < 512; ++k) bins.push_back(float(k) / 511.0f);
  track.fill(1, 512, 512, bins);
  SonogramEditor &big = makeView(10, 300, 1.0f);
  image = paint();
  EXPECT_NEAR(grey(image, 5, 299), greyOf((bins[0] + bins[1]) / 2), 1);
  EXPECT_NEAR(grey(image, 5, 0), greyOf(bins[511]), 1) << "the 300 lines hold the 512 bins";
  EXPECT_EQ(big.getSelection().size(), 0);
}

TEST_F(SonogramFixture, EveryBinInTheBoundsIsDrawnWhereTheMappingPutsIt) {
  // 1000 bins over 238 pixels; one bin at 1 at a time, the rest 0: exactly one line is not white,
  // and the value span the mapping gives that line holds the bin.
  for (int peak : {0, 500, 951, 952, 970, 999}) {
    std::vector<float> bins(1000, 0.0f);
    bins[size_t(peak)] = 1.0f;
    track.fill(1, 1000, 1000, bins);
    SonogramEditor &v = makeView(10, 238, 1.0f);
    const juce::Image image = paint();
    std::vector<int> drawn;
    for (int y = 0; y < 238; ++y)
      if (grey(image, 5, y) < 255) drawn.push_back(y);
    ASSERT_EQ(drawn.size(), 1u) << "bin " << peak << " shows in one line";
    const float top = v.editorGetInvY(float(drawn[0])), bottom = v.editorGetInvY(float(drawn[0] + 1));
    EXPECT_LE(bottom, float(peak) + 1.0f) << peak;
    EXPECT_GE(top, float(peak)) << peak;
  }
}

TEST_F(SonogramFixture, VerticalOrientationRunsTimeDownAndBinsFromTheLeft) {
  // 2 frames of 4 bins over 40 x 20 pixels: frame i from y = 10 i, bin k from x = 10 k.
  track.fill(2, 4, 4, {0.0f, 0.25f, 0.5f, 0.75f, 1.0f, 0.75f, 0.5f, 0.25f});
  SonogramEditor &v = makeView(40, 20, 2.0f);
  container.setOrientation(EditorContainer::vertical);
  v.setBounds(0, 0, 40, 20);
  container.domainLength = 2.0f;
  EXPECT_EQ(v.editorGetY(1.0), 10) << "time down y";
  EXPECT_EQ(v.editorGetX(1.0), 10) << "bins from the left";
  const juce::Image image = paint();
  for (int i = 0; i < 2; ++i)
    for (int k = 0; k < 4; ++k)
      EXPECT_EQ(grey(image, 10 * k + 5, 10 * i + 5), greyOf(track.values[size_t(4 * i + k)]))
          << i << " " << k;
}

TEST_F(SonogramFixture, TheCachedPictureIsWhatTheGraphicsPathDraws) {
  // The cached picture is written pixel by pixel; the export draws through a graphics context.
  // Both must give the same pixels, translucent rainbow colours blended included.
  std::vector<float> values;
  for (int i = 0; i < 40 * 30; ++i) values.push_back(float((i * 37) % 101) / 100.0f);
  track.fill(40, 30, 30, values);
  for (auto layout : {EditorContainer::juxtaposed, EditorContainer::superposed})
    for (int width : {20, 80}) {  // frames sampled, and frames wider than a pixel
      SonogramEditor &v = make(&fakeSonogramTable.head, width, 45, 40.0f);
      container.layout = layout;
      container.offset = -3.0f;
      paint();
      juce::Image exported(juce::Image::ARGB, width, 45, true);
      {
        juce::Graphics g(exported);
        v.exportAsPostScript(g);
      }
      int differing = 0;
      for (int y = 0; y < 45; ++y)
        for (int x = 0; x < width; ++x)
          if (exported.getPixelAt(x, y).getARGB() != v.contentImage.getPixelAt(x, y).getARGB()) ++differing;
      EXPECT_EQ(differing, 0) << "layout " << int(layout) << ", width " << width;
    }
}

TEST_F(SonogramFixture, ValuesAreHeldToTheDepth) {
  frames({-5.0f, 0.25f, 7.0f});
  SonogramEditor &v = makeView(30, 10, 3.0f);
  juce::Image image = paint();
  EXPECT_EQ(grey(image, 5, 5), greyOf(0)) << "below the depth: the low end";
  EXPECT_EQ(grey(image, 15, 5), greyOf(0.25f));
  EXPECT_EQ(grey(image, 25, 5), greyOf(1)) << "above the depth: the high end";
  // Depths are ordered as value bounds are, and never narrower than the map can divide by: equal
  // bounds, a reversed pair and a subnormal span all draw the ramp 0, 0.25, 7 in its colours.
  struct Case {
    float a, b;
    float lo, hi;  // the depth kept
  } cases[] = {{2, 2, 2, 3}, {1, 0, 0, 1}, {0, 1e-40f, 0, 1}, {0.25f, -5, -5, 0.25f}};
  for (const Case &c : cases) {
    v.setDepth(c.a, c.b);
    EXPECT_EQ(v.depthMin, c.lo) << c.a << " " << c.b;
    EXPECT_EQ(v.depthMax, c.hi) << c.a << " " << c.b;
    v.objectRefresh(true, false);
    image = paint();
    for (int x : {5, 15, 25}) {
      const float value = x == 5 ? -5.0f : x == 15 ? 0.25f : 7.0f;
      const float held = juce::jlimit(c.lo, c.hi, value);
      EXPECT_EQ(grey(image, x, 5), greyOf((held - c.lo) / (c.hi - c.lo))) << c.a << " " << c.b << ", x " << x;
    }
  }
}

TEST_F(SonogramFixture, UnusableStepsAndRangesDrawNothing) {
  frames({1, 1, 1});
  SonogramEditor &v = makeView(30, 10, 3.0f);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  for (float step : {0.0f, -1.0f, nan}) {
    v.setStep(step);
    EXPECT_EQ(grey(paint(), 15, 5), 255) << step;
  }
  v.setStep(1.0f);
  v.setViewBounds(2, 2);  // a bin range of 0 above the first bin: all bins
  v.setViewBounds(0, 0);
  paint();
  container.domainLength = nan;
  paint();
  EXPECT_EQ(track.badReads, 0);
}

TEST_F(SonogramFixture, AutoBoundsFitTheDepthAroundZeroToOne) {
  struct Case {
    std::vector<float> values;
    float min, max;
  } cases[] = {{{-2.0f, 0.5f}, -2, 1}, {{0.2f, 5.0f}, 0, 5}, {{}, 0, 1}};
  for (const Case &c : cases) {
    frames(c.values);
    SonogramEditor &v = makeView(10, 10, 2.0f);
    v.setViewAutoBounds(1);
    EXPECT_EQ(v.depthMin, c.min);
    EXPECT_EQ(v.depthMax, c.max);
    EXPECT_EQ(v.getViewAutoBounds(), 1);
  }
  // With auto-bounds on, a change shows all bins again.
  track.fill(2, 8, 8, {});
  view->setViewBounds(2, 3);
  view->objectChanged(ZenkEditor::other);
  float lo = 0, hi = 0;
  view->getViewBounds(&lo, &hi);
  EXPECT_EQ(lo, 0.0f);
  EXPECT_EQ(hi, 8.0f);
}

TEST_F(SonogramFixture, SelectionListIsReplacedByRangesOrRuns) {
  frames({0, 0});
  SonogramEditor &v = makeView(10, 10, 2.0f);
  struct Case {
    std::vector<int> indexes;
    bool asRange;
    std::vector<int> stored;
  } cases[] = {
      {{3, 4, 5, 9}, false, {3, 5, 9, 9}},
      {{2, 7, 8}, true, {2, 7}},
      {{}, false, {}},
      {{5}, false, {5, 5}},
      {{1, 2, 1, 2}, false, {1, 2, 1, 2}},
      {{2147483647, -2147483647 - 1}, false, {2147483647, 2147483647, -2147483647 - 1, -2147483647 - 1}},
  };
  for (const Case &c : cases) {
    v.setSelection(juce::Array<int>(c.indexes.data(), int(c.indexes.size())), c.asRange);
    const juce::Array<int> got = v.getSelection();
    EXPECT_EQ(std::vector<int>(got.begin(), got.end()), c.stored) << "the list is replaced, not added to";
  }
}

TEST_F(SonogramFixture, CrosshairIsHeldToTheViewAndPicksTaggedFrames) {
  frames({0.0f, 0.5f, 1.0f}, {0, 100, 250});
  SonogramEditor &v = makeView(400, 20, 400.0f);
  struct Case {
    int x, dx;
    int crosshairX;
    int picks;  // frames picked so far
  } cases[] = {{10, -15, 0, 0}, {10, 500, 400, 0}, {200, 0, 200, 1}, {120, 0, 120, 2}};
  for (const Case &c : cases) {
    v.startDragging(c.x, 5, c.dx, 0, false, false);
    EXPECT_TRUE(v.isMovingSelection());
    EXPECT_EQ(v.crosshairX, c.crosshairX);
    // Nothing left of the first frame's time, nor at the right end of the last band.
    EXPECT_EQ(listener.picks, c.picks) << c.x + c.dx;
    v.endMovingSelection();
  }
  v.startDragging(10, 5, 0, 0, false, false);
  v.dragSelection(10, 5, 3, 40, false);
  EXPECT_EQ(v.crosshairX, 13);
  EXPECT_EQ(v.crosshairY, 20);
  v.endMovingSelection();
  EXPECT_FALSE(v.isMovingSelection());
  EXPECT_EQ(track.badReads, 0);
}

TEST_F(SonogramFixture, RubberBandIsNormalisedAndKeepsTheOldPicture) {
  frames({0.0f, 1.0f});
  SonogramEditor &v = makeView(20, 10, 2.0f);
  juce::Image image = paint();
  v.startDragging(15, 8, -10, -5, true, false);
  EXPECT_TRUE(v.isSelecting());
  EXPECT_EQ(v.selectionBounds, juce::Rectangle<int>(5, 3, 10, 5));
  v.setSelectionRect(4, 4, 3, -2);
  EXPECT_EQ(v.selectionBounds, juce::Rectangle<int>(4, 2, 3, 2));
  track.values[0] = 1.0f;
  v.objectChanged(ZenkEditor::other);
  juce::Image g2(juce::Image::ARGB, 20, 10, true);
  {
    juce::Graphics g(g2);
    g.fillAll(juce::Colours::white);
    v.paint(g);
  }
  EXPECT_EQ(grey(g2, 2, 8), greyOf(0.0f)) << "no rebuild during a rubber band";
  v.endSelecting();
  EXPECT_FALSE(v.isSelecting());
  EXPECT_EQ(grey(paint(), 2, 8), greyOf(1.0f));
  v.setSelectingRegion(false);
  EXPECT_TRUE(v.isSelectingRegion()) << "the region flag is set whatever the argument";
  v.endSelectingRegion();
  EXPECT_FALSE(v.isSelectingRegion());
}
