// What the single-lane and multi-lane break-point views share: colours, shape, cached images, the
// selection and its gestures' state, the mapping between data and pixels, visibility and the
// placeholder, and the value ruler's image.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

#include "BpfMapping.h"
#include "BpfRenderer.h"
#include "BpfTables.h"
#include "ZenkEditor.h"

class EditorContainer;
class EditorPlaceholder;

/// A break-point view: a juce::Component first, a ZenkEditor second. It points at its container
/// without owning it; it owns its images, font and placeholder. The selection holds ascending
/// point indexes, checked against the size read under the table's lock at each use. Main thread
/// only, under JUCE's message-manager lock.
class BpfViewBase : public juce::Component, public ZenkEditor {
 public:
  enum shape_type { bpfShape = 0, linesShape = 1, peaksShape = 2, stepsShape = 3 };

  BpfViewBase(void *object, void *data, EditorContainer *container, ZenkEditorListener *listener);
  ~BpfViewBase() override;

  // Component
  bool keyStateChanged(bool) override { return false; }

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
  juce::Array<int> getSelection() override { return selection; }
  void setSelection(juce::Array<int> indexes, bool asRange) override;
  void setViewVisible(bool visible) override;
  bool isViewVisible() override { return viewVisible; }
  juce::Component *getPlaceholder() override;
  juce::StringArray getChangedProperties() override;
  int editorGetX(double value) override;
  int editorGetY(double value) override;
  float editorGetInvX(float pixel) override;
  float editorGetInvY(float pixel) override;
  void addToLocation(int, int, bool) override {}
  void commandAltInteraction(int, int, bool) override {}
  void setTool(juce::MouseListener *) override {}
  int getCurrentToolIndex() override;
  void startDragging(int, int, int, int, bool, bool) override {}
  bool isSelecting() override { return selecting; }
  bool isSelectingRegion() override { return selectingRegion; }
  bool isMovingSelection() override { return movingSelection; }
  bool isDrawing() override { return false; }
  void setSelectingRegion(bool flag) override { selectingRegion = flag; }
  void setSelectionRect(int x, int y, int w, int h) override;
  void dragSelection(int, int, int, int, bool) override {}
  void dragWithCommand(int, int, int, int) override {}
  void endSelecting() override { selecting = false; }
  void endSelectingRegion() override { selectingRegion = false; }
  void endMovingSelection() override;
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
  juce::Colour foregroundColor = juce::Colours::black, contrastingColor;
  juce::Font font;
  EditorContainer *container;
  float originalLength = 1.0f, originalHMin = 0.0f;
  juce::Array<int> selection;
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

 protected:
  /// Holds a table's read lock for its scope.
  class ReadLock {
   public:
    template <class Table>
    ReadLock(Table *table, void *o, void *d) : head(table ? &table->head : nullptr), object(o), data(d) {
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

  /// Makes the ruler image again when the view has a size and the container shows the ruler.
  void rebuildRulerImage();
  /// The placeholder's strip along the domain axis.
  juce::Rectangle<int> placeholderBounds();
  /// The background colour at most as opaque as the container opacity asks.
  juce::Colour backgroundFill() const;
  bool isJuxtaposed() const;
};
