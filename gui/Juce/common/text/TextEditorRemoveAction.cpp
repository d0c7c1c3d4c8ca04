// Undoable removal from a text field.
#include "TextEditorRemoveAction.h"

#include "EditorTextField.h"

// Holds the sections cut from a field so that the cut can be reversed and repeated. perform
// removes the range from start to end; undo gives the kept sections back at start and only then
// moves the caret, which may belong inside the text just restored.
TextEditorRemoveAction::TextEditorRemoveAction(EditorTextField &field_, int start_, int end_,
                                               int oldCaretPos_, int newCaretPos_,
                                               juce::OwnedArray<UniformTextSection> &removed)
    : field(field_), start(start_), end(end_), oldCaretPos(oldCaretPos_), newCaretPos(newCaretPos_) {
  removedSections.swapWith(removed);
}

bool TextEditorRemoveAction::perform() {
  field.remove(start, end, nullptr, newCaretPos);
  return true;
}

bool TextEditorRemoveAction::undo() {
  field.reinsert(start, removedSections);
  field.moveCursorTo(oldCaretPos, false);
  return true;
}

int TextEditorRemoveAction::getSizeInUnits() {
  int n = 0;
  for (auto *s : removedSections) n += s->getTotalLength();
  return n + 16;
}
