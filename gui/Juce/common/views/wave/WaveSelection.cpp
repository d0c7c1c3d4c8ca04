// The waveform views' selection: press, drag and arrow keys over frame indexes.
#include "WaveSelection.h"

#include <algorithm>
#include <cmath>

int WaveSelection::toIndex(double i) {
  if (std::isnan(i)) return 0;
  // Held to 2^30 either way, an index can still be stepped by one frame in int without overflow.
  constexpr double limit = 1073741824.0;
  return int(std::clamp(std::trunc(i), -limit, limit));
}

void WaveSelection::press(double at, int, bool extend) {
  const int i = toIndex(at);
  extending = false;
  if (!extend) {
    start = end = pivot = cursor = i;
    dragState = 2;
  } else if (isEmpty()) {
    start = end = pivot = i;
    dragState = 0;
    cursor = -1;
  } else {
    extending = true;
    // Inside the range the nearer end moves and a tie goes to the end: with 10..20, a press at 14
    // (6 > 4) moves the start, one at 15 (5 > 5 fails) the end.
    if (i < start || (i <= end && end - i > i - start)) {
      start = i;
      pivot = end;
      dragState = 0;
    } else {
      end = i;
      pivot = start;
      dragState = 2;
    }
  }
}

void WaveSelection::drag(double at, int n) {
  const int p = toIndex(at);
  // Read before the range is rewritten below: the end that followed the pointer until now tells
  // whether this step goes down.
  const int before = dragState & 2 ? end : start;
  if (n <= 0) {
    start = end = -1;
    return;
  }
  start = std::clamp(std::min(pivot, p), 0, n - 1);
  end = std::clamp(std::max(pivot, p), 0, n - 1);
  // Which end follows the pointer now, and whether it went down.
  dragState = (p < pivot ? 0 : 2) | (p < before ? 1 : 0);
  cursor = -1;
}

bool WaveSelection::clipped(int n, int *from, int *to) const {
  if (start < 0 && end < 0) return false;
  if (isEmpty() || n <= 0) return false;
  // Ends may be stored in either order or partly outside: -3..5 with n = 4 gives 0..3, while
  // 12..15 with n = 10 gives a = 12, b = 9 and fails.
  const int a = std::max(std::min(start, end), 0), b = std::min(std::max(start, end), n - 1);
  if (a > b) return false;
  *from = a;
  *to = b;
  return true;
}

bool WaveSelection::arrow(bool forward, bool alt, bool ctrl, int k, int n,
                          const std::function<int(double)> &pixelOf,
                          const std::function<double(double)> &indexAt) {
  if (isEmpty() || n <= 0) return false;
  auto ix = [&](double p) { return toIndex(indexAt(p)); };
  const int s = start, e = end;
  if (forward) {
    if (alt) {
      int e2 = ix(pixelOf(e) + k);
      if (e2 <= e) e2 = e + 1;
      e2 = std::min(e2, n - 1);
      // The start moves by what the end really moved after the clamp, so the length stays: 3..8
      // with n = 10 and e2 cut to 9 becomes 4..9.
      start = s + (e2 - e);
      end = e2;
    } else if (ctrl) {
      // A shrink never moves its end outward, however close the ends are drawn.
      int s2 = ix(std::min(pixelOf(s) + k, pixelOf(e) - 2));
      if (s2 <= s) s2 = s + 1;
      start = std::max(s, std::min(s2, e - 1));
    } else {
      int e2 = ix(pixelOf(e) + k);
      if (e2 <= e) e2 = e + 1;
      end = std::min(e2, n - 1);
    }
  } else {
    if (alt) {
      int s2 = ix(pixelOf(s) - k);
      if (s2 >= s) s2 = s - 1;
      s2 = std::max(s2, 0);
      end = e + (s2 - s);
      start = s2;
    } else if (ctrl) {
      int e2 = ix(std::max(pixelOf(s) + 2, pixelOf(e) - k));
      if (e2 >= e) e2 = e - 1;
      // At least one frame of distance remains, so 4..5 stays as it is rather than becoming empty.
      end = std::min(e, std::max(e2, s + 1));
    } else {
      int s2 = ix(pixelOf(s) - k);
      if (s2 >= s) s2 = s - 1;
      start = std::max(s2, 0);
    }
  }
  // Also true when a limit kept the range where it was.
  return true;
}
