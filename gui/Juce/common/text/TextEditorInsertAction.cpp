// Undoable insertion into a text field.
#include "TextEditorInsertAction.h"

#include "EditorTextField.h"

// Carries out and reverses one insertion by calling back into the field. perform inserts the
// stored text with its font and colour at insertIndex and passes the caret position that follows
// the edit; undo asks for the range starting there to be removed and passes the earlier caret
// position.
TextEditorInsertAction::TextEditorInsertAction(EditorTextField &field_, const juce::String &text_,
                                               int insertIndex_, int oldCaretPos_, int newCaretPos_,
                                               const juce::Font &font_, juce::Colour colour_)
    : field(field_),
      text(text_),
      insertIndex(insertIndex_),
      oldCaretPos(oldCaretPos_),
      newCaretPos(newCaretPos_),
      font(font_),
      colour(colour_) {}

bool TextEditorInsertAction::perform() {
  field.insert(text, insertIndex, font, colour, nullptr, newCaretPos);
  return true;
}

bool TextEditorInsertAction::undo() {
  field.remove(insertIndex, insertIndex + text.length(), nullptr, oldCaretPos);
  return true;
}

// The 16 keeps the size above zero for empty text; JUCE's undo manager adds these sizes up to
// decide when to drop old steps.
int TextEditorInsertAction::getSizeInUnits() { return text.length() + 16; }
