// The matrix table's measures: headers, column widths, scroll offsets and hit tests.
#include "MatrixGeometry.h"

#include <algorithm>
#include <cmath>

namespace {
// Whole pixels held far from int limits, so that sums of positions and sizes cannot overflow.
int whole(double v) {
  // NaN and infinities leave here as 0 because std::clamp passes NaN through and converting that
  // to int is undefined.
  if (!std::isfinite(v)) return 0;
  return int(std::clamp(v, -1.0e9, 1.0e9));
}
}  // namespace

// The order of these assignments matters: the column header takes its height from rowHeight,
// columnWidth needs rowHeaderWidth, and both offsets divide by sizes that must already be held to
// their minimums.
MatrixGeometry::MatrixGeometry(const Input &input) : in(input) {
  in.columns = std::max(0, in.columns);
  in.rows = std::max(0, in.rows);
  in.scrollX = std::max(0, in.scrollX);
  in.scrollY = std::max(0, in.scrollY);
  rowHeight = std::max(20, whole(std::trunc(double(in.cellFontHeight) + 4.0)));
  rowHeaderWidth = in.headerVisible == 0 || in.headerVisible == 2 ? std::max(0, in.rowHeaderField) : 0;
  columnHeaderHeight = in.headerVisible == 0 || in.headerVisible == 1 ? rowHeight : 0;
  float w = float(in.narrowestColumn);
  // With no column the whole width is nobody's: the narrowest width stands.
  if (in.columns > 0) w = std::max(float(in.width - rowHeaderWidth) / float(in.columns), w);
  // Written as a negated test so that a NaN width also falls back to 50.
  if (!(w >= 50.0f)) w = 50.0f;
  columnWidth = std::min(w, 1.0e8f);
  intColumnWidth = whole(std::trunc(columnWidth));
  // Whole columns are removed at their truncated width: with scrollX 150 and columnWidth 70.5, two
  // columns of 70 go and 10 pixels remain.
  horizontalOffset = in.scrollX - whole(std::trunc(float(in.scrollX) / columnWidth)) * intColumnWidth;
  verticalOffset = in.scrollY % rowHeight;
}

int MatrixGeometry::paintedColumns() const {
  const double across = std::max(0.0, double(in.width - rowHeaderWidth) / columnWidth + 2.0);
  return std::min(in.columns, whole(std::trunc(across)) + 1);
}

int MatrixGeometry::paintedRows() const {
  return std::min(in.rows, std::max(0, in.height - columnHeaderHeight) / rowHeight + 3);
}

int MatrixGeometry::shownColumns() const {
  const double across = std::max(0.0, double(in.width - rowHeaderWidth) / columnWidth);
  return std::min(in.columns, whole(std::trunc(across)) + 1);
}

int MatrixGeometry::shownRows() const {
  return std::min(in.rows, std::max(0, in.height - columnHeaderHeight) / rowHeight + 1);
}

int MatrixGeometry::columnX(int j, int left) const {
  double x = left - horizontalOffset;
  // Truncating at every step keeps edges on whole pixels: from 30 with width 70.5 they fall at
  // 100, then 170.
  for (int k = 0; k < j; ++k) x = std::trunc(x + columnWidth);
  return whole(x);
}

int MatrixGeometry::columnAt(int x, int firstColumn) const {
  if (x <= rowHeaderWidth) return -1;
  const float scrolled = std::trunc(float(in.scrollX) / columnWidth) * float(intColumnWidth);
  const float at =
      float(firstColumn) + (float(in.scrollX + x) - scrolled - float(rowHeaderWidth)) / columnWidth;
  const int column = whole(std::trunc(at));
  return column >= 0 && column < in.columns ? column : -1;
}

// Only the header is excluded; the result may lie past the last row, so callers must check it
// against the count. With rows of 20, scrollY 50, header 20 and firstRow 2, y 35 gives 2 + 25 / 20
// = 3.
int MatrixGeometry::rowAt(int y, int firstRow) const {
  if (y <= columnHeaderHeight) return -1;
  return firstRow + (y + in.scrollY % rowHeight - columnHeaderHeight) / rowHeight;
}
