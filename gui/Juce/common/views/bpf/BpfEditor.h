// The break-point view: one value lane of a time-tagged track drawn as a curve of points ("bpf"),
// lines, steps or peaks over the container's time domain, with its value ruler.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

#include "BpfMapping.h"
#include "BpfTables.h"
#include "ZenkEditor.h"

class EditorContainer;
class EditorPlaceholder;

/// Reads and writes its points only through its "bpf" table, between the table's lock_data and
/// unlock_data. Owns its images, font and placeholder; not the table, container, listener or data.
/// The selection holds ascending point indexes of the lane `dataOnset`, checked against the size
/// read under the lock at each use. Main thread only, under JUCE's message-manager lock.
class BpfEditor : public juce::Component, public ZenkEditor {
 public:
  enum shape_type { bpfShape = 0, linesShape = 1, peaksShape = 2, stepsShape = 3 };

  BpfEditor(void *object, void *data, _zenk_guiInterfaceBpf *table, EditorContainer *container,
            ZenkEditorListener *listener);
  ~BpfEditor() override;

  // Component
  void paint(juce::Graphics &g) override;
  void resized() override;
  bool keyStateChanged(bool) override { return false; }

  // ZenkEditor
  void *getInterface() override { return guiInterface; }
  EditorContainer *getContainer() override { return container; }
  void replaceObject(void *newObject, void *table) override;
  void objectRefresh(bool redrawData, bool redrawInfo) override;
  void objectChanged(change_type kind) override;
  void setDataOnset(int column) override { dataOnset = column; }
  int getDataOnset() override { return dataOnset; }
  juce::String getConfigAsString(bool withInterface) override;
  void layoutChanged(bool superposed) override;
  void orientationChanged(bool vertical) override;
  void setBackgroundColor(juce::Colour colour) override;
  void setForegroundColor(juce::Colour colour) override;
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
  void doubleClick(int, int, bool, bool) override {}
  void mouseExitFromEditor(int, int, bool) override {}
  void closeInnerEditor() override {}
  void backgroundColorChanged(juce::Colour colour) override;
  float getOriginalLength() override { return originalLength; }
  float getOriginalHMin() override { return originalHMin; }
  void initOriginalLength() override;
  void postError(juce::String text) override;
  /// Draws the curve into another context.
  void exportAsPostScript(juce::Graphics &g) override { paintBpf(g); }
  bool hasRangeRuler() override { return true; }
  /// The value ruler, made on first demand; null while the view has no size or the container
  /// shows no range ruler. Owned by the view.
  juce::Image *getRangeRulerImage() override;

  /// The curve image's content: background, grids, zero lines and the shape.
  void paintBpf(juce::Graphics &g);
  /// The value ruler.
  void drawInfoBackground(juce::Graphics &g);
  /// The value distance of a major step, the steps between grid lines, the distance of the minor
  /// ticks and their count per major step.
  void getRangeValueSteps(float *valueStep, int *stepMultiple, float *tickStep, int *tickCount);
  /// The view's mapping now.
  BpfMapping mapping();

  juce::Colour backgroundColor, brighterBackgroundColor, darkerBackgroundColor;
  juce::Colour foregroundColor = juce::Colours::black, contrastingColor;
  juce::Font font;
  _zenk_guiInterfaceBpf *guiInterface;
  EditorContainer *container;
  float originalLength = 1.0f, originalHMin = 0.0f;
  juce::Array<int> selection;
  int dataOnset = 0;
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

 private:
  /// Fits the value bounds to the lane's finite values; 0 .. 1 without any.
  void fitBounds();
  /// Makes the ruler image again when the view has a size and the container shows the ruler.
  void rebuildRulerImage();
  /// The placeholder's strip along the domain axis.
  juce::Rectangle<int> placeholderBounds();
  /// The background colour at most as opaque as the container opacity asks.
  juce::Colour backgroundFill() const;
  bool isJuxtaposed() const;
  void drawReadout(juce::Graphics &g, double a, double b);
};

/// The factory the container uses for "bpf" tables; the caller owns the view.
ZenkEditor *createBpfEditor(void *object, void *data, _zenk_guiInterface *table, EditorContainer *container,
                            ZenkEditorListener *listener);
