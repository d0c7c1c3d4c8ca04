// The single-wave view: creation by interface name, bounds and extent from data, configuration
// text, mapping, visibility, and the painted picture of its shapes, selection and cursor.
#include "wavetest.h"

namespace {

// Sample i is sin(2 pi * cycles * i / frames), so the last sample stops one step short of closing
// the final cycle. Tests that need the curve to end exactly on zero overwrite that sample
// themselves. The wave index is ignored, so with waves above 1 the waves are identical.
FakeSeries sine(int frames, double cycles, int waves = 1) {
  return makeSeries(frames, waves, [&](int i, int) { return std::sin(2.0 * M_PI * cycles * i / frames); });
}

// The cast yields null for a view of another kind, and the tests use the result without checking
// it, so pass only views made from a single-wave table.
WaveEditor *asWave(ZenkEditor *v) { return dynamic_cast<WaveEditor *>(v); }

}  // namespace

TEST(WaveEditor, TheContainerMakesWaveViewsForWaveNamesAndMultiwaveViewsForMultiwaveNames) {
  FakeSeries s = sine(100, 1.0, 2);
  struct Case {
    const char *name;
    bool wave, multi;
  } cases[] = {{"wave", true, false},
               {"fvec", true, false},
               {"buffer_wave", true, false},
               {"multiwave", false, true},
               {"buffer_multiwave", false, true}};
  // The listener is declared before the container and so outlives it, since locals are destroyed
  // in reverse order.
  RecordingListener l;
  EditorContainer ec(&l);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    _zenk_guiInterface *table =
        c.multi ? &fakewave::multiwaveTable(c.name).head : &fakewave::waveTable(c.name).head;
    // The view is never appended to the container here, so the test holds it in a unique_ptr,
    // which deletes it at the end of each pass, while the series and the container still exist.
    std::unique_ptr<ZenkEditor> v(ec.createEditor(&s, nullptr, table));
    ASSERT_NE(v, nullptr);
    // Both casts are checked against the row, so a view that answered to both classes would fail
    // as surely as one of the wrong class.
    EXPECT_EQ(dynamic_cast<WaveEditor *>(v.get()) != nullptr, c.wave) << "single wave";
    EXPECT_EQ(dynamic_cast<MultiwaveEditor *>(v.get()) != nullptr, c.multi) << "multi-wave";
    if (c.wave || c.multi) {
      EXPECT_EQ(v->title, juce::String(c.name)) << "titled after its table";
    }
  }
}

TEST(WaveEditor, BoundsFitTheDataWithFiniteDistinctEnds) {
  const float inf = std::numeric_limits<float>::infinity(), nan = std::nanf("");
  // Expected bounds by kind of data: no usable value gives -1 to 1, a constant is widened by 1 on
  // each side (5 gives 4 to 6) so that the range is not zero, and an infinite end is replaced
  // while the finite end is kept ({-inf, 0.5} gives -1 to 0.5).
  struct Case {
    const char *what;
    std::vector<float> data;
    float min, max;
  } cases[] = {{"empty track", {}, -1.0f, 1.0f},
               {"constant 5", {5, 5, 5}, 4.0f, 6.0f},
               {"ordinary", {0.5f, -0.25f, 2.0f}, -0.25f, 2.0f},
               {"infinite minimum", {-inf, 0.5f}, -1.0f, 0.5f},
               {"infinite maximum", {0.0f, inf}, 0.0f, 1.0f},
               {"not a number", {nan, nan}, -1.0f, 1.0f}};
  RecordingListener l;
  EditorContainer ec(&l);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    FakeSeries s;
    s.samples = c.data;
    std::unique_ptr<ZenkEditor> v(ec.createEditor(&s, nullptr, &fakewave::waveTable().head));
    // Exact comparison works because the expected bounds are all values a float holds without
    // rounding.
    EXPECT_EQ(v->viewMin, c.min);
    EXPECT_EQ(v->viewMax, c.max);
    EXPECT_EQ(v->viewRange, c.max - c.min) << "the range follows the bounds";
    EXPECT_EQ(s.locks, s.unlocks) << "every read is bracketed";
  }
}

TEST(WaveEditor, DomainExtentCountsFromTheFirstSampleAndIsNeverEmpty) {
  // The length is offset + (frames - 1) * step, or 1 if that is not above zero. For example 1000
  // samples at step 1 and offset 500 give 500 + 999 = 1499, while 100 samples at offset -100 give
  // 99 - 100 = -1 and so 1. The last row has 44101 samples because 44100 intervals are needed to
  // span 1000 ms.
  struct Case {
    const char *what;
    int frames;
    float step, offset, length;
  } cases[] = {{"empty track", 0, 1.0f, 0.0f, 1.0f},
               {"one sample", 1, 1.0f, 0.0f, 1.0f},
               {"1 kHz, 1000 samples", 1000, 1.0f, 0.0f, 999.0f},
               {"with a 500 ms offset", 1000, 1.0f, 500.0f, 1499.0f},
               {"step 0", 100, 0.0f, 0.0f, 1.0f},
               {"offset before the start", 100, 1.0f, -100.0f, 1.0f},
               {"44.1 kHz second", 44101, float(1000.0 / 44100.0), 0.0f, 1000.0f}};
  RecordingListener l;
  EditorContainer ec(&l);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    FakeSeries s = sine(c.frames, 1.0);
    std::unique_ptr<ZenkEditor> v(ec.createEditor(&s, nullptr, &fakewave::waveTable().head));
    v->setStep(c.step);
    v->setOffset(c.offset);
    // Compared with float tolerance, as 1000/44100 has no exact float value and is multiplied by
    // 44100 intervals.
    EXPECT_FLOAT_EQ(v->getOriginalLength(), c.length);
    // The domain starts at 0 whatever the offset: a positive offset lengthens the extent and does
    // not move its start.
    EXPECT_EQ(v->getOriginalHMin(), 0.0f);
  }
}

TEST(WaveEditor, ConfigurationTextOfAFreshViewAndAfterSettings) {
  FakeSeries empty;
  RecordingListener l;
  EditorContainer ec(&l);
  std::unique_ptr<ZenkEditor> v(ec.createEditor(&empty, nullptr, &fakewave::waveTable().head));
  // The empty track supplies the bounds -1 1. Passing true puts the interface entry in front;
  // passing false starts the text at bgcolor.
  EXPECT_EQ(v->getConfigAsString(true),
            "interface wave, bgcolor 255 255 255 1, fgcolor 0 0 0 1, shape lines, bounds -1 1, thickness 1, "
            "showmean 1, visible 1, autobounds 0");
  EXPECT_EQ(v->getConfigAsString(false).substring(0, 8), "bgcolor ");

  v->setForegroundColor(juce::Colour(10, 20, 30).withAlpha(0.3f));
  v->setShape("zeropeaks");
  // -0.3 has no exact float value, so nine significant digits print it as -0.300000012, enough to
  // read back the same float. 2.5 is exact and prints short.
  v->setViewBounds(-0.3f, 2.5f);
  v->setLineThickness(3);
  v->setDrawMean(false);
  v->setViewAutoBounds(0);
  // Alpha 0.3 is stored as the byte 76: 76/255 in nine digits.
  EXPECT_EQ(v->getConfigAsString(false),
            "bgcolor 255 255 255 1, fgcolor 10 20 30 0.298039228, shape zeropeaks, bounds -0.300000012 2.5, "
            "thickness 3, showmean 0, visible 1, autobounds 0");
}

TEST(WaveEditor, ShapesThicknessAndChangedProperties) {
  FakeSeries s = sine(10, 1.0);
  RecordingListener l;
  EditorContainer ec(&l);
  std::unique_ptr<ZenkEditor> v(ec.createEditor(&s, nullptr, &fakewave::waveTable().head));
  v->setShape("peaks");
  EXPECT_EQ(v->getShape(), "peaks");
  // An unknown name is ignored and does not fall back to a default: the shape stays at the last
  // accepted one.
  v->setShape("Lines");
  EXPECT_EQ(v->getShape(), "peaks") << "names are exact";
  v->setShape("points");
  EXPECT_EQ(v->getShape(), "points");
  v->setLineThickness(0);
  EXPECT_EQ(v->lineThickness, 1) << "at least one pixel";
  // Thickness is missing from the list because 0 was raised to 1, which is also the value of a
  // fresh view. Name, step and bounds are listed although this test sets none of them.
  EXPECT_EQ(v->getChangedProperties().joinIntoString(","), "name,shape,step,bounds");
  // Going back to the shape of a fresh view takes shape off the list again, so the list compares
  // current values with defaults and does not record which setters were called. Its order is fixed
  // too: fgcolor comes before step although it was set later.
  v->setShape("lines");
  v->setForegroundColor(juce::Colours::red);
  v->setOffset(5.0f);
  EXPECT_EQ(v->getChangedProperties().joinIntoString(","), "name,fgcolor,step,offset,bounds");
}

TEST(WaveEditor, MappingRoundTripsInBothOrientations) {
  FakeSeries s = sine(201, 1.0);
  for (bool vertical : {false, true}) {
    SCOPED_TRACE(vertical ? "vertical" : "horizontal");
    // Width and height are swapped with the orientation, so that the domain runs along the longer
    // side in both passes.
    WaveFixture f(s, fakewave::waveTable().head, vertical ? 100 : 200, vertical ? 200 : 100);
    f.view->setStep(1.0f);
    if (vertical) f.ec.setOrientation(EditorContainer::vertical);
    f.ec.updateContainer(true, false);
    juce::Component &c = f.component();
    // S is the size in pixels along the domain and E the size along the value axis. They are read
    // from the component after the update, not assumed from the requested size.
    const int S = vertical ? c.getHeight() : c.getWidth(), E = vertical ? c.getWidth() : c.getHeight();
    ASSERT_GT(S, 0);
    // With a domain as long as the axis has pixels, one unit is one pixel, so the expected pixel
    // of t is simply t rounded: 10.49 gives 10 and 10.5 gives 11.
    f.ec.domainLength = float(S);
    // These four lambdas hide the swap of axes: in a vertical container the domain is read through
    // the Y functions and values through the X functions.
    auto domainOf = [&](float p) { return vertical ? f.view->editorGetInvY(p) : f.view->editorGetInvX(p); };
    auto domainPixel = [&](double t) { return vertical ? f.view->editorGetY(t) : f.view->editorGetX(t); };
    auto valueOf = [&](float p) { return vertical ? f.view->editorGetInvX(p) : f.view->editorGetInvY(p); };
    auto valuePixel = [&](double v) { return vertical ? f.view->editorGetX(v) : f.view->editorGetY(v); };
    for (int p = 0; p < S; p += 7) EXPECT_EQ(domainPixel(domainOf(float(p))), p) << "domain pixel " << p;
    for (double t : {0.2, 10.49, 10.5, 99.0}) EXPECT_EQ(domainPixel(t), int(t + 0.5)) << "rounded " << t;
    // The value axis includes E itself, unlike the domain loop, which stops before S, because the
    // lower or upper bound is mapped onto the far edge.
    for (int p = 0; p <= E; p += 5) EXPECT_EQ(valuePixel(valueOf(float(p))), p) << "value pixel " << p;
    // The sampled sine peaks just below 1, as no sample falls exactly on its crest, so the bounds
    // are set by hand before the ends are compared. Values grow upwards in a horizontal container,
    // which puts the maximum at y 0, and to the right in a vertical one, which puts it at x = E.
    f.view->setViewBounds(-1.0f, 1.0f);
    EXPECT_EQ(valuePixel(1.0), vertical ? E : 0) << "maximum";
    EXPECT_EQ(valuePixel(-1.0), vertical ? 0 : E) << "minimum";
  }
}

TEST(WaveEditor, AnOffsetInMillisecondsPutsTheFirstSampleAtItsTime) {
  // 1 kHz, 1000 samples, frame 0 at 500 ms, as the box hands the track's offset over.
  FakeSeries s = sine(1000, 1.0);
  WaveFixture f(s, fakewave::waveTable().head, 300, 100);
  f.view->setStep(1.0f);
  f.view->setOffset(500.0f);
  f.ec.updateContainer(true, false);
  auto *w = asWave(f.view);
  // Sample i lies at offset + i * step, so sample 0 belongs at 500 ms and sample 999 at 1499 ms. A
  // mapping that left out the offset would put sample 0 at the left edge.
  EXPECT_EQ(w->pixelOfSample(0), f.view->editorGetX(500.0));
  EXPECT_EQ(w->pixelOfSample(999), f.view->editorGetX(1499.0));
  // The extent is 1499 ms over 300 pixels, so 500 ms falls at 500 / 1499 * 300, about 100.07.
  EXPECT_NEAR(w->pixelOfSample(0), 100, 1) << "a third of the way along 1.5 s";
  // The wave's first drawn column is the one of 500 ms; nothing left of it.
  const juce::Image image = paintedImage(f.component());
  const int x0 = w->pixelOfSample(0);
  // The two columns next to the first sample are left out, so a stroke reaching slightly to its
  // left is tolerated. Rows are sampled in steps of 3.
  for (int x = 0; x < x0 - 2; ++x)
    for (int y = 0; y < 100; y += 3)
      ASSERT_FALSE(inked(image, x, y)) << "ink left of the first sample at " << x;
  // Without this check an empty picture would pass the loop above. Ink in any row of the first
  // five columns is enough.
  bool ink = false;
  for (int x = x0; x < x0 + 5; ++x)
    for (int y = 0; y < 100; ++y) ink |= inked(image, x, y);
  EXPECT_TRUE(ink) << "the wave starts at its first sample";
}

TEST(WaveEditor, HidingShowsThePlaceholderOnlyWhenJuxtaposed) {
  FakeSeries s = sine(10, 1.0);
  WaveFixture f(s, fakewave::waveTable().head, 200, 100, EditorContainer::superposed);
  juce::Component &c = f.component();
  f.view->setViewVisible(false);
  // This pointer is used again after the view is shown, so showing the view must detach the
  // placeholder from its parent without deleting it.
  juce::Component *p = f.view->getPlaceholder();
  EXPECT_EQ(p->getParentComponent(), &c);
  EXPECT_FALSE(p->isVisible()) << "superposed: hidden";
  // The argument says whether the layout is superposed. Passing false reveals the placeholder that
  // is already attached, without hiding the view a second time.
  f.view->layoutChanged(false);
  EXPECT_TRUE(p->isVisible()) << "juxtaposed: shown";
  f.view->setViewVisible(true);
  EXPECT_EQ(p->getParentComponent(), nullptr);
  EXPECT_EQ(f.view->getConfigAsString(false).contains("visible 1"), true);
}

TEST(WaveEditor, LosingForemostEmptiesTheSelection) {
  FakeSeries s = sine(100, 1.0);
  WaveFixture f(s, fakewave::waveTable().head, 200, 100);
  // The selection is made before the view becomes foremost, which shows that gaining that state
  // keeps it and only losing it clears it.
  f.view->setSelection({10, 20}, true);
  f.view->setForemost(true);
  EXPECT_EQ(f.view->getSelection(), juce::Array<int>({10, 20}));
  f.view->setForemost(false);
  EXPECT_TRUE(f.view->getSelection().isEmpty());
}

// A sine of one cycle over a view 200 by 100: the shapes' pictures at the crest (x 50) and the
// trough (x 150), both dense (10 samples per pixel) and sparse (a sample every 4 pixels).
TEST(WaveEditor, PaintedSineInEachShape) {
  // At 2001 frames, 2000 intervals over 200 pixels give 10 samples per pixel; at 51 frames, 50
  // intervals give one sample every 4 pixels. Value 0 lies at y 50. Peaks fill from the bottom
  // edge up to the value, so (50,95) is inked and (150,60) is clear; zeropeaks fill between y 50
  // and the value, so the crest inks only the upper half and the trough only the lower. The mean
  // flag is on for these shapes and for points too, yet adds no band to them.
  struct Case {
    const char *shape;
    int frames;
    bool mean;
    // Pixels that must carry ink and pixels that must not.
    std::vector<std::pair<int, int>> ink, clear;
  } cases[] = {
      {"lines", 2001, false, {{50, 0}, {150, 99}}, {{50, 50}, {150, 50}, {50, 98}}},
      // The mean band is symmetric about 0: at the crest it spans the view.
      {"lines", 2001, true, {{50, 1}, {50, 50}, {50, 90}}, {{100, 10}, {100, 90}}},
      {"points", 2001, true, {{50, 0}, {150, 99}}, {{50, 50}, {150, 50}}},
      {"peaks", 2001, true, {{50, 5}, {50, 60}, {50, 95}, {100, 95}}, {{150, 60}}},
      {"zeropeaks", 2001, true, {{50, 5}, {50, 40}, {150, 60}, {150, 95}}, {{50, 60}, {150, 40}}},
      {"zeropeaks", 51, true, {{50, 5}, {50, 40}, {150, 60}, {150, 95}}, {{50, 60}, {150, 40}}},
      {"peaks", 51, true, {{50, 5}, {50, 95}}, {{150, 40}}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.shape) + " " + std::to_string(c.frames));
    FakeSeries s = sine(c.frames, 1.0);
    // The last sample closes the cycle, so that the domain spans exactly the view.
    s.samples.back() = 0.0f;
    WaveFixture f(s, fakewave::waveTable().head, 200, 100);
    f.view->setStep(1.0f);
    f.view->setShape(c.shape);
    f.view->setDrawMean(c.mean);
    f.ec.updateContainer(true, false);
    // The pixel positions in the table hold only for a view of this width, so another width ends
    // the test here.
    ASSERT_EQ(f.component().getWidth(), 200);
    const juce::Image image = paintedImage(f.component());
    for (auto [x, y] : c.ink) EXPECT_TRUE(inked(image, x, y)) << "ink at " << x << "," << y;
    for (auto [x, y] : c.clear) EXPECT_FALSE(inked(image, x, y)) << "clear at " << x << "," << y;
  }
}

TEST(WaveEditor, SelectionBandCoversItsLastSampleAndTheCursorIsOneLine) {
  // The constant -0.9 keeps the wave out of the tested row: with bounds -1 to 1 it lies near y 95,
  // while the band is probed at y 30.
  FakeSeries s = makeSeries(201, 1, [](int, int) { return -0.9; });
  WaveFixture f(s, fakewave::waveTable().head, 200, 100);
  f.view->setStep(1.0f);
  f.ec.updateContainer(true, false);
  // A constant track would otherwise get bounds 1 below and 1 above its value, which would put the
  // line in the middle of the view.
  f.view->setViewBounds(-1.0f, 1.0f);
  // 200 units over 200 pixels make sample n fall on column n, so selection limits can be read
  // directly as x positions.
  ASSERT_EQ(f.ec.domainLength, 200.0f);
  f.view->setSelection({10, 20}, true);
  juce::Image image = paintedImage(f.component());
  // Column 50 lies outside the selection and serves as the unselected background for the
  // comparison.
  const juce::Colour clear = image.getPixelAt(50, 30);
  // The range starts two columns before the band and ends three after it, so a band that is one
  // column short or long at either end fails. Both 10 and 20 belong to the band.
  for (int x = 8; x < 24; ++x)
    EXPECT_EQ(image.getPixelAt(x, 30) != clear, x >= 10 && x <= 20) << "band at x " << x;
}

TEST(WaveEditor, ADragSelectionRebuildsNoImageUntilItEnds) {
  // Dense enough that the 400 columns are painted from the summary.
  FakeSeries s = sine(int(400 * 2 * WaveSummary::blockSize), 50.0);
  WaveFixture f(s, fakewave::waveTable().head, 400, 100);
  auto *w = asWave(f.view);
  // The first paint builds the image and the summary, which makes the counts below a baseline. The
  // image count is only compared with itself later, while the summary must have been built exactly
  // once.
  paintedImage(f.component());
  const int images = w->getWaveImageBuilds();
  const int64_t summaries = w->getSummary().builds();
  EXPECT_EQ(summaries, 1) << "a dense wave is summarised";
  f.view->startDragging(100, 50, 0, 0, false, false);
  // Nine steps, each followed by a change notice and a paint. The paints must reuse the image from
  // before the drag, even though the data is reported as changed.
  for (int dx = 10; dx < 100; dx += 10) {
    f.view->setSelectionRect(100, 50, dx, 0);
    // A data change arrives during the drag.
    f.ec.objectChanged(0, ZenkEditor::other);
    paintedImage(f.component());
  }
  EXPECT_EQ(w->getWaveImageBuilds(), images) << "no wave image during the drag";
  EXPECT_EQ(w->getSummary().builds(), summaries) << "no summary during the drag";
  // Shows that the drag really selected something; otherwise the unchanged counts would prove
  // nothing.
  EXPECT_FALSE(f.view->getSelection().isEmpty());
  f.view->endSelecting();
  paintedImage(f.component());
  // The nine notices received during the drag are merged into a single rebuild of the image and a
  // single one of the summary.
  EXPECT_EQ(w->getWaveImageBuilds(), images + 1) << "the pending redraw after the drag";
  EXPECT_EQ(w->getSummary().builds(), summaries + 1) << "the changed data summarised again";
  // Zoom and scroll reuse the summary.
  f.ec.setXZoom(4.0f);
  paintedImage(f.component());
  EXPECT_EQ(w->getSummary().builds(), summaries + 1);
  // A depth of 0 at the end means that each lock taken on the series was released again.
  EXPECT_EQ(s.depth, 0);
  EXPECT_EQ(s.deepest, 1) << "the lock is never taken inside itself";
}

TEST(WaveEditor, ValueRulerImageFollowsTheContainersRuler) {
  FakeSeries s = sine(1000, 2.0);
  WaveFixture f(s, fakewave::waveTable().head, 300, 120);
  EXPECT_EQ(f.view->getRangeRulerImage(), nullptr) << "no ruler shown: no image";
  f.ec.setRangeRulerVisible(true);
  f.ec.updateContainer(true, false);
  juce::Image *ruler = f.view->getRangeRulerImage();
  ASSERT_NE(ruler, nullptr);
  EXPECT_EQ(ruler->getWidth(), f.ec.rangeRulerSize);
  EXPECT_EQ(ruler->getHeight(), f.component().getHeight());
  // The ticks at the ruler's edge next to the view: the top one at the maximum.
  EXPECT_TRUE(inked(*ruler, ruler->getWidth() - 2, 0));
  // An empty track's ruler is the background only.
  FakeSeries empty;
  WaveFixture g(empty, fakewave::waveTable().head, 300, 120);
  g.ec.setRangeRulerVisible(true);
  g.ec.updateContainer(true, false);
  juce::Image *blank = g.view->getRangeRulerImage();
  // An empty track still has a ruler image while the ruler is shown; it must be blank, not null.
  ASSERT_NE(blank, nullptr);
  for (int y = 0; y < blank->getHeight(); y += 5)
    for (int x = 0; x < blank->getWidth(); x += 3) ASSERT_FALSE(inked(*blank, x, y)) << x << "," << y;
}

// A value ruler turned on before the view has its size (as a saved patch turns it on) shows the
// scale of the view's size after every resize, before the view is painted again: in both views and
// orientations, and what the range ruler shows is that scale.
TEST(WaveEditor, AValueRulerShownBeforeTheViewHasItsSizeFollowsEverySize) {
  for (bool multi : {false, true}) {
    for (bool vertical : {false, true}) {
      SCOPED_TRACE(std::string(multi ? "multiwave" : "wave") + (vertical ? ", vertical" : ", horizontal"));
      FakeSeries s = makeSeries(400, multi ? 2 : 1, [](int i, int k) { return std::sin(0.05 * i + k); });
      RecordingListener l;
      EditorContainer ec{&l};
      // The ruler is switched on before the view exists and before the container has a size, which
      // is the order under test. Moving this below setSize would test something else.
      ec.setRangeRulerVisible(true);
      ec.setToolbarVisible(false);
      ec.setDomainScrollbarVisible(false);
      ec.setTabsVisible(false);
      if (vertical) ec.setOrientation(EditorContainer::vertical);
      ZenkEditor *view = ec.createEditor(
          &s, nullptr, multi ? &fakewave::multiwaveTable().head : &fakewave::waveTable().head);
      ec.appendEditor(view, true);
      // Fixed bounds keep the scale's values the same at each size, so that only the size changes
      // between checks.
      view->setViewBounds(-1.0f, 1.0f);
      // The third size changes only the extent of the value axis, 300 to 200. The pairs are
      // swapped for a vertical container, so there too it is the value axis that shrinks.
      const std::pair<int, int> sizes[] = {{128, 128}, {260, 300}, {260, 200}, {300, 420}};
      for (auto [w, h] : sizes) {
        ec.setSize(vertical ? h : w, vertical ? w : h);
        juce::Component &c = *view->getComponent();
        ASSERT_GT(c.getHeight(), 0);
        juce::Image *scale = view->getRangeRulerImage();
        ASSERT_NE(scale, nullptr);
        // The scale must match the view along the value axis: its height in a horizontal
        // container, its width in a vertical one.
        EXPECT_EQ(vertical ? scale->getWidth() : scale->getHeight(), vertical ? c.getWidth() : c.getHeight())
            << w << " x " << h;
        EXPECT_LT(rangeRulerMismatches(ec, *view), 60) << w << " x " << h;
        // Painting comes after the checks, so the scale has to be up to date from the resize
        // alone. It also means that the next resize starts from a view that was already painted.
        paintedImage(ec);
      }
    }
  }
}

// In a vertical container the value ruler stands above the view and its value axis runs across
// it as across the view.
TEST(WaveEditor, AVerticalValueRulerRunsAcrossAboveTheView) {
  // Symmetric bounds, bounds with zero off centre, and bounds starting at zero with much larger
  // numbers. With the symmetric pair alone, a mirrored axis would still have zero in the right
  // place.
  const std::pair<float, float> bounds[] = {{-1.0f, 1.0f}, {-0.3f, 0.7f}, {0.0f, 1000.0f}};
  for (auto [lo, hi] : bounds) {
    SCOPED_TRACE(std::to_string(lo) + ".." + std::to_string(hi));
    FakeSeries s = sine(400, 2.0);
    WaveFixture f(s, fakewave::waveTable().head, 300, 200);
    f.ec.setOrientation(EditorContainer::vertical);
    f.ec.setRangeRulerVisible(true);
    f.ec.updateContainer(true, false);
    f.view->setViewBounds(lo, hi);
    // The new bounds are followed by a refresh before the image is fetched, so the scale examined
    // belongs to these bounds and not to those taken from the data.
    f.view->objectRefresh(false, true);
    juce::Image *scale = f.view->getRangeRulerImage();
    ASSERT_NE(scale, nullptr);
    EXPECT_EQ(scale->getWidth(), f.component().getWidth());
    // The helper returns a description of what is wrong, so an empty text is a pass and a failure
    // prints its reason.
    EXPECT_EQ(verticalScaleFault(*f.view, *scale, f.ec.rangeRulerSize), "");
    EXPECT_LT(rangeRulerMismatches(f.ec, *f.view), 60) << "the range ruler shows it over the view";
  }
}

TEST(WaveEditor, VerticalContainerDrawsTheWaveDownTheView) {
  // One cycle down a view 100 wide and 200 high: the crest to the right at y 50, the trough to the
  // left at y 150.
  FakeSeries s = sine(2001, 1.0);
  s.samples.back() = 0.0f;
  WaveFixture f(s, fakewave::waveTable().head, 100, 200);
  f.ec.setOrientation(EditorContainer::vertical);
  f.view->setStep(1.0f);
  // Zeropeaks shows both the axis and its direction: value 0 lies at x 50, so the crest fills from
  // there to the right edge (60 and 90 inked, 40 clear) and the trough to the left edge (10 inked,
  // 60 clear). A mirrored value axis would swap the two.
  f.view->setShape("zeropeaks");
  f.ec.updateContainer(true, false);
  // The rows 50 and 150 are a quarter and three quarters of the cycle only if the view is exactly
  // 200 high.
  ASSERT_EQ(f.component().getHeight(), 200);
  const juce::Image image = paintedImage(f.component());
  EXPECT_TRUE(inked(image, 90, 50));
  EXPECT_TRUE(inked(image, 60, 50));
  EXPECT_FALSE(inked(image, 40, 50));
  EXPECT_TRUE(inked(image, 10, 150));
  EXPECT_FALSE(inked(image, 60, 150));
}
