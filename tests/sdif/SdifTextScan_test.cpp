// Word-level readers of the text forms, from streams and from growing strings.
#include "SdifLibTestSupport.h"

using namespace sdiflib;

namespace {

// Holds the one helper the tests share. The checks on reports() look at what the library readers
// have reported, so a test that provokes a report has to clear it before asserting silence.
class ScanTest : public LibFixture {
 protected:
  // Writes the text by its size, then rewinds so a reader starts at the first byte. The caller
  // closes the file.
  FILE* stream(const std::string& text) {
    FILE* f = tmpfile();
    fwrite(text.data(), 1, text.size(), f);
    rewind(f);
    return f;
  }
};

TEST_F(ScanTest, WordsUpToDelimiters) {
  struct Case {
    const char* text;
    int result;
    const char* word;
    // Characters consumed, not the word's length: " Frequency," is 1 blank, 9 letters and the
    // comma, so 11. "1NVT NameValueTable;" gives 6, the word, the blank and the N that shows
    // another word follows instead of a delimiter.
    size_t counted;
  } cases[] = {
      {" Frequency, Amplitude, Phase, Confidence }", ',', "Frequency", 11},
      {" Confidence }", '}', "Confidence", 13},
      {"1NVT NameValueTable;", -1, "1NVT", 6},
      {"abc", 4, "abc", 3},
  };
  for (const Case& c : cases) {
    FILE* f = stream(c.text);
    char word[_SdifStringLen];
    size_t counted = 0;
    EXPECT_EQ(SdiffGetStringUntil(f, word, sizeof word, &counted, SdifReservedChars), c.result) << c.text;
    EXPECT_STREQ(word, c.word) << c.text;
    EXPECT_EQ(counted, c.counted) << c.text;
    fclose(f);

    // The string form has no counter, but must give the same word and result as the stream.
    SdifStringP s = SdifStringNew();
    SdifStringAppend(s, c.text);
    EXPECT_EQ(SdiffGetStringUntilfromSdifString(s, word, sizeof word, SdifReservedChars), c.result) << c.text;
    EXPECT_STREQ(word, c.word) << c.text;
    SdifStringFree(s);
  }
}

TEST_F(ScanTest, WordLengthLimit) {
  char word[_SdifStringLen];
  size_t counted = 0;
  FILE* f = stream(std::string(1023, 'w') + ",");
  EXPECT_EQ(SdiffGetWordUntil(f, word, sizeof word, &counted, SdifReservedChars), ',') << "1023 characters fit";
  fclose(f);
  EXPECT_TRUE(reports().empty());
  // One character more than fits: 1024 would leave no room for the terminator.
  f = stream(std::string(1024, 'w') + ",");
  // Taken before the call, so SdifFatalSince answers for this read alone.
  unsigned int mark = SdifFatalMark();
  EXPECT_EQ(SdiffGetWordUntil(f, word, sizeof word, &counted, SdifReservedChars), 32);
  EXPECT_TRUE(reported(eTokenLength));
  EXPECT_TRUE(SdifFatalSince(mark)) << "a word too long ends the operation";
  EXPECT_EQ(strlen(word), 1023u) << "the buffer stays terminated";
  fclose(f);
}

TEST_F(ScanTest, Signatures) {
  size_t counted = 0;
  SdifSignature sig = 0;
  FILE* f = stream("  1TRC { Index");
  EXPECT_EQ(SdiffGetSignature(f, &sig, &counted), 'C');
  EXPECT_EQ(sig, SdifStringToSignature("1TRC"));
  EXPECT_EQ(fgetc(f), ' ') << "the blank after four characters is left unread";
  fclose(f);
  // The brace comes after three characters and ends the signature early; it is returned as the
  // last character read.
  f = stream("1AB{");
  EXPECT_EQ(SdiffGetSignature(f, &sig, &counted), '{');
  EXPECT_EQ(sig, SdifStringToSignature("1AB")) << "zero low byte";
  fclose(f);
  f = stream("   ");
  EXPECT_EQ(SdiffGetSignature(f, &sig, &counted), 4);
  // sig still held "1AB" from the read before, so zero shows that the call itself resets it.
  EXPECT_EQ(sig, 0u);
  fclose(f);
  EXPECT_TRUE(reports().empty()) << "the end of input while reading a signature is no fault";
}

TEST_F(ScanTest, EndInsideWhiteSpace) {
  FILE* f = stream("   ");
  SdiffReadSpace(f);
  EXPECT_TRUE(reported(eEof)) << "a stream ending in white space where a word is expected";
  fclose(f);
  // Drops the stream's report, so the emptiness check below speaks for the string form alone.
  reports().clear();
  SdifStringP s = SdifStringNew();
  SdifStringAppend(s, "   ");
  EXPECT_EQ(SdiffReadSpacefromSdifString(s), 3u);
  EXPECT_TRUE(reports().empty()) << "the string form reports nothing";
  SdifStringFree(s);
}

TEST_F(ScanTest, WeakReadKeepsBlanksAndQuotedCharacters) {
  char word[_SdifStringLen];
  SdifStringP s = SdifStringNew();
  // With ";" as the sole delimiter the blank is an ordinary character and stays in the word.
  SdifStringAppend(s, "tree way;");
  EXPECT_EQ(SdiffGetStringWeakUntilfromSdifString(s, word, sizeof word, ";"), ';');
  EXPECT_STREQ(word, "tree way");
  SdifStringFree(s);
  FILE* f = stream("'a' 'b'");
  char chars[2];
  EXPECT_EQ(SdiffScanChar(f, chars, 2), 2);
  EXPECT_EQ(chars[0], 'a');
  EXPECT_EQ(chars[1], 'b');
  fclose(f);
  size_t counted = 0;
  // The escape ends at ";", which is no hex digit, so the text is abc, the control character, then
  // the delimiter that the skip does not reach.
  f = stream("abc\x01;");
  EXPECT_EQ(SdifSkipASCIIUntil(f, &counted, ";"), 1) << "a control character stops the skip";
  fclose(f);
}

}  // namespace
