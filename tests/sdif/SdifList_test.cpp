// Tests of the SDIF library's linked lists.
#include "SdifTestSupport.h"

#include <vector>

using sdiftest::SdifFixture;

namespace {

// Integers are put into lists, and their order, links and counts are checked after appending,
// prepending, removing and concatenating. The lists hold pointers into the fixture's array, so
// nothing in them is owned by the heap. Loops run through SdifListInitLoop, SdifListIsNext and
// SdifListGetNext, and SdifKillListCurr removes the element on which that cursor stands. The
// contents helper follows Head and Next itself and so leaves the cursor where it is.
class SdifListTest : public SdifFixture {
 protected:
  int values[4] = {10, 20, 30, 40};
  static std::vector<int> contents(SdifListP list) {
    std::vector<int> out;
    for (SdifListNP n = list->Head; n; n = n->Next) out.push_back(*static_cast<int*>(n->Data));
    return out;
  }
};

int gKilled = 0;
// Counts instead of freeing, since the elements lie in the fixture's array. The counter is global
// because the callback receives only the data pointer.
void countKill(void*) { gKilled++; }

TEST_F(SdifListTest, IterationVisitsInInsertionOrderAndStopsAtTheTail) {
  SdifListP list = SdifCreateList(nullptr);
  for (int i = 0; i < 3; i++) SdifListPutTail(list, &values[i]);
  std::vector<int> seen;
  ASSERT_TRUE(SdifListInitLoop(list));
  while (SdifListIsNext(list)) seen.push_back(*static_cast<int*>(SdifListGetNext(list)));
  EXPECT_EQ(seen, (std::vector<int>{10, 20, 30}));
  EXPECT_EQ(SdifListGetNext(list), nullptr) << "stepping past the tail gives nothing";
  ASSERT_EQ(got().size(), 1u);
  EXPECT_EQ(got()[0].tag, eArrayPosition) << "stepping past the tail is reported";
  SdifKillList(list);
}

TEST_F(SdifListTest, RemovalKeepsHeadTailAndCursorConsistent) {
  gKilled = 0;
  SdifListP list = SdifCreateList(countKill);
  for (int i = 0; i < 3; i++) SdifListPutTail(list, &values[i]);
  SdifListInitLoop(list);
  // The cursor starts before the head, so the first step reaches 10 and the second 20.
  SdifListGetNext(list);
  SdifListGetNext(list);  // cursor on the middle element
  SdifKillListCurr(list);
  EXPECT_EQ(contents(list), (std::vector<int>{10, 30}));
  EXPECT_EQ(*static_cast<int*>(SdifListGetCurr(list)), 30) << "the successor becomes current";
  EXPECT_EQ(gKilled, 1) << "the kill function frees the removed element";
  // The tail must move back to 10 here, or the next append would link 40 behind a freed node.
  SdifKillListCurr(list);  // removes the tail
  EXPECT_EQ(*static_cast<int*>(SdifListGetTail(list)), 10) << "the predecessor of a removed tail is the tail";
  SdifListPutTail(list, &values[3]);
  EXPECT_EQ(contents(list), (std::vector<int>{10, 40})) << "appending after a removed tail links correctly";
  SdifKillListHead(list);
  SdifKillListHead(list);
  EXPECT_TRUE(SdifListIsEmpty(list));
  EXPECT_EQ(SdifListGetTail(list), nullptr) << "removing the last node leaves no tail";
  SdifKillListHead(list);
  EXPECT_TRUE(reported(eFreeNull)) << "removing the head of an empty list is reported";
  SdifKillList(list);
  // The four are 20, 30, 10 and 40; the call on the empty list adds none.
  EXPECT_EQ(gKilled, 4);
}

TEST_F(SdifListTest, PutHeadAndConcat) {
  SdifListP list = SdifCreateList(nullptr);
  SdifListPutTail(list, &values[0]);
  SdifListPutHead(list, &values[1]);
  EXPECT_EQ(contents(list), (std::vector<int>{20, 10})) << "the new element goes first";
  SdifListP other = SdifCreateList(nullptr);
  SdifListPutTail(other, &values[2]);
  SdifListPutTail(other, &values[3]);
  SdifListConcat(list, other);
  EXPECT_EQ(contents(list), (std::vector<int>{20, 10, 30, 40}));
  EXPECT_EQ(SdifListGetNbData(other), 2u) << "the other list keeps its elements";
  // The end must be fixed before copying starts, since a walk to the end of the growing list would
  // not finish: 4 elements become 8.
  SdifListConcat(list, list);
  EXPECT_EQ(SdifListGetNbData(list), 8u) << "a list appended to itself doubles once";
  SdifKillList(other);
  SdifKillList(list);
}

}  // namespace
