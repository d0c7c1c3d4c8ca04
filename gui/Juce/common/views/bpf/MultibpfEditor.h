// The multi-column break-point view: every value lane of a time-tagged track as a break-point curve
// over the shared time tags, each in a lane of its own ("juxtaposed") or all over the whole view
// ("superposed"), with a value ruler per lane and an inner break-point view on one lane.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

#include "BpfMapping.h"
#include "BpfTables.h"
#include "ZenkEditor.h"

class EditorContainer;
class EditorInnerBar;
class EditorPlaceholder;

/// Reads only through its "multibpf" table, between lock_data and unlock_data. Owns its images,
/// fonts, placeholder and, while open, the inner editor and its bar; not the table, container,
/// listener or data. `visibleIndexes` holds distinct lanes below get_bpf_num; the selection holds
/// ascending frame indexes, checked against the size read under the lock at each use. The
/// foremost lane is the base's `viewForemost`. Main thread only, under JUCE's message-manager lock.
class MultibpfEditor : public juce::Component, public ZenkEditor {
 public:
  enum shape_type { bpfShape = 0, linesShape = 1, peaksShape = 2, stepsShape = 3 };

  MultibpfEditor(void *object, void *data, _zenk_guiInterfaceMultibpf *table, EditorContainer *container,
                 ZenkEditorListener *listener);
  ~MultibpfEditor() override;

  // Component
  void paint(juce::Graphics &g) override;
  void resized() override;
  bool keyStateChanged(bool) override { return false; }

  // ZenkEditor
  void *getInterface() override { return guiInterface; }
  EditorContainer *getContainer() override { return container; }
  void replaceInnerEditor(juce::Component *oldEditor, juce::Component *newEditor) override;
  void replaceObject(void *newObject, void *table) override;
  void objectRefresh(bool redrawData, bool redrawInfo) override;
  void objectChanged(change_type kind) override;
  void setDataOnset(int) override {}
  int getDataOnset() override { return 0; }
  juce::String getConfigAsString(bool withInterface) override;
  void layoutChanged(bool superposed) override;
  void orientationChanged(bool vertical) override;
  void setBackgroundColor(juce::Colour colour) override;
  void setForegroundColor(juce::Colour colour) override;
  juce::Colour getBackgroundColor() override { return backgroundColor; }
  juce::Colour getForegroundColor() override { return foregroundColor; }
  /// "rainbow" (or "all_colors") and "fgcolor" (or "fore_color"); other names change nothing.
  void setColorMode(juce::String mode) override;
  juce::String getColorMode() override;
  /// "juxtaposed" or "superposed"; other names change nothing.
  void setViewLayout(juce::String name) override;
  juce::String getViewLayout() override;
  void setOpacity(float value) override;
  void setForemost(bool flag) override;
  /// The lane that selection and editing act on; lanes outside the track are ignored.
  void setViewForemost(int column) override;
  void setViewBoundsToContent() override { fitBounds(); }
  void setViewAutoBounds(int mode) override;
  void setShape(juce::String name) override;
  juce::String getShape() override;
  void setLineThickness(int thickness) override;
  void setDrawNames(bool draw) override { drawNames = draw; }
  bool getDrawNames() override { return drawNames; }
  /// Every lane, or the valid lanes of `columns` in their order without repeats (a list without a
  /// valid lane keeps the current one).
  void setVisibleIndexes(bool all, juce::Array<int> columns) override;
  juce::Array<int> getVisibleIndexes() override { return visibleIndexes; }
  void setFontSize(int size) override;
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
  /// Opens the inner editor on the lane under (x, y) (juxtaposed layout, without command).
  void doubleClick(int x, int y, bool command, bool shift) override;
  void mouseExitFromEditor(int, int, bool) override {}
  void closeInnerEditor() override;
  juce::Component *getInnerEditor() override;
  void backgroundColorChanged(juce::Colour colour) override;
  float getOriginalLength() override;
  float getOriginalHMin() override;
  void initOriginalLength() override;
  void postError(juce::String text) override;
  void exportAsPostScript(juce::Graphics &g) override { paintMultibpf(g); }
  bool hasRangeRuler() override { return true; }
  juce::Image *getRangeRulerImage() override;

  /// The lane of a column as hit tests and editing place it (whole pixels): start and size.
  void getBpfBounds(int column, int *start, int *size);
  /// Opens an inner break-point view on `column`.
  void openEditorForBpf(int column);
  /// The curve image's content: background and every shown lane.
  void paintMultibpf(juce::Graphics &g);
  /// The value ruler, one per lane.
  void drawInfoBackground(juce::Graphics &g);
  /// The colour of a column in the current colour mode, before the opacity of other lanes.
  juce::Colour columnColour(int column);
  /// The number of columns and of shown columns, and the column shown in lane k.
  int columnCount();
  int shownCount();
  int shownColumn(int k);
  /// The lane position of a column, -1 when it is not shown.
  int laneOf(int column);
  BpfMapping mapping();

  juce::Colour backgroundColor, brighterBackgroundColor, darkerBackgroundColor;
  juce::Colour foregroundColor = juce::Colours::black, contrastingColor, highlightColor;
  juce::Font nameFont, font;
  _zenk_guiInterfaceMultibpf *guiInterface;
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
  int colorModeIndex = 1;
  int layout = 0;
  juce::Array<int> visibleIndexes;
  bool allVisible = true;
  std::unique_ptr<ZenkEditor> innerEditor;
  std::unique_ptr<EditorInnerBar> innerBar;
  std::unique_ptr<juce::Image> bpfImage, backgroundImage, rangeRulerImage;
  bool needsRedraw = true, backgroundChanged = true;
  std::unique_ptr<EditorPlaceholder> placeholder;
  bool viewVisible = true;
  bool foremost = false;
  bool drawNames = false;
  /// How many times the curve image was rendered; the cache is meant to keep this low.
  int curveRenders = 0;

 private:
  void fitBounds();
  void rebuildRulerImage();
  juce::Rectangle<int> placeholderBounds();
  juce::Colour backgroundFill() const;
  bool isJuxtaposed() const;
  /// One column pass: colour, lane strip, zero line, the shape and the name.
  void drawColumn(juce::Graphics &g, int column, int lane, int laneStart, int laneSize);
  void drawLaneRuler(juce::Graphics &g, int lane, int laneStart, int laneSize, const juce::Font &labelFont,
                     const juce::String &minText, int minWidth, const juce::String &maxText, int maxWidth);
  /// The strip colour of odd lanes in the juxtaposed layout.
  juce::Colour stripColour() const;
};

/// The factory the container uses for "multibpf" tables; the caller owns the view.
ZenkEditor *createMultibpfEditor(void *object, void *data, _zenk_guiInterface *table,
                                 EditorContainer *container, ZenkEditorListener *listener);
