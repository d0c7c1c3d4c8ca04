// The raised face of the small strips that stand for a view: the inner editor's title bar and a
// hidden view's placeholder.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace RaisedPanel {

/// Fills the area (w, h) with `face`, frames it one pixel in with `frame` and bevels it inside the
/// frame, `light` at the top and left, `dark` at the bottom and right. Edges lie on whole pixels,
/// so that each is one crisp pixel wide.
inline void paint(juce::Graphics &g, int w, int h, juce::Colour face, juce::Colour frame, juce::Colour light,
                  juce::Colour dark) {
  g.fillAll(face);
  g.setColour(frame);
  g.drawRect(1, 1, juce::jmax(0, w - 2), juce::jmax(0, h - 2), 1);
  g.setColour(light);
  g.drawVerticalLine(2, 2.0f, float(h - 2));
  g.drawHorizontalLine(2, 2.0f, float(w - 2));
  g.setColour(dark);
  g.drawHorizontalLine(h - 3, 2.0f, float(w - 2));
  g.drawVerticalLine(w - 3, 2.0f, float(h - 2));
}

}  // namespace RaisedPanel
