// The embedded typeface and the icons of the editors. The font files (DejaVu, Bitstream Vera
// licence, freely redistributable) are assembled into this unit from the system's copy; the
// icons are drawn here.
#include "ZenkEditorData.h"

#include "EditorContainer.h"

__asm__(
    ".pushsection .rodata\n"
    ".balign 16\n"
    ".globl zenk_dejavu_sans\n.hidden zenk_dejavu_sans\n"
    "zenk_dejavu_sans:\n.incbin \"" RIXA_FONT_REGULAR
    "\"\n"
    ".globl zenk_dejavu_sans_end\n.hidden zenk_dejavu_sans_end\n"
    "zenk_dejavu_sans_end:\n"
    ".balign 16\n"
    ".globl zenk_dejavu_oblique\n.hidden zenk_dejavu_oblique\n"
    "zenk_dejavu_oblique:\n.incbin \"" RIXA_FONT_OBLIQUE
    "\"\n"
    ".globl zenk_dejavu_oblique_end\n.hidden zenk_dejavu_oblique_end\n"
    "zenk_dejavu_oblique_end:\n"
    ".popsection\n");

extern "C" const char zenk_dejavu_sans[], zenk_dejavu_sans_end[];
extern "C" const char zenk_dejavu_oblique[], zenk_dejavu_oblique_end[];

namespace ZenkEditorData {

juce::Typeface::Ptr editorTypeface(bool italic) {
  // Made once and kept for the life of the process, as the fonts that use them may be.
  static juce::Typeface::Ptr regular = juce::Typeface::createSystemTypefaceFor(
      zenk_dejavu_sans, size_t(zenk_dejavu_sans_end - zenk_dejavu_sans));
  static juce::Typeface::Ptr oblique = juce::Typeface::createSystemTypefaceFor(
      zenk_dejavu_oblique, size_t(zenk_dejavu_oblique_end - zenk_dejavu_oblique));
  return italic ? oblique : regular;
}

juce::Font editorFont(float height, bool italic) {
  return juce::Font(editorTypeface(italic)).withHeight(height);
}

namespace {

constexpr int kIconSize = 24;

// Draws one icon in a 24-pixel square: a dark outline on a light ground, the role's own figure.
template <class Draw>
juce::Image icon(bool turn, Draw draw) {
  juce::Image image(juce::Image::ARGB, kIconSize, kIconSize, true);
  juce::Graphics g(image);
  if (turn) g.addTransform(juce::AffineTransform::rotation(juce::MathConstants<float>::halfPi, 12.0f, 12.0f));
  g.setColour(juce::Colours::black);
  juce::Path p;
  draw(p);
  g.strokePath(p, juce::PathStrokeType(1.5f));
  return image;
}

juce::Image toolFigure(int tool, bool turn) {
  switch (tool) {
    case EditorContainer::draw:  // a pencil stroke
      return icon(turn, [](juce::Path &p) {
        p.startNewSubPath(5, 19);
        p.quadraticTo(10, 4, 19, 6);
      });
    case EditorContainer::scrollzoom:  // a magnifier
      return icon(false, [](juce::Path &p) {
        p.addEllipse(4, 4, 11, 11);
        p.startNewSubPath(13, 13);
        p.lineTo(20, 20);
      });
    case EditorContainer::cursor:  // a vertical line with a head
      return icon(turn, [](juce::Path &p) {
        p.startNewSubPath(12, 4);
        p.lineTo(12, 20);
        p.addTriangle(8, 4, 16, 4, 12, 8);
      });
    case EditorContainer::region:  // a bracketed band
      return icon(false, [](juce::Path &p) {
        p.addRectangle(7, 4, 10, 16);
        p.startNewSubPath(3, 12);
        p.lineTo(21, 12);
      });
    default:  // edit: an arrow pointer
      return icon(turn, [](juce::Path &p) {
        p.startNewSubPath(6, 4);
        p.lineTo(6, 19);
        p.lineTo(10, 15);
        p.lineTo(14, 21);
        p.lineTo(16, 20);
        p.lineTo(12, 14);
        p.lineTo(18, 14);
        p.closeSubPath();
      });
  }
}

// The figure of each view kind, named after its word (EDITOR_VIEW_KINDS).
void bpfFigure(juce::Path &p) {  // a line through points
  p.startNewSubPath(3, 18);
  p.lineTo(9, 8);
  p.lineTo(15, 14);
  p.lineTo(21, 5);
}

void markersFigure(juce::Path &p) {  // three markers
  for (float x : {5.0f, 11.0f, 19.0f}) {
    p.startNewSubPath(x, 4);
    p.lineTo(x, 20);
  }
}

void multibpfFigure(juce::Path &p) {  // two lines
  p.startNewSubPath(3, 12);
  p.lineTo(10, 5);
  p.lineTo(21, 9);
  p.startNewSubPath(3, 20);
  p.lineTo(12, 14);
  p.lineTo(21, 18);
}

void multiwaveFigure(juce::Path &p) {  // two waves in lanes
  for (float y : {7.0f, 17.0f}) {
    p.startNewSubPath(3, y);
    p.cubicTo(8, y - 6, 12, y + 6, 21, y);
  }
}

void pixelsFigure(juce::Path &p) {  // a checkerboard
  for (int i = 0; i < 4; ++i)
    for (int j = (i % 2); j < 4; j += 2) p.addRectangle(4.0f + 4.0f * float(i), 4.0f + 4.0f * float(j), 4, 4);
}

void scoreFigure(juce::Path &p) {  // a staff with a note
  for (float y : {6.0f, 10.0f, 14.0f, 18.0f}) {
    p.startNewSubPath(3, y);
    p.lineTo(21, y);
  }
  p.addEllipse(9, 12, 5, 4);
}

void sonogramFigure(juce::Path &p) {  // stacked bands
  for (float y : {5.0f, 9.0f, 13.0f, 17.0f}) p.addRectangle(3 + y / 3, y, 18 - y / 2, 2);
}

void summaryFigure(juce::Path &p) {  // a table with a header
  p.addRectangle(3, 4, 18, 16);
  p.startNewSubPath(3, 9);
  p.lineTo(21, 9);
  p.startNewSubPath(9, 4);
  p.lineTo(9, 20);
}

void tracesFigure(juce::Path &p) {  // a thickening trace
  p.startNewSubPath(3, 16);
  p.quadraticTo(12, 2, 21, 12);
  p.addEllipse(16, 9, 5, 5);
}

void waveFigure(juce::Path &p) {  // one wave
  p.startNewSubPath(3, 12);
  p.cubicTo(8, 2, 14, 22, 21, 12);
}

void matrixFigure(juce::Path &p) {  // a grid
  p.addRectangle(3, 3, 18, 18);
  for (float v : {9.0f, 15.0f}) {
    p.startNewSubPath(v, 3);
    p.lineTo(v, 21);
    p.startNewSubPath(3, v);
    p.lineTo(21, v);
  }
}

struct KindFigure {
  void (*draw)(juce::Path &);
  bool turns;  // drawn turned in a vertical container
};
const KindFigure kKindFigures[] = {
#define EDITOR_KIND_FIGURE(word, factory, turns, ...) {&word##Figure, turns},
    EDITOR_VIEW_KINDS(EDITOR_KIND_FIGURE)
#undef EDITOR_KIND_FIGURE
};

juce::Image kindFigure(int kind, bool turn) {
  const KindFigure &f = kKindFigures[kind >= 0 && kind < editorViewKindCount ? kind : int(editorKind_matrix)];
  return icon(turn && f.turns, f.draw);
}

}  // namespace

juce::Image toolIcon(int tool, bool vertical) { return toolFigure(tool, vertical); }

juce::Image interfaceIcon(int kind, bool vertical) { return kindFigure(kind, vertical); }

}  // namespace ZenkEditorData
