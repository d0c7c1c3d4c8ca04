// One unit of a text field's layout: a word, a run of blanks or a line break, with its width.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/// A plain value owned by its section.
struct TextAtom {
  /// The atom's characters; a carriage return and line feed pair is kept as the line feed alone.
  juce::String atomText;
  /// Width of the text in its section's font, in pixels.
  float width = 0.0f;
  /// Characters the atom stands for in the content.
  int32_t numChars = 0;

  bool isWhitespace() const { return juce::CharacterFunctions::isWhitespace(atomText[0]); }
  bool isNewLine() const { return atomText[0] == '\r' || atomText[0] == '\n'; }
  /// The characters the atom stands for.
  juce::String getTrimmedText() const { return atomText.substring(0, numChars); }
};
