// A run of a text field's content in one font and one colour, held as measured atoms.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

#include "TextAtom.h"

/// Owns its atoms; owned by its field (or by an undo action's list of removed sections). Widths are
/// measured on the message thread, each under JUCE's message-manager lock.
class UniformTextSection {
 public:
  /// `text` split into words, runs of blanks and line breaks, each measured in `font`.
  UniformTextSection(const juce::String &text, const juce::Font &font, juce::Colour colour);
  /// The same font and colour and a copy of every atom with its text, width and count.
  UniformTextSection(const UniformTextSection &other) = default;
  UniformTextSection &operator=(const UniformTextSection &) = delete;

  /// Everything from `index` on goes to a new section (the caller owns it); this keeps the rest.
  std::unique_ptr<UniformTextSection> split(int index);
  /// Moves `other`'s atoms to the end of this section, joining a word cut between the two.
  void append(UniformTextSection &other);
  /// Gives every atom `newFont`, measuring them again when it differs.
  void setFont(const juce::Font &newFont);
  /// Adds every atom's text.
  void appendAllText(juce::String &dest) const;
  /// Adds the characters of the content range [start, end) that this section holds, this section
  /// starting at content index `sectionStart`.
  void appendSubstring(juce::String &dest, int sectionStart, int start, int end) const;
  /// Characters in the section.
  int getTotalLength() const;
  int getNumAtoms() const { return int(atoms.size()); }
  const TextAtom &getAtom(int index) const { return atoms[size_t(index)]; }

  /// The width of `text` in `font`, measured under JUCE's message-manager lock.
  static float measure(const juce::Font &font, const juce::String &text);

  juce::Font font;
  juce::Colour colour;

 private:
  UniformTextSection(const juce::Font &font, juce::Colour colour);
  /// An atom of all of `text`, measured in this section's font.
  TextAtom measuredAtom(const juce::String &text) const;

  std::vector<TextAtom> atoms;
};
