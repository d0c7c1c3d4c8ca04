// Base of the editor container's bars: a component that tells the container when a host mouse
// event changed its look.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/// A component with a host-repaint flag, set by the component itself when a mouse event changed
/// what it shows; the container returns it to the host as its repaint answer. Main thread only.
class ZenkComponent : public juce::Component {
 public:
  /// Set when the last host mouse event changed the component's look.
  bool hostRepaint = false;
};
