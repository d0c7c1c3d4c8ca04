// The undoable removal of a range of a text field's content, keeping copies of what it removed.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "UniformTextSection.h"

class EditorTextField;

/// Held by the field's undo manager; owns the removed sections, not the field.
class TextEditorRemoveAction : public juce::UndoableAction {
 public:
  /// Takes over the sections in `removedSections`, leaving it empty.
  TextEditorRemoveAction(EditorTextField &field, int start, int end, int oldCaretPos, int newCaretPos,
                         juce::OwnedArray<UniformTextSection> &removedSections);
  bool perform() override;
  bool undo() override;
  int getSizeInUnits() override;

 private:
  EditorTextField &field;
  int start, end, oldCaretPos, newCaretPos;
  juce::OwnedArray<UniformTextSection> removedSections;
};
