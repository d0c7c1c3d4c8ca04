// The editor container's per-view settings: which views a setter reaches and which it refreshes,
// ordered and aligned value bounds, container-wide colours and opacity, data changes, replacing a
// view, the foremost view and the lists of changed settings.
#include <algorithm>
#include <functional>

#include "EditorContainer.h"
#include "EditorContainerListener.h"
#include "EditorDomainRuler.h"
#include "EditorResizerBar.h"
#include "EditorTabbedContainer.h"
#include "guitest.h"

using EC = EditorContainer;

namespace {

// Only the number of announcements matters to the tests, so nothing about the change itself is
// kept.
struct CountingListener : EditorContainerListener {
  void containerChanged() override { ++changes; }
  int changes = 0;
};

// Three views, superposed, with a container listener; the record of building them forgotten.
struct SettingsFixture : ContainerFixture {
  // The listener is added after the views and forget() comes last, so a test starts with empty
  // records and a count of 0. Otherwise calls made while the views were being added would mix with
  // those of the setter under test.
  explicit SettingsFixture(int n = 3, EC::layout_type layout = EC::superposed)
      : ContainerFixture(500, 300, layout) {
    views = addViews(ec, n);
    ec.containerListeners.add(&counter);
    forget();
  }
  // The container belongs to the base class and is destroyed after the members of this one. The
  // counter has to leave the listener list here, or the container would be left holding a pointer
  // to a destroyed listener.
  ~SettingsFixture() { ec.containerListeners.removeAllInstancesOf(&counter); }
  // Clears what was recorded, not what was set: the container's settings and the views' bounds
  // stay. Tests call it between steps so that a check on a list sees only what the next step
  // added.
  void forget() {
    for (auto *v : views) v->forget();
    l.messages.clear();
    l.properties.clear();
    counter.changes = 0;
  }
  // Plain pointers to views that the container owns. An entry goes stale once a test takes its
  // view out and deletes it, and forget() must not be called after that.
  std::vector<FakeView *> views;
  CountingListener counter;
};

}  // namespace

// Each case runs one setter on three views and compares, view by view, the last call recorded and
// the flags of the last refresh. Views outside `reached` must have recorded nothing, which catches
// a setter that reaches too many. The two lists can differ: automatic bounds go to one view, yet
// all three are refreshed.
TEST(EditorContainerSettings, EachSetterReachesItsViewsAndRefreshesWhatItChanged) {
  // The lambdas take the atoms by reference, which holds because the cases run inside this
  // function.
  EditorAtom atoms[2] = {EditorAtom::fromFloat(1), EditorAtom::fromFloat(2)};
  const juce::Colour red = juce::Colours::red;
  struct Case {
    const char *name;
    // Takes the container as an argument because the fixture is built in the loop, after this
    // table.
    std::function<void(EC &)> set;
    std::vector<int> reached;  // views whose last call is `call`
    // The fake view's text for a call, with the values as they arrive: a font size of 2 is
    // expected as 4, bounds of 9 and 1 as "1 9".
    std::string call;
    std::vector<int> refreshed;  // views refreshed once, with the flags below
    // The expected pair in the refresh log, data first and ruler second; not looked at when no
    // view is refreshed.
    bool data, ruler;
  } cases[] = {
      {"an index past the views is the last view; fonts at least 4",
       [](EC &ec) { ec.setViewFontSize(7, 2); },
       {2},
       "fontSize 4",
       {2},
       true,
       false},
      {"a negative index is every view",
       [](EC &ec) { ec.setViewFontSize(-1, 12); },
       {0, 1, 2},
       "fontSize 12",
       {0, 1, 2},
       true,
       false},
      {"grid on only for exactly 1",
       [](EC &ec) { ec.setViewGridVisible(1, 2); },
       {1},
       "gridVisible 0",
       {1},
       true,
       true},
      {"grid on", [](EC &ec) { ec.setViewGridVisible(0, 1); }, {0}, "gridVisible 1", {0}, true, true},
      {"grid colour", [=](EC &ec) { ec.setViewGridColor(0, red); }, {0}, "grid FF0000", {0}, true, true},
      {"header",
       [](EC &ec) { ec.setViewHeaderVisible(1, ZenkEditor::columns); },
       {1},
       "header 1",
       {1},
       true,
       true},
      {"header border",
       [=](EC &ec) { ec.setViewHeaderBorderColor(1, red); },
       {1},
       "headerBorder FF0000",
       {1},
       true,
       true},
      {"header foreground",
       [=](EC &ec) { ec.setViewHeaderForegroundColor(1, red); },
       {1},
       "headerFg FF0000",
       {1},
       true,
       true},
      {"header background",
       [=](EC &ec) { ec.setViewHeaderBackgroundColor(1, red); },
       {1},
       "headerBg FF0000",
       {1},
       true,
       true},
      {"depth", [](EC &ec) { ec.setViewDepth(0, 2, 4); }, {0}, "depth 2 4", {0}, true, true},
      {"foreground", [=](EC &ec) { ec.setViewForegroundColor(2, red); }, {2}, "fg FF0000", {2}, true, true},
      {"background of one",
       [=](EC &ec) {
         ec.setViewBackgroundColor(1, red);
         // The front view takes the container's opacity with every background change, and only that.
         auto *front = dynamic_cast<FakeView *>(ec.views[0].get());
         // The views other than 1 are expected to have no calls, so this one side effect is taken
         // out of the record. The list is compared as a whole: had the front view received
         // anything more, the record would stay and the check in the loop would fail.
         if (front && front->calls == std::vector<std::string>{"opacity 0"}) front->calls.clear();
       },
       {1},
       "bg FF0000",
       {1},
       true,
       true},
      {"values", [&](EC &ec) { ec.setViewValues(1, 2, atoms); }, {1}, "values 2", {1}, true, true},
      {"added values", [&](EC &ec) { ec.addViewValues(1, 2, atoms); }, {1}, "add 2", {1}, true, true},
      {"deleted values", [&](EC &ec) { ec.deleteViewValues(1, 2, atoms); }, {1}, "delete 2", {1}, true, true},
      {"auto bounds of one refresh every view",
       [](EC &ec) { ec.setViewAutoBounds(0, 1); },
       {0},
       "autoBounds 1",
       {0, 1, 2},
       true,
       true},
      {"names", [](EC &ec) { ec.setViewDrawNames(0, true); }, {0}, "drawNames 1", {0}, true, false},
      {"mean", [](EC &ec) { ec.setViewDrawMean(0, true); }, {0}, "drawMean 1", {0}, true, false},
      {"line thickness",
       [](EC &ec) { ec.setViewLineThickness(2, 3); },
       {2},
       "lineThickness 3",
       {2},
       true,
       false},
      {"shape", [](EC &ec) { ec.setViewShape(2, "bars"); }, {2}, "shape bars", {2}, true, false},
      {"inner layout", [](EC &ec) { ec.setViewLayout(2, "stack"); }, {2}, "layout stack", {2}, true, false},
      {"inner foremost", [](EC &ec) { ec.setViewForemost(2, 4); }, {2}, "inner 4", {2}, true, false},
      {"view opacity", [](EC &ec) { ec.setViewOpacity(2, 0.5f); }, {2}, "viewOpacity 0.5", {2}, true, false},
      {"gradient",
       [](EC &ec) { ec.setViewForegroundColorGradient(2, true); },
       {2},
       "gradient 1",
       {2},
       true,
       false},
      {"colour mode", [](EC &ec) { ec.setViewColorMode(2, "hue"); }, {2}, "colorMode hue", {2}, true, false},
      {"column names",
       [](EC &ec) {
         ec.setViewParameterColumnNames(0, {"a", "b"}, {1, 2});
       },
       {0},
       "columns a/b 2",
       {0},
       true,
       false},
      {"selection",
       [](EC &ec) {
         // The list is recorded by its length and the flag as 1, hence "selection 2 1".
         ec.setViewSelection(0, {1, 3}, true);
       },
       {0},
       "selection 2 1",
       {0},
       true,
       false},
      {"visible indexes",
       [](EC &ec) { ec.setViewVisibleIndexes(0, false, {4}); },
       {0},
       "visibleIndexes 0 1",
       {0},
       true,
       false},
      {"scrollbars refresh nothing",
       [](EC &ec) { ec.setViewScrollbarsVisible(-1, true); },
       {0, 1, 2},
       "scrollbars 1",
       {},
       false,
       false},
      {"equal bounds widen by one",
       [](EC &ec) { ec.setViewBounds(0, 5, 5); },
       {0},
       "bounds 5 6",
       {0},
       true,
       true},
      {"reversed bounds are ordered",
       [](EC &ec) { ec.setViewBounds(0, 9, 1); },
       {0},
       "bounds 1 9",
       {0},
       true,
       true},
      {"a minimum above the maximum is ordered",
       [](EC &ec) { ec.setViewMin(0, 2); },
       {0},
       "bounds 1 2",
       {0},
       true,
       true},
      {"a minimum below the maximum stays",
       [](EC &ec) { ec.setViewMin(0, -2); },
       {0},
       "min -2",
       {0},
       true,
       true},
      {"a maximum at the minimum widens",
       [](EC &ec) { ec.setViewMax(0, 0); },
       {0},
       "bounds 0 1",
       {0},
       true,
       true},
      {"to content", [](EC &ec) { ec.setViewBoundsToContent(1); }, {1}, "toContent", {1}, true, true},
      {"default bounds", [](EC &ec) { ec.setViewBoundsDefault(1); }, {1}, "default", {1}, true, true},
      {"centre and width", [](EC &ec) { ec.setViewCenter(0, 10, 4); }, {0}, "bounds 8 12", {0}, true, true},
      {"a centre width of 0 widens",
       [](EC &ec) { ec.setViewCenter(0, 10, 0); },
       {0},
       "bounds 10 11",
       {0},
       true,
       true},
      // The fake view maps pixels to values one to one: the middle of 300 pixels, all 300 wide.
      {"centre and width from the view's mapping",
       [](EC &ec) { ec.setViewCenter(-1, -1, -1); },
       {0, 1, 2},
       "bounds 0 300",
       {0, 1, 2},
       true,
       true},
      {"offset refreshes every view",
       [](EC &ec) { ec.setViewOffset(1, 3); },
       {1},
       "offset 3",
       {0, 1, 2},
       true,
       false},
      {"step refreshes every view",
       [](EC &ec) { ec.setViewStep(-1, 2); },
       {0, 1, 2},
       "step 2",
       {0, 1, 2},
       true,
       false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    // A new container for each case puts the bounds back to 0 and 1, which the cases with a single
    // minimum or maximum rely on. A minimum of 2 lies above 1 and gives 1 to 2; a maximum of 0
    // equals the minimum and gives 0 to 1.
    SettingsFixture f;
    c.set(f.ec);
    for (int k = 0; k < 3; ++k) {
      SCOPED_TRACE(k);
      auto *v = f.views[size_t(k)];
      const bool reached = std::find(c.reached.begin(), c.reached.end(), k) != c.reached.end();
      if (reached)
        EXPECT_EQ(v->lastCall(), c.call);
      else
        EXPECT_TRUE(v->calls.empty()) << v->lastCall();
      const bool refreshed = std::find(c.refreshed.begin(), c.refreshed.end(), k) != c.refreshed.end();
      if (refreshed) {
        // An empty log has no last entry to read, so the whole test ends here and the remaining
        // cases do not run.
        ASSERT_FALSE(v->refreshLog.empty());
        // The last pair is compared, not the length of the log.
        EXPECT_EQ(v->refreshLog.back(), std::make_pair(c.data, c.ruler));
      } else {
        EXPECT_TRUE(v->refreshLog.empty());
      }
    }
    // Compares two yes-or-no answers. The scrollbar case is the one that refreshes no view, and
    // there the count has to be 0.
    EXPECT_EQ(f.counter.changes > 0, !c.refreshed.empty()) << "the container listeners hear of every refresh";
  }
}

TEST(EditorContainerSettings, WithoutViewsASetterOnlyTellsTheContainerListeners) {
  SettingsFixture f(0);
  // Three setters, three announcements: with an empty list neither index 0 nor index 3 may be used
  // to look up a view, and each setter still announces itself exactly once.
  f.ec.setViewFontSize(0, 10);
  f.ec.setViewBounds(3, 1, 2);
  f.ec.setViewBackgroundColor(0, juce::Colours::red);
  EXPECT_EQ(f.counter.changes, 3);
}

TEST(EditorContainerSettings, AlignedBoundsGiveEveryViewTheUnion) {
  SettingsFixture f(2);
  // The qualified call runs the base class version and bypasses the container, so nothing is
  // aligned yet. The first view still has 0 to 1, and its union with -2 to 0.5 is -2 to 1.
  f.views[1]->ZenkEditor::setViewBounds(-2.0f, 0.5f);
  f.ec.setAlignViewBounds(1);
  for (auto *v : f.views) {
    EXPECT_EQ(v->viewMin, -2.0f);
    EXPECT_EQ(v->viewMax, 1.0f);
  }
  // Alignment has made both views equal, so they are set apart again; the union of two equal
  // ranges would show nothing.
  f.views[0]->ZenkEditor::setViewBounds(0.0f, 1.0f);
  f.views[1]->ZenkEditor::setViewBounds(-2.0f, 0.5f);
  // The first recorded call is checked below and has to come from setViewMin, not from the
  // alignment above.
  f.forget();
  f.ec.setViewMin(0, 0.2f);
  // The first view got 0.2 to 1 first; the union of both is then applied to both.
  EXPECT_EQ(f.views[0]->calls.front(), "min 0.2");
  for (auto *v : f.views) {
    EXPECT_EQ(v->lastCall(), "bounds -2 1");
    // Exactly one entry: the first view gets a new minimum and then the union, but is refreshed
    // once.
    EXPECT_EQ(v->refreshLog, (std::vector<std::pair<bool, bool>>{{true, true}}));
  }
  f.ec.setAlignViewBounds(0);
  // The first view is about to go from -2 to 1 to 0.5 to 1. Were the two still aligned, the union
  // with 5 to 6 would be 0.5 to 6, and the second view's minimum would become 0.5.
  f.views[1]->ZenkEditor::setViewBounds(5.0f, 6.0f);
  f.ec.setViewMin(0, 0.5f);
  EXPECT_EQ(f.views[1]->viewMin, 5.0f) << "switched off, each view keeps its own";
}

TEST(EditorContainerSettings, BackgroundColoursAndTheRegionColourThatFollows) {
  struct Case {
    const char *name;
    juce::Colour background;
    // True works the region colour out from the container's background; false uses the colour
    // given along with it.
    bool follows;
    juce::Colour region;
  } cases[] = {
      {"bright backgrounds darken the region", juce::Colours::white, true, juce::Colours::white.darker(0.4f)},
      {"dark ones brighten it", juce::Colour(0xff202020), true, juce::Colour(0xff202020).brighter(0.4f)},
      {"a region colour of its own stays", juce::Colour(0xff202020), false, juce::Colours::blue},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    SettingsFixture f;
    f.ec.setRegionSelectionColor(c.follows, juce::Colours::blue);
    // One call colours the container, every view and the domain scrollbar, which has no colour of
    // its own here.
    f.ec.setColorShades(c.background);
    EXPECT_EQ(f.ec.regionColour, c.region);
    EXPECT_EQ(f.ec.getBackgroundColor(), c.background);
    for (auto *v : f.views) EXPECT_EQ(v->background, c.background);
    EXPECT_EQ(f.ec.getDomainScrollbarColor(), c.background);

    // Every view's background follows the region rule from the container's own background.
    f.ec.setRegionSelectionColor(c.follows, juce::Colours::blue);
    // The container's own background is still the one of the case, so the region colour must not
    // turn into a shade of green.
    f.ec.setViewBackgroundColor(-1, juce::Colours::green);
    EXPECT_EQ(f.ec.regionColour, c.region);
    for (auto *v : f.views) EXPECT_EQ(v->background, juce::Colours::green);
  }
}

TEST(EditorContainerSettings, OpacityReachesTheViewsOnlyWhenItChanges) {
  SettingsFixture f;
  // The container starts with an opacity of 0, so this is no change and is not passed on.
  f.ec.setOpacity(0.0f);
  EXPECT_TRUE(f.views[0]->calls.empty());
  f.ec.setOpacity(0.5f);
  for (auto *v : f.views) {
    EXPECT_EQ(v->lastCall(), "opacity 0.5");
    EXPECT_EQ(v->refreshLog.back(), std::make_pair(false, true));
  }
  f.forget();
  // With an index, one view is set and not refreshed. Indexes 3 and -1 are ignored here, while
  // setViewFontSize takes them as the last view and as every view; read that way, views 2 or 0
  // would have recorded a call.
  f.ec.setOpacity(1, 0.25f);
  f.ec.setOpacity(3, 0.25f);
  f.ec.setOpacity(-1, 0.25f);
  EXPECT_EQ(f.views[1]->lastCall(), "opacity 0.25");
  EXPECT_TRUE(f.views[0]->calls.empty() && f.views[2]->calls.empty());
  EXPECT_TRUE(f.views[1]->refreshLog.empty());
}

TEST(EditorContainerSettings, ForemostViewIsReportedOnceWhenItChanges) {
  SettingsFixture f;
  // The first view is foremost already, null is no view and the stranger is not in the container,
  // so none of the three calls may send a report.
  f.ec.setForemost(f.views[0]);
  f.ec.setForemost(static_cast<ZenkEditor *>(nullptr));
  FakeView stranger;
  f.ec.setForemost(&stranger);
  EXPECT_TRUE(f.l.properties.empty());
  // Given by pointer, the view comes to the front while the tab stays at 0. Given by index,
  // further down, the tab changes as well and the single report comes from there.
  f.ec.setForemost(f.views[2]);
  EXPECT_EQ(f.l.properties, std::vector<std::string>{"-1 foremost"});
  EXPECT_EQ(f.ec.getForemost(), 2);
  EXPECT_TRUE(f.views[2]->foremostNow);
  EXPECT_FALSE(f.views[0]->foremostNow);
  // The view that neither gained nor lost the front is refreshed too.
  EXPECT_EQ(f.views[1]->refreshLog.back(), std::make_pair(false, true));
  EXPECT_EQ(f.ec.tabbedContainer->getCurrentTabIndex(), 0) << "the tab stays";
  EXPECT_EQ(f.ec.getCurrentEditor(), f.views[2]);

  f.forget();
  f.ec.setForemost(1);
  EXPECT_EQ(f.ec.tabbedContainer->getCurrentTabIndex(), 1);
  EXPECT_EQ(f.l.properties, std::vector<std::string>{"-1 foremost"}) << "reported by the tab change";
  EXPECT_TRUE(f.ec.isForemost(f.views[1]));
  EXPECT_FALSE(f.ec.isForemost(f.views[0]));
  // Ignored rather than clamped, which would have made view 2 foremost.
  f.ec.setForemost(7);
  EXPECT_EQ(f.ec.getForemost(), 1);
}

TEST(EditorContainerSettings, ViewListQueries) {
  SettingsFixture f;
  int object = 0;
  f.views[1]->object = &object;
  // A hidden view stays in the list: it keeps index 2, and only the visible count drops to 2.
  f.views[2]->shown = false;
  EXPECT_TRUE(f.ec.hasEditors());
  EXPECT_EQ(f.ec.getIndexOfView(f.views[2]), 2);
  EXPECT_EQ(f.ec.getIndexOfView(static_cast<ZenkEditor *>(nullptr)), -1);
  EXPECT_EQ(f.ec.getEditorObject(1), &object);
  EXPECT_EQ(f.ec.getEditorObject(3), nullptr);
  EXPECT_EQ(f.ec.getEditorObject(-1), nullptr);
  EXPECT_EQ(f.ec.getEditorsVisibleSize(), 2);
  EXPECT_EQ(f.ec.getOrientation(), "horizontal");
  // One call has to keep three places in step: the view's title, its name and its tab.
  f.ec.changeViewName(1, "pitch");
  EXPECT_EQ(f.views[1]->title, "pitch");
  EXPECT_EQ(f.views[1]->getViewName(), "pitch");
  EXPECT_EQ(f.ec.tabbedContainer->getTabNames()[1], "pitch");
  // An index past the end is ignored; clamped, it would have renamed the last view.
  f.ec.changeViewName(5, "none");
  EXPECT_EQ(f.views[2]->title, "view2");

  SettingsFixture empty(0);
  EXPECT_FALSE(empty.ec.hasEditors());
  EXPECT_EQ(empty.ec.getCurrentEditor(), nullptr);
}

TEST(EditorContainerSettings, DataChangesReDeriveTheDomainUnlessFramesWereOnlyAddedOrRemoved) {
  struct Case {
    ZenkEditor::change_type kind;
    float length;
  } cases[] = {{ZenkEditor::appended, 400},
               {ZenkEditor::added, 100},
               {ZenkEditor::removed, 100},
               {ZenkEditor::other, 400}};
  for (const auto &c : cases) {
    SCOPED_TRACE(int(c.kind));
    SettingsFixture f;
    // The lengths change without the container being told, so its domain length stays at 100 until
    // it is worked out again. A result of 400 shows that this happened, 100 that the old length
    // was kept.
    for (auto *v : f.views) v->originalLength = 400.0f;
    f.ec.objectChanged(-1, c.kind);
    EXPECT_EQ(f.ec.domainLength, c.length);
    // The views hear of the change in every case, also when the length is kept.
    for (auto *v : f.views) EXPECT_EQ(v->lastCall(), "changed " + std::to_string(int(c.kind)));
  }
  SettingsFixture f;
  // Here an index past the end does mean the last view.
  f.ec.objectChanged(9, ZenkEditor::other);
  EXPECT_TRUE(f.views[0]->calls.empty());
  EXPECT_EQ(f.views[2]->lastCall(), "changed 4");
}

TEST(EditorContainerSettings, ReplacingAViewKeepsItsPlace) {
  for (auto layout : {EC::superposed, EC::juxtaposed}) {
    SCOPED_TRACE(layout);
    SettingsFixture f(3, layout);
    auto *replacement = new FakeView(juce::Colours::orange, 700.0f, "new");
    FakeView *old = f.views[1];
    // Ownership moves both ways: the container takes the replacement and gives the old view back.
    f.ec.replaceEditor(1, old, replacement);
    EXPECT_EQ(f.ec.getIndexOfView(replacement), 1);
    EXPECT_EQ(f.ec.getIndexOfView(old), -1);
    EXPECT_EQ(old->getParentComponent(), nullptr);
    EXPECT_EQ(f.ec.domainLength, 700.0f);
    EXPECT_TRUE(f.l.properties.empty()) << "no foremost report from the swap";
    if (layout == EC::superposed) {
      EXPECT_EQ(f.ec.tabbedContainer->getNumTabs(), 3);
      EXPECT_EQ(f.ec.tabbedContainer->getTabContentComponent(1), replacement);
      // A view replaced in the back stays in the back: the front view stays in front.
      EXPECT_EQ(f.ec.tabbedContainer->getCurrentTabIndex(), 0);
      EXPECT_EQ(f.ec.getForemost(), 0);
    } else {
      EXPECT_EQ(replacement->getParentComponent(), &f.ec);
      ASSERT_EQ(f.ec.splitBars.size(), 2u);
      // Bar 0 lies between views 0 and 1. It has to point at the new view, because the old one is
      // deleted below.
      EXPECT_EQ(f.ec.splitBars[0]->getSecond(), replacement);
    }
    // The fixture's own entry for view 1 is stale from here on.
    delete old;  // the caller's again

    // A pair that does not match the list changes nothing.
    FakeView other;
    auto *unused = new FakeView();
    // The first call names a view that is not at index 0, the second an index outside the list.
    // Neither takes over `unused`, so the test deletes it.
    f.ec.replaceEditor(0, &other, unused);
    f.ec.replaceEditor(-1, f.views[0], unused);
    EXPECT_EQ(f.ec.getIndexOfView(unused), -1);
    delete unused;
  }
}

TEST(EditorContainerSettings, ChangedSettingsListOnlyWhatDiffersFromTheDefaults) {
  SettingsFixture f;
  EXPECT_TRUE(f.ec.getChangedContainerProperties().isEmpty());
  EXPECT_TRUE(f.ec.getChangedRulerProperties().isEmpty());
  f.ec.setOrientation(EC::vertical);
  f.ec.setLayout(EC::juxtaposed, {});
  f.ec.setColorShades(juce::Colours::black);
  f.ec.setOpacity(0.5f);
  f.ec.setForemost(f.views[1]);
  // The joined text fixes the order of the names as well as the set.
  EXPECT_EQ(f.ec.getChangedContainerProperties().joinIntoString(" "),
            "orientation layout bgcolor opacity foremost");
  f.ec.setDomainRulerVisible(true);
  f.ec.setDomainRulerPosition(false);
  f.ec.setDomainRulerSize(20);
  f.ec.setDomainRulerGridVisible(true);
  f.ec.setDomainRulerForegroundColor(juce::Colours::red);
  f.ec.setDomainRulerBackgroundColor(juce::Colours::red);
  EXPECT_EQ(f.ec.getChangedRulerProperties().joinIntoString(" "),
            "visible position size grid fgcolor bgcolor");
}

TEST(EditorContainerSettings, RulerSettingsRefreshEveryView) {
  SettingsFixture f;
  f.ec.setDomainRulerTimeUnit(EC::sec);
  EXPECT_EQ(f.ec.domainRulerTimeUnit, EC::sec);
  f.ec.setRangeRulerGridVisible(true);
  EXPECT_TRUE(f.ec.rangeRulerGridVisible);
  f.ec.setRangeRulerSize(50);
  EXPECT_EQ(f.ec.rangeRulerSize, 50);
  // Read after all three setters without a forget() between them, so this is each view's latest
  // refresh.
  for (auto *v : f.views) EXPECT_EQ(v->refreshLog.back(), std::make_pair(true, true));
}
