// The matrix table's cell grid: construction, scrolling, cell texts and painting of the cached
// picture (background, grid, cells, headers) with the selection overlay and the foremost frame.
#include "MatrixDisplay.h"

#include <cmath>

#include "EditorContainer.h"
#include "EditorTextField.h"
#include "EditorToolbar.h"

using Display = MatrixEditor::MatrixDisplay;

// The view's scroll bars, header colours and header font must be ready before this runs, as they
// are read and listened to here. The text field and the tooltip are added as hidden children.
Display::MatrixDisplay(MatrixEditor &v) : view(v) {
  setInterceptsMouseClicks(true, true);
  setWantsKeyboardFocus(true);
  setMouseClickGrabsKeyboardFocus(true);
  setFocusContainerType(juce::Component::FocusContainerType::focusContainer);
  textField = std::make_unique<EditorTextField>(&view, juce::String());
  textField->setSelectAllWhenFocused(true);
  textField->addListener(this);
  addChildComponent(textField.get());
  view.verticalScrollBar->addListener(this);
  view.horizontalScrollBar->addListener(this);
  tooltip = std::make_unique<EditorTooltip>();
  const juce::Colour header = view.headerBackgroundColour;
  // The tooltip takes a shade away from the header's own: a light header gives a darker one, a
  // dark header a brighter one.
  tooltip->backgroundColour = header.getBrightness() > 0.6f ? header.darker(0.4f) : header.brighter(0.4f);
  tooltip->textColour = view.headerForegroundColour;
  tooltip->font = view.headerFont;
  addChildComponent(tooltip.get());
  tooltip->setAlwaysOnTop(true);
}

// The timers are stopped first so that none fires into a display being destroyed. The bars are the
// view's and may be null, hence the checks; the text field was made by the constructor.
Display::~MatrixDisplay() {
  if (doubleClickTimer) doubleClickTimer->stopTimer();
  if (tooltipTimer) tooltipTimer->stopTimer();
  if (view.verticalScrollBar) view.verticalScrollBar->removeListener(this);
  if (view.horizontalScrollBar) view.horizontalScrollBar->removeListener(this);
  textField->removeListener(this);
}

// Built afresh from the current size, fonts and scroll position, so a result goes stale as soon as
// one of these changes. The caller passes the counts, which lets paint use one reading of the
// table for its whole pass.
MatrixGeometry Display::geometry(int columns, int rows) const {
  MatrixGeometry::Input in;
  in.width = getWidth();
  in.height = getHeight();
  in.columns = columns;
  in.rows = rows;
  in.cellFontHeight = view.cellFont.getHeight();
  // Measured with the cell font, so the value follows a change of font.
  in.narrowestColumn = MatrixEditor::textWidth(view.cellFont, "ABCDEFGHILMNO");
  in.rowHeaderField = view.rowHeaderWidth;
  in.headerVisible = view.headerVisible;
  in.scrollX = scrollX;
  in.scrollY = scrollY;
  return MatrixGeometry(in);
}

// ---- Scrolling ---------------------------------------------------------------------------------

void Display::scrollBarMoved(ViewScrollBar *bar, double position) {
  const int columns = view.readColumns(), rows = view.readRows();
  // A position that is not finite counts as 0, and the cap of 1e9 fits an int, so the casts below
  // are always defined.
  const double at = std::isfinite(position) ? juce::jlimit(0.0, 1.0e9, position) : 0.0;
  if (bar == view.horizontalScrollBar.get()) {
    // Set before geometry() is called, since geometry() copies scrollX into its input.
    scrollX = int(at);
    const MatrixGeometry m = geometry(columns, rows);
    view.firstVisibleColumn = int(float(scrollX) / m.columnWidth);
    int v = int(float(getWidth() - m.rowHeaderWidth) / m.columnWidth);
    // The columns that fit, plus one for a column cut at the edge, or all of them when they fit.
    // With 10 columns 100 wide and 400 pixels beside the row header, v is 4 + 1 = 5.
    v = v < columns ? juce::jmax(0, v) + 1 : columns;
    // Holds the first column so that v columns remain from it on: with 10 columns and v = 5 it is
    // at most 5.
    if (view.firstVisibleColumn + v >= columns) view.firstVisibleColumn = columns - v;
    view.firstVisibleColumn = juce::jmax(0, view.firstVisibleColumn);
  } else {
    scrollY = int(at);
    const MatrixGeometry m = geometry(columns, rows);
    view.firstVisibleRow = scrollY / m.rowHeight;
    // The same reckoning in whole pixels: height 230, a header of 20 and rows of 20 give 210 / 20
    // = 10, so v is 11 and, of 100 rows, the first visible is at most 89.
    int v = juce::jmax(0, getHeight() - m.columnHeaderHeight) / m.rowHeight;
    v = v < rows ? v + 1 : rows;
    if (view.firstVisibleRow + v >= rows) view.firstVisibleRow = rows - v;
    view.firstVisibleRow = juce::jmax(0, view.firstVisibleRow);
  }
  // Without the flag, repaint() would only draw the cached picture again at its old scroll
  // position.
  view.contentDirty = true;
  repaint();
}

// ---- Cell texts --------------------------------------------------------------------------------

juce::String Display::formatString(const juce::String &text, bool isNumber, int width,
                                   const juce::Font &font) {
  // The lambda holds the font by reference, which is enough because the measure is used only
  // during this call.
  return MatrixCellText::formatString(
      text, isNumber, width, [&font](const juce::String &s) { return MatrixEditor::textWidth(font, s); });
}

juce::String Display::getTextForCell(int row, int column, int width, const juce::Font &font, int &kind,
                                     bool fit) {
  char buffer[1024] = "";
  // The table gets the address of this pointer, so it can either write into the buffer or point it
  // at a string of its own.
  char *text = buffer;
  double number = 0.0;
  int integer = 0;
  // Kind 4 makes cellText return an empty text, which is the result when the table has no
  // get_value.
  kind = 4;
  if (view.matrixTable() && view.matrixTable()->get_value)
    kind = view.matrixTable()->get_value(view.object, view.data, row, column, &number, &integer, &text);
  // Ends the text even if the table filled the buffer to its last byte.
  buffer[sizeof buffer - 1] = 0;
  const juce::String cell = MatrixCellText::cellText(kind, number, integer, text);
  // Only kind 0 is shortened by dropping decimals; an integer too wide for its cell is cut with
  // "..." like a text.
  return fit ? formatString(cell, kind == 0, width, font) : cell;
}

juce::String Display::columnName(int column) {
  const char *name = view.matrixTable() && view.matrixTable()->get_column_name
                         ? view.matrixTable()->get_column_name(view.object, view.data, column)
                         : nullptr;
  // A column without a name, or with an empty one, is headed by its number, counted from 0.
  return name && *name ? juce::String::fromUTF8(name) : juce::String(column);
}

// ---- Painting ----------------------------------------------------------------------------------

void Display::resized() {
  // An empty component keeps no picture; paint returns before it would need one.
  if (getWidth() > 0 && getHeight() > 0)
    contentImage = std::make_unique<juce::Image>(juce::Image::ARGB, getWidth(), getHeight(), true);
  else
    contentImage.reset();
  view.contentDirty = true;
}

// Works in two layers: the cached picture, rebuilt only when it is dirty or its size is wrong, and
// over it the frame and the selection, drawn on each call. A changed selection therefore needs a
// repaint but no rebuild.
void Display::paint(juce::Graphics &g) {
  const int w = getWidth(), h = getHeight();
  if (w <= 0 || h <= 0) return;
  int columns = 0, rows = 0;
  {
    // One Read spans the counts and the rebuild, because the cells and column names are fetched
    // from the table while painting. Drawing the picture and the selection needs only the counts
    // and happens after it ends.
    MatrixEditor::Read read(view);
    if (view.matrixTable() && view.matrixTable()->get_cols)
      columns = juce::jmax(0, view.matrixTable()->get_cols(view.object, view.data));
    if (view.matrixTable() && view.matrixTable()->get_rows)
      rows = juce::jmax(0, view.matrixTable()->get_rows(view.object, view.data));
    if (!contentImage || view.contentDirty || contentImage->getWidth() != w ||
        contentImage->getHeight() != h) {
      contentImage = std::make_unique<juce::Image>(juce::Image::ARGB, w, h, true);
      juce::Graphics ig(*contentImage);
      ig.fillAll(view.backgroundColour);
      if (!view.inner()) {
        const MatrixGeometry m = geometry(columns, rows);
        if (view.gridVisible) paintGrid(ig, m);
        paintCells(ig, m);
        // Headers come last so that their fill covers the parts of scrolled cells and grid lines
        // that reach under them.
        if (view.headerVisible != ZenkEditor::none) paintHeaders(ig, m);
      }
      view.contentDirty = false;
    }
  }
  g.drawImageAt(*contentImage, 0, 0);
  // Drawn over the picture and not into it, so a change of foremost view needs no rebuild.
  if (view.foremostFlag && view.isJuxtaposed()) {
    const juce::Colour base =
        view.headerVisible == ZenkEditor::none ? view.backgroundColour : view.headerBackgroundColour;
    g.setColour(base.contrasting(0.2f));
    g.drawRect(getLocalBounds(), 2);
  }
  if (!view.inner()) paintSelection(g, geometry(columns, rows));
}

void Display::paintGrid(juce::Graphics &g, const MatrixGeometry &m) {
  // Limited to what is left from the first visible column on: with 8 paintable columns, 10 in the
  // table and the first visible at 5, 5 are drawn.
  const int columns = juce::jmax(0, juce::jmin(m.paintedColumns(), m.in.columns - view.firstVisibleColumn));
  const int rows = juce::jmax(0, juce::jmin(m.paintedRows(), m.in.rows - view.firstVisibleRow));
  g.setColour(view.gridColour);
  const float bottom = float(rows * m.rowHeight + m.columnHeaderHeight);
  // Counting starts at 1 because each line closes the column before it; the rows below do the
  // same.
  for (int j = 1; j <= columns; ++j) {
    const float x = float(m.columnX(j, m.rowHeaderWidth));
    g.drawLine(x, float(m.columnHeaderHeight), x, bottom);
  }
  for (int i = 1; i <= rows; ++i) {
    const float y = float(i * m.rowHeight - m.verticalOffset + m.columnHeaderHeight);
    g.drawLine(float(m.rowHeaderWidth), y, float(getWidth()), y);
  }
}

void Display::paintCells(juce::Graphics &g, const MatrixGeometry &m) {
  const int columns = juce::jmax(0, juce::jmin(m.paintedColumns(), m.in.columns - view.firstVisibleColumn));
  const int rows = juce::jmax(0, juce::jmin(m.paintedRows(), m.in.rows - view.firstVisibleRow));
  const juce::Font &font = view.cellFont;
  g.setFont(font);
  g.setColour(view.foregroundColour);
  const int fontHeight = int(font.getHeight());
  const int fitWidth = int(m.columnWidth - 2.0f);
  for (int j = 0; j < columns; ++j) {
    const int column = view.firstVisibleColumn + j;
    const int x = m.columnX(j, m.rowHeaderWidth);
    for (int i = 0; i < rows; ++i) {
      const int row = view.firstVisibleRow + i;
      const int y = m.columnHeaderHeight - m.verticalOffset + i * m.rowHeight;
      int kind = 4;
      const juce::String text = getTextForCell(row, column, fitWidth, font, kind, true);
      // Kind 3 cells get a grey box under their text. The text colour is set once before the
      // loops, so it has to be restored after the box.
      if (kind == 3) {
        g.setColour(juce::Colours::lightgrey.withAlpha(0.5f));
        g.fillRect(x, y, m.intColumnWidth, m.rowHeight);
        g.setColour(juce::Colours::grey);
        g.drawRect(x, y, m.intColumnWidth, m.rowHeight, 1);
        g.setColour(view.foregroundColour);
      }
      // Checked after the box, so that a kind 3 cell without text still shows it.
      if (text.isEmpty()) continue;
      // Centres the text: in a column 80 wide at x 100, a text 30 wide starts at 100 + 25 = 125.
      const int tx = int(float(x) + (m.columnWidth - float(MatrixEditor::textWidth(font, text))) * 0.5f);
      // With y 0, a row of 20 and a font height of 14, the baseline is 14 + 3 - 2 = 15.
      const int baseline = y + fontHeight + (m.rowHeight - fontHeight) / 2 - 2;
      g.drawSingleLineText(text, tx, baseline);
    }
  }
}

void Display::paintHeaders(juce::Graphics &g, const MatrixGeometry &m) {
  const juce::Font &font = view.headerFont;
  g.setFont(font);
  const int W = getWidth(), H = getHeight();
  const int rh = m.rowHeight;
  const int B = int(font.getHeight()), D = int(font.getDescent());
  const int hv = view.headerVisible;
  const int rhw = view.rowHeaderWidth;
  if (hv == ZenkEditor::all || hv == ZenkEditor::columns) {
    g.setColour(view.headerBackgroundColour);
    g.fillRect(0, 0, W, rh);
    g.setColour(view.headerBorderColour);
    g.drawLine(0.0f, 0.0f, float(W), 0.0f);
    g.drawLine(0.0f, float(rh), float(W), float(rh));
    g.drawLine(0.0f, 0.0f, 0.0f, float(rh));
    // Counts generously, as columns past the edge are simply clipped: 400 pixels beside the row
    // header and columns 100 wide give 4 + 2, then one more, so 7 at most. The lower bound covers
    // a view narrower than its row header.
    const double across = juce::jmax(0.0, double(W - rhw) / m.columnWidth + 2.0);
    const int count = juce::jmax(0, juce::jmin(m.in.columns - view.firstVisibleColumn, int(across) + 1));
    const int left = hv == ZenkEditor::all ? rhw : 0;
    for (int j = 0; j < count; ++j) {
      const int x = m.columnX(j, left);
      g.setColour(view.headerBorderColour);
      g.drawLine(float(x), 0.0f, float(x), float(rh));
      g.drawLine(float(x) + m.columnWidth, 0.0f, float(x) + m.columnWidth, float(rh));
      const juce::String name = MatrixCellText::shortenHeader(
          columnName(view.firstVisibleColumn + j), m.intColumnWidth,
          [&font](const juce::String &s) { return MatrixEditor::textWidth(font, s); });
      g.setColour(view.headerForegroundColour);
      const int tx = int(float(x) + (m.columnWidth - float(MatrixEditor::textWidth(font, name))) * 0.5f);
      g.drawSingleLineText(name, tx, (rh - B) / 2 + B - D);
    }
  }
  if (hv == ZenkEditor::all || hv == ZenkEditor::rows) {
    // The row header starts below the column header only when both are shown, just as the column
    // names start at rhw only then.
    const int y0 = hv == ZenkEditor::all ? rh : 0;
    g.setColour(view.headerBackgroundColour);
    g.fillRect(0, y0, rhw, H);
    g.setColour(view.headerBorderColour);
    g.drawRect(0, y0, rhw, H, 1);
    // Three rows more than fit, for those cut at the top and bottom: height 230 and rows of 20
    // give 10 + 3 = 13, or fewer when the table ends sooner.
    const int count =
        juce::jmax(0, juce::jmin(m.in.rows - view.firstVisibleRow, juce::jmax(0, H - rh) / rh + 3));
    for (int j = 0; j < count; ++j) {
      const juce::String index(view.firstVisibleRow + j);
      g.setColour(view.headerForegroundColour);
      g.drawSingleLineText(index, (rhw - MatrixEditor::textWidth(font, index)) / 2 - 1,
                           (rh - B) / 2 + B + y0 - m.verticalOffset + j * rh);
      const float y = float(y0 - m.verticalOffset + (j + 1) * rh);
      g.setColour(view.headerBorderColour);
      g.drawLine(0.0f, y, float(rhw), y);
    }
  }
  // The corner is painted last because a partly scrolled column name or row number can reach into
  // it.
  if (hv == ZenkEditor::all) {
    g.setColour(view.headerBackgroundColour);
    g.fillRect(0, 0, rhw, rh);
    g.setColour(view.headerBorderColour);
    g.drawLine(float(rhw), 0.0f, float(rhw), float(rh));
  }
}

void Display::paintSelection(juce::Graphics &g, const MatrixGeometry &m) {
  if (view.selection.isEmpty() && view.selectedColumn < 0) return;
  g.setColour(juce::Colours::lightblue.withAlpha(0.2f));
  const int W = getWidth(), H = getHeight();
  // Height 230, a header of 20 and rows of 20 give 10 + 1 = 11 rows that may be on screen.
  const int v = juce::jmin(m.in.rows, juce::jmax(0, H - m.columnHeaderHeight) / m.rowHeight + 1);
  // Selected rows that are scrolled out, or that lie past the current row count, are skipped.
  for (int r : view.selection.indexes())
    if (r >= view.firstVisibleRow && r < view.firstVisibleRow + v && r < m.in.rows)
      g.fillRect(m.rowHeaderWidth,
                 m.columnHeaderHeight - m.verticalOffset + (r - view.firstVisibleRow) * m.rowHeight,
                 W - m.rowHeaderWidth, m.rowHeight);
  const int c = view.selectedColumn;
  const int shown = m.shownColumns();
  if (c >= 0 && c < m.in.columns && c >= view.firstVisibleColumn && c < view.firstVisibleColumn + shown) {
    int x = (c - view.firstVisibleColumn) * m.intColumnWidth - m.horizontalOffset + m.rowHeaderWidth;
    int width = m.intColumnWidth;
    // This overlay lies on top of the headers, so nothing hides a column scrolled partly under the
    // row header; it is cut instead. At x 30 with a row header of 50 and a width of 100, it
    // becomes x 50 and width 80.
    if (x < m.rowHeaderWidth) {
      width -= m.rowHeaderWidth - x;
      x = m.rowHeaderWidth;
    }
    g.fillRect(x, m.columnHeaderHeight, width, H - m.columnHeaderHeight);
  }
}
