// The mouse tools on a fake view: what each gesture asks of the view and of the container, and
// the messages that leave the box.
#include "CursorTool.h"
#include "DrawTool.h"
#include "EditTool.h"
#include "RegionTool.h"
#include "ScrollZoomTool.h"
#include "guimouse.h"
#include "guitest.h"

namespace {

// Plain ints, so that rows can combine them with | and pass them as mods. Control and command are
// separate bits here, and several tests rely on telling them apart.
const int kShift = EditorModifiers::shift, kCtrl = EditorModifiers::control, kAlt = EditorModifiers::alt,
          kCmd = EditorModifiers::command, kRight = EditorModifiers::rightButton;

// A view that logs the tool operations it is asked for and answers from settable states.
class ToolView : public FakeView {
 public:
  ToolView() : FakeView(juce::Colours::white, 1000.0f) {}
  // Values read straight from the pixel, so that a "mouse" report shows y as the value.
  int editorGetY(double v) override { return int(v); }
  float editorGetInvY(float p) override { return p; }
  void addToLocation(int x, int y, bool s) override { log("addToLocation", x, y, s); }
  void commandAltInteraction(int x, int y, bool s) override { log("commandAlt", x, y, s); }
  // Answers from the flag and logs nothing, so a test that compares the full call list does not
  // see that the tool asked.
  bool clickOnData(int, int) override { return dataUnder; }
  // Only logs. It sets none of the selecting, moving or drawing flags, so a test that needs one of
  // those states must set the flag itself before the drag.
  void startDragging(int x, int y, int dx, int dy, bool s, bool a) override {
    log("startDragging", x, y, dx, dy, s, a);
  }
  bool isSelecting() override { return selecting; }
  bool isSelectingRegion() override { return selectingRegion; }
  bool isMovingSelection() override { return moving; }
  bool isDrawing() override { return drawing; }
  // Keeps the state as well as logging it, because the later drag and release of the same gesture
  // ask isSelectingRegion() again.
  void setSelectingRegion(bool b) override {
    selectingRegion = b;
    log("setSelectingRegion", b);
  }
  void setSelectionRect(int x, int y, int dx, int dy) override { log("setSelectionRect", x, y, dx, dy); }
  void dragSelection(int x, int y, int dx, int dy, bool s) override { log("dragSelection", x, y, dx, dy, s); }
  void dragWithCommand(int x, int y, int dx, int dy) override { log("dragWithCommand", x, y, dx, dy); }
  // Like the other three end calls, this clears its flag before logging, so a second release finds
  // nothing left to end.
  void endSelecting() override {
    selecting = false;
    log("endSelecting");
  }
  void endSelectingRegion() override {
    selectingRegion = false;
    log("endSelectingRegion");
  }
  void endMovingSelection() override {
    moving = false;
    log("endMovingSelection");
  }
  void endDrawing() override {
    drawing = false;
    log("endDrawing");
  }
  bool isChangingPosition() override { return changingPosition; }
  // Remembers the last on value, which isChangingPosition() then returns to the tool, so a move
  // after the mark is gone can do without another call.
  bool changePosition(int x, int y, bool on) override {
    changingPosition = on;
    log("changePosition", x, y, on);
    return true;
  }
  void doubleClick(int x, int y, bool c, bool s) override { log("doubleClick", x, y, c, s); }
  void mouseExitFromEditor(int x, int y, bool b) override { log("exitFromEditor", x, y, b); }

  // Builds one line from the name and the values, each after a space. The cast to int prints a
  // bool as 0 or 1 and drops the fraction of a float: log("addToLocation", 100, 50, false) gives
  // "addToLocation 100 50 0".
  template <typename... V>
  void log(const char *what, V... values) {
    std::string line(what);
    ((line += " " + std::to_string(int(values))), ...);
    toolCalls.push_back(line);
  }
  std::vector<std::string> toolCalls;
  bool dataUnder = false, selecting = false, selectingRegion = false, moving = false, drawing = false;
  bool changingPosition = false;
};

// A 500 x 300 container with one tool view mapping domain 0..1000 over its 500 pixels (a domain
// value is twice its pixel), mouse output on, and one of each tool.
struct ToolFixture : ContainerFixture {
  // The view gets its mapper before the container takes it in, and the messages are cleared last
  // so that tests do not see what the setup sent.
  ToolFixture() : ContainerFixture(500, 300) {
    view = new ToolView;
    view->mapper = &ec;
    ec.createMultiEditor({view});
    ec.outputMouseEnabled = 1;
    l.messages.clear();
  }
  // Hands over the messages and empties the log, so each call returns only what was sent since the
  // one before. Calling it and dropping the result discards them.
  std::vector<std::string> messages() {
    auto m = l.messages;
    l.messages.clear();
    return m;
  }
  juce::MouseEvent at(int x, int y, int mods = 0) { return mouseAt(view, x, y, mods); }
  // x, y is where the mouse is now and fromX, fromY where it was pressed. The view is told the
  // press point and the distance, so drag(130, 40, 100, 50) shows up as "100 50 30 -10".
  juce::MouseEvent drag(int x, int y, int fromX, int fromY, int mods = 0) {
    return dragAt(view, x, y, fromX, fromY, mods);
  }
  ToolView *view;
  // These tools are separate from the ones the container holds and are driven directly, without
  // setTool(). They are built after the base class, so &ec is already valid, and destroyed before
  // it, so the container outlives them.
  std::unique_ptr<EditorTool> edit{createEditTool(&ec)}, draw{createDrawTool(&ec)},
      region{createRegionTool(&ec)}, scroll{createScrollZoomTool(&ec)}, cursor{createCursorTool(&ec)};
};

// "mouse kind value domain" for a point of the view (value = y, domain = 2x).
std::string mouse(const char *kind, int x, int y) {
  // The vertical pixel goes first as the value and the doubled horizontal one second, so
  // mouse("down", 100, 50) is "mouse down 50 200".
  return std::string("mouse ") + kind + " " + juce::String(y).toStdString() + " " +
         juce::String(2 * x).toStdString();
}

}  // namespace

// Command decides first, and alt with it turns addToLocation into commandAlt. Without command, alt
// depends on what lies under the mouse: a data point is dragged with the last argument 1, empty
// space starts a region. Shift is passed on as an argument, and control alone acts like a plain
// press.
TEST(EditTool, PressDecidesByItsKeysWithCommandAndControlApart) {
  struct Case {
    const char *name;
    int mods;
    bool dataUnder;
    std::string call;
  } cases[] = {
      {"plain", 0, false, "startDragging 100 50 0 0 0 0"},
      {"shift", kShift, false, "startDragging 100 50 0 0 1 0"},
      {"control is not command", kCtrl, false, "startDragging 100 50 0 0 0 0"},
      {"command", kCmd, false, "addToLocation 100 50 0"},
      {"command and shift", kCmd | kShift, false, "addToLocation 100 50 1"},
      {"command and alt", kCmd | kAlt, false, "commandAlt 100 50 0"},
      {"alt on a data point", kAlt, true, "startDragging 100 50 0 0 0 1"},
      {"alt on empty space", kAlt, false, "setSelectingRegion 1"},
  };
  for (auto &c : cases) {
    ToolFixture f;
    f.view->dataUnder = c.dataUnder;
    f.edit->mouseDown(f.at(100, 50, c.mods));
    // Comparing with a one-element list also proves that the press made no second call.
    EXPECT_EQ(f.view->toolCalls, std::vector<std::string>{c.call}) << c.name;
    EXPECT_TRUE(f.edit->changed) << c.name;
    // The same single message is expected in every row, so starting a region sends no region
    // message at the press.
    EXPECT_EQ(f.messages(), std::vector<std::string>{mouse("down", 100, 50)}) << c.name;
  }
}

// The tool keeps to the state the view reports: the flag set in each row picks both the drag call
// and the end call. An empty string means that no call is expected.
TEST(EditTool, DragAndReleaseFollowWhatTheViewIsDoing) {
  struct Case {
    const char *name;
    bool selecting, selectingRegion, moving, drawing;
    int mods;
    std::string dragCall, upCall;
  } cases[] = {
      {"selecting", true, false, false, false, 0, "setSelectionRect 100 50 30 -10", "endSelecting"},
      {"moving", false, false, true, false, kShift, "dragSelection 100 50 30 -10 1", "endMovingSelection"},
      {"drawing with command", false, false, false, true, kCmd, "dragWithCommand 100 50 30 -10",
       "endDrawing"},
      {"idle", false, false, false, false, 0, "", ""},
  };
  for (auto &c : cases) {
    ToolFixture f;
    f.view->selecting = c.selecting;
    f.view->moving = c.moving;
    f.view->drawing = c.drawing;
    // From 100,50 to 130,40 is 30 to the right and 10 up, hence "30 -10" in the expected calls.
    f.edit->mouseDrag(f.drag(130, 40, 100, 50, c.mods));
    // Changed must follow the gesture: an idle drag or release calls nothing in the view and
    // leaves the flag false, though its mouse message is still sent.
    EXPECT_EQ(f.edit->changed, !c.dragCall.empty()) << c.name;
    f.edit->mouseUp(f.at(130, 40, c.mods));
    EXPECT_EQ(f.edit->changed, !c.upCall.empty()) << c.name;
    std::vector<std::string> expected;
    if (!c.dragCall.empty()) expected.push_back(c.dragCall);
    if (!c.upCall.empty()) expected.push_back(c.upCall);
    EXPECT_EQ(f.view->toolCalls, expected) << c.name;
    EXPECT_EQ(f.messages(), (std::vector<std::string>{mouse("drag", 130, 40), mouse("up", 130, 40)}))
        << c.name;
  }
}

// The press at pixel 100 is domain 200. Dragging to pixel 150 gives 200 to 300, and dragging left
// to pixel 50 gives 100 to 200: the bounds come out low end first whichever way the mouse went.
TEST(EditTool, AltDragOnEmptySpaceSelectsARegionEitherWay) {
  struct Case {
    int toX;
    const char *region;
  } cases[] = {{150, "region 200 300"}, {50, "region 100 200"}};
  for (auto &c : cases) {
    ToolFixture f;
    f.edit->mouseDown(f.at(100, 50, kAlt));
    f.edit->mouseDrag(f.drag(c.toX, 50, 100, 50, kAlt));
    f.edit->mouseUp(f.at(c.toX, 50, kAlt));
    auto m = f.messages();
    // Searches for the region instead of fixing its place or number. The check below still
    // requires the mouse message of the release to come after it.
    EXPECT_NE(std::find(m.begin(), m.end(), c.region), m.end()) << c.toX;
    EXPECT_EQ(m.back(), mouse("up", c.toX, 50));
    EXPECT_EQ(f.view->toolCalls.back(), "endSelectingRegion");
    float from = 0, to = 0;
    f.ec.getRegionSelectionBounds(&from, &to);
    EXPECT_EQ(from, c.toX < 100 ? 100.0f : 200.0f);
    EXPECT_EQ(to, c.toX < 100 ? 200.0f : 300.0f);
  }
}

// A press on the band takes the cursor before the keys are looked at, so even command or alt,
// which would otherwise add a point or start a region, makes no call to the view.
TEST(EditTool, CursorBandIsGrabbedWhateverTheKeysAndDraggedAlong) {
  for (int mods : {0, kCmd, kCmd | kAlt, kAlt | kShift}) {
    ToolFixture f;
    f.ec.moveCursor(300.0f);  // pixel 150
    ASSERT_TRUE(f.ec.isMouseOnCursor(150, 50, f.view));
    f.edit->mouseDown(f.at(150, 50, mods));
    f.edit->mouseDrag(f.drag(200, 50, 150, 50, mods));
    f.edit->mouseDrag(f.drag(210, 60, 150, 50, mods));
    EXPECT_TRUE(f.ec.cursorSelected);
    f.edit->mouseUp(f.at(210, 60, mods));
    EXPECT_FALSE(f.ec.cursorSelected);
    EXPECT_TRUE(f.view->toolCalls.empty()) << mods;
    // The press reports the cursor where it stands, as moveCursor() itself sends nothing. Pixels
    // 200 and 210 then give 400 and 420, and the release repeats 420. In each step the cursor
    // message comes before the mouse message.
    EXPECT_EQ(f.messages(), (std::vector<std::string>{
                                "cursor 300", mouse("down", 150, 50), "cursor 400", mouse("drag", 200, 50),
                                "cursor 420", mouse("drag", 210, 60), "cursor 420", mouse("up", 210, 60)}))
        << mods;
    EXPECT_EQ(f.ec.cursorPosition, 420.0f);
  }
}

// The first double-click lands on the visible cursor, hides it and reports -1 without asking the
// view. The second is at the same pixel, but a hidden cursor has no band to hit, so it reaches the
// view with its command and shift flags.
TEST(EditTool, DoubleClickHidesTheCursorOrGoesToTheView) {
  ToolFixture f;
  f.ec.moveCursor(300.0f);
  f.edit->mouseDoubleClick(f.at(150, 50));
  EXPECT_FALSE(f.ec.cursorVisible);
  EXPECT_EQ(f.messages(), (std::vector<std::string>{"cursor -1", mouse("doubleclick", 150, 50)}));
  f.edit->mouseDoubleClick(f.at(150, 50, kCmd | kShift));
  EXPECT_EQ(f.view->toolCalls, std::vector<std::string>{"doubleClick 150 50 1 1"});
  EXPECT_TRUE(f.edit->changed);
}

TEST(EditTool, HoverWithCommandShowsThePositionMark) {
  ToolFixture f;
  f.edit->mouseEnter(f.at(10, 10, kCmd));
  f.edit->mouseMove(f.at(20, 10, kCmd));
  EXPECT_TRUE(f.edit->changed);
  // The first move without command makes one call to take the mark off. The next finds it already
  // off, makes no call and leaves changed false.
  f.edit->mouseMove(f.at(30, 10));  // command released: the mark goes
  f.edit->mouseMove(f.at(40, 10));
  EXPECT_FALSE(f.edit->changed);
  f.edit->mouseExit(f.at(50, 10));
  EXPECT_EQ(f.view->toolCalls,
            (std::vector<std::string>{"changePosition 10 10 1", "changePosition 20 10 1",
                                      "changePosition 30 10 0", "exitFromEditor 50 10 0"}));
  EXPECT_EQ(f.messages(),
            (std::vector<std::string>{mouse("enter", 10, 10), mouse("move", 20, 10), mouse("move", 30, 10),
                                      mouse("move", 40, 10), mouse("exit", 50, 10)}));
}

// The draw tool passes its drag on as dragWithCommand with no key held, and even though the view's
// drawing flag is false.
TEST(EditTool, WithoutMouseOutputTheToolsActTheSameButSendNoMouse) {
  ToolFixture f;
  f.ec.outputMouseEnabled = 0;
  f.edit->mouseDown(f.at(100, 50, kCmd));
  f.draw->mouseDrag(f.drag(110, 50, 100, 50));
  EXPECT_EQ(f.view->toolCalls,
            (std::vector<std::string>{"addToLocation 100 50 0", "dragWithCommand 100 50 10 0"}));
  EXPECT_TRUE(f.messages().empty());
}

TEST(EditTool, EventsOffAViewAreIgnored) {
  ToolFixture f;
  juce::Component other;
  // Set by hand so that a handler that leaves the flag alone can be told from one that clears it.
  f.edit->changed = true;
  f.edit->mouseUp(mouseAt(&other, 5, 5));
  EXPECT_TRUE(f.edit->changed);  // left as it was
  f.edit->mouseDown(mouseAt(&other, 5, 5));
  EXPECT_FALSE(f.edit->changed);  // a press clears it first
  EXPECT_TRUE(f.messages().empty());
}

// A press here does what the edit tool does with command held: plain and shift add a point, alt
// goes to commandAlt.
TEST(DrawTool, DrawsWithEveryGesture) {
  struct Case {
    const char *name;
    int mods;
    std::string press;
  } cases[] = {{"plain", 0, "addToLocation 100 50 0"},
               {"shift", kShift, "addToLocation 100 50 1"},
               {"alt", kAlt, "commandAlt 100 50 0"}};
  for (auto &c : cases) {
    ToolFixture f;
    f.draw->mouseDown(f.at(100, 50, c.mods));
    EXPECT_TRUE(f.draw->changed);
    // The fake view does not start drawing by itself, and the release calls endDrawing only when
    // the view says it is drawing.
    f.view->drawing = true;
    f.draw->mouseDrag(f.drag(120, 55, 100, 50, c.mods));
    f.draw->mouseUp(f.at(120, 55, c.mods));
    EXPECT_TRUE(f.draw->changed);
    f.draw->mouseUp(f.at(120, 55, c.mods));
    EXPECT_FALSE(f.draw->changed);  // nothing was being drawn
    EXPECT_EQ(f.view->toolCalls,
              (std::vector<std::string>{c.press, "dragWithCommand 100 50 20 5", "endDrawing"}))
        << c.name;
    // The second release ends nothing but still sends its mouse message, so "up" appears twice.
    EXPECT_EQ(f.messages(), (std::vector<std::string>{mouse("down", 100, 50), mouse("drag", 120, 55),
                                                      mouse("up", 120, 55), mouse("up", 120, 55)}))
        << c.name;
  }
  // Hovering shows the mark with no key held, unlike the edit tool, which needs command. Leaving
  // takes it off, and the double-click adds no call to the view.
  ToolFixture f;
  f.draw->mouseEnter(f.at(1, 2));
  f.draw->mouseMove(f.at(3, 4));
  f.draw->mouseExit(f.at(5, 6));
  f.draw->mouseDoubleClick(f.at(5, 6));
  EXPECT_EQ(f.view->toolCalls, (std::vector<std::string>{"changePosition 1 2 1", "changePosition 3 4 1",
                                                         "changePosition 5 6 0"}));
}

// The press only fixes the start, pixel 100 or domain 200, and sends nothing. The drags to 150 and
// 175 give ends 300 and 350, and the release repeats the last region. The vertical movement has no
// effect, and no mouse messages are sent although mouse output is on.
TEST(RegionTool, DragSelectsAndShiftExtends) {
  ToolFixture f;
  f.region->mouseDown(f.at(100, 50));
  EXPECT_EQ(f.view->getMouseCursor(), juce::MouseCursor(juce::MouseCursor::LeftRightResizeCursor));
  f.region->mouseDrag(f.drag(150, 50, 100, 50));
  f.region->mouseDrag(f.drag(175, 80, 100, 50));
  f.region->mouseUp(f.at(175, 80));
  EXPECT_EQ(f.view->getMouseCursor(), juce::MouseCursor(juce::MouseCursor::NormalCursor));
  EXPECT_EQ(f.messages(), (std::vector<std::string>{"region 200 300", "region 200 350", "region 200 350"}));
  // A shift press near the end moves the end and lets it follow.
  f.region->mouseDown(f.at(170, 50, kShift));
  // Pixel 170 is domain 340, which is 10 from the end at 350 and 140 from the start at 200, so the
  // end is the one that moves. At pixel 200 it reaches 400 while the start stays at 200.
  f.region->mouseDrag(f.drag(200, 50, 170, 50, kShift));
  f.region->mouseUp(f.at(200, 50, kShift));
  EXPECT_EQ(f.messages(), (std::vector<std::string>{"region 200 400", "region 200 400"}));
  f.region->mouseDoubleClick(f.at(200, 50));
  f.region->mouseMove(f.at(200, 50));
  EXPECT_TRUE(f.messages().empty());
}

// The domain follows the hand: dragging 40 pixels left from a start of 100 gives 140, and 40 right
// gives 60. With shift, 5 pixels count as 50. At the ends the width of 500 is kept: 10 - 40 is
// held at 0, and 450 + 100 at 500.
TEST(ScrollZoomTool, DragPullsTheVisibleDomainAndStopsAtItsEnds) {
  struct Case {
    const char *name;
    float from;
    int toX, mods;
    const char *bounds;
  } cases[] = {
      {"back toward the end", 100, 60, 0, "domain bounds 140 640"},
      {"forward toward the start", 100, 140, 0, "domain bounds 60 560"},
      {"ten times with shift", 100, 95, kShift, "domain bounds 150 650"},
      {"held at the start", 10, 140, 0, "domain bounds 0 500"},
      {"held at the end", 450, 0, 0, "domain bounds 500 1000"},
  };
  for (auto &c : cases) {
    ToolFixture f;
    f.ec.setDomainBounds(c.from, c.from + 500.0f);  // one domain unit per pixel
    // Setting the bounds may report them too, and the check below allows only the one message from
    // the drag.
    f.l.messages.clear();
    f.scroll->mouseDown(f.at(100, 50, c.mods));
    EXPECT_EQ(f.view->getMouseCursor(), juce::MouseCursor(juce::MouseCursor::DraggingHandCursor));
    f.scroll->mouseDrag(f.drag(c.toX, 50, 100, 50, c.mods));
    f.scroll->mouseUp(f.at(c.toX, 50, c.mods));
    EXPECT_EQ(f.view->getMouseCursor(), juce::MouseCursor(juce::MouseCursor::NormalCursor));
    EXPECT_EQ(f.messages(), std::vector<std::string>{c.bounds}) << c.name;
  }
}

TEST(ScrollZoomTool, CommandDragZoomsAlongOrAboutThePress) {
  ToolFixture f;
  f.scroll->mouseDown(f.at(100, 50, kCmd));
  f.scroll->mouseDrag(f.drag(105, 55, 100, 50, kCmd));  // diagonal: along the axis
  // Equal distances of 5 and 5 settle nothing, so the tool zooms along the axis for now and leaves
  // the choice open. Five of the 500 pixels add 0.01 to the zoom.
  EXPECT_FALSE(static_cast<ScrollZoomTool *>(f.scroll.get())->isAxisChosen());
  EXPECT_FLOAT_EQ(f.ec.zoom, 1.0f + 5.0f / 500.0f);
  f.scroll->mouseDrag(f.drag(106, 70, 100, 50, kCmd));  // mostly down: across, zooming out about x 100
  // The press point is now 6 pixels away across and 20 down, which is clear enough to choose. The
  // cast is valid because the fixture made this tool with createScrollZoomTool().
  EXPECT_TRUE(static_cast<ScrollZoomTool *>(f.scroll.get())->isCrossAxis());
  EXPECT_EQ(f.view->getMouseCursor(), juce::MouseCursor(juce::MouseCursor::UpDownResizeCursor));
  EXPECT_LT(f.ec.zoom, 1.01f);
  f.scroll->mouseUp(f.at(106, 70, kCmd));
  // The choice lasts for one gesture only, so the release must drop it or the next drag would
  // start with an axis already fixed.
  EXPECT_FALSE(static_cast<ScrollZoomTool *>(f.scroll.get())->isAxisChosen());
  const auto m = f.messages();
  // One message for each drag; neither the press nor the release sends any.
  ASSERT_EQ(m.size(), 2u);
  // rfind with position 0 tests for a prefix, because the exact bounds after zooming are not
  // spelled out here.
  EXPECT_EQ(m[0].rfind("domain bounds", 0), 0u);
  // A command double-click returns to the whole domain; a plain one does nothing.
  f.ec.setDomainBounds(100.0f, 200.0f);
  f.l.messages.clear();
  f.scroll->mouseDoubleClick(f.at(10, 10));
  EXPECT_TRUE(f.messages().empty());
  f.scroll->mouseDoubleClick(f.at(10, 10, kCmd));
  EXPECT_EQ(f.ec.zoom, 1.0f);
  EXPECT_EQ(f.messages().back().rfind("domain bounds 0 1000", 0), 0u);
}

TEST(ScrollZoomTool, APressStartsAfreshAfterACutShortGesture) {
  ToolFixture f;
  f.scroll->mouseDown(f.at(100, 50, kCmd));
  f.scroll->mouseDrag(f.drag(100, 80, 100, 50, kCmd));  // across: axis chosen, no release
  f.scroll->mouseDown(f.at(100, 50));                   // the next press scrolls, from distance 0
  // The bounds are set after the press, so the drag has to work from the container's current ones.
  // Ten pixels left at one unit per pixel gives 110 to 610; anything left over from the 30 pixel
  // zoom drag would shift that.
  f.ec.setDomainBounds(100.0f, 600.0f);
  f.l.messages.clear();
  f.scroll->mouseDrag(f.drag(90, 50, 100, 50));
  EXPECT_EQ(f.messages(), std::vector<std::string>{"domain bounds 110 610"});
}

// This tool sends only cursor messages, even with mouse output on. Pixel 100 places the cursor at
// domain 200 and pixel 150 drags it to 300; the right button and control both count as a popup
// menu, so those drags leave it there.
TEST(CursorTool, PlacesAndDragsTheCursorWithoutAskingARepaint) {
  ToolFixture f;
  f.cursor->mouseDown(f.at(100, 50));
  f.cursor->mouseDrag(f.drag(150, 50, 100, 50));
  f.cursor->mouseDrag(f.drag(170, 50, 100, 50, kRight));  // a popup-menu drag moves nothing
  f.cursor->mouseDrag(f.drag(180, 50, 100, 50, kCtrl));
  EXPECT_EQ(f.messages(), (std::vector<std::string>{"cursor 200", "cursor 300"}));
  EXPECT_EQ(f.ec.cursorPosition, 300.0f);
  // Pixel 10 is far from the cursor, which stands at pixel 150 (domain 300), where the next
  // double-click hides it.
  f.cursor->mouseDoubleClick(f.at(10, 50));  // away from the band: nothing
  EXPECT_TRUE(f.messages().empty());
  f.cursor->mouseDoubleClick(f.at(150, 50));
  EXPECT_EQ(f.messages(), std::vector<std::string>{"cursor -1"});
  EXPECT_FALSE(f.ec.cursorVisible);
  EXPECT_FALSE(f.cursor->changed);
}

TEST(EditTool, HostInputOverAViewGoesToTheCurrentTool) {
  ToolFixture f;
  // The container takes positions relative to itself, so the view's offset inside it is added to
  // reach a given pixel of the view.
  const juce::Point<int> origin = f.view->getScreenPosition() - f.ec.getScreenPosition();
  auto keys = [](int mods) { return EditorModifiers(mods).toJuce(); };
  EXPECT_TRUE(f.ec.setMouseDown(origin.x + 100, origin.y + 50, keys(kCmd)));
  f.ec.setMouseUp(origin.x + 100, origin.y + 50, keys(kCmd));
  f.ec.setTool(EditorContainer::draw);
  // Alt tells the two tools apart: the edit tool would start a region on this empty spot, while
  // the draw tool calls commandAlt.
  f.ec.setMouseDown(origin.x + 60, origin.y + 40, keys(kAlt));
  f.ec.setMouseUp(origin.x + 60, origin.y + 40, keys(kAlt));
  EXPECT_EQ(f.view->toolCalls, (std::vector<std::string>{"addToLocation 100 50 0", "commandAlt 60 40 0"}));
  f.ec.setTool(EditorContainer::cursor);
  // Drops the mouse messages of the earlier presses, so that only the cursor tool's report is
  // compared.
  f.l.messages.clear();
  f.ec.setMouseDown(origin.x + 100, origin.y + 50, keys(0));
  EXPECT_EQ(f.messages(), std::vector<std::string>{"cursor 200"});
}

TEST(ScrollZoomTool, ControlIsNotCommandAndScrolls) {
  ToolFixture f;
  f.ec.setDomainBounds(100.0f, 600.0f);
  f.l.messages.clear();
  f.scroll->mouseDown(f.at(100, 50, kCtrl));
  EXPECT_FALSE(static_cast<ScrollZoomTool *>(f.scroll.get())->isZooming());
  // Twenty pixels left at one unit per pixel moves 100 to 120 and keeps the width, so this is a
  // scroll.
  f.scroll->mouseDrag(f.drag(80, 50, 100, 50, kCtrl));
  EXPECT_EQ(f.messages(), std::vector<std::string>{"domain bounds 120 620"});
  f.scroll->mouseDoubleClick(f.at(80, 50, kCtrl));
  // The zoom is still that of 500 units out of 1000, since only command makes a double-click
  // return to the whole domain.
  EXPECT_NE(f.ec.zoom, 1.0f);
}

// Taking the tool off must undo what its release would have undone. Otherwise the cursor stays
// selected with no release to come, and the tool keeps stale state for its next use. Both another
// tool and no tool at all are tried.
TEST(EditTool, SwitchingToolsMidDragReleasesTheCursorAndTheChangedFlag) {
  for (auto next : {EditorContainer::scrollzoom, EditorContainer::none}) {
    ToolFixture f;
    const juce::Point<int> origin = f.view->getScreenPosition() - f.ec.getScreenPosition();
    const auto keys = EditorModifiers(0).toJuce();
    f.ec.moveCursor(300.0f);  // pixel 150
    ASSERT_TRUE(f.ec.setMouseDown(origin.x + 150, origin.y + 50, keys));
    f.ec.setMouseDrag(origin.x + 170, origin.y + 50, keys);
    auto *tool = dynamic_cast<EditTool *>(f.ec.getCurrentTool());
    ASSERT_NE(tool, nullptr);
    // Confirms that the drag is really under way, so that the false values below can only come
    // from the switch.
    ASSERT_TRUE(f.ec.cursorSelected && tool->changed && tool->isDraggingCursor());
    f.ec.setTool(next);  // no release: the tool is taken off mid-gesture
    EXPECT_FALSE(f.ec.cursorSelected) << next;
    EXPECT_FALSE(tool->changed) << next;
    EXPECT_FALSE(tool->isDraggingCursor()) << next;
  }
}

// A region begun with the edit tool's alt-drag and cut short by a switch of tool is never
// reported: the user did not finish it.
TEST(EditTool, RegionCutShortByAToolSwitchIsNotReported) {
  ToolFixture f;
  f.ec.setTool(EditorContainer::edit);
  // Uses the container's own edit tool and not the fixture's, because setTool() only ends the
  // gesture of the tool the container holds.
  EditorTool *edit = f.ec.editTool.get();
  edit->mouseDown(f.at(100, 50, kAlt));
  edit->mouseDrag(f.drag(150, 50, 100, 50, kAlt));
  ASSERT_TRUE(f.view->selectingRegion);
  // Throws away what the press and drag sent, so only messages from the switch and the release are
  // checked.
  f.messages();
  f.ec.setTool(EditorContainer::region);
  EXPECT_FALSE(f.view->selectingRegion);
  // The release reaches the region tool without a press of its own and must not send the half-made
  // region.
  f.ec.regionTool->mouseUp(f.at(150, 50));
  for (const std::string &m : f.messages()) EXPECT_NE(m.rfind("region", 0), 0u) << m;
}

namespace {

// Collects what JUCE logs, its assertion failures included, while it lives.
struct LogCapture : juce::Logger {
  // The current logger is global to JUCE and is not owned by it, so the destructor has to unset
  // this one before it goes. It sets null and not the previous logger, so captures should not be
  // nested.
  LogCapture() { juce::Logger::setCurrentLogger(this); }
  ~LogCapture() override { juce::Logger::setCurrentLogger(nullptr); }
  void logMessage(const juce::String &message) override { lines.add(message); }
  juce::StringArray lines;
};

}  // namespace

// Views are painted off screen, where no component can take the keyboard focus: a release asks
// for it only where it can be given, so JUCE reports nothing.
TEST(EditTool, ReleaseAsksNoFocusOffScreen) {
  ToolFixture f;
  // Declared after the fixture, so it starts once the setup is done and ends before the teardown;
  // only the four mouse calls are listened to.
  LogCapture log;
  f.edit->mouseDown(f.at(100, 50));
  f.edit->mouseUp(f.at(100, 50));
  f.draw->mouseDown(f.at(100, 50));
  f.draw->mouseUp(f.at(100, 50));
  EXPECT_TRUE(log.lines.isEmpty()) << log.lines.joinIntoString("\n");
}
