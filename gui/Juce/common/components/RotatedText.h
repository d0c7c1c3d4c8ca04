// Text drawn turned, as the bars of a vertical editor and the index chooser's side tabs show it.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace RotatedText {

/// Fills `text` in `font` with the context's colour, its baseline starting at the origin before
/// it is turned by `angle` (clockwise, radians) and moved to (x, y).
inline void fill(juce::Graphics &g, const juce::Font &font, const juce::String &text, float angle, float x,
                 float y) {
  juce::GlyphArrangement glyphs;
  glyphs.addLineOfText(font, text, 0.0f, 0.0f);
  juce::Path path;
  glyphs.createPath(path);
  g.fillPath(path, juce::AffineTransform::rotation(angle).translated(x, y));
}

}  // namespace RotatedText
