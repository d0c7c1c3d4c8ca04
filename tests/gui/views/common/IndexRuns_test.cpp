// Runs of consecutive indexes, highest first, as deletions of many items take them, and the
// renumbering of a selection after runs were pasted.
#include "IndexRuns.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

void PrintTo(const IndexRun &r, std::ostream *os) { *os << "(" << r.first << ", " << r.count << ")"; }

TEST(IndexRuns, AnAscendingListSplitsIntoRunsHighestFirst) {
  struct Case {
    std::vector<int> ascending;
    std::vector<IndexRun> runs;
  } cases[] = {
      {{}, {}},
      {{0}, {{0, 1}}},
      {{4, 5, 6}, {{4, 3}}},
      {{1, 3, 5}, {{5, 1}, {3, 1}, {1, 1}}},
      {{0, 1, 2, 5, 7, 8, 9, 10}, {{7, 4}, {5, 1}, {0, 3}}},
      {{2, 3, 9}, {{9, 1}, {2, 2}}},
      {{99, 100, 101, 102}, {{99, 4}}},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(IndexRuns::highestFirst(c.ascending), c.runs) << ::testing::PrintToString(c.ascending);
    const juce::Array<int> array(c.ascending.data(), int(c.ascending.size()));
    EXPECT_EQ(IndexRuns::highestFirst(array), c.runs) << "the same from a selection's array";
  }
}

TEST(IndexRuns, RemovingTheRunsInTheirOrderRemovesExactlyTheListedItems) {
  const std::vector<int> listed{0, 1, 4, 6, 7, 8, 11};
  std::vector<int> items(12);
  for (int i = 0; i < 12; ++i) items[size_t(i)] = i;
  for (const IndexRun &run : IndexRuns::highestFirst(listed))
    items.erase(items.begin() + run.first, items.begin() + run.first + run.count);
  EXPECT_EQ(items, (std::vector<int>{2, 3, 5, 9, 10}));
}

TEST(IndexRuns, ASelectionFollowsItsItemsPastPastedRuns) {
  struct Case {
    std::vector<int> selection, inserted;
    bool select;
    std::vector<int> expected;
  } cases[] = {
      {{0, 2}, {}, true, {0, 2}},
      {{}, {0, 1, 2}, true, {0, 1, 2}},
      {{0, 2}, {1, 2}, false, {0, 4}},       // two went in between: the later entry moves by two
      {{0, 2}, {1, 2}, true, {0, 1, 2, 4}},  // and are selected with it
      {{3}, {0, 5, 6}, true, {0, 4, 5, 6}},  // one before, two after
      {{1}, {1}, false, {2}},                // one at the entry's old place goes before it
  };
  for (const Case &c : cases) {
    const juce::Array<int> selection(c.selection.data(), int(c.selection.size()));
    const juce::Array<int> out = IndexRuns::afterInserts(selection, c.inserted, c.select);
    EXPECT_EQ(std::vector<int>(out.begin(), out.end()), c.expected)
        << ::testing::PrintToString(c.selection) << " + " << ::testing::PrintToString(c.inserted);
  }
}
