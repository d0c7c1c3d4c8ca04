// The selection of a view that selects items by index (markers, notes, points): kept ascending
// and without repeats, and renumbered when items are inserted, removed or moved, so that it keeps
// naming the items the user selected.
#pragma once

#include <juce_core/juce_core.h>

/// A plain value. Invariant: the indexes are ascending, unique and not negative. The item count
/// is not kept here: callers give the size they read under the data lock where it matters.
class IndexSelection {
 public:
  const juce::Array<int> &indexes() const { return items; }
  int size() const { return items.size(); }
  bool isEmpty() const { return items.isEmpty(); }
  bool contains(int index) const;
  /// The lowest and the highest index; -1 when empty.
  int first() const;
  int last() const;
  void clear() { items.clearQuick(); }
  /// Adds an index at its place; negative indexes and repeats change nothing.
  void add(int index);
  void remove(int index);
  /// Only `index`.
  void setOnly(int index);
  /// A press on item `index` (-1: on none). Without `extend`, a press on an unselected item
  /// selects only it and a press on none clears; with `extend`, a press on a selected item drops
  /// it and one on another item adds it. Answers whether the pressed item is selected after the
  /// press, so that the press drags the selection.
  bool press(int index, bool extend);
  /// The indexes of the list that lie in 0 .. size - 1 (the others are dropped).
  void setFromList(const juce::Array<int> &list, int size);
  /// Pairs (first, last), each added whole after being held to 0 .. size - 1; a pair with
  /// first > last and a lone last element add nothing. Never more than `size` entries.
  void setFromRanges(const juce::Array<int> &pairs, int size);
  /// As the host's selection messages give it: pairs when `asRanges`, else a list.
  void setFrom(const juce::Array<int> &indexes, bool asRanges, int size) {
    if (asRanges)
      setFromRanges(indexes, size);
    else
      setFromList(indexes, size);
  }
  /// Drops the indexes at or beyond `size` (the data shrank elsewhere).
  void limitTo(int size);
  /// An item was inserted at `index`: the indexes at or behind it grow by one.
  void itemInserted(int index);
  /// The item at `index` was removed: it leaves the selection and the ones behind it shrink by one.
  void itemRemoved(int index);
  /// The item at `from` now lies at `to` (the ones between shift by one); its selection follows.
  void itemMoved(int from, int to);
  /// Where an index lands after the item at `from` moved to `to`.
  static int afterMove(int index, int from, int to);

 private:
  juce::Array<int> items;
};
