// Writing SDIF files: exact bytes of a small file, sizes and padding, size updates, read-back.
#include <cfloat>

#include "SdifLibTestSupport.h"

using namespace sdiflib;

namespace {

// The tests write through a file record and judge the result by the bytes on disk, the counts the
// write calls return, or what a second open reads. Sizes follow one scheme: a frame header takes
// 24 bytes, of which the size field leaves out the first 8, a matrix header takes 16, and matrix
// data is padded to a multiple of 8. Row and header writes work on the record's current headers,
// so these are set first.
class WriteTest : public LibFixture {};

// Writes the small reference file: one name-value table and one 1FOB frame holding a Float4
// 1FQ0 matrix and a Float8 1FOF matrix.
void writeReference(const std::string &name) {
  SdifFileP file = SdifFOpen(name.c_str(), eWriteFile);
  // A failed ASSERT returns from this helper alone; the calling test goes on to its own checks.
  ASSERT_NE(file, nullptr);
  SdifNameValuesLNewTable(file->NameValues, _SdifNVTStreamID);
  SdifNameValuesLPutCurrNVT(file->NameValues, "Name", "x");
  EXPECT_EQ(SdifFWriteGeneralHeader(file), 16u);
  EXPECT_EQ(SdifFWriteAllASCIIChunks(file), 48u)
      << "one 1NVT frame: 24 header bytes and a 24-byte text matrix";
  // The frame size is given before the matrices are written, so it has to foresee them: 16 + 24 +
  // 24 = 64, each matrix being a 16-byte header and 8 bytes of data.
  SdifFSetCurrFrameHeader(file, SdifStringToSignature("1FOB"),
                          SdifSizeOfFrameHeader() + (SdifUInt4)SdifSizeOfMatrix(Float4, 1, 2) +
                              (SdifUInt4)SdifSizeOfMatrix(Float8, 1, 1),
                          2, 1, 0.5);
  EXPECT_EQ(SdifFWriteFrameHeader(file), 24u);
  const float fq0[2] = {440.0f, 1.0f};
  const double fof[1] = {2.0};
  EXPECT_EQ(SdifFWriteMatrix(file, SdifStringToSignature("1FQ0"), Float4, 1, 2, fq0), 24u);
  EXPECT_EQ(SdifFWriteMatrix(file, SdifStringToSignature("1FOF"), Float8, 1, 1, fof), 24u);
  SdifFClose(file);
}

// Spells out the expected file with literal sizes instead of asking the library for them. The text
// matrix has 8 rows of one character: Name, tab, x, newline and the closing zero, so its frame
// size is 16 + 16 + 8 = 40.
std::vector<unsigned char> referenceBytes() {
  Bytes b;
  b.header();
  b.frame("1NVT", 40, -DBL_MAX, 0xFFFFFFFD, 1).matrix("1NVT", 0x0301, 8, 1).text("Name\tx\n", 8);
  b.frame("1FOB", 64, 0.5, 1, 2);
  b.matrix("1FQ0", 0x0004, 1, 2).f32(440.0f).f32(1.0f);
  b.matrix("1FOF", 0x0008, 1, 1).f64(2.0);
  return b.v;
}

struct Seen {
  std::vector<std::string> matrices;
  std::vector<double> values;
  std::string name;
  int closes = 0;
};

// A missing name gives an empty text, so a lost table shows up as a failed comparison and not as a
// null read. With the 1 returned, the read goes on to the matrices.
int seenOpen(SdifFileP file, void *user) {
  SdifNameValueP nv = SdifNameValuesLGet(file->NameValues, "Name");
  static_cast<Seen *>(user)->name = nv ? SdifNameValueGetValue(nv) : "";
  return 1;
}

// Collects row 1 alone, which is the whole of the one-row matrices read here. The signature text
// is copied into a std::string because later conversions reuse the library's buffer.
int seenData(SdifFileP file, int, void *user) {
  Seen *s = static_cast<Seen *>(user);
  s->matrices.push_back(SdifSignatureToString(SdifFCurrMatrixSignature(file)));
  SdifMatrixDataP d = SdifFCurrMatrixData(file);
  for (SdifUInt4 c = 1; c <= SdifFCurrNbCol(file); ++c) s->values.push_back(SdifMatrixDataGetValue(d, 1, c));
  return 1;
}

void seenClose(SdifFileP, void *user) { static_cast<Seen *>(user)->closes++; }

TEST_F(WriteTest, SmallFileHasExactBytesAndReadsBack) {
  std::string name = path("golden.sdif");
  writeReference(name);
  std::vector<unsigned char> expected = referenceBytes();
  std::vector<unsigned char> got = readBytes(name);
  ASSERT_EQ(got.size(), expected.size()) << "header 16 + 1NVT chunk 48 + data frame 72";
  for (size_t i = 0; i < got.size(); ++i) ASSERT_EQ(got[i], expected[i]) << "first difference at byte " << i;
  EXPECT_TRUE(reports().empty()) << allReports();

  Seen seen;
  size_t bytes = SdifReadFile(name.c_str(), seenOpen, nullptr, nullptr, seenData, seenClose, &seen);
  EXPECT_EQ(bytes, expected.size()) << "every byte of the file is counted once";
  EXPECT_EQ(seen.name, "x") << "the name-value table comes back";
  EXPECT_EQ(seen.matrices, (std::vector<std::string>{"1FQ0", "1FOF"}));
  EXPECT_EQ(seen.values, (std::vector<double>{440.0, 1.0, 2.0}))
      << "Float4 and Float8 elements come back exactly";
  EXPECT_EQ(seen.closes, 1);
  EXPECT_TRUE(reports().empty()) << allReports();
}

TEST_F(WriteTest, TextMatrixAndPaddingSizes) {
  std::string name = path("text.sdif");
  SdifFileP file = SdifFOpen(name.c_str(), eWriteFile);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(SdifFWriteTextFrame(file, e1NVT, 7, 0.0, e1NVT, "abc", 4), 24u + 24u)
      << "a 16-byte header, abc with its zero and 4 padding bytes after the 24-byte frame header";
  EXPECT_EQ(file->CurrFramH->Size, 40u);
  const float three[3] = {1, 2, 3};
  EXPECT_EQ(SdifFWriteMatrix(file, SdifStringToSignature("1FQ0"), Float4, 3, 1, three), 32u) << "16 + 12 + 4";
  SdifFClose(file);
  std::vector<unsigned char> got = readBytes(name);
  ASSERT_EQ(got.size(), 80u);
  // No general header was written, so the text starts at 24 + 16 = 40. The explicit length keeps
  // the zero in the expected string, which a plain literal would lose.
  EXPECT_EQ(std::string(got.begin() + 40, got.begin() + 44), std::string("abc\0", 4));
  EXPECT_EQ(std::vector<unsigned char>(got.begin() + 44, got.begin() + 48), std::vector<unsigned char>(4, 0));
}

TEST_F(WriteTest, FrameHeaderUpdatedAfterItsMatrices) {
  std::string name = path("update.sdif");
  SdifFileP file = SdifFOpen(name.c_str(), eWriteFile);
  ASSERT_NE(file, nullptr);
  SdifFWriteGeneralHeader(file);
  // Size and matrix count are provisional here; the real ones are known after the matrix is
  // written.
  SdifFSetCurrFrameHeader(file, SdifStringToSignature("1FQ0"), _SdifUnknownSize, 0, 2, 1.0);
  SdifFWriteFrameHeader(file);
  const float v[1] = {5};
  size_t m = SdifFWriteMatrix(file, SdifStringToSignature("1FQ0"), Float4, 1, 1, v);
  // One 4-byte value makes m 16 + 4 + 4 = 24, so the new size is 40. The update has to come while
  // the file is still open, and 0 means success.
  EXPECT_EQ(SdifUpdateFrameHeader(file, (SdifUInt4)(16 + m), 1), 0);
  SdifFClose(file);
  std::vector<unsigned char> got = readBytes(name);
  ASSERT_EQ(got.size(), 16u + 24u + 24u);
  // The frame starts at 16, after the general header. Its size fills bytes 4 to 7 and its matrix
  // count bytes 20 to 23, high byte first, so the small values 40 and 1 sit in the last byte of
  // each.
  EXPECT_EQ(got[16 + 7], 16 + 24) << "size rewritten in place";
  EXPECT_EQ(got[16 + 23], 1) << "matrix count rewritten in place";
}

TEST_F(WriteTest, AsciiChunksOnlyWhenThereIsSomethingToSay) {
  std::string name = path("ascii.sdif");
  SdifFileP file = SdifFOpen(name.c_str(), eWriteFile);
  ASSERT_NE(file, nullptr);
  SdifNameValuesLNewTable(file->NameValues, _SdifNVTStreamID);
  SdifNameValuesLNewTable(file->NameValues, _SdifNVTStreamID);
  SdifTestMatrixType(file, SdifStringToSignature("1FQ0"));  // a predefined type in use is no user type
  EXPECT_EQ(SdifFWriteAllASCIIChunks(file), 0u) << "only empty tables and predefined types: nothing to write";
  SdifNameValuesLPutCurrNVT(file->NameValues, "k", "v");
  size_t bytes = SdifFWriteAllASCIIChunks(file);
  // The entry is k, tab, v, newline and zero, 5 bytes padded to 8; the single byte of the empty
  // table is padded to 8 as well, so either matrix takes 16 + 8.
  EXPECT_EQ(bytes, 2 * 24u + 24u + 24u)
      << "both tables are written once one holds an entry (the empty one as 1 byte)";
  SdifFClose(file);
}

TEST_F(WriteTest, MatrixOfAnUnhandledDataTypeIsRefused) {
  std::string name = path("int8.sdif");
  SdifFileP file = SdifFOpen(name.c_str(), eWriteFile);
  ASSERT_NE(file, nullptr);
  const int64_t values[1] = {7};
  for (SdifUInt4 type : {(SdifUInt4)Int8, (SdifUInt4)UInt8, 0x0999u}) {
    // Cleared on each pass, so the report looked for below can't be left over from the type
    // before.
    reports().clear();
    EXPECT_EQ(SdifFWriteMatrix(file, SdifStringToSignature("1FQ0"), type, 1, 1, values), 0u)
        << std::hex << type;
    EXPECT_EQ(SdifFWriteFrameAndOneMatrix(file, SdifStringToSignature("1FQ0"), 1, 0.0,
                                          SdifStringToSignature("1FQ0"), type, 1, 1, values),
              0u);
    EXPECT_TRUE(reported(eNotInDataTypeUnion)) << allReports();
  }
  SdifFClose(file);
  // Both calls have to refuse before they write a header, or the file would hold a header without
  // its data.
  EXPECT_TRUE(readBytes(name).empty()) << "no frame whose size does not match its content";
}

}  // namespace

namespace {

// A matrix of several rows written and read one row at a time: the rows come back in order, and the
// padding after the last one keeps the next frame in step.
TEST_F(WriteTest, SeveralRowsWrittenAndReadOneAtATime) {
  // The cases differ in padding: 3 x 3 x 4 = 36 bytes take 4, 3 x 2 x 8 = 48 take none, and 3 x 3
  // x 2 = 18 take 6.
  const struct {
    SdifDataType type;
    SdifUInt4 columns;
  } cases[] = {{Float4, 3}, {Float8, 2}, {Int2, 3}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.type);
    std::string name = path("rows.sdif");
    const SdifUInt4 rows = 3;
    // Gives each cell its own small whole number, exact in all three types: row 0, column 1 is -6
    // and row 2, column 3 is 16. The sum becomes a double before 7 is taken off, so the unsigned
    // operands can't wrap.
    auto value = [](SdifUInt4 r, SdifUInt4 k) { return double(r * 10 + k) - 7; };
    const size_t data = (size_t)rows * c.columns * SdifSizeofDataType(c.type);
    const size_t padding = SdifPaddingCalculate(data);
    SdifFileP out = SdifFOpen(name.c_str(), eWriteFile);
    ASSERT_NE(out, nullptr);
    SdifFWriteGeneralHeader(out);
    SdifFWriteAllASCIIChunks(out);
    SdifFSetCurrFrameHeader(out, SdifStringToSignature("1FQ0"),
                            SdifUInt4(SdifSizeOfFrameHeader() + 16 + data + padding), 1, 2, 0.25);
    SdifFWriteFrameHeader(out);
    // This also shapes the one-row buffer to the column count and data type, so it has to come
    // before values are put into the row.
    ASSERT_NE(SdifFSetCurrMatrixHeader(out, SdifStringToSignature("1FQ0"), c.type, rows, c.columns), nullptr);
    EXPECT_EQ(SdifFWriteMatrixHeader(out), 16u);
    size_t written = 0;
    for (SdifUInt4 r = 0; r < rows; ++r) {
      for (SdifUInt4 k = 1; k <= c.columns; ++k) SdifFSetCurrOneRowCol(out, k, value(r, k));
      written += SdifFWriteOneRow(out);
    }
    EXPECT_EQ(written, data);
    // Row writes add no padding, unlike SdifFWriteMatrix, so the caller adds it after the last
    // row.
    EXPECT_EQ(SdifFWritePadding(out, padding), padding);
    const float next[2] = {1, 2};
    SdifFWriteFrameAndOneMatrix(out, SdifStringToSignature("1FQ0"), 2, 0.5, SdifStringToSignature("1FQ0"),
                                Float4, 1, 2, next);
    SdifFClose(out);
    ASSERT_TRUE(reports().empty()) << allReports();

    SdifFileP in = SdifFOpen(name.c_str(), eReadFile);
    ASSERT_NE(in, nullptr);
    ASSERT_GT(SdifFReadGeneralHeader(in), 0u);
    SdifFReadAllASCIIChunks(in);
    ASSERT_EQ(in->CurrSignature, SdifStringToSignature("1FQ0"))
        << "the chunks leave the first frame's signature";
    ASSERT_GT(SdifFReadFrameHeader(in), 0u);
    ASSERT_GT(SdifFReadMatrixHeader(in), 0u);
    ASSERT_EQ(SdifFCurrNbRow(in), rows);
    ASSERT_EQ(SdifFCurrNbCol(in), c.columns);
    size_t read = 0;
    for (SdifUInt4 r = 0; r < rows; ++r) {
      read += SdifFReadOneRow(in);
      for (SdifUInt4 k = 1; k <= c.columns; ++k)
        EXPECT_EQ(SdifFCurrOneRowCol(in, k), value(r, k)) << r << "," << k;
    }
    EXPECT_EQ(read, data);
    // The padding has to be read off by hand too, or the next signature would be taken from it.
    EXPECT_EQ(SdifFReadPadding(in, padding), padding);
    size_t bytes = 0;
    // The chunk read supplied the first frame's signature; the second frame's must be fetched
    // before its header is read.
    ASSERT_NE(SdifFGetSignature(in, &bytes), eEof);
    ASSERT_GT(SdifFReadFrameHeader(in), 0u);
    EXPECT_EQ(SdifFCurrTime(in), 0.5) << "the next frame is read in step";
    SdifFClose(in);
    EXPECT_TRUE(reports().empty()) << allReports();
  }
}

}  // namespace
