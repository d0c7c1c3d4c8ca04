// Tests of typed binary reading and writing: every type big-endian through a memory-backed file.
#include "SdifTestSupport.h"

#include <cstring>
#include <vector>

using sdiftest::MemFile;
using sdiftest::SdifFixture;

namespace {

// Passes values through the typed read and write functions and compares them with bytes written
// out by hand, in both directions. MemFile takes the place of a disk file: a writer collects what
// bytes() hands out, a reader starts from given bytes. Single elements go through writeOne and
// readOne; the later tests hold a file themselves to check swapping, writes in pieces, short reads
// and signatures. The typed functions return counts of elements, not of bytes.
class SdifRWLowLevelTest : public SdifFixture {};

typedef std::vector<unsigned char> Bytes;

// T is deduced from the function and from the value, and both must agree, hence casts such as
// (SdifInt4)-2 in the calls. The bytes are copied out before the file is closed.
template <typename T>
Bytes writeOne(size_t (*write)(const T*, size_t, SdifFileP), T value) {
  MemFile m = MemFile::writer();
  EXPECT_EQ(write(&value, 1, m.file), 1u);
  Bytes out = m.bytes();
  m.close();
  return out;
}

template <typename T>
T readOne(size_t (*read)(T*, size_t, SdifFileP), const Bytes& bytes) {
  MemFile m = MemFile::reader(bytes);
  // Starts at zero, so that a read that stores nothing still leaves a defined value to compare.
  T value{};
  EXPECT_EQ(read(&value, 1, m.file), 1u);
  m.close();
  return value;
}

TEST_F(SdifRWLowLevelTest, EveryTypeIsBigEndianInTheFile) {
  EXPECT_EQ(writeOne(SdiffWriteFloat4, 1.0f), (Bytes{0x3F, 0x80, 0, 0}));
  EXPECT_EQ(writeOne(SdiffWriteFloat8, 1.0), (Bytes{0x3F, 0xF0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(writeOne(SdiffWriteInt4, (SdifInt4)-2), (Bytes{0xFF, 0xFF, 0xFF, 0xFE}));
  EXPECT_EQ(writeOne(SdiffWriteUInt4, (SdifUInt4)0x01020304), (Bytes{1, 2, 3, 4}));
  EXPECT_EQ(writeOne(SdiffWriteInt2, (SdifInt2)-2), (Bytes{0xFF, 0xFE}));
  EXPECT_EQ(writeOne(SdiffWriteUInt2, (SdifUInt2)0x0102), (Bytes{1, 2}));
  EXPECT_EQ(writeOne(SdiffWriteInt1, (SdifInt1)-1), (Bytes{0xFF}));
  EXPECT_EQ(writeOne(SdiffWriteUInt1, (SdifUInt1)7), (Bytes{7}));
  EXPECT_EQ(writeOne(SdiffWriteChar, 'a'), (Bytes{'a'}));

  EXPECT_EQ(readOne(SdiffReadFloat4, Bytes{0x3F, 0x80, 0, 0}), 1.0f);
  EXPECT_EQ(readOne(SdiffReadFloat8, Bytes{0x3F, 0xF0, 0, 0, 0, 0, 0, 0}), 1.0);
  EXPECT_EQ(readOne(SdiffReadInt4, Bytes{0xFF, 0xFF, 0xFF, 0xFE}), -2);
  EXPECT_EQ(readOne(SdiffReadUInt4, Bytes{1, 2, 3, 4}), 0x01020304u);
  EXPECT_EQ(readOne(SdiffReadInt2, Bytes{0xFF, 0xFE}), -2);
  EXPECT_EQ(readOne(SdiffReadUInt2, Bytes{1, 2}), 0x0102);
  EXPECT_EQ(readOne(SdiffReadInt1, Bytes{0xFF}), -1);
  EXPECT_EQ(readOne(SdiffReadUInt1, Bytes{0xFF}), 255);
  EXPECT_EQ(readOne(SdiffReadChar, Bytes{'z'}), 'z');
  EXPECT_TRUE(got().empty());
}

// Whatever their names say, these functions reverse the machine's byte order. On a little-endian
// machine 0x01020304 lies in memory as 4, 3, 2, 1 and so reaches the file as 1, 2, 3, 4, which is
// what the expected bytes assume.
TEST_F(SdifRWLowLevelTest, LittleEndianVariantsAlwaysSwap) {
  MemFile m = MemFile::writer();
  SdifUInt4 v = 0x01020304;
  SdiffwriteLittleEndian4(&v, 1, m.file);
  SdifUInt2 s = 0x0102;
  SdiffwriteLittleEndian2(&s, 1, m.file);
  EXPECT_EQ(m.bytes(), (Bytes{1, 2, 3, 4, 1, 2})) << "byte-reversed from machine order";
  m.close();
  MemFile r = MemFile::reader(Bytes{1, 2, 3, 4, 5, 6, 7, 8});
  uint64_t w = 0;
  SdiffreadLittleEndian8(&w, 1, r.file);
  EXPECT_EQ(w, 0x0102030405060708ull);
  r.close();
}

TEST_F(SdifRWLowLevelTest, LargeConvertingWritesGoInPiecesAndKeepTheSource) {
  std::vector<SdifUInt2> values(3000);
  for (size_t i = 0; i < values.size(); i++) values[i] = (SdifUInt2)i;
  MemFile m = MemFile::writer();
  EXPECT_EQ(SdiffWriteUInt2(values.data(), values.size(), m.file), 3000u) << "2048 + 952 elements";
  Bytes out = m.bytes();
  ASSERT_EQ(out.size(), 6000u);
  // Element 2999 is 0x0BB7 and lies in the second piece, so it comes out right only if that piece
  // starts at element 2048 of the source.
  EXPECT_EQ(out[2 * 2999], 0x0B) << "the last element, big-endian";
  EXPECT_EQ(out[2 * 2999 + 1], 0xB7);
  EXPECT_EQ(values[2999], 2999) << "the caller's data are not swapped in place";
  EXPECT_EQ(SdiffWriteUInt2(values.data(), 0, m.file), 0u) << "nothing to write";
  m.close();
}

TEST_F(SdifRWLowLevelTest, ShortReadReportsEndOfFileAndReturnsWhatCame) {
  MemFile m = MemFile::reader(Bytes(24, 0));
  SdifFloat4 buffer[10];
  // Taken before the read, so that SdifFatalSince tells only of what happens from here on.
  unsigned int mark = SdifFatalMark();
  EXPECT_EQ(SdiffReadFloat4(buffer, 10, m.file), 6u) << "six values were there";
  ASSERT_EQ(got().size(), 1u);
  EXPECT_EQ(got()[0].tag, eEof);
  EXPECT_NE(got()[0].text.find("Sdiffread 24"), std::string::npos) << "the position after the short read";
  EXPECT_TRUE(SdifFatalSince(mark)) << "a short read ends the operation in progress";
  EXPECT_EQ(m.file->ErrorCount[eFatal], 1u);
  m.close();
}

TEST_F(SdifRWLowLevelTest, Signatures) {
  MemFile w = MemFile::writer();
  SdifSignature sdif = SdifStringToSignature("SDIF");
  EXPECT_EQ(SdiffWriteSignature(&sdif, w.file), 1);
  // The signature above counts as one element, the string as its two characters; no terminating
  // zero is written.
  EXPECT_EQ(SdiffWriteString("ab", w.file), 2u);
  EXPECT_EQ(w.bytes(), (Bytes{'S', 'D', 'I', 'F', 'a', 'b'}));
  w.close();

  MemFile r = MemFile::reader(Bytes{'1', 'T', 'Y', 'P', 'x'});
  size_t counter = 0;
  EXPECT_EQ(SdifFGetSignature(r.file, &counter), 1);
  EXPECT_EQ(r.file->CurrSignature, SdifStringToSignature("1TYP"));
  EXPECT_EQ(counter, 4u);
  // Unlike the short read of values, running out here is told by the return value alone. The
  // signature is cleared, so the old 1TYP cannot be taken for a newly read one.
  EXPECT_EQ(SdifFGetSignature(r.file, &counter), eEof) << "one byte left is the end of the file";
  EXPECT_EQ(r.file->CurrSignature, 0u);
  EXPECT_EQ(counter, 4u) << "the end is not counted";
  EXPECT_TRUE(got().empty()) << "the end of the file is not reported";
  r.close();
}

}  // namespace
