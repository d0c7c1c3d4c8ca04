// Editing in both break-point views through their gestures, keys, clipboard and host messages:
// presses and rubber bands, drag limits, moves that keep the other axis, blocks moved past their
// gaps, deletion by runs, reports split and sent after unlocking.
#include <gtest/gtest.h>

#include <functional>

#include "BpfConfigText.h"
#include "BpfEditor.h"
#include "EditorClipboard.h"
#include "EditorModifiers.h"
#include "MultibpfEditor.h"
#include "ViewReport.h"
#include "bpftest.h"

namespace {

// Modifier bits of the editors' own word, not JUCE's. The fixture's key() converts them with
// toJuce(), while drag() looks only at the shift bit.
constexpr int kShift = EditorModifiers::shift, kCommand = EditorModifiers::command;

// Records reports, whether a lock was held while each was sent, and can answer one with a call.
struct ReportListener : RecordingListener {
  // The report is stored before `answer` runs, so a further report raised from inside the answer
  // lands behind the one it answers. The lock check also comes first, because it must see the
  // depths as they were when the view sent the report.
  void outputChangedValues(int, int count, EditorAtom *atoms) override {
    reports.push_back(text(count, atoms));
    counts.push_back(count);
    if (track && (track->lockDepth > 0 || track->editDepth > 0)) ++reportsUnderLock;
    if (answer) answer();
  }
  // Not owned. EditFixture points it at its own track; while it is null the lock check is skipped
  // and reportsUnderLock stays 0.
  FakeTrack *track = nullptr;
  std::vector<std::string> reports;
  std::vector<int> counts;
  int reportsUnderLock = 0;
  std::function<void()> answer;
};

// A view of `track` filling a container of w x h over `length` ms, reporting edits.
template <class View>
struct EditFixture {
  // With the defaults, 1000 ms span 1000 pixels at zoom 1 and offset 0, so one pixel is one
  // millisecond and a point at 200 ms sits 200 pixels along the time axis. Many expected numbers
  // below rest on this. For a vertical view, callers swap w and h so that time keeps its 1000
  // pixels.
  EditFixture(FakeTrack points, int w = 1000, int h = 200, float length = 1000.0f, bool vertical = false,
              EditorContainer::layout_type layout = EditorContainer::juxtaposed)
      : track(std::move(points)) {
    l.track = &track;
    ec.setToolbarVisible(false);
    ec.setDomainScrollbarVisible(false);
    ec.setTabsVisible(false);
    ec.setRangeRulerVisible(false);
    ec.setLayout(layout, {});
    if (vertical) ec.setOrientation(EditorContainer::vertical);
    ec.setSize(w, h);
    // The interface table has to match View: each editor class is created from its own table, and
    // the dynamic_cast yields null if the two disagree.
    const bool multi = std::is_same_v<View, MultibpfEditor>;
    view = dynamic_cast<View *>(
        ec.createEditor(&track, nullptr, multi ? &fakeMultibpfTable.head : &fakeBpfTable.head));
    ec.createMultiEditor({view});
    view->setBounds(0, 0, w, h);
    ec.domainLength = length;
    ec.zoom = 1.0f;
    ec.offset = 0.0f;
    ec.outputChangedValuesEnabled = 1;
  }
  std::vector<int> selection() const {
    auto s = view->getSelection();
    return {s.begin(), s.end()};
  }
  // A press at the pixel of frame i's point in `column`.
  juce::Point<int> at(int i, int column = 0) {
    // The pixel comes from the same kind of mapping the view draws with, and from the track's
    // present data. It must therefore be asked for again after a move, as the tests do before a
    // second drag. In a vertical view the value runs along x and the time along y, hence the
    // swapped pair.
    const auto lane = laneOf(column);
    const auto &m = lane.map;
    const int d = m.timePixel(track.times[size_t(i)]), v = m.valuePixel(double(track.value(i, column)));
    return m.vertical ? juce::Point<int>(v, d) : juce::Point<int>(d, v);
  }
  // In the multi view each column has its own strip, so the view's mapping is narrowed to the
  // bounds getBpfBounds gives for that column. In the single view the whole area serves as the
  // lane.
  BpfLane laneOf(int column) {
    if constexpr (std::is_same_v<View, MultibpfEditor>) {
      int start = 0, size = 0;
      view->getBpfBounds(column, &start, &size);
      return BpfLane::of(&fakeMultibpfTable, &track, nullptr, column, view->mapping().inLane(start, size));
    } else {
      return BpfLane::of(&fakeBpfTable, &track, nullptr, column, view->mapping());
    }
  }
  bool key(int code, int mods = 0, juce::juce_wchar text = 0) {
    return view->keyPressed(juce::KeyPress(code, EditorModifiers(mods).toJuce(), text));
  }
  // The character goes in both as the key code and as the typed text, so the view sees the same
  // letter whichever of the two it reads.
  bool letter(char c, int mods) { return key(c, mods, juce::juce_wchar(c)); }
  // One complete gesture: press, a single move, release. dx and dy are the total offset from the
  // press, not a step since the last move. The axis lock is off, and of `mods` only shift has an
  // effect.
  void drag(juce::Point<int> from, int dx, int dy, int mods = 0) {
    view->startDragging(from.x, from.y, 0, 0, (mods & kShift) != 0, false);
    view->dragSelection(from.x + dx, from.y + dy, dx, dy, false);
    view->endMovingSelection();
  }

  ReportListener l;
  EditorContainer ec{&l};
  FakeTrack track;
  View *view = nullptr;
};

using Single = EditFixture<BpfEditor>;
using Multi = EditFixture<MultibpfEditor>;

// Point i lies at i * step, so evenPoints(8) gives times 0, 100, ... 700, all with the same value.
FakeTrack evenPoints(int n, double step = 100.0, double value = 0.5) {
  std::vector<std::pair<double, double>> p;
  for (int i = 0; i < n; ++i) p.emplace_back(double(i) * step, value);
  return FakeTrack::of(p);
}

// The atom's type matters as much as its number: host messages carry indexes and columns as ints
// and times and values as floats, and an atom of the wrong type makes the view skip the entry.
EditorAtom I(int v) { return EditorAtom::fromInt(v); }
EditorAtom F(double v) { return EditorAtom::fromFloat(v); }

// The press alone settles the selection and which gesture begins. Dropping a point with shift
// begins neither, so a following drag cannot move the points that remain selected.
TEST(BpfEditorEditing, PressTable) {
  struct Case {
    const char *what;
    juce::Array<int> before;
    int point;  // -1: empty space
    bool shift;
    std::vector<int> after;
    bool moving, selecting;
  } cases[] = {
      {"a point alone", {3}, 1, false, {1}, true, false},
      {"one of the selected keeps all", {1, 3}, 1, false, {1, 3}, true, false},
      {"shift on a selected one drops it", {1, 3}, 1, true, {3}, false, false},
      {"shift on another adds it", {1, 3}, 2, true, {1, 2, 3}, true, false},
      {"empty space empties", {1}, -1, false, {}, false, true},
      {"shift on empty space keeps", {1}, -1, true, {1}, false, true},
  };
  // Each case gets a fresh fixture, since a press leaves the selection and the gesture state
  // changed.
  for (const auto &c : cases) {
    Single f(evenPoints(5));
    f.view->setSelection(c.before, false);
    // Pixel (50, 180) is empty space because the nearest points, at 0 and 100 ms, are 50 pixels
    // away on either side.
    const auto p = c.point >= 0 ? f.at(c.point) : juce::Point<int>(50, 180);
    f.view->startDragging(p.x, p.y, 0, 0, c.shift, false);
    EXPECT_EQ(f.selection(), c.after) << c.what;
    EXPECT_EQ(f.view->isMovingSelection(), c.moving) << c.what;
    EXPECT_EQ(f.view->isSelecting(), c.selecting) << c.what;
    // Both ends are called whichever gesture the press began, so this also covers ending one that
    // was never started.
    f.view->endMovingSelection();
    f.view->endSelecting();
    EXPECT_TRUE(f.l.reports.empty()) << c.what << ": a press without a move writes nothing";
    EXPECT_EQ(f.track.unlockedReads, 0) << c.what;
  }
}

TEST(BpfEditorEditing, RubberBandsEitherWayAndWithShift) {
  Single f(evenPoints(8));
  const auto a = f.at(2), b = f.at(4);
  // Drawn from bottom right to top left.
  f.view->startDragging(b.x + 10, b.y + 10, 0, 0, false, false);
  // The width and height may be negative, and the view turns them into a proper rectangle. With
  // points at x 200 and 400, the band starts at 410 with width -220 and must come out as x 190,
  // width 220.
  f.view->setSelectionRect(b.x + 10, b.y + 10, a.x - b.x - 20, a.y - b.y - 20);
  EXPECT_EQ(f.view->selectionRect, juce::Rectangle<int>(a.x - 10, a.y - 10, b.x - a.x + 20, b.y - a.y + 20));
  f.view->endSelecting();
  EXPECT_EQ(f.selection(), (std::vector<int>{2, 3, 4}));
  f.view->setSelection({3, 7}, false);
  f.view->startDragging(a.x - 10, a.y - 10, 0, 0, true, false);
  f.view->setSelectionRect(a.x - 10, a.y - 10, b.x - a.x + 20, b.y - a.y + 20);
  f.view->endSelecting();
  // A band with shift adds to what was selected when it began: {3, 7} joined with {2, 3, 4}. Point
  // 3 stays selected, unlike a shift press on a selected point, which drops it.
  EXPECT_EQ(f.selection(), (std::vector<int>{2, 3, 4, 7}));
  // With true as the second argument the indexes mark the ends of a range, so {1, 3} also takes in
  // 2. With false they are taken one by one.
  f.view->setSelection({1, 3}, true);
  EXPECT_EQ(f.selection(), (std::vector<int>{1, 2, 3}));
  // Index 9 is past the eight points and is dropped, and the repeated 2 counts once.
  f.view->setSelection({9, 2, 9, 2}, false);
  EXPECT_EQ(f.selection(), (std::vector<int>{2}));
}

// A dragged point may reach its neighbour's time but not pass it. Point 1 at 200 ms has 100 pixels
// of room on each side, so an offset of 500 is cut to the distance to the point at 300 ms, leaving
// two points at the same time. Offsets count from the press, so each call replaces the previous
// one.
TEST(BpfEditorEditing, DragsStopAtTheNeighboursAndTheEdges) {
  Single f(FakeTrack::of({{100, 0}, {200, 0.5}, {300, 1}}));
  const auto p = f.at(1);
  f.view->startDragging(p.x, p.y, 0, 0, false, false);
  f.view->dragSelection(0, 0, 500, 0, false);
  EXPECT_EQ(f.view->dragDeltaX, f.view->editorGetX(300.0) - p.x);
  f.view->dragSelection(0, 0, -500, 0, false);
  EXPECT_EQ(f.view->dragDeltaX, f.view->editorGetX(100.0) - p.x);
  f.view->dragSelection(0, 0, 0, -500, false);
  EXPECT_EQ(f.view->dragDeltaY, -p.y) << "the top row";
  f.view->dragSelection(0, 0, 0, 500, false);
  EXPECT_EQ(f.view->dragDeltaY, 200 - p.y) << "the view's height";
  // Only the last offset is written at release. It has no vertical part, so the value is still 0.5
  // in the report despite the vertical drags before it.
  f.view->dragSelection(0, 0, 500, 0, false);
  f.view->endMovingSelection();
  EXPECT_EQ(f.track.times, (std::vector<double>{100, 300, 300}));
  EXPECT_EQ(f.l.reports, (std::vector<std::string>{"set 1 300 0.5"}));
  EXPECT_EQ(f.l.reportsUnderLock, 0);
  EXPECT_EQ(f.track.unbracketedWrites, 0);

  // The axis lock keeps the vertical offset on a tie.
  Single g(FakeTrack::of({{100, 0}, {200, 0.5}, {300, 1}}));
  const auto q = g.at(1);
  // The last argument turns the axis lock on. The first move picks the axis, here vertical for the
  // tie of 10 and 10, and the later move of 30 by 5 cannot switch it even though it is mostly
  // horizontal.
  g.view->startDragging(q.x, q.y, 0, 0, false, true);
  g.view->dragSelection(0, 0, 10, 10, false);
  EXPECT_EQ(g.view->dragDeltaX, 0);
  EXPECT_EQ(g.view->dragDeltaY, 10);
  g.view->dragSelection(0, 0, 30, 5, false);
  EXPECT_EQ(g.view->dragDeltaX, 0) << "the axis stays for the whole drag";
}

// While a point is dragged the readout shows the time and value the release stores: the time
// moved by the drag's worth of milliseconds (not the time of the pixel it is drawn at), the value
// of its pixel moved; in both views, at several scales.
TEST(BpfEditorEditing, TheDragReadoutShowsWhatTheReleaseStores) {
  // At 995 pixels for 1000 ms a pixel is worth about 1.005 ms. The point at 200.25 ms is drawn at
  // pixel 199; three pixels left is about 3.015 ms, so the release stores about 197.235. Reading
  // the time back from pixel 196 would give about 196.98 instead.
  struct Case {
    const char *what;
    int width;
    double time;
    int dx, dy;
  } cases[] = {
      {"995 pixels for 1000 ms, one pixel right", 995, 200.0, 1, 0},
      {"995 pixels for 1000 ms, three left and up", 995, 200.25, -3, -4},
      {"400 pixels for 1000 ms, two right", 400, 333.3, 2, 0},
      {"a whole millisecond a pixel, down only", 1000, 200.5, 0, 6},
  };
  for (const Case &c : cases) {
    for (bool multi : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (multi ? ", multibpf" : ", bpf"));
      std::string shown, stored;
      // A generic lambda, because Single and Multi are unrelated types that share only their
      // member names. Each fixture is built in its own branch below.
      auto run = [&](auto &f) {
        const auto p = f.at(1);
        f.view->startDragging(p.x, p.y, 0, 0, false, false);
        f.view->dragSelection(p.x + c.dx, p.y + c.dy, c.dx, c.dy, false);
        // The painting has to happen while the drag is still open: the readout under test is the
        // one drawn during the gesture, and it is compared with the data after the release.
        paintedImage(*f.view);
        shown = f.view->lastReadout.toStdString();
        f.view->endMovingSelection();
        // The stored numbers go through the same formatter as the readout, so the comparison is at
        // the precision the user sees.
        stored = BpfConfigText::readout(f.track.times[1], double(f.track.value(1, 0))).toStdString();
      };
      if (multi) {
        // The values are listed frame by frame, two columns each, so frame 1 holds 0.3 and 0.4.
        // Column 0 of that frame thus matches the single view's point.
        Multi f(FakeTrack::multi(2, {100.0, c.time, 900.0}, {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f}), c.width,
                200);
        run(f);
      } else {
        Single f(FakeTrack::of({{100.0, 0.1}, {c.time, 0.3}, {900.0, 0.5}}), c.width, 200);
        run(f);
      }
      EXPECT_EQ(shown, stored);
    }
  }
}

TEST(BpfEditorEditing, AMoveAlongOneAxisKeepsTheOtherBitForBit) {
  // A time that falls between pixels: if a vertical move sent it through a pixel and back, the
  // digits would change and the exact comparison below would fail.
  const double time = 123.456789012345;
  Single f(FakeTrack::of({{time, 0.25}, {900, 0.5}}));
  f.view->setSelection({0}, false);
  EXPECT_TRUE(f.key(juce::KeyPress::upKey, kCommand));
  EXPECT_EQ(f.track.times[0], time);
  EXPECT_NE(f.track.value(0, 0), 0.25f);
  const float value = f.track.value(0, 0);
  EXPECT_TRUE(f.key(juce::KeyPress::rightKey, kCommand | kShift));
  EXPECT_EQ(f.track.value(0, 0), value);
  EXPECT_DOUBLE_EQ(f.track.times[0], time + 5.0) << "five pixels of one ms, not snapped to a pixel";
  // A vertical drag as well.
  const double kept = f.track.times[0];
  // Dragging goes through the pixel offsets rather than the key step, so the untouched time is
  // checked on that path too.
  f.drag(f.at(0), 0, 7);
  EXPECT_EQ(f.track.times[0], kept);
}

// Moving 100, 110 and 120 by 50 takes each point past the old places of the others. Writing from
// the last point down (170, 160, 150) keeps the times in order after every single write, whereas
// writing 150 first would put it behind 110. Moving back needs the opposite order. Only the
// unselected point at 500 limits the block.
TEST(BpfEditorEditing, ABlockMovedPastItsGapKeepsItsSpacing) {
  for (bool vertical : {false, true}) {
    Single f(FakeTrack::of({{100, 0.5}, {110, 0.5}, {120, 0.5}, {500, 0.5}}), vertical ? 200 : 1000,
             vertical ? 1000 : 200, 1000.0f, vertical);
    f.view->setSelection({0, 1, 2}, false);
    const auto p = f.at(0);
    f.drag(p, vertical ? 0 : 50, vertical ? 50 : 0);
    EXPECT_EQ(f.track.times, (std::vector<double>{150, 160, 170, 500})) << vertical;
    ASSERT_EQ(f.l.reports.size(), 1u);
    EXPECT_EQ(f.l.reports[0], "set 2 170 0.5 1 160 0.5 0 150 0.5") << "the report is the data";
    // Back again: written from the first point up.
    f.l.reports.clear();
    // The press lands on point 1, which is still selected along with 0 and 2, so the whole block
    // moves.
    f.drag(f.at(1), vertical ? 0 : -40, vertical ? -40 : 0);
    EXPECT_EQ(f.track.times, (std::vector<double>{110, 120, 130, 500})) << vertical;
  }
}

// In the single view a set is an index, a time and a value; an add is pairs of time and value; a
// delete is a list of indexes. Incomplete, mistyped or out-of-range entries change nothing, and a
// leftover atom at the end is ignored. Removals are counted per run of adjacent points: 7, 5, 2
// take three calls, while 2, 3, 3, 4 take one.
TEST(BpfEditorEditing, HostMessagesTable) {
  struct Case {
    const char *what;
    int message;  // 0 set, 1 add, 2 delete
    std::vector<EditorAtom> atoms;
    std::vector<double> times;
    int removeCalls;
  } cases[] = {
      {"set a frame", 0, {I(3), F(350.5), F(0.25)}, {0, 100, 200, 350.5, 400, 500, 600, 700}, 0},
      {"an int time is skipped", 0, {I(3), I(350), F(0.25)}, {0, 100, 200, 300, 400, 500, 600, 700}, 0},
      {"an index past the track",
       0,
       {I(8), F(350.5), F(0.25), I(1)},
       {0, 100, 200, 300, 400, 500, 600, 700},
       0},
      {"a negative index", 0, {I(-1), F(5), F(0.25)}, {0, 100, 200, 300, 400, 500, 600, 700}, 0},
      {"two adds and a lone atom",
       1,
       {F(50), F(1), F(750), F(2), F(9)},
       {0, 50, 100, 200, 300, 400, 500, 600, 700, 750},
       0},
      {"an add with an int", 1, {F(50), I(1)}, {0, 100, 200, 300, 400, 500, 600, 700}, 0},
      {"delete with gaps", 2, {I(7), I(5), I(2)}, {0, 100, 300, 400, 600}, 3},
      {"delete a run with repeats", 2, {I(2), I(3), I(3), I(4)}, {0, 100, 500, 600, 700}, 1},
      {"delete skips floats, negatives and strays",
       2,
       {F(1), I(-1), I(8), I(0), EditorAtom::fromString("x")},
       {100, 200, 300, 400, 500, 600, 700},
       1},
  };
  for (auto &c : cases) {
    Single f(evenPoints(8));
    f.view->setSelection({1}, false);
    auto atoms = c.atoms;
    if (c.message == 0) f.view->setViewValues(int(atoms.size()), atoms.data());
    if (c.message == 1) f.view->addViewValues(int(atoms.size()), atoms.data());
    if (c.message == 2) f.view->deleteViewValues(int(atoms.size()), atoms.data());
    EXPECT_EQ(f.track.times, c.times) << c.what;
    EXPECT_EQ(f.track.removeCalls, c.removeCalls) << c.what;
    // Changes that come from the host are not reported back to it, so a message cannot echo.
    EXPECT_TRUE(f.l.reports.empty()) << c.what;
    EXPECT_EQ(f.track.unbracketedWrites, 0) << c.what;
  }
  Single f(evenPoints(8));
  f.view->setSelection({1, 6}, false);
  std::vector<EditorAtom> add{F(50), F(1)};
  f.view->addViewValues(2, add.data());
  // The new point at 50 ms becomes index 1 and pushes later frames up by one, so 1 and 6 turn into
  // 2 and 7.
  EXPECT_EQ(f.selection(), (std::vector<int>{2, 7})) << "the selection follows its frames";
  // The same three atoms would be a full set in the single view. The multi view takes the leading
  // 1 as the column, which leaves 50.5 and 3 without a frame index, so nothing is written.
  std::vector<EditorAtom> set{I(1), F(50.5), F(3)};
  Multi m(FakeTrack::multi(2, {0, 100}, {0, 0, 1, 1}), 1000, 200);
  m.view->setViewValues(3, set.data());
  EXPECT_EQ(m.track.value(0, 1), 0.0f) << "the column comes first: column 1, then a lone pair";
  // Two messages in one array, each made of column, frame, time and value. The first sets column 1
  // of frame 0 to 7; the second, sent from offset 4, names column 2 of a two-column track and is
  // ignored.
  std::vector<EditorAtom> multiSet{I(1), I(0), F(0), F(7), I(2), I(0), F(0), F(7)};
  m.view->setViewValues(4, multiSet.data());
  EXPECT_EQ(m.track.value(0, 1), 7.0f);
  m.view->setViewValues(4, multiSet.data() + 4);
  EXPECT_EQ(m.track.value(0, 0), 0.0f) << "no column 2";
  // Column -1 stands for every column, so the frame inserted between 0 and 100 gets 0.25 in both.
  std::vector<EditorAtom> everyColumn{I(-1), F(50.5), F(0.25)};
  m.view->addViewValues(3, everyColumn.data());
  EXPECT_EQ(m.track.times, (std::vector<double>{0, 50.5, 100}));
  EXPECT_EQ(m.track.value(1, 0), 0.25f);
  EXPECT_EQ(m.track.value(1, 1), 0.25f);
}

// Points 5 to 7 form one run and point 2 another, hence two table calls. The report lists the
// indexes from the highest down, so a receiver that deletes them in that order finds each
// remaining index still valid.
TEST(BpfEditorEditing, DeleteRemovesRunsAndReportsHighestFirst) {
  Single f(evenPoints(10));
  f.view->setSelection({2, 5, 6, 7}, false);
  EXPECT_TRUE(f.key(juce::KeyPress::deleteKey));
  EXPECT_EQ(f.track.times, (std::vector<double>{0, 100, 300, 400, 800, 900}));
  EXPECT_EQ(f.track.removeCalls, 2) << "one call per run";
  EXPECT_EQ(f.l.reports, (std::vector<std::string>{"delete 7 6 5 2"}));
  EXPECT_TRUE(f.selection().empty());
  EXPECT_TRUE(f.key(juce::KeyPress::backspaceKey));
  EXPECT_EQ(f.l.reports.size(), 1u) << "nothing selected: nothing to delete";
  EXPECT_TRUE(f.letter('x', kCommand));
  EXPECT_EQ(f.l.reports.back(), "delete") << "command-x reports even an empty deletion";
}

TEST(BpfEditorEditing, FourHundredPointsMoveAndTheirReportIsSplit) {
  // 500 points two ms apart end at 998 ms, inside the domain. They start at value 0, so any point
  // that moved up can be told by a value above 0.
  Single f(evenPoints(500, 2.0, 0.0));
  f.view->setSelection({0, 399}, true);
  EXPECT_TRUE(f.key(juce::KeyPress::upKey, kCommand));
  ASSERT_EQ(f.l.reports.size(), 2u);
  // One atom for the message word and three for each point: 340 points make 1021 atoms, and the
  // other 60 make 181. A point's three atoms are not torn apart between two messages.
  EXPECT_EQ(f.l.counts[0], 1 + 3 * 340);
  EXPECT_EQ(f.l.counts[1], 1 + 3 * 60);
  for (int c : f.l.counts) EXPECT_LE(c, ViewReport::maxMessageAtoms);
  EXPECT_EQ(f.l.reportsUnderLock, 0);
  for (int i = 0; i < 500; ++i) EXPECT_EQ(f.track.value(i, 0) > 0.0f, i < 400) << i;
}

// The listener calls back into the view while the report is being sent, so the view must have let
// go of the track by then. Depths of zero afterwards show that each lock and edit bracket was
// closed in spite of the nested call.
TEST(BpfEditorEditing, AReportAnsweredByAnEditDoesNotHang) {
  Single f(evenPoints(4));
  int answers = 0;
  f.l.answer = [&] {
    // The host answers the report with a "set" on the same track.
    if (answers++ > 0) return;
    std::vector<EditorAtom> set{I(0), F(0), F(0.75)};
    f.view->setViewValues(3, set.data());
  };
  f.view->setSelection({1}, false);
  EXPECT_TRUE(f.key(juce::KeyPress::upKey, kCommand));
  EXPECT_EQ(answers, 1);
  EXPECT_EQ(f.l.reportsUnderLock, 0);
  EXPECT_EQ(f.track.value(0, 0), 0.75f);
  EXPECT_EQ(f.track.lockDepth, 0);
  EXPECT_EQ(f.track.editDepth, 0);
}

// Without shift the selection becomes the single frame before its first or after its last; with
// shift that frame is added. At either end of the track, or with nothing selected, the selection
// is unchanged, yet the key still counts as handled.
TEST(BpfEditorEditing, KeysWalkTheSelection) {
  struct Case {
    juce::Array<int> before;
    int key, mods;
    std::vector<int> after;
  } cases[] = {
      {{0}, juce::KeyPress::leftKey, 0, {0}},
      {{2, 3}, juce::KeyPress::leftKey, 0, {1}},
      {{2, 3}, juce::KeyPress::leftKey, kShift, {1, 2, 3}},
      {{0, 3}, juce::KeyPress::leftKey, kShift, {0, 3}},
      {{4}, juce::KeyPress::rightKey, 0, {4}},
      {{1, 2}, juce::KeyPress::rightKey, 0, {3}},
      {{1, 2}, juce::KeyPress::rightKey, kShift, {1, 2, 3}},
      {{}, juce::KeyPress::rightKey, 0, {}},
      {{2}, juce::KeyPress::upKey, 0, {2}},
  };
  for (const auto &c : cases) {
    Single f(evenPoints(5));
    f.view->setSelection(c.before, false);
    EXPECT_TRUE(f.key(c.key, c.mods));
    EXPECT_EQ(f.selection(), c.after) << c.key << " " << c.mods;
  }
  Single f(evenPoints(5));
  // An unknown key is declined so that it can travel on, but a plain c is taken even without the
  // command modifier.
  EXPECT_FALSE(f.key('q'));
  EXPECT_TRUE(f.letter('c', 0));
}

// The clipboard reached through get() is shared between tests, so it is emptied on both sides of
// each one to keep text from leaking into the next.
class Clipboard : public ::testing::Test {
 protected:
  void SetUp() override {
    EditorClipboard::install(nullptr);
    EditorClipboard::get().copyTextToClipboard({});
  }
  void TearDown() override { EditorClipboard::get().copyTextToClipboard({}); }
};

// The text form is the word insertpoints followed, for each frame, by its time and one value per
// column. Copying takes only the selected frames, and pasting merges them by time.
TEST_F(Clipboard, SingleAndMultiColumnPointsRoundTrip) {
  Single from(FakeTrack::of({{0, 0.5}, {100, 7}, {250, 1}}));
  from.view->setSelection({0, 2}, false);
  EXPECT_TRUE(from.letter('c', kCommand));
  EXPECT_EQ(EditorClipboard::get().getTextFromClipboard(), "insertpoints 0 0.5 250 1");

  Single to(FakeTrack::of({{100, 3}, {300, 4}}));
  to.view->setSelection({1}, false);
  EXPECT_TRUE(to.letter('v', kCommand));
  EXPECT_EQ(to.track.times, (std::vector<double>{0, 100, 250, 300}));
  EXPECT_EQ(to.track.value(2, 0), 1.0f);
  // The pasted frames land at 0 and 2. The frame at 300, selected before as index 1, is now index
  // 3 and stays selected with them.
  EXPECT_EQ(to.selection(), (std::vector<int>{0, 2, 3})) << "the pasted points and the old one renumbered";

  // A time with no value after it still makes a point, with value 0.
  EditorClipboard::get().copyTextToClipboard("insertpoints 10");
  Single lone(FakeTrack{});
  lone.letter('v', kCommand);
  EXPECT_EQ(lone.track.times, (std::vector<double>{10}));
  EXPECT_EQ(lone.track.value(0, 0), 0.0f);

  Multi multi(FakeTrack::multi(3, {10, 20}, {0.5f, 1, 2, 3, 4, 5}));
  multi.view->setSelection({0}, false);
  EXPECT_TRUE(multi.letter('c', kCommand));
  EXPECT_EQ(EditorClipboard::get().getTextFromClipboard(), "insertpoints 10 0.5 1 2");
  Multi back(FakeTrack::multi(3, {}, {}));
  EXPECT_TRUE(back.letter('v', kCommand));
  ASSERT_EQ(back.track.size(), 1);
  EXPECT_EQ(back.track.values, (std::vector<float>{0.5f, 1, 2}));
  EXPECT_EQ(back.selection(), (std::vector<int>{0}));
  EXPECT_EQ(back.track.unbracketedWrites, 0);

  // A full track takes what fits and overwrites nothing.
  EditorClipboard::get().copyTextToClipboard("insertpoints 5 1 1 1 15 2 2 2 25 3 3 3");
  Multi full(FakeTrack::multi(3, {10}, {9, 9, 9}));
  // Room for one more frame only. The first, at 5 ms, goes in before the frame at 10 and the other
  // two are left out; the row of nines shows that the old frame was shifted whole rather than
  // written over.
  full.track.capacity = 2;
  EXPECT_TRUE(full.letter('v', kCommand));
  EXPECT_EQ(full.track.times, (std::vector<double>{5, 10}));
  EXPECT_EQ(full.track.values, (std::vector<float>{1, 1, 1, 9, 9, 9}));
  EXPECT_EQ(full.selection(), (std::vector<int>{0}));
}

// The points are sorted by time first and then grouped by the gap they fall into: 0 and 50 before
// 100, 200 and 250 before 300, 400 and 500 after it. The values 1 to 6 follow that sorted order,
// which makes a mix-up visible.
TEST_F(Clipboard, APasteGoesInAsOneRunPerGap) {
  // Unordered, between and around two points: three gaps, three table calls.
  EditorClipboard::get().copyTextToClipboard("insertpoints 500 6 0 1 250 4 50 2 200 3 400 5");
  Single f(FakeTrack::of({{100, 7}, {300, 8}}));
  f.view->setSelection({1}, false);
  EXPECT_TRUE(f.letter('v', kCommand));
  EXPECT_EQ(f.track.times, (std::vector<double>{0, 50, 100, 200, 250, 300, 400, 500}));
  EXPECT_EQ(f.track.values, (std::vector<float>{1, 2, 7, 3, 4, 8, 5, 6}));
  EXPECT_EQ(f.track.insertCalls, 3);
  // Only index 2, the old unselected point at 100, is missing. The old point at 300 was selected
  // and has moved from 1 to 5.
  EXPECT_EQ(f.selection(), (std::vector<int>{0, 1, 3, 4, 5, 6, 7}));
  EXPECT_EQ(f.track.unbracketedWrites, 0);

  // Without a run slot the table takes them one by one, with the same result.
  _zenk_guiInterfaceBpf plain = fakeBpfTable;
  // A null insert_points is a valid table, so the view has to check the slot before using it. The
  // paste then costs one call per point, six instead of three.
  plain.insert_points = nullptr;
  FakeTrack track = FakeTrack::of({{100, 7}, {300, 8}});
  ContainerFixture c(1000, 200, EditorContainer::juxtaposed);
  auto *v = new BpfEditor(&track, nullptr, &plain, &c.ec, &c.l);
  c.ec.createMultiEditor({v});
  EXPECT_TRUE(v->keyPressed(juce::KeyPress('v', EditorModifiers(kCommand).toJuce(), 'v')));
  EXPECT_EQ(track.times, f.track.times);
  EXPECT_EQ(track.values, f.track.values);
  EXPECT_EQ(track.insertCalls, 6);
}

TEST(BpfEditorEditing, AddingAPointGrabsTheInsertedIndex) {
  Single f(FakeTrack::of({{100, 0.5}, {102, 0.5}, {900, 0.5}}));
  const auto p = f.at(0);
  // Beside two points a few pixels apart: the new one is the one that moves.
  f.view->addToLocation(p.x + 1, p.y, false);
  EXPECT_EQ(f.selection(), (std::vector<int>{1}));
  EXPECT_EQ(f.view->dragPointIndex, 1);
  EXPECT_TRUE(f.view->isMovingSelection());
  ASSERT_EQ(f.l.reports.size(), 1u);
  // rfind with position 0 tests for a prefix. The value that follows depends on the pressed row
  // and is left out of the check.
  EXPECT_EQ(f.l.reports[0].rfind("add 101", 0), 0u) << f.l.reports[0];
  f.view->dragSelection(0, 0, 0, -20, false);
  f.view->endMovingSelection();
  // The insertion was reported at once and the move only at release, which makes two.
  EXPECT_EQ(f.l.reports.size(), 2u);
  EXPECT_EQ(f.track.times[1], 101.0) << "a vertical move keeps the time";

  // With extend the point joins the selection; the old indexes follow their frames.
  f.view->setSelection({2, 3}, false);
  f.l.reports.clear();
  // The track now holds four points, and the new one at 50 ms becomes index 0. The selected 2 and
  // 3 therefore become 3 and 4, and 0 joins them.
  f.view->addToLocation(f.view->editorGetX(50.0), p.y, true);
  EXPECT_EQ(f.selection(), (std::vector<int>{0, 3, 4}));
  f.view->endMovingSelection();

  // A full track: nothing selected, nothing reported.
  f.track.capacity = f.track.size();
  // The failed insertion still clears the selection, because this press does not extend it, but no
  // drag begins.
  f.l.reports.clear();
  f.view->addToLocation(500, 100, false);
  EXPECT_TRUE(f.selection().empty());
  EXPECT_TRUE(f.l.reports.empty());
  EXPECT_FALSE(f.view->isMovingSelection());

  // Past the last point the domain grows to it; at the domain start the zoom stays.
  Single g(FakeTrack::of({{100, 0.5}}), 1000, 200, 500.0f);
  g.view->addToLocation(900, 100, false);
  ASSERT_EQ(g.track.size(), 2);
  EXPECT_FLOAT_EQ(g.view->getOriginalLength(), float(g.track.times[1]));
  EXPECT_GE(g.ec.domainLength, float(g.track.times[1]));
  EXPECT_TRUE(std::isfinite(g.ec.zoom) && g.ec.zoom > 0.0f);
  Single h(FakeTrack{}, 1000, 200, 1000.0f);
  const float zoom = h.ec.zoom;
  h.view->addToLocation(0, 100, false);
  EXPECT_EQ(h.track.size(), 1);
  EXPECT_EQ(h.ec.zoom, zoom);
  EXPECT_EQ(h.view->getOriginalLength(), 1.0f) << "a last point at 0 keeps a positive extent";
}

TEST(MultibpfEditorEditing, PressesPickTheColumn) {
  // Three lanes of 100 rows; frame times 100 and 103, values 0.5 in every column.
  const auto three = [] { return FakeTrack::multi(3, {100, 103, 600}, {0, 1, 2, 0, 1, 2, 0, 1, 2}); };
  Multi f(three(), 1000, 300);
  // Row 250 lies in the third lane, rows 200 to 299, so the press makes column 2 the foremost one
  // and the report names it before the time.
  f.view->addToLocation(500, 250, false);
  EXPECT_EQ(f.view->viewForemost, 2);
  ASSERT_EQ(f.l.reports.size(), 1u);
  EXPECT_EQ(f.l.reports[0].rfind("add 2 ", 0), 0u) << f.l.reports[0];
  f.view->endMovingSelection();

  Multi g(three(), 1000, 300);
  const auto p = g.at(0, 1);
  g.view->startDragging(p.x + 1, p.y, 0, 0, false, false);
  EXPECT_EQ(g.view->viewForemost, 1);
  EXPECT_EQ(g.selection(), (std::vector<int>{0})) << "the first match wins";
  g.view->endMovingSelection();
  // A press on empty space in the middle lane picks it; its band ends at the lane's edge.
  g.view->startDragging(300, 150, 0, 0, false, false);
  EXPECT_EQ(g.view->viewForemost, 1);
  // The band would reach row 280, but the middle lane covers rows 100 to 199, so its bottom is cut
  // to 200.
  g.view->setSelectionRect(300, 150, 10, 130);
  EXPECT_EQ(g.view->selectionRect.getBottom(), 200);
  g.view->endSelecting();

  // Vertical: the left edge lies in the last lane.
  Multi v(three(), 300, 1000, 1000.0f, true);
  // Vertical lanes run from right to left, so x 0 belongs to column 2 and not to column 0.
  v.view->startDragging(0, 500, 0, 0, false, false);
  EXPECT_EQ(v.view->viewForemost, 2);
  v.view->endSelecting();

  // Superposed: the first shown column holding a match wins and becomes the foremost one.
  Multi s(FakeTrack::multi(2, {100}, {0.5f, 0.5f}), 1000, 200, 1000.0f, false, EditorContainer::juxtaposed);
  s.view->setViewLayout("superposed");
  s.view->setViewForemost(1);
  // Both columns hold 0.5 and share the whole area, so this one pixel hits both. Column 0 wins
  // although 1 was foremost, and after the display order becomes {1, 0} column 1 wins: the order
  // shown decides, not the foremost column or the number.
  const auto q = s.at(0, 0);
  s.view->startDragging(q.x, q.y, 0, 0, false, false);
  EXPECT_EQ(s.view->viewForemost, 0);
  s.view->endMovingSelection();
  s.view->setVisibleIndexes(false, {1, 0});
  s.view->startDragging(q.x, q.y, 0, 0, false, false);
  EXPECT_EQ(s.view->viewForemost, 1);
  s.view->endMovingSelection();
}

// Lane 1 covers rows 100 to 199, so an upward drag stops at row 100 instead of entering lane 0.
// The smaller offset that follows replaces the first one before the release. In the report, set is
// followed by column, frame, time and value.
TEST(MultibpfEditorEditing, MovesStayInTheLaneAndReportTheColumn) {
  Multi f(FakeTrack::multi(2, {100, 200}, {0.5f, 0.5f, 0.5f, 0.5f}), 1000, 200);
  const auto p = f.at(0, 1);
  f.view->startDragging(p.x, p.y, 0, 0, false, false);
  f.view->dragSelection(0, 0, 0, -500, false);
  EXPECT_EQ(f.view->dragDeltaY, 100 - p.y) << "the top of lane 1";
  f.view->dragSelection(0, 0, 0, -5, false);
  f.view->endMovingSelection();
  ASSERT_EQ(f.l.reports.size(), 1u);
  EXPECT_EQ(f.l.reports[0].rfind("set 1 0 100 ", 0), 0u) << f.l.reports[0];
  EXPECT_EQ(f.track.value(0, 0), 0.5f) << "column 0 keeps its value";

  // Keys: the value-axis keys without command change the column, the time-axis ones the frame.
  f.view->setSelection({}, false);
  EXPECT_TRUE(f.key(juce::KeyPress::leftKey));
  EXPECT_EQ(f.selection(), (std::vector<int>{1})) << "from nothing, back selects the last frame";
  f.view->setSelection({}, false);
  EXPECT_TRUE(f.key(juce::KeyPress::rightKey));
  EXPECT_EQ(f.selection(), (std::vector<int>{0}));
  EXPECT_TRUE(f.key(juce::KeyPress::downKey));
  EXPECT_EQ(f.view->viewForemost, 1);
  EXPECT_TRUE(f.key(juce::KeyPress::downKey));
  EXPECT_EQ(f.view->viewForemost, 1) << "no wrap";
  EXPECT_TRUE(f.key(juce::KeyPress::upKey));
  EXPECT_EQ(f.view->viewForemost, 0);
  EXPECT_EQ(f.selection(), (std::vector<int>{0})) << "the selection stays";
  f.l.reports.clear();
  // With command the same up key moves the value of the selected frame in the foremost column
  // instead of changing the column, so the report names column 0.
  EXPECT_TRUE(f.key(juce::KeyPress::upKey, kCommand | kShift));
  ASSERT_EQ(f.l.reports.size(), 1u);
  EXPECT_EQ(f.l.reports[0].rfind("set 0 0 100 ", 0), 0u) << f.l.reports[0];

  // Host deletes keep the multi view's selection on its frames.
  f.view->setSelection({1}, false);
  std::vector<EditorAtom> del{I(0)};
  f.view->deleteViewValues(1, del.data());
  EXPECT_EQ(f.selection(), (std::vector<int>{0}));
}

TEST(MultibpfEditorEditing, VerticalKeysMoveAlongTheScreenAxes) {
  // Two lanes of 100 columns each, lane 0 at the right; time runs down 1000 rows.
  Multi f(FakeTrack::multi(2, {100, 200}, {0, 0, 1, 1}), 200, 1000, 1000.0f, true);
  f.view->setViewForemost(0);
  f.view->setSelection({1}, false);
  const int x = f.at(1, 0).x;
  int steps = 0;
  while (f.at(1, 0).x != x + 100 && steps++ < 200) f.key(juce::KeyPress::rightKey, kCommand);
  const int right = f.at(1, 0).x;
  // With shift the step is five pixels, which would carry the point out of the lane if the edge
  // did not hold it.
  EXPECT_TRUE(f.key(juce::KeyPress::rightKey, kCommand | kShift));
  EXPECT_EQ(f.at(1, 0).x, right) << "the lane's right edge holds the point";
  int start = 0, size = 0;
  f.view->getBpfBounds(0, &start, &size);
  EXPECT_EQ(right, start + size);
  const double time = f.track.times[1];
  // In the vertical view the roles of the arrows swap: down is later in time, and one row of the
  // 1000 is one ms.
  EXPECT_TRUE(f.key(juce::KeyPress::downKey, kCommand));
  EXPECT_DOUBLE_EQ(f.track.times[1], time + 1.0) << "one row later";
  EXPECT_EQ(f.track.value(1, 1), 1.0f) << "a time move leaves the other column's value";
  // Because lane 0 lies at the right, the right arrow asks for a lower column number and the left
  // arrow for a higher one. There is no wrap at the end.
  EXPECT_TRUE(f.key(juce::KeyPress::rightKey));
  EXPECT_EQ(f.view->viewForemost, 0) << "right is the previous column: none before 0";
  EXPECT_TRUE(f.key(juce::KeyPress::leftKey));
  EXPECT_EQ(f.view->viewForemost, 1);
}

}  // namespace
