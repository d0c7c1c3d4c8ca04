// The cell grid of the matrix table view: its cached picture, scrolling, the presses that select
// and edit cells, the keys, the in-place text field and the tooltip of long column names.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

#include "EditorTextFieldListener.h"
#include "EditorTimer.h"
#include "MatrixCellText.h"
#include "MatrixEditor.h"
#include "MatrixGeometry.h"
#include "ViewScrollBar.h"

class EditorTextField;
class EditorTooltip;

/// A child of its view, which owns it; owns its picture, text field, tooltip and both timers. Reads
/// the view's table inside read brackets and writes inside edit brackets; the "selection" and "set"
/// reports go out after the bracket is closed. Main thread only.
class MatrixEditor::MatrixDisplay : public juce::Component,
                                    public EditorTextFieldListener,
                                    public ViewScrollBarListener {
 public:
  /// Fires 300 ms after a first press: a press on the cell that was already the only selected one
  /// then edits it.
  class DoubleClickTimer : public EditorTimer {
   public:
    explicit DoubleClickTimer(MatrixDisplay &d) : display(d) {}
    void timerCallback() override;

   private:
    MatrixDisplay &display;
  };
  /// Fires once the pointer has rested 300 ms in the column header.
  class TooltipTimer : public EditorTimer {
   public:
    explicit TooltipTimer(MatrixDisplay &d) : display(d) {}
    void timerCallback() override;

   private:
    MatrixDisplay &display;
  };

  explicit MatrixDisplay(MatrixEditor &view);
  ~MatrixDisplay() override;

  // Component
  void paint(juce::Graphics &g) override;
  void resized() override;
  void mouseDown(const juce::MouseEvent &e) override;
  void mouseMove(const juce::MouseEvent &e) override;
  void mouseExit(const juce::MouseEvent &e) override;
  void mouseWheelMove(const juce::MouseEvent &e, const juce::MouseWheelDetails &wheel) override;
  bool keyPressed(const juce::KeyPress &key) override;
  bool keyStateChanged(bool) override { return false; }

  // Text field
  void textEditorTextChanged(EditorTextField &) override { textChanged = true; }
  void textEditorReturnKeyPressed(EditorTextField &) override;
  void textEditorEscapeKeyPressed(EditorTextField &) override {}
  void textEditorFocusLost(EditorTextField &) override { finishCellEditing(); }

  // Scroll bars
  void scrollBarMoved(ViewScrollBar *bar, double newRangeStart) override;

  /// The measures for the current size, counts and scroll positions.
  MatrixGeometry geometry(int columns, int rows) const;
  /// A cell's text and kind; fitted to `width` in `font` when `fit`. Call inside a read bracket.
  juce::String getTextForCell(int row, int column, int width, const juce::Font &font, int &kind, bool fit);
  /// The text fitted to a width in a font (see MatrixCellText::formatString).
  static juce::String formatString(const juce::String &text, bool isNumber, int width,
                                   const juce::Font &font);
  /// Opens the text field over a cell with the cell's whole text.
  void startCellEditing(int row, int column);
  /// Commits a changed text, then closes the field.
  void finishCellEditing();
  /// Writes a text to the cell being edited, typed by the table and the text, and reports "set".
  void setNewText(const juce::String &text);
  void showTooltip();
  /// The time between the two presses of a double press, and the tooltip's rest time.
  static constexpr int clickWindowMs = 300;

  MatrixEditor &view;
  std::unique_ptr<juce::Image> contentImage;
  std::unique_ptr<EditorTextField> textField;
  int editRow = -1, editColumn = -1;
  bool editing = false;
  bool textChanged = false;
  bool clickPending = false;
  std::unique_ptr<DoubleClickTimer> doubleClickTimer;
  int savedRow = -1, savedColumn = -1;
  int scrollX = 0, scrollY = 0;
  std::unique_ptr<TooltipTimer> tooltipTimer;
  std::unique_ptr<EditorTooltip> tooltip;
  bool mouseInColumnHeader = false;
  int mouseX = -1, mouseY = -1;

 private:
  void doubleClickTimeUp();
  void tooltipTimeUp();
  void sendSelection();
  void paintGrid(juce::Graphics &g, const MatrixGeometry &m);
  void paintCells(juce::Graphics &g, const MatrixGeometry &m);
  void paintHeaders(juce::Graphics &g, const MatrixGeometry &m);
  void paintSelection(juce::Graphics &g, const MatrixGeometry &m);
  /// The column or row name of a header: the table's, or the index.
  juce::String columnName(int column);
  void scrollColumnsTo(int first);
  void scrollRowsTo(int first);
  bool moveColumn(int by, int columns);
  bool moveRow(bool down, bool shift, int rows);
};
