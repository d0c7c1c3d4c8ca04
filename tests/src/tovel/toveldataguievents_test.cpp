// The event tables: markers and notes added in time order, moved as whole frames, edited and
// removed, with their announcements; tracks without data or duration; bad indexes.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "toveldataguitest.h"

using namespace tovelgui;

namespace {

// Drives the markers and score tables over small tracks of known frames and compares the whole
// resulting state. The table-driven marker tests build a track for each case, start listening, run
// one operation inside an Edit bracket, and then check the returned value, the frames as text and
// the announcements heard. The note tests look at raw frame values and time tags instead, because
// a note shares its frame with columns the score table does not address. Marker calls take column
// indexes as arguments, while the note tests name the columns and pass no index.
class EventsTest : public TablesTest {
 protected:
  _zenkGuiInterfaceMarkers *markers = table<_zenkGuiInterfaceMarkers>("markers");
  _zenkGuiInterfaceScore *score = table<_zenkGuiInterfaceScore>("score");

  // Markers at 0, 100 and 200 ms labelled a, b, c with columns cue (0) and duration (1).
  RixaTrackSt *markerTrack(int capacity = 8) {
    // The final 1 gives each frame a label, kept apart from the two numeric columns, which is why
    // label column 1 and duration column 1 do not clash in the calls below. The default capacity
    // leaves five free places; some cases pass 3 or 4 to reach a full track.
    RixaTrackSt *t =
        track(capacity, 1, 2, true, {{0, {1, 10}, "a"}, {100, {2, 20}, "b"}, {200, {3, 30}, "c"}}, 1);
    name(t, 0, "cue");
    name(t, 1, "duration");
    return t;
  }

  // Formats one marker as time, label, cue, duration and offset, or "-" when get_by_index returns
  // nonzero. The last four arguments are the cue, label, duration and offset columns, with -1 for
  // a column the track lacks: frame 1 of markerTrack reads "100 b 2 20 0", its offset being 0.
  std::string marker(RixaTrackSt *t, int index) {
    // No expected text contains these starting values, so a field that get_by_index left unset
    // would show up as a mismatch.
    double time = -9, cue = -9, duration = -9, offset = -9;
    const char *label = "?";
    if (markers->get_by_index(t, container_, index, &time, &cue, &label, &duration, &offset, 0, 1, 1, -1) !=
        0)
      return "-";
    char out[128];
    snprintf(out, sizeof out, "%g %s %g %g %g", time, label, cue, duration, offset);
    return out;
  }
  // Walks the track's current size, so a lost or surplus frame fails the comparison by length as
  // well as by content.
  std::vector<std::string> allMarkers(RixaTrackSt *t) {
    std::vector<std::string> out;
    for (int i = 0; i < t->size; ++i) out.push_back(marker(t, i));
    return out;
  }
};

TEST_F(EventsTest, MarkerOperations) {
  using S = std::vector<std::string>;
  // op is a plain function pointer, so the lambdas cannot capture anything and get the table,
  // track and container as arguments.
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
         // Time 100 ties with marker b, so the new one lands at 2. The offset 7 comes with offset
         // column -1, so no cell holds it and it reads back as 0.
         int index = -1;
         m->add(t, c, 100, 5, "new", 50, 7, &index, 0, 1, 1, -1);
         return index;
       },
       2, S{"0 a 1 10 0", "100 b 2 20 0", "100 new 5 50 0", "200 c 3 30 0"}, added},
      {"add before every marker",
       [](auto *m, auto *t, auto *c) {
         // With cue and duration columns of -1, the 5 and the 50 are dropped and those cells read
         // 0. The null label reads back as empty text, hence the two spaces in "-5  0 0 0".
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
         // Of these three indexes only 1 lies in the track; 5 and -1 change nothing and add no
         // announcement.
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
         // The columns are 0 and 1 and the frames 0 to 2, so column -1, column 2 and frame 3 are
         // all ignored. The two writes that do land share one bracket and are heard as a single
         // change.
         m->set_cue(t, c, nullptr, 1, 9, -1);
         m->set_cue(t, c, nullptr, 1, 9, 2);
         m->set_label(t, c, nullptr, 3, "y");
         return 0;
       },
       0, S{"0 x 1 10 0", "100 b 9 20 0", "200 c 3 30 0"}, changed},
      {"set duration and offset announce an addition",
       [](auto *m, auto *t, auto *c) {
         // Puts 99 in column 1 of the last frame; the offset call has column -1 and alters no
         // cell. A listener hears "add" here although the number of frames stays the same.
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
      // The inner block closes the bracket before the checks, so heard then holds whatever the
      // edit announced up to its end.
      Edit edit(&markers->head, t, container_);
      result = c.op(markers, t, container_);
    }
    // For a move this is the index in the finished order: frame 0 moved to 150 ms ends between b
    // and c, which is 1 because b has slid down to 0.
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
  // The label index is 1 although numeric column 1 is the duration, and a name the track does not
  // have, here "offset", gives -1.
  EXPECT_EQ((std::vector<int>{cue, label, duration, offset}), (std::vector<int>{0, 1, 1, -1}));
  // The last frame is at 200 and holds 30 in column 1 and 3 in column 0, so the result is 200 +
  // 30. With both columns -1, as in the next check, the time stands alone.
  EXPECT_EQ(markers->get_duration(t, container_, 1, 0), 230) << "the last time and its larger value";
  EXPECT_EQ(markers->get_duration(t, container_, -1, -1), 200);
  EXPECT_EQ(markers->get_time_by_index(t, container_, 1), 100);
  EXPECT_EQ(marker(t, 3), "-");
  EXPECT_EQ(marker(t, -1), "-");
  EXPECT_EQ(markers->is_vector(t, container_), 1);

  // With zero numeric columns the cue reads -1, while duration and offset read 0. The setters
  // below find no cell to write even though column 0 is passed, and the frame must come out
  // unchanged.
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
  // An empty track has no last frame to take a time from, so its duration is 0.
  RixaTrackSt *none = track(4, 1, 2, true, {}, 0, false, "none");
  EXPECT_EQ(markers->get_duration(none, container_, 0, 1), 0);
}

TEST_F(EventsTest, AddingToAFullTrackChangesNothing) {
  RixaTrackSt *t = markerTrack(3);
  auto &heard = listen(t);
  int index = -1, noteIndex = -1;
  {
    Edit edit(&markers->head, t, container_);
    // A result of 0 does not prove that a marker went in: a full track gives 0 too, and the
    // unchanged size shows the difference. A time that is not a number gives -1.
    EXPECT_EQ(markers->add(t, container_, 150, 1, "x", 0, 0, &index, 0, 1, 1, -1), 0);
    EXPECT_EQ(score->add(t, container_, 50, 60, 10, &noteIndex), 0);
    // Both marker adds share index, so the -1 checked below is what this last call left there.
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
    // The order of calls fixes what the later indexes mean. This move leaves 62 at 500 and 60 at
    // 700; the add at -10 then shifts them to frames 1 and 2, which set_pitch and set_duration
    // address. Frame 9 does not exist, so the last move has no effect.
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
  // The calls in one bracket collapse to one announcement per kind, in the order the kinds first
  // occurred: the pitch and duration edits join the change already made by the move.
  EXPECT_EQ(heard, (std::vector<Heard>{{1, "", true}, {1, "add", true}}));
  double onset, pitch, duration;
  EXPECT_EQ(score->get_by_index(t, container_, 2, &onset, &pitch, &duration), 0);
  EXPECT_EQ((std::vector<double>{onset, pitch, duration}), (std::vector<double>{700, 60, 250}));
  EXPECT_EQ(score->get_duration(t, container_), 950);
  EXPECT_EQ(score->get_by_index(t, container_, 3, &onset, &pitch, &duration), -1);
  EXPECT_EQ(score->get_size(t, container_), 3);
}

TEST_F(EventsTest, NotesWithoutADurationColumnLastAHundredMilliseconds) {
  // Three rows by one column, so each frame stacks three values under the single name "pitch".
  RixaTrackSt *t = track(8, 3, 1, true, {{0, {60, 1, 2}}, {40, {62, 3, 4}}});
  name(t, 0, "pitch");
  int index = -1;
  {
    Edit edit(&score->head, t, container_);
    score->add(t, container_, 20, 64, 500, &index);
    // There is no column to store this in, so frame 0 must keep 60, 1, 2.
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

// Runs remove or add many frames in one move with one announcement; a run that is not wholly
// inside the track, not ascending or not between the same two frames changes nothing, and a full
// track takes what fits without overwriting.
TEST_F(EventsTest, MarkerRuns) {
  using S = std::vector<std::string>;
  struct Case {
    const char *what;
    int capacity;
    int (*op)(_zenkGuiInterfaceMarkers *, RixaTrackSt *, RixaContainerSt *, int *);
    int result, inserted;
    S after;
    const char *heard;  // the one announcement, or null for none
  };
  // These are static so that the lambdas can use them by name without a capture and still convert
  // to the plain function pointer in op.
  static const double times[] = {110, 120, 130}, cues[] = {7, 8, 9}, durations[] = {70, 80, 90},
                      offsets[] = {0, 0, 0};
  static const char *const labels[] = {"x", "y", "z"};
  const S untouched{"0 a 1 10 0", "100 b 2 20 0", "200 c 3 30 0"};
  const Case cases[] = {
      {"remove the first two", 8,
       [](auto *m, auto *t, auto *c, int *) { return m->remove_run(t, c, 0, 2), 0; }, 0, 0, S{"200 c 3 30 0"},
       "remove"},
      {"remove all", 8, [](auto *m, auto *t, auto *c, int *) { return m->remove_run(t, c, 0, 3), 0; }, 0, 0,
       S{}, "remove"},
      {"remove past the end", 8,
       [](auto *m, auto *t, auto *c, int *) { return m->remove_run(t, c, 1, 3), 0; }, 0, 0, untouched,
       nullptr},
      {"remove from a bad index", 8,
       [](auto *m, auto *t, auto *c, int *) {
         // One run starts before the track and the other at index 3, which equals the size; both
         // are refused whole.
         m->remove_run(t, c, -1, 2);
         m->remove_run(t, c, 3, 1);
         return 0;
       },
       0, 0, untouched, nullptr},
      {"remove nothing", 8, [](auto *m, auto *t, auto *c, int *) { return m->remove_run(t, c, 1, 0), 0; }, 0,
       0, untouched, nullptr},
      {"add between two markers", 8,
       [](auto *m, auto *t, auto *c, int *n) {
         // The result is the index of the first new marker, and n receives how many went in.
         return m->add_run(t, c, 3, times, cues, labels, durations, offsets, n, 0, 1, 1, -1);
       },
       2, 3, S{"0 a 1 10 0", "100 b 2 20 0", "110 x 7 70 0", "120 y 8 80 0", "130 z 9 90 0", "200 c 3 30 0"},
       "add"},
      {"add without labels after every marker", 8,
       [](auto *m, auto *t, auto *c, int *n) {
         // Equal times count as ascending and keep their given order. The null labels read back as
         // empty text, and cue column -1 leaves the new cues at 0.
         static const double late[] = {300, 300};
         return m->add_run(t, c, 2, late, cues, nullptr, durations, offsets, n, -1, 1, 1, -1);
       },
       3, 2, S{"0 a 1 10 0", "100 b 2 20 0", "200 c 3 30 0", "300  0 70 0", "300  0 80 0"}, "add"},
      {"add at a marker's time goes after it", 8,
       [](auto *m, auto *t, auto *c, int *n) {
         static const double at[] = {0};
         return m->add_run(t, c, 1, at, cues, labels, durations, offsets, n, 0, 1, 1, -1);
       },
       1, 1, S{"0 a 1 10 0", "0 x 7 70 0", "100 b 2 20 0", "200 c 3 30 0"}, "add"},
      {"a run across a marker", 8,
       [](auto *m, auto *t, auto *c, int *n) {
         // 50 belongs between a and b but 150 between b and c. A run goes in as one block, so b at
         // 100 would end up out of time order.
         static const double across[] = {50, 150};
         return m->add_run(t, c, 2, across, cues, labels, durations, offsets, n, 0, 1, 1, -1);
       },
       -1, 0, untouched, nullptr},
      {"a descending or not-a-number run", 8,
       [](auto *m, auto *t, auto *c, int *n) {
         static const double down[] = {120, 110}, nan[] = {110, NAN};
         // This result is dropped and the next one returned; the untouched track and the silence
         // checked afterwards cover both calls.
         m->add_run(t, c, 2, down, cues, labels, durations, offsets, n, 0, 1, 1, -1);
         return m->add_run(t, c, 2, nan, cues, labels, durations, offsets, n, 0, 1, 1, -1);
       },
       -1, 0, untouched, nullptr},
      {"an empty run or no values", 8,
       [](auto *m, auto *t, auto *c, int *n) {
         m->add_run(t, c, 0, times, cues, labels, durations, offsets, n, 0, 1, 1, -1);
         // Null cues with cue column 0 are refused, whereas null labels were accepted above.
         return m->add_run(t, c, 1, times, nullptr, labels, durations, offsets, n, 0, 1, 1, -1);
       },
       -1, 0, untouched, nullptr},
      {"a track with room for one", 4,
       [](auto *m, auto *t, auto *c, int *n) {
         // Three markers fill three of the four places, so x goes in and y and z are left out; the
         // count of 1 tells the caller that the run was cut short.
         return m->add_run(t, c, 3, times, cues, labels, durations, offsets, n, 0, 1, 1, -1);
       },
       2, 1, S{"0 a 1 10 0", "100 b 2 20 0", "110 x 7 70 0", "200 c 3 30 0"}, "add"},
      {"a full track", 3,
       [](auto *m, auto *t, auto *c, int *n) {
         return m->add_run(t, c, 3, times, cues, labels, durations, offsets, n, 0, 1, 1, -1);
       },
       -1, 0, untouched, nullptr},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    RixaTrackSt *t = markerTrack(c.capacity);
    auto &heard = listen(t);
    // The removals do not write inserted, so it keeps -7 and the count check is skipped for them.
    int result, inserted = -7;
    {
      Edit edit(&markers->head, t, container_);
      result = c.op(markers, t, container_, &inserted);
    }
    EXPECT_EQ(result, c.result);
    if (inserted != -7) EXPECT_EQ(inserted, c.inserted);
    EXPECT_EQ(allMarkers(t), c.after);
    const std::vector<Heard> once{{1, c.heard ? c.heard : "", true}}, none;
    EXPECT_EQ(heard, c.heard ? once : none);
  }
}

TEST_F(EventsTest, NoteRuns) {
  // Columns pitch, velocity, duration.
  RixaTrackSt *t = track(6, 1, 3, true, {{0, {60, 90, 100}}, {500, {62, 80, 200}}, {900, {64, 70, 300}}});
  for (auto [col, n] : {std::pair{0, "pitch"}, {1, "velocity"}, {2, "duration"}}) name(t, col, n);
  auto &heard = listen(t);
  const double onsets[] = {500, 600, 700, 800}, pitches[] = {40, 41, 42, 43}, durations[] = {5, 6, 7, 8};
  int index, inserted = -1, refused, none = -1;
  {
    Edit edit(&score->head, t, container_);
    // Onsets 700 and 800 would fit between the notes at 500 and 900, so the null durations are
    // what gets this run refused. The count is still written, as 0.
    refused = score->add_run(t, container_, 2, onsets + 2, pitches, nullptr, &none);
    // Room for three of four: the first three go in after the note at 500.
    index = score->add_run(t, container_, 4, onsets, pitches, durations, &inserted);
    // Six frames become five here, so the index 2 reported by add_run no longer points at the
    // first new note, which is now frame 1. The next run, 4 + 2, reaches past those five and is
    // refused whole.
    score->remove_run(t, container_, 0, 1);
    score->remove_run(t, container_, 4, 2);
  }
  EXPECT_EQ(refused, -1);
  EXPECT_EQ(none, 0);
  EXPECT_EQ(index, 2);
  EXPECT_EQ(inserted, 3);
  ASSERT_EQ(t->size, 5);
  const std::vector<std::vector<float>> frames{
      {62, 80, 200}, {40, 0, 5}, {41, 0, 6}, {42, 0, 7}, {64, 70, 300}};
  for (int i = 0; i < t->size; ++i) EXPECT_EQ(frameValues(t, i), frames[size_t(i)]) << i;
  EXPECT_EQ((std::vector<double>(t->timeTags, t->timeTags + 5)),
            (std::vector<double>{500, 500, 600, 700, 900}));
  EXPECT_EQ(heard, (std::vector<Heard>{{1, "add", true}, {1, "remove", true}}));
}

TEST_F(EventsTest, RunsOutsideAnEditBracketChangeNothing) {
  RixaTrackSt *t = markerTrack();
  // Renames the cue column so that the score table has a pitch column to work on. The marker calls
  // are unaffected, as they pass column indexes.
  name(t, 0, "pitch");
  auto &heard = listen(t);
  const double times[] = {300}, values[] = {1};
  const char *const labels[] = {"x"};
  int inserted = -1;
  markers->remove_run(t, container_, 0, 1);
  EXPECT_EQ(markers->add_run(t, container_, 1, times, values, labels, values, values, &inserted, 0, 1, 1, -1),
            -1);
  {
    // A Read bracket does not permit edits: valid runs are refused and reported just as with no
    // bracket at all.
    Read read(&markers->head, t, container_);
    score->remove_run(t, container_, 0, 2);
    EXPECT_EQ(score->add_run(t, container_, 1, times, values, values, &inserted), -1);
    score->remove_run(t, container_, 2, 2);  // a bad run says nothing
  }
  EXPECT_EQ(inserted, 0);
  EXPECT_EQ(t->size, 3);
  EXPECT_TRUE(heard.empty());
  const std::string line = "error: track data: %s outside an edit bracket of track 't'; not changed";
  auto says = [&](const char *what) {
    std::string s = line;
    return s.replace(s.find("%s"), 2, what);
  };
  EXPECT_EQ(console(), (std::vector<std::string>{says("remove"), says("add"), says("remove"), says("add")}));
}

}  // namespace
