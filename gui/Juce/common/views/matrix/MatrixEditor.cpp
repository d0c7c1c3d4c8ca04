// The matrix table view: construction, layout and scroll bars, properties, the configuration text,
// the selection set from outside and the nested view on a sub-matrix.
#include "MatrixEditor.h"

#include <cstring>

#include "EditorContainer.h"
#include "EditorPlaceholder.h"
#include "MatrixDisplay.h"
#include "ViewScrollBar.h"
#include "ZenkEditorData.h"
#include "ZenkGuiInterfaceColour.h"

namespace {

// Width of the vertical bar and height of the horizontal one, in pixels; resized takes it off the
// display when a bar shows.
constexpr int kBarThickness = 10;
// Side of the square in the lower right corner. Both bars are shortened by it while they show
// together.
constexpr int kCornerSize = 6;

// Red, green and blue as 0 to 255, then alpha as 0 to 1, so opaque red is "255 0 0 1". Nine
// significant digits are enough to read a float back unchanged.
juce::String colourText(juce::Colour c) {
  return juce::String(c.getRed()) + " " + juce::String(c.getGreen()) + " " + juce::String(c.getBlue()) + " " +
         juce::String::formatted("%.9g", double(c.getFloatAlpha()));
}

// The word for the header setting in the configuration text; a value other than the three named
// ones counts as "all".
const char *headerWord(int visible) {
  switch (visible) {
    case ZenkEditor::columns:
      return "columns";
    case ZenkEditor::rows:
      return "rows";
    case ZenkEditor::none:
      return "none";
    default:
      return "all";
  }
}

}  // namespace

// The view is made with new and returned as a plain pointer, so the caller must see to its
// deletion.
MatrixEditor *createMatrixEditor(void *object, void *data, _zenkGuiInterfaceMatrix *table,
                                 EditorContainer *container, ZenkEditorListener *listener) {
  return new MatrixEditor(object, data, table, container, listener);
}

// A summary is shown by the same class as a matrix. getConfigAsString tells the two apart by the
// editorKind of the table.
MatrixEditor *createSummaryEditor(void *object, void *data, _zenkGuiInterfaceSummary *table,
                                  EditorContainer *container, ZenkEditorListener *listener) {
  return new MatrixEditor(object, data, table, container, listener);
}

// ---- Read bracket ------------------------------------------------------------------------------

MatrixEditor::Read::Read(MatrixEditor &v) : view(v) {
  // Both calls are optional for a table. The object and table are looked up again when the bracket
  // closes, so neither may be exchanged while a Read is alive, or the wrong one would be unlocked.
  if (view.matrixTable() && view.matrixTable()->head.lock_data)
    view.matrixTable()->head.lock_data(view.object, view.data);
}

MatrixEditor::Read::~Read() {
  if (view.matrixTable() && view.matrixTable()->head.unlock_data)
    view.matrixTable()->head.unlock_data(view.object, view.data);
}

void MatrixEditor::ScrollbarsCorner::paint(juce::Graphics &g) {
  // Follows the container's background so that the gap between the bars does not stand out; white
  // without a container.
  g.fillAll(view.container ? view.container->getBackgroundColor() : juce::Colours::white);
}

// ---- Construction ------------------------------------------------------------------------------

MatrixEditor::MatrixEditor(void *object, void *data, _zenkGuiInterfaceMatrix *table,
                           EditorContainer *container, ZenkEditorListener *listener)
    : CommonView(object, data, table ? &table->head : nullptr, container, listener,
                 ViewMapping::Rounding::truncated),
      cellFont(ZenkEditorData::editorFont(12.0f, false)),
      headerFont(ZenkEditorData::editorFont(11.0f, true)),
      nested(*this, *this) {
  originalLength = 0.0f;
  originalHMin = 0.0f;
  // The colours derived from background and foreground are set up here, before anything can be
  // painted with them.
  backgroundShadesChanged();
  foregroundShadesChanged();
  // Needs headerFont, which the initialiser list has already made, and the table handed to
  // CommonView.
  rowHeaderWidth = rowHeaderWidthFor(readRows());
  setInterceptsMouseClicks(true, true);
  setWantsKeyboardFocus(true);
  setMouseClickGrabsKeyboardFocus(true);
  setFocusContainerType(juce::Component::FocusContainerType::focusContainer);
  verticalScrollBar = std::make_unique<ViewScrollBar>(this, true, true);
  addAndMakeVisible(verticalScrollBar.get());
  horizontalScrollBar = std::make_unique<ViewScrollBar>(this, false, true);
  addAndMakeVisible(horizontalScrollBar.get());
  scrollbarsCorner = std::make_unique<ScrollbarsCorner>(*this);
  addAndMakeVisible(scrollbarsCorner.get());
  // Made after the bars and the corner. JUCE puts a child added later in front, so resized has to
  // keep the display clear of the bars.
  display = std::make_unique<MatrixDisplay>(*this);
  addAndMakeVisible(display.get());
  contentDirty = true;
  // Applied last, because property setters reached from the text use the display and the bars,
  // which must exist by then.
  const char *config = table && table->head.get_default_config ? table->head.get_default_config() : nullptr;
  if (config && *config) {
    setConfigByString(juce::String::fromUTF8(config));
    defaultConfigApplied = true;
  }
}

MatrixEditor::~MatrixEditor() {
  // The borrow would otherwise keep the track alive for good.
  if (void *innerObject = nested.close())
    if (matrixTable() && matrixTable()->release_object)
      matrixTable()->release_object(object, data, innerObject);
  // The display holds a reference to this view, so it goes explicitly while the other members are
  // still there.
  display.reset();
}

// ---- Counts and measures -----------------------------------------------------------------------

int MatrixEditor::readRows() {
  // A table without the call counts as empty, and so does a negative answer. The method takes its
  // own read bracket, so callers ask for the counts before opening one.
  if (!matrixTable() || !matrixTable()->get_rows) return 0;
  Read read(*this);
  return juce::jmax(0, matrixTable()->get_rows(object, data));
}

int MatrixEditor::readColumns() {
  if (!matrixTable() || !matrixTable()->get_cols) return 0;
  Read read(*this);
  return juce::jmax(0, matrixTable()->get_cols(object, data));
}

// JUCE's message lock is held while the font is measured. On the message thread it is had at once;
// another thread waits for it.
int MatrixEditor::textWidth(const juce::Font &font, const juce::String &text) {
  const juce::MessageManagerLock lock;
  return font.getStringWidth(text);
}

// The row count is at least as long as any row index, so its width serves for all of them. A count
// that measures 26 gives 26 + 8 = 34; short ones and an empty table get 30.
int MatrixEditor::rowHeaderWidthFor(int rows) {
  if (rows <= 0) return 30;
  return juce::jmax(30, textWidth(headerFont, juce::String(rows)) + 8);
}

int MatrixEditor::reportIndex() { return container ? container->getReportIndexOfView(this) : -1; }

// ---- Layout ------------------------------------------------------------------------------------

void MatrixEditor::resized() {
  const int w = getWidth(), h = getHeight();
  // The nested view is laid out even when the size is empty; the grid's own layout stops at the
  // next line.
  nested.layout(w, h);
  if (w <= 0 || h <= 0) return;
  // The full size first, so that updateScrollbars does not measure an area left from the previous
  // layout.
  display->setBounds(0, 0, w, h);
  // While the view is hidden, its placeholder is a strip 10 pixels thick along the left or the top
  // edge, depending on the direction.
  if (!viewVisible && placeholder) {
    const bool vertical = isVertical();
    placeholder->setBounds(0, 0, vertical ? 10 : w, vertical ? h : 10);
  }
  if (scrollbarsVisible) {
    // Showing one bar narrows the display, which may call for the other: settle in a few passes.
    for (int pass = 0; pass < 3; ++pass) {
      const bool both = verticalScrollBar->isVisible() && horizontalScrollBar->isVisible();
      const int c = both ? kCornerSize : 0;
      // Bars and display are placed for the bars as they stand, then updateScrollbars decides
      // again from that area. Say the rows overflow: the vertical bar appears, the next pass is 10
      // narrower, and the columns may now need a bar too.
      if (verticalScrollBar->isVisible())
        verticalScrollBar->setBounds(w - kBarThickness, 0, kBarThickness, h - c);
      if (horizontalScrollBar->isVisible())
        horizontalScrollBar->setBounds(0, h - kBarThickness, w - c, kBarThickness);
      if (c > 0) scrollbarsCorner->setBounds(w - c, h - c, c, c);
      display->setBounds(0, 0, verticalScrollBar->isVisible() ? w - kBarThickness : w,
                         horizontalScrollBar->isVisible() ? h - kBarThickness : h);
      // No bar changed its visibility, so the placement made in this pass is right.
      if (!updateScrollbars()) break;
    }
  }
  // Needed again after the loop, since its last pass may have shown or hidden a bar after the
  // display was placed.
  display->setBounds(0, 0, verticalScrollBar->isVisible() ? w - kBarThickness : w,
                     horizontalScrollBar->isVisible() ? h - kBarThickness : h);
  repaint();
}

// Decides which bars are needed for the display's present size, gives them their ranges, and
// returns true if one appeared or went. The caller then has to lay out again, because the
// display's area changes with the bars.
bool MatrixEditor::updateScrollbars() {
  const int columns = readColumns(), rows = readRows();
  const MatrixGeometry m = display->geometry(columns, rows);
  const bool horizontalBefore = horizontalScrollBar->isVisible();
  const bool verticalBefore = verticalScrollBar->isVisible();
  // A bar shows when the cells do not fit the area beside the headers, so that the last row and
  // column can always be reached. The bars hide themselves when their range covers everything, so
  // a hidden bar is given such a range.
  auto place = [](ViewScrollBar &bar, bool on, double total, int area, int step) {
    if (on) {
      bar.setRangeLimits(0.0, total);
      bar.setCurrentRange(0.0, area);
      // At least 1, since the third of a very small cell would be 0 and the bar would not step. A
      // width of 60 gives a step of 20.
      bar.setSingleStepSize(juce::jmax(1, step));
    } else {
      bar.setRangeLimits(0.0, 1.0);
      bar.setCurrentRange(0.0, 1.0);
    }
    bar.setVisible(on);
  };
  // Reckoned in double, so that a large count times the cell size cannot overflow an int.
  const double across = double(columns) * m.intColumnWidth;
  const int areaWidth = display->getWidth() - m.rowHeaderWidth;
  // With a display 400 wide and a row header of 30, 370 is left: 6 columns of 60 take 360 and fit,
  // 7 take 420 and need the bar.
  const bool horizontal = scrollbarsVisible && areaWidth > 0 && areaWidth < across;
  place(*horizontalScrollBar, horizontal, across, areaWidth, m.intColumnWidth / 3);
  if (!horizontal) {
    // Nothing is scrolled out of view without a bar to bring it back.
    display->scrollX = 0;
    firstVisibleColumn = 0;
  }
  const double down = double(rows) * m.rowHeight;
  const int areaHeight = display->getHeight() - m.columnHeaderHeight;
  const bool vertical = scrollbarsVisible && areaHeight > 0 && areaHeight < down;
  place(*verticalScrollBar, vertical, down, areaHeight, m.rowHeight / 3);
  // As for the columns: without a bar the first row must be the one on top.
  if (!vertical) {
    display->scrollY = 0;
    firstVisibleRow = 0;
  }
  scrollbarsCorner->setVisible(horizontal && vertical);
  // objectChanged compares with these to tell a change of content from a change of size.
  knownColumns = columns;
  knownRows = rows;
  // True only when the visibility changed; a new range alone needs no new layout.
  return horizontal != horizontalBefore || vertical != verticalBefore;
}

// ---- Data changes ------------------------------------------------------------------------------

bool MatrixEditor::innerLostItsFrame() {
  // Asks the nested view's own table whether its object still has anything in it, and closes the
  // nested view if not. Returns true only when it closed it.
  auto *head = inner() ? static_cast<_zenk_guiInterface *>(inner()->getInterface()) : nullptr;
  if (!head || !head->name) return false;
  // A nested table view tells its rows, a nested pixels view (the toolbar's switch) its frames.
  int (*count)(void *, void *) = nullptr;
  const juce::String kind(head->name);
  if (kind.contains("matrix"))
    count = reinterpret_cast<_zenkGuiInterfaceMatrix *>(head)->get_rows;
  else if (kind == "pixels")
    count = reinterpret_cast<_zenk_guiInterfacePixels *>(head)->get_size;
  // For other kinds of nested view there is nothing to ask, so they are taken as still valid.
  if (!count) return false;
  void *innerObject = inner()->object;
  int rows = 0;
  {
    // The bracket finds the borrowed frame again.
    if (head->lock_data) head->lock_data(innerObject, data);
    rows = count(innerObject, data);
    if (head->unlock_data) head->unlock_data(innerObject, data);
  }
  if (rows > 0) return false;
  closeInnerEditor();
  return true;
}

void MatrixEditor::objectChanged(change_type kind) {
  // Set even while a nested view is open, so that the grid is drawn anew once that view closes.
  contentDirty = true;
  if (inner()) {
    // closeInnerEditor has already laid out and refreshed the table, and the nested view is gone,
    // so nothing is left to pass on.
    if (innerLostItsFrame()) return;
    inner()->objectChanged(kind);
    return;
  }
  const int columns = readColumns(), rows = readRows();
  // Same size, new content: the bars, header width and selection stay as they are, and repainting
  // is enough.
  if (columns == knownColumns && rows == knownRows) {
    display->repaint();
    return;
  }
  // The width of the largest row number changes with the count, and updateScrollbars below
  // measures with it.
  rowHeaderWidth = rowHeaderWidthFor(rows);
  selection.limitTo(rows);
  // Unlike moveColumn, which falls back to the last column, a column that no longer exists is
  // deselected here.
  if (selectedColumn >= columns) selectedColumn = -1;
  // A cell being edited that is gone takes no text.
  if (display->editRow >= rows || display->editColumn >= columns) display->editRow = display->editColumn = -1;
  if (updateScrollbars()) resized();
  display->repaint();
}

void MatrixEditor::replaceObject(void *newObject, void *table) {
  // A nested view borrows from the object it was opened on: it goes with it.
  if (inner() && newObject != object) closeInnerEditor();
  // Set only after the nested view is closed, because closeInnerEditor releases the borrow through
  // the old object. A null table keeps the current one.
  object = newObject;
  if (table) dataInterface = static_cast<_zenk_guiInterface *>(table);
  objectChanged(other);
}

void MatrixEditor::objectRefresh(bool contentChanged, bool appearanceChanged) {
  // Noted before the nested view takes over, so the grid's picture is not out of date when it is
  // shown again.
  if (contentChanged) contentDirty = true;
  if (inner()) {
    inner()->objectRefresh(contentChanged, appearanceChanged);
    return;
  }
  if (appearanceChanged) createAndDrawRangeRulerBackground();
  if (container) container->repaint();
  display->repaint();
}

void MatrixEditor::initOriginalLength() {
  if (inner()) inner()->initOriginalLength();
}

// The table has no length of its own, so it answers 0 unless a nested view is open.
float MatrixEditor::getOriginalLength() { return inner() ? inner()->getOriginalLength() : 0.0f; }
float MatrixEditor::getOriginalHMin() { return inner() ? inner()->getOriginalHMin() : 0.0f; }

void MatrixEditor::layoutChanged(bool superposed) {
  if (inner())
    inner()->layoutChanged(superposed);
  else
    CommonView::layoutChanged(superposed);
}

void MatrixEditor::setTool(juce::MouseListener *tool) {
  if (inner()) inner()->setTool(tool);
}

// ---- Colours and properties --------------------------------------------------------------------

void MatrixEditor::backgroundShadesChanged() {
  CommonView::backgroundShadesChanged();
  // Depends on both colours, so it is worked out again when either of them changes.
  selectionColour = juce::Colour::contrasting(backgroundColour, foregroundColour);
}

void MatrixEditor::foregroundShadesChanged() {
  selectionColour = juce::Colour::contrasting(backgroundColour, foregroundColour);
  // The same colour at 40 percent opacity.
  foregroundFaint = foregroundColour.withAlpha(0.4f);
}

void MatrixEditor::setBackgroundColor(juce::Colour colour) {
  // The summary's grey is only where it starts: "bgcolor" and "fgcolor" apply to every kind.
  CommonView::setBackgroundColor(colour);
  // The nested view takes the colour too, and the table keeps its own copy, so both agree when the
  // nested view closes.
  if (inner()) inner()->setBackgroundColor(colour);
  contentDirty = true;
  repaint();
  display->repaint();
}

void MatrixEditor::setForegroundColor(juce::Colour colour) {
  CommonView::setForegroundColor(colour);
  if (inner()) inner()->setForegroundColor(colour);
  contentDirty = true;
  repaint();
  display->repaint();
}

// The visible view answers: the nested one while it is open, otherwise the table.
juce::Colour MatrixEditor::getBackgroundColor() {
  return inner() ? inner()->getBackgroundColor() : backgroundColour;
}

juce::Colour MatrixEditor::getForegroundColor() {
  return inner() ? inner()->getForegroundColor() : foregroundColour;
}

void MatrixEditor::setForemost(bool foremost) {
  // Called again with the same state it does nothing, which saves a repaint. The cell picture is
  // not marked dirty, since the cells themselves do not change.
  if (foremost == foremostFlag) return;
  foremostFlag = foremost;
  display->repaint();
}

void MatrixEditor::setFontSize(int size) {
  // An open nested view takes the size alone; the table's own font stays as it was, unlike the
  // colours, which go to both.
  if (inner()) {
    inner()->setFontSize(size);
    return;
  }
  if (size == fontSize) return;
  // Keeps the size as asked, while the fonts are held to 1 to 500. A size of 0 is thus drawn at
  // height 1 but still written as 0 in the configuration text.
  fontSize = size;
  // A font keeps a height it can draw with.
  const float height = float(juce::jlimit(1, 500, size));
  cellFont.setHeight(height);
  headerFont.setHeight(height);
  // Before resized, since the new header width changes the area left for the columns and so the
  // need for a bar.
  rowHeaderWidth = rowHeaderWidthFor(readRows());
  resized();
  objectRefresh(true, true);
}

void MatrixEditor::setHeaderVisible(header_visible visible) {
  if (visible == headerVisible) return;
  headerVisible = visible;
  // The cells come from a cached picture, so a repaint alone would show the old look. The other
  // property setters below mark it dirty for the same reason.
  contentDirty = true;
  display->repaint();
}

void MatrixEditor::setHeaderBackgroundColor(juce::Colour colour) {
  headerBackgroundColour = colour;
  contentDirty = true;
  display->repaint();
}

void MatrixEditor::setHeaderForegroundColor(juce::Colour colour) {
  headerForegroundColour = colour;
  contentDirty = true;
  display->repaint();
}

void MatrixEditor::setHeaderBorderColor(juce::Colour colour) {
  headerBorderColour = colour;
  contentDirty = true;
  display->repaint();
}

void MatrixEditor::setGridVisible(bool visible) {
  if (visible == gridVisible) return;
  gridVisible = visible;
  contentDirty = true;
  display->repaint();
}

void MatrixEditor::setGridColor(juce::Colour colour) {
  gridColour = colour;
  contentDirty = true;
  display->repaint();
}

void MatrixEditor::setScrollbarsVisible(bool visible) {
  if (visible == scrollbarsVisible) return;
  scrollbarsVisible = visible;
  // Only a first setting: updateScrollbars hides a bar again if the cells fit. When bars are
  // switched off it hides both and scrolls back to the start, which resized alone would not do, as
  // it skips its loop then.
  verticalScrollBar->setVisible(visible);
  horizontalScrollBar->setVisible(visible);
  updateScrollbars();
  resized();
  contentDirty = true;
  display->repaint();
}

juce::String MatrixEditor::getConfigAsString(bool withInterface) {
  // The kind, not "matrix" for all: a summary must reopen as a summary.
  const bool summary =
      dataInterface && dataInterface->editorKind && std::strcmp(dataInterface->editorKind, "summary") == 0;
  juce::String text = withInterface ? (summary ? "interface summary, " : "interface matrix, ") : "";
  // These are the table's own settings, even while a nested view is open. Each entry is a name and
  // its value, parted by commas.
  text << "bgcolor " << colourText(backgroundColour) << ", fgcolor " << colourText(foregroundColour);
  text << ", grid visible " << (gridVisible ? 1 : 0) << ", grid color " << colourText(gridColour)
       << ", header visible " << headerWord(headerVisible) << ", header fgcolor "
       << colourText(headerForegroundColour) << ", header bgcolor " << colourText(headerBackgroundColour)
       << ", header bordercolor " << colourText(headerBorderColour) << ", scrollbars visible "
       << (scrollbarsVisible ? 1 : 0) << ", visible " << (viewVisible ? 1 : 0) << ", fontsize " << fontSize;
  return text;
}

// ---- Selection from outside --------------------------------------------------------------------

void MatrixEditor::setSelection(juce::Array<int> list, bool asRanges) {
  // The list holds the rows and, as its last element, the column. A list of one element sets the
  // column and clears the rows.
  const int rows = readRows(), columns = readColumns();
  // An empty list selects nothing, not column 0.
  const int last = list.isEmpty() ? -1 : list.getLast();
  // A column outside the table leaves the selected one as it was, although the rows are still
  // replaced.
  if (last >= 0 && last < columns) selectedColumn = last;
  selection.clear();
  if (list.size() >= 2) {
    // All but the column. As ranges, the list 4, 6 leaves the single row 4 here, so 6 is added to
    // complete the pair and also serves as the column.
    juce::Array<int> before(list.begin(), list.size() - 1);
    // Pairs of an odd count: the last pair ends at the column element itself.
    if (asRanges && before.size() % 2 == 1) before.add(last);
    selection.setFrom(before, asRanges, rows);
    // Brings the first selected row to the top. The bar counts in pixels: row 20 at a height of 16
    // starts at 320. Without a bar all rows are in view already.
    if (!selection.isEmpty() && verticalScrollBar->isVisible()) {
      firstVisibleRow = selection.first();
      verticalScrollBar->setCurrentRangeStart(double(display->geometry(columns, rows).rowHeight) *
                                              firstVisibleRow);
    }
  }
  repaint();
  display->repaint();
}

// ---- Nested view -------------------------------------------------------------------------------

juce::Component *MatrixEditor::getInnerEditor() { return inner() ? inner()->getComponent() : nullptr; }

// Borrows the object in a cell from the table and opens a nested view on it. The borrow must be
// given back once: here if the view cannot be made, otherwise in closeInnerEditor or the
// destructor.
void MatrixEditor::openEditorForObject(int row, int column) {
  if (!matrixTable() || !matrixTable()->get_object || !container) return;
  void *innerObject = nullptr;
  _zenk_guiInterface *innerTable = nullptr;
  char title[1024] = "";
  char *titleText = title;
  {
    Read read(*this);
    matrixTable()->get_object(object, data, row, column, &innerObject, &innerTable, &titleText);
  }
  title[sizeof title - 1] = 0;
  // Every failing exit below goes through this. It opens its own read bracket, so it must not be
  // called inside another one.
  auto giveBack = [&] {
    if (!innerObject || !matrixTable()->release_object) return;
    Read read(*this);
    matrixTable()->release_object(object, data, innerObject);
  };
  // The table may hand out an object without an interface for it; that object is still borrowed
  // and has to go back.
  if (!innerObject || !innerTable) {
    giveBack();
    return;
  }
  // One nested view at a time: the earlier one is closed and its object released before the new
  // one is made.
  if (inner()) closeInnerEditor();
  // Told to the container before the view is created, and taken back below if creation fails.
  container->setInnerEditorOpen(innerObject, true);
  ZenkEditor *made = container->createEditor(innerObject, data, innerTable);
  if (!made || !made->getComponent()) {
    // A view without a component cannot be shown, so it is deleted before its object is given
    // back. Deleting null does nothing.
    delete made;
    container->setInnerEditorOpen(innerObject, false);
    giveBack();
    return;
  }
  // From here on nested.close() returns the borrowed object, which is how the closing code knows
  // what to release.
  nested.open(made, juce::String::fromUTF8(title));
  container->updateContainer(true, false);
  resized();
  objectRefresh(true, true);
}

// Closes the nested view, gives its object back and shows the table again. Without a nested view
// it only refreshes the layout and the picture.
void MatrixEditor::closeInnerEditor() {
  // The nested view goes before its object is given back, so nothing reads a released borrow.
  if (void *innerObject = nested.close()) {
    if (matrixTable() && matrixTable()->release_object) {
      // The release is bracketed like the borrow, and the bracket ends before the container is
      // told.
      Read read(*this);
      matrixTable()->release_object(object, data, innerObject);
    }
    if (container) container->setInnerEditorOpen(innerObject, false);
  }
  if (container) container->updateContainer(true, false);
  resized();
  objectRefresh(true, true);
}

// Exchanges the nested view for another one on the same borrow, so nothing is released here. If
// nested.replace refuses, the layout stays untouched.
void MatrixEditor::replaceInnerEditor(juce::Component *oldEditor, juce::Component *newEditor) {
  if (!nested.replace(oldEditor, newEditor)) return;
  if (container) container->updateContainer(true, true);
  resized();
}
