// The matrix table's input: presses that select cells and start editing or open a nested view,
// the double-press timer, the keys, the in-place text field and its commit through the table,
// the "selection" and "set" reports, the wheel and the tooltip of long column names.
#include <vector>

#include "EditorContainer.h"
#include "EditorModifiers.h"
#include "EditorTextField.h"
#include "EditorToolbar.h"
#include "MatrixDisplay.h"
#include "ViewReport.h"
#include "ZenkEditorListener.h"

using Display = MatrixEditor::MatrixDisplay;

namespace {
// "view", the view's number, "selection", the rows, the column: the rows that fit one message of
// the box.
constexpr int kMaxSelectionRows = EditorAtom::maxAtoms - 4;
}  // namespace

// ---- Presses -----------------------------------------------------------------------------------

void Display::mouseDown(const juce::MouseEvent &e) {
  if (view.container) view.container->setForemost(static_cast<ZenkEditor *>(&view));
  const int columns = view.readColumns(), rows = view.readRows();
  // The counts are read before the hit test, so the press is judged against the table as it is now
  // and not as it was last painted.
  const MatrixGeometry m = geometry(columns, rows);
  const int column = m.columnAt(e.x, view.firstVisibleColumn);
  const int row = m.rowAt(e.y, view.firstVisibleRow);
  // A press beside the cells commits an open edit and leaves neither a row nor a column selected.
  // The commit goes to editRow and editColumn, so clearing the selection does not redirect it.
  if (row < 0 || row >= rows || column < 0) {
    if (editing) finishCellEditing();
    view.selection.clear();
    view.selectedColumn = -1;
  } else {
    // Only the kind matters here: getTextForCell sets it by reference and its text is dropped. It
    // decides whether a second press opens a nested view (kind 3) or the text field.
    int kind = 4;
    {
      // The bracket closes at the end of this block, because openEditorForObject and
      // startCellEditing below open brackets of their own.
      MatrixEditor::Read read(view);
      getTextForCell(row, column, 0, view.cellFont, kind, false);
    }
    // Taken before the press changes the selection; afterwards it would be true for any plain
    // press on a cell.
    const bool onlyThisSelected =
        view.selection.size() == 1 && view.selection.first() == row && view.selectedColumn == column;
    const bool shift = EditorModifiers::fromJuce(e.mods).isShiftDown();
    // A second press counts only inside the window, without shift and on the cell that is already
    // the only selected one. Two quick presses on different cells are therefore two first presses.
    if (clickPending && onlyThisSelected && !shift) {
      clickPending = false;
      // The second press starts it: the timer must not start it again over the typed text.
      if (doubleClickTimer) doubleClickTimer->stopTimer();
      if (kind == 3)
        view.openEditorForObject(row, column);
      else
        startCellEditing(row, column);
    } else {
      // A first press, or a quick one on another cell or with shift: it selects, and the window
      // for a second press on the same cell starts again from it.
      clickPending = true;
      if (!doubleClickTimer) doubleClickTimer = std::make_unique<DoubleClickTimer>(*this);
      // Stopping and starting again gives the latest press a full window, whatever was left of the
      // one before.
      doubleClickTimer->stopTimer();
      // A shift-press only selects: it opens no cell when the window ends.
      savedRow = view.selection.size() == 1 && !shift ? view.selection.first() : -1;
      // The saved pair is the selection from before this press, not the pressed cell. With row 2,
      // column 1 selected, a press on row 5 saves 2 and 1; doubleClickTimeUp then finds row 5
      // selected and opens nothing. A press on row 2 again matches, and the cell is edited.
      savedColumn = view.selectedColumn;
      doubleClickTimer->startTimer(clickWindowMs);
      // The selection changes only after savedRow and savedColumn are taken from it. A press on
      // the cell that is already alone selected leaves it alone, even with shift.
      if (!onlyThisSelected) {
        if (shift)
          view.selection.add(row);
        else
          view.selection.setOnly(row);
        view.selectedColumn = column;
        // The open edit belongs to the cell left behind. finishCellEditing writes to editRow and
        // editColumn, so the new selection does not receive the text.
        if (editing) finishCellEditing();
      }
    }
  }
  // Goes out for every press, also one that changed nothing or cleared the selection.
  sendSelection();
  repaint();
}

// Reports the selected rows and the column, through the container's listener when there is a
// container and otherwise through the view's own. Without a listener nothing is sent.
void Display::sendSelection() {
  ZenkEditorListener *to = view.container ? view.container->listener : view.listener;
  if (!to) return;
  const juce::Array<int> &rows = view.selection.indexes();
  // Named by its view as every view's selection is, so that two tables can be told apart. More
  // rows than one message holds go out as several messages of the same form, never cut.
  const int index = view.viewIndex();
  int i = 0;
  // The loop body runs once even with no rows, so that clearing the selection is reported too: the
  // message then holds -1 in place of the rows.
  do {
    std::vector<EditorAtom> atoms{EditorAtom::fromString("selection")};
    if (rows.isEmpty()) atoms.push_back(EditorAtom::fromInt(-1));
    // The index i lives outside both loops and carries on where the last message stopped. With
    // kMaxSelectionRows + 1 rows, the first message takes all but the last row and the second
    // takes that one.
    for (const int end = juce::jmin(rows.size(), i + kMaxSelectionRows); i < end; ++i)
      atoms.push_back(EditorAtom::fromInt(rows[i]));
    // Each part ends with the column, so a receiver can read any one of them by itself.
    atoms.push_back(EditorAtom::fromInt(view.selectedColumn));
    to->outputViewAtoms(index, int(atoms.size()), atoms.data());
  } while (i < rows.size());
}

void Display::DoubleClickTimer::timerCallback() { display.doubleClickTimeUp(); }

// Ends the window of a first press. It edits the cell only if the press left the selection as it
// found it, which is how a slow press on a selected cell opens the field.
void Display::doubleClickTimeUp() {
  // Cleared before the tests below, so that the next press is a first press however this method
  // returns.
  clickPending = false;
  doubleClickTimer->stopTimer();
  // savedRow is -1 after a shift-press, or when the selection before the press was not exactly one
  // row. An open nested view covers the cells, so nothing is edited under it.
  if (view.inner() || savedRow < 0 || savedColumn < 0) return;
  if (view.selection.size() != 1 || view.selection.first() != savedRow || view.selectedColumn != savedColumn)
    return;
  // The table may have shrunk while the window ran.
  if (savedRow >= view.readRows() || savedColumn >= view.readColumns()) return;
  // Starting again would put the stored text over what has been typed and clear textChanged.
  if (editing && editRow == savedRow && editColumn == savedColumn) return;
  startCellEditing(savedRow, savedColumn);
  if (view.listener) view.listener->doAction("refresh");
}

// ---- Editing -----------------------------------------------------------------------------------

void Display::startCellEditing(int row, int column) {
  const int columns = view.readColumns(), rows = view.readRows();
  // Callers such as the timer and the Return key work from a remembered selection, so the cell is
  // checked here against the current counts.
  if (row < 0 || row >= rows || column < 0 || column >= columns) return;
  int kind = 4;
  juce::String text;
  {
    // The text is copied out inside the bracket and the field is filled after it, so the table is
    // not held while components change.
    MatrixEditor::Read read(view);
    text = getTextForCell(row, column, 0, view.cellFont, kind, false);
  }
  const MatrixGeometry m = geometry(columns, rows);
  // The field covers the cell exactly, in display coordinates. Column 3 with first visible column
  // 1, a column width of 60, an offset of 10 and a row header of 30 starts at 2 * 60 - 10 + 30 =
  // 140.
  textField->setBounds(
      (column - view.firstVisibleColumn) * m.intColumnWidth - m.horizontalOffset + m.rowHeaderWidth,
      (row - view.firstVisibleRow) * m.rowHeight - m.verticalOffset + m.columnHeaderHeight, m.intColumnWidth,
      m.rowHeight);
  textField->setFont(view.cellFont);
  textField->setColour(EditorTextField::backgroundColourId, view.backgroundColour);
  textField->setColour(EditorTextField::textColourId, view.foregroundColour);
  textField->setText(text, false);
  textField->setVisible(true);
  textField->focusGained(juce::Component::focusChangedDirectly);
  editing = true;
  // Reset after setText, so that filling the field never counts as a change; only what is typed
  // from here on is committed.
  textChanged = false;
  editRow = row;
  editColumn = column;
}

// Ends an edit, whether by Return, by loss of focus or by a press elsewhere. An unchanged text is
// not written, so merely opening a cell causes no "set" report.
void Display::finishCellEditing() {
  // Comes before the field is hidden and loses focus. setNewText clears textChanged first, so a
  // further call through textEditorFocusLost has nothing left to commit.
  if (textChanged) setNewText(textField->getText());
  textField->setVisible(false);
  textField->focusLost(juce::Component::focusChangedDirectly);
  editing = false;
  repaint();
}

void Display::textEditorReturnKeyPressed(EditorTextField &) {
  finishCellEditing();
  if (view.listener) view.listener->doAction("refresh");
}

void Display::setNewText(const juce::String &text) {
  // The target is taken and cleared before the table is called, so one edit is written at most
  // once. objectChanged sets the same fields to -1 when the cell is gone, and the text is then
  // dropped at the test below.
  const int row = editRow, column = editColumn;
  editRow = editColumn = -1;
  textChanged = false;
  _zenkGuiInterfaceMatrix *table = view.matrixTable();
  if (!table || row < 0 || column < 0) return;
  EditorAtom value;
  bool written = false, failed = false;
  bool asFloat = false;
  if (table->head.begin_edit) table->head.begin_edit(view.object, view.data);
  // Whatever the table throws is caught here, so that end_edit still runs and the bracket is not
  // left open.
  try {
    // The cell is checked against the table as it is now, inside the bracket.
    const int rows = table->get_rows ? table->get_rows(view.object, view.data) : 0;
    const int columns = table->get_cols ? table->get_cols(view.object, view.data) : 0;
    // A table of floats takes every text as a number, and classify is not asked. JUCE reads a text
    // that does not start with a number as 0.
    asFloat = table->is_float && table->is_float(view.object, view.data);
    if (row < rows && column < columns) {
      if (asFloat) {
        const float v = text.getFloatValue();
        if (table->set_float) table->set_float(view.object, view.data, row, column, double(v));
        value = EditorAtom::fromFloat(double(v));
      } else {
        switch (MatrixCellText::classify(text)) {
          case MatrixCellText::TextType::integer: {
            const int v = text.getIntValue();
            if (table->set_int) table->set_int(view.object, view.data, row, column, v);
            value = EditorAtom::fromInt(v);
            break;
          }
          case MatrixCellText::TextType::decimal: {
            const float v = text.getFloatValue();
            if (table->set_float) table->set_float(view.object, view.data, row, column, double(v));
            value = EditorAtom::fromFloat(double(v));
            break;
          }
          case MatrixCellText::TextType::text:
            if (table->set_string) table->set_string(view.object, view.data, row, column, text.toRawUTF8());
            value = EditorAtom::fromString(text);
            break;
        }
      }
      // Set only once the setter has returned: if it throws, there is no repaint for a new value.
      // If get_value throws later, the repaint still happens, but an error is posted in place of
      // the "set" report.
      written = true;
      // The report says what the table keeps, which may differ from what was typed (a time kept
      // between its neighbours, a number held to the cell's type).
      if (table->get_value) {
        char buffer[1024] = {0};
        // The table may fill this buffer or point kept at a text of its own; both are read below.
        // The fixed size leaves room for 1023 bytes and the terminator.
        char *kept = buffer;
        double number = 0.0;
        int integer = 0;
        // The result tells which output was filled: 0 the number, 1 the integer, 2 or 3 the text.
        // With any other result the report keeps the value as typed.
        switch (table->get_value(view.object, view.data, row, column, &number, &integer, &kept)) {
          case 0:
            value = EditorAtom::fromFloat(number);
            break;
          case 1:
            value = EditorAtom::fromInt(integer);
            break;
          case 2:
          case 3:
            // Ends the text within the buffer even if the table filled it to the last byte.
            buffer[sizeof buffer - 1] = 0;
            if (kept) value = EditorAtom::fromString(juce::String::fromUTF8(kept));
            break;
          default:
            break;
        }
      }
    }
  } catch (...) {
    failed = true;
  }
  if (table->head.end_edit) table->head.end_edit(view.object, view.data);
  if (written) {
    // The cells' picture shows the new value at once: not every table tells its owner of a write.
    view.contentDirty = true;
    repaint();
  }
  if (failed) {
    // asFloat is still false if the table threw before is_float answered, so the second message
    // also covers those early failures.
    view.postError(asFloat ? "Error: is not a float" : "Error: wrong typed value");
    return;
  }
  // written is also false when the cell lay outside the current counts; then nothing is reported.
  if (!written || !view.reportsEdits()) return;
  ViewReport report({"set"});
  report.add({EditorAtom::fromInt(row), EditorAtom::fromInt(column), value});
  report.send(view.listener, view.reportIndex());
}

// ---- Keys --------------------------------------------------------------------------------------

bool Display::keyPressed(const juce::KeyPress &key) {
  // While a cell is edited the field gets every key, so the arrows move its caret and not the
  // selection.
  if (editing) return textField->keyPressed(key);
  const int columns = view.readColumns(), rows = view.readRows();
  const int code = key.getKeyCode();
  const bool shift = EditorModifiers::fromJuce(key.getModifiers()).isShiftDown();
  if (code == juce::KeyPress::leftKey) return moveColumn(-1, columns);
  if (code == juce::KeyPress::rightKey) return moveColumn(1, columns);
  if (code == juce::KeyPress::upKey) return moveRow(false, shift, rows);
  if (code == juce::KeyPress::downKey) return moveRow(true, shift, rows);
  if (code == juce::KeyPress::returnKey) {
    if (view.selection.size() == 1 && view.selectedColumn >= 0 && view.selectedColumn < columns &&
        view.selection.first() < rows)
      startCellEditing(view.selection.first(), view.selectedColumn);
  }
  // False lets JUCE offer the key to the parent components. This holds for Return as well, while
  // the arrow keys are always consumed.
  return false;
}

// Moves the selected column by one and keeps the selected rows. It returns true at the edges too,
// so that an arrow key does not travel on to a parent.
bool Display::moveColumn(int by, int columns) {
  const MatrixGeometry m = geometry(columns, view.readRows());
  // A column kept from before the table narrowed counts as its last one.
  if (view.selectedColumn >= columns) view.selectedColumn = columns - 1;
  if (by < 0) {
    if (view.selectedColumn < 1) return true;
    --view.selectedColumn;
    // Scrolls only when the selection leaves the visible part on the left; the new column then
    // becomes the first one shown.
    if (view.selectedColumn < view.firstVisibleColumn) {
      view.firstVisibleColumn = view.selectedColumn;
      if (view.horizontalScrollBar->isVisible())
        view.horizontalScrollBar->setCurrentRangeStart(double(m.intColumnWidth) * view.firstVisibleColumn);
      else
        scrollX = 0;
      view.contentDirty = true;
    }
  } else {
    // With no column selected (-1), the right key selects column 0. An empty table stops here,
    // since -1 >= 0 - 1.
    if (view.selectedColumn >= columns - 1) return true;
    const int v = m.shownColumns();
    ++view.selectedColumn;
    // With first visible column 2 and 5 shown, columns 2 to 6 are in view. Moving to 7 gives 2 + 5
    // - 1 = 6 < 7, so the view advances by one column.
    if (view.firstVisibleColumn + v - 1 < view.selectedColumn) {
      ++view.firstVisibleColumn;
      if (view.horizontalScrollBar->isVisible())
        view.horizontalScrollBar->setCurrentRangeStart(double(m.intColumnWidth) * view.firstVisibleColumn);
      else if (v + view.firstVisibleColumn == columns && getWidth() < (m.intColumnWidth + 1) * v)
        scrollX = 2 * (m.intColumnWidth + 1) * v - getWidth();
      view.contentDirty = true;
    }
  }
  repaint();
  return true;
}

// Moves or extends the selected rows by one. Up works from the first selected row and down from
// the last; with row 3 selected, down selects 4 alone, and with shift 3 and 4.
bool Display::moveRow(bool down, bool shift, int rows) {
  const MatrixGeometry m = geometry(view.readColumns(), rows);
  // Rows kept from before the table shrank are dropped first, so that neither end of the selection
  // lies outside it.
  view.selection.limitTo(rows);
  if (view.selection.isEmpty()) return true;
  if (!down) {
    // Held at 0, so the up key on the first row selects that row again.
    const int r = juce::jmax(0, view.selection.first() - 1);
    if (shift)
      view.selection.add(r);
    else
      view.selection.setOnly(r);
    if (!view.verticalScrollBar->isVisible()) scrollY = 0;
    if (view.selection.first() < view.firstVisibleRow) {
      view.firstVisibleRow = view.selection.first();
      if (view.verticalScrollBar->isVisible())
        view.verticalScrollBar->setCurrentRangeStart(double(m.rowHeight) * view.firstVisibleRow);
      view.contentDirty = true;
    }
  } else {
    const int v = m.shownRows();
    if (view.selection.last() >= rows - 1) return true;
    // Taken before the selection is cleared, because it depends on the last selected row.
    const int r = view.selection.last() + 1;
    if (!shift) view.selection.clear();
    view.selection.add(r);
    // With first visible row 10 and 8 shown, 17 is the last in view; going to 18 moves the first
    // visible row to 11.
    if (r > view.firstVisibleRow + v - 1) {
      ++view.firstVisibleRow;
      if (view.verticalScrollBar->isVisible())
        view.verticalScrollBar->setCurrentRangeStart(double(m.rowHeight) * view.firstVisibleRow);
      else if (v + view.firstVisibleRow == rows && getHeight() < (m.rowHeight + 1) * v)
        scrollY = 2 * (m.rowHeight + 1) * v - getHeight();
      view.contentDirty = true;
    }
  }
  repaint();
  return true;
}

// ---- Wheel and tooltip -------------------------------------------------------------------------

void Display::mouseWheelMove(const juce::MouseEvent &e, const juce::MouseWheelDetails &wheel) {
  // Only the rows follow the wheel. While the vertical bar is hidden, updateScrollbars has given
  // it a range that is wholly in view, so there is nothing to move.
  view.verticalScrollBar->mouseWheelMove(e, wheel);
}

void Display::mouseMove(const juce::MouseEvent &e) {
  if (view.headerVisible == ZenkEditor::rows || view.headerVisible == ZenkEditor::none) return;
  mouseX = e.x;
  mouseY = e.y;
  tooltip->setVisible(false);
  // Only the row height is needed, which is why the geometry is asked for with no columns or rows.
  mouseInColumnHeader = mouseY < geometry(0, 0).rowHeight;
  if (!tooltipTimer) tooltipTimer = std::make_unique<TooltipTimer>(*this);
  // Each move starts the wait again, so the tooltip comes only when the pointer rests. Outside the
  // header the timer stays stopped.
  tooltipTimer->stopTimer();
  if (mouseInColumnHeader) tooltipTimer->startTimer(clickWindowMs);
}

void Display::mouseExit(const juce::MouseEvent &) {
  tooltip->setVisible(false);
  if (tooltipTimer) tooltipTimer->stopTimer();
}

void Display::TooltipTimer::timerCallback() { display.tooltipTimeUp(); }

void Display::tooltipTimeUp() {
  // Stopped first, so one rest of the pointer shows the tooltip once.
  tooltipTimer->stopTimer();
  showTooltip();
  repaint();
  if (view.listener) view.listener->doAction("refresh");
}

void Display::showTooltip() {
  const bool header = view.headerVisible == ZenkEditor::all || view.headerVisible == ZenkEditor::columns;
  if (header && mouseInColumnHeader) {
    const int columns = view.readColumns();
    const MatrixGeometry m = geometry(columns, view.readRows());
    // The name needs its width plus 4. With a column of 60 the room is 52: a name 50 wide needs 54
    // and gets a tooltip, one 48 wide needs 52 and does not.
    const int room = int(m.columnWidth) - 8;
    const int column = m.columnAt(mouseX, view.firstVisibleColumn);
    juce::String name;
    if (column >= 0) {
      MatrixEditor::Read read(view);
      name = columnName(column);
    }
    const int w = MatrixEditor::textWidth(tooltip->font, name);
    if (column >= 0 && room < w + 4) {
      tooltip->text = name;
      // Moved left when it would pass the right edge. In a display 200 wide, with the pointer at
      // 180 and a name 50 wide, 180 + 54 is too far and the tooltip starts at 146.
      const int x = mouseX + w + 4 > getWidth() ? getWidth() - w - 4 : mouseX;
      tooltip->setBounds(x, mouseY, w + 4, int(tooltip->font.getHeight() + 2.0f));
      tooltip->setVisible(true);
      tooltip->repaint();
      return;
    }
  }
  // Reached when the pointer is off the header, on no column, or on a name that fits.
  tooltip->text = {};
  tooltip->setVisible(false);
}
