// A run of text in one font and colour.
#include "UniformTextSection.h"

// Cuts text into atoms and keeps a width with each, so that layout can add widths up instead of
// measuring text again. Operations that change an atom's text or the font measure the affected
// atoms anew. The atoms' numChars add up to the section's length, and split and appendSubstring
// use them to turn character positions into atoms. split can cut a word in two, and append joins
// such halves again.
UniformTextSection::UniformTextSection(const juce::Font &font_, juce::Colour colour_)
    : font(font_), colour(colour_) {}

UniformTextSection::UniformTextSection(const juce::String &text, const juce::Font &font_,
                                       juce::Colour colour_)
    : font(font_), colour(colour_) {
  atoms.reserve(64);
  const int length = text.length();
  int i = 0;
  while (i < length) {
    int start = i;
    const juce::juce_wchar c = text[i];
    if (c == '\r') {
      ++i;
      // A carriage return and line feed make one line break, kept as the line feed.
      if (i < length && text[i] == '\n') {
        // Leaves the carriage return out of the atom and its count: "a", the pair and "b" make
        // three atoms of one character each, so the section is one character shorter than the
        // text.
        ++start;
        ++i;
      }
    } else if (c == '\n') {
      ++i;
    } else if (juce::CharacterFunctions::isWhitespace(c)) {
      // Blanks gather into one atom, but the run stops at a line break, since each break needs an
      // atom of its own.
      while (i < length && juce::CharacterFunctions::isWhitespace(text[i]) && text[i] != '\r' &&
             text[i] != '\n')
        ++i;
    } else {
      while (i < length && !juce::CharacterFunctions::isWhitespace(text[i])) ++i;
    }
    atoms.push_back(measuredAtom(text.substring(start, i)));
  }
}

TextAtom UniformTextSection::measuredAtom(const juce::String &text) const {
  TextAtom atom;
  atom.atomText = text;
  atom.numChars = text.length();
  atom.width = measure(font, text);
  return atom;
}

float UniformTextSection::measure(const juce::Font &font, const juce::String &text) {
  const juce::MessageManagerLock lock;
  return font.getStringWidthFloat(text);
}

// At index 0 every atom moves and this section is left empty; at or past the end the returned
// section is the empty one.
std::unique_ptr<UniformTextSection> UniformTextSection::split(int index) {
  std::unique_ptr<UniformTextSection> rest(new UniformTextSection(font, colour));
  int position = 0;
  for (size_t i = 0; i < atoms.size(); ++i) {
    TextAtom &atom = atoms[i];
    const int next = position + atom.numChars;
    if (index == position) {
      rest->atoms.assign(atoms.begin() + long(i), atoms.end());
      atoms.erase(atoms.begin() + long(i), atoms.end());
      break;
    }
    if (index > position && index < next) {
      // The second half is taken while the atom still holds the whole word. Cutting "hello" at 2
      // moves "llo" and the atoms after it and leaves "he" here, both halves measured anew.
      rest->atoms.push_back(measuredAtom(atom.atomText.substring(index - position)));
      atom = measuredAtom(atom.atomText.substring(0, index - position));
      rest->atoms.insert(rest->atoms.end(), atoms.begin() + long(i) + 1, atoms.end());
      atoms.erase(atoms.begin() + long(i) + 1, atoms.end());
      break;
    }
    position = next;
  }
  return rest;
}

// Only a joined word is measured again, so `other` must use the same font for its remaining widths
// to stay right. "hel" followed by "lo w" becomes "hello", a blank and "w"; blanks and line breaks
// that meet at the seam stay separate atoms.
void UniformTextSection::append(UniformTextSection &other) {
  if (other.atoms.empty()) return;
  size_t from = 0;
  if (!atoms.empty()) {
    TextAtom &last = atoms.back();
    const TextAtom &first = other.atoms.front();
    if (!juce::CharacterFunctions::isWhitespace(last.atomText.getLastCharacter()) && !first.isWhitespace()) {
      last.atomText += first.atomText;
      last.numChars += first.numChars;
      last.width = measure(font, last.atomText);
      from = 1;
    }
  }
  atoms.insert(atoms.end(), other.atoms.begin() + long(from), other.atoms.end());
  other.atoms.clear();
}

void UniformTextSection::setFont(const juce::Font &newFont) {
  if (newFont == font) return;
  font = newFont;
  for (auto &atom : atoms) atom.width = measure(font, atom.atomText);
}

void UniformTextSection::appendAllText(juce::String &dest) const {
  for (const auto &atom : atoms) dest += atom.atomText;
}

void UniformTextSection::appendSubstring(juce::String &dest, int sectionStart, int start, int end) const {
  int position = sectionStart;
  for (const auto &atom : atoms) {
    const int next = position + atom.numChars;
    // Each overlapping atom gives its share: for "ab cdef" at section start 0 and the range 1 to
    // 5, the atoms add "b", the blank and "cd".
    if (next > start && position < end) {
      const int from = juce::jmax(start, position) - position;
      const int to = juce::jmin(end, next) - position;
      dest += atom.atomText.substring(from, to);
    } else if (position >= end) {
      break;
    }
    position = next;
  }
}

int UniformTextSection::getTotalLength() const {
  int total = 0;
  for (const auto &atom : atoms) total += atom.numChars;
  return total;
}
