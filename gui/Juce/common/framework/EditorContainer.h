// The component that holds everything one editor box shows: its views, the mouse tools and the
// bars around the views (toolbar, index chooser, rulers, domain scrollbar, tabs, split bars).
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <type_traits>
#include <vector>

#include "EditorAtom.h"
#include "EditorInterfaces.h"
#include "EditorResizerListener.h"
#include "EditorViewFactories.h"
#include "ScrollZoomListener.h"
#include "TabbedContainerOwner.h"
#include "ZenkEditor.h"

class EditorContainerListener;
class EditorDomainRuler;
class EditorDomainScrollbar;
class EditorRangeRuler;
class EditorResizerBar;
class EditorTabbedContainer;
class EditorTool;
class EditorToolbar;
class IndexChooser;
class IndexChooserListener;
class ZenkEditorListener;
struct _zenk_guiInterface;

/// Owns its tools, its views (from the moment they are added until `removeEditor` hands one back
/// or `clearEditors` and destruction delete them), its bars, split bars and tab container; never
/// the listener or the `containerListeners` entries. Every view lies in `views` exactly once and
/// split bar k lies between views k and k+1. Main thread only; the entries that build or clear
/// views hold JUCE's message-manager lock, which is free to the message thread.
class EditorContainer : public juce::Component,
                        public ScrollZoomListener,
                        public EditorResizerListener,
                        public TabbedContainerOwner {
 public:
  /// The deepest a bar, the tab strip or a split bar is held to, whatever depth is asked.
  static constexpr int maxBarDepth = 1 << 14;
  enum tool_name { edit = 0, draw = 1, scrollzoom = 2, cursor = 3, region = 4, none = 5 };
  enum mouse_interaction { down = 0, up = 1, drag = 2, move = 3, enter = 4, exit = 5, doubleclick = 6 };
  enum position_type { top = 0, bottom = 1, left = 2, right = 3 };
  enum layout_type { superposed = 0, juxtaposed = 1 };
  enum orientation_type { horizontal = 0, vertical = 1 };
  enum time_unit_type { ms = 0, sec = 1, min = 2 };
  /// The view kinds, one per row of EDITOR_VIEW_KINDS, with the values of `EditorViewKind`.
  enum interface_name {
#define EDITOR_CONTAINER_KIND(word, ...) word = editorKind_##word,
    EDITOR_VIEW_KINDS(EDITOR_CONTAINER_KIND)
#undef EDITOR_CONTAINER_KIND
  };

  /// `listener` receives the container's messages and errors; not owned.
  explicit EditorContainer(ZenkEditorListener *listener);
  ~EditorContainer() override;

  // Component
  void mouseDown(const juce::MouseEvent &e) override;
  void paint(juce::Graphics &g) override;
  /// Draws the cursor band over every view.
  void paintOverChildren(juce::Graphics &g) override;
  void resized() override;
  /// The box is painted off screen, where JUCE repaints nothing when a child moves, resizes, comes
  /// or goes: the container's buffered picture is invalidated here instead.
  void childBoundsChanged(juce::Component *child) override;
  void childrenChanged() override;

  // Own and listener operations
  bool isVertical() override;
  float getOpacity() override;
  void setViewVisible(int index, int visible) override;
  juce::Colour getBackgroundColor() override;
  void outputViewAtoms(int view, int count, EditorAtom *atoms) override;
  juce::Component *getMenuHost() override { return this; }
  void scrollBarMoved(double start) override;
  void ZoomChanged(float zoom) override;
  void incrementXZoom(int steps) override;
  void incrementXZoomFixedPoint(int steps, int pixel) override;
  void setDefaultZoom() override;
  int getBarCurrentPosition(EditorResizerBar *bar) override;
  void setBarPosition(EditorResizerBar *bar, int position) override;
  void endResizing(EditorResizerBar *bar) override;
  void cursorChanged(juce::MouseCursor::StandardCursorType cursor) override;
  bool isViewVisible(int index) override;
  juce::Colour getViewForegroundColor(int index) override;
  void currentTabChanged(int tab) override;
  void setOpacity(int view, float opacity) override;
  void setSoloView(int index) override;

  /// Passed on to the listener.
  void setInnerEditorOpen(void *editor, bool open);
  /// Kept for the host's export entry point; draws nothing.
  void exportAsPostScript(juce::Graphics &g);
  /// Tells every container listener, in order, that the container changed.
  void notifyEditorContainerListeners();
  /// The icon of a tool or of a view kind in the current orientation.
  juce::Image getToolImage(tool_name tool);
  juce::Image getInterfaceImage(interface_name kind);
  /// Width of `text` laid out in `font`.
  int getContainerTextWidth(const juce::String &text, const juce::Font &font);

  // Bars
  void setToolbarVisible(bool visible);
  void setToolbarSize(int size);
  void setToolbarPosition(position_type position);
  void setToolbarBackgroundColor(juce::Colour colour);
  juce::Colour getToolbarBackgroundColor();
  void setIndexChooserVisible(bool visible);
  void setIndexChooserSize(int size);
  void setIndexChooserPosition(position_type position);
  void setIndexChooserRange(int first, int last);
  void setIndexChooserListener(IndexChooserListener *chooserListener);
  void setIndexChooserBackgroundColor(juce::Colour colour);
  void setIndexChooserForegroundColor(juce::Colour colour);
  juce::Colour getIndexChooserBackground();
  juce::Colour getIndexChooserForeground();
  void setDomainRulerVisible(bool visible);
  void setDomainRulerSize(int size);
  void setDomainRulerPosition(bool atTopOrRight);
  void setDomainRulerBackgroundColor(juce::Colour colour);
  void setDomainRulerForegroundColor(juce::Colour colour);
  juce::Colour getDomainRulerBackground();
  juce::Colour getDomainRulerForeground();
  void setRangeRulerVisible(bool visible);
  void setDomainScrollbarVisible(bool visible);
  void setDomainScrollbarSize(int size);
  void setDomainScrollbarColor(bool followBackground, juce::Colour colour);
  juce::Colour getDomainScrollbarColor();
  void setTabsVisible(bool visible);
  void setTabsSize(int size);
  void setTabsPosition(bool position);
  void setTabsBarBackgroundColor(juce::Colour colour);
  void setSplitColor(bool followBackground, juce::Colour colour);
  /// The split bars' colour as they draw it (their shades while they follow the background); bars
  /// made later take it too.
  juce::Colour getSplitColor() const { return splitColour; }
  void setRegionSelectionColor(bool followBackground, juce::Colour colour);
  /// Also derives the dark and light shades.
  void setCursorColor(juce::Colour colour);
  /// "size" and "visible" when they differ from the defaults.
  juce::StringArray getChangedTabsProperties();
  /// "size", "visible" and "color" when they differ from the defaults.
  juce::StringArray getChangedDomainScrollbarProperties();

  void InitTools();
  void InitToolbar();
  void InitIndexChooser();
  void initEditorDomainRuler();
  void initRangeRuler();
  void createDomainScrollbar();
  void removeDomainScrollbar();
  void updateDomainScrollbar();
  void refreshDomainScrollbar();
  /// Resets the cursor and the domain state.
  void InitContainer();
  void setOrientation(orientation_type o);

  // Views
  /// A new view for `object` through `table`, chosen by the table's interface name; null (with
  /// an error for a missing table) when no view fits. The caller owns the result.
  ZenkEditor *createEditor(void *object, void *data, _zenk_guiInterface *table);
  /// The factories `createEditor` chooses from.
  void setViewFactories(const EditorViewFactories &factories);
  /// Takes ownership of every given view and shows them in the current layout.
  void createMultiEditor(const juce::Array<ZenkEditor *> &newViews);
  void createJuxtaposedMultiEditor(const juce::Array<ZenkEditor *> &newViews);
  void createSuperposedMultiEditor(const juce::Array<ZenkEditor *> &newViews);
  /// Takes ownership of `view`, placing it at `index` (at the end when out of range).
  void insertEditor(int index, ZenkEditor *view);
  /// Takes ownership of `view`, placing it last.
  void appendEditor(ZenkEditor *view, bool relayout);
  /// Hands the view of this component back to the caller; nothing for a component that is no view.
  void removeEditor(juce::Component *view, bool relayout);
  /// Deletes every view.
  void clearEditors();
  void setLayout(layout_type newLayout, const juce::Array<float> &sizes);
  void setSplit(const juce::Array<float> &sizes);
  void setSplitSize(int size);
  void setSplitVisible(bool visible);
  void initSplitBars();
  void addSplitBars();
  void removeSplitBars();
  void clearSplitBars();
  void initJuxtaposedEditorsSizes(const juce::Array<float> &sizes);
  void findJuxtaposedEditorsSizes();
  void outputSplit();
  void initTabbedContainer();
  void refreshTabbedContainer();
  juce::String getTabName(int index);
  void setViewName(int index, const juce::String &name);

  /// Every view (negative index) or one gets `objectRefresh`; then the container listeners hear.
  void containerRefresh(int index, bool data, bool ruler);
  /// Re-aligns the domain, lays out when asked and updates the scrollbar and listeners.
  void updateContainer(bool relayout, bool keepVisible);

  // Domain mapping, zoom and scrolling. Domain values are milliseconds; pixels are the
  // container's, along its domain axis (x, or y in vertical orientation).
  /// The pixel of a domain value, held to the int range; -1 while the domain length is not positive.
  int getX(double value);
  /// The domain value at a pixel.
  double getInvX(float pixel);
  /// The end of the whole domain (its length).
  float getRangeMax();
  /// The visible part as last set.
  void getHorizontalRange(float *min, float *max);
  /// The visible part from the current geometry: 0 without views, the stored values while the
  /// container has no size.
  float getVisibleMin();
  float getVisibleMax();
  float getVisibleRange();
  /// The common domain of every view; unless `keepVisible`, the whole domain becomes visible.
  void alignEditors(bool keepVisible);
  /// Sets the zoom (at least 0.01); a value that is not finite is ignored.
  void setXZoom(float newZoom);
  /// Shows exactly [min, max]; ignored unless min < max, both finite.
  void setDomainBounds(float min, float max);
  /// Scrolls so that the visible part starts at `min`, keeping its width inside the domain.
  void setDomainMin(float min);
  /// Zooms so that the visible part ends at `max`; ignored at or below the visible start.
  void setDomainMax(float max);
  /// Shows `width` around `centre`; -1 keeps the current centre or width, other widths of 0 or
  /// less become 1.
  void setDomainCenter(float centre, float width);
  /// Sends "domain" "bounds" and the visible minimum and maximum to the listener.
  void outputRange();
  /// A domain grid step for `extent`: 5 to 25 steps above 1, a power of 0.1 up to 1; 1 for none.
  static double findBestTimeStep(double extent);
  /// `findBestTimeStep` in whole units of sec or min (ms: the plain rule).
  static double findBestTimeStepWithUnit(double extent, time_unit_type unit);
  /// Digits after the decimal point of a grid label for `value`.
  static int getNumOfDigits(double value);
  /// `text` cut to at most `digits` characters after its first decimal point, without rounding.
  /// A number in exponent form keeps its exponent, its mantissa rounded to `digits` decimals.
  static juce::String formatDecimalString(const juce::String &text, int digits);
  /// A ruler value reached by adding steps, rounded to a thousandth of `step`, so that the sums'
  /// rounding errors (a zero line at -2.98e-08) never reach a label; -0 becomes 0.
  static double roundedStepValue(double value, double step);
  /// Draws the domain grid into `view` when the grid is on (only the foremost view's when
  /// superposed); called at the end of every view's paint.
  void drawDomainRulerGrid(juce::Graphics &g, ZenkEditor *view);

  // Host input. Positions are the container's pixels; `mods` carries the editors' modifier word
  // (EditorModifiers) as raw JUCE flags. Each entry holds JUCE's message-manager lock and returns
  // true when the host must redraw the box. Events over a view go to the current tool, with the
  // view as the event's component; a button is clicked at once; other components get their own
  // callback. Up, drag, wheel and key events go to the component of the last mouse-down.
  /// False only over a ruler.
  bool setMouseDown(int x, int y, const juce::ModifierKeys &mods);
  /// Over a view the tool's changed flag; else false only over a ruler.
  bool setMouseUp(int x, int y, const juce::ModifierKeys &mods);
  bool setMouseDrag(int x, int y, const juce::ModifierKeys &mods);
  /// A relative drag from the last drag position (the host's unbounded drags).
  bool setMouseDragDelta(int dx, int dy, const juce::ModifierKeys &mods);
  bool setMouseDblClick(int x, int y, const juce::ModifierKeys &mods);
  bool setMouseWheel(int x, int y, const juce::ModifierKeys &mods, double dx, double dy);
  /// Over a view the tool's changed flag; else false.
  bool setMouseEnter(int x, int y, const juce::ModifierKeys &mods);
  /// Moves the hover between the toolbar, a view (through the tool), a text field, a split bar
  /// and other components, each told when the mouse enters or leaves it.
  bool setMouseMove(int x, int y, const juce::ModifierKeys &mods);
  /// The mouse left the box: everything hovered is told.
  bool setMouseExit(int x, int y, const juce::ModifierKeys &mods);
  /// Shift-Tab brings the next tab's view to the front (superposed only); other keys go to the
  /// component of the last mouse-down.
  bool setKeyPressed(long key, long character, const juce::ModifierKeys &mods);
  /// Switches the current tool: detached from every view, the new one attached to each view and
  /// its children. Values outside the tools mean edit; none attaches nothing.
  void setTool(tool_name tool);
  /// The current tool (an EditorTool), null for none; owned by the container.
  juce::MouseListener *getCurrentTool();
  /// The deepest visible component under the point, in container pixels; null outside.
  juce::Component *getComponentAt(int x, int y);
  using juce::Component::getComponentAt;
  /// Whether the component is a view that hands its mouse events to the tools.
  static bool isZenkEditor(juce::Component *component);
  /// Sends "mouse", the kind's word, x and y when mouse output is on.
  void outputMouse(mouse_interaction kind, double x, double y);
  /// Passed on to the listener.
  void postError(const juce::String &text);

  // Region selection and cursor. Domain values as for the mapping; a region exists while its
  // end lies above its start.
  /// Begins a region drag at `value`; `extend` (shift) grows an existing region from its nearer
  /// edge. Without `extend` an existing region is first cleared and reported.
  void startRegionSelection(float value, bool extend);
  /// One drag step from the mouse-down value `anchor` to `current`; reports "region".
  void setRegionSelection(float anchor, float current);
  /// Sends "region", the start and the end to the listener.
  void endSelectionRegion();
  /// Empties the region and reports it.
  void deselectRegion();
  /// 0 empties the region and reports it; other values do nothing.
  void setRegionSelectionVisible(int visible);
  bool isRegionSelected();
  void getRegionSelectionBounds(float *start, float *end);
  /// Stores both as given, without report or repaint.
  void setRegionSelectionBounds(float start, float end);
  /// Whether `view` draws the region now: only the selected tab's view when superposed.
  bool doRegionSelection(ZenkEditor *view);
  /// Fills the region's band into `view`; called at the end of the views' paint.
  void drawRegionSelection(juce::Graphics &g, ZenkEditor *view);
  /// Places the cursor; a negative value hides it.
  void moveCursor(float value);
  /// The band width in pixels; values of 0 or less give 1.
  void setCursorSize(int size);
  /// Shown only for exactly 1.
  void setCursorVisible(int visible);
  /// Grabbed cursors are drawn in their light colour.
  void setCursorSelected(bool selected);
  /// Whether the point, in `view`'s coordinates, lies on the cursor band; never for a hidden or
  /// unplaced cursor.
  bool isMouseOnCursor(int x, int y, ZenkEditor *view);

  // Per-view settings. `index` below 0 means every view; beyond the last view, the last one;
  // with no views nothing is set. Each refreshes what it changed (the container listeners always).
  void setViewValues(int index, int count, EditorAtom *atoms);
  void addViewValues(int index, int count, EditorAtom *atoms);
  void deleteViewValues(int index, int count, EditorAtom *atoms);
  void setViewGridColor(int index, juce::Colour colour);
  /// On only for exactly 1.
  void setViewGridVisible(int index, int visible);
  void setViewHeaderBorderColor(int index, juce::Colour colour);
  void setViewHeaderForegroundColor(int index, juce::Colour colour);
  void setViewHeaderBackgroundColor(int index, juce::Colour colour);
  void setViewHeaderVisible(int index, ZenkEditor::header_visible visible);
  void setViewDepth(int index, float min, float max);
  void setViewForegroundColor(int index, juce::Colour colour);
  /// For every view the region colour follows the container background first, when it does.
  void setViewBackgroundColor(int index, juce::Colour colour);
  /// Refreshes every view.
  void setViewAutoBounds(int index, int mode);
  void setViewDrawNames(int index, bool draw);
  /// At least 4.
  void setViewFontSize(int index, int size);
  void setViewDrawMean(int index, bool draw);
  void setViewLineThickness(int index, int thickness);
  void setViewShape(int index, const juce::String &shape);
  void setViewLayout(int index, const juce::String &viewLayout);
  /// The foremost inner element (column) of a multi-column view.
  void setViewForemost(int index, int inner);
  void setViewOpacity(int index, float value);
  void setViewForegroundColorGradient(int index, bool gradient);
  void setViewColorMode(int index, const juce::String &mode);
  void setViewParameterColumnNames(int index, const juce::StringArray &names,
                                   const juce::Array<int> &indexes);
  void setViewSelection(int index, const juce::Array<int> &selection, bool flag);
  void setViewVisibleIndexes(int index, bool allVisible, const juce::Array<int> &indexes);
  /// Refreshes nothing.
  void setViewScrollbarsVisible(int index, bool visible);
  // The bound setters keep each view's range ordered and never empty, then apply the union of
  // all views' bounds when aligned bounds are on.
  void setViewMin(int index, float value);
  void setViewMax(int index, float value);
  /// Ordered; equal values give value to value + 1.
  void setViewBounds(int index, float a, float b);
  void setViewBoundsToContent(int index);
  void setViewBoundsDefault(int index);
  /// -1 for the centre or the width takes it from each view's own mapping.
  void setViewCenter(int index, float centre, float width);
  /// Then re-derives the domain and refreshes every view.
  void setViewOffset(int index, float value);
  void setViewStep(int index, float value);

  // Container-wide settings
  /// 1: every view shows the union of all views' value bounds.
  void setAlignViewBounds(int mode);
  /// Gives every view the union of all views' value bounds, without refresh.
  void alignViewBounds();
  /// Fits one view's (or every view's) bounds to its data, without alignment or refresh.
  void viewBoundsToContent(int index);
  /// The container opacity, handed to every view.
  void setOpacity(float value);
  /// The background of container, views, tabs, scrollbar and split bars; the region colour
  /// follows when it does.
  void setColorShades(juce::Colour colour);
  void setDomainRulerGridVisible(bool visible);
  void setDomainRulerTimeUnit(time_unit_type unit);
  void setRangeRulerGridVisible(bool visible);
  void setRangeRulerSize(int size);

  // View list and foremost view
  bool hasEditors();
  /// The index of `view`, or -1.
  int getIndexOfView(ZenkEditor *view);
  /// A view class derives from both bases: look it up as a view.
  template <typename View>
  requires(std::is_base_of_v<ZenkEditor, View> &&std::is_base_of_v<juce::Component, View>) int getIndexOfView(
      View *view) {
    return getIndexOfView(static_cast<ZenkEditor *>(view));
  }
  /// The index under which `view` reports: its own, or for an inner editor the index of the
  /// outermost view it is nested in; -1 when that is in no list.
  int getReportIndexOfView(ZenkEditor *view);
  /// The data object of view `index`, or null; not owned.
  void *getEditorObject(int index);
  /// The number of visible views.
  int getEditorsVisibleSize();
  /// "vertical" or "horizontal".
  juce::String getOrientation();
  int getForemost();
  /// Whether `view`'s tab is the selected one; always true without tabs.
  bool isForemost(ZenkEditor *view);
  /// The foremost view's open inner view, else the foremost view; null without one.
  ZenkEditor *getCurrentEditor();
  /// Selects a valid view's tab (the tab change reports "foremost"); nothing otherwise.
  void setForemost(int index);
  /// Makes one of the views foremost and reports the "foremost" property; nothing for the
  /// foremost view or one that is not in the list.
  void setForemost(ZenkEditor *view);
  /// The view's title and name, and in the superposed layout its tab's name.
  void changeViewName(int index, const juce::String &name);
  /// The data of one view (or every view) changed in the given way.
  void objectChanged(int index, ZenkEditor::change_type kind);
  /// Puts `newView` (then owned) in place of `oldView`, which must be the view at `index` and
  /// goes back to the caller undeleted; an index past the views appends.
  void replaceEditor(int index, ZenkEditor *oldView, ZenkEditor *newView);
  /// Names of container settings that differ from their defaults.
  juce::StringArray getChangedContainerProperties();
  /// Names of domain ruler settings that differ from their defaults.
  juce::StringArray getChangedRulerProperties();
  /// The index of the view whose component this is, or -1.
  int getIndexOfView(juce::Component *view);
  /// The component side of view `index`, or null.
  juce::Component *getViewComponent(int index);
  int getNumViews() const { return int(views.size()); }

  bool ignoreTabChange = false;
  juce::Array<EditorContainerListener *> containerListeners;
  bool toolbarHovered = false;
  /// The component of the last host mouse-down or double-click; null once it is deleted.
  juce::Component::SafePointer<juce::Component> mouseDownTarget;
  /// Whether there was a host mouse-down or double-click (a drag without one hit-tests).
  bool mouseDownSeen = false;
  juce::Component::SafePointer<juce::Component> hoveredView;
  juce::Component::SafePointer<juce::Component> hoveredTextField;
  juce::Component::SafePointer<juce::Component> hoveredSplitBar;
  juce::Component::SafePointer<juce::Component> hoveredComponent;
  juce::Time mouseDownTime;
  int mouseDownX = 0, mouseDownY = 0;
  int lastDragX = 0, lastDragY = 0;
  int foremost = 0;
  float domainLength = 1.0f;
  float domainMin = 0.0f;
  ZenkEditorListener *listener;
  /// The views in display order; owned.
  std::vector<std::unique_ptr<ZenkEditor>> views;
  std::unique_ptr<EditorDomainScrollbar> domainScrollbar;
  int domainScrollbarSize = 10;
  bool domainScrollbarVisible = true;
  std::unique_ptr<EditorRangeRuler> rangeRuler;
  int rangeRulerSize = 35;
  bool rangeRulerVisible = false;
  bool rangeRulerGridVisible = false;
  std::unique_ptr<EditorDomainRuler> domainRuler;
  bool domainRulerVisible = false;
  int domainRulerSize = 15;
  bool domainRulerGridVisible = false;
  time_unit_type domainRulerTimeUnit = ms;
  std::unique_ptr<IndexChooser> indexChooser;
  bool indexChooserVisible = false;
  position_type indexChooserPosition = top;
  int indexChooserSize = 12;
  std::unique_ptr<EditorTabbedContainer> tabbedContainer;
  int tabsSize = 20;
  bool tabsVisible = true;
  bool tabsPosition = true;
  std::unique_ptr<EditorToolbar> toolbar;
  bool toolbarVisible = true;
  int toolbarSize = 30;
  position_type toolbarPosition = bottom;
  int splitSize = 2;
  bool splitVisible = true;
  std::vector<std::unique_ptr<EditorResizerBar>> splitBars;
  bool splitColourShades = true;
  juce::Colour splitColour{0x190000ffu};
  juce::Array<float> splitSizes;
  juce::Array<float> pendingSplitSizes;
  float visibleMin = 0.0f, visibleMax = 0.0f, visibleWidth = 0.0f;
  layout_type layout = superposed;
  orientation_type orientation = horizontal;
  float opacity = 0.0f;
  juce::Colour backgroundColour = juce::Colours::white;
  /// Label font of the domain grid.
  juce::Font font;
  float cursorPosition = -1.0f;
  bool cursorVisible = false, cursorSelected = false;
  int cursorSize = 3;
  juce::Colour cursorColour, cursorColourDark, cursorColourLight;
  bool regionColourFollowsBackground = true;
  juce::Colour regionColour = juce::Colours::black;
  float regionStart = 0.0f, regionEnd = 0.0f;
  int regionState = 4;
  float regionDragExtent = 0.0f;
  bool regionExtending = false;
  float zoom = 1.0f;
  float offset = 0.0f;
  int alignViewBoundsMode = 0;
  int outputChangedValuesEnabled = 0;
  int outputMouseEnabled = 0;
  tool_name currentToolName = edit;
  EditorTool *currentTool = nullptr;
  std::unique_ptr<EditorTool> editTool, drawTool, scrollZoomTool, regionTool, cursorTool;
  bool domainRulerPosition = true;

 private:
  /// A part's bounds cut to the container: a bar deeper than the box is laid out (and painted) only
  /// as far as the box shows it.
  juce::Rectangle<int> shown(juce::Rectangle<int> r) const;
  /// The view area left between the bars, per the current orientation.
  juce::Rectangle<int> placeBars();
  void layoutJuxtaposed(juce::Rectangle<int> area);
  /// Re-fits the split shares when the bars around the views changed.
  void refitSplit();
  /// Adds `bar` as a visible child or removes it from the children.
  void showBar(juce::Component *bar, bool show);
  /// The tab bar side for the current orientation and `tabsPosition`.
  int tabBarOrientation() const;
  /// The view at `index`, or null.
  ZenkEditor *viewAt(int index) const;
  void detachCurrentTool();
  /// Clears the mouse fields that point at `gone` or inside it, before it leaves the container.
  void forgetComponent(juce::Component *gone);
  /// Adds the view to the tab container at `index`, its content not owned.
  void addTabFor(ZenkEditor *view, int index, juce::Colour colour);
  /// The extent along the domain axis that maps the domain, and the pixels before it.
  float availableExtent();
  int leadMargin() const;
  /// Sets the zoom for `width` visible units from `min`, then refreshes every view and the
  /// scrollbar.
  void showDomain(float min, float width);
  /// Applies `apply` to every view (index below 0) or to the view at `index` held to the last;
  /// returns the index the refresh covers (nothing is applied with no views).
  template <typename Apply>
  int forViews(int index, Apply &&apply) {
    if (index < 0) {
      for (auto &v : views) apply(*v);
      return -1;
    }
    if (views.empty()) return index;
    index = juce::jmin(index, getNumViews() - 1);
    apply(*views[size_t(index)]);
    return index;
  }
  /// The component the host input at (x, y) reaches: the hit test, or the container.
  juce::Component *hostTarget(int x, int y);
  /// The component of the last mouse-down for up, drag and wheel (`hitX`, `hitY` when there was
  /// none, the container when it is gone).
  juce::Component *downTarget(int hitX, int hitY);
  /// An event at container point `at` in `target`'s pixels.
  juce::MouseEvent hostEvent(juce::Component *target, juce::Point<int> at, const juce::ModifierKeys &mods,
                             juce::Time when, juce::Point<int> downAt, juce::Time downWhen, bool dragged);
  /// The current tool when `target` is a view that hands it its events, else null.
  EditorTool *toolFor(juce::Component *target);
  /// Hands `e` to the current tool over a view, else to `target` itself; answers the tool's
  /// changed flag over a view, else whether `target` is no ruler.
  bool deliver(juce::Component *target, const juce::MouseEvent &e,
               void (juce::MouseListener::*handler)(const juce::MouseEvent &));
  // The hover leaving one kind of component; each answers whether the box must be redrawn.
  bool toolbarExits(const juce::MouseEvent &e);
  bool hoveredViewExits(juce::Point<int> at, const juce::ModifierKeys &mods);
  bool hoveredFieldExits(juce::Component::SafePointer<juce::Component> &field, juce::Point<int> at,
                         const juce::ModifierKeys &mods);
  /// What the host mouse is over, as the hover state tracks it.
  enum HoverKind { hoverToolbar, hoverView, hoverTextField, hoverSplitBar, hoverOther };
  /// Every tracked hover but the `kept` kind's is left, in a fixed order.
  bool leaveOtherHovers(HoverKind kept, const juce::MouseEvent &e, juce::Point<int> at,
                        const juce::ModifierKeys &mods);
  /// After a bound setter: the union when aligned bounds are on, then the refresh.
  void refreshAfterBounds(int used);
  /// The region colour that follows `background`.
  static juce::Colour regionColourFor(juce::Colour background);

  EditorViewFactories factories = EditorViewFactories::standard();
};
