// Shared by the text field tests: a typeface whose every glyph is half its height wide, so that
// layouts come out in whole pixels, a field built over it, and the pump of JUCE's posted messages.
#pragma once

#include <string>
#include <vector>

#include "EditorModifiers.h"
#include "EditorTextField.h"
#include "EditorTextFieldListener.h"
#include "guitest.h"

namespace juce {
// JUCE's own non-blocking dispatch of one round of its Linux event loop.
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
}  // namespace juce

// Runs the messages already posted (the field's command messages).
inline void pumpMessages() {
  for (int i = 0; i < 256 && juce::dispatchNextMessageOnSystemQueue(true); ++i) {
  }
}

// Every printable glyph is a box 0.5 of the font height wide (10 pixels at height 20); ascent 0.8.
inline juce::Font fixedFont(float height) {
  static juce::Typeface::Ptr face = [] {
    auto *t = new juce::CustomTypeface();
    t->setCharacteristics("Fixed", 0.8f, false, false, ' ');
    juce::Path box;
    box.addRectangle(0.05f, -0.7f, 0.4f, 0.7f);
    for (juce::juce_wchar c = 33; c < 127; ++c) t->addGlyph(c, box, 0.5f);
    for (juce::juce_wchar c :
         {juce::juce_wchar(' '), juce::juce_wchar('\t'), juce::juce_wchar('\r'), juce::juce_wchar('\n')})
      t->addGlyph(c, juce::Path(), 0.5f);
    return juce::Typeface::Ptr(t);
  }();
  return juce::Font(face).withHeight(height);
}

// Records what the field tells its listeners, as words.
struct RecordingFieldListener : EditorTextFieldListener {
  void textEditorTextChanged(EditorTextField &) override { calls.push_back("changed"); }
  void textEditorReturnKeyPressed(EditorTextField &) override { calls.push_back("return"); }
  void textEditorEscapeKeyPressed(EditorTextField &) override { calls.push_back("escape"); }
  void textEditorFocusLost(EditorTextField &) override { calls.push_back("focuslost"); }
  std::vector<std::string> calls;
};

// The owning view's listener, recording actions and cursors.
struct ViewListener : RecordingListener {
  void doAction(juce::String action) override { actions.push_back(action.toStdString()); }
  void cursorChanged(juce::MouseCursor::StandardCursorType cursor) override { cursors.push_back(cursor); }
  std::vector<std::string> actions;
  std::vector<juce::MouseCursor::StandardCursorType> cursors;
};

// A single-line field 200 by 30 over the fixed font (10 pixels a character), whose owning view
// reports to a recording listener, with a settable clock.
struct FieldFixture {
  explicit FieldFixture(float fontHeight = 20.0f) {
    view.listener = &viewListener;
    field.setFont(fixedFont(fontHeight));
    field.setBounds(0, 0, 200, 30);
    field.addListener(&listener);
    field.setMillisecondClock([this] { return now; });
  }
  // A key as the owner forwards it, with the editors' modifier word.
  bool key(int code, int mods = 0, juce::juce_wchar character = 0) {
    return field.keyPressed(juce::KeyPress(code, juce::ModifierKeys(mods), character));
  }
  // Types each character as a key press.
  void type(const juce::String &text) {
    for (auto c : text) key(int(c), 0, c);
  }
  // Lets `ms` pass with a caret tick at every 380 ms.
  void wait(juce::uint32 ms) {
    for (juce::uint32 t = 380; t <= ms; t += 380) {
      now += 380;
      field.timerCallbackInt();
    }
    now += ms % 380;
  }
  std::vector<std::string> messages() {
    pumpMessages();
    auto m = listener.calls;
    listener.calls.clear();
    return m;
  }
  juce::uint32 now = 1000;
  ViewListener viewListener;
  FakeView view;
  RecordingFieldListener listener;
  EditorTextField field{&view, {}};
};
