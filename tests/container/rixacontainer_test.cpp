// Tests of the container record: adding, replacing and changing tracks across buffers with the
// listener calls they make, buffers, removal, renaming, clearing and copying.
#include "rixacontainer.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

struct Call {
  // The codes these tests expect are 1 added, 2 removed, 3 renamed, 4 replaced, 5 kind changed, 6
  // cleared and 7 buffer count changed. The index is the track's, or -1 when the notice concerns
  // the whole container.
  int32_t code, index;
  // Tells a null subject from one holding 0. Without a subject, equality ignores the number.
  bool hasSubject;
  t_atom_long subject;
  bool operator==(const Call &o) const {
    return code == o.code && index == o.index && hasSubject == o.hasSubject &&
           (!hasSubject || subject == o.subject);
  }
};
// Lets a failed comparison of two call lists print readable entries.
std::ostream &operator<<(std::ostream &os, const Call &c) {
  return os << "{code " << c.code << ", index " << c.index << ", subject "
            << (c.hasSubject ? std::to_string(c.subject) : "none") << "}";
}

// The user pointer is the vector given when the listener was added. The subject's number is read
// during the call, so no pointer to the atom is kept.
void record(void *user, RixaContainerSt *, int32_t code, int32_t index, t_atom *subject) {
  ((std::vector<Call> *)user)
      ->push_back({code, index, subject != nullptr, subject ? atom_getlong(subject) : 0});
}

// A container with n buffers, a recorded listener, and helpers to make tracks.
struct Fixture : ::testing::Test {
  // Held by value, hence init and deinit here; the last test covers the pair new and delete.
  RixaContainerSt c;
  std::vector<Call> calls;
  void SetUp() override {
    ASSERT_EQ(rixaContainer_init(&c), 1);
    rixaContainer_addListener(&c, &calls, record);
  }
  void TearDown() override {
    // Deinit of a container that still has tracks sends code 6, so the listener is taken off first
    // and teardown stays silent.
    rixaContainer_removeListener(&c, &calls);
    rixaContainer_deinit(&c);
  }
  // Changing the count sends code 7. Clearing the calls afterwards lets a test compare against its
  // own notices alone.
  void buffers(int32_t n) {
    rixaContainer_setNumBuffers(&c, n);
    calls.clear();
  }
  // Makes a track of one row with the given columns and three frames unless told otherwise. The
  // caller's pointer isn't counted as a reference: after an add the count is 1, the container's. A
  // test that needs the track after its removal must retain it first.
  static RixaTrackSt *track(int32_t cols, float fill, int32_t size = 3) {
    RixaTrackSt *t = rixaTrack_createEmpty(8, 1, cols, 0, 0, 0);
    rixaTrack_append(t, size, 1, 1);
    // With one row, size x cols covers all the values of the appended frames.
    for (int32_t i = 0; i < size * cols; i++) t->mxData[i] = fill;
    return t;
  }
};

// Room for 8 buffers and 8 tracks is there from the start, though only one buffer is in use; the
// growth tests build on these numbers.
TEST_F(Fixture, InitState) {
  EXPECT_EQ(c.numBuffers, 1);
  EXPECT_EQ(c.bufferCapacity, 8);
  EXPECT_EQ(c.trackCapacity, 8);
  EXPECT_EQ(c.numTracks, 0);
  EXPECT_EQ(c.refCount, 0);
  EXPECT_EQ(c.name, nullptr);
}

TEST_F(Fixture, AddTrackOverThreeBuffers) {
  buffers(3);
  RixaTrackSt *first = track(2, 1.0f);
  // The rate is set so that the clones can be checked for it, and the column name so that the
  // later change of kind has one to preserve.
  first->sampleRate = 10;
  first->samplePeriod = 100;
  rixaTrack_setMxColName(first, 0, gensym("x"));
  // New name into buffer 1: buffers 0 and 2 get empty clones.
  EXPECT_EQ(rixaContainer_addTrack(&c, 1, first, gensym("a")), 0);
  EXPECT_EQ(calls, (std::vector<Call>{{1, 0, false, 0}})) << "added: code 1, index 0, no subject";
  // The container stores the very track it was given, not a copy.
  EXPECT_EQ(rixaContainer_getTrackByIndex(&c, 1, 0), first);
  EXPECT_EQ(first->refCount, 1) << "the container holds one reference";
  for (int32_t b : {0, 2}) {
    RixaTrackSt *clone = rixaContainer_getTrackByIndex(&c, b, 0);
    EXPECT_NE(clone, first);
    EXPECT_TRUE(rixaTrack_checkKind(clone, first)) << "clone of the same kind";
    // A clone takes over kind, rate, capacity and name but no frames, although first has three.
    EXPECT_EQ(clone->size, 0);
    EXPECT_EQ(clone->capacity, 8);
    EXPECT_EQ(clone->sampleRate, 10.0);
    EXPECT_EQ(clone->name, gensym("a")) << "named in every buffer";
  }

  // Same name, same kind into buffer 2: only that slot changes.
  calls.clear();
  RixaTrackSt *same = track(2, 2.0f);
  rixaTrack_setMxColName(same, 0, gensym("x"));
  EXPECT_EQ(rixaContainer_addTrack(&c, 2, same, gensym("a")), 0);
  // Through addTrack the subject is -1; a direct replaceTrack sends the buffer index there
  // instead.
  EXPECT_EQ(calls, (std::vector<Call>{{4, 0, true, -1}})) << "replaced: code 4 with subject -1";
  EXPECT_EQ(rixaContainer_getTrackByIndex(&c, 2, 0), same);
  EXPECT_EQ(rixaContainer_getTrackByIndex(&c, 1, 0), first);

  // Same name, other kind into buffer 0: every buffer changes kind, keeping what fits.
  calls.clear();
  // Three columns against two, and no column name, so the name "x" found in buffer 1 below can
  // only come from the track that was there before.
  RixaTrackSt *other = track(3, 5.0f);
  EXPECT_EQ(rixaContainer_addTrack(&c, 0, other, gensym("a")), 0);
  EXPECT_EQ(calls, (std::vector<Call>{{5, 0, true, -1}})) << "kind changed: code 5 with subject -1";
  EXPECT_EQ(c.numTracks, 1);
  RixaTrackSt *b1 = rixaContainer_getTrackByIndex(&c, 1, 0);
  EXPECT_EQ(b1->mxCols, 3) << "buffer 1 took the new shape";
  EXPECT_EQ(rixaTrack_getMxColName(b1, 0), gensym("x")) << "keeping the names of its common columns";
  EXPECT_EQ(b1->size, 3) << "buffer 1 keeps its frames";
  // Frame 2 is the last of the three. Column 1 existed before and keeps its 1.0, while column 2 is
  // new and has nothing to take over.
  EXPECT_EQ(rixaTrack_getMatrixElement(b1, 2, 0, 1), 1.0f) << "and its values where they fit";
  EXPECT_EQ(rixaTrack_getMatrixElement(b1, 2, 0, 2), 0.0f) << "new column zero";
  EXPECT_EQ(rixaContainer_getTrackByIndex(&c, 2, 0)->mxCols, 3);
  EXPECT_EQ(rixaContainer_getTrackByIndex(&c, 0, 0), other);

  // Unnamed tracks are always new.
  calls.clear();
  // A null name matches no existing track, not even another unnamed one, so each add returns the
  // next index.
  EXPECT_EQ(rixaContainer_addTrack(&c, 0, track(1, 0), nullptr), 1);
  EXPECT_EQ(rixaContainer_addTrack(&c, 0, track(1, 0), nullptr), 2);
  EXPECT_EQ(calls, (std::vector<Call>{{1, 1, false, 0}, {1, 2, false, 0}}));
}

TEST_F(Fixture, SilentAddAndBufferClipping) {
  buffers(2);
  // Buffer 9 is clipped to the last one, index 1, so the frames land there and buffer 0 gets an
  // empty clone. Lookups clip the buffer in the same way.
  EXPECT_EQ(rixaContainer_addTrackSilently(&c, 9, track(1, 3), gensym("t")), 0);
  EXPECT_TRUE(calls.empty()) << "silent add notifies nothing";
  EXPECT_EQ(rixaContainer_getTrackByIndex(&c, 7, 0)->size, 3) << "buffer 7 of two reads buffer 1";
  EXPECT_EQ(rixaContainer_getTrackByIndex(&c, 0, 0)->size, 0);
  EXPECT_EQ(rixaContainer_getTrackByName(&c, 5, gensym("t")), rixaContainer_getTrackByIndex(&c, 1, 0));
  // Track indexes, unlike buffer indexes, aren't clipped: anything outside the range gives null.
  EXPECT_EQ(rixaContainer_getTrackByIndex(&c, 0, 1), nullptr);
  EXPECT_EQ(rixaContainer_getTrackByIndex(&c, 0, -1), nullptr);
  EXPECT_EQ(rixaContainer_getTrackName(&c, 0), gensym("t"));
  EXPECT_EQ(rixaContainer_getTrackName(&c, 1), nullptr);
  EXPECT_EQ(rixaContainer_getTrackIndexByName(&c, gensym("nope")), -1);
}

TEST_F(Fixture, NinthTrackEnlargesEveryAllocatedArray) {
  for (int i = 0; i < 9; i++) rixaContainer_addTrack(&c, 0, track(1, 0), nullptr);
  EXPECT_EQ(c.trackCapacity, 16);
  // Runs over all 8 allocated buffer arrays although one buffer is in use, because each array must
  // grow with the capacity. Slot 8 holds the ninth track, so the free slots start at 9.
  for (int32_t b = 0; b < c.bufferCapacity; b++)
    for (int32_t t = 9; t < 16; t++) EXPECT_EQ(c.buffers[b][t], nullptr) << "new slots null in array " << b;
  buffers(5);  // new buffers of an enlarged container use the new capacity
  // Slot 8 would lie outside an array of the initial 8 slots. It is filled because a new buffer
  // gets a clone of each track.
  EXPECT_NE(c.buffers[4][8], nullptr);
}

TEST_F(Fixture, SetNumBuffers) {
  buffers(2);
  RixaTrackSt *t = track(2, 7);
  rixaContainer_addTrack(&c, 1, t, gensym("a"));
  calls.clear();
  EXPECT_EQ(rixaContainer_setNumBuffers(&c, 4), 4);
  // A change of the buffer count concerns no single track, so the index is -1 and there is no
  // subject.
  EXPECT_EQ(calls, (std::vector<Call>{{7, -1, false, 0}}));
  for (int32_t b : {2, 3}) {
    RixaTrackSt *clone = rixaContainer_getTrackByIndex(&c, b, 0);
    EXPECT_TRUE(rixaTrack_checkKind(clone, t)) << "new buffers clone the last old buffer";
    EXPECT_EQ(clone->size, 0);
    EXPECT_EQ(clone->name, gensym("a"));
  }
  // Raises the count to 2, so that t is still alive to be inspected after its buffer is dropped.
  rixaTrack_retain(t);
  calls.clear();
  EXPECT_EQ(rixaContainer_setNumBuffers(&c, 1), 1);
  EXPECT_EQ(t->refCount, 1) << "dropped buffers release their tracks";
  // The dropped buffer's array stays allocated, but its slots are set to null.
  EXPECT_EQ(c.buffers[1][0], nullptr);
  rixaTrack_release(t);
  EXPECT_EQ(rixaContainer_setNumBuffers(&c, 1), 1);
  // The calls were cleared before going from 4 to 1, so the one recorded call belongs to that
  // change.
  EXPECT_EQ(calls.size(), 1u) << "setting the same count sends nothing";
  EXPECT_EQ(rixaContainer_setNumBuffers(&c, 0), 1) << "a container always keeps one buffer";
  EXPECT_EQ(rixaContainer_setNumBuffers(&c, -5), 1);
  EXPECT_EQ(c.numBuffers, 1);
  EXPECT_EQ(rixaContainer_setNumBuffers(&c, 20), 20);
  // 20 buffers need three steps of 8.
  EXPECT_EQ(c.bufferCapacity, 24) << "capacity rises in steps of 8";
}

TEST_F(Fixture, ReplaceRemoveRenameClear) {
  buffers(2);
  // Gives the tracks indexes 0, 1 and 2, each with an empty clone in buffer 1.
  for (const char *n : {"a", "b", "c"}) rixaContainer_addTrack(&c, 0, track(1, 0), gensym(n));
  calls.clear();

  RixaTrackSt *other = track(4, 1);
  // The last argument asks for the same kind only. A refused replacement must leave other
  // untouched, because the same track is offered again until the call that succeeds.
  EXPECT_EQ(rixaContainer_replaceTrack(&c, 1, 1, other, 1), -1) << "kinds differ with same kind only";
  EXPECT_EQ(rixaContainer_replaceTrack(&c, 1, 3, other, 0), -1) << "index out of range";
  EXPECT_EQ(rixaContainer_replaceTrackSilently(&c, 1, -1, other, 0), -1)
      << "silent form keeps the range test";
  EXPECT_EQ(rixaContainer_replaceTrackSilently(&c, 1, 3, other, 0), -1);
  EXPECT_TRUE(calls.empty());
  // Success returns the track index.
  EXPECT_EQ(rixaContainer_replaceTrack(&c, 1, 1, other, 0), 1);
  EXPECT_EQ(calls, (std::vector<Call>{{4, 1, true, 1}})) << "subject is the buffer index";
  EXPECT_EQ(other->name, gensym("b")) << "takes the old name";

  calls.clear();
  rixaContainer_renameTrack(&c, 5, gensym("z"));
  rixaContainer_renameTrack(&c, 0, gensym("a"));
  EXPECT_TRUE(calls.empty()) << "out of range or same name: nothing";
  rixaContainer_renameTrack(&c, 0, gensym("z"));
  EXPECT_EQ(calls, (std::vector<Call>{{3, 0, false, 0}}));
  EXPECT_EQ(rixaContainer_getTrackByIndex(&c, 1, 0)->name, gensym("z"));
  // Unlike renameTrack, which accepts a name already in use, setTrackName refuses one with -1. On
  // success it returns the track index.
  EXPECT_EQ(rixaContainer_setTrackName(&c, 1, gensym("c")), -1) << "name taken";
  EXPECT_EQ(rixaContainer_setTrackName(&c, 1, gensym("y")), 1);

  calls.clear();
  // Fetched before the removal, so that the shift by one place can be checked by identity.
  RixaTrackSt *t1 = rixaContainer_getTrackByIndex(&c, 0, 1), *t2 = rixaContainer_getTrackByIndex(&c, 0, 2);
  rixaContainer_removeTrack(&c, 0);
  // Index 7 is out of range and ignored, so only the first removal is announced.
  rixaContainer_removeTrack(&c, 7);
  EXPECT_EQ(calls, (std::vector<Call>{{2, 0, false, 0}}));
  EXPECT_EQ(c.numTracks, 2);
  EXPECT_EQ(rixaContainer_getTrackByIndex(&c, 0, 0), t1) << "later tracks move down";
  EXPECT_EQ(rixaContainer_getTrackByIndex(&c, 0, 1), t2);
  // Three tracks became two, so slot 2 falls free in both buffers.
  EXPECT_EQ(c.buffers[0][2], nullptr) << "freed last slot is null";
  EXPECT_EQ(c.buffers[1][2], nullptr);

  // A track also held elsewhere survives clearing.
  rixaTrack_retain(t2);
  calls.clear();
  rixaContainer_clear(&c);
  EXPECT_EQ(calls, (std::vector<Call>{{6, -1, false, 0}}));
  // The container has let go of its reference and only the test's own remains, so the release
  // below is the last one.
  EXPECT_EQ(t2->refCount, 1);
  EXPECT_EQ(t2->size, 3) << "still readable";
  rixaTrack_release(t2);
  calls.clear();
  rixaContainer_clear(&c);
  EXPECT_TRUE(calls.empty()) << "clearing an empty container sends nothing";
}

TEST_F(Fixture, CopyClonesEveryTrack) {
  RixaContainerSt src;
  rixaContainer_init(&src);
  rixaContainer_setNumBuffers(&src, 3);
  // One track has its frames in buffer 2 and the other in buffer 0, so the copy has to handle
  // filled and empty slots in different buffers.
  rixaContainer_addTrack(&src, 2, track(2, 4), gensym("p"));
  rixaContainer_addTrack(&src, 0, track(1, 1), gensym("q"));
  rixaContainer_addTrack(&c, 0, track(1, 9), gensym("old"));
  calls.clear();
  EXPECT_EQ(rixaContainer_copy(&c, &src), 2);
  // The step from one buffer to three and the two new tracks would send codes 7 and 1 if made by
  // the usual calls, but copying stays silent about them.
  EXPECT_EQ(calls, (std::vector<Call>{{6, -1, false, 0}})) << "only the clearing is announced";
  EXPECT_EQ(c.numBuffers, 3);
  EXPECT_EQ(c.numTracks, 2);
  RixaTrackSt *copied = rixaContainer_getTrackByIndex(&c, 2, 0);
  EXPECT_NE(copied, rixaContainer_getTrackByIndex(&src, 2, 0)) << "a clone, not the same track";
  EXPECT_EQ(copied->name, gensym("p"));
  EXPECT_EQ(copied->size, 3);
  // The clone belongs to the destination alone. The source is freed below and the destination
  // later in teardown, so the two must not share tracks.
  EXPECT_EQ(copied->refCount, 1);
  EXPECT_EQ(rixaTrack_getMatrixElement(copied, 1, 0, 1), 4.0f);
  rixaContainer_deinit(&src);
}

// Name lookups answer what a walk through buffer 0 answers, whatever changed the names: adds,
// duplicate names given by renaming, removals, clearing, copying, and slots filled directly as
// the container file import does.
TEST_F(Fixture, NameLookupsAgreeWithAWalkAfterEveryChange) {
  buffers(2);
  // The plain reference answer: the first track in buffer 0 with that name, or -1. Comparing
  // pointers is enough because gensym returns the same symbol for the same text.
  auto walk = [&](t_symbol *name) {
    for (int32_t t = 0; t < c.numTracks; t++)
      if (c.buffers[0][t]->name == name) return t;
    return -1;
  };
  auto check = [&](const char *after) {
    // Includes names that aren't in use at the time, for which both sides must give -1.
    for (const char *n : {"a", "b", "c", "d", "e", "x"})
      EXPECT_EQ(rixaContainer_getTrackIndexByName(&c, gensym(n)), walk(gensym(n))) << n << " after " << after;
    EXPECT_EQ(rixaContainer_getTrackIndexByName(&c, nullptr), walk(nullptr)) << "unnamed, after " << after;
    for (int32_t t = 0; t < c.numTracks; t++) {
      t_symbol *n = c.buffers[0][t]->name;
      // With duplicate names the lookup must settle on the first track, the one walk finds, and
      // return that track's slot in buffer 1.
      EXPECT_EQ(rixaContainer_getTrackByName(&c, 1, n), c.buffers[1][walk(n)]) << "buffer 1, after " << after;
    }
  };
  struct Step {
    const char *what;
    std::function<void()> run;
  };
  // The steps build on each other, so their order matters. After the adds "b" is at 1; the rename
  // puts a second one at 3, and the lookup stays at 1. Removing track 1 leaves the former "d" to
  // answer at 2, and removing track 0 moves it to 1 while "a" is no longer found.
  const std::vector<Step> steps = {
      {"adds",
       [&] {
         for (const char *n : {"a", "b", "c", "d"}) rixaContainer_addTrack(&c, 0, track(1, 0), gensym(n));
       }},
      {"an unnamed add", [&] { rixaContainer_addTrack(&c, 1, track(1, 0), nullptr); }},
      {"a rename to a taken name", [&] { rixaContainer_renameTrack(&c, 3, gensym("b")); }},
      {"removing the first of two", [&] { rixaContainer_removeTrack(&c, 1); }},
      {"removing the last one of a name", [&] { rixaContainer_removeTrack(&c, 0); }},
      {"naming the unnamed", [&] { rixaContainer_renameTrack(&c, 3, gensym("e")); }},
      {"an add by a taken name", [&] { rixaContainer_addTrack(&c, 1, track(1, 0), gensym("b")); }},
      {"an add of another kind", [&] { rixaContainer_addTrack(&c, 0, track(3, 0), gensym("c")); }},
      {"slots filled directly",
       [&] {
         // No container function is told of these tracks, so a lookup must notice them by itself.
         // The code retains each track, as an add would, since the container later releases it,
         // and raises the count once both buffers have their slot.
         for (int32_t b = 0; b < 2; b++) {
           RixaTrackSt *t = track(1, 0);
           rixaTrack_retain(t);
           t->name = gensym("x");
           c.buffers[b][c.numTracks] = t;
         }
         c.numTracks++;
       }},
      {"an add after them", [&] { rixaContainer_addTrack(&c, 0, track(1, 0), gensym("a")); }},
      {"a copy",
       [&] {
         RixaContainerSt src;
         rixaContainer_init(&src);
         rixaContainer_setNumBuffers(&src, 2);
         for (const char *n : {"d", "e"}) rixaContainer_addTrack(&src, 0, track(1, 0), gensym(n));
         rixaContainer_copy(&c, &src);
         // The source is gone before the lookups are checked, so they can't depend on it.
         rixaContainer_deinit(&src);
       }},
      {"clearing", [&] { rixaContainer_clear(&c); }},
      {"adds after clearing",
       [&] {
         // The order differs from the earlier adds: "e" is now 0 and "a" is 1, so an index
         // remembered from before the clearing would show up.
         for (const char *n : {"e", "a"}) rixaContainer_addTrack(&c, 0, track(1, 0), gensym(n));
       }},
  };
  for (const Step &s : steps) {
    s.run();
    check(s.what);
  }
}

// Capacities stay multiples of 8 while growing by doubling, and many named tracks keep their
// indexes, order and names.
TEST_F(Fixture, ManyTracksKeepIndexesOrderAndNames) {
  const int32_t n = 5000;
  for (int32_t i = 0; i < n; i++) {
    std::string name = "t" + std::to_string(i);
    // Tracks without frames keep 5000 of them cheap. The returned index must be the running
    // number, which shows that none of the names is taken for an earlier one.
    ASSERT_EQ(rixaContainer_addTrackSilently(&c, 0, track(1, 0, 0), gensym(name.c_str())), i);
  }
  EXPECT_EQ(c.trackCapacity % 8, 0);
  EXPECT_GE(c.trackCapacity, n);
  // Doubling from 8 goes through 4096 to 8192, the first value that holds 5000, and stays below
  // the limit of 10008.
  EXPECT_LT(c.trackCapacity, 2 * n + 8) << "doubling, not more";
  // Checks every 97th track, which samples the whole range.
  for (int32_t i = 0; i < n; i += 97) {
    std::string name = "t" + std::to_string(i);
    EXPECT_EQ(rixaContainer_getTrackIndexByName(&c, gensym(name.c_str())), i);
    EXPECT_EQ(rixaContainer_getTrackName(&c, i), gensym(name.c_str()));
  }
  EXPECT_EQ(rixaContainer_addTrackSilently(&c, 0, track(1, 0, 0), gensym("t17")), 17)
      << "a taken name replaces";
  // Replacing "t17" must leave the number of tracks as it was.
  EXPECT_EQ(c.numTracks, n);
}

TEST(RixaContainer, DeinitAndDelete) {
  RixaContainerSt *c = rixaContainer_new();
  ASSERT_NE(c, nullptr);
  std::vector<Call> calls;
  // This listener stays registered during the delete, unlike in the fixture's teardown, so the
  // clearing notice is recorded.
  rixaContainer_addListener(c, &calls, record);
  RixaTrackSt *t = rixaTrack_createEmpty(2, 1, 1, 0, 0, 0);
  rixaContainer_addTrack(c, 0, t, gensym("x"));
  // The second reference keeps t readable after the container is gone; the release at the end
  // gives it up.
  rixaTrack_retain(t);
  calls.clear();
  rixaContainer_delete(c);
  EXPECT_EQ(calls, (std::vector<Call>{{6, -1, false, 0}})) << "deinit with tracks tells the listeners";
  EXPECT_EQ(t->refCount, 1) << "the container's reference is gone";
  rixaTrack_release(t);
}

}  // namespace
