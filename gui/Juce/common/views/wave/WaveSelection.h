// The selection of the waveform views: a range of frames common to every wave shown, made by the
// edit tool's press and drags, by the arrow keys, and read for copy, cut and paste. Pure logic
// over sample indexes, shared by the single and the multi-wave view.
#pragma once

#include <functional>

/// An inclusive range `start`..`end` of frames (-1, -1: none; start = end: empty, the cursor
/// line), the insertion point `cursor`, and the end that stays while a drag moves the other.
/// Indexes given to it are whole sample indexes in double; the stored ones are held to ints.
struct WaveSelection {
  int start = -1, end = -1, cursor = -1;
  /// The frame that stays put during a drag; the pointer's frame is the other end.
  int pivot = -1;
  bool extending = false;
  /// 0 or 1: the start follows the drag, 2 or 3: the end (odd after a move to smaller indexes);
  /// 4 before any drag.
  int dragState = 4;

  bool isEmpty() const { return start == end; }

  /// A press at frame i of n frames; extend is shift (extend the nearer end).
  void press(double i, int n, bool extend);
  /// A drag step with the pointer at frame p: the range from the pivot to p, held to 0..n-1.
  void drag(double p, int n);

  /// The stored range clipped to 0..n-1 in order; false when nothing is left (no selection,
  /// an empty one, no frames).
  bool clipped(int n, int *from, int *to) const;
  /// Whether the stored range lies within 0..n-1 in order (one frame counts).
  bool within(int n) const { return start >= 0 && start <= end && end <= n - 1; }

  /// The arrow keys along the domain axis. `forward` goes toward larger indexes; alt moves the
  /// range, ctrl shrinks it from the other end, neither extends it; k pixels. pixelOf(i) is the
  /// pixel of frame i, indexAt(p) the frame at pixel p (truncated). Every key moves by at least one
  /// frame, also where a frame is wider than k pixels. Nothing happens to an empty selection; false
  /// then.
  bool arrow(bool forward, bool alt, bool ctrl, int k, int n, const std::function<int(double)> &pixelOf,
             const std::function<double(double)> &indexAt);

  /// An index as stored: truncated toward zero, held to +-2^30, NaN as 0.
  static int toIndex(double i);
};
