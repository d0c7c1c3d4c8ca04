// The selection rules of the break-point views: point indexes kept ascending, unique and inside
// the track.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/// Static helpers over plain index arrays; no state.
class BpfSelection {
 public:
  /// The selection made of `indexes` over `count` points: every index, or with `asRange` every
  /// index of each (first, last) pair (an unpaired last entry and pairs whose last lies before
  /// their first add nothing). Indexes outside 0 .. count - 1 and repeats are dropped.
  static juce::Array<int> fromIndexes(const juce::Array<int> &indexes, bool asRange, int count);
  /// Removes the entries at or past `count`, so the selection names existing points only.
  static void dropFrom(juce::Array<int> &selection, int count);
};
