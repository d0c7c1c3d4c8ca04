// The multi-column break-point view: columns, lanes, colours, configuration text, the inner editor
// and painting in lanes.
#include "MultibpfEditor.h"

#include "BpfEditor.h"
#include "bpftest.h"

namespace {

// Records the inner editor's opening and closing.
struct InnerListener : RecordingListener {
  void setInnerEditorOpen(void *, bool open) override { opened.push_back(open); }
  std::vector<bool> opened;
};

// A container of w x h with one multi-column view of `track` filling it.
struct MultiFixture {
  explicit MultiFixture(FakeTrack points, int w = 200, int h = 100, bool vertical = false)
      : track(std::move(points)) {
    ec.setToolbarVisible(false);
    ec.setDomainScrollbarVisible(false);
    ec.setTabsVisible(false);
    ec.setLayout(EditorContainer::juxtaposed, {});
    ec.setOpacity(1.0f);
    if (vertical) ec.setOrientation(EditorContainer::vertical);
    ec.setSize(w, h);
    view = dynamic_cast<MultibpfEditor *>(ec.createEditor(&track, nullptr, &fakeMultibpfTable.head));
    ec.createMultiEditor({view});
  }
  InnerListener l;
  EditorContainer ec{&l};
  FakeTrack track;
  MultibpfEditor *view = nullptr;
};

// Three columns, values -1 .. 5.
FakeTrack threeColumns() { return FakeTrack::multi(3, {0.0, 500.0, 1000.0}, {0, 1, 2, -1, 3, 5, 0, 1, 2}); }

TEST(MultibpfEditor, ColumnsShownColumnsAndConfiguration) {
  MultiFixture f(threeColumns());
  MultibpfEditor &v = *f.view;
  EXPECT_EQ(v.getVisibleIndexes(), juce::Array<int>({0, 1, 2}));
  v.setBackgroundColor(juce::Colour(227, 227, 227));
  EXPECT_EQ(v.getConfigAsString(true),
            "interface multibpf, bgcolor 227 227 227 1,fgcolor 0 0 0 1, shape bpf, bounds -1 5, thickness 1, "
            "visible 1, layout juxtaposed, opacity 1, foremost 0, colormode fgcolor, showcolnames 0, "
            "visibleindices 0 1 2, autobounds 0, fontsize 10");

  // Columns asked for are kept, each once, also those the data does not have yet; only those it
  // has are shown.
  v.setVisibleIndexes(false, {2, 0, 2, 7});
  EXPECT_EQ(v.getVisibleIndexes(), juce::Array<int>({2, 0, 7}));
  EXPECT_EQ(v.shownColumns(), juce::Array<int>({2, 0}));
  v.setVisibleIndexes(false, {9});
  EXPECT_EQ(v.getVisibleIndexes(), juce::Array<int>({9}));
  EXPECT_EQ(v.shownCount(), 0);
  v.setVisibleIndexes(false, {-1});
  EXPECT_EQ(v.getVisibleIndexes(), juce::Array<int>({9})) << "no column below 0";
  EXPECT_FALSE(v.allVisible);
  v.setVisibleIndexes(true, {1});
  EXPECT_EQ(v.getVisibleIndexes(), juce::Array<int>({0, 1, 2}));

  const std::pair<const char *, const char *> modes[] = {{"all_colors", "rainbow"},
                                                         {"red", "rainbow"},
                                                         {"fore_color", "fgcolor"},
                                                         {"rainbow", "rainbow"},
                                                         {"fgcolor", "fgcolor"}};
  for (auto [given, kept] : modes) {
    v.setColorMode(given);
    EXPECT_EQ(v.getColorMode(), kept) << given;
  }
  v.setViewLayout("superposed");
  v.setViewLayout("sideways");
  EXPECT_EQ(v.getViewLayout(), "superposed");
  EXPECT_TRUE(v.getConfigAsString(false).contains(", layout superposed,"));

  v.setViewForemost(2);
  v.setViewForemost(-1);
  EXPECT_EQ(v.viewForemost, 2);
  v.setViewForemost(3);
  EXPECT_EQ(v.viewForemost, 3) << "kept for the column still to come";
  v.setViewForemost(2);

  v.needsRedraw = false;
  v.setFontSize(10);
  EXPECT_FALSE(v.needsRedraw);
  v.setFontSize(14);
  EXPECT_FLOAT_EQ(v.nameFont.getHeight(), 14.0f);
  EXPECT_FLOAT_EQ(v.font.getHeight(), 10.0f);
  EXPECT_TRUE(v.needsRedraw);
}

TEST(MultibpfEditor, SixColumnsAreListed) {
  MultiFixture f(FakeTrack::multi(6, {0.0}, {1, 2, 3, 4, 5, 6}));
  EXPECT_TRUE(f.view->getConfigAsString(false).contains("visibleindices 0 1 2 3 4 5,"));
}

// Bounds cover every column, shown or not.
TEST(MultibpfEditor, BoundsCoverEveryColumn) {
  MultiFixture f(FakeTrack::multi(2, {0.0, 10.0}, {-1, 10, 1, 20}));
  f.view->setVisibleIndexes(false, {0});
  f.view->setViewBoundsToContent();
  EXPECT_FLOAT_EQ(f.view->viewMin, -1.0f);
  EXPECT_FLOAT_EQ(f.view->viewMax, 20.0f);
  MultiFixture nan(FakeTrack::multi(2, {0.0, 10.0}, {float(kNaN), float(kInf), float(kNaN), float(-kInf)}));
  EXPECT_FLOAT_EQ(nan.view->viewMin, 0.0f);
  EXPECT_FLOAT_EQ(nan.view->viewMax, 1.0f);
}

TEST(MultibpfEditor, LaneTable) {
  struct Case {
    bool vertical, superposed;
    std::vector<int> starts;
    int size;
  } cases[] = {
      {false, false, {0, 33, 66}, 33}, {true, false, {66, 33, 0}, 33}, {false, true, {0, 0, 0}, 100}};
  for (const auto &c : cases) {
    MultiFixture f(threeColumns(), c.vertical ? 100 : 200, c.vertical ? 200 : 100, c.vertical);
    ASSERT_EQ(c.vertical ? f.view->getWidth() : f.view->getHeight(), 100);
    if (c.superposed) f.view->setViewLayout("superposed");
    for (int column = 0; column < 3; ++column) {
      int start = -1, size = -1;
      f.view->getBpfBounds(column, &start, &size);
      EXPECT_EQ(start, c.starts[size_t(column)]) << column;
      EXPECT_EQ(size, c.size) << column;
    }
  }
}

TEST(MultibpfEditor, HueTable) {
  MultiFixture f(FakeTrack::multi(4, {0.0}, {1, 2, 3, 4}));
  MultibpfEditor &v = *f.view;
  EXPECT_EQ(v.columnColour(1), juce::Colours::black);  // "fgcolor"
  v.setColorMode("rainbow");
  const float hues[] = {1.0f, 0.75f, 0.5f, 0.25f};
  for (int k = 0; k < 4; ++k) EXPECT_EQ(v.columnColour(k), juce::Colour(hues[k], 1.0f, 1.0f, 0.9f)) << k;
  v.setVisibleIndexes(false, {2, 3});
  EXPECT_EQ(v.columnColour(2), juce::Colour(0.0f, 1.0f, 1.0f, 0.9f));
  EXPECT_EQ(v.columnColour(3), juce::Colour(0.5f, 1.0f, 1.0f, 0.9f));
}

// A double click opens an inner break-point view on the lane under it; its close box closes it.
TEST(MultibpfEditor, InnerEditorOpensOnTheLaneAndCloses) {
  MultiFixture f(FakeTrack::multi(4, {0.0, 800.0}, {1, 2, 3, 4, 5, 6, 7, 8}), 200, 100);
  MultibpfEditor &v = *f.view;
  v.doubleClick(10, 50, true, false);
  EXPECT_EQ(v.getInnerEditor(), nullptr);
  v.setViewLayout("superposed");
  v.doubleClick(10, 50, false, false);
  EXPECT_EQ(v.getInnerEditor(), nullptr);
  v.setViewLayout("juxtaposed");

  v.doubleClick(10, 50, false, false);
  auto *inner = dynamic_cast<BpfEditor *>(v.getInnerEditor());
  ASSERT_NE(inner, nullptr);
  EXPECT_EQ(inner->title, "bpf 2");
  EXPECT_EQ(inner->getDataOnset(), 2);
  EXPECT_EQ(inner->getParentEditor(), &v);
  EXPECT_EQ(inner->getParentComponent(), &v);
  EXPECT_EQ(inner->getBounds(), juce::Rectangle<int>(0, 15, v.getWidth(), v.getHeight() - 15));
  EXPECT_EQ(v.getOriginalLength(), inner->getOriginalLength());
  // Drawing with the inner editor open paints only the background behind it.
  paintedImage(v);
  v.closeInnerEditor();
  EXPECT_EQ(v.getInnerEditor(), nullptr);
  EXPECT_EQ(v.innerSlot.bar(), nullptr);
  EXPECT_EQ(f.l.opened, std::vector<bool>({true, false}));
  EXPECT_TRUE(v.needsRedraw);

  // Opening another column closes the open one first: one inner editor and one bar, and the
  // container hears of both.
  v.doubleClick(10, 50, false, false);
  v.openEditorForBpf(3);
  EXPECT_EQ(f.l.opened, std::vector<bool>({true, false, true, false, true}));
  EXPECT_EQ(v.getNumChildComponents(), 2 + (v.placeholder ? 1 : 0));

  // Left open, the editor goes with its view.
  ASSERT_NE(v.getInnerEditor(), nullptr);
  EXPECT_EQ(dynamic_cast<BpfEditor *>(v.getInnerEditor())->getDataOnset(), 3);
}

// A press on any row of a view whose lanes do not divide it acts on the lane painted under it: the
// column it picks is the one the painter's lane rectangle there holds (a pixel between two
// rectangles goes with the one before it, as the painter leaves it in that lane's band), and the
// point it adds lies back on the pressed row in that lane's scale.
TEST(MultibpfEditor, APressActsOnTheLanePaintedUnderIt) {
  struct Case {
    int lanes, extent;
    bool vertical;
    std::vector<int> shown;
  } cases[] = {{3, 100, false, {}}, {7, 100, false, {}}, {6, 97, false, {5, 0, 3, 1, 4, 2}},
               {7, 100, true, {}},  {4, 101, true, {}},  {5, 83, true, {4, 2, 0}}};
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.lanes << " columns over " << c.extent
                                    << (c.vertical ? " px, vertical" : " px"));
    MultiFixture f(FakeTrack::multi(c.lanes, {0.0, 1000.0}, std::vector<float>(size_t(2 * c.lanes), 0.0f)),
                   c.vertical ? c.extent : 200, c.vertical ? 200 : c.extent, c.vertical);
    MultibpfEditor &v = *f.view;
    ASSERT_EQ(c.vertical ? v.getWidth() : v.getHeight(), c.extent);
    if (!c.shown.empty()) v.setVisibleIndexes(false, juce::Array<int>(c.shown.data(), int(c.shown.size())));
    v.setViewBounds(0.0f, 1.0f);
    const int m = v.shownCount();
    for (int p = 0; p < c.extent; ++p) {
      // The painter's lane there: the rectangle holding p, else the last one starting before it.
      int drawn = -1, bestStart = -1;
      for (int k = 0; k < m; ++k) {
        const auto lane = BpfMapping::paintedLane(k, m, c.extent, c.vertical);
        if (lane.contains(p)) {
          drawn = k;
          break;
        }
        if (lane.getStart() <= p && lane.getStart() > bestStart) bestStart = lane.getStart(), drawn = k;
      }
      ASSERT_GE(drawn, 0) << p;
      const int column = v.shownColumn(drawn);
      v.addToLocation(c.vertical ? p : 100, c.vertical ? 100 : p, false);
      v.endMovingSelection();
      EXPECT_EQ(v.viewForemost, column) << "row " << p;
      const juce::Array<int> added = v.getSelection();
      ASSERT_EQ(added.size(), 1) << "row " << p;
      const auto lane = BpfMapping::paintedLane(drawn, m, c.extent, c.vertical);
      const auto map = v.mapping().inLane(lane.getStart(), lane.getLength());
      EXPECT_EQ(map.valuePixel(double(f.track.value(added[0], column))), p) << "row " << p;
    }
  }
}

// In a vertical view the left edge lies on the last lane, not past it.
TEST(MultibpfEditor, DoubleClickAtTheLeftEdgeOfAVerticalView) {
  MultiFixture all(threeColumns(), 100, 200, true);
  all.view->doubleClick(0, 10, false, false);
  auto *inner = dynamic_cast<BpfEditor *>(all.view->getInnerEditor());
  ASSERT_NE(inner, nullptr);
  EXPECT_EQ(inner->getDataOnset(), 2);

  MultiFixture some(threeColumns(), 100, 200, true);
  some.view->setVisibleIndexes(false, {1, 0});
  some.view->doubleClick(0, 10, false, false);
  ASSERT_NE(some.view->getInnerEditor(), nullptr);
  EXPECT_EQ(dynamic_cast<BpfEditor *>(some.view->getInnerEditor())->getDataOnset(), 0);
}

// ---- Painting -----------------------------------------------------------------------------------

// Constant columns 1, 2, 3 over bounds 0 .. 4: each curve lies in its own lane, odd lanes carry a
// strip; superposed, all three lie over the whole view.
TEST(MultibpfEditor, PaintsEachColumnInItsLane) {
  MultiFixture f(FakeTrack::multi(3, {0.0, 1000.0}, {1, 2, 3, 1, 2, 3}), 200, 120);
  MultibpfEditor &v = *f.view;
  v.setViewBounds(0.0f, 4.0f);
  v.setBackgroundColor(juce::Colours::white);
  v.setShape("lines");
  v.objectRefresh(true, true);
  auto image = paintedImage(v);
  for (int k = 0; k < 3; ++k) {
    const auto lane = BpfMapping::paintedLane(k, 3, 120, false);
    const auto map = v.mapping().inLane(lane.getStart(), lane.getLength());
    EXPECT_TRUE(inkNear(image, 100, map.valuePixel(double(k + 1)))) << k;
  }
  EXPECT_EQ(image.getPixelAt(100, 5), juce::Colours::white);
  EXPECT_NE(image.getPixelAt(100, 45), juce::Colours::white);  // the strip of lane 1
  v.setViewLayout("superposed");
  v.objectRefresh(true, false);
  image = paintedImage(v);
  for (int k = 0; k < 3; ++k) EXPECT_TRUE(inkNear(image, 100, v.editorGetY(double(k + 1)))) << k;

  // Rainbow: each column in its own colour, the others at the view opacity.
  v.setViewLayout("juxtaposed");
  v.setColorMode("rainbow");
  v.objectRefresh(true, false);
  image = paintedImage(v);
  const auto lane1 = v.mapping().inLane(40, 40);
  const juce::Colour ink = image.getPixelAt(100, lane1.valuePixel(2.0) - 1);
  EXPECT_GT(ink.getSaturation(), 0.3f) << "lane 1";
  EXPECT_NEAR(ink.getHue(), v.columnColour(1).getHue(), 0.05f) << "lane 1";
}

// Only the shown columns are drawn, in their lanes; the overlays leave unshown columns out and
// skip frames the track lost.
TEST(MultibpfEditor, ShownColumnsAndOverlays) {
  MultiFixture f(FakeTrack::multi(3, {0.0, 500.0, 1000.0}, {1, 2, 3, 1, 2, 3, 1, 2, 3}), 200, 100);
  MultibpfEditor &v = *f.view;
  v.setViewBounds(0.0f, 4.0f);
  v.setShape("lines");
  v.setVisibleIndexes(false, {2});
  v.objectRefresh(true, false);
  auto image = paintedImage(v);
  EXPECT_TRUE(inkNear(image, 100, v.editorGetY(3.0)));
  EXPECT_FALSE(inkNear(image, 100, v.editorGetY(1.0)));
  EXPECT_EQ(v.curveRenders, 1);

  v.setSelection({1, 2}, false);
  v.movingSelection = true;
  v.dragPointIndex = 2;
  v.dragDeltaY = -10;
  f.track.shrink(2);
  for (const char *shape : {"bpf", "lines", "steps", "peaks"}) {
    v.setShape(shape);
    v.objectRefresh(true, false);
    image = paintedImage(v);
    // Column 0 is not shown: its moved point (value 1, 10 px up) is not drawn.
    EXPECT_FALSE(paintedAs(image, 100, v.editorGetY(1.0) - 10, v.contrastingColor, 1)) << shape;
  }
  EXPECT_EQ(v.curveRenders, 1);
  v.endMovingSelection();
  paintedImage(v);
  EXPECT_EQ(v.curveRenders, 2);
  EXPECT_EQ(f.track.unlockedReads, 0);
}

// In a vertical container the ruler stands above the lanes: each lane's bounds at its two ends.
TEST(MultibpfEditor, AVerticalRulerHasTheBoundsOfEachLaneAtItsEnds) {
  MultiFixture f(threeColumns(), 300, 200, true);
  f.ec.setRangeRulerVisible(true);
  f.ec.updateContainer(true, false);
  f.view->setViewBounds(-0.3f, 0.7f);
  f.view->objectRefresh(false, true);
  juce::Image *scale = f.view->getRangeRulerImage();
  ASSERT_NE(scale, nullptr);
  EXPECT_EQ(scale->getWidth(), f.view->getWidth());
  EXPECT_EQ(verticalLaneScaleFault(*scale, 3, f.ec.rangeRulerSize), "");
  EXPECT_LT(rangeRulerMismatches(f.ec, *f.view), 60) << "the range ruler shows it over the view";
}

TEST(MultibpfEditor, RangeRulerHasALanePerColumn) {
  MultiFixture f(threeColumns(), 200, 99);
  f.ec.setRangeRulerVisible(true);
  juce::Image *ruler = f.view->getRangeRulerImage();
  ASSERT_NE(ruler, nullptr);
  EXPECT_EQ(ruler->getWidth(), f.ec.rangeRulerSize);
  EXPECT_EQ(ruler->getHeight(), f.view->getHeight());
  // Bounds -1 .. 5: a zero line in every lane in the highlight colour.
  for (int k = 0; k < 3; ++k) {
    const auto lane = BpfMapping::paintedLane(k, 3, f.view->getHeight(), false);
    const int z = f.view->mapping().inLane(lane.getStart(), lane.getLength()).zero();
    EXPECT_NE(ruler->getPixelAt(5, z), ruler->getPixelAt(5, z - 3)) << k;
  }
}

}  // namespace

namespace {

// Rebound to a track with fewer columns, shown columns past its last are neither drawn nor read.
TEST(MultibpfEditor, ShownColumnsPastANarrowerTrackAreLeftOut) {
  MultiFixture f(threeColumns(), 200, 90);
  MultibpfEditor &v = *f.view;
  v.setVisibleIndexes(false, {2, 1, 0});
  v.setSelection({0, 1}, false);
  FakeTrack narrow = FakeTrack::multi(2, {0.0, 1000.0}, {1, 2, 1, 2});
  v.replaceObject(&narrow, &fakeMultibpfTable);
  v.movingSelection = true;
  v.dragPointIndex = 1;
  for (const char *shape : {"bpf", "steps", "peaks"}) {
    v.setShape(shape);
    paintedImage(v);
  }
  v.endMovingSelection();
  paintedImage(v);
  EXPECT_EQ(narrow.unlockedReads, 0);
  // A missing image is drawn even during a move; nothing changed since.
  EXPECT_EQ(v.curveRenders, 1);
}

}  // namespace
