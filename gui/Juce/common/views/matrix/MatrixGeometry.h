// Where the matrix table view puts its headers, columns and rows, and which cell lies under a
// point: one set of measures shared by painting, hit tests, keys and layout.
#pragma once

/// A plain value computed afresh from the view's state at each use. Column counts of 0 never
/// reach a division; negative areas count as empty.
struct MatrixGeometry {
  /// The view state the measures follow.
  struct Input {
    int width = 0, height = 0;     ///< the display's size in pixels
    int columns = 0, rows = 0;     ///< the table's counts
    float cellFontHeight = 12.0f;  ///< the cell font's height
    int narrowestColumn = 0;       ///< the width of "ABCDEFGHILMNO" in the cell font
    int rowHeaderField = 30;       ///< the view's row-header width
    int headerVisible = 0;         ///< 0 both headers, 1 column header, 2 row header, 3 none
    int scrollX = 0, scrollY = 0;  ///< scroll positions in pixels
  };

  explicit MatrixGeometry(const Input &in);

  Input in;
  int rowHeight;           ///< at least 20
  int rowHeaderWidth;      ///< 0 without a row header
  int columnHeaderHeight;  ///< 0 without a column header
  float columnWidth;       ///< at least 50
  int intColumnWidth;      ///< columnWidth truncated
  int horizontalOffset;    ///< the part of the leftmost column scrolled out of view
  int verticalOffset;      ///< the part of the topmost row scrolled out of view

  /// Columns and rows drawn (one or two beyond the edge), never above the counts.
  int paintedColumns() const;
  int paintedRows() const;
  /// Columns and rows the keys and the selection overlay count as on screen.
  int shownColumns() const;
  int shownRows() const;
  /// The x of the j-th drawn column counted from the first visible one, starting at `left`.
  int columnX(int j, int left) const;
  /// The column and the row under a point, -1 for none; `firstColumn` and `firstRow` are the first
  /// visible ones.
  int columnAt(int x, int firstColumn) const;
  int rowAt(int y, int firstRow) const;
};
