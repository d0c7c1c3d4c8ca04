// The editor container's per-view settings (one view by index, or every view), the union of the
// views' value bounds, the container-wide appearance, data changes, replacing a view and the
// foremost view.
#include <utility>

#include "EditorContainer.h"
#include "EditorDomainRuler.h"
#include "EditorDomainScrollbar.h"
#include "EditorInterfaces.h"
#include "EditorTabbedContainer.h"
#include "EditorTool.h"
#include "ZenkEditor.h"
#include "ZenkEditorListener.h"
#include "ZenkGuiInterface.h"

namespace {

// A value range as views get it: ordered, and never empty (equal bounds give a, a + 1).
std::pair<float, float> orderedBounds(float a, float b) {
  // Examples: 5, 2 gives 2, 5, and 3, 3 gives 3, 4.
  if (a > b) return {b, a};
  if (a == b) return {a, a + 1.0f};
  return {a, b};
}

// Reorders a view's own bounds after one of them was set alone.
void keepBoundsOrdered(ZenkEditor &v) {
  // The view is asked for both bounds, as the caller knows just the one it set. Bounds already in
  // order are left alone, which spares a second setViewBounds. A minimum of 8 set on a view with 2
  // to 5 leaves 8, 5, which becomes 5, 8.
  float lo = 0.0f, hi = 0.0f;
  v.getViewBounds(&lo, &hi);
  if (lo < hi) return;
  auto [a, b] = orderedBounds(lo, hi);
  v.setViewBounds(a, b);
}

}  // namespace

// ---- Per-view setters ----------------------------------------------------------------------

void EditorContainer::setViewValues(int index, int count, EditorAtom *atoms) {
  // The pattern of most setters here: forViews applies the lambda to the view at `index`, or to
  // every view when it is negative, and its result tells containerRefresh what to refresh. As an
  // argument it is evaluated first, so the views have changed before the refresh starts. With
  // several views each one reads the same `atoms`.
  containerRefresh(forViews(index, [&](ZenkEditor &v) { v.setViewValues(count, atoms); }), true, true);
}

void EditorContainer::addViewValues(int index, int count, EditorAtom *atoms) {
  containerRefresh(forViews(index, [&](ZenkEditor &v) { v.addViewValues(count, atoms); }), true, true);
}

void EditorContainer::deleteViewValues(int index, int count, EditorAtom *atoms) {
  containerRefresh(forViews(index, [&](ZenkEditor &v) { v.deleteViewValues(count, atoms); }), true, true);
}

void EditorContainer::setViewGridColor(int index, juce::Colour colour) {
  containerRefresh(forViews(index, [&](ZenkEditor &v) { v.setGridColor(colour); }), true, true);
}

// Just 1 shows the grid; any other value, 2 or -1 included, hides it.
void EditorContainer::setViewGridVisible(int index, int visible) {
  containerRefresh(forViews(index, [&](ZenkEditor &v) { v.setGridVisible(visible == 1); }), true, true);
}

void EditorContainer::setViewHeaderBorderColor(int index, juce::Colour colour) {
  containerRefresh(forViews(index, [&](ZenkEditor &v) { v.setHeaderBorderColor(colour); }), true, true);
}

void EditorContainer::setViewHeaderForegroundColor(int index, juce::Colour colour) {
  containerRefresh(forViews(index, [&](ZenkEditor &v) { v.setHeaderForegroundColor(colour); }), true, true);
}

void EditorContainer::setViewHeaderBackgroundColor(int index, juce::Colour colour) {
  containerRefresh(forViews(index, [&](ZenkEditor &v) { v.setHeaderBackgroundColor(colour); }), true, true);
}

void EditorContainer::setViewHeaderVisible(int index, ZenkEditor::header_visible visible) {
  containerRefresh(forViews(index, [&](ZenkEditor &v) { v.setHeaderVisible(visible); }), true, true);
}

// The pair goes to the views as given; orderedBounds is not applied to a depth.
void EditorContainer::setViewDepth(int index, float min, float max) {
  containerRefresh(forViews(index, [&](ZenkEditor &v) { v.setDepth(min, max); }), true, true);
}

void EditorContainer::setViewForegroundColor(int index, juce::Colour colour) {
  containerRefresh(forViews(index, [&](ZenkEditor &v) { v.setForegroundColor(colour); }), true, true);
}

void EditorContainer::setViewBackgroundColor(int index, juce::Colour colour) {
  if (index < 0 && regionColourFollowsBackground) regionColour = regionColourFor(backgroundColour);
  // Kept in a variable because the tabs and the refresh both need to know which views changed.
  const int used = forViews(index, [&](ZenkEditor &v) { v.setBackgroundColor(colour); });
  if (tabbedContainer && (index < 0 || !views.empty())) tabbedContainer->backgroundChanged(used, colour);
  containerRefresh(used, true, true);
  repaint();
}

// The refresh covers every view, even when the mode was set on a single one.
void EditorContainer::setViewAutoBounds(int index, int mode) {
  forViews(index, [&](ZenkEditor &v) { v.setViewAutoBounds(mode); });
  containerRefresh(-1, true, true);
}

void EditorContainer::setViewDrawNames(int index, bool draw) {
  containerRefresh(forViews(index, [&](ZenkEditor &v) { v.setDrawNames(draw); }), true, false);
}

// Sizes below 4 become 4, negative ones included.
void EditorContainer::setViewFontSize(int index, int size) {
  containerRefresh(forViews(index, [&](ZenkEditor &v) { v.setFontSize(juce::jmax(4, size)); }), true, false);
}

void EditorContainer::setViewDrawMean(int index, bool draw) {
  containerRefresh(forViews(index, [&](ZenkEditor &v) { v.setDrawMean(draw); }), true, false);
}

void EditorContainer::setViewLineThickness(int index, int thickness) {
  containerRefresh(forViews(index, [&](ZenkEditor &v) { v.setLineThickness(thickness); }), true, false);
}

void EditorContainer::setViewShape(int index, const juce::String &shape) {
  containerRefresh(forViews(index, [&](ZenkEditor &v) { v.setShape(shape); }), true, false);
}

void EditorContainer::setViewLayout(int index, const juce::String &viewLayout) {
  containerRefresh(forViews(index, [&](ZenkEditor &v) { v.setViewLayout(viewLayout); }), true, false);
}

// `index` picks the view and `inner` is handed to it. The container's own foremost view stays as
// it was.
void EditorContainer::setViewForemost(int index, int inner) {
  containerRefresh(forViews(index, [&](ZenkEditor &v) { v.setViewForemost(inner); }), true, false);
}

void EditorContainer::setViewOpacity(int index, float value) {
  containerRefresh(forViews(index, [&](ZenkEditor &v) { v.setViewOpacity(value); }), true, false);
}

void EditorContainer::setViewForegroundColorGradient(int index, bool gradient) {
  containerRefresh(forViews(index, [&](ZenkEditor &v) { v.setForegroundColorGradient(gradient); }), true,
                   false);
}

void EditorContainer::setViewColorMode(int index, const juce::String &mode) {
  containerRefresh(forViews(index, [&](ZenkEditor &v) { v.setColorMode(mode); }), true, false);
}

void EditorContainer::setViewParameterColumnNames(int index, const juce::StringArray &names,
                                                  const juce::Array<int> &indexes) {
  containerRefresh(forViews(index, [&](ZenkEditor &v) { v.setParameterColumnNames(names, indexes); }), true,
                   false);
}

void EditorContainer::setViewSelection(int index, const juce::Array<int> &selection, bool flag) {
  containerRefresh(forViews(index, [&](ZenkEditor &v) { v.setSelection(selection, flag); }), true, false);
}

void EditorContainer::setViewVisibleIndexes(int index, bool allVisible, const juce::Array<int> &indexes) {
  containerRefresh(forViews(index, [&](ZenkEditor &v) { v.setVisibleIndexes(allVisible, indexes); }), true,
                   false);
}

// The result of forViews is dropped and no refresh is requested, unlike in the setters above.
void EditorContainer::setViewScrollbarsVisible(int index, bool visible) {
  forViews(index, [&](ZenkEditor &v) { v.setScrollbarsVisible(visible); });
}

// The bound setters keep every view's range ordered and, with aligned bounds, the same for all.
void EditorContainer::refreshAfterBounds(int used) {
  // Aligning may change views other than the one that was set, so the refresh is widened from
  // `used` to every view.
  if (alignViewBoundsMode == 1) {
    alignViewBounds();
    used = -1;
  }
  containerRefresh(used, true, true);
}

// Ordering happens inside the lambda because each view has its own other bound. A minimum of 12 on
// a view with 0 to 10 gives 10 to 12, so the value set can end up as the maximum.
void EditorContainer::setViewMin(int index, float value) {
  refreshAfterBounds(forViews(index, [&](ZenkEditor &v) {
    v.setViewMin(value);
    keepBoundsOrdered(v);
  }));
}

// A maximum of 5 on a view with 5 to 10 makes the bounds equal and leaves 5 to 6.
void EditorContainer::setViewMax(int index, float value) {
  refreshAfterBounds(forViews(index, [&](ZenkEditor &v) {
    v.setViewMax(value);
    keepBoundsOrdered(v);
  }));
}

void EditorContainer::setViewBounds(int index, float a, float b) {
  // A pair, not a structured binding: the lambda captures it, which not every C++20 compiler takes.
  const std::pair<float, float> bounds = orderedBounds(a, b);
  // One ordered pair serves all the views: 10, 0 reaches each of them as 0, 10.
  refreshAfterBounds(forViews(index, [&](ZenkEditor &v) { v.setViewBounds(bounds.first, bounds.second); }));
}

// Each view fits its own content first; with aligned bounds the union of those ranges then
// replaces them.
void EditorContainer::setViewBoundsToContent(int index) {
  refreshAfterBounds(forViews(index, [&](ZenkEditor &v) { v.setViewBoundsToContent(); }));
}

void EditorContainer::setViewBoundsDefault(int index) {
  refreshAfterBounds(forViews(index, [&](ZenkEditor &v) { v.setViewBoundsDefault(); }));
}

// A centre or width of -1 means missing. Centre 5 with width 4 gives 3 to 7; a width of 0 gives 5
// to 6 through orderedBounds.
void EditorContainer::setViewCenter(int index, float centre, float width) {
  const int h = getHeight();
  refreshAfterBounds(forViews(index, [&](ZenkEditor &v) {
    // Each view measures a missing centre or width with its own mapping.
    const float c = centre == -1.0f ? v.editorGetInvY(float(h / 2)) : centre;
    // Centre and width are both measured before setViewBounds changes the mapping they depend on.
    // Where values fall as y grows, this difference is negative; lo then lies above the centre and
    // orderedBounds swaps the two ends.
    const float w = width == -1.0f ? v.editorGetInvY(float(h)) - v.editorGetInvY(0.0f) : width;
    const float lo = c + (-0.5f * w);
    const auto [a, b] = orderedBounds(lo, lo + w);
    v.setViewBounds(a, b);
  }));
}

// Whichever view is set, the container is updated first and then every view is refreshed, since
// the result of forViews is not used.
void EditorContainer::setViewOffset(int index, float value) {
  forViews(index, [&](ZenkEditor &v) { v.setOffset(value); });
  updateContainer(false, false);
  containerRefresh(-1, true, false);
}

void EditorContainer::setViewStep(int index, float value) {
  forViews(index, [&](ZenkEditor &v) { v.setStep(value); });
  updateContainer(false, false);
  containerRefresh(-1, true, false);
}

// ---- Container-wide settings ---------------------------------------------------------------

void EditorContainer::setAlignViewBounds(int mode) {
  // Any mode but 1 merely stops further aligning: the views keep the bounds they have and do not
  // return to earlier ones.
  alignViewBoundsMode = mode;
  if (mode == 1) alignViewBounds();
  containerRefresh(-1, true, true);
}

namespace {

// Whether a view's bounds are bounds of values: not of a kind without bounds (a matrix table's
// columns are no values to align), nor of the bins and rows of the colour maps. A view of no known
// kind has the values of its bounds.
bool alignsValueBounds(ZenkEditor &v) {
  // The cast is unchecked, so getInterface must deliver a _zenk_guiInterface or null. A null table
  // or a null kind name gives -1, the unknown kind.
  auto *table = static_cast<_zenk_guiInterface *>(v.getInterface());
  const int kind = table && table->editorKind ? editorViewKindNamed(table->editorKind) : -1;
  if (kind < 0) return true;
  // `kind` indexes the table here, so the negative case has to be gone by now. The colour maps are
  // excluded by name, whatever their word list holds; the others count when "bounds" is listed.
  return kind != editorKind_sonogram && kind != editorKind_pixels &&
         editorWordListed(editorViewKinds[kind].words, "bounds");
}

}  // namespace

// Two passes: the first gathers the union, the second hands it out. Views with 0 to 1 and -2 to
// 0.5 both end at -2 to 1. It calls the views' own setter and not the container's, which would
// come back here through refreshAfterBounds. Refreshing is left to the caller.
void EditorContainer::alignViewBounds() {
  // The range starts inside out, so the first view counted replaces both ends.
  float lo = 2147483648.0f, hi = -2147483648.0f;
  bool any = false;
  for (auto &v : views) {
    if (!alignsValueBounds(*v)) continue;
    float a = 0.0f, b = 0.0f;
    v->getViewBounds(&a, &b);
    lo = juce::jmin(lo, a);
    hi = juce::jmax(hi, b);
    any = true;
  }
  // Without this, a container with no view to align would carry on with the inverted start values.
  if (!any) return;
  for (auto &v : views)
    if (alignsValueBounds(*v)) v->setViewBounds(lo, hi);
}

// Only the views change here: no aligning and no refresh, unlike setViewBoundsToContent.
void EditorContainer::viewBoundsToContent(int index) {
  forViews(index, [](ZenkEditor &v) { v.setViewBoundsToContent(); });
}

void EditorContainer::setOpacity(float value) {
  // An unchanged value costs nothing: neither the views nor the refresh are touched.
  if (value == opacity) return;
  opacity = value;
  for (auto &v : views) v->setOpacity(value);
  containerRefresh(-1, false, true);
}

// Sets one view and leaves the container's `opacity` alone, so getChangedContainerProperties does
// not notice it. An index without a view is ignored.
void EditorContainer::setOpacity(int view, float value) {
  if (ZenkEditor *v = viewAt(view)) v->setOpacity(value);
}

// Light backgrounds get a darker region and all others a brighter one, so the region stands out on
// both. White has brightness 1 and gives a grey of about 182; black has 0 and gives about 72.
juce::Colour EditorContainer::regionColourFor(juce::Colour background) {
  return background.getBrightness() >= 0.8f ? background.darker(0.4f) : background.brighter(0.4f);
}

void EditorContainer::setColorShades(juce::Colour colour) {
  // Stored first, because the region colour, the views and the split bars below are all set from
  // it.
  backgroundColour = colour;
  if (regionColourFollowsBackground) regionColour = regionColourFor(backgroundColour);
  for (auto &v : views) v->setBackgroundColor(backgroundColour);
  if (tabbedContainer) tabbedContainer->backgroundChanged(-1, colour);
  if (domainScrollbar) domainScrollbar->setScrollbarColor(true, colour);
  setSplitColor(true, backgroundColour);
  containerRefresh(-1, true, true);
  repaint();
}

void EditorContainer::setDomainRulerGridVisible(bool visible) {
  domainRulerGridVisible = visible;
  containerRefresh(-1, true, true);
  repaint();
}

void EditorContainer::setDomainRulerTimeUnit(time_unit_type unit) {
  // Kept in the container as well as passed on, so the setting is not lost while there is no
  // domain ruler.
  domainRulerTimeUnit = unit;
  if (domainRuler) domainRuler->setDomainRulerTimeUnit(unit);
  containerRefresh(-1, true, true);
  repaint();
}

void EditorContainer::setRangeRulerGridVisible(bool visible) {
  rangeRulerGridVisible = visible;
  containerRefresh(-1, true, true);
  repaint();
}

void EditorContainer::setRangeRulerSize(int size) {
  rangeRulerSize = juce::jlimit(0, maxBarDepth, size);
  // Called directly because the container's own size has not changed and JUCE would not lay it out
  // again. The views take their new places before they are refreshed.
  resized();
  containerRefresh(-1, true, true);
}

// ---- View list and foremost view -----------------------------------------------------------

bool EditorContainer::hasEditors() { return !views.empty(); }

// A null view gives -1, the same as one that is not in the list.
int EditorContainer::getIndexOfView(ZenkEditor *view) {
  for (size_t i = 0; i < views.size(); ++i)
    if (views[i].get() == view && view) return int(i);
  return -1;
}

// The list holds the outer views, so a view nested in another is reported under the index of its
// outermost parent: one inside the third view gives 2. Null gives -1.
int EditorContainer::getReportIndexOfView(ZenkEditor *view) {
  ZenkEditor *top = view;
  // Nesting is shallow; the bound only guards against a parent loop.
  for (int depth = 0; depth < 16 && top && top->getParentEditor(); ++depth) top = top->getParentEditor();
  return getIndexOfView(top);
}

// An index without a view gives null, which is also the answer for a view whose `object` is null.
void *EditorContainer::getEditorObject(int index) {
  ZenkEditor *v = viewAt(index);
  return v ? v->object : nullptr;
}

int EditorContainer::getEditorsVisibleSize() {
  int n = 0;
  for (auto &v : views) n += v->isViewVisible() ? 1 : 0;
  return n;
}

juce::String EditorContainer::getOrientation() { return isVertical() ? "vertical" : "horizontal"; }

int EditorContainer::getForemost() { return foremost; }

// Without tabs every view counts as being in front, whatever is passed; with tabs a null view does
// not.
bool EditorContainer::isForemost(ZenkEditor *view) {
  if (!tabbedContainer) return true;
  return view && tabbedContainer->isSelected(view->getComponent());
}

// When the foremost view holds an inner editor that is itself a view, the inner one is the current
// editor. With no foremost view the result is null.
ZenkEditor *EditorContainer::getCurrentEditor() {
  ZenkEditor *v = viewAt(foremost);
  if (!v) return nullptr;
  if (ZenkEditor *inner = ZenkEditor::fromComponent(v->getInnerEditor())) return inner;
  return v;
}

// An index without a view leaves the foremost view as it is. With tabs the tab change carries on
// from here; without them each view is told whether it is the one in front.
void EditorContainer::setForemost(int index) {
  if (!viewAt(index)) return;
  foremost = index;
  // The tab change reports "foremost" itself.
  if (tabbedContainer) {
    tabbedContainer->setCurrentTabIndex(index);
    return;
  }
  // Without tabs (juxtaposed) the views are told which one is in front.
  for (int k = 0; k < getNumViews(); ++k) views[size_t(k)]->setForemost(k == index);
  repaint();
}

void EditorContainer::setForemost(ZenkEditor *view) {
  const int index = getIndexOfView(view);
  // A view that is not in the list, or is already in front, changes nothing, so "foremost" is not
  // reported twice for the same view.
  if (index < 0 || index == foremost) return;
  if (ZenkEditor *previous = viewAt(foremost)) previous->setForemost(false);
  // Set before the report below, so a listener that asks for the foremost view in response gets
  // the new one.
  foremost = index;
  view->setForemost(true);
  if (listener) listener->outputProperty(-1, "foremost");
  containerRefresh(-1, false, true);
}

// Both the stored title and the view's own name follow. The container's setViewName is needed in
// the superposed layout alone.
void EditorContainer::changeViewName(int index, const juce::String &name) {
  ZenkEditor *v = viewAt(index);
  if (!v) return;
  v->title = name;
  v->setViewName(name);
  if (layout == superposed) setViewName(index, name);
}

// ---- Changes -------------------------------------------------------------------------------

void EditorContainer::objectChanged(int index, ZenkEditor::change_type kind) {
  forViews(index, [&](ZenkEditor &v) { v.objectChanged(kind); });
  // Frames added or removed inside the data leave the domain as it was.
  if (kind != ZenkEditor::added && kind != ZenkEditor::removed) {
    // The views have taken in the new data by now, so the domain and then its scrollbar are worked
    // out from it.
    alignEditors(true);
    updateDomainScrollbar();
  }
  repaint();
  // Last, because the union is built from the bounds the views have after the change.
  if (alignViewBoundsMode == 1) alignViewBounds();
}

// Ownership changes hands: the container takes `newView`, and a replaced view goes back to the
// caller undeleted. An index equal to the number of views appends instead. When a check at the top
// fails, nothing has changed and `newView` still belongs to the caller.
void EditorContainer::replaceEditor(int index, ZenkEditor *oldView, ZenkEditor *newView) {
  // A view already in the list is refused, since two entries would each delete it.
  if (index < 0 || !newView || getIndexOfView(newView) >= 0) return;
  const int n = getNumViews();
  // The entry replaced must be the old view: any other would be lost from the list.
  if (index < n && views[size_t(index)].get() != oldView) return;
  juce::Component *oldComponent = oldView ? oldView->getComponent() : nullptr;
  juce::Component *newComponent = newView->getComponent();
  if (index < n) {
    // Without the release, the reset would delete the old view, whose component and visibility are
    // still used below.
    views[size_t(index)].release();  // from here on the caller's
    views[size_t(index)].reset(newView);
  } else {
    views.emplace_back(newView);
  }
  if (oldComponent) {
    // The old component outlives its place here, so the tool must stop listening to it.
    if (currentTool) oldComponent->removeMouseListener(currentTool);
    forgetComponent(oldComponent);
  }
  if (layout == juxtaposed) {
    if (oldComponent) removeChildComponent(oldComponent);
    addAndMakeVisible(newComponent);
    // The split bars are taken down and built again once the new component has joined, rather than
    // adjusted one by one.
    removeSplitBars();
    initSplitBars();
  } else {
    // Has to be worked out before initTabbedContainer runs, while it still shows whether the tabs
    // were in place.
    const bool attach = !tabbedContainer || tabbedContainer->getParentComponent() != this;
    // A view in the back stays in the back (and hidden when it was): only the front view's
    // replacement comes to the front.
    const bool wasFront = foremost == index || !viewAt(foremost);
    initTabbedContainer();
    // Removing, adding and selecting tabs below all cause tab changes that are not the user's. The
    // flag covers the whole block, and there is no return before it is cleared.
    ignoreTabChange = true;
    if (index < n) tabbedContainer->removeTab(index);
    if (oldComponent) tabbedContainer->removeChildComponent(oldComponent);
    const int t = tabsVisible ? tabsSize : 0;
    // The view fills the space under the tabs: with a height of 300 and tabs of 20 it starts at 20
    // and is 280 high. A container lower than its tabs gives height 0, not a negative one.
    newComponent->setBounds(0, t, tabbedContainer->getWidth(),
                            juce::jmax(0, tabbedContainer->getHeight() - t));
    if (oldView && !oldView->isViewVisible()) newView->setViewVisible(false);
    addTabFor(newView, index, backgroundColour);
    if (attach) addAndMakeVisible(tabbedContainer.get());
    // A view replaced in the back leaves `foremost` alone. The tab is selected again in either
    // case, as removing and adding tabs can move the selection.
    if (wasFront && index < getNumViews()) foremost = index;
    if (viewAt(foremost)) tabbedContainer->setCurrentTabIndex(foremost);
    refreshTabbedContainer();
    ignoreTabChange = false;
  }
  updateContainer(true, true);
}

// ---- Changed settings ----------------------------------------------------------------------

juce::StringArray EditorContainer::getChangedContainerProperties() {
  juce::StringArray changed;
  if (orientation == vertical) changed.add("orientation");
  if (layout == juxtaposed) changed.add("layout");
  if (backgroundColour != juce::Colours::white) changed.add("bgcolor");
  if (opacity != 0.0f) changed.add("opacity");
  if (foremost != 0) changed.add("foremost");
  return changed;
}

juce::StringArray EditorContainer::getChangedRulerProperties() {
  juce::StringArray changed;
  if (domainRulerVisible) changed.add("visible");
  // The test is inverted because a nonzero position is the default; only zero is listed.
  if (!domainRulerPosition) changed.add("position");
  if (domainRulerSize != 15) changed.add("size");
  if (domainRulerGridVisible) changed.add("grid");
  // The colours are tracked by flags in the ruler and not compared with a default. Without a
  // domain ruler neither is listed.
  if (domainRuler && domainRuler->foregroundSet) changed.add("fgcolor");
  if (domainRuler && domainRuler->backgroundSet) changed.add("bgcolor");
  return changed;
}
