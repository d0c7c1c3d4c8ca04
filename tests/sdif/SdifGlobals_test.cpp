// Tests of the SDIF base services: signatures, data types, byte order, per-thread state.
#include <cmath>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "SdifTestSupport.h"

using sdiftest::SdifFixture;

namespace {

// These tests pin down the helpers that file reading and writing build on, using hand-worked
// values: packed signatures, data type codes, padding, byte swaps, growing tables and list nodes.
// Signature texts and list nodes are served per thread, so their tests start threads to show that
// one thread's calls do not disturb what another still holds.
class SdifGlobalsTest : public SdifFixture {};

TEST_F(SdifGlobalsTest, SignatureTextRoundTrips) {
  struct Case {
    const char *text;
    SdifSignature signature;
    const char *back;
  } cases[] = {
      {"1TYP", 0x31545950u, "1TYP"},
      {"SDIF", 0x53444946u, "SDIF"},
      {"ab", 0x61620000u, "ab"},       // fewer characters: zero low bytes end the text
      {"1NVTX", 0x314E5654u, "1NVT"},  // only the first four count
      {"", 0u, ""},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(SdifStringToSignature(c.text), c.signature)
        << "first character goes to the high byte: " << c.text;
    EXPECT_STREQ(SdifSignatureToString(c.signature), c.back) << "text shows the characters in reading order";
  }
  // The zero in second place does not end the conversion as it would in a C string; '1' is 0x31
  // and 'Q' is 0x51.
  const unsigned char raw[4] = {'1', 0, 'Q', 0xFF};
  EXPECT_EQ(_SdifStringToSignature(raw), 0x310051FFu) << "four raw bytes are taken whatever they hold";
}

TEST_F(SdifGlobalsTest, SignatureTextsLiveInAPerThreadRingOfEight) {
  // The result points into a buffer owned by the library, so a caller has to copy it if it must
  // outlast seven further conversions in the same thread.
  char *first = SdifSignatureToString(SdifStringToSignature("AAAA"));
  for (int i = 0; i < 7; i++) SdifSignatureToString(SdifStringToSignature("BBBB"));
  EXPECT_STREQ(first, "AAAA") << "eight results of one thread stay valid together";
  SdifSignatureToString(SdifStringToSignature("CCCC"));
  EXPECT_STREQ(first, "CCCC") << "the ninth conversion reuses the first text";

  char *mine = SdifSignatureToString(SdifStringToSignature("MINE"));
  std::thread other([] {
    // Nine conversions go right round a ring of eight, so a shared ring would have overwritten the
    // text held by the main thread.
    for (int i = 0; i < 9; i++) SdifSignatureToString(SdifStringToSignature("OTHR"));
  });
  other.join();
  EXPECT_STREQ(mine, "MINE") << "another thread's conversions use its own ring";
}

TEST_F(SdifGlobalsTest, VersionlessComparisonIgnoresTheFourthCharacter) {
  // A match gives 1 and a difference 0, the reverse of strcmp.
  EXPECT_EQ(SdifSignatureCmpNoVersion(SdifStringToSignature("1FQ0"), SdifStringToSignature("1FQ9")), 1)
      << "only the fourth character differs";
  EXPECT_EQ(SdifSignatureCmpNoVersion(SdifStringToSignature("1FQ0"), SdifStringToSignature("1FX0")), 0)
      << "the third character differs";
}

TEST_F(SdifGlobalsTest, DataTypeSizesAndKnownCodes) {
  // Size and known are separate answers: Int8 has size 8 and 0x0410 has size 16 from its low byte,
  // yet neither is handled.
  struct Case {
    SdifUInt4 type;
    SdifUInt4 size;
    int known;
  } cases[] = {{Float4, 4, 1}, {Float8, 8, 1}, {Int1, 1, 1},    {Int2, 2, 1}, {Int4, 4, 1},
               {UInt1, 1, 1},  {UInt2, 2, 1},  {UInt4, 4, 1},   {Char, 1, 1}, {Int8, 8, 0},
               {UInt8, 8, 0},  {0x0003, 3, 0}, {0x0410, 16, 0}, {0, 0, 0}};
  for (const Case &c : cases) {
    EXPECT_EQ(SdifSizeofDataType(c.type), c.size)
        << "low byte is the element size of 0x" << std::hex << c.type;
    EXPECT_EQ(SdifDataTypeKnown(c.type), c.known) << "handled set of 0x" << std::hex << c.type;
  }
  EXPECT_EQ(sdiftest::takeErrStream(), "")
      << "asking about a code prints nothing: readers report with their file";
}

TEST_F(SdifGlobalsTest, PaddingAndTimeComparison) {
  struct Case {
    size_t size, padding;
  } cases[] = {{0, 0}, {16, 0}, {24, 0}, {1, 7}, {7, 1}, {12, 4}};
  for (const Case &c : cases) {
    // For 12 the next multiple of 8 is 16, so 4 bytes are needed; a size already on a multiple
    // gets 0, not 8.
    EXPECT_EQ(SdifPaddingCalculate(c.size), c.padding) << "padding of " << c.size << " to a multiple of 8";
    EXPECT_EQ(SdifFPaddingCalculate(nullptr, c.size), c.padding) << "the stream argument does not matter";
  }
  // 2^-23 is about 1.19e-7, so the differences 1e-7 and 2e-7 lie on either side of the limit.
  EXPECT_EQ(SdifFloat8Equ(1.0, 1.0 + 1e-7), 1) << "closer than 2^-23";
  EXPECT_EQ(SdifFloat8Equ(1.0, 1.0 + 2e-7), 0) << "farther than 2^-23";
  EXPECT_EQ(SdifFloat8Equ(NAN, NAN), 0) << "NaN equals nothing";
}

TEST_F(SdifGlobalsTest, SwapsReverseEachElement) {
  unsigned char two[4] = {1, 2, 3, 4};
  // The count is in elements, not bytes: 2 elements cover all 4 bytes.
  SdifSwap2(two, 2);
  EXPECT_EQ(std::vector<unsigned char>(two, two + 4), (std::vector<unsigned char>{2, 1, 4, 3}));
  unsigned char four[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  SdifSwap4(four, 2);
  EXPECT_EQ(std::vector<unsigned char>(four, four + 8), (std::vector<unsigned char>{4, 3, 2, 1, 8, 7, 6, 5}));
  unsigned char eight[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  unsigned char copy[8];
  SdifSwap8Copy(eight, copy, 1);
  EXPECT_EQ(std::vector<unsigned char>(copy, copy + 8), (std::vector<unsigned char>{8, 7, 6, 5, 4, 3, 2, 1}));
  EXPECT_EQ(eight[0], 1) << "copying swaps leave the source untouched";
  EXPECT_EQ(SdifInitMachineType(), 2) << "the test machines are little-endian, so files are swapped";
}

TEST_F(SdifGlobalsTest, SignatureTables) {
  SdifSignatureTabP table = SdifCreateSignatureTab(16);
  // The values 100 to 115 fill the table exactly, so the next add has to grow it and its entry
  // lands at index 16.
  for (int i = 0; i < 16; i++) SdifAddToSignatureTab(table, 100 + i);
  EXPECT_EQ(table->NbSignatureMax, 16u);
  SdifAddToSignatureTab(table, 7);
  EXPECT_EQ(table->NbSignatureMax, 32u) << "a full table grows by 16";
  EXPECT_EQ(SdifGetFromSignatureTab(table, 16), 7u) << "entries are kept in order across growth";
  EXPECT_EQ(SdifGetFromSignatureTab(table, 17), 0u) << "an index equal to the count gives 0";
  EXPECT_EQ(SdifGetFromSignatureTab(table, -1), 0u) << "a negative index gives 0";
  // Find gives an index, with -1 for absent; the IsIn call gives the signature itself, with 0 for
  // absent, so a stored 0 could not be told from a miss.
  EXPECT_EQ(SdifFindInSignatureTab(table, 103), 3);
  EXPECT_EQ(SdifFindInSignatureTab(table, 99), -1);
  EXPECT_EQ(SdifIsInSignatureTab(table, 7), 7u);
  EXPECT_EQ(SdifIsInSignatureTab(table, 8), 0u);
  // The two puts below stay within the capacity of 2 asked for here.
  SdifReInitSignatureTab(table, 2);
  EXPECT_EQ(table->NbSignature, 0u) << "re-initialising empties the table";
  SdifPutInSignatureTab(table, 1);
  SdifPutInSignatureTab(table, 2);
  EXPECT_EQ(table->NbSignature, 2u);
  SdifKillSignatureTab(table);
}

TEST_F(SdifGlobalsTest, StringCopiesAndTheirRelease) {
  // The size counts the closing zero: 6 holds all of hello, while 3 leaves room for two
  // characters.
  char *copy = SdifCreateStrNCpy("hello", 6);
  EXPECT_STREQ(copy, "hello");
  SdifKillStr(copy);
  char *cut = SdifCreateStrNCpy("hello", 3);
  EXPECT_STREQ(cut, "he") << "a short size still leaves a terminated text";
  SdifKillStr(cut);
  SdifKillStr(nullptr);
  ASSERT_EQ(got().size(), 1u);
  EXPECT_EQ(got()[0].tag, eFreeNull) << "freeing nothing is reported";
}

TEST_F(SdifGlobalsTest, BinaryStreamsByKind) {
  // Kinds 4, 5 and 6 give the standard streams whatever the name, which may even be null, as for 5
  // and 6.
  EXPECT_EQ(SdiffBinOpen("x", 4), stdin);
  EXPECT_EQ(SdiffBinOpen(nullptr, 5), stdout);
  EXPECT_EQ(SdiffBinOpen(nullptr, 6), stderr);
  EXPECT_EQ(SdiffBinOpen("x", 7), nullptr) << "an unknown kind gives no stream";
  EXPECT_EQ(SdiffBinOpen("/nonexistent/dir/file.sdif", 2), nullptr);
}

TEST_F(SdifGlobalsTest, NodeStockServesBlocksOf1023) {
  SdifListNStock stock;
  SdifInitListNStock(&stock, 1024);
  std::vector<SdifListNP> nodes;
  // The first block serves calls 1 to 1023; call 1024, stored at index 1023, opens the second.
  for (int i = 0; i < 1024; i++) nodes.push_back(SdifGetNewNode(&stock));
  EXPECT_EQ(stock.NbStock, 2u) << "node 0 of a block is its link, so the 1024th node needs a second block";
  EXPECT_EQ(nodes[1023], &stock.StockList[1]) << "the first node of a new block is its node 1";
  SdifPutNodeInTrash(&stock, nodes[5]);
  EXPECT_EQ(SdifGetNewNode(&stock), nodes[5]) << "returned nodes are handed out again first";
  SdifListNStockMakeEmpty(&stock);
  EXPECT_EQ(stock.NbStock, 0u);
}

TEST_F(SdifGlobalsTest, ListsOutliveTheThreadThatMadeTheirNodes) {
  SdifListP list = SdifCreateList(nullptr);
  // The list stores pointers, not the numbers, so the numbers are static and outlive the thread
  // that adds them.
  static int values[3] = {1, 2, 3};
  std::thread maker([list] {
    for (int &v : values) SdifListPutTail(list, &v);
  });
  maker.join();  // its per-thread record is freed now
  // Another thread starts and takes nodes; it must not be handed the nodes still in the list.
  std::thread taker([] {
    SdifListP other = SdifCreateList(nullptr);
    static int x = 9;
    // So many nodes make it likely that one wrongly given back by the ended thread would be handed
    // out here and overwritten.
    for (int i = 0; i < 2000; i++) SdifListPutTail(other, &x);
    SdifKillList(other);
  });
  taker.join();
  std::vector<int> seen;
  // The loop position is kept in the list itself, so it is reset before the walk.
  SdifListInitLoop(list);
  while (SdifListIsNext(list)) seen.push_back(*static_cast<int *>(SdifListGetNext(list)));
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 3})) << "nodes of an ended thread stay valid and unshared";
  SdifKillList(list);
}

}  // namespace
