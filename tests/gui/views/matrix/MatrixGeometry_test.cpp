// The matrix table's measures: column widths with and without headers, zero columns, scroll
// offsets, the cells under points and the counts of columns and rows on screen.
#include "MatrixGeometry.h"

#include <gtest/gtest.h>

namespace {
MatrixGeometry make(int w, int h, int columns, int rows, int headers = 0, int scrollX = 0, int scrollY = 0) {
  MatrixGeometry::Input in;
  in.width = w;
  in.height = h;
  in.columns = columns;
  in.rows = rows;
  in.cellFontHeight = 12.0f;
  in.narrowestColumn = 80;
  in.rowHeaderField = 30;
  in.headerVisible = headers;
  in.scrollX = scrollX;
  in.scrollY = scrollY;
  return MatrixGeometry(in);
}
}  // namespace

TEST(MatrixGeometry, ColumnsShareTheWidthBesideTheHeadersButNeverNarrowerThanTheirText) {
  struct Case {
    int width, columns, headers;
    float columnWidth;
    int rowHeader, columnHeader;
  } cases[] = {
      {430, 4, 0, 100.0f, 30, 20},  // (430 - 30) / 4
      {430, 4, 3, 107.5f, 0, 0},    // no headers: the whole width
      {430, 4, 1, 107.5f, 0, 20},   // column header only
      {430, 4, 2, 100.0f, 30, 0},   // row header only
      {430, 40, 0, 80.0f, 30, 20},  // the narrowest text wins
      {430, 0, 0, 80.0f, 30, 20},   // no column: nothing is divided
      {-50, 3, 0, 80.0f, 30, 20},   // a display of no width
  };
  for (const Case &c : cases) {
    const MatrixGeometry m = make(c.width, 200, c.columns, 10, c.headers);
    EXPECT_FLOAT_EQ(m.columnWidth, c.columnWidth) << c.width << " " << c.columns << " " << c.headers;
    EXPECT_EQ(m.intColumnWidth, int(c.columnWidth));
    EXPECT_EQ(m.rowHeaderWidth, c.rowHeader);
    EXPECT_EQ(m.columnHeaderHeight, c.columnHeader);
    EXPECT_EQ(m.rowHeight, 20);
  }
  MatrixGeometry::Input in;
  in.narrowestColumn = 10;
  in.columns = 1;
  in.width = 20;
  EXPECT_FLOAT_EQ(MatrixGeometry(in).columnWidth, 50.0f) << "never below 50";
  in.cellFontHeight = 30.0f;
  EXPECT_EQ(MatrixGeometry(in).rowHeight, 34);
}

TEST(MatrixGeometry, ScrollOffsetsAndHitTests) {
  // 10 columns of 80 pixels, 100 rows of 20, scrolled 200 pixels right and 50 down (first visible
  // column and row 2).
  const MatrixGeometry m = make(430, 200, 10, 100, 0, 200, 50);
  EXPECT_EQ(m.horizontalOffset, 40);  // 200 - 2 x 80
  EXPECT_EQ(m.verticalOffset, 10);
  EXPECT_EQ(m.columnX(0, m.rowHeaderWidth), -10);
  EXPECT_EQ(m.columnX(2, m.rowHeaderWidth), 150);
  struct Case {
    int x, y, column, row;
  } cases[] = {
      {30, 100, -1, 6},    // on the row header: no column
      {31, 100, 2, 6},     // first visible column 2 + (200 + 31 - 160 - 30) / 80
      {200, 19, 4, -1},    // in the column header: no row
      {200, 21, 4, 2},     // (21 + 10 - 20) / 20 = 0, first row 2
      {429, 199, 7, 11},   // the far corner
      {5000, 100, -1, 6},  // beyond the last column
  };
  for (const Case &c : cases) {
    EXPECT_EQ(m.columnAt(c.x, 2), c.column) << c.x;
    EXPECT_EQ(m.rowAt(c.y, 2), c.row) << c.y;
  }
  const MatrixGeometry none = make(430, 200, 0, 0);
  EXPECT_EQ(none.columnAt(200, 0), -1) << "no column to hit";
  EXPECT_EQ(none.paintedColumns(), 0);
  EXPECT_EQ(none.paintedRows(), 0);
}

TEST(MatrixGeometry, CountsOnScreen) {
  struct Case {
    int w, h, columns, rows;
    int painted, paintedRows, shown, shownRows;
  } cases[] = {
      {430, 200, 10, 100, 8, 12, 6, 10},  // 400 / 80 = 5: +2 then +1 painted, +1 shown
      {430, 200, 3, 4, 3, 4, 3, 4},       // held to the counts
      {30, 20, 10, 100, 3, 3, 1, 1},      // nothing beside the headers
      {0, 0, 10, 100, 2, 3, 1, 1},
  };
  for (const Case &c : cases) {
    const MatrixGeometry m = make(c.w, c.h, c.columns, c.rows);
    EXPECT_EQ(m.paintedColumns(), c.painted) << c.w << "x" << c.h;
    EXPECT_EQ(m.paintedRows(), c.paintedRows) << c.w << "x" << c.h;
    EXPECT_EQ(m.shownColumns(), c.shown) << c.w << "x" << c.h;
    EXPECT_EQ(m.shownRows(), c.shownRows) << c.w << "x" << c.h;
  }
}
