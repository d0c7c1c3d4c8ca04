// The gestures, keys, clipboard and host messages of both break-point views, over the shared hit
// tests and editing core: the single view edits its column in the whole view, the multi view its
// foremost column in that column's lane.
#include <algorithm>
#include <climits>
#include <cmath>
#include <iterator>
#include <vector>

#include "BpfHitTest.h"
#include "BpfViewBase.h"
#include "EditorClipboard.h"
#include "EditorContainer.h"
#include "EditorKeys.h"
#include "EditorModifiers.h"
#include "ViewReport.h"

namespace {

// Turns presses, drags, keys, clipboard text and host messages into edits of the track. A press in
// startDragging either opens a rubber band, which endSelecting merges into the selection, or calls
// beginMove; dragSelection then just records a limited offset, and endMovingSelection writes it
// once through moveSelectionBy. Writes run inside a BpfEditBracket whose scope ends before reports
// are sent or the container is refreshed. The selection holds bare frame indexes, so it is cut to
// the current size before use and adjusted when frames are inserted or removed.
bool isFloat(const EditorAtom &a) { return a.type == EditorAtom::floatType; }
bool isInt(const EditorAtom &a) { return a.type == EditorAtom::intType; }

}  // namespace

// ---- Reports ------------------------------------------------------------------------------------

void BpfViewBase::sendReport(const ViewReport &report, bool evenWhenEmpty) {
  // A report needs a container that has reports enabled and a listener; otherwise it is dropped
  // silently, and the edit itself stands.
  if (!container || container->outputChangedValuesEnabled == 0 || !listener) return;
  report.send(listener, container->getReportIndexOfView(this), evenWhenEmpty);
}

// An added point opens with the word "add" alone in a single view, and with "add" and 2 in a multi
// view whose edited column is 2.
std::vector<EditorAtom> BpfViewBase::reportHead(const char *word, int column) {
  std::vector<EditorAtom> head{EditorAtom::fromString(word)};
  // An inner editor reports in its outer view's form, which names the column.
  if (multiColumn() || getParentEditor()) head.push_back(EditorAtom::fromInt(column));
  return head;
}

// ---- Hit tests and the selection ----------------------------------------------------------------

int BpfViewBase::pointAt(int column, int x, int y, int *found) {
  // The search order decides between overlapping points: the first column with a hit wins. Without
  // a hit `found` is left untouched, so callers set it to -1 beforehand.
  for (int c : searchedColumns(column)) {
    const BpfLane lane = laneFor(c);
    const int i = BpfHitTest::pointAt(lane.points(), lane.map, shape, x, y, multiColumn());
    if (i < 0) continue;
    if (found) *found = c;
    return i;
  }
  return -1;
}

// Asks the same question as a press would, but leaves the foremost column and the selection as
// they are.
bool BpfViewBase::clickOnData(int x, int y) {
  const int under = columnUnder(x, y);
  ReadLock lock(tableHead(), object, data);
  return pointAt(under >= 0 ? under : editedColumn(), x, y, nullptr) >= 0;
}

void BpfViewBase::startDragging(int x, int y, int w, int h, bool shift, bool alt) {
  const int under = columnUnder(x, y);
  // The column must be chosen before the hit test, because the test starts from editedColumn().
  if (under >= 0) viewForemost = under;
  axisLock = alt;
  axisChosen = false;
  {
    // One lock covers the hit test, the selection change and beginMove, so the index found still
    // names the same point when the drag limits are measured.
    ReadLock lock(tableHead(), object, data);
    int found = -1;
    const int i = pointAt(editedColumn(), x, y, &found);
    // The hit may lie in another searched column than the one asked for; that column becomes the
    // edited one, and it is read again below.
    if (found >= 0 && multiColumn()) viewForemost = found;
    const int column = editedColumn();
    // Indexes left from a longer track go before the press is applied; without an edited column
    // nothing stays selected.
    selection.limitTo(column >= 0 ? laneFor(column).size() : 0);
    const bool move = selection.press(i, shift);
    // A press beside all points starts a rubber band. A hit for which the selection asks no move,
    // as when the press deselects the point, starts no gesture at all.
    if (i < 0) {
      selecting = true;
      setSelectionRect(x, y, w, h);
    } else if (move) {
      beginMove(i);
    }
  }
  objectRefresh(true, false);
}

// The selection must be final here: the value extremes and time limits are measured from it once,
// and dragSelection relies on them until the release.
void BpfViewBase::beginMove(int i) {
  const int column = editedColumn();
  if (column < 0) return;
  const BpfLane lane = laneFor(column);
  movingSelection = true;
  dragPointIndex = i;
  dragDeltaX = dragDeltaY = 0;
  BpfEditing::valuePixelExtremes(lane, selection.indexes(), selectionMinValuePixel, selectionMaxValuePixel);
  BpfEditing::dragLimits(lane, selection.indexes(), minXDistanceAfter, minXDistanceBefore);
}

void BpfViewBase::endSelecting() {
  {
    ReadLock lock(tableHead(), object, data);
    const int column = editedColumn();
    if (column >= 0) {
      const BpfLane lane = laneFor(column);
      // The multi view counts the border of a horizontal band.
      const auto found = BpfHitTest::pointsIn(lane.points(), lane.map, shape, selectionRect,
                                              multiColumn() && !lane.map.vertical);
      if (!found.empty()) {
        // The union needs both lists ascending and keeps shared indexes once: a selection of 1, 4
        // and a band over 2, 4, 5 give 1, 2, 4, 5.
        std::vector<int> merged;
        merged.reserve(size_t(selection.size()) + found.size());
        std::set_union(selection.indexes().begin(), selection.indexes().end(), found.begin(), found.end(),
                       std::back_inserter(merged));
        juce::Array<int> list(merged.data(), int(merged.size()));
        selection.setFromList(list, lane.size());
      }
    }
  }
  // Cleared on every path, even without an edited column or a hit, since a set flag would keep a
  // stale curve image from being rendered.
  selecting = false;
  objectRefresh(true, false);
}

// Works from the lowest selected index: 3, 4, 5 becomes 2 alone, or 2, 3, 4, 5 with `extend`. At
// index 0 the plain step collapses the selection to 0 and the extending one changes nothing.
void BpfViewBase::stepSelectionBack(bool extend) {
  selection.limitTo(lockedSize());
  if (selection.isEmpty()) return;
  const int i = selection.first();
  if (extend) {
    if (i > 0) selection.add(i - 1);
  } else {
    selection.setOnly(juce::jmax(0, i - 1));
  }
}

// Works from the highest index: in a track of 10, a selection of 3, 4, 5 becomes 6 alone. Unlike
// the step back, it starts from an empty selection, at frame 0.
void BpfViewBase::stepSelectionForward(bool extend) {
  const int n = lockedSize();
  selection.limitTo(n);
  if (selection.isEmpty()) {
    if (n > 0) selection.setOnly(0);
    return;
  }
  const int j = selection.last();
  if (extend) {
    if (j < n - 1) selection.add(j + 1);
  } else {
    selection.setOnly(j < n - 1 ? j + 1 : n - 1);
  }
}

// ---- Moves --------------------------------------------------------------------------------------

void BpfViewBase::dragSelection(int, int, int dx, int dy, bool) {
  // The axis is chosen at the first drag after the press and kept until the release: a first
  // offset of 5, -3 locks to x, and later vertical movement is dropped.
  if (axisLock) {
    if (!axisChosen) {
      // A tie keeps the vertical offset.
      lockedAxis = std::abs(dy) < std::abs(dx) ? 1 : 0;
      axisChosen = true;
    }
    if (lockedAxis == 1)
      dy = 0;
    else
      dx = 0;
  }
  const int column = editedColumn();
  const BpfMapping map = laneFor(juce::jmax(0, column)).map;
  // References to the two offsets, so the limits below write straight back into dx and dy
  // whichever axis carries the time.
  int &t = map.vertical ? dy : dx;
  int &v = map.vertical ? dx : dy;
  t = BpfEditing::limitTime(t, minXDistanceBefore, minXDistanceAfter);
  v = BpfEditing::limitValue(v, selectionMinValuePixel, selectionMaxValuePixel, map.laneSize);
  // The offset replaces the previous one and is not added to it, so callers pass the whole
  // distance from the press. The track is not touched until the release.
  dragDeltaX = dx;
  dragDeltaY = dy;
}

void BpfViewBase::moveSelectionBy(int dx, int dy) {
  const int column = editedColumn();
  // A zero offset opens no write bracket and sends no report.
  if (column < 0 || (dx == 0 && dy == 0)) return;
  const BpfLane lane = laneFor(column);
  ViewReport report(reportHead("set", column));
  {
    // The inner scope closes the bracket before sendReport, so the listener is called with the
    // edit finished.
    BpfEditBracket bracket(lane);
    selection.limitTo(lane.size());
    BpfEditing::move(lane, selection.indexes(), lane.map.vertical ? dy : dx, lane.map.vertical ? dx : dy,
                     report);
  }
  sendReport(report);
}

void BpfViewBase::endMovingSelection() {
  // The offsets are copied because the state is reset before the write; code reached from that
  // write then finds no move in progress.
  const int dx = dragDeltaX, dy = dragDeltaY;
  const bool moved = movingSelection && (dx != 0 || dy != 0);
  movingSelection = false;
  dragPointIndex = -1;
  const bool vertical = container && container->isVertical();
  selectionMaxValuePixel = 0.0f;
  // The minimum starts at the full extent and the maximum at 0, so no measured extreme is held
  // over; beginMove measures them again for the next drag.
  selectionMinValuePixel = float(vertical ? getWidth() : getHeight());
  minXDistanceAfter = minXDistanceBefore = float(vertical ? getHeight() : getWidth());
  dragDeltaX = dragDeltaY = 0;
  axisLock = axisChosen = false;
  if (moved) moveSelectionBy(dx, dy);
  // Without a move the curve image stays: the press has already flagged it when the selection changed.
  objectRefresh(moved, false);
}

bool BpfViewBase::changePosition(int x, int y, bool shown) {
  // Just records the position; the next paint draws the readout from it.
  changingPosition = shown;
  positionX = x;
  positionY = y;
  repaint();
  return true;
}

// ---- Adding and deleting ------------------------------------------------------------------------

void BpfViewBase::growDomainTo(double t, int p) {
  // The extent stays positive, as the view's own measure keeps it.
  originalLength = t > 0.0 ? float(t) : 1.0f;
  if (!container) return;
  // The container's domain is widened but not shortened, and before the zoom is worked out, since
  // the formula uses the new length.
  if (t > double(container->domainLength)) container->domainLength = float(t);
  const bool vertical = container->isVertical();
  const double extent = double(vertical ? getHeight() : getWidth());
  // With p 300, an extent of 400, offset 0, and both t and the domain length at 20, the zoom is
  // 300 * 20 / (400 * 20) = 0.75.
  const double zoom = double(float(p) * container->domainLength) / (extent * (double(container->offset) + t));
  // A new last point at the domain's start gives no zoom (0 / 0): the zoom stays.
  if (std::isfinite(zoom) && zoom > 0.0) container->setXZoom(float(zoom));
  container->updateContainer(false, false);
}

void BpfViewBase::addToLocation(int x, int y, bool extend) {
  const int under = columnUnder(x, y);
  if (under >= 0) viewForemost = under;
  if (!extend) selection.clear();
  const int column = editedColumn();
  if (column < 0) return;
  const BpfLane lane = laneFor(column);
  const bool vertical = lane.map.vertical;
  // The pixel is converted before the insert, while the mapping still matches what the user
  // clicked on; growDomainTo may change the zoom later.
  const double t = lane.map.timeAt(float(vertical ? y : x)), v = lane.map.valueAt(float(vertical ? x : y));
  int i = -1, n = 0;
  double time = 0.0, value = 0.0;
  {
    BpfEditBracket bracket(lane);
    i = lane.insert(t, v);
    n = lane.size();
    // The point is read back inside the bracket, so the domain and the report use the time and
    // value the table stored, not the ones requested.
    if (i >= 0) lane.read(i, time, value);
  }
  // A full track took nothing: nothing is selected or reported.
  if (i < 0) {
    objectRefresh(true, false);
    return;
  }
  // The insert shifts the frames behind it, so the selection is adjusted before the new index
  // joins it; in the other order the new index would be adjusted too.
  selection.itemInserted(i);
  selection.add(i);
  // The domain changes after the bracket: the container's refresh reads every view's data.
  if (i == n - 1) growDomainTo(time, vertical ? y : x);
  ViewReport report(reportHead("add", column));
  report.add({EditorAtom::fromFloat(time), EditorAtom::fromFloat(value)});
  sendReport(report);
  objectChanged(other);
  {
    ReadLock lock(tableHead(), object, data);
    // The new point joins the selection and, with it, follows the mouse.
    if (i < laneFor(column).size()) beginMove(i);
  }
  if (container) container->repaint();
}

void BpfViewBase::deleteSelection(bool reportEvenWhenEmpty) {
  // Frames are removed whole, with every lane, so any column serves to reach the table and 0
  // stands in when none is edited. For the same reason the report names no column.
  const BpfLane lane = laneFor(juce::jmax(0, editedColumn()));
  ViewReport report({"delete"});
  {
    BpfEditBracket bracket(lane);
    selection.limitTo(lane.size());
    const auto &s = selection.indexes();
    BpfEditing::removeRuns(lane, std::vector<int>(s.begin(), s.end()), &report);
  }
  // The selected frames are gone, and their indexes now name other frames or none.
  selection.clear();
  objectChanged(other);
  if (container) container->repaint();
  sendReport(report, reportEvenWhenEmpty);
}

// ---- Clipboard ----------------------------------------------------------------------------------

void BpfViewBase::copySelection() {
  if (selection.isEmpty()) return;
  if (container) container->cursorChanged(juce::MouseCursor::WaitCursor);
  std::vector<double> numbers;
  {
    ReadLock lock(tableHead(), object, data);
    std::vector<BpfLane> lanes;
    for (int c : clipboardColumns()) lanes.push_back(laneFor(c));
    // Without columns the count is 0, which empties the selection, so the loop does not reach
    // lanes.front().
    const int n = lanes.empty() ? 0 : lanes.front().size();
    selection.limitTo(n);
    numbers.reserve(size_t(selection.size()) * (lanes.size() + 1));
    for (int i : selection.indexes()) {
      double t, v;
      // The time comes from the first lane alone, as the lanes share their frames. A frame at 1.5
      // with values 10 and 20 is written as 1.5, 10, 20.
      lanes.front().read(i, t, v);
      numbers.push_back(t);
      numbers.push_back(v);
      for (size_t c = 1; c < lanes.size(); ++c) {
        lanes[c].read(i, t, v);
        numbers.push_back(v);
      }
    }
  }
  // The numbers were gathered under the lock, and the text is built and handed over after it is
  // released.
  EditorClipboard::get().copyTextToClipboard(BpfEditing::clipboardText(numbers));
  if (container) container->cursorChanged(juce::MouseCursor::NormalCursor);
}

void BpfViewBase::pasteClipboard() {
  std::vector<double> numbers;
  // Text that cannot be read as numbers leaves the track and the selection as they were.
  if (!BpfEditing::readClipboard(EditorClipboard::get().getTextFromClipboard(), numbers)) return;
  const std::vector<int> columns = clipboardColumns();
  if (columns.empty()) return;
  if (container) container->cursorChanged(juce::MouseCursor::WaitCursor);
  // One frame per group of a time and a value per column; a short last group leaves the rest.
  struct Frame {
    double time;
    size_t first, count;
  };
  const size_t group = columns.size() + 1;
  std::vector<Frame> frames;
  for (size_t k = 0; k < numbers.size(); k += group) {
    // A time that is not finite has no place in the track, and a NaN would also break the ordering
    // the sort depends on.
    if (!std::isfinite(numbers[k])) continue;
    // With two columns a group is 3 numbers: 8 numbers give frames at 0, 3 and 6, the last with a
    // count of min(3, 2) - 1 = 1 value.
    frames.push_back({numbers[k], k + 1, std::min(group, numbers.size() - k) - 1});
  }
  // In time order every insert lands behind the ones before it, so their indexes stay final.
  std::stable_sort(frames.begin(), frames.end(),
                   [](const Frame &a, const Frame &b) { return a.time < b.time; });
  std::vector<BpfLane> lanes;
  for (int c : columns) lanes.push_back(laneFor(c));
  const BpfLane &first = lanes.front();
  std::vector<int> inserted;
  inserted.reserve(frames.size());
  {
    BpfEditBracket bracket(first);
    size_t k = 0;
    bool full = false;
    // Frames that fall between the same two frames of the track go in as one run: one table call,
    // one move of the frames behind them. A short last frame goes in on its own.
    const size_t width = multiColumn() ? columns.size() : 1;
    std::vector<double> times, values;
    // A short frame can sort ahead of full ones. The run loop stops at it, and it and everything
    // after it go in one by one below, as they all do when the table has no run insert.
    while (first.insertPoints && k < frames.size() && frames[k].count >= columns.size()) {
      const int at = first.positionOf(frames[k].time);
      double next = 0.0, unused;
      // False when the position lies past the last frame; the run then takes every full frame up
      // to the next short one. With track times 0 and 10, pasted times 2, 5, 12 make two runs: 2
      // and 5 before the frame at 10, then 12 at the end.
      const bool bounded = first.read(at, next, unused);
      size_t end = k;
      times.clear();
      values.clear();
      while (end < frames.size() && frames[end].count >= columns.size() &&
             (!bounded || frames[end].time < next)) {
        times.push_back(frames[end].time);
        for (size_t c = 0; c < width; ++c) values.push_back(numbers[frames[end].first + c]);
        ++end;
      }
      int n = 0;
      const int i = first.insertRun(multiColumn() ? -1 : first.column, int(times.size()), times.data(),
                                    values.data(), n);
      // `full` stays false here, so the loop below still tries the frames one at a time from k on.
      if (i < 0) break;
      for (int j = 0; j < n; ++j) inserted.push_back(i + j);
      k += size_t(n);
      // Fewer frames than offered means the track filled up, so the single inserts are skipped as
      // well.
      if (size_t(n) < times.size()) {
        full = true;
        break;
      }
    }
    for (; !full && k < frames.size(); ++k) {
      const Frame &f = frames[k];
      // A time without a value gets 0.
      const int i = first.insert(f.time, f.count > 0 ? numbers[f.first] : 0.0);
      // A full track stops the paste; nothing is overwritten.
      if (i < 0) break;
      // Writes just the columns the frame has values for; the others keep what the insert gave
      // them.
      for (size_t c = 1; c < f.count && c < lanes.size(); ++c)
        lanes[c].write(i, f.time, numbers[f.first + c]);
      inserted.push_back(i);
    }
  }
  // The indexes come from the table itself, so INT_MAX sets no further limit.
  selection.setFromList(BpfEditing::afterInserts(selection.indexes(), inserted, true), INT_MAX);
  if (container) container->cursorChanged(juce::MouseCursor::NormalCursor);
}

// ---- Keys ---------------------------------------------------------------------------------------

bool BpfViewBase::keyPressed(const juce::KeyPress &key) {
  const int code = key.getKeyCode();
  const EditorModifiers mods = EditorModifiers::fromJuce(key.getModifiers());
  const bool command = mods.isCommandDown(), shift = mods.isShiftDown();
  if (code == juce::KeyPress::deleteKey || code == juce::KeyPress::backspaceKey) {
    if (!selection.isEmpty()) deleteSelection(false);
    return true;
  }
  if (isLetterKey(key, 'c') || isLetterKey(key, 'v') || isLetterKey(key, 'x')) {
    if (!command) return true;
    if (isLetterKey(key, 'v')) {
      pasteClipboard();
      objectRefresh(true, false);
      return true;
    }
    copySelection();
    // The copy has to come first, since it reads the frames that the deletion removes. A cut
    // reports even when no frame went.
    if (isLetterKey(key, 'x')) deleteSelection(true);
    return true;
  }
  const bool left = code == juce::KeyPress::leftKey, right = code == juce::KeyPress::rightKey;
  const bool up = code == juce::KeyPress::upKey, down = code == juce::KeyPress::downKey;
  if (!left && !right && !up && !down) return false;
  const bool vertical = container && container->isVertical();
  const bool valueAxis = vertical ? (left || right) : (up || down);

  if (command) {
    if (selection.isEmpty()) return true;
    // The step is in pixels, and Up is negative because y grows downward: Shift with Left or Up
    // gives -5, plain Right or Down gives 1.
    const int step = (shift ? 5 : 1) * (left || up ? -1 : 1);
    int offset = step;
    if (valueAxis) {
      // The value-axis keys keep the selected points inside the lane.
      const int column = editedColumn();
      if (column < 0) return true;
      float lo, hi;
      // The lane is fetched once, so the extremes and the limit below use the same mapping; the
      // lock is needed just for reading the points.
      const BpfLane lane = laneFor(column);
      {
        ReadLock lock(tableHead(), object, data);
        BpfEditing::valuePixelExtremes(lane, selection.indexes(), lo, hi);
      }
      offset = BpfEditing::limitValue(step, lo, hi, lane.map.laneSize);
    }
    // The offset is given on the screen axes, one of them 0; moveSelectionBy sorts out which is
    // time and which is value.
    moveSelectionBy(left || right ? offset : 0, up || down ? offset : 0);
    objectRefresh(true, false);
    return true;
  }

  if (!multiColumn()) {
    // The single view walks the selection with Left and Right only, and not from nothing.
    if (selection.isEmpty()) return true;
    if (left) stepSelectionBack(shift);
    if (right) stepSelectionForward(shift);
    objectRefresh(true, false);
    return true;
  }
  if (valueAxis) {
    // The previous column lies towards Up in a horizontal view and towards Right in a vertical
    // one.
    stepColumn((vertical ? right : up) ? -1 : 1);
    objectRefresh(true, false);
    return true;
  }
  const bool back = vertical ? up : left;
  if (back) {
    const int n = lockedSize();
    selection.limitTo(n);
    // Going back from nothing starts at the last frame. This is handled here because
    // stepSelectionBack leaves an empty selection empty.
    if (selection.isEmpty()) {
      if (n > 0) selection.setOnly(n - 1);
    } else if (shift && selection.first() == 0) {
      return true;
    } else {
      stepSelectionBack(shift);
    }
  } else {
    const int n = lockedSize();
    selection.limitTo(n);
    // An extension already at the last frame returns without a redraw; an empty selection goes on
    // to start at the first frame.
    if (shift && !selection.isEmpty() && selection.last() >= n - 1) return true;
    stepSelectionForward(shift);
  }
  objectRefresh(true, false);
  return true;
}

// ---- Host messages ------------------------------------------------------------------------------

void BpfViewBase::setViewValues(int count, EditorAtom *atoms) {
  if (!atoms || count < 1) return;
  int first = 0, column = editedColumn();
  if (multiColumn()) {
    if (!isInt(atoms[0])) return;
    column = atoms[0].intValue;
    first = 1;
  }
  if (column < 0 || (multiColumn() && column >= int(clipboardColumns().size()))) return;
  const BpfLane lane = laneFor(column);
  {
    BpfEditBracket bracket(lane);
    const int n = lane.size();
    // An incomplete triple at the end is ignored, and one with wrong atom types is skipped whole,
    // so the later ones stay aligned.
    for (int k = first; k + 2 < count; k += 3) {
      if (!isInt(atoms[k]) || !isFloat(atoms[k + 1]) || !isFloat(atoms[k + 2])) continue;
      const int i = atoms[k].intValue;
      // The size read before the loop stays valid, because writing a point adds and removes no
      // frames.
      if (i >= 0 && i < n) lane.write(i, atoms[k + 1].floatValue, atoms[k + 2].floatValue);
    }
  }
  if (container) container->repaint();
}

void BpfViewBase::addViewValues(int count, EditorAtom *atoms) {
  if (!atoms || count < 1) return;
  int first = 0, column = editedColumn();
  if (multiColumn()) {
    if (!isInt(atoms[0])) return;
    column = atoms[0].intValue;
    first = 1;
    // A negative column fills every column; a column past the track adds nothing.
    if (column >= int(clipboardColumns().size())) return;
  } else if (column < 0) {
    return;
  }
  const BpfLane lane = laneFor(column);
  {
    BpfEditBracket bracket(lane);
    for (int k = first; k + 1 < count; k += 2) {
      if (!isFloat(atoms[k]) || !isFloat(atoms[k + 1])) continue;
      const int i = lane.insert(atoms[k].floatValue, atoms[k + 1].floatValue);
      // The selection follows after each insert, because the next index already counts the frames
      // inserted so far.
      if (i >= 0) selection.itemInserted(i);
    }
  }
  if (container) container->repaint();
}

void BpfViewBase::deleteViewValues(int count, EditorAtom *atoms) {
  if (!atoms) return;
  const BpfLane lane = laneFor(juce::jmax(0, editedColumn()));
  std::vector<int> listed;
  {
    BpfEditBracket bracket(lane);
    // All listed indexes refer to the track as it was before the message, so they are gathered and
    // checked before the first removal.
    const int n = lane.size();
    for (int k = 0; k < count; ++k)
      if (isInt(atoms[k]) && atoms[k].intValue >= 0 && atoms[k].intValue < n)
        listed.push_back(atoms[k].intValue);
    // Repeats must go: for 4, 2, 4 the frames 2 and 4 are removed once each, while a second 4
    // would take the frame that had moved into that place.
    std::sort(listed.begin(), listed.end());
    listed.erase(std::unique(listed.begin(), listed.end()), listed.end());
    // Exactly the listed frames go, highest first.
    BpfEditing::removeRuns(lane, listed, nullptr);
  }
  // The multi view keeps the surviving selected frames under their new indexes; the single view
  // drops the whole selection.
  if (multiColumn())
    selection.setFromList(BpfEditing::afterRemoves(selection.indexes(), listed), INT_MAX);
  else
    selection.clear();
  if (container) container->repaint();
}
