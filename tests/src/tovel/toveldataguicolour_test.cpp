// The colour-map and trace tables: pixel vectors of tracks and buffers, the sonogram's frame walk,
// trace ranges, pairing of trace identities and trace edits that keep the time order.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "toveldataguitest.h"

using namespace tovelgui;

namespace {

// Holds the colour-map and trace tables under test. The two pixel tables share one type but take
// different objects, a track with its container or a t_buffer with none. Track edits go through an
// edit bracket and are checked by the notices heard after it closes, while the buffer cells are
// painted directly. The sonogram and trace tables hand out pointers into the track's matrix, so
// the tests compare addresses as well as values.
class ColourTest : public TablesTest {
 protected:
  _zenk_guiInterfacePixels *pixels = table<_zenk_guiInterfacePixels>("pixels");
  _zenk_guiInterfacePixels *bufferPixels = table<_zenk_guiInterfacePixels>("buffer_pixels");
  _zenk_guiInterfaceSono *sono = table<_zenk_guiInterfaceSono>("sonogram");
  _zenk_guiInterfaceTraces *traces = table<_zenk_guiInterfaceTraces>("traces");
};

TEST_F(ColourTest, PixelVectors) {
  struct Case {
    const char *what;
    int rows, cols;
    std::vector<float> frame;
    // The number of elements a frame has as a pixel vector. Only a single row or a single column
    // counts as a vector; a 2 x 2 frame offers just its first element.
    int length;
    // What reading element 1 must give; for the 2 x 2 frame it lies outside the vector and reads
    // 0.
    double element1;
  };
  const Case cases[] = {
      {"column", 4, 1, {1, 2, 3, 4}, 4, 2},
      {"row", 1, 3, {5, 6, 7}, 3, 6},
      {"2 x 2: the first element only", 2, 2, {8, 9, 10, 11}, 1, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    RixaTrackSt *t = track(4, c.rows, c.cols, false, {{0, c.frame}, {0, c.frame}}, 0, false, c.what);
    auto &heard = listen(t);
    EXPECT_EQ(pixels->get_length(t, container_), c.length);
    EXPECT_EQ(pixels->get_size(t, container_), 2);
    EXPECT_EQ(pixels->get_value(t, container_, 1, 1), c.element1);
    EXPECT_EQ(pixels->get_value(t, container_, 2, 0), 0) << "no frame 2";
    EXPECT_EQ(pixels->get_min_value(t, container_), c.frame.front());
    // The range covers the whole matrix, not only the vector: the 2 x 2 case has length 1 but its
    // maximum is 11, its last cell.
    EXPECT_EQ(pixels->get_max_value(t, container_), c.frame.back());
    {
      Edit edit(&pixels->head, t, container_);
      pixels->set_value(t, container_, 1, c.length - 1, -3);
      // One element past the vector, so it is ignored; the minimum of -3 below would be -4
      // otherwise.
      pixels->set_value(t, container_, 1, c.length, -4);
    }
    EXPECT_EQ(pixels->get_min_value(t, container_), -3);
    EXPECT_EQ(heard, (std::vector<Heard>{{1, "", true}}));
  }
  RixaTrackSt *empty = track(4, 1, 2, false, {}, 0, false, "empty");
  EXPECT_EQ(pixels->get_max_value(empty, container_), 0);

  // In a buffer the channels form the vector and the frames are its steps, so 3 frames of 2
  // channels give length 2 and size 3. Cell (2, 1) is sample 2 * 2 + 1 = 5 of the interleaved
  // data.
  t_buffer *b = buffer(3, 2);
  EXPECT_EQ(bufferPixels->get_length(b, nullptr), 2);
  EXPECT_EQ(bufferPixels->get_size(b, nullptr), 3);
  EXPECT_EQ(bufferPixels->get_value(b, nullptr, 2, 1), 5);
  EXPECT_EQ(bufferPixels->get_max_value(b, nullptr), 5);
  bufferPixels->set_value(b, nullptr, 0, 0, 9);
  bufferPixels->set_value(b, nullptr, 0, 2, 9);
  EXPECT_EQ(bufferPixels->get_max_value(b, nullptr), 9);
  EXPECT_EQ(b->b_modtime, 0) << "painting a cell does not stamp the buffer";
  EXPECT_EQ(bufferPixels->get_max_value(buffer(0, 1, false), nullptr), 0);
}

TEST_F(ColourTest, SonogramWalksTaggedFramesByHandle) {
  RixaTrackSt *t = track(4, 1, 2, true, {{10, {1, 2}}, {20, {3, 4}}, {30, {5, 6}}});
  EXPECT_EQ(sono->is_vector(t, container_), 0);
  // For a tagged track the duration is the time of the last frame, here 30, not the span from the
  // first one.
  EXPECT_EQ(sono->get_duration(t, container_), 30);
  EXPECT_EQ(sono->get_spectrum_size(t, container_), 2);
  struct Case {
    const char *what;
    // The four ways to reach a frame take different arguments; wrapping each in a lambda without
    // captures gives them one pointer type so that a single loop can check them.
    int (*walk)(_zenk_guiInterfaceSono *, RixaTrackSt *, RixaContainerSt *, double *, float **);
    // A handle is the frame's index, and -1 is both the null handle and the answer when no frame
    // is found.
    int handle;
  };
  // A lookup by time returns the last frame at or before it, so 25 finds the frame at 20. A time
  // before the first frame still returns handle 0. Walking off either end, or starting from a
  // handle past the end, gives -1.
  const Case cases[] = {
      {"by time before the first",
       [](auto *s, auto *t, auto *c, double *time, float **v) {
         int zero, size, count;
         return s->get_by_time(t, c, 0, time, &zero, &size, &count, v);
       },
       0},
      {"by time between",
       [](auto *s, auto *t, auto *c, double *time, float **v) {
         int zero, size, count;
         return s->get_by_time(t, c, 25, time, &zero, &size, &count, v);
       },
       1},
      {"next of the null handle",
       [](auto *s, auto *t, auto *c, double *time, float **v) {
         int zero, size, count;
         return s->get_next(t, c, s->get_null(t, c), time, &zero, &size, &count, v);
       },
       0},
      {"next of the last",
       [](auto *s, auto *t, auto *c, double *time, float **v) {
         int zero, size, count;
         return s->get_next(t, c, 2, time, &zero, &size, &count, v);
       },
       -1},
      {"previous of the first",
       [](auto *s, auto *t, auto *c, double *time, float **v) {
         int zero, size, count;
         return s->get_prev(t, c, 0, time, &zero, &size, &count, v);
       },
       -1},
      {"previous past the end",
       [](auto *s, auto *t, auto *c, double *time, float **v) {
         int zero, size, count;
         return s->get_prev(t, c, 9, time, &zero, &size, &count, v);
       },
       -1},
      {"first",
       [](auto *s, auto *t, auto *c, double *time, float **v) {
         int size, count;
         return s->get_first(t, c, time, &size, &count, v);
       },
       0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    double time = -1;
    float *values = nullptr;
    EXPECT_EQ(c.walk(sono, t, container_, &time, &values), c.handle);
    // The outputs are checked only when a frame was found, as -1 would index before the arrays.
    if (c.handle >= 0) {
      EXPECT_EQ(time, t->timeTags[c.handle]);
      // The values point into the track itself, two floats per frame, so handle 1 gives mxData +
      // 2.
      EXPECT_EQ(values, t->mxData + 2 * c.handle);
    }
  }
  RixaTrackSt *empty = track(4, 1, 2, true, {}, 0, false, "empty");
  RixaTrackSt *sampled =
      track(100, 1, 2, false, std::vector<Frame>(100, Frame{0, {1, 2}}), 0, false, "sampled");
  double time;
  int zero, size, count;
  float *values;
  EXPECT_EQ(sono->get_duration(empty, container_), 0);
  EXPECT_EQ(sono->get_by_time(empty, container_, 5, &time, &zero, &size, &count, &values), -1);
  EXPECT_EQ(sono->get_next(empty, container_, -1, &time, &zero, &size, &count, &values), -1);
  EXPECT_EQ(sono->get_duration(sampled, container_), 100) << "frames, not milliseconds";
  EXPECT_EQ(sono->is_vector(sampled, container_), 1);
  // Sampled frames are not walked by handle; such a track reports itself as a vector and hands
  // over its whole matrix at once through get_values.
  EXPECT_EQ(sono->get_next(sampled, container_, -1, &time, &zero, &size, &count, &values), -1);
  sono->get_values(sampled, container_, &count, &size, &values);
  EXPECT_EQ(count, 100);
  EXPECT_EQ(size, 2);
  EXPECT_EQ(values, sampled->mxData);
}

TEST_F(ColourTest, TraceRangesAndColumns) {
  // Two traces per frame: value, colour, thickness, Index.
  RixaTrackSt *t =
      track(4, 2, 4, true, {{0, {1, 5, 2, 7, /**/ 3, 6, 2, 8}}, {10, {2, 4, 2, 8, /**/ 9, 9, 9, 9}}});
  // The call needs this-> because the loop variable has the same name as the helper method and
  // hides it.
  for (auto [col, name] : {std::pair{0, "value"}, {1, "colour"}, {2, "thickness"}, {3, "Index"}})
    this->name(t, col, name);
  int v, c, w, id;
  RixaHashSt *pairThis = nullptr, *pairNext = nullptr;
  // Of the three names asked for only "colour" exists. A missing value column falls back to 0, a
  // missing thickness column becomes -1, and the identity column is found as "Index" without being
  // asked for. The call also creates both pairing tables, which the caller must release.
  traces->get_column_indexes(t, container_, "none", "colour", "nothing", &v, &c, &w, &id, &pairThis,
                             &pairNext);
  EXPECT_EQ((std::vector<int>{v, c, w, id}), (std::vector<int>{0, 1, -1, 3}));
  ASSERT_NE(pairThis, nullptr);
  ASSERT_NE(pairNext, nullptr);
  EXPECT_EQ(pairThis->numBuckets, 1031u);

  double min, max;
  // Each value is widened by half its thickness on both sides: 1 with thickness 2 reaches down to
  // 0, and 9 with thickness 9 reaches up to 13.5.
  traces->get_value_range(t, container_, 0, 2, &min, &max);
  EXPECT_EQ(min, 0) << "1 less half its thickness 2";
  EXPECT_EQ(max, 13.5) << "9 and half its thickness 9";
  // A thickness column of -1 leaves the values bare.
  traces->get_value_range(t, container_, 0, -1, &min, &max);
  EXPECT_EQ(min, 1);
  EXPECT_EQ(max, 9);
  // A column outside the frame gives the range 0 to 1, so a view always has a span to divide by.
  traces->get_value_range(t, container_, 7, -1, &min, &max);
  EXPECT_EQ(min, 0);
  EXPECT_EQ(max, 1);
  traces->get_color_range(t, container_, 1, &min, &max);
  EXPECT_EQ(min, 4);
  EXPECT_EQ(max, 9);
  traces->get_color_range(t, container_, 4, &min, &max);
  EXPECT_EQ(max, 1);

  // Identity 8 is row 1 in frame 0 and row 0 in frame 1; identity 7 is only in frame 0.
  double t0, t1, v0, v1, c0, c1, w0, w1;
  // The pairing goes by identity and not by position: the segment runs from row 1 of frame 0
  // (value 3, colour 6) to row 0 of frame 1 (value 2, colour 4).
  EXPECT_EQ(traces->get_trace(t, container_, 0, 8, 3, 0, 1, 2, &t0, &t1, &v0, &v1, &c0, &c1, &w0, &w1,
                              pairThis, pairNext),
            1);
  EXPECT_EQ((std::vector<double>{t0, t1, v0, v1, c0, c1}), (std::vector<double>{0, 10, 3, 2, 6, 4}));
  t_atom key, row;
  atom_setlong(&key, 8);
  ASSERT_TRUE(rixaHash_get(pairNext, &key, &row));
  EXPECT_EQ(row.a_w.w_long, 0) << "paired with its row in the next frame";
  // Identity 7 has no partner in frame 1, so there is no segment to draw: the call returns 0 and
  // the start time is -1.
  EXPECT_EQ(traces->get_trace(t, container_, 0, 7, 3, 0, 1, 2, &t0, &t1, &v0, &v1, &c0, &c1, &w0, &w1,
                              pairThis, pairNext),
            0);
  EXPECT_EQ(t0, -1);
  EXPECT_EQ(traces->get_trace(t, container_, 0, 1, -1, 0, 1, 2, &t0, &t1, &v0, &v1, &c0, &c1, &w0, &w1,
                              pairThis, pairNext),
            1)
      << "without an identity column a trace is its row";
  EXPECT_EQ(v1, 9);
  EXPECT_EQ(traces->get_trace(t, container_, 1, 0, -1, 0, 1, 2, &t0, &t1, &v0, &v1, &c0, &c1, &w0, &w1,
                              pairThis, pairNext),
            1);
  EXPECT_EQ((std::vector<double>{t0, t1, v1}), (std::vector<double>{10, 10, 2}))
      << "the last frame ends in itself";
  // Here the return value and the times disagree on purpose: 1 says that identity 0 is a row of
  // the track, while -1 says there is no segment. A caller has to look at both.
  EXPECT_EQ(traces->get_trace(t, container_, 5, 0, -1, 0, 1, 2, &t0, &t1, &v0, &v1, &c0, &c1, &w0, &w1,
                              pairThis, pairNext),
            1)
      << "past the frames: only whether the identity fits the rows";
  EXPECT_EQ(t0, -1);
  EXPECT_EQ(traces->get_trace(t, container_, 0, -2, -1, 0, 1, 2, &t0, &t1, &v0, &v1, &c0, &c1, &w0, &w1,
                              pairThis, pairNext),
            0);
  traces->get_trace_time(t, container_, 1, &t0, &t1);
  EXPECT_EQ((std::vector<double>{t0, t1}), (std::vector<double>{10, 10}));
  traces->get_trace_time(t, container_, 2, &t0, &t1);
  EXPECT_EQ(t0, -1);
  // Clearing empties a table but keeps it usable; releasing ends its life, and each of the two
  // needs its own release.
  traces->clear_hashtable(t, container_, pairNext);
  EXPECT_EQ(pairNext->numEntries, 0);
  traces->release_hashtable(t, container_, pairThis);
  traces->release_hashtable(t, container_, pairNext);
}

TEST_F(ColourTest, TraceRangesTakeFiniteValuesOnly) {
  const float nan = std::nanf(""), inf = INFINITY;
  // Two traces per frame, two frames: value, colour, thickness.
  struct Case {
    const char *what;
    std::vector<float> frame0;
    double min, max, colourMin, colourMax;
  } cases[] = {
      {"NaN first", {nan, nan, 2, /**/ 3, 6, 2}, 1, 4, 4, 6},
      {"infinite value", {inf, -inf, 2, /**/ 3, 6, 2}, 1, 4, 4, 6},
      {"infinite thickness", {0, 5, inf, /**/ 3, 6, 2}, 0, 4, 4, 6},
      {"NaN thickness first", {7, 5, nan, /**/ 3, 6, 2}, 1, 7, 4, 6},
  };
  // The second frame is the same each time and spans 1 to 3. A value that is not finite is
  // skipped, so in the first case 3 with thickness 2 supplies the maximum 4. A thickness that is
  // not finite is dropped while its value still counts bare, which gives the minimum 0 in the
  // third case and the maximum 7 in the last.
  for (const Case &c : cases) {
    RixaTrackSt *t = track(3, 2, 3, true, {{0, c.frame0}, {10, {2, 4, 2, /**/ 3, 5, 0}}}, 0, false, c.what);
    // Starting at -1 shows that both limits are written.
    double min = -1, max = -1;
    traces->get_value_range(t, container_, 0, 2, &min, &max);
    EXPECT_EQ(min, c.min) << c.what;
    EXPECT_EQ(max, c.max) << c.what;
    traces->get_color_range(t, container_, 1, &min, &max);
    EXPECT_EQ(min, c.colourMin) << c.what;
    EXPECT_EQ(max, c.colourMax) << c.what;
  }
  RixaTrackSt *t = track(3, 1, 3, true, {{0, {nan, inf, 1}}}, 0, false, "nothing finite");
  double min = -1, max = -1;
  traces->get_value_range(t, container_, 0, 2, &min, &max);
  EXPECT_EQ(std::vector<double>({min, max}), std::vector<double>({0, 1})) << "the unit range stands";
  traces->get_color_range(t, container_, 1, &min, &max);
  EXPECT_EQ(std::vector<double>({min, max}), std::vector<double>({0, 1}));
}

TEST_F(ColourTest, SetTraceKeepsTheTimeOrderAndAnnounces) {
  RixaTrackSt *t = track(4, 1, 3, true, {{0, {1, 1, 1}}, {10, {2, 2, 2}}, {20, {3, 3, 3}}});
  auto &heard = listen(t);
  {
    Edit edit(&traces->head, t, container_);
    // The time -50 lies before frame 0 and is held at 0. The 7 lands in column 0 although the
    // first column argument is -1, the 8 in column 1, and the 9 is dropped because a frame has
    // only columns 0 to 2.
    traces->set_trace(t, container_, 1, -1, 1, 5, -50, 7, 8, 9);
    // Frame 3 does not exist, and the NaN time in the next call cannot be ordered; both calls
    // change nothing and add no notice.
    traces->set_trace(t, container_, 3, 0, 1, 2, 15, 7, 8, 9);
    traces->set_trace(t, container_, 2, 0, 1, 2, NAN, 7, 8, 9);
  }
  EXPECT_EQ(t->timeTags[1], 0) << "held at the previous frame's time";
  EXPECT_EQ(frameValues(t, 1), (std::vector<float>{7, 8, 2})) << "no thickness column 5";
  EXPECT_EQ(frameValues(t, 2), (std::vector<float>{3, 3, 3}));
  EXPECT_EQ(heard, (std::vector<Heard>{{1, "", true}}));
  int stride, columns;
  float *values;
  traces->get_ptr(t, container_, &stride, &columns, &values);
  // The stride is the number of floats from one frame to the next, rows times columns; with one
  // row it equals the column count.
  EXPECT_EQ((std::vector<int>{stride, columns}), (std::vector<int>{3, 3}));
  EXPECT_EQ(traces->get_traces_num(t, container_), 1);
  EXPECT_EQ(traces->is_time_tagged(t, container_), 1);
}

TEST_F(ColourTest, AnnounceEditTellsTheListenersOnceWhenTheBracketEnds) {
  RixaTrackSt *t = track(4, 2, 2, false, {{0, {1, 2, 3, 4}}, {0, {5, 6, 7, 8}}});
  auto &heard = listen(t);
  {
    Edit edit(&traces->head, t, container_);
    int stride, columns;
    float *values;
    traces->get_ptr(t, container_, &stride, &columns, &values);
    // With 2 rows and 2 columns the stride is 4, so the index is 4 + 2 = 6, the first column of
    // that row.
    values[stride + columns] = 70;  // frame 1, row 1: a drag writes through the pointer
    // The table cannot see writes made through the pointer, so without this call the listeners
    // would never hear of them. It only marks the bracket, which is why calling it twice still
    // gives one notice.
    traces->announce_edit(t, container_);
    traces->announce_edit(t, container_);
    EXPECT_TRUE(heard.empty()) << "nothing is told while the lock is held";
  }
  EXPECT_EQ(heard, (std::vector<Heard>{{1, "", true}})) << "one notice, after the lock was let go";
  EXPECT_EQ(frameValues(t, 1), (std::vector<float>{5, 6, 70, 8}));

  // Outside an edit bracket it refuses, with a line on the console.
  traces->announce_edit(t, container_);
  // Still the one notice from the bracket above.
  EXPECT_EQ(heard.size(), 1u);
  EXPECT_FALSE(hosttest::takeConsole().empty());
}

}  // namespace
