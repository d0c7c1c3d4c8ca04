// The score view's selection and the edit tool's gestures: hit test, rubber band, moves in time
// and in pitch, duration drags, notes added under the pointer, and the reports of each edit.
#include <cmath>
#include <vector>

#include "EditorContainer.h"
#include "ScoreEditor.h"
#include "ViewReport.h"
#include "ZenkGuiInterfaceScore.h"

juce::Array<int> ScoreEditor::getSelection() { return selectedIndexes.indexes(); }

void ScoreEditor::setSelection(juce::Array<int> indexes, bool asRanges) {
  lockData();
  const int size = dataSize();
  unlockData();
  selectedIndexes.setFrom(indexes, asRanges, size);
  repaint();
}

// ---- Hit test and rectangle ------------------------------------------------------------------

int ScoreEditor::noteAt(int x, int y) {
  const bool vertical = isVertical();
  const int along = vertical ? y : x, across = vertical ? x : y;
  // Only notes that start by the pointer's time (plus the tolerance) and are long enough to
  // reach back to it can be hit: a window found by bisection, walked in index order.
  const double tLate = double(pixelToTime(float(along + 3)));
  const double tEarly = double(pixelToTime(float(along - 3)));
  const IndexRange range = rangeBetween(juce::jmin(tEarly, tLate), juce::jmax(tEarly, tLate));
  const int n = dataSize();
  for (int i = range.first; i <= range.last && i < n; ++i) {
    Note note;
    if (!readNote(i, note)) continue;
    const int start = timeToPixel(note.onset), end = timeToPixel(note.onset + note.duration);
    const int row = pitchToPixel(note.pitch);
    if (start - 2 <= along && along <= end + 2 && row - 2 <= across && across <= row + 2) return i;
  }
  return -1;
}

void ScoreEditor::scoreSelectInRect(juce::Rectangle<int> r) {
  const bool vertical = isVertical();
  const IndexRange window = visibleRange();
  const double t0 = pixelToTime(float(vertical ? r.getY() : r.getX()));
  const double t1 = pixelToTime(float(vertical ? r.getBottom() : r.getRight()));
  const double pLow = pixelToPitch(float(vertical ? r.getX() : r.getBottom()));
  const double pHigh = pixelToPitch(float(vertical ? r.getRight() : r.getY()));
  const int n = dataSize();
  for (int i = window.first; i <= window.last && i < n; ++i) {
    Note note;
    if (!readNote(i, note)) continue;
    if (note.onset + note.duration >= t0 && note.onset <= t1 && pLow <= note.pitch && note.pitch <= pHigh)
      selectedIndexes.add(i);
  }
}

// ---- Gestures --------------------------------------------------------------------------------

void ScoreEditor::startDragging(int x, int y, int dx, int dy, bool extend, bool) {
  lockData();
  limitSelection();
  const int i = noteAt(x, y);
  unlockData();
  // Pressing a selected note drags the whole selection.
  moveActive = selectedIndexes.press(i, extend);
  if (i < 0) {
    rubberBandActive = true;
    setSelectionRect(x, y, dx, dy);
  }
  refresh();
}

void ScoreEditor::dragSelection(int, int, int dx, int dy, bool) {
  if (durationDrag) {
    dragAlongX = isVertical() ? 0 : 1;
    dragAxisFixed = true;
  } else if (!dragAxisFixed) {
    dragAlongX = std::abs(dy) < std::abs(dx) ? 1 : 0;
    dragAxisFixed = true;
  }
  dragDeltaX = dragAlongX == 1 ? dx : 0;
  dragDeltaY = dragAlongX == 1 ? 0 : dy;
}

void ScoreEditor::endSelecting() {
  lockData();
  scoreSelectInRect(selectionBounds);
  unlockData();
  rubberBandActive = false;
  refresh();
}

void ScoreEditor::endMovingSelection() {
  ViewReport report({"set"});
  beginEdit();
  limitSelection();
  if (durationDrag)
    scoreChangeDurationForSelection(isVertical() ? dragDeltaY : dragDeltaX, report);
  else
    scoreMoveSelection(dragDeltaX, dragDeltaY, report);
  endEdit();
  moveActive = dragAxisFixed = durationDrag = false;
  dragDeltaX = dragDeltaY = 0;
  refresh();
  sendReport(report);
}

// ---- Edits -----------------------------------------------------------------------------------

void ScoreEditor::scoreMoveSelection(int dx, int dy, ViewReport &report) {
  if (!scoreTable()) return;
  const bool vertical = isVertical();
  const int alongTime = vertical ? dy : dx, acrossTime = vertical ? dx : dy;
  if (alongTime == 0 && acrossTime == 0) return;
  limitSelection();
  if (selectedIndexes.isEmpty()) return;
  if (alongTime != 0) {
    report = ViewReport({"set"});
    if (!scoreTable()->move) return;
    // Every onset moves by the same time, the offset's worth, so the notes keep their order and
    // spacing; no onset is drawn to its pixel (notes closer than a pixel would fall together).
    const double shift = timeOfPixels(alongTime);
    // Where each selected note is now: every move renumbers the others, processed or not, so
    // each note moves exactly once and the selection ends naming the moved notes.
    std::vector<int> current(selectedIndexes.indexes().begin(), selectedIndexes.indexes().end());
    const int count = int(current.size());
    for (int step = 0; step < count; ++step) {
      const int k = alongTime > 0 ? count - 1 - step : step;
      const int index = current[size_t(k)];
      Note note;
      if (!readNote(index, note)) continue;
      const double onset = note.onset + shift;
      if (!std::isfinite(onset)) continue;
      scoreTable()->move(object, data, nullptr, index, onset);
      const int to = indexAfterMove(onset);
      for (int &c : current) c = IndexSelection::afterMove(c, index, to);
      report.add({EditorAtom::fromInt(index), EditorAtom::fromFloat(onset)});
    }
    selectedIndexes.clear();
    for (int c : current) selectedIndexes.add(c);
    contentChangedHere();
    return;
  }
  report = ViewReport({"set", "pitch"});
  if (!scoreTable()->set_pitch) return;
  // The first selected note follows the pointer to a whole pitch; every note moves by the same
  // whole number of semitones, so fractions of pitches are kept. The shift is measured from the
  // note's own pitch, not from the pitch of its row: a black key shares its natural's line.
  Note reference;
  if (!readNote(selectedIndexes.first(), reference)) return;
  const int at = pitchToPixel(reference.pitch);
  const double shift = double(pixelToPitch(float(at + acrossTime))) - std::floor(reference.pitch);
  if (shift == 0.0 || !std::isfinite(shift)) return;
  for (int k : selectedIndexes.indexes()) {
    Note note;
    if (!readNote(k, note)) continue;
    const double pitch = juce::jlimit(0.0, 127.0, note.pitch + shift);
    scoreTable()->set_pitch(object, data, nullptr, k, pitch);
    report.add({EditorAtom::fromInt(k), EditorAtom::fromFloat(pitch)});
  }
}

void ScoreEditor::scoreChangeDurationForSelection(int delta, ViewReport &report) {
  report = ViewReport({"set", "duration"});
  if (delta == 0 || !scoreTable() || !scoreTable()->set_duration) return;
  limitSelection();
  const juce::Array<int> entries = selectedIndexes.indexes();
  for (int e = entries.size() - 1; e >= 0; --e) {
    Note note;
    if (!readNote(entries[e], note)) continue;
    const double end = pixelToTime(float(timeToPixel(note.onset + note.duration) + delta));
    if (!std::isfinite(end)) continue;
    const double duration = juce::jmax(1.0, end - note.onset);
    scoreTable()->set_duration(object, data, nullptr, entries[e], duration);
    report.add({EditorAtom::fromInt(entries[e]), EditorAtom::fromFloat(duration)});
  }
  contentChangedHere();
}

void ScoreEditor::addToLocation(int x, int y, bool keepSelection) {
  const bool vertical = isVertical();
  const int p = vertical ? y : x;
  const double onset = pixelToTime(float(p));
  const double pitch = pixelToPitch(float(vertical ? x : y));
  if (!keepSelection) selectedIndexes.clear();
  beginEdit();
  const double before =
      scoreTable() && scoreTable()->get_duration ? scoreTable()->get_duration(object, data) : 0.0;
  const int index = addNote({onset, pitch, 100.0});
  endEdit();
  if (index < 0) {
    // A full track took nothing: nothing is selected, moved or reported.
    refresh();
    return;
  }
  selectedIndexes.itemInserted(index);
  selectedIndexes.add(index);
  if (onset + 100.0 > before && onset + 100.0 > double(originalLength)) {
    originalLength = float(onset + 100.0);
    if (container) {
      const float domainBefore = container->domainLength;
      if (onset > double(container->domainLength)) container->domainLength = float(onset + 100.0);
      // The container measures its domain again from every view; the zoom is taken from the
      // domain it settles on, so that the new note stays under the pointer.
      container->updateContainer(false, false);
      if (container->domainLength != domainBefore) {
        const double s = double(domainExtent());
        const double zoom =
            double(p) * double(container->domainLength) / (s * (double(container->offset) + onset));
        // A note at the domain start (or a view without extent) gives no usable zoom.
        if (std::isfinite(zoom) && zoom > 0.0) {
          container->setXZoom(float(zoom));
          container->updateContainer(false, true);
        }
      }
    }
  }
  moveActive = true;
  ViewReport report({"add"});
  report.add({EditorAtom::fromInt(index), EditorAtom::fromFloat(onset), EditorAtom::fromFloat(pitch)});
  refresh();
  sendReport(report);
}

void ScoreEditor::commandAltInteraction(int x, int y, bool extend) {
  lockData();
  const int hit = noteAt(x, y);
  unlockData();
  if (hit >= 0) {
    durationDrag = true;
    startDragging(x, y, 0, 0, extend, true);
    // A shift press that deselected starts no drag, so no duration change waits for a release.
    if (!moveActive) durationDrag = false;
    return;
  }
  addToLocation(x, y, extend);
  durationDrag = moveActive;
  renderShapeImages();
  refresh();
}
