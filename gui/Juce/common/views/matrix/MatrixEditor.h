// The matrix table view: a track (one row per frame), the summary of a track over every buffer,
// or an audio buffer (one row per sample frame) as a grid of cells with a column header, a row
// header, scroll bars, a selection, in-place cell editing and a nested view on a sub-matrix.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

#include "CommonView.h"
#include "IndexSelection.h"
#include "InnerEditorSlot.h"
#include "ZenkGuiInterfaceMatrix.h"

class ViewScrollBar;

/// Made by `createMatrixEditor` or `createSummaryEditor` and owned by its `EditorContainer`. Owns
/// its display, scroll bars, corner, placeholder and an open nested view with its bar; the table,
/// the container and the listener are not owned. Takes no editing tool: the host's mouse and keys
/// reach its display and text field directly. Every read of the table runs inside lock_data /
/// unlock_data and every write inside begin_edit / end_edit; reports go out after the bracket.
/// Stored rows and columns are checked against the counts read where they are used. Main thread
/// only.
class MatrixEditor : public juce::Component, public CommonView {
 public:
  class MatrixDisplay;  // MatrixDisplay.h

  /// The square where the two scroll bars meet, in the container's background colour.
  class ScrollbarsCorner : public juce::Component {
   public:
    explicit ScrollbarsCorner(MatrixEditor &view) : view(view) {}
    void paint(juce::Graphics &g) override;

   private:
    MatrixEditor &view;
  };

  /// A read bracket on the view's table (nothing for a view without a table).
  class Read {
   public:
    explicit Read(MatrixEditor &view);
    ~Read();
    Read(const Read &) = delete;
    Read &operator=(const Read &) = delete;

   private:
    MatrixEditor &view;
  };

  MatrixEditor(void *object, void *data, _zenkGuiInterfaceMatrix *table, EditorContainer *container,
               ZenkEditorListener *listener);
  ~MatrixEditor() override;

  // Component: the children paint themselves.
  void paint(juce::Graphics &) override {}
  void resized() override;

  // ZenkEditor: data and settings
  void replaceObject(void *newObject, void *table) override;
  void objectChanged(change_type kind) override;
  void objectRefresh(bool contentChanged, bool appearanceChanged) override;
  juce::String getConfigAsString(bool withInterface) override;
  void layoutChanged(bool superposed) override;
  void setBackgroundColor(juce::Colour colour) override;
  void setForegroundColor(juce::Colour colour) override;
  juce::Colour getBackgroundColor() override;
  juce::Colour getForegroundColor() override;
  void setOpacity(float value) override { opacity = value; }
  void setForemost(bool foremost) override;
  void setFontSize(int size) override;
  void setHeaderVisible(header_visible visible) override;
  header_visible getHeaderVisible() override { return headerVisible; }
  void setHeaderBackgroundColor(juce::Colour colour) override;
  juce::Colour getHeaderBackgroundColor() override { return headerBackgroundColour; }
  void setHeaderForegroundColor(juce::Colour colour) override;
  juce::Colour getHeaderForegroundColor() override { return headerForegroundColour; }
  void setHeaderBorderColor(juce::Colour colour) override;
  juce::Colour getHeaderBorderColor() override { return headerBorderColour; }
  void setGridVisible(bool visible) override;
  bool getGridVisible() override { return gridVisible; }
  void setGridColor(juce::Colour colour) override;
  juce::Colour getGridColor() override { return gridColour; }
  void setScrollbarsVisible(bool visible) override;
  bool getScrollbarsVisible() override { return scrollbarsVisible; }
  void initOriginalLength() override;
  float getOriginalLength() override;
  float getOriginalHMin() override;
  void exportAsPostScript(juce::Graphics &g) override { paint(g); }
  bool receivesToolEvents() override { return false; }
  void setTool(juce::MouseListener *tool) override;

  // ZenkEditor: selection and nested views
  juce::Array<int> getSelection() override { return selection.indexes(); }
  /// The last element is a column; the ones before it rows, or (first, last) pairs with
  /// `asRanges`. Rows and pairs are held to the rows the table has.
  void setSelection(juce::Array<int> list, bool asRanges) override;
  void closeInnerEditor() override;
  juce::Component *getInnerEditor() override;
  void replaceInnerEditor(juce::Component *oldEditor, juce::Component *newEditor) override;
  /// Opens a nested view on the sub-matrix of a cell; nothing when the table gives none.
  void openEditorForObject(int row, int column);

  // ZenkEditor: the tool gestures do nothing here.
  void addToLocation(int, int, bool) override {}
  void commandAltInteraction(int, int, bool) override {}
  void startDragging(int, int, int, int, bool, bool) override {}
  bool isSelecting() override { return false; }
  bool isSelectingRegion() override { return false; }
  bool isMovingSelection() override { return false; }
  bool isChangingPosition() override { return false; }
  void setSelectingRegion(bool) override {}
  void endSelectingRegion() override {}
  void setSelectionRect(int, int, int, int) override {}
  void dragSelection(int, int, int, int, bool) override {}
  void endSelecting() override {}
  void endMovingSelection() override {}

  /// Counts read in a read bracket.
  int readRows();
  int readColumns();
  /// Lays the scroll bars out for the current counts; whether either bar was shown or hidden.
  bool updateScrollbars();
  /// The row-header width for a row count: 30, or the count's width in the header font plus 8.
  int rowHeaderWidthFor(int rows);
  /// A text's width in a font, measured under JUCE's message-manager lock.
  static int textWidth(const juce::Font &font, const juce::String &text);
  ZenkEditor *inner() const { return nested.editor(); }
  /// The index its reports carry: its own in the container, or, for a nested view, that of the
  /// view it is nested in.
  int reportIndex();

  /// The view's table, the common one seen with its own slots (a replaced object may bring
  /// another).
  _zenkGuiInterfaceMatrix *matrixTable() const {
    return reinterpret_cast<_zenkGuiInterfaceMatrix *>(dataInterface);
  }
  juce::Colour selectionColour, foregroundFaint;
  juce::Font cellFont, headerFont;
  IndexSelection selection;
  int selectedColumn = -1;
  header_visible headerVisible = all;
  juce::Colour headerBackgroundColour{220, 220, 220};
  juce::Colour headerForegroundColour = juce::Colours::black;
  juce::Colour headerBorderColour{200, 200, 200};
  int rowHeaderWidth = 30;
  bool gridVisible = true;
  juce::Colour gridColour{240, 240, 240};
  bool scrollbarsVisible = true;
  int firstVisibleColumn = 0, firstVisibleRow = 0;
  int knownColumns = 0, knownRows = 0;
  bool defaultConfigApplied = false;
  std::unique_ptr<ViewScrollBar> verticalScrollBar, horizontalScrollBar;
  std::unique_ptr<ScrollbarsCorner> scrollbarsCorner;
  std::unique_ptr<MatrixDisplay> display;
  /// The nested view on a sub-matrix and its bar.
  InnerEditorSlot nested;

 protected:
  void backgroundShadesChanged() override;
  void foregroundShadesChanged() override;

 private:
  /// The nested view's frame is gone (its table now has no rows): it is closed.
  bool innerLostItsFrame();
};

/// The factories the container chooses by interface name: "matrix" and "buffer_matrix", and
/// "summary" (the same view over the summary table).
MatrixEditor *createMatrixEditor(void *object, void *data, _zenkGuiInterfaceMatrix *table,
                                 EditorContainer *container, ZenkEditorListener *listener);
MatrixEditor *createSummaryEditor(void *object, void *data, _zenkGuiInterfaceSummary *table,
                                  EditorContainer *container, ZenkEditorListener *listener);
