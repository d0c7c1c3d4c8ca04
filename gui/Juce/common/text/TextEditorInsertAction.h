// The undoable insertion of a run of text into a text field.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class EditorTextField;

/// Held by the field's undo manager; the field is not owned and outlives its undo history.
class TextEditorInsertAction : public juce::UndoableAction {
 public:
  TextEditorInsertAction(EditorTextField &field, const juce::String &text, int insertIndex, int oldCaretPos,
                         int newCaretPos, const juce::Font &font, juce::Colour colour);
  bool perform() override;
  bool undo() override;
  int getSizeInUnits() override;

 private:
  EditorTextField &field;
  juce::String text;
  int insertIndex, oldCaretPos, newCaretPos;
  juce::Font font;
  juce::Colour colour;
};
