// The waveform tables on sampled tracks and on buffer~ objects of the stand-in: pointers and strides,
// the writers on one series or whole frames, extremes, bad ranges and empty data.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "toveldataguitest.h"

using namespace tovelgui;

namespace {

// Runs the four waveform tables against small data sets whose contents can be worked out by hand.
// The wave and multiwave tables get a track and its container, while the two buffer tables get a
// buffer~ object and a null container. The track writers run inside an Edit bracket, and the tests
// then compare raw samples and, in the table of cases, the announcements a listener heard. The
// buffer writers are called without a bracket, so those tests look at the in-use count and
// modification time instead. The base constructor installs the tables before the member
// initialisers here look them up.
class WaveTest : public TablesTest {
 protected:
  _zenkGuiInterfaceWave *wave = table<_zenkGuiInterfaceWave>("wave");
  _zenkGuiInterfaceWave *bufferWave = table<_zenkGuiInterfaceWave>("buffer_wave");
  _zenkGuiInterfaceMultiwave *multi = table<_zenkGuiInterfaceMultiwave>("multiwave");
  _zenkGuiInterfaceMultiwave *bufferMulti = table<_zenkGuiInterfaceMultiwave>("buffer_multiwave");

  // A sampled track of ten one-value frames 0..9.
  RixaTrackSt *ramp() {
    // Capacity equals the frame count, so the track is full and values pushed past frame 9 by a
    // shift have nowhere to go.
    std::vector<Frame> frames;
    for (int i = 0; i < 10; ++i) frames.push_back({0, {float(i)}});
    return track(10, 1, 1, false, frames);
  }
  // Uses the frame count as the number of floats, which holds only for tracks with one value per
  // frame.
  static std::vector<float> values(const RixaTrackSt *t) { return {t->mxData, t->mxData + t->size}; }
};

TEST_F(WaveTest, WritersOnOneSeries) {
  using Op = std::function<void(_zenkGuiInterfaceWave *, RixaTrackSt *, RixaContainerSt *)>;
  struct Case {
    const char *what;
    Op op;
    std::vector<float> after;
    bool changed;
  };
  // Interpolate and increment include both end frames: 2 to 6 from 0 to 1 steps by 1/4, and a
  // single frame takes the start value. A shift's position is the first destination: from 5 by 3,
  // frame 5 receives old frame 2. From 2 by 3, frame 2 would need old frame -1 and keeps its
  // value, so copying starts at frame 3. Delete excludes its end: 2 to 5 drops three frames,
  // closes up and leaves three zeros. An end of 10 is therefore accepted and 11 refused. A refused
  // call changes nothing and announces nothing.
  const Case cases[] = {
      {"interpolate",
       [](auto *w, auto *t, auto *c) { w->interpolate(t, c, 0, 2, 6, 0, 1); },
       {0, 1, 0, 0.25, 0.5, 0.75, 1, 7, 8, 9},
       true},
      {"interpolate one frame",
       [](auto *w, auto *t, auto *c) { w->interpolate(t, c, 0, 4, 4, 3, 8); },
       {0, 1, 2, 3, 3, 5, 6, 7, 8, 9},
       true},
      {"interpolate constant",
       [](auto *w, auto *t, auto *c) { w->interpolate(t, c, 0, 0, 2, 5, 5); },
       {5, 5, 5, 3, 4, 5, 6, 7, 8, 9},
       true},
      {"increment",
       [](auto *w, auto *t, auto *c) { w->increment(t, c, 0, 8, 9, 0.5); },
       {0, 1, 2, 3, 4, 5, 6, 7, 8.5, 9.5},
       true},
      {"set",
       [](auto *w, auto *t, auto *c) { w->set(t, c, 0, 9, -1); },
       {0, 1, 2, 3, 4, 5, 6, 7, 8, -1},
       true},
      {"shift from 5 by 3",
       [](auto *w, auto *t, auto *c) { w->shift_data(t, c, 0, 5, 3); },
       {0, 1, 2, 3, 4, 2, 3, 4, 5, 6},
       true},
      {"shift from 2 by 3",
       [](auto *w, auto *t, auto *c) { w->shift_data(t, c, 0, 2, 3); },
       {0, 1, 2, 0, 1, 2, 3, 4, 5, 6},
       true},
      {"delete 2 to 5",
       [](auto *w, auto *t, auto *c) { w->delete_interval(t, c, 0, 2, 5); },
       {0, 1, 5, 6, 7, 8, 9, 0, 0, 0},
       true},
      {"delete to the end",
       [](auto *w, auto *t, auto *c) { w->delete_interval(t, c, 0, 8, 10); },
       {0, 1, 2, 3, 4, 5, 6, 7, 0, 0},
       true},
      {"interpolate backwards",
       [](auto *w, auto *t, auto *c) { w->interpolate(t, c, 0, 5, 4, 0, 1); },
       {0, 1, 2, 3, 4, 5, 6, 7, 8, 9},
       false},
      {"interpolate past the end",
       [](auto *w, auto *t, auto *c) { w->interpolate(t, c, 0, 5, 10, 0, 1); },
       {0, 1, 2, 3, 4, 5, 6, 7, 8, 9},
       false},
      {"increment from -1",
       [](auto *w, auto *t, auto *c) { w->increment(t, c, 0, -1, 3, 1); },
       {0, 1, 2, 3, 4, 5, 6, 7, 8, 9},
       false},
      {"set at the size",
       [](auto *w, auto *t, auto *c) { w->set(t, c, 0, 10, 1); },
       {0, 1, 2, 3, 4, 5, 6, 7, 8, 9},
       false},
      {"set on series 1 of 1",
       [](auto *w, auto *t, auto *c) { w->set(t, c, 1, 0, 1); },
       {0, 1, 2, 3, 4, 5, 6, 7, 8, 9},
       false},
      {"shift by a negative count",
       [](auto *w, auto *t, auto *c) { w->shift_data(t, c, 0, 2, -3); },
       {0, 1, 2, 3, 4, 5, 6, 7, 8, 9},
       false},
      {"delete past the end",
       [](auto *w, auto *t, auto *c) { w->delete_interval(t, c, 0, 8, 11); },
       {0, 1, 2, 3, 4, 5, 6, 7, 8, 9},
       false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    RixaTrackSt *t = ramp();
    // Listening starts after the track is filled, so only the case's own edit is counted.
    auto &heard = listen(t);
    {
      // The inner scope ends the bracket before the checks, so whatever is announced by its
      // closing is counted too.
      Edit edit(&wave->head, t, container_);
      c.op(wave, t, container_);
    }
    EXPECT_EQ(values(t), c.after);
    EXPECT_EQ(heard.size(), c.changed ? 1u : 0u);
  }
}

// Frames are stored as (1 2) (3 4) (5 6), so series 1 starts one float in and steps by two, giving
// the values 2, 4 and 6.
TEST_F(WaveTest, ASeriesOfATwoRowTrackIsEverySecondValue) {
  RixaTrackSt *t = track(4, 2, 1, false, {{0, {1, 2}}, {0, {3, 4}}, {0, {5, 6}}});
  float *pointer = nullptr;
  int size = 0, stride = 0;
  wave->get_ptr(t, container_, 1, &pointer, &size, &stride);
  EXPECT_EQ(pointer, t->mxData + 1);
  EXPECT_EQ(size, 3);
  EXPECT_EQ(stride, 2);
  double min, max;
  wave->get_min_max_values(t, container_, 1, &min, &max);
  EXPECT_EQ(min, 2);
  EXPECT_EQ(max, 6);
  {
    // Raising series 1 gives (1 3) (3 5) (5 7). The multiwave shift takes no series and moves
    // whole frames: frame 1 receives (1 3), frame 2 receives (3 5), and (5 7) is overwritten.
    Edit edit(&wave->head, t, container_);
    wave->increment(t, container_, 1, 0, 2, 1);
    multi->shift_data(t, container_, 1, 1);
  }
  EXPECT_EQ(std::vector<float>(t->mxData, t->mxData + 6), (std::vector<float>{1, 3, 1, 3, 3, 5}))
      << "series 1 raised, then whole frames moved up by one";
  EXPECT_EQ(multi->get_waves_num(t, container_), 2);
  // The pointer and size still hold series 1's answers, so these checks show that a bad series
  // resets both.
  wave->get_ptr(t, container_, 2, &pointer, &size, &stride);
  EXPECT_EQ(pointer, nullptr) << "no series 2";
  EXPECT_EQ(size, 0);
}

TEST_F(WaveTest, EmptyTracksAndNames) {
  // One track has a column but no frames, the other has no columns at all. The outputs start at
  // other values so that the zeros must have been written by the tables.
  RixaTrackSt *empty = track(4, 1, 1, false, {});
  RixaTrackSt *noData = track(0, 1, 0, false, {}, 0, false, "nodata");
  for (RixaTrackSt *t : {empty, noData}) {
    double min = -5, max = 5;
    wave->get_min_max_values(t, container_, 0, &min, &max);
    EXPECT_EQ(min, 0);
    EXPECT_EQ(max, 0);
    float *pointer = nullptr;
    int size = -1, stride = 0;
    multi->get_ptr(t, container_, 0, &pointer, &size, &stride);
    EXPECT_EQ(size, 0);
  }
  RixaTrackSt *named = track(4, 1, 4, false, {{0, {1, 2, 3, 4}}}, 0, false, "named");
  name(named, 1, "left");
  EXPECT_STREQ(multi->get_wave_name(named, container_, 1), "left");
  // A column without a name gets "wave " and its index.
  EXPECT_STREQ(multi->get_wave_name(named, container_, 3), "wave 3");
  char text[TOVEL_TEXT_BUFFER_SIZE] = "";
  char *title = text;
  void *object = nullptr;
  _zenk_guiInterface *inner = nullptr;
  // The title is written into the caller's buffer through the pointer. The object returned is the
  // track itself, paired with the single-series table.
  multi->get_wave(named, container_, 3, &object, &inner, &title);
  EXPECT_EQ(object, named);
  EXPECT_EQ(inner, &wave->head);
  EXPECT_STREQ(text, "wave 3");
}

TEST_F(WaveTest, BufferWaveWorksOnChannelZero) {
  t_buffer *b = buffer(4, 2);  // samples 0..7, frames (0 1) (2 3) (4 5) (6 7)
  EXPECT_EQ(bufferWave->get_size(b, nullptr), 4);
  {
    Read read(&bufferWave->head, b, nullptr);
    EXPECT_EQ(b->b_inuse, 1) << "the bracket holds the in-use count";
    float *pointer = nullptr;
    int size = 0, stride = 0;
    bufferWave->get_ptr(b, nullptr, 1, &pointer, &size, &stride);
    EXPECT_EQ(pointer, b->b_samples) << "whatever series is asked for";
    EXPECT_EQ(stride, 2);
    double min, max;
    bufferWave->get_min_max_values(b, nullptr, 1, &min, &max);
    EXPECT_EQ(min, 0);
    EXPECT_EQ(max, 6);
  }
  EXPECT_EQ(b->b_inuse, 0);
  // Clearing the stamp and moving the clock on makes a match with gettime() attributable to the
  // edit that follows.
  b->b_modtime = 0;
  hosttest::advanceClock(25);
  // Series 1 is passed but channel 0 is written: 10 to 13 over frames 0 to 3 steps by 1, and the
  // odd samples stay.
  bufferWave->interpolate(b, nullptr, 1, 0, 3, 10, 13);
  EXPECT_EQ(std::vector<float>(b->b_samples, b->b_samples + 8),
            (std::vector<float>{10, 1, 11, 3, 12, 5, 13, 7}));
  EXPECT_EQ(b->b_modtime, gettime()) << "an edit stamps the buffer";
  // The multiwave version deletes whole frames, so both channels move up and the last frame
  // becomes (0 0).
  bufferMulti->delete_interval(b, nullptr, 0, 1);
  EXPECT_EQ(std::vector<float>(b->b_samples, b->b_samples + 8),
            (std::vector<float>{11, 3, 12, 5, 13, 7, 0, 0}));
  // Unlike the single-wave table, this one honours the series: only channel 1 rises, from 3 5 7 0
  // to 4 6 8 1.
  bufferMulti->increment(b, nullptr, 1, 0, 3, 1);
  EXPECT_EQ(std::vector<float>(b->b_samples, b->b_samples + 8),
            (std::vector<float>{11, 4, 12, 6, 13, 8, 0, 1}));
  EXPECT_EQ(bufferMulti->get_waves_num(b, nullptr), 2);
  EXPECT_STREQ(bufferMulti->get_wave_name(b, nullptr, 1), "wave 1");
  // The variable holds its own address as a marker, so an unchanged value proves that get_wave
  // left it alone.
  void *object = &object;
  bufferMulti->get_wave(b, nullptr, 1, &object, nullptr, nullptr);
  EXPECT_EQ(object, &object) << "no inner view of a buffer channel";
  EXPECT_EQ(b->b_inuse, 0) << "every operation lowers what it raised";
}

// Deleting an interval from the audio view's wave: channel 0 closes up over the interval and is
// filled with zeros at its end, the other channels stay; a range outside the frames changes nothing.
TEST_F(WaveTest, BufferWaveDeletesAnIntervalOfChannelZero) {
  // The end is exclusive. For 1 to 3, channel 0 goes from 0 2 4 6 to 0 6 0 0 while channel 1 keeps
  // 1 3 5 7. An empty interval such as 2 to 2 counts as no edit.
  const struct {
    int from, to;
    std::vector<float> after;  // frames (0 1) (2 3) (4 5) (6 7) before
    bool edited;
  } cases[] = {
      {1, 3, {0, 1, 6, 3, 0, 5, 0, 7}, true},  {0, 4, {0, 1, 0, 3, 0, 5, 0, 7}, true},
      {3, 4, {0, 1, 2, 3, 4, 5, 0, 7}, true},  {2, 2, {0, 1, 2, 3, 4, 5, 6, 7}, false},
      {3, 5, {0, 1, 2, 3, 4, 5, 6, 7}, false}, {-1, 2, {0, 1, 2, 3, 4, 5, 6, 7}, false},
      {3, 1, {0, 1, 2, 3, 4, 5, 6, 7}, false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::to_string(c.from) + " to " + std::to_string(c.to));
    t_buffer *b = buffer(4, 2);
    b->b_modtime = 0;
    hosttest::advanceClock(25);
    // Series 1 is passed on purpose; the expected samples show that channel 0 is the one edited.
    bufferWave->delete_interval(b, nullptr, 1, c.from, c.to);
    EXPECT_EQ(std::vector<float>(b->b_samples, b->b_samples + 8), c.after);
    EXPECT_EQ(b->b_modtime != 0, c.edited) << "only an edit stamps the buffer";
    EXPECT_EQ(b->b_inuse, 0);
  }
}

TEST_F(WaveTest, BuffersWithoutSamplesAreNeverRead) {
  // The first buffer has no sample memory; the second has an allocation but zero frames.
  t_buffer *none = buffer(0, 2, false);
  t_buffer *noFrames = buffer(0, 1);
  for (t_buffer *b : {none, noFrames}) {
    double min = 0, max = 0;
    bufferWave->get_min_max_values(b, nullptr, 0, &min, &max);
    // With nothing to measure, the single-wave table reports -1 to 1 and the multiwave table 0 to
    // 0.
    EXPECT_EQ(min, -1);
    EXPECT_EQ(max, 1);
    bufferMulti->get_min_max_values(b, nullptr, 0, &min, &max);
    EXPECT_EQ(min, 0);
    EXPECT_EQ(max, 0);
    EXPECT_EQ(bufferWave->get_size(b, nullptr), 0);
    bufferWave->set(b, nullptr, 0, 0, 1);
    bufferMulti->shift_data(b, nullptr, 0, 1);
    EXPECT_EQ(b->b_modtime, 0) << "nothing was edited";
  }
  t_buffer *b = buffer(2, 1);
  __atomic_store_n(&b->b_valid, 0, __ATOMIC_SEQ_CST);
  bufferWave->set(b, nullptr, 0, 0, 9);
  EXPECT_EQ(b->b_samples[0], 0) << "a buffer being replaced is left alone";
  // The valid flag is set back before TearDown frees the buffer.
  __atomic_store_n(&b->b_valid, 1, __ATOMIC_SEQ_CST);
}

}  // namespace
