// The component a text field draws its text on, inside the field's viewport; its timer is the
// caret's.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "EditorTimer.h"

class EditorTextField;

/// Owned by the field's viewport. Takes no clicks itself, so the mouse reaches the field. Main
/// thread only.
class TextHolderComponent : public juce::Component, public EditorTimer {
 public:
  explicit TextHolderComponent(EditorTextField &field);
  void paint(juce::Graphics &g) override;
  juce::MouseCursor getMouseCursor() override;
  void timerCallback() override;

 private:
  EditorTextField &field;
};
