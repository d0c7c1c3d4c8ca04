// What a text field tells the view that edits with it.
#pragma once

class EditorTextField;

/// Implemented by the views that own a text field; called on the message thread, after the
/// operation that caused the call has returned. A listener may delete the field.
class EditorTextFieldListener {
 public:
  virtual ~EditorTextFieldListener() = default;
  /// The content changed.
  virtual void textEditorTextChanged(EditorTextField &field) = 0;
  /// Return was pressed (when it does not start a new line).
  virtual void textEditorReturnKeyPressed(EditorTextField &field) = 0;
  /// Escape was pressed.
  virtual void textEditorEscapeKeyPressed(EditorTextField &field) = 0;
  /// Never sent by the field itself: its owner decides when an edit ends.
  virtual void textEditorFocusLost(EditorTextField &field) = 0;
};
