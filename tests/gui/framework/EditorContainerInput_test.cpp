// The editor container's host input: which component each host event reaches and in whose
// pixels, what the entries answer, hover enter and exit, relative drags, targets deleted between
// press and release, Shift-Tab between tabs, buttons clicked at once, switching tools, and the
// "mouse" report.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "EditorContainer.h"
#include "EditorModifiers.h"
#include "EditorResizerBar.h"
#include "EditorTabbedContainer.h"
#include "EditorTextField.h"
#include "EditorToolbar.h"
#include "guitest.h"

using EC = EditorContainer;

namespace {

// Default-constructed, so it carries neither keyboard modifiers nor mouse-button flags.
const juce::ModifierKeys noMods;

// A toolbar that records the hover events it gets.
class RecordingToolbar : public EditorToolbar {
 public:
  // The overrides below don't call the base handlers, so a hover changes nothing but the log. A
  // test that needs the toolbar to ask for a repaint has to set hostRepaint itself.
  explicit RecordingToolbar(EditorContainer *c) : EditorToolbar(c, true) {}
  void mouseEnter(const juce::MouseEvent &) override { events.push_back("enter"); }
  void mouseMove(const juce::MouseEvent &) override { events.push_back("move"); }
  void mouseExit(const juce::MouseEvent &) override { events.push_back("exit"); }
  std::vector<std::string> events;
};

// A 500 x 300 container with a recording edit tool and `n` views: superposed, the view lies at
// (0, 20) under the tab bar, 500 x 240; the scrollbar and the toolbar below it.
struct InputFixture : ContainerFixture {
  // The toolbar is swapped before the views are added: no bounds are set on the new one here, so
  // placing it is left to the container. ec.toolbar owns it after the reset, and `toolbar` is only
  // a typed pointer for reading the log.
  explicit InputFixture(int n = 1, EC::layout_type layout = EC::superposed, bool rangeRuler = false)
      : ContainerFixture(500, 300, layout) {
    tool = recordEditTool(ec);
    ec.removeChildComponent(ec.toolbar.get());
    toolbar = new RecordingToolbar(&ec);
    ec.toolbar.reset(toolbar);
    ec.addAndMakeVisible(toolbar);
    ec.setRangeRulerVisible(rangeRuler);
    views = addViews(ec, n);
  }
  // A recording component laid over the container at `r`.
  RecordingComponent *overlay(juce::Rectangle<int> r) {
    // addAndMakeVisible takes no ownership, so `owned` keeps the component alive. Being added
    // last, it lies in front of the tab bar and the views and wins the hit test there.
    auto *c = new RecordingComponent;
    owned.emplace_back(c);
    c->setBounds(r);
    ec.addAndMakeVisible(c);
    return c;
  }
  RecordingTool *tool;
  RecordingToolbar *toolbar;
  std::vector<FakeView *> views;
  // Declared in the derived fixture, so it is destroyed before the base's container, and each
  // component can still detach from a living parent. Clearing it in mid-test deletes the overlays.
  std::vector<std::unique_ptr<RecordingComponent>> owned;
};

}  // namespace

TEST(EditorContainerInput, EventsReachTheComponentUnderTheMouseOrOfThePress) {
  // Each case runs its events in `act` and lists the answers in the same order. A log entry reads
  // event, receiver, x, y, with the position in the receiver's own pixels.
  struct Case {
    const char *name;
    bool rangeRuler;
    std::function<std::vector<bool>(InputFixture &)> act;  // the entries' answers
    std::vector<bool> answers;
    std::vector<std::string> toolEvents, overlayEvents;
  } cases[] = {
      {"a view's press and release go to the tool in the view's pixels",
       false,
       [](InputFixture &f) {
         // The braces guarantee left-to-right evaluation, so the press really comes before the
         // release. The view's origin (0, 20) is subtracted: (100, 50) becomes 100 30 and (120,
         // 60) becomes 120 40.
         return std::vector<bool>{f.ec.setMouseDown(100, 50, noMods), f.ec.setMouseUp(120, 60, noMods)};
       },
       {true, false},
       {"down view0 100 30", "up view0 120 40"},
       {}},
      {"the release goes where the press went",
       false,
       [](InputFixture &f) {
         // The drag and the release at (100, 100) lie over the view, yet they stay with the
         // overlay pressed at (410, 10). In its pixels x is 100 - 400 = -300, so a receiver must
         // cope with positions outside its bounds.
         f.overlay({400, 0, 50, 50});
         return std::vector<bool>{f.ec.setMouseDown(410, 10, noMods), f.ec.setMouseDrag(100, 100, noMods),
                                  f.ec.setMouseUp(100, 100, noMods)};
       },
       {true, true, true},
       {},
       {"down thing 10 10", "drag thing -300 100", "up thing -300 100"}},
      {"a drag without a press hit-tests",
       false,
       [](InputFixture &f) { return std::vector<bool>{f.ec.setMouseDrag(100, 50, noMods)}; },
       {false},
       {"drag view0 100 30"},
       {}},
      {"a ruler's press, drag and release answer false",
       true,
       [](InputFixture &f) {
         // With the range ruler shown the view starts at x = 35, so x = 10 and 12 fall on the
         // ruler although y = 50 is level with the view. The tool must therefore log nothing.
         return std::vector<bool>{f.ec.setMouseDown(10, 50, noMods), f.ec.setMouseDrag(12, 50, noMods),
                                  f.ec.setMouseUp(12, 50, noMods)};
       },
       {false, false, false},
       {},
       {}},
      {"relative drags add up from the press",
       true,
       [](InputFixture &f) {
         // Only increments are passed, so the container has to keep the running position: 100 + 5
         // + 5 = 110, which is 110 - 35 = 75 in the view.
         return std::vector<bool>{f.ec.setMouseDown(100, 50, noMods), f.ec.setMouseDragDelta(5, 0, noMods),
                                  f.ec.setMouseDragDelta(5, 0, noMods)};
       },
       {true, true, true},
       // The view lies at (35, 20) beside the range ruler.
       {"down view0 65 30", "drag view0 70 30", "drag view0 75 30"},
       {}},
      {"a double-click is a press target too",
       false,
       [](InputFixture &f) {
         // The wheel event at (0, 0) is over the tab bar, so reaching view0 as 0 -20 shows that
         // the double-click set the press target.
         return std::vector<bool>{f.ec.setMouseDblClick(100, 50, noMods),
                                  f.ec.setMouseWheel(0, 0, noMods, 0, 1)};
       },
       {true, true},
       {"doubleclick view0 100 30", "wheel view0 0 -20"},
       {}},
      {"the wheel goes to the press's component",
       false,
       [](InputFixture &f) {
         // No release comes in between, so the press still decides the receiver even though the
         // wheel event's position is over the view.
         f.overlay({400, 0, 50, 50});
         return std::vector<bool>{f.ec.setMouseDown(410, 10, noMods),
                                  f.ec.setMouseWheel(100, 100, noMods, 0, -2)};
       },
       {true, true},
       {},
       {"down thing 10 10", "wheel thing -300 100 -2"}},
      {"enter over a view goes to the tool",
       false,
       [](InputFixture &f) { return std::vector<bool>{f.ec.setMouseEnter(100, 50, noMods)}; },
       {false},
       {"enter view0 100 30"},
       {}},
  };
  // Every case gets a new fixture, because a press target left by one case would redirect the
  // events of the next.
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    InputFixture f(1, EC::superposed, c.rangeRuler);
    // This comparison must come first, since it is what runs the events that fill the two logs
    // checked below.
    EXPECT_EQ(c.act(f), c.answers);
    EXPECT_EQ(f.tool->events, c.toolEvents);
    // A case without an overlay is compared with an empty log, which also keeps owned[0] from
    // being read when there is none.
    EXPECT_EQ(f.owned.empty() ? std::vector<std::string>{} : f.owned[0]->events, c.overlayEvents);
  }
}

TEST(EditorContainerInput, TheToolsChangedFlagIsTheAnswerOverAView) {
  InputFixture f;
  f.tool->asksRedraw = true;
  EXPECT_TRUE(f.ec.setMouseDown(100, 50, noMods));
  EXPECT_TRUE(f.ec.setMouseDrag(110, 50, noMods));
  EXPECT_TRUE(f.ec.setMouseUp(110, 50, noMods));
  EXPECT_TRUE(f.ec.setMouseEnter(110, 50, noMods));
  // The same release now answers false, which shows that the true above came from the tool's flag
  // and not from having hit a view.
  f.tool->asksRedraw = false;
  EXPECT_FALSE(f.ec.setMouseUp(110, 50, noMods));
}

TEST(EditorContainerInput, PressesOutsideOrOnNothingGoToTheContainer) {
  RecordingListener l;
  EC ec(&l);
  ec.setSize(500, 300);  // no views: the bars keep no size
  // One point inside and three outside. Valid rows are 0 to 299, so y = 300 is already the first
  // one below the container.
  for (auto [x, y] : {std::pair{10, 10}, std::pair{-5, 10}, std::pair{600, 10}, std::pair{10, 300}}) {
    EXPECT_TRUE(ec.setMouseDown(x, y, noMods)) << x << " " << y;
    EXPECT_EQ(ec.mouseDownTarget.getComponent(), &ec);
    // getComponentAt finds nothing at the three outside points, yet the press target is the
    // container at all four. The condition leaves out y >= 0 only because no sample has a negative
    // y.
    EXPECT_EQ(ec.getComponentAt(x, y), x >= 0 && x < 500 && y < 300 ? &ec : nullptr);
  }
}

TEST(EditorContainerInput, ATargetDeletedBetweenPressAndReleaseLeavesTheReleaseToTheContainer) {
  InputFixture f;
  auto *thing = f.overlay({400, 0, 50, 50});
  f.ec.setMouseDown(410, 10, noMods);
  // `thing` dangles from here on and must not be dereferenced; the container's press target has to
  // notice the deletion by itself.
  f.owned.clear();  // deletes it
  EXPECT_TRUE(f.ec.setMouseUp(410, 10, noMods));
  EXPECT_TRUE(f.ec.setMouseDrag(410, 10, noMods));
  // Keys follow the press target as well, so with the target gone the container has to answer this
  // one too.
  EXPECT_TRUE(f.ec.setKeyPressed('a', 'a', noMods));
  (void)thing;

  // A view handed back to the caller no longer gets the release either.
  f.ec.setMouseDown(100, 50, noMods);
  FakeView *view = f.views[0];
  // Unlike the overlay, the view is still alive when the release arrives, so a weak pointer to it
  // would not have become null. The removal itself has to keep the release from the tool. The flag
  // leaves the view to the caller, hence the delete at the end.
  f.ec.removeEditor(view, true);
  // Drops the press logged above, so anything found afterwards can only come from the release.
  f.tool->events.clear();
  f.ec.setMouseUp(100, 50, noMods);
  EXPECT_TRUE(f.tool->events.empty());
  delete view;
}

TEST(EditorContainerInput, ButtonsAreClickedAtOnceWithTheHostsModifiers) {
  InputFixture f;
  auto *button = new RecordingButton;
  // Declared after the fixture and so destroyed before it, while the container the button detaches
  // from still exists.
  std::unique_ptr<RecordingButton> owner(button);
  button->setBounds(400, 0, 50, 50);
  f.ec.addAndMakeVisible(button);
  // Two keyboard modifiers and a mouse button, so the round trip through JUCE's flags is checked
  // for both kinds.
  const int mods = EditorModifiers::command | EditorModifiers::alt | EditorModifiers::leftButton;
  EXPECT_TRUE(f.ec.setMouseDown(410, 10, EditorModifiers(mods).toJuce()));
  // Asserted rather than expected, because the next line indexes the first click. The count is
  // already 1 before any release.
  ASSERT_EQ(button->clicks.size(), 1u);
  EXPECT_EQ(EditorModifiers::fromJuce(juce::ModifierKeys(button->clicks[0])), EditorModifiers(mods));
  f.ec.setMouseUp(410, 10, noMods);
  EXPECT_EQ(button->clicks.size(), 1u) << "the release clicks nothing more";
}

TEST(EditorContainerInput, HoverTellsEachComponentOnceWhenTheMouseEntersAndLeaves) {
  InputFixture f;
  // The first move over a view yields two events at the same point, enter and then move; the
  // second yields only a move.
  EXPECT_FALSE(f.ec.setMouseMove(100, 50, noMods));
  EXPECT_FALSE(f.ec.setMouseMove(110, 50, noMods));
  EXPECT_EQ(f.tool->events,
            (std::vector<std::string>{"enter view0 100 30", "move view0 100 30", "move view0 110 30"}));
  f.tool->events.clear();
  f.ec.setMouseMove(100, 280, noMods);  // over the toolbar
  f.ec.setMouseMove(110, 280, noMods);
  // The exit is reported where the mouse went, in the pixels of the view it left: 280 - 20 = 260,
  // below the view's 240 rows.
  EXPECT_EQ(f.tool->events, std::vector<std::string>{"exit view0 100 260"});
  EXPECT_EQ(f.toolbar->events, (std::vector<std::string>{"enter", "move", "move"}));
  EXPECT_TRUE(f.ec.toolbarHovered);

  // The tool isn't asking for a redraw at this point, so the true answer below can only come from
  // the toolbar being left.
  f.toolbar->hostRepaint = true;
  EXPECT_TRUE(f.ec.setMouseMove(100, 50, noMods)) << "the toolbar's look changed on leaving";
  EXPECT_EQ(f.toolbar->events.back(), "exit");
  EXPECT_FALSE(f.ec.toolbarHovered);

  f.tool->events.clear();
  // The mouse is over the view again after the last move, so the exit goes to the tool, and its
  // flag becomes the answer. x = 600 is passed on unclipped although the view is 500 wide.
  f.tool->asksRedraw = true;
  EXPECT_TRUE(f.ec.setMouseExit(600, 50, noMods));
  EXPECT_EQ(f.tool->events, std::vector<std::string>{"exit view0 600 30"});
  EXPECT_EQ(f.ec.hoveredView.getComponent(), nullptr);
}

TEST(EditorContainerInput, OtherComponentsGetMovesAndAnExitWhenAnotherTakesOver) {
  InputFixture f;
  auto *a = f.overlay({400, 0, 50, 50});
  auto *b = f.overlay({400, 100, 50, 50});
  EXPECT_FALSE(f.ec.setMouseMove(410, 10, noMods));
  // The log of a plain component starts with the move; no enter is recorded, unlike for the tool
  // and the toolbar.
  EXPECT_EQ(a->events, std::vector<std::string>{"move thing 10 10"});
  f.ec.setMouseMove(410, 110, noMods);
  // The point that is (10, 10) in b is (10, 110) in a, because the exit is given in the pixels of
  // the component being left.
  EXPECT_EQ(a->events.back(), "exit thing 10 110");
  EXPECT_EQ(b->events, std::vector<std::string>{"move thing 10 10"});
  f.ec.setMouseExit(0, 0, noMods);
  EXPECT_EQ(b->events.back(), "exit thing -400 -100");
  EXPECT_EQ(f.ec.hoveredComponent.getComponent(), nullptr);
}

TEST(EditorContainerInput, SplitBarsAreEnteredOnceAndLeftForAView) {
  InputFixture f(2, EC::juxtaposed);
  // at() throws if two juxtaposed views got no bar between them, instead of reading past the end.
  auto *bar = f.ec.splitBars.at(0).get();
  const int y = bar->getY();
  EXPECT_TRUE(f.ec.setMouseMove(100, y, noMods));
  EXPECT_EQ(f.ec.hoveredSplitBar.getComponent(), bar);
  // Still on the same bar, so nothing changes and no redraw is asked for.
  EXPECT_FALSE(f.ec.setMouseMove(110, y, noMods));
  EXPECT_TRUE(f.ec.setMouseMove(100, 10, noMods)) << "leaving the bar asks for a redraw";
  EXPECT_EQ(f.ec.hoveredSplitBar.getComponent(), nullptr);
}

TEST(EditorContainerInput, TextFieldsAreEnteredOnceAndLeftForAView) {
  InputFixture f;
  // The field lives on the stack and the container only points to it, so it is taken out again at
  // the end of the test.
  EditorTextField field(f.views[0], "field");
  field.setBounds(400, 0, 80, 40);
  f.ec.addAndMakeVisible(field);
  EXPECT_TRUE(f.ec.setMouseMove(410, 10, noMods)) << "entering a field asks for a redraw";
  EXPECT_EQ(f.ec.hoveredTextField.getComponent(), &field);
  EXPECT_EQ(field.getMouseCursor(), juce::MouseCursor(juce::MouseCursor::IBeamCursor));
  EXPECT_FALSE(f.ec.setMouseMove(420, 20, noMods));
  EXPECT_TRUE(f.ec.setMouseMove(100, 50, noMods));
  EXPECT_EQ(f.ec.hoveredTextField.getComponent(), nullptr);
  EXPECT_EQ(field.getMouseCursor(), juce::MouseCursor(juce::MouseCursor::NormalCursor));
  f.ec.removeChildComponent(&field);
}

TEST(EditorContainerInput, ShiftTabCyclesTheSuperposedViewsAndOtherKeysGoToThePress) {
  const auto shift = EditorModifiers(EditorModifiers::shift).toJuce();
  {
    InputFixture f(3);
    // Drops what adding the views reported, so the count below covers just the three tab changes.
    f.l.properties.clear();
    std::vector<int> seen;
    for (int i = 0; i < 3; ++i) {
      EXPECT_TRUE(f.ec.setKeyPressed(juce::KeyPress::tabKey, '\t', shift));
      seen.push_back(f.ec.getForemost());
    }
    // Starting from view 0, each press moves on by one, and the third wraps from 2 to 0.
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 0}));
    EXPECT_EQ(f.ec.tabbedContainer->getCurrentTabIndex(), 0);
    EXPECT_EQ(f.l.properties.size(), 3u) << "each tab change reports foremost";
  }
  InputFixture f(3, EC::juxtaposed);
  auto *thing = f.overlay({400, 0, 50, 50});
  // The press makes the overlay the key target, so its empty key log shows that Shift-Tab is held
  // back even in a layout where it cycles nothing.
  f.ec.setMouseDown(410, 10, noMods);
  f.ec.setKeyPressed(juce::KeyPress::tabKey, '\t', shift);
  EXPECT_EQ(f.ec.getForemost(), 0);
  EXPECT_TRUE(thing->keys.empty()) << "Shift-Tab is not forwarded";
  f.ec.setKeyPressed('a', 'a', noMods);
  f.ec.setKeyPressed(juce::KeyPress::tabKey, '\t', noMods);
  EXPECT_EQ(thing->keys, (std::vector<int>{'a', juce::KeyPress::tabKey}));
}

TEST(EditorContainerInput, SwitchingTools) {
  InputFixture f;
  EXPECT_EQ(f.ec.getCurrentTool(), f.tool);
  // `none` clears what getCurrentTool returns, but the views keep sending their events to the tool
  // that was active before.
  f.ec.setTool(EC::none);
  EXPECT_EQ(f.ec.getCurrentTool(), nullptr);
  EXPECT_EQ(f.ec.currentToolName, EC::none);
  f.ec.setMouseDown(100, 50, noMods);
  EXPECT_EQ(f.tool->events, std::vector<std::string>{"down view0 100 30"})
      << "with none the previous tool still takes the view's events";
  f.ec.setTool(EC::edit);
  EXPECT_EQ(f.ec.getCurrentTool(), f.tool);
  f.ec.setTool(EC::draw);
  EXPECT_EQ(f.ec.getCurrentTool(), f.ec.drawTool.get());
  EXPECT_EQ(f.ec.currentToolName, EC::draw);
  // The draw tool is current here, so ending up with edit shows a fallback to edit and not merely
  // an ignored call.
  f.ec.setTool(EC::tool_name(17));
  EXPECT_EQ(f.ec.currentToolName, EC::edit);
  EXPECT_EQ(f.ec.getCurrentTool(), f.tool);
  struct Named {
    EC::tool_name tool;
    const char *name;
  } named[] = {
      {EC::draw, "draw"}, {EC::scrollzoom, "scrollzoom"}, {EC::cursor, "cursor"}, {EC::region, "region"}};
  for (const auto &n : named) {
    f.ec.setTool(n.tool);
    // getCurrentTool's result has to be cast down to reach getName.
    EXPECT_EQ(static_cast<EditorTool *>(f.ec.getCurrentTool())->getName(), n.name);
  }
}

TEST(EditorContainerInput, MouseReportsOnlyWhenAsked) {
  InputFixture f;
  // Reporting is off until outputMouseEnabled is set, so this call leaves no message.
  f.ec.outputMouse(EC::down, 1, 2);
  EXPECT_TRUE(f.l.messages.empty());
  f.ec.outputMouseEnabled = 1;
  f.ec.outputMouse(EC::down, 1, 2);
  f.ec.outputMouse(EC::doubleclick, 3, 4.5);
  // A value that matches no known interaction is reported as "move". Whole numbers are written
  // without decimals, as in 3 beside 4.5.
  f.ec.outputMouse(EC::mouse_interaction(42), 0, 0);
  EXPECT_EQ(f.l.messages,
            (std::vector<std::string>{"mouse down 1 2", "mouse doubleclick 3 4.5", "mouse move 0 0"}));
  f.ec.postError("bad thing");
  EXPECT_EQ(f.l.errors, std::vector<std::string>{"bad thing"});
}
