// The split bar, headless: drags reported from the drag start, the cursor through the listener,
// and its picture in both colour modes.
#include "EditorResizerBar.h"

#include <climits>

#include "EditorResizerListener.h"
#include "guitest.h"

namespace {

// Answers the bar's x or y as its position and records every call as text.
class RecordingResizerListener : public EditorResizerListener {
 public:
  // The answer comes from the bar's own bounds, so a bar at (40, 60) gets 40 when vertical is set
  // and 60 when it is not. The "get" entries show when and how often the bar asks.
  int getBarCurrentPosition(EditorResizerBar *bar) override {
    calls.push_back("get");
    return vertical ? bar->getX() : bar->getY();
  }
  // Only records the position and leaves the bar where it is, so the bounds stay the same through
  // a whole drag.
  void setBarPosition(EditorResizerBar *, int position) override {
    calls.push_back("set " + std::to_string(position));
  }
  void endResizing(EditorResizerBar *) override { calls.push_back("end"); }
  void cursorChanged(juce::MouseCursor::StandardCursorType cursor) override {
    calls.push_back(cursor == juce::MouseCursor::LeftRightResizeCursor ? "cursor left-right"
                    : cursor == juce::MouseCursor::UpDownResizeCursor  ? "cursor up-down"
                    : cursor == juce::MouseCursor::NormalCursor        ? "cursor normal"
                                                                       : "cursor other");
  }
  // Has to agree with the orientation given to the bar, because it picks the coordinate that
  // getBarCurrentPosition answers.
  bool vertical = false;
  std::vector<std::string> calls;
};

}  // namespace

// Each "set" is the position read at mouse-down plus the distance from the press at (1, 1).
// Vertical, from x 40: 9 - 1 = 8 gives 48, -11 - 1 = -12 gives 28, 16 - 1 = 15 gives 55.
// Horizontal, from y 60: 13, -7 and 20 give 73, 53 and 80. The single "get" in each list shows
// that the start is asked for once per drag.
TEST(EditorResizerBar, DragsGoToTheListenerAsPositionsFromTheDragStart) {
  struct Case {
    const char *name;
    bool vertical;
    std::vector<std::string> expect;
  } cases[] = {
      {"vertical bar moves along x",
       true,
       {"cursor left-right", "get", "set 48", "set 28", "set 55", "end", "cursor normal"}},
      {"horizontal bar moves along y",
       false,
       {"cursor up-down", "get", "set 73", "set 53", "set 80", "end", "cursor normal"}},
  };
  for (auto &c : cases) {
    SCOPED_TRACE(c.name);
    RecordingResizerListener l;
    l.vertical = c.vertical;
    juce::Component before, after;
    EditorResizerBar bar(&l, &before, &after, c.vertical);
    bar.setBounds(40, 60, 4, 4);
    EXPECT_EQ(bar.getFirst(), &before);
    EXPECT_EQ(bar.getSecond(), &after);
    bar.mouseEnter(mouseEventOn(bar, 1, 1, 1, 1));
    EXPECT_TRUE(bar.isHovered());
    bar.mouseDown(mouseEventOn(bar, 1, 1, 1, 1));
    // Event positions stay in the bar's coordinates while the bar moves: only the distance counts.
    const float steps[][2] = {{9, 14}, {-11, -6}, {16, 21}};
    for (auto &s : steps)
      bar.mouseDrag(mouseEventOn(bar, c.vertical ? s[0] : 1, c.vertical ? 1 : s[1], 1, 1));
    // The release adds "end" and no further "set", even though it carries a position of its own.
    bar.mouseUp(mouseEventOn(bar, 16, 21, 1, 1));
    bar.mouseExit(mouseEventOn(bar, 30, 30, 1, 1));
    EXPECT_FALSE(bar.isHovered());
    EXPECT_EQ(l.calls, c.expect);
    // The bar's own cursor keeps the resize shape after the exit; the normal cursor is only
    // announced to the listener.
    EXPECT_EQ(bar.getMouseCursor(), juce::MouseCursor(c.vertical ? juce::MouseCursor::LeftRightResizeCursor
                                                                 : juce::MouseCursor::UpDownResizeCursor));
  }
}

TEST(EditorResizerBar, OrientationSetsTheCursor) {
  EditorResizerBar bar(nullptr, nullptr, nullptr, false);
  bar.setOrientation(true);
  EXPECT_EQ(bar.getMouseCursor(), juce::MouseCursor(juce::MouseCursor::LeftRightResizeCursor));
  // Without a listener the bar still takes events.
  bar.mouseDown(mouseEventOn(bar, 0, 0, 0, 0));
  bar.mouseDrag(mouseEventOn(bar, 5, 0, 0, 0));
  bar.mouseUp(mouseEventOn(bar, 5, 0, 0, 0));
}

// With shades on, the given colour is drawn only under the mouse and with its own alpha, here
// 0x19. With shades off the bar is filled in both states: at half alpha (0xff becomes about 0x80)
// away from the mouse and opaque under it.
TEST(EditorResizerBar, PictureShowsEdgesAndTheFillOfItsMode) {
  struct Case {
    const char *name;
    bool shades, hovered;
    juce::Colour colour;
    uint8_t expectMiddleAlpha;
  } cases[] = {
      {"shades away from the mouse: edges only", true, false, juce::Colour(0x190000ffu), 0},
      {"shades under the mouse: the faint blue fill", true, true, juce::Colour(0x190000ffu), 0x19},
      {"own colour away from the mouse: half transparent", false, false, juce::Colours::red, 0x80},
      {"own colour under the mouse: opaque", false, true, juce::Colours::red, 0xff},
  };
  for (auto &c : cases) {
    SCOPED_TRACE(c.name);
    EditorResizerBar bar(nullptr, nullptr, nullptr, false);
    bar.setBounds(0, 0, 40, 6);
    bar.setColor(c.shades, c.colour);
    if (c.hovered) bar.mouseEnter(mouseEventOn(bar, 1, 1, 1, 1));
    const juce::Image image = paintedImage(bar);
    // The bar is 6 pixels high, so row 3 lies inside it and shows the fill alone, while rows 0 and
    // 5 are the edges, drawn in every mode. The tolerance of 1 absorbs rounding of the halved
    // alpha.
    EXPECT_NEAR(image.getPixelAt(20, 3).getAlpha(), c.expectMiddleAlpha, 1);
    EXPECT_GT(image.getPixelAt(20, 0).getAlpha(), 0) << "top edge";
    EXPECT_GT(image.getPixelAt(20, 5).getAlpha(), 0) << "bottom edge";
  }
}

// Both views start 179 high, 358 together, and the drag only shares that sum out anew: 179 + 40 =
// 219 leaves 139, and a drag past either limit stops at 10 and 348.
TEST(EditorResizerBar, DraggedInAContainerItKeepsTenPixelsForEachViewAndReportsTheSplit) {
  struct Case {
    const char *name;
    float dragBy;
    int expectFirst, expectSecond;
  } cases[] = {
      {"down by 40", 40, 219, 139},
      {"far down: the lower view keeps 10", 400, 348, 10},
      {"far up: the upper view keeps 10", -400, 10, 348},
  };
  for (auto &c : cases) {
    SCOPED_TRACE(c.name);
    ContainerFixture f(300, 400, EditorContainer::juxtaposed);
    auto views = addViews(f.ec, 2);
    auto *bar = f.ec.splitBars.at(0).get();
    ASSERT_EQ(views[0]->getHeight(), 179);
    bar->mouseDown(mouseEventOn(*bar, 5, 1, 5, 1));
    // A halfway step comes first to show that distances count from the press and do not add up: 20
    // and then 40 must end at 219, not at 239.
    bar->mouseDrag(mouseEventOn(*bar, 5, 1 + c.dragBy / 2, 5, 1));
    bar->mouseDrag(mouseEventOn(*bar, 5, 1 + c.dragBy, 5, 1));
    bar->mouseUp(mouseEventOn(*bar, 5, 1 + c.dragBy, 5, 1));
    EXPECT_EQ(views[0]->getHeight(), c.expectFirst);
    EXPECT_EQ(views[1]->getHeight(), c.expectSecond);
    EXPECT_EQ(bar->getY(), views[0]->getBottom());
    ASSERT_FALSE(f.l.messages.empty());
    // Only the last message is compared, since the setup and the halfway step may have reported
    // sizes before it.
    EXPECT_EQ(f.l.messages.back(),
              "split " + std::to_string(c.expectFirst) + " " + std::to_string(c.expectSecond));
  }
}

// In a vertical container the views stand side by side and the bar between them moves across:
// the same drags move the boundary by as much along x, each view keeping ten pixels.
TEST(EditorResizerBar, DraggedInAVerticalContainerItMovesTheSideBySideViews) {
  struct Case {
    const char *name;
    float dragBy;
    int firstGrows;  // pixels the left view gains; INT_MAX: all but ten, INT_MIN: down to ten
  } cases[] = {
      {"right by 40", 40, 40},
      {"left by 25", -25, -25},
      {"far right: the right view keeps 10", 400, INT_MAX},
      {"far left: the left view keeps 10", -400, INT_MIN},
  };
  for (auto &c : cases) {
    SCOPED_TRACE(c.name);
    ContainerFixture f(400, 300, EditorContainer::juxtaposed);
    f.ec.setOrientation(EditorContainer::vertical);
    auto views = addViews(f.ec, 2);
    ASSERT_EQ(f.ec.splitBars.size(), 1u);
    auto *bar = f.ec.splitBars.at(0).get();
    FakeView *left = views[0], *right = views[1];
    // Nothing here assumes which view is placed on the left, so the pointers are sorted by x. The
    // views list keeps its own order, which the message check below needs.
    if (right->getX() < left->getX()) std::swap(left, right);
    const int first = left->getWidth(), second = right->getWidth(), height = left->getHeight();
    ASSERT_GT(first, 20);
    EXPECT_EQ(left->getY(), right->getY()) << "side by side";
    EXPECT_EQ(bar->getMouseCursor(), juce::MouseCursor(juce::MouseCursor::LeftRightResizeCursor));
    bar->mouseDown(mouseEventOn(*bar, 1, 5, 1, 5));
    bar->mouseDrag(mouseEventOn(*bar, 1 + c.dragBy / 2, 5, 1, 5));
    bar->mouseDrag(mouseEventOn(*bar, 1 + c.dragBy, 5, 1, 5));
    bar->mouseUp(mouseEventOn(*bar, 1 + c.dragBy, 5, 1, 5));
    // The two widths keep their sum, so the sentinels turn into the sum less 10 for the far right
    // and 10 for the far left; the right view gets whatever remains.
    const int wantFirst = c.firstGrows == INT_MAX   ? first + second - 10
                          : c.firstGrows == INT_MIN ? 10
                                                    : first + c.firstGrows;
    const int wantSecond = first + second - wantFirst;
    EXPECT_EQ(left->getWidth(), wantFirst);
    EXPECT_EQ(right->getWidth(), wantSecond);
    EXPECT_EQ(left->getHeight(), height) << "the drag moves nothing across";
    // The bar stands between the two views.
    EXPECT_EQ(left->getRight(), bar->getX());
    EXPECT_EQ(bar->getRight(), right->getX());
    ASSERT_FALSE(f.l.messages.empty());
    // The report lists sizes by view index, not from left to right, so they are read from views
    // and not from left and right.
    const int size0 = views[0]->getWidth(), size1 = views[1]->getWidth();
    EXPECT_EQ(f.l.messages.back(), "split " + std::to_string(size0) + " " + std::to_string(size1));
  }
}

// The host calls the hover callbacks directly and the box's picture is buffered: the fill must
// follow each entry and exit in the very next picture.
TEST(EditorResizerBar, HoverFillFollowsEntryAndExitThroughABufferedParent) {
  // A root paints its children through their caches, as the box's bridge paints the container.
  juce::Component root, parent;
  root.setBounds(0, 0, 40, 6);
  root.addAndMakeVisible(parent);
  // A buffered component is redrawn from its cached image until something in it asks for a
  // repaint. A bar that changed its hover state or colour without repainting would still show the
  // old fill here.
  parent.setBufferedToImage(true);
  parent.setBounds(0, 0, 40, 6);
  EditorResizerBar bar(nullptr, nullptr, nullptr, false);
  parent.addAndMakeVisible(bar);
  bar.setBounds(0, 0, 40, 6);
  bar.setColor(false, juce::Colours::red);
  auto middleAlpha = [&] { return int(paintedImage(root).getPixelAt(20, 3).getAlpha()); };
  EXPECT_NEAR(middleAlpha(), 0x80, 1);
  bar.mouseEnter(mouseEventOn(bar, 1, 1, 1, 1));
  EXPECT_EQ(middleAlpha(), 0xff) << "entering fills at once";
  bar.mouseExit(mouseEventOn(bar, 30, 30, 1, 1));
  EXPECT_NEAR(middleAlpha(), 0x80, 1) << "leaving drops the fill at once";
  bar.setColor(false, juce::Colours::blue);
  const juce::Colour now = paintedImage(root).getPixelAt(20, 3);
  // The bar is not hovered, so the blue is half transparent, but getPixelAt gives the colour with
  // its alpha divided out, and the blue component still reads close to 0xff.
  EXPECT_GT(now.getBlue(), 0xf0) << "a new colour shows at once";
  EXPECT_LT(now.getRed(), 0x10);
}
