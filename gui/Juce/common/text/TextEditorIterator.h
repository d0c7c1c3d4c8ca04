// The line layout walk over a text field's sections: atom by atom, breaking lines at a wrap width
// and words too long for one line, with the mappings between character indexes and positions.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "TextAtom.h"
#include "UniformTextSection.h"

/// Made on the stack for one walk; reads the sections without owning them, which must not change
/// during the walk. Positions are in pixels from the text's origin (the text holder less the
/// indents). Main thread only.
class TextEditorIterator {
 public:
  TextEditorIterator(const juce::OwnedArray<UniformTextSection> &sections, float wordWrapWidth);
  /// A copy walks on from where this one stands.
  TextEditorIterator(const TextEditorIterator &other);
  TextEditorIterator &operator=(const TextEditorIterator &) = delete;

  /// Steps to the next atom (or the next line's piece of a word too long for one line); false
  /// when the content is exhausted, the walk then standing at the end of the last atom.
  bool next();
  /// Raises the line height and descent to the fonts met on the rest of the current line.
  void updateLineHeight();
  /// Walks on to the atom holding `index` (the current one counts) and gives the caret's x, y and
  /// line height before that index; at the end of the content, where the walk ended.
  void getCharPosition(int index, float &x, float &y, float &height);
  /// The x of the caret before `index`, within the current atom.
  float indexToX(int index) const;
  /// The index whose caret lies nearest to `x`, within the current atom.
  int xToIndex(float x) const;
  /// Draws the current atom in its section's colour; sets colour and font only when the section
  /// differs from `lastSection`, which it then becomes.
  void draw(juce::Graphics &g, const UniformTextSection *&lastSection) const;
  /// Draws the current atom with the characters from `selectionStart` to `selectionEnd` in
  /// `selectedTextColour` and the others in the section's colour.
  void drawSelectedText(juce::Graphics &g, int selectionStart, int selectionEnd,
                        juce::Colour selectedTextColour) const;
  /// Whether a position lies at or beyond the wrap width.
  bool shouldWrap(float x) const { return (x - 0.0001f) >= wordWrapWidth; }

  /// Index of the current atom's first character.
  int indexInText = 0;
  float lineY = 0.0f, lineHeight = 0.0f, maxDescent = 0.0f;
  float atomX = 0.0f, atomRight = 0.0f;
  /// The current atom, or null before the first step.
  const TextAtom *atom = nullptr;
  const UniformTextSection *currentSection = nullptr;

 private:
  /// Moves the position past the current atom: to its right, or to the next line after a break.
  void moveToEndOfLastAtom();
  /// The current atom's glyphs from `x`, baseline `y`.
  juce::GlyphArrangement glyphsOf(const juce::String &text, float x, float y) const;

  const juce::OwnedArray<UniformTextSection> &sections;
  int sectionIndex = 0, atomIndex = 0;
  const float wordWrapWidth;
  TextAtom tempAtom;
};
