// The editor container's region and cursor: region drags with and without shift and what they
// report, shift-clicks, which view draws the region and where, the cursor's settings, its hit test
// and the band painted over the views.
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "EditorContainer.h"
#include "guitest.h"

using EC = EditorContainer;

namespace {

// A 500 x 300 container with views of length 1000 mapping through it, white.
struct RegionFixture : ContainerFixture {
  // 1000 domain units across 500 pixels make two units per pixel, which is the scale behind the
  // pixel numbers in the tests below.
  explicit RegionFixture(int n = 1, EC::layout_type layout = EC::superposed)
      : ContainerFixture(500, 300, layout) {
    views = addViews(ec, n, 1000.0f);
    for (auto *v : views) {
      // The views map through the container, so its layout decides where a domain value lands in
      // them.
      v->mapper = &ec;
      // With plain white behind them, any pixel that isn't white must come from a region or a
      // cursor.
      v->background = juce::Colours::white;
    }
    // Drops what the set-up reported, so tests can compare the whole message list.
    l.messages.clear();
  }
  juce::Image paint() {
    juce::Image image(juce::Image::ARGB, 500, 300, true);
    juce::Graphics g(image);
    // Paints the container with its children, so the cursor is seen together with the views, tabs
    // and scrollbar it may cover.
    ec.paintEntireComponent(g, false);
    return image;
  }
  std::vector<FakeView *> views;
};

}  // namespace

TEST(EditorContainerRegion, DragsReportTheRegionAtEveryStep) {
  // `drags` holds the successive mouse positions, and `reports` the complete expected output. The
  // two can differ in length: clearing an old region on the mouse-down adds "region 0 0", and a
  // NaN step adds nothing.
  struct Case {
    const char *name;
    float start, end;  // the region before the mouse-down
    // Without shift the mouse-down starts a new region at `down`. With shift it takes hold of the
    // nearer edge: with 100 to 200, a press at 190 moves the end and one at 120 the start.
    bool shift;
    float down;
    std::vector<float> drags;
    std::vector<std::string> reports;
  } cases[] = {
      {"the anchor stays one edge, the mouse the other",
       0,
       0,
       false,
       100,
       {150, 200, 180, 100, 60, 20, 40},
       {"region 100 150", "region 100 200", "region 100 180", "region 100 100", "region 60 100",
        "region 20 100", "region 40 100"}},
      {"a drag on an existing region clears it first",
       300,
       400,
       false,
       100,
       {150},
       {"region 0 0", "region 100 150"}},
      {"a start growing backward stops at 0", 0, 0, false, 50, {-30, -60}, {"region 0 50", "region 0 50"}},
      {"shift near the end drags the end",
       100,
       200,
       true,
       190,
       {195, 210},
       {"region 100 195", "region 100 210"}},
      {"shift near the start drags the start",
       100,
       200,
       true,
       120,
       {110, 90},
       {"region 110 200", "region 90 200"}},
      {"shift past the other edge swaps the edges",
       100,
       200,
       true,
       120,
       {150, 250},
       {"region 150 200", "region 200 250"}},
      {"shift on an empty region starts one", 0, 0, true, 70, {90}, {"region 70 90"}},
      // A fast drag that crosses the anchor in one step skips the hand-over between the edges.
      {"a jump back across the anchor while growing reverses the region",
       0,
       0,
       false,
       100,
       {200, 50, 40},
       {"region 100 200", "region 100 50", "region 100 40"}},
      {"a jump back across the anchor while shrinking leaves the end behind",
       0,
       0,
       false,
       100,
       {200, 180, 60},
       {"region 100 200", "region 100 180", "region 60 180"}},
      {"a jump forward across the anchor while growing backward",
       0,
       0,
       false,
       100,
       {60, 150},
       {"region 60 100", "region 100 100"}},
      {"steps that are not finite are dropped",
       0,
       0,
       false,
       100,
       {std::numeric_limits<float>::quiet_NaN(), 150},
       {"region 100 150"}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    RegionFixture f;
    // Setting the bounds directly reports nothing, so the region can be prepared without
    // disturbing the expected messages.
    f.ec.setRegionSelectionBounds(c.start, c.end);
    f.ec.startRegionSelection(c.down, c.shift);
    // Each step passes the original mouse-down again, while the container remembers which edge is
    // moving. That is why the order and size of the steps matter: 200, 180, 60 ends as 60 180, not
    // as 60 100.
    for (float to : c.drags) f.ec.setRegionSelection(c.down, to);
    EXPECT_EQ(f.l.messages, c.reports);
    // Each report carries three items: the word "region" and the two bounds.
    for (int n : f.l.counts) EXPECT_EQ(n, 3);
  }
}

TEST(EditorContainerRegion, AFastDragBackAcrossTheAnchorLeavesNoRegion) {
  RegionFixture f;
  f.ec.startRegionSelection(100, false);
  f.ec.setRegionSelection(100, 200);
  // Going from 200 to 50 in one step jumps over the anchor at 100, so the start stays at 100 with
  // the end at 50. A start beyond the end counts as no region.
  f.ec.setRegionSelection(100, 50);
  EXPECT_FALSE(f.ec.isRegionSelected());
  f.ec.endSelectionRegion();
  // Ending the drag sends no corrected region; the last message is still the reversed one from the
  // step before.
  EXPECT_EQ(f.l.messages.back(), "region 100 50");
}

TEST(EditorContainerRegion, ShiftClicksMoveTheNearerEdgeWithoutReporting) {
  // A click exactly halfway, 150 in 100 to 200, moves the end. Clicks outside extend the region:
  // 250 moves the end, 50 the start. On an empty region both edges go to the click.
  struct Case {
    float start, end, click;
    float newStart, newEnd;
    // 2 where the click moved the end, 0 where it moved the start or began a new region.
    int state;
  } cases[] = {
      {100, 200, 190, 100, 190, 2}, {100, 200, 120, 120, 200, 0}, {100, 200, 150, 100, 150, 2},
      {100, 200, 250, 100, 250, 2}, {100, 200, 50, 50, 200, 0},   {0, 0, 70, 70, 70, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.click);
    RegionFixture f;
    f.ec.setRegionSelectionBounds(c.start, c.end);
    f.ec.startRegionSelection(c.click, true);
    float s = 0, e = 0;
    f.ec.getRegionSelectionBounds(&s, &e);
    EXPECT_EQ(s, c.newStart);
    EXPECT_EQ(e, c.newEnd);
    EXPECT_EQ(f.ec.regionState, c.state);
    // The click alone stays silent; reports come with the drag steps that follow it.
    EXPECT_TRUE(f.l.messages.empty());
  }
}

TEST(EditorContainerRegion, HidingEmptiesAndReportsTheRegion) {
  RegionFixture f;
  f.ec.setRegionSelectionBounds(1, 2);
  EXPECT_TRUE(f.ec.isRegionSelected());
  EXPECT_TRUE(f.l.messages.empty());
  // Turning visibility on neither changes the region nor reports it.
  f.ec.setRegionSelectionVisible(1);
  EXPECT_TRUE(f.ec.isRegionSelected());
  EXPECT_TRUE(f.l.messages.empty());
  // Hiding doesn't just stop the drawing: the bounds are lost and the listener is told 0 0.
  f.ec.setRegionSelectionVisible(0);
  EXPECT_FALSE(f.ec.isRegionSelected());
  EXPECT_EQ(f.l.messages, std::vector<std::string>{"region 0 0"});
  // Neither equal bounds nor a start beyond the end make a selection.
  for (auto [a, b] : {std::pair{1.0f, 1.0f}, std::pair{2.0f, 1.0f}}) {
    f.ec.setRegionSelectionBounds(a, b);
    EXPECT_FALSE(f.ec.isRegionSelected()) << a << " " << b;
  }
}

TEST(EditorContainerRegion, OnlyTheSelectedTabsViewDrawsTheRegion) {
  RegionFixture superposed(2);
  superposed.ec.setRegionSelectionBounds(250, 500);
  // View 0 is the foremost tab after set-up. Juxtaposed views are all on show, so there each one
  // draws the region.
  EXPECT_TRUE(superposed.ec.doRegionSelection(superposed.views[0]));
  EXPECT_FALSE(superposed.ec.doRegionSelection(superposed.views[1]));
  RegionFixture juxtaposed(2, EC::juxtaposed);
  juxtaposed.ec.setRegionSelectionBounds(250, 500);
  EXPECT_TRUE(juxtaposed.ec.doRegionSelection(juxtaposed.views[0]));
  EXPECT_TRUE(juxtaposed.ec.doRegionSelection(juxtaposed.views[1]));
  // An empty region is drawn nowhere, not even in a view that drew it a moment ago.
  juxtaposed.ec.setRegionSelectionBounds(0, 0);
  EXPECT_FALSE(juxtaposed.ec.doRegionSelection(juxtaposed.views[0]));
}

TEST(EditorContainerRegion, TheRegionBandCoversItsDomainInTheView) {
  RegionFixture f;
  f.ec.setRegionSelectionBounds(250, 500);  // pixels 125 to 250 of the 500-pixel view
  juce::Image image(juce::Image::ARGB, f.views[0]->getWidth(), f.views[0]->getHeight(), true);
  juce::Graphics g(image);
  // Only the view is painted, so the pixels below are the view's own, without the tab bar's
  // offset.
  f.views[0]->paintEntireComponent(g, false);
  // The band's exact colour isn't fixed here, only that it differs from the background. The band
  // is half-open: 125 to 249 are tinted, 124 and 250 are not.
  EXPECT_NE(image.getPixelAt(125, 50), juce::Colours::white);
  EXPECT_NE(image.getPixelAt(249, 50), juce::Colours::white);
  EXPECT_EQ(image.getPixelAt(124, 50), juce::Colours::white);
  EXPECT_EQ(image.getPixelAt(250, 50), juce::Colours::white);
}

TEST(EditorContainerRegion, CursorSettings) {
  RegionFixture f;
  // Sizes below 1 are raised to 1, so the cursor can't be made to vanish through its size.
  for (auto [given, size] : {std::pair{0, 1}, std::pair{-3, 1}, std::pair{5, 5}}) {
    f.ec.setCursorSize(given);
    EXPECT_EQ(f.ec.cursorSize, size) << given;
  }
  f.ec.moveCursor(0);
  EXPECT_TRUE(f.ec.cursorVisible) << "the domain start is a place";
  // The argument isn't read as plain true or false: 2 hides the cursor where 1 shows it.
  f.ec.setCursorVisible(2);
  EXPECT_FALSE(f.ec.cursorVisible);
  f.ec.setCursorVisible(1);
  EXPECT_TRUE(f.ec.cursorVisible);
  // The cursor was shown just before, so it is the negative position itself that hides it. The
  // position is stored as given.
  f.ec.moveCursor(-1);
  EXPECT_FALSE(f.ec.cursorVisible);
  EXPECT_EQ(f.ec.cursorPosition, -1.0f);
}

TEST(EditorContainerRegion, TheCursorBandIsCursorSizePlusOneAcrossTheView) {
  // The band that takes a press is one pixel wider than the painted one: 252 still hits, while the
  // cursor is painted on 249 to 251 only.
  struct Case {
    const char *name;
    EC::orientation_type orientation;
    bool rangeRuler;
    int x, y;  // in the view
    bool on;
  } cases[] = {
      // Horizontal: the cursor at 500 of 1000 lies on pixel 250; the band runs 249 to 252 and from
      // the view's top (20, below the tabs) to the scrollbar (290).
      {"band start", EC::horizontal, false, 249, 100, true},
      {"band end", EC::horizontal, false, 252, 100, true},
      {"past the band", EC::horizontal, false, 253, 100, false},
      {"before the band", EC::horizontal, false, 248, 100, false},
      {"above the view", EC::horizontal, false, 250, 19, false},
      {"the view's top", EC::horizontal, false, 250, 20, true},
      {"over the scrollbar", EC::horizontal, false, 250, 290, false},
      {"a range ruler shifts the view's x", EC::horizontal, true, 266 - 35, 100, true},
      // Vertical: 300 pixels for 1000, the cursor on pixel 150; the band from the scrollbar (10).
      {"vertical band", EC::vertical, false, 10, 150, true},
      {"vertical band end", EC::vertical, false, 10, 152, true},
      {"vertical past the band", EC::vertical, false, 10, 153, false},
      {"vertical over the scrollbar", EC::vertical, false, 9, 150, false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    RegionFixture f;
    f.ec.setOrientation(c.orientation);
    f.ec.setRangeRulerVisible(c.rangeRuler);
    // The position is given in domain units, so the same 500 lands on pixel 250 of 500
    // horizontally and on 150 of 300 vertically.
    f.ec.moveCursor(500);
    EXPECT_EQ(f.ec.isMouseOnCursor(c.x, c.y, f.views[0]), c.on);
  }
}

// Only a cursor that is drawn takes a press: a hidden or never placed one leaves the press to the
// view under it, at the domain's start as anywhere.
TEST(EditorContainerRegion, OnlyADrawnCursorTakesAPress) {
  // A cursor at -1 would map to about pixel 0, as -1 x 500 / 1000 = -0.5, so the cases for an
  // unplaced cursor press on the first three pixels, where its band would lie.
  struct Case {
    const char *name;
    float position;  // the cursor at 500 of 1000 lies on pixel 250
    int visible;
    int x;
    bool on;
  } cases[] = {
      {"shown", 500, 1, 250, true},
      {"hidden", 500, 0, 250, false},
      {"never placed, domain start", -1, 1, 0, false},
      {"never placed, third pixel", -1, 1, 2, false},
      {"never placed and hidden", -1, 0, 1, false},
      {"at the domain start", 0, 1, 1, true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    RegionFixture f;
    f.ec.moveCursor(c.position);
    // This has to follow moveCursor, which sets the visibility itself and would undo the case's
    // choice.
    f.ec.setCursorVisible(c.visible);
    EXPECT_EQ(f.ec.isMouseOnCursor(c.x, 100, f.views[0]), c.on);
  }
}

TEST(EditorContainerRegion, TheCursorIsPaintedOverTheViewsInItsColours) {
  RegionFixture f;
  // The view lies at (0, 20, 500, 240): below the tabs, above the scrollbar and toolbar.
  f.ec.moveCursor(500);
  const juce::Colour red = juce::Colours::red;
  juce::Image image = f.paint();
  // The cursor is three pixels wide: the outer two in one colour, the middle one in another.
  EXPECT_EQ(image.getPixelAt(249, 100), red);
  EXPECT_EQ(image.getPixelAt(251, 100), red);
  EXPECT_EQ(image.getPixelAt(250, 100), f.ec.cursorColourDark);
  EXPECT_EQ(image.getPixelAt(248, 100), juce::Colours::white);
  EXPECT_EQ(image.getPixelAt(252, 100), juce::Colours::white);
  // The view covers rows 20 to 259, so these are the first and last rows the cursor may paint; the
  // neighbours 19 and 260 belong to the tab bar and the scrollbar.
  EXPECT_EQ(image.getPixelAt(249, 20), red);
  EXPECT_EQ(image.getPixelAt(249, 259), red);
  EXPECT_NE(image.getPixelAt(249, 19), red) << "the tab bar stays";
  EXPECT_NE(image.getPixelAt(249, 260), red) << "the scrollbar stays";

  // Selecting changes both colours: the edges turn from red to the light colour, and the middle
  // from the dark colour to red.
  f.ec.setCursorSelected(true);
  image = f.paint();
  EXPECT_EQ(image.getPixelAt(249, 100), f.ec.cursorColourLight);
  EXPECT_EQ(image.getPixelAt(250, 100), red);

  struct Hidden {
    const char *name;
    std::function<void(EC &)> act;
  } hidden[] = {
      {"not visible", [](EC &ec) { ec.setCursorVisible(0); }},
      {"removed", [](EC &ec) { ec.moveCursor(-1); }},
      {"past the views", [](EC &ec) { ec.moveCursor(1200); }},
  };
  for (const auto &h : hidden) {
    SCOPED_TRACE(h.name);
    RegionFixture g;
    // The cursor is first placed in plain view, so each case has to take away a cursor that would
    // otherwise be painted.
    g.ec.moveCursor(500);
    h.act(g.ec);
    const juce::Image plain = g.paint();
    // Position 1200 maps to pixel 600 of 500; column 499 is checked so that a cursor held back at
    // the right edge would be noticed.
    for (int x : {249, 250, 251, 499}) EXPECT_EQ(plain.getPixelAt(x, 100), juce::Colours::white) << x;
  }
}
