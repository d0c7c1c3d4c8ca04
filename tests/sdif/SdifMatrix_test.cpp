// Tests of matrix headers, one-row buffers and matrix data: sizes, growth and element conversions.
#include "SdifTestSupport.h"

#include <cmath>
#include <cstdint>
#include <vector>

using sdiftest::SdifFixture;

namespace {

// Creates matrix records and one-row buffers, puts values into them by row and column numbers that
// start at 1, and reads them back. Sizes on disk are checked against figures worked out by hand,
// buffer sizes against granules of 1024 bytes. Failures show both in the returned value and in the
// reports that got() collects, so some tests clear got() before counting. A matrix record is
// killed before the header it has adopted.
class SdifMatrixTest : public SdifFixture {};

// A matrix takes a 16-byte header plus its data, padded to a multiple of 8: three Float4 values
// make 16 + 12 + 4 = 32 bytes, one Int2 makes 16 + 2 + 6 = 24, and no rows leave the bare header.
TEST_F(SdifMatrixTest, OnDiskSizes) {
  struct Case {
    SdifUInt4 type, rows, columns;
    size_t size;
  } cases[] = {{Float4, 3, 1, 32}, {Char, 4, 1, 24}, {Float8, 0, 5, 16}, {Float8, 2, 2, 48}, {Int2, 1, 1, 24}};
  for (const Case& c : cases)
    EXPECT_EQ(SdifSizeOfMatrix(c.type, c.rows, c.columns), c.size) << c.rows << "x" << c.columns;
  EXPECT_EQ(SdifSizeOfMatrix(Float8, 0xFFFFFFFFu, 0xFFFFFFFFu), SIZE_MAX) << "huge counts saturate, never wrap";
  SdifMatrixHeader h = {0, 0x04FF, 0xFFFFFFFFu, 0xFFFFFFFFu};
  EXPECT_EQ(SdifSizeOfMatrixData(&h), SIZE_MAX);
  EXPECT_EQ(SdifSizeOfFrameHeader(), 16u);
}

// Fractions are cut toward zero. One- and two-byte integers then keep only their low bits (70000 -
// 65536 = 4464, 200 - 256 = -56), while four-byte integers stop at the ends of their range: 1e12
// becomes 2147483647, and -3 becomes 0 in UInt4.
TEST_F(SdifMatrixTest, ElementConversions) {
  struct Case {
    SdifUInt4 type;
    double put;
    double get;
  } cases[] = {
      {Float4, 0.1, (double)0.1f},  {Float8, 0.1, 0.1},         {Int2, -1.5, -1},        {Int2, 70000.0, 4464},
      {UInt2, 70000.0, 4464},       {UInt2, -1.0, 65535},       {Int1, 255.0, -1},       {UInt1, -1.0, 255},
      {Char, 200.0, -56},           {Int4, -2.9, -2},           {Int4, 1e12, 2147483647}, {UInt4, -3.0, 0},
      {UInt4, 5e9, 4294967295.0},   {UInt4, 7.9, 7},            {Int2, NAN, 0},
  };
  for (const Case& c : cases) {
    SdifMatrixDataP m = SdifCreateMatrixData(SdifStringToSignature("1TRC"), c.type, 1, 1);
    SdifMatrixDataPutValue(m, 1, 1, c.put);
    EXPECT_EQ(SdifMatrixDataGetValue(m, 1, 1), c.get) << "put " << c.put << " into 0x" << std::hex << c.type;
    SdifKillMatrixData(m);
  }
  EXPECT_TRUE(got().empty());
}

TEST_F(SdifMatrixTest, OutOfRangeAccessStoresNothing) {
  SdifMatrixDataP m = SdifCreateMatrixData(SdifStringToSignature("1TRC"), Float4, 2, 3);
  struct Case {
    SdifUInt4 row, column;
  } cases[] = {{0, 1}, {1, 0}, {3, 1}, {1, 4}};
  for (const Case& c : cases) {
    // The put and the get report once each, so the count of 2 below holds only from an empty
    // start.
    got().clear();
    SdifMatrixDataPutValue(m, c.row, c.column, 1.0);
    EXPECT_EQ(SdifMatrixDataGetValue(m, c.row, c.column), 4294967295.0) << "a failed get";
    ASSERT_EQ(got().size(), 2u);
    EXPECT_EQ(got()[0].tag, eArrayPosition);
  }
  for (SdifUInt4 r = 1; r <= 2; r++)
    for (SdifUInt4 col = 1; col <= 3; col++) EXPECT_EQ(SdifMatrixDataGetValue(m, r, col), 0.0) << "untouched";
  SdifKillMatrixData(m);
}

// A request of n bytes gets n / 1024 + 1 granules, so an exact multiple takes one more: 2048 gives
// three granules, 3072 bytes.
TEST_F(SdifMatrixTest, BufferGrowthInGranules) {
  struct Case {
    size_t ask, alloc;
  } cases[] = {{1500, 2048}, {2048, 3072}, {1, 1024}};
  for (const Case& c : cases) {
    SdifMatrixDataP fresh = SdifCreateMatrixData(0, Float4, 0, 0);
    EXPECT_EQ(SdifMatrixDataRealloc(fresh, c.ask), 1);
    EXPECT_EQ(fresh->AllocSize, c.alloc) << "whole granules with room to spare for " << c.ask;
    SdifKillMatrixData(fresh);
  }
  SdifMatrixDataP m = SdifCreateMatrixData(0, Float4, 0, 0);
  SdifMatrixDataRealloc(m, 1500);
  SdifMatrixDataRealloc(m, 100);
  EXPECT_EQ(m->AllocSize, 2048u) << "the buffer never shrinks";
  unsigned int mark = SdifFatalMark();
  EXPECT_EQ(SdifMatrixDataRealloc(m, (size_t)1 << 40), 0) << "a size read from a file is no allocation order";
  // The old 2048 bytes no longer count after the failure. Were the size left at 2048, the request
  // for 10 below would pass as already met.
  EXPECT_EQ(m->AllocSize, 0u);
  EXPECT_EQ(got().back().tag, eAllocFail);
  EXPECT_TRUE(SdifFatalSince(mark));
  EXPECT_EQ(SdifMatrixDataRealloc(m, 10), 1) << "the next matrix grows the buffer afresh";
  EXPECT_EQ(m->AllocSize, 1024u);

  SdifMatrixHeaderP h = SdifCreateMatrixHeader(SdifStringToSignature("1FQ0"), Float8, 10, 20);
  EXPECT_EQ(SdifMatrixDataUpdateHeader(m, h), 1);
  EXPECT_EQ(m->ForeignHeader, 1);
  EXPECT_EQ(m->AllocSize, 2048u) << "1600 bytes for the adopted header";
  SdifMatrixDataPutValue(m, 10, 20, 2.5);
  EXPECT_EQ(SdifMatrixDataGetValue(m, 10, 20), 2.5);
  SdifKillMatrixData(m);
  SdifKillMatrixHeader(h);  // a foreign header outlives the record
}

TEST_F(SdifMatrixTest, ColumnNamesAndFloatCopies) {
  SdifMatrixDataP m = SdifCreateMatrixData(SdifStringToSignature("1FQ0"), Int1, 2, 3);
  SdifHashTableP types = gSdifPredefinedTypes->MatrixTypesTable;
  SdifMatrixDataColNamePutValue(types, m, 2, "Hit", -1);
  SdifMatrixDataColNamePutValue(types, m, 1, "Frequency", 100);
  EXPECT_EQ(SdifMatrixDataColNameGetValue(types, m, 2, "Hit"), -1.0);
  EXPECT_EQ(SdifMatrixDataGetValue(m, 2, 3), -1.0) << "Hit is column 3";
  EXPECT_EQ(SdifMatrixDataColNameGetValue(types, m, 1, "Nope"), 4294967295.0);
  EXPECT_EQ(got().back().tag, eNotFound);
  // Filled with 9 so that the zeros in the result must have been written. Hit in row 2 lands at
  // index (2 - 1) * 3 + 2 = 5.
  std::vector<float> out(6, 9.0f);
  EXPECT_EQ(SdifCopyMatrixDataToFloat4(m, out.data()), 1);
  EXPECT_EQ(out, (std::vector<float>{100, 0, 0, 0, 0, -1})) << "Int1 converted by value, in buffer order";

  SdifMatrixDataP u = SdifCreateMatrixData(0, UInt1, 1, 1);
  SdifMatrixDataPutValue(u, 1, 1, 255);
  float one = 0;
  SdifCopyMatrixDataToFloat4(u, &one);
  EXPECT_EQ(one, 255.0f);
  // Only the header changes. The copy picks its conversion by this field and has none for Int8,
  // hence the result 0 and the untouched 7.
  u->Header->DataType = Int8;
  one = 7;
  EXPECT_EQ(SdifCopyMatrixDataToFloat4(u, &one), 0);
  EXPECT_EQ(one, 7.0f) << "an unhandled type writes nothing";
  EXPECT_EQ(got().back().tag, eNotInDataTypeUnion);
  SdifKillMatrixData(u);
  SdifKillMatrixData(m);
}

TEST_F(SdifMatrixTest, OneRowBuffers) {
  EXPECT_EQ(SdifCreateOneRow(Float4, 0), nullptr);
  EXPECT_EQ(got().back().tag, eAllocFail);
  EXPECT_EQ(SdifCreateOneRow(Int8, 1), nullptr);
  EXPECT_EQ(got().back().tag, eNotInDataTypeUnion);
  SdifOneRowP row = SdifCreateOneRow(Float4, 1);
  EXPECT_EQ(row->NbData, 0u);
  SdifReInitOneRow(row, Float8, 200);
  EXPECT_EQ(row->NbGranuleAlloc, 2u) << "1600 bytes need two granules";
  SdifOneRowPutValue(row, 200, 1.5);
  EXPECT_EQ(SdifOneRowGetValue(row, 200), 1.5);
  got().clear();
  SdifOneRowPutValue(row, 201, 1.0);
  EXPECT_EQ(SdifOneRowGetValue(row, 0), 4294967295.0);
  EXPECT_EQ(got().size(), 2u);
  // The null result does not mean that the row is gone: it stays valid with no elements and is
  // still the caller's to kill.
  EXPECT_EQ(SdifReInitOneRow(row, Float8, 0xFFFFFFFFu), nullptr) << "no huge row";
  EXPECT_EQ(row->NbData, 0u) << "a failed growth leaves no element to read past the buffer";
  SdifKillOneRow(row);
}

}  // namespace
