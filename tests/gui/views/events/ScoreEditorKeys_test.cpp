// The score view's keyboard: the key table in both orientations, the bounds of key edits, delete
// and cut, and the clipboard through the view (notes round trip; a markers copy is refused).
#include "EditorClipboard.h"
#include "EditorModifiers.h"
#include "ScoreEditor.h"
#include "scoretest.h"

namespace {

juce::KeyPress key(int code, int mods = 0, juce::juce_wchar text = 0) {
  return juce::KeyPress(code, EditorModifiers(mods).toJuce(), text);
}
juce::KeyPress letter(char c, int mods = 0) { return key(c, mods, juce::juce_wchar(c)); }
constexpr int shift = EditorModifiers::shift, alt = EditorModifiers::alt, command = EditorModifiers::command;

// Four notes 200 ms apart, one ms a pixel along the time axis in both orientations.
struct KeysFixture : ScoreFixture {
  void SetUp() override {
    ScoreFixture::SetUp();
    EditorClipboard::install(nullptr);
    EditorClipboard::get().copyTextToClipboard({});
  }
  void makeNotes(bool isVertical) {
    track.notes.clear();
    for (int i = 0; i < 4; ++i) track.put(100.0 + 200.0 * i, float(60 + 2 * i), 100);
    vertical(isVertical);
    if (!view) make(isVertical ? 400 : 1000, isVertical ? 1000 : 400);
    view->setBounds(0, 0, isVertical ? 400 : 1000, isVertical ? 1000 : 400);
    mapDomain(1000.0f);
    view->setViewBoundsDefault();
  }
};

}  // namespace

TEST_F(KeysFixture, KeyTableByOrientation) {
  using K = juce::KeyPress;
  struct Case {
    bool vertical;
    juce::KeyPress pressed;
    double onset;  // of the note selected first (index 1 before the key)
    float pitch, duration;
    std::vector<int> selected;
    std::string report;
    float offset = 0.0f;     // the container's offset: -200 scrolls the view to 200 .. 1200 ms
    float length = 1000.0f;  // the container's domain length over the 1000-pixel time axis
    float durationBefore = 100.0f;
  } cases[] = {
      {false, key(K::rightKey, command), 301, 62, 100, {1}, "set 1 301"},
      {false, key(K::rightKey, command | shift), 305, 62, 100, {1}, "set 1 305"},
      {false, key(K::leftKey, command), 299, 62, 100, {1}, "set 1 299"},
      {false, key(K::rightKey, command | alt), 300, 62, 101, {1}, "set duration 1 101"},
      {false, key(K::leftKey, command | alt | shift), 300, 62, 95, {1}, "set duration 1 95"},
      {false, key(K::rightKey, command | alt), 300, 62, 101, {1}, "set duration 1 101", -200},
      {false, key(K::leftKey, command | alt), 300, 62, 99, {1}, "set duration 1 99", -200},
      // 2505.01 ms in 1000 pixels, scrolled to 2000 ms: a pixel's worth is 2.50501 ms, whatever the
      // rounding of the note's length and of time 0 to pixels, fraction kept.
      {false,
       key(K::rightKey, command | alt),
       300,
       62,
       402.505f,
       {1},
       "set duration 1 402.505",
       -2000,
       2505.01f,
       400},
      {false,
       key(K::leftKey, command | alt),
       300,
       62,
       397.495f,
       {1},
       "set duration 1 397.495",
       -2000,
       2505.01f,
       400},
      {false, key(K::upKey, command), 300, 63, 100, {1}, "set pitch 1 63"},
      {false, key(K::upKey, command | shift), 300, 64, 100, {1}, "set pitch 1 64"},
      {false, key(K::downKey, command | alt), 300, 61, 100, {1}, "set pitch 1 61"},
      {false, key(K::rightKey), 300, 62, 100, {2}, ""},
      {false, key(K::rightKey, shift), 300, 62, 100, {1, 2}, ""},
      {false, key(K::leftKey), 300, 62, 100, {0}, ""},
      {false, key(K::upKey), 300, 62, 100, {1}, ""},
      {false, key(K::downKey), 300, 62, 100, {1}, ""},
      {true, key(K::rightKey, command), 300, 63, 100, {1}, "set pitch 1 63"},
      {true, key(K::leftKey, command | alt | shift), 300, 60, 100, {1}, "set pitch 1 60"},
      {true, key(K::upKey, command), 299, 62, 100, {1}, "set 1 299"},
      {true, key(K::downKey, command | shift), 305, 62, 100, {1}, "set 1 305"},
      {true, key(K::downKey, command | alt), 300, 62, 101, {1}, "set duration 1 101"},
      {true, key(K::upKey, command | alt), 300, 62, 99, {1}, "set duration 1 99"},
      {true, key(K::downKey, command | alt | shift), 300, 62, 105, {1}, "set duration 1 105", -200},
      {true,
       key(K::downKey, command | alt),
       300,
       62,
       402.505f,
       {1},
       "set duration 1 402.505",
       -2000,
       2505.01f,
       400},
      {true,
       key(K::upKey, command | alt),
       300,
       62,
       397.495f,
       {1},
       "set duration 1 397.495",
       -2000,
       2505.01f,
       400},
      {true, key(K::downKey), 300, 62, 100, {2}, ""},
      {true, key(K::upKey, shift), 300, 62, 100, {0, 1}, ""},
      {true, key(K::rightKey), 300, 62, 100, {1}, ""},
      {true, key(K::leftKey), 300, 62, 100, {1}, ""},
  };
  for (const Case &c : cases) {
    makeNotes(c.vertical);
    mapDomain(c.length, 1.0f, c.offset);
    track.notes[1].duration = c.durationBefore;
    select({1});
    clearReports();
    EXPECT_TRUE(view->keyPressed(c.pressed));
    const std::string what = c.pressed.getTextDescription().toStdString() + (c.vertical ? " vertical" : "") +
                             (c.offset != 0.0f ? " scrolled" : "");
    EXPECT_EQ(track.notes[1].onset, c.onset) << what;
    EXPECT_EQ(track.notes[1].pitch, c.pitch) << what;
    EXPECT_EQ(track.notes[1].duration, c.duration) << what;
    EXPECT_EQ(selection(), c.selected) << what;
    EXPECT_EQ(listener.reports.empty() ? std::string() : listener.reports[0], c.report) << what;
  }
}

TEST_F(KeysFixture, KeyEditsStayWithinTheirBounds) {
  using K = juce::KeyPress;
  makeNotes(false);
  track.notes[1].duration = 12;
  select({1, 2});
  view->keyPressed(key(K::leftKey, command | alt | shift));
  EXPECT_EQ(track.notes[1].duration, 10.0f) << "never below 10 ms";
  EXPECT_EQ(track.notes[2].duration, 95.0f);
  view->setViewBounds(0, 63);
  view->keyPressed(key(K::upKey, command | shift));
  EXPECT_EQ(track.notes[1].pitch, 63.0f) << "held to the view's upper bound";
  EXPECT_EQ(track.notes[2].pitch, 63.0f);
  view->setViewBounds(62.5f, 63);
  view->keyPressed(key(K::downKey, command | shift));
  EXPECT_EQ(track.notes[1].pitch, 62.5f) << "and to its lower bound, unrounded";
  // The last note stays the last when walked past; the first the first.
  select({3});
  view->keyPressed(key(K::rightKey));
  EXPECT_EQ(selection(), std::vector<int>{3});
  select({0, 3});
  view->keyPressed(key(K::leftKey, shift));
  EXPECT_EQ(selection(), (std::vector<int>{0, 3}));
  // With nothing selected the arrows and delete keys are taken and do nothing.
  select({});
  clearReports();
  for (int code : {K::leftKey, K::rightKey, K::upKey, K::downKey, K::deleteKey, K::backspaceKey})
    EXPECT_TRUE(view->keyPressed(key(code, command)));
  EXPECT_TRUE(listener.reports.empty());
  EXPECT_EQ(track.notes.size(), 4u);
}

TEST_F(KeysFixture, DeleteAndCut) {
  for (int i = 0; i < 10; ++i) track.put(10.0 * i, 60);
  make();
  select({7, 2});
  EXPECT_TRUE(view->keyPressed(key(juce::KeyPress::deleteKey)));
  EXPECT_EQ(track.notes.size(), 8u);
  EXPECT_EQ(track.onsets(), (std::vector<double>{0, 10, 30, 40, 50, 60, 80, 90}));
  ASSERT_EQ(listener.reports.size(), 1u);
  EXPECT_EQ(listener.reports[0], "delete 7 2");
  EXPECT_TRUE(selection().empty());
  clearReports();
  EXPECT_TRUE(view->keyPressed(letter('x', command)));
  ASSERT_EQ(listener.reports.size(), 1u) << "cut reports even an empty deletion";
  EXPECT_EQ(listener.reports[0], "delete");
  select({0, 1});
  clearReports();
  view->keyPressed(letter('x', command));
  EXPECT_EQ(EditorClipboard::get().getTextFromClipboard(), "insertpoints 0 60 100 10 60 100");
  EXPECT_EQ(listener.reports[0], "delete 1 0");
  EXPECT_EQ(track.notes.size(), 6u);
}

TEST_F(KeysFixture, ClipboardRoundTripAndRefusals) {
  track.put(0, 60, 100);
  track.put(250.25, 64.5f, 1000);
  make();
  select({0, 1});
  EXPECT_TRUE(view->keyPressed(letter('c', command)));
  EXPECT_EQ(EditorClipboard::get().getTextFromClipboard(), "insertpoints 0 60 100 250.25 64.5 1000");
  ASSERT_EQ(listener.cursors.size(), 2u);
  EXPECT_EQ(listener.cursors[0], juce::MouseCursor::WaitCursor);
  EXPECT_EQ(listener.cursors[1], juce::MouseCursor::NormalCursor);
  select({});
  EXPECT_TRUE(view->keyPressed(letter('v', command)));
  ASSERT_EQ(track.notes.size(), 4u);
  EXPECT_EQ(track.onsets(), (std::vector<double>{0, 0, 250.25, 250.25}));
  EXPECT_EQ(track.pitches(), (std::vector<float>{60, 60, 64.5f, 64.5f}));
  EXPECT_EQ(selection(), (std::vector<int>{1, 3})) << "the pasted notes are selected";
  EXPECT_TRUE(listener.reports.empty()) << "paste reports nothing";

  struct Case {
    const char *text;
    size_t added;
    bool refused;
  } cases[] = {
      {"insertpoints 100 60", 1, false},                       // a short group: duration 0
      {"insertpoints 1 2 3\n", 1, false},                      // a trailing line end is no note
      {"insertpoints 1000 -1 intro 0 0", 0, true},             // a markers copy
      {"insertpoints 10 -1  0 0 20 -1 \"b c\" 5 0", 0, true},  // markers with empty and quoted labels
      {"Insertpoints 1 2 3", 0, false},
      {"something else", 0, false},
  };
  for (const Case &c : cases) {
    const size_t before = track.notes.size();
    listener.errors.clear();
    EditorClipboard::get().copyTextToClipboard(c.text);
    view->keyPressed(letter('v', command));
    EXPECT_EQ(track.notes.size() - before, c.added) << c.text;
    EXPECT_EQ(listener.errors.size(), c.refused ? 1u : 0u) << c.text;
  }
  EXPECT_EQ(track.notes[0].onset, 0.0);
  const auto it =
      std::find_if(track.notes.begin(), track.notes.end(), [](auto &n) { return n.onset == 100.0; });
  ASSERT_NE(it, track.notes.end());
  EXPECT_EQ(it->pitch, 60.0f);
  EXPECT_EQ(it->duration, 0.0f);
}

TEST_F(KeysFixture, LettersWithoutCommandAreTakenOthersAreNot) {
  track.put(0, 60);
  make();
  select({0});
  for (char c : {'c', 'x', 'v'}) EXPECT_TRUE(view->keyPressed(letter(c))) << c;
  EXPECT_EQ(track.notes.size(), 1u);
  EXPECT_EQ(EditorClipboard::get().getTextFromClipboard(), "");
  EXPECT_FALSE(view->keyPressed(letter('a')));
  EXPECT_FALSE(view->keyPressed(key(juce::KeyPress::spaceKey)));
}

// A scattered selection leaves in runs: one table call per run of neighbouring notes, the highest
// first, and the report lists every note as before. A table without runs gets one call a note.
TEST_F(KeysFixture, DeleteTakesTheSelectionInRuns) {
  struct Case {
    std::vector<int> selected;
    std::vector<std::pair<int, int>> runs;
    const char *report;
  } cases[] = {
      {{9}, {{9, 1}}, "delete 9"},
      {{0, 2, 4}, {{4, 1}, {2, 1}, {0, 1}}, "delete 4 2 0"},
      {{0, 1, 5, 6, 7, 9}, {{9, 1}, {5, 3}, {0, 2}}, "delete 9 7 6 5 1 0"},
  };
  make();
  _zenkGuiInterfaceScore perNote = fakeScoreTable;
  perNote.remove_run = nullptr;
  for (bool runs : {true, false})
    for (const Case &c : cases) {
      track.notes.clear();
      for (int i = 0; i < 10; ++i) track.put(10.0 * i, float(50 + i));
      view->replaceObject(&track, runs ? &fakeScoreTable : &perNote);
      track.removeCalls = track.removeRunCalls = 0;
      track.removedRuns.clear();
      clearReports();
      select(c.selected);
      EXPECT_TRUE(view->keyPressed(key(juce::KeyPress::deleteKey)));
      std::vector<double> left;
      for (int i = 0; i < 10; ++i)
        if (std::find(c.selected.begin(), c.selected.end(), i) == c.selected.end()) left.push_back(10.0 * i);
      const std::string what = std::string(runs ? "runs: " : "per note: ") + c.report;
      EXPECT_EQ(track.onsets(), left) << what;
      if (runs) {
        EXPECT_EQ(track.removedRuns, c.runs) << what;
        EXPECT_EQ(track.removeCalls, 0) << what;
      } else {
        EXPECT_EQ(track.removeRunCalls, 0) << what;
        EXPECT_EQ(track.removeCalls, int(c.selected.size())) << what;
      }
      EXPECT_EQ(listener.reports, std::vector<std::string>{c.report}) << what;
      EXPECT_TRUE(selection().empty()) << what;
    }
  view->replaceObject(&track, &fakeScoreTable);
}

// A paste goes in as runs of notes that fall between the same two notes, one table call each, and
// leaves the track and the selection as one call a note does; a full track stops it.
TEST_F(KeysFixture, PasteGoesInAsRunsBetweenTheNotes) {
  EditorClipboard::get().copyTextToClipboard(
      "insertpoints 450 70 10 50 71 10 250 72 20 300 73 10 60 74 10 260 75 10 300 76 10");
  struct Result {
    std::vector<double> onsets;
    std::vector<float> pitches;
    std::vector<int> selection;
    int addCalls, addRunCalls;
  };
  make();
  const auto paste = [&](_zenkGuiInterfaceScore *table, int capacity) {
    track.notes.clear();
    for (double t : {100.0, 200.0, 300.0, 400.0}) track.put(t, 60);
    track.capacity = capacity;
    track.addCalls = track.addRunCalls = 0;
    view->replaceObject(&track, table);
    select({1, 3});
    EXPECT_TRUE(view->keyPressed(letter('v', command)));
    return Result{track.onsets(), track.pitches(), selection(), track.addCalls, track.addRunCalls};
  };
  _zenkGuiInterfaceScore perNote = fakeScoreTable;
  perNote.add_run = nullptr;
  const Result runs = paste(&fakeScoreTable, 256), single = paste(&perNote, 256);
  EXPECT_EQ(runs.onsets, (std::vector<double>{50, 60, 100, 200, 250, 260, 300, 300, 300, 400, 450}));
  EXPECT_EQ(runs.pitches, (std::vector<float>{71, 74, 60, 60, 72, 75, 60, 73, 76, 60, 70}))
      << "equal onsets go in after the track's and in the clipboard's order";
  EXPECT_EQ(runs.selection, (std::vector<int>{0, 1, 3, 4, 5, 7, 8, 9, 10}));
  EXPECT_EQ(runs.addRunCalls, 4) << "before 100, between 200 and 300, between 300 and 400, after 400";
  EXPECT_EQ(runs.addCalls, 0);
  EXPECT_EQ(single.addRunCalls, 0);
  EXPECT_EQ(single.addCalls, 7);
  EXPECT_EQ(single.onsets, runs.onsets);
  EXPECT_EQ(single.pitches, runs.pitches);
  EXPECT_EQ(single.selection, runs.selection);
  EXPECT_FLOAT_EQ(track.notes[4].duration, 20.0f);

  // Room for three: the first run whole, one of the second, then nothing more.
  const Result full = paste(&fakeScoreTable, 7);
  EXPECT_EQ(full.onsets, (std::vector<double>{50, 60, 100, 200, 250, 300, 400}));
  EXPECT_EQ(full.selection, (std::vector<int>{0, 1, 3, 4, 6}));
  EXPECT_EQ(full.addRunCalls, 2);
  view->replaceObject(&track, &fakeScoreTable);
}

// "One pixel longer" and "one pixel shorter" over a sweep of zooms, from a hundredth of a
// millisecond a pixel to a hundred, scrolled or not, in both orientations: the duration changes by
// the pixels' worth of time, fraction kept (never by nothing, never by a whole millisecond
// instead), and never below 10 ms.
TEST_F(KeysFixture, DurationKeysChangeByThePixelsWorthAtEveryZoom) {
  using K = juce::KeyPress;
  int wrong = 0;
  for (bool isVertical : {false, true})
    for (double msPerPixel : {0.01, 0.1, 0.37, 0.5, 1.0, 2.505, 7.3, 100.0})
      for (float offset : {0.0f, -250.0f})
        for (int mods : {0, shift})
          for (bool longer : {true, false}) {
            makeNotes(isVertical);
            mapDomain(float(1000.0 * msPerPixel), 1.0f, offset);
            track.notes[1].duration = 1234.5f;
            select({1});
            const int code =
                isVertical ? (longer ? K::downKey : K::upKey) : (longer ? K::rightKey : K::leftKey);
            view->keyPressed(key(code, command | alt | mods));
            const double worth = double(container.domainLength) / 1000.0 * (mods ? 5 : 1);
            const double want = std::max(10.0, 1234.5 + (longer ? worth : -worth));
            if (std::abs(double(track.notes[1].duration) - want) > 2e-4 && ++wrong <= 8)
              ADD_FAILURE() << msPerPixel << " ms a pixel" << (isVertical ? ", vertical" : "")
                            << (offset != 0.0f ? ", scrolled" : "") << (mods ? ", shift" : "") << ": "
                            << (longer ? "longer" : "shorter") << " gives " << track.notes[1].duration
                            << ", not " << want;
          }
  EXPECT_EQ(wrong, 0);
}
