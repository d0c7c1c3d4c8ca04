// The texts of the matrix table's cells: a cell's value as text, texts fitted to a width, header
// names shortened with "..", and the type an edited text is written as.
#pragma once

#include <juce_core/juce_core.h>

#include <functional>

/// Pure functions; widths come from the caller's measure, so that fitting is tested without fonts.
namespace MatrixCellText {

/// A text's width in pixels.
using Measure = std::function<int(const juce::String &)>;

/// The text of a cell of the given kind: 0 the number with "%.7g", 1 the integer, 2 and 3 the text
/// (UTF-8; null reads as empty), any other kind nothing.
juce::String cellText(int kind, double number, int integer, const char *text);

/// The text unchanged when it fits `width`; a number first loses decimals (3, 2, 1, 0 kept after the
/// point); another text is cut one character at a time with "..." appended; whatever still does not
/// fit becomes its first three characters and "...".
juce::String formatString(const juce::String &text, bool isNumber, int width, const Measure &measure);

/// A column name for a header cell `columnWidth` wide: unchanged unless its width is at least
/// `columnWidth` - 8; then characters are dropped from its end, ".." appended, until it fits (or
/// nothing is left of the name).
juce::String shortenHeader(const juce::String &name, int columnWidth, const Measure &measure);

/// How an edited text is written to a table whose values are not all floats.
enum class TextType { integer, decimal, text };
/// Integer: not empty, a digit or '-' first, digits after. Decimal: the same with '.' allowed after
/// the first character. Anything else is a text.
TextType classify(const juce::String &text);

}  // namespace MatrixCellText
