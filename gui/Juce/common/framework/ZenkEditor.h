// Second base of every view: the settings all views share and every operation the editor
// container, the tools and the host call on a view.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "EditorAtom.h"

class EditorContainer;
class ZenkEditorListener;

/// A view derives from juce::Component first and from ZenkEditor second; `getComponent` crosses
/// between the two. Operations marked pure are provided by every view; the others default to
/// storing into the fields below or to nothing. The view points at its data object and owner and
/// at its listener without owning them; it owns its own child components. Main thread only.
class ZenkEditor {
 public:
  /// Which headers a table view shows.
  enum header_visible { all = 0, columns = 1, rows = 2, none = 3 };
  /// The kind of data change handed to `objectChanged`.
  enum change_type { appended = 1, added = 2, removed = 3, other = 4 };

  /// `object` is the data shown, `data` its owner (passed first to every data-access call),
  /// `listener` where the view reports; none of them is owned.
  ZenkEditor(void *object, void *data, ZenkEditorListener *listener);
  virtual ~ZenkEditor();

  /// The view's data-access table.
  virtual void *getInterface() = 0;
  /// The container holding the view.
  virtual EditorContainer *getContainer() = 0;
  /// Swaps an inner editor component.
  virtual void replaceInnerEditor(juce::Component *oldEditor, juce::Component *newEditor);
  /// Shows another data object through another table.
  virtual void replaceObject(void *newObject, void *table) = 0;
  /// replaceObject under a new generation: what was queued for the object shown before is dropped.
  void repoint(void *newObject, void *table);
  /// `redraw` marks the cached drawing stale; `rebuild` asks for size-dependent images again.
  virtual void objectRefresh(bool redraw, bool rebuild) = 0;
  /// The data changed in the given way.
  virtual void objectChanged(change_type kind) = 0;
  /// The first column shown.
  virtual void setDataOnset(int onset) = 0;
  virtual int getDataOnset() = 0;
  /// The view's configuration text, with its interface word first when asked.
  virtual juce::String getConfigAsString(bool withInterface) = 0;
  /// The container's layout changed.
  virtual void layoutChanged(bool superposed);
  /// The container's orientation changed.
  virtual void orientationChanged(bool vertical);
  virtual void setBackgroundColor(juce::Colour colour) = 0;
  virtual void setForegroundColor(juce::Colour colour) = 0;
  virtual juce::Colour getBackgroundColor() = 0;
  virtual juce::Colour getForegroundColor() = 0;
  virtual void setColorMode(juce::String mode);
  virtual juce::String getColorMode();
  virtual void setForegroundColorGradient(bool gradient);
  virtual bool getForegroundColorGradient();
  virtual void setViewLayout(juce::String layout);
  virtual juce::String getViewLayout();
  /// The container opacity, kept as asked.
  virtual void setOpacity(float value);
  /// An opacity as drawn: within [0, 1], 0 for what is no number.
  static float drawnOpacity(float value) { return value >= 0.0f ? (value <= 1.0f ? value : 1.0f) : 0.0f; }
  /// The opacity of the view's own data; values outside [0, 1] are ignored.
  virtual void setViewOpacity(float value);
  /// This view became (or stopped being) the foremost one.
  virtual void setForemost(bool foremost) = 0;
  virtual void setViewForemost(int index);
  virtual void setViewMin(float value);
  virtual void setViewMax(float value);
  /// Stores both bounds as given (callers order them).
  virtual void setViewBounds(float min, float max);
  virtual void setViewBoundsToContent();
  virtual void setViewBoundsDefault();
  virtual void setViewAutoBounds(int mode);
  virtual int getViewAutoBounds();
  virtual void getViewBounds(float *min, float *max);
  virtual void setDepth(float min, float max);
  virtual void setShape(juce::String shape);
  virtual juce::String getShape();
  /// Kept within [1, maxLineThickness], so that widths and diameters stay far inside the int range.
  virtual void setLineThickness(int thickness);
  static constexpr int maxLineThickness = 100;
  static int lineThicknessWithin(int thickness) { return juce::jlimit(1, maxLineThickness, thickness); }
  virtual void setStep(float value);
  virtual void setOffset(float value);
  virtual void setDrawMean(bool draw);
  virtual bool getDrawMean();
  virtual void setDrawNames(bool draw);
  virtual bool getDrawNames();
  virtual void setVisibleIndexes(bool allVisible, juce::Array<int> indexes);
  virtual juce::Array<int> getVisibleIndexes();
  virtual void setParameterColumnNames(juce::StringArray names, juce::Array<int> indexes);
  virtual juce::Array<int> getParameterColumnIndexes();
  virtual juce::StringArray getParameterColumnNames();
  virtual void setViewName(juce::String name);
  virtual juce::String getViewName();
  virtual juce::Array<int> getSelection() = 0;
  virtual void setSelection(juce::Array<int> selection, bool notify) = 0;
  /// Whether the selection is a range of two indexes.
  virtual bool selectionAsRange();
  virtual void setHeaderVisible(header_visible visible);
  virtual header_visible getHeaderVisible();
  virtual void setHeaderBackgroundColor(juce::Colour colour);
  virtual juce::Colour getHeaderBackgroundColor();
  virtual void setHeaderForegroundColor(juce::Colour colour);
  virtual juce::Colour getHeaderForegroundColor();
  virtual void setHeaderBorderColor(juce::Colour colour);
  virtual juce::Colour getHeaderBorderColor();
  virtual void setGridVisible(bool visible);
  virtual bool getGridVisible();
  virtual void setGridColor(juce::Colour colour);
  virtual juce::Colour getGridColor();
  virtual void setScrollbarsVisible(bool visible);
  virtual bool getScrollbarsVisible();
  virtual void setFontSize(int size);
  virtual int getFontSize();
  virtual void setViewVisible(bool visible) = 0;
  virtual bool isViewVisible() = 0;
  /// The component shown in place of the view while it is hidden; owned by the view.
  virtual juce::Component *getPlaceholder() = 0;
  /// Edits data from a host message.
  virtual void setViewValues(int count, EditorAtom *atoms);
  virtual void addViewValues(int count, EditorAtom *atoms);
  virtual void deleteViewValues(int count, EditorAtom *atoms);
  virtual ZenkEditor *getParentEditor();
  virtual void setParentEditor(ZenkEditor *parent);
  /// Names of the settings that differ from their defaults.
  virtual juce::StringArray getChangedProperties() = 0;
  /// Value to pixel.
  virtual int editorGetX(double value) = 0;
  virtual int editorGetY(double value) = 0;
  /// Pixel to value.
  virtual float editorGetInvX(float pixel) = 0;
  virtual float editorGetInvY(float pixel) = 0;
  virtual void addToLocation(int x, int y, bool flag) = 0;
  virtual void commandAltInteraction(int x, int y, bool flag) = 0;
  virtual void setTool(juce::MouseListener *tool) = 0;
  virtual int getCurrentToolIndex() = 0;
  /// Whether a data element lies under the point.
  virtual bool clickOnData(int x, int y);
  virtual void startDragging(int x, int y, int a, int b, bool c, bool d) = 0;
  virtual bool isSelecting() = 0;
  virtual bool isSelectingRegion() = 0;
  virtual bool isMovingSelection() = 0;
  virtual bool isDrawing() = 0;
  virtual void setSelectingRegion(bool selecting) = 0;
  virtual void setSelectionRect(int x, int y, int w, int h) = 0;
  virtual void dragSelection(int x, int y, int dx, int dy, bool flag) = 0;
  virtual void dragWithCommand(int x, int y, int dx, int dy) = 0;
  virtual void endSelecting() = 0;
  virtual void endSelectingRegion() = 0;
  virtual void endMovingSelection() = 0;
  virtual void endDrawing() = 0;
  virtual bool isChangingPosition() = 0;
  virtual bool changePosition(int x, int y, bool flag);
  virtual void doubleClick(int x, int y, bool a, bool b) = 0;
  virtual void mouseExitFromEditor(int x, int y, bool flag) = 0;
  virtual void closeInnerEditor() = 0;
  /// The open inner view, or null.
  virtual juce::Component *getInnerEditor();
  /// The container background changed.
  virtual void backgroundColorChanged(juce::Colour colour) = 0;
  /// The data's domain length and smallest domain value.
  virtual float getOriginalLength() = 0;
  virtual float getOriginalHMin() = 0;
  virtual void initOriginalLength() = 0;
  virtual void postError(juce::String text) = 0;
  /// Kept for the host's export entry point; draws nothing here.
  virtual void exportAsPostScript(juce::Graphics &g) = 0;
  virtual bool hasRangeRuler() = 0;
  virtual juce::Image *getRangeRulerImage() = 0;
  /// Whether the container hands host mouse events over this view to the current tool; table
  /// views, whose own components take the events, answer false.
  virtual bool receivesToolEvents();

  /// Red, green and blue as integers separated by single blanks; opaque. No blank gives white;
  /// one blank only gives the first number as red and 255 as green and blue.
  static juce::Colour parseColor(const juce::String &text);
  /// "bgcolor r g b" or "fgcolor r g b"; other words change nothing.
  void setPropertyByString(const juce::String &text);
  /// Comma-separated properties, each trimmed and handed to `setPropertyByString`.
  void setConfigByString(const juce::String &text);

  /// The component side of this view, or null when the view is no component.
  juce::Component *getComponent();
  /// The view side of a component, or null when it is no view.
  static ZenkEditor *fromComponent(juce::Component *component);
  /// Unique in the process to this view showing this object: a new view, or one pointed at
  /// another object (`repoint`), gets a new number. Work queued for a view keeps it, and is
  /// dropped when the view no longer has it, even when another view took the same address.
  uint64_t getGeneration() const { return generation; }

  int autoBounds = 0;
  int fontSize = 10;
  void *object;
  void *data;
  uint64_t generation;
  float step = 1.0f;
  float offset = 0.0f;
  int lineThickness = 1;
  float opacity = 0.0f;
  juce::String colorMode;
  juce::String viewLayout;
  float viewOpacity = 1.0f;
  float viewMin = 0.0f;
  float viewMax = 1.0f;
  float viewRange = 1.0f;
  int viewForemost = 0;
  float depthMin = 0.0f;
  float depthMax = 1.0f;
  float depthRange = 1.0f;
  ZenkEditorListener *listener;
  ZenkEditor *parentEditor = nullptr;
  /// Asked hidden while its tab was the current one, which stays shown: hidden by the container
  /// as soon as it stops being current.
  bool hideWhenNotCurrent = false;
  /// Tab title, set by the container.
  juce::String title;
  juce::String viewName;
};
