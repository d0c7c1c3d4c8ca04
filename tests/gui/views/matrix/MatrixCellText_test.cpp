// Cell texts: values as text, fitting to a width (decimals first for numbers, then an ellipsis),
// header names shortened with "..", and the type an edited text is written as.
#include "MatrixCellText.h"

#include <gtest/gtest.h>

namespace {
// Every character 6 pixels wide: widths are exact and independent of fonts.
int sixEach(const juce::String &s) { return 6 * s.length(); }
}  // namespace

TEST(MatrixCellText, CellTextsByKind) {
  char copied[] = "[matrix 3 4]";
  struct Case {
    int kind;
    double number;
    int integer;
    const char *text;
    const char *expected;
  } cases[] = {
      {0, 3.14159265358979, 0, nullptr, "3.141593"},
      {0, 1.0e12, 0, nullptr, "1e+12"},
      {0, -0.5, 0, nullptr, "-0.5"},
      {1, 0.0, -42, nullptr, "-42"},
      {2, 0.0, 0, "label \xc3\xa9t\xc3\xa9", "label \xc3\xa9t\xc3\xa9"},
      {2, 0.0, 0, nullptr, ""},
      {3, 0.0, 0, copied, "[matrix 3 4]"},
      {4, 7.0, 7, "x", ""},
      {9, 7.0, 7, "x", ""},
  };
  for (const Case &c : cases)
    EXPECT_EQ(MatrixCellText::cellText(c.kind, c.number, c.integer, c.text),
              juce::String::fromUTF8(c.expected))
        << "kind " << c.kind;
}

TEST(MatrixCellText, FittingLosesDecimalsThenCharacters) {
  struct Case {
    const char *text;
    bool isNumber;
    int width;
    const char *expected;
  } cases[] = {
      {"12.345678", true, 54, "12.345678"},  // fits as it is
      {"12.345678", true, 53, "12.345"},     // 3 decimals kept
      {"12.345678", true, 30, "12.34"},      // 2
      {"12.345678", true, 24, "12.3"},       // 1
      {"12.345678", true, 18, "12."},        // 0: the point stays
      {"12345.678", true, 30, "123..."},     // even "12345." does not fit: three characters and "..."
      {"1234567", true, 24, "123..."},       // no point to cut at
      {"abcdefgh", false, 48, "abcdefgh"},
      {"abcdefgh", false, 47, "abcd..."},
      {"abcdefgh", false, 24, "a..."},
      {"abcdefgh", false, 18, "..."},
      {"abcdefgh", false, 12, "abc..."},  // nothing fits: first three characters and "..."
      {"", false, 0, ""},
  };
  for (const Case &c : cases)
    EXPECT_EQ(MatrixCellText::formatString(c.text, c.isNumber, c.width, sixEach), juce::String(c.expected))
        << c.text << " in " << c.width;
}

TEST(MatrixCellText, HeaderNamesShortenWithTwoDotsAndStopAtEmpty) {
  struct Case {
    const char *name;
    int columnWidth;
    const char *expected;
  } cases[] = {
      {"gain", 50, "gain"},          // 24 < 42
      {"frequency", 50, "frequ.."},  // 54 is too wide: cut until 42 fits
      {"frequencies", 50, "frequ.."},
      {"abcdefg", 50, "abcdefg"},  // exactly 42 already fits the loop's test
      {"abc", 8, ".."},            // nothing fits: the name runs out and the loop ends
      {"", 8, ""},
  };
  for (const Case &c : cases)
    EXPECT_EQ(MatrixCellText::shortenHeader(c.name, c.columnWidth, sixEach), juce::String(c.expected))
        << c.name;
}

TEST(MatrixCellText, EditedTextsAreTypedByTheirCharacters) {
  using T = MatrixCellText::TextType;
  struct Case {
    const char *text;
    T type;
  } cases[] = {
      {"12", T::integer},  {"-7", T::integer},    {"-", T::integer}, {"0", T::integer}, {"1.5", T::decimal},
      {"-2.", T::decimal}, {"1.2.3", T::decimal}, {"1e5", T::text},  {"abc", T::text},  {"", T::text},
      {".5", T::text},     {" 1", T::text},       {"1-", T::text},   {"+1", T::text},
  };
  for (const Case &c : cases) EXPECT_EQ(MatrixCellText::classify(c.text), c.type) << c.text;
}
