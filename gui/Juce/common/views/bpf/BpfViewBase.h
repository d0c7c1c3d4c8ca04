// What the single-lane and multi-lane break-point views share: colours, shape, cached images, the
// selection and its gestures' state, the mapping between data and pixels, visibility and the
// placeholder, and the value ruler's image.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

#include "BpfEditing.h"
#include "BpfMapping.h"
#include "BpfRenderer.h"
#include "BpfTables.h"
#include "EditorInterfaces.h"
#include "IndexSelection.h"
#include "ZenkEditor.h"

class EditorContainer;
class EditorPlaceholder;
class ViewReport;

/// A break-point view: a juce::Component first, a ZenkEditor second. It points at its container
/// without owning it; it owns its images, font and placeholder. The selection holds ascending
/// point indexes, checked against the size read under the table's lock at each use. Main thread
/// only, under JUCE's message-manager lock.
class BpfViewBase : public juce::Component, public ZenkEditor {
 public:
  /// The foreground a new view draws with; only another one is a changed property.
  static juce::Colour defaultForeground() { return juce::Colours::black; }
  /// The shapes, numbered by the kinds' table (the multibpf row has the bpf row's).
  enum shape_type {
    bpfShape = editorShapeNumber(editorKind_bpf, "bpf"),
    linesShape = editorShapeNumber(editorKind_bpf, "lines"),
    peaksShape = editorShapeNumber(editorKind_bpf, "peaks"),
    stepsShape = editorShapeNumber(editorKind_bpf, "steps")
  };

  BpfViewBase(void *object, void *data, EditorContainer *container, ZenkEditorListener *listener);
  ~BpfViewBase() override;

  // Component
  bool keyStateChanged(bool) override { return false; }
  /// Delete and Backspace, the arrows (moves with command, the selection or the column without)
  /// and command-c, -v and -x.
  bool keyPressed(const juce::KeyPress &key) override;

  // ZenkEditor
  EditorContainer *getContainer() override { return container; }
  void orientationChanged(bool vertical) override;
  juce::Colour getBackgroundColor() override { return backgroundColor; }
  juce::Colour getForegroundColor() override { return foregroundColor; }
  void setOpacity(float value) override;
  void setForemost(bool flag) override;
  void setViewBoundsToContent() override { fitBounds(); }
  void setViewAutoBounds(int mode) override;
  int getViewAutoBounds() override { return autoBounds; }
  /// "bpf", "lines", "peaks" or "steps", exactly; other names change nothing.
  void setShape(juce::String name) override;
  juce::String getShape() override;
  /// Values below 1 give 1; a change redraws.
  void setLineThickness(int thickness) override;
  juce::Array<int> getSelection() override { return selection.indexes(); }
  void setSelection(juce::Array<int> indexes, bool asRange) override;
  void setViewVisible(bool visible) override;
  bool isViewVisible() override { return viewVisible; }
  juce::Component *getPlaceholder() override;
  juce::StringArray getChangedProperties() override;
  int editorGetX(double value) override;
  int editorGetY(double value) override;
  float editorGetInvX(float pixel) override;
  float editorGetInvY(float pixel) override;
  /// Inserts a point under (x, y) in the edited column, reports "add", selects it (with `extend`
  /// beside the selection) and starts moving the selection.
  void addToLocation(int x, int y, bool extend) override;
  /// The host's "set", "add" and "delete" messages, without reports.
  void setViewValues(int count, EditorAtom *atoms) override;
  void addViewValues(int count, EditorAtom *atoms) override;
  void deleteViewValues(int count, EditorAtom *atoms) override;
  void commandAltInteraction(int, int, bool) override {}
  void setTool(juce::MouseListener *) override {}
  int getCurrentToolIndex() override;
  bool clickOnData(int x, int y) override;
  /// A press: selects, deselects or starts a move on the point under it, else starts a rubber band.
  void startDragging(int x, int y, int w, int h, bool shift, bool alt) override;
  bool isSelecting() override { return selecting; }
  bool isSelectingRegion() override { return selectingRegion; }
  bool isMovingSelection() override { return movingSelection; }
  bool isDrawing() override { return false; }
  void setSelectingRegion(bool flag) override { selectingRegion = flag; }
  void setSelectionRect(int x, int y, int w, int h) override;
  /// Records the drag offset, held to one axis with the lock and to the room of the selection.
  void dragSelection(int x, int y, int dx, int dy, bool shift) override;
  void dragWithCommand(int, int, int, int) override {}
  /// Adds the points the rubber band takes.
  void endSelecting() override;
  void endSelectingRegion() override { selectingRegion = false; }
  /// Writes the moved points, reports "set" and resets the drag.
  void endMovingSelection() override;
  bool changePosition(int x, int y, bool shown) override;
  void endDrawing() override {}
  bool isChangingPosition() override { return changingPosition; }
  void mouseExitFromEditor(int, int, bool) override {}
  void backgroundColorChanged(juce::Colour colour) override;
  void postError(juce::String text) override;
  bool hasRangeRuler() override { return true; }
  /// The value ruler, made on first demand; null while the view has no size or the container
  /// shows no range ruler. Owned by the view.
  juce::Image *getRangeRulerImage() override;

  /// Draws the curves into another context.
  void exportAsPostScript(juce::Graphics &g) override { paintCurves(g); }

  /// The curve image's content.
  virtual void paintCurves(juce::Graphics &g) = 0;
  /// The value ruler.
  virtual void drawInfoBackground(juce::Graphics &g) = 0;
  /// The view's mapping now.
  BpfMapping mapping();

  juce::Colour backgroundColor, brighterBackgroundColor, darkerBackgroundColor;
  juce::Colour foregroundColor = defaultForeground(), contrastingColor;
  juce::Font font;
  EditorContainer *container;
  float originalLength = 1.0f, originalHMin = 0.0f;
  IndexSelection selection;
  bool selecting = false, movingSelection = false, selectingRegion = false;
  int dragPointIndex = -1;
  juce::Rectangle<int> selectionRect;
  int dragDeltaX = 0, dragDeltaY = 0;
  float selectionMinValuePixel = 0.0f, selectionMaxValuePixel = 0.0f;
  float minXDistanceAfter = 0.0f, minXDistanceBefore = 0.0f;
  float pointSize = 5.0f;
  bool changingPosition = false;
  int positionX = -1, positionY = -1;
  bool axisLock = false, axisChosen = false;
  int lockedAxis = -1;
  int shape = bpfShape;
  std::unique_ptr<juce::Image> bpfImage, backgroundImage, rangeRulerImage;
  bool needsRedraw = true, backgroundChanged = true;
  std::unique_ptr<EditorPlaceholder> placeholder;
  bool viewVisible = true;
  bool foremost = false;
  /// How many times the curve image was rendered; the cache is meant to keep this low.
  int curveRenders = 0;
  /// The readout text the last paint drew ("" when it drew none).
  juce::String lastReadout;

 protected:
  /// Holds a table's read lock for its scope.
  class ReadLock {
   public:
    template <class Table>
    ReadLock(Table *table, void *o, void *d) : head(table ? &table->head : nullptr), object(o), data(d) {
      if (head && head->lock_data) head->lock_data(object, data);
    }
    ReadLock(_zenk_guiInterface *h, void *o, void *d) : head(h), object(o), data(d) {
      if (head && head->lock_data) head->lock_data(object, data);
    }
    ~ReadLock() {
      if (head && head->unlock_data) head->unlock_data(object, data);
    }
    ReadLock(const ReadLock &) = delete;
    ReadLock &operator=(const ReadLock &) = delete;

   private:
    _zenk_guiInterface *head;
    void *object, *data;
  };

  template <class Table>
  static int sizeOf(Table *t, void *o, void *d) {
    return t && t->get_size ? t->get_size(o, d) : 0;
  }
  /// The lowest and highest finite values of the points added; infinite values would collapse the
  /// curves and NaN takes no part.
  struct FiniteRange {
    float lo = 1.0e8f, hi = -1.0e8f;
    bool any = false;
    void add(const BpfRenderer::Points &points);
  };
  /// Sets the value bounds to the range: 0 .. 1 without a value, one wide over a single value.
  void setBoundsTo(const FiniteRange &range);
  /// The domain extent the view reports: from the first to the last time of the points, 0 .. 1
  /// without points (and a length of 1 for a last time not above 0).
  void takeOriginalLength(const BpfRenderer::Points &points);

  /// The table's number of frames, read under its lock.
  virtual int lockedSize() = 0;
  template <class Table>
  int lockedSizeOf(Table *table) {
    ReadLock lock(table, object, data);
    return sizeOf(table, object, data);
  }
  /// takeOriginalLength from one column of the table's points (none without frames).
  template <class Table>
  void originalLengthOf(Table *table, int column) {
    if (sizeOf(table, object, data) < 1) {
      takeOriginalLength({});
      return;
    }
    ReadLock lock(table, object, data);
    std::vector<std::pair<double, double>> store;
    takeOriginalLength(bpfPointsOf(table, object, data, column, store));
  }
  /// The end of a refresh: the ruler made again when its look changed, and a repaint.
  void refreshRuler(bool redrawInfo);

  // ---- What the editing core needs of each view ----
  /// The table's shared head (locks and write bracket).
  virtual _zenk_guiInterface *tableHead() = 0;
  /// The column selection and edits act on; -1 when it names no column of the track.
  virtual int editedColumn() = 0;
  /// A column of the table with its lane's mapping (the whole view in the single view).
  virtual BpfLane laneFor(int column) = 0;
  /// Where the multi-column rules apply: the first match wins, reports name the column, rubber
  /// bands keep to the lane, the value-axis arrows change the column.
  virtual bool multiColumn() const { return false; }
  /// The column of the lane under (x, y) when a press picks its column; -1 otherwise.
  virtual int columnUnder(int, int) { return -1; }
  /// The columns a press searches, in order, for the edited `column` (-1: none).
  virtual std::vector<int> searchedColumns(int column) {
    return column >= 0 ? std::vector<int>{column} : std::vector<int>{};
  }
  /// The columns a copy writes and a paste fills, after the time.
  virtual std::vector<int> clipboardColumns() = 0;
  /// Makes the previous (-1) or next (+1) column the edited one.
  virtual void stepColumn(int) {}

  /// The point under (x, y) among the searched columns; `found` gets its column. Lock held.
  int pointAt(int column, int x, int y, int *found);
  /// Enters the moving state on point i: value extremes and drag limits. Lock held.
  void beginMove(int i);
  /// Moves the selection by a screen offset in one write bracket and reports it.
  void moveSelectionBy(int dx, int dy);
  /// Removes the selected frames and empties the selection; reports "delete".
  void deleteSelection(bool reportEvenWhenEmpty);
  void copySelection();
  void pasteClipboard();
  /// The previous or next frame alone, or added with `extend`.
  void stepSelectionBack(bool extend);
  void stepSelectionForward(bool extend);
  /// The domain reaches a new last point at time `t` under time-axis pixel `p`.
  void growDomainTo(double t, int p);
  /// Sends a report when the container asks for them, after every lock is released.
  void sendReport(const ViewReport &report, bool evenWhenEmpty = false);
  /// A report's opening atoms: the word, and the column in the multi view.
  std::vector<EditorAtom> reportHead(const char *word, int column);
  /// Fits the value bounds to the finite values shown; 0 .. 1 without any.
  virtual void fitBounds() = 0;

  /// One-pixel lines between both ends, whichever way they are given.
  static void hline(juce::Graphics &g, int x0, int x1, int y);
  static void vline(juce::Graphics &g, int x, int y0, int y1);
  /// The zero line's colour over a background.
  static juce::Colour highlightOf(juce::Colour background);

  /// Draws the points in the current shape.
  void drawShape(BpfRenderer &renderer);
  /// Draws the selected points of the current shape moved by the drag.
  void drawMovedShape(BpfRenderer &renderer, bool valueMoves);

  /// Renders the curve image when stale, unless a gesture shows it as it was (the ruler is made
  /// again with it), and the background image when the colour or opacity changed.
  void refreshImages(int w, int h);
  /// The position readout at the top of the view.
  void drawReadout(juce::Graphics &g, double a, double b);
  /// The first layers of a paint: the background (when `withBackground`), the curves, the foremost
  /// frame and the rubber band, leaving the contrasting colour set; false for a view without area,
  /// which draws nothing.
  bool paintLayers(juce::Graphics &g, bool withBackground);
  /// The readout of the dragged point among the points: what the release will store (a
  /// single-precision value), not the time of the pixel the point is drawn at.
  void drawDragReadout(juce::Graphics &g, const BpfMapping &map, const BpfRenderer::Points &points);
  /// The last layers of a paint: the readout of a position being changed (when no selection is
  /// drawn or moved), and the container's region selection.
  void paintLastLayers(juce::Graphics &g, bool vertical);
  /// The value ruler's background fill; false when there is no ruler to draw on it.
  bool infoBackgroundStarted(juce::Graphics &g);

  /// Makes the ruler image again when the view has a size and the container shows the ruler.
  void rebuildRulerImage();
  /// A ruler image made for another extent across the time axis is made again, and the
  /// container's range ruler shows it: the ruler follows every size the view takes.
  void keepRulerToSize();
  /// The placeholder's strip along the domain axis.
  juce::Rectangle<int> placeholderBounds();
  /// The background colour at most as opaque as the container opacity asks.
  juce::Colour backgroundFill() const;
  bool isJuxtaposed() const;
};
