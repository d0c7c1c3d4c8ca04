// The event tables: markers and notes added in time order, moved as whole frames, edited and
// removed, with their announcements; tracks without data or duration; bad indexes.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "toveldataguitest.h"

using namespace tovelgui;

namespace {

class EventsTest : public TablesTest {
 protected:
  _zenkGuiInterfaceMarkers *markers = table<_zenkGuiInterfaceMarkers>("markers");
  _zenkGuiInterfaceScore *score = table<_zenkGuiInterfaceScore>("score");

  // Markers at 0, 100 and 200 ms labelled a, b, c with columns cue (0) and duration (1).
  RixaTrackSt *markerTrack(int capacity = 8) {
    RixaTrackSt *t =
        track(capacity, 1, 2, true, {{0, {1, 10}, "a"}, {100, {2, 20}, "b"}, {200, {3, 30}, "c"}}, 1);
    name(t, 0, "cue");
    name(t, 1, "duration");
    return t;
  }

  std::string marker(RixaTrackSt *t, int index) {
    double time = -9, cue = -9, duration = -9, offset = -9;
    const char *label = "?";
    if (markers->get_by_index(t, container_, index, &time, &cue, &label, &duration, &offset, 0, 1, 1, -1) !=
        0)
      return "-";
    char out[128];
    snprintf(out, sizeof out, "%g %s %g %g %g", time, label, cue, duration, offset);
    return out;
  }
  std::vector<std::string> allMarkers(RixaTrackSt *t) {
    std::vector<std::string> out;
    for (int i = 0; i < t->size; ++i) out.push_back(marker(t, i));
    return out;
  }
};

TEST_F(EventsTest, MarkerOperations) {
  using S = std::vector<std::string>;
  struct Case {
    const char *what;
    int (*op)(_zenkGuiInterfaceMarkers *, RixaTrackSt *, RixaContainerSt *);
    int result;
    S after;
    std::vector<Heard> heard;
  };
  const std::vector<Heard> changed = {{1, "", true}}, added = {{1, "add", true}};
  const Case cases[] = {
      {"add at a marker's time goes after it",
       [](auto *m, auto *t, auto *c) {
         int index = -1;
         m->add(t, c, 100, 5, "new", 50, 7, &index, 0, 1, 1, -1);
         return index;
       },
       2, S{"0 a 1 10 0", "100 b 2 20 0", "100 new 5 50 0", "200 c 3 30 0"}, added},
      {"add before every marker",
       [](auto *m, auto *t, auto *c) {
         int index = -1;
         m->add(t, c, -5, 5, nullptr, 50, 7, &index, -1, 1, -1, -1);
         return index;
       },
       0, S{"-5  0 0 0", "0 a 1 10 0", "100 b 2 20 0", "200 c 3 30 0"}, added},
      {"move keeps the whole frame",
       [](auto *m, auto *t, auto *c) { return m->move(t, c, nullptr, 0, 150, 0, 1, 1, -1); }, 1,
       S{"100 b 2 20 0", "150 a 1 10 0", "200 c 3 30 0"}, changed},
      {"move to the end",
       [](auto *m, auto *t, auto *c) { return m->move(t, c, nullptr, 0, 900, -1, 1, -1, -1); }, 2,
       S{"100 b 2 20 0", "200 c 3 30 0", "900 a 1 10 0"}, changed},
      {"move backwards",
       [](auto *m, auto *t, auto *c) { return m->move(t, c, nullptr, 2, 50, -1, 1, -1, -1); }, 1,
       S{"0 a 1 10 0", "50 c 3 30 0", "100 b 2 20 0"}, changed},
      {"move a bad index",
       [](auto *m, auto *t, auto *c) { return m->move(t, c, nullptr, 3, 50, -1, 1, -1, -1); },
       -1,
       S{"0 a 1 10 0", "100 b 2 20 0", "200 c 3 30 0"},
       {}},
      {"remove",
       [](auto *m, auto *t, auto *c) {
         m->remove(t, c, nullptr, 1);
         m->remove(t, c, nullptr, 5);
         m->remove(t, c, nullptr, -1);
         return 0;
       },
       0,
       S{"0 a 1 10 0", "200 c 3 30 0"},
       {{1, "remove", true}}},
      {"set label and cue",
       [](auto *m, auto *t, auto *c) {
         m->set_label(t, c, nullptr, 0, "x");
         m->set_cue(t, c, nullptr, 1, 9, 0);
         m->set_cue(t, c, nullptr, 1, 9, -1);
         m->set_cue(t, c, nullptr, 1, 9, 2);
         m->set_label(t, c, nullptr, 3, "y");
         return 0;
       },
       0, S{"0 x 1 10 0", "100 b 9 20 0", "200 c 3 30 0"}, changed},
      {"set duration and offset announce an addition",
       [](auto *m, auto *t, auto *c) {
         m->set_duration(t, c, nullptr, 2, 99, 1);
         m->set_offset(t, c, nullptr, 2, 99, -1);
         return 0;
       },
       0, S{"0 a 1 10 0", "100 b 2 20 0", "200 c 3 99 0"}, added},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    RixaTrackSt *t = markerTrack();
    auto &heard = listen(t);
    int result;
    {
      Edit edit(&markers->head, t, container_);
      result = c.op(markers, t, container_);
    }
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(allMarkers(t), c.after);
    EXPECT_EQ(heard, c.heard);
  }
}

TEST_F(EventsTest, MarkerQueries) {
  RixaTrackSt *t = markerTrack();
  int cue, label, duration, offset;
  markers->get_column_indexes(t, container_, "cue", "label", "duration", "offset", &cue, &label, &duration,
                              &offset);
  EXPECT_EQ((std::vector<int>{cue, label, duration, offset}), (std::vector<int>{0, 1, 1, -1}));
  EXPECT_EQ(markers->get_duration(t, container_, 1, 0), 230) << "the last time and its larger value";
  EXPECT_EQ(markers->get_duration(t, container_, -1, -1), 200);
  EXPECT_EQ(markers->get_time_by_index(t, container_, 1), 100);
  EXPECT_EQ(marker(t, 3), "-");
  EXPECT_EQ(marker(t, -1), "-");
  EXPECT_EQ(markers->is_vector(t, container_), 1);

  RixaTrackSt *bare = track(4, 1, 0, true, {{0, {}}, {10, {}}}, 0, false, "bare");
  EXPECT_EQ(marker(bare, 1), "10  -1 0 0") << "no data: no values, no label";
  EXPECT_EQ(markers->get_duration(bare, container_, 0, 0), 10);
  {
    Edit edit(&markers->head, bare, container_);
    markers->set_cue(bare, container_, nullptr, 0, 5, 0);
    markers->set_duration(bare, container_, nullptr, 0, 5, 0);
    markers->set_label(bare, container_, nullptr, 0, "x");
  }
  EXPECT_EQ(marker(bare, 0), "0  -1 0 0");
  RixaTrackSt *none = track(4, 1, 2, true, {}, 0, false, "none");
  EXPECT_EQ(markers->get_duration(none, container_, 0, 1), 0);
}

TEST_F(EventsTest, AddingToAFullTrackChangesNothing) {
  RixaTrackSt *t = markerTrack(3);
  auto &heard = listen(t);
  int index = -1, noteIndex = -1;
  {
    Edit edit(&markers->head, t, container_);
    EXPECT_EQ(markers->add(t, container_, 150, 1, "x", 0, 0, &index, 0, 1, 1, -1), 0);
    EXPECT_EQ(score->add(t, container_, 50, 60, 10, &noteIndex), 0);
    EXPECT_EQ(markers->add(t, container_, NAN, 1, "x", 0, 0, &index, 0, 1, 1, -1), -1);
  }
  EXPECT_EQ(noteIndex, 1) << "the would-be position";
  EXPECT_EQ(index, -1) << "a time that is not a number has no position";
  EXPECT_EQ(t->size, 3);
  EXPECT_TRUE(heard.empty());
}

TEST_F(EventsTest, NotesKeepPitchDurationAndEveryOtherColumn) {
  // Columns pitch, velocity, duration, channel.
  RixaTrackSt *t = track(8, 1, 4, true, {{0, {60, 90, 100, 1}}, {500, {62, 80, 200, 2}}});
  for (auto [col, n] : {std::pair{0, "pitch"}, {1, "velocity"}, {2, "duration"}, {3, "channel"}})
    name(t, col, n);
  auto &heard = listen(t);
  int index = -1;
  {
    Edit edit(&score->head, t, container_);
    score->move(t, container_, nullptr, 0, 700);
    score->add(t, container_, -10, 48, 30, &index);
    score->set_pitch(t, container_, nullptr, 1, 61);
    score->set_duration(t, container_, nullptr, 2, 250);
    score->move(t, container_, nullptr, 9, 0);
  }
  EXPECT_EQ(index, 0) << "a note before every other note comes first";
  ASSERT_EQ(t->size, 3);
  EXPECT_EQ(frameValues(t, 0), (std::vector<float>{48, 0, 30, 0})) << "a new note starts cleared";
  EXPECT_EQ(frameValues(t, 1), (std::vector<float>{61, 80, 200, 2}));
  EXPECT_EQ(frameValues(t, 2), (std::vector<float>{60, 90, 250, 1})) << "moved with velocity and channel";
  EXPECT_EQ(t->timeTags[2], 700);
  EXPECT_EQ(heard, (std::vector<Heard>{{1, "", true}, {1, "add", true}}));
  double onset, pitch, duration;
  EXPECT_EQ(score->get_by_index(t, container_, 2, &onset, &pitch, &duration), 0);
  EXPECT_EQ((std::vector<double>{onset, pitch, duration}), (std::vector<double>{700, 60, 250}));
  EXPECT_EQ(score->get_duration(t, container_), 950);
  EXPECT_EQ(score->get_by_index(t, container_, 3, &onset, &pitch, &duration), -1);
  EXPECT_EQ(score->get_size(t, container_), 3);
}

TEST_F(EventsTest, NotesWithoutADurationColumnLastAHundredMilliseconds) {
  RixaTrackSt *t = track(8, 3, 1, true, {{0, {60, 1, 2}}, {40, {62, 3, 4}}});
  name(t, 0, "pitch");
  int index = -1;
  {
    Edit edit(&score->head, t, container_);
    score->add(t, container_, 20, 64, 500, &index);
    score->set_duration(t, container_, nullptr, 0, 500);
    score->set_pitch(t, container_, nullptr, 1, 65);
  }
  EXPECT_EQ(index, 1);
  EXPECT_EQ(frameValues(t, 1), (std::vector<float>{65, 0, 0})) << "pitch in row 0, no duration written";
  EXPECT_EQ(frameValues(t, 0), (std::vector<float>{60, 1, 2}));
  double onset, pitch, duration;
  score->get_by_index(t, container_, 1, &onset, &pitch, &duration);
  EXPECT_EQ((std::vector<double>{onset, pitch, duration}), (std::vector<double>{20, 65, 100}));
  EXPECT_EQ(score->get_duration(t, container_), 40) << "the last onset alone";
}

}  // namespace
