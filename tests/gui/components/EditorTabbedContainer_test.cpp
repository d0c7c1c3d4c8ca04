// The tab container and its tab bar, headless: tab bookkeeping and the current tab, clicks with
// each modifier and what the owner hears, the bar's layout with the extras menu, the container's
// layout per orientation, and a painted picture.
#include "EditorTabbedContainer.h"

#include <functional>

#include "EditorModifiers.h"
#include "EditorTabBarButton.h"
#include "EditorTabbedButtonBar.h"
#include "TabbedContainerOwner.h"
#include "guitest.h"

using R = juce::Rectangle<int>;
using Bar = EditorTabbedButtonBar;
using M = EditorModifiers;

namespace {

// Records every call the tab classes make, in order, as text; views start visible.
class RecordingOwner : public TabbedContainerOwner {
 public:
  explicit RecordingOwner(int views = 8) : shown(size_t(views), true) {}
  // An index outside the list counts as hidden, so a wrong index cannot read past the vector.
  bool isViewVisible(int view) override {
    return view >= 0 && view < int(shown.size()) && shown[size_t(view)];
  }
  // The call is recorded before the range check, so a request for a view that does not exist still
  // shows up in calls.
  void setViewVisible(int view, int visible) override {
    calls.push_back("setViewVisible " + std::to_string(view) + " " + std::to_string(visible));
    if (view >= 0 && view < int(shown.size())) shown[size_t(view)] = visible != 0;
  }
  // Leaves exactly one view shown, or none when the index is out of range.
  void setSoloView(int view) override {
    calls.push_back("setSoloView " + std::to_string(view));
    for (size_t i = 0; i < shown.size(); ++i) shown[i] = int(i) == view;
  }
  bool isVertical() override { return vertical; }
  juce::Colour getBackgroundColor() override { return juce::Colours::white; }
  juce::Colour getViewForegroundColor(int view) override {
    return view >= 0 && view < int(shown.size()) ? foreground : juce::Colours::black;
  }
  float getOpacity() override { return 0.5f; }
  void setOpacity(int view, float) override { calls.push_back("setOpacity " + std::to_string(view)); }
  void currentTabChanged(int index) override {
    calls.push_back("currentTabChanged " + std::to_string(index));
  }
  // Turns the atoms into text such as "view 2 visible 0", in the same list as the other calls, so
  // the order between a change and its report can be checked.
  void outputViewAtoms(int view, int count, EditorAtom *atoms) override {
    calls.push_back("view " + std::to_string(view) + " " + RecordingListener::text(count, atoms));
  }

  std::vector<bool> shown;
  bool vertical = false;
  juce::Colour foreground = juce::Colours::black;
  std::vector<std::string> calls;
};

// A tab whose best length is fixed, so that layouts do not hang on font metrics.
class FixedTab : public EditorTabBarButton {
 public:
  FixedTab(const juce::String &name, EditorTabbedButtonBar *bar, int index, int best)
      : EditorTabBarButton(name, bar, index), best(best) {}
  int getBestTabLength(int) override { return best; }
  int best;
};

// A bar whose tabs all have the same best length.
class FixedBar : public EditorTabbedButtonBar {
 public:
  FixedBar(TabbedContainerOwner *owner, Orientation o, int best)
      : EditorTabbedButtonBar(owner, o), best(best) {}
  // The bar gets its buttons from this factory method, so overriding it is enough to give each tab
  // the fixed length.
  EditorTabBarButton *createTabButton(const juce::String &name, int index) override {
    return new FixedTab(name, this, index, best);
  }
  int best;
};

// A tab container over a recording owner, with `n` plain content components.
struct TabsFixture {
  explicit TabsFixture(int n, int w = 300, int h = 200, Bar::Orientation o = Bar::TabsAtTop) {
    tc.setBounds(0, 0, w, h);
    tc.setTabBarDepth(20);
    for (int i = 0; i < n; ++i) {
      // The fixture keeps ownership: addTab gets false for its delete flag, so removing a tab
      // leaves the component alive in contents.
      contents.push_back(std::make_unique<juce::Component>());
      tc.addTab("tab" + juce::String(i), juce::Colours::white, contents.back().get(), false, -1);
    }
    // Adding the first tab already reports "currentTabChanged 0"; clearing here lets a test see
    // only what it causes itself.
    owner.calls.clear();
  }
  // Declared before tc, which takes its address. Members are destroyed in reverse order, so the
  // owner outlives the container.
  RecordingOwner owner;
  EditorTabbedContainer tc{&owner, Bar::TabsAtTop};
  std::vector<std::unique_ptr<juce::Component>> contents;
};

}  // namespace

// The owner hears of a removal that changes the current index or replaces the current tab.
// Removing the current middle tab therefore reports 1 although the index was 1 before, and
// removing tab 0 with 2 current reports the shift to 1. Inserting in front of the current tab also
// shifts the index, from 1 to 2, but reports nothing. Requests with a bad index are ignored,
// except that selecting one clears the selection to -1.
TEST(EditorTabbedContainer, BookkeepingKeepsTheCurrentTabAndTellsTheOwner) {
  struct Case {
    const char *name;
    int tabs, current;
    std::function<void(EditorTabbedContainer &)> act;
    int expectCurrent;
    std::vector<std::string> expectCalls;
    juce::StringArray expectNames;
  } cases[] = {
      {"removing the current last tab makes the previous one current",
       3,
       2,
       [](auto &tc) { tc.removeTab(2); },
       1,
       {"currentTabChanged 1"},
       {"tab0", "tab1"}},
      {"removing the current middle tab makes its successor current",
       3,
       1,
       [](auto &tc) { tc.removeTab(1); },
       1,
       {"currentTabChanged 1"},
       {"tab0", "tab2"}},
      {"removing the only tab leaves none current",
       1,
       0,
       [](auto &tc) { tc.removeTab(0); },
       -1,
       {"currentTabChanged -1"},
       {}},
      {"removing a tab before the current one keeps the same tab current",
       3,
       2,
       [](auto &tc) { tc.removeTab(0); },
       1,
       {"currentTabChanged 1"},
       {"tab1", "tab2"}},
      {"removing a tab after the current one changes nothing",
       3,
       0,
       [](auto &tc) { tc.removeTab(2); },
       0,
       {},
       {"tab0", "tab1"}},
      {"a negative index is ignored", 2, 1, [](auto &tc) { tc.removeTab(-1); }, 1, {}, {"tab0", "tab1"}},
      {"an index past the end is ignored", 2, 1, [](auto &tc) { tc.removeTab(2); }, 1, {}, {"tab0", "tab1"}},
      {"inserting before the current tab moves it along silently",
       2,
       1,
       [](auto &tc) { tc.addTab("new", juce::Colours::red, nullptr, false, 0); },
       2,
       {},
       {"new", "tab0", "tab1"}},
      {"selecting past the end means no current tab",
       2,
       1,
       [](auto &tc) { tc.setCurrentTabIndex(5); },
       -1,
       {"currentTabChanged -1"},
       {"tab0", "tab1"}},
      {"selecting the current tab again says nothing",
       2,
       1,
       [](auto &tc) { tc.setCurrentTabIndex(1); },
       1,
       {},
       {"tab0", "tab1"}},
      {"renaming out of range is ignored",
       2,
       0,
       [](auto &tc) { tc.setTabName(4, "x"); },
       0,
       {},
       {"tab0", "tab1"}},
      {"moving a tab moves its name and colour, not the current index",
       3,
       0,
       [](auto &tc) { tc.getTabbedButtonBar().moveTab(0, 2); },
       0,
       {},
       {"tab1", "tab2", "tab0"}},
      {"clearing tells the owner that no tab is current",
       2,
       0,
       [](auto &tc) { tc.clearTabs(); },
       -1,
       {"currentTabChanged -1"},
       {}},
  };
  for (auto &c : cases) {
    SCOPED_TRACE(c.name);
    TabsFixture f(c.tabs);
    f.tc.setCurrentTabIndex(c.current);
    // Selecting the starting tab may itself report a change, so the list is emptied again just
    // before the action under test.
    f.owner.calls.clear();
    c.act(f.tc);
    EXPECT_EQ(f.tc.getCurrentTabIndex(), c.expectCurrent);
    EXPECT_EQ(f.owner.calls, c.expectCalls);
    EXPECT_EQ(f.tc.getTabNames(), c.expectNames);
    // The front button and the shown content always belong to the current tab.
    for (int i = 0; i < f.tc.getNumTabs(); ++i) {
      auto *b = f.tc.getTabbedButtonBar().getTabButton(i);
      ASSERT_NE(b, nullptr);
      EXPECT_EQ(b->getToggleState(), i == c.expectCurrent) << "tab " << i;
    }
    // With no current tab the index is -1 and there is no content to look at, so the checks below
    // are skipped.
    juce::Component *panel = f.tc.getTabContentComponent(c.expectCurrent);
    if (panel) {
      EXPECT_TRUE(f.tc.isSelected(panel));
      EXPECT_EQ(panel->getParentComponent(), &f.tc);
    }
  }
}

TEST(EditorTabbedContainer, FirstTabBecomesCurrentAndShowsItsContent) {
  RecordingOwner owner;
  EditorTabbedContainer tc(&owner, Bar::TabsAtTop);
  tc.setBounds(0, 0, 300, 200);
  juce::Component content;
  tc.addTab("only", juce::Colours::red, &content, false, -1);
  EXPECT_EQ(owner.calls, std::vector<std::string>{"currentTabChanged 0"});
  EXPECT_EQ(tc.getCurrentTabIndex(), 0);
  EXPECT_EQ(content.getParentComponent(), &tc);
  EXPECT_TRUE(content.isVisible());
  // The outline of 1 runs along the three sides away from the tabs: width 300 - 2 = 298, height
  // 200 - 30 - 1 = 169, and no gap below the tab bar at y 30.
  EXPECT_EQ(content.getBounds(), R(1, 30, 298, 169)) << "below the default depth, inside the default outline";
  EXPECT_EQ(tc.getTabContentComponent(1), nullptr);
  // Indices past the end are answered with null and a transparent colour and do not fail.
  EXPECT_EQ(tc.getTabBackgroundColour(7), juce::Colours::transparentBlack);
}

TEST(EditorTabbedContainer, ContentsMarkedForDeletionGoWithTheirTabs) {
  RecordingOwner owner;
  auto tc = std::make_unique<EditorTabbedContainer>(&owner, Bar::TabsAtTop);
  juce::Component kept;
  // A SafePointer turns null when its component is deleted, which makes it the probe for deletion
  // here. The component itself belongs to the container once addTab is given true.
  juce::Component::SafePointer<juce::Component> owned = new juce::Component;
  juce::Component::SafePointer<juce::Component> ownedToo = new juce::Component;
  tc->addTab("kept", juce::Colours::red, &kept, false, -1);
  tc->addTab("owned", juce::Colours::red, owned.getComponent(), true, -1);
  tc->addTab("ownedToo", juce::Colours::red, ownedToo.getComponent(), true, -1);
  // The tab to be removed is made current first, so its content is deleted while it is the one on
  // show.
  tc->setCurrentTabIndex(1);
  tc->removeTab(1);
  EXPECT_EQ(owned.getComponent(), nullptr);
  EXPECT_EQ(tc->getNumTabs(), 2);
  owner.calls.clear();
  tc.reset();
  EXPECT_EQ(ownedToo.getComponent(), nullptr);
  EXPECT_TRUE(owner.calls.empty()) << "a container going away tells its owner nothing";
  // Content added with false survives the container and is left without a parent, so its owner can
  // go on using it.
  EXPECT_EQ(kept.getParentComponent(), nullptr);
}

// The fixture starts with tab 0 current and every view visible, and each case clicks tab 2. The
// expected order of precedence is: the right button or control does nothing, then command toggles
// visibility without selecting, then alt selects and solos, and otherwise the click selects. Shift
// never makes a difference.
TEST(EditorTabbedContainer, ClicksActOnViewsByModifier) {
  struct Case {
    const char *name;
    int mods;
    int expectCurrent;
    std::vector<std::string> expectCalls;
    bool expectShown;
  } cases[] = {
      {"plain click selects", M::leftButton, 2, {"currentTabChanged 2"}, true},
      {"shift adds nothing", M::leftButton | M::shift, 2, {"currentTabChanged 2"}, true},
      {"command hides the view and keeps the current tab",
       M::leftButton | M::command,
       0,
       {"setViewVisible 2 0", "view 2 visible 0"},
       false},
      {"command wins over alt and shift",
       M::leftButton | M::command | M::alt | M::shift,
       0,
       {"setViewVisible 2 0", "view 2 visible 0"},
       false},
      {"alt selects and solos",
       M::leftButton | M::alt,
       2,
       {"currentTabChanged 2", "setSoloView 2", "view 2 visible solo"},
       true},
      {"control changes nothing", M::leftButton | M::control, 0, {}, true},
      {"right button changes nothing", M::rightButton, 0, {}, true},
      {"control wins over command", M::leftButton | M::control | M::command, 0, {}, true},
  };
  for (auto &c : cases) {
    SCOPED_TRACE(c.name);
    TabsFixture f(3);
    // Calls the button's click handler directly with the modifiers converted for JUCE, so neither
    // mouse events nor hit testing play a part.
    f.tc.getTabbedButtonBar().getTabButton(2)->clicked(M(c.mods).toJuce());
    EXPECT_EQ(f.tc.getCurrentTabIndex(), c.expectCurrent);
    EXPECT_EQ(f.owner.calls, c.expectCalls);
    EXPECT_EQ(f.owner.shown[2], c.expectShown);
  }
}

TEST(EditorTabbedContainer, CommandClickTwiceShowsTheViewAgain) {
  TabsFixture f(2);
  auto *b = f.tc.getTabbedButtonBar().getTabButton(1);
  b->clicked(M(M::command).toJuce());
  b->clicked(M(M::command).toJuce());
  // Each click makes two calls, first the change and then its report. The owner keeps the state
  // set by the first click, and the second click reverses it. Tab 0 stays current throughout.
  EXPECT_EQ(f.owner.calls, (std::vector<std::string>{"setViewVisible 1 0", "view 1 visible 0",
                                                     "setViewVisible 1 1", "view 1 visible 1"}));
  EXPECT_EQ(f.tc.getCurrentTabIndex(), 0);
}

// At best length each tab starts 100 - 19 = 81 after the one before, 262 for three. In a bar of
// 243 the lengths scale by 243 / 262, and 92.7 is cut to 92, which gives steps of 73. In the last
// case the scale would fall below the floor of 0.7, so the length is 70.7 cut to 70; a second tab
// would run from 51 to 121, past the bar's 81, and goes into the menu.
TEST(EditorTabbedButtonBar, TabsShrinkThenOverflowIntoTheExtrasMenu) {
  // Depth 30: tabs overlap by 1 + 30 / 3 plus twice the 4 pixels around a tab, 19 in all.
  struct Case {
    const char *name;
    int width, tabs, best;
    std::vector<R> expectBounds;  // of the shown tabs, in tab order
    int expectShown;
    bool expectExtras;
  } cases[] = {
      {"tabs at their best length",
       400,
       3,
       100,
       {R(0, 0, 100, 30), R(81, 0, 100, 30), R(162, 0, 100, 30)},
       3,
       false},
      {"tabs shrunk to fit exactly",
       243,
       3,
       100,
       {R(0, 0, 92, 30), R(73, 0, 92, 30), R(146, 0, 92, 30)},
       3,
       false},
      {"one tab at 70 per cent, truncated, the rest in the menu", 81, 2, 101, {R(0, 0, 70, 30)}, 1, true},
  };
  for (auto &c : cases) {
    SCOPED_TRACE(c.name);
    RecordingOwner owner;
    FixedBar bar(&owner, Bar::TabsAtTop, c.best);
    bar.setBounds(0, 0, c.width, 30);
    for (int i = 0; i < c.tabs; ++i) bar.addTab("t" + juce::String(i), juce::Colours::white, -1);
    int shown = 0;
    for (int i = 0; i < c.tabs; ++i) {
      auto *b = bar.getTabButton(i);
      // Tabs that did not fit stay in the bar as invisible buttons, so they are skipped and the
      // shown ones are counted separately.
      if (!b->isVisible()) continue;
      ASSERT_LT(size_t(shown), c.expectBounds.size());
      EXPECT_EQ(b->getBounds(), c.expectBounds[size_t(shown)]) << "tab " << i;
      // The overlap is taken from the depth of the active area, 30 - 4 = 26, as 1 + 26 / 3 = 9 in
      // whole numbers; the full depth of 30 would give 11.
      EXPECT_EQ(b->getOverlap(), 9);
      ++shown;
    }
    EXPECT_EQ(shown, c.expectShown);
    EXPECT_EQ(bar.getExtrasButton() != nullptr, c.expectExtras);
    if (!c.expectExtras) continue;
    // The button is a square of 70 per cent of the depth, 21, set against the far end of the bar:
    // 81 - 21 = 60.
    EXPECT_EQ(bar.getExtrasButton()->getBounds(), R(60, 5, 21, 21));
    // The menu lists the hidden tabs; choosing one makes it current.
    const juce::PopupMenu menu = bar.getExtrasMenu();
    juce::PopupMenu::MenuItemIterator items(menu);
    std::vector<int> ids;
    while (items.next()) ids.push_back(items.getItem().itemID);
    // Item ids are the tab index plus one, because a popup menu uses 0 for "nothing chosen". The
    // hidden tab 1 is therefore item 2, and choosing 2 below selects index 1.
    EXPECT_EQ(ids, std::vector<int>{2});
    owner.calls.clear();
    bar.extrasMenuItemChosen(2);
    EXPECT_EQ(bar.getCurrentTabIndex(), 1);
    EXPECT_EQ(owner.calls, std::vector<std::string>{});  // a bare bar forwards nothing to the owner
  }
}

// The straight part is the active area less the overlap on both sides: 4 + 9 = 13 up to 96 - 9 =
// 87, exclusive. It hits over the full height, even at y 0 above the active area. Beside it the
// sides slope, widening towards the content: (5, 5) misses, while (8, 28) near the base hits.
TEST(EditorTabbedButtonBar, TabsHitOnTheirShapeOnly) {
  RecordingOwner owner;
  FixedBar bar(&owner, Bar::TabsAtTop, 100);
  bar.setBounds(0, 0, 400, 30);
  bar.addTab("a", juce::Colours::white, -1);
  auto *b = bar.getTabButton(0);
  // Active area (4, 4, 92, 26), overlap 9: the straight part runs from x 13 to 86.
  struct Probe {
    int x, y;
    bool hit;
  } probes[] = {{13, 0, true}, {86, 29, true}, {50, 15, true}, {5, 5, false}, {95, 5, false}, {8, 28, true}};
  for (auto &p : probes) EXPECT_EQ(b->hitTest(p.x, p.y), p.hit) << p.x << "," << p.y;
}

// The content gets what the bar leaves over. In the last case the three sides away from the tabs
// are inset by indent plus outline, 3, and the tab side by the indent alone: y is 20 + 2 = 22,
// width 300 - 6 = 294 and height 200 - 22 - 3 = 175.
TEST(EditorTabbedContainer, LayoutFollowsOrientationDepthAndIndent) {
  struct Case {
    const char *name;
    Bar::Orientation orientation;
    int depth, indent, outline;
    R expectBar, expectContent;
  } cases[] = {
      {"top", Bar::TabsAtTop, 20, 0, 0, R(0, 0, 300, 20), R(0, 20, 300, 180)},
      {"bottom", Bar::TabsAtBottom, 20, 0, 0, R(0, 180, 300, 20), R(0, 0, 300, 180)},
      {"left", Bar::TabsAtLeft, 20, 0, 0, R(0, 0, 20, 200), R(20, 0, 280, 200)},
      {"right", Bar::TabsAtRight, 20, 0, 0, R(280, 0, 20, 200), R(0, 0, 280, 200)},
      {"hidden tabs give the whole area", Bar::TabsAtTop, 0, 0, 0, R(0, 0, 300, 0), R(0, 0, 300, 200)},
      {"indent and outline inset the content", Bar::TabsAtTop, 20, 2, 1, R(0, 0, 300, 20),
       R(3, 22, 294, 175)},
  };
  for (auto &c : cases) {
    SCOPED_TRACE(c.name);
    TabsFixture f(2);
    f.tc.setOrientation(c.orientation);
    f.tc.setIndent(c.indent);
    f.tc.setOutline(juce::Colours::grey, c.outline);
    f.tc.setTabBarDepth(c.depth);
    f.tc.resized();
    EXPECT_EQ(f.tc.getTabbedButtonBar().getBounds(), c.expectBar);
    EXPECT_EQ(f.contents[0]->getBounds(), c.expectContent);
    // The content of the tab that is not current is laid out as well, so it already has the right
    // size when its tab is selected.
    EXPECT_EQ(f.contents[1]->getBounds(), c.expectContent);
  }
}

// An index of -1 recolours every tab, while a valid index recolours just that one. The opacity
// request names the current view, 1, and not the -1 that was passed in.
TEST(EditorTabbedContainer, BackgroundAndOpacityReachTheCurrentView) {
  TabsFixture f(3);
  f.tc.setCurrentTabIndex(1);
  f.owner.calls.clear();
  f.tc.backgroundChanged(-1, juce::Colours::blue);
  EXPECT_EQ(f.owner.calls, std::vector<std::string>{"setOpacity 1"});
  for (int i = 0; i < 3; ++i) EXPECT_EQ(f.tc.getTabBackgroundColour(i), juce::Colours::blue);
  f.tc.backgroundChanged(2, juce::Colours::red);
  EXPECT_EQ(f.tc.getTabBackgroundColour(2), juce::Colours::red);
  EXPECT_EQ(f.tc.getTabBackgroundColour(0), juce::Colours::blue);
}

TEST(EditorTabbedContainer, PictureShowsTheFrontTabTheShadowAndTheContentColour) {
  RecordingOwner owner(2);
  EditorTabbedContainer tc(&owner, Bar::TabsAtTop);
  tc.setBounds(0, 0, 300, 200);
  tc.setTabBarDepth(20);
  tc.setOutline(juce::Colours::white, 0);
  tc.addTab("first", juce::Colours::yellow, nullptr, false, -1);
  tc.addTab("second", juce::Colours::yellow, nullptr, false, -1);
  // Hidden before the picture is taken, since the second tab's label is struck through only for a
  // view the owner reports as not visible.
  owner.shown[1] = false;
  const juce::Image image = paintedImage(tc);
  EXPECT_EQ(image.getPixelAt(150, 100), juce::Colours::yellow) << "content area in the current tab's colour";
  EXPECT_EQ(image.getPixelAt(299, 5).getAlpha(), 0) << "the strip beyond the tabs is left clear";
  // The shadow line along the content side, outside the front tab.
  EXPECT_GT(image.getPixelAt(295, 19).getAlpha(), 0);
  auto *front = tc.getTabbedButtonBar().getTabButton(0);
  const auto inFront = front->getBounds().getCentre().translated(0, 6);
  EXPECT_EQ(image.getPixelAt(inFront.x, inFront.y).getAlpha(), 255) << "the front tab is filled";
  auto *hidden = tc.getTabbedButtonBar().getTabButton(1);
  int x, y, w, h;
  // The active area is in the button's own coordinates, so the button's position is added before
  // the pixel is looked up in the container's image.
  hidden->getActiveArea(x, y, w, h);
  // The same formula as the tab's overlap: it skips the sloped side, and the 2 pixels added below
  // land on the start of the strike.
  const int indent = 1 + h / 3;
  // The strike through a hidden view's label begins where no glyph is.
  const auto strike = image.getPixelAt(hidden->getX() + x + indent + 2, hidden->getY() + y + h / 2);
  // Plain yellow has a brightness of 1, so a value below 0.8 means that the darker line was drawn
  // over the tab.
  EXPECT_LT(strike.getBrightness(), 0.8f) << "struck through";
}

// Here a real EditorContainer stands behind the tabs in place of the recording owner, so the
// expected lists show what its listener is told. The foremost property is reported with -1 in
// place of a view index, and it comes before the solo report. A command click leaves view 0
// foremost.
TEST(EditorTabbedContainer, InAnEditorContainerClicksReportForemostThenVisibility) {
  struct Case {
    const char *name;
    int mods;
    std::vector<std::string> expectReports;
    std::vector<bool> expectShown;
    int expectForemost;
  } cases[] = {
      {"plain click", M::leftButton, {"property -1 foremost"}, {true, true, true}, 2},
      {"alt click: foremost first, then solo",
       M::leftButton | M::alt,
       {"property -1 foremost", "view 2 visible solo"},
       {false, false, true},
       2},
      {"command click: only visibility",
       M::leftButton | M::command,
       {"view 2 visible 0"},
       {true, true, false},
       0},
  };
  for (auto &c : cases) {
    SCOPED_TRACE(c.name);
    // Reports of both kinds in one list, in the order they were made.
    struct Listener : RecordingListener {
      void outputProperty(int view, juce::String name) override {
        reports.push_back("property " + std::to_string(view) + " " + name.toStdString());
      }
      void outputViewAtoms(int view, int count, EditorAtom *atoms) override {
        reports.push_back("view " + std::to_string(view) + " " + text(count, atoms));
      }
      std::vector<std::string> reports;
    } l;
    EditorContainer ec(&l);
    ec.setSize(300, 200);
    auto views = addViews(ec, 3);
    // Adding the views may produce reports of its own; only those of the click are compared.
    l.reports.clear();
    ec.tabbedContainer->getTabbedButtonBar().getTabButton(2)->clicked(M(c.mods).toJuce());
    EXPECT_EQ(l.reports, c.expectReports);
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(views[i]->isViewVisible(), c.expectShown[i]) << "view " << i;
    // The container's index and the view's own flag have to change together, so both are checked
    // against the same expectation.
    EXPECT_EQ(ec.foremost, c.expectForemost);
    EXPECT_EQ(views[2]->foremostNow, c.expectForemost == 2);
    // Holds in all three cases: hiding view 2 does not take it out of the tab container.
    EXPECT_EQ(views[2]->getParentComponent(), ec.tabbedContainer.get());
  }
}

// The current tab's view always stays shown in the superposed layout: a command-click on its tab
// changes nothing and reports nothing, so that "getview N visible" and the report agree.
TEST(EditorTabbedContainer, CommandClickOnTheCurrentTabReportsOnlyWhatHappened) {
  struct Listener : RecordingListener {
    void outputViewAtoms(int view, int count, EditorAtom *atoms) override {
      reports.push_back("view " + std::to_string(view) + " " + text(count, atoms));
    }
    std::vector<std::string> reports;
  } l;
  EditorContainer ec(&l);
  ec.setSize(300, 200);
  auto views = addViews(ec, 3);
  // The test depends on tab 0 being current, so it stops here if adding views ever selects another
  // one.
  ASSERT_EQ(ec.tabbedContainer->getCurrentTabIndex(), 0);
  l.reports.clear();
  ec.tabbedContainer->getTabbedButtonBar().getTabButton(0)->clicked(M(M::leftButton | M::command).toJuce());
  EXPECT_TRUE(views[0]->isViewVisible());
  // The streamed front() is evaluated only when the expectation fails, which means that the list
  // has an entry; on success the empty vector is not touched.
  EXPECT_TRUE(l.reports.empty()) << l.reports.front();
  // Another tab's view still hides and says so.
  ec.tabbedContainer->getTabbedButtonBar().getTabButton(1)->clicked(M(M::leftButton | M::command).toJuce());
  EXPECT_FALSE(views[1]->isViewVisible());
  EXPECT_EQ(l.reports, std::vector<std::string>{"view 1 visible 0"});
}
