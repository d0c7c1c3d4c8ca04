// The glyph pictures of the score view, drawn from paths. Positions are in the upright image's
// pixels; the staff lines the clefs are placed against are noted beside each figure.
#include "ScoreGlyphs.h"

#include <map>
#include <mutex>

namespace {

struct Figure {
  int width, height;
  // Outlines stroked at `stroke` pixels, then shapes filled.
  juce::Path strokes, fills;
  float stroke;
};

void dot(juce::Path &p, float cx, float cy, float r) { p.addEllipse(cx - r, cy - r, 2 * r, 2 * r); }

// Treble clef, 21 x 56. Placed 11 pixels above a staff's top line: the lines fall on rows 11, 19,
// 27, 35 and 43, and the spiral winds round the G line (row 35).
Figure trebleClef() {
  Figure f{21, 56, {}, {}, 1.7f};
  juce::Path &p = f.strokes;
  p.startNewSubPath(12.0f, 36.5f);
  p.cubicTo(15.5f, 36.0f, 15.5f, 30.5f, 11.5f, 30.5f);  // the inner curl over the G line
  p.cubicTo(6.0f, 30.5f, 3.5f, 35.0f, 4.5f, 39.0f);     // down the left side
  p.cubicTo(5.5f, 44.0f, 11.5f, 45.5f, 15.5f, 42.5f);   // round the bottom line
  p.cubicTo(19.5f, 39.5f, 18.5f, 32.0f, 14.0f, 28.5f);  // up the right side
  p.cubicTo(9.0f, 24.5f, 5.5f, 19.0f, 7.0f, 12.0f);     // across the staff to the upper loop
  p.cubicTo(8.0f, 6.5f, 11.0f, 2.0f, 13.5f, 1.5f);      // up to the top
  p.cubicTo(15.5f, 1.0f, 16.5f, 5.0f, 15.0f, 9.0f);     // the top turning down
  p.cubicTo(14.0f, 12.5f, 12.0f, 17.5f, 11.5f, 23.0f);  // into the stem
  p.lineTo(10.5f, 49.0f);                               // the stem below the staff
  p.cubicTo(10.0f, 53.0f, 6.5f, 54.0f, 5.0f, 51.0f);    // the tail's hook
  dot(f.fills, 6.5f, 50.0f, 2.3f);
  return f;
}

// Bass clef, 19 x 27. Placed at a staff's top line: the lines fall on rows 0, 8, 16 and 24; the
// head sits on the F line (row 8) and the two dots lie either side of it.
Figure bassClef() {
  Figure f{19, 27, {}, {}, 1.8f};
  juce::Path &p = f.strokes;
  p.startNewSubPath(2.5f, 8.0f);
  p.cubicTo(2.0f, 3.0f, 6.0f, 0.8f, 9.0f, 1.0f);
  p.cubicTo(13.5f, 1.3f, 15.0f, 5.5f, 14.2f, 9.5f);
  p.cubicTo(13.2f, 15.5f, 8.5f, 21.0f, 1.5f, 25.5f);
  // The body thickens where it turns: a second, inner stroke.
  p.startNewSubPath(12.8f, 5.0f);
  p.cubicTo(13.5f, 9.0f, 12.5f, 13.0f, 9.5f, 17.0f);
  dot(f.fills, 4.0f, 8.0f, 2.6f);
  dot(f.fills, 17.2f, 4.5f, 1.4f);
  dot(f.fills, 17.2f, 11.5f, 1.4f);
  return f;
}

// Sharp, 8 x 13, centred on row 6.
Figure sharpSign() {
  Figure f{8, 13, {}, {}, 1.0f};
  juce::Path &p = f.strokes;
  p.startNewSubPath(2.5f, 1.5f);
  p.lineTo(2.5f, 12.8f);
  p.startNewSubPath(5.5f, 0.2f);
  p.lineTo(5.5f, 11.5f);
  // The two bars, thick and rising to the right.
  juce::Path &b = f.fills;
  b.startNewSubPath(0.2f, 4.3f);
  b.lineTo(7.8f, 2.3f);
  b.lineTo(7.8f, 4.3f);
  b.lineTo(0.2f, 6.3f);
  b.closeSubPath();
  b.startNewSubPath(0.2f, 8.8f);
  b.lineTo(7.8f, 6.8f);
  b.lineTo(7.8f, 8.8f);
  b.lineTo(0.2f, 10.8f);
  b.closeSubPath();
  return f;
}

// Flat, 8 x 13: the stem from the top, the belly round row 9.
Figure flatSign() {
  Figure f{8, 13, {}, {}, 1.3f};
  juce::Path &p = f.strokes;
  p.startNewSubPath(1.5f, 0.2f);
  p.lineTo(1.5f, 12.5f);
  p.startNewSubPath(1.5f, 8.0f);
  p.cubicTo(3.5f, 5.8f, 7.5f, 6.0f, 6.8f, 8.8f);
  p.cubicTo(6.2f, 10.8f, 3.5f, 11.8f, 1.5f, 12.5f);
  return f;
}

Figure figureOf(ScoreGlyphs::Glyph glyph) {
  switch (glyph) {
    case ScoreGlyphs::treble:
      return trebleClef();
    case ScoreGlyphs::bass:
      return bassClef();
    case ScoreGlyphs::sharp:
      return sharpSign();
    case ScoreGlyphs::flat:
    default:
      return flatSign();
  }
}

juce::Image render(ScoreGlyphs::Glyph glyph, bool turned) {
  const Figure f = figureOf(glyph);
  // Turned a quarter clockwise: the upright pixel (x, y) lands on (height - 1 - y, x).
  const juce::AffineTransform turn = turned
                                         ? juce::AffineTransform::rotation(juce::MathConstants<float>::halfPi)
                                               .translated(float(f.height), 0.0f)
                                         : juce::AffineTransform();
  juce::Image image(juce::Image::ARGB, turned ? f.height : f.width, turned ? f.width : f.height, true);
  juce::Graphics g(image);
  g.setColour(juce::Colours::black);
  g.addTransform(turn);
  g.strokePath(f.strokes,
               juce::PathStrokeType(f.stroke, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
  g.fillPath(f.fills);
  return image;
}

}  // namespace

juce::Image ScoreGlyphs::image(Glyph glyph, bool turned) {
  // The glyphs' own cache, one picture per glyph and turn, kept for the process's life. Not JUCE's
  // image cache: that one starts JUCE's timer thread, which would still run while the process exits.
  static std::mutex lock;
  static auto *cache = new std::map<int, juce::Image>;
  const int key = int(glyph) * 2 + (turned ? 1 : 0);
  const std::lock_guard<std::mutex> guard(lock);
  juce::Image &kept = (*cache)[key];
  if (!kept.isValid()) kept = render(glyph, turned);
  return kept;
}
