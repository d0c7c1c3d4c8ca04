// The edges of the traces view's selected span while the pointer drags without a pick: which edge
// a press takes, and how each drag step moves the edges. Pure functions over a small state, so the
// whole machine can be checked as a table of pointer sequences.
#pragma once

/// Domain values are ms on a time-tagged track and frame positions on a sampled one; pixels are
/// along the domain axis. -1 marks an absent end. The caller maps pixels to domain values.
class TracesRangeEdges {
 public:
  /// Mode 0: the start edge follows and has moved back past the press; 1: the start edge follows;
  /// 2: the end edge follows and has moved on; 3: the end edge follows; 4: before any press.
  struct State {
    double start = -1.0, end = -1.0;
    int mode = 4;
    /// The previous step's drag distance; right after a press the press pixel.
    int lastOffset = -1;
    bool extending = false;
    bool operator==(const State &) const = default;
  };

  /// The clamps of a step: an end at or above `endAt` becomes `endTo` (the track's duration, or
  /// its last frame on a sampled track); a start below 0 becomes 0.
  struct Limits {
    double endAt = 0.0, endTo = 0.0;
  };

  /// A press that picked no trace at domain value `g`, pixel `pixel`: with `extend` and a
  /// selection, the nearer edge (the end on a tie measured in whole domain units) follows; with
  /// `extend` alone the span starts empty at g; else the start is g and the end absent.
  static State press(State s, double g, int pixel, bool extend);

  /// One drag step: `distance` is the pointer's distance from the press along the domain axis,
  /// `atPointer` the domain value of the pointer, `atPress` that of the press.
  static State step(State s, int distance, double atPointer, double atPress, Limits limits);
};
