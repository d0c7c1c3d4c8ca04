// The waveform views' editing: the drag selection, the pen, the keys, the clipboard and the edit
// reports, shared by the single and the multi-wave view through their table hooks.
#include <atomic>
#include <cmath>
#include <vector>

#include "EditorClipboard.h"
#include "EditorContainer.h"
#include "EditorModifiers.h"
#include "WaveClipText.h"
#include "WaveViewBase.h"
#include "ZenkEditorListener.h"
#include "ZenkGuiInterface.h"

namespace {
// Turns drags, pen strokes and keys into selection changes and sample writes, reaching the samples
// through the virtual table hooks so that both kinds of view share the code. A write opens with
// beginEdit, checks the table's size again, changes samples and closes with endEdit; redraw
// requests and reports follow outside that bracket. A selection runs from startDragging through
// setSelectionRect to endSelecting, a stroke from addToLocation through dragWithCommand to
// endDrawing, and each step relies on state left by the press. Selection bounds are inclusive,
// with -1 for none.
constexpr int kArrowReadoutMs = 500;
}

bool WaveViewBase::vertical() const { return container && container->isVertical(); }

double WaveViewBase::indexAtPixel(int pixel) { return viewMapping().sampleAt(pixel); }

// A table without an edit bracket falls back to the plain lock. It must supply begin_edit and
// end_edit together, or an edit would open with one kind of bracket and close with the other.
void WaveViewBase::beginEdit() {
  if (table && table->begin_edit)
    table->begin_edit(object, data);
  else
    lockData();
}

void WaveViewBase::endEdit() {
  if (table && table->end_edit)
    table->end_edit(object, data);
  else
    unlockData();
}

// Audio buffers announce no change of their own: the cached reductions and the image go now.
void WaveViewBase::dataEdited() {
  // The reductions are dropped before the redraw is requested, so the next image is not drawn from
  // old ones.
  dataChanged();
  objectRefresh(true, false);
}

void WaveViewBase::reportSet(int from, int to) {
  if (!container || !container->outputChangedValuesEnabled || !container->listener) return;
  // Four atoms are the longest form: samples 10 to 20 of wave 2 go out as "set 2 10 20", or as
  // "set 10 20" when no wave is named.
  EditorAtom atoms[4];
  int count = 0;
  atoms[count++] = EditorAtom::fromString("set");
  if (reportedWave() >= 0) atoms[count++] = EditorAtom::fromInt(reportedWave());
  atoms[count++] = EditorAtom::fromInt(from);
  atoms[count++] = EditorAtom::fromInt(to);
  container->listener->outputChangedValues(container->getReportIndexOfView(this), count, atoms);
}

// ---- Mouse -------------------------------------------------------------------------------------

void WaveViewBase::startDragging(int x, int y, int, int, bool extend, bool) {
  pickWave(x, y);
  const int a = vertical() ? y : x;
  // Until endSelecting clears this, paint keeps showing the existing data image even if a redraw
  // is pending.
  selecting = true;
  dragExtent = a;
  selection.press(indexAtPixel(a), readSize(), extend);
  if (container) container->repaint();
}

void WaveViewBase::setSelectionRect(int x, int y, int dx, int dy) {
  if (!selecting) return;
  const bool v = vertical();
  // The position is the press point plus the whole distance dragged, so rounding does not build up
  // from step to step.
  selection.drag(indexAtPixel(v ? y + dy : x + dx), readSize());
  dragExtent = v ? dy : dx;
  objectRefresh(false, false);
}

void WaveViewBase::endSelecting() {
  selecting = false;
  dragExtent = -1;
  objectRefresh(false, false);
}

bool WaveViewBase::changePosition(int x, int y, bool show) {
  changingPosition = show;
  positionX = x;
  positionY = y;
  if (container) container->repaint();
  return true;
}

bool WaveViewBase::penLane(int *start, int *size) {
  *start = 0;
  *size = vertical() ? getWidth() : getHeight();
  return *size >= 1;
}

void WaveViewBase::addToLocation(int x, int y, bool) {
  pickWave(x, y);
  lastDrawX = x;
  lastDrawY = y;
  drawing = true;
  // A click is a stroke of no length: the previous and current points coincide, so the ramp starts
  // and ends at one pixel.
  dragWithCommand(x, y, 0, 0);
}

void WaveViewBase::dragWithCommand(int x, int y, int dx, int dy) {
  const int cx = x + dx, cy = y + dy;
  const int n = readSize();
  int laneStart = 0, laneSize = 0;
  if (n >= 1 && penLane(&laneStart, &laneSize)) {
    WaveMapping m = viewMapping();
    // Stays 0 because the valueAt lambda subtracts the lane's first pixel itself before asking the
    // mapping.
    m.laneStart = 0;
    m.laneSize = laneSize;
    const bool v = m.vertical;
    // Along the domain axis, the previous point first unless the current one lies before it.
    int ad = v ? lastDrawY : lastDrawX, av = v ? lastDrawX : lastDrawY;
    int bd = v ? cy : cx, bv = v ? cx : cy;
    if (bd < ad) {
      std::swap(ad, bd);
      // The values swap along with the positions, so a stroke drawn backwards from pixel 50 to 20
      // keeps each height at its own end.
      std::swap(av, bv);
    }
    const int i1 = WaveSelection::toIndex(m.sampleAt(ad)), i2 = WaveSelection::toIndex(m.sampleAt(bd));
    auto valueAt = [&](int p) {
      const double value = m.valueAt(double(p) - laneStart);
      // NaN and infinities become the lower bound, and finite values are held between viewMin and
      // viewMax, so a pen outside the lane writes the nearest bound.
      if (!std::isfinite(value)) return double(viewMin);
      return value > viewMax ? double(viewMax) : std::max(value, double(viewMin));
    };
    const double lv = valueAt(av), rv = valueAt(bv);
    // These four steps leave 0 <= from <= to < n. With n = 100, indexes 95 to 130 become 95 to 99,
    // 120 to 130 become 99 to 99, and -8 to -3 become 0 to 0.
    int from = std::max(i1, 0);
    int to = i2 >= 0 ? i2 : from;
    to = std::min(to, n - 1);
    from = from < n ? from : to;
    beginEdit();
    // The wave and the size are checked again where they are written.
    const int k = editedColumn();
    const bool written = k >= 0 && to < tableSize();
    if (written) tableInterpolate(k, from, to, lv, rv);
    endEdit();
    // The listener is called after endEdit, so it does not run inside the edit bracket.
    if (written) {
      dataEdited();
      reportSet(from, to);
    }
  }
  // Kept even when nothing was written, so the next ramp starts where the pen really is.
  lastDrawX = cx;
  lastDrawY = cy;
  penDrawn();
}

// ---- Keys --------------------------------------------------------------------------------------

void WaveViewBase::ArrowKeysTimer::timerCallback() {
  owner.arrowKeysActive = false;
  // JUCE timers repeat until stopped; this makes it fire once per arrow move.
  stopTimer();
  if (owner.listener) owner.listener->doAction("refresh");
}

bool WaveViewBase::keyPressed(const juce::KeyPress &key) {
  const int code = key.getKeyCode();
  const EditorModifiers mods = EditorModifiers::fromJuce(key.getModifiers());
  const int k = mods.isShiftDown() ? 5 : 1;
  const bool v = vertical();
  const bool left = code == juce::KeyPress::leftKey, right = code == juce::KeyPress::rightKey;
  const bool up = code == juce::KeyPress::upKey, down = code == juce::KeyPress::downKey;
  if (left || right || up || down) {
    const bool along = v ? up || down : left || right;
    if (along) {
      // Without a selected range, or with command held, the key is consumed but does nothing.
      if (mods.isCommandDown() || selection.isEmpty()) return true;
      if (!arrowKeysTimer) arrowKeysTimer = std::make_unique<ArrowKeysTimer>(*this);
      // Each move restarts the wait, so the readout stays up while the key repeats.
      arrowKeysTimer->stopTimer();
      const WaveMapping m = viewMapping();
      selection.arrow(
          v ? down : right, mods.isAltDown(), mods.isCtrlDown() && !mods.isAltDown(), k, readSize(),
          [&](double i) { return m.samplePixel(i); }, [&](double p) { return m.sampleAt(int(p)); });
      arrowKeysActive = true;
      objectRefresh(rendersOnArrowKeys(), false);
      arrowKeysTimer->startTimer(kArrowReadoutMs);
      return true;
    }
    // Across the domain axis: up and right go toward larger values.
    if (mods.isCommandDown())
      incrementSelection(v ? (right ? k : -k) : (up ? -k : k));
    else
      stepForemost(v ? left : down);
    return true;
  }
  juce::juce_wchar c = key.getTextCharacter();
  // Some key presses carry no text character; the key code stands in for it, lower-cased so that
  // one comparison covers both cases.
  if (c == 0) c = juce::juce_wchar(code);
  c = juce::CharacterFunctions::toLowerCase(c);
  if (c != 'c' && c != 'x' && c != 'v') return false;
  if (!mods.isCommandDown()) return true;
  int from = 0, to = 0;
  if (c == 'c')
    copySelection(&from, &to);
  else if (c == 'x')
    cutSelection();
  else
    pasteToWave();
  return true;
}

void WaveViewBase::incrementSelection(int pixels) {
  const WaveMapping m = viewMapping();
  // The delta is the value found `pixels` away from where zero is drawn, so it scales with the
  // visible range: 200 pixels for -1 to 1 make about 0.01 a pixel. Pixel y grows downward, which
  // is why the up key passes a negative count in a horizontal view.
  const double delta = m.valueAt(double(m.valuePixel(0.0)) + pixels);
  const int n = readSize();
  // A delta that is not finite would ruin the samples it is added to, so it stops here before any
  // edit opens.
  if (!selection.within(n) || !std::isfinite(delta)) return;
  const int from = selection.start, to = selection.end;
  beginEdit();
  const int k = editedColumn();
  const bool written = k >= 0 && to < tableSize();
  if (written) tableIncrement(k, from, to, delta);
  endEdit();
  if (!written) return;
  dataEdited();
  reportSet(from, to);
}

// ---- Clipboard ---------------------------------------------------------------------------------

bool WaveViewBase::copySelection(int *from, int *to) {
  if (selection.isEmpty()) return false;
  if (container) container->cursorChanged(juce::MouseCursor::WaitCursor);
  juce::String text;
  lockData();
  // Clipped under the lock, against the size that holds while the samples are read. The clipped
  // bounds also go back to cutSelection.
  bool copied = selection.clipped(tableSize(), from, to);
  if (copied) {
    float *values = nullptr;
    int size = 0, stride = 1;
    tableGetPtr(firstColumn(), &values, &size, &stride);
    // A frame never yields more values than the stride, or the copy would run into the next frame.
    // With stride 2, frame 3 starts at value 6.
    const int waves = juce::jmin(tableWaves(), juce::jmax(stride, 1));
    copied = values && waves >= 1 && *to < size;
    if (copied)
      text = WaveClipText::write(values + size_t(*from) * size_t(stride), *to - *from + 1, waves, stride);
  }
  unlockData();
  // The clipboard is written only after the lock is released, and only on success.
  if (copied) EditorClipboard::get().copyTextToClipboard(text);
  if (container) container->cursorChanged(juce::MouseCursor::NormalCursor);
  return copied;
}

void WaveViewBase::cutSelection() {
  int from = 0, to = 0;
  if (!copySelection(&from, &to)) return;
  beginEdit();
  // The lock was released after copying, so the table may have shrunk since; the size is tested
  // once more.
  const bool cut = to < tableSize();
  // The hook gets an end one past the last sample: a selection of 3 to 5 is passed as 3 and 6.
  if (cut) tableDelete(from, to + 1);
  endEdit();
  if (!cut) return;
  reportSet(from, to);
  // The cursor marks the place of the cut, so a paste straight afterwards inserts there.
  selection.cursor = from;
  selection.start = selection.end = -1;
  dataEdited();
}

void WaveViewBase::pasteToWave() {
  std::vector<double> values;
  // Text that does not parse ends the paste before any edit opens.
  if (!WaveClipText::parse(EditorClipboard::get().getTextFromClipboard(), values)) return;
  if (container) container->cursorChanged(juce::MouseCursor::WaitCursor);
  beginEdit();
  const int n = tableSize(), waves = tableWaves();
  float *p = nullptr;
  int size = 0, stride = 1;
  // Writes frames from `first` on through the table's pointer, whole frames of `waves` values.
  auto writeFrames = [&](int first, int frames, size_t count) {
    // The pointer is fetched on each call because an insertion by tableShift may have changed the
    // buffer or its size.
    tableGetPtr(firstColumn(), &p, &size, &stride);
    const int w = juce::jmin(waves, juce::jmax(stride, 1));
    if (!p || w < 1) return;
    size_t j = 0;
    for (int f = first; f < first + frames && f < size && j < count; ++f)
      for (int c = 0; c < w && j < count; ++c, ++j)
        // The audio thread may be reading the same values: a relaxed atomic write.
        std::atomic_ref<float>(p[size_t(f) * size_t(stride) + size_t(c)])
            .store(float(values[j]), std::memory_order_relaxed);
  };
  // A selected range is overwritten in place and the length stays the same. Six values pasted over
  // samples 10 to 13 of a single wave write four and drop two; too few values leave the remaining
  // samples as they were.
  if (!selection.isEmpty()) {
    int from = 0, to = 0;
    if (!values.empty() && waves >= 1 && selection.clipped(n, &from, &to)) {
      writeFrames(from, to - from + 1, values.size());
      // One writer call, so that the track's listeners hear of the whole paste.
      tableSet(firstColumn(), from, values[0]);
    }
  } else if (selection.cursor >= 0 && selection.cursor < n && waves >= 1) {
    const int at = selection.cursor;
    // Only whole frames go in, and no more than fit from the cursor to the end: with n = 100, the
    // cursor at 98 and five values of one wave, two are inserted.
    const int frames = int(std::min<size_t>(values.size() / size_t(waves), size_t(n - at)));
    if (frames > 0) {
      // Room is made before writing; in the other order the shift would move the new values too.
      tableShift(at, frames);
      writeFrames(at, frames, size_t(frames) * size_t(waves));
    }
    // The inserted frames become the selection, or the one sample at the cursor if there were
    // none.
    selection.start = at;
    selection.end = frames > 0 ? at + frames - 1 : at;
    selection.cursor = -1;
  }
  endEdit();
  dataEdited();
  if (container) container->cursorChanged(juce::MouseCursor::NormalCursor);
}
