// The view base's configuration text: comma-separated "word values" items, of which every view
// understands the two colours.
#include "ZenkEditor.h"

juce::Colour ZenkEditor::parseColor(const juce::String &text) {
  const int first = text.indexOfChar(' ');
  if (first <= 0) return juce::Colours::white;
  // Only the low eight bits of each number count, as the channels are bytes.
  auto channel = [](const juce::String &piece) { return juce::uint8(piece.trim().getIntValue() & 0xff); };
  const juce::uint8 red = channel(text.substring(0, first));
  const int second = text.indexOfChar(first + 1, ' ');
  if (second < 0) return juce::Colour(red, juce::uint8(255), juce::uint8(255));
  const juce::uint8 green = channel(text.substring(first + 1, second));
  // Anything after a third number (an alpha, say) is not read: the colour stays opaque.
  const int third = text.indexOfChar(second + 1, ' ');
  const juce::uint8 blue =
      channel(third < 0 ? text.substring(second + 1) : text.substring(second + 1, third));
  return juce::Colour(red, green, blue);
}

void ZenkEditor::setPropertyByString(const juce::String &text) {
  if (text.isEmpty()) return;
  const int blank = text.indexOfChar(' ');
  if (blank <= 0) return;
  const juce::String word = text.substring(0, blank).trim();
  const juce::String value = text.substring(blank + 1);
  if (word == "bgcolor")
    setBackgroundColor(parseColor(value));
  else if (word == "fgcolor")
    setForegroundColor(parseColor(value));
}

void ZenkEditor::setConfigByString(const juce::String &text) {
  if (text.isEmpty()) return;
  int comma = text.indexOfChar(',');
  // A text without items, or one that opens with a comma, is a single item as it stands.
  if (comma <= 0) {
    setPropertyByString(text);
    return;
  }
  int start = 0;
  while (comma >= 0) {
    setPropertyByString(text.substring(start, comma).trim());
    start = comma + 1;
    comma = text.indexOfChar(start, ',');
  }
  setPropertyByString(text.substring(start).trim());
}
