// Library initialisation: where the predefined types come from (types file, SDIFTYPES, the
// built-in text) and how a types file is scanned.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "sdif/SdifLib.h"

namespace {

// Each test starts from a library that has been shut down, so the call to SdifGenInit or
// SdifGenInitCond has to choose and load the predefined types anew. The tests then look in
// gSdifPredefinedTypes to see which source was used: a types file or the built-in text. Reports
// arrive through a callback that collects their tags here, while notices go to SdifStdErr, a
// scratch file that is read back as text. The last two tests use the initialised library to scan
// headers and rows from a text-form file.
std::vector<SdifErrorTagET> tags;
// Installed for errors and warnings alike, so an empty tag list rules out both kinds of report.
int record(SdifErrorTagET tag, SdifErrorLevelET, char *, SdifFileP, SdifErrorP, const char *, int) {
  tags.push_back(tag);
  return 0;
}

bool has(SdifErrorTagET tag) { return std::find(tags.begin(), tags.end(), tag) != tags.end(); }

// The process id in the name keeps test programs running at the same time from overwriting each
// other's files. The caller unlinks the file.
std::string writeText(const char *stem, const char *text) {
  std::string name = "/tmp/sdifinit-" + std::to_string(getpid()) + "-" + stem;
  FILE *f = fopen(name.c_str(), "w");
  fputs(text, f);
  fclose(f);
  return name;
}

// Reading uses up the stream: the old file is closed and a new one takes its place, so a later
// call sees only what was written in between.
std::string errStreamText() {
  fflush(SdifStdErr);
  std::string out;
  rewind(SdifStdErr);
  int c;
  while ((c = fgetc(SdifStdErr)) != EOF) out.push_back((char)c);
  fclose(SdifStdErr);
  SdifStdErr = tmpfile();
  return out;
}

unsigned predefinedMatrixCount() { return SdifHashTableGetNbData(gSdifPredefinedTypes->MatrixTypesTable); }
// Null means that the signature is not predefined, which is how the tests tell which source was
// loaded.
SdifMatrixTypeP predefinedMatrix(const char *s) {
  return SdifGetMatrixType(gSdifPredefinedTypes->MatrixTypesTable, SdifStringToSignature(s));
}

class InitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SdifSetErrorFunc(record);
    SdifSetWarningFunc(record);
    SdifSetExitFunc(nullptr);
    if (!SdifStdErr) SdifStdErr = tmpfile();
    tags.clear();
    // A value from the surrounding shell would otherwise decide which types file is chosen.
    unsetenv("SDIFTYPES");
    SdifGenKill();
  }
  void TearDown() override {
    SdifGenKill();
    unsetenv("SDIFTYPES");
  }
};

TEST_F(InitTest, BuiltInTextWithoutAnyTypesFile) {
  if (access(_SdifTypesFileDefault, F_OK) == 0)
    GTEST_SKIP() << "this machine has a types file at the default path";
  EXPECT_STREQ(SdifChooseTypesFile(nullptr), "") << "no SDIFTYPES, nothing here nor at the default path";
  // Two calls in a row must have the effect of one: the flag is 1 and the counts below are those
  // of a single load.
  SdifGenInitCond(nullptr);
  SdifGenInitCond(nullptr);
  EXPECT_EQ(gSdifInitialised, 1);
  EXPECT_EQ(predefinedMatrixCount(), 43u);
  EXPECT_EQ(SdifHashTableGetNbData(gSdifPredefinedTypes->FrameTypesTable), 27u);
  SdifMatrixTypeP lab = predefinedMatrix("1LAB");
  ASSERT_NE(lab, nullptr);
  EXPECT_STREQ(SdifMatrixTypeGetColumnName(lab, 1), "Chars");
  EXPECT_EQ(lab->ModifMode, 0);
  SdifFrameTypeP mrk = SdifGetFrameType(gSdifPredefinedTypes->FrameTypesTable, SdifStringToSignature("1MRK"));
  ASSERT_NE(mrk, nullptr);
  EXPECT_EQ(SdifFrameTypeGetNbComponents(mrk), 7u);
  EXPECT_TRUE(tags.empty()) << "the built-in text is free of faults";
  EXPECT_EQ(errStreamText().find("Load Coded"), std::string::npos) << "no notice without a types file";
}

TEST_F(InitTest, MissingTypesFileNamedBySdifTypes) {
  setenv("SDIFTYPES", "/nonexistent/dir/Mine.STYP", 1);
  // The path is returned without regard to whether the file exists. The failure shows only when
  // initialisation tries to read it.
  EXPECT_STREQ(SdifChooseTypesFile(""), "/nonexistent/dir/Mine.STYP");
  SdifGenInit(nullptr);
  EXPECT_NE(errStreamText().find("Load Coded Predefinied Types, it can be incomplete (file not found)"),
            std::string::npos);
  EXPECT_NE(predefinedMatrix("1LAB"), nullptr) << "the built-in text stands in";
}

TEST_F(InitTest, TypesFileReplacesTheBuiltInText) {
  // The text holds a type chunk, a name-value chunk and, behind ENDF, a second type chunk whose
  // NEVR must not turn up.
  std::string name =
      writeText("only1trc.STYP",
                "SDIF\n\n1TYP\n{\n  1MTD 1TRC { Index, Frequency }\n  1FTD 1TRC { 1TRC Tracks; }\n}\n"
                "1NVT\n{\nAuthor\tme\n}\nENDF\n1TYP { 1MTD NEVR { x } }\n");
  setenv("SDIFTYPES", name.c_str(), 1);
  SdifGenInit(nullptr);
  EXPECT_NE(predefinedMatrix("1TRC"), nullptr);
  EXPECT_EQ(predefinedMatrix("1LAB"), nullptr) << "only the file's types are predefined";
  EXPECT_EQ(predefinedMatrix("NEVR"), nullptr) << "nothing after ENDF is read";
  EXPECT_STREQ(SdifNameValueGetValue(SdifNameValuesLGet(gSdifPredefinedTypes->NameValues, "Author")), "me");
  // The text gives no stream ID for its name-value table, so this value comes from the library.
  EXPECT_EQ(gSdifPredefinedTypes->NameValues->CurrNVT->StreamID, 0xFFFFFFFDu);
  EXPECT_TRUE(tags.empty());
  unlink(name.c_str());
}

TEST_F(InitTest, TypesFileFaultsAreReportedAndReadingGoesOn) {
  // The scan meets SDIX where SDIF belongs, a good 1TYP chunk, the unknown name WHAT, and then
  // ENDC, which stops it before NEVR.
  std::string name =
      writeText("bad.STYP", "SDIX\n1TYP { 1MTD ABCD { a } }\nWHAT\nENDC\n1TYP { 1MTD NEVR { x } }\n");
  SdifGenInit(name.c_str());
  EXPECT_TRUE(has(eBadHeader)) << "a wrong first word";
  EXPECT_NE(predefinedMatrix("ABCD"), nullptr) << "the chunk after a wrong header still loads";
  EXPECT_TRUE(has(eSyntax)) << "an unknown chunk name and ENDC";
  EXPECT_EQ(predefinedMatrix("NEVR"), nullptr) << "ENDC ends the scan";
  unlink(name.c_str());
}

TEST_F(InitTest, TextFormHeadersAndRows) {
  SdifGenInit("");
  // The first line is a frame header without its signature: 2 matrices, ID 7, time 0.5. A matrix
  // header gives signature, type code, rows and columns, so "1FQ0 32 1 3" announces one row of
  // three values.
  std::string name = writeText("rows.txt", "2 7 0.5\n1FQ0 32 1 3\n1.5 2.5 3.5\n1FQ0 64 1 1\n");
  SdifFileP file = SdifFOpen("", ePredefinedTypes);
  ASSERT_NE(SdifFOpenText(file, name.c_str(), eReadFile), nullptr);
  // The text leaves out the frame signature, so it is set by hand before the header is scanned.
  file->CurrSignature = SdifStringToSignature("1FQ0");
  EXPECT_EQ(SdifFScanFrameHeader(file), 1);
  EXPECT_EQ(SdifFCurrNbMatrix(file), 2u);
  EXPECT_EQ(SdifFCurrID(file), 7u);
  EXPECT_NE(SdifFScanMatrixHeader(file), 0);
  EXPECT_EQ(SdifFCurrDataType(file), (SdifUInt4)Float4) << "code 32 means Float4";
  EXPECT_EQ(SdifFScanOneRow(file), 3);
  EXPECT_DOUBLE_EQ(SdifFCurrOneRowCol(file, 3), 3.5);
  // The scan goes on from where the row ended, so the three values must be read before the second
  // header can be found.
  SdifFScanMatrixHeader(file);
  EXPECT_EQ(SdifFCurrDataType(file), (SdifUInt4)Float8) << "code 64 means Float8";
  SdifFClose(file);
  unlink(name.c_str());
}

// A header may claim any number of columns; the row buffer follows only what the text can hold.
TEST_F(InitTest, TextFormRowLongerThanTheTextGetsNoBuffer) {
  SdifGenInit("");
  std::string name = writeText("wide.txt", "1FQ0 64 1 4000000000\n1FQ0 64 1 2\n1.5 2.5\n");
  SdifFileP file = SdifFOpen("", ePredefinedTypes);
  ASSERT_NE(SdifFOpenText(file, name.c_str(), eReadFile), nullptr);
  EXPECT_NE(SdifFScanMatrixHeader(file), 0) << "the header itself is sound";
  EXPECT_EQ(SdifFCurrNbCol(file), 4000000000u) << "the header keeps what the text says";
  EXPECT_EQ(SdifFCurrOneRow(file)->NbData, 0u) << "four billion values cannot follow in 20 characters";
  EXPECT_LE(SdifFCurrOneRow(file)->NbGranuleAlloc, 1u) << "nothing reserved for them";
  // Nothing may be consumed here, or the next scan would not start at the second header.
  EXPECT_EQ(SdifFScanOneRow(file), 0) << "an empty row scans nothing";
  EXPECT_NE(SdifFScanMatrixHeader(file), 0);
  EXPECT_EQ(SdifFScanOneRow(file), 2) << "a row the text holds is read whole";
  EXPECT_DOUBLE_EQ(SdifFCurrOneRowCol(file, 2), 2.5);
  SdifFClose(file);
  unlink(name.c_str());
}

}  // namespace
