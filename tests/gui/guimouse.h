// Mouse events for the component tests, made as the editor container makes them from host input:
// positions in the component's own pixels and the project's modifier word as raw JUCE flags; and
// a pixel check for painted images.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "EditorModifiers.h"
#include "guitest.h"

// An event at (x, y) on `c` whose press was at (downX, downY, or the event's own point when
// negative); `mods` is an EditorModifiers word.
inline juce::MouseEvent mouseAt(juce::Component *c, int x, int y, int mods = 0, int downX = -1,
                                int downY = -1) {
  return mouseEventOn(*c, float(x), float(y), float(downX < 0 ? x : downX), float(downY < 0 ? y : downY),
                      mods);
}

// A drag event to (x, y) of a press at (downX, downY).
inline juce::MouseEvent dragAt(juce::Component *c, int x, int y, int downX, int downY, int mods = 0) {
  return mouseAt(c, x, y, mods, downX, downY);
}

// Whether the pixel of an image painted from `c` is close to `expected` (anti-aliasing aside).
inline bool pixelNear(const juce::Image &image, int x, int y, juce::Colour expected, int tolerance = 8) {
  const juce::Colour got = image.getPixelAt(x, y);
  auto near = [&](juce::uint8 a, juce::uint8 b) { return std::abs(int(a) - int(b)) <= tolerance; };
  return near(got.getRed(), expected.getRed()) && near(got.getGreen(), expected.getGreen()) &&
         near(got.getBlue(), expected.getBlue()) && near(got.getAlpha(), expected.getAlpha());
}
