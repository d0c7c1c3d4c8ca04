// The markers view's keyboard: key tables per orientation, delete and cut, the clipboard through
// the view, and the in-place field for labels and cues (its messages pumped as JUCE posts them).
#include "EditorClipboard.h"
#include "EditorModifiers.h"
#include "EditorTextField.h"
#include "MarkersEditor.h"
#include "markerstest.h"
#include "text/textfieldtest.h"

namespace {

// The modifier bits are converted by EditorModifiers, so cases can combine them as in command |
// shift. The text stays 0 for keys that type nothing, such as arrows and return.
juce::KeyPress key(int code, int mods = 0, juce::juce_wchar text = 0) {
  return juce::KeyPress(code, EditorModifiers(mods).toJuce(), text);
}
juce::KeyPress letter(char c, int mods = 0) { return key(c, mods, juce::juce_wchar(c)); }
constexpr int shift = EditorModifiers::shift, alt = EditorModifiers::alt, command = EditorModifiers::command;

// Markers 0 to 3 lie at 100, 200, 300 and 400 with the label m, and the tests count on these
// indexes. SetUp fills the track before make() builds the view; a test that needs other markers
// replaces them in the track itself.
struct KeysFixture : MarkersFixture {
  void SetUp() override {
    MarkersFixture::SetUp();
    for (double t : {100.0, 200.0, 300.0, 400.0}) track.put(t, "m");
    make();
    EditorClipboard::install(nullptr);
    // The clipboard is reached through a static call, not held by the fixture; emptying it keeps
    // one test's text out of the next test's paste.
    EditorClipboard::get().copyTextToClipboard({});
  }
  void TearDown() override {
    // These counters must still be zero when a test ends, so a violation counted by the fakes
    // fails the test it happened in, without a check of its own there.
    EXPECT_EQ(listener.reportsUnderLock, 0);
    EXPECT_EQ(track.badWrites, 0);
    EXPECT_EQ(track.badReads, 0);
  }
  // Types characters into the open field through the view, then runs the field's messages.
  void type(const juce::String &text) {
    // The host runs its queue after every key, so each key's messages arrive before the next.
    for (auto c : text) {
      view->keyPressed(key(int(c), 0, c));
      pumpMessages();
    }
  }
  void press(int code) {
    view->keyPressed(key(code));
    pumpMessages();
  }
};

}  // namespace

TEST_F(KeysFixture, ArrowsWalkTheSelectionAlongTheDomainAxis) {
  using K = juce::KeyPress;
  // Rows set their own selection and don't build on one another. From {1, 2} a plain right arrow
  // gives {3}, one past the highest selected marker, while shift adds the neighbour. At 0 and 3
  // the walk stops without wrapping.
  struct Case {
    bool vertical;
    std::vector<int> before;
    juce::KeyPress pressed;
    std::vector<int> after;
  } cases[] = {
      {false, {1}, key(K::rightKey), {2}},
      {false, {1}, key(K::leftKey), {0}},
      {false, {1}, key(K::upKey), {1}},
      {false, {1}, key(K::downKey), {1}},
      {false, {1}, key(K::rightKey, shift), {1, 2}},
      {false, {1}, key(K::leftKey, shift), {0, 1}},
      {false, {1, 2}, key(K::rightKey), {3}},
      {false, {3}, key(K::rightKey), {3}},
      {false, {3}, key(K::rightKey, shift), {3}},
      {false, {0}, key(K::leftKey), {0}},
      {false, {0}, key(K::leftKey, shift), {0}},
      {true, {1}, key(K::downKey), {2}},
      {true, {1}, key(K::upKey), {0}},
      {true, {1}, key(K::rightKey), {1}},
      {true, {1}, key(K::leftKey), {1}},
      {true, {1}, key(K::downKey, shift), {1, 2}},
  };
  for (const Case &c : cases) {
    container.orientation = c.vertical ? EditorContainer::vertical : EditorContainer::horizontal;
    view->setSelection(juce::Array<int>(c.before.data(), int(c.before.size())), false);
    EXPECT_TRUE(view->keyPressed(c.pressed));
    EXPECT_EQ(selection(), c.after) << c.pressed.getTextDescription() << (c.vertical ? " vertical" : "");
  }
  EXPECT_TRUE(listener.reports.empty()) << "walking the selection reports nothing";
}

TEST_F(KeysFixture, CommandArrowsMoveAndAltArrowsChangeDurations) {
  using K = juce::KeyPress;
  // The rows run in sequence on one marker: 200 becomes 201, then 206 with the shift step of 5,
  // then 205. The duration goes 0, 1, 6, 1 and then 0, since 1 - 5 is held at zero. Reordering the
  // rows changes the expected texts.
  struct Case {
    juce::KeyPress pressed;
    const char *report;
  } cases[] = {
      {key(K::rightKey, command), "set 1 201"},
      {key(K::rightKey, command | shift), "set 1 206"},
      {key(K::leftKey, command), "set 1 205"},
      {key(K::rightKey, command | alt), "set duration 1 1"},
      {key(K::rightKey, command | alt | shift), "set duration 1 6"},
      {key(K::leftKey, command | alt | shift), "set duration 1 1"},
      {key(K::leftKey, command | alt | shift), "set duration 1 0"},
  };
  view->setSelection({1}, false);
  for (const Case &c : cases) {
    EXPECT_TRUE(view->keyPressed(c.pressed));
    ASSERT_FALSE(listener.reports.empty());
    EXPECT_EQ(listener.reports.back(), c.report) << c.pressed.getTextDescription();
  }
  // Up and down are the vertical orientation's.
  const size_t before = listener.reports.size();
  EXPECT_TRUE(view->keyPressed(key(K::upKey, command)));
  EXPECT_EQ(listener.reports.size(), before);
}

TEST_F(KeysFixture, DeleteCutAndTheLetterKeys) {
  // Indexes 1 and 3 are the markers at 200 and 400. The report names the higher index first, an
  // order in which removing 3 leaves index 1 valid.
  view->setSelection({1, 3}, false);
  EXPECT_TRUE(view->keyPressed(key(juce::KeyPress::deleteKey)));
  EXPECT_EQ(track.times(), (std::vector<double>{100, 300}));
  EXPECT_EQ(listener.reports.back(), "delete 3 1");
  EXPECT_TRUE(selection().empty());

  clearReports();
  EXPECT_TRUE(view->keyPressed(key(juce::KeyPress::backspaceKey)));
  EXPECT_TRUE(listener.reports.empty()) << "delete with nothing selected reports nothing";
  EXPECT_TRUE(view->keyPressed(letter('x', command)));
  EXPECT_EQ(listener.reports, std::vector<std::string>{"delete"}) << "cut with nothing selected";

  // Without command these three letters are consumed but change nothing, so the two markers
  // remain. For q and F1 the view returns false, which in JUCE passes the key on.
  for (char c : {'c', 'x', 'v'}) EXPECT_TRUE(view->keyPressed(letter(c)));
  EXPECT_EQ(track.markers.size(), 2u);
  EXPECT_FALSE(view->keyPressed(letter('q')));
  EXPECT_FALSE(view->keyPressed(key(juce::KeyPress::F1Key)));
}

TEST_F(KeysFixture, CopyAndPasteThroughTheClipboard) {
  track.markers.clear();
  track.put(1000.0, "intro");
  // The arguments are time, label, cue, duration and offset, while the clipboard text has time,
  // cue, label, duration and offset: this marker is copied as 2500 3 verse 400 -20.
  track.put(2500.0, "verse", 3.0f, 400.0f, -20.0f);
  track.put(3000.0, "", 0.1f, 0.0f, 0.0f);
  view->setSelection({0, 1}, false);
  EXPECT_TRUE(view->keyPressed(letter('c', command)));
  EXPECT_EQ(EditorClipboard::get().getTextFromClipboard(),
            "insertpoints 1000 -1 intro 0 0 2500 3 verse 400 -20");
  EXPECT_EQ(listener.cursors.size(), 2u) << "the wait cursor, then the normal one";

  view->setSelection({2}, false);
  EXPECT_TRUE(view->keyPressed(letter('c', command)));
  // The empty label leaves two blanks in a row. The cue 0.1f is written with nine significant
  // digits, enough for a float to read back as the same value.
  EXPECT_EQ(EditorClipboard::get().getTextFromClipboard(), "insertpoints 3000 0.100000001  0 0");

  // The quotes keep a label with a blank in one field, so the ten fields read as two markers, one
  // before 1000 and one between 1000 and 2500.
  EditorClipboard::get().copyTextToClipboard("insertpoints 500 1 \"the bridge\" 10 0 1500 2 x 0 0");
  EXPECT_TRUE(view->keyPressed(letter('v', command)));
  EXPECT_EQ(track.times(), (std::vector<double>{500, 1000, 1500, 2500, 3000}));
  EXPECT_EQ(track.markers[0].label, "the bridge");
  EXPECT_FLOAT_EQ(track.markers[0].values[1], 10.0f);
  // The marker at 3000 was index 2 and is now 4, because 500 and 1500 went in before it at 0 and
  // 2.
  EXPECT_EQ(selection(), (std::vector<int>{0, 2, 4}))
      << "the selected marker is kept and the pasted ones added";
  EXPECT_TRUE(listener.reports.empty()) << "pasting reports nothing";

  EditorClipboard::get().copyTextToClipboard("something else 1 2 3");
  EXPECT_TRUE(view->keyPressed(letter('v', command)));
  EXPECT_EQ(track.markers.size(), 5u);

  // A full track takes what fits and selects only what it took.
  track.capacity = 6;
  // With five markers present and room for six, the marker at 10 goes in and the one at 20 does
  // not. The selection is emptied first, so {0} afterwards comes from the paste.
  view->setSelection({}, false);
  EditorClipboard::get().copyTextToClipboard("insertpoints 10 -1 a 0 0 20 -1 b 0 0");
  view->keyPressed(letter('v', command));
  EXPECT_EQ(track.markers.size(), 6u);
  EXPECT_EQ(selection(), std::vector<int>{0});
}

TEST_F(KeysFixture, ANotesCopyFromAScoreIsRefused) {
  listener.errors.clear();
  // Five notes make fifteen numbers: read in fives they would make three markers.
  EditorClipboard::get().copyTextToClipboard("insertpoints 0 60 100 10 62 100 20 64 100 30 65 100 40 67 100");
  EXPECT_TRUE(view->keyPressed(letter('v', command)));
  EXPECT_EQ(track.markers.size(), 4u);
  ASSERT_EQ(listener.errors.size(), 1u);
  EXPECT_NE(listener.errors[0].find("notes"), std::string::npos) << listener.errors[0];
}

TEST_F(KeysFixture, TheFieldOpensCommitsOnReturnAndStaysPinnedToItsMarker) {
  view->setSelection({1}, false);
  EXPECT_TRUE(view->keyPressed(key(juce::KeyPress::spaceKey)));
  ASSERT_TRUE(view->cellEditing);
  EXPECT_EQ(view->editedColumn, MarkersEditor::labelColumnEdited);
  EXPECT_TRUE(view->textField->isVisible());
  EXPECT_EQ(view->textField->getText(), "m");
  const int fontH = int(view->markersFont.getHeight());
  EXPECT_EQ(view->textField->getX(), 202);
  EXPECT_EQ(view->textField->getY(), fontH) << "one line down: the track has a cue column";
  EXPECT_EQ(view->textField->getHeight(), fontH + 4);

  // The typed text replaces the m the field opened with: the label ends as intro, not mintro.
  type("intro");
  EXPECT_TRUE(view->textChanged);
  press(juce::KeyPress::escapeKey);
  EXPECT_TRUE(view->cellEditing) << "escape keeps the field open";
  view->setSelection({3}, false);  // the field stays on the marker it opened on
  press(juce::KeyPress::returnKey);
  EXPECT_FALSE(view->cellEditing);
  EXPECT_FALSE(view->textField->isVisible());
  EXPECT_EQ(view->editedColumn, MarkersEditor::noColumnEdited);
  EXPECT_EQ(track.markers[1].label, "intro");
  EXPECT_EQ(track.markers[3].label, "m");
  EXPECT_EQ(listener.reports, std::vector<std::string>{"set label 1 intro"});
  ASSERT_FALSE(listener.actions.empty());
  EXPECT_EQ(listener.actions.back(), "refresh");
}

TEST_F(KeysFixture, SpaceSwitchesBetweenLabelAndCue) {
  view->setSelection({2}, false);
  view->keyPressed(key(juce::KeyPress::spaceKey));
  type("a b");  // the blank switches to the cue field instead of being typed
  EXPECT_EQ(track.markers[2].label, "a") << "the typed label was committed by the switch";
  EXPECT_EQ(view->editedColumn, MarkersEditor::cueColumnEdited);
  EXPECT_EQ(view->textField->getY(), 0);
  EXPECT_EQ(view->textField->getText(), "b") << "the cue's text was replaced by what followed";
  // The b in the cue field is no number and is committed as 0, hence the report set cue 2 0 below.
  press(juce::KeyPress::spaceKey);
  EXPECT_EQ(view->editedColumn, MarkersEditor::labelColumnEdited);
  EXPECT_EQ(listener.reports, (std::vector<std::string>{"set label 2 a", "set cue 2 0"}));
  press(juce::KeyPress::returnKey);
  EXPECT_EQ(listener.reports.size(), 2u) << "closing an unchanged field commits nothing";

  // The first space opens the label field and the second moves on to the cue, so 7.5 is typed as
  // the cue, which is values[0] of the marker.
  view->keyPressed(key(juce::KeyPress::spaceKey));
  view->keyPressed(key(juce::KeyPress::spaceKey));
  type("7.5");
  press(juce::KeyPress::returnKey);
  EXPECT_EQ(listener.reports.back(), "set cue 2 7.5");
  EXPECT_FLOAT_EQ(track.markers[2].values[0], 7.5f);
}

TEST_F(KeysFixture, ThePressAndThePointerLeavingCloseTheField) {
  view->setSelection({0}, false);
  view->keyPressed(key(juce::KeyPress::spaceKey));
  type("x");
  // The press at 700 is beyond the last marker at 400, so it hits none of them; it closes the
  // field, and the typed x is committed rather than dropped.
  view->startDragging(700, 50, 0, 0, false, false);
  EXPECT_FALSE(view->cellEditing);
  EXPECT_EQ(track.markers[0].label, "x");
  view->endSelecting();

  view->setSelection({0}, false);
  view->keyPressed(key(juce::KeyPress::spaceKey));
  view->mouseExitFromEditor(500, 50, false);  // still inside the view
  EXPECT_TRUE(view->cellEditing);
  view->mouseExitFromEditor(1500, 50, false);
  EXPECT_FALSE(view->cellEditing);
}

TEST_F(KeysFixture, SpaceNeedsASelectionAndALabelOrCueColumn) {
  EXPECT_TRUE(view->keyPressed(key(juce::KeyPress::spaceKey)));
  EXPECT_FALSE(view->cellEditing);
  // The -1 indexes matter: with an empty index list the name - binds column 0, as the paramcols
  // cases in MarkersEditor_test.cpp show, and there would be a column to edit.
  view->setParameterColumnNames({"-", "-"}, {-1, -1});
  view->setSelection({0}, false);
  EXPECT_TRUE(view->keyPressed(key(juce::KeyPress::spaceKey)));
  EXPECT_FALSE(view->cellEditing);
}

TEST_F(KeysFixture, InTheVerticalOrientationTheFieldLiesOnTheMarkersRow) {
  container.orientation = EditorContainer::vertical;
  view->setBounds(0, 0, 100, 1000);
  view->setSelection({1}, false);
  view->keyPressed(key(juce::KeyPress::spaceKey));
  ASSERT_TRUE(view->cellEditing);
  EXPECT_EQ(view->textField->getY(), 202);
  EXPECT_LE(view->textField->getRight(), 100) << "inside the view, by the texts at its right edge";
  press(juce::KeyPress::returnKey);
  EXPECT_FALSE(view->cellEditing);
}

// A scattered selection leaves in runs: one table call per run of neighbouring markers, the highest
// first, and the report lists every marker as before. A table without runs gets one call a marker.
TEST_F(KeysFixture, DeleteTakesTheSelectionInRuns) {
  // A run is a first index and a count: selected 9, 10 and 11 give {9, 3}. Runs go from the
  // highest down, since removing {1, 3} first would shift marker 7 to index 4.
  struct Case {
    std::vector<int> selected;
    std::vector<std::pair<int, int>> runs;
    const char *report;
  } cases[] = {
      {{0}, {{0, 1}}, "delete 0"},
      {{11, 5}, {{11, 1}, {5, 1}}, "delete 11 5"},
      {{1, 2, 3, 7, 9, 10, 11}, {{9, 3}, {7, 1}, {1, 3}}, "delete 11 10 9 7 3 2 1"},
      {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, {{0, 12}}, "delete 11 10 9 8 7 6 5 4 3 2 1 0"},
  };
  // A copy of the fake table without remove_run makes the view fall back to one remove call a
  // marker; the shared table stays as it is for the other pass.
  _zenkGuiInterfaceMarkers perMarker = fakeMarkersTable;
  perMarker.remove_run = nullptr;
  for (bool runs : {true, false})
    for (const Case &c : cases) {
      track.markers.clear();
      for (int i = 0; i < 12; ++i) track.put(100.0 * i, "m");
      view->replaceObject(&track, runs ? &fakeMarkersTable : &perMarker);
      track.removeCalls = track.removeRunCalls = 0;
      track.removedRuns.clear();
      clearReports();
      view->setSelection(juce::Array<int>(c.selected.data(), int(c.selected.size())), false);
      EXPECT_TRUE(view->keyPressed(key(juce::KeyPress::deleteKey)));
      std::vector<double> left;
      for (int i = 0; i < 12; ++i)
        if (std::find(c.selected.begin(), c.selected.end(), i) == c.selected.end()) left.push_back(100.0 * i);
      const std::string what = std::string(runs ? "runs: " : "per marker: ") + c.report;
      EXPECT_EQ(track.times(), left) << what;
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
  // perMarker is a local and ends with this test, while the view lives on in the fixture, so the
  // view gets the shared table back.
  view->replaceObject(&track, &fakeMarkersTable);
}

// A paste goes in as runs of markers that fall between the same two markers, one table call each,
// and leaves the track and the selection as one call a marker does; a full track stops it.
TEST_F(KeysFixture, PasteGoesInAsRunsBetweenTheMarkers) {
  // The seven markers are out of time order, and the runs come from their sorted places: 50 and
  // 60, then 250 and 260, then the two at 300, then 450.
  EditorClipboard::get().copyTextToClipboard(
      "insertpoints 450 -1 e 0 0 50 -1 a 0 0 250 1 c 5 0 300 -1 d1 0 0 60 -1 b 0 0 260 -1 c2 0 0 "
      "300 -1 d2 0 0");
  struct Result {
    std::vector<double> times;
    std::vector<std::string> labels;
    std::vector<int> selection;
    int addCalls, addRunCalls;
  };
  const auto paste = [&](_zenkGuiInterfaceMarkers *table, int capacity) {
    track.markers.clear();
    for (double t : {100.0, 200.0, 300.0, 400.0}) track.put(t, "m");
    track.capacity = capacity;
    track.addCalls = track.addRunCalls = 0;
    view->replaceObject(&track, table);
    view->setSelection({1, 3}, false);
    EXPECT_TRUE(view->keyPressed(letter('v', command)));
    Result r{track.times(), {}, selection(), track.addCalls, track.addRunCalls};
    for (const auto &m : track.markers) r.labels.push_back(m.label);
    return r;
  };
  _zenkGuiInterfaceMarkers perMarker = fakeMarkersTable;
  perMarker.add_run = nullptr;
  // The two pastes run in the order written, so the track holds the per-marker result when its
  // values are read below: index 4 is the marker at 250, with cue 1 and duration 5.
  const Result runs = paste(&fakeMarkersTable, 256), single = paste(&perMarker, 256);
  EXPECT_EQ(runs.times, (std::vector<double>{50, 60, 100, 200, 250, 260, 300, 300, 300, 400, 450}));
  EXPECT_EQ(runs.labels, (std::vector<std::string>{"a", "b", "m", "m", "c", "c2", "m", "d1", "d2", "m", "e"}))
      << "equal times go in after the track's and in the clipboard's order";
  // The selected 200 and 400 moved from 1 and 3 to 3 and 9. The other seven indexes are the pasted
  // markers; the track's own 300, at index 6, stays unselected.
  EXPECT_EQ(runs.selection, (std::vector<int>{0, 1, 3, 4, 5, 7, 8, 9, 10}));
  EXPECT_EQ(runs.addRunCalls, 4) << "before 100, between 200 and 300, between 300 and 400, after 400";
  EXPECT_EQ(runs.addCalls, 0);
  EXPECT_EQ(single.addRunCalls, 0);
  EXPECT_EQ(single.addCalls, 7);
  EXPECT_EQ(single.times, runs.times);
  EXPECT_EQ(single.labels, runs.labels);
  EXPECT_EQ(single.selection, runs.selection);
  EXPECT_FLOAT_EQ(track.markers[4].values[0], 1.0f);
  EXPECT_FLOAT_EQ(track.markers[4].values[1], 5.0f);

  // Room for three: the first run whole, one of the second, then nothing more.
  const Result full = paste(&fakeMarkersTable, 7);
  EXPECT_EQ(full.times, (std::vector<double>{50, 60, 100, 200, 250, 300, 400}));
  EXPECT_EQ(full.selection, (std::vector<int>{0, 1, 3, 4, 6}));
  EXPECT_EQ(full.addRunCalls, 2);
  view->replaceObject(&track, &fakeMarkersTable);
}
