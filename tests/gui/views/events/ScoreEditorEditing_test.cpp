// The score view's selection and gestures: the hit test's tolerance, presses with and without
// shift, the axis lock, moves in time (each note exactly once) and in pitch (fractions kept),
// duration drags, notes added under the pointer, the rubber band and the reports of each edit.
#include <cmath>

#include "EditorModifiers.h"
#include "ScoreEditor.h"
#include "scoretest.h"

namespace {

// 1000 by 400 pixels over 1000 ms; piano roll, bounds 0 .. 127: pitch 60 lies on row 219.
struct EditingFixture : ScoreFixture {
  // Ends whatever gesture a press began, without motion.
  void release() {
    // Some presses start no gesture, such as shift on a selected note, so each end call is guarded
    // by its own flag and both may be skipped.
    if (view->isSelecting()) view->endSelecting();
    if (view->isMovingSelection()) view->endMovingSelection();
  }
};

}  // namespace

// The note covers 100 to 200 ms on row 219, and the table steps across each edge by one pixel.
// Along time 98 and 202 still hit while 97 and 203 miss; across, rows 217 and 221 hit while 216
// and 222 miss. That is a tolerance of two pixels on every side.
TEST_F(EditingFixture, HitTestToleranceInBothOrientations) {
  track.put(100, 60, 100);
  struct Case {
    int along, across;
    bool hit;
  } cases[] = {{98, 219, true},   {97, 219, false}, {202, 219, true},  {203, 219, false}, {150, 217, true},
               {150, 216, false}, {150, 221, true}, {150, 222, false}, {150, 219, true}};
  for (bool isVertical : {false, true}) {
    vertical(isVertical);
    make(isVertical ? 400 : 1000, isVertical ? 1000 : 400);
    for (const Case &c : cases) {
      // Emptied before each press, since a press on a note that is already selected keeps the
      // selection and would hide what this press did.
      select({});
      // In vertical orientation pitch runs along x and rises to the right, so the row is mirrored:
      // 219 becomes x 181.
      const int across = isVertical ? 400 - c.across : c.across;
      view->startDragging(isVertical ? across : c.along, isVertical ? c.along : across, 0, 0, false, false);
      EXPECT_EQ(view->isMovingSelection(), c.hit)
          << c.along << "," << c.across << (isVertical ? " vertical" : "");
      EXPECT_EQ(view->isSelecting(), !c.hit);
      EXPECT_EQ(selection(), c.hit ? std::vector<int>{0} : std::vector<int>{});
      release();
    }
  }
  EXPECT_TRUE(listener.reports.empty()) << "presses without motion edit nothing";
}

TEST_F(EditingFixture, PressesSelectAndShiftTogglesAndOverlapsTakeTheFirst) {
  track.put(100, 60, 300);
  track.put(150, 60, 100);
  track.put(500, 72, 100);
  make();
  // Time 160 lies inside both note 0 (100 to 400) and note 1 (150 to 250) on the same row, so the
  // choice between them is what counts here.
  view->startDragging(160, 219, 0, 0, false, false);
  EXPECT_EQ(selection(), std::vector<int>{0}) << "of overlapping notes the one starting first";
  release();
  view->startDragging(550, 183, 0, 0, true, false);
  EXPECT_EQ(selection(), (std::vector<int>{0, 2})) << "shift adds";
  EXPECT_TRUE(view->isMovingSelection());
  release();
  view->startDragging(550, 183, 0, 0, true, false);
  EXPECT_EQ(selection(), std::vector<int>{0}) << "shift on a selected note removes it";
  EXPECT_FALSE(view->isMovingSelection()) << "and starts no drag";
  release();
  select({0, 2});
  view->startDragging(550, 183, 0, 0, false, false);
  EXPECT_EQ(selection(), (std::vector<int>{0, 2})) << "a plain press on a selected note keeps the selection";
  release();
  view->startDragging(800, 50, 0, 0, true, false);
  EXPECT_TRUE(view->isSelecting());
  EXPECT_EQ(selection(), (std::vector<int>{0, 2})) << "shift in empty space keeps it";
  release();
  view->startDragging(800, 50, 0, 0, false, false);
  EXPECT_TRUE(selection().empty()) << "a plain press in empty space empties it";
  release();
  view->setForemost(true);
  select({1});
  view->setForemost(false);
  EXPECT_TRUE(selection().empty()) << "only the foremost view keeps a selection";
}

TEST_F(EditingFixture, TheFirstDragEventLocksTheAxis) {
  track.put(100, 60, 100);
  make();
  // The larger motion of the first event picks the axis and a tie goes to pitch: (5, 5) gives (0,
  // 5). Later events can't change it: after (10, 1), the event (2, 40) gives (2, 0). A duration
  // drag stays on the time axis even when the first event is mostly across it, so (3, 10) gives
  // (3, 0).
  struct Case {
    bool durations;
    std::vector<std::pair<int, int>> events;
    int dx, dy;
  } cases[] = {
      {false, {{10, 3}}, 10, 0},
      {false, {{3, 10}}, 0, 10},
      {false, {{5, 5}}, 0, 5},
      {false, {{10, 1}, {2, 40}}, 2, 0},
      {false, {{0, 4}, {30, 4}}, 0, 4},
      {true, {{3, 10}}, 3, 0},
      {false, {{-10, 3}, {-20, 50}}, -20, 0},
  };
  for (const Case &c : cases) {
    select({0});
    view->startDragging(150, 219, 0, 0, false, false);
    view->durationDrag = c.durations;
    // The deltas count from the press, not from the previous event: -10 followed by -20 ends at
    // -20, not -30.
    for (auto [dx, dy] : c.events) view->dragSelection(150, 219, dx, dy, false);
    EXPECT_EQ(view->dragDeltaX, c.dx);
    EXPECT_EQ(view->dragDeltaY, c.dy);
    // Nothing is written while dragging.
    EXPECT_EQ(track.writes, 0);
    // The drag is dropped by hand because endMovingSelection would write the move to the track.
    // The axis lock must be cleared too, or the next case would start with this one's axis.
    view->moveActive = false;
    view->durationDrag = false;
    view->dragAxisFixed = false;
  }
}

// Every selected onset moves by the same time, the pixels' worth, by a drag or by the
// command-arrows: notes closer than a pixel keep their order and spacing.
TEST_F(EditingFixture, TimeMovesTakeEachNoteOnceAndFollowItsPlace) {
  // Reports show the order of the moves: last note first when moving right, first note first when
  // moving left. This keeps the indexes of the notes still to be moved valid. With all three notes
  // moved by 500, taking note 0 first would put it at the end and renumber the other two.
  struct Case {
    std::vector<double> onsets;
    std::vector<int> selected;
    int pixels;
    std::vector<double> after;
    std::vector<int> selectedAfter;
    std::string report;
    std::vector<float> pitchesAfter;  // the notes were 60, 61, 62 in onset order
    // At 5 ms a pixel the onsets 100, 101 and 102 lie between pixels 20 and 20.4. Rounding each
    // one to a pixel would merge them, so the expected result adds the same 5 ms to each.
    float msPerPixel = 1.0f;
    bool byKey = false;
  } cases[] = {
      {{100, 150, 200}, {0, 2}, 60, {150, 160, 260}, {1, 2}, "set 2 260 0 160", {61, 60, 62}},
      {{100, 150, 200}, {1, 2}, -80, {70, 100, 120}, {0, 2}, "set 1 70 2 120", {61, 60, 62}},
      {{100, 150, 200}, {0, 1, 2}, 500, {600, 650, 700}, {0, 1, 2}, "set 2 700 1 650 0 600", {60, 61, 62}},
      {{100, 150, 200}, {1}, -100, {50, 100, 200}, {0}, "set 1 50", {61, 60, 62}},
      {{100.3, 150, 200}, {0}, 10, {110.3, 150, 200}, {0}, "set 0 110.3", {60, 61, 62}},
      {{100, 101, 102},
       {0, 1, 2},
       1,
       {105, 106, 107},
       {0, 1, 2},
       "set 2 107 1 106 0 105",
       {60, 61, 62},
       5.0f},
      {{100, 101, 102},
       {0, 1, 2},
       1,
       {105, 106, 107},
       {0, 1, 2},
       "set 2 107 1 106 0 105",
       {60, 61, 62},
       5.0f,
       true},
      {{100, 101, 102},
       {0, 1, 2},
       -5,
       {75, 76, 77},
       {0, 1, 2},
       "set 0 75 1 76 2 77",
       {60, 61, 62},
       5.0f,
       true},
  };
  for (const Case &c : cases) {
    track.notes.clear();
    for (size_t i = 0; i < c.onsets.size(); ++i) track.put(c.onsets[i], float(60 + i), 10);
    if (!view) make();
    mapDomain(1000.0f * c.msPerPixel);
    clearReports();
    track.moves = 0;
    select(c.selected);
    if (c.byKey) {
      // Command with an arrow moves by one pixel and shift makes it five, so the case of -5 pixels
      // is a single key press: 5 pixels at 5 ms take 100 to 75.
      const int mods = EditorModifiers::command | (std::abs(c.pixels) == 5 ? EditorModifiers::shift : 0);
      view->keyPressed(juce::KeyPress(c.pixels > 0 ? juce::KeyPress::rightKey : juce::KeyPress::leftKey,
                                      EditorModifiers(mods).toJuce(), 0));
    } else {
      const FakeNotes::Note &first = track.notes[size_t(c.selected[0])];
      const int x = view->editorGetX(first.onset) + 1, y = view->editorGetY(first.pitch);
      // The first shift press takes the note out of the selection and starts no drag; the second
      // puts it back and starts one. The selection ends as the case gave it, with the move active.
      view->startDragging(x, y, 0, 0, true, false);
      view->startDragging(x, y, 0, 0, true, false);
      ASSERT_TRUE(view->isMovingSelection());
      view->dragSelection(0, 0, c.pixels, 0, false);
      view->endMovingSelection();
    }
    ASSERT_EQ(track.notes.size(), c.after.size()) << c.report;
    for (size_t i = 0; i < c.after.size(); ++i) {
      // Onsets are compared as doubles to within 1e-9, so a time rounded to whole milliseconds
      // fails: 100.3 moved by 10 must be 110.3.
      EXPECT_NEAR(track.notes[i].onset, c.after[i], 1e-9) << c.report << ", note " << i;
      EXPECT_EQ(track.notes[i].pitch, c.pitchesAfter[i]) << c.report << ": the order is kept";
    }
    // A note that has passed others has a new index. If the loop met it again there, it would move
    // twice and this count would exceed the selection's size.
    EXPECT_EQ(track.moves, int(c.selected.size())) << "each selected note moved exactly once";
    EXPECT_EQ(selection(), c.selectedAfter) << "the selection follows the moved notes";
    ASSERT_EQ(listener.reports.size(), 1u);
    EXPECT_EQ(listener.reports[0], c.report);
  }
}

TEST_F(EditingFixture, PitchMovesShiftByWholeSemitonesAndKeepFractions) {
  // The pressed note, the first in each list, sets the shift for all. A semitone is 3 pixels in
  // the piano roll, so -9 raises by 3. With 125 pressed, -30 asks for 10 semitones but stops at
  // 127, so 60 rises by 2 as well. A note that is not pressed is held at the bound by itself: 126
  // becomes 127 while 60 still gains 3.
  struct Case {
    const char *shape;
    std::vector<float> pitches;
    int dy;
    std::vector<float> after;
    std::string report;
  } cases[] = {
      {"pianoroll", {60, 61.5f}, -9, {63, 64.5f}, "set pitch 0 63 1 64.5"},
      {"pianoroll", {60.5f, 61.5f}, -9, {63.5f, 64.5f}, "set pitch 0 63.5 1 64.5"},
      {"pianoroll", {60, 126}, -9, {63, 127}, "set pitch 0 63 1 127"},
      {"pianoroll", {60, 2}, 12, {56, 0}, "set pitch 0 56 1 0"},
      {"pianoroll", {125, 60}, -30, {127, 62}, "set pitch 0 127 1 62"},  // the reference stops at the bound
      {"staves", {60, 61}, -8, {64, 65}, "set pitch 0 64 1 65"},
      {"staves", {60, 62}, -1, {61, 63}, "set pitch 0 61 1 63"},  // the row above C is C sharp
      {"staves", {60, 61}, 1, {60, 61}, ""},  // still within the rows of 60: no semitone, no edit
      // A black key is drawn on its natural's line: one line up or down lands on the pitch there.
      {"staves", {61, 64}, -4, {62, 65}, "set pitch 0 62 1 65"},
      {"staves", {63, 60}, 4, {62, 59}, "set pitch 0 62 1 59"},
      {"staves", {61.5f, 64}, -4, {62.5f, 65}, "set pitch 0 62.5 1 65"},
  };
  make();
  for (const Case &c : cases) {
    view->setShape(c.shape);
    track.notes.clear();
    for (size_t i = 0; i < c.pitches.size(); ++i) track.put(100.0 + 200.0 * double(i), c.pitches[i], 100);
    clearReports();
    select({0, 1});
    // The row is asked from the view because it depends on the shape. Pressing the first note
    // makes it the reference for the shift.
    view->startDragging(150, view->editorGetY(c.pitches[0]), 0, 0, false, false);
    ASSERT_TRUE(view->isMovingSelection()) << c.shape << " " << c.pitches[0];
    view->dragSelection(0, 0, 0, c.dy, false);
    view->endMovingSelection();
    EXPECT_EQ(track.pitches(), c.after) << c.shape << " " << c.report;
    // A drag that changes no pitch must send no report at all, so an empty list is matched with
    // the empty string.
    EXPECT_EQ(listener.reports.empty() ? std::string() : listener.reports[0], c.report);
  }
  // In vertical orientation the pitch axis is x, higher to the right.
  vertical(true);
  // The last case left the view in the staves shape, and the numbers below count on 3 pixels a
  // semitone: 6 pixels to the right make 60 into 62.
  view->setShape("pianoroll");
  view->setBounds(0, 0, 400, 1000);
  track.notes.clear();
  track.put(100, 60, 100);
  select({0});
  view->startDragging(400 - 219, 150, 0, 0, false, false);
  view->dragSelection(0, 0, 6, 0, false);
  view->endMovingSelection();
  EXPECT_EQ(track.pitches(), std::vector<float>{62});
}

TEST_F(EditingFixture, DurationDragsLastFirstAndAtLeastOneMillisecond) {
  track.put(100, 60, 100);
  track.put(300, 64, 50);
  make();
  select({0, 1});
  view->commandAltInteraction(150, 219, false);
  ASSERT_TRUE(view->durationDrag);
  // The 90 pixels across time are ignored, and the 40 along it lengthen both notes: 100 to 140 and
  // 50 to 90.
  view->dragSelection(150, 219, 40, 90, false);
  view->endMovingSelection();
  EXPECT_EQ(track.notes[0].duration, 140.0f);
  EXPECT_EQ(track.notes[1].duration, 90.0f);
  ASSERT_EQ(listener.reports.size(), 1u);
  EXPECT_EQ(listener.reports[0], "set duration 1 90 0 140");
  EXPECT_FALSE(view->durationDrag) << "the release ends the duration drag";
  view->commandAltInteraction(150, 219, false);
  // Both lengths would fall far below zero and are held at 1 ms. This floor belongs to the drag;
  // the duration keys stop at 10 ms.
  view->dragSelection(150, 219, -500, 0, false);
  view->endMovingSelection();
  EXPECT_EQ(track.notes[0].duration, 1.0f);
  EXPECT_EQ(track.notes[1].duration, 1.0f);
  // A shift command-alt press on a selected note deselects it and leaves no duration drag.
  view->commandAltInteraction(101, 219, true);
  // Note 0 now covers just 100 to 101 ms, so the press at 101 still hits it and shift takes it
  // out.
  EXPECT_EQ(selection(), std::vector<int>{1});
  EXPECT_FALSE(view->durationDrag);
  EXPECT_FALSE(view->isMovingSelection());
}

TEST_F(EditingFixture, NotesAddedUnderThePointer) {
  track.put(100, 60, 100);
  make();
  select({0});
  // Row 183 is 36 pixels above row 219, which is 12 semitones, so the new note gets pitch 72.
  view->addToLocation(400, 183, false);
  ASSERT_EQ(track.notes.size(), 2u);
  EXPECT_EQ(track.notes[1].onset, 400.0);
  EXPECT_EQ(track.notes[1].pitch, 72.0f);
  EXPECT_EQ(track.notes[1].duration, 100.0f);
  EXPECT_EQ(selection(), std::vector<int>{1});
  EXPECT_TRUE(view->isMovingSelection()) << "the following drag moves the new note";
  ASSERT_EQ(listener.reports.size(), 1u);
  EXPECT_EQ(listener.reports[0], "add 1 400 72");
  view->endMovingSelection();

  view->addToLocation(50, 219, true);
  // The new note at 50 ms takes index 0, which pushes the selected one from 1 to 2.
  EXPECT_EQ(selection(), (std::vector<int>{0, 2})) << "shift keeps the selection, renumbered";
  view->endMovingSelection();

  // Beyond the content the length grows.
  view->addToLocation(950, 219, false);
  // The length reaches the end of the new note: 950 plus its 100 ms.
  EXPECT_EQ(view->getOriginalLength(), 1050.0f);
  view->endMovingSelection();

  // A command-alt press in empty space adds a note whose length the drag then sets.
  clearReports();
  view->commandAltInteraction(600, 300, false);
  EXPECT_TRUE(view->durationDrag);
  view->dragSelection(600, 300, 50, 0, false);
  view->endMovingSelection();
  // The index is read from the selection, where the new note stands alone, because its place
  // depends on the onsets around it.
  const int added = selection()[0];
  // The content grew above: the domain was measured again, so pixels are no longer whole ms.
  EXPECT_NEAR(track.notes[size_t(added)].duration, 150.0f, 2.0f);
  ASSERT_EQ(listener.reports.size(), 2u);
  // A match at position 0 is a test for the beginning of the text. The duration that follows is
  // not a whole number here, so it is left out.
  EXPECT_EQ(listener.reports[1].rfind("set duration " + std::to_string(added) + " ", 0), 0u);

  // A full track takes nothing: nothing is selected or reported.
  track.capacity = int(track.notes.size());
  clearReports();
  view->addToLocation(700, 219, false);
  // The note added before was still selected, so a plain add empties the selection even when no
  // note can be put in.
  EXPECT_TRUE(selection().empty());
  EXPECT_FALSE(view->isMovingSelection());
  EXPECT_TRUE(listener.reports.empty());
}

TEST_F(EditingFixture, AddingBeyondTheDomainKeepsTheNoteUnderThePointer) {
  make();
  // The 500 ms domain fills half the view, which keeps one ms a pixel. A press at 800 therefore
  // lies 300 ms past the domain's end.
  mapDomain(500.0f, 0.5f);
  view->addToLocation(800, 219, false);
  ASSERT_EQ(track.notes.size(), 1u);
  EXPECT_EQ(track.notes[0].onset, 800.0);
  EXPECT_GE(container.domainLength, 900.0f);
  // Growing the domain to hold the note's end at 900 must not rescale the view, or the note would
  // slip from under the pointer in the drag that follows.
  EXPECT_NEAR(view->editorGetX(800.0), 800, 1);
  view->endMovingSelection();
}

TEST_F(EditingFixture, RubberBandSelectsByTimeSpanAndPitchPoint) {
  track.put(0, 40, 5000);  // reaches into every window
  for (double t : {100.0, 200.0, 700.0, 800.0}) track.put(t, 60, 50);
  make();
  mapDomain(1000.0f, 1.0f, -600.0f);  // the view starts at 600 ms
  // A band over 650 .. 750 ms (x 50 .. 150) and pitches 55 .. 65 (rows 204 .. 234).
  view->startDragging(50, 204, 0, 0, false, false);
  ASSERT_TRUE(view->isSelecting());
  // The long note crosses this time span too, but its pitch 40 lies on row 279, outside the band.
  // The note at 800 ms starts at x 200, to the right of it.
  view->setSelectionRect(50, 204, 100, 30);
  EXPECT_EQ(view->selectionBounds, juce::Rectangle<int>(50, 204, 100, 30));
  view->endSelecting();
  EXPECT_EQ(selection(), std::vector<int>{3}) << "the note at 700 ms";
  // From the other corner, down to the long note's pitch.
  view->startDragging(150, 290, 0, 0, false, false);
  // Negative sizes are turned into a rectangle with a positive width and height: 150 - 145 gives
  // left 5, and 290 - 80 gives top 210. Rows 210 to 290 take in both 219 and 279.
  view->setSelectionRect(150, 290, -145, -80);
  EXPECT_EQ(view->selectionBounds, juce::Rectangle<int>(5, 210, 145, 80));
  view->endSelecting();
  EXPECT_EQ(selection(), (std::vector<int>{0, 3})) << "the long note from before the view too";
  // Covering a bar but not its pitch value selects nothing.
  view->startDragging(160, 220, 0, 0, false, false);
  ASSERT_TRUE(view->isSelecting());
  // The band covers x 110 to 160 and rows 220 to 222. It shares time with the note at 700 ms but
  // starts one row below its pitch row, 219.
  view->setSelectionRect(160, 220, -50, 2);
  view->endSelecting();
  EXPECT_TRUE(selection().empty());
}

TEST_F(EditingFixture, SetSelectionIsHeldToTheTrack) {
  for (int i = 0; i < 10; ++i) track.put(100.0 * i, 60);
  make();
  // Single indexes come out sorted, without duplicates and without those outside the track. Ranges
  // are read as inclusive pairs: 2, 4 gives 2, 3, 4, the reversed pair 9, 8 gives nothing and the
  // unpaired 5 is ignored. An end past the track is cut to the last note, so 8, 40 gives 8, 9.
  struct Case {
    std::vector<int> given;
    bool ranges;
    std::vector<int> expected;
  } cases[] = {{{7, 2, 7}, false, {2, 7}},
               {{2, 4, 9, 8, 5}, true, {2, 3, 4}},
               {{50, -1, 3}, false, {3}},
               {{8, 40}, true, {8, 9}},
               {{}, false, {}}};
  for (const Case &c : cases) {
    view->setSelection(juce::Array<int>(c.given.data(), int(c.given.size())), c.ranges);
    EXPECT_EQ(selection(), c.expected);
  }
  // Indexes past a track that shrank elsewhere are dropped before they are read.
  select({8, 9});
  track.notes.resize(5);
  // The move is switched on by hand, since a press would change the selection and the stale
  // indexes 8 and 9 have to reach the edit.
  view->moveActive = true;
  view->dragSelection(0, 0, 0, -3, false);
  view->endMovingSelection();
  EXPECT_TRUE(listener.reports.empty());
  EXPECT_TRUE(selection().empty());
}

TEST_F(EditingFixture, LongReportsAreSplitAtWholeRecords) {
  // The onsets are pushed in rising order, so the list is sorted as it stands.
  for (int i = 0; i < 600; ++i) track.notes.push_back({double(i), 60.0f, 1.0f});
  track.capacity = 1000;
  make();
  view->setSelection({0, 599}, true);
  view->startDragging(0, 219, 0, 0, false, false);
  ASSERT_TRUE(view->isMovingSelection());
  // Three pixels up are one semitone, enough to change each of the 600 notes and so put each one
  // in the report.
  view->dragSelection(0, 0, 0, -3, false);
  view->endMovingSelection();
  ASSERT_EQ(listener.reports.size(), 2u) << "600 pitch pairs do not fit one message";
  // Two words open the message and each note adds an index and a pitch. 510 notes make 1022 items;
  // one more would make 1024, over the limit of 1023.
  EXPECT_EQ(listener.counts[0], 2 + 2 * 510);
  EXPECT_EQ(listener.counts[1], 2 + 2 * 90);
  // The second message repeats the opening words and goes on at note 510, so it can be read
  // without the first.
  EXPECT_EQ(listener.reports[1].rfind("set pitch 510 61", 0), 0u);
  for (int c : listener.counts) EXPECT_LE(c, 1023);
}
