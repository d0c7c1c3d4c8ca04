// The matrix table's input: presses to "selection" messages, the double-press timer, keys, the
// in-place field and the typed write with its "set" report, the tooltip of long column names, and
// nested views on sub-matrices that close cleanly when their frame goes.
#include <gtest/gtest.h>

#include "EditorInnerBar.h"
#include "EditorModifiers.h"
#include "EditorTextField.h"
#include "EditorToolbar.h"
#include "ViewScrollBar.h"
#include "guimouse.h"
#include "matrixtest.h"

namespace {
juce::KeyPress keyOf(int code, int mods = 0) {
  return juce::KeyPress(code, EditorModifiers(mods).toJuce(), 0);
}
}  // namespace

TEST_F(MatrixFixture, PressesReportTheSelection) {
  make();
  struct Step {
    int row, column, mods;
    const char *message;
  } steps[] = {
      {3, 2, 0, "view 0 selection 3 2"},
      {5, 1, EditorModifiers::shift, "view 0 selection 3 5 1"},
      {3, 1, EditorModifiers::shift, "view 0 selection 3 5 1"},  // a row already there is kept once
      {0, 3, 0, "view 0 selection 0 3"},
  };
  for (const Step &s : steps) {
    press(s.row, s.column, s.mods);
    windowEnds();  // each press its own first press
    EXPECT_EQ(lastMessage(), s.message);
  }
  pressAt(100, 5);  // the column header
  EXPECT_EQ(lastMessage(), "view 0 selection -1 -1");
  press(2, 2);
  windowEnds();
  pressAt(10, 100);  // the row header
  EXPECT_EQ(lastMessage(), "view 0 selection -1 -1");
  pressAt(100, 195);  // below the last row
  EXPECT_EQ(lastMessage(), "view 0 selection -1 -1");
  EXPECT_EQ(listener.underLock, 0) << "nothing goes out while the grid is locked";
  EXPECT_EQ(grid.badReads, 0);
  // A second table of the same box reports under its own number.
  make();
  press(3, 2);
  EXPECT_EQ(lastMessage(), "view 1 selection 3 2");
}

// A selection longer than one message goes out whole, as several "selection" messages that each
// end with the column and never pass the atom limit.
TEST_F(MatrixFixture, ALongSelectionIsSplitNeverCut) {
  grid = FakeGrid(3000, 2);
  MatrixEditor &v = make();
  v.setSelection({0, 2999, 1}, true);
  press(0, 1, EditorModifiers::shift);  // only row already selected: nothing changes, all is reported
  ASSERT_EQ(listener.counts.size(), listener.messages.size());
  std::vector<int> rows;
  for (size_t m = 0; m < listener.messages.size(); ++m) {
    SCOPED_TRACE(m);
    EXPECT_LE(listener.counts[m], EditorAtom::maxAtoms);
    juce::StringArray words;
    words.addTokens(juce::String(listener.messages[m]), " ", "");
    ASSERT_GE(words.size(), 5);
    EXPECT_EQ(words[0] + " " + words[1] + " " + words[2], "view 0 selection");
    EXPECT_EQ(words[words.size() - 1], "1") << "every message ends with the column";
    for (int w = 3; w < words.size() - 1; ++w) rows.push_back(words[w].getIntValue());
  }
  EXPECT_EQ(listener.messages.size(), 3u) << "1020 + 1020 + 960 rows";
  ASSERT_EQ(rows.size(), 3000u);
  for (int r = 0; r < 3000; ++r) ASSERT_EQ(rows[size_t(r)], r);
}

TEST_F(MatrixFixture, DoublePressEditsOrOpensAndTheTimerDoesNotRestartIt) {
  grid.cells[4][1] = {3, 0.0, 0, "[matrix 2 2]"};
  make();
  // A second press on another cell within the window selects that cell, and edits nothing.
  press(2, 2);
  press(3, 3);
  EXPECT_EQ(rowsSelected(), std::vector<int>{3});
  EXPECT_EQ(lastMessage(), "view 0 selection 3 3");
  EXPECT_FALSE(display().editing);
  windowEnds();
  EXPECT_FALSE(display().editing) << "the press selected a cell that was not selected before";

  // Two presses on a new cell: the second edits it.
  press(1, 1);
  press(1, 1);
  ASSERT_TRUE(display().editing);
  EXPECT_EQ(display().editRow, 1);
  EXPECT_EQ(display().textField->getText(), "11");
  type("7");
  EXPECT_TRUE(display().textChanged);
  EXPECT_FALSE(display().doubleClickTimer->isTimerRunning()) << "the timer would restart the edit";
  display().doubleClickTimer->timerCallback();
  EXPECT_EQ(display().textField->getText(), "7") << "the typed text is kept";
  display().finishCellEditing();

  // A single press on the cell already selected alone edits it when the window ends.
  press(1, 1);
  EXPECT_FALSE(display().editing);
  windowEnds();
  EXPECT_TRUE(display().editing);
  EXPECT_EQ(listener.actions, std::vector<std::string>{"refresh"});
  display().finishCellEditing();

  // A double press on a sub-matrix opens a nested view.
  press(4, 1);
  press(4, 1);
  EXPECT_NE(view->getInnerEditor(), nullptr);
  EXPECT_FALSE(display().editing);
  EXPECT_EQ(grid.lent, 1);
}

// Every pair of cells pressed one right after the other: the second press selects its own cell
// (shift adds its row) and edits nothing, and return then edits the cell pressed last; only a
// second plain press on the same cell opens it.
TEST_F(MatrixFixture, AQuickPressOnAnotherCellSelectsIt) {
  make();
  const int rows = 6, columns = 4;
  int wrong = 0;
  for (int first = 0; first < rows * columns; ++first)
    for (int second = 0; second < rows * columns; ++second)
      for (int mods : {0, int(EditorModifiers::shift)}) {
        const int r1 = first / columns, c1 = first % columns, r2 = second / columns, c2 = second % columns;
        windowEnds();
        if (display().editing) display().finishCellEditing();
        view->setSelection({}, true);
        view->selectedColumn = -1;
        press(r1, c1);
        press(r2, c2, mods);
        const bool same = first == second;
        std::vector<int> want{r2};
        if (mods && r1 != r2) want = {std::min(r1, r2), std::max(r1, r2)};
        if (mods && same) want = {r1};
        std::string fault;
        if (rowsSelected() != want || view->selectedColumn != c2)
          fault = "the second press does not select its cell";
        else if (display().editing != (same && !mods))
          fault = display().editing ? "a quick press edits" : "a second press on the same cell does not edit";
        if (fault.empty() && !display().editing && !mods) {
          display().keyPressed(keyOf(juce::KeyPress::returnKey));
          if (!display().editing || display().editRow != r2 || display().editColumn != c2)
            fault = "return does not edit the cell pressed last";
        }
        if (!fault.empty() && ++wrong <= 8)
          ADD_FAILURE() << "cell " << r1 << "," << c1 << " then " << r2 << "," << c2
                        << (mods ? " with shift" : "") << ": " << fault;
      }
  EXPECT_EQ(wrong, 0);
}

TEST_F(MatrixFixture, EditedTextsAreWrittenByTypeAndReported) {
  struct Case {
    bool isFloat;
    const char *typed;
    const char *write;
    const char *report;
    double lowest = -HUGE_VAL;  // what the table keeps at least
  } cases[] = {
      {true, "5", "float 1 2 5", "0 set 1 2 10", 10},  // the value kept is reported, not the one typed
      {false, "5", "int 1 2 5", "0 set 1 2 10", 10},     {false, "12", "int 1 2 12", "0 set 1 2 12"},
      {false, "-", "int 1 2 0", "0 set 1 2 0"},          {false, "1.5", "float 1 2 1.5", "0 set 1 2 1.5"},
      {false, "-2.", "float 1 2 -2", "0 set 1 2 -2"},    {false, "1e5", "string 1 2 1e5", "0 set 1 2 1e5"},
      {false, "abc", "string 1 2 abc", "0 set 1 2 abc"}, {true, "abc", "float 1 2 0", "0 set 1 2 0"},
      {true, "2.5x", "float 1 2 2.5", "0 set 1 2 2.5"},
  };
  make();
  for (const Case &c : cases) {
    grid.isFloat = c.isFloat;
    grid.lowest = c.lowest;
    grid.writes.clear();
    listener.reports.clear();
    view->setSelection({1, 1, 2}, true);
    EXPECT_FALSE(display().keyPressed(keyOf(juce::KeyPress::returnKey))) << "return is not used";
    ASSERT_TRUE(display().editing);
    display().textField->setText({}, false);
    type(c.typed);
    display().keyPressed(keyOf(juce::KeyPress::returnKey));
    deliverMessages();
    EXPECT_FALSE(display().editing) << c.typed;
    EXPECT_EQ(grid.writes, std::vector<std::string>{c.write}) << c.typed;
    EXPECT_EQ(listener.reports, std::vector<std::string>{c.report}) << c.typed;
  }
  EXPECT_EQ(grid.badWrites, 0) << "every write is inside the edit bracket";
  EXPECT_EQ(listener.underLock, 0);
}

TEST_F(MatrixFixture, EscapeKeepsTheFieldAndAPressElsewhereCommits) {
  make();
  view->setSelection({2, 2, 0}, true);
  display().keyPressed(keyOf(juce::KeyPress::returnKey));
  type("42");
  display().keyPressed(keyOf(juce::KeyPress::escapeKey));
  deliverMessages();
  EXPECT_TRUE(display().editing) << "escape leaves the field open";
  press(4, 3);
  EXPECT_FALSE(display().editing);
  EXPECT_EQ(grid.writes.size(), 1u);
  EXPECT_EQ(grid.cells[2][0].number, 42.0);
  container.outputChangedValuesEnabled = 0;
  windowEnds();
  view->setSelection({3, 3, 0}, true);
  display().keyPressed(keyOf(juce::KeyPress::returnKey));
  type("5");
  display().textEditorFocusLost(*display().textField);
  EXPECT_EQ(grid.cells[3][0].number, 5.0);
  EXPECT_EQ(listener.reports.size(), 1u) << "no report while output of changed values is off";
}

TEST_F(MatrixFixture, AFailedWriteIsPostedAndNotReported) {
  make();
  grid.throwOnWrite = true;
  for (bool isFloat : {true, false}) {
    grid.isFloat = isFloat;
    view->setSelection({1, 1, 1}, true);
    display().keyPressed(keyOf(juce::KeyPress::returnKey));
    type("3");
    display().finishCellEditing();
  }
  EXPECT_EQ(listener.errors, (std::vector<std::string>{"Error: is not a float", "Error: wrong typed value"}));
  EXPECT_TRUE(listener.reports.empty());
  EXPECT_EQ(grid.editDepth, 0) << "the bracket is closed";
  EXPECT_EQ(display().editRow, -1);
}

TEST_F(MatrixFixture, AnEditedCellGoneMeanwhileIsNotWritten) {
  make();
  view->setSelection({5, 5, 3}, true);
  display().keyPressed(keyOf(juce::KeyPress::returnKey));
  type("9");
  grid = FakeGrid(2, 2);
  view->objectChanged(ZenkEditor::removed);
  EXPECT_EQ(display().editRow, -1) << "no other cell takes the text";
  display().finishCellEditing();
  EXPECT_TRUE(grid.writes.empty());
  EXPECT_TRUE(listener.reports.empty());
}

TEST_F(MatrixFixture, ArrowKeysMoveTheSelectedCell) {
  make();  // 6 rows, 4 columns, all on screen
  struct Step {
    int key, mods;
    std::vector<int> rows;
    int column;
  } steps[] = {
      {juce::KeyPress::leftKey, 0, {2}, 0},  // column 0: nothing
      {juce::KeyPress::rightKey, 0, {2}, 1},
      {juce::KeyPress::rightKey, 0, {2}, 2},
      {juce::KeyPress::rightKey, 0, {2}, 3},
      {juce::KeyPress::rightKey, 0, {2}, 3},  // the last column
      {juce::KeyPress::leftKey, 0, {2}, 2},
      {juce::KeyPress::upKey, 0, {1}, 2},
      {juce::KeyPress::upKey, 0, {0}, 2},
      {juce::KeyPress::upKey, EditorModifiers::shift, {0}, 2},  // row 0 stays, once
      {juce::KeyPress::downKey, EditorModifiers::shift, {0, 1}, 2},
      {juce::KeyPress::downKey, EditorModifiers::shift, {0, 1, 2}, 2},
      {juce::KeyPress::downKey, 0, {3}, 2},  // without shift only the next row
      {juce::KeyPress::downKey, 0, {4}, 2},
      {juce::KeyPress::downKey, 0, {5}, 2},
      {juce::KeyPress::downKey, 0, {5}, 2},  // the last row
  };
  view->setSelection({2, 2, 0}, true);
  for (const Step &s : steps) {
    EXPECT_TRUE(display().keyPressed(keyOf(s.key, s.mods)));
    EXPECT_EQ(rowsSelected(), s.rows);
    EXPECT_EQ(view->selectedColumn, s.column);
  }
  EXPECT_FALSE(display().keyPressed(keyOf('q')));
  EXPECT_TRUE(listener.messages.empty()) << "keys send no selection";
}

TEST_F(MatrixFixture, ArrowKeysScrollToTheSelectedCell) {
  grid = FakeGrid(100, 40);
  MatrixEditor &v = make(400, 200);
  v.setSelection({0, 0, 0}, true);
  const int shown = geometry().shownRows();
  for (int i = 0; i < shown + 2; ++i) display().keyPressed(keyOf(juce::KeyPress::downKey));
  EXPECT_EQ(rowsSelected(), std::vector<int>{shown + 2});
  EXPECT_EQ(v.firstVisibleRow, 3);
  EXPECT_EQ(v.verticalScrollBar->getCurrentRangeStart(), 3.0 * geometry().rowHeight);
  for (int i = 0; i < shown + 2; ++i) display().keyPressed(keyOf(juce::KeyPress::upKey));
  EXPECT_EQ(v.firstVisibleRow, 0);
  const int columns = geometry().shownColumns();
  for (int i = 0; i < columns + 1; ++i) display().keyPressed(keyOf(juce::KeyPress::rightKey));
  EXPECT_EQ(v.selectedColumn, columns + 1);
  EXPECT_GE(v.firstVisibleColumn, 1);
}

TEST_F(MatrixFixture, LongColumnNamesShowWholeInATooltip) {
  grid.names = {"a", "a column name far too long for its cell", "b", "c"};
  make(400, 200);
  const MatrixGeometry m = geometry();
  auto move = [&](int x, int y) {
    display().mouseMove(mouseEventOn(display(), float(x), float(y), float(x), float(y)));
  };
  const int over0 = m.rowHeaderWidth + m.intColumnWidth / 2, over1 = over0 + m.intColumnWidth;
  move(over0, 5);
  ASSERT_TRUE(display().tooltipTimer->isTimerRunning());
  display().tooltipTimer->timerCallback();
  EXPECT_FALSE(display().tooltip->isVisible()) << "a name that fits needs no tooltip";
  move(over1, 5);
  display().tooltipTimer->timerCallback();
  EXPECT_TRUE(display().tooltip->isVisible());
  EXPECT_EQ(display().tooltip->text, juce::String(grid.names[1]));
  EXPECT_LE(display().tooltip->getRight(), display().getWidth()) << "moved left to end inside the display";
  EXPECT_FALSE(display().tooltipTimer->isTimerRunning());
  move(over1, 50);
  EXPECT_FALSE(display().tooltip->isVisible());
  EXPECT_FALSE(display().tooltipTimer->isTimerRunning()) << "no timer below the header";
  view->setHeaderVisible(ZenkEditor::rows);
  move(over1, 5);
  EXPECT_FALSE(display().tooltipTimer->isTimerRunning());
  EXPECT_EQ(grid.badReads, 0);
}

TEST_F(MatrixFixture, NestedViewOpensForwardsAndClosesWhenItsFrameGoes) {
  grid.cells[4][1] = {3, 0.0, 0, "[matrix 2 2]"};
  grid.cells[2][1] = {3, 0.0, 0, "[matrix 2 2]"};
  container.setSize(400, 300);
  MatrixEditor &v = make(400, 200);
  v.openEditorForObject(0, 0);
  EXPECT_EQ(v.getInnerEditor(), nullptr) << "a plain cell lends nothing";
  v.openEditorForObject(4, 1);
  auto *inner = dynamic_cast<MatrixEditor *>(v.inner());
  ASSERT_NE(inner, nullptr);
  EXPECT_EQ(inner->title, "[matrix 2 2] at index 4");
  EXPECT_EQ(inner->getParentEditor(), &v);
  ASSERT_GT(v.getWidth(), 0);
  EXPECT_EQ(inner->getBounds(), juce::Rectangle<int>(0, 15, v.getWidth(), v.getHeight() - 15));
  EXPECT_EQ(listener.innerNotices, std::vector<bool>{true});
  v.setForegroundColor(juce::Colours::red);
  EXPECT_EQ(inner->getForegroundColor(), juce::Colours::red);
  v.setFontSize(14);
  EXPECT_EQ(inner->fontSize, 14);
  EXPECT_EQ(v.fontSize, 10);
  v.objectChanged(ZenkEditor::other);
  EXPECT_EQ(v.inner(), inner) << "its frame is still there";

  // Its edits are reported under the index of the view it is nested in.
  inner->setSelection({1, 1, 1}, true);
  inner->display->keyPressed(keyOf(juce::KeyPress::returnKey));
  ASSERT_TRUE(inner->display->editing);
  inner->display->textField->setText("7", false);
  inner->display->textChanged = true;
  inner->display->finishCellEditing();
  EXPECT_EQ(listener.reports, std::vector<std::string>{"0 set 1 1 7"});
  EXPECT_EQ(grid.badWrites, 0);

  // The frame goes: the nested view closes and its grid is given back once.
  grid.cells.erase(grid.cells.begin() + 3, grid.cells.end());
  v.objectChanged(ZenkEditor::removed);
  EXPECT_EQ(v.getInnerEditor(), nullptr);
  EXPECT_EQ(v.nested.bar(), nullptr);
  EXPECT_EQ(grid.released, 1);
  EXPECT_EQ(listener.innerNotices, (std::vector<bool>{true, false}));
  paintedImage(v);

  // Closed by its bar's close box.
  v.openEditorForObject(2, 1);
  ASSERT_NE(v.nested.bar(), nullptr);
  const juce::Rectangle<int> bar = v.nested.bar()->getBounds();
  int closeX = -1;
  for (int x = bar.getRight() - 1; x >= 0 && closeX < 0; --x)
    if (v.nested.bar()->isInCloseBox(x, bar.getHeight() / 2)) closeX = x;
  ASSERT_GE(closeX, 0);
  v.nested.bar()->mouseDown(mouseEventOn(*v.nested.bar(), float(closeX), 7.0f, float(closeX), 7.0f));
  EXPECT_EQ(v.getInnerEditor(), nullptr);
  EXPECT_EQ(grid.released, 2);

  // A view given another object closes the nested view on the old one.
  v.openEditorForObject(2, 1);
  FakeGrid other(2, 2);
  v.replaceObject(&other, nullptr);
  EXPECT_EQ(v.getInnerEditor(), nullptr);
  EXPECT_EQ(grid.released, 3);
  v.replaceObject(&grid, nullptr);

  // A view deleted with a nested view open gives its grid back too.
  v.openEditorForObject(2, 1);
  container.clearEditors();
  EXPECT_EQ(grid.released, 4);
  EXPECT_EQ(grid.badReads, 0);
}

TEST_F(MatrixFixture, WhileNestedTheDisplayShowsOnlyItsBackground) {
  grid.cells[4][1] = {3, 0.0, 0, "[matrix 2 2]"};
  MatrixEditor &v = make(400, 200);
  v.setBackgroundColor(juce::Colour(10, 200, 10));
  v.setSelection({1, 1, 1}, true);
  v.openEditorForObject(4, 1);
  const juce::Image image = paintedImage(display());
  for (auto [x, y] : {std::pair{3, 3}, {100, 50}, {390, 190}})
    EXPECT_TRUE(pixelNear(image, x, y, juce::Colour(10, 200, 10), 2)) << x << "," << y;
  v.closeInnerEditor();
}
