// The markers view's selection and the edit tool's gestures: rubber band, moves, duration and
// offset drags, markers added under the pointer, and the reports of each edit.
#include <cmath>

#include "EditorContainer.h"
#include "EditorTextField.h"
#include "MarkersEditor.h"
#include "ViewReport.h"
#include "ZenkGuiInterfaceMarkers.h"

juce::Array<int> MarkersEditor::getSelection() { return selectedIndexes.indexes(); }

void MarkersEditor::setSelection(juce::Array<int> indexes, bool asRanges) {
  lockData();
  const int size = dataSize();
  unlockData();
  selectedIndexes.setFrom(indexes, asRanges, size);
  repaint();
}

void MarkersEditor::closeCellEditor() {
  if (cellEditing) disableEditCell();
}

void MarkersEditor::startDragging(int x, int y, int dx, int dy, bool extend, bool) {
  closeCellEditor();
  // A drag kind set for an earlier press never outlives it.
  durationDrag = offsetDrag = false;
  const int i = markersGetIndexAt(isVertical() ? y : x);
  // Pressing a selected marker drags the whole selection.
  moveActive = selectedIndexes.press(i, extend);
  if (i < 0) {
    rubberBandActive = true;
    setSelectionRect(x, y, dx, dy);
  } else {
    draggedIndex = i;
  }
  refresh();
}

void MarkersEditor::dragSelection(int, int, int dx, int dy, bool) {
  dragDeltaX = dx;
  dragDeltaY = dy;
}

void MarkersEditor::endSelecting() {
  lockData();
  const bool vertical = isVertical();
  const float a = float(vertical ? selectionBounds.getY() : selectionBounds.getX());
  const float b = float(vertical ? selectionBounds.getBottom() : selectionBounds.getRight());
  const double t0 = pixelToTime(a), t1 = pixelToTime(b);
  const int n = dataSize();
  for (int i = 0; i < n; ++i) {
    Marker m;
    if (!readMarker(i, m)) continue;
    // Markers are in time order: none after the band's end can reach back into it but by a
    // negative offset, which the test below still sees.
    if (m.time + juce::jmax(m.duration, m.offset) >= t0 && m.time + juce::jmin(m.offset, 0.0) <= t1)
      selectedIndexes.add(i);
  }
  unlockData();
  rubberBandActive = false;
  refresh();
}

void MarkersEditor::endMovingSelection() {
  const int delta = isVertical() ? dragDeltaY : dragDeltaX;
  ViewReport report = durationDrag ? ViewReport({"set", "duration"})
                      : offsetDrag ? ViewReport({"set", "offset"})
                                   : ViewReport({"set"});
  beginEdit();
  limitSelection();
  if (durationDrag)
    markersChangeDurationInSelection(delta, report);
  else if (offsetDrag)
    markersChangeOffsetInSelection(delta, report);
  else
    markersMoveSelection(delta, report);
  finishEdit();
  moveActive = durationDrag = offsetDrag = false;
  dragDeltaX = dragDeltaY = 0;
  draggedIndex = -1;
  refresh();
  sendReport(report);
}

void MarkersEditor::markersMoveSelection(int delta, ViewReport &report) {
  if (delta == 0 || !markersTable() || !markersTable()->move) return;
  limitSelection();
  // Every marker moves by the same time, the delta's worth, so the markers keep their order and
  // spacing; no time is drawn to its pixel (markers closer than a pixel would fall together).
  const double shift = timeOfPixels(delta);
  // Where each selected marker is now: every move renumbers the others, processed or not, so each
  // marker is moved exactly once and the selection ends naming the moved markers.
  std::vector<int> current(selectedIndexes.indexes().begin(), selectedIndexes.indexes().end());
  const int count = int(current.size());
  for (int step = 0; step < count; ++step) {
    const int k = delta > 0 ? count - 1 - step : step;
    const int index = current[size_t(k)];
    const double newTime = timeAt(index) + shift;
    if (!std::isfinite(newTime)) continue;
    const int to = markersTable()->move(object, data, nullptr, index, newTime, cueColumn, labelColumn,
                                        durationColumn, offsetColumn);
    if (to < 0) continue;
    for (int &c : current) c = IndexSelection::afterMove(c, index, to);
    if (editedIndex >= 0) editedIndex = IndexSelection::afterMove(editedIndex, index, to);
    report.add({EditorAtom::fromInt(index), EditorAtom::fromFloat(newTime)});
  }
  selectedIndexes.clear();
  for (int c : current) selectedIndexes.add(c);
}

template <class NewValue, class Write>
void MarkersEditor::changeEachSelected(int delta, ViewReport &report, NewValue newValue, Write write) {
  if (delta == 0 || !markersTable()) return;
  limitSelection();
  const juce::Array<int> entries = selectedIndexes.indexes();
  for (int e = entries.size() - 1; e >= 0; --e) {
    const int k = entries[e];
    Marker m;
    if (!readMarker(k, m)) continue;
    const double value = newValue(m);
    if (!std::isfinite(value)) continue;
    write(k, value);
    report.add({EditorAtom::fromInt(k), EditorAtom::fromFloat(value)});
  }
}

void MarkersEditor::markersChangeDurationInSelection(int delta, ViewReport &report) {
  changeEachSelected(
      delta, report,
      [&](const Marker &m) {
        const double end = pixelToTime(float(timeToPixel(m.time + m.duration) + delta));
        return juce::jmax(0.0, end - m.time);
      },
      [&](int k, double duration) {
        if (markersTable()->set_duration)
          markersTable()->set_duration(object, data, nullptr, k, duration, durationColumn);
      });
}

void MarkersEditor::markersChangeOffsetInSelection(int delta, ViewReport &report) {
  changeEachSelected(
      delta, report,
      [&](const Marker &m) {
        return double(pixelToTime(float(timeToPixel(m.time + m.offset) + delta))) - m.time;
      },
      [&](int k, double offset) {
        if (markersTable()->set_offset)
          markersTable()->set_offset(object, data, nullptr, k, offset, offsetColumn);
      });
}

void MarkersEditor::addToLocation(int x, int y, bool keepSelection) {
  const int p = isVertical() ? y : x;
  const double time = pixelToTime(float(p));
  closeCellEditor();
  durationDrag = offsetDrag = false;
  if (!keepSelection) selectedIndexes.clear();
  MarkerRecord r;
  r.time = time;
  beginEdit();
  const int index = addMarker(r);
  const int size = dataSize();
  finishEdit();
  if (index < 0) {
    // A full track took nothing: nothing is selected, moved or reported.
    draggedIndex = -1;
    refresh();
    return;
  }
  selectedIndexes.itemInserted(index);
  selectedIndexes.add(index);
  draggedIndex = index;
  if (index == size - 1 && time > double(originalLength)) {
    originalLength = float(time);
    if (container) {
      if (time > double(container->domainLength)) container->domainLength = float(time);
      // The container measures its domain again from every view's data; the zoom is taken from
      // the domain it settles on, so that the new marker stays under the pointer.
      container->updateContainer(false, false);
      const double s = double(domainExtent());
      const double denominator = s * (double(container->offset) + time);
      const double zoom = double(p) * double(container->domainLength) / denominator;
      // A marker at the domain start (or a view without extent) gives no usable zoom.
      if (std::isfinite(zoom) && zoom > 0.0) {
        container->setXZoom(float(zoom));
        container->updateContainer(false, true);
      }
    }
  }
  moveActive = true;
  ViewReport report({"add"});
  report.add({EditorAtom::fromFloat(time)});
  refresh();
  sendReport(report);
}

void MarkersEditor::commandAltInteraction(int x, int y, bool extend) {
  closeCellEditor();
  const int hit = markersGetIndexAt(isVertical() ? y : x);
  if (hit >= 0) {
    const bool offsets = extend && offsetColumn >= 0;
    startDragging(x, y, 0, 0, extend, true);
    // The change kind belongs to this press only: a shift press that deselected starts no drag.
    if (moveActive) {
      durationDrag = !extend;
      offsetDrag = offsets;
    }
    return;
  }
  addToLocation(x, y, extend);
  if (moveActive) durationDrag = true;
  renderContentImage();
  refresh();
}
