// The markers view: construction, data access through the markers table, the column model, the
// configuration text, view values, the visible range and the hit test.
#include "MarkersEditor.h"

#include <algorithm>
#include <cmath>

#include "EditorContainer.h"
#include "EditorTextField.h"
#include "IndexRuns.h"
#include "ViewReport.h"
#include "ZenkEditorData.h"
#include "ZenkEditorListener.h"
#include "ZenkGuiInterfaceMarkers.h"

// Reads and edits a marker track through a table of function pointers, many of which are tested
// for null before use, and turns pixels into marker indexes. Column numbers are looked up from
// names first and then go along with the reads and writes. An edit opens a bracket, changes the
// track, carries the selection and the index of the open text field over to the new positions,
// closes the bracket and repaints the container. The visible range and the hit test bisect on
// time, so they need markers in ascending time order, and they use a cached longest reach to find
// long markers that begin or end far away.
MarkersEditor *createMarkersEditor(void *object, void *data, _zenkGuiInterfaceMarkers *table,
                                   EditorContainer *container, ZenkEditorListener *listener) {
  return new MarkersEditor(object, data, table, container, listener);
}

MarkersEditor::MarkersEditor(void *object, void *data, _zenkGuiInterfaceMarkers *table,
                             EditorContainer *container, ZenkEditorListener *listener)
    : CommonView(object, data, table ? &table->head : nullptr, container, listener,
                 ViewMapping::Rounding::rounded),
      markersFont(ZenkEditorData::editorFont(10.0f, true)) {
  backgroundShadesChanged();
  foregroundShadesChanged();
  // Columns come before the length, because initOriginalLength passes the duration and offset
  // column numbers to the table.
  resolveColumns();
  initOriginalLength();
  setOpaque(false);
  setInterceptsMouseClicks(true, true);
  setWantsKeyboardFocus(true);
  setMouseClickGrabsKeyboardFocus(true);
  setFocusContainerType(juce::Component::FocusContainerType::focusContainer);
  // The flag true also delivers events of nested children, so the tool hears the mouse over the
  // text field as well.
  if (container)
    if (juce::MouseListener *tool = container->getCurrentTool()) addMouseListener(tool, true);
  textField = std::make_unique<EditorTextField>(this, juce::String());
  textField->setFont(markersFont);
  textField->addListener(this);
  textField->setSelectAllWhenFocused(true);
  addChildComponent(textField.get());
}

MarkersEditor::~MarkersEditor() {
  // The field outlives this destructor body, as members are destroyed after it, so the view
  // unregisters first and gets no callback while it is being torn down.
  if (textField) textField->removeListener(this);
}

// ---- Colours ---------------------------------------------------------------------------------

void MarkersEditor::backgroundShadesChanged() {
  CommonView::backgroundShadesChanged();
  // The colour depends on both background and foreground, so each of the two handlers computes it
  // again.
  selectionColour = juce::Colour::contrasting(backgroundColour, foregroundColour);
}

void MarkersEditor::foregroundShadesChanged() {
  selectionColour = juce::Colour::contrasting(backgroundColour, foregroundColour);
  selectedMarkerColour = foregroundColour.withAlpha(0.4f);
  durationColour = foregroundColour.withAlpha(0.2f);
  offsetColour = foregroundColour.withAlpha(0.1f);
  selectedOffsetColour = foregroundColour.withAlpha(0.3f);
}

// ---- Data access -----------------------------------------------------------------------------

int MarkersEditor::dataSize() {
  // A missing table or slot and a negative answer all count as an empty track, so loops and
  // bisections over the size simply do nothing.
  if (!markersTable() || !markersTable()->get_size) return 0;
  return juce::jmax(0, markersTable()->get_size(object, data));
}

// Only a status of 0 counts as read. A negative index is refused here, while one past the end is
// left to the table's status.
bool MarkersEditor::readMarker(int index, Marker &m) {
  if (!markersTable() || !markersTable()->get_by_index || index < 0) return false;
  const char *label = nullptr;
  if (markersTable()->get_by_index(object, data, index, &m.time, &m.cue, &label, &m.duration, &m.offset,
                                   cueColumn, labelColumn, durationColumn, offsetColumn) != 0)
    return false;
  // The text is copied into the Marker at once, so it does not depend on the table's pointer
  // afterwards; a null label becomes an empty string.
  m.label = label ? juce::String::fromUTF8(label) : juce::String();
  return true;
}

double MarkersEditor::timeAt(int index) {
  if (!markersTable() || !markersTable()->get_time_by_index) return 0.0;
  return markersTable()->get_time_by_index(object, data, index);
}

// Success needs three things to agree: a zero status, a size grown by exactly one, and an index
// within the new track. With 3 markers before, the size must become 4 and the index lie in 0 to 3,
// where 3 means appended at the end.
int MarkersEditor::addMarker(const MarkerRecord &r) {
  if (!markersTable() || !markersTable()->add || !std::isfinite(r.time)) return -1;
  const int before = dataSize();
  int index = -1;
  const int status =
      markersTable()->add(object, data, r.time, r.cue, r.label.toRawUTF8(), r.duration, r.offset, &index,
                          cueColumn, labelColumn, durationColumn, offsetColumn);
  // A full track takes nothing; only a marker that is really there is selected and reported.
  if (status != 0 || dataSize() != before + 1 || index < 0 || index > before) return -1;
  return index;
}

// Bisection in which markers below lo are at or before the time and those from hi on are later.
// For times 1, 2, 2, 5 and time 2, mid 2 is not later, so lo becomes 3; mid 3 is later, so hi
// becomes 3, and the result is 3, just past the equal times.
int MarkersEditor::firstAfter(double time) {
  int lo = 0, hi = dataSize();
  while (lo < hi) {
    const int mid = lo + (hi - lo) / 2;
    if (timeAt(mid) > time)
      hi = mid;
    else
      lo = mid + 1;
  }
  return lo;
}

// Differs from firstAfter only in >=, so it stops at the first of equal times: for 1, 2, 2, 5 and
// time 2 it gives 1 where firstAfter gives 3.
int MarkersEditor::firstFrom(double time) {
  int lo = 0, hi = dataSize();
  while (lo < hi) {
    const int mid = lo + (hi - lo) / 2;
    if (timeAt(mid) >= time)
      hi = mid;
    else
      lo = mid + 1;
  }
  return lo;
}

void MarkersEditor::reaches(double *forward, double *back) {
  if (!reachKnown) {
    reachForward = reachBack = 0.0;
    const int n = markersTable() && markersTable()->get_by_index ? dataSize() : 0;
    for (int i = 0; i < n; ++i) {
      double time = 0.0, cue = 0.0, duration = 0.0, offset = 0.0;
      const char *label = nullptr;
      if (markersTable()->get_by_index(object, data, i, &time, &cue, &label, &duration, &offset, cueColumn,
                                       labelColumn, durationColumn, offsetColumn) != 0)
        continue;
      // Infinite or NaN values are left out, since a single infinite duration would stretch the
      // searches in visibleRange and indexAt back to the start of the track.
      if (std::isfinite(duration)) reachForward = juce::jmax(reachForward, duration);
      if (std::isfinite(offset)) {
        reachForward = juce::jmax(reachForward, offset);
        reachBack = juce::jmax(reachBack, -offset);
      }
    }
    reachKnown = true;
  }
  *forward = reachForward;
  *back = reachBack;
}

// Without add_run the records go through addMarker one at a time. Otherwise the helper splits them
// into runs and the last lambda turns each run into the parallel arrays the table takes.
std::vector<int> MarkersEditor::addMarkers(std::vector<MarkerRecord> records) {
  if (!markersTable() || !markersTable()->add_run)
    return IndexRuns::addOneByOne(records, [this](const MarkerRecord &r) { return addMarker(r); });
  // These buffers live outside the lambda so that their memory is reused from run to run; the
  // lambda must therefore clear them before filling.
  std::vector<double> times, cues, durations, offsets;
  std::vector<const char *> labels;
  return IndexRuns::addInRuns(
      std::move(records), [](const MarkerRecord &r) { return r.time; }, [this] { return dataSize(); },
      [this](double t) { return firstAfter(t); }, [this](int i) { return timeAt(i); },
      [&](const MarkerRecord *begin, const MarkerRecord *end, int *n) {
        times.clear(), cues.clear(), durations.clear(), offsets.clear(), labels.clear();
        const size_t count = size_t(end - begin);
        times.reserve(count), cues.reserve(count), durations.reserve(count), offsets.reserve(count);
        labels.reserve(count);
        for (const MarkerRecord *r = begin; r != end; ++r) {
          times.push_back(r->time);
          cues.push_back(r->cue);
          // Only the pointer is stored. It stays good because the records are not touched between
          // here and the add_run call below.
          labels.push_back(r->label.toRawUTF8());
          durations.push_back(r->duration);
          offsets.push_back(r->offset);
        }
        return markersTable()->add_run(object, data, int(times.size()), times.data(), cues.data(),
                                       labels.data(), durations.data(), offsets.data(), n, cueColumn,
                                       labelColumn, durationColumn, offsetColumn);
      });
}

// Works from the highest run down, so the indexes still to be removed keep their meaning. Callers
// hold the edit bracket and pass ascending, unique indexes.
void MarkersEditor::removeMarkers(const juce::Array<int> &ascending) {
  if (!markersTable()) return;
  for (const IndexRun &run : IndexRuns::highestFirst(ascending)) {
    if (markersTable()->remove_run) {
      markersTable()->remove_run(object, data, run.first, run.count);
      continue;
    }
    if (!markersTable()->remove) return;
    // Within a run the order is downward too: removing 2 before 3 would turn the old 3 into 2, and
    // the next call would hit the wrong marker.
    for (int i = run.first + run.count - 1; i >= run.first; --i)
      markersTable()->remove(object, data, nullptr, i);
  }
}

void MarkersEditor::limitSelection() { selectedIndexes.limitTo(dataSize()); }

// ---- Columns ---------------------------------------------------------------------------------

void MarkersEditor::resolveColumns() {
  // Takes the read lock itself, so callers need not hold it. Without the lookup slot the present
  // column numbers stay as they are.
  if (!markersTable() || !markersTable()->get_column_indexes) return;
  int cue = -1, label = -1, duration = -1, offset = -1;
  lockData();
  markersTable()->get_column_indexes(object, data, cueColumnName.toRawUTF8(), labelColumnName.toRawUTF8(),
                                     durationColumnName.toRawUTF8(), offsetColumnName.toRawUTF8(), &cue,
                                     &label, &duration, &offset);
  unlockData();
  // The name "-" marks a column bound by number or not bound at all; the lookup result for it is
  // dropped so that it cannot overwrite that binding.
  if (cueColumnName != "-") cueColumn = cue;
  if (labelColumnName != "-") labelColumn = label;
  if (durationColumnName != "-") durationColumn = duration;
  if (offsetColumnName != "-") offsetColumn = offset;
}

// Names and indexes are matched by position: cue, label, duration, offset. Names "cue", "-" with
// indexes 0, 3 look cue up by name, bind label to column 3, and leave duration and offset unbound
// at -1. An empty list changes nothing.
void MarkersEditor::setParameterColumnNames(juce::StringArray names, juce::Array<int> indexes) {
  if (names.isEmpty()) return;
  juce::String *nameFields[] = {&cueColumnName, &labelColumnName, &durationColumnName, &offsetColumnName};
  int *columnFields[] = {&cueColumn, &labelColumn, &durationColumn, &offsetColumn};
  for (int k = 0; k < 4; ++k) {
    if (k < names.size()) {
      *nameFields[k] = names[k];
      // The index counts only for a "-" name; with no index at that position the column becomes 0.
      if (names[k] == "-") *columnFields[k] = k < indexes.size() ? indexes[k] : 0;
    } else {
      *nameFields[k] = "-";
      *columnFields[k] = -1;
    }
  }
  // Must follow the loop, as the lookup reads the names just stored.
  resolveColumns();
  contentDirty = true;
}

juce::StringArray MarkersEditor::getParameterColumnNames() {
  return {cueColumnName, labelColumnName, durationColumnName, offsetColumnName};
}

// Same order as the names, so both lists can be handed back to setParameterColumnNames to restore
// columns bound by number.
juce::Array<int> MarkersEditor::getParameterColumnIndexes() {
  return {cueColumn, labelColumn, durationColumn, offsetColumn};
}

// ---- Settings --------------------------------------------------------------------------------

namespace {

// A column in the configuration text: its name, quoted when it holds a blank or a comma (the
// text is split at commas and blanks when it is read back); a column bound by number as the
// number, so that the binding survives a save; "-" for none.
juce::String columnWord(const juce::String &name, int column) {
  if (name == "-") return column >= 0 ? juce::String(column) : juce::String("-");
  // An empty name is written as a pair of quotes, so that it still takes up one of the four places
  // after paramcols.
  if (name.containsAnyOf(" ,\t\"") || name.isEmpty()) return name.quoted();
  return name;
}

juce::String colourWords(juce::Colour c) {
  return juce::String(c.getRed()) + " " + juce::String(c.getGreen()) + " " + juce::String(c.getBlue()) + " " +
         juce::String(c.getFloatAlpha(), 0);
}

}  // namespace

juce::String MarkersEditor::getConfigAsString(bool withInterface) {
  juce::String text;
  if (withInterface) text << "interface markers, ";
  text << "bgcolor " << colourWords(backgroundColour) << ", fgcolor " << colourWords(foregroundColour)
       << ", paramcols " << columnWord(cueColumnName, cueColumn) << " "
       << columnWord(labelColumnName, labelColumn) << " " << columnWord(durationColumnName, durationColumn)
       << " " << columnWord(offsetColumnName, offsetColumn) << ", thickness " << lineThickness << ", visible "
       << (viewVisible ? 1 : 0) << ", fontsize " << fontSize;
  return text;
}

void MarkersEditor::objectChanged(change_type) {
  // The kind of change is ignored: any of them may alter durations, offsets or the number of
  // markers, so the reach and the drawn content are both given up.
  reachKnown = false;
  contentDirty = true;
}

void MarkersEditor::replaceObject(void *newObject, void *table) {
  reachKnown = false;
  CommonView::replaceObject(newObject, table);
}

// The closing partner of beginEdit for the edits below. Calling endEdit directly would leave
// visibleRange and indexAt working with reaches measured before the edit.
void MarkersEditor::finishEdit() {
  endEdit();
  reachKnown = false;
}

void MarkersEditor::setForemost(bool foremost) {
  foremostFlag = foremost;
  if (!foremost) {
    // A view that goes to the back gives up its selection and is refreshed; coming to the front
    // only sets the flag.
    selectedIndexes.clear();
    objectRefresh(true, false);
  }
}

void MarkersEditor::setLineThickness(int thickness) {
  if (thickness == lineThickness) return;
  lineThickness = lineThicknessWithin(thickness);
  objectRefresh(true, false);
}

void MarkersEditor::setFontSize(int size) {
  if (size == fontSize || size <= 0) return;
  fontSize = size;
  markersFont.setHeight(float(size));
  objectRefresh(true, true);
}

void MarkersEditor::initOriginalLength() {
  if (!markersTable()) return;
  lockData();
  const double duration = markersTable()->get_duration
                              ? markersTable()->get_duration(object, data, durationColumn, offsetColumn)
                              : 0.0;
  // The check is made after narrowing to float, because a double such as 1e-300 becomes 0 there.
  // Zero, negative, NaN and infinite lengths all fall back to 1, so a track whose markers span no
  // time still gets a positive length.
  const float length = float(duration);
  originalLength = length > 0.0f && std::isfinite(length) ? length : 1.0f;
  // Markers are in time order, so the first one holds the smallest time.
  originalHMin = dataSize() > 0 ? float(timeAt(0)) : 0.0f;
  if (!std::isfinite(originalHMin)) originalHMin = 0.0f;
  unlockData();
}

void MarkersEditor::resized() {
  commonResized(contentImage.isNull() ? juce::Rectangle<int>() : contentImage.getBounds());
}

bool MarkersEditor::changePosition(int x, int, bool changing) {
  positionChanging = changing;
  positionX = x;
  repaint();
  return true;
}

void MarkersEditor::mouseExitFromEditor(int x, int y, bool) {
  // getBounds is relative to the parent, so x and y are compared in the parent's coordinates, not
  // the view's own.
  if (!cellEditing || getBounds().contains(x, y)) return;
  disableEditCell();
}

int MarkersEditor::getMarkerTextWidth(const juce::String &text) {
  const juce::MessageManagerLock lock;
  // Rounded up so that the text fits the whole-pixel width: 12.2 gives 13.
  return int(std::ceil(markersFont.getStringWidthFloat(text)));
}

// ---- View values -----------------------------------------------------------------------------

namespace {

// Pairs of two consecutive atoms, taken only while both exist; a pair of the wrong types is skipped.
template <typename Each>
void forPairs(int count, EditorAtom *atoms, int from, int firstType, int secondType, Each &&each) {
  // Steps by two even past a skipped pair, so one bad pair does not shift those after it. With
  // count 4 and from 1, atoms 1 and 2 form a pair and atom 3 is left over.
  for (int i = from; i + 1 < count; i += 2)
    if (atoms[i].type == firstType && atoms[i + 1].type == secondType) each(atoms[i], atoms[i + 1]);
}

}  // namespace

// Takes two forms. A leading string names a field, and index and value pairs follow it; otherwise
// the atoms are index and time pairs that move markers.
void MarkersEditor::setViewValues(int count, EditorAtom *atoms) {
  if (count <= 0 || !atoms || !markersTable()) return;
  beginEdit();
  // Read once for all pairs, since setting fields and moving markers do not change how many there
  // are.
  const int size = dataSize();
  auto valid = [&](const EditorAtom &a) { return a.intValue >= 0 && a.intValue < size; };
  if (atoms[0].type == EditorAtom::stringType) {
    const juce::String key = atoms[0].stringValue;
    using SetValue = void (*)(void *, void *, void *, int, double, int);
    // Cue, duration and offset setters share one signature, so the key only picks the function and
    // its column. An unknown key leaves this null: nothing is written, but the bracket is still
    // closed.
    SetValue setter = nullptr;
    int column = -1;
    if (key == "label") {
      forPairs(count, atoms, 1, EditorAtom::intType, EditorAtom::stringType, [&](auto &i, auto &v) {
        if (valid(i) && markersTable()->set_label)
          markersTable()->set_label(object, data, nullptr, i.intValue, v.stringValue.toRawUTF8());
      });
    } else if (key == "cue") {
      setter = markersTable()->set_cue, column = cueColumn;
    } else if (key == "duration") {
      setter = markersTable()->set_duration, column = durationColumn;
    } else if (key == "offset") {
      setter = markersTable()->set_offset, column = offsetColumn;
    }
    if (setter)
      forPairs(count, atoms, 1, EditorAtom::intType, EditorAtom::floatType, [&](auto &i, auto &v) {
        // The value passes through float, so it is stored with single precision at most.
        if (valid(i)) setter(object, data, nullptr, i.intValue, double(float(v.floatValue)), column);
      });
  } else {
    forPairs(count, atoms, 0, EditorAtom::intType, EditorAtom::floatType, [&](auto &i, auto &v) {
      if (!valid(i) || !std::isfinite(v.floatValue) || !markersTable()->move) return;
      // Moves take effect one by one, so a later pair's index refers to the order left by the
      // earlier moves. The result is the marker's new index, negative when it did not move.
      const int to = markersTable()->move(object, data, nullptr, i.intValue, v.floatValue, cueColumn,
                                          labelColumn, durationColumn, offsetColumn);
      if (to < 0) return;
      selectedIndexes.itemMoved(i.intValue, to);
      // The open field must keep editing the same marker: when marker 1 moves to 3, the old 2 and
      // 3 slide down one place, so an edited index of 2 has to become 1.
      if (editedIndex >= 0) editedIndex = IndexSelection::afterMove(editedIndex, i.intValue, to);
    });
  }
  finishEdit();
  if (container) container->repaint();
}

// Each float atom becomes a marker at that time with the record's defaults: cue -1, empty label,
// no duration or offset. Other atom types are passed over.
void MarkersEditor::addViewValues(int count, EditorAtom *atoms) {
  if (count <= 0 || !atoms || !markersTable()) return;
  beginEdit();
  for (int i = 0; i < count; ++i) {
    if (atoms[i].type != EditorAtom::floatType) continue;
    MarkerRecord r;
    r.time = atoms[i].floatValue;
    const int index = addMarker(r);
    if (index < 0) continue;
    selectedIndexes.itemInserted(index);
    // A marker inserted at or below the edited one pushes it up: with 4 being edited, an insertion
    // at 2 or at 4 makes it 5.
    if (editedIndex >= index) ++editedIndex;
  }
  finishEdit();
  if (container) container->repaint();
}

void MarkersEditor::deleteViewValues(int count, EditorAtom *atoms) {
  if (count <= 0 || !atoms || !markersTable()) return;
  std::vector<int> indexes;
  for (int i = 0; i < count; ++i)
    if (atoms[i].type == EditorAtom::intType && atoms[i].intValue >= 0) indexes.push_back(atoms[i].intValue);
  // Each listed marker goes once: removed from the highest index down, every index still names
  // the marker it named before the deletion began.
  std::sort(indexes.begin(), indexes.end());
  indexes.erase(std::unique(indexes.begin(), indexes.end()), indexes.end());
  beginEdit();
  // Waits for the bracket because it needs the current size, and relies on the sort above. For
  // atoms 9, 2, 2, 5 and a size of 6, the list is first 2, 5, 9 and then 2, 5.
  indexes.erase(std::lower_bound(indexes.begin(), indexes.end(), dataSize()), indexes.end());
  // With no way to remove, the list is emptied, or the loop below would shift the selection for
  // markers that are still there.
  if (!markersTable()->remove_run && !markersTable()->remove) indexes.clear();
  removeMarkers(juce::Array<int>(indexes.data(), int(indexes.size())));
  // Follows the same downward order as the removal. With 7 being edited and 2 and 5 removed, 5
  // makes it 6 and then 2 makes it 5.
  for (auto it = indexes.rbegin(); it != indexes.rend(); ++it) {
    selectedIndexes.itemRemoved(*it);
    if (editedIndex == *it)
      editedIndex = -1;
    else if (editedIndex > *it)
      --editedIndex;
  }
  finishEdit();
  if (container) container->repaint();
}

// ---- Visible range and hit test ----------------------------------------------------------------

MarkersEditor::VisibleRange MarkersEditor::visibleRange() {
  VisibleRange range;
  const int n = dataSize();
  if (n <= 0) return range;
  const float left = pixelToTime(0.0f);
  const float right = pixelToTime(float(domainExtent()));
  // Markers are in time order: the first one at or after the left edge, by bisection over 0 .. n-2.
  int lo = 0, hi = n - 1;
  while (lo < hi) {
    const int mid = lo + (hi - lo) / 2;
    if (timeAt(mid) >= double(left))
      hi = mid;
    else
      lo = mid + 1;
  }
  // Starts one marker early. For times 0, 1, 2, 3 and a left edge of 1.5 the bisection ends at 2
  // and the range starts at 1. If it ends at the last marker, the range starts at 0.
  range.first = lo < n - 1 ? juce::jmax(0, lo - 1) : 0;
  // Every marker whose duration or offset reaches into the window from before it.
  double forward = 0.0, back = 0.0;
  reaches(&forward, &back);
  // With a left edge of 10 and a longest forward reach of 4, no marker before time 6 can touch the
  // window, so the range goes back no further than that.
  if (forward > 0.0) range.first = juce::jmin(range.first, firstFrom(double(left) - forward));
  // The last one: after the first marker whose extent starts beyond the right edge. No marker at
  // or before the right edge qualifies, so the scan starts at the first time beyond it.
  lo = 0, hi = n - 1;
  while (lo < hi) {
    const int mid = lo + (hi - lo) / 2;
    if (timeAt(mid) > double(right))
      hi = mid;
    else
      lo = mid + 1;
  }
  range.last = n - 1;
  // The range ends one marker past the first that starts wholly beyond the edge. Since a later one
  // may still have a longer negative offset, the final step widens the range to the last marker
  // within right + back: for 10 and 3, up to time 13.
  for (int i = lo; i < n - 1; ++i) {
    Marker m;
    if (readMarker(i, m) && m.time + juce::jmin(m.offset, 0.0) > double(right)) {
      range.last = i + 1;
      break;
    }
  }
  // And every marker whose negative offset reaches into it from beyond.
  if (back > 0.0)
    range.last = juce::jmax(range.last, juce::jmin(n - 1, firstAfter(double(right) + back) - 1));
  return range;
}

int MarkersEditor::indexAt(int pixel) {
  const VisibleRange range = visibleRange();
  if (range.isEmpty()) return -1;
  const int q = pixel > 0 ? pixel - 1 : pixel;
  const double t = pixelToTime(float(q));
  // Three pixels expressed in time; taking a difference cancels the scroll position and leaves
  // only the zoom.
  const double tol = double(pixelToTime(3.0f)) - double(pixelToTime(0.0f));
  int candidate = -1, next = -1;
  Marker cm, nm;
  // Walks down from the right, leaving in candidate the nearest marker before t and in next the
  // nearest one at or after it. Among equal times before t the highest index wins.
  for (int i = range.last; i >= range.first; --i) {
    Marker m;
    if (!readMarker(i, m)) continue;
    if (m.time < t) {
      candidate = i;
      cm = m;
      break;
    }
    next = i;
    nm = m;
  }
  if (candidate < 0) {
    next = range.first;
    if (!readMarker(next, nm)) next = -1;
  }
  // Forward reach is the larger of duration and offset, widened by the tolerance on both sides;
  // the negative offset test below has no tolerance.
  auto reachesBack = [&](const Marker &m) {
    return m.time < t + tol && m.time + juce::jmax(m.duration, m.offset) > t - tol;
  };
  auto reachesOn = [&](const Marker &m) { return m.offset < 0.0 && m.time > t && t > m.time + m.offset; };
  // The order decides between overlapping markers: the nearest before the pointer, then the next
  // one if it is within the tolerance, then the next one by its negative offset.
  if (candidate >= 0 && reachesBack(cm)) return candidate;
  if (next >= 0 && nm.time <= t + tol && nm.time + nm.duration >= t - tol) return next;
  if (next >= 0 && reachesOn(nm)) return next;
  // A longer marker further from the pointer whose duration or offset still reaches it: the
  // nearest of those before it, then of those after it.
  double forward = 0.0, back = 0.0;
  reaches(&forward, &back);
  // Bounds the search by the longest reach: for t 10, tolerance 0.1 and forward 4, markers before
  // 5.9 cannot reach the pointer and are not read.
  const int farthestBefore = juce::jmax(range.first, firstFrom(t - tol - forward));
  for (int i = candidate - 1; i >= farthestBefore; --i) {
    Marker m;
    if (readMarker(i, m) && reachesBack(m)) return i;
  }
  const int farthestAfter = juce::jmin(range.last, firstAfter(t + back) - 1);
  // Starts beyond both markers already tested, so neither is read again.
  for (int i = juce::jmax(candidate, next) + 1; i <= farthestAfter; ++i) {
    Marker m;
    if (readMarker(i, m) && reachesOn(m)) return i;
  }
  return -1;
}

// Wraps indexAt in the read lock for callers outside a bracket. The track may change once the lock
// is released, so check the index against the size before using it later.
int MarkersEditor::markersGetIndexAt(int pixel) {
  lockData();
  const int index = indexAt(pixel);
  unlockData();
  return index;
}
