// Many items edited by index as runs of consecutive indexes, so that deleting or pasting many items
// costs one table call and one notice per run rather than per item. Shared by the views that edit
// items by index (break-points, markers, notes).
#pragma once

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>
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

/// Records added one call each (`addOne(record)` answers the index it took, -1 for none): the
/// final indexes of those added, ascending, the earlier ones moved behind each later insert.
template <class Record, class AddOne>
std::vector<int> addOneByOne(const std::vector<Record> &records, AddOne addOne) {
  std::vector<int> added;
  for (const Record &r : records) {
    const int index = addOne(r);
    if (index < 0) continue;
    for (int &i : added)
      if (i >= index) ++i;
    added.insert(std::upper_bound(added.begin(), added.end(), index), index);
  }
  return added;
}

/// Records added in runs of time-ordered items: non-finite times are dropped and the rest sorted by
/// time, equal times in their given order (as one call each would leave them). A run is the records
/// that fall before the same existing item, so every run lands behind the ones before it and their
/// indexes stay final. `addRun(begin, end, &n)` adds the records [begin, end) and answers the index
/// of the first and in `n` how many went in; `count()` is the number of items, `firstAfter(t)` the
/// first item later than t and `timeAt(i)` an item's time. A run a full track cut short ends the
/// adding. Answers the final indexes of the records added, ascending.
template <class Record, class TimeOf, class Count, class FirstAfter, class TimeAt, class AddRun>
std::vector<int> addInRuns(std::vector<Record> records, TimeOf timeOf, Count count, FirstAfter firstAfter,
                           TimeAt timeAt, AddRun addRun) {
  records.erase(std::remove_if(records.begin(), records.end(),
                               [&](const Record &r) { return !std::isfinite(double(timeOf(r))); }),
                records.end());
  const auto earlier = [&](const Record &a, const Record &b) { return timeOf(a) < timeOf(b); };
  // A paste is mostly in time order already: one look costs a pass where the sort moves them all.
  if (!std::is_sorted(records.begin(), records.end(), earlier))
    std::stable_sort(records.begin(), records.end(), earlier);
  std::vector<int> added;
  added.reserve(records.size());
  size_t k = 0;
  while (k < records.size()) {
    const int size = count();
    const int at = firstAfter(timeOf(records[k]));
    const bool bounded = at < size;
    const double next = bounded ? double(timeAt(at)) : 0.0;
    size_t end = k;
    while (end < records.size() && (!bounded || double(timeOf(records[end])) < next)) ++end;
    int n = 0;
    const int first = addRun(records.data() + k, records.data() + end, &n);
    // A full track takes fewer or none; only items that are really there count.
    if (first < 0 || first > size || n < 1 || count() != size + n) break;
    for (int j = 0; j < n; ++j) added.push_back(first + j);
    if (size_t(n) < end - k) break;
    k += size_t(n);
  }
  return added;
}
}  // namespace IndexRuns
