// The multi-column break-point view: lanes, colour modes, shown columns, the inner editor, the
// configuration text, and its painting from cached images with one column pass per shown lane.
#include "MultibpfEditor.h"

#include <cmath>
#include <vector>

#include "BpfConfigText.h"
#include "BpfRenderer.h"
#include "EditorContainer.h"
#include "EditorPlaceholder.h"
#include "RotatedText.h"
#include "ViewMapping.h"
#include "ZenkEditorListener.h"

// Shows several break-point curves in one view, either one lane per shown column or all laid over
// each other, and lets one column open in an inner editor. shownColumns turns the requested
// columns into those the data has now, and hit testing, lane bounds, colours, painting and the
// value ruler derive their lanes from it, so they agree. Setters and data notifications mark the
// cached images as stale, and paint composes them with live overlays for a selection being moved.
// While an inner editor is open, data changes, refreshes and layout changes go to it and this view
// stops drawing its own curves. Data reads while painting, fitting bounds or fetching a column
// happen under a ReadLock.
MultibpfEditor::MultibpfEditor(void *object_, void *data_, _zenk_guiInterfaceMultibpf *table,
                               EditorContainer *container_, ZenkEditorListener *listener_)
    : BpfViewBase(object_, data_, container_, listener_), guiInterface(table), innerSlot(*this, *this) {
  visibleIndexes.ensureStorageAllocated(8);
  highlightColor = highlightOf(backgroundColor);
  nameFont = font;
  for (int k = 0, n = columnCount(); k < n; ++k) visibleIndexes.add(k);
  initOriginalLength();
  fitBounds();
  title = table && table->head.name ? juce::String(table->head.name) : juce::String("multibpf");
  viewName = title;
}

MultibpfEditor::~MultibpfEditor() {
  // Quietly: the container may be going away with this view.
  innerSlot.close();
}

// The table is cast without a check, so it must really be a multibpf table. The returned editor is
// allocated with new and belongs to the caller.
ZenkEditor *createMultibpfEditor(void *object, void *data, _zenk_guiInterface *table,
                                 EditorContainer *container, ZenkEditorListener *listener) {
  return new MultibpfEditor(object, data, reinterpret_cast<_zenk_guiInterfaceMultibpf *>(table), container,
                            listener);
}

// ---- Columns and lanes --------------------------------------------------------------------------

int MultibpfEditor::columnCount() {
  return guiInterface && guiInterface->get_bpf_num ? juce::jmax(0, guiInterface->get_bpf_num(object, data))
                                                   : 0;
}

// The columns asked for that the data has now: asked ones it lacks show once it has them.
juce::Array<int> MultibpfEditor::shownColumns() {
  const int n = columnCount();
  juce::Array<int> shown;
  if (allVisible) {
    for (int k = 0; k < n; ++k) shown.add(k);
  } else {
    for (int c : visibleIndexes)
      if (c >= 0 && c < n) shown.add(c);
  }
  return shown;
}

int MultibpfEditor::shownCount() { return shownColumns().size(); }

// A juce::Array answers an index outside its range with a default value, here 0, which looks like
// a real column. Callers therefore keep k between 0 and shownCount() - 1.
int MultibpfEditor::shownColumn(int k) { return shownColumns()[k]; }

// Gives -1 for a column that is not shown, so check that before using the result as a lane.
int MultibpfEditor::laneOf(int column) { return shownColumns().indexOf(column); }

void MultibpfEditor::getBpfBounds(int column, int *start, int *size) {
  const bool vertical = container && container->isVertical();
  const int extent = vertical ? getWidth() : getHeight();
  // Superposed curves share the whole extent, so the full range stands unless lanes are in use.
  juce::Range<int> lane(0, extent);
  // The lane as painted, so that a press acts on the curve drawn under it.
  if (layout == 0) lane = BpfMapping::paintedLane(laneOf(column), shownCount(), extent, vertical);
  if (start) *start = lane.getStart();
  if (size) *size = lane.getLength();
}

juce::Colour MultibpfEditor::columnColour(int column) {
  if (colorModeIndex != 0) return foregroundColor;
  const int m = juce::jmax(1, shownCount());
  // The hue depends on the column number but is divided by the number of shown columns, so hiding
  // a column can recolour the others. With four shown, columns 0 to 3 start at hues 1.0, 0.75, 0.5
  // and 0.25. Removing the floor brings each into the range from 0 to below 1: 1.0 becomes 0, and
  // column 3 with two shown goes from -0.5 to 0.5.
  float hue = 1.0f - float(column) * float(1.0 / double(m));
  hue -= std::floor(hue);
  return juce::Colour(hue, 1.0f, 1.0f, 0.9f);
}

// ---- Editing ------------------------------------------------------------------------------------

int MultibpfEditor::editedColumn() {
  return viewForemost >= 0 && viewForemost < columnCount() ? viewForemost : -1;
}

BpfLane MultibpfEditor::laneFor(int column) {
  int start = 0, size = 0;
  getBpfBounds(column, &start, &size);
  return BpfLane::of(guiInterface, object, data, column, mapping().inLane(start, size));
}

// Gives -1 when superposed, because position alone cannot tell curves apart that share the same
// area. Otherwise the position is turned into a lane first and then into a column, since the two
// numbers differ once columns are hidden or reordered.
int MultibpfEditor::columnUnder(int x, int y) {
  const int n = shownCount();
  if (layout != 0 || n < 1) return -1;
  const bool vertical = container && container->isVertical();
  const int index = ViewMapping::laneAt(vertical ? x : y, n, vertical ? getWidth() : getHeight(), vertical);
  if (index < 0) return -1;
  const int column = shownColumn(index);
  return column >= 0 && column < columnCount() ? column : -1;
}

// Superposed, a point under the mouse may belong to any shown curve, so the argument is ignored
// and all of them are returned in lane order. In lanes only the given column is returned, or
// nothing if it is out of range.
std::vector<int> MultibpfEditor::searchedColumns(int column) {
  std::vector<int> columns;
  const int m = columnCount();
  if (layout != 0) {
    for (int k = 0, n = shownCount(); k < n; ++k)
      if (shownColumn(k) >= 0 && shownColumn(k) < m) columns.push_back(shownColumn(k));
  } else if (column >= 0 && column < m) {
    columns.push_back(column);
  }
  return columns;
}

// Covers hidden columns too, unlike the search above, so the result does not depend on what is
// shown.
std::vector<int> MultibpfEditor::clipboardColumns() {
  std::vector<int> columns;
  for (int c = 0, m = columnCount(); c < m; ++c) columns.push_back(c);
  return columns;
}

void MultibpfEditor::stepColumn(int step) {
  const int m = columnCount();
  if (m < 1) return;
  // With everything visible, stepping follows the column numbers and stops at either end without
  // wrapping.
  if (allVisible) {
    viewForemost = juce::jlimit(0, m - 1, viewForemost + step);
    return;
  }
  const juce::Array<int> shown = shownColumns();
  if (shown.isEmpty()) {
    viewForemost = 0;
    return;
  }
  // Steps through the shown order, not the column numbers: with 4, 1, 2 shown and 1 foremost, a
  // step of +1 gives 2 and a step of -1 gives 4. A foremost column that is not shown counts as
  // being at the first position, so +1 then lands on the second shown column.
  const int p = juce::jmax(0, shown.indexOf(viewForemost));
  viewForemost = shown[juce::jlimit(0, shown.size() - 1, p + step)];
}

// ---- Data ---------------------------------------------------------------------------------------

void MultibpfEditor::initOriginalLength() { originalLengthOf(guiInterface, 0); }

// The range spans every column, hidden ones included, so changing which columns are shown does not
// alter the value scale.
void MultibpfEditor::fitBounds() {
  FiniteRange range;
  {
    ReadLock lock(guiInterface, object, data);
    std::vector<std::pair<double, double>> store;
    for (int j = 0, m = columnCount(); j < m; ++j)
      range.add(bpfPointsOf(guiInterface, object, data, j, store));
  }
  setBoundsTo(range);
}

// Object and table are swapped together before anything calls through them, because the table's
// callbacks are given the object. The untyped table pointer must point to a multibpf table.
void MultibpfEditor::replaceObject(void *newObject, void *table) {
  object = newObject;
  guiInterface = static_cast<_zenk_guiInterfaceMultibpf *>(table);
  initOriginalLength();
  objectChanged(other);
}

void MultibpfEditor::objectChanged(change_type kind) {
  needsRedraw = true;
  // The inner editor takes over the notification; this view's own selection, bounds and column
  // list stay as they are until a change arrives with no inner editor open.
  if (inner()) {
    inner()->objectChanged(kind);
    return;
  }
  selection.limitTo(lockedSize());
  if (autoBounds != 0) fitBounds();
  // Every column stays every column, as many as there are now.
  if (allVisible) {
    visibleIndexes.clearQuick();
    for (int k = 0, n = columnCount(); k < n; ++k) visibleIndexes.add(k);
  }
}

int MultibpfEditor::lockedSize() { return lockedSizeOf(guiInterface); }

void MultibpfEditor::objectRefresh(bool redrawData, bool redrawInfo) {
  if (redrawData) needsRedraw = true;
  if (inner()) {
    inner()->objectRefresh(redrawData, redrawInfo);
    return;
  }
  refreshRuler(redrawInfo);
}

// ---- Settings -----------------------------------------------------------------------------------

void MultibpfEditor::setBackgroundColor(juce::Colour colour) {
  backgroundColor = colour;
  contrastingColor = juce::Colour::contrasting(backgroundColor, foregroundColor);
  highlightColor = highlightOf(colour);
  backgroundColorChanged(colour);
  if (inner()) inner()->setBackgroundColor(colour);
  if (placeholder) placeholder->updateColors();
}

void MultibpfEditor::setForegroundColor(juce::Colour colour) {
  foregroundColor = colour;
  contrastingColor = juce::Colour::contrasting(backgroundColor, foregroundColor);
  if (inner()) inner()->setForegroundColor(colour);
  if (placeholder) placeholder->updateColors();
}

// Each mode has two accepted spellings, and an unknown name leaves the current mode alone.
// getColorMode returns one of the accepted spellings, so its result can be passed back in.
void MultibpfEditor::setColorMode(juce::String mode) {
  if (mode == "all_colors" || mode == "rainbow")
    colorModeIndex = 0;
  else if (mode == "fore_color" || mode == "fgcolor")
    colorModeIndex = 1;
}

juce::String MultibpfEditor::getColorMode() { return colorModeIndex != 0 ? "fgcolor" : "rainbow"; }

void MultibpfEditor::setViewLayout(juce::String name) {
  if (name == "juxtaposed")
    layout = 0;
  else if (name == "superposed")
    layout = 1;
  // The ruler holds one scale per lane or a single scale for the full extent, so its image depends
  // on the layout.
  rebuildRulerImage();
}

juce::String MultibpfEditor::getViewLayout() { return layout != 0 ? "superposed" : "juxtaposed"; }

// Kept as asked while the data has fewer columns: it is checked where it is used, so it holds
// once the column comes.
void MultibpfEditor::setViewForemost(int column) {
  if (column >= 0) viewForemost = column;
}

void MultibpfEditor::setVisibleIndexes(bool all, juce::Array<int> columns) {
  const int n = columnCount();
  allVisible = all;
  if (all) {
    visibleIndexes.clearQuick();
    for (int k = 0; k < n; ++k) visibleIndexes.add(k);
    return;
  }
  // The columns asked for are kept, each once, also those the data does not have yet.
  juce::Array<int> kept;
  for (int c : columns)
    if (c >= 0 && !kept.contains(c)) kept.add(c);
  // If no valid index remains, the earlier list stays and becomes the selection. For example, 2,
  // 2, -1, 7 is kept as 2, 7; with three columns only 2 is shown, and 7 joins it once the data has
  // eight.
  if (!kept.isEmpty()) visibleIndexes = kept;
}

void MultibpfEditor::setFontSize(int size) {
  if (size == fontSize) return;
  fontSize = size;
  // The size is stored as given, while the font height is held to at least 1.
  nameFont.setHeight(float(juce::jmax(1, size)));
  objectRefresh(true, true);
}

juce::String MultibpfEditor::getConfigAsString(bool withInterface) {
  juce::String columns;
  // Writes the requested columns, not just those present, so a column that has yet to arrive is
  // not lost from the saved text.
  for (int k = 0; k < visibleIndexes.size(); ++k) columns << (k ? " " : "") << visibleIndexes[k];
  juce::String text = withInterface ? "interface multibpf, " : "";
  text << "bgcolor " << BpfConfigText::colour(backgroundColor) << ",fgcolor "
       << BpfConfigText::colour(foregroundColor) << ", shape " << getShape() << ", bounds "
       << BpfConfigText::real(viewMin) << " " << BpfConfigText::real(viewMax) << ", thickness "
       << lineThickness << ", visible " << (viewVisible ? 1 : 0) << ", layout " << getViewLayout()
       << ", opacity " << BpfConfigText::real(viewOpacity) << ", foremost " << viewForemost << ", colormode "
       << getColorMode() << ", showcolnames " << (drawNames ? 1 : 0) << ", visibleindices " << columns
       << ", autobounds " << autoBounds << ", fontsize " << fontSize;
  return text;
}

// While an inner editor is open it answers for the length and the horizontal start, since its
// curve is the one on display.
float MultibpfEditor::getOriginalLength() { return inner() ? inner()->getOriginalLength() : originalLength; }

float MultibpfEditor::getOriginalHMin() { return inner() ? inner()->getOriginalHMin() : originalHMin; }

// ---- Inner editor -------------------------------------------------------------------------------

juce::Component *MultibpfEditor::getInnerEditor() { return inner() ? inner()->getComponent() : nullptr; }

// Opens the column under the click in the inner editor. It needs separate lanes, so it does
// nothing when superposed, with the command key held or with no column shown.
void MultibpfEditor::doubleClick(int x, int y, bool command, bool) {
  if (command || layout != 0) return;
  const int v = shownCount();
  if (v < 1) return;
  const bool vertical = container && container->isVertical();
  const float lane = vertical ? float(getWidth()) / float(v) : float(getHeight()) / float(v);
  if (!(lane > 0.0f)) return;
  // Vertical lanes count from the right edge. With a width of 400 and four lanes of 100, x = 350
  // gives 4 - 3.5 = 0.5, hence lane 0, and x = 0 gives 4, which the limit below turns into 3.
  int k = vertical ? int(float(v) - float(x) / lane) : int(float(y) / lane);
  // The left edge of a vertical view lies on the last lane, not one past it.
  k = juce::jlimit(0, v - 1, k);
  const int column = shownColumn(k);
  openEditorForBpf(column);
  objectRefresh(true, true);
}

// Replaces any inner editor with one for the given column. A column for which the data gives no
// object or table leaves the current inner editor open, because the old one is closed only after
// that test.
void MultibpfEditor::openEditorForBpf(int column) {
  if (!guiInterface || !guiInterface->get_bpf || !container) return;
  void *bpfObject = nullptr;
  _zenk_guiInterface *bpfTable = nullptr;
  char nameBuffer[1024] = {0};
  char *name = nameBuffer;
  {
    ReadLock lock(guiInterface, object, data);
    guiInterface->get_bpf(object, data, column, &bpfObject, &bpfTable, &name);
  }
  if (!bpfObject || !bpfTable) return;
  if (inner()) closeInnerEditor();
  // The object is marked as open before its editor is created, so a failed creation has to take
  // the mark back.
  container->setInnerEditorOpen(bpfObject, true);
  ZenkEditor *made = container->createEditor(bpfObject, data, bpfTable);
  if (!made || !made->getComponent()) {
    delete made;
    container->setInnerEditorOpen(bpfObject, false);
    return;
  }
  // Guarantees a terminator even if the callback filled the whole buffer, so that building the
  // string stops inside it.
  nameBuffer[sizeof nameBuffer - 1] = 0;
  innerSlot.open(made, juce::String(nameBuffer));
  made->setDataOnset(column);
  // The inner editor covers this view, so it gets the background at full opacity, along with the
  // same value range and shape.
  made->setBackgroundColor(backgroundColor.withAlpha(1.0f));
  made->setViewBounds(viewMin, viewMax);
  made->setShape(getShape());
  container->updateContainer(true, false);
  // The slot lays out its editor in resized, and a new editor needs this call even though the
  // view's own size has not changed.
  resized();
}

// Closing the slot yields the object that was being edited, which the container needs in order to
// clear its open mark. The final refresh is needed because this view drew no curves in the
// meantime.
void MultibpfEditor::closeInnerEditor() {
  if (void *bpfObject = innerSlot.close())
    if (container) container->setInnerEditorOpen(bpfObject, false);
  if (container) container->updateContainer(true, false);
  resized();
  objectRefresh(true, true);
}

void MultibpfEditor::replaceInnerEditor(juce::Component *oldEditor, juce::Component *newEditor) {
  // The caller keeps the old editor.
  if (!innerSlot.replace(oldEditor, newEditor)) return;
  if (container) container->updateContainer(true, true);
  resized();
}

// ---- Visibility and size ------------------------------------------------------------------------

void MultibpfEditor::layoutChanged(bool superposed) {
  if (inner()) {
    inner()->layoutChanged(superposed);
    return;
  }
  if (!viewVisible && placeholder) placeholder->setVisible(!superposed);
}

void MultibpfEditor::resized() {
  const int w = getWidth(), h = getHeight();
  // Returns only when both sides are empty; a view with one empty side still goes through the
  // steps below.
  if (w <= 0 && h <= 0) return;
  innerSlot.layout(w, h);
  // Cached images are tied to the view's size, so a mismatch makes the background, the curves and
  // the ruler be drawn again.
  if (bpfImage && (bpfImage->getWidth() != w || bpfImage->getHeight() != h)) {
    backgroundChanged = true;
    needsRedraw = true;
    rebuildRulerImage();
  }
  keepRulerToSize();
  if (!viewVisible && placeholder) placeholder->setBounds(placeholderBounds());
}

// ---- Painting -----------------------------------------------------------------------------------

juce::Colour MultibpfEditor::stripColour() const {
  return (backgroundColor.getBrightness() > 0.6f ? backgroundColor.darker(0.1f)
                                                 : backgroundColor.brighter(0.1f))
      .withAlpha(0.3f);
}

// Draws one column from back to front: lane tint, zero line, curve, then name. The column chooses
// data and colour, while the lane number only chooses the striping, so stripes alternate whichever
// columns are shown.
void MultibpfEditor::drawColumn(juce::Graphics &g, int column, int lane, int laneStart, int laneSize) {
  const int w = getWidth(), h = getHeight();
  const bool vertical = container && container->isVertical();
  juce::Colour colour = columnColour(column);
  // This replaces the alpha from columnColour and does not multiply it, so only the foremost
  // column keeps its own 0.9 in rainbow mode.
  if (column != viewForemost) colour = colour.withAlpha(viewOpacity);

  juce::Colour laneBackground = backgroundColor;
  if (layout == 0 && (lane % 2) == 1) {
    laneBackground = stripColour();
    g.setColour(laneBackground);
    if (vertical)
      g.fillRect(laneStart, 0, laneSize, h);
    else
      g.fillRect(0, laneStart, w, laneSize);
  }
  const auto map = mapping().inLane(laneStart, laneSize);
  g.setColour(highlightOf(laneBackground));
  if (vertical)
    vline(g, map.zero(), 0, h);
  else
    hline(g, 0, w, map.zero());

  g.setColour(colour);
  std::vector<std::pair<double, double>> store;
  const auto points = bpfPointsOf(guiInterface, object, data, column, store);
  // Columns can differ in length, so a copy of the selection is cut to this column's points and
  // the shared selection stays intact.
  IndexSelection shown = selection;
  shown.limitTo(points.size());
  BpfRenderer::Style style;
  style.pointSize = pointSize;
  style.thickness = lineThickness;
  style.curve = colour;
  style.contrasting = contrastingColor;
  style.font = font;
  style.multi = true;
  BpfRenderer renderer(g, map, points, shown.indexes(), style);
  drawShape(renderer);

  // The table can be used without a null test because painting reaches this only for a column
  // below columnCount(), which is 0 without a table. Superposed names would all land in the same
  // corner, so they are left out.
  if (!drawNames || layout != 0 || !guiInterface->get_bpf_name) return;
  const char *name = guiInterface->get_bpf_name(object, data, column);
  if (!name) return;
  juce::Font f = nameFont;
  if (f.getHeight() > float(laneSize)) f.setHeight(float(juce::jmax(1, laneSize)));
  // For these two shapes the name takes a colour that stands out from both the curve and the lane,
  // so it stays readable over the drawing.
  g.setColour(shape == stepsShape || shape == peaksShape ? juce::Colour::contrasting(colour, laneBackground)
                                                         : colour);
  g.setFont(f);
  if (vertical) {
    RotatedText::fill(g, f, name, 1.5707964f, float(laneStart + 2), 2.0f);
  } else {
    // The text box sits on the lower edge of the lane: a lane starting at 100 with size 50 and a
    // font height of 14 puts its top at 136.
    const int fh = int(f.getHeight());
    g.drawText(name, juce::Rectangle<int>(2, laneStart + laneSize - fh, f.getStringWidth(name), fh),
               juce::Justification::centredLeft, false);
  }
}

void MultibpfEditor::paintMultibpf(juce::Graphics &g) {
  g.fillAll(isJuxtaposed() ? backgroundColor : backgroundColor.withAlpha(0.0f));
  // The fill above still happens, which clears the old picture before the inner editor takes over.
  if (inner()) return;
  if (container) container->drawDomainRulerGrid(g, this);
  // Taken before the columns are counted, so that the counts and the points read in the loop
  // describe the same data.
  ReadLock lock(guiInterface, object, data);
  const bool vertical = container && container->isVertical();
  const int extent = vertical ? getWidth() : getHeight();
  const int n = columnCount(), m = shownCount();
  // Curves are drawn in lane order, so a superposed foremost column is not brought to the top; it
  // stands out by its alpha alone.
  for (int k = 0; k < m; ++k) {
    const int column = shownColumn(k);
    if (column < 0 || column >= n) continue;
    const auto lane =
        layout == 0 ? BpfMapping::paintedLane(k, m, extent, vertical) : juce::Range<int>(0, extent);
    drawColumn(g, column, k, lane.getStart(), lane.getLength());
  }
}

void MultibpfEditor::paint(juce::Graphics &g) {
  if (!paintLayers(g, (isJuxtaposed() || foremost) && !inner())) return;
  const bool vertical = container && container->isVertical();
  // The moved shape is drawn straight onto the view on each paint, so dragging does not require
  // the cached curves to be redrawn.
  if (movingSelection && !selecting) {
    ReadLock lock(guiInterface, object, data);
    g.setFont(font);
    std::vector<std::pair<double, double>> store;
    const int n = columnCount();
    if (!vertical && viewForemost >= 0 && viewForemost < n) {
      const auto points = bpfPointsOf(guiInterface, object, data, viewForemost, store);
      int start = 0, size = 0;
      getBpfBounds(viewForemost, &start, &size);
      // Drawn before the opacity is halved, so the readout stays at full strength while the moved
      // shapes are translucent.
      drawDragReadout(g, mapping().inLane(start, size), points);
    }
    g.setOpacity(0.5f);
    BpfRenderer::Style style;
    style.font = font;
    style.multi = true;
    for (int column = 0; column < n; ++column) {
      // Columns that are not shown get no overlay.
      if (laneOf(column) < 0) continue;
      int start = 0, size = 0;
      getBpfBounds(column, &start, &size);
      const auto points = bpfPointsOf(guiInterface, object, data, column, store);
      BpfRenderer renderer(g, mapping().inLane(start, size), points, selection.indexes(), style);
      drawMovedShape(renderer, column == viewForemost);
    }
  }
  paintLastLayers(g, vertical);
}

// ---- Value ruler --------------------------------------------------------------------------------

void MultibpfEditor::drawInfoBackground(juce::Graphics &g) {
  if (!infoBackgroundStarted(g)) return;
  const bool vertical = container->isVertical();
  const int w = getWidth(), h = getHeight(), depth = container->rangeRulerSize;
  const int m = shownCount();
  // The size of one lane, or the full extent when superposed or with no shown column, which also
  // avoids dividing by zero.
  const float s = layout != 0 || m < 1 ? float(vertical ? w : h) : float(vertical ? w : h) / float(m);
  juce::Font f = nameFont;
  auto textOf = [](float v) { return EditorContainer::formatDecimalString(juce::String(v), 2); };
  const juce::String minText = textOf(viewMin), maxText = textOf(viewMax);
  int minWidth = f.getStringWidth(minText) + 2, maxWidth = f.getStringWidth(maxText) + 2;
  // Shrinks the font until both labels fit across the ruler and each takes at most half a lane, so
  // minimum and maximum do not overlap. A lane of 30 brings a height of 18 down to 15. The floor
  // of 1 ends the loop when nothing fits.
  while ((minWidth > depth || maxWidth > depth || f.getHeight() > s * 0.5f) && f.getHeight() > 1.0f) {
    f.setHeight(f.getHeight() - 1.0f);
    minWidth = f.getStringWidth(minText) + 2;
    maxWidth = f.getStringWidth(maxText) + 2;
  }
  if (layout != 0 || m < 1) {
    drawLaneRuler(g, 0, 0, vertical ? w : h, f, minText, minWidth, maxText, maxWidth);
    return;
  }
  for (int k = 0; k < m; ++k) {
    // Vertical lanes run from right to left: with a width of 300 and three lanes, lane 0 starts at
    // 200 and lane 2 at 0.
    const int start = vertical ? int(float(w) - float(k + 1) * s) : int(float(k) * s);
    drawLaneRuler(g, k, start, int(s), f, minText, minWidth, maxText, maxWidth);
  }
}

void MultibpfEditor::drawLaneRuler(juce::Graphics &g, int lane, int L, int S, const juce::Font &labelFont,
                                   const juce::String &minText, int minWidth, const juce::String &maxText,
                                   int maxWidth) {
  const bool vertical = container->isVertical();
  // E is the first pixel past the lane. Tick marks take a fifth of the ruler's depth but at least
  // 3 pixels, so a depth of 40 gives 8.
  const int R = container->rangeRulerSize, D = R, E = L + S, t = juce::jmax(3, R / 5);
  const int h = int(labelFont.getHeight());
  if (layout == 0 && lane % 2 == 1) {
    g.setColour(stripColour());
    if (vertical)
      g.fillRect(L, 0, S, D);
    else
      g.fillRect(0, L, D, S);
  }
  g.setFont(labelFont);
  g.setColour(foregroundColor);
  if (!vertical) {
    // Labels align to the ruler's inner side and fall back to 0 when too wide. The y value is a
    // text baseline, so the minimum sits just above the lane's bottom while the maximum is moved
    // down by the font height to stay inside the top.
    g.drawSingleLineText(minText, juce::jmax(0, R - minWidth - 2), E - 2);
    hline(g, R - t, R, E - 1);
    g.drawSingleLineText(maxText, juce::jmax(0, R - maxWidth - 2), L + h);
    hline(g, R - t, R, L);
    g.setColour(darkerBackgroundColor);
    vline(g, R - 1, L, E);
    // A light line on the lane's last pixel and a dark one just past it form a raised edge between
    // neighbouring lanes.
    g.setColour(backgroundColor.brighter(0.4f));
    hline(g, 0, D, E - 1);
    g.setColour(backgroundColor.darker(0.4f));
    hline(g, 0, D, E);
  } else {
    RotatedText::fill(g, labelFont, minText, 1.5707964f, float(L + 1),
                      float(juce::jmax(0, R - t - minWidth)));
    vline(g, E - 1, R - t, R);
    RotatedText::fill(g, labelFont, maxText, 1.5707964f, float(E + 2 - h),
                      float(juce::jmax(0, R - t - maxWidth)));
    vline(g, L, R - t, R);
    g.setColour(darkerBackgroundColor);
    hline(g, L, E, R - 1);
    g.setColour(backgroundColor.darker(0.4f));
    vline(g, E - 1, 0, D);
    g.setColour(backgroundColor.brighter(0.4f));
    vline(g, E, 0, D);
  }
  // The zero mark needs a range with values on both sides; a range that starts or ends at zero
  // already has its tick there.
  if (viewMin < 0.0f && viewMax > 0.0f) {
    g.setColour(highlightColor);
    const auto map = mapping().inLane(L, S);
    if (vertical)
      vline(g, map.zero(), 0, D);
    else
      hline(g, 0, D, map.zero());
  }
  g.setColour(foregroundColor);
}
