// The traces view's gestures: picking a trace point, range drags over the domain axis, and moving
// drags that change the values, colours or thicknesses of the selected frames.
#include <atomic>
#include <cmath>

#include "EditorContainer.h"
#include "TracesEditor.h"
#include "ZenkGuiInterfaceTraces.h"

namespace {

// A domain value held to what an int can count, truncated toward zero.
int truncated(double v) {
  // Casting NaN or an out-of-range double to int is undefined behaviour, so both are settled
  // before the cast. The negated test lets NaN through together with the very low values, and NaN
  // becomes 0. So 3.9 gives 3 and 5e9 gives 2000000000.
  if (!(v > -2e9)) return v != v ? 0 : -2000000000;
  if (v > 2e9) return 2000000000;
  return int(v);
}

}  // namespace

// ---- Selection -------------------------------------------------------------------------------

juce::Array<int> TracesEditor::getSelection() {
  // Equal edges count as no selection, which also covers the initial state where both are -1.
  if (edges.start == edges.end) return {};
  return {truncated(edges.start), truncated(edges.end)};
}

// A range takes the first two entries as its edges, a plain list its first and last. A list too
// short for its kind leaves the edges as they were.
void TracesEditor::setSelection(juce::Array<int> indexes, bool asRange) {
  if (asRange && indexes.size() >= 2) {
    edges.start = indexes[0];
    edges.end = indexes[1];
  } else if (!asRange && !indexes.isEmpty()) {
    edges.start = indexes.getFirst();
    edges.end = indexes.getLast();
  }
  repaint();
}

// ---- Picking ---------------------------------------------------------------------------------

int TracesEditor::getTraceAt(int x, int y, double *first, double *second) {
  // The result is the frame hit, or -1. The two out parameters are written only on a hit, so
  // callers preset them.
  if (!tracesTable()) return -1;
  const bool vertical = isVertical();
  const int along = vertical ? y : x, across = vertical ? x : y;
  int found = -1;
  lockData();
  const int n = traceCount(), length = frameCount();
  const double r = pixelToValue(float(across));
  if (timeTagged()) {
    // A pointer outside the data gives frame -1, which the loop condition turns into no hit.
    const int frame = TracesRules::frameHolding(domainAt(along), length, timesReader());
    for (int k = 0; frame >= 0 && k < n; ++k) {
      Segment s;
      if (!readTrace(frame, k, s)) continue;
      // The band reaches half the thickness to either side of the value: value 10 with thickness 4
      // is hit strictly between 8 and 12. As both tests are strict, a thickness of 0 cannot be
      // hit. Where bands overlap, the lowest trace index wins.
      const double half = TracesRules::bandThickness(s.h0) / 2;
      if (s.u0 + half > r && s.u0 - half < r) {
        *first = s.t0;
        *second = s.t1;
        found = frame;
        break;
      }
    }
  } else if (tracesTable()->get_ptr) {
    const double position = domainAt(along);
    // The range is tested before the cast, because truncation would turn -0.5 into frame 0.
    const int frame = position >= 0.0 && position < double(length) ? int(position) : -1;
    int frameSize = 0, columns = 0;
    float *values = nullptr;
    tracesTable()->get_ptr(object, data, &frameSize, &columns, &values);
    const int vc = juce::jmax(valueColumn, 0);
    // Without a thickness column no band can hold the pointer.
    if (frame >= 0 && values && columns > 0 && frameSize >= n * columns && thicknessColumn >= 0 &&
        thicknessColumn < columns) {
      for (int k = 0; k < n; ++k) {
        // Frames lie frameSize floats apart and rows within a frame columns floats apart: with 12
        // and 3, row 1 of frame 2 starts at 27. The 64-bit product keeps long tracks from
        // overflowing int.
        const float *row = values + int64_t(frame) * frameSize + int64_t(k) * columns;
        const double u = vc < columns ? row[vc] : 0.0, h = TracesRules::bandThickness(row[thicknessColumn]);
        if (u - h / 2 < r && r < u + h / 2) {
          *first = *second = frame;
          found = frame;
          break;
        }
      }
    }
    // Pairs with get_ptr even when it gave no values, and runs while the data is still locked.
    if (tracesTable()->release_ptr) tracesTable()->release_ptr(object, data);
  }
  unlockData();
  return found;
}

// ---- Gestures --------------------------------------------------------------------------------

void TracesEditor::startDragging(int x, int y, int, int, bool extend, bool) {
  const int along = isVertical() ? y : x;
  edges.extending = false;
  selectingRange = true;
  edges.lastOffset = along;
  double first = -1.0, second = -1.0;
  const int frame = getTraceAt(x, y, &first, &second);
  // A pick turns the gesture from a range drag into a moving drag; moveActive is what lets
  // dragSelection act.
  if (frame >= 0) {
    selectingRange = false;
    moveActive = true;
    pickedFrame = frame;
    lastPointerX = x;
    lastPointerY = y;
    dragWrote = false;
    dragColumnReported = false;
    double &start = edges.start, &end = edges.end;
    // Extending grows the span just far enough to take in the picked frame; a frame already inside
    // changes nothing. An edge of -1 means there is no span yet, so the pick becomes the span.
    if (extend) {
      if (start != -1.0 && end != -1.0) {
        if (first < start)
          start = first;
        else if (second > end)
          end = second;
      } else {
        start = first;
        end = second;
      }
    } else {
      lockData();
      const bool tagged = timeTagged();
      unlockData();
      // A pick inside the selection keeps it, so the drag moves the selected frames together. With
      // 10 to 40 selected, picking a segment from 20 to 30 keeps the span, while one from 40 to 50
      // replaces it.
      const bool covers = tagged ? (first >= start && end >= second) : (start <= frame && frame <= end);
      if (!covers) start = first, end = second;
    }
  } else {
    edges = TracesRangeEdges::press(edges, domainAt(along), along, extend);
  }
  repaint();
}

// The flags choose which column dragSelectedFrames writes and hold until endMovingSelection clears
// them. Shift also serves as the extend flag, so a colour drag extends the selection at its press.
void TracesEditor::commandAltInteraction(int x, int y, bool shift) {
  colorDrag = shift;
  thicknessDrag = !shift;
  startDragging(x, y, 0, 0, shift, true);
}

void TracesEditor::setSelectionRect(int x, int y, int dx, int dy) {
  const bool vertical = isVertical();
  const int pressed = vertical ? y : x, distance = vertical ? dy : dx;
  TracesRangeEdges::Limits limits;
  lockData();
  if (timeTagged()) {
    limits.endAt = limits.endTo =
        tracesTable() && tracesTable()->get_duration ? tracesTable()->get_duration(object, data) : 0.0;
  } else {
    // With 100 frames, an end at 100 or beyond becomes 99, while 99.5 stays as it is.
    limits.endAt = frameCount();
    limits.endTo = frameCount() - 1;
  }
  unlockData();
  edges = TracesRangeEdges::step(edges, distance, domainAt(pressed + distance), domainAt(pressed), limits);
  objectRefresh(false, false);
}

void TracesEditor::endSelecting() {
  selectingRange = false;
  edges.lastOffset = -1;
  lockData();
  // Only time-tagged spans snap to frame times. Sampled edges may stay fractional; their users
  // truncate them.
  if (timeTagged()) {
    const auto [start, end] = TracesRules::snapOutward(edges.start, edges.end, frameCount(), timesReader());
    edges.start = start;
    edges.end = end;
  }
  unlockData();
  objectRefresh(false, false);
}

void TracesEditor::dragSelection(int x, int y, int dx, int dy, bool) {
  if (!moveActive) return;
  const int px = x + dx, py = y + dy;
  // Motion is the change since the previous step, measured across the domain axis: horizontal in a
  // vertical view, else vertical.
  const int motion = isVertical() ? px - lastPointerX : py - lastPointerY;
  // A step across the domain axis only changes nothing (and leaves every value exactly as it is).
  if (motion != 0 && tracesTable()) {
    beginEdit();
    const int missing = dragSelectedFrames(motion);
    endEdit();
    contentDirty = true;
    // Said after the edit bracket is closed, once per drag.
    if (missing >= 0 && !dragColumnReported) {
      dragColumnReported = true;
      postError("traces: column " + juce::String(missing) +
                " is not a column of the track; the drag changes nothing");
    }
  }
  // Stored even when nothing was written, so that the next step applies just its own increment.
  // Pointer positions 100, 103 and 105 give motions 3 and 2; against a fixed press point the first
  // 3 would be applied twice.
  lastPointerX = px;
  lastPointerY = py;
}

void TracesEditor::endMovingSelection() {
  // One notice for the whole drag, so that the box and the other views of the track follow.
  if (dragWrote && tracesTable() && tracesTable()->announce_edit) {
    beginEdit();
    tracesTable()->announce_edit(object, data);
    endEdit();
  }
  dragWrote = false;
  dragColumnReported = false;
  moveActive = false;
  pickedFrame = lastPointerX = lastPointerY = -1;
  colorDrag = thicknessDrag = false;
}

// Must run inside the edit bracket, as it writes the track's values in place. Returns the number
// of a column the track lacks, for the caller to report, or -1 when there is nothing to report.
int TracesEditor::dragSelectedFrames(int motion) {
  if (!tracesTable()->get_ptr) return -1;
  int missing = -1;
  const int n = traceCount(), length = frameCount();
  int frameSize = 0, columns = 0;
  float *values = nullptr;
  tracesTable()->get_ptr(object, data, &frameSize, &columns, &values);
  // An unset value column falls back to column 0, whereas an unset colour or thickness column
  // stays negative and ends the drag quietly below.
  const int written = colorDrag ? colorColumn : thicknessDrag ? thicknessColumn : juce::jmax(valueColumn, 0);
  const bool usable = values && columns > 0 && frameSize >= n * columns;
  if (usable && (written < 0 || written >= columns)) {
    // No colour or thickness column: nothing to change. A column past the track's is a mistake.
    if (written >= columns) missing = written;
  } else if (usable) {
    // The change of a value by `motion` pixels along the range axis, in value units.
    const float base = float(valueToPixel(valueMin + valueRange / 2));
    // Taking the difference of two converted pixels cancels the axis offset and keeps its
    // direction. It is measured once, at the middle of the range, and applied to all selected
    // points alike.
    const double shift = pixelToValue(base + float(motion)) - pixelToValue(base);
    const double colourStep = TracesRules::colourStep(depthRange);
    auto changed = [&](double u, double q, double h) {
      if (colorDrag) return q - motion * colourStep;
      // Thickness changes by twice the shift because half of it lies on each side of the value, so
      // the band's edge keeps pace with the pointer.
      if (thicknessDrag) return h - 2.0 * (-shift);
      return u + shift;
    };
    auto cell = [&](int frame, int row) {
      return values + int64_t(frame) * frameSize + int64_t(row) * columns;
    };
    const int vc = juce::jmax(valueColumn, 0);
    // A column the track does not have reads as 0.
    auto read = [&](const float *row, int column) {
      return column >= 0 && column < columns ? double(row[column]) : 0.0;
    };
    // The audio thread may be reading the same values: a relaxed atomic write.
    auto store = [](float *at, double v) {
      std::atomic_ref<float>(*at).store(float(v), std::memory_order_relaxed);
    };
    if (timeTagged()) {
      const auto [from, to] = TracesRules::dragFrames(edges.start, edges.end, length, timesReader());
      // Rows are found afresh in every frame, not through what an earlier paint paired.
      if (indexColumn >= 0 && tracesTable()->clear_hashtable) {
        tracesTable()->clear_hashtable(object, data, currentRows);
        tracesTable()->clear_hashtable(object, data, nextRows);
      }
      // When no frames are covered, dragFrames gives 0 and -1, so this loop does not run.
      for (int f = juce::jmax(from, 0); f <= to && f < length; ++f)
        for (int k = 0; k < n; ++k) {
          Segment s;
          if (!readTrace(f, k, s)) continue;
          // The row the table paired with trace k: its own row, or the first whose Index is k.
          int row = k;
          if (indexColumn >= 0) {
            row = -1;
            for (int r = 0; r < n && row < 0 && indexColumn < columns; ++r) {
              // The size and finiteness tests come before the cast, which is undefined for NaN or
              // huge values. The cast truncates, so an Index of 2.7 pairs with trace 2.
              const float id = cell(f, r)[indexColumn];
              if (std::isfinite(id) && std::fabs(id) < 2147483648.0f && int64_t(id) == k) row = r;
            }
            // No row carries this trace's index in this frame, so there is nothing to write.
            if (row < 0) continue;
          }
          store(cell(f, row) + written, changed(s.u0, s.c0, s.h0));
          dragWrote = true;
        }
    } else {
      // Both ends are inclusive here: edges 2.7 and 5.2 change frames 2 to 5. An absent end of -1
      // gives an empty loop.
      const int from = juce::jmax(0, truncated(edges.start)),
                to = juce::jmin(length - 1, truncated(edges.end));
      for (int f = from; f <= to; ++f)
        for (int k = 0; k < n; ++k) {
          const float *point = cell(f, k);
          store(cell(f, k) + written,
                changed(read(point, vc), read(point, colorColumn), read(point, thicknessColumn)));
          dragWrote = true;
        }
    }
  }
  // Reached on every path after get_ptr, including those that wrote nothing.
  if (tracesTable()->release_ptr) tracesTable()->release_ptr(object, data);
  return missing;
}
