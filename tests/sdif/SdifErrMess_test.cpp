// Tests of SDIF error reporting: the numbered table, report texts, handler routing, counts.
#include "SdifTestSupport.h"

#include <string>

using sdiftest::SdifFixture;

namespace {

// Raises errors by tag, with and without a file, and checks what reaches the handlers, the error
// stream, the file's own records and the fatal mark. The fixture collects handler calls in got(),
// while text the library prints itself is fetched with takeErrStream(). Tests that open a file
// look at its records before closing it.
class SdifErrMessTest : public SdifFixture {};

TEST_F(SdifErrMessTest, TableGivesEachTagItsLevel) {
  // Indexed by tag number, so a new tag needs its level at the same place here: entry 22, eFatal,
  // belongs to eAllocFail.
  const SdifErrorLevelET levels[SdifNbErrorTags] = {
      eNoLevel, eNoLevel, eWarning, eWarning, eFatal,   eError,   eError,   eWarning, eWarning, eWarning, eError,
      eWarning, eWarning, eWarning, eWarning, eError,   eError,   eError,   eError,   eWarning, eWarning, eFatal,
      eFatal,   eFatal,   eWarning, eWarning, eWarning, eWarning, eFatal,   eWarning, eWarning, eWarning, eFatal};
  for (int tag = 0; tag < SdifNbErrorTags; tag++) {
    EXPECT_EQ(gSdifErrMessFormat[tag].Tag, tag) << "rows are in tag order";
    EXPECT_EQ(gSdifErrMessFormat[tag].Level, levels[tag]) << "level of tag " << tag;
  }
}

TEST_F(SdifErrMessTest, MessageLinePerTag) {
  struct Case {
    SdifErrorTagET tag;
    const char* message;
    const char* line;
  } cases[] = {
      {eFalse, "ignored", "Warning unknown"},
      {eNoError, "ignored", "No Error"},
      {eEof, "Sdiffread 12", "End of file : Sdiffread 12\n"},
      {eUnDefined, "Frame Type 'XXXX'", "Frame Type 'XXXX' undefined\n"},
      {eBadMode, "this mode doesn't exist", "Bad mode at sdif file opening (-1), this mode doesn't exist\n"},
      {eBadStdFile, "stdin", "Bad standart file or bad mode (-1), stdin\n"},
      {eFileNotFound, "a.sdif", "File not found or permission denied: \"a.sdif\"\n"},
      {eTokenLength, "word", "Token too long : 'word'\n"},
  };
  for (const Case& c : cases) {
    char text[4096];
    // With a null file there is no mode to show, so the two mode messages print -1.
    SdifFsPrintError(text, sizeof text, nullptr, c.tag, c.message);
    std::string s(text);
    // Only the end is compared, as the head of a report varies with the tag's level and number.
    // Table lines that already end in a line break leave a blank line after the message.
    std::string expectedTail = std::string("--> ") + c.line + "\n";
    EXPECT_EQ(s.substr(s.size() - expectedTail.size()), expectedTail) << "message line of tag " << c.tag;
  }
}

TEST_F(SdifErrMessTest, FatalWithoutFileGoesToTheErrorHandlerAndEndsTheOperation) {
  // The mark is taken before the error because SdifFatalSince tells only of fatal errors raised
  // after it.
  unsigned int mark = SdifFatalMark();
  EXPECT_EQ(_SdifError(eAllocFail, "x"), 0u) << "without a file the count is 0";
  ASSERT_EQ(got().size(), 1u) << "the handler runs once";
  EXPECT_EQ(got()[0].text, "*Sdif* Fatal Error 22:\n  SdifFile: (no sdiffile)--> Attempt to allocate memory : 'x'\n\n");
  EXPECT_EQ(got()[0].level, eFatal);
  EXPECT_EQ(got()[0].file, nullptr);
  EXPECT_FALSE(got()[0].warning);
  EXPECT_TRUE(SdifFatalSince(mark)) << "the operation in progress is marked as failed";
  EXPECT_FALSE(SdifFatalSince(SdifFatalMark())) << "a new mark starts clean";
}

TEST_F(SdifErrMessTest, DefaultExitFunctionNeverEndsTheProcess) {
  // Puts the library's own exit function in place, so reaching the lines after the fatal eEof is
  // itself part of the test.
  SdifSetExitFunc(SdifExit);
  unsigned int mark = SdifFatalMark();
  _SdifError(eEof, "short");
  EXPECT_TRUE(SdifFatalSince(mark)) << "still here, and the operation is marked as failed";
  EXPECT_NE(sdiftest::takeErrStream().find("*Sdif* fatal error: operation abandoned"), std::string::npos);
}

TEST_F(SdifErrMessTest, WarningsAndErrorsAreCountedOnTheFile) {
  SdifFileP file = SdifFOpen("counts", ePredefinedTypes);
  EXPECT_EQ(SdifFLastErrorTag(file), eNoError) << "a file without errors";
  EXPECT_EQ(SdifFLastError(file), nullptr);
  // eReDefined counts as an error, eFileNotFound and eSyntax as warnings. So the file holds 3
  // errors and 2 warnings, and asking up to eWarning gives 3 + 2 = 5. Index 3 of got() below is
  // the eFileNotFound report.
  for (int i = 0; i < 3; i++) _SdifFError(file, eReDefined, "x");
  EXPECT_EQ(_SdifFError(file, eFileNotFound, "w1"), 1u) << "the result counts the tag's level";
  _SdifFError(file, eSyntax, "w2");
  EXPECT_EQ(SdifFNumErrors(file, eError), 3) << "errors and fatal errors";
  EXPECT_EQ(SdifFNumErrors(file, eWarning), 5) << "every level up to warnings";
  EXPECT_EQ(SdifFNumErrors(file, (SdifErrorLevelET)9), -1) << "an illegal level fails, it does not stop";
  EXPECT_EQ(SdifFLastErrorTag(file), eSyntax);
  EXPECT_STREQ(SdifFLastError(file)->UserMess, "w2") << "the record keeps a copy of the message";
  EXPECT_TRUE(got()[3].warning) << "tag 24 goes to the warning handler";
  EXPECT_EQ(got()[3].file, file);
  EXPECT_EQ(file->ErrorCount[eWarning], 2u);
  SdifFClose(file);
}

TEST_F(SdifErrMessTest, RemarksGoToTheErrorStreamOnlyWhenEnabled) {
  _SdifError(eNoError, "x");
  EXPECT_TRUE(got().empty()) << "no handler for level 4";
  // Taking the text also empties the stream; otherwise this remark would still be there at the
  // last check.
  EXPECT_NE(sdiftest::takeErrStream().find("--> No Error\n"), std::string::npos);
  SdifDisableErrorOutput();
  _SdifError(eNoError, "x");
  EXPECT_EQ(sdiftest::takeErrStream(), "") << "disabled output prints nothing";
}

TEST_F(SdifErrMessTest, DefaultHandlersPrintTheTextUnchanged) {
  SdifSetWarningFunc(SdifDefaultWarningFunc);
  // The message holds conversion signs on purpose: a handler that used the finished text as a
  // format would look for arguments nobody passed.
  _SdifError(eSyntax, "width %d of %s");
  std::string out = sdiftest::takeErrStream();
  EXPECT_NE(out.find("Syntax error: width %d of %s"), std::string::npos) << "no second formatting pass";
}

TEST_F(SdifErrMessTest, ReportShowsTheFileModeAndCurrentHeaders) {
  SdifFileP file = SdifFOpen("shown", ePredefinedTypes);
  // The mode is set by hand, as the record was not opened for writing; it shows as the 1 in the
  // last line of the report.
  file->Mode = eWriteFile;
  SdifFSetCurrFrameHeader(file, SdifStringToSignature("1TRC"), 40, 1, 3, 0.5);
  SdifFSetCurrMatrixHeader(file, SdifStringToSignature("1TRC"), Float4, 2, 4);
  char text[4096];
  SdifFsPrintError(text, sizeof text, file, eBadStdFile, "stdin");
  EXPECT_STREQ(text,
               "*Sdif* Error 16:\n  SdifFile: shown\n"
               "  FramH : 1TRC   Size: 0x0028   NbMatrix: 1   NumID: 3   Time: 0.5\n"
               "  MtrxH :   1TRC   DataWidth: 0004   Rows: 2   Columns: 4\n"
               "--> Bad standart file or bad mode (1), stdin\n\n");
  SdifFClose(file);
}

TEST_F(SdifErrMessTest, ErrorListRecords) {
  SdifErrorLP list = SdifCreateErrorL(nullptr);
  // The caller owns the counts. Each insertion raises the entry of the tag's level and returns it,
  // so two warnings give 1, then 2.
  unsigned int counts[SdifNbErrorLevel] = {0, 0, 0, 0, 0};
  EXPECT_EQ(SdifLastErrorTag(list), eNoError);
  EXPECT_EQ(SdifInsertTailError(list, counts, eMtrxUsedYet, "m"), 1u);
  EXPECT_EQ(SdifInsertTailError(list, counts, eExistYet, "n"), 2u);
  EXPECT_EQ(counts[eWarning], 2u);
  EXPECT_EQ(SdifLastErrorTag(list), eExistYet);
  EXPECT_EQ(SdifLastError(list)->Level, eWarning);
  SdifKillErrorL(list);
}

}  // namespace
