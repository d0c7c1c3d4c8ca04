// The break-point tables on real tracks: inserting, setting and removing points, lane addressing,
// interpolation of the other lanes, bad indexes and full tracks.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "toveldataguitest.h"

using namespace tovelgui;

namespace {

// Holds the two break-point tables that the tests run side by side on the same tracks. On
// insertion bpf writes one lane and clears the others, while multibpf fills the others from the
// neighbouring frames and takes column -1 for all lanes. An edit bracket belongs to the track and
// its container, not to the table that opened it, so tests open it through one head and write
// through the other.
class BpfTest : public TablesTest {
 protected:
  _zenk_guiInterfaceBpf *bpf = table<_zenk_guiInterfaceBpf>("bpf");
  _zenk_guiInterfaceMultibpf *multi = table<_zenk_guiInterfaceMultibpf>("multibpf");
};

TEST_F(BpfTest, InsertPointPlacesTheFrameAndFillsTheOtherLanes) {
  struct Case {
    const char *what;
    bool multibpf;
    // The lane that receives the value; -1 stands for all lanes and is valid in multibpf only.
    int column;
    double time, value;
    int index;
    std::vector<float> frame;
    std::vector<Heard> heard;
  };
  const std::vector<Heard> add = {{1, "add", true}};
  // Each case starts from frames at 0 with (0, 0, 0) and at 100 with (10, 20, 30). Time 50 is
  // halfway, so the lanes not given become 10 and 15. Outside the two frames there is no line to
  // follow and the value fills the whole frame. Time 100 equals the last frame's and goes behind
  // it, at index 2.
  const Case cases[] = {
      {"between: the line between the neighbours", true, 0, 50, 5, 1, {5, 10, 15}, add},
      {"before every point: the value everywhere", true, 1, -10, 7, 0, {7, 7, 7}, add},
      {"after every point", true, 2, 200, 8, 2, {8, 8, 8}, add},
      {"at a point's time: after it", true, 0, 100, 9, 2, {9, 9, 9}, add},
      {"negative column: every lane, unannounced", true, -1, 50, 4, 1, {4, 4, 4}, {}},
      {"single lane: the others cleared", false, 1, 50, 5, 1, {0, 5, 0}, add},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    RixaTrackSt *t = track(8, 1, 3, true, {{0, {0, 0, 0}}, {100, {10, 20, 30}}});
    auto &heard = listen(t);
    // Declared outside the block because the checks run after the bracket has ended, when the
    // notices have been delivered.
    int index;
    {
      Edit edit(&bpf->head, t, container_);
      index = c.multibpf ? multi->insert_point(t, container_, c.column, c.time, c.value)
                         : bpf->insert_point(t, container_, c.column, c.time, c.value);
    }
    EXPECT_EQ(index, c.index);
    ASSERT_EQ(t->size, 3);
    EXPECT_EQ(frameValues(t, index), c.frame);
    EXPECT_EQ(t->timeTags[index], c.time);
    EXPECT_EQ(heard, c.heard);
  }
}

TEST_F(BpfTest, NeighboursAtOneFloatTimeGiveTheEarlierValue) {
  // 1e8 and 1e8 + 4 are one float apart from nothing: the line between them has no slope.
  RixaTrackSt *t = track(8, 1, 2, true, {{1e8, {1, 2}}, {1e8 + 4, {3, 4}}});
  // Floats near 1e8 are 8 apart, so 1e8, 1e8 + 2 and 1e8 + 4 all round to the same one, and a
  // slope taken in floats would divide by zero. Lane 1 therefore takes the earlier 2. Index 1
  // shows that the order itself is still found in double precision.
  Edit edit(&multi->head, t, container_);
  EXPECT_EQ(multi->insert_point(t, container_, 0, 1e8 + 2, 0), 1);
  EXPECT_EQ(frameValues(t, 1), (std::vector<float>{0, 2}));
}

TEST_F(BpfTest, SetAndRemovePoints) {
  RixaTrackSt *t = track(8, 1, 2, true, {{0, {1, 2}}, {100, {3, 4}}, {200, {5, 6}}});
  auto &heard = listen(t);
  double time = -1, value = -1;
  {
    Edit edit(&bpf->head, t, container_);
    // The time 500 would carry frame 0 past frame 1 at 100, so it is limited to 100 and the frame
    // order stays valid; the value is stored all the same.
    bpf->set_point(t, container_, 1, 0, 500, 9);
    multi->get_point(t, container_, 1, 0, &time, &value);
    // Starting at frame 2 of three, a count of 10 can take only one frame.
    bpf->remove_points(t, container_, 2, 10);
  }
  EXPECT_EQ(time, 100) << "a time past the next point's is held at it";
  EXPECT_EQ(value, 9);
  EXPECT_EQ(t->size, 2) << "a count past the end removes to the end";
  EXPECT_EQ(heard, (std::vector<Heard>{{1, "", true}, {1, "remove", true}}));
  EXPECT_EQ(bpf->get_size(t, container_), 2);
  EXPECT_EQ(multi->get_bpf_num(t, container_), 2);
  EXPECT_EQ(bpf->is_vector(t, container_), 1);
}

TEST_F(BpfTest, BadIndexesReadZeroAndChangeNothing) {
  RixaTrackSt *t = track(2, 1, 2, true, {{0, {1, 2}}, {100, {3, 4}}});
  auto &heard = listen(t);
  // The pairs are lane and frame: one frame past the end, a negative frame, one lane past the end,
  // a negative lane.
  for (auto [lane, index] : {std::pair{0, 2}, {0, -1}, {2, 0}, {-1, 0}}) {
    double time = -1, value = -1;
    bpf->get_point(t, container_, lane, index, &time, &value);
    EXPECT_EQ(value, 0) << lane << " " << index;
  }
  {
    Edit edit(&bpf->head, t, container_);
    bpf->set_point(t, container_, 0, 2, 0, 9);
    bpf->set_point(t, container_, 2, 0, 0, 9);
    // NaN compares false with everything, so it could not be held between neighbouring times; the
    // whole call is refused and the value stays.
    bpf->set_point(t, container_, 0, 0, NAN, 9);
    EXPECT_EQ(bpf->insert_point(t, container_, 2, 50, 9), -1) << "no lane 2";
    EXPECT_EQ(bpf->insert_point(t, container_, -1, 50, 9), -1) << "a bpf has no all-lanes insert";
    EXPECT_EQ(multi->insert_point(t, container_, 0, INFINITY, 9), -1);
    EXPECT_EQ(multi->insert_point(t, container_, 0, 50, 9), -1) << "full: no index, nothing inserted";
    EXPECT_EQ(bpf->insert_point(t, container_, 0, 150, 9), -1) << "full";
    // A negative count and a negative start both take nothing, yet together they still produce one
    // "remove" notice.
    bpf->remove_points(t, container_, 0, -3);
    bpf->remove_points(t, container_, -1, 1);
  }
  EXPECT_EQ(t->size, 2);
  EXPECT_EQ(frameValues(t, 0), (std::vector<float>{1, 2}));
  EXPECT_EQ(frameValues(t, 1), (std::vector<float>{3, 4}));
  EXPECT_EQ(heard, (std::vector<Heard>{{1, "remove", true}})) << "removing announces even when nothing went";
}

// A lane number counts through the frame by rows: lane = row * columns + column. In the 2 x 2
// frame lane 3 is 1 * 2 + 1 and reads 4; with one column the lane is simply the row.
TEST_F(BpfTest, LanesOfMatrixFramesAreRowMajorAndStayInsideTheFrame) {
  RixaTrackSt *t = track(4, 2, 2, true, {{0, {1, 2, 3, 4}}});
  RixaTrackSt *column = track(4, 3, 1, true, {{0, {5, 6, 7}}}, 0, false, "column");
  double time, value;
  multi->get_point(t, container_, 3, 0, &time, &value);
  EXPECT_EQ(value, 4) << "lane 3 is row 1, column 1";
  multi->get_point(column, container_, 2, 0, &time, &value);
  EXPECT_EQ(value, 7) << "a one-column track keeps its lanes as rows";
  // Frames lie back to back in the matrix, so an unchecked lane 4 would read into the next frame.
  multi->get_point(t, container_, 4, 0, &time, &value);
  EXPECT_EQ(value, 0) << "no lane 4 in a 2 x 2 frame";
}

TEST_F(BpfTest, InnerViewsAndLaneNames) {
  RixaTrackSt *t = track(4, 1, 3, true, {{0, {1, 2, 3}}});
  name(t, 0, "gain");
  EXPECT_STREQ(multi->get_bpf_name(t, container_, 0), "gain");
  EXPECT_STREQ(multi->get_bpf_name(t, container_, 2), "bpf 2");
  // The caller supplies the text storage and passes a pointer to it; get_bpf writes the lane's
  // name there.
  char text[TOVEL_TEXT_BUFFER_SIZE] = "";
  char *name = text;
  void *object = nullptr;
  _zenk_guiInterface *inner = nullptr;
  // A lane is opened as the same track paired with the single-lane table; nothing is copied out of
  // it.
  multi->get_bpf(t, container_, 2, &object, &inner, &name);
  EXPECT_EQ(object, t);
  EXPECT_EQ(inner, &bpf->head);
  EXPECT_STREQ(text, "bpf 2");
}

}  // namespace

namespace {

// A run of frames goes in with one move and one notice; what does not belong after one frame, or
// does not fit, is refused or cut.
TEST_F(BpfTest, InsertPointsPlacesARunAfterOneFrame) {
  struct Case {
    const char *what;
    bool multibpf;
    int column, capacity;
    // With one lane there is one value per time. With column -1 there is one value per lane for
    // each time, so the single time 150 comes with three values.
    std::vector<double> times, values;
    // The index is that of the first frame placed, or -1 when the run is refused; inserted counts
    // the frames that went in.
    int index, inserted;
    std::vector<double> tags;
    // At time 25, a quarter of the way from (0, 0, 0) to (10, 20, 30), the lanes not given become
    // 5 and 7.5.
    std::vector<float> firstFrame;
  } cases[] = {
      {"between: the other lanes on the line",
       true,
       0,
       8,
       {25, 50},
       {7, 8},
       1,
       2,
       {0, 25, 50, 100},
       {7, 5, 7.5f}},
      {"single lane: the others cleared", false, 1, 8, {25, 50}, {7, 8}, 1, 2, {0, 25, 50, 100}, {0, 7, 0}},
      {"every lane given", true, -1, 8, {150}, {1, 2, 3}, 2, 1, {0, 100, 150}, {1, 2, 3}},
      {"cut where the track is full", true, 0, 3, {110, 120}, {7, 8}, 2, 1, {0, 100, 110}, {7, 7, 7}},
      {"a run past the next frame", true, 0, 8, {50, 150}, {7, 8}, -1, 0, {0, 100}, {}},
      {"descending times", true, 0, 8, {50, 40}, {7, 8}, -1, 0, {0, 100}, {}},
      {"a NaN time", true, 0, 8, {NAN}, {7}, -1, 0, {0, 100}, {}},
      {"no lane -1 in a bpf", false, -1, 8, {50}, {7}, -1, 0, {0, 100}, {}},
      {"a full track", true, 0, 2, {50}, {7}, -1, 0, {0, 100}, {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    // With capacity 3 and two frames present there is room for one, so of 110 and 120 only 110
    // goes in. That still counts as success, and inserted tells the caller where to resume.
    RixaTrackSt *t = track(c.capacity, 1, 3, true, {{0, {0, 0, 0}}, {100, {10, 20, 30}}});
    auto &heard = listen(t);
    // Starting at -1 shows that a refused run writes 0 here rather than leaving the output alone.
    int inserted = -1, index;
    {
      Edit edit(&bpf->head, t, container_);
      auto *fn = c.multibpf ? multi->insert_points : bpf->insert_points;
      index = fn(t, container_, c.column, int(c.times.size()), c.times.data(), c.values.data(), &inserted);
    }
    EXPECT_EQ(index, c.index);
    EXPECT_EQ(inserted, c.inserted);
    ASSERT_EQ(t->size, int(c.tags.size()));
    for (int i = 0; i < t->size; ++i) EXPECT_EQ(t->timeTags[i], c.tags[size_t(i)]) << i;
    if (index >= 0) EXPECT_EQ(frameValues(t, index), c.firstFrame);
    const std::vector<Heard> once = {{1, "add", true}}, none;
    EXPECT_EQ(heard, index >= 0 ? once : none);
  }
}

}  // namespace
