// The traces view: construction, data access through the traces table, the columns and ranges,
// the settings, the configuration text and the coordinate mapping of the range axis.
#include "TracesEditor.h"

#include <cmath>
#include <cstdio>

#include "ColourMapping.h"
#include "EditorContainer.h"
#include "ZenkGuiInterfaceTraces.h"

// Constructs the traces view, ties its three drawn quantities to columns of the track and maps
// values to pixels. Column names go through the table to column numbers and pairing tables, and
// the value and colour ranges are then measured on those columns, so resolveColumns runs before
// measureRanges wherever both are called. Pixel mapping rests on the resulting valueMin and
// valueRange, while the domain axis is left to CommonView and the container. Changes that affect
// the picture set contentDirty, which paint uses to decide whether the cached image must be
// redrawn.
TracesEditor *createTracesEditor(void *object, void *data, _zenk_guiInterfaceTraces *table,
                                 EditorContainer *container, ZenkEditorListener *listener) {
  return new TracesEditor(object, data, table, container, listener);
}

TracesEditor::TracesEditor(void *object, void *data, _zenk_guiInterfaceTraces *table,
                           EditorContainer *container, ZenkEditorListener *listener)
    : CommonView(object, data, table ? &table->head : nullptr, container, listener,
                 ViewMapping::Rounding::rounded) {
  setOpaque(false);
  setInterceptsMouseClicks(true, true);
  setWantsKeyboardFocus(true);
  setMouseClickGrabsKeyboardFocus(true);
  setFocusContainerType(juce::Component::FocusContainerType::focusContainer);
  darkColour = backgroundColour.darker(0.2f);
  lightColour = backgroundColour.brighter(0.2f).withAlpha(0.5f);
  selectionColour = juce::Colour::contrasting(backgroundColour, foregroundColour);
  // The columns must be known before measureRanges, which passes valueColumn, thicknessColumn and
  // colorColumn to the table; with the defaults it could measure the wrong column.
  resolveColumns();
  initOriginalLength();
  measureRanges();
  // A view may be made without a container. The second argument also sends the tool the mouse
  // events of nested child components.
  if (container)
    if (juce::MouseListener *tool = container->getCurrentTool()) addMouseListener(tool, true);
}

TracesEditor::~TracesEditor() {
  // Both pairing tables are owned here and go back through the table that handed them out; either
  // may still be null if no columns were resolved.
  if (tracesTable() && tracesTable()->release_hashtable) {
    if (currentRows) tracesTable()->release_hashtable(object, data, currentRows);
    if (nextRows) tracesTable()->release_hashtable(object, data, nextRows);
  }
}

// ---- Data access -----------------------------------------------------------------------------

bool TracesEditor::timeTagged() {
  // A table without this slot counts as a sampled track, whose frames are placed by step and
  // offset.
  if (!tracesTable() || !tracesTable()->is_time_tagged) return false;
  // Read brackets nest, and a read inside an edit bracket is allowed: callers need not hold one.
  lockData();
  const bool tagged = tracesTable()->is_time_tagged(object, data) != 0;
  unlockData();
  return tagged;
}

int TracesEditor::frameCount() {
  // A missing slot or a negative answer becomes 0, so loops over the frames simply do not run.
  return tracesTable() && tracesTable()->get_length ? juce::jmax(0, tracesTable()->get_length(object, data))
                                                    : 0;
}

int TracesEditor::traceCount() {
  return tracesTable() && tracesTable()->get_traces_num
             ? juce::jmax(0, tracesTable()->get_traces_num(object, data))
             : 0;
}

void TracesEditor::frameTimes(int frame, double *t0, double *t1) {
  *t0 = *t1 = -1.0;
  // Without the slot both times stay at -1.
  if (tracesTable() && tracesTable()->get_trace_time)
    tracesTable()->get_trace_time(object, data, frame, t0, t1);
}

TracesRules::FrameTimes TracesEditor::timesReader() {
  // The reader captures this view by pointer, so it must not be kept longer than the view.
  return [this](int frame, double *t0, double *t1) { frameTimes(frame, t0, t1); };
}

bool TracesEditor::readTrace(int frame, int trace, Segment &s) {
  if (!tracesTable() || !tracesTable()->get_trace) return false;
  // False means the trace gave no segment for this frame, and callers skip it. The two pairing
  // tables travel with the call, so the caller must keep them in step with the frame it reads.
  return tracesTable()->get_trace(object, data, frame, trace, indexColumn, valueColumn, colorColumn,
                                  thicknessColumn, &s.t0, &s.t1, &s.u0, &s.u1, &s.c0, &s.c1, &s.h0, &s.h1,
                                  currentRows, nextRows) != 0;
}

// ---- Columns and ranges ----------------------------------------------------------------------

void TracesEditor::resolveColumns() {
  if (!tracesTable() || !tracesTable()->get_column_indexes) return;
  // These defaults stand if the table leaves an output untouched: the first column for values, and
  // none for colour, thickness and index.
  int value = 0, colour = -1, thickness = -1, index = -1;
  RixaHashSt *first = nullptr, *second = nullptr;
  lockData();
  tracesTable()->get_column_indexes(object, data, valueColumnName.toRawUTF8(), colorColumnName.toRawUTF8(),
                                    thicknessColumnName.toRawUTF8(), &value, &colour, &thickness, &index,
                                    &first, &second);
  unlockData();
  // The name "-" marks a column bound by number or absent. The looked-up result is ignored for it,
  // or a binding such as column 2 would be lost each time the data changes.
  if (valueColumnName != "-") valueColumn = value;
  if (colorColumnName != "-") colorColumn = colour;
  if (thicknessColumnName != "-") thicknessColumn = thickness;
  indexColumn = index;
  // The old pair is released only after the new one has been fetched, and the pointers are
  // replaced right after, so neither table is released twice.
  if (tracesTable()->release_hashtable) {
    if (currentRows) tracesTable()->release_hashtable(object, data, currentRows);
    if (nextRows) tracesTable()->release_hashtable(object, data, nextRows);
  }
  currentRows = first;
  nextRows = second;
}

void TracesEditor::measureRanges() {
  if (!tracesTable()) return;
  double min = 0.0, max = 1.0, cmin = 0.0, cmax = 1.0;
  lockData();
  if (tracesTable()->get_value_range)
    tracesTable()->get_value_range(object, data, valueColumn, thicknessColumn, &min, &max);
  if (tracesTable()->get_color_range) tracesTable()->get_color_range(object, data, colorColumn, &cmin, &cmax);
  unlockData();
  // Values that are all equal get a span of one around them, so that they draw across the middle;
  // values that are not numbers give the default span.
  if (!std::isfinite(min) || !std::isfinite(max) || max < min) min = 0.0, max = 1.0;
  // If all values are 5, the axis becomes 4.5 to 5.5 and valueRange is 1. A range of zero could
  // not be used as a scale.
  if (max - min <= 0.0) min -= 0.5, max += 0.5;
  // Set bounds override whatever was measured, so new data does not move an axis that was fixed.
  if (boundsSet) {
    min = double(viewMin);
    max = double(viewMax);
  }
  valueMin = min;
  valueMax = max;
  valueRange = max - min;
  // The base method is called on purpose: this class's own setDepth would set depthSet, and the
  // colour range would stop following the data after the first measurement.
  if (!depthSet)
    ZenkEditor::setDepth(juce::jmin(float(cmin), float(cmax)), juce::jmax(float(cmin), float(cmax)));
}

// Setting one end fixes both. With content from 0 to 10, setting the minimum to 2 gives 2 to 10,
// and the 10 no longer follows the data; a minimum of 12 is refused by setViewBounds.
void TracesEditor::setViewMin(float value) { setViewBounds(value, boundsSet ? viewMax : float(valueMax)); }

void TracesEditor::setViewMax(float value) { setViewBounds(boundsSet ? viewMin : float(valueMin), value); }

void TracesEditor::setViewBounds(float min, float max) {
  // Written as !(max > min) to refuse equal as well as reversed bounds; the old ones then stay in
  // force.
  if (!std::isfinite(min) || !std::isfinite(max) || !(max > min)) return;
  ZenkEditor::setViewBounds(min, max);
  // The flag has to be up before measureRanges runs, since that is what makes it take viewMin and
  // viewMax instead of the data's range.
  boundsSet = true;
  measureRanges();
  contentDirty = true;
  repaint();
}

void TracesEditor::setViewBoundsToContent() {
  // The flag is cleared first, otherwise measureRanges would put the old fixed bounds back.
  boundsSet = false;
  measureRanges();
  contentDirty = true;
  repaint();
}

void TracesEditor::setViewBoundsDefault() { setViewBoundsToContent(); }

void TracesEditor::getViewBounds(float *min, float *max) {
  if (min) *min = float(valueMin);
  if (max) *max = float(valueMax);
}

void TracesEditor::setParameterColumnNames(juce::StringArray names, juce::Array<int> indexes) {
  // An empty list keeps the present columns. In the arrays below, slot 0 is the value, 1 the
  // colour and 2 the thickness, the order the getters also return.
  if (names.isEmpty()) return;
  TracesRules::Columns c;
  c.names[0] = valueColumnName, c.names[1] = colorColumnName, c.names[2] = thicknessColumnName;
  c.columns[0] = valueColumn, c.columns[1] = colorColumn, c.columns[2] = thicknessColumn;
  c = TracesRules::chooseColumns(c, names, indexes);
  valueColumnName = c.names[0], colorColumnName = c.names[1], thicknessColumnName = c.names[2];
  valueColumn = c.columns[0], colorColumn = c.columns[1], thicknessColumn = c.columns[2];
  // Names are matched against the track again here, replacing the numbers just stored except where
  // the name is "-". The ranges follow because they belong to the columns.
  resolveColumns();
  measureRanges();
  contentDirty = true;
}

juce::StringArray TracesEditor::getParameterColumnNames() {
  return {valueColumnName, colorColumnName, thicknessColumnName};
}

juce::Array<int> TracesEditor::getParameterColumnIndexes() {
  return {valueColumn, colorColumn, thicknessColumn};
}

// ---- Settings --------------------------------------------------------------------------------

void TracesEditor::backgroundShadesChanged() {
  CommonView::backgroundShadesChanged();
  selectionColour = juce::Colour::contrasting(backgroundColour, foregroundColour);
  // The background colour is filled into the cached traces image, so that image has to be redrawn.
  contentDirty = true;
}

void TracesEditor::foregroundShadesChanged() {
  selectionColour = juce::Colour::contrasting(backgroundColour, foregroundColour);
}

juce::StringArray TracesEditor::changedViewKeys() {
  if (traceColourMode != TracesRules::rainbow) return {"colormode"};
  return {};
}

void TracesEditor::setColorMode(juce::String mode) {
  // A name that is neither of the two modes leaves the current mode as it was.
  const int m = ColourMapping::modeOfName(mode, false);
  if (m == ColourMapping::rainbow) traceColourMode = TracesRules::rainbow;
  if (m == ColourMapping::fgcolor) traceColourMode = TracesRules::foreground;
}

void TracesEditor::setShape(juce::String text) {
  const int s = editorWordIndex(editorViewKinds[editorKind_traces].shapes, text.toStdString());
  // An unknown word gives a negative index and the shape is kept.
  if (s >= 0) shape = s;
}

void TracesEditor::setStep(float value) {
  step = value;
  // Only a sampled track's length depends on step and offset; a time-tagged one has its own
  // duration.
  if (!timeTagged()) initOriginalLength();
}

void TracesEditor::setOffset(float value) {
  offset = value;
  if (!timeTagged()) initOriginalLength();
}

void TracesEditor::initOriginalLength() {
  if (!tracesTable()) return;
  lockData();
  if (timeTagged())
    originalLength = tracesTable()->get_duration ? float(tracesTable()->get_duration(object, data)) : 0.0f;
  else
    originalLength = (float(frameCount()) + offset) * step;
  unlockData();
  originalHMin = 0.0f;
}

void TracesEditor::objectChanged(change_type) {
  contentDirty = true;
  initOriginalLength();
  // The columns and the rows of each trace are found in the data as it comes; the range axis and
  // colours follow it, unless they were set. A drag of this view's own keeps them until it ends.
  if (!moveActive) {
    resolveColumns();
    measureRanges();
  }
}

void TracesEditor::resized() {
  // The previous bounds are handed over before being replaced, so commonResized can compare them
  // with the new size.
  commonResized(cachedSize);
  cachedSize = getLocalBounds();
}

namespace {

juce::String number(double v) {
  char buffer[64];
  // Nine significant digits are enough to read a float back unchanged.
  std::snprintf(buffer, sizeof buffer, "%.9g", v);
  return juce::String(buffer);
}

juce::String colourWords(juce::Colour c) {
  return juce::String(c.getRed()) + " " + juce::String(c.getGreen()) + " " + juce::String(c.getBlue()) + " " +
         number(c.getFloatAlpha());
}

// A column in the configuration text: its name (quoted when it holds a blank or a comma, since
// the text is split at both when read back); a column bound by number as the number, so that the
// binding survives a save; "-" for none.
juce::String columnWord(const juce::String &name, int column) {
  // A name of "-" with column 2 is written as 2, and with column -1 as "-".
  if (name == "-") return column >= 0 ? juce::String(column) : juce::String("-");
  if (name.containsAnyOf(" ,\t\"") || name.isEmpty()) return name.quoted();
  return name;
}

}  // namespace

juce::String TracesEditor::getConfigAsString(bool withInterface) {
  juce::String text;
  if (withInterface) text << "interface traces, ";
  // Commas separate the settings and blanks the words within one. Bounds are written as numbers
  // only when they were set; otherwise the word "content" keeps a measured range from being frozen
  // into the text.
  text << "bgcolor " << colourWords(backgroundColour) << ", fgcolor " << colourWords(foregroundColour)
       << ", colormode " << getColorMode() << ", bounds "
       << (boundsSet ? number(valueMin) + " " + number(valueMax) : juce::String("content")) << ", paramcols "
       << columnWord(valueColumnName, valueColumn) << " " << columnWord(colorColumnName, colorColumn) << " "
       << columnWord(thicknessColumnName, thicknessColumn) << ", shape " << getShape() << ", fgcolorgradient "
       << (foregroundColorGradient ? 1 : 0) << ", depth " << number(depthMin) << " " << number(depthMax)
       << ", visible " << (viewVisible ? 1 : 0);
  return text;
}

// ---- Coordinate mapping ----------------------------------------------------------------------

int TracesEditor::valueToPixel(double value) {
  // On a vertical view values run across the width; otherwise they run up the height, flipped
  // because pixel rows grow downwards. Subtracting valueMin in double first keeps small
  // differences between large values.
  if (isVertical())
    return ViewMapping::rangeToPixel(value - valueMin, getWidth(), 0.0f, float(valueRange),
                                     ViewMapping::Rounding::rounded);
  return ViewMapping::flippedRangeToPixel(value - valueMin, getHeight(), 0.0f, float(valueRange),
                                          ViewMapping::Rounding::rounded);
}

double TracesEditor::pixelToValue(float pixel) {
  if (isVertical())
    return double(ViewMapping::pixelToRange(pixel, getWidth(), 0.0f, float(valueRange))) + valueMin;
  return double(ViewMapping::pixelToFlippedRange(pixel, getHeight(), 0.0f, float(valueRange))) + valueMin;
}

int TracesEditor::editorGetX(double value) {
  // The range axis is x on a vertical view and y on a horizontal one; the other coordinate is the
  // domain's and stays with CommonView.
  return isVertical() ? valueToPixel(value) : CommonView::editorGetX(value);
}

int TracesEditor::editorGetY(double value) {
  return isVertical() ? CommonView::editorGetY(value) : valueToPixel(value);
}

float TracesEditor::editorGetInvX(float pixel) {
  return isVertical() ? float(pixelToValue(pixel)) : CommonView::editorGetInvX(pixel);
}

float TracesEditor::editorGetInvY(float pixel) {
  return isVertical() ? CommonView::editorGetInvY(pixel) : float(pixelToValue(pixel));
}

float TracesEditor::framePosition(float pixel) {
  const float size = float(domainExtent());
  if (!container) return pixel;
  // Undoes framePixel step by step. With 500 pixels for a domain length of 1000, zoom 1, step 10
  // and no offsets, pixel 50 is domain position 100 and so frame 10. A zero size, zoom or step
  // gives a result that is not finite, which callers must test.
  return ((pixel / (size / container->domainLength)) / container->zoom - container->offset) / step - offset;
}

double TracesEditor::domainAt(int pixel) {
  if (timeTagged()) return pixelToTime(float(pixel));
  const float position = framePosition(float(pixel));
  return std::isfinite(position) ? position : 0.0;
}

int TracesEditor::framePixel(double frame) {
  if (!container) return ViewMapping::toPixel(frame, ViewMapping::Rounding::rounded);
  // The frame offset counts in frames and is added before scaling by step; the container's offset
  // is in domain units.
  return ViewMapping::domainToPixel((frame + offset) * step, domainExtent(), container->offset,
                                    container->domainLength, container->zoom, ViewMapping::Rounding::rounded);
}

juce::Point<float> TracesEditor::at(float timePixel, float valuePixel) const {
  // Drawing code works in domain and value pixels and swaps them only here, so one routine serves
  // both orientations.
  return container && container->isVertical() ? juce::Point<float>(valuePixel, timePixel)
                                              : juce::Point<float>(timePixel, valuePixel);
}

juce::Colour TracesEditor::colourOf(double q) {
  // The colour depends on the depth range, so cached traces show a new range only once they are
  // redrawn.
  return TracesRules::colourOf(q, depthMin, depthMax, traceColourMode, foregroundColour);
}
