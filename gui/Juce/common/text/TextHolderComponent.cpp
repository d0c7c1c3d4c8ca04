// The text holder of a text field.
#include "TextHolderComponent.h"

#include "EditorTextField.h"

// Forwards painting, the mouse cursor and timer ticks to the field, which does the work; clicks
// pass through this component but can still reach its children.
TextHolderComponent::TextHolderComponent(EditorTextField &field_) : field(field_) {
  setWantsKeyboardFocus(false);
  setInterceptsMouseClicks(false, true);
}

void TextHolderComponent::paint(juce::Graphics &g) { field.drawContent(g); }

juce::MouseCursor TextHolderComponent::getMouseCursor() { return field.getMouseCursor(); }

void TextHolderComponent::timerCallback() { field.timerCallbackInt(); }
