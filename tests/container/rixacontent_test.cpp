// Saved container content: what a container saves, read back into an empty one, with data and as a
// layout only.
#include "rixacontent.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/testing.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer) && !defined(__SANITIZE_ADDRESS__)
#define __SANITIZE_ADDRESS__ 1
#endif
#endif
#ifdef __SANITIZE_ADDRESS__
extern "C" size_t __sanitizer_get_current_allocated_bytes(void);
#endif

namespace {

// Frees saved content as the host frees an attribute's arrays: every array, nested ones too.
void freeArray(const t_atom &a) {
  long n = 0;
  t_atom *items = nullptr;
  if (!rixaContent_arrayAtoms(&a, &n, &items)) return;
  for (long i = 0; i < n; ++i) freeArray(items[i]);
  object_free(a.a_w.w_obj);
}

// A two-buffer container with a time-tagged label track and a variable-rows track.
void fill(RixaContainerSt *c) {
  rixaContainer_setNumBuffers(c, 2);
  RixaTrackSt *marks = rixaTrack_createEmpty(8, 1, 1, RIXA_NONNUM_LABEL, 1, 0);
  rixaTrack_append(marks, 3, 1, 1);
  for (int i = 0; i < 3; i++) {
    marks->timeTags[i] = 10.0 * i;
    marks->mxData[i] = float(i) / 2;
    marks->nonNumData[i] = gensym(i ? "b" : "a");
  }
  rixaContainer_addTrack(c, 0, marks, gensym("marks"));
  RixaTrackSt *rows = rixaTrack_createEmpty(4, 3, 2, RIXA_NONNUM_NONE, 0, 1);
  rixaTrack_append(rows, 2, 1, 1);
  rixaTrack_setMxColName(rows, 1, gensym("y"));
  rows->mxVarRows[0] = 1;
  rows->mxVarRows[1] = 3;
  for (int i = 0; i < 6; i++) rixaTrack_getFrameData(rows, 1)[i] = float(i + 1);
  rixaContainer_addTrack(c, 0, rows, gensym("rows"));
}

// A track as text: shape, then frames as [time] values [label].
std::string text(const RixaTrackSt *t) {
  char buf[96];
  snprintf(buf, sizeof buf, "%s %d/%d %dx%d%s:", t->name ? t->name->s_name : "-", t->size, t->capacity,
           t->mxRows, t->mxCols, t->mxVarRows ? "*" : "");
  std::string out = buf;
  for (int f = 0; f < t->size; f++) {
    out += " [";
    if (t->timeTags) out += std::to_string(int(t->timeTags[f])) + "ms ";
    int rows = t->mxVarRows ? t->mxVarRows[f] : t->mxRows;
    for (int i = 0; i < rows * t->mxCols; i++) {
      snprintf(buf, sizeof buf, "%g ", rixaTrack_getFrameData(t, f)[i]);
      out += buf;
    }
    if (t->nonNumType == RIXA_NONNUM_LABEL) out += static_cast<t_symbol *>(t->nonNumData[f])->s_name;
    out += "]";
  }
  return out;
}

TEST(SavedContent, WhatIsSavedComesBack) {
  hosttest::setMainThread();
  for (int withData : {1, 0}) {
    SCOPED_TRACE(withData ? "with data" : "layout");
    RixaContainerSt *saved = rixaContainer_new();
    fill(saved);
    std::vector<t_atom> content(size_t(saved->numTracks));
    ASSERT_EQ(rixaContent_save(saved, withData, content.data()), 1);
    RixaContainerSt *restored = rixaContainer_new();
    rixaContent_restore(restored, long(content.size()), content.data(), nullptr);
    EXPECT_EQ(hosttest::takeConsole().size(), 0u);
    ASSERT_EQ(restored->numTracks, 2);
    ASSERT_EQ(restored->numBuffers, 2);
    for (int b = 0; b < 2; b++)
      for (int i = 0; i < 2; i++) {
        RixaTrackSt *want = saved->buffers[b][i], *got = restored->buffers[b][i];
        if (withData) {
          EXPECT_EQ(text(got), text(want));
        } else {
          EXPECT_EQ(got->size, 0) << "a layout keeps no frames";
          EXPECT_EQ(got->capacity, want->capacity);
        }
        EXPECT_EQ(rixaTrack_getMxColName(got, 1), rixaTrack_getMxColName(want, 1));
      }
    for (const t_atom &a : content) freeArray(a);
    rixaContainer_delete(saved);
    rixaContainer_delete(restored);
  }
}

TEST(SavedContent, CountsEveryValueAgainstTheSavingLimit) {
  RixaContainerSt *c = rixaContainer_new();
  fill(c);
  // marks: 3 values, 3 tags, 3 labels; rows: 2 x 3 x 2 values and 2 row counts.
  EXPECT_EQ(rixaContent_countValues(c), 9 + 14);
  rixaContainer_delete(c);
}

}  // namespace

// A layout keeps each track's maximum size, however large, without taking memory for it: storage
// comes as frames are written, and the track works as any other.
TEST(SavedContent, ALayoutTakesNoMemoryForItsMaximumSize) {
  hosttest::setMainThread();
  RixaContainerSt *saved = rixaContainer_new();
  const int32_t capacity = 3000000;  // 48 MB of values and 24 MB of time tags
  RixaTrackSt *big = rixaTrack_createReserved(capacity, 1, 4, RIXA_NONNUM_NONE, 1, 0);
  ASSERT_NE(big, nullptr);
  rixaContainer_addTrack(saved, 0, big, gensym("big"));
  std::vector<t_atom> content(1);
  ASSERT_EQ(rixaContent_save(saved, 0, content.data()), 1);

  RixaContainerSt *restored = rixaContainer_new();
#ifdef __SANITIZE_ADDRESS__
  size_t before = __sanitizer_get_current_allocated_bytes();
#endif
  rixaContent_restore(restored, 1, content.data(), nullptr);
#ifdef __SANITIZE_ADDRESS__
  size_t taken = __sanitizer_get_current_allocated_bytes() - before;
  EXPECT_LT(taken, size_t(1) << 20) << "a layout of " << capacity << " frames took " << taken << " bytes";
#endif
  ASSERT_EQ(restored->numTracks, 1);
  RixaTrackSt *t = restored->buffers[0][0];
  EXPECT_EQ(t->capacity, capacity) << "the maximum size is kept";
  EXPECT_EQ(t->size, 0);
  // Frames at both ends of the storage take values.
  ASSERT_EQ(rixaTrack_append(t, 2, 1, 1), 2);
  rixaTrack_setMatrixElement(t, 1, 0, 3, 7.5f);
  rixaTrack_setTimeTag(t, 1, 20.0);
  ASSERT_EQ(rixaTrack_append(t, capacity - 2, 0, 0), capacity - 2);
  rixaTrack_setMatrixElement(t, capacity - 1, 0, 3, 2.5f);
  EXPECT_EQ(rixaTrack_getMatrixElement(t, 1, 0, 3), 7.5f);
  EXPECT_EQ(rixaTrack_getMatrixElement(t, capacity - 1, 0, 3), 2.5f);
  EXPECT_EQ(rixaTrack_getMatrixElement(t, capacity - 2, 0, 0), 0.0f) << "storage comes cleared";
  RixaTrackSt *copy = rixaTrack_clone(t);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(rixaTrack_getMatrixElement(copy, capacity - 1, 0, 3), 2.5f);
  EXPECT_EQ(rixaTrack_getTime(copy, 1), 20.0);
  rixaTrack_delete(copy);
  freeArray(content[0]);
  rixaContainer_delete(restored);
  rixaContainer_delete(saved);
}
