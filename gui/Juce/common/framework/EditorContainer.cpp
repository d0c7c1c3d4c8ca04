// The editor container: construction, bars and their layout, views in the superposed and
// juxtaposed layouts, split bars and tabs.
#include "EditorContainer.h"

#include <cmath>
#include <exception>
#include <string_view>

#include "EditorContainerListener.h"
#include "EditorDomainRuler.h"
#include "EditorDomainScrollbar.h"
#include "EditorRangeRuler.h"
#include "EditorResizerBar.h"
#include "EditorTabbedContainer.h"
#include "EditorTool.h"
#include "EditorToolbar.h"
#include "IndexChooser.h"
#include "ZenkEditor.h"
#include "ZenkEditorData.h"
#include "ZenkEditorListener.h"
#include "ZenkGuiInterface.h"

namespace {

// The pixel strip a hidden view keeps in the juxtaposed layout, and the least a split drag leaves
// a visible view.
constexpr int kHiddenViewExtent = 10;
constexpr int kMinViewExtent = 10;

// A host size is a count of pixels: nothing below zero, and no deeper than any box can be, so that
// sums of bar depths never overflow.
int hostSize(int size) { return juce::jlimit(0, EditorContainer::maxBarDepth, size); }

// Bounds with extents that a crowded container would make negative held at zero.
juce::Rectangle<int> box(int x, int y, int w, int h) { return {x, y, juce::jmax(0, w), juce::jmax(0, h)}; }

// How `createEditor` reads an interface name that is no kind's own word: "fvec" is a wave, and
// these words are looked for inside it, in this order.
constexpr EditorViewKind kContainedKinds[] = {editorKind_multiwave, editorKind_wave, editorKind_matrix};

// The kind of view an interface name asks for, or -1.
int kindOfInterfaceName(std::string_view name) {
  if (name == "fvec") return editorKind_wave;
  // A kind's own word wins, so the search for contained words only sees names that match no kind
  // exactly.
  const int kind = editorViewKindNamed(name);
  if (kind >= 0) return kind;
  // The first word found decides, so the order of kContainedKinds matters for a name that contains
  // several of them.
  for (EditorViewKind k : kContainedKinds)
    if (name.find(editorViewKinds[k].word) != std::string_view::npos) return k;
  return -1;
}

}  // namespace

// Builds the bars and tools while there are no views. Hidden bars are made too, but only visible
// ones become children, and the bounds they get here are provisional until placeBars runs.
EditorContainer::EditorContainer(ZenkEditorListener *listener_)
    : listener(listener_), font(ZenkEditorData::editorFont(10.0f, true)) {
  setOpaque(false);
  // The picture is cached, so a change in what the container draws shows only after a repaint.
  setBufferedToImage(true);
  setCursorColor(juce::Colours::red);
  initRangeRuler();
  initEditorDomainRuler();
  InitTools();
  InitToolbar();
  createDomainScrollbar();
  InitIndexChooser();
}

EditorContainer::~EditorContainer() {
  // Detaching walks the views to take the tool off their components, so it must run while both the
  // views and the tool exist. currentTool is cleared next, as it points into one of the owners
  // reset below.
  detachCurrentTool();
  currentTool = nullptr;
  editTool.reset();
  drawTool.reset();
  scrollZoomTool.reset();
  regionTool.reset();
  cursorTool.reset();
  for (auto &v : views) v.reset();
  views.clear();
  rangeRuler.reset();
  domainRuler.reset();
  tabbedContainer.reset();
  domainScrollbar.reset();
  toolbar.reset();
  indexChooser.reset();
  splitBars.clear();
}

void EditorContainer::mouseDown(const juce::MouseEvent &) {}

void EditorContainer::paint(juce::Graphics &g) { g.fillAll(backgroundColour); }

bool EditorContainer::isVertical() { return orientation == vertical; }
float EditorContainer::getOpacity() { return opacity; }
juce::Colour EditorContainer::getBackgroundColor() { return backgroundColour; }

void EditorContainer::outputViewAtoms(int view, int count, EditorAtom *atoms) {
  if (listener) listener->outputViewAtoms(view, count, atoms);
}

void EditorContainer::setInnerEditorOpen(void *editor, bool open) {
  if (listener) listener->setInnerEditorOpen(editor, open);
}

void EditorContainer::exportAsPostScript(juce::Graphics &) {}

void EditorContainer::cursorChanged(juce::MouseCursor::StandardCursorType cursor) {
  if (listener) listener->cursorChanged(cursor);
}

void EditorContainer::notifyEditorContainerListeners() {
  // A listener may leave the list while it is told; walk a copy.
  auto listeners = containerListeners;
  // A listener that an earlier callback removed is skipped, since its pointer may be dead by now.
  // One added during the walk is first told at the next notification.
  for (auto *l : listeners)
    if (containerListeners.contains(l)) l->containerChanged();
}

juce::Image EditorContainer::getToolImage(tool_name tool) {
  return ZenkEditorData::toolIcon(tool, isVertical());
}

juce::Image EditorContainer::getInterfaceImage(interface_name kind) {
  return ZenkEditorData::interfaceIcon(kind, isVertical());
}

int EditorContainer::getContainerTextWidth(const juce::String &text, const juce::Font &f) {
  // Lets a thread other than the message thread measure text; on the message thread the lock is
  // gained at once.
  const juce::MessageManagerLock lock;
  // Rounded up so that the text fits in whole pixels: 41.2 gives 42.
  return int(std::ceil(f.getStringWidthFloat(text)));
}

// ---- Bars ----------------------------------------------------------------------------------

void EditorContainer::showBar(juce::Component *bar, bool show) {
  if (!bar) return;
  // A hidden bar leaves the child list but the object lives on, so what was set on it is still
  // there when it is shown again.
  if (show)
    addAndMakeVisible(bar);
  else
    removeChildComponent(bar);
}

// Feeds the present shares back in, which keeps the proportions between the views while fitting
// them to the room the bars now leave. In the juxtaposed layout without shares the empty array
// leads to equal ones.
void EditorContainer::refitSplit() {
  if (!views.empty() && (layout == juxtaposed || !splitSizes.isEmpty())) {
    juce::Array<float> copy(splitSizes);
    initJuxtaposedEditorsSizes(copy);
  }
}

void EditorContainer::setToolbarVisible(bool visible) {
  toolbarVisible = visible;
  // With no toolbar yet only the flag is kept; placeBars makes the bar at the next layout. The
  // setters of the other bars work the same way.
  if (!toolbar) return;
  showBar(toolbar.get(), visible);
  // Needed although resized follows: once none of the bars that layoutJuxtaposed checks is shown,
  // it keeps the shares as they are, and the room freed by the last bar would stay empty.
  refitSplit();
  resized();
}

void EditorContainer::setToolbarSize(int size) {
  toolbarSize = hostSize(size);
  refitSplit();
  resized();
}

void EditorContainer::setToolbarPosition(position_type position) {
  toolbarPosition = position;
  refitSplit();
  resized();
}

void EditorContainer::setToolbarBackgroundColor(juce::Colour colour) {
  if (toolbar) toolbar->setToolbarBackgroundColor(colour);
}

juce::Colour EditorContainer::getToolbarBackgroundColor() {
  return toolbar ? toolbar->getToolbarBackgroundColor() : backgroundColour;
}

void EditorContainer::setIndexChooserVisible(bool visible) {
  indexChooserVisible = visible;
  if (!indexChooser) return;
  showBar(indexChooser.get(), visible);
  refitSplit();
  resized();
}

void EditorContainer::setIndexChooserSize(int size) {
  indexChooserSize = hostSize(size);
  if (indexChooser) indexChooser->setSize(indexChooserSize);
  refitSplit();
  resized();
}

void EditorContainer::setIndexChooserPosition(position_type position) {
  indexChooserPosition = position;
  if (indexChooser) indexChooser->setPosition(position);
  refitSplit();
  resized();
}

void EditorContainer::setIndexChooserRange(int first, int last) {
  if (indexChooser) indexChooser->setRange(first, last);
}

void EditorContainer::setIndexChooserListener(IndexChooserListener *chooserListener) {
  if (indexChooser) indexChooser->setListener(chooserListener);
}

void EditorContainer::setIndexChooserBackgroundColor(juce::Colour colour) {
  if (indexChooser) indexChooser->setIndexChooserBackgroundColor(colour);
}

void EditorContainer::setIndexChooserForegroundColor(juce::Colour colour) {
  if (indexChooser) indexChooser->setIndexChooserForegroundColor(colour);
}

juce::Colour EditorContainer::getIndexChooserBackground() {
  return indexChooser ? indexChooser->getIndexChooserBackgroundColor() : backgroundColour;
}

juce::Colour EditorContainer::getIndexChooserForeground() {
  return indexChooser ? indexChooser->getIndexChooserForegroundColor() : juce::Colours::black;
}

void EditorContainer::setDomainRulerVisible(bool visible) {
  domainRulerVisible = visible;
  if (!domainRuler) return;
  showBar(domainRuler.get(), visible);
  refitSplit();
  resized();
  // Goes further than the refresh at the end of resized, which passes false for both data and
  // ruler.
  containerRefresh(-1, true, true);
}

void EditorContainer::setDomainRulerSize(int size) {
  domainRulerSize = hostSize(size);
  refitSplit();
  resized();
}

void EditorContainer::setDomainRulerPosition(bool atTopOrRight) {
  domainRulerPosition = atTopOrRight;
  refitSplit();
  resized();
}

void EditorContainer::setDomainRulerBackgroundColor(juce::Colour colour) {
  if (domainRuler) domainRuler->setDomainRulerBackgroundColor(colour);
}

void EditorContainer::setDomainRulerForegroundColor(juce::Colour colour) {
  if (domainRuler) domainRuler->setDomainRulerForegroundColor(colour);
}

juce::Colour EditorContainer::getDomainRulerBackground() {
  return domainRuler ? domainRuler->getDomainRulerBackgroundColor() : backgroundColour;
}

juce::Colour EditorContainer::getDomainRulerForeground() {
  return domainRuler ? domainRuler->getDomainRulerForegroundColor() : juce::Colours::black;
}

void EditorContainer::setRangeRulerVisible(bool visible) {
  rangeRulerVisible = visible;
  if (!rangeRuler) return;
  showBar(rangeRuler.get(), visible);
  // No refit here: the range ruler takes room across the stack of views, not along it, so the
  // shares still hold. In the horizontal orientation the views share the height while the ruler
  // takes width.
  resized();
}

void EditorContainer::setDomainScrollbarVisible(bool visible) {
  domainScrollbarVisible = visible;
  if (!domainScrollbar) return;
  showBar(domainScrollbar.get(), visible);
  refitSplit();
  // The ruler's own bounds do not depend on the scrollbar, though the views beside it change, so
  // it is told to redraw.
  if (rangeRulerVisible && rangeRuler) rangeRuler->repaint();
  resized();
}

void EditorContainer::setDomainScrollbarSize(int size) {
  domainScrollbarSize = hostSize(size);
  // No refit of its own: while the scrollbar is shown layoutJuxtaposed recomputes the shares, and
  // while it is hidden its size takes no room.
  resized();
}

void EditorContainer::setDomainScrollbarColor(bool followBackground, juce::Colour colour) {
  if (domainScrollbar) domainScrollbar->setScrollbarColor(followBackground, colour);
}

juce::Colour EditorContainer::getDomainScrollbarColor() {
  return domainScrollbar ? domainScrollbar->getScrollbarColor() : backgroundColour;
}

void EditorContainer::setTabsVisible(bool visible) {
  tabsVisible = visible;
  if (!tabbedContainer) return;
  // Hiding sets the depth to 0 instead of removing tabs, so their order and the current tab
  // survive.
  tabbedContainer->setTabBarDepth(visible ? tabsSize : 0);
  resized();
  if (rangeRulerVisible && rangeRuler) rangeRuler->repaint();
}

void EditorContainer::setTabsSize(int size) {
  tabsSize = hostSize(size);
  if (!tabbedContainer) return;
  // A size given while the tabs are hidden is only remembered, and applied once they are shown.
  tabbedContainer->setTabBarDepth(tabsVisible ? tabsSize : 0);
  resized();
}

void EditorContainer::setTabsPosition(bool position) {
  tabsPosition = position;
  if (!tabbedContainer) return;
  tabbedContainer->setOrientation(EditorTabbedButtonBar::Orientation(tabBarOrientation()));
  resized();
}

int EditorContainer::tabBarOrientation() const {
  // The vertical choices are the horizontal ones turned a quarter turn clockwise: top becomes
  // right and left becomes top.
  if (orientation == vertical)
    return tabsPosition ? EditorTabbedButtonBar::TabsAtRight : EditorTabbedButtonBar::TabsAtTop;
  return tabsPosition ? EditorTabbedButtonBar::TabsAtTop : EditorTabbedButtonBar::TabsAtLeft;
}

void EditorContainer::setTabsBarBackgroundColor(juce::Colour colour) {
  // There is no separate colour for the tab bar: this is the container's own background, which
  // paint fills with and which several colour getters return when their bar is missing.
  backgroundColour = colour;
  repaint();
}

void EditorContainer::setSplitColor(bool followBackground, juce::Colour colour) {
  splitColourShades = followBackground;
  splitColour = colour;
  // Recolours the bars that exist; the stored values serve those that initSplitBars makes later.
  for (auto &bar : splitBars) bar->setColor(followBackground, colour);
  repaint();
}

void EditorContainer::setRegionSelectionColor(bool followBackground, juce::Colour colour) {
  regionColourFollowsBackground = followBackground;
  regionColour = colour;
  repaint();
}

void EditorContainer::setCursorColor(juce::Colour colour) {
  cursorColour = colour;
  cursorColourDark = colour.darker(0.6f);
  cursorColourLight = colour.brighter(0.4f);
  repaint();
}

juce::StringArray EditorContainer::getChangedTabsProperties() {
  juce::StringArray changed;
  // Lists a property only if it differs from the value taken as the default here, size 20 and
  // visible. Hidden tabs of size 25 give "size" and "visible".
  if (tabsSize != 20) changed.add("size");
  if (!tabsVisible) changed.add("visible");
  return changed;
}

juce::StringArray EditorContainer::getChangedDomainScrollbarProperties() {
  juce::StringArray changed;
  if (domainScrollbarSize != 10) changed.add("size");
  if (!domainScrollbarVisible) changed.add("visible");
  // The colour has no default to compare with; it counts as changed once it has been set.
  if (domainScrollbar && domainScrollbar->isColourSet()) changed.add("color");
  return changed;
}

void EditorContainer::InitTools() {
  editTool.reset(createEditTool(this));
  drawTool.reset(createDrawTool(this));
  scrollZoomTool.reset(createScrollZoomTool(this));
  regionTool.reset(createRegionTool(this));
  cursorTool.reset(createCursorTool(this));
  // A borrowed pointer: it must be moved on or cleared before the tool it names is destroyed, as
  // the destructor does.
  currentTool = editTool.get();
  currentToolName = edit;
}

void EditorContainer::InitToolbar() {
  toolbar.reset(createEditorToolbar(this, true));
  // Provisional bounds in the bottom fifth, replaced by placeBars at the first layout with views.
  toolbar->setBounds(getLocalBounds().getProportion(juce::Rectangle<float>(0.0f, 0.8f, 1.0f, 0.2f)));
  if (toolbarVisible) addAndMakeVisible(toolbar.get());
}

void EditorContainer::InitIndexChooser() {
  indexChooser.reset(createIndexChooser(nullptr));
  // Size and position come from the container's fields, so values set while there was no chooser
  // still take effect.
  indexChooser->setSize(indexChooserSize);
  indexChooser->setPosition(indexChooserPosition);
  if (indexChooserVisible) addAndMakeVisible(indexChooser.get());
}

void EditorContainer::initEditorDomainRuler() {
  domainRuler.reset(createEditorDomainRuler(this));
  domainRuler->setBounds(getLocalBounds().getProportion(juce::Rectangle<float>(0.0f, 0.0f, 0.2f, 1.0f)));
  if (domainRulerVisible) addAndMakeVisible(domainRuler.get());
}

void EditorContainer::initRangeRuler() {
  rangeRuler.reset(createRangeRuler(this));
  rangeRuler->setBounds(getLocalBounds().getProportion(juce::Rectangle<float>(0.0f, 0.0f, 0.2f, 1.0f)));
  if (rangeRulerVisible) addAndMakeVisible(rangeRuler.get());
}

void EditorContainer::createDomainScrollbar() {
  domainScrollbar.reset(createEditorDomainScrollbar(this, isVertical()));
  domainScrollbar->updateToListeners();
  domainScrollbar->setBounds(getLocalBounds().getProportion(juce::Rectangle<float>(0.0f, 0.9f, 1.0f, 0.1f)));
  if (domainScrollbarVisible) addAndMakeVisible(domainScrollbar.get());
}

void EditorContainer::removeDomainScrollbar() {
  if (!domainScrollbar) return;
  removeChildComponent(domainScrollbar.get());
  domainScrollbar.reset();
}

void EditorContainer::updateDomainScrollbar() {
  // Without views the scrollbar is destroyed, not merely hidden. Its visible flag stays, so
  // placeBars makes a new one at the next layout with views.
  if (views.empty())
    removeDomainScrollbar();
  else if (domainScrollbar)
    domainScrollbar->updateToListeners();
}

void EditorContainer::refreshDomainScrollbar() {
  if (domainScrollbar) domainScrollbar->update();
}

void EditorContainer::InitContainer() {
  // Back to the state of a container without views: -1 is the position the tools use to clear the
  // cursor, and the domain is 0 to 1 at zoom 1.
  cursorPosition = -1.0f;
  domainLength = 1.0f;
  domainMin = 0.0f;
  zoom = 1.0f;
  offset = 0.0f;
  visibleMin = visibleMax = visibleWidth = 0.0f;
}

void EditorContainer::setOrientation(orientation_type o) {
  if (o == orientation) return;
  // Set before anything else, because isVertical, tabBarOrientation and the share computation read
  // it.
  orientation = o;
  bool v = isVertical();
  if (domainScrollbar) domainScrollbar->setOrientation(v);
  if (tabbedContainer)
    tabbedContainer->setOrientation(EditorTabbedButtonBar::Orientation(tabBarOrientation()));
  for (auto &bar : splitBars) bar->setOrientation(v);
  if (!views.empty()) {
    // Shares are fractions of the height when horizontal and of the width when vertical, so they
    // are recomputed against the other side.
    refitSplit();
    for (auto &view : views) view->orientationChanged(v);
  }
  resized();
  containerRefresh(-1, true, true);
}

// ---- Layout --------------------------------------------------------------------------------

juce::Rectangle<int> EditorContainer::shown(juce::Rectangle<int> r) const {
  // A bar that is too deep or pushed past an edge is cut to the part inside the container, and
  // becomes empty if nothing of it is inside.
  return r.getIntersection(getLocalBounds());
}

juce::Rectangle<int> EditorContainer::placeBars() {
  // Places each visible bar and returns the area left for the views. Unlike the bars, that area is
  // not cut to the container, but box keeps its extents from going below zero.
  const int W = getWidth(), H = getHeight();
  const int R = rangeRulerVisible ? rangeRulerSize : 0;
  const int S = domainScrollbarVisible ? domainScrollbarSize : 0;
  const int D = domainRulerVisible ? domainRulerSize : 0;
  const int T = toolbarSize, C = indexChooserSize;
  // Tp(p) and Cp(p) are the depth the toolbar and the chooser take at position p, or 0 if the bar
  // is hidden or elsewhere. The sums below can thus add them without testing each case.
  auto Tp = [&](int p) { return toolbarVisible && toolbarPosition == p ? toolbarSize : 0; };
  auto Cp = [&](int p) { return indexChooserVisible && indexChooserPosition == p ? indexChooserSize : 0; };
  // True puts the domain ruler at the top when horizontal and at the right when vertical;
  // otherwise it lies next to the scrollbar.
  const bool rulerFirst = domainRulerPosition;

  // A visible bar may not exist, for example the scrollbar after the last view went. Making it
  // here lets the code below use the pointers unchecked.
  if (indexChooserVisible && !indexChooser) InitIndexChooser();
  if (toolbarVisible && !toolbar) InitToolbar();
  if (rangeRulerVisible && !rangeRuler) initRangeRuler();
  if (domainScrollbarVisible && !domainScrollbar) createDomainScrollbar();
  if (domainRulerVisible && !domainRuler) initEditorDomainRuler();

  if (orientation == horizontal) {
    if (indexChooserVisible) {
      juce::Rectangle<int> r;
      switch (indexChooserPosition) {
        case top:
          r = box(R + Tp(left), 0, W - R - Tp(left) - Tp(right), C);
          break;
        case bottom:
          r = box(R + Tp(left), H - C, W - R - Tp(left) - Tp(right), C);
          break;
        case left:
          r = box(0, 0, C, H);
          break;
        case right:
          // Toolbars at the top and bottom run to the right edge, so a chooser on the right starts
          // below the one and ends above the other.
          r = box(W - C, Tp(top), C, H - Tp(top) - Tp(bottom));
          break;
      }
      indexChooser->setBounds(shown(r));
    }
    if (toolbarVisible) {
      juce::Rectangle<int> r;
      // On a shared side the chooser takes the outer edge and the toolbar lies inside it. With
      // both at the top, a chooser of 20 and a toolbar of 30, the chooser covers 0 to 20 and the
      // toolbar 20 to 50.
      switch (toolbarPosition) {
        case top:
          r = box(R + Cp(left), Cp(top), W - R - Cp(left), T);
          break;
        case bottom:
          r = box(R + Cp(left), H - T - Cp(bottom), W - R - Cp(left), T);
          break;
        case left:
          r = box(Cp(left), 0, T, H);
          break;
        case right:
          r = box(W - T - Cp(right), 0, T, H);
          break;
      }
      toolbar->setBounds(shown(r));
    }
    if (rangeRulerVisible) rangeRuler->setBounds(shown(box(Tp(left) + Cp(left), 0, rangeRulerSize, H)));
    const int L = R + Tp(left) + Cp(left);
    const int across = W - L - Tp(right) - Cp(right);
    if (domainScrollbarVisible)
      domainScrollbar->setBounds(shown(box(L, H - S - Tp(bottom) - Cp(bottom), across, S)));
    if (domainRulerVisible)
      domainRuler->setBounds(shown(rulerFirst ? box(L, Tp(top) + Cp(top), across, D)
                                              : box(L, H - S - D - Tp(bottom) - Cp(bottom), across, D)));
    // For 600 by 400 with a range ruler of 40, a top toolbar of 30, a domain ruler of 20 placed
    // first, a scrollbar of 10 and no chooser: L is 40, across 560, areaTop 50 and areaBottom 390,
    // so the views get a height of 340.
    const int areaTop = (rulerFirst ? D : 0) + Tp(top) + Cp(top);
    const int areaBottom = H - S - (rulerFirst ? 0 : D) - Tp(bottom) - Cp(bottom);
    return box(L, areaTop, across, areaBottom - areaTop);
  }

  // Vertical: the horizontal arrangement turned a quarter turn clockwise, so the position values
  // 0, 1, 2, 3 stand for right, left, top, bottom.
  if (indexChooserVisible) {
    juce::Rectangle<int> r;
    switch (indexChooserPosition) {
      case top:
        r = box(W - C, R + Tp(left), C, H - R - Tp(left) - Tp(right));
        break;
      case bottom:
        r = box(0, R + Tp(left), C, H - R - Tp(left) - Tp(right));
        break;
      case left:
        r = box(0, 0, W, C);
        break;
      case right:
        r = box(0, H - C, W, C);
        break;
    }
    indexChooser->setBounds(shown(r));
  }
  if (toolbarVisible) {
    juce::Rectangle<int> r;
    switch (toolbarPosition) {
      case top:
        r = box(W - T - Cp(top), R + Cp(left), T, H - R - Cp(left) - Cp(right));
        break;
      case bottom:
        r = box(Cp(bottom), R + Cp(left), T, H - R - Cp(left) - Cp(right));
        break;
      case left:
        r = box(Cp(bottom), Cp(left), W - Cp(bottom) - Cp(top), T);
        break;
      case right:
        r = box(Cp(bottom), H - T - Cp(right), W - Cp(bottom) - Cp(top), T);
        break;
    }
    toolbar->setBounds(shown(r));
  }
  if (rangeRulerVisible) rangeRuler->setBounds(shown(box(0, Tp(left) + Cp(left), W, rangeRulerSize)));
  // The range ruler now runs along the top and takes height, so it pushes the area down instead of
  // to the right.
  const int areaTop = R + Tp(left) + Cp(left);
  const int along = H - areaTop - Tp(right) - Cp(right);
  if (domainScrollbarVisible)
    domainScrollbar->setBounds(shown(box(Tp(bottom) + Cp(bottom), areaTop, S, along)));
  if (domainRulerVisible)
    domainRuler->setBounds(shown(rulerFirst ? box(W - D - Tp(top) - Cp(top), areaTop, D, along)
                                            : box(S + Tp(bottom) + Cp(bottom), areaTop, D, along)));
  // The same sizes as in the horizontal case, 600 by 400, give areaLeft 10, areaRight 600 - 20 -
  // 30 = 550, areaTop 40 and along 360: the views get 540 by 360.
  const int areaLeft = S + (rulerFirst ? 0 : D) + Tp(bottom) + Cp(bottom);
  const int areaRight = W - (rulerFirst ? D : 0) - Tp(top) - Cp(top);
  return box(areaLeft, areaTop, areaRight - areaLeft, along);
}

void EditorContainer::childBoundsChanged(juce::Component *) { repaint(); }
void EditorContainer::childrenChanged() { repaint(); }

void EditorContainer::resized() {
  // Bars laid out again keep their old pixels in the buffered picture unless it is invalidated.
  repaint();
  // Bars are not laid out without views; they wait for the layout that follows the first view.
  if (views.empty()) return;
  auto area = placeBars();
  if (layout == superposed) {
    if (tabbedContainer) {
      tabbedContainer->setBounds(area);
      // setBounds triggers no layout when the size is unchanged, yet the tab bar's depth may have
      // changed, so the layout is run explicitly.
      tabbedContainer->resized();
    }
  } else {
    layoutJuxtaposed(area);
  }
  containerRefresh(-1, false, false);
}

void EditorContainer::layoutJuxtaposed(juce::Rectangle<int> area) {
  const bool barsShown =
      domainRulerVisible || domainScrollbarVisible || toolbarVisible || indexChooserVisible;
  // Bars keep their depth in pixels while shares scale with the container, so with a bar shown the
  // shares are fitted again at each layout. With none of these bars they are kept.
  if (splitSizes.isEmpty() || barsShown) {
    // Sizes that came while the container had no extent go before the present shares.
    juce::Array<float> from(pendingSplitSizes.isEmpty() ? splitSizes : pendingSplitSizes);
    initJuxtaposedEditorsSizes(from);
  }
  const float B = splitVisible ? float(splitSize) : 0.0f;
  const float W = float(getWidth()), H = float(getHeight());
  const int n = getNumViews();
  // A view without an entry gets no extent.
  auto share = [&](int k) { return k < splitSizes.size() ? splitSizes[k] : 0.0f; };
  if (orientation == horizontal) {
    float y = float(area.getY());
    for (int k = 0; k < n; ++k) {
      // Views start on whole pixels: one at 50 with an extent of 75.6 is 75 high and ends at 125,
      // and with a split bar of 4 the next starts at trunc(129.6) = 129, just after the bar.
      float extent = share(k) * H;
      views[size_t(k)]->getComponent()->setBounds(box(area.getX(), int(y), area.getWidth(), int(extent)));
      y = std::trunc(y + B + extent);
    }
  } else {
    // The quarter turn puts the first view rightmost, so the walk goes from the right edge to the
    // left.
    float r = float(area.getRight());
    for (int k = 0; k < n; ++k) {
      float extent = share(k) * W;
      views[size_t(k)]->getComponent()->setBounds(
          box(int(r - extent), area.getY(), int(extent), area.getHeight()));
      r = std::trunc(r - (B + extent));
    }
  }
  if (!splitVisible) return;
  // The bars take their places from the view bounds set above, so this must come last. In the
  // vertical orientation the second view is on the left, and the bar starts at its right edge.
  for (size_t k = 0; k < splitBars.size(); ++k) {
    auto *bar = splitBars[k].get();
    if (orientation == horizontal)
      bar->setBounds(shown(box(area.getX(), bar->getFirst()->getBottom(), area.getWidth(), splitSize)));
    else
      bar->setBounds(shown(box(bar->getSecond()->getRight(), area.getY(), splitSize, area.getHeight())));
  }
}

// ---- Views ---------------------------------------------------------------------------------

void EditorContainer::setViewFactories(const EditorViewFactories &f) { factories = f; }

ZenkEditor *EditorContainer::createEditor(void *object, void *data, _zenk_guiInterface *table) {
  // Only a missing table and an exception from the factory are reported. A table without a name,
  // an unknown kind and a kind without a factory give null silently.
  if (!table) {
    if (listener) listener->postError("ZenkEditor error: this object doesen't support given gui interface");
    return nullptr;
  }
  if (!table->name) return nullptr;
  // The factory builds components, which needs the message thread or this lock.
  const juce::MessageManagerLock lock;
  const int kind = kindOfInterfaceName(table->name);
  if (kind < 0) return nullptr;
  EditorViewFactory make = factories.byKind[size_t(kind)];
  if (!make) return nullptr;
  // A view that cannot be made is reported, never thrown into the host.
  try {
    // The view is not added here: it belongs to the caller until it is passed to one of the
    // methods that put it into views.
    return make(object, data, table, this, listener);
  } catch (const std::exception &e) {
    if (listener) listener->postError(juce::String("ZenkEditor error: ") + e.what());
    return nullptr;
  }
}

ZenkEditor *EditorContainer::viewAt(int index) const {
  // An index out of range, -1 included, gives null, which the callers test instead of checking the
  // range themselves.
  return index >= 0 && index < int(views.size()) ? views[size_t(index)].get() : nullptr;
}

juce::Component *EditorContainer::getViewComponent(int index) {
  ZenkEditor *v = viewAt(index);
  return v ? v->getComponent() : nullptr;
}

int EditorContainer::getIndexOfView(juce::Component *view) {
  if (!view) return -1;
  for (size_t i = 0; i < views.size(); ++i)
    if (views[i]->getComponent() == view) return int(i);
  return -1;
}

void EditorContainer::detachCurrentTool() {
  if (!currentTool) return;
  // The gesture is cancelled first, so a cursor drag cut short does not leave the container's
  // cursor selected. currentTool itself stays set; changing it is up to the caller.
  currentTool->cancelGesture();
  for (auto &v : views) {
    // A region still being dragged ends unreported: the next tool must not finish it.
    if (v->isSelectingRegion()) v->endSelectingRegion();
    if (auto *c = v->getComponent()) c->removeMouseListener(currentTool);
  }
}

void EditorContainer::forgetComponent(juce::Component *gone) {
  // A removed view lives on with the caller, so these pointers would not become null by
  // themselves. A target inside the view, such as a text field, must be dropped as well as the
  // view itself.
  for (auto *field : {&mouseDownTarget, &hoveredView, &hoveredTextField, &hoveredComponent})
    if (auto *c = field->getComponent(); c && (c == gone || gone->isParentOf(c))) *field = nullptr;
}

void EditorContainer::addTabFor(ZenkEditor *view, int index, juce::Colour colour) {
  tabbedContainer->addTab(view->title, colour, view->getComponent(), false, index);
}

void EditorContainer::createMultiEditor(const juce::Array<ZenkEditor *> &newViews) {
  // Takes ownership of the views and skips null entries. Views already in the container stay, and
  // the new ones are added after them.
  const juce::MessageManagerLock lock;
  foremost = 0;
  if (layout == juxtaposed)
    createJuxtaposedMultiEditor(newViews);
  else
    createSuperposedMultiEditor(newViews);
  updateContainer(true, false);
}

void EditorContainer::createJuxtaposedMultiEditor(const juce::Array<ZenkEditor *> &newViews) {
  for (auto *v : newViews) {
    if (!v) continue;
    addAndMakeVisible(v->getComponent());
    views.emplace_back(v);
  }
  // Split bars come before the sizes, because initJuxtaposedEditorsSizes subtracts the depth of
  // each existing bar.
  initSplitBars();
  // Old shares do not fit the new number of views. Cleared, they let the empty array below stand
  // for equal shares, unless sizes are still pending.
  splitSizes.clear();
  initJuxtaposedEditorsSizes({});
}

void EditorContainer::createSuperposedMultiEditor(const juce::Array<ZenkEditor *> &newViews) {
  if (newViews.isEmpty()) return;
  initTabbedContainer();
  for (auto *v : newViews) {
    if (!v) continue;
    addTabFor(v, -1, backgroundColour);
    views.emplace_back(v);
  }
  addAndMakeVisible(tabbedContainer.get());
  refreshTabbedContainer();
}

void EditorContainer::insertEditor(int index, ZenkEditor *view) {
  if (!view) return;
  const int n = getNumViews();
  // An index below zero or past the end appends. From the next line on the container owns the
  // view.
  const int at = index < 0 || index >= n ? n : index;
  views.emplace(views.begin() + at, view);
  if (layout == juxtaposed) {
    addAndMakeVisible(view->getComponent());
    initSplitBars();
    splitSizes.clear();
    initJuxtaposedEditorsSizes({});
  } else {
    initTabbedContainer();
    const int t = tabsVisible ? tabsSize : 0;
    view->getComponent()->setBounds(box(0, t, tabbedContainer->getWidth(), tabbedContainer->getHeight() - t));
    addTabFor(view, index, backgroundColour);
    addAndMakeVisible(tabbedContainer.get());
    // The count already includes the new view. With three views before, index 3 appends and brings
    // the view to the front, while -1 or 4 appends and leaves the current tab alone.
    if (index >= 0 && index < getNumViews()) {
      foremost = index;
      tabbedContainer->setCurrentTabIndex(index);
    }
    refreshTabbedContainer();
  }
  updateContainer(true, false);
}

void EditorContainer::appendEditor(ZenkEditor *view, bool relayout) {
  if (!view) return;
  views.emplace_back(view);
  if (layout == juxtaposed) {
    addAndMakeVisible(view->getComponent());
    initSplitBars();
    splitSizes.clear();
    initJuxtaposedEditorsSizes({});
  } else {
    initTabbedContainer();
    const int t = tabsVisible ? tabsSize : 0;
    view->getComponent()->setBounds(box(0, t, getWidth(), getHeight() - t));
    addTabFor(view, -1, backgroundColour);
    addAndMakeVisible(tabbedContainer.get());
    refreshTabbedContainer();
  }
  // With relayout false no resized runs, so the final bounds wait for the next layout.
  updateContainer(relayout, false);
}

void EditorContainer::removeEditor(juce::Component *component, bool relayout) {
  const int index = getIndexOfView(component);
  // A null or unknown component is ignored, and relayout has no effect then.
  if (index < 0) return;
  if (currentTool) component->removeMouseListener(currentTool);
  // From here on the view belongs to the caller.
  views[size_t(index)].release();
  views.erase(views.begin() + index);
  forgetComponent(component);
  if (layout == juxtaposed) {
    removeChildComponent(component);
    // Each split bar holds the two components beside it, so the whole set is built anew rather
    // than one bar taken out.
    removeSplitBars();
    initSplitBars();
    splitSizes.clear();
    if (!views.empty()) initJuxtaposedEditorsSizes({});
  } else if (tabbedContainer) {
    if (!views.empty()) {
      // The tab is found by its content, not by the view's index. The search stops at the removal,
      // since the tabs after it have moved.
      for (int t = 0; t < tabbedContainer->getNumTabs(); ++t)
        if (tabbedContainer->getTabContentComponent(t) == component) {
          tabbedContainer->removeTab(t);
          break;
        }
      tabbedContainer->removeChildComponent(component);
      refreshTabbedContainer();
    } else {
      // The last view had the only tab. The tab container leaves the child list but is kept, and
      // initTabbedContainer uses it again.
      tabbedContainer->removeTab(0);
      tabbedContainer->removeChildComponent(component);
      removeChildComponent(tabbedContainer.get());
    }
  }
  // Keeps foremost a valid index, or 0 when no view is left.
  if (foremost >= getNumViews()) foremost = 0;
  updateContainer(relayout, false);
}

void EditorContainer::clearEditors() {
  const juce::MessageManagerLock lock;
  // Must precede the destruction of the views, as it takes the tool off their components.
  detachCurrentTool();
  for (auto &v : views) forgetComponent(v->getComponent());
  if (layout == juxtaposed) {
    for (int k = getNumViews(); --k >= 0;) removeChildComponent(views[size_t(k)]->getComponent());
  } else if (views.size() == 1) {
    removeChildComponent(views[0]->getComponent());
  }
  // The tab container goes while the view components still exist, so its tabs do not outlive their
  // contents.
  if (tabbedContainer) {
    tabbedContainer->setVisible(false);
    removeChildComponent(tabbedContainer.get());
    tabbedContainer.reset();
  }
  for (auto &v : views) v.reset();
  views.clear();
  clearSplitBars();
  InitContainer();
  // No views are left to refresh, so this only tells the container listeners.
  containerRefresh(-1, false, false);
}

void EditorContainer::setLayout(layout_type newLayout, const juce::Array<float> &sizes) {
  if (newLayout == layout) {
    // Asking for the present layout only applies sizes, and only if there is exactly one for each
    // view.
    if (layout == juxtaposed && sizes.size() == getNumViews()) {
      juce::Array<float> copy(sizes);
      initJuxtaposedEditorsSizes(copy);
      resized();
      containerRefresh(-1, true, true);
    }
  } else if (views.empty()) {
    // The layout is just noted; the first view added will be set up for it.
    layout = newLayout;
    return;
  } else {
    layout = newLayout;
    if (layout == juxtaposed) {
      if (tabbedContainer) {
        tabbedContainer->setVisible(false);
        removeChildComponent(tabbedContainer.get());
        tabbedContainer.reset();
      }
      for (auto &v : views) {
        // No tab is current any more: a hiding that waited for it is done now.
        if (v->hideWhenNotCurrent) v->setViewVisible(false);
        v->hideWhenNotCurrent = false;
        addAndMakeVisible(v->getComponent());
      }
      // Bars first, since their number enters the sizes computed next.
      initSplitBars();
      juce::Array<float> copy(sizes);
      initJuxtaposedEditorsSizes(copy);
    } else {
      initTabbedContainer();
      clearSplitBars();
      // The first tab selects itself; the foremost view stays the one it was.
      const int keep = foremost;
      ignoreTabChange = true;
      for (auto &v : views) {
        // The component must leave the container before the tab container takes it as content.
        removeChildComponent(v->getComponent());
        addTabFor(v.get(), -1, v->getBackgroundColor());
      }
      ignoreTabChange = false;
      addAndMakeVisible(tabbedContainer.get());
      foremost = keep;
      // Tab changes are heard again by now, so selecting the tab can run currentTabChanged. The
      // refresh below settles the front view even if the selection brings no change.
      tabbedContainer->setCurrentTabIndex(foremost);
      refreshTabbedContainer();
    }
    resized();
    containerRefresh(-1, true, true);
  }
  const bool isSuperposed = layout == superposed;
  for (auto &v : views) v->layoutChanged(isSuperposed);
}

// ---- Juxtaposed sizes and split bars -------------------------------------------------------

void EditorContainer::initJuxtaposedEditorsSizes(const juce::Array<float> &sizes) {
  // Fills splitSizes with one share for each view, as a fraction of the full height or width, bars
  // included, so that layoutJuxtaposed only has to multiply by that extent.
  const int n = getNumViews();
  int shown = 0;
  for (auto &v : views) shown += v->isViewVisible() ? 1 : 0;
  const int hidden = n - shown;
  const float B = splitVisible ? float(splitSize) : 0.0f;
  const int W = getWidth(), H = getHeight();
  // Without an extent there is nothing to divide by, so the sizes wait in pendingSplitSizes until
  // a later call finds one. The address test avoids assigning that array to itself.
  if (W <= 0 || H <= 0) {
    if (&sizes != &pendingSplitSizes) pendingSplitSizes = sizes;
    return;
  }
  const float f = float(orientation == vertical ? W : H);
  // What is left for the visible views. A height of 400 with one split bar of 10 and other bars of
  // 90 leaves g = 300; two visible views then get equal shares of 150 / 400 = 0.375.
  float g = f - B * float(splitBars.size());
  // Bars at the left or right lie across the stack and take none of this extent. The test serves
  // both orientations, because the positions turn with the views.
  if (toolbarVisible && (toolbarPosition == top || toolbarPosition == bottom)) g -= float(toolbarSize);
  if (indexChooserVisible && (indexChooserPosition == top || indexChooserPosition == bottom))
    g -= float(indexChooserSize);
  if (domainRulerVisible) g -= float(domainRulerSize);
  if (domainScrollbarVisible) g -= float(domainScrollbarSize);
  // Hidden views keep a strip of fixed pixels: two of them take 20.
  g -= float(kHiddenViewExtent * hidden);

  const float hiddenShare = float(kHiddenViewExtent) / f;
  // With every view hidden there is nothing to share, and the test avoids dividing by zero.
  const float equalShare = shown > 0 ? (g / float(shown)) / f : 0.0f;
  auto equalShares = [&] {
    splitSizes.clear();
    for (auto &v : views) splitSizes.add(v->isViewVisible() ? equalShare : hiddenShare);
  };

  // Sizes are used only if there are enough for all views; a shorter array leaves existing shares
  // untouched. Pending sizes are used whatever their number, and a missing entry counts as 0.
  if ((!sizes.isEmpty() && sizes.size() >= n) || !pendingSplitSizes.isEmpty()) {
    // Pending sizes win over the argument and are used once. Copying first also protects a caller
    // that passed splitSizes itself, which is cleared below.
    juce::Array<float> given(pendingSplitSizes.isEmpty() ? sizes : pendingSplitSizes);
    pendingSplitSizes.clear();
    // A negative size counts as none, so that no view gets a negative share; a size that is not
    // finite makes the sum so, which gives equal shares below.
    auto entry = [&](int k) {
      float v = k < given.size() ? given[k] : 0.0f;
      return std::isfinite(v) ? juce::jmax(0.0f, v) : v;
    };
    float sum = 0.0f;
    for (int k = 0; k < n; ++k)
      if (views[size_t(k)]->isViewVisible()) sum += entry(k);
    // Written as a negation so that a sum that is not a number also ends here, like a sum of 0.
    if (!(sum > 0.0f) || !std::isfinite(sum)) {
      equalShares();
      return;
    }
    splitSizes.clear();
    // Only the ratio of the sizes counts. With f = 400 and g = 300, sizes 1 and 3 give 1 * 0.75 /
    // 4 = 0.1875 and 0.5625, which layoutJuxtaposed turns into 75 and 225 pixels. A hidden view's
    // entry is ignored.
    for (int k = 0; k < n; ++k)
      splitSizes.add(views[size_t(k)]->isViewVisible() ? entry(k) * (g / f) / sum : hiddenShare);
  } else if (splitSizes.isEmpty()) {
    equalShares();
  }
}

void EditorContainer::findJuxtaposedEditorsSizes() {
  // The reverse of layoutJuxtaposed: the shares are read from the bounds the views have, 75 pixels
  // of 400 giving 0.1875. With no extent they stay empty, and the next layout makes new ones.
  splitSizes.clear();
  const bool v = isVertical();
  const float extent = float(v ? getWidth() : getHeight());
  if (extent <= 0.0f) return;
  for (auto &view : views) {
    auto *c = view->getComponent();
    splitSizes.add(float(v ? c->getWidth() : c->getHeight()) / extent);
  }
}

void EditorContainer::outputSplit() {
  if (!listener) return;
  std::vector<EditorAtom> atoms(static_cast<size_t>(EditorAtom::maxAtoms));
  atoms[0] = EditorAtom::fromString("split");
  // One atom is taken by the selector, so at most 1023 views are reported. Two views of 75 and 225
  // pixels give the three atoms "split", 75 and 225.
  const int count = juce::jmin(getNumViews(), EditorAtom::maxAtoms - 1);
  const bool v = isVertical();
  for (int k = 0; k < count; ++k) {
    auto *c = views[size_t(k)]->getComponent();
    atoms[size_t(k + 1)] = EditorAtom::fromInt(v ? c->getWidth() : c->getHeight());
  }
  listener->outputAtoms(count + 1, atoms.data());
}

int EditorContainer::getBarCurrentPosition(EditorResizerBar *bar) {
  return isVertical() ? bar->getX() : bar->getY();
}

void EditorContainer::setBarPosition(EditorResizerBar *bar, int p) {
  auto *F = bar->getFirst(), *G = bar->getSecond();
  ZenkEditor *fv = ZenkEditor::fromComponent(F), *gv = ZenkEditor::fromComponent(G);
  // Nothing moves unless both neighbours are visible, so a hidden view keeps its fixed strip.
  if (!fv || !gv || !fv->isViewVisible() || !gv->isViewVisible()) return;
  const int B = bar->getHeight(), Bw = bar->getWidth();
  if (!isVertical()) {
    // F above the bar, G below it.
    const int d = bar->getY() - p;
    // F's top and G's bottom stay fixed, so the other views do not move.
    const int gBottom = G->getBottom();
    int fh = F->getHeight() - d, gy = G->getY() - d, barY = p;
    // With the numbers above, p = 3 would leave F 3 pixels; instead F gets 10, the bar goes to 10
    // and G starts at 14.
    if (fh < kMinViewExtent) {
      fh = kMinViewExtent;
      barY = F->getY() + kMinViewExtent;
      gy = barY + B;
    } else if (gBottom - gy < kMinViewExtent) {
      // At the other end G is held at 10 pixels: p = 200 puts G's top at 194, the bar at 190 and
      // F's height at 190.
      gy = gBottom - kMinViewExtent;
      barY = gy - B;
      fh = barY - F->getY();
    }
    F->setBounds(F->getX(), F->getY(), F->getWidth(), fh);
    G->setBounds(G->getX(), gy, G->getWidth(), gBottom - gy);
    bar->setTopLeftPosition(bar->getX(), barY);
  } else {
    // F right of the bar, G left of it.
    const int d = bar->getX() - p;
    const int fRight = F->getRight();
    // F's left edge and G's width follow the bar, while F's right edge and G's left edge stay
    // fixed.
    int fx = F->getX() - d, gw = G->getWidth() - d, barX = p;
    if (fRight - fx < kMinViewExtent) {
      fx = fRight - kMinViewExtent;
      barX = fx - Bw;
      gw = barX - G->getX();
    } else if (gw < kMinViewExtent) {
      gw = kMinViewExtent;
      barX = G->getX() + kMinViewExtent;
      fx = barX + Bw;
    }
    F->setBounds(fx, F->getY(), fRight - fx, F->getHeight());
    G->setBounds(G->getX(), G->getY(), gw, G->getHeight());
    bar->setTopLeftPosition(barX, bar->getY());
  }
  containerRefresh(-1, false, false);
  repaint();
}

void EditorContainer::endResizing(EditorResizerBar *bar) {
  ZenkEditor *fv = ZenkEditor::fromComponent(bar->getFirst()),
             *gv = ZenkEditor::fromComponent(bar->getSecond());
  if (!fv || !gv || !fv->isViewVisible() || !gv->isViewVisible()) return;
  // Turns the dragged bounds into shares. Until now splitSizes held those from before the drag,
  // since setBarPosition moves only the components.
  findJuxtaposedEditorsSizes();
  outputSplit();
}

void EditorContainer::initSplitBars() {
  clearSplitBars();
  const int n = getNumViews();
  // n views have n - 1 bars, bar k between views k and k + 1; none or one view has no bar.
  for (int k = 0; k + 1 < n; ++k) {
    splitBars.emplace_back(new EditorResizerBar(this, views[size_t(k)]->getComponent(),
                                                views[size_t(k + 1)]->getComponent(), isVertical()));
    splitBars.back()->setColor(splitColourShades, splitColour);
    // Bars exist while split bars are hidden as well, so showing them later only means adding them
    // as children. Their depth counts as 0 until then.
    if (splitVisible) addAndMakeVisible(splitBars.back().get());
  }
}

void EditorContainer::addSplitBars() {
  for (auto &bar : splitBars) addAndMakeVisible(bar.get());
}

void EditorContainer::removeSplitBars() {
  for (auto &bar : splitBars) removeChildComponent(bar.get());
}

void EditorContainer::clearSplitBars() {
  removeSplitBars();
  // It may refer to one of the bars about to be destroyed.
  if (hoveredSplitBar) hoveredSplitBar = nullptr;
  splitBars.clear();
}

void EditorContainer::setSplitSize(int size) {
  splitSize = hostSize(size);
  // The size is kept in either layout, but only the juxtaposed one has anything to lay out again.
  if (layout != juxtaposed) return;
  juce::Array<float> copy(splitSizes);
  initJuxtaposedEditorsSizes(copy);
  resized();
}

void EditorContainer::setSplitVisible(bool visible) {
  if (layout != juxtaposed || visible == splitVisible) return;
  splitVisible = visible;
  if (visible)
    addSplitBars();
  else
    removeSplitBars();
  juce::Array<float> copy(splitSizes);
  // The depth of the split bars counts only while they are visible, so the shares change with the
  // flag.
  initJuxtaposedEditorsSizes(copy);
  resized();
}

void EditorContainer::setSplit(const juce::Array<float> &sizes) {
  // The unit does not matter, only the ratio: 1 and 3 mean the same as 25 and 75.
  initJuxtaposedEditorsSizes(sizes);
  resized();
}

// ---- Visibility and tabs -------------------------------------------------------------------

void EditorContainer::setViewVisible(int index, int visible) {
  if (views.empty()) return;
  // The component of the current tab, or null in the juxtaposed layout, where a hiding is never
  // put off.
  juce::Component *current =
      layout == superposed && tabbedContainer && tabbedContainer->getNumTabs() > 0
          ? tabbedContainer->getTabContentComponent(tabbedContainer->getCurrentTabIndex())
          : nullptr;
  bool changed = false;
  index = forViews(index, [&](ZenkEditor &v) {
    // Compared before the flag is set, and gathered over the views visited, so one real change is
    // enough.
    changed = changed || v.isViewVisible() != (visible != 0);
    v.setViewVisible(visible != 0);
    // The current tab's view stays shown (below); the asked hiding waits until it is not current.
    v.hideWhenNotCurrent = visible == 0 && current && v.getComponent() == current;
  });
  // The shares given or dragged stay while no view is shown or hidden (a saved text restores
  // "visible" on every view).
  if (changed) splitSizes.clear();
  if (layout == superposed) {
    // Shows the current tab's view again if it was just hidden, and carries out a hiding put off
    // for a view that is no longer current.
    refreshTabbedContainer();
    containerRefresh(index, true, true);
  } else {
    if (changed) initJuxtaposedEditorsSizes({});
    // The visible time stays: showing or hiding a view moves no view along the domain.
    updateContainer(true, true);
    containerRefresh(-1, true, true);
  }
}

bool EditorContainer::isViewVisible(int index) {
  ZenkEditor *v = viewAt(index);
  return v && v->isViewVisible();
}

void EditorContainer::setSoloView(int index) {
  for (int k = 0; k < getNumViews(); ++k) {
    // An index that names no view hides them all and leaves foremost as it was; in the superposed
    // layout the refresh below then shows the current tab's view again.
    views[size_t(k)]->setViewVisible(k == index);
    // A hiding put off earlier is dropped, or it would later hide the view chosen here.
    views[size_t(k)]->hideWhenNotCurrent = false;
  }
  splitSizes.clear();
  if (viewAt(index)) {
    foremost = index;
    if (tabbedContainer) tabbedContainer->setCurrentTabIndex(index);
  }
  if (layout == juxtaposed) {
    juce::Array<float> none;
    // The solo view gets what the strips of the others leave: three views at a height of 400 with
    // split bars of 4 and no other bars leave it 400 - 8 - 20 = 372 pixels.
    initJuxtaposedEditorsSizes(none);
    updateContainer(true, false);
  } else {
    refreshTabbedContainer();
  }
  containerRefresh(-1, true, true);
}

juce::Colour EditorContainer::getViewForegroundColor(int index) {
  ZenkEditor *v = viewAt(index);
  return v ? v->getForegroundColor() : juce::Colours::black;
}

void EditorContainer::initTabbedContainer() {
  // An existing tab container keeps its tabs and orientation; only its look is set again below.
  if (!tabbedContainer)
    tabbedContainer = std::make_unique<EditorTabbedContainer>(
        this, isVertical() ? EditorTabbedButtonBar::TabsAtRight : EditorTabbedButtonBar::TabsAtTop);
  tabbedContainer->setOpaque(false);
  tabbedContainer->setTabBarDepth(tabsVisible ? tabsSize : 0);
  tabbedContainer->setIndent(0);
  tabbedContainer->setOutline(backgroundColour, 0);
}

void EditorContainer::refreshTabbedContainer() {
  if (!tabbedContainer || tabbedContainer->getNumTabs() == 0) return;
  const int c = tabbedContainer->getCurrentTabIndex();
  juce::Component *front = tabbedContainer->getTabContentComponent(c);
  for (int t = 0; t < tabbedContainer->getNumTabs(); ++t) {
    juce::Component *content = tabbedContainer->getTabContentComponent(t);
    ZenkEditor *view = ZenkEditor::fromComponent(content);
    if (!content) continue;
    // Carries out a hiding that setViewVisible put off because the view was current at the time.
    if (view && content != front && view->hideWhenNotCurrent) {
      view->hideWhenNotCurrent = false;
      view->setViewVisible(false);
    }
    // Contents stay children even when their tab is not current, so visible views remain drawn
    // behind the front one.
    tabbedContainer->addChildComponent(content);
    content->setVisible(view && view->isViewVisible());
    if (view && content != front) view->setForemost(false);
  }
  if (ZenkEditor *view = ZenkEditor::fromComponent(front)) {
    // The false brings it forward without taking the keyboard focus.
    front->toFront(false);
    view->setForemost(true);
    // The current tab's view is shown whatever its flag says, and the flag is brought into line,
    // so the tab is not blank.
    if (!view->isViewVisible()) {
      front->setVisible(true);
      view->setViewVisible(true);
    }
  }
}

void EditorContainer::currentTabChanged(int tab) {
  // Set by setLayout while it adds tabs, so the tab that selects itself there neither moves
  // foremost nor is reported.
  if (ignoreTabChange) return;
  refreshTabbedContainer();
  foremost = tab;
  if (!views.empty() && listener) listener->outputProperty(-1, "foremost");
  containerRefresh(-1, false, false);
}

juce::String EditorContainer::getTabName(int index) {
  // A single view has no tab name here, even if it has a tab.
  if (!tabbedContainer || getNumViews() <= 1) return {};
  return tabbedContainer->getTabNames()[index];
}

void EditorContainer::setViewName(int index, const juce::String &name) {
  if (!tabbedContainer || index < 0 || views.empty()) return;
  // An index past the end names the last view: 7 with three views means view 2. A negative one was
  // refused above.
  index = juce::jmin(index, getNumViews() - 1);
  tabbedContainer->setTabName(index, name);
  views[size_t(index)]->setViewName(name);
}

// ---- Refresh ---------------------------------------------------------------------------

void EditorContainer::containerRefresh(int index, bool data, bool ruler) {
  // Without an extent the rulers are not rebuilt, even when asked for. The data flag is passed on
  // as it is, and the listeners are told in any case.
  const bool rebuild = ruler && getWidth() > 0 && getHeight() > 0;
  if (index < 0) {
    for (auto &v : views) v->objectRefresh(data, rebuild);
  } else if (ZenkEditor *v = viewAt(index)) {
    v->objectRefresh(data, rebuild);
  }
  notifyEditorContainerListeners();
}

void EditorContainer::updateContainer(bool relayout, bool keepVisible) {
  alignEditors(keepVisible);
  if (alignViewBoundsMode == 1) alignViewBounds();
  // Comes before the scrollbar update, since the layout may have to create the scrollbar first.
  // resized also ends with a refresh, so with relayout the views are refreshed as well.
  if (relayout) resized();
  updateDomainScrollbar();
  notifyEditorContainerListeners();
}
