// Tests of the SDIF file record: opening by name and mode, failures, current headers, user data.
#include "SdifTestSupport.h"

#include <cfloat>
#include <string>
#include <unistd.h>

using sdiftest::SdifFixture;

namespace {

// These tests open file records by name and mode and inspect their fields and the reports the
// fixture collects in got(). Where no stream matters they open in mode ePredefinedTypes, which
// needs no file on disk, so the name given there is arbitrary. Failed opens give null whatever the
// cause, so report tags tell them apart. One test switches off the library-wide initialised flag,
// which the others depend on, and puts it back.
class SdifFileTest : public SdifFixture {
 protected:
  // The leaf is joined without a separator, since TempDir ends in one.
  std::string tempPath(const char* leaf) { return std::string(::testing::TempDir()) + leaf; }
};

TEST_F(SdifFileTest, StandardStreamsByNameAndMode) {
  struct Case {
    const char* name;
    SdifFileMode mode;
    FILE* stream;
  } cases[] = {{"", eReadFile, stdin}, {"-", eWriteFile, stdout}, {"stdin", eReadFile, stdin},
               {"stdout", eWriteFile, stdout}};
  for (const Case& c : cases) {
    SdifFileP file = SdifFOpen(c.name, c.mode);
    ASSERT_NE(file, nullptr) << "'" << c.name << "' in mode " << c.mode;
    EXPECT_EQ(file->Stream, c.stream) << "'" << c.name << "' in mode " << c.mode;
    SdifFClose(file);  // must not close the standard stream
  }
  EXPECT_TRUE(got().empty());
}

TEST_F(SdifFileTest, FailedOpensReportAndGiveNoRecord) {
  // The mode is a plain int so that the table can hold 7, which is no open mode. A null modeShown
  // skips the check of the report text.
  struct Case {
    const char* name;
    int mode;
    SdifErrorTagET first;
    const char* modeShown;
  } cases[] = {
      {"stderr", eWriteFile, eBadStdFile, "(1)"},
      {"stdin", eWriteFile, eBadStdFile, "(1)"},
      {"stdout", eReadWriteFile, eBadStdFile, "(3)"},
      {"x.sdif", 7, eBadMode, "(7)"},
      {"/nonexistent/dir/x.sdif", eReadFile, eFileNotFound, nullptr},
  };
  for (const Case& c : cases) {
    got().clear();
    EXPECT_EQ(SdifFOpen(c.name, (SdifFileMode)c.mode), nullptr) << c.name;
    ASSERT_FALSE(got().empty());
    // The first report gives the cause and the last the general failure; for the missing directory
    // one tag serves as both.
    EXPECT_EQ(got()[0].tag, c.first) << c.name;
    if (c.modeShown) {
      EXPECT_NE(got()[0].text.find(c.modeShown), std::string::npos) << "the open mode is shown";
    }
    EXPECT_EQ(got().back().tag, eFileNotFound) << "every failed open ends with tag 24";
  }
}

TEST_F(SdifFileTest, SelectionIsSplitOffTheName) {
  std::string path = tempPath("sdif_file_test_sel.sdif");
  FILE* f = fopen(path.c_str(), "wb");
  fclose(f);
  // An empty file is enough here, because opening for reading succeeds without any content.
  SdifFileP file = SdifFOpen((path + "::#1").c_str(), eReadFile);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(std::string(file->Name), path) << "Name is the text before the last '::'";
  EXPECT_EQ(file->IsSeekable, 1) << "a plain file can seek";
  SdifFClose(file);
  unlink(path.c_str());

  std::string missing = tempPath("sdif_file_test_missing.sdif::#1");
  EXPECT_EQ(SdifFOpen(missing.c_str(), eReadFile), nullptr);
  ASSERT_FALSE(got().empty());
  EXPECT_NE(got().back().text.find(missing), std::string::npos) << "tag 24 names the whole text";
}

TEST_F(SdifFileTest, FreshRecordFields) {
  SdifFileP file = SdifFOpen("Predefined", ePredefinedTypes);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->Stream, nullptr) << "mode 4 has no stream";
  EXPECT_EQ(file->IsSeekable, 0);
  EXPECT_EQ(file->FormatVersion, 3);
  EXPECT_EQ(file->TypesVersion, 1);
  // This is the lowest finite double, so no finite frame time can come before it.
  EXPECT_EQ(file->PrevTime, -DBL_MAX);
  EXPECT_EQ(file->NameValues->HashSize, 31u);
  EXPECT_EQ(file->MatrixTypesTable->HashSize, 127u);
  EXPECT_EQ(file->CurrOneRow->DataType, (SdifUInt4)Float4);
  EXPECT_EQ(file->MtrxUsed->NbSignatureMax, 16u);
  EXPECT_EQ(file->CurrFramH, nullptr) << "headers are made on first use";
  EXPECT_EQ(SdifFGetUserData(file, 0), nullptr) << "no user data yet";
  SdifFClose(file);
}

TEST_F(SdifFileTest, UserDataUpToTen) {
  SdifFileP file = SdifFOpen("u", ePredefinedTypes);
  // Only the addresses matter; the ints are never set or read. The extra slot supplies the pointer
  // to be refused.
  int slots[MaxUserData + 1];
  // Each add returns the index under which the pointer can be fetched, 0 to 9.
  for (int i = 0; i < MaxUserData; i++) EXPECT_EQ(SdifFAddUserData(file, &slots[i]), i);
  EXPECT_EQ(SdifFAddUserData(file, &slots[MaxUserData]), -1) << "an eleventh pointer is refused, not stored";
  EXPECT_EQ(SdifFGetUserData(file, 9), &slots[9]);
  EXPECT_EQ(SdifFGetUserData(file, 10), nullptr);
  EXPECT_EQ(SdifFGetUserData(file, -1), nullptr);
  SdifFClose(file);
}

TEST_F(SdifFileTest, CurrentHeadersAndOneRow) {
  SdifFileP file = SdifFOpen("h", ePredefinedTypes);
  SdifFSetCurrFrameHeader(file, SdifStringToSignature("1FQ0"), 48, 2, 7, 1.25);
  EXPECT_EQ(SdifFCurrFrameSignature(file), SdifStringToSignature("1FQ0"));
  EXPECT_EQ(SdifFCurrNbMatrix(file), 2u);
  EXPECT_EQ(SdifFCurrID(file), 7u);
  EXPECT_EQ(SdifFCurrTime(file), 1.25);
  SdifFSetCurrMatrixHeader(file, SdifStringToSignature("1FQ0"), Int2, 5, 3);
  EXPECT_EQ(SdifFCurrNbRow(file), 5u);
  EXPECT_EQ(SdifFCurrNbCol(file), 3u);
  EXPECT_EQ(SdifFCurrOneRow(file)->NbData, 3u) << "the one-row follows the column count";
  EXPECT_EQ(SdifFCurrOneRow(file)->DataType, (SdifUInt4)Int2) << "and the data type";
  // The value is cut toward zero on its way into an Int2 column, so -7.9 reads back as -7 and not
  // -8.
  SdifFSetCurrOneRowCol(file, 2, -7.9);
  EXPECT_EQ(SdifFCurrOneRowCol(file, 2), -7.0);
  SdifMatrixTypeP type = SdifTestMatrixType(file, SdifStringToSignature("1FQ0"));
  EXPECT_EQ(SdifFCurrOneRowColName(file, type, "Mode"), -7.0) << "Mode is column 2 of 1FQ0";
  // The elements must have the row's current data type and fill its 3 columns, as the call gets a
  // bare pointer with neither type nor count.
  const SdifInt2 row[3] = {1, 2, 3};
  SdifFSetCurrOneRow(file, row);
  EXPECT_EQ(SdifFCurrOneRowCol(file, 3), 3.0);
  EXPECT_EQ(SdifFCleanCurrSignature(file), 0u);

  SdifFSetCurrFrameHeader(file, SdifStringToSignature("1FQ0"), _SdifUnknownSize, 0xFFFFFFFFu, 0, 0);
  // The table is sized with an eye to the matrix count in the current frame header, here the
  // largest 32-bit number, so that header is set first.
  SdifFReInitMtrxUsed(file);
  EXPECT_LE(file->MtrxUsed->NbSignatureMax, 1024u) << "a huge announced matrix count allocates nothing huge";
  // 2000 signatures exceed the 1024 allowed above, so the table has to grow on the way for 1999 to
  // be found.
  for (SdifSignature s = 1; s <= 2000; s++) SdifFPutInMtrxUsed(file, s);
  EXPECT_EQ(SdifFIsInMtrxUsed(file, 1999), 1999u) << "the used-matrix table grows with the matrices met";
  SdifFClose(file);
}

TEST_F(SdifFileTest, UninitialisedLibraryGivesNoRecord) {
  // The flag is global to the process. The check that follows is an EXPECT, which continues on
  // failure, so the flag is set back for later tests in any case.
  gSdifInitialised = 0;
  EXPECT_EQ(SdifFOpen("x", ePredefinedTypes), nullptr) << "a programming error fails instead of stopping";
  gSdifInitialised = 1;
  EXPECT_NE(sdiftest::takeErrStream().find("SDIF library not initialised!"), std::string::npos);
}

TEST_F(SdifFileTest, TextStreams) {
  SdifFileP file = SdifFOpen("t", ePredefinedTypes);
  EXPECT_EQ(SdifFOpenText(file, "stdin", eReadFile), file);
  // The letter picks the stream: t the text stream just attached, s the main stream, which this
  // mode does not have, and x none.
  EXPECT_EQ(SdifFGetFILE_SwitchVerbose(file, 't'), stdin);
  EXPECT_EQ(SdifFGetFILE_SwitchVerbose(file, 's'), nullptr);
  EXPECT_EQ(SdifFGetFILE_SwitchVerbose(file, 'x'), nullptr);
  // Unlike SdifFOpen, a failed SdifFOpenText ends with the specific tag, so the last report is the
  // one to check.
  EXPECT_EQ(SdifFOpenText(file, "stdout", eReadFile), nullptr);
  EXPECT_EQ(got().back().tag, eBadStdFile);
  EXPECT_EQ(SdifFOpenText(file, "/nonexistent/types.STYP", ePredefinedTypes), nullptr);
  EXPECT_EQ(got().back().tag, eFileNotFound);
  EXPECT_EQ(SdifFOpenText(file, "x", eReadWriteFile), nullptr);
  EXPECT_EQ(got().back().tag, eBadMode);
  SdifFClose(file);
}

}  // namespace
