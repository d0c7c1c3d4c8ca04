// The line layout walk over a text field's sections.
#include "TextEditorIterator.h"

// Lays text out while walking it: next() steps over the sections atom by atom and keeps the
// current atom's place in indexInText, atomX, atomRight and lineY, which the mapping and drawing
// methods then read. No line table is kept, so a position is found by walking to it from the
// start. The walk raises lineHeight and maxDescent as it meets larger fonts and does not lower
// them again. The mapping and drawing methods work on the current atom, so a next() that returned
// true must come first. With no sections currentSection stays null, and next() returns false
// before using it.
TextEditorIterator::TextEditorIterator(const juce::OwnedArray<UniformTextSection> &sections_, float wrapWidth)
    : sections(sections_), wordWrapWidth(wrapWidth) {
  if (!sections.isEmpty()) {
    currentSection = sections.getUnchecked(0);
    lineHeight = currentSection->font.getHeight();
    maxDescent = currentSection->font.getDescent();
  }
}

TextEditorIterator::TextEditorIterator(const TextEditorIterator &other)
    : indexInText(other.indexInText),
      lineY(other.lineY),
      lineHeight(other.lineHeight),
      maxDescent(other.maxDescent),
      atomX(other.atomX),
      atomRight(other.atomRight),
      atom(other.atom),
      currentSection(other.currentSection),
      sections(other.sections),
      sectionIndex(other.sectionIndex),
      atomIndex(other.atomIndex),
      wordWrapWidth(other.wordWrapWidth),
      tempAtom(other.tempAtom) {
  // The piece of a long word lives in the walk itself: the copy points at its own.
  if (other.atom == &other.tempAtom) atom = &tempAtom;
}

juce::GlyphArrangement TextEditorIterator::glyphsOf(const juce::String &text, float x, float y) const {
  juce::GlyphArrangement glyphs;
  const juce::MessageManagerLock lock;
  glyphs.addLineOfText(currentSection->font, text, x, y);
  return glyphs;
}

bool TextEditorIterator::next() {
  // A word too long for one line is handed out here in pieces. atomText holds the word from the
  // current piece on, numChars the length of that piece. Ten characters at four to a line give
  // pieces of 4, 4 and 2 with indexInText rising by 0, 4 and 8 from the word's start; then nothing
  // remains and the walk goes on to the next atom.
  if (atom == &tempAtom) {
    const int numRemaining = tempAtom.atomText.length() - tempAtom.numChars;
    if (numRemaining > 0) {
      tempAtom.atomText = tempAtom.atomText.substring(tempAtom.numChars);
      atomX = 0.0f;
      // The first piece arrives with numChars 0 and stays on the line already chosen for it.
      if (tempAtom.numChars > 0) lineY += lineHeight;
      indexInText += tempAtom.numChars;
      juce::GlyphArrangement glyphs = glyphsOf(tempAtom.atomText, 0.0f, 0.0f);
      int split = 0;
      for (; split < glyphs.getNumGlyphs(); ++split)
        if (shouldWrap(glyphs.getGlyph(split).getRight())) break;
      if (split > 0 && split <= numRemaining) {
        tempAtom.numChars = split;
        tempAtom.width = glyphs.getGlyph(split - 1).getRight();
        atomRight = atomX + tempAtom.width;
        return true;
      }
    }
  }
  if (sectionIndex >= sections.size()) {
    moveToEndOfLastAtom();
    return false;
  }
  bool forceNewLine = false;
  // atomIndex names the atom to step to, not the current one. At the atom count the section is
  // used up; at one less, its last atom is about to be placed and its word may run on into the
  // next section.
  if (atomIndex >= currentSection->getNumAtoms() - 1) {
    if (atomIndex >= currentSection->getNumAtoms()) {
      // Sections are never empty, but a walk must not stop on one that is.
      do {
        if (++sectionIndex >= sections.size()) {
          moveToEndOfLastAtom();
          return false;
        }
        currentSection = sections.getUnchecked(sectionIndex);
      } while (currentSection->getNumAtoms() == 0);
      atomIndex = 0;
      lineHeight = juce::jmax(lineHeight, currentSection->font.getHeight());
      maxDescent = juce::jmax(maxDescent, currentSection->font.getDescent());
    } else {
      const TextAtom &last = currentSection->getAtom(atomIndex);
      // Widths of the following sections' first atoms are added until the word ends. With the pen
      // at 80, a last atom 20 wide, a continuation of 15 and a wrap width of 110, the sum of 115
      // moves the whole word down, although its first part alone would fit.
      if (!last.isWhitespace()) {
        // The word may go on in the next sections: it wraps as a whole.
        float right = atomRight + last.width;
        float candidateHeight = lineHeight, candidateDescent = maxDescent;
        for (int s = sectionIndex + 1; s < sections.size(); ++s) {
          const UniformTextSection *section = sections.getUnchecked(s);
          if (section->getNumAtoms() == 0) break;
          const TextAtom &nextAtom = section->getAtom(0);
          if (nextAtom.isWhitespace()) break;
          right += nextAtom.width;
          candidateHeight = juce::jmax(candidateHeight, section->font.getHeight());
          candidateDescent = juce::jmax(candidateDescent, section->font.getDescent());
          if (shouldWrap(right)) {
            // Taken over only when the word moves; otherwise a taller font counts once its section
            // is entered.
            lineHeight = candidateHeight;
            maxDescent = candidateDescent;
            forceNewLine = true;
            break;
          }
          // With more than one atom the word ends inside this section; with exactly one it may
          // continue in the next.
          if (section->getNumAtoms() > 1) break;
        }
      }
    }
  }
  if (atom != nullptr) {
    // Both steps read the atom being left, so they must run before `atom` is changed.
    indexInText += atom->numChars;
    moveToEndOfLastAtom();
  }
  atom = &currentSection->getAtom(atomIndex);
  atomRight = atomX + atom->width;
  ++atomIndex;
  if (shouldWrap(atomRight) || forceNewLine) {
    if (atom->isWhitespace()) {
      // Blanks stay at the end of their line.
      atomRight = juce::jmin(atomRight, wordWrapWidth);
    } else {
      // Measured again as if the word began at the left edge of a fresh line.
      atomRight = atom->width;
      if (shouldWrap(atomRight)) {
        // Too long for any line: laid out a line at a time through the walk's own atom.
        tempAtom = *atom;
        tempAtom.width = 0.0f;
        tempAtom.numChars = 0;
        atom = &tempAtom;
        // A word that already starts at the left edge keeps its line; moving down would leave an
        // empty line above it.
        if (atomX > 0.0f) {
          atomX = 0.0f;
          lineY += lineHeight;
        }
        // The nested call enters the long-word branch at the top to cut the first piece.
        return next();
      }
      atomX = 0.0f;
      lineY += lineHeight;
    }
  }
  return true;
}

void TextEditorIterator::moveToEndOfLastAtom() {
  if (atom == nullptr) return;
  atomX = atomRight;
  // The move down happens on leaving the break, so the break itself still belongs to the line it
  // ends.
  if (atom->isNewLine()) {
    atomX = 0.0f;
    lineY += lineHeight;
  }
}

// Looks ahead with copies of the section and atom indexes, so the walk does not move. The current
// section's font is already counted; a later section counts only if its first atom still fits on
// this line and is not a line break.
void TextEditorIterator::updateLineHeight() {
  float x = atomRight;
  int s = sectionIndex, a = atomIndex;
  const UniformTextSection *section = currentSection;
  while (section != nullptr && !shouldWrap(x)) {
    if (s >= sections.size()) break;
    bool entered = false;
    if (a >= section->getNumAtoms()) {
      if (++s >= sections.size()) break;
      a = 0;
      section = sections.getUnchecked(s);
      entered = true;
      if (section->getNumAtoms() == 0) continue;
    }
    const TextAtom &nextAtom = section->getAtom(a);
    x += nextAtom.width;
    if (shouldWrap(x) || nextAtom.isNewLine()) break;
    if (entered) {
      lineHeight = juce::jmax(lineHeight, section->font.getHeight());
      maxDescent = juce::jmax(maxDescent, section->font.getDescent());
    }
    ++a;
  }
}

// The walk only goes forward, so repeated calls on one iterator need ascending indexes; an index
// before the current atom yields that atom's left edge. An index at an atom's end belongs to the
// next atom: after "ab" and before a blank, index 2 is answered by the blank. The height is still
// raised at "ab", because the content may end there.
void TextEditorIterator::getCharPosition(int index, float &x, float &y, float &height) {
  auto answersFor = [&] { return atom != nullptr && indexInText + atom->numChars > index; };
  if (!answersFor()) {
    for (;;) {
      if (!next()) {
        x = atomX;
        y = lineY;
        height = lineHeight;
        return;
      }
      if (indexInText + atom->numChars >= index) {
        updateLineHeight();
        if (answersFor()) break;
      }
    }
  } else {
    updateLineHeight();
  }
  x = indexToX(index);
  y = lineY;
  height = lineHeight;
}

float TextEditorIterator::indexToX(int index) const {
  if (index <= indexInText) return atomX;
  if (index >= indexInText + atom->numChars) return atomRight;
  juce::GlyphArrangement glyphs = glyphsOf(atom->atomText, atomX, 0.0f);
  // Glyphs are counted as if each were one character; an index beyond the glyphs falls back to the
  // atom's right edge.
  if (index - indexInText >= glyphs.getNumGlyphs()) return atomRight;
  return juce::jmin(atomRight, glyphs.getGlyph(index - indexInText).getLeft());
}

int TextEditorIterator::xToIndex(float x) const {
  // A line break answers with its own start, so a position to its right does not lead to the line
  // below.
  if (x <= atomX || atom->isNewLine()) return indexInText;
  if (x >= atomRight) return indexInText + atom->numChars;
  juce::GlyphArrangement glyphs = glyphsOf(atom->atomText, atomX, 0.0f);
  int j = 0;
  for (; j < glyphs.getNumGlyphs() && j < atom->numChars; ++j) {
    const auto &glyph = glyphs.getGlyph(j);
    // The glyph's middle decides: for one from 10 to 18, an x of 13 gives the index before it and
    // 14 the index after it.
    if ((glyph.getLeft() + glyph.getRight()) / 2.0f > x) break;
  }
  return indexInText + j;
}

void TextEditorIterator::draw(juce::Graphics &g, const UniformTextSection *&lastSection) const {
  if (atom->isWhitespace()) return;
  if (lastSection != currentSection) {
    lastSection = currentSection;
    g.setColour(currentSection->colour);
    g.setFont(currentSection->font);
  }
  // For a piece of a long word atomText also holds the characters of later lines; the trimmed text
  // is this line's part alone.
  const juce::String text = atom->getTrimmedText();
  jassert(text.isNotEmpty());  // only whitespace atoms are empty of glyphs
  // The baseline is the line's bottom less its greatest descent, so mixed fonts share it: lineY
  // 40, height 20 and descent 4 give 56.
  glyphsOf(text, atomX, float(juce::roundToInt(lineY + lineHeight - maxDescent))).draw(g);
}

void TextEditorIterator::drawSelectedText(juce::Graphics &g, int selectionStart, int selectionEnd,
                                          juce::Colour selectedTextColour) const {
  if (atom->isWhitespace()) return;
  juce::GlyphArrangement glyphs =
      glyphsOf(atom->getTrimmedText(), atomX, float(juce::roundToInt(lineY + lineHeight - maxDescent)));
  // The tail is cut off before the head, so glyph numbers still count from the atom's start. For
  // "hello" at index 10 and a selection from 11 to 13, "lo" and then "h" are drawn in the
  // section's colour, leaving "el" for the selected colour. The selection must overlap the atom,
  // as JUCE takes a negative count to mean up to the end.
  if (selectionEnd < indexInText + atom->numChars) {
    juce::GlyphArrangement after(glyphs);
    after.removeRangeOfGlyphs(0, selectionEnd - indexInText);
    glyphs.removeRangeOfGlyphs(selectionEnd - indexInText, -1);
    g.setColour(currentSection->colour);
    after.draw(g);
  }
  if (selectionStart > indexInText) {
    juce::GlyphArrangement before(glyphs);
    before.removeRangeOfGlyphs(selectionStart - indexInText, -1);
    glyphs.removeRangeOfGlyphs(0, selectionStart - indexInText);
    g.setColour(currentSection->colour);
    before.draw(g);
  }
  g.setColour(selectedTextColour);
  glyphs.draw(g);
}
