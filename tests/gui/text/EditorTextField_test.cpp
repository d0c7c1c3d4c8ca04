// The text field, headless: editing, undo, input filters, keys and selection as command tables,
// the mouse, focus, listeners and the clipboard; then its view: keeping the caret in view, sizing
// the text holder, and what it paints (selection, caret, the text shown when empty, the outline).
#include "EditorTextField.h"

#include <functional>

#include "EditorClipboard.h"
#include "textfieldtest.h"

using M = EditorModifiers;
using K = juce::KeyPress;

namespace {

// A command of a table: one action on the fixture.
using Command = std::function<void(FieldFixture &)>;

// The lambda captures the pointer, not a copy of the characters, so the argument must outlive the
// table; string literals do.
Command type(const char *text) {
  return [=](FieldFixture &f) { f.type(text); };
}
Command key(int code, int mods = 0) {
  return [=](FieldFixture &f) { f.key(code, mods); };
}
// Passes exactly the command modifier with a lower-case letter as the key code. A combination such
// as command with shift has to be built with key().
Command command(char letter) { return key(letter, M::command); }
// Lets time pass between commands. The undo table uses 400 ms to end a typing burst, so that what
// is typed next becomes a step of its own.
Command wait(juce::uint32 ms) {
  return [=](FieldFixture &f) { f.wait(ms); };
}
// Hands the index over as it is, so a table can also send the field indexes outside the text, such
// as 40 or -4.
Command caret(int index) {
  return [=](FieldFixture &f) { f.field.setCaretPosition(index); };
}
// Takes a start and a length, while the expected values of a Case are a start and an end:
// select(1, 3) covers indexes 1 to 4.
Command select(int start, int length) {
  return [=](FieldFixture &f) { f.field.setHighlightedRegion(start, length); };
}

// A start text, the commands to run on it, and the full state expected afterwards. The three
// numbers are checked in every case, so a command that leaves the right text but a stray selection
// still fails.
struct Case {
  const char *name;
  const char *startText;
  std::vector<Command> commands;
  const char *text;
  // The end is exclusive, and start equals end when nothing is selected. The caret may sit at
  // either end of a selection: shift-left from 5 gives 4, 5 with the caret at 4.
  int selectionStart, selectionEnd, caretPosition;
};

// Runs each case on a fresh field holding its start text, focused (a single-line field puts the
// caret at the end of a new text).
void runCases(const std::vector<Case> &cases, std::function<void(EditorTextField &)> setUp = {}) {
  for (auto &c : cases) {
    // Names the case in a failure message, since the expectations below are shared by all the
    // tables.
    SCOPED_TRACE(c.name);
    FieldFixture f;
    // Has to run before the text is set, because the mode decides where a new text leaves the
    // caret: at its end on a single line, but still at 0 in the multi-line table.
    if (setUp) setUp(f.field);
    f.field.setText(c.startText, false);
    // Called directly, so the cases do not depend on a window system handing out the focus.
    f.field.focusGained(juce::Component::focusChangedDirectly);
    for (auto &cmd : c.commands) cmd(f);
    EXPECT_EQ(f.field.getText(), c.text);
    EXPECT_EQ(f.field.getSelectionStart(), c.selectionStart);
    EXPECT_EQ(f.field.getSelectionEnd(), c.selectionEnd);
    EXPECT_EQ(f.field.getCaretPosition(), c.caretPosition);
  }
}

}  // namespace

// Undo works on steps, not characters. With a pause after each of a, b and c, one undo takes away
// just the c and leaves "ab" with the caret at 2. Undoing a replaced selection brings the text
// back but not the selection: "hello" returns with an empty selection at 4, the end of the old
// one.
TEST(EditorTextField, TypingAndUndoGroupCharactersTypedInABurst) {
  runCases({
      {"typing appends at the caret", "ab", {type("cd")}, "abcd", 4, 4, 4},
      {"a burst undoes as one step", "", {type("abc"), command('z')}, "", 0, 0, 0},
      {"pauses of a caret blink make one step each",
       "",
       {type("a"), wait(400), type("b"), wait(400), type("c"), wait(400), command('z')},
       "ab",
       2,
       2,
       2},
      {"redo puts the burst back", "", {type("abc"), command('z'), command('y')}, "abc", 3, 3, 3},
      {"undo reaches back no further than the text set", "xy", {command('z'), command('z')}, "xy", 2, 2, 2},
      {"undo of a replaced selection restores the text and the caret",
       "hello",
       {select(1, 3), type("A"), wait(400), command('z')},
       "hello",
       4,
       4,
       4},
      {"typing replaces the selection", "hello", {select(1, 3), type("A")}, "hAo", 2, 2, 2},
  });
}

// The cases start with the caret at the end of the text unless a command moves it. In the cut case
// "ab" leaves "cdef", the end key goes to 4, and the paste gives "cdefab" with the caret behind it
// at 6. The clipboard outlives a single fixture, so a case that pastes first cuts or copies its
// own text.
TEST(EditorTextField, DeletionKeys) {
  runCases({
      {"backspace removes the character before the caret", "abc", {key(K::backspaceKey)}, "ab", 2, 2, 2},
      {"backspace at 0 changes nothing", "abc", {caret(0), key(K::backspaceKey)}, "abc", 0, 0, 0},
      {"backspace with word steps removes the word before",
       "one two",
       {key(K::backspaceKey, M::alt)},
       "one ",
       4,
       4,
       4},
      {"delete removes the character after the caret", "abc", {caret(1), key(K::deleteKey)}, "ac", 1, 1, 1},
      {"delete at the end changes nothing", "abc", {key(K::deleteKey)}, "abc", 3, 3, 3},
      {"backspace removes a selection", "abcdef", {select(1, 3), key(K::backspaceKey)}, "aef", 1, 1, 1},
      {"command-X cuts, command-V pastes back",
       "abcdef",
       {select(0, 2), command('x'), key(K::endKey), command('v')},
       "cdefab",
       6,
       6,
       6},
      {"shift-delete cuts, shift-insert pastes",
       "abcdef",
       {select(4, 2), key(K::deleteKey, M::shift), caret(0), key(K::insertKey, M::shift)},
       "efabcd",
       2,
       2,
       2},
      {"control-insert copies",
       "abcdef",
       {select(0, 1), key(K::insertKey, M::control), caret(6), command('v')},
       "abcdefa",
       7,
       7,
       7},
  });
}

// A selection has a fixed end and a moving end. From 5, shift-left gives 4 to 5 with the caret at
// 4; the first shift-right closes it at 5, the second opens 5 to 6 with the caret at 6. In the
// clamping case the caret goes to 3, stays there on a right key, goes to 0 and stays there on a
// left key.
TEST(EditorTextField, CaretAndSelectionKeys) {
  runCases({
      {"left and right step by one",
       "abcdef",
       {key(K::leftKey), key(K::leftKey), key(K::rightKey)},
       "abcdef",
       5,
       5,
       5},
      {"shift-left selects with the start moving",
       "abcdef",
       {caret(5), key(K::leftKey, M::shift)},
       "abcdef",
       4,
       5,
       4},
      {"then shift-right twice swaps the ends",
       "abcdef",
       {caret(5), key(K::leftKey, M::shift), key(K::rightKey, M::shift), key(K::rightKey, M::shift)},
       "abcdef",
       5,
       6,
       6},
      {"control steps by words", "one two three", {key(K::leftKey, M::control)}, "one two three", 8, 8, 8},
      {"alt steps by words", "one two three", {caret(0), key(K::rightKey, M::alt)}, "one two three", 4, 4, 4},
      {"home and end", "abc", {key(K::homeKey), key(K::endKey, M::shift)}, "abc", 0, 3, 3},
      {"command-A selects all with the caret at 0", "abc", {caret(1), command('a')}, "abc", 0, 3, 0},
      {"escape collapses the selection", "abc", {select(0, 2), key(K::escapeKey)}, "abc", 2, 2, 2},
      {"moves past the ends are clamped",
       "abc",
       {caret(40), key(K::rightKey), caret(-4), key(K::leftKey)},
       "abc",
       0,
       0,
       0},
      {"up and down in a single line step by one",
       "abc",
       {key(K::upKey), key(K::upKey), key(K::downKey)},
       "abc",
       2,
       2,
       2},
      {"command letters need exactly command", "abc", {key('z', M::command | M::shift)}, "abc", 3, 3, 3},
  });
}

// In "abc\ndef" the line break has index 3, so the first line's caret places are 0 to 3 and the
// second line's are 4 to 7. Up from 7 keeps column 3 and lands on 3; down from 1 lands on 5. The
// end key on the first line stops at 3, before the break, since 4 already belongs to the next
// line.
TEST(EditorTextField, MultiLineKeys) {
  runCases(
      {
          {"a new text keeps the caret where it was", "abc\ndef", {}, "abc\ndef", 0, 0, 0},
          {"up keeps the column", "abc\ndef", {caret(7), key(K::upKey)}, "abc\ndef", 3, 3, 3},
          {"down from the first line", "abc\ndef", {caret(1), key(K::downKey)}, "abc\ndef", 5, 5, 5},
          {"home goes to the line's start", "abc\ndef", {caret(7), key(K::homeKey)}, "abc\ndef", 4, 4, 4},
          {"end goes to the line's end", "abc\ndef", {caret(1), key(K::endKey)}, "abc\ndef", 3, 3, 3},
          {"control-home goes to the start",
           "abc\ndef",
           {caret(7), key(K::homeKey, M::control)},
           "abc\ndef",
           0,
           0,
           0},
          {"return starts a new line when asked", "ab", {caret(2), key(K::returnKey)}, "ab\n", 3, 3, 3},
      },
      [](EditorTextField &field) {
        // The second argument turns word wrap off, so lines end at the line breaks alone and the
        // expected indexes do not depend on the field's width.
        field.setMultiLine(true, false);
        // Without this the return key is reported to the listeners as a message and adds no line,
        // as the listener test shows.
        field.setReturnKeyStartsNewLine(true);
      });
}

TEST(EditorTextField, InputFiltersAndPastes) {
  // A maximum length of 0 means no limit, and an empty set of allowed characters means no filter.
  // The blank count shows how breaks are treated: on one line "\r\n" becomes two blanks, one for
  // each character, while a multi-line field turns the pair into a single "\n".
  struct PasteCase {
    const char *name;
    bool multiLine;
    int maxLength;
    const char *allowed, *start, *paste, *text;
  } cases[] = {
      {"line breaks become blanks on one line", false, 0, "", "", "one\r\ntwo", "one  two"},
      {"line break pairs become one on several lines", true, 0, "", "", "one\r\ntwo", "one\ntwo"},
      {"the maximum length cuts the insertion", false, 5, "", "abcd", "xyz", "abcdx"},
      {"allowed characters filter", false, 0, "0123456789.", "", "a1.5b", "1.5"},
  };
  for (auto &c : cases) {
    SCOPED_TRACE(c.name);
    FieldFixture f;
    f.field.setMultiLine(c.multiLine, false);
    // Set before the insertion, which is where both limits act. With "abcd" in place and a maximum
    // of 5 there is room for one character, so "xyz" is cut to "x".
    f.field.setInputRestrictions(c.maxLength, c.allowed);
    f.field.setText(c.start, false);
    f.field.insertTextAtCursor(c.paste);
    EXPECT_EQ(f.field.getText(), c.text);
  }
  // Typed one by one, only the first of three characters fits in five.
  runCases({{"typing stops at the maximum length", "abcd", {type("xyz")}, "abcdx", 5, 5, 5}},
           [](EditorTextField &field) { field.setInputRestrictions(5, {}); });
}

// A change message reports an attempted edit, not a difference in the text: backspace at 0, delete
// at the end and a refused letter all send it. setText behaves differently and stays silent when
// the new text equals the old one, even when asked to notify.
TEST(EditorTextField, ListenersHearChangesReturnAndEscapeAfterTheCall) {
  struct MessageCase {
    const char *name;
    // A single action, or a lambda where a case needs preparation first, such as moving the caret
    // to 0.
    Command act;
    std::vector<std::string> messages;
    bool handled;
  };
  std::vector<MessageCase> cases = {
      {"a typed character", type("x"), {"changed"}, true},
      {"backspace at 0 still says changed",
       [](FieldFixture &f) {
         f.field.setCaretPosition(0);
         f.key(K::backspaceKey);
       },
       {"changed"},
       true},
      {"delete at the end still says changed", key(K::deleteKey), {"changed"}, true},
      {"a refused letter still says changed",
       [](FieldFixture &f) {
         // The letter is outside the allowed set, so nothing is inserted, yet the typing still
         // goes through the path that posts the change.
         f.field.setInputRestrictions(0, "0123456789.");
         f.type("a");
       },
       {"changed"},
       true},
      {"return", key(K::returnKey), {"return"}, true},
      {"escape", key(K::escapeKey), {"escape"}, true},
      {"focus lost says nothing",
       [](FieldFixture &f) { f.field.focusLost(juce::Component::focusChangedDirectly); },
       {},
       true},
      {"the same text set again says nothing",
       [](FieldFixture &f) { f.field.setText("ab", true); },
       {},
       true},
      {"another text set says changed when asked",
       [](FieldFixture &f) { f.field.setText("abc", true); },
       {"changed"},
       true},
  };
  for (auto &c : cases) {
    SCOPED_TRACE(c.name);
    FieldFixture f;
    f.field.setText("ab", false);
    f.field.focusGained(juce::Component::focusChangedDirectly);
    // Empties the queue of what the set-up posted, so that the comparison below sees the messages
    // of the action alone.
    f.messages();
    c.act(f);
    // Has to come before messages(), which delivers what is waiting. Checked the other way round,
    // a direct call and a posted one would look the same.
    EXPECT_TRUE(f.listener.calls.empty()) << "posted, not called";
    EXPECT_EQ(f.messages(), c.messages);
  }
  // A false result means the field did not use the key, which leaves it free for others, such as
  // tab for moving the focus.
  FieldFixture f;
  EXPECT_FALSE(f.key(K::returnKey, M::shift)) << "shift-return is no return";
  EXPECT_FALSE(f.key(K::tabKey, 0, '\t'));
  // From here on a tab is inserted like a typed character. The same key press that was refused
  // above is now handled and becomes the whole text.
  f.field.setTabKeyUsedAsCharacter(true);
  EXPECT_TRUE(f.key(K::tabKey, 0, '\t'));
  EXPECT_EQ(f.field.getText(), "\t");
}

TEST(EditorTextField, AListenerMayDeleteTheField) {
  // The view and its listener are declared before the field, so they are destroyed after it and
  // the field's pointer to the view stays valid throughout.
  ViewListener viewListener;
  FakeView view;
  view.listener = &viewListener;
  auto field = std::make_unique<EditorTextField>(&view, "field");
  // Holds a reference to the test's own unique_ptr, so resetting it destroys the field while the
  // field is still in the middle of calling its listeners.
  struct Deleter : EditorTextFieldListener {
    void textEditorTextChanged(EditorTextField &) override { owned.reset(); }
    void textEditorReturnKeyPressed(EditorTextField &) override {}
    void textEditorEscapeKeyPressed(EditorTextField &) override {}
    void textEditorFocusLost(EditorTextField &) override {}
    std::unique_ptr<EditorTextField> &owned;
    explicit Deleter(std::unique_ptr<EditorTextField> &o) : owned(o) {}
  } deleter(field);
  // The witness of the test. If the field went on to the deleter again, resetting an empty pointer
  // would pass unnoticed; a call recorded here would not.
  RecordingFieldListener first;
  field->addListener(&first);  // called last: listeners are called from the last added
  field->addListener(&deleter);
  field->addListener(&deleter);
  // Only posts the change, so the field is still alive when this returns. The deletion happens
  // inside pumpMessages().
  field->insertTextAtCursor("x");
  pumpMessages();
  EXPECT_EQ(field, nullptr);
  EXPECT_TRUE(first.calls.empty()) << "nothing is called once the field is gone";
}

// The field looks up the clipboard at the time of each copy or paste, so a change of the installed
// one takes effect on an existing field.
TEST(EditorTextField, ClipboardIsTheInstalledOne) {
  // Starts with a text of its own, so that the copy is seen to replace it.
  struct Host : EditorClipboard {
    void copyTextToClipboard(const juce::String &t) override { text = t; }
    juce::String getTextFromClipboard() override { return text; }
    juce::String text = "host";
  } host;
  EditorClipboard::install(&host);
  FieldFixture f;
  f.field.setText("abc", false);
  f.field.setHighlightedRegion(0, 2);
  f.field.copy();
  EXPECT_EQ(host.text, "ab");
  f.field.setCaretPosition(3);
  f.field.paste();
  EXPECT_EQ(f.field.getText(), "abcab");
  // Null brings back a clipboard separate from the host, whose text therefore stays "ab" to the
  // end. It also removes the pointer to `host` before that object goes out of scope.
  EditorClipboard::install(nullptr);
  EditorClipboard::get().copyTextToClipboard("local");
  f.field.paste();
  EXPECT_EQ(f.field.getText(), "abcablocal");
  EXPECT_EQ(host.text, "ab");
}

// In "abcd_efg h\nxyz" the underscore is index 4, the blank 8 and the break 10, of 14 characters.
// A double click at 2 stops before the underscore, giving 0 to 4, and one at 6 stops at the blank,
// giving 5 to 8. A triple click ends at 10, leaving the line break out.
TEST(EditorTextField, MouseSelectsWordsLinesAndAll) {
  struct ClickCase {
    const char *name;
    int clicks;
    int atIndex;
    int start, end;
  } cases[] = {
      {"a double click selects the letters only", 2, 2, 0, 4},
      {"a triple click selects the line", 3, 2, 0, 10},
      {"four clicks select all", 4, 2, 0, 14},
      {"the letters after the underscore", 2, 6, 5, 8},
  };
  for (auto &c : cases) {
    SCOPED_TRACE(c.name);
    FieldFixture f;
    f.field.setMultiLine(true, false);
    f.field.setText("abcd_efg h\nxyz", false);
    // Field coordinates of a character's middle: border 1, indent 4, 10 pixels a character.
    const float x = 1 + 4 + c.atIndex * 10 + 4, y = 1 + 4 + 10;
    // One handler serves two, three and four clicks and tells them apart by the click count in the
    // event. An x of 4 pixels into the character stays in its left half, so the nearest index is
    // the character's own.
    f.field.mouseDoubleClick(mouseEventOn(f.field, x, y, x, y, 0, c.clicks));
    EXPECT_EQ(f.field.getSelectionStart(), c.start);
    EXPECT_EQ(f.field.getSelectionEnd(), c.end);
  }
}

// The steps build on each other: the first press and release belong to gaining the focus, and
// ordinary caret placement starts with the second press.
TEST(EditorTextField, MousePressesMoveTheCaretUnlessAllIsToStaySelected) {
  FieldFixture f;
  f.field.setSelectAllWhenFocused(true);
  f.field.setText("abcdef", false);
  f.field.focusGained(juce::Component::focusChangedDirectly);
  EXPECT_EQ(f.field.getHighlightedText(), "abcdef");
  // Border 1 and indent 4, then 10 pixels for each character, so 25 is the boundary at index 2. A
  // y of 15 is the middle of the first line, which is 20 high.
  const float y = 15.0f, atTwo = 1 + 4 + 20;
  f.field.mouseDown(mouseEventOn(f.field, atTwo, y, atTwo, y));
  EXPECT_EQ(f.field.getHighlightedText(), "abcdef") << "the press that focused keeps all selected";
  f.field.mouseUp(mouseEventOn(f.field, atTwo, y, atTwo, y));
  EXPECT_TRUE(f.field.wasFocusedByUser());
  EXPECT_EQ(f.field.getHighlightedText(), "abcdef") << "the release moves the caret, not the selection";
  f.field.mouseDown(mouseEventOn(f.field, atTwo, y, atTwo, y));
  EXPECT_EQ(f.field.getCaretPosition(), 2);
  const float atFive = 1 + 4 + 50;
  // The event carries the current position first and the place of the press second. The press at
  // index 2 stays fixed and the drag reaches 5, which selects "cde".
  f.field.mouseDrag(mouseEventOn(f.field, atFive, y, atTwo, y));
  EXPECT_EQ(f.field.getHighlightedText(), "cde");
  f.field.mouseUp(mouseEventOn(f.field, atFive, y, atTwo, y));
  // Left of the text, which starts at 5, so the nearest index is 0. This also leaves the caret
  // where the shift press below begins its selection.
  f.field.mouseDown(mouseEventOn(f.field, 0, y, 0, y));
  EXPECT_EQ(f.field.getHighlightedText(), "");
  f.field.mouseDown(mouseEventOn(f.field, atTwo, y, atTwo, y, M::shift | M::leftButton));
  EXPECT_EQ(f.field.getHighlightedText(), "ab") << "shift extends from the caret";
}

// The field does not set a cursor itself but hands the request to its view, whose listener records
// the kinds in order.
TEST(EditorTextField, MouseEntryAndExitSetTheCursorThroughTheView) {
  FieldFixture f;
  f.field.mouseEnter(mouseEventOn(f.field, 5, 5, 5, 5));
  f.field.mouseExit(mouseEventOn(f.field, 500, 5, 5, 5));
  EXPECT_EQ(f.viewListener.cursors, (std::vector<juce::MouseCursor::StandardCursorType>{
                                        juce::MouseCursor::IBeamCursor, juce::MouseCursor::NormalCursor}));
  // Without an owning view the field makes no call.
  EditorTextField alone(nullptr, "alone");
  alone.mouseEnter(mouseEventOn(alone, 5, 5, 5, 5));
  // The blink normally asks the view for a refresh, so this is a second path that must cope with
  // the null view.
  alone.timerCallbackInt();
}

TEST(EditorTextField, FocusRunsTheCaretTimerWhichAsksForARefreshAtEachBlink) {
  FieldFixture f;
  f.field.setText("abc", false);
  f.field.focusGained(juce::Component::focusChangedDirectly);
  EXPECT_TRUE(f.field.isCaretTimerRunning());
  EXPECT_TRUE(f.field.isCaretFlashOn());
  // Drops the requests made by the set-up and by gaining the focus, leaving one "refresh" for each
  // of the two blinks below.
  f.viewListener.actions.clear();
  f.field.timerCallbackInt();
  EXPECT_FALSE(f.field.isCaretFlashOn());
  f.field.timerCallbackInt();
  EXPECT_TRUE(f.field.isCaretFlashOn());
  EXPECT_EQ(f.viewListener.actions, (std::vector<std::string>{"refresh", "refresh"}));

  // While another component is modal the caret, once hidden, stays hidden.
  juce::Component modal;
  // Hides the caret first: it was on after the two blinks above, and the rule tested here is about
  // a caret that is already hidden.
  f.field.timerCallbackInt();
  modal.enterModalState(false);
  // The hiding blink asked for a refresh too, which must not count below.
  f.viewListener.actions.clear();
  f.field.timerCallbackInt();
  f.field.timerCallbackInt();
  EXPECT_FALSE(f.field.isCaretFlashOn());
  // The flag alone would prove little, because two ordinary blinks also end with the caret hidden.
  // The empty list shows that neither callback did anything.
  EXPECT_TRUE(f.viewListener.actions.empty());
  modal.exitModalState(0);
  pumpMessages();

  f.field.focusLost(juce::Component::focusChangedDirectly);
  EXPECT_FALSE(f.field.isCaretTimerRunning());
  EXPECT_FALSE(f.field.isCaretFlashOn());
}

// ---- View and drawing ----------------------------------------------------------------------

TEST(EditorTextFieldView, ScrollingKeepsTheCaretInView) {
  // A field 100 wide shows 96 pixels of a text 300 long; the holder is 4 + 300 + 1 wide.
  FieldFixture f;
  // Must come before the text, so that setting it already scrolls a view of the final width.
  f.field.setBounds(0, 0, 100, 30);
  f.field.setText(juce::String::repeatedString("a", 30), false);
  auto &vp = f.field.getViewport();
  EXPECT_EQ(f.field.getTextHolder().getWidth(), 305);
  EXPECT_EQ(f.field.getCaretPosition(), 30) << "a new text on one line puts the caret at its end";
  // The steps run in order on one field, each from the view position the last one left. At 209 the
  // view is as far right as it goes, 305 - 96. Index 21 has text x 210, 1 pixel inside that edge,
  // so the view goes to 210 - 20 = 190. Index 25, at 250, is well inside 190 to 286 and moves
  // nothing. From 0, index 12 at 120 is past 96, and the view goes to 34, its right edge 10 beyond
  // the caret's 120.
  struct Step {
    const char *name;
    int caret, viewX;
  } steps[] = {
      {"at the right edge the caret sits inside the visible width", 30, 209},
      {"near the left edge the view jumps to show 20 % before the caret", 21, 190},
      {"inside the view nothing moves", 25, 190},
      {"the view never goes below 0", 0, 0},
      {"past the right edge again", 12, 34},
  };
  for (auto &s : steps) {
    SCOPED_TRACE(s.name);
    f.field.setCaretPosition(s.caret);
    EXPECT_EQ(vp.getViewPositionX(), s.viewX);
  }
}

// The holder is the indent 4, the font height and 1 more: 25 for the 20-high font, 18 for the
// 13-high one. Only in the first case is the field shorter than its holder, and there the view
// moves down by 4 to bring the line to the middle.
TEST(EditorTextFieldView, OneLineIsCentredVertically) {
  struct Case {
    float fontHeight;
    int fieldHeight, holderHeight, viewY;
  } cases[] = {{20.0f, 20, 25, 4}, {20.0f, 30, 25, 0}, {13.0f, 20, 18, 0}};
  for (auto &c : cases) {
    SCOPED_TRACE(c.fontHeight);
    FieldFixture f(c.fontHeight);
    f.field.setBounds(0, 0, 200, c.fieldHeight);
    f.field.setText("abc", false);
    EXPECT_EQ(f.field.getTextHolder().getHeight(), c.holderHeight);
    EXPECT_EQ(f.field.getViewport().getViewPositionY(), c.viewY);
  }
}

TEST(EditorTextFieldView, WordWrapFollowsTheViewportWidth) {
  FieldFixture f;
  f.field.setMultiLine(true, true);
  // Keeps scrollbars from taking part of the width that the wrap width is computed from.
  f.field.setScrollbarsShown(false);
  f.field.setBounds(0, 0, 100, 200);
  // 96 visible, less 4 and 2 of indent: lines of 90 pixels.
  EXPECT_FLOAT_EQ(f.field.getWordWrapWidth(), 90.0f);
  // With 10 pixels a character, the second word ends exactly at 90 and still fits. The blank after
  // it stays on the first line, and the third word, from index 10, goes to the next.
  f.field.setText("aaaa bbbb cccc", false);
  float x, y, h;
  f.field.getCharPosition(10, x, y, h);
  EXPECT_EQ(juce::Point<float>(x, y), juce::Point<float>(0, 20)) << "the third word starts the second line";
  EXPECT_EQ(f.field.getTextHolder().getHeight(), 4 + 40 + 1);
  // Too narrow for any text: nothing is laid out.
  f.field.setBounds(0, 0, 9, 200);
  // A width of 9 leaves 9 - 4 - 6 = -1 pixels for text. Positions can still be asked for and come
  // out as the origin.
  EXPECT_LE(f.field.getWordWrapWidth(), 0.0f);
  f.field.getCharPosition(10, x, y, h);
  EXPECT_EQ(juce::Point<float>(x, y), juce::Point<float>(0, 0));
}

TEST(EditorTextFieldView, PictureShowsSelectionCaretOutlineAndTheEmptyText) {
  // The first byte is the alpha, about one half, so over white the highlight gives full red with
  // green and blue near 127.
  const juce::Colour highlight(0x80ff0000u);
  FieldFixture f;
  f.field.setColour(EditorTextField::highlightColourId, highlight);
  f.field.setColour(EditorTextField::outlineColourId, juce::Colours::blue);
  f.field.setText("abcdef", false);
  f.field.setHighlightedRegion(1, 2);
  f.field.focusGained(juce::Component::focusChangedDirectly);
  // Set again after the focus, so the picture does not depend on what gaining it does to the
  // selection.
  f.field.setHighlightedRegion(1, 2);
  const int viewY = f.field.getViewport().getViewPositionY();
  // Text x of index i in the field: border 1 + indent 4 + 10 i; the blank top of a line is
  // above the glyph boxes.
  const int lineTop = 1 + 4 - viewY;
  juce::Image image = paintedImage(f.field);
  // Text x 15 is the middle of index 1, inside the selection's 10 to 30. One pixel below the
  // line's top lies above the glyphs, so the colour there is the highlight alone.
  const juce::Colour expected = juce::Colours::white.overlaidWith(highlight),
                     got = image.getPixelAt(1 + 4 + 15, lineTop + 1);
  EXPECT_NEAR(got.getRed(), expected.getRed(), 2) << "highlight at its full alpha, without keyboard focus";
  EXPECT_NEAR(got.getGreen(), expected.getGreen(), 2);
  EXPECT_NEAR(got.getBlue(), expected.getBlue(), 2);
  EXPECT_EQ(image.getPixelAt(1 + 4 + 45, lineTop + 1), juce::Colours::white)
      << "no highlight past the selection";
  // Column 0 is the field's left border. Blue has to be high and red low, since a white background
  // would pass the first check.
  EXPECT_GT(image.getPixelAt(0, 15).getBlue(), 150) << "outline";
  EXPECT_LT(image.getPixelAt(0, 15).getRed(), 100);
  EXPECT_LT(image.getPixelAt(1 + 4 + 55, lineTop + 10).getBrightness(), 0.5f) << "an unselected glyph";

  // The caret: 2 pixels wide at its index, shown in the visible half of the blink.
  f.field.setCaretPosition(4);
  image = paintedImage(f.field);
  EXPECT_EQ(image.getPixelAt(1 + 4 + 40, lineTop + 10), juce::Colours::black);
  f.field.timerCallbackInt();
  image = paintedImage(f.field);
  // Read near the line's top rather than at 10 below it, where the glyph starting at this index
  // could be dark even with the caret hidden.
  EXPECT_NE(image.getPixelAt(1 + 4 + 40, lineTop + 1), juce::Colours::black) << "hidden half of the blink";

  // A disabled field draws no outline.
  f.field.setEnabled(false);
  image = paintedImage(f.field);
  EXPECT_EQ(image.getPixelAt(0, 15), juce::Colours::white);

  // The text shown when empty, at the indents, until a character is typed.
  FieldFixture empty;
  empty.field.setTextToShowWhenEmpty("hint", juce::Colours::red);
  image = paintedImage(empty.field);
  // White also has a red of 255, so it is the low green on the next line that tells the hint from
  // the background.
  EXPECT_EQ(image.getPixelAt(4 + 5, 15).getRed(), 255);
  EXPECT_LT(image.getPixelAt(4 + 5, 15).getGreen(), 128) << "the hint's first glyph";
  empty.type("x");
  image = paintedImage(empty.field);
  // A low red rules out both the red hint and the white background, so the hint is gone and a
  // black glyph stands in its place.
  EXPECT_LT(image.getPixelAt(4 + 5, 15).getRed(), 128) << "the typed glyph, black";
}
