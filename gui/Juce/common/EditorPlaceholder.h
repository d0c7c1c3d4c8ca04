// The component a view shows in its place while it is hidden.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/// Owned by its view.
class EditorPlaceholder : public juce::Component {};
