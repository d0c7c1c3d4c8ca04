// The text of a ruler's tick: as many digits after the point as its step needs, so that two
// neighbouring ticks never read alike and each reads as its own value. Shared by the domain ruler
// and the views' value rulers.
#pragma once

#include <juce_core/juce_core.h>

/// Pure functions; no state.
class StepLabel {
 public:
  /// The digits after the point that write multiples of `step` exactly (0 for whole steps, at most
  /// 9); steps held in single precision (0.1 as 0.100000001) count as the decimal they stand for.
  static int digits(double step);
  /// `value` with digits(step) digits after the point, rounded, trailing zeros and a bare point
  /// dropped, and never "-0": a value that rounds to zero reads "0".
  static juce::String text(double value, double step);
};
