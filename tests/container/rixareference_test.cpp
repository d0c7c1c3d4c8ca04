// Tests of track references (publish, collapse, adopt, drop) and track descriptions.
#include "rixareference.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <string>

namespace {

// Publishes, adopts and drops tracks through one reference and follows the counts it takes on
// them. A track given to rixaReference_setTrack waits in the pending slot until
// rixaReference_update makes it current, and a newer publication pushes out one that still waits.
// SetUp takes a count of the test's own on both tracks, so a refCount of 2 means that the
// reference holds the track once. TearDown expects both back at 1, which makes the end of every
// Ref test a leak check. The last test covers track descriptions and does without the fixture.
struct Ref : ::testing::Test {
  RixaReferenceSt ref;
  RixaTrackSt *a = nullptr, *b = nullptr;
  void SetUp() override {
    rixaReference_init(&ref);
    a = rixaTrack_createEmpty(1, 1, 1, 0, 0, 0);
    b = rixaTrack_createEmpty(1, 1, 1, 0, 0, 0);
    rixaTrack_retain(a);  // the test's own counts keep the tracks alive to inspect them
    rixaTrack_retain(b);
  }
  void TearDown() override {
    rixaReference_deinit(&ref);
    EXPECT_EQ(a->refCount, 1) << "deinit gives back every count the reference held";
    EXPECT_EQ(b->refCount, 1);
    rixaTrack_release(a);
    rixaTrack_release(b);
  }
};

TEST_F(Ref, FreshReferenceIsNull) {
  EXPECT_EQ(rixaReference_isNull(&ref), 1);
  EXPECT_EQ(rixaReference_update(&ref), 0) << "nothing pending";
  EXPECT_EQ(rixaReference_getCurrent(&ref), nullptr);
}

TEST_F(Ref, LaterPublicationWins) {
  rixaReference_setTrack(&ref, a);
  EXPECT_EQ(a->refCount, 2) << "published track is counted at once";
  EXPECT_EQ(rixaReference_isNull(&ref), 0);
  rixaReference_setTrack(&ref, b);
  EXPECT_EQ(a->refCount, 1) << "displaced pending track is given back";
  EXPECT_EQ(rixaReference_update(&ref), 1);
  EXPECT_EQ(rixaReference_getCurrent(&ref), b);
  EXPECT_EQ(b->refCount, 2);
  EXPECT_EQ(rixaReference_update(&ref), 0) << "update with nothing pending keeps current";
  EXPECT_EQ(rixaReference_getCurrent(&ref), b);
}

TEST_F(Ref, RepublishingIsANoOp) {
  rixaReference_setTrack(&ref, a);
  rixaReference_setTrack(&ref, a);
  EXPECT_EQ(a->refCount, 2) << "an already pending track is not counted twice";
  rixaReference_update(&ref);
  rixaReference_setTrack(&ref, a);
  EXPECT_EQ(ref.pending, RIXA_REFERENCE_IDLE) << "publishing the current track changes nothing";
  EXPECT_EQ(a->refCount, 2);
}

TEST_F(Ref, PublishingNullDropsTheTrack) {
  rixaReference_setTrack(&ref, a);
  rixaReference_update(&ref);
  rixaReference_setTrack(&ref, nullptr);
  EXPECT_EQ(rixaReference_isNull(&ref), 0) << "a pending switch to no track is not null yet";
  EXPECT_EQ(rixaReference_update(&ref), 1);
  EXPECT_EQ(rixaReference_getCurrent(&ref), nullptr);
  EXPECT_EQ(a->refCount, 1) << "old current released";
  EXPECT_EQ(rixaReference_isNull(&ref), 1);
  rixaReference_setTrack(&ref, nullptr);
  EXPECT_EQ(ref.pending, RIXA_REFERENCE_IDLE) << "null is already current";
}

TEST_F(Ref, DeinitReleasesCurrentAndPending) {
  rixaReference_setTrack(&ref, a);
  rixaReference_update(&ref);
  // No update follows, so b stays pending while a is current and the reference holds one count on
  // either track. The release itself is checked in TearDown, where deinit must bring both back to
  // 1.
  rixaReference_setTrack(&ref, b);
  EXPECT_EQ(a->refCount, 2);
  EXPECT_EQ(b->refCount, 2);
}

TEST(RixaTrackDescription, UnsetFieldsAndGrowingNames) {
  RixaTrackDescriptionSt d;
  ASSERT_EQ(RixaTrackDescription_init(&d), 1);
  EXPECT_EQ(d.name, nullptr);
  for (int32_t v : {d.mxRows, d.mxCols, d.mxVarRows, d.nonNumType, d.timeTagged, d.maxSize}) EXPECT_EQ(v, -1);
  for (double v : {d.sampleRate, d.samplePeriod, d.sampleOffset}) EXPECT_EQ(v, -DBL_MAX);
  EXPECT_EQ(d.mxColNamesRoom, 256);
  EXPECT_EQ(d.numMxColNames, 0);
  EXPECT_EQ(d.info.numBuckets, 7u) << "info is a kind-1 table";
  // The 300 names pass the first room of 256 once: the name with index 256 is the first that needs
  // the larger room. The returned value is the index the name was given.
  for (int i = 0; i < 300; i++)
    ASSERT_EQ(RixaTrackDescription_appendMxColName(&d, gensym(("c" + std::to_string(i)).c_str())), i);
  EXPECT_EQ(d.mxColNamesRoom, 512) << "room grows by 256";
  EXPECT_EQ(d.numMxColNames, 300);
  EXPECT_EQ(d.mxColNames[0], gensym("c0"));
  EXPECT_EQ(d.mxColNames[299], gensym("c299")) << "all names kept in order";
  RixaTrackDescription_deinit(&d);
}

}  // namespace
