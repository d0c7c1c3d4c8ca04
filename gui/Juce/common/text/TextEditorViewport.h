// The viewport that scrolls a text field's text holder.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class EditorTextField;

/// Owned by its field, whose text holder it owns. Main thread only.
class TextEditorViewport : public juce::Viewport {
 public:
  explicit TextEditorViewport(EditorTextField &field);
  /// Sizes the text holder again when the wrap width changed.
  void visibleAreaChanged(const juce::Rectangle<int> &newVisibleArea) override;

 private:
  EditorTextField &field;
  float lastWordWrapWidth = 0.0f;
};
