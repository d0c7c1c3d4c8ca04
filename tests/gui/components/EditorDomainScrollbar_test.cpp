// The domain scrollbar: its range from the container's domain, thumb drags that scroll, command
// drags that zoom along or across the bar, command double-clicks, and its drawing.
#include "EditorDomainScrollbar.h"

#include "ScrollZoomListener.h"
#include "guimouse.h"
#include "guitest.h"

namespace {

// Records what the bar asks of its listeners, as words.
struct ZoomRecorder : ScrollZoomListener {
  // juce::String writes a whole start such as 100.0 as "100", so a scroll to unit 100 is recorded
  // as "moved 100".
  void scrollBarMoved(double start) override {
    calls.push_back("moved " + juce::String(start).toStdString());
  }
  // The zoom value is dropped, so a test can tell that this call came but not what it carried.
  void ZoomChanged(float) override { calls.push_back("changed"); }
  void incrementXZoom(int steps) override { calls.push_back("zoom " + std::to_string(steps)); }
  // The steps come first, then the pixel, so "fixed 14 100" is 14 steps about pixel 100.
  void incrementXZoomFixedPoint(int steps, int pixel) override {
    calls.push_back("fixed " + std::to_string(steps) + " " + std::to_string(pixel));
  }
  void setDefaultZoom() override { calls.push_back("default"); }
  std::vector<std::string> calls;
};

// A 500 x 300 container with one view of `length`, and a bar of its own of the given size that
// also reports to a recorder.
struct BarFixture : ContainerFixture {
  // The recorder joins after updateToListeners, and the container's messages are cleared last, so
  // neither log starts with entries from the set-up. The thickness is the smaller of w and h in
  // the tests here.
  BarFixture(bool vertical, int w, int h, float length = 1000.0f) : ContainerFixture(500, 300) {
    view = addViews(ec, 1, length)[0];
    view->mapper = &ec;
    bar.reset(createEditorDomainScrollbar(&ec, vertical));
    bar->setSize(w, h);
    bar->updateToListeners();
    bar->addListener(&rec);
    l.messages.clear();
  }
  // Plays one whole gesture: a press at path[0], a drag event for each later point, and a release
  // at the last one. Each drag event also carries the press position, and the same modifiers hold
  // throughout. The path needs at least one point.
  void drag(std::vector<juce::Point<int>> path, int mods = 0) {
    bar->mouseDown(mouseAt(bar.get(), path[0].x, path[0].y, mods));
    for (size_t i = 1; i < path.size(); ++i)
      bar->mouseDrag(dragAt(bar.get(), path[i].x, path[i].y, path[0].x, path[0].y, mods));
    bar->mouseUp(mouseAt(bar.get(), path.back().x, path.back().y, mods));
  }
  FakeView *view;
  std::unique_ptr<EditorDomainScrollbar> bar;
  ZoomRecorder rec;
};

}  // namespace

TEST(EditorDomainScrollbar, LimitsFollowTheDomainWholeOrExact) {
  BarFixture f(false, 500, 10, 1234.5f);
  EXPECT_EQ(f.bar->getMaximum(), 1234.0);  // the host's bar counts whole units
  EXPECT_EQ(f.bar->getCurrentRangeSize(), 1234.0);
  // update() takes the domain's exact length, where updateToListeners in the fixture had cut
  // 1234.5 to 1234.
  f.bar->update();
  EXPECT_EQ(f.bar->getMaximum(), 1234.5);
  EXPECT_EQ(f.bar->getMinimum(), 0.0);
}

TEST(EditorDomainScrollbar, ConstraintKeepsTheRangeInsideTheLimits) {
  // The limits are 0 to 1000. A range that runs over the end is moved before it is cut: 950 + 200
  // passes 1000, so the start falls back to 800 and the size stays. Only a size beyond the whole
  // domain shrinks, 5000 to 1000, which forces the start to 0. A negative size becomes 0 and
  // leaves the start alone.
  struct Case {
    double start, size, keptStart, keptSize;
  } cases[] = {
      {100, 200, 100, 200}, {950, 200, 800, 200}, {-5, 100, 0, 100}, {10, 5000, 0, 1000}, {30, -1, 30, 0},
  };
  for (auto &c : cases) {
    BarFixture f(false, 500, 10);
    f.bar->setCurrentRange(c.start, c.size);
    EXPECT_EQ(f.bar->getCurrentRangeStart(), c.keptStart) << c.start << " " << c.size;
    EXPECT_EQ(f.bar->getCurrentRangeSize(), c.keptSize) << c.start << " " << c.size;
  }
}

TEST(EditorDomainScrollbar, ThumbIsNeverShorterThanTwiceTheThicknessNorLongerThanItsArea) {
  // The thumb's share of the area is the visible share of 1000 units: 100 units on 500 pixels give
  // 50. For 500 to 510 the raised size of 20 leaves 480 free pixels for 990 free units, so the
  // start is 500 x 480 / 990, cut to 242. Without a thumb area the start is the middle of the bar,
  // 25 of 50, and the size is -1.
  struct Case {
    bool vertical;
    int w, h;
    float from, to;
    int areaSize, thumbStart, thumbSize;
  } cases[] = {
      {false, 500, 10, 0, 1000, 500, 0, 500},  // whole domain
      {false, 500, 10, 0, 100, 500, 0, 50},
      {false, 500, 10, 500, 510, 500, 242, 20},  // 5 pixels would be under the minimum of 20
      {true, 10, 300, 0, 500, 300, 0, 150},
      {false, 50, 10, 0, 100, 0, 25, -1},  // 50 < 2 x 10 + 32: no thumb area
  };
  for (auto &c : cases) {
    BarFixture f(c.vertical, c.w, c.h);
    f.bar->setCurrentRange(c.from, c.to - c.from);
    EXPECT_EQ(f.bar->getThumbAreaSize(), c.areaSize) << c.from << " " << c.to;
    EXPECT_EQ(f.bar->getThumbStart(), c.thumbStart) << c.from << " " << c.to;
    EXPECT_EQ(f.bar->getThumbSize(), c.thumbSize) << c.from << " " << c.to;
  }
}

TEST(EditorDomainScrollbar, DragsScrollFromWhereverThePressFalls) {
  // With 100 of 1000 units visible the thumb is 50 pixels long, so one pixel moves 900 / 450 = 2
  // units. Dragging from 300 to 2000 would ask for 3400 and stops at 900, the last start that
  // still shows 100 units; dragging back to 0 stops at 0.
  struct Case {
    int pressX, toX;
    double start;
  } cases[] = {
      {10, 60, 100},    // on the thumb: 50 pixels of 450 free ones move 900 units by 100
      {300, 350, 100},  // beside it: the same, with no page jump
      {300, 2000, 900},
      {300, 0, 0},
  };
  for (auto &c : cases) {
    BarFixture f(false, 500, 10);
    f.ec.setDomainBounds(0.0f, 100.0f);
    f.bar->update();
    f.rec.calls.clear();
    f.l.messages.clear();
    f.drag({{c.pressX, 5}, {c.toX, 5}});
    EXPECT_EQ(f.bar->getCurrentRangeStart(), c.start) << c.pressX << " " << c.toX;
    EXPECT_NEAR(f.ec.getVisibleMin(), c.start, 0.01) << c.pressX << " " << c.toX;
    ASSERT_FALSE(f.l.messages.empty());
    // rfind with position 0 tests for a prefix, so the bounds that follow the words are left open
    // here.
    EXPECT_EQ(f.l.messages.back().rfind("domain bounds", 0), 0u);
  }
}

TEST(EditorDomainScrollbar, PlainDragDoesNothingWhenAllIsShownOrThereIsNoTrack) {
  // At 500 pixels the thumb fills the track and has nowhere to go; at 50 there is no thumb area at
  // all.
  for (int width : {500, 50}) {
    BarFixture f(false, width, 10);
    f.drag({{10, 5}, {60, 5}});
    EXPECT_TRUE(f.rec.calls.empty()) << width;
    EXPECT_TRUE(f.l.messages.empty()) << width;
  }
}

TEST(EditorDomainScrollbar, CommandDragsZoomAlongOrAcrossTheBar) {
  const int cmd = EditorModifiers::command, shift = EditorModifiers::shift;
  // Steps count from the previous event, not from the press: 100, 110, 125 give 10 and then 15.
  // The axis is chosen from the whole distance since the press. At (105, 10) both distances are 5,
  // so the drag zooms along the bar but stays undecided; at (106, 25) they are 6 and 20, and it
  // turns across with 10 - 25 = -15. Once across, a purely sideways step still reports "fixed 0
  // 100". The fixed pixel is the press position along the bar, which is y on a vertical one.
  struct Case {
    const char *name;
    bool vertical;
    int mods;
    std::vector<juce::Point<int>> path;
    std::vector<std::string> calls;
  } cases[] = {
      {"along a horizontal bar", false, cmd, {{100, 5}, {110, 5}, {125, 8}}, {"zoom 10", "zoom 15"}},
      {"with shift, ten times", false, cmd | shift, {{100, 5}, {103, 5}}, {"zoom 30"}},
      {"up across a horizontal bar zooms in", false, cmd, {{100, 5}, {101, -9}}, {"fixed 14 100"}},
      {"the first axis holds", false, cmd, {{100, 5}, {101, -9}, {150, -9}}, {"fixed 14 100", "fixed 0 100"}},
      {"diagonal until the distances differ",
       false,
       cmd,
       {{100, 5}, {105, 10}, {106, 25}},
       {"zoom 5", "fixed -15 100"}},
      {"mostly up a vertical bar", true, cmd, {{5, 100}, {6, 90}}, {"zoom -10"}},
      {"mostly left across a vertical bar", true, cmd, {{5, 100}, {-5, 101}}, {"fixed 10 100"}},
      {"on a bar with no track", false, cmd, {{10, 5}, {20, 5}}, {"zoom 10"}},
  };
  for (auto &c : cases) {
    // A path that starts at x 10 picks the 50-pixel bar, so a new case with that start gets a bar
    // without a track too.
    BarFixture f(c.vertical, c.vertical ? 10 : (c.path[0].x == 10 ? 50 : 500), c.vertical ? 300 : 10);
    f.rec.calls.clear();
    f.drag(c.path, c.mods);
    // Zooming may also move the bar's range, so "moved" calls are left out and only the zoom
    // requests are compared, in order.
    std::vector<std::string> zooms;
    for (auto &call : f.rec.calls)
      if (call.rfind("moved", 0) != 0) zooms.push_back(call);
    EXPECT_EQ(zooms, c.calls) << c.name;
    EXPECT_EQ(f.l.messages.size(), c.path.size() - 1) << c.name;  // the bounds after every step
  }
}

TEST(EditorDomainScrollbar, CommandDoubleClickReturnsToTheWholeDomain) {
  BarFixture f(false, 500, 10);
  f.ec.setDomainBounds(200.0f, 300.0f);
  f.bar->update();
  f.rec.calls.clear();
  // A plain double-click asks nothing of the listeners, even with only 100 of 1000 units shown.
  f.bar->mouseDoubleClick(mouseAt(f.bar.get(), 50, 5));
  EXPECT_TRUE(f.rec.calls.empty());
  f.bar->mouseDoubleClick(mouseAt(f.bar.get(), 50, 5, EditorModifiers::command));
  ASSERT_FALSE(f.rec.calls.empty());
  // Only the first call is pinned, as others may follow the return to the default zoom.
  EXPECT_EQ(f.rec.calls[0], "default");
  EXPECT_EQ(f.bar->getCurrentRangeSize(), 1000.0);
  EXPECT_EQ(f.l.messages.back(), "domain bounds 0 1000");
}

TEST(EditorDomainScrollbar, DrawsItsColourTrackAndThumb) {
  BarFixture f(false, 500, 10);
  // 200 of 1000 units on 500 pixels put the thumb at 0 to 100, so x 30 lies on it and x 400 beyond
  // it.
  f.ec.setDomainBounds(0.0f, 200.0f);
  f.bar->update();
  f.bar->setScrollbarColor(false, juce::Colours::blue);
  // Both the thumb and the track are blended from this red, at 0.7 and 0.15 over the base.
  f.bar->setColour(0x1000400, juce::Colours::red);
  EXPECT_TRUE(f.bar->isColourSet());
  juce::Image img = paintedImage(*f.bar);
  const juce::Colour base = juce::Colours::blue.withAlpha(0.55f);
  EXPECT_TRUE(pixelNear(img, 400, 1, base, 3)) << img.getPixelAt(400, 1).toDisplayString(true);
  // The thumb (0 to 100) in the thumb colour over the base, outlined.
  const juce::Colour thumb = base.overlaidWith(juce::Colours::red.withAlpha(0.7f));
  EXPECT_TRUE(pixelNear(img, 30, 2, thumb, 6)) << img.getPixelAt(30, 2).toDisplayString(true);
  EXPECT_NE(img.getPixelAt(0, 5), img.getPixelAt(30, 2));
  // The track band across the middle, beyond the thumb.
  const juce::Colour track = base.overlaidWith(juce::Colours::red.withAlpha(0.15f));
  EXPECT_TRUE(pixelNear(img, 400, 5, track, 6)) << img.getPixelAt(400, 5).toDisplayString(true);
  // With true the bar follows the container's background, and the blue passed along has no effect.
  f.bar->setScrollbarColor(true, juce::Colours::blue);
  EXPECT_EQ(f.bar->getScrollbarColor(), f.ec.getBackgroundColor());
}

TEST(EditorDomainScrollbar, ControlIsNotCommandAndScrolls) {
  BarFixture f(false, 500, 10);
  f.ec.setDomainBounds(0.0f, 100.0f);
  f.bar->update();
  f.rec.calls.clear();
  // The same 50-pixel drag as without modifiers, so it scrolls by 100 units and asks for no zoom.
  f.drag({{10, 5}, {60, 5}}, EditorModifiers::control);
  EXPECT_EQ(f.rec.calls, std::vector<std::string>{"moved 100"});
  f.bar->mouseDoubleClick(mouseAt(f.bar.get(), 50, 5, EditorModifiers::control));
  EXPECT_EQ(f.rec.calls.size(), 1u);
}
