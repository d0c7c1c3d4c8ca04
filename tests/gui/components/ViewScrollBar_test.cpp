// The views' own scroll bar: range limits, thumb geometry, mouse, wheel, keys, repeat and drawing.
#include "ViewScrollBar.h"

#include "guimouse.h"
#include "guitest.h"

namespace {

// Keeps the start from each call in order, so tests check how often the bar told as well as what
// it told.
struct Recorder : ViewScrollBarListener {
  void scrollBarMoved(ViewScrollBar *, double start) override { starts.push_back(start); }
  std::vector<double> starts;
};

// A bar of the given size over limits 0 to 100 with a range of 10, one step 1, and a recorder.
struct BarFixture {
  // Limits come before the range, because a range is cut to the limits in force. The recorder
  // joins after the set-up, so a test begins at 0 to 10 with an empty record.
  BarFixture(bool vertical, int w, int h, bool buttons = false) : bar(&view, vertical, buttons) {
    bar.setSize(w, h);
    bar.setRangeLimits(0.0, 100.0);
    bar.setCurrentRange(0.0, 10.0);
    bar.setSingleStepSize(1.0);
    bar.addListener(&rec);
    rec.starts.clear();
  }
  // Declared before the bar, whose constructor takes its address; members are built in the order
  // of declaration.
  FakeView view;
  ViewScrollBar bar;
  Recorder rec;
};

}  // namespace

TEST(ViewScrollBar, RangesAreLimitedSizeFirstAndToldOnlyWhenTheyChange) {
  // The size is cut to the limits first and the start then moved so that the size fits: 95 with
  // size 10 becomes 100 - 10 = 90. A size of 200 becomes 100, which leaves 0 as the sole start.
  // That case is told although the start stays 0, because the size changed.
  struct Case {
    double start, size, keptStart, keptSize;
    bool told, visible;
  } cases[] = {
      {95, 10, 90, 10, true, true},
      {-5, 200, 0, 100, true, false},  // the whole range shows: the bar hides itself
      {0, 10, 0, 10, false, true},     // as it was
      {50, -3, 50, 0, true, false},    // no size: nothing to scroll
      {20, 30, 20, 30, true, true},
  };
  for (auto &c : cases) {
    BarFixture f(true, 15, 300);
    f.bar.setCurrentRange(c.start, c.size);
    EXPECT_EQ(f.bar.getCurrentRangeStart(), c.keptStart) << c.start << " " << c.size;
    EXPECT_EQ(f.bar.getCurrentRangeSize(), c.keptSize) << c.start << " " << c.size;
    // Listeners get the kept start, not the requested one, and one call at most per change.
    EXPECT_EQ(f.rec.starts, c.told ? std::vector<double>{c.keptStart} : std::vector<double>{});
    EXPECT_EQ(f.bar.isVisible(), c.visible) << c.start << " " << c.size;
  }
}

TEST(ViewScrollBar, NewLimitsPullTheRangeInAndTellTheListeners) {
  BarFixture f(false, 300, 15);
  f.bar.setCurrentRangeStart(80.0);
  // The range 80 to 90 lies outside the new limits. Its size of 10 still fits, so the start moves
  // to 50 - 10 = 40 and is told.
  f.bar.setRangeLimits(0.0, 50.0);
  EXPECT_EQ(f.bar.getCurrentRangeStart(), 40.0);
  EXPECT_EQ(f.rec.starts, (std::vector<double>{80.0, 40.0}));
  // Must come before the limits of 5: the range then covers everything, which would hide the bar.
  f.bar.setAutoHide(false);
  f.bar.setRangeLimits(0.0, 5.0);
  EXPECT_EQ(f.bar.getCurrentRangeSize(), 5.0);
  EXPECT_TRUE(f.bar.isVisible());  // always visible, though everything shows
}

TEST(ViewScrollBar, ThumbGeometryFollowsTheBarsSize) {
  // Two buttons of 17 leave 300 - 34 = 266 pixels of track, and a range of 50 in 100 takes half of
  // it, 133. Without buttons the track is the whole length, and a range of 25 takes 75 of 300. A
  // thumb size of -1 stands for no thumb.
  struct Case {
    bool vertical, buttons;
    int w, h;
    double size;
    int areaStart, areaSize, thumbSize;
  } cases[] = {
      {true, true, 15, 300, 10, 17, 266, 30},  // 26 pixels would be under the minimum of 30
      {true, true, 15, 300, 50, 17, 266, 133},
      {false, true, 40, 14, 10, 20, 0, -1},  // 40 < 28 + 32: no track, nothing drawn
      {false, false, 300, 10, 25, 0, 300, 75},
  };
  for (auto &c : cases) {
    FakeView view;
    ViewScrollBar bar(&view, c.vertical, c.buttons);
    bar.setRangeLimits(0.0, 100.0);
    bar.setCurrentRange(0.0, c.size);
    // The size comes after the range here, so the geometry has to be worked out again on a resize.
    bar.setSize(c.w, c.h);
    EXPECT_EQ(bar.getThumbAreaStart(), c.areaStart) << c.w << "x" << c.h;
    EXPECT_EQ(bar.getThumbAreaSize(), c.areaSize) << c.w << "x" << c.h;
    EXPECT_EQ(bar.getThumbSize(), c.thumbSize) << c.w << "x" << c.h;
    // A range that starts at the lower limit puts the thumb at the start of the track, even where
    // there is none to draw.
    EXPECT_EQ(bar.getThumbStart(), c.areaStart);
  }
  FakeView view;
  ViewScrollBar bar(&view, true, true);
  bar.setSize(15, 300);
  bar.setRangeLimits(0.0, 100.0);
  // The start of 100 is held at 90. The thumb of 30 then covers 253 to 283, where the down button
  // begins.
  bar.setCurrentRange(100.0, 10.0);
  EXPECT_EQ(bar.getThumbStart() + bar.getThumbSize(), 283);  // at the bottom, against the down button
  EXPECT_EQ(bar.getDownButton()->getY(), 283);
  EXPECT_EQ(bar.getDownButton()->getHeight(), 17);
}

TEST(ViewScrollBar, WheelScrollsAtLeastOneStepAgainstItsDirection) {
  // A wheel delta counts ten steps per unit, and a positive one scrolls back: 0.05 is half a step,
  // raised to one, so 50 becomes 49. The minimum does not apply to a delta of 0, which moves
  // nothing.
  struct Case {
    bool vertical;
    float dx, dy;
    double start;
  } cases[] = {
      {true, 0.0f, 0.05f, 49},  // 0.5 is raised to one step back
      {true, 0.0f, -0.3f, 53},  // three steps forward
      {true, 0.7f, 0.0f, 50},   // across the bar: nothing
      {false, -0.05f, 0.0f, 51}, {false, 0.0f, 0.0f, 50},
  };
  for (auto &c : cases) {
    BarFixture f(c.vertical, c.vertical ? 15 : 300, c.vertical ? 300 : 15);
    f.bar.setCurrentRangeStart(50.0);
    f.bar.wheelMoved(c.dx, c.dy);
    EXPECT_DOUBLE_EQ(f.bar.getCurrentRangeStart(), c.start) << c.dx << " " << c.dy;
  }
}

TEST(ViewScrollBar, KeysStepPageAndJumpOnlyWhileShown) {
  // Arrow keys move by the single step of 1 and page keys by the range size of 10. End stops at
  // 100 - 10 = 90. Left and right work on this vertical bar as well.
  struct Case {
    int key;
    double from, to;
  } cases[] = {
      {juce::KeyPress::upKey, 50, 49},       {juce::KeyPress::leftKey, 50, 49},
      {juce::KeyPress::downKey, 50, 51},     {juce::KeyPress::rightKey, 50, 51},
      {juce::KeyPress::pageUpKey, 50, 40},   {juce::KeyPress::pageDownKey, 50, 60},
      {juce::KeyPress::homeKey, 50, 0},      {juce::KeyPress::endKey, 50, 90},
      {juce::KeyPress::pageDownKey, 90, 90},  // already at the bottom: handled, nothing told
  };
  for (auto &c : cases) {
    BarFixture f(true, 15, 300);
    f.bar.setCurrentRangeStart(c.from);
    // Moving to the starting position was itself told; dropping it leaves just what the key
    // causes.
    f.rec.starts.clear();
    EXPECT_TRUE(f.bar.keyPressed(juce::KeyPress(c.key))) << c.key;
    EXPECT_EQ(f.bar.getCurrentRangeStart(), c.to) << c.key;
    EXPECT_EQ(f.rec.starts.size(), c.from == c.to ? 0u : 1u) << c.key;
  }
  BarFixture f(true, 15, 300);
  // A key without a meaning here returns false, so it can go on to another handler.
  EXPECT_FALSE(f.bar.keyPressed(juce::KeyPress('a')));
  f.bar.setCurrentRange(0.0, 100.0);  // hides itself
  EXPECT_FALSE(f.bar.keyPressed(juce::KeyPress(juce::KeyPress::downKey)));
}

TEST(ViewScrollBar, HeldTrackClickPagesAtOnceThenRepeatsUntilTheThumbReachesTheMouse) {
  BarFixture f(true, 15, 300);  // no buttons: thumb area 0..300, thumb 0..30
  ASSERT_EQ(f.bar.getThumbSize(), 30);
  // Pressed and not released. The thumb has 270 pixels for 90 units, 3 a unit, so a page of 10
  // moves it by 30.
  f.bar.mouseDown(mouseAt(&f.bar, 7, 250));
  EXPECT_EQ(f.rec.starts, std::vector<double>{10.0});
  EXPECT_TRUE(f.bar.isTimerRunning());
  EXPECT_EQ(f.bar.getTimerInterval(), 400);
  // Each tick pages toward the mouse and re-arms after 40 ms.
  for (int tick = 0; tick < 10; ++tick) f.bar.timerCallback();
  EXPECT_EQ(f.bar.getTimerInterval(), 40);
  // The press and seven ticks reach 80, where the thumb covers 240 to 270 and so holds the mouse
  // at 250. The three ticks left over move nothing, though the timer keeps running until the
  // release.
  EXPECT_EQ(f.rec.starts, (std::vector<double>{10, 20, 30, 40, 50, 60, 70, 80}));
  EXPECT_LE(f.bar.getThumbStart(), 250);
  EXPECT_GE(f.bar.getThumbStart() + f.bar.getThumbSize(), 250);
  f.bar.mouseUp(mouseAt(&f.bar, 7, 250));
  EXPECT_FALSE(f.bar.isTimerRunning());
  f.bar.timerCallback();  // a late tick after the release moves nothing
  EXPECT_EQ(f.rec.starts.size(), 8u);
  // The late tick must not arm the timer again either.
  EXPECT_FALSE(f.bar.isTimerRunning());
}

TEST(ViewScrollBar, ThumbDragMovesTheRangeInProportion) {
  BarFixture f(false, 300, 15);  // thumb 30 of 300: 270 pixels for 90 units
  f.bar.mouseDown(mouseAt(&f.bar, 10, 7));
  // A press on the thumb starts a drag: it neither pages nor starts the repeat.
  EXPECT_TRUE(f.rec.starts.empty());
  EXPECT_FALSE(f.bar.isTimerRunning());
  // From 10 to 40 is 30 pixels, at 3 a unit 10 units. The drag to 1000 asks for 330 units and is
  // held at 90.
  f.bar.mouseDrag(dragAt(&f.bar, 40, 7, 10, 7));
  f.bar.mouseDrag(dragAt(&f.bar, 1000, 7, 10, 7));
  f.bar.mouseUp(mouseAt(&f.bar, 1000, 7));
  EXPECT_EQ(f.rec.starts, (std::vector<double>{10.0, 90.0}));
}

TEST(ViewScrollBar, ListenersAreSetLikeAndMayLeaveWhileTold) {
  // Removes itself from inside the call, so the bar's list changes while the bar is going through
  // it.
  struct Leaver : ViewScrollBarListener {
    void scrollBarMoved(ViewScrollBar *bar, double) override {
      ++calls;
      bar->removeListener(this);
    }
    int calls = 0;
  };
  BarFixture f(true, 15, 300);
  Leaver a, b;
  f.bar.addListener(&a);
  f.bar.addListener(&b);
  // A second entry for the recorder would show below as 3, 3, 6, 6.
  f.bar.addListener(&f.rec);  // not twice
  f.bar.moveScrollbarInSteps(3);
  // Both leavers are gone by now, so their counts stay at 1. They have also left the bar before
  // they are destroyed.
  f.bar.moveScrollbarInSteps(3);
  EXPECT_EQ(a.calls, 1);
  EXPECT_EQ(b.calls, 1);
  EXPECT_EQ(f.rec.starts, (std::vector<double>{3, 6}));
}

TEST(ViewScrollBar, ArrowButtonsStepTheirWayAndTurnWithTheBar) {
  BarFixture f(true, 15, 300, true);
  f.bar.setCurrentRangeStart(50.0);
  // Two steps down and one up from 50 give 51.
  f.bar.getDownButton()->clicked();
  f.bar.getDownButton()->clicked();
  f.bar.getUpButton()->clicked();
  EXPECT_EQ(f.bar.getCurrentRangeStart(), 51.0);
  // Turning the bar changes the buttons' directions: up becomes left and down becomes right.
  f.bar.setOrientation(false);
  EXPECT_EQ(f.bar.getUpButton()->direction, ViewScrollBarButton::left);
  EXPECT_EQ(f.bar.getDownButton()->direction, ViewScrollBarButton::right);
  // Hiding the buttons removes them from the bar, so the getters return null and an earlier
  // pointer must not be used again.
  f.bar.setButtonVisibility(false);
  EXPECT_EQ(f.bar.getUpButton(), nullptr);
  EXPECT_EQ(f.bar.getNumChildComponents(), 0);
}

TEST(ViewScrollBar, PaintsSlotThumbAndArrowsInTheirColours) {
  BarFixture f(true, 20, 200, true);
  f.view.setBackgroundColor(juce::Colours::yellow);
  f.bar.setColour(0x1000300, juce::Colours::blue);   // background
  f.bar.setColour(0x1000401, juce::Colours::white);  // thumb
  f.bar.setColour(0x1000400, juce::Colours::red);    // arrows
  // 45 is half of the 90 units the start can travel, so the thumb sits mid-track and leaves slot
  // visible before it.
  f.bar.setCurrentRangeStart(45.0);
  juce::Image img = paintedImage(f.bar);
  const int mid = f.bar.getThumbStart() + f.bar.getThumbSize() / 2;
  EXPECT_TRUE(pixelNear(img, 10, mid, juce::Colours::white, 20))
      << img.getPixelAt(10, mid).toDisplayString(true);
  // The thumb does not reach the bar's edge; column 0 shows the background colour beside it.
  EXPECT_TRUE(pixelNear(img, 0, mid, juce::Colours::blue, 20))
      << img.getPixelAt(0, mid).toDisplayString(true);
  // The corner of the up button lies outside its arrow and shows the view's background, not the
  // bar's.
  EXPECT_TRUE(pixelNear(img, 1, 5, juce::Colours::yellow)) << img.getPixelAt(1, 5).toDisplayString(true);
  EXPECT_TRUE(pixelNear(img, 10, 10, juce::Colours::red, 20)) << img.getPixelAt(10, 10).toDisplayString(true);
  // Outside the thumb the slot is a darkened thumb colour, not the thumb itself.
  const juce::Colour slot = img.getPixelAt(10, f.bar.getThumbAreaStart() + 5);
  // Brightness is the largest colour channel, so white and pure blue both have 1.0. The upper
  // bound rules out both the thumb and the background.
  EXPECT_LT(slot.getBrightness(), 0.95f);
  EXPECT_GT(slot.getBrightness(), 0.6f);
}
