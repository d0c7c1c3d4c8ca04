// The multi-column break-point view: every value lane of a time-tagged track as a break-point curve
// over the shared time tags, each in a lane of its own ("juxtaposed") or all over the whole view
// ("superposed"), with a value ruler per lane and an inner break-point view on one lane.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

#include "BpfViewBase.h"
#include "InnerEditorSlot.h"

class EditorContainer;

/// Reads only through its "multibpf" table, between lock_data and unlock_data. Owns its images,
/// fonts, placeholder and, while open, the inner editor and its bar; not the table, container,
/// listener or data. `visibleIndexes` holds distinct lanes below get_bpf_num; the selection holds
/// ascending frame indexes, checked against the size read under the lock at each use. The
/// foremost lane is the base's `viewForemost`. Main thread only, under JUCE's message-manager lock.
class MultibpfEditor : public BpfViewBase {
 public:
  MultibpfEditor(void *object, void *data, _zenk_guiInterfaceMultibpf *table, EditorContainer *container,
                 ZenkEditorListener *listener);
  ~MultibpfEditor() override;

  // Component
  void paint(juce::Graphics &g) override;
  void resized() override;

  // ZenkEditor
  void *getInterface() override { return guiInterface; }
  void replaceInnerEditor(juce::Component *oldEditor, juce::Component *newEditor) override;
  void replaceObject(void *newObject, void *table) override;
  void objectRefresh(bool redrawData, bool redrawInfo) override;
  void objectChanged(change_type kind) override;
  void setDataOnset(int) override {}
  int getDataOnset() override { return 0; }
  juce::String getConfigAsString(bool withInterface) override;
  void layoutChanged(bool superposed) override;
  void setBackgroundColor(juce::Colour colour) override;
  void setForegroundColor(juce::Colour colour) override;
  /// "rainbow" (or "all_colors") and "fgcolor" (or "fore_color"); other names change nothing.
  void setColorMode(juce::String mode) override;
  juce::String getColorMode() override;
  /// "juxtaposed" or "superposed"; other names change nothing.
  void setViewLayout(juce::String name) override;
  juce::String getViewLayout() override;
  /// The lane that selection and editing act on; lanes outside the track are ignored.
  void setViewForemost(int column) override;
  void setDrawNames(bool draw) override { drawNames = draw; }
  bool getDrawNames() override { return drawNames; }
  /// Every lane, or the valid lanes of `columns` in their order without repeats (a list without a
  /// valid lane keeps the current one).
  void setVisibleIndexes(bool all, juce::Array<int> columns) override;
  juce::Array<int> getVisibleIndexes() override { return visibleIndexes; }
  void setFontSize(int size) override;
  /// Opens the inner editor on the lane under (x, y) (juxtaposed layout, without command).
  void doubleClick(int x, int y, bool command, bool shift) override;
  void closeInnerEditor() override;
  juce::Component *getInnerEditor() override;
  float getOriginalLength() override;
  float getOriginalHMin() override;
  void initOriginalLength() override;

  /// The lane of a column as hit tests and editing place it (whole pixels): start and size.
  void getBpfBounds(int column, int *start, int *size);
  /// Opens an inner break-point view on `column`.
  void openEditorForBpf(int column);
  /// The curve image's content: background and every shown lane.
  void paintMultibpf(juce::Graphics &g);
  void paintCurves(juce::Graphics &g) override { paintMultibpf(g); }
  /// The value ruler, one per lane.
  void drawInfoBackground(juce::Graphics &g) override;
  /// The colour of a column in the current colour mode, before the opacity of other lanes.
  juce::Colour columnColour(int column);
  /// The number of columns and of shown columns, and the column shown in lane k.
  int columnCount();
  juce::Array<int> shownColumns();
  int shownCount();
  int shownColumn(int k);
  /// The lane position of a column, -1 when it is not shown.
  int laneOf(int column);

  juce::Colour highlightColor;
  juce::Font nameFont;
  _zenk_guiInterfaceMultibpf *guiInterface;
  int colorModeIndex = 1;
  int layout = 0;
  juce::Array<int> visibleIndexes;
  bool allVisible = true;
  /// The inner editor's view side, or null.
  ZenkEditor *inner() const { return innerSlot.editor(); }
  InnerEditorSlot innerSlot;
  bool drawNames = false;

 protected:
  int lockedSize() override;
  void fitBounds() override;
  _zenk_guiInterface *tableHead() override { return guiInterface ? &guiInterface->head : nullptr; }
  /// The foremost column while it names a column of the track.
  int editedColumn() override;
  /// The column with the whole-pixel lane hit tests and edits use.
  BpfLane laneFor(int column) override;
  bool multiColumn() const override { return true; }
  /// Juxtaposed: the column of the lane under the pixel (the left edge of a vertical view lies in
  /// the last lane); superposed: -1.
  int columnUnder(int x, int y) override;
  /// Superposed: every shown column in order; juxtaposed: the column given.
  std::vector<int> searchedColumns(int column) override;
  std::vector<int> clipboardColumns() override;
  void stepColumn(int step) override;

 private:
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
