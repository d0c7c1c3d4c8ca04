// The break-point view: creation by the container, fit and extent, configuration text, settings,
// mapping, and painting from its cached images.
#include "BpfEditor.h"

#include "BpfConfigText.h"
#include "MultibpfEditor.h"
#include "bpftest.h"

namespace {

// A container of w x h with one break-point view of `track` filling it.
struct BpfFixture : ContainerFixture {
  explicit BpfFixture(FakeTrack points, int w = 200, int h = 100,
                      EditorContainer::layout_type layout = EditorContainer::juxtaposed)
      : ContainerFixture(w, h, layout), track(std::move(points)) {
    ec.setToolbarVisible(false);
    ec.setDomainScrollbarVisible(false);
    ec.setTabsVisible(false);
    ec.setOpacity(1.0f);
    view = dynamic_cast<BpfEditor *>(ec.createEditor(&track, nullptr, &fakeBpfTable.head));
    ec.createMultiEditor({view});
  }
  juce::Image painted() { return paintedImage(*view); }
  FakeTrack track;
  BpfEditor *view = nullptr;
};

TEST(BpfEditor, TheContainerMakesBreakPointViewsForTheirTables) {
  ContainerFixture f(200, 100);
  FakeTrack t = FakeTrack::multi(3, {0.0, 10.0}, {1, 2, 3, 4, 5, 6});
  std::unique_ptr<ZenkEditor> single(f.ec.createEditor(&t, nullptr, &fakeBpfTable.head));
  std::unique_ptr<ZenkEditor> multi(f.ec.createEditor(&t, nullptr, &fakeMultibpfTable.head));
  ASSERT_NE(dynamic_cast<BpfEditor *>(single.get()), nullptr);
  ASSERT_NE(dynamic_cast<MultibpfEditor *>(multi.get()), nullptr);
  EXPECT_EQ(single->title, "bpf");
  EXPECT_EQ(single->viewName, "bpf");
  EXPECT_EQ(multi->title, "multibpf");
}

// Domain extent and value bounds from the data; values that are not finite take no part.
TEST(BpfEditor, FitAndExtentTable) {
  struct Case {
    const char *what;
    std::vector<std::pair<double, double>> points;
    float hmin, length, min, max;
  } cases[] = {
      {"three points", {{10, 3}, {20, -1}, {40, 5}}, 10, 40, -1, 5},
      {"one point at 0", {{0, 2}}, 0, 1, 2, 3},
      {"last time negative", {{-10, 1}, {-5, 2}}, -10, 1, 1, 2},
      {"empty", {}, 0, 1, 0, 1},
      {"all NaN", {{0, kNaN}, {10, kNaN}}, 0, 10, 0, 1},
      {"infinities skipped", {{0, kInf}, {10, 2}, {20, -kInf}, {30, 4}}, 0, 30, 2, 4},
      {"only infinities", {{0, kInf}, {10, -kInf}}, 0, 10, 0, 1},
  };
  for (const auto &c : cases) {
    BpfFixture f(FakeTrack::of(c.points));
    EXPECT_FLOAT_EQ(f.view->getOriginalHMin(), c.hmin) << c.what;
    EXPECT_FLOAT_EQ(f.view->getOriginalLength(), c.length) << c.what;
    EXPECT_FLOAT_EQ(f.view->viewMin, c.min) << c.what;
    EXPECT_FLOAT_EQ(f.view->viewMax, c.max) << c.what;
    EXPECT_FLOAT_EQ(f.view->viewRange, c.max - c.min) << c.what;
    EXPECT_EQ(f.track.unlockedReads, 0) << c.what;
  }
}

// Applies a configuration text item by item through the view's setters, as the box's reader does.
void applyConfig(BpfEditor &v, const juce::String &text) {
  for (auto item : juce::StringArray::fromTokens(text, ",", "")) {
    auto words = juce::StringArray::fromTokens(item.trim(), " ", "");
    const juce::String key = words[0];
    auto colour = [&] {
      return juce::Colour(juce::uint8(words[1].getIntValue()), juce::uint8(words[2].getIntValue()),
                          juce::uint8(words[3].getIntValue()), words[4].getFloatValue());
    };
    if (key == "bgcolor") v.setBackgroundColor(colour());
    if (key == "fgcolor") v.setForegroundColor(colour());
    if (key == "shape") v.setShape(words[1]);
    if (key == "bounds") v.setViewBounds(words[1].getFloatValue(), words[2].getFloatValue());
    if (key == "thickness") v.setLineThickness(words[1].getIntValue());
    if (key == "visible") v.setViewVisible(words[1].getIntValue() != 0);
    if (key == "autobounds") v.setViewAutoBounds(words[1].getIntValue());
  }
}

// A table that reaches its points only as a list: the handle of point i is i + 1.
int listIsVector(void *, void *) { return 0; }
void *listPoint(void *o, int i, double *time, double *value) {
  FakeTrack *t = fakeOf(o);
  if (i >= t->size()) return nullptr;
  fakeGetPoint(o, nullptr, 0, i, time, value);
  return reinterpret_cast<void *>(intptr_t(i + 1));
}
void *listFirst(void *o, void *, int, double *time, double *value) { return listPoint(o, 0, time, value); }
void *listNext(void *o, void *, int, void *handle, double *time, double *value) {
  return listPoint(o, int(reinterpret_cast<intptr_t>(handle)), time, value);
}

TEST(BpfEditor, ReadsTablesThatOfferOnlyAList) {
  _zenk_guiInterfaceBpf listTable = fakeBpfTable;
  listTable.is_vector = listIsVector;
  listTable.get_point = nullptr;
  listTable.get_first_point = listFirst;
  listTable.get_next_point = listNext;
  ContainerFixture f(200, 100, EditorContainer::juxtaposed);
  f.ec.setToolbarVisible(false);
  f.ec.setDomainScrollbarVisible(false);
  f.ec.setOpacity(1.0f);
  FakeTrack t = FakeTrack::of({{0, 1}, {500, 5}, {1000, 3}});
  auto *v = new BpfEditor(&t, nullptr, &listTable, &f.ec, &f.l);
  f.ec.createMultiEditor({v});
  EXPECT_FLOAT_EQ(v->viewMin, 1.0f);
  EXPECT_FLOAT_EQ(v->viewMax, 5.0f);
  EXPECT_FLOAT_EQ(v->getOriginalLength(), 1000.0f);
  v->setShape("lines");
  const auto image = paintedImage(*v);
  EXPECT_TRUE(inkNear(image, v->editorGetX(250.0), v->editorGetY(3.0)));
  EXPECT_TRUE(inkNear(image, v->editorGetX(750.0), v->editorGetY(4.0)));
}

TEST(BpfEditor, ConfigurationTextsAndRoundTrips) {
  BpfFixture empty(FakeTrack{});
  empty.ec.setColorShades(juce::Colour(227, 227, 227));
  empty.view->setBackgroundColor(juce::Colour(227, 227, 227));
  EXPECT_EQ(empty.view->getConfigAsString(true),
            "interface bpf, bgcolor 227 227 227 1, fgcolor 0 0 0 1, shape bpf, bounds 0 1, thickness 1, "
            "visible 1, autobounds 0");

  BpfFixture f(FakeTrack::of({{0, 1}, {10, 2}}));
  f.view->setBackgroundColor(juce::Colour(255, 255, 255).withAlpha(juce::uint8(128)));
  f.view->setForegroundColor(juce::Colours::red);
  f.view->setShape("steps");
  f.view->setViewBounds(-0.5f, 2.25f);
  f.view->setLineThickness(3);
  f.view->setViewVisible(false);
  const juce::String text = f.view->getConfigAsString(false);
  EXPECT_EQ(text,
            "bgcolor 255 255 255 0.501960814, fgcolor 255 0 0 1, shape steps, bounds -0.5 2.25, thickness 3, "
            "visible 0, autobounds 0");

  BpfFixture back(FakeTrack::of({{0, 1}, {10, 2}}));
  applyConfig(*back.view, text);
  EXPECT_EQ(back.view->getConfigAsString(false), text);
  back.view->setViewAutoBounds(2);
  EXPECT_TRUE(back.view->getConfigAsString(true).endsWith(", autobounds 2"));
  EXPECT_EQ(BpfConfigText::real(0.1f), "0.100000001");
  EXPECT_EQ(BpfConfigText::real(0.3f), "0.300000012");
  EXPECT_EQ(BpfConfigText::real(1.0f), "1");
}

TEST(BpfEditor, SettingsAndChangedProperties) {
  BpfFixture f(FakeTrack::of({{0, 1}, {10, 2}}));
  BpfEditor &v = *f.view;
  v.setBackgroundColor(f.ec.getBackgroundColor());
  EXPECT_EQ(v.getChangedProperties(), juce::StringArray({"name", "bounds"}));

  const std::pair<const char *, const char *> shapes[] = {{"steps", "steps"}, {"Steps", "steps"},
                                                          {"peaks", "peaks"}, {"lines", "lines"},
                                                          {"wave", "lines"},  {"bpf", "bpf"}};
  for (auto [given, kept] : shapes) {
    v.setShape(given);
    EXPECT_EQ(v.getShape(), kept) << given;
  }
  v.setShape("peaks");
  v.setForegroundColor(juce::Colours::green);
  EXPECT_EQ(v.getChangedProperties(), juce::StringArray({"name", "shape", "fgcolor", "bounds"}));

  v.needsRedraw = false;
  v.setLineThickness(0);
  EXPECT_EQ(v.lineThickness, 1);
  EXPECT_TRUE(v.needsRedraw);  // 0 differs from 1: stored as 1 and refreshed
  v.needsRedraw = false;
  v.setLineThickness(1);
  EXPECT_FALSE(v.needsRedraw);

  // Auto-bounds off: new data leaves the bounds; a fit takes them anyway.
  f.track.times.push_back(20.0);
  f.track.values.push_back(9.0f);
  v.objectChanged(ZenkEditor::added);
  EXPECT_FLOAT_EQ(v.viewMax, 2.0f);
  v.setViewBoundsToContent();
  EXPECT_FLOAT_EQ(v.viewMax, 9.0f);

  // Losing the foremost state empties the selection and redraws; the selection names points only.
  v.setSelection({5, 2, 5}, false);
  EXPECT_EQ(v.getSelection(), juce::Array<int>({2}));
  v.setSelection({0, 1}, true);
  EXPECT_EQ(v.getSelection(), juce::Array<int>({0, 1}));
  v.setSelection({3, 1}, true);
  EXPECT_TRUE(v.getSelection().isEmpty());
  v.setSelection({0, 1, 2}, false);
  v.needsRedraw = false;
  v.setForemost(false);
  EXPECT_TRUE(v.getSelection().isEmpty());
  EXPECT_TRUE(v.needsRedraw);

  v.setSelection({0, 1, 2}, false);
  f.track.shrink(2);
  v.objectChanged(ZenkEditor::removed);
  EXPECT_EQ(v.getSelection(), juce::Array<int>({0, 1}));
}

TEST(BpfEditor, MapsThroughTheContainersDomain) {
  BpfFixture f(FakeTrack::of({{0, 0}, {1000, 10}}));
  BpfEditor &v = *f.view;
  ASSERT_EQ(v.getWidth(), 200);
  ASSERT_EQ(v.getHeight(), 100);
  ASSERT_FLOAT_EQ(f.ec.domainLength, 1000.0f);
  EXPECT_EQ(v.editorGetX(500.0), 100);
  EXPECT_FLOAT_EQ(v.editorGetInvX(100.0f), 500.0f);
  EXPECT_EQ(v.editorGetY(10.0), 0);
  EXPECT_EQ(v.editorGetY(0.0), 100);
  f.ec.setOrientation(EditorContainer::vertical);
  f.ec.setSize(100, 200);
  EXPECT_EQ(v.editorGetY(500.0), v.getHeight() / 2);
  EXPECT_EQ(v.editorGetX(10.0), v.getWidth());
}

TEST(BpfEditor, HidingShowsAPlaceholderOnlyWhenJuxtaposed) {
  BpfFixture f(FakeTrack::of({{0, 1}}), 200, 100, EditorContainer::superposed);
  f.view->setViewVisible(false);
  auto *p = f.view->getPlaceholder();
  EXPECT_EQ(p->getParentComponent(), f.view);
  EXPECT_FALSE(p->isVisible());
  f.view->layoutChanged(false);
  EXPECT_TRUE(p->isVisible());
  f.view->setViewVisible(true);
  EXPECT_EQ(p->getParentComponent(), nullptr);
}

// ---- Painting -----------------------------------------------------------------------------------

// Each shape over the points (0, -2), (500, 8), (1000, -2), probed where only some shapes paint:
// a quarter along the domain the segment passes value 3 while the step stays at -2 (down to zero),
// and halfway the peak and the step of value 8 pass value 4.
TEST(BpfEditor, PaintsEachShape) {
  for (bool vertical : {false, true}) {
    BpfFixture f(FakeTrack::of({{0, -2}, {500, 8}, {1000, -2}}), vertical ? 100 : 200, vertical ? 200 : 100);
    if (vertical) f.ec.setOrientation(EditorContainer::vertical);
    BpfEditor &v = *f.view;
    v.setBackgroundColor(juce::Colours::white);
    v.setForegroundColor(juce::Colours::black);
    const int d = vertical ? v.getHeight() / 4 : v.getWidth() / 4;
    // Lines are smoothed: a pixel beside the value's on the value axis counts too.
    auto probe = [&](const juce::Image &image, int domain, double value) {
      const int along = vertical ? v.editorGetX(value) : v.editorGetY(value);
      for (int a = along - 1; a <= along + 1; ++a)
        if (vertical ? paintedAs(image, a, domain, juce::Colours::black)
                     : paintedAs(image, domain, a, juce::Colours::black))
          return true;
      return false;
    };
    struct Case {
      const char *shape;
      bool onSegment, inStep, atPeak;
    } cases[] = {{"bpf", true, false, false},
                 {"lines", true, false, false},
                 {"steps", false, true, true},
                 {"peaks", false, false, true}};
    for (const auto &c : cases) {
      v.setShape(c.shape);
      v.objectRefresh(true, false);
      const auto image = f.painted();
      EXPECT_EQ(probe(image, d, 3.0), c.onSegment) << c.shape << " vertical " << vertical;
      EXPECT_EQ(probe(image, d, -1.0), c.inStep) << c.shape << " vertical " << vertical;
      EXPECT_EQ(probe(image, 2 * d, 4.0), c.atPeak) << c.shape << " vertical " << vertical;
    }
  }
}

// The curve is rendered once per change, never during a rubber band or a move, and again after.
TEST(BpfEditor, CachedCurveIsNotRebuiltDuringGestures) {
  BpfFixture f(FakeTrack::of({{0, 2}, {500, 8}, {1000, 2}}));
  BpfEditor &v = *f.view;
  f.painted();
  f.painted();
  EXPECT_EQ(v.curveRenders, 1);
  v.objectChanged(ZenkEditor::other);
  f.painted();
  EXPECT_EQ(v.curveRenders, 2);

  v.selecting = true;
  v.setSelectionRect(10, 10, 20, 20);
  v.objectChanged(ZenkEditor::other);
  f.painted();
  f.painted();
  EXPECT_EQ(v.curveRenders, 2);
  v.endSelecting();
  f.painted();
  EXPECT_EQ(v.curveRenders, 3);

  v.setSelection({1}, false);
  v.movingSelection = true;
  v.dragPointIndex = 1;
  v.dragDeltaY = 10;
  v.objectRefresh(true, false);
  for (const char *shape : {"bpf", "lines", "steps", "peaks"}) {
    v.setShape(shape);
    f.painted();
  }
  EXPECT_EQ(v.curveRenders, 3);
  v.endMovingSelection();
  f.painted();
  EXPECT_EQ(v.curveRenders, 4);
}

// A move whose selection names points the track no longer has paints the others and reads none
// of the missing ones.
TEST(BpfEditor, OverlaysSkipPointsTheTrackLost) {
  BpfFixture f(FakeTrack::of({{0, 2}, {250, 3}, {500, 8}, {1000, 2}}));
  BpfEditor &v = *f.view;
  v.setSelection({1, 3}, false);
  v.movingSelection = true;
  v.dragPointIndex = 3;
  f.track.shrink(2);
  for (const char *shape : {"bpf", "lines", "steps", "peaks"}) {
    v.setShape(shape);
    f.painted();
  }
  EXPECT_EQ(f.track.unlockedReads, 0);
}

TEST(BpfEditor, BackgroundFrameAndTransparency) {
  // Superposed and not foremost: nothing but the curve, so the views below show through.
  BpfFixture under(FakeTrack::of({{0, 2}, {1000, 2}}), 200, 100, EditorContainer::superposed);
  under.view->setForemost(false);
  EXPECT_EQ(under.painted().getPixelAt(100, 10).getAlpha(), 0);

  // Juxtaposed and foremost: the background and a frame 2 pixels wide.
  BpfFixture front(FakeTrack::of({{0, 2}, {1000, 2}}));
  front.view->setBackgroundColor(juce::Colours::white);
  front.view->setForemost(true);
  auto image = front.painted();
  EXPECT_EQ(image.getPixelAt(1, 50), juce::Colours::white.contrasting(0.2f));
  EXPECT_EQ(image.getPixelAt(100, 10), juce::Colours::white);

  // The background never drawn more opaque than the container opacity (superposed, the curve
  // image is transparent over it).
  under.view->setForemost(true);
  under.view->setOpacity(0.5f);
  EXPECT_NEAR(under.painted().getPixelAt(100, 10).getFloatAlpha(), 0.5f, 0.01f);
}

TEST(BpfEditor, ValueRulerImage) {
  BpfFixture f(FakeTrack::of({{0, 0}, {1000, 1}}));
  EXPECT_EQ(f.view->getRangeRulerImage(), nullptr);
  f.ec.setRangeRulerVisible(true);
  juce::Image *ruler = f.view->getRangeRulerImage();
  ASSERT_NE(ruler, nullptr);
  EXPECT_EQ(ruler->getWidth(), f.ec.rangeRulerSize);
  EXPECT_EQ(ruler->getHeight(), f.view->getHeight());
  float step, tick;
  int multiple, count;
  f.view->getRangeValueSteps(&step, &multiple, &tick, &count);
  EXPECT_NEAR(step, 0.1f, 1e-6);
  EXPECT_EQ(multiple, 1);
  // The major tick of 0.5 reaches into the ruler from its inner edge.
  const int y = f.view->editorGetY(0.5);
  EXPECT_TRUE(paintedAs(*ruler, f.ec.rangeRulerSize - 2, y, juce::Colours::black));
}

// A value ruler turned on before the view has its size (as a saved patch turns it on) shows the
// scale of the view's size after every resize, before the view is painted again: in both views and
// orientations, and what the range ruler shows is that scale.
// In a vertical container the value ruler stands above the view and its value axis runs across
// it as across the view.
TEST(BpfEditor, AVerticalValueRulerRunsAcrossAboveTheView) {
  const std::pair<float, float> bounds[] = {{-1.0f, 1.0f}, {-0.3f, 0.7f}, {0.0f, 1000.0f}};
  for (auto [lo, hi] : bounds) {
    SCOPED_TRACE(std::to_string(lo) + ".." + std::to_string(hi));
    BpfFixture f(FakeTrack::of({{0, 0}, {1000, 1}}), 300, 200);
    f.ec.setOrientation(EditorContainer::vertical);
    f.ec.setRangeRulerVisible(true);
    f.ec.updateContainer(true, false);
    f.view->setViewBounds(lo, hi);
    f.view->objectRefresh(false, true);
    juce::Image *scale = f.view->getRangeRulerImage();
    ASSERT_NE(scale, nullptr);
    EXPECT_EQ(scale->getWidth(), f.view->getWidth());
    EXPECT_EQ(verticalScaleFault(*f.view, *scale, f.ec.rangeRulerSize), "");
    EXPECT_LT(rangeRulerMismatches(f.ec, *f.view), 60) << "the range ruler shows it over the view";
  }
}

TEST(BpfEditor, AValueRulerShownBeforeTheViewHasItsSizeFollowsEverySize) {
  for (bool multi : {false, true}) {
    for (bool vertical : {false, true}) {
      SCOPED_TRACE(std::string(multi ? "multibpf" : "bpf") + (vertical ? ", vertical" : ", horizontal"));
      FakeTrack track = multi
                            ? FakeTrack::multi(2, {0.0, 500.0, 1000.0}, {-0.3f, 0.1f, 0.7f, 0.2f, 0.0f, 0.5f})
                            : FakeTrack::of({{0, -0.3}, {500, 0.7}, {1000, 0.2}});
      RecordingListener l;
      EditorContainer ec{&l};
      ec.setRangeRulerVisible(true);
      ec.setToolbarVisible(false);
      ec.setDomainScrollbarVisible(false);
      ec.setTabsVisible(false);
      if (vertical) ec.setOrientation(EditorContainer::vertical);
      ZenkEditor *view =
          ec.createEditor(&track, nullptr, multi ? &fakeMultibpfTable.head : &fakeBpfTable.head);
      ec.createMultiEditor({view});
      view->setViewBounds(-0.3f, 0.7f);
      const std::pair<int, int> sizes[] = {{128, 128}, {260, 300}, {260, 200}, {300, 420}};
      for (auto [w, h] : sizes) {
        ec.setSize(vertical ? h : w, vertical ? w : h);
        juce::Component &c = *view->getComponent();
        ASSERT_GT(c.getHeight(), 0);
        juce::Image *scale = view->getRangeRulerImage();
        ASSERT_NE(scale, nullptr);
        EXPECT_EQ(vertical ? scale->getWidth() : scale->getHeight(), vertical ? c.getWidth() : c.getHeight())
            << w << " x " << h;
        EXPECT_LT(rangeRulerMismatches(ec, *view), 60) << w << " x " << h;
        paintedImage(ec);
      }
    }
  }
}

}  // namespace

namespace {

// Bounds 0 .. 1 on a view 100 high: a value grid line every 0.1 from 0.1 to 0.9 in the colour that
// contrasts with the background; none at the bounds themselves.
TEST(BpfEditor, ValueGridFollowsTheRulerSteps) {
  BpfFixture f(FakeTrack::of({{0, 0}, {1000, 1}}));
  BpfEditor &v = *f.view;
  v.setBackgroundColor(juce::Colours::white);
  v.setShape("peaks");  // nothing drawn at the left edge but the grid
  f.ec.setRangeRulerGridVisible(true);
  v.objectRefresh(true, false);
  const auto image = f.painted();
  const juce::Colour grid = juce::Colours::white.contrasting(0.2f);
  for (int k = 1; k <= 9; ++k) EXPECT_EQ(image.getPixelAt(5, v.editorGetY(0.1 * k)), grid) << k;
  EXPECT_EQ(image.getPixelAt(5, v.editorGetY(0.15)), juce::Colours::white);
}

}  // namespace
