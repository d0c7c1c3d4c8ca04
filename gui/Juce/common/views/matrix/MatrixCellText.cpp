// Cell texts of the matrix table view.
#include "MatrixCellText.h"

#include <cstdio>

namespace MatrixCellText {

namespace {
// Cut after at most `digits` characters past the first point (no rounding); a text without a point
// is unchanged.
juce::String keepDecimals(const juce::String &text, int digits) {
  const int point = text.indexOfChar('.');
  return point < 0 ? text : text.substring(0, point + 1 + digits);
}
}  // namespace

juce::String cellText(int kind, double number, int integer, const char *text) {
  switch (kind) {
    case 0: {
      char buffer[64];
      std::snprintf(buffer, sizeof buffer, "%.7g", number);
      return buffer;
    }
    case 1:
      return juce::String(integer);
    case 2:
    case 3:
      return text ? juce::String::fromUTF8(text) : juce::String();
    default:
      return {};
  }
}

juce::String formatString(const juce::String &text, bool isNumber, int width, const Measure &measure) {
  if (measure(text) <= width) return text;
  juce::String result = text;
  bool fits = false;
  if (isNumber) {
    for (int d = 3; d >= 0 && !fits; --d) {
      result = keepDecimals(result, d);
      fits = measure(result) <= width;
    }
  } else {
    for (int k = text.length() - 1; k >= 0 && !fits; --k) {
      result = text.substring(0, k) + "...";
      fits = measure(result) <= width;
    }
  }
  // The text's own first characters: the last candidate of a cut text is only "...".
  if (!fits) result = text.substring(0, 3) + "...";
  return result;
}

juce::String shortenHeader(const juce::String &name, int columnWidth, const Measure &measure) {
  if (measure(name) < columnWidth - 8) return name;
  juce::String kept = name, candidate = name;
  // Ends when nothing is left to drop: an empty name is as short as it gets.
  while (kept.isNotEmpty() && columnWidth - 8 < measure(candidate)) {
    kept = kept.dropLastCharacters(1);
    candidate = kept + "..";
  }
  return candidate;
}

TextType classify(const juce::String &text) {
  if (text.isEmpty()) return TextType::text;
  const juce::juce_wchar first = text[0];
  if (!(juce::CharacterFunctions::isDigit(first) || first == '-')) return TextType::text;
  bool point = false;
  for (int i = 1; i < text.length(); ++i) {
    const juce::juce_wchar c = text[i];
    if (c == '.')
      point = true;
    else if (!juce::CharacterFunctions::isDigit(c))
      return TextType::text;
  }
  return point ? TextType::decimal : TextType::integer;
}

}  // namespace MatrixCellText
