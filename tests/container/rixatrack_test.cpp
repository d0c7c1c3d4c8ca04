// Tests of the track record: creation, frame moves with every per-frame vector, clones, columns,
// info table, listeners and reference counting.
#include "rixatrack.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "host/testing.h"

// Oversized allocations must come back as null, not abort the sanitizer run.
extern "C" __attribute__((visibility("default"))) const char *__asan_default_options() {
  // The sanitizer runtime finds this hook by its fixed name, hence the C linkage and default
  // visibility. Without it the 64 TB request in CreateRefusesSizesThatCannotBeAllocated could end
  // the process before the null check.
  return "allocator_may_return_null=1";
}

namespace {

// A time-tagged, variable-rows, label track of 2 rows x 2 columns whose frame i carries the
// marks of `id`: values id*10 + slot, row count id % 3, label "f<id>", tag id * 100.
RixaTrackSt *markedTrack(int32_t capacity, int32_t size) {
  // Callers keep size within capacity: append cuts the count to what fits, but the loop below
  // writes size frames regardless. Frames past size stay as creation left them, which
  // UnclearedTrackEndsAsAClearedOne uses as its reference.
  RixaTrackSt *t = rixaTrack_createEmpty(capacity, 2, 2, RIXA_NONNUM_LABEL, 1, 1);
  rixaTrack_append(t, size, 1, 1);
  for (int32_t i = 0; i < size; i++) {
    // The four slots are the 2 x 2 matrix row by row, so frame 3 holds 30, 31 in row 0 and 32, 33
    // in row 1.
    for (int s = 0; s < 4; s++) rixaTrack_getFrameData(t, i)[s] = (float)(i * 10 + s);
    // The remainder is 0, 1 or 2, so the count stays within the track's two rows.
    t->mxVarRows[i] = i % 3;
    t->nonNumData[i] = gensym(("f" + std::to_string(i)).c_str());
    t->timeTags[i] = i * 100.0;
  }
  return t;
}

// -1 for a frame that was inserted, else the original id the frame carries (checked consistent
// across data, row count, label and tag).
int32_t idOf(const RixaTrackSt *t, int32_t i) {
  const float *d = rixaTrack_getFrameData(t, i);
  // The cast comes before the division: a first value of 30.0 becomes 30, then id 3. The other
  // marks are then checked against that id.
  int32_t id = (int32_t)d[0] / 10;
  // Comparing the last slot as well as the first catches a move that copied too few values of a
  // frame. Labels compare as pointers, since gensym gives the same symbol for equal text.
  bool consistent = d[3] == (float)(id * 10 + 3) && t->mxVarRows[i] == id % 3 &&
                    t->nonNumData[i] == gensym(("f" + std::to_string(id)).c_str()) &&
                    t->timeTags[i] == id * 100.0;
  // Marks that disagree give -2, which matches no id in the tables. A cleared frame also ends
  // here: its first slot suggests id 0, but its last slot is 0 where 3 is wanted.
  return consistent ? id : -2;
}

TEST(RixaTrack, CreateNormalisesShape) {
  // The first four fields go into createEmpty, the rest is what must come out. Rows below 1 become
  // 1, negative columns become 0, and a negative capacity becomes 0.
  struct Case {
    int32_t cap, rows, cols;
    int tags;
    int32_t wantRows, wantCols;
    bool data, colNames, timeTags;
  } cases[] = {
      {10, 0, 3, 1, 1, 3, true, true, true},
      {10, -3, 3, 0, 1, 3, true, true, false},
      {10, 2, -1, 1, 2, 0, false, false, true},
      {0, 2, 3, 1, 2, 3, false, true, false},  // capacity 0: no vectors, counts as sampled
      {-5, 2, 3, 1, 2, 3, false, true, false},
  };
  for (const Case &c : cases) {
    RixaTrackSt *t = rixaTrack_createEmpty(c.cap, c.rows, c.cols, 1, c.tags, 1);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->mxRows, c.wantRows);
    EXPECT_EQ(t->mxCols, c.wantCols);
    EXPECT_EQ(t->mxData != nullptr, c.data) << "data exists only with capacity and columns";
    EXPECT_EQ(t->mxColNames != nullptr, c.colNames) << "column names exist only with columns";
    EXPECT_EQ(t->timeTags != nullptr, c.timeTags) << "tags exist only with capacity";
    EXPECT_EQ(t->capacity, c.cap < 0 ? 0 : c.cap);
    EXPECT_EQ(t->refCount, 0);
    EXPECT_EQ(t->sampleRate, 1000.0);
    // Rate and period are kept as a pair whose product is 1000: 1000 and 1 here, 50 and 20 in
    // CloneModifiedShapes.
    EXPECT_EQ(t->samplePeriod, 1.0);
    // The lowest finite double, so a time stamped later compares as greater than that of a track
    // not yet changed.
    EXPECT_EQ(t->lastChangeTime, -DBL_MAX);
    if (c.cap <= 0) {
      EXPECT_EQ(rixaTrack_append(t, 3, 1, 1), 0) << "nothing fits in capacity 0";
    }
    // A fresh track has count 0 and belongs to its creator, so it is deleted directly rather than
    // released.
    rixaTrack_delete(t);
  }
}

TEST(RixaTrack, CreateRefusesSizesThatCannotBeAllocated) {
  // Three factors of about 2^31 give about 2^93 values, beyond 64 bits. The size has to be checked
  // for overflow, or a wrapped product could pass as a small request.
  EXPECT_EQ(rixaTrack_createEmpty(INT32_MAX, INT32_MAX, INT32_MAX, 0, 0, 0), nullptr) << "product overflows";
  // 2^30 frames of 2^14 rows and one column, at 4 bytes a value, are 2^46 bytes. That fits in 64
  // bits, so an overflow check alone does not refuse it.
  EXPECT_EQ(rixaTrack_createEmpty(1 << 30, 1 << 14, 1, 0, 0, 0), nullptr) << "64 TB cannot be had";
  RixaTrackSt *t = rixaTrack_createEmpty(INT32_MAX, INT32_MAX, INT32_MAX, 0, 0, 0);
  EXPECT_EQ(t, nullptr);
}

// A track made around storage holds it as it is and frees it with itself; refused sizes leave
// the storage to the caller.
TEST(RixaTrack, CreateAroundTakesTheStorageOver) {
  // Both blocks come from sysmem_newptr because the track will take them over and free them: 3
  // frames of 2 x 2 floats, and one tag per frame.
  float *data = (float *)sysmem_newptr(3 * 2 * 2 * sizeof(float));
  double *tags = (double *)sysmem_newptr(3 * sizeof(double));
  for (int i = 0; i < 12; i++) data[i] = (float)i;
  for (int i = 0; i < 3; i++) tags[i] = i * 10.0;
  // All four refused calls pass the same two blocks that the accepted call uses afterwards. A
  // refusal that freed them would leave that call holding dead memory.
  EXPECT_EQ(rixaTrack_createAround(0, 2, 2, data, tags), nullptr);
  EXPECT_EQ(rixaTrack_createAround(3, 0, 2, data, tags), nullptr);
  EXPECT_EQ(rixaTrack_createAround(3, 2, 0, data, tags), nullptr);
  EXPECT_EQ(rixaTrack_createAround(INT32_MAX, INT32_MAX, INT32_MAX, data, tags), nullptr);
  RixaTrackSt *t = rixaTrack_createAround(3, 2, 2, data, tags);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->mxData, data);
  EXPECT_EQ(t->timeTags, tags);
  EXPECT_EQ(t->size, 3);
  EXPECT_EQ(t->capacity, 3);
  EXPECT_EQ(t->mxRows, 2);
  EXPECT_EQ(t->mxCols, 2);
  EXPECT_EQ(t->mxVarRows, nullptr);
  EXPECT_EQ(t->nonNumData, nullptr);
  EXPECT_NE(t->mxColNames, nullptr);
  // The name array exists, as the track has columns, but its entries start as null.
  EXPECT_EQ(rixaTrack_getMxColName(t, 1), nullptr);
  // Frame 2, row 1, column 0 is slot 2*4 + 1*2 + 0 = 10, and data[10] was set to 10. This pins the
  // row by row layout of storage handed in.
  EXPECT_EQ(rixaTrack_getMatrixElement(t, 2, 1, 0), 10.0f);
  EXPECT_EQ(rixaTrack_getTimeTag(t, 2), 20.0);
  // The storage counts as filled frames from the start: size equals capacity, so there is no room.
  EXPECT_EQ(rixaTrack_append(t, 1, 1, 1), 0) << "full";
  rixaTrack_delete(t);  // frees the storage: the leak checker would say otherwise
}

// A track made uncleared, its frames appended and written, then cleared beyond them, is byte for
// byte the track made cleared with the same frames.
TEST(RixaTrack, UnclearedTrackEndsAsAClearedOne) {
  RixaTrackSt *cleared = markedTrack(9, 5);
  RixaTrackSt *t = rixaTrack_createUncleared(9, 2, 2, RIXA_NONNUM_LABEL, 1, 1);
  ASSERT_NE(t, nullptr);
  // The loop reads the row counts alone. Data, labels and tags of an uncleared track may hold
  // anything, so this test writes or clears them before reading them.
  for (int32_t i = 0; i < 9; i++) EXPECT_EQ(t->mxVarRows[i], 0) << "row counts start cleared";
  // The two appends differ in their third argument, 1 and then 0. Every vector of all five frames
  // is written afterwards, so the end result must not depend on it.
  ASSERT_EQ(rixaTrack_append(t, 2, 1, 1), 2);
  ASSERT_EQ(rixaTrack_append(t, 3, 0, 1), 3);
  for (int32_t i = 0; i < 5; i++) {
    for (int s = 0; s < 4; s++) rixaTrack_getFrameData(t, i)[s] = (float)(i * 10 + s);
    t->mxVarRows[i] = i % 3;
    t->nonNumData[i] = gensym(("f" + std::to_string(i)).c_str());
    t->timeTags[i] = i * 100.0;
  }
  // Must run before the comparison, which covers the whole capacity: frames 5 to 8 were not
  // written by the loop above.
  rixaTrack_clearUnused(t);
  // Nine frames are compared, not the five in use, so leftovers in the spare room show up. Labels
  // can be compared as bytes because equal text gives the same symbol pointer.
  EXPECT_EQ(std::memcmp(t->mxData, cleared->mxData, 9 * 4 * sizeof(float)), 0);
  EXPECT_EQ(std::memcmp(t->mxVarRows, cleared->mxVarRows, 9 * sizeof(int32_t)), 0);
  EXPECT_EQ(std::memcmp(t->nonNumData, cleared->nonNumData, 9 * sizeof(void *)), 0);
  EXPECT_EQ(std::memcmp(t->timeTags, cleared->timeTags, 9 * sizeof(double)), 0);
  rixaTrack_delete(t);
  rixaTrack_delete(cleared);

  RixaTrackSt *none = rixaTrack_createUncleared(0, 2, 2, 0, 1, 0);
  ASSERT_NE(none, nullptr);
  EXPECT_EQ(none->mxData, nullptr) << "no storage without capacity";
  rixaTrack_clearUnused(none);
  rixaTrack_delete(none);
}

TEST(RixaTrack, AppendInsertRemoveMoveEveryVectorTogether) {
  // Counts are cut to the room left, and the result is the count done. With capacity 6 and size 4,
  // inserting 5 at index 1 leaves room for 2, so old frames 1 to 3 move to 3 to 5. A negative
  // append count comes back unchanged and leaves the size alone.
  struct Case {
    const char *what;
    int32_t capacity, size;
    char op;  // a append, i insert, r remove
    int32_t index, n;
    int32_t result;
    std::vector<int32_t> ids;  // -1 = new frame
  } cases[] = {
      {"append within room", 8, 3, 'a', 0, 2, 2, {0, 1, 2, -1, -1}},
      {"append past capacity adds what fits", 8, 5, 'a', 0, 10, 3, {0, 1, 2, 3, 4, -1, -1, -1}},
      {"append to full track", 4, 4, 'a', 0, 1, 0, {0, 1, 2, 3}},
      {"append negative count", 8, 2, 'a', 0, -3, -3, {0, 1}},
      {"insert at front", 8, 3, 'i', 0, 2, 2, {-1, -1, 0, 1, 2}},
      {"insert in the middle", 8, 4, 'i', 2, 1, 1, {0, 1, -1, 2, 3}},
      {"insert at size appends", 8, 3, 'i', 3, 2, 2, {0, 1, 2, -1, -1}},
      {"insert past size appends", 8, 3, 'i', 50, 1, 1, {0, 1, 2, -1}},
      {"insert more than room", 6, 4, 'i', 1, 5, 2, {0, -1, -1, 1, 2, 3}},
      {"insert into full track", 4, 4, 'i', 1, 1, 0, {0, 1, 2, 3}},
      {"insert at negative index goes to the front", 8, 2, 'i', -4, 1, 1, {-1, 0, 1}},
      {"remove from the middle", 8, 5, 'r', 1, 2, 2, {0, 3, 4}},
      {"remove past the end removes what is there", 10, 10, 'r', 8, 5, 2, {0, 1, 2, 3, 4, 5, 6, 7}},
      {"remove at size", 8, 3, 'r', 3, 1, 0, {0, 1, 2}},
      {"remove beyond size", 8, 3, 'r', 9, 1, 0, {0, 1, 2}},
      {"remove at negative index starts at 0", 8, 3, 'r', -2, 1, 1, {1, 2}},
      {"remove zero", 8, 3, 'r', 0, 0, 0, {0, 1, 2}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    RixaTrackSt *t = markedTrack(c.capacity, c.size);
    // Append has no position, so the index of its cases is not used.
    int32_t r = c.op == 'a'   ? rixaTrack_append(t, c.n, 1, 1)
                : c.op == 'i' ? rixaTrack_insert(t, c.index, c.n, 1, 1)
                              : rixaTrack_remove(t, c.index, c.n);
    EXPECT_EQ(r, c.result) << "count done";
    // An assertion rather than an expectation, because the loop below indexes ids by the track's
    // size and would run past the vector if they differed.
    ASSERT_EQ(t->size, (int32_t)c.ids.size()) << "size follows the count";
    for (int32_t i = 0; i < t->size; i++) {
      if (c.ids[i] >= 0) {
        EXPECT_EQ(idOf(t, i), c.ids[i]) << "frame " << i << " keeps data, rows, label and tag together";
        continue;
      }
      const float *d = rixaTrack_getFrameData(t, i);
      // The sum is enough to spot stale data: a marked frame adds up to id*40 + 6, for example 126
      // for id 3, and so is not zero.
      EXPECT_EQ(d[0] + d[1] + d[2] + d[3], 0.0f) << "new frame " << i << " is cleared";
      EXPECT_EQ(t->mxVarRows[i], 0) << "new frame has no rows";
      EXPECT_EQ(t->nonNumData[i], gensym("")) << "new label is the empty symbol";
      // Inserting at index 2 puts the new frame after tag 100, so it gets 100 as well and the tags
      // stay in ascending order. For several new frames the value is handed on from one to the
      // next.
      double before = i > 0 ? t->timeTags[i - 1] : 0.0;
      EXPECT_EQ(t->timeTags[i], before) << "new tag repeats the tag before it, 0 at the front";
    }
    rixaTrack_delete(t);
  }
}

TEST(RixaTrack, InitialTagsOnAppend) {
  RixaTrackSt *t = rixaTrack_createEmpty(8, 1, 1, 0, 1, 0);
  rixaTrack_append(t, 1, 1, 1);
  EXPECT_EQ(t->timeTags[0], 0.0) << "first frame of an empty track gets tag 0";
  // A value other than 0 lets the next append show that it copies the last tag instead of using
  // the default.
  t->timeTags[0] = 250;
  rixaTrack_append(t, 2, 1, 1);
  EXPECT_EQ(t->timeTags[1], 250.0);
  EXPECT_EQ(t->timeTags[2], 250.0) << "appended frames take the last tag";
  rixaTrack_delete(t);
}

TEST(RixaTrack, RemoveRepeatedTimes) {
  RixaTrackSt *t = rixaTrack_createEmpty(10, 1, 1, 0, 1, 0);
  // Four runs: 0, then three 10s, two 20s and 30. Keeping one frame of each drops 2 + 1 = 3 of the
  // seven.
  const double tags[] = {0, 10, 10, 10, 20, 20, 30};
  rixaTrack_append(t, 7, 1, 1);
  for (int i = 0; i < 7; i++) {
    t->timeTags[i] = tags[i];
    // Data holds the original index, so the survivors 0, 1, 4 and 6 show which frame of each run
    // was kept.
    t->mxData[i] = (float)i;
  }
  EXPECT_EQ(rixaTrack_removeRepeatedTimes(t), 3);
  ASSERT_EQ(t->size, 4);
  const double want[] = {0, 10, 20, 30};
  const float wantData[] = {0, 1, 4, 6};
  for (int i = 0; i < 4; i++) {
    EXPECT_EQ(t->timeTags[i], want[i]);
    EXPECT_EQ(t->mxData[i], wantData[i]) << "the first frame of each run stays";
  }
  RixaTrackSt *sampled = rixaTrack_createEmpty(4, 1, 1, 0, 0, 0);
  rixaTrack_append(sampled, 4, 1, 1);
  EXPECT_EQ(rixaTrack_removeRepeatedTimes(sampled), 0) << "sampled tracks have no repeated times";
  rixaTrack_delete(t);
  rixaTrack_delete(sampled);
}

TEST(RixaTrack, ClipAndCheckIndex) {
  RixaTrackSt *t = rixaTrack_createEmpty(8, 1, 1, 0, 0, 0);
  // Emptiness goes by size, not by the capacity of 8. There is no frame to clip to, so even
  // clipIndex gives -1 here.
  EXPECT_EQ(rixaTrack_clipIndex(t, 0), -1) << "empty track";
  EXPECT_EQ(rixaTrack_checkIndex(t, 0), -1) << "empty track";
  rixaTrack_append(t, 4, 1, 1);
  // Negative indices count from the end: with 4 frames, -1 means 3 and -4 means 0. Index -9
  // becomes -5, which clip raises to 0 and check refuses. INT32_MIN must stay negative through the
  // same step, without wrapping.
  struct {
    int32_t index, clip, check;
  } cases[] = {{-1, 3, 3}, {-9, 0, -1}, {7, 3, -1}, {4, 3, -1}, {2, 2, 2}, {-4, 0, 0}, {INT32_MIN, 0, -1}};
  for (auto c : cases) {
    EXPECT_EQ(rixaTrack_clipIndex(t, c.index), c.clip) << "clip " << c.index;
    EXPECT_EQ(rixaTrack_checkIndex(t, c.index), c.check) << "check " << c.index;
  }
  rixaTrack_delete(t);
}

TEST(RixaTrack, CloneModifiedShapes) {
  // Source: 2 rows x 3 columns, 3 frames in capacity 4, value = frame*100 + row*10 + col.
  RixaTrackSt *src = rixaTrack_createEmpty(4, 2, 3, RIXA_NONNUM_LABEL, 1, 0);
  rixaTrack_append(src, 3, 1, 1);
  for (int f = 0; f < 3; f++) {
    for (int r = 0; r < 2; r++)
      for (int c = 0; c < 3; c++) rixaTrack_setMatrixElement(src, f, r, c, (float)(f * 100 + r * 10 + c));
    src->timeTags[f] = f * 5.0;
    src->nonNumData[f] = gensym("lab");
  }
  src->sampleRate = 50;
  src->samplePeriod = 20;
  src->sampleOffset = 7;
  rixaTrack_setMxColName(src, 0, gensym("a"));
  // The setter counts negative columns from the end, so -1 names column 2 of 3. Column 1 stays
  // unnamed.
  rixaTrack_setMxColName(src, -1, gensym("c"));
  t_atom v;
  atom_setlong(&v, 3);
  rixaTrack_setInfo(src, gensym("k"), &v);

  // A changed column count moves values to other slots. Going from 2 x 3 to 3 x 2, the element at
  // row 1, column 0 leaves slot 3 for slot 2, so copying a frame as one block would misplace it.
  struct Case {
    const char *what;
    int32_t cap, rows, cols, nonNum;
    int tags, varRows;
  } cases[] = {
      {"same shape", 4, 2, 3, 1, 1, 0},
      {"fewer columns, more rows", 6, 3, 2, 1, 1, 1},
      {"more columns, fewer rows", 4, 1, 5, 0, 0, 0},
      {"smaller capacity", 2, 2, 3, 1, 1, 0},
      {"no data", 4, 2, 0, 1, 1, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    RixaTrackSt *t = rixaTrack_cloneModified(src, c.cap, c.rows, c.cols, c.nonNum, c.tags, c.varRows);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->size, std::min(3, c.cap));
    EXPECT_EQ(t->nonNumType, c.nonNum);
    // Runs to the capacity rather than the size, so the spare frames are checked to be zero too.
    // The case without columns has no data and skips the loop.
    for (int f = 0; f < t->capacity && t->mxData; f++)
      for (int r = 0; r < t->mxRows; r++)
        for (int col = 0; col < t->mxCols; col++) {
          // A value is expected where source and clone overlap, such as 111 for frame 1, row 1,
          // column 1. Rows, columns and frames the source lacks must read 0.
          float want = (f < t->size && r < 2 && col < 3) ? (float)(f * 100 + r * 10 + col) : 0.0f;
          EXPECT_EQ(rixaTrack_getMatrixElement(t, f, r, col), want) << f << "," << r << "," << col;
        }
    for (int f = 0; f < t->size; f++) {
      if (t->timeTags) {
        EXPECT_EQ(t->timeTags[f], f * 5.0) << "tags copied";
      }
      if (t->mxVarRows) {
        // The source has no row counts, so a clone with variable rows gets its own row number: 3
        // in the case with more rows, though the source has 2.
        EXPECT_EQ(t->mxVarRows[f], t->mxRows) << "fixed source gives full rows";
      }
      if (t->nonNumData) {
        EXPECT_EQ(t->nonNumData[f], gensym("lab")) << "labels copied";
      }
    }
    EXPECT_EQ(rixaTrack_getMxColName(t, 0), c.cols > 0 ? gensym("a") : nullptr);
    if (c.cols > 2) {
      EXPECT_EQ(rixaTrack_getMxColName(t, 2), gensym("c"));
    }
    if (c.cols > 3) {
      EXPECT_EQ(rixaTrack_getMxColName(t, 3), nullptr) << "further columns unnamed";
    }
    EXPECT_EQ(t->sampleRate, 50.0);
    EXPECT_EQ(t->sampleOffset, 7.0);
    t_atom_long k = 0;
    EXPECT_EQ(rixaTrack_getInfoInt(t, gensym("k"), &k), 1);
    EXPECT_EQ(k, 3) << "info copied";
    rixaTrack_delete(t);
  }

  RixaTrackSt *full = rixaTrack_clone(src);
  // The kind check compares column names too, so this also shows that the names were copied.
  EXPECT_TRUE(rixaTrack_checkKind(full, src));
  EXPECT_EQ(full->size, 3);
  EXPECT_EQ(rixaTrack_getMatrixElement(full, 2, 1, 2), 212.0f);
  EXPECT_EQ(full->sampleOffset, 7.0);
  EXPECT_EQ(full->info.numEntries, 1);

  // An empty clone keeps shape, column names, rate and period, but starts without frames, info or
  // the offset of 7.
  RixaTrackSt *empty = rixaTrack_cloneEmpty(src);
  EXPECT_EQ(empty->size, 0);
  EXPECT_EQ(empty->capacity, 4);
  EXPECT_EQ(empty->sampleOffset, 0.0) << "empty clones start at offset 0";
  EXPECT_EQ(empty->sampleRate, 50.0);
  EXPECT_EQ(empty->samplePeriod, 20.0);
  EXPECT_EQ(empty->info.numEntries, 0) << "empty clones have no info";
  EXPECT_TRUE(rixaTrack_checkKind(empty, src));
  rixaTrack_delete(full);
  rixaTrack_delete(empty);
  rixaTrack_delete(src);
}

TEST(RixaTrack, CloneModifiedKeepsLabelsSymbols) {
  // The ints are not read; their addresses serve as distinct pointers that are not symbols.
  static int opaque[3];
  // Items are copied into a label track only from another label track, since code reading labels
  // expects symbol pointers. Any other source gives the empty symbol. An opaque target takes the
  // pointers as they are, symbols included.
  struct Case {
    const char *what;
    int32_t srcType, dstType;
    void *want[2];
  } cases[] = {
      {"labels to labels copied", RIXA_NONNUM_LABEL, RIXA_NONNUM_LABEL, {gensym("p"), gensym("q")}},
      {"none to labels gives empty labels", 0, RIXA_NONNUM_LABEL, {gensym(""), gensym("")}},
      {"opaque items never become labels", 2, RIXA_NONNUM_LABEL, {gensym(""), gensym("")}},
      {"opaque to opaque copied", 2, 2, {&opaque[0], &opaque[1]}},
      {"labels to opaque copied", RIXA_NONNUM_LABEL, 2, {gensym("p"), gensym("q")}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    RixaTrackSt *src = rixaTrack_createEmpty(4, 1, 1, c.srcType, 0, 0);
    rixaTrack_append(src, 2, 1, 1);
    // A source of type 0 has no item vector, so the condition skips the loop.
    for (int i = 0; i < 2 && src->nonNumData; i++)
      src->nonNumData[i] =
          c.srcType == RIXA_NONNUM_LABEL ? (void *)gensym(i ? "q" : "p") : (void *)&opaque[i];
    RixaTrackSt *t = rixaTrack_cloneModified(src, 4, 1, 1, c.dstType, 0, 0);
    ASSERT_NE(t, nullptr);
    for (int i = 0; i < 2; i++) EXPECT_EQ(t->nonNumData[i], c.want[i]) << "item " << i;
    rixaTrack_delete(t);
    rixaTrack_delete(src);
  }
}

TEST(RixaTrack, CheckKindAndColumns) {
  RixaTrackSt *a = rixaTrack_createEmpty(10, 2, 2, 1, 1, 0);
  RixaTrackSt *b = rixaTrack_createEmpty(3, 2, 2, 1, 1, 1);
  EXPECT_TRUE(rixaTrack_checkKind(a, b)) << "capacity and variable rows are not compared";
  // The temporary string is gone after this statement, so the name has to live on in the symbol
  // and not point into that text.
  rixaTrack_setMxColName(a, 1, gensym(std::string("x").c_str()));
  EXPECT_FALSE(rixaTrack_checkKind(a, b)) << "column names differ";
  rixaTrack_setMxColName(b, 1, gensym("x"));
  EXPECT_TRUE(rixaTrack_checkKind(a, b)) << "equal text is the same symbol";
  EXPECT_EQ(rixaTrack_getMxColIndexByName(a, gensym("x")), 1);
  EXPECT_EQ(rixaTrack_getMxColIndexByName(a, gensym("zz")), -1);
  // With 2 columns, -5 counts back to -3, which is still out of range, so the call changes
  // nothing. The getter does not count back at all: -1 gives null.
  rixaTrack_setMxColName(a, -5, gensym("bad"));
  EXPECT_EQ(rixaTrack_getMxColName(a, -1), nullptr) << "no counting from the end when getting";
  EXPECT_EQ(rixaTrack_getMxColName(a, 0), nullptr) << "out-of-range set is ignored";
  RixaTrackSt *c = rixaTrack_createEmpty(10, 2, 2, 1, 0, 0);
  EXPECT_FALSE(rixaTrack_checkKind(a, c)) << "sampled vs time-tagged";
  RixaTrackSt *d = rixaTrack_createEmpty(10, 2, 2, 0, 1, 0);
  EXPECT_FALSE(rixaTrack_checkKind(a, d)) << "labels vs none";
  for (RixaTrackSt *t : {a, b, c, d}) rixaTrack_delete(t);
}

TEST(RixaTrack, AssureRows) {
  RixaTrackSt *t = rixaTrack_createEmpty(4, 3, 2, 0, 0, 0);
  rixaTrack_append(t, 2, 1, 1);
  rixaTrack_assureMatrixRows(t, 0, 2, 1);  // fixed rows: nothing
  EXPECT_EQ(t->mxVarRows, nullptr);
  ASSERT_EQ(rixaTrack_assureMatrixVarRows(t), 1);
  // Frame 3 lies beyond the size of 2, so the new vector covers the whole capacity, and frames
  // that were fixed keep counting as full.
  EXPECT_EQ(t->mxVarRows[3], 3) << "every entry starts at mxRows";
  // Frame 1 now has one valid row while all six slots hold 9. Asking for two rows must clear slots
  // 2 and 3 alone, leaving rows 0 and 2 at 9.
  t->mxVarRows[1] = 1;
  for (int s = 0; s < 6; s++) rixaTrack_getFrameData(t, 1)[s] = 9;
  rixaTrack_assureMatrixRows(t, 1, 2, 1);
  EXPECT_EQ(t->mxVarRows[1], 2);
  EXPECT_EQ(rixaTrack_getMatrixElement(t, 1, 0, 0), 9.0f) << "existing rows untouched";
  EXPECT_EQ(rixaTrack_getMatrixElement(t, 1, 1, 1), 0.0f) << "new row cleared";
  EXPECT_EQ(rixaTrack_getMatrixElement(t, 1, 2, 0), 9.0f) << "rows beyond the asked count untouched";
  rixaTrack_assureMatrixRows(t, 1, 99, 1);
  EXPECT_EQ(t->mxVarRows[1], 3) << "row count kept within mxRows";
  rixaTrack_assureMatrixRows(t, 17, 2, 1);  // outside the track: ignored, no write
  rixaTrack_assureMatrixRows(t, -1, 2, 1);
  rixaTrack_delete(t);
}

TEST(RixaTrack, InfoTable) {
  RixaTrackSt *t = rixaTrack_createEmpty(1, 1, 1, 0, 0, 0);
  t_atom sym, num, flt;
  atom_setsym(&sym, gensym("bpf"));
  atom_setlong(&num, 42);
  // A negative fraction tells truncation from the alternatives: -2.75 truncates to -2, while
  // flooring or rounding would give -3.
  atom_setfloat(&flt, -2.75);
  rixaTrack_setInfo(t, gensym("gui"), &sym);
  rixaTrack_setInfo(t, gensym("n"), &num);
  rixaTrack_setInfo(t, gensym("f"), &flt);
  t_symbol *s = nullptr;
  t_atom_long i = 0;
  double d = 0;
  EXPECT_EQ(rixaTrack_getInfoSymbol(t, gensym("gui"), &s), 1);
  EXPECT_EQ(s, gensym("bpf"));
  EXPECT_EQ(rixaTrack_getInfoInt(t, gensym("gui"), &i), 0) << "a symbol is no int";
  // Numbers convert both ways, float to int here and int to float below. Symbols and numbers do
  // not mix, and such a request returns 0 as for a missing key.
  EXPECT_EQ(rixaTrack_getInfoInt(t, gensym("f"), &i), 1);
  EXPECT_EQ(i, -2) << "floats truncate toward zero";
  EXPECT_EQ(rixaTrack_getInfoFloat(t, gensym("n"), &d), 1);
  EXPECT_EQ(d, 42.0);
  EXPECT_EQ(rixaTrack_getInfoSymbol(t, gensym("n"), &s), 0);
  rixaTrack_setInfo(t, gensym("n"), nullptr);
  EXPECT_EQ(rixaTrack_getInfo(t, gensym("n"), nullptr), 0) << "null atom removes the key";
  rixaTrack_clearInfo(t);
  EXPECT_EQ(t->info.numEntries, 0);
  rixaTrack_delete(t);
}

// Each registered user has its own log, so a test can tell which user was called, even where two
// share a function.
struct Calls {
  std::vector<std::string> log;
};
// Logs its letter and the change code, so "A3" means listenerA was told of RIXA_TRACK_SAMPLING.
// The user pointer must be a Calls, as the cast is unchecked.
void listenerA(void *u, RixaTrackSt *, int32_t code, t_atom *) {
  ((Calls *)u)->log.push_back("A" + std::to_string(code));
}
void listenerB(void *u, RixaTrackSt *, int32_t code, t_atom *) {
  ((Calls *)u)->log.push_back("B" + std::to_string(code));
}

TEST(RixaTrack, ListenersOrderRemovalAndSilence) {
  RixaTrackSt *t = rixaTrack_createEmpty(1, 1, 1, 0, 0, 0);
  Calls a, b, c;
  // Users a and c share listenerA and b is added twice. Removal goes by user, so taking out b must
  // drop both its entries and leave the others.
  rixaTrack_addListener(t, &a, listenerA);
  rixaTrack_addListener(t, &b, listenerB);
  rixaTrack_addListener(t, &c, listenerA);
  rixaTrack_addListener(t, &b, listenerB);
  std::vector<std::string> order;
  rixaTrack_addListener(t, &order, [](void *u, RixaTrackSt *, int32_t, t_atom *) {
    ((std::vector<std::string> *)u)->push_back("last-added");
  });
  // Sets the time that the track stamps on its next announced change, so the expected value is
  // exact.
  hosttest::setSystemTime(1234);
  rixaTrack_changed(t, RIXA_TRACK_DATA);
  EXPECT_EQ(b.log, (std::vector<std::string>{"B1", "B1"})) << "a user added twice is called twice";
  EXPECT_EQ(t->lastChangeTime, 1234.0) << "announced changes are stamped";
  EXPECT_EQ(order.front(), "last-added") << "newest listener first";

  rixaTrack_removeListener(t, &b);
  // The address serves as a key to compare with the registered users and must not be dereferenced.
  rixaTrack_removeListener(t, (void *)0x1234);  // unregistered: nothing
  a.log.clear();
  b.log.clear();
  c.log.clear();
  rixaTrack_changed(t, RIXA_TRACK_SAMPLING);
  EXPECT_TRUE(b.log.empty()) << "both nodes of the removed user are gone";
  EXPECT_EQ(a.log, (std::vector<std::string>{"A3"}));
  EXPECT_EQ(c.log, (std::vector<std::string>{"A3"}));

  t->silent = 1;
  hosttest::setSystemTime(2000);
  rixaTrack_changed(t, RIXA_TRACK_DATA);
  // Silence holds for both ways of announcing a change, with and without a subject.
  rixaTrack_changedWithSubject(t, (void *)&a);
  EXPECT_EQ(a.log.size(), 1u) << "silent track announces nothing";
  EXPECT_EQ(t->lastChangeTime, 1234.0) << "and stamps nothing";
  // The direct call passes over the silent flag and also stamps the time, hence 2000 below.
  rixaTrack_callListeners(t, RIXA_TRACK_INFO, nullptr);
  EXPECT_EQ(a.log.back(), "A4") << "callListeners ignores silent";
  EXPECT_EQ(t->lastChangeTime, 2000.0);

  t->silent = 0;
  hosttest::setSystemTime(3000);
  rixaTrack_changedWithSubject(t, (void *)&a);
  EXPECT_EQ(t->lastChangeSubject, (void *)&a);
  EXPECT_EQ(t->lastChangeTime, 3000.0);
  // Still the two entries A3 and A4 from before: this call records subject and time and nothing
  // else.
  EXPECT_EQ(a.log.size(), 2u) << "changedWithSubject calls no listener";
  rixaTrack_removeListener(t, &a);
  rixaTrack_removeListener(t, &c);
  rixaTrack_removeListener(t, &order);
  hosttest::setSystemTime(4000);
  rixaTrack_changed(t, RIXA_TRACK_DATA);
  EXPECT_EQ(t->lastChangeTime, 4000.0) << "a track without listeners is still stamped";
  // A plain change resets the subject, which was &a until now, so a later reader does not credit
  // an old one.
  EXPECT_EQ(t->lastChangeSubject, nullptr);
  hosttest::setSystemTime(-1);
  rixaTrack_delete(t);
}

TEST(RixaTrack, ConcurrentLastReleasesFreeOnce) {
  // Under the sanitizers a double free or a leak fails the run.
  for (int round = 0; round < 200; round++) {
    RixaTrackSt *t = rixaTrack_createEmpty(4, 1, 1, 0, 0, 0);
    // The count starts at 0, so two retains make it 2, one for each thread. The release that
    // brings it to 0 frees the track, whichever thread that is.
    rixaTrack_retain(t);
    rixaTrack_retain(t);
    std::thread a([t] { rixaTrack_release(t); });
    std::thread b([t] { rixaTrack_release(t); });
    // The track is gone once both threads are done, so nothing may use t from here on. The outer
    // loop repeats this to give the two releases many chances to overlap.
    a.join();
    b.join();
  }
}

}  // namespace
