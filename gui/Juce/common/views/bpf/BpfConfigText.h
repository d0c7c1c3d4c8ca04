// The number and colour words of the break-point views' configuration texts.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/// Static helpers; no state.
class BpfConfigText {
 public:
  /// A real as printf's "%.9g" writes its single-precision value: 1, 0.5, 0.100000001.
  static juce::String real(float value);
  /// "R G B A": the 8-bit components and the alpha from 0 to 1 as a real.
  static juce::String colour(juce::Colour c);
  /// Two numbers as the position readouts show them, "%.7g - %.7g".
  static juce::String readout(double a, double b);
};
