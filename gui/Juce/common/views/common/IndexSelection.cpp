// The index selection kept ascending and unique, and renumbered with the items it names.
#include "IndexSelection.h"

#include <algorithm>
#include <vector>

bool IndexSelection::contains(int index) const {
  // The halving search relies on the ascending order, so any code that writes to items must
  // restore it before this is called.
  return std::binary_search(items.begin(), items.end(), index);
}

int IndexSelection::first() const { return items.isEmpty() ? -1 : items.getFirst(); }
int IndexSelection::last() const { return items.isEmpty() ? -1 : items.getLast(); }

void IndexSelection::add(int index) {
  if (index < 0) return;
  // The first entry not below index is either its repeat or the place to insert: adding 7 to {2,
  // 5, 9} stops at 9 and gives {2, 5, 7, 9}.
  auto *at = std::lower_bound(items.begin(), items.end(), index);
  if (at != items.end() && *at == index) return;
  items.insert(int(at - items.begin()), index);
}

void IndexSelection::remove(int index) {
  auto *at = std::lower_bound(items.begin(), items.end(), index);
  if (at != items.end() && *at == index) items.remove(int(at - items.begin()));
}

void IndexSelection::setOnly(int index) {
  items.clearQuick();
  add(index);
}

bool IndexSelection::press(int index, bool extend) {
  if (index < 0) {
    if (!extend) clear();
    return false;
  }
  if (extend && contains(index)) {
    remove(index);
    return false;
  }
  // A plain press on an already selected item keeps the whole selection, so a drag can move all of
  // it.
  if (!extend && !contains(index)) clear();
  add(index);
  return true;
}

void IndexSelection::setFromList(const juce::Array<int> &list, int size) {
  items.clearQuick();
  for (int i : list)
    if (i >= 0 && i < size) items.add(i);
  // Sorting puts repeats side by side, as std::unique needs: {4, 1, 4, 9} with size 5 loses 9,
  // sorts to {1, 4, 4} and ends as {1, 4}.
  std::sort(items.begin(), items.end());
  items.removeRange(int(std::unique(items.begin(), items.end()) - items.begin()), items.size());
}

void IndexSelection::setFromRanges(const juce::Array<int> &pairs, int size) {
  items.clearQuick();
  if (size <= 0) return;
  // The union of the clamped ranges, marked once per index: the entries never exceed the size.
  std::vector<bool> marked;
  for (int p = 0; p + 1 < pairs.size(); p += 2) {
    const int lo = juce::jmax(0, pairs[p]), hi = juce::jmin(size - 1, pairs[p + 1]);
    if (pairs[p] > pairs[p + 1] || lo > hi) continue;
    if (marked.empty()) marked.assign(size_t(size), false);
    for (int i = lo; i <= hi; ++i) marked[size_t(i)] = true;
  }
  // Reading the marks upwards gives ascending, unique entries without a sort, even from
  // overlapping pairs.
  for (size_t i = 0; i < marked.size(); ++i)
    if (marked[i]) items.add(int(i));
}

void IndexSelection::limitTo(int size) {
  auto *at = std::lower_bound(items.begin(), items.end(), juce::jmax(0, size));
  items.removeRange(int(at - items.begin()), items.size());
}

void IndexSelection::itemInserted(int index) {
  for (int &i : items)
    if (i >= index) ++i;
}

void IndexSelection::itemRemoved(int index) {
  // Removal comes before the shift, or the item behind would take this number and be dropped too:
  // removing 3 from {2, 3, 5} leaves {2, 4}.
  remove(index);
  for (int &i : items)
    if (i > index) --i;
}

int IndexSelection::afterMove(int index, int from, int to) {
  if (index == from) return to;
  if (from < to && index > from && index <= to) return index - 1;
  if (to < from && index >= to && index < from) return index + 1;
  return index;
}

void IndexSelection::itemMoved(int from, int to) {
  if (from == to || from < 0 || to < 0) return;
  for (int &i : items) i = afterMove(i, from, to);
  // Moving 1 to 4 turns {1, 3} into {4, 2}, so the order is restored here; no two indexes land on
  // the same number.
  std::sort(items.begin(), items.end());
}
