// The score view's glyphs: treble and bass clefs, sharp and flat, each upright (horizontal
// orientation) and turned a quarter clockwise (vertical orientation). The project's own drawings,
// made from paths once and kept in JUCE's image cache.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/// Main thread only. The images are black glyphs on a transparent background, smoothed through
/// their alpha; the turned image of each is its upright image turned a quarter clockwise.
namespace ScoreGlyphs {

enum Glyph { treble = 0, bass = 1, sharp = 2, flat = 3 };

/// The glyph's image: upright (21 x 56, 19 x 27, 8 x 13, 8 x 13) or turned (the sizes swapped).
/// Drawn on first demand, then served from the image cache.
juce::Image image(Glyph glyph, bool turned);

}  // namespace ScoreGlyphs
