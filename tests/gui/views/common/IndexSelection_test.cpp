// The shared index selection: ordered and unique whatever it is given, bounded by the item count,
// and following its items through insertions, removals and moves.
#include "IndexSelection.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

namespace {
std::vector<int> asVector(const IndexSelection &s) { return {s.indexes().begin(), s.indexes().end()}; }
}  // namespace

TEST(IndexSelection, ListsBecomeAscendingUniqueAndInRange) {
  struct Case {
    std::vector<int> list;
    int size;
    std::vector<int> expected;
  } cases[] = {
      {{7, 2, 5}, 10, {2, 5, 7}},
      {{3, 3, 1, 3}, 10, {1, 3}},
      {{-1, 0, 9, 10, 12}, 10, {0, 9}},
      {{1, 2}, 0, {}},
  };
  for (const Case &c : cases) {
    IndexSelection s;
    s.setFromList(juce::Array<int>(c.list.data(), int(c.list.size())), c.size);
    EXPECT_EQ(asVector(s), c.expected);
  }
}

TEST(IndexSelection, RangesAreClampedAndNeverGrowPastTheItems) {
  struct Case {
    std::vector<int> pairs;
    int size;
    std::vector<int> expected;
  } cases[] = {
      {{2, 4, 9, 8, 5}, 20, {2, 3, 4}},  // a reversed pair and a lone last element add nothing
      {{0, INT_MAX}, 4, {0, 1, 2, 3}},   // a huge range is held to the items
      {{-5, 1, 1, 2}, 10, {0, 1, 2}},    // overlapping pairs select each index once
      {{6, 9}, 5, {}},                   // entirely beyond the items
      {{INT_MIN, INT_MAX}, 0, {}},
  };
  for (const Case &c : cases) {
    IndexSelection s;
    s.setFromRanges(juce::Array<int>(c.pairs.data(), int(c.pairs.size())), c.size);
    EXPECT_EQ(asVector(s), c.expected);
  }
}

TEST(IndexSelection, AddRemoveAndEnds) {
  IndexSelection s;
  EXPECT_EQ(s.first(), -1);
  EXPECT_EQ(s.last(), -1);
  for (int i : {5, 1, 5, 3, -2}) s.add(i);
  EXPECT_EQ(asVector(s), (std::vector<int>{1, 3, 5}));
  EXPECT_TRUE(s.contains(3));
  EXPECT_FALSE(s.contains(4));
  s.remove(3);
  s.remove(4);
  EXPECT_EQ(asVector(s), (std::vector<int>{1, 5}));
  EXPECT_EQ(s.first(), 1);
  EXPECT_EQ(s.last(), 5);
  s.setOnly(8);
  EXPECT_EQ(asVector(s), (std::vector<int>{8}));
  s.limitTo(8);
  EXPECT_TRUE(s.isEmpty());
}

TEST(IndexSelection, RenumbersWithInsertsRemovesAndMoves) {
  IndexSelection s;
  for (int i : {1, 4, 6}) s.add(i);
  s.itemInserted(4);  // the item at 4 and everything behind it move up
  EXPECT_EQ(asVector(s), (std::vector<int>{1, 5, 7}));
  s.itemRemoved(5);  // a selected item leaves, the ones behind move down
  EXPECT_EQ(asVector(s), (std::vector<int>{1, 6}));
  s.itemRemoved(0);
  EXPECT_EQ(asVector(s), (std::vector<int>{0, 5}));
  s.itemMoved(0, 7);  // item 0 moves behind 5, which moves down to 4
  EXPECT_EQ(asVector(s), (std::vector<int>{4, 7}));
  s.itemMoved(9, 2);  // an unselected item moved forward pushes both back
  EXPECT_EQ(asVector(s), (std::vector<int>{5, 8}));
}

TEST(IndexSelection, AfterMoveTable) {
  struct Case {
    int index, from, to, expected;
  } cases[] = {{3, 3, 7, 7}, {5, 3, 7, 4}, {7, 3, 7, 6}, {8, 3, 7, 8}, {2, 3, 7, 2},
               {3, 7, 3, 4}, {6, 7, 3, 7}, {7, 7, 3, 3}, {2, 7, 3, 2}, {4, 4, 4, 4}};
  for (const Case &c : cases)
    EXPECT_EQ(IndexSelection::afterMove(c.index, c.from, c.to), c.expected)
        << c.index << " " << c.from << " " << c.to;
}

// A press on an item or on none, with and without extending, from a selection of 2 and 5.
TEST(IndexSelection, PressTable) {
  struct Case {
    int index;
    bool extend;
    std::vector<int> after;
    bool drags;
  } cases[] = {
      {-1, false, {}, false}, {-1, true, {2, 5}, false}, {5, false, {2, 5}, true},
      {3, false, {3}, true},  {5, true, {2}, false},     {3, true, {2, 3, 5}, true},
  };
  for (const Case &c : cases) {
    IndexSelection s;
    s.add(2);
    s.add(5);
    EXPECT_EQ(s.press(c.index, c.extend), c.drags) << c.index << (c.extend ? " extending" : "");
    EXPECT_EQ(asVector(s), c.after) << c.index << (c.extend ? " extending" : "");
  }
}
