// Which letter a key press stands for, for the views' command letters (copy, cut, paste...).
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/// Whether the key is `letter` (given in lower case) by its key code or by its text, in either
/// case: a command letter arrives with one or the other depending on the host and the modifiers.
inline bool isLetterKey(const juce::KeyPress &key, char letter) {
  const juce::juce_wchar lower = juce::juce_wchar(letter);
  return juce::CharacterFunctions::toLowerCase(juce::juce_wchar(key.getKeyCode())) == lower ||
         juce::CharacterFunctions::toLowerCase(key.getTextCharacter()) == lower;
}
