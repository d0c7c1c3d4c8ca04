// Shared by the matrix table view tests: a grid of cells in memory behind a cell table that checks
// its brackets and can hand out nested grids, a listener that records reports and whether the grid
// was locked meanwhile, and a fixture with a container and a view made by its factory.
#pragma once

#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "EditorContainer.h"
#include "MatrixDisplay.h"
#include "MatrixEditor.h"
#include "ZenkGuiInterfaceMatrix.h"
#include "guitest.h"

namespace juce {
// JUCE's own non-blocking dispatch of one round of its Linux event loop.
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
}  // namespace juce

// Cells: kind 0 numbers, 1 ints, 2 texts, 3 sub-matrices (a nested grid each), 4 nothing.
struct FakeGrid {
  struct Cell {
    int kind = 0;
    double number = 0.0;
    int integer = 0;
    std::string text;
  };
  std::vector<std::vector<Cell>> cells;  // rows of cells
  int columns = 0;
  std::vector<std::string> names;  // column names; missing or empty: none
  bool isFloat = true;
  bool throwOnWrite = false;
  double lowest = -HUGE_VAL;  // numbers written below it are kept as it, as a track keeps its times in order
  std::string defaultConfig;
  FakeGrid *outer = nullptr;  // the grid a nested grid was lent by
  int outerRow = -1;
  // Bracket depths and misuse: reads outside any bracket, writes outside an edit bracket.
  int readDepth = 0, editDepth = 0, badReads = 0, badWrites = 0;
  std::vector<std::string> writes;  // "float r c v", "int r c v", "string r c text"
  int lent = 0, released = 0;
  int cellReads = 0;

  FakeGrid() = default;
  FakeGrid(int rows, int cols) : columns(cols) {
    for (int r = 0; r < rows; ++r) {
      std::vector<Cell> row;
      for (int c = 0; c < cols; ++c) row.push_back({0, r * 10.0 + c, 0, {}});
      cells.push_back(row);
    }
  }
  int rows() const { return int(cells.size()); }
  bool has(int r, int c) const { return r >= 0 && r < rows() && c >= 0 && c < columns; }
  FakeGrid &root() { return outer ? outer->root() : *this; }
  void read() {
    FakeGrid &r = root();
    if (r.readDepth + r.editDepth <= 0) ++r.badReads;
  }
  bool write(const std::string &what) {
    writes.push_back(what);
    if (root().editDepth <= 0) {
      ++badWrites;
      return false;
    }
    if (throwOnWrite) throw std::runtime_error("refused");
    return true;
  }
  static FakeGrid &of(void *o) { return *static_cast<FakeGrid *>(o); }
};

namespace fakematrix {
inline void lock(void *o, void *) { ++FakeGrid::of(o).root().readDepth; }
inline void unlock(void *o, void *) { --FakeGrid::of(o).root().readDepth; }
inline void beginEdit(void *o, void *) { ++FakeGrid::of(o).root().editDepth; }
inline void endEdit(void *o, void *) { --FakeGrid::of(o).root().editDepth; }
inline const char *config() { return ""; }
inline const char *summaryConfig() { return "bgcolor 227 227 227"; }
inline int isFloat(void *o, void *) { return FakeGrid::of(o).isFloat ? 1 : 0; }
inline int rows(void *o, void *) {
  FakeGrid &g = FakeGrid::of(o);
  g.read();
  // A lent grid whose row went away has nothing left to show.
  if (g.outer && !g.outer->has(g.outerRow, 0)) return 0;
  return g.rows();
}
inline int cols(void *o, void *) {
  FakeGrid::of(o).read();
  return FakeGrid::of(o).columns;
}
inline int value(void *o, void *, int r, int c, double *number, int *integer, char **text) {
  FakeGrid &g = FakeGrid::of(o);
  g.read();
  ++g.cellReads;
  if (!g.has(r, c)) return 4;
  const FakeGrid::Cell &cell = g.cells[size_t(r)][size_t(c)];
  *number = cell.number;
  *integer = cell.integer;
  if (cell.kind == 2) *text = const_cast<char *>(cell.text.c_str());
  if (cell.kind == 3) snprintf(*text, 1024, "%s", cell.text.c_str());
  return cell.kind;
}
inline void setFloat(void *o, void *, int r, int c, double v) {
  FakeGrid &g = FakeGrid::of(o);
  if (!g.write("float " + std::to_string(r) + " " + std::to_string(c) + " " +
               juce::String(v).toStdString()) ||
      !g.has(r, c))
    return;
  g.cells[size_t(r)][size_t(c)] = {0, std::max(v, g.lowest), 0, {}};
}
inline void setInt(void *o, void *, int r, int c, int v) {
  FakeGrid &g = FakeGrid::of(o);
  if (!g.write("int " + std::to_string(r) + " " + std::to_string(c) + " " + std::to_string(v)) ||
      !g.has(r, c))
    return;
  g.cells[size_t(r)][size_t(c)] = {1, 0.0, int(std::max(double(v), g.lowest)), {}};
}
inline void setString(void *o, void *, int r, int c, const char *text) {
  FakeGrid &g = FakeGrid::of(o);
  if (!g.write("string " + std::to_string(r) + " " + std::to_string(c) + " " + text) || !g.has(r, c)) return;
  g.cells[size_t(r)][size_t(c)] = {2, 0.0, 0, text};
}
void getObject(void *o, void *, int r, int c, void **inner, _zenk_guiInterface **table, char **title);
inline void releaseObject(void *o, void *, void *inner) {
  ++FakeGrid::of(o).released;
  delete static_cast<FakeGrid *>(inner);
}
inline const char *columnName(void *o, void *, int c) {
  FakeGrid &g = FakeGrid::of(o);
  g.read();
  return c >= 0 && c < int(g.names.size()) ? g.names[size_t(c)].c_str() : nullptr;
}
}  // namespace fakematrix

inline _zenkGuiInterfaceMatrix fakeMatrixTable = {
    {"matrix", "matrix", nullptr, fakematrix::lock, fakematrix::unlock, fakematrix::config, nullptr,
     fakematrix::beginEdit, fakematrix::endEdit},
    fakematrix::isFloat,
    fakematrix::rows,
    fakematrix::cols,
    fakematrix::value,
    fakematrix::setFloat,
    fakematrix::setInt,
    fakematrix::setString,
    fakematrix::getObject,
    fakematrix::releaseObject,
    fakematrix::columnName,
};

inline _zenkGuiInterfaceSummary fakeSummaryTable = [] {
  _zenkGuiInterfaceSummary t = fakeMatrixTable;
  t.head.name = "summary";
  t.head.editorKind = "summary";
  t.head.get_default_config = fakematrix::summaryConfig;
  return t;
}();

// A sub-matrix cell lends a 2 x 2 grid that knows the row it came from.
inline void fakematrix::getObject(void *o, void *, int r, int c, void **inner, _zenk_guiInterface **table,
                                  char **title) {
  FakeGrid &g = FakeGrid::of(o);
  g.read();
  if (!g.has(r, c) || g.cells[size_t(r)][size_t(c)].kind != 3) return;
  auto *lent = new FakeGrid(2, 2);
  lent->outer = &g;
  lent->outerRow = r;
  ++g.lent;
  *inner = lent;
  *table = &fakeMatrixTable.head;
  snprintf(*title, 1024, "[matrix 2 2] at index %d", r);
}

// Records "view <n> selection" messages, "set" reports, actions and inner-editor notices as text.
struct MatrixListener : RecordingListener {
  void outputAtoms(int count, EditorAtom *atoms) override {
    RecordingListener::outputAtoms(count, atoms);
    if (grid && (grid->readDepth > 0 || grid->editDepth > 0)) ++underLock;
  }
  // Counted as the box sends them: "view" and the view's number before the atoms.
  void outputViewAtoms(int view, int count, EditorAtom *atoms) override {
    RecordingListener::outputViewAtoms(view, count, atoms);
    counts.push_back(count + 2);
    if (grid && (grid->readDepth > 0 || grid->editDepth > 0)) ++underLock;
  }
  void outputChangedValues(int view, int count, EditorAtom *atoms) override {
    reports.push_back(std::to_string(view) + " " + text(count, atoms));
    if (grid && (grid->readDepth > 0 || grid->editDepth > 0)) ++underLock;
  }
  void doAction(juce::String action) override { actions.push_back(action.toStdString()); }
  void setInnerEditorOpen(void *, bool open) override { innerNotices.push_back(open); }
  FakeGrid *grid = nullptr;
  std::vector<std::string> reports, actions;
  std::vector<bool> innerNotices;
  int underLock = 0;
};

// A view of `grid` in a container, made through the container's factory as the box makes it.
struct MatrixFixture : ::testing::Test {
  FakeGrid grid{6, 4};
  MatrixListener listener;
  EditorContainer container{&listener};
  MatrixEditor *view = nullptr;

  void SetUp() override { listener.grid = &grid; }
  MatrixEditor &make(int width = 400, int height = 200, _zenkGuiInterfaceMatrix *table = &fakeMatrixTable) {
    ZenkEditor *made = container.createEditor(&grid, nullptr, &table->head);
    view = dynamic_cast<MatrixEditor *>(made);
    EXPECT_NE(view, nullptr) << "the factory makes a matrix table view";
    container.appendEditor(made, false);
    view->setBounds(0, 0, width, height);
    container.outputChangedValuesEnabled = 1;
    return *view;
  }
  MatrixEditor::MatrixDisplay &display() { return *view->display; }
  MatrixGeometry geometry() { return display().geometry(view->readColumns(), view->readRows()); }
  // The centre of a cell on screen.
  juce::Point<int> cellCentre(int row, int column) {
    const MatrixGeometry m = geometry();
    return {m.columnX(column - view->firstVisibleColumn, m.rowHeaderWidth) + m.intColumnWidth / 2,
            m.columnHeaderHeight - m.verticalOffset + (row - view->firstVisibleRow) * m.rowHeight +
                m.rowHeight / 2};
  }
  void press(int row, int column, int mods = 0) {
    const auto at = cellCentre(row, column);
    display().mouseDown(mouseEventOn(display(), float(at.x), float(at.y), float(at.x), float(at.y), mods));
  }
  void pressAt(int x, int y) {
    display().mouseDown(mouseEventOn(display(), float(x), float(y), float(x), float(y)));
  }
  // The double-press window runs out.
  void windowEnds() {
    if (display().doubleClickTimer && display().doubleClickTimer->isTimerRunning())
      display().doubleClickTimer->timerCallback();
  }
  std::string lastMessage() const { return listener.messages.empty() ? "" : listener.messages.back(); }
  std::vector<int> rowsSelected() const {
    auto s = view->getSelection();
    return {s.begin(), s.end()};
  }
  // Types into the open field as the host's keys do, then lets its posted messages arrive.
  void type(const juce::String &text) {
    for (auto c : text) display().keyPressed(juce::KeyPress(int(c), juce::ModifierKeys(), c));
    deliverMessages();
  }
  static void deliverMessages() {
    for (int i = 0; i < 256 && juce::dispatchNextMessageOnSystemQueue(true); ++i) {
    }
  }
};
