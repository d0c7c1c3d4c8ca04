// The matrix table view: construction by the container's factories, the configuration text, the
// row-header width, scroll bars by geometry, the selection set from outside, properties and the
// cached picture.
#include <gtest/gtest.h>

#include "EditorContainer.h"
#include "ViewScrollBar.h"
#include "ZenkEditorData.h"
#include "guimouse.h"
#include "matrixtest.h"

namespace {
// Exercises the matrix view from outside: a test fills the fake grid, builds a view through the
// container's factories, drives it and then reads its fields, its bars or pixels of its painted
// display. The grid and the view share data but not changes, so a test that alters the grid under
// a living view sends objectChanged before it expects the view to follow. Row header width, scroll
// offsets, selection and the cached picture all depend on the grid's size. Several tests end by
// checking that the grid counted no bad reads.
const char *kDefaultTail =
    ", grid visible 1, grid color 240 240 240 1, header visible all, header fgcolor 0 0 0 1, header bgcolor "
    "220 220 220 1, header bordercolor 200 200 200 1, scrollbars visible 1, visible 1, fontsize 10";
}  // namespace

TEST_F(MatrixFixture, TheFactoriesMakeTheViewForEveryCellTable) {
  _zenkGuiInterfaceMatrix buffer = fakeMatrixTable;
  buffer.head.name = "buffer_matrix";
  // The third table differs from the first in its name alone, so it shows that the title comes
  // from the table's name while the view class stays the same.
  for (_zenkGuiInterfaceMatrix *table : {&fakeMatrixTable, &fakeSummaryTable, &buffer}) {
    std::unique_ptr<ZenkEditor> made(container.createEditor(&grid, nullptr, &table->head));
    auto *matrix = dynamic_cast<MatrixEditor *>(made.get());
    ASSERT_NE(matrix, nullptr) << table->head.name;
    EXPECT_EQ(matrix->title, juce::String(table->head.name));
    EXPECT_FALSE(matrix->receivesToolEvents()) << "its own components take the mouse";
    EXPECT_EQ(matrix->getOriginalLength(), 0.0f);
  }
  EXPECT_EQ(grid.badReads, 0);
}

TEST_F(MatrixFixture, ConfigurationTexts) {
  MatrixEditor &v = make();
  // The flag true puts the "interface matrix" prefix in front; with false the text starts at
  // bgcolor.
  EXPECT_EQ(v.getConfigAsString(true),
            juce::String("interface matrix, bgcolor 255 255 255 1, fgcolor 0 0 0 1") + kDefaultTail);
  v.setBackgroundColor(juce::Colour(10, 20, 30));
  // Alpha is kept in 8 bits, so one half becomes 128 of 255, which the text below prints as
  // 0.501960814.
  v.setForegroundColor(juce::Colour(1, 2, 3).withAlpha(0.5f));
  v.setGridVisible(false);
  v.setHeaderVisible(ZenkEditor::rows);
  v.setScrollbarsVisible(false);
  v.setFontSize(12);
  EXPECT_EQ(
      v.getConfigAsString(false),
      "bgcolor 10 20 30 1, fgcolor 1 2 3 0.501960814, grid visible 0, grid color 240 240 240 1, header "
      "visible rows, header fgcolor 0 0 0 1, header bgcolor 220 220 220 1, header bordercolor 200 200 200 "
      "1, scrollbars visible 0, visible 1, fontsize 12");
  const std::pair<ZenkEditor::header_visible, const char *> words[] = {
      {ZenkEditor::all, "all"}, {ZenkEditor::columns, "columns"}, {ZenkEditor::none, "none"}};
  for (auto [visible, word] : words) {
    v.setHeaderVisible(visible);
    // The comma closes the word, so a longer word with the same beginning would not match.
    EXPECT_TRUE(v.getConfigAsString(false).contains(juce::String("header visible ") + word + ","));
  }
}

// The summary starts grey, takes the colours it is given as every kind does, and names its own
// kind in its text, so that a saved summary reopens as one with those colours.
TEST_F(MatrixFixture, TheSummaryStartsGreyAndKeepsTheColoursItIsGiven) {
  MatrixEditor &v = make(400, 200, &fakeSummaryTable);
  EXPECT_TRUE(v.defaultConfigApplied);
  EXPECT_EQ(v.getBackgroundColor(), juce::Colour(227, 227, 227));
  EXPECT_TRUE(
      v.getConfigAsString(true).startsWith("interface summary, bgcolor 227 227 227 1, fgcolor 0 0 0 1, "));
  v.setBackgroundColor(juce::Colours::red);
  v.setForegroundColor(juce::Colours::blue);
  EXPECT_EQ(v.getBackgroundColor(), juce::Colours::red);
  EXPECT_EQ(v.getForegroundColor(), juce::Colours::blue);
  EXPECT_TRUE(
      v.getConfigAsString(true).startsWith("interface summary, bgcolor 255 0 0 1, fgcolor 0 0 255 1, "));
}

TEST_F(MatrixFixture, RowHeaderWidthFollowsTheRowCount) {
  grid = FakeGrid(0, 3);
  MatrixEditor &v = make();
  EXPECT_EQ(v.rowHeaderWidth, 30) << "no rows";
  // The header is measured from the row count itself, six digits here, plus 8 pixels. The check
  // below makes sure that this exceeds the minimum of 30, or growth could not be told from the
  // minimum.
  const int wide = MatrixEditor::textWidth(v.headerFont, "100000") + 8;
  ASSERT_GT(wide, 30);
  grid = FakeGrid(100000, 3);
  v.objectChanged(ZenkEditor::appended);
  EXPECT_EQ(v.rowHeaderWidth, wide) << "the rows grew";
  v.setFontSize(10);
  // The default font size 10 goes with a font height of 12. Setting 10 again must leave that 12
  // alone, whereas a real change to 20 makes the height 20.
  EXPECT_EQ(v.cellFont.getHeight(), 12.0f) << "size 10 is the size it has: nothing changes";
  v.setFontSize(20);
  EXPECT_EQ(v.cellFont.getHeight(), 20.0f);
  EXPECT_EQ(v.headerFont.getHeight(), 20.0f);
  EXPECT_EQ(v.rowHeaderWidth, MatrixEditor::textWidth(v.headerFont, "100000") + 8);
  EXPECT_EQ(grid.badReads, 0);
}

TEST_F(MatrixFixture, ScrollBarsShowWhenTheCellsDoNotFit) {
  // Four columns fit beside the row header with room to spare for a vertical bar.
  const int narrowest =
      juce::jmax(50, MatrixEditor::textWidth(ZenkEditorData::editorFont(12.0f, false), "ABCDEFGHILMNO"));
  // 30 is the smallest row header, and 20 pixels are spare. A vertical bar takes 10 of them, so it
  // never forces a horizontal bar by itself.
  const int W = 30 + 4 * narrowest + 20;
  struct Case {
    int width, height, rows, columns;
    bool horizontal, vertical;
  } cases[] = {
      {W, 200, 6, 4, false, false},  // everything fits
      {W, 200, 50, 4, false, true},  // too many rows
      {W, 200, 6, 40, true, false},  // 40 columns of at least 50 pixels
      {W, 200, 50, 40, true, true},  // both
      {W, 200, 9, 4, false, false},  // 9 rows of 20 below a 20-pixel header: 180 left
      {W, 200, 10, 4, false, true},  // the tenth row would be hidden by the header
      {W, 200, 0, 0, false, false},  // an empty table: no division anywhere
      {W, 200, 50, 0, false, true},  // rows of no column
      {W, 25, 50, 40, true, false},  // no row fits below the header: only the columns scroll
  };
  for (const Case &c : cases) {
    grid = FakeGrid(c.rows, c.columns);
    // Each case gets a fresh view, built after the grid has its new size and freed at the end of
    // the round, so no scroll state passes from one case to the next.
    std::unique_ptr<ZenkEditor> made(container.createEditor(&grid, nullptr, &fakeMatrixTable.head));
    auto &v = dynamic_cast<MatrixEditor &>(*made);
    v.setBounds(0, 0, c.width, c.height);
    EXPECT_EQ(v.horizontalScrollBar->isVisible(), c.horizontal) << c.rows << "x" << c.columns;
    EXPECT_EQ(v.verticalScrollBar->isVisible(), c.vertical) << c.rows << "x" << c.columns;
    EXPECT_EQ(v.scrollbarsCorner->isVisible(), c.horizontal && c.vertical);
    // Each bar is 10 pixels thick and is taken off the display: with both bars, a height of 200
    // leaves 190.
    const int dw = c.vertical ? c.width - 10 : c.width, dh = c.horizontal ? c.height - 10 : c.height;
    EXPECT_EQ(v.display->getBounds(), juce::Rectangle<int>(0, 0, dw, dh));
    if (c.vertical) {
      EXPECT_EQ(v.verticalScrollBar->getBounds().getX(), c.width - 10);
    }
    if (c.horizontal) {
      EXPECT_EQ(v.horizontalScrollBar->getBounds().getY(), c.height - 10);
    }
    v.setScrollbarsVisible(false);
    EXPECT_FALSE(v.horizontalScrollBar->isVisible() || v.verticalScrollBar->isVisible());
  }
}

TEST_F(MatrixFixture, ScrollingMovesTheFirstVisibleRowAndColumn) {
  grid = FakeGrid(100, 40);
  MatrixEditor &v = make(400, 200);
  const MatrixGeometry m = geometry();
  // With rows of 20 pixels this is 205: 205 / 20 gives first row 10, and scrollY keeps the whole
  // 205, so the remaining 5 pixels are not lost.
  v.verticalScrollBar->setCurrentRangeStart(m.rowHeight * 10 + 5);
  EXPECT_EQ(v.firstVisibleRow, 10);
  EXPECT_EQ(display().scrollY, m.rowHeight * 10 + 5);
  v.verticalScrollBar->setCurrentRangeStart(1.0e9);
  EXPECT_LE(v.firstVisibleRow, 100 - geometry().shownRows()) << "the last rows stay on screen";
  v.horizontalScrollBar->setCurrentRangeStart(m.intColumnWidth * 3);
  EXPECT_EQ(v.firstVisibleColumn, 3);
  // A 3 by 2 table fits, so both bars go. Offsets left from the larger table would point past its
  // last row and column.
  grid = FakeGrid(3, 2);
  v.objectChanged(ZenkEditor::removed);
  EXPECT_EQ(v.firstVisibleRow, 0) << "nothing stays scrolled away without a bar";
  EXPECT_EQ(v.firstVisibleColumn, 0);
  EXPECT_EQ(display().scrollX, 0);
}

TEST_F(MatrixFixture, SetSelectionHoldsRowsAndColumnsToTheTable) {
  MatrixEditor &v = make();  // 6 rows, 4 columns
  // The last element of the list is the column. Those before it are first and last rows in pairs
  // when asRanges is set, otherwise single rows: {2, 5, 1} means rows 2 to 5, column 1.
  struct Case {
    std::vector<int> list;
    bool asRanges;
    std::vector<int> rows;
    int column;
  } cases[] = {
      {{2, 5, 1}, true, {2, 3, 4, 5}, 1},
      {{7, 3, 2}, false, {3}, 2},             // row 7 is not in the table
      {{4, 2, 9}, false, {2, 4}, 2},          // column 9 is not either: the column stays
      {{1, 3, 2, 4}, true, {1, 2, 3, 4}, 2},  // an odd count: the last pair ends at the column element
      {{3, 1, 0}, true, {}, 0},               // a reversed pair adds nothing
      {{0, 2000000000, 3}, true, {0, 1, 2, 3, 4, 5}, 3},  // clamped, never counted out
      {{-5, 2, 1}, true, {0, 1, 2}, 1},
      {{2}, false, {}, 2},
      {{}, false, {}, 2},  // an empty list leaves the column as it is
  };
  for (const Case &c : cases) {
    // Starting from column 2 shows when an unusable column element is ignored. In {1, 3, 2, 4} the
    // 4 ends the second pair, giving rows 1 to 3 and 2 to 4, but is no column of a table with
    // columns 0 to 3, so 2 stays.
    v.selectedColumn = 2;
    v.setSelection(juce::Array<int>(c.list.data(), int(c.list.size())), c.asRanges);
    // Rows come back ascending and once each, whatever the order or overlap in the list. Single
    // rows outside the table are dropped, while the ends of a range are clamped to it.
    EXPECT_EQ(rowsSelected(), c.rows);
    EXPECT_EQ(v.selectedColumn, c.column);
  }
  EXPECT_TRUE(listener.messages.empty()) << "a selection set from outside is not reported";
}

TEST_F(MatrixFixture, SetSelectionScrollsToTheFirstRow) {
  grid = FakeGrid(100, 4);
  MatrixEditor &v = make();
  v.setSelection({40, 45, 0}, true);
  EXPECT_EQ(v.firstVisibleRow, 40);
  // The bar must move along with the first visible row; otherwise the next scroll would start from
  // a stale position.
  EXPECT_EQ(v.verticalScrollBar->getCurrentRangeStart(), 40.0 * geometry().rowHeight);
}

TEST_F(MatrixFixture, PaintedPictureHeadersCellsAndOverlay) {
  grid.cells[1][2] = {3, 0.0, 0, "[matrix 3 3]"};
  MatrixEditor &v = make(400, 200);
  v.setBackgroundColor(juce::Colours::white);
  const MatrixGeometry m = geometry();
  juce::Image image = paintedImage(display());
  EXPECT_TRUE(pixelNear(image, 3, 3, juce::Colour(220, 220, 220))) << "the corner";
  EXPECT_TRUE(pixelNear(image, 3, 110, juce::Colour(220, 220, 220))) << "the row header";
  const auto boxed = cellCentre(1, 2);
  // The sample lies near the cell's left edge and above its middle, away from the text.
  // Half-transparent light grey (211) over white gives about 233, so plain white is 22 off and
  // fails the tolerance of 12.
  EXPECT_TRUE(pixelNear(image, boxed.x - m.intColumnWidth / 2 + 3, boxed.y - 6,
                        juce::Colours::white.overlaidWith(juce::Colours::lightgrey.withAlpha(0.5f)), 12))
      << "a sub-matrix cell is boxed";
  const auto plain = cellCentre(4, 0);
  EXPECT_TRUE(pixelNear(image, plain.x - m.intColumnWidth / 2 + 3, plain.y - 7, juce::Colours::white));

  v.setSelection({4, 4, 0}, true);
  image = paintedImage(display());
  EXPECT_FALSE(pixelNear(image, plain.x - m.intColumnWidth / 2 + 3, plain.y - 7, juce::Colours::white, 2))
      << "the selected row is tinted";
  // Row 5, column 3 shares neither the selected row 4 nor the selected column 0, so it must stay
  // untinted.
  const auto other = cellCentre(5, 3);
  EXPECT_TRUE(pixelNear(image, other.x, other.y - 8, juce::Colours::white, 2));

  v.setHeaderVisible(ZenkEditor::none);
  image = paintedImage(display());
  // Without a column header, y 110 falls in row 5 (110 / 20), not in the selected row 4, so only
  // the column tint is expected here.
  EXPECT_TRUE(
      pixelNear(image, 3, 110, juce::Colours::white.overlaidWith(juce::Colours::lightblue.withAlpha(0.2f))))
      << "without headers the cells start at the left edge (column 0 is selected)";
  EXPECT_EQ(grid.badReads, 0);
}

TEST_F(MatrixFixture, TheForemostFrameShowsOnlySideBySide) {
  MatrixEditor &v = make(400, 200);
  v.setBackgroundColor(juce::Colours::white);
  // The frame colour is derived from what lies beneath it: the header background of 220 here, the
  // view's background once the headers are hidden.
  const juce::Colour frame = juce::Colour(220, 220, 220).contrasting(0.2f);
  v.setForemost(true);
  EXPECT_TRUE(pixelNear(paintedImage(display()), 0, 110, juce::Colour(200, 200, 200), 2))
      << "superposed: no frame, the row header's border";
  container.setLayout(EditorContainer::juxtaposed, {});
  EXPECT_TRUE(pixelNear(paintedImage(display()), 0, 110, frame, 2));
  v.setHeaderVisible(ZenkEditor::none);
  EXPECT_TRUE(pixelNear(paintedImage(display()), 0, 110, juce::Colours::white.contrasting(0.2f), 2))
      << "without headers it contrasts with the background";
  v.setForemost(false);
  EXPECT_TRUE(pixelNear(paintedImage(display()), 0, 110, juce::Colours::white, 2));
}

TEST_F(MatrixFixture, ThePictureIsRebuiltOnlyWhenStale) {
  MatrixEditor &v = make(400, 200);
  paintedImage(display());
  EXPECT_FALSE(v.contentDirty);
  // The cell changes without notice, so the next paint must still give the old picture. Had it
  // been rebuilt, the two images compared below would be equal.
  grid.cells[0][0].number = 123456;
  juce::Image before = paintedImage(display());
  v.objectChanged(ZenkEditor::other);
  EXPECT_TRUE(v.contentDirty);
  juce::Image after = paintedImage(display());
  bool differs = false;
  for (int y = 0; y < 60 && !differs; ++y)
    for (int x = 0; x < 200 && !differs; ++x) differs = before.getPixelAt(x, y) != after.getPixelAt(x, y);
  EXPECT_TRUE(differs) << "the changed cell is drawn after the change";
}

TEST_F(MatrixFixture, OnlyTheCellsOnScreenAreReadAndOnlyOnARebuild) {
  grid = FakeGrid(4000, 60);
  MatrixEditor &v = make(400, 200);
  // An exact multiple of the row height puts row 2000 flush at the top, which the selection step
  // below relies on.
  v.verticalScrollBar->setCurrentRangeStart(2000.0 * geometry().rowHeight);
  // The count is cleared after building and scrolling, so that it holds the reads of this one
  // paint.
  grid.cellReads = 0;
  paintedImage(display());
  const MatrixGeometry m = geometry();
  EXPECT_GT(grid.cellReads, 0);
  EXPECT_LE(grid.cellReads, m.paintedRows() * m.paintedColumns());
  grid.cellReads = 0;
  // setSelection scrolls to its first row, and a scroll could rebuild the picture. Choosing the
  // row already at the top leaves the selection as the only change.
  const int first = v.firstVisibleRow;  // already at the top: no scroll
  v.setSelection({first, first + 1, 2}, true);
  paintedImage(display());
  EXPECT_EQ(grid.cellReads, 0) << "the selection is drawn over the cached picture";
}

TEST_F(MatrixFixture, ZeroColumnsPaintAndPressWithoutDividing) {
  grid = FakeGrid(5, 0);
  MatrixEditor &v = make(300, 100);
  paintedImage(display());
  pressAt(150, 50);
  // A press that hits no column selects no row either, although y 50 lies level with one: both
  // numbers are -1.
  EXPECT_EQ(lastMessage(), "view 0 selection -1 -1");
  // The key still counts as handled, and the column stays at -1 because there is none to move to.
  EXPECT_TRUE(display().keyPressed(juce::KeyPress(juce::KeyPress::rightKey)));
  EXPECT_EQ(v.selectedColumn, -1);
}
