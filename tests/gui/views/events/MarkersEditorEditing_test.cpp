// The markers view's gestures: what a press does by hit, shift and selection; moves, duration and
// offset drags written once at the release; markers added under the pointer; and their reports,
// made after the track is unlocked and split when they would not fit one message.
#include <cmath>

#include "EditorModifiers.h"
#include "MarkersEditor.h"
#include "markerstest.h"

namespace {

// Four markers 100 ms apart, with indices 0 to 3. The expected values rest on one pixel being one
// millisecond: a press at 201 finds the marker at 200, and a drag of 20 pixels takes it to 220. A
// test that needs another scale calls mapDomain.
struct EditingFixture : MarkersFixture {
  void SetUp() override {
    MarkersFixture::SetUp();
    for (double t : {100.0, 200.0, 300.0, 400.0}) track.put(t, "m");
    make();
  }
  // These checks run after each test, so every gesture below is also held to the locking rules.
  // Both depths must be back at 0, which means that each bracket that was opened has been closed
  // again.
  void TearDown() override {
    EXPECT_EQ(listener.reportsUnderLock, 0) << "reports go out after the track is unlocked";
    EXPECT_EQ(track.badWrites, 0) << "every write runs inside an edit bracket";
    EXPECT_EQ(track.badReads, 0) << "every read runs inside a bracket";
    EXPECT_EQ(track.readDepth, 0);
    EXPECT_EQ(track.editDepth, 0);
  }
  // A press, a drag along x and the release, as the edit tool drives them.
  void dragMarker(int x, int dx, bool shift = false) {
    view->startDragging(x, 50, 0, 0, shift, false);
    // Not every press starts a move: shift on a selected marker only deselects it, and then there
    // is nothing to drag or release.
    if (view->isMovingSelection()) {
      view->dragSelection(x, 50, dx, 0, false);
      view->endMovingSelection();
    }
  }
};

}  // namespace

TEST_F(EditingFixture, PressByHitShiftAndSelection) {
  // A press ends in one of three states: a rubber band from empty space, a move from a marker, or
  // nothing when shift has just deselected the marker that was hit.
  enum State { idle, rubber, moving };
  struct Case {
    const char *name;
    std::vector<int> before;
    int x;
    bool shift;
    State state;
    std::vector<int> after;
  } cases[] = {
      {"empty space clears", {3}, 600, false, rubber, {}},
      {"empty space with shift keeps", {3}, 600, true, rubber, {3}},
      {"unselected marker alone", {3}, 201, false, moving, {1}},
      {"selected marker keeps the selection", {1, 3}, 201, false, moving, {1, 3}},
      {"shift adds and drags", {3}, 201, true, moving, {1, 3}},
      {"shift on a selected marker deselects it", {1, 3}, 201, true, idle, {3}},
  };
  for (const Case &c : cases) {
    view->setSelection(juce::Array<int>(c.before.data(), int(c.before.size())), false);
    view->startDragging(c.x, 50, 0, 0, c.shift, false);
    const State state = view->isSelecting() ? rubber : view->isMovingSelection() ? moving : idle;
    EXPECT_EQ(state, c.state) << c.name;
    EXPECT_EQ(selection(), c.after) << c.name;
    // The view is shared by the cases, so each gesture is ended here before the next press.
    if (view->isSelecting()) view->endSelecting();
    if (view->isMovingSelection()) view->endMovingSelection();
  }
  EXPECT_TRUE(listener.reports.empty()) << "presses and releases without motion report nothing";
}

// A report lists index and new time in the order of the writes. Going later, marker 3 is written
// before marker 1, and going earlier it is the other way round, so no marker passes a selected one
// that is still waiting and the waiting indices stay valid.
TEST_F(EditingFixture, MoveReportsEachMarkerInProcessingOrder) {
  view->setSelection({1, 3}, false);
  dragMarker(201, 20);
  EXPECT_EQ(track.times(), (std::vector<double>{100, 220, 300, 420}));
  ASSERT_EQ(listener.reports.size(), 1u);
  EXPECT_EQ(listener.reports[0], "set 3 420 1 220") << "toward later times the last entry goes first";
  EXPECT_EQ(listener.views[0], 0);
  EXPECT_EQ(selection(), (std::vector<int>{1, 3}));
  EXPECT_FALSE(view->isMovingSelection());
  EXPECT_EQ(view->draggedIndex, -1);

  clearReports();
  // The marker now lies at 220, hence the press at 221. It is still selected together with 3, so
  // both go back by 20.
  dragMarker(221, -20);
  EXPECT_EQ(listener.reports[0], "set 1 200 3 400");
}

TEST_F(EditingFixture, AnUnorderedOrRepeatedSelectionMovesEachMarkerOnce) {
  // The entries are sorted and stripped of repeats; a repeated index would otherwise move its
  // marker twice.
  view->setSelection({2, 0, 1, 2, 0}, false);
  EXPECT_EQ(selection(), (std::vector<int>{0, 1, 2}));
  // Every selected marker passes the unselected one at 400.
  dragMarker(101, 250);
  EXPECT_EQ(track.times(), (std::vector<double>{350, 400, 450, 550}));
  // Each index is the one the marker has when it is written. Marker 2 goes from 300 to 550 and
  // passes 400, which becomes index 2 itself, but 1 and 0 are not affected and still name the
  // markers at 200 and 100.
  EXPECT_EQ(listener.reports[0], "set 2 550 1 450 0 350");
  // The unselected marker at 400 now comes after 350 and has index 1, so the selection has to skip
  // it.
  EXPECT_EQ(selection(), (std::vector<int>{0, 2, 3})) << "the selection names the moved markers";

  clearReports();
  view->setSelection({0, 3, 2, 3}, true);  // the ranges 0-3 and 2-3 overlap
  EXPECT_EQ(selection(), (std::vector<int>{0, 1, 2, 3}));
  dragMarker(351, -300);
  EXPECT_EQ(track.times(), (std::vector<double>{50, 100, 150, 250}));
  EXPECT_EQ(listener.reports[0], "set 0 50 1 100 2 150 3 250");
}

TEST_F(EditingFixture, ASelectionIndexBeyondAShrunkTrackIsNeverRead) {
  view->setSelection({1, 3}, false);
  // The track is shortened directly and the view is not told, so index 3 stays in the selection.
  // The move has to leave it out, and the report names marker 1 alone.
  track.markers.pop_back();  // the track shrank elsewhere
  dragMarker(201, 10);
  EXPECT_EQ(track.times(), (std::vector<double>{100, 210, 300}));
  EXPECT_EQ(listener.reports[0], "set 1 210");
}

// A move adds the pixels' worth of time to every selected marker: none is drawn to its pixel, so
// markers closer than a pixel keep their order and spacing, by a drag and by the command-arrows.
TEST_F(EditingFixture, MovesKeepEveryMarkersOwnTimeAndSpacing) {
  using K = juce::KeyPress;
  // At 5 ms a pixel the times 100, 101 and 102 lie at 20, 20.2 and 20.4 pixels, all on one pixel
  // line. One pixel adds 5 ms to each, giving 105, 106 and 107; going by whole pixels would put
  // them all on 105. Five pixels back take off 25 ms.
  struct Case {
    std::vector<double> times;
    float msPerPixel;
    int pixels;
    bool byKey;
    std::vector<double> after;
    const char *report;
  } cases[] = {
      {{100.3}, 1.0f, 10, false, {110.3}, "set 0 110.3"},
      {{100, 101, 102}, 5.0f, 1, false, {105, 106, 107}, "set 2 107 1 106 0 105"},
      {{100, 101, 102}, 5.0f, 1, true, {105, 106, 107}, "set 2 107 1 106 0 105"},
      {{100, 101, 102}, 5.0f, -5, true, {75, 76, 77}, "set 0 75 1 76 2 77"},
      {{100, 101, 102}, 5.0f, -2, false, {90, 91, 92}, "set 0 90 1 91 2 92"},
  };
  for (const Case &c : cases) {
    track.markers.clear();
    for (size_t i = 0; i < c.times.size(); ++i) track.put(c.times[i], std::string(1, char('a' + i)));
    // The view is 1000 pixels wide, so a domain of 5000 ms gives 5 ms a pixel.
    mapDomain(1000.0f * c.msPerPixel);
    // With true the array is read as pairs of first and last index, here 0 to 2. The first case
    // has one marker only, and its report must still name nothing but index 0.
    view->setSelection({0, 2}, true);
    clearReports();
    if (c.byKey) {
      // Command with an arrow moves by one pixel, and shift makes it five, so the key cases can
      // only use 1 and 5.
      const int mods = EditorModifiers::command | (std::abs(c.pixels) == 5 ? EditorModifiers::shift : 0);
      view->keyPressed(
          juce::KeyPress(c.pixels > 0 ? K::rightKey : K::leftKey, EditorModifiers(mods).toJuce(), 0));
    } else {
      // The press may hit whichever of the close markers it likes, since a press on a selected
      // marker keeps the whole selection.
      dragMarker(view->editorGetX(c.times[0]), c.pixels);
    }
    ASSERT_EQ(track.markers.size(), c.after.size()) << c.report;
    for (size_t i = 0; i < c.after.size(); ++i) {
      // The tolerance is much finer than a float's steps near 100, so a time that went through a
      // float on its way, such as 110.3, would fail here.
      EXPECT_NEAR(track.markers[i].time, c.after[i], 1e-9) << c.report << ", marker " << i;
      EXPECT_EQ(track.markers[i].label, std::string(1, char('a' + i))) << c.report << ": the order is kept";
    }
    ASSERT_EQ(listener.reports.size(), 1u) << c.report;
    EXPECT_EQ(listener.reports[0], c.report);
  }
}

TEST_F(EditingFixture, LongMoveReportsAreSplitIntoMessagesOfTheSameForm) {
  // Room for the 512 markers put in below.
  track.capacity = 2048;
  track.markers.clear();
  for (int i = 0; i < 512; ++i) track.put(double(i));
  view->setSelection({0, 511}, true);
  view->startDragging(1, 50, 0, 0, false, false);
  ASSERT_TRUE(view->isMovingSelection());
  view->dragSelection(1, 50, 1, 0, false);
  view->endMovingSelection();
  // One keyword and 511 pairs make 1 + 2 * 511 = 1023 atoms. The remaining pair needs its own
  // keyword, which makes 3. As the move goes later, index 0 is written last and is the one left
  // over.
  ASSERT_EQ(listener.counts, (std::vector<int>{1023, 3})) << "511 markers fill one message";
  for (const std::string &r : listener.reports) EXPECT_EQ(r.rfind("set ", 0), 0u);
  EXPECT_EQ(listener.reports[1], "set 0 1");
  EXPECT_EQ(track.markers.back().time, 512.0);
}

TEST_F(EditingFixture, DurationDragByCommandAltNeverGoesBelowZero) {
  // In the track's values index 0 is the cue, 1 the duration and 2 the offset. The drag adds to
  // the duration that is there: 50 + 20 is 70, and 70 - 300 is held at 0.
  track.markers[1].values[1] = 50.0f;
  view->commandAltInteraction(201, 50, false);
  EXPECT_TRUE(view->isMovingSelection());
  EXPECT_TRUE(view->durationDrag);
  view->dragSelection(201, 50, 20, 0, false);
  view->endMovingSelection();
  EXPECT_FLOAT_EQ(track.markers[1].values[1], 70.0f);
  EXPECT_EQ(listener.reports.back(), "set duration 1 70");
  view->commandAltInteraction(201, 50, false);
  view->dragSelection(201, 50, -300, 0, false);
  view->endMovingSelection();
  EXPECT_FLOAT_EQ(track.markers[1].values[1], 0.0f);
  EXPECT_EQ(listener.reports.back(), "set duration 1 0");
  // The release has to clear the flag, or the next plain drag would change lengths instead of
  // times.
  EXPECT_FALSE(view->durationDrag);
}

// With shift the marker that was hit joins the selection, and the drag applies to all of it. Both
// offsets start at 0 and become -15.
TEST_F(EditingFixture, ShiftCommandAltDragsOffsetsOfTheWholeSelection) {
  view->setSelection({3}, false);
  view->commandAltInteraction(201, 50, true);
  EXPECT_TRUE(view->offsetDrag);
  EXPECT_EQ(selection(), (std::vector<int>{1, 3}));
  view->dragSelection(201, 50, -15, 0, false);
  view->endMovingSelection();
  EXPECT_FLOAT_EQ(track.markers[1].values[2], -15.0f);
  EXPECT_FLOAT_EQ(track.markers[3].values[2], -15.0f);
  // The last index comes first although the drag goes left, unlike in a move. Offsets do not
  // change the order of the markers, so either direction would keep the indices valid.
  EXPECT_EQ(listener.reports.back(), "set offset 3 -15 1 -15");
}

// The press takes marker 1 out and leaves 3 selected with no gesture under way. If the offset flag
// stayed set, the drag at 401 would write an offset of 10 and leave the time at 400.
TEST_F(EditingFixture, AnOffsetDragEndsWhenALaterPressDeselects) {
  view->setSelection({1, 3}, false);
  view->commandAltInteraction(201, 50, true);  // shift on a selected marker: deselects, no drag
  EXPECT_FALSE(view->isMovingSelection());
  EXPECT_FALSE(view->offsetDrag);
  dragMarker(401, 10);  // a plain drag moves, it does not change offsets
  EXPECT_EQ(track.times(), (std::vector<double>{100, 200, 300, 410}));
  EXPECT_FLOAT_EQ(track.markers[3].values[2], 0.0f);
}

// The press adds and reports the marker at once, before any drag. It comes last, at index 4, and
// is the only one selected, so the 40 pixels of the drag become its duration.
TEST_F(EditingFixture, CommandAltInEmptySpaceAddsAMarkerAndDragsItsLength) {
  view->commandAltInteraction(601, 50, false);
  EXPECT_EQ(listener.reports.back(), "add 601");
  EXPECT_EQ(selection(), std::vector<int>{4});
  EXPECT_TRUE(view->durationDrag);
  view->dragSelection(601, 50, 40, 0, false);
  view->endMovingSelection();
  EXPECT_FLOAT_EQ(track.markers[4].values[1], 40.0f);
  EXPECT_FLOAT_EQ(track.markers[4].values[0], -1.0f) << "a new marker has cue -1";
}

TEST_F(EditingFixture, CommandPressAddsUnderThePointerAndKeepsTheSelectionWithShift) {
  view->setSelection({2, 3}, false);
  view->addToLocation(150, 50, true);
  EXPECT_EQ(track.times(), (std::vector<double>{100, 150, 200, 300, 400}));
  // The new marker takes index 1 and pushes the selected 2 and 3 up to 3 and 4. Keeping the old
  // numbers would select the markers at 200 and 300 instead of 300 and 400.
  EXPECT_EQ(selection(), (std::vector<int>{1, 3, 4})) << "the kept entries follow their markers";
  EXPECT_EQ(listener.reports.back(), "add 150");
  EXPECT_TRUE(view->isMovingSelection());
  EXPECT_EQ(view->draggedIndex, 1);
  view->endMovingSelection();
  // Without shift only the new marker stays selected. It has index 3, after 100, 150 and 200.
  view->addToLocation(250, 50, false);
  EXPECT_EQ(selection(), std::vector<int>{3});
}

TEST_F(EditingFixture, APressBeyondTheDomainExtendsItAndKeepsTheMarkerUnderThePointer) {
  mapDomain(1000.0f, 0.5f);  // 1000 pixels show 2000 ms
  // At half a pixel a millisecond, x 900 means 1800 ms, past the 1000 ms of the domain. The domain
  // must grow, and the scale must stay as it is, or the marker would jump away from the pointer.
  view->addToLocation(900, 50, false);
  EXPECT_FLOAT_EQ(view->getOriginalLength(), 1800.0f);
  EXPECT_GE(container.domainLength, 1800.0f);
  EXPECT_EQ(view->editorGetX(1800.0), 900);
  view->endMovingSelection();
}

TEST_F(EditingFixture, AFullTrackTakesNoMarkerAndNothingIsSelectedOrReported) {
  // The four markers fill the track exactly, so the insertion fails. The old selection is given up
  // all the same, and no move may start, as there is no new marker to drag.
  track.capacity = 4;
  view->setSelection({0}, false);
  view->addToLocation(600, 50, false);
  EXPECT_EQ(track.markers.size(), 4u);
  EXPECT_TRUE(selection().empty());
  EXPECT_FALSE(view->isMovingSelection());
  EXPECT_TRUE(listener.reports.empty());
}

TEST_F(EditingFixture, RubberBandSelectsMarkersWhoseExtentMeetsTheBand) {
  track.markers[0].values[1] = 40.0f;   // 100 .. 140
  track.markers[2].values[2] = -30.0f;  // 270 .. 300
  struct Case {
    int from, to;
    std::vector<int> selected;
  } cases[] = {
      {120, 130, {0}}, {260, 280, {2}}, {150, 190, {}}, {150, 410, {1, 2, 3}}, {410, 150, {1, 2, 3}}};
  for (const Case &c : cases) {
    view->startDragging(600, 10, 0, 0, false, false);  // empty space starts the band
    ASSERT_TRUE(view->isSelecting());
    // The width is negative when the band is drawn from right to left, as from 410 to 150, and it
    // must select the same markers as the band from 150 to 410.
    view->setSelectionRect(c.from, 10, c.to - c.from, 30);
    view->endSelecting();
    EXPECT_EQ(selection(), c.selected) << c.from << " to " << c.to;
    EXPECT_FALSE(view->isSelecting());
  }
}

// The setting silences the reports only; the move itself is still written to the track.
TEST_F(EditingFixture, ReportsOnlyWhileTheContainerAsksForThem) {
  container.outputChangedValuesEnabled = 0;
  view->setSelection({1}, false);
  dragMarker(201, 5);
  EXPECT_EQ(track.times(), (std::vector<double>{100, 205, 300, 400}));
  EXPECT_TRUE(listener.reports.empty());
}

TEST_F(EditingFixture, LosingTheForegroundEmptiesTheSelection) {
  view->setSelection({1, 2}, false);
  // Coming to the front keeps the selection, so it is the loss of the front that clears it.
  view->setForemost(true);
  EXPECT_EQ(selection().size(), 2u);
  view->setForemost(false);
  EXPECT_TRUE(selection().empty());
}

// Time runs down the height of 1000 pixels, so a pixel is again one millisecond. The press at y
// 201 finds the marker at 200, and of the drag only the 25 along y count; the 300 along x must be
// ignored.
TEST_F(EditingFixture, VerticalDragsUseTheYAxis) {
  container.orientation = EditorContainer::vertical;
  view->setBounds(0, 0, 100, 1000);
  view->setSelection({}, false);
  view->startDragging(50, 201, 0, 0, false, false);
  ASSERT_TRUE(view->isMovingSelection());
  view->dragSelection(50, 201, 300, 25, false);
  view->endMovingSelection();
  EXPECT_EQ(listener.reports.back(), "set 1 225");
}
