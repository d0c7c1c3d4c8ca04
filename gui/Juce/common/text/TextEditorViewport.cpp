// The viewport of a text field.
#include "TextEditorViewport.h"

#include "EditorTextField.h"

// Passes changes of the visible area on to the field, but only when they alter the wrap width, so
// plain scrolling causes no resizing.
TextEditorViewport::TextEditorViewport(EditorTextField &field_)
    : juce::Viewport(juce::String()), field(field_) {
  setWantsKeyboardFocus(false);
  setScrollBarsShown(false, false);
}

void TextEditorViewport::visibleAreaChanged(const juce::Rectangle<int> &) {
  const float wrap = field.getWordWrapWidth();
  if (wrap != lastWordWrapWidth) {
    // Stored before the call, because resizing the holder can lead straight back into this method.
    lastWordWrapWidth = wrap;
    field.updateTextHolderSize();
  }
}
