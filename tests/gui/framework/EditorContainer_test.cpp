// The editor container, headless: bar layout in both orientations, the view factories, views
// added, removed and cleared in both layouts, split shares and drags, and a painted picture.
#include "EditorContainer.h"

#include "EditorDomainRuler.h"
#include "EditorDomainScrollbar.h"
#include "EditorRangeRuler.h"
#include "EditorResizerBar.h"
#include "EditorTabbedContainer.h"
#include "EditorTool.h"
#include "EditorToolbar.h"
#include "IndexChooser.h"
#include "ZenkGuiInterface.h"
#include "guitest.h"

using R = juce::Rectangle<int>;
using EC = EditorContainer;

namespace {

// What a case shows and where; an empty expected rectangle is not checked.
struct LayoutCase {
  const char *name;
  EC::orientation_type orientation;
  bool toolbarShown;
  // The positions are named for the horizontal layout and turn with the orientation. In the
  // vertical one, bottom puts a bar at the left edge, left at the top, right at the bottom and top
  // at the right edge. Some case names use the numbers instead: top is 0, bottom 1, left 2 and
  // right 3. The chooser's position below follows the same rule.
  EC::position_type toolbarAt;
  bool chooserShown;
  EC::position_type chooserAt;
  // In the horizontal layout a domain ruler that comes first lies above the views and one that
  // comes last below them. In the vertical layout first means right of the views and last means
  // left.
  bool rangeRulerShown, scrollbarShown, domainRulerShown, domainRulerFirst;
  // The bars are 30 (toolbar), 12 (chooser), 35 (range ruler), 10 (scrollbar) and 15 (domain
  // ruler) pixels thick, and the view area gets the rest. With toolbar, chooser and domain ruler
  // on top, the area starts at 12 + 30 + 15 = 57 and is 200 - 57 - 10 = 133 high.
  R toolbar, chooser, rangeRuler, scrollbar, domainRuler, area;
};

}  // namespace

// A 300 x 200 container with one view, superposed, so that the view area is the tab container.
TEST(EditorContainerLayout, BarsAndViewAreaFollowOrientationPositionsAndShownBars) {
  // clang-format off
  // name, orientation, toolbar shown and at, chooser shown and at, range ruler, scrollbar, domain
  // ruler shown, domain ruler first; then the bounds of toolbar, chooser, range ruler, scrollbar,
  // domain ruler and view area.
  const LayoutCase cases[] = {
      {"defaults: toolbar along the bottom, scrollbar above it",
       EC::horizontal, true, EC::bottom, false, EC::top, false, true, false, true,
       R(0, 170, 300, 30), {}, {}, R(0, 160, 300, 10), {}, R(0, 0, 300, 160)},
      {"range ruler moves everything else right",
       EC::horizontal, true, EC::bottom, false, EC::top, true, true, false, true,
       R(35, 170, 265, 30), {}, R(0, 0, 35, 200), R(35, 160, 265, 10), {}, R(35, 0, 265, 160)},
      {"chooser at the left spans the height, range ruler after it",
       EC::horizontal, true, EC::bottom, true, EC::left, true, true, false, true,
       R(47, 170, 253, 30), R(0, 0, 12, 200), R(12, 0, 35, 200), R(47, 160, 253, 10), {}, R(47, 0, 253, 160)},
      {"toolbar and chooser on top, domain ruler first",
       EC::horizontal, true, EC::top, true, EC::top, false, true, true, true,
       R(0, 12, 300, 30), R(0, 0, 300, 12), {}, R(0, 190, 300, 10), R(0, 42, 300, 15), R(0, 57, 300, 133)},
      {"toolbar and chooser at the right, domain ruler last",
       EC::horizontal, true, EC::right, true, EC::right, false, true, true, false,
       R(258, 0, 30, 200), R(288, 0, 12, 200), {}, R(0, 190, 258, 10), R(0, 175, 258, 15), R(0, 0, 258, 175)},
      {"toolbar at the left, chooser at the bottom",
       EC::horizontal, true, EC::left, true, EC::bottom, false, true, false, true,
       R(0, 0, 30, 200), R(30, 188, 270, 12), {}, R(30, 178, 270, 10), {}, R(30, 0, 270, 178)},
      {"vertical defaults: toolbar along the left, scrollbar beside it",
       EC::vertical, true, EC::bottom, false, EC::top, false, true, false, true,
       R(0, 0, 30, 200), {}, {}, R(30, 0, 10, 200), {}, R(40, 0, 260, 200)},
      {"vertical: chooser at 1 below the toolbar at 2",
       EC::vertical, true, EC::left, true, EC::bottom, false, true, false, true,
       R(12, 0, 288, 30), R(0, 30, 12, 170), {}, R(12, 30, 10, 170), {}, R(22, 30, 278, 170)},
      {"vertical: toolbar at 3 stops at the chooser at 0",
       EC::vertical, true, EC::right, true, EC::top, false, true, false, true,
       R(0, 170, 288, 30), R(288, 0, 12, 170), {}, R(0, 0, 10, 170), {}, R(10, 0, 278, 170)},
      {"vertical: range ruler on top, toolbar at 0, domain ruler first",
       EC::vertical, true, EC::top, true, EC::left, true, true, true, true,
       R(270, 47, 30, 153), R(0, 0, 300, 12), R(0, 12, 300, 35), R(0, 47, 10, 153), R(255, 47, 15, 153),
       R(10, 47, 245, 153)},
      {"vertical: only a domain ruler last and a chooser at 3",
       EC::vertical, false, EC::bottom, true, EC::right, false, false, true, false,
       {}, R(0, 188, 300, 12), {}, {}, R(0, 0, 15, 188), R(15, 0, 285, 188)},
  };
  // clang-format on
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    ContainerFixture f(300, 200);
    auto &ec = f.ec;
    ec.setOrientation(c.orientation);
    ec.setToolbarVisible(c.toolbarShown);
    ec.setToolbarPosition(c.toolbarAt);
    ec.setIndexChooserVisible(c.chooserShown);
    ec.setIndexChooserPosition(c.chooserAt);
    ec.setRangeRulerVisible(c.rangeRulerShown);
    ec.setDomainScrollbarVisible(c.scrollbarShown);
    ec.setDomainRulerVisible(c.domainRulerShown);
    ec.setDomainRulerPosition(c.domainRulerFirst);
    // The view is added last because the container places nothing while it has no view; this call
    // brings all the settings above into effect.
    addViews(ec, 1);
    ASSERT_NE(ec.tabbedContainer, nullptr);
    EXPECT_EQ(ec.tabbedContainer->getBounds(), c.area);
    // An assertion that fails inside the lambda leaves only the lambda, so the other bars of the
    // case are still checked.
    auto check = [](juce::Component *bar, R expected, const char *what) {
      // For a bar that is not shown nothing is checked, not even that it is hidden.
      if (expected.isEmpty()) return;
      ASSERT_NE(bar, nullptr) << what;
      EXPECT_EQ(bar->getBounds(), expected) << what;
      EXPECT_TRUE(bar->isVisible() && bar->getParentComponent() != nullptr) << what << " is shown";
    };
    check(ec.toolbar.get(), c.toolbar, "toolbar");
    check(ec.indexChooser.get(), c.chooser, "index chooser");
    check(ec.rangeRuler.get(), c.rangeRuler, "range ruler");
    check(ec.domainScrollbar.get(), c.scrollbar, "domain scrollbar");
    check(ec.domainRuler.get(), c.domainRuler, "domain ruler");
  }
}

TEST(EditorContainerLayout, NothingMovesWhileThereIsNoView) {
  RecordingListener l;
  EditorContainer ec(&l);
  // The toolbar exists from construction on, with whatever bounds it has then. Neither a new size
  // nor a new position may change them before there is a view.
  R before = ec.toolbar->getBounds();
  ec.setSize(300, 200);
  ec.setToolbarPosition(EC::top);
  EXPECT_EQ(ec.toolbar->getBounds(), before);
}

TEST(EditorContainerLayout, BarSizesFromTheHostAreNeverNegative) {
  ContainerFixture f(300, 200);
  auto &ec = f.ec;
  ec.setToolbarSize(-30);
  ec.setDomainScrollbarSize(-1);
  ec.setTabsSize(-5);
  addViews(ec, 1);
  // The toolbar's size is read directly. The scrollbar's shows in the next check: the tab
  // container gets the full 200 pixels only if both bars take none.
  EXPECT_EQ(ec.toolbarSize, 0);
  EXPECT_EQ(ec.tabbedContainer->getBounds(), R(0, 0, 300, 200));
}

TEST(EditorContainerLayout, SameOrientationTellsTheViewsNothing) {
  ContainerFixture f(300, 200);
  auto &ec = f.ec;
  auto views = addViews(ec, 2);
  // Horizontal is what the container starts with, so the views must not be told. The change to
  // vertical then reaches them once, recorded as true.
  ec.setOrientation(EC::horizontal);
  EXPECT_TRUE(views[0]->orientations.empty());
  ec.setOrientation(EC::vertical);
  EXPECT_EQ(views[1]->orientations, std::vector<bool>{true});
}

// Three views, the last hidden, in a 300 x 400 horizontal container with 2-pixel split bars,
// the 30-pixel toolbar at the bottom and the 10-pixel scrollbar: 400 - 4 - 30 - 10 - 10 = 346
// pixels for two views.
TEST(EditorContainerSplit, EqualSharesLeaveHiddenViewsTenPixels) {
  ContainerFixture f(300, 400, EC::juxtaposed);
  auto &ec = f.ec;
  auto views = addViews(ec, 3);
  ec.setViewVisible(2, 0);
  // Half of 346 is 173. The second view starts after the bar, at 173 + 2 = 175, and ends at 348,
  // where the second bar lies. The hidden view follows at 350 with its 10 pixels, and the last 40
  // of the 400 go to scrollbar and toolbar.
  EXPECT_EQ(views[0]->getBounds(), R(0, 0, 300, 173));
  EXPECT_EQ(views[1]->getBounds(), R(0, 175, 300, 173));
  EXPECT_EQ(views[2]->getBounds(), R(0, 350, 300, 10));
  ASSERT_EQ(ec.splitBars.size(), 2u);
  EXPECT_EQ(ec.splitBars[0]->getBounds(), R(0, 173, 300, 2));
  EXPECT_EQ(ec.splitBars[1]->getBounds(), R(0, 348, 300, 2));
}

TEST(EditorContainerSplit, SharesFollowGivenSizesOrFallBackToEqualOnes) {
  // A sum with this in it is not a number either, so no share can be worked out from it.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char *name;
    juce::Array<float> sizes;
    // The expected heights, rounded down: a quarter of 358 is 89.5 and gives 89, three quarters
    // are 268.5 and give 268. Without a usable sum both views get 179. The negative sizes show
    // that this is a rule of its own, since a plain division by -3 would give 119 and 238.
    int first, second;
  } cases[] = {
      // 400 - 2 - 30 - 10 = 358 pixels for two views.
      {"one to three", {1.0f, 3.0f}, 89, 268},
      {"zero sum", {0.0f, 0.0f}, 179, 179},
      {"negative sum", {-1.0f, -2.0f}, 179, 179},
      {"not finite", {nan, 1.0f}, 179, 179},
  };
  for (auto &c : cases) {
    SCOPED_TRACE(c.name);
    ContainerFixture f(300, 400, EC::juxtaposed);
    auto &ec = f.ec;
    auto views = addViews(ec, 2);
    ec.setSplit(c.sizes);
    EXPECT_EQ(views[0]->getHeight(), c.first);
    EXPECT_EQ(views[1]->getHeight(), c.second);
  }
}

TEST(EditorContainerSplit, SizesGivenBeforeTheContainerHasASizeApplyWhenItGetsOne) {
  RecordingListener l;
  EditorContainer ec(&l);
  ec.setLayout(EC::juxtaposed, {});
  auto views = addViews(ec, 2);
  // There is no height to share out yet, so the sizes have to be kept until setSize(), which then
  // gives the same 89 and 268 pixels as a split on a container that already has its size.
  ec.setSplit({1.0f, 3.0f});
  ec.setSize(300, 400);
  EXPECT_EQ(views[0]->getHeight(), 89);
  EXPECT_EQ(views[1]->getHeight(), 268);
}

TEST(EditorContainerSplit, DraggingABarKeepsTenPixelsAndReportsTheSplit) {
  ContainerFixture f(300, 400, EC::juxtaposed);
  auto &ec = f.ec;
  auto &l = f.l;
  auto views = addViews(ec, 2);
  auto *bar = ec.splitBars.at(0).get();
  // The bar's position is its upper edge, which is the height of the view above it: half of 358.
  EXPECT_EQ(ec.getBarCurrentPosition(bar), 179);
  ec.setBarPosition(bar, 355);  // the lower view would shrink to 5 pixels
  // The views and the bar share 400 - 30 - 10 = 360 pixels. The lower view keeps the last 10, from
  // 350 on, so the 2-pixel bar stops at 348 however far it is dragged.
  EXPECT_EQ(views[1]->getBounds(), R(0, 350, 300, 10));
  EXPECT_EQ(bar->getY(), 348);
  EXPECT_EQ(views[0]->getHeight(), 348);
  // The end of the drag sends the split to the host, with the heights of the views as they are
  // now.
  ec.endResizing(bar);
  ASSERT_FALSE(l.messages.empty());
  EXPECT_EQ(l.messages.back(), "split 348 10");

  // The same limit at the other end: the bar stops at 10, and the lower view starts after it at
  // 12.
  ec.setBarPosition(bar, -50);  // now the upper one would vanish
  EXPECT_EQ(views[0]->getHeight(), 10);
  EXPECT_EQ(bar->getY(), 10);
  EXPECT_EQ(views[1]->getY(), 12);
}

TEST(EditorContainerSplit, SplitMessageStopsAtTheAtomLimit) {
  ContainerFixture f(100, 100, EC::juxtaposed);
  auto &ec = f.ec;
  auto &l = f.l;
  // More views than one message can hold atoms. The message has to stop at the limit, leaving out
  // the shares of the last views.
  addViews(ec, EditorAtom::maxAtoms + 20);
  ec.outputSplit();
  ASSERT_FALSE(l.counts.empty());
  EXPECT_EQ(l.counts.back(), EditorAtom::maxAtoms);
}

TEST(EditorContainerSplit, LayoutChangeUsesSizesOnlyWhenThereAreEnough) {
  struct Case {
    const char *name;
    juce::Array<float> sizes;
    // The first view's height: 89 when the sizes are used, 179 when one size for two views is too
    // few and equal shares take over.
    int first;
  } cases[] = {{"enough sizes", {1.0f, 3.0f}, 89}, {"too few", {1.0f}, 179}};
  for (auto &c : cases) {
    SCOPED_TRACE(c.name);
    ContainerFixture f(300, 400);
    auto &ec = f.ec;
    auto views = addViews(ec, 2);
    // Brings the second view to the front, so that the way to the other layout and back can show
    // that this is remembered; 0 would be the starting value anyway.
    ec.tabbedContainer->setCurrentTabIndex(1);
    ec.setLayout(EC::juxtaposed, c.sizes);
    EXPECT_EQ(ec.tabbedContainer, nullptr);
    // Side by side, the views are children of the container itself, as there is no tab container
    // to hold them.
    EXPECT_EQ(views[0]->getParentComponent(), &ec);
    EXPECT_EQ(views[0]->getHeight(), c.first);
    // Told exactly once, with false for the layout without tabs.
    EXPECT_EQ(views[1]->layouts, std::vector<bool>{false});
    // Builds a new tab container, puts both views into it and drops the split bars. The new tabs
    // must open at the foremost view, not at the first.
    ec.setLayout(EC::superposed, {});
    ASSERT_NE(ec.tabbedContainer, nullptr);
    EXPECT_EQ(ec.tabbedContainer->getNumTabs(), 2);
    EXPECT_TRUE(ec.splitBars.empty());
    EXPECT_EQ(ec.foremost, 1) << "the foremost view stays in front";
    EXPECT_EQ(ec.tabbedContainer->getCurrentTabIndex(), 1);
    EXPECT_TRUE(views[1]->foremostNow);
  }
}

// ---- View factories ------------------------------------------------------------------------

namespace {

// The kind whose factory ran last. The factories are not told their kind and hand back the same
// sort of view, so this is how a test sees which one was chosen.
int g_madeKind = -1;

// One function for each kind, with the kind fixed at compile time. The caller owns the view it
// returns.
template <int Kind>
ZenkEditor *recordingFactory(void *, void *, _zenk_guiInterface *, EditorContainer *, ZenkEditorListener *) {
  g_madeKind = Kind;
  return new FakeView();
}

// The fold runs one assignment for each number in the sequence. With 0 up to the number of kinds,
// every slot gets the function that reports its own index.
template <int... Kinds>
EditorViewFactories recordingFactories(std::integer_sequence<int, Kinds...>) {
  EditorViewFactories f;
  ((f.byKind[size_t(Kinds)] = &recordingFactory<Kinds>), ...);
  return f;
}

}  // namespace

// The names are matched exactly. The "buffer_" form leads to the same view as the plain one for
// multiwave, wave and matrix but not for pixels, and a capital letter makes "Wave" unknown.
TEST(EditorContainerViews, InterfaceNamesReachTheirFactories) {
  struct Case {
    const char *name;
    int kind;  // -1: no view
  } cases[] = {
      {"sonogram", EC::sonogram},
      {"markers", EC::markers},
      {"multiwave", EC::multiwave},
      {"buffer_multiwave", EC::multiwave},
      {"fvec", EC::wave},
      {"wave", EC::wave},
      {"buffer_wave", EC::wave},
      {"score", EC::score},
      {"pixels", EC::pixels},
      {"buffer_pixels", -1},
      {"matrix", EC::matrix},
      {"buffer_matrix", EC::matrix},
      {"multibpf", EC::multibpf},
      {"bpf", EC::bpf},
      {"traces", EC::traces},
      {"summary", EC::summary},
      {"xyz", -1},
      {"Wave", -1},
  };
  RecordingListener l;
  EditorContainer ec(&l);
  // Every slot is filled, so a case that makes no view fails on its name and not for want of a
  // factory.
  ec.setViewFactories(recordingFactories(std::make_integer_sequence<int, EditorViewFactories::numKinds>()));
  for (auto &c : cases) {
    // Reset for each case; otherwise a name that reaches no factory would show the kind of the
    // case before it.
    g_madeKind = -1;
    _zenk_guiInterface table{};
    table.name = c.name;
    // The view is never added to the container, so the test has to delete it.
    std::unique_ptr<ZenkEditor> view(ec.createEditor(nullptr, nullptr, &table));
    EXPECT_EQ(view != nullptr, c.kind >= 0) << c.name;
    EXPECT_EQ(g_madeKind, c.kind) << c.name;
  }
  // An unknown name gives no view and no message, unlike the null table in the next test.
  EXPECT_TRUE(l.errors.empty());
}

TEST(EditorContainerViews, MissingTableOrFactoryMakesNoView) {
  RecordingListener l;
  EditorContainer ec(&l);
  EXPECT_EQ(ec.createEditor(nullptr, nullptr, nullptr), nullptr);
  ASSERT_EQ(l.errors.size(), 1u);
  EXPECT_EQ(l.errors[0], "ZenkEditor error: this object doesen't support given gui interface");
  // Empties every slot. The name "bpf" is known, but with no factory behind it the result is null,
  // and the error count stays at the one from the null table.
  ec.setViewFactories({});
  _zenk_guiInterface table{};
  table.name = "bpf";
  EXPECT_EQ(ec.createEditor(nullptr, nullptr, &table), nullptr);
  EXPECT_EQ(l.errors.size(), 1u);
}

// A view whose construction fails (bad data, no memory) is reported; nothing crosses into the host.
TEST(EditorContainerViews, AViewThatCannotBeMadeIsReported) {
  RecordingListener l;
  EditorContainer ec(&l);
  EditorViewFactories f;
  // Every kind throws, so it does not matter which one the name leads to. The exception has to end
  // inside createEditor(), which returns null and passes the exception's text on as the error.
  f.byKind.fill([](void *, void *, _zenk_guiInterface *, EditorContainer *,
                   ZenkEditorListener *) -> ZenkEditor * { throw std::bad_alloc(); });
  ec.setViewFactories(f);
  _zenk_guiInterface table{};
  table.name = "markers";
  EXPECT_EQ(ec.createEditor(nullptr, nullptr, &table), nullptr);
  ASSERT_EQ(l.errors.size(), 1u);
  EXPECT_EQ(l.errors[0], "ZenkEditor error: std::bad_alloc");
}

// ---- Adding, removing and clearing views ---------------------------------------------------

TEST(EditorContainerViews, RemovedViewsBelongToTheCallerInBothLayouts) {
  for (auto layout : {EC::superposed, EC::juxtaposed}) {
    SCOPED_TRACE(layout == EC::superposed ? "superposed" : "juxtaposed");
    RecordingListener l;
    // Held by pointer so that the container can be destroyed at a chosen point, before the end of
    // the loop body.
    auto ec = std::make_unique<EditorContainer>(&l);
    ec->setSize(300, 400);
    ec->setLayout(layout, {});
    auto views = addViews(*ec, 3);
    juce::Component stranger;
    // A component that is not one of the views must leave both the list and the tabs as they are.
    ec->removeEditor(&stranger, true);
    EXPECT_EQ(ec->getNumViews(), 3);
    if (ec->tabbedContainer) {
      EXPECT_EQ(ec->tabbedContainer->getNumTabs(), 3);
    }

    ec->removeEditor(views[1], true);
    // Takes ownership only after the container has let go of the view, so the two never own it
    // together.
    std::unique_ptr<FakeView> removed(views[1]);
    EXPECT_EQ(ec->getNumViews(), 2);
    EXPECT_EQ(removed->getParentComponent(), nullptr);
    // The view behind the removed one moves up from index 2 to 1.
    EXPECT_EQ(ec->getIndexOfView(views[2]), 1);
    if (layout == EC::superposed) {
      EXPECT_EQ(ec->tabbedContainer->getTabNames(), juce::StringArray({"view0", "view2"}));
    } else {
      // Two bars become one, and it has to join the views that are now neighbours, 0 and 2. A bar
      // still pointing at the removed view would outlive it.
      ASSERT_EQ(ec->splitBars.size(), 1u);
      EXPECT_EQ(ec->splitBars[0]->getFirst(), views[0]);
      EXPECT_EQ(ec->splitBars[0]->getSecond(), views[2]);
    }
    auto *replacement = new FakeView(juce::Colours::blue, 50.0f, "replacement");
    ec->insertEditor(1, replacement);
    EXPECT_EQ(ec->getIndexOfView(replacement), 1);
    // Also drops the tab container, which removing the last view on its own does not do. The views
    // added next show that the container can still be used afterwards.
    ec->clearEditors();
    EXPECT_EQ(ec->getNumViews(), 0);
    EXPECT_EQ(ec->tabbedContainer, nullptr);
    EXPECT_TRUE(ec->splitBars.empty());
    addViews(*ec, 2);
    ec.reset();  // the container deletes the views it still holds, once
  }
}

TEST(EditorContainerViews, LastSuperposedViewLeavesTheTabContainerDetachedForTheNext) {
  ContainerFixture f(300, 200);
  auto &ec = f.ec;
  auto views = addViews(ec, 1);
  ec.removeEditor(views[0], true);
  std::unique_ptr<FakeView> removed(views[0]);
  // The tab container is kept but taken out of its parent, while the domain scrollbar is deleted.
  ASSERT_NE(ec.tabbedContainer, nullptr);
  EXPECT_EQ(ec.tabbedContainer->getParentComponent(), nullptr);
  EXPECT_EQ(ec.tabbedContainer->getNumTabs(), 0);
  EXPECT_EQ(ec.domainScrollbar, nullptr);

  // The next view puts the kept tab container back as a child of the container.
  ec.appendEditor(new FakeView(), true);
  EXPECT_EQ(ec.tabbedContainer->getParentComponent(), &ec);
  EXPECT_EQ(ec.tabbedContainer->getNumTabs(), 1);
  ASSERT_NE(ec.domainScrollbar, nullptr);  // made again for the new view
}

TEST(EditorContainerViews, InsertedViewBecomesForemost) {
  ContainerFixture f(300, 200);
  auto &ec = f.ec;
  auto &l = f.l;
  auto views = addViews(ec, 2);
  auto *inserted = new FakeView(juce::Colours::blue, 50.0f, "inserted");
  ec.insertEditor(1, inserted);
  EXPECT_EQ(ec.foremost, 1);
  EXPECT_EQ(ec.tabbedContainer->getCurrentTabIndex(), 1);
  EXPECT_TRUE(inserted->foremostNow);
  EXPECT_FALSE(views[0]->foremostNow);
  EXPECT_EQ(ec.tabbedContainer->getTabNames(), juce::StringArray({"view0", "inserted", "view1"}));
  // Exactly one entry: the new tab and the new foremost view must not be reported separately.
  EXPECT_EQ(l.properties, std::vector<std::string>{"-1 foremost"});
}

TEST(EditorContainerViews, VisibilityIndexesAreClampedAndSoloShowsOne) {
  ContainerFixture f(300, 200);
  auto &ec = f.ec;
  auto views = addViews(ec, 3);
  views[2]->shown = false;
  // Setting clamps the index to the last view, while the query two lines down does not: index 7
  // answers false although the last view is shown by then.
  ec.setViewVisible(5, 1);
  EXPECT_TRUE(views[2]->shown);
  EXPECT_FALSE(ec.isViewVisible(7));
  EXPECT_EQ(ec.getViewForegroundColor(-1), juce::Colours::black);

  // Hides the other views, including the one just shown, and also makes this one foremost.
  ec.setSoloView(1);
  EXPECT_FALSE(views[0]->shown);
  EXPECT_TRUE(views[1]->shown);
  EXPECT_FALSE(views[2]->shown);
  EXPECT_EQ(ec.foremost, 1);
  EXPECT_TRUE(views[1]->foremostNow);
}

TEST(EditorContainerViews, TabChangesWhileAViewIsSwappedSendNothing) {
  ContainerFixture f(300, 200);
  auto &ec = f.ec;
  auto &l = f.l;
  addViews(ec, 2);
  // While the flag is set, a tab change is neither reported nor taken over as the foremost view.
  // The same call is repeated with the flag off to show that it would otherwise do both.
  ec.ignoreTabChange = true;
  ec.currentTabChanged(1);
  EXPECT_TRUE(l.properties.empty());
  EXPECT_EQ(ec.foremost, 0);
  ec.ignoreTabChange = false;
  ec.currentTabChanged(1);
  EXPECT_EQ(l.properties, std::vector<std::string>{"-1 foremost"});
  EXPECT_EQ(ec.foremost, 1);
}

TEST(EditorContainerViews, NamesGoToTabsAndViews) {
  ContainerFixture f(300, 200);
  auto &ec = f.ec;
  auto views = addViews(ec, 2);
  // Past the end means the last view here, and its tab is renamed along with it. A negative index
  // is ignored, not taken as every view.
  ec.setViewName(9, "last");
  EXPECT_EQ(ec.getTabName(1), "last");
  EXPECT_EQ(views[1]->getViewName(), "last");
  ec.setViewName(-1, "ignored");
  EXPECT_EQ(ec.getTabName(0), "view0");
}

TEST(EditorContainer, TabAndScrollbarPropertiesListOnlyChangedSettings) {
  RecordingListener l;
  EditorContainer ec(&l);
  EXPECT_TRUE(ec.getChangedTabsProperties().isEmpty());
  ec.setTabsSize(20);
  EXPECT_TRUE(ec.getChangedTabsProperties().isEmpty());
  ec.setTabsVisible(false);
  EXPECT_EQ(ec.getChangedTabsProperties(), juce::StringArray("visible"));
  EXPECT_TRUE(ec.getChangedDomainScrollbarProperties().isEmpty());
  ec.setDomainScrollbarColor(false, juce::Colours::red);
  ec.setDomainScrollbarSize(12);
  // The names come in the list's own order, size before color, although the colour was set first.
  EXPECT_EQ(ec.getChangedDomainScrollbarProperties(), juce::StringArray({"size", "color"}));
  EXPECT_EQ(ec.getDomainScrollbarColor(), juce::Colours::red);
}

TEST(EditorContainer, CursorShadesFollowTheCursorColour) {
  RecordingListener l;
  EditorContainer ec(&l);
  ec.setCursorColor(juce::Colours::blue);
  EXPECT_EQ(ec.cursorColour, juce::Colours::blue);
  // Both shades are derived from the colour just set, so one call has to update all three values.
  EXPECT_EQ(ec.cursorColourDark, juce::Colours::blue.darker(0.6f));
  EXPECT_EQ(ec.cursorColourLight, juce::Colours::blue.brighter(0.4f));
}

TEST(EditorContainer, ToolbarAndRulersHearOfChangesWhileTheyLive) {
  RecordingListener l;
  EditorContainer ec(&l);
  // Three listeners are registered by the constructor alone, before any view exists.
  EXPECT_EQ(ec.containerListeners.size(), 3);
  // The current tool points at an object the container owns; it starts as the edit tool.
  EXPECT_EQ(ec.currentTool, ec.editTool.get());
  EXPECT_EQ(ec.currentTool->getName(), "edit");
}

// ---- Painting ------------------------------------------------------------------------------

TEST(EditorContainerPaint, PictureShowsBarsWhereTheLayoutPutsThem) {
  ContainerFixture f(300, 200);
  auto &ec = f.ec;
  // Each part gets a colour of its own, so that a single pixel tells which part was painted there.
  ec.setTabsBarBackgroundColor(juce::Colours::white);
  ec.setToolbarBackgroundColor(juce::Colours::yellow);
  ec.setDomainScrollbarColor(false, juce::Colours::magenta);
  ec.createMultiEditor({new FakeView(juce::Colours::green)});
  juce::Image image(juce::Image::ARGB, 300, 200, true);
  {
    juce::Graphics g(image);
    // The inner block ends the drawing context before the image is encoded.
    ec.paintEntireComponent(g, false);
  }
  // Through a PNG and back, as the runner writes pictures.
  juce::MemoryOutputStream png;
  ASSERT_TRUE(juce::PNGImageFormat().writeImageToStream(image, png));
  juce::Image back = juce::ImageFileFormat::loadFrom(png.getData(), png.getDataSize());
  ASSERT_TRUE(back.isValid());
  // The points follow from the layout: the scrollbar covers rows 160 to 169, the toolbar 170 to
  // 199, and the view lies above them, below the tab bar. PNG loses nothing, so exact colours can
  // be compared.
  struct Probe {
    int x, y;
    const char *what;
  } probes[] = {{150, 100, "view"}, {150, 185, "toolbar"}, {150, 165, "scrollbar"}, {150, 10, "tab bar"}};
  for (auto &p : probes) {
    auto colour = back.getPixelAt(p.x, p.y);
    bool isView = colour == juce::Colours::green, isToolbar = colour == juce::Colours::yellow;
    // Checked both ways at each point: green has to appear at the view and nowhere else, and
    // yellow likewise at the toolbar.
    EXPECT_EQ(isView, std::string(p.what) == "view") << p.what;
    EXPECT_EQ(isToolbar, std::string(p.what) == "toolbar") << p.what;
  }
  EXPECT_NE(back.getPixelAt(150, 165), juce::Colours::white) << "scrollbar painted";
}
