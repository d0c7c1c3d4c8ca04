// The pixels view: construction, data access through the pixels table, the cell picture, the
// value display and the value drag, and the configuration text.
#include "PixelsEditor.h"

#include <cmath>
#include <cstdio>

#include "EditorContainer.h"
#include "ZenkEditorData.h"
#include "ZenkEditorListener.h"
#include "ZenkGuiInterfaceColour.h"

namespace {

// The mouse's unbounded mode (the pointer not held at the screen's edge), for the value drag.
void unboundedMouse(bool enable, bool keepCursorVisible) {
  juce::Desktop::getInstance().getMainMouseSource().enableUnboundedMouseMovement(enable, keepCursorVisible);
}

}  // namespace

PixelsEditor *createPixelsEditor(void *object, void *data, _zenk_guiInterfacePixels *table,
                                 EditorContainer *container, ZenkEditorListener *listener) {
  return new PixelsEditor(object, data, table, container, listener);
}

PixelsEditor::PixelsEditor(void *object, void *data, _zenk_guiInterfacePixels *table,
                           EditorContainer *container, ZenkEditorListener *listener)
    : ColourMapView(object, data, table ? &table->head : nullptr, container, listener, editorKind_pixels,
                    false),
      valueFont(ZenkEditorData::editorFont(12.0f, false)) {
  setUp(*this);
  initOriginalLength();
  // The row count is read in its own short bracket, closed before depthFromData opens another, so
  // the two never nest.
  lockData();
  const int rows = dataSize();
  unlockData();
  setViewBounds(0.0f, float(rows));
  depthFromData();
  // The container's current tool is attached here so that a view created while a tool is already
  // chosen receives its mouse events at once; the true flag includes events of child components.
  if (container)
    if (juce::MouseListener *tool = container->getCurrentTool()) addMouseListener(tool, true);
}

PixelsEditor::~PixelsEditor() {
  // A view deleted mid-drag leaves no unbounded mouse mode behind.
  if (valueDragActive) unboundedMouse(false, true);
}

// ---- Colours ---------------------------------------------------------------------------------

void PixelsEditor::backgroundShadesChanged() {
  lightColour = backgroundColour.brighter(0.2f);
  darkColour = backgroundColour.darker(0.2f);
}

// ---- Data access -----------------------------------------------------------------------------

int PixelsEditor::dataSize() {
  // Bounds the row index, as dataLength bounds the column index. A missing table, a missing slot
  // or a negative count all give 0, which makes the drawing loops empty. Callers in this class
  // hold the data lock or an open edit.
  return pixelsTable() && pixelsTable()->get_size ? juce::jmax(0, pixelsTable()->get_size(object, data)) : 0;
}

int PixelsEditor::dataLength() {
  return pixelsTable() && pixelsTable()->get_length ? juce::jmax(0, pixelsTable()->get_length(object, data))
                                                    : 0;
}

// The gate to pass before cellValue when a cell comes from the mouse. It also rejects the -1 row
// and column that endMovingSelection leaves behind.
bool PixelsEditor::cellInData(int row, int column) {
  return pixelsTable() && pixelsTable()->get_value && row >= 0 && column >= 0 && row < dataSize() &&
         column < dataLength();
}

// Each cell is read through the table, which knows how a frame holds its vector: row j shows frame
// j whatever the frame's matrix shape.
float PixelsEditor::cellValue(int row, int column) {
  // Checks nothing itself: the table, its get_value slot and both indexes must have been verified
  // by the caller, through cellInData or the tests at the top of paintPixels.
  return float(pixelsTable()->get_value(object, data, row, column));
}

// Sets the colour range from the smallest and largest value of the data, or 0 to 1 when there are
// none. The extremes are copied to locals so that setDepth runs after the lock is released.
void PixelsEditor::depthFromData() {
  float lo = 0.0f, hi = 1.0f;
  lockData();
  // A track without values has no extremes to read.
  if (pixelsTable() && pixelsTable()->get_min_value && pixelsTable()->get_max_value && dataSize() > 0) {
    lo = float(pixelsTable()->get_min_value(object, data));
    hi = float(pixelsTable()->get_max_value(object, data));
  }
  unlockData();
  setDepth(lo, hi);
}

void PixelsEditor::initOriginalLength() {
  originalLength =
      pixelsTable() && pixelsTable()->get_length ? float(pixelsTable()->get_length(object, data)) : 0.0f;
  originalHMin = 0.0f;
}

// ---- Settings --------------------------------------------------------------------------------

void PixelsEditor::objectChanged(change_type) {
  // Only marks the cached cell picture as stale; paint rebuilds it. With automatic bounds off, the
  // depth range stays as it was even if new values fall outside it.
  contentDirty = true;
  if (autoBounds != 0) depthFromData();
}

void PixelsEditor::setViewAutoBounds(int flag) {
  // Switching automatic bounds on rescans the data immediately, while switching them off keeps the
  // range last in use.
  autoBounds = flag;
  if (flag != 0) depthFromData();
}

void PixelsEditor::resized() {
  commonResized(contentImage.isNull() ? juce::Rectangle<int>() : contentImage.getBounds());
}

// ---- Mapping ---------------------------------------------------------------------------------

// Rows run from the right edge leftwards in vertical orientation.
int PixelsEditor::editorGetX(double value) {
  if (!isVertical()) return CommonView::editorGetX(value);
  return ViewMapping::flippedRangeToPixel(value, getWidth(), viewMin, viewRange, rounding);
}

float PixelsEditor::editorGetInvX(float pixel) {
  if (!isVertical()) return CommonView::editorGetInvX(pixel);
  return ViewMapping::pixelToFlippedRange(pixel, getWidth(), viewMin, viewRange);
}

void PixelsEditor::shownRows(int size, int &first, int &last) const {
  first = viewMin > 0.0f && viewMin < float(size) ? int(viewMin) : 0;
  last = viewMax > 0.0f && viewMax < float(size) ? int(viewMax) : size;
}

// ---- Range ruler -----------------------------------------------------------------------------

void PixelsEditor::drawRangeRuler() {
  createAndDrawRangeRulerBackground();
  if (!rangeRulerImage || !isVertical()) return;
  // The common ruler draws its two lines on the last row and below; this view's sit one row higher.
  juce::Image &image = *rangeRulerImage;
  const int w = image.getWidth(), h = image.getHeight();
  // Wipes the bottom three pixel rows, where the common lines were drawn, before the two new ones
  // go in. The jmax keeps the top of the strip from going negative on a very low image.
  image.clear({0, juce::jmax(0, h - 3), w, 3}, backgroundAtOpacity());
  juce::Graphics g(image);
  const float fw = float(w), fh = float(h);
  g.setColour(darkColour);
  g.drawLine(0.0f, fh - 2.0f, fw, fh - 2.0f);
  g.setColour(lightColour);
  g.drawLine(0.0f, fh - 1.0f, fw, fh - 1.0f);
}

// A content change is deferred to the next paint through the dirty flag, but an appearance change
// redraws the ruler at once, since the ruler is an image of its own. The whole container is
// repainted either way.
void PixelsEditor::objectRefresh(bool contentChanged, bool appearanceChanged) {
  if (contentChanged) contentDirty = true;
  if (appearanceChanged) {
    backgroundDirty = true;
    drawRangeRuler();
  }
  if (container) container->repaint();
}

void PixelsEditor::orientationChanged(bool) { drawRangeRuler(); }

juce::Image *PixelsEditor::getRangeRulerImage() {
  if (!rangeRulerImage) drawRangeRuler();
  return rangeRulerImage.get();
}

// ---- Drawing ---------------------------------------------------------------------------------

void PixelsEditor::paintPixels(juce::Graphics &g) {
  // Runs inside the lock that paint takes, so the counts and the cell reads below belong to the
  // same state of the data.
  const int length = dataLength();
  const int along = domainExtent();
  if (length <= 0 || along <= 0 || !pixelsTable() || !pixelsTable()->get_value) return;
  const int firstColumn = ColourMapping::wholeIndex(std::floor(pixelToTime(0.0f)));
  int lastColumn = ColourMapping::wholeIndex(pixelToTime(float(along)));
  if (lastColumn >= length) lastColumn = length - 1;
  // Decides between sampling and whole columns: a domainLength of 1000 over 500 pixels gives 2 at
  // zoom 1, so columns are sampled, and 1 at zoom 2, so each column is drawn. The negated
  // comparison sends NaN into the sampling branch, where the finite test stops it.
  const double columnsPerPixel =
      container ? double(container->domainLength) / (double(along) * double(container->zoom)) : 1.0;
  if (!(columnsPerPixel < 1.5)) {
    // More columns than pixels: one column a pixel, sampled. A scale that is no number shows
    // nothing rather than reach a cast.
    if (!std::isfinite(columnsPerPixel)) return;
    // Each pixel shows the column under it, the last column for its whole width.
    const int end = juce::jmin(timeToPixel(double(lastColumn) + 1.0), along - 1);
    for (int p = juce::jmax(0, timeToPixel(double(firstColumn))); p <= end; ++p) {
      const double position = std::floor(domainAtPixel(double(p)));
      // The negated test also stops on a NaN position, which must not reach the int conversion
      // below.
      if (!(position < double(length))) break;
      if (position >= 0.0) pixels_draw_column(g, p, p + 1, int(position), length);
    }
  } else {
    // Neighbouring columns share an edge, as each ends at the pixel where the next begins, so
    // rounding leaves no gap between them.
    for (int c = juce::jmax(0, firstColumn); c <= lastColumn; ++c)
      pixels_draw_column(g, timeToPixel(double(c)), timeToPixel(double(c) + 1.0), c, length);
  }
  if (container) container->drawDomainRulerGrid(g, this);
}

// Paints one column of cells between two pixels of the time axis, which may come in either order.
// The other axis carries the rows: 300 pixels for 600 rows is 0.5 a row and takes the averaging
// branch, 300 for 100 rows is 3 and gives each row its own rectangle.
void PixelsEditor::pixels_draw_column(juce::Graphics &g, int from, int to, int column, int length) {
  if (column < 0 || column >= length) return;
  const bool vertical = isVertical();
  const int across = vertical ? getWidth() : getHeight();
  int first = 0, last = 0;
  shownRows(dataSize(), first, last);
  if (last <= first || across <= 0) return;
  const int spanStart = juce::jmin(from, to), spanSize = std::abs(to - from);
  const float pixelsPerRow = float(across) / float(last - first);
  if (pixelsPerRow <= 1.0f) {
    // More rows than pixels: each one-pixel line shows the mean of the rows whose start the range
    // mapping puts in it, so every row in the bounds is drawn where the ruler and crosshair say.
    for (int line = 0; line < across; ++line) {
      const int start = ViewMapping::lineStart(line, across, viewMin, viewRange, first, last);
      const int stop = ViewMapping::lineStart(line + 1, across, viewMin, viewRange, first, last);
      // A line in which no row starts is skipped, which also keeps the mean below from dividing by
      // zero.
      if (stop <= start) continue;
      double sum = 0.0;
      for (int j = start; j < stop; ++j) sum += cellValue(j, column);
      g.setColour(colourOf(float(sum / double(stop - start))));
      if (vertical)
        g.fillRect(across - 1 - line, spanStart, 1, spanSize);
      else
        g.fillRect(spanStart, line, spanSize, 1);
    }
    return;
  }
  for (int j = first; j < last; ++j) {
    g.setColour(colourOf(cellValue(j, column)));
    if (vertical) {
      // The row's far edge, j + 1, is the left one here because rows run leftwards; taking it as
      // x0 keeps the width positive.
      const int x0 = editorGetX(double(j) + 1.0), x1 = editorGetX(double(j));
      g.fillRect(x0, spanStart, x1 - x0, spanSize);
    } else {
      const int y0 = editorGetY(double(j)), y1 = editorGetY(double(j) + 1.0);
      g.fillRect(spanStart, y0, spanSize, y1 - y0);
    }
  }
}

// Uses the same edge mapping as the per-row drawing in pixels_draw_column, so the cross and the
// value line up with the painted cell. The two axes trade places in vertical orientation.
juce::Rectangle<int> PixelsEditor::cellBounds(int row, int column) {
  if (isVertical()) {
    const int x0 = editorGetX(double(row) + 1.0), x1 = editorGetX(double(row));
    const int y0 = editorGetY(double(column)), y1 = editorGetY(double(column) + 1.0);
    return {x0, y0, x1 - x0, y1 - y0};
  }
  const int x0 = editorGetX(double(column)), x1 = editorGetX(double(column) + 1.0);
  const int y0 = editorGetY(double(row)), y1 = editorGetY(double(row) + 1.0);
  return {x0, y0, x1 - x0, y1 - y0};
}

int PixelsEditor::textWidth(const juce::String &text) {
  const juce::MessageManagerLock lock;
  return int(std::ceil(valueFont.getStringWidthFloat(text)));
}

void PixelsEditor::paintValueDisplay(juce::Graphics &g) {
  // The cell is checked again at each paint because the data may have shrunk since the drag began.
  // Only the read needs the lock; drawing works from the copied value.
  lockData();
  const bool known = cellInData(dragRow, dragColumn);
  const float value = known ? cellValue(dragRow, dragColumn) : 0.0f;
  unlockData();
  if (!known) return;
  const bool vertical = isVertical();
  const juce::Rectangle<int> cell = cellBounds(dragRow, dragColumn);
  const int w = getWidth(), h = getHeight();

  // The cross: the cell's column and row bands around the cell, the cell itself left clear.
  const juce::Colour crossColour =
      colorModeIndex == ColourMapping::rainbow
          ? juce::Colours::white
          : juce::Colour::contrasting(backgroundColour, foregroundColour).contrasting(1.0f);
  {
    juce::Graphics::ScopedSaveState state(g);
    g.setColour(crossColour);
    // Must follow setColour, which would otherwise replace the opacity along with the colour.
    g.setOpacity(vertical ? 0.5f : 0.6f);
    g.fillRect(cell.getX(), 0, cell.getWidth(), cell.getY());
    g.fillRect(cell.getX(), cell.getBottom(), cell.getWidth(), h - cell.getBottom());
    g.fillRect(0, cell.getY(), cell.getX(), cell.getHeight());
    g.fillRect(cell.getRight(), cell.getY(), w - cell.getRight(), cell.getHeight());
  }

  // The value, with fewer decimals (at last "...") until it fits the cell.
  const int room = vertical ? cell.getHeight() : cell.getWidth();
  juce::String text = EditorContainer::formatDecimalString(juce::String(value), 2);
  int width = textWidth(text);
  // Each try formats the original value again, with one decimal and then none, so rounding does
  // not build up from one try to the next.
  for (int digits = 1; digits >= 0 && width > room; --digits) {
    text = EditorContainer::formatDecimalString(juce::String(value), digits);
    width = textWidth(text);
  }
  if (width > room) {
    text = "...";
    width = textWidth(text);
  }
  g.setColour(colourOf(value).contrasting(1.0f));
  g.setFont(valueFont);
  const float fontHeight = valueFont.getHeight();
  if (!vertical) {
    // The y passed is the text's baseline: a cell 40 high with its bottom at 100 and a font height
    // of 12 puts it at 100 - 14 = 86.
    g.drawSingleLineText(text, cell.getX() + (cell.getWidth() - width) / 2,
                         int(float(cell.getBottom()) - (float(cell.getHeight()) - fontHeight) / 2.0f));
    return;
  }
  // The text is laid out at the origin so that the quarter turn pivots on the start of its
  // baseline; the translation then centres it in the cell, reading downwards.
  juce::GlyphArrangement glyphs;
  glyphs.addLineOfText(valueFont, text, 0.0f, 0.0f);
  juce::Path path;
  glyphs.createPath(path);
  path.applyTransform(juce::AffineTransform::rotation(juce::MathConstants<float>::halfPi)
                          .translated(float(cell.getX()) + (float(cell.getWidth()) - fontHeight) * 0.5f,
                                      float(cell.getY()) + float(cell.getHeight() - width) / 2.0f));
  g.fillPath(path);
}

void PixelsEditor::paint(juce::Graphics &g) {
  const int w = getWidth(), h = getHeight();
  if (w <= 0 || h <= 0) return;
  // The picture is cached between paints and rebuilt into a new, cleared image of the current
  // size. The inner block ends the Graphics object before that image is used for drawing.
  if (contentImage.isNull() || contentDirty) {
    contentImage = juce::Image(juce::Image::ARGB, w, h, true);
    {
      juce::Graphics content(contentImage);
      lockData();
      paintPixels(content);
      unlockData();
    }
    drawRangeRuler();
    contentDirty = false;
  }
  drawBackgroundAndContent(g, backgroundImage, contentImage);
  drawForemostFrame(g);
  // The value display is drawn straight to the screen on top of the rest, so the cached picture
  // never contains it and ending the drag needs no rebuild on its account.
  if (valueDragActive) paintValueDisplay(g);
}

// ---- Value drag ------------------------------------------------------------------------------

float PixelsEditor::dragStep(float range, bool shift) {
  // Scales the drag to the depth range: a range of 50 moves 0.1 a pixel, or 1 with shift held.
  const float step = range < 10.0f ? 0.01f : range < 100.0f ? 0.1f : range < 1000.0f ? 1.0f : 10.0f;
  return shift ? step * 10.0f : step;
}

// Fixes the cell that the whole drag will act on; later moves change its value, not the choice of
// cell. In binary mode the press itself already flips the cell.
void PixelsEditor::startDragging(int x, int y, int, int, bool, bool) {
  valueDragActive = true;
  lastDragX = x;
  lastDragY = y;
  const bool vertical = isVertical();
  // A point left of (or above) the first cell lies in no cell: the floor, not the integer part.
  dragColumn =
      ColourMapping::wholeIndex(std::floor(vertical ? editorGetInvY(float(y)) : editorGetInvX(float(x))));
  dragRow =
      ColourMapping::wholeIndex(std::floor(vertical ? editorGetInvX(float(x)) : editorGetInvY(float(y))));
  if (colorModeIndex == ColourMapping::binary) {
    beginEdit();
    if (cellInData(dragRow, dragColumn) && pixelsTable()->set_value) {
      // A cell above the middle of the scale drops to depthMin and any other rises to depthMax, so
      // repeated presses toggle it. Reading and writing share one edit bracket, and endEdit is
      // reached even when the point hits no cell.
      const bool high = ColourMapping::aboveMiddle(cellValue(dragRow, dragColumn), colourScale());
      pixelsTable()->set_value(object, data, dragRow, dragColumn, high ? depthMin : depthMax);
      contentDirty = true;
    }
    endEdit();
  }
  // Lets the drag continue past the screen's edge with the cursor hidden. endMovingSelection
  // undoes this, and the destructor does so if the view goes first.
  unboundedMouse(true, false);
  if (listener) listener->doAction("unboundMouseDrag");
}

// Applies only the movement since the last call to the value now stored. With a step of 0.01,
// moving from y 100 to 90 in horizontal orientation subtracts -10 * 0.01 and so adds 0.1.
void PixelsEditor::dragSelection(int x, int y, int dx, int dy, bool shift) {
  const float step = dragStep(depthRange, shift);
  beginEdit();
  const bool known = cellInData(dragRow, dragColumn);
  float v = known ? cellValue(dragRow, dragColumn) : 0.0f;
  // Up (horizontal) or right (vertical) raises the value one step a pixel.
  if (isVertical()) {
    const int current = x + dx;
    v -= float(lastDragX - current) * step;
    lastDragX = current;
    lastDragY = y;
  } else {
    const int current = y + dy;
    v -= float(current - lastDragY) * step;
    lastDragY = current;
    lastDragX = x;
  }
  if (known && pixelsTable()->set_value) {
    // Held to the depth range before writing. As the next call starts from the stored value,
    // turning back after overshooting a limit takes effect at once.
    v = v < depthMin ? depthMin : juce::jmin(v, depthMax);
    pixelsTable()->set_value(object, data, dragRow, dragColumn, double(v));
    contentDirty = true;
  }
  endEdit();
}

void PixelsEditor::endMovingSelection() {
  // Clearing the flag stops paint from showing the value and tells the destructor that the mouse
  // mode is already restored.
  valueDragActive = false;
  dragRow = dragColumn = -1;
  unboundedMouse(false, true);
  if (listener) listener->doAction("infiniteMouseDrag");
}
