// SDIF written as text: the writers of type, name-value and stream-id texts give what the text
// scanners read back, and frames, matrices and rows written as text are read value by value.
#include "sdif/SdifFScan.h"

#include "SdifLibTestSupport.h"
#include "sdif/SdifFPut.h"
#include "sdif/SdifTextScan.h"

using namespace sdiflib;

namespace {

// A hand-assembled text file carries one record's tables and one data frame into a second record.
// The first record fills its tables in memory and prints them between keywords that the test
// writes itself; the second has no binary stream and draws on an attached text file. The scan
// order follows the text: general header, chunks up to the data keyword, then signature, frame
// header, matrix header and rows, with results left in the record's current fields.
class ScanFileTest : public LibFixture {};

SdifSignature sig(const char *s) { return SdifStringToSignature(s); }

TEST_F(ScanFileTest, WrittenTextChunksAndRowsReadBack) {
  std::string name = path("textform.txt");
  SdifFileP out = SdifFOpen(name.c_str(), eWriteFile);
  ASSERT_NE(out, nullptr);
  SdifMatrixTypeP mt = SdifCreateMatrixType(sig("XABC"), nullptr);
  SdifMatrixTypeInsertTailColumnDef(mt, "Left");
  SdifMatrixTypeInsertTailColumnDef(mt, "Right");
  SdifPutMatrixType(out->MatrixTypesTable, mt);
  SdifFrameTypeP ft = SdifCreateFrameType(sig("XABC"), nullptr);
  SdifFrameTypePutComponent(ft, sig("XABC"), "Pair");
  SdifFrameTypePutComponent(ft, sig("1FQ0"), "Formants");
  SdifPutFrameType(out->FrameTypesTable, ft);
  // The table has to exist before the puts, which name no table and go to the current one.
  SdifNameValuesLNewTable(out->NameValues, _SdifNVTStreamID);
  SdifNameValuesLPutCurrNVT(out->NameValues, "Title", "two words");
  SdifNameValuesLPutCurrNVT(out->NameValues, "Rate", "44100");
  SdifStreamIDTablePutSID(out->StreamIDsTable, 3, "src", "a/tree/way");
  SdifStreamIDTablePutSID(out->StreamIDsTable, 7, "other", "b");

  FILE *f = out->Stream;
  // The keywords go to the same stream that the put calls print to, so the order of these
  // statements is the order of the text.
  fputs("SDIF\n\n1TYP\n", f);
  EXPECT_GT(SdifFPutAllType(out), 0u);
  fputs("\n1NVT\n", f);
  EXPECT_GT(SdifFPutNameValueLCurrNVT(out), 0u);
  fputs("\n1IDS\n", f);
  EXPECT_GT(SdifFPutAllStreamID(out), 0u);
  // The frame line holds signature, matrix count 1, stream 3 and time 0.5; the matrix line holds
  // signature, data type 4 (Float4), 3 rows and 2 columns.
  fputs("\nSDFC\nXABC 1 3 0.5\n  XABC 4 3 2\n1 2\n3.5 -4\n5e3 6\nENDF\n", f);
  SdifFClose(out);
  ASSERT_TRUE(reports().empty()) << allReports();

  SdifFileP in = SdifFOpen("", ePredefinedTypes);
  ASSERT_NE(in, nullptr);
  ASSERT_NE(SdifFOpenText(in, name.c_str(), eReadFile), nullptr);
  EXPECT_GT(SdifFScanGeneralHeader(in), 0u);
  EXPECT_GT(SdifFScanAllASCIIChunks(in), 0u);
  EXPECT_EQ(in->CurrSignature, eSDFC) << "the chunks end at the start of the data";

  SdifMatrixTypeP m = SdifGetMatrixType(in->MatrixTypesTable, sig("XABC"));
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(SdifMatrixTypeGetNbColumns(m), 2u);
  EXPECT_STREQ(SdifMatrixTypeGetColumnName(m, 1), "Left");
  EXPECT_STREQ(SdifMatrixTypeGetColumnName(m, 2), "Right");
  SdifFrameTypeP frame = SdifGetFrameType(in->FrameTypesTable, sig("XABC"));
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->NbComponent, 2u);
  EXPECT_STREQ(SdifFrameTypeGetComponentName(SdifFrameTypeGetNthComponent(frame, 1)), "Pair");
  EXPECT_EQ(SdifFrameTypeGetNthComponent(frame, 2)->MtrxS, sig("1FQ0"));
  for (auto [key, value] : {std::pair{"Title", "two words"}, std::pair{"Rate", "44100"}}) {
    SdifNameValueP nv = SdifNameValuesLGet(in->NameValues, key);
    ASSERT_NE(nv, nullptr) << key;
    EXPECT_STREQ(SdifNameValueGetValue(nv), value) << "the ';' that ends a text line is dropped";
  }
  for (auto [id, source, way] : {std::tuple{3u, "src", "a/tree/way"}, std::tuple{7u, "other", "b"}}) {
    SdifStreamIDP s = SdifStreamIDTableGetSID(in->StreamIDsTable, id);
    ASSERT_NE(s, nullptr) << id;
    EXPECT_STREQ(SdifStreamIDEntryGetSource(s), source);
    EXPECT_STREQ(SdifStreamIDEntryGetTreeWay(s), way);
  }

  size_t bytes = 0;
  // The chunk scan stopped at the data keyword, so the frame's signature is still unread and is
  // fetched into CurrSignature before the header scan.
  SdiffGetSignature(in->TextStream, &in->CurrSignature, &bytes);
  ASSERT_EQ(in->CurrSignature, sig("XABC"));
  ASSERT_EQ(SdifFScanFrameHeader(in), 1) << "a frame of a known type";
  EXPECT_EQ(SdifFCurrNbMatrix(in), 1u);
  EXPECT_EQ(SdifFCurrID(in), 3u);
  EXPECT_EQ(SdifFCurrTime(in), 0.5);
  ASSERT_EQ(SdifFScanMatrixHeader(in), 1);
  EXPECT_EQ(SdifFCurrMatrixSignature(in), sig("XABC"));
  EXPECT_EQ(SdifFCurrDataType(in), (SdifUInt4)Float4);
  ASSERT_EQ(SdifFCurrNbRow(in), 3u);
  ASSERT_EQ(SdifFCurrNbCol(in), 2u);
  // All six numbers are exact in Float4, so comparing them as doubles for equality holds; 5000 is
  // the text 5e3.
  const double rows[3][2] = {{1, 2}, {3.5, -4}, {5000, 6}};
  for (const auto &row : rows) {
    // The result counts the values in the row, here the 2 columns, not bytes.
    EXPECT_EQ(SdifFScanOneRow(in), 2);
    EXPECT_EQ(SdifFCurrOneRowCol(in, 1), row[0]);
    EXPECT_EQ(SdifFCurrOneRowCol(in, 2), row[1]);
  }
  SdifFClose(in);
  EXPECT_TRUE(reports().empty()) << allReports();
}

}  // namespace
