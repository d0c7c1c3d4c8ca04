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
  } cases[] = {
      {false, key(K::rightKey, command), 301, 62, 100, {1}, "set 1 301"},
      {false, key(K::rightKey, command | shift), 305, 62, 100, {1}, "set 1 305"},
      {false, key(K::leftKey, command), 299, 62, 100, {1}, "set 1 299"},
      {false, key(K::rightKey, command | alt), 300, 62, 101, {1}, "set duration 1 101"},
      {false, key(K::leftKey, command | alt | shift), 300, 62, 95, {1}, "set duration 1 95"},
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
      {true, key(K::downKey), 300, 62, 100, {2}, ""},
      {true, key(K::upKey, shift), 300, 62, 100, {0, 1}, ""},
      {true, key(K::rightKey), 300, 62, 100, {1}, ""},
      {true, key(K::leftKey), 300, 62, 100, {1}, ""},
  };
  for (const Case &c : cases) {
    makeNotes(c.vertical);
    select({1});
    clearReports();
    EXPECT_TRUE(view->keyPressed(c.pressed));
    const std::string what = c.pressed.getTextDescription().toStdString() + (c.vertical ? " vertical" : "");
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
