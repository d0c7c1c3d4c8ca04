// Configuration and readout texts of the break-point views.
#include "BpfConfigText.h"

#include <cstdio>

// Writes numbers and colours as text through fixed buffers that hold the longest output of their
// formats. Nine significant digits are enough for a float to read back unchanged.
juce::String BpfConfigText::real(float value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.9g", double(value));
  return text;
}

juce::String BpfConfigText::colour(juce::Colour c) {
  // Opaque red gives "255 0 0 1".
  return juce::String(int(c.getRed())) + " " + juce::String(int(c.getGreen())) + " " +
         juce::String(int(c.getBlue())) + " " + real(c.getFloatAlpha());
}

juce::String BpfConfigText::readout(double a, double b) {
  char text[96];
  std::snprintf(text, sizeof text, "%.7g - %.7g", a, b);
  return text;
}
