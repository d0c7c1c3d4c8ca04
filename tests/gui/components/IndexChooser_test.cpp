// The buffer index chooser: tab layout and clicks in every placement, arrows and their repeat,
// colours, and what it draws.
#include "IndexChooser.h"

#include "IndexChooserListener.h"
#include "guimouse.h"
#include "guitest.h"

namespace {

// The chooser asks this listener for count, current index and orientation, so a test steers it by
// writing the fields and painting again. Reported numbers pile up in order, which shows a missing
// report as well as one too many.
struct FakeChooserListener : IndexChooserListener {
  void indexChanged(int number) override { changed.push_back(number); }
  int getNumIndexes() override { return count; }
  int getCurrentIndex() override { return current; }
  bool isVertical() override { return vertical; }
  void refresh() override { ++refreshes; }
  int count = 3, current = 0;
  bool vertical = false;
  int refreshes = 0;
  std::vector<int> changed;
};

// A chooser of the given size and placement with its listener, painted once.
struct ChooserFixture {
  // Orientation and count are in the listener before setListener and the first paint, because the
  // chooser reads them from there. After that paint, presses meet a chooser drawn at its final
  // size.
  ChooserFixture(bool vertical, EditorContainer::position_type position, int w, int h, int count = 3) {
    l.vertical = vertical;
    l.count = count;
    chooser.setSize(w, h);
    chooser.setPosition(position);
    chooser.setListener(&l);
    paintedImage(chooser);
  }
  // Labels count from 1: index 0 measures "1" and index 9 measures "10". The font follows the
  // chooser's size, so a width holds for the current size.
  int width(int index) const { return chooser.getFont().getStringWidth(juce::String(index + 1)); }
  // The release belongs to the press: on an arrow, mouseDown starts the repeat timer and mouseUp
  // stops it.
  void press(int x, int y) {
    chooser.mouseDown(mouseAt(&chooser, x, y));
    chooser.mouseUp(mouseAt(&chooser, x, y));
  }
  // Declared before the chooser, so it is built first and destroyed last, while the chooser keeps
  // a bare pointer to it.
  FakeChooserListener l;
  IndexChooser chooser{nullptr};
};

}  // namespace

TEST(IndexChooser, ClicksHitTheTabsAsDrawnInEveryPlacement) {
  using P = EditorContainer::position_type;
  // alongX picks the coordinate that runs along the strip; reversed puts the first tab at its far
  // end. In the table, horizontal choosers at top or bottom and vertical ones at left or right run
  // along x, and the vertical ones among them are reversed.
  struct Case {
    bool vertical;
    P position;
    int w, h;
    bool alongX, reversed;
  } cases[] = {
      {false, EditorContainer::top, 200, 12, true, false},
      {false, EditorContainer::bottom, 200, 12, true, false},
      {false, EditorContainer::left, 12, 200, false, false},
      {false, EditorContainer::right, 12, 200, false, false},
      {true, EditorContainer::top, 12, 200, false, false},
      {true, EditorContainer::bottom, 12, 200, false, false},
      {true, EditorContainer::left, 200, 12, true, true},
      {true, EditorContainer::right, 200, 12, true, true},
  };
  for (auto &c : cases) {
    ChooserFixture f(c.vertical, c.position, c.w, c.h);
    // The positions computed below start at the margin. Arrows would push the tabs inwards and
    // make them wrong.
    ASSERT_FALSE(f.chooser.hasArrows());
    const int len = c.alongX ? c.w : c.h;
    auto point = [&](int along) {
      return c.alongX ? juce::Point<int>(along, 5) : juce::Point<int>(5, along);
    };
    std::vector<int> expected;
    // Two cursors walk inwards from the 2 pixel margins, s from the near end and e from the far
    // end. A case uses one of them, by its reversed flag.
    int s = 2, e = len - 2;
    for (int i = 0; i < 3; ++i) {
      const int w = f.width(i);
      // A tab is its label plus 4 pixels, and the next begins 2 pixels further. With a label 5
      // wide the first tab spans 2 to 11, the gap press lands on 12 and the next tab starts at 13.
      // Reversed over 200 pixels, it spans 189 to 198 and the gap press lands on 188.
      const int from = c.reversed ? e - w - 4 : s, to = c.reversed ? e : s + w + 4;
      auto mid = point((from + to) / 2);
      f.press(mid.x, mid.y);
      expected.push_back(i + 1);
      // One pixel beyond the tab's far side is the gap before the next: nothing.
      auto gap = point(c.reversed ? from - 1 : to + 1);
      f.press(gap.x, gap.y);
      s += w + 6;
      e -= w + 6;
    }
    // Pixel 0, or 199 when reversed, lies in the margin outside the first tab.
    auto margin = point(c.reversed ? len - 1 : 0);
    f.press(margin.x, margin.y);
    // One comparison covers hits and misses: a missed tab shortens the list, and a hit in a gap or
    // margin lengthens it.
    EXPECT_EQ(f.l.changed, expected) << c.vertical << " " << c.position;
  }
}

TEST(IndexChooser, PressesOnEmptyOrListenerlessChoosersCallNothing) {
  // With tabs present, (4, 5) would be inside the first one, as the second chooser below shows.
  // Here the count of 0 alone keeps the press silent.
  ChooserFixture none(false, EditorContainer::top, 200, 12, 0);
  none.press(4, 5);
  EXPECT_TRUE(none.l.changed.empty());

  ChooserFixture current(false, EditorContainer::top, 200, 12);
  current.press(4, 5);  // the tab already current still reports
  current.press(4, 5);
  EXPECT_EQ(current.l.changed, (std::vector<int>{1, 1}));

  IndexChooser bare(nullptr);
  bare.setSize(200, 12);
  paintedImage(bare);
  EXPECT_FALSE(bare.getCachedImage().isValid());  // nothing drawn
  // There is no listener to report to; the press has to return without calling one.
  bare.mouseDown(mouseAt(&bare, 4, 5));
  bare.setListener(nullptr);  // now background and separator only
  juce::Image img = paintedImage(bare);
  EXPECT_TRUE(pixelNear(img, 4, 5, juce::Colours::lightgrey, 2));
  EXPECT_TRUE(pixelNear(img, 4, 11, bare.getLineColor(), 2));
}

TEST(IndexChooser, ListenersCountPrevailsAndFontFollowsSize) {
  ChooserFixture f(false, EditorContainer::top, 200, 12);
  // A range set by hand does not override the listener's 3, and without a listener it still leaves
  // no indexes.
  f.chooser.setRange(0, 5);
  EXPECT_EQ(f.chooser.getNumIndexes(), 3);
  IndexChooser bare(nullptr);
  bare.setRange(0, 5);
  EXPECT_EQ(bare.getNumIndexes(), 0);
  // The font is the size less 4, as long as that is above 0: 5 gives 1. At 4 and below the result
  // would be 0 or negative, and the height is 4 instead.
  struct Case {
    int size;
    float fontHeight;
  } cases[] = {{12, 8.0f}, {5, 1.0f}, {4, 4.0f}, {0, 4.0f}, {20, 16.0f}};
  for (auto &c : cases) {
    bare.setSize(c.size);
    EXPECT_EQ(bare.getFont().getHeight(), c.fontHeight) << c.size;
  }
}

TEST(IndexChooser, ArrowsScrollAtOnceThenRepeatEverFaster) {
  ChooserFixture f(false, EditorContainer::top, 120, 12, 40);
  ASSERT_TRUE(f.chooser.hasArrows());
  // The strip is not reversed, so its end arrow increments and its start arrow decrements.
  auto inc = f.chooser.getEndArrowArea().getCentre(), dec = f.chooser.getStartArrowArea().getCentre();
  f.chooser.mouseDown(mouseAt(&f.chooser, inc.x, inc.y));
  EXPECT_EQ(f.chooser.getFirstVisibleIndex(), 1);
  // The press has already scrolled by one; the repeat waits 500 ms before its first tick.
  EXPECT_EQ(f.chooser.getArrowButtonTimer()->getTimerInterval(), 500);
  std::vector<int> intervals;
  // Ticks are called by hand, so no real time passes. The interval is 145 after the first and
  // drops by 5 a tick: tick 19 gives 145 - 95 = 50, and tick 21 would give 40 but stays at 50.
  for (int tick = 0; tick < 22; ++tick) {
    f.chooser.arrowButtonTimerCallback();
    intervals.push_back(f.chooser.getArrowButtonTimer()->getTimerInterval());
  }
  EXPECT_EQ(intervals[0], 145);
  EXPECT_EQ(intervals[1], 140);
  EXPECT_EQ(intervals[19], 50);
  EXPECT_EQ(intervals[21], 50);
  // The ticks refresh the listener, while the press itself does not. It does count for the
  // position: 1 + 22 = 23.
  EXPECT_EQ(f.l.refreshes, 22);
  EXPECT_EQ(f.chooser.getFirstVisibleIndex(), 23);
  f.chooser.mouseUp(mouseAt(&f.chooser, inc.x, inc.y));
  EXPECT_FALSE(f.chooser.getArrowButtonTimer()->isTimerRunning());
  EXPECT_TRUE(f.l.changed.empty());

  // Forward scrolling stops once the last tab is the first that does not fit.
  for (int press = 0; press < 60; ++press) {
    f.chooser.mouseDown(mouseAt(&f.chooser, inc.x, inc.y));
    f.chooser.mouseUp(mouseAt(&f.chooser, inc.x, inc.y));
  }
  EXPECT_GE(f.chooser.getLastVisibleIndex(), 39);
  const int end = f.chooser.getFirstVisibleIndex();
  f.press(inc.x, inc.y);
  EXPECT_EQ(f.chooser.getFirstVisibleIndex(), end);
  // The press steps back once and the tick once more, hence end - 2.
  f.chooser.mouseDown(mouseAt(&f.chooser, dec.x, dec.y));
  f.chooser.arrowButtonTimerCallback();
  f.chooser.mouseUp(mouseAt(&f.chooser, dec.x, dec.y));
  EXPECT_EQ(f.chooser.getFirstVisibleIndex(), end - 2);
}

TEST(IndexChooser, ReversedStripsDecrementFromTheirFarEnd) {
  ChooserFixture f(true, EditorContainer::left, 120, 12, 40);
  ASSERT_TRUE(f.chooser.hasArrows());
  auto start = f.chooser.getStartArrowArea().getCentre();
  f.press(start.x, start.y);  // the start arrow increments here
  EXPECT_EQ(f.chooser.getFirstVisibleIndex(), 1);
  // The start arrow takes the width of "+" plus 6 from the right end. If "+" is 5 wide, a is 11,
  // the first tab ends at 107 and the press goes to 106.
  const int a = f.chooser.getFont().getStringWidth("+") + 6;
  const int e = 120 - 2 - a;  // first tab's right edge
  f.press(e - 1, 5);
  EXPECT_EQ(f.l.changed, std::vector<int>{2});  // the first visible tab is index 1
}

TEST(IndexChooser, PaintScrollsTheListenersCurrentIndexIntoView) {
  ChooserFixture f(false, EditorContainer::top, 120, 12, 40);
  // Nothing tells the chooser about the new index; the next paint asks the listener and scrolls.
  f.l.current = 30;
  paintedImage(f.chooser);
  EXPECT_GT(f.chooser.getFirstVisibleIndex(), 0);
  EXPECT_LE(f.chooser.getFirstVisibleIndex(), 30);
  EXPECT_GE(f.chooser.getLastVisibleIndex(), 30);
  f.l.current = 2;
  paintedImage(f.chooser);
  // Scrolling back puts the current tab first, so its place is exact. Scrolling forward only
  // brings it into view, so the checks above give bounds.
  EXPECT_EQ(f.chooser.getFirstVisibleIndex(), 2);
  f.l.current = 99;  // a current index past the tabs cannot scroll forever
  paintedImage(f.chooser);
  EXPECT_LT(f.chooser.getFirstVisibleIndex(), 40);
  EXPECT_GE(f.chooser.getLastVisibleIndex(), 39);
}

TEST(IndexChooser, BackgroundDerivesTheCurrentTabAndLineColours) {
  // The two directions are chosen separately: light grey gets a lighter tab but a darker line. The
  // tab shifts by 0.6 either way, the line by 0.3 when darker and 0.6 when brighter.
  struct Case {
    juce::Colour background;
    bool selectedDarker, lineDarker;
  } cases[] = {
      {juce::Colours::white, true, true},
      {juce::Colours::lightgrey, false, true},
      {juce::Colours::black, false, false},
      {juce::Colour::fromHSV(0.3f, 0.9f, 0.95f, 1.0f), true, true},   // bright green: darker
      {juce::Colour::fromHSV(0.7f, 0.9f, 0.95f, 1.0f), false, true},  // saturated blue: lighter
  };
  for (auto &c : cases) {
    IndexChooser chooser(nullptr);
    chooser.setIndexChooserBackgroundColor(c.background);
    EXPECT_EQ(chooser.getSelectedTabColor(),
              c.selectedDarker ? c.background.darker(0.6f) : c.background.brighter(0.6f))
        << c.background.toDisplayString(true);
    EXPECT_EQ(chooser.getLineColor(), c.lineDarker ? c.background.darker(0.3f) : c.background.brighter(0.6f))
        << c.background.toDisplayString(true);
  }
}

TEST(IndexChooser, DrawsTheCurrentTabFilledAndKeepsItsImageWithoutSize) {
  ChooserFixture f(false, EditorContainer::top, 200, 12);
  f.chooser.setIndexChooserBackgroundColor(juce::Colours::blue);
  f.l.current = 1;
  juce::Image img = paintedImage(f.chooser);
  // Drawing starts one pixel before the area that takes clicks: with a first label 5 wide the side
  // is at 12, while clicks count from 13.
  const int tab1 = 1 + f.width(0) + 6;  // drawn start of the second tab
  EXPECT_TRUE(pixelNear(img, tab1 + 1, 2, f.chooser.getSelectedTabColor(), 2));
  EXPECT_TRUE(pixelNear(img, tab1, 5, juce::Colours::black, 2));  // its side
  // Pixel 190 lies past the three tabs, so it shows plain background above the separator in the
  // last row.
  EXPECT_TRUE(pixelNear(img, 190, 5, juce::Colours::blue, 2));
  EXPECT_TRUE(pixelNear(img, 190, 11, f.chooser.getLineColor(), 2));  // separator facing the views
  const juce::Image kept = f.chooser.getCachedImage();
  f.chooser.setSize(0, 12);
  // A new colour asks for a redraw, but a JUCE image needs a width above 0. The old image has to
  // stay.
  f.chooser.setIndexChooserForegroundColor(juce::Colours::red);
  EXPECT_EQ(f.chooser.getCachedImage().getWidth(), kept.getWidth());
}
