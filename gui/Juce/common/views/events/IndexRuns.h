// Many items edited by index as runs of consecutive indexes, so that deleting or pasting many items
// costs one table call and one notice per run rather than per item. Shared by the views that edit
// items by index (break-points, markers, notes).
#pragma once

#include <juce_core/juce_core.h>

#include <vector>

/// Indexes first .. first + count - 1.
struct IndexRun {
  int first = 0;
  int count = 0;
  bool operator==(const IndexRun &o) const { return first == o.first && count == o.count; }
};

namespace IndexRuns {
/// The runs of an ascending, unique index list, the highest run first: removed in this order, every
/// run still names the items it named before the first removal.
std::vector<IndexRun> highestFirst(const int *ascending, int count);
inline std::vector<IndexRun> highestFirst(const std::vector<int> &ascending) {
  return highestFirst(ascending.data(), int(ascending.size()));
}
inline std::vector<IndexRun> highestFirst(const juce::Array<int> &ascending) {
  return highestFirst(ascending.begin(), ascending.size());
}
/// A selection after items went in at the ascending final indexes `inserted`: every entry moves
/// past the items inserted before it; the inserted items are added when `select`.
juce::Array<int> afterInserts(const juce::Array<int> &selection, const std::vector<int> &inserted,
                              bool select);
}  // namespace IndexRuns
