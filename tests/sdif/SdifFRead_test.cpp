// Reading SDIF files: general headers, skipping, ASCII chunks, and files that lie about their
// sizes, counts and types (run under AddressSanitizer: no overrun, no huge allocation).
#include <cfloat>
#include <functional>
#include <random>

#include "SdifLibTestSupport.h"

using namespace sdiflib;

namespace {

// Builds SDIF files byte by byte with Bytes, writes them to a scratch folder and reads them back,
// either whole through readAll() or step by step with the low level calls. Three outcomes are told
// apart: a silent good read, a read that succeeds with warnings and keeps a known number of
// matrices, and a refused read that returns 0 with its error. The step by step tests must follow
// the file's order: general header, signature, frame header, matrix header, matrix data.
class ReadTest : public LibFixture {
 protected:
  // Each call overwrites the same file. The matrix count is handed back even when the read fails;
  // the result is the number of bytes read, or 0 on failure.
  size_t readAll(const std::vector<unsigned char> &bytes, int *matrices = nullptr) {
    std::string name = path("in.sdif");
    writeBytes(name, bytes);
    int count = 0;
    size_t r = SdifReadFile(name.c_str(), nullptr, nullptr, nullptr, countMatrix, nullptr, &count);
    if (matrices) *matrices = count;
    return r;
  }
  // Counts a matrix and returns 1 so that the reading goes on; it leaves the data alone.
  static int countMatrix(SdifFileP, int, void *user) {
    ++*static_cast<int *>(user);
    return 1;
  }
};

// A valid file of two 1FQ0 frames, each with one Float4 matrix of 2 rows and 1 column.
Bytes validFile() {
  Bytes b;
  b.header();
  // A frame's size field leaves out the signature and itself: 16 bytes for the rest of the frame
  // header, then 24 for the matrix, a 16-byte header and 8 bytes of data. A frame thus takes 48
  // bytes, the two start at 16 and 64, and the file ends at 112. Tests below count on these
  // offsets.
  for (int i = 0; i < 2; ++i) b.frame("1FQ0", 16 + 24, i * 0.1, 1, 1).matrix("1FQ0", 4, 2, 1).f32(1).f32(2);
  return b;
}

TEST_F(ReadTest, ValidFileReadsWhole) {
  int matrices = 0;
  Bytes b = validFile();
  EXPECT_EQ(readAll(b.v, &matrices), b.v.size());
  EXPECT_EQ(matrices, 2);
  EXPECT_TRUE(reports().empty()) << allReports();
}

// One small fixture per fault; each must give its numbered error and a failed read.
struct Fault {
  const char *what;
  std::vector<unsigned char> bytes;
  SdifErrorTagET tag;
};

std::vector<Fault> faults() {
  std::vector<Fault> f;
  auto base = [] {
    Bytes b;
    b.header();
    return b;
  };
  {
    Bytes b = base();
    // The time, stream id and matrix count alone take 16 bytes, so a size of 8 cannot be true.
    b.frame("1FQ0", 8, 0, 1, 0);
    f.push_back({"frame size below its header", b.v, eBadHeader});
  }
  {
    Bytes b = base();
    // 2^30 rows by 16 columns of 4 bytes are 2^36 bytes. Computed in 32 bits the product would
    // wrap to 0 and seem to fit the frame.
    b.frame("1FQ0", 16 + 24, 0, 1, 1).matrix("1FQ0", 4, 0x40000000, 0x10).f32(1).f32(2);
    f.push_back({"matrix size that does not fit its frame", b.v, eEof});
  }
  {
    Bytes b = base();
    // With an unknown frame size only the end of the file limits the matrix, and this product,
    // near 2^67, overflows even 64 bits.
    b.frame("1FQ0", _SdifUnknownSize, 0, 1, 1).matrix("1FQ0", 8, 0xFFFFFFFF, 0xFFFFFFFF).f32(1).f32(2);
    f.push_back({"matrix size past the end of a frame of unknown size", b.v, eEof});
  }
  {
    Bytes b = validFile();
    // Cuts at byte 109, inside the last float of the second frame.
    b.v.resize(b.v.size() - 3);
    f.push_back({"file truncated inside matrix data", b.v, eEof});
  }
  {
    Bytes b = validFile();
    // Cuts 10 bytes into the first frame: its signature and size are there, but only 2 of the 8
    // bytes of its time.
    b.v.resize(16 + 10);
    f.push_back({"file ending inside a frame header", b.v, eEof});
  }
  {
    Bytes b;
    b.sig("SDIF").u32(0x7FFFFFFF).u32(3).u32(1);
    f.push_back({"general header with a huge chunk size", b.v, eBadHeader});
  }
  {
    Bytes b;
    // Ends after the size field, before the version.
    b.sig("SDIF").u32(3);
    f.push_back({"truncated general header", b.v, eEof});
  }
  {
    Bytes b = base();
    // The text matrix claims 0x7FFFFFFF one-byte rows while its chunk has room for 8 bytes: the 5
    // of the text with its end zero, and 3 of padding.
    b.frame("1NVT", 16 + 24, -DBL_MAX, 0xFFFFFFFD, 1)
        .matrix("1NVT", 0x0301, 0x7FFFFFFF, 1)
        .text("a\tb\n", 5)
        .zeros(3);
    f.push_back({"name-value text matrix longer than its chunk", b.v, eEof});
  }
  return f;
}

// Damage the reader reads through: each file reads to its end with a warning, keeping `matrices`.
struct Tolerated {
  const char *what;
  std::vector<unsigned char> bytes;
  int matrices;
};

std::vector<Tolerated> tolerated() {
  std::vector<Tolerated> t;
  // Two good 1FQ0 frames around the damage; `size` is the middle frame's size field.
  auto around = [](uint32_t size, const std::function<void(Bytes &)> &middle) {
    Bytes b;
    b.header();
    b.frame("1FQ0", 16 + 24, 0.0, 1, 1).matrix("1FQ0", 4, 2, 1).f32(1).f32(2);
    // The damage lies between two good frames, so a case that expects 3 matrices shows both that
    // the middle one was kept and that the reader found the frame after it.
    middle(b);
    b.frame("1FQ0", 16 + 24, 0.2, 1, 1).matrix("1FQ0", 4, 2, 1).f32(5).f32(6);
    (void)size;
    return b.v;
  };
  // The true size is 40, so the field says 24, 32, 48 or 56 while the frame itself stays 48 bytes
  // long. Trusting the field would land the reader inside this frame or the next one.
  for (int delta : {-16, -8, 8, 16}) {
    std::string what = "middle frame size field off by " + std::to_string(delta);
    // Tolerated holds only a pointer to its description, so these built strings are kept in a
    // static vector that outlasts the call.
    static std::vector<std::string> names;
    names.push_back(what);
    t.push_back(
        {names.back().c_str(),
         around(
             0,
             [&](Bytes &b) {
               b.frame("1FQ0", (uint32_t)(16 + 24 + delta), 0.1, 1, 1).matrix("1FQ0", 4, 2, 1).f32(3).f32(4);
             }),
         3});
  }
  t.push_back(
      {"middle frame padded with zeros up to a larger size field",
       around(0,
              [](Bytes &b) {
                // Here the size field is right and the 16 zeros belong to the frame, though its
                // one matrix does not cover them. They must be skipped, not taken for the next
                // signature.
                b.frame("1FQ0", 16 + 24 + 16, 0.1, 1, 1).matrix("1FQ0", 4, 2, 1).f32(3).f32(4).zeros(16);
              }),
       3});
  // Int8 and UInt8 elements are passed over where the frame's size field confirms their 8 bytes and
  // not Float4's; where it confirms both (one element and its padding), they are read as Float4.
  t.push_back(
      {"Int8 matrix between two good frames",
       around(0, [](Bytes &b) { b.frame("1FQ0", 16 + 32, 0.1, 1, 1).matrix("1FQ0", Int8, 1, 2).zeros(16); }),
       2});
  // One 8-byte element and one Float4 with 4 bytes of padding are equally long, so the size field
  // of 16 + 24 cannot tell them apart and the matrix counts as read: 3.
  t.push_back(
      {"Int8 matrix of one element, as long as a Float4 one",
       around(0, [](Bytes &b) { b.frame("1FQ0", 16 + 24, 0.1, 1, 1).matrix("1FQ0", Int8, 1, 1).zeros(8); }),
       3});
  t.push_back({"Int8 matrix before a good one in one frame",
               around(0,
                      [](Bytes &b) {
                        // Three 8-byte elements take 24 bytes, which with the 16-byte header makes
                        // the 40 in the size. That matrix is passed over, but the 1FOF one behind
                        // it is found, giving 1 + 1 + 1 = 3.
                        b.frame("1FOB", 16 + 40 + 24, 0.1, 1, 2).matrix("1FQ0", UInt8, 1, 3).zeros(24);
                        b.matrix("1FOF", 4, 1, 1).f32(3).zeros(4);
                      }),
               3});
  // Data types of no element size the code tells are read as Float4; the frame's size field says
  // where the frame ends, and matrices after the guess are looked for only where one can start.
  t.push_back({"data type 0x0999 read as Float4",
               around(0,
                      [](Bytes &b) {
                        b.frame("1FQ0", 16 + 24, 0.1, 1, 1).matrix("1FQ0", 0x0999, 2, 1).f32(3).f32(4);
                      }),
               3});
  t.push_back({"data type 0x0003 of 3-byte elements between two good frames",
               around(0,
                      [](Bytes &b) {
                        // 5 elements of 3 bytes and their padding: 16 bytes, where Float4 takes 24.
                        b.frame("1FQ0", 16 + 16 + 16, 0.1, 1, 1).matrix("1FQ0", 0x0003, 1, 5).zeros(16);
                      }),
               3});
  t.push_back({"matrix after a guessed one in its frame passed over",
               around(0,
                      [](Bytes &b) {
                        // Read as Float4, the first matrix would end 8 bytes inside the header of
                        // the second. No matrix can start there, so the second is left out: two
                        // good frames and the guessed matrix make 3.
                        b.frame("1FOB", 16 + 32 + 24, 0.1, 1, 2).matrix("1FQ0", 0x0003, 1, 5).zeros(16);
                        b.matrix("1FOF", 4, 1, 1).f32(3).zeros(4);
                      }),
               3});
  {
    Bytes b = validFile();
    // The new frame's data starts at byte 152 and would need 24 bytes as Float4, up to 176, but
    // the file ends at 168. With no room for the guess, only the first two matrices count.
    b.frame("1FQ0", 16 + 16 + 16, 0.3, 1, 1).matrix("1FQ0", 0x0003, 1, 5).zeros(16);
    t.push_back({"last matrix of a guessed type whose Float4 layout runs past the end", b.v, 2});
  }
  t.push_back({"Int8 matrix followed by bytes its frame's size counts: read as Float4",
               around(0,
                      [](Bytes &b) {
                        // The size field is 8 larger than the matrix needs under either type, so
                        // it does not confirm 8-byte elements and the reader falls back to Float4.
                        // The extra bytes are not zero, so they cannot pass for padding.
                        b.frame("1FQ0", 16 + 24 + 8, 0.1, 1, 1).matrix("1FQ0", Int8, 1, 1).zeros(8);
                        b.u32(0xDEADBEEF).u32(1);
                      }),
               3});
  // Fewer than 4 bytes cannot hold a signature, so they can only be leftovers.
  for (int stray = 1; stray <= 3; ++stray) {
    Bytes b = validFile();
    b.zeros((size_t)stray);
    static const char *names[] = {"1 stray byte", "2 stray bytes", "3 stray bytes"};
    t.push_back({names[stray - 1], b.v, 2});
  }
  {
    Bytes b = validFile();
    // The frame announces two matrices and a size for both, 24 + 24, but the file ends after the
    // first. That one still counts: 2 + 1 = 3.
    b.frame("1FOB", 16 + 48, 0.3, 1, 2).matrix("1FQ0", 4, 2, 1).f32(1).f32(2);
    t.push_back({"missing last matrix of the last frame", b.v, 3});
  }
  {
    Bytes b = validFile();
    // Enough bytes for a whole frame header, so it is the zero signature, not a lack of bytes,
    // that ends the reading.
    b.zeros(24);
    t.push_back({"zero signature after the last frame", b.v, 2});
  }
  {
    Bytes b = validFile();
    // Leaves 18 bytes, the general header and half a signature. No matrix is read, yet the read
    // succeeds.
    b.v.resize(16 + 2);
    t.push_back({"file ending inside the first frame signature", b.v, 0});
  }
  {
    Bytes b;
    b.header();
    // The true size is 40. As this is the last frame, its matrix is complete and is kept.
    b.frame("1FQ0", 0x7FFFFFF0, 0, 1, 1).matrix("1FQ0", 4, 1, 1).f32(1).zeros(4);
    t.push_back({"last frame size past the end of the file", b.v, 1});
  }
  {
    Bytes b;
    b.header();
    // A name-value chunk whose size field is larger than its one text matrix, then the data.
    b.frame("1NVT", 16 + 24 + 8, -DBL_MAX, 0xFFFFFFFD, 1)
        .matrix("1NVT", 0x0301, 5, 1)
        .text("a\tb\n", 5)
        .zeros(3);
    b.frame("1FQ0", 16 + 24, 0, 1, 1).matrix("1FQ0", 4, 2, 1).f32(1).f32(2);
    t.push_back({"name-value chunk with a size field larger than its text", b.v, 1});
  }
  {
    Bytes b;
    b.header();
    // Three matrices are announced and one is there, padded to 8 bytes.
    b.frame("1TYP", 16 + 24, -DBL_MAX, 0xFFFFFFFE, 3).matrix("1TYP", 0x0301, 8, 1).text("1MTD", 5).zeros(3);
    t.push_back({"type chunk announcing more text matrices than the file holds", b.v, 0});
  }
  return t;
}

TEST_F(ReadTest, DamageThatCanBeReadThroughKeepsEveryMatrix) {
  for (const Tolerated &c : tolerated()) {
    reports().clear();
    // readAll() always sets this, so -1 can only show up if it did not.
    int matrices = -1;
    size_t r = readAll(c.bytes, &matrices);
    EXPECT_GT(r, 0u) << c.what << ": read, not refused\n" << allReports();
    EXPECT_EQ(matrices, c.matrices) << c.what << "\n" << allReports();
    bool warned = false;
    // Two conditions together: nothing stronger than a warning may be reported, and at least one
    // warning must be, so damage is neither refused nor passed over in silence.
    for (const Report &report : reports()) {
      EXPECT_EQ(report.level, eWarning) << c.what << ": " << report.text;
      warned = true;
    }
    EXPECT_TRUE(warned) << c.what << ": the damage is reported";
  }
}

TEST_F(ReadTest, MalformedInputFailsWithItsError) {
  for (const Fault &fault : faults()) {
    reports().clear();
    // The result and the report are checked separately, as a read could fail for another reason
    // than the planted one.
    EXPECT_EQ(readAll(fault.bytes), 0u) << fault.what << ": the read must fail";
    if (fault.tag != eNoError) {
      EXPECT_TRUE(reported(fault.tag)) << fault.what << ": expected error " << fault.tag << ", got:\n"
                                       << allReports();
    }
  }
}

TEST_F(ReadTest, EveryTruncationAndRandomDamageIsSurvived) {
  Bytes good = validFile();
  // Where a cut file still reads: at a frame boundary, 1 to 3 stray bytes after one, or right
  // after a frame header (the file ends where its matrix was announced).
  auto readable = [](size_t n) {
    // 16 and 64 are where the frames of validFile() start. A frame header with its signature takes
    // 24 bytes, hence 16 + 24 = 40 and 64 + 24 = 88 below. A cut at 67 leaves 3 stray bytes and
    // still reads; one at 68 leaves a whole signature without its header and fails.
    for (size_t boundary : {16u, 64u})
      if (n >= boundary && n <= boundary + 3) return true;
    return n == 40 || n == 88;
  };
  // Stops short of the full length, which ValidFileReadsWhole covers.
  for (size_t n = 0; n < good.v.size(); ++n) {
    std::vector<unsigned char> cut(good.v.begin(), good.v.begin() + n);
    size_t r = readAll(cut);
    if (readable(n))
      EXPECT_GT(r, 0u) << "a file cut at byte " << n << " keeps what precedes the cut";
    else
      EXPECT_EQ(r, 0u) << "a file cut at byte " << n << " is truncated";
  }
  // A fixed seed gives the same 300 damaged files in each run, so a crash can be repeated.
  std::mt19937 rng(12345);
  for (int round = 0; round < 300; ++round) {
    std::vector<unsigned char> bad = good.v;
    int flips = 1 + (int)(rng() % 4);
    // The first 16 bytes are spared: a broken general header would be refused at once and the
    // damage to the frames never read.
    for (int i = 0; i < flips; ++i) bad[16 + rng() % (bad.size() - 16)] = (unsigned char)rng();
    readAll(bad);  // whatever it returns, it must neither crash nor overrun
  }
}

TEST_F(ReadTest, MatrixWithoutRowsButManyColumnsGetsNoRowBuffer) {
  Bytes b;
  b.header();
  // No rows means no data, but one row of 2^32 - 1 floats would take about 16 GB if the buffer
  // were sized from the columns alone.
  b.frame("1FQ0", _SdifUnknownSize, 0, 1, 1).matrix("1FQ0", 4, 0, 0xFFFFFFFF);
  std::string name = path("norows.sdif");
  writeBytes(name, b.v);
  SdifFileP file = SdifFOpen(name.c_str(), eReadFile);
  ASSERT_NE(file, nullptr);
  size_t bytes = 0;
  SdifFReadGeneralHeader(file);
  // The signature is read on its own before the header; the header call expects to start at the
  // size field.
  SdifFGetSignature(file, &bytes);
  SdifFReadFrameHeader(file);
  EXPECT_EQ(SdifFReadMatrixHeader(file), 16u) << "an empty matrix is a valid matrix";
  // Asked after the matrix header and before the data, the point where a row buffer would have
  // been made.
  EXPECT_EQ(SdifFCurrOneRow(file)->NbData, 0u)
      << "a row of 2^32 floats cannot be in this file: no buffer for it";
  EXPECT_EQ(SdifFReadMatrixData(file), 0u);
  SdifFClose(file);
  EXPECT_EQ(readAll(b.v), b.v.size()) << "the file reads whole";
}

TEST_F(ReadTest, GeneralHeaderChecks) {
  struct Case {
    uint32_t size, version;
    size_t expected;
    SdifErrorTagET tag;
    const char *text;
  } cases[] = {
      {8, 3, 16, eNoError, ""},
      {12, 3, 16, eNoError, ""},
      {8, 2, 0, eBadFormatVersion, "old SDIF format version (2)"},
      {8, 4, 0, eBadFormatVersion, "newer SDIF format version (4)"},
      {4, 3, 0, eBadHeader, ""},
  };
  for (const Case &c : cases) {
    reports().clear();
    Bytes b;
    // The size counts what follows it, and version and the last number take 8 bytes. The test on
    // c.size also guards the unsigned subtraction, as 4 - 8 would wrap to a huge number of zeros.
    b.sig("SDIF").u32(c.size).u32(c.version).u32(1).zeros(c.size > 8 ? c.size - 8 : 0);
    std::string name = path("header.sdif");
    writeBytes(name, b.v);
    SdifFileP file = SdifFOpen(name.c_str(), eReadFile);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(SdifFReadGeneralHeader(file), c.expected) << "size " << c.size << " version " << c.version;
    if (c.tag != eNoError) {
      EXPECT_TRUE(reported(c.tag)) << allReports();
      EXPECT_NE(allReports().find(c.text), std::string::npos) << allReports();
    } else {
      // With size 12 the result is still 16, but the stream must stand at 20, past the 4 surplus
      // bytes, or the first signature would be read from the wrong place.
      EXPECT_EQ(ftell(file->Stream), (long)b.v.size()) << "the surplus of the header is discarded";
    }
    SdifFClose(file);
  }
}

TEST_F(ReadTest, FramesOfUnknownSizeAreSkippedMatrixByMatrix) {
  Bytes b;
  b.header();
  b.frame("1FOB", _SdifUnknownSize, 0.0, 1, 2);
  b.matrix("1FQ0", 4, 1, 1).f32(1).zeros(4).matrix("1FOF", 8, 1, 1).f64(2);
  b.frame("1FQ0", 16 + 24, 1.0, 2, 1).matrix("1FQ0", 4, 2, 1).f32(3).f32(4);
  std::string name = path("unknown.sdif");
  writeBytes(name, b.v);
  SdifFileP file = SdifFOpen(name.c_str(), eReadFile);
  ASSERT_NE(file, nullptr);
  size_t bytes = 0;
  ASSERT_EQ(SdifFReadGeneralHeader(file), 16u);
  ASSERT_EQ(SdifFGetSignature(file, &bytes), 1);
  // The result leaves out the 4 bytes of the signature read before: 4 for the size and 16 for the
  // rest make 20.
  ASSERT_EQ(SdifFReadFrameHeader(file), 20u);
  // Without a size the skip has to read each matrix header to learn its length: 16 + 4 + 4 of
  // padding, then 16 + 8. The signature and header of the next frame are read afterwards to prove
  // that it ended exactly there.
  EXPECT_EQ(SdifFSkipFrameData(file), 24u + 24u) << "two matrices walked over";
  ASSERT_EQ(SdifFGetSignature(file, &bytes), 1);
  ASSERT_EQ(SdifFReadFrameHeader(file), 20u);
  EXPECT_EQ(SdifFCurrID(file), 2u) << "reading resumed at the next frame";
  SdifFClose(file);
  EXPECT_TRUE(reports().empty()) << allReports();
}

TEST_F(ReadTest, AsciiChunkSizeMismatchIsNotedAndReadingStaysInPlace) {
  Bytes b;
  b.header();
  // The size field claims 8 bytes more than the chunk's one text matrix; the surplus is there.
  b.frame("1NVT", 16 + 24 + 8, -DBL_MAX, 0xFFFFFFFD, 1)
      .matrix("1NVT", 0x0301, 5, 1)
      .text("a\tb\n", 5)
      .zeros(3);
  // These bytes make the size field true, unlike the similar chunk in tolerated(), where the next
  // frame follows at once. The reader has to cope with both.
  b.zeros(8);
  b.frame("1FQ0", 16 + 24, 0, 1, 1).matrix("1FQ0", 4, 2, 1).f32(1).f32(2);
  std::string name = path("nvt.sdif");
  writeBytes(name, b.v);
  SdifFileP file = SdifFOpen(name.c_str(), eReadFile);
  ASSERT_NE(file, nullptr);
  SdifFReadGeneralHeader(file);
  SdifFReadAllASCIIChunks(file);
  // Reading the chunks goes on until a signature that is not one of theirs, so the data frame's
  // signature has already been read at this point.
  EXPECT_EQ(SdifFCurrSignature(file), SdifStringToSignature("1FQ0"))
      << "the next frame is found after the surplus";
  SdifNameValueP nv = SdifNameValuesLGet(file->NameValues, "a");
  ASSERT_NE(nv, nullptr);
  EXPECT_STREQ(SdifNameValueGetValue(nv), "b");
  SdifFClose(file);
}

TEST_F(ReadTest, AsciiChunksWithSeveralMatricesAreReadWhole) {
  Bytes b;
  b.header();
  // Each text matrix takes 16 bytes of header, 12 of text and 4 of padding, so 32. A reader that
  // stopped after the first would miss stream 2 and take the rest for a frame.
  b.frame("1IDS", 16 + 32 + 32, -DBL_MAX, 0xFFFFFFFC, 2);
  b.matrix("1IDS", 0x0301, 12, 1).text(" 1 src:a b;\n", 12).zeros(4);
  b.matrix("1IDS", 0x0301, 12, 1).text(" 2 src:c d;\n", 12).zeros(4);
  b.frame("1FQ0", 16 + 24, 0, 1, 1).matrix("1FQ0", 4, 2, 1).f32(1).f32(2);
  int matrices = 0;
  std::string name = path("ids.sdif");
  writeBytes(name, b.v);
  SdifFileP file = SdifFOpen(name.c_str(), eReadFile);
  ASSERT_NE(file, nullptr);
  SdifFReadGeneralHeader(file);
  SdifFReadAllASCIIChunks(file);
  EXPECT_EQ(SdifStreamIDTableGetNbData(file->StreamIDsTable), 2u) << "both text matrices are parsed";
  SdifStreamIDP id = SdifStreamIDTableGetSID(file->StreamIDsTable, 1);
  ASSERT_NE(id, nullptr);
  EXPECT_STREQ(SdifStreamIDEntryGetTreeWay(id), "a b") << "the tree way keeps its blank";
  EXPECT_EQ(SdifFCurrSignature(file), SdifStringToSignature("1FQ0"));
  SdifFClose(file);
  // Reads the same bytes again through SdifReadFile, where only the 1FQ0 matrix is counted.
  EXPECT_EQ(readAll(b.v, &matrices), b.v.size());
  EXPECT_EQ(matrices, 1);
  EXPECT_TRUE(reports().empty()) << allReports();
}

TEST_F(ReadTest, TypeChunkOfTextMatricesMarksTheTypesAsSeen) {
  const char text[] = "  1MTD  XABC\t{a, b}\n";
  Bytes b;
  b.header();
  // The rows include the end zero of the text: 21, rounded up to the next multiple of 8, which is
  // 24, so 3 zeros are appended. The size field counts the padded length, the matrix header the
  // bare one.
  uint32_t rows = sizeof text, padded = (rows + 7) / 8 * 8;
  b.frame("1TYP", 16 + 16 + padded, -DBL_MAX, 0xFFFFFFFE, 1).matrix("1TYP", 0x0301, rows, 1).text(text, rows);
  b.zeros(padded - rows);
  std::string name = path("typ.sdif");
  writeBytes(name, b.v);
  SdifFileP file = SdifFOpen(name.c_str(), eReadFile);
  ASSERT_NE(file, nullptr);
  SdifFReadGeneralHeader(file);
  SdifFReadAllASCIIChunks(file);
  // The flag must be set for definitions held in a text matrix too, as it is for those read from a
  // text stream.
  EXPECT_EQ(file->TypesChunkSeen, 1);
  EXPECT_NE(SdifGetMatrixType(file->MatrixTypesTable, SdifStringToSignature("XABC")), nullptr);
  SdifFClose(file);
  EXPECT_TRUE(reports().empty()) << allReports();
}

TEST_F(ReadTest, UndeterminatedPaddingStopsBeforeTheNextCharacter) {
  std::string name = path("pad.txt");
  Bytes b;
  b.text("   x", 4);
  writeBytes(name, b.v);
  SdifFileP file = SdifFOpen(name.c_str(), eReadFile);
  ASSERT_NE(file, nullptr);
  // The padding has no stated length, so its end is found by reading one character too many. That
  // character must be given back to the stream: after 3 blanks the next read still gets the x.
  EXPECT_EQ(SdifFReadUndeterminatedPadding(file), 3u);
  EXPECT_EQ(fgetc(file->Stream), 'x');
  SdifFClose(file);
}

}  // namespace
