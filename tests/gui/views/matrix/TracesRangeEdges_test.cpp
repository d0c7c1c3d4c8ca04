// The range-edge machine of the traces view as pointer sequences: each step's span and mode, with
// the domain value of a pixel taken as the pixel itself.
#include "TracesRangeEdges.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using State = TracesRangeEdges::State;

// One pointer step and the state wanted after it. The distance counts from the press, not from the
// previous step; modes 2 and 3 go with the end edge, 0 and 1 with the start.
struct Expect {
  int distance;
  double start, end;
  int mode;
};

// Presses at `pressed` (plain or extending `before`), then runs the steps.
void run(const char *what, State before, int pressed, bool extend, const std::vector<Expect> &steps,
         TracesRangeEdges::Limits limits = {1000.0, 1000.0}) {
  SCOPED_TRACE(what);
  State s = TracesRangeEdges::press(before, pressed, pressed, extend);
  for (size_t i = 0; i < steps.size(); ++i) {
    const Expect &e = steps[i];
    // The state is carried from step to step, so order matters: in the first sequence below,
    // distance 10 gives mode 2 on the way out but mode 3 on the way back from 20.
    s = TracesRangeEdges::step(s, e.distance, pressed + e.distance, pressed, limits);
    SCOPED_TRACE(testing::Message() << "step " << i << " distance " << e.distance);
    EXPECT_EQ(s.start, e.start);
    EXPECT_EQ(s.end, e.end);
    EXPECT_EQ(s.mode, e.mode);
    EXPECT_EQ(s.lastOffset, e.distance);
  }
}

TEST(TracesRangeEdges, PlainDragsFollowThePointerBothWays) {
  run("out, back through the press and out again", {}, 50, false,
      {{5, 50, 55, 3},
       {10, 50, 60, 2},
       {20, 50, 70, 2},
       {10, 50, 60, 3},
       {0, 50, 50, 3},
       {-10, 40, 50, 1},
       {-20, 30, 50, 1},
       {-10, 40, 50, 0},
       {5, 40, 55, 2},
       {30, 40, 80, 2}});
  run("a jump from +10 to -10 keeps the end", {}, 50, false, {{10, 50, 60, 3}, {-10, 40, 60, 1}});
  // Mode 2 takes the change of side differently from mode 3 above: the span shrinks to 50..50 and
  // the start does not yet follow the pointer to 30.
  run("a jump from +20 (mode 2) to -20 closes on the press", {}, 50, false,
      {{10, 50, 60, 3}, {20, 50, 70, 2}, {-20, 50, 50, 2}});
}

TEST(TracesRangeEdges, EdgesAreClampedToTheData) {
  run("the end stops at the duration, the start at 0", {}, 50, false,
      {{10, 50, 60, 3}, {60, 50, 90, 2}, {0, 50, 50, 3}, {-40, 10, 50, 1}, {-60, 0, 50, 1}}, {90.0, 90.0});
  // The pointer reaches 110, and the end stops at the second limit, 79, not at the first, 80.
  run("a sampled track's end stops at its last frame", {}, 50, false, {{10, 50, 60, 3}, {60, 50, 79, 2}},
      {80.0, 79.0});
}

TEST(TracesRangeEdges, AShiftPressTakesTheNearerEdge) {
  struct Case {
    double g;
    double start, end;
    int mode;
  };
  // With edges at 20 and 80, a press at 70 is 10 from the end and takes it; the tie at 50 also
  // goes to the end. The pressed value replaces the edge at once, before any step.
  const Case cases[] = {{70, 20, 70, 2}, {30, 30, 80, 0}, {90, 20, 90, 2}, {10, 10, 80, 0}, {50, 20, 50, 2}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.g);
    State before;
    before.start = 20;
    before.end = 80;
    const State s = TracesRangeEdges::press(before, c.g, int(c.g), true);
    EXPECT_EQ(s.start, c.start);
    EXPECT_EQ(s.end, c.end);
    EXPECT_EQ(s.mode, c.mode);
    EXPECT_TRUE(s.extending);
    EXPECT_EQ(s.lastOffset, int(c.g));
  }
  const State alone = TracesRangeEdges::press({}, 42, 42, true);
  EXPECT_EQ(alone.start, 42);
  EXPECT_EQ(alone.end, 42);
  EXPECT_EQ(alone.mode, 0);
  EXPECT_FALSE(alone.extending) << "extending needs a selection to extend";
  const State plain = TracesRangeEdges::press(State{20, 80, 2, 5, true}, 42, 42, false);
  EXPECT_EQ(plain.start, 42);
  EXPECT_EQ(plain.end, -1) << "a plain press leaves a half selection";
  EXPECT_FALSE(plain.extending);
}

TEST(TracesRangeEdges, ExtendingDragsMoveTheTakenEdgeAndMayCrossTheOther) {
  State selection;
  selection.start = 20;
  selection.end = 80;
  // At -60 the pointer is at 10, past the fixed edge 20, so the roles swap: 20 becomes the end and
  // 10 the start. The next step moves only the start, to 30, so a span with its start above its
  // end is an expected state.
  run("the end edge taken at 70, dragged back past the start", selection, 70, true,
      {{5, 20, 75, 3}, {-10, 20, 60, 3}, {-60, 10, 20, 1}, {-40, 30, 20, 0}});
  run("the start edge taken at 30, dragged on past the end", selection, 30, true,
      {{-5, 25, 80, 1}, {10, 40, 80, 0}, {60, 80, 90, 2}});
}

}  // namespace
