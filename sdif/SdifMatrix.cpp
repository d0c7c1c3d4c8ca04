// Matrix headers, one-row buffers and matrix data, with the element conversions to and from double.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "SdifPrivate.h"
#include "sdif/sdif.h"

namespace {

constexpr size_t kGranuleBytes = kSdifRowGranuleBytes;

// a * b, or SIZE_MAX when it does not fit.
size_t mulSat(size_t a, size_t b) {
  // Testing by division avoids the overflow itself, and the zero check protects the division. With
  // a 32-bit size_t, 65536 * 65536 gives SIZE_MAX, which later size limits reject.
  if (a != 0 && b > SIZE_MAX / a) return SIZE_MAX;
  return a * b;
}

// Room for `bytes` in whole granules with spare, or 0 when the request is beyond reason.
size_t granuleSize(size_t bytes) {
  // The result is larger than the request even when that is an exact multiple. For a granule of G
  // bytes, 0 gives G, 2G gives 3G, and 2G + 1 also gives 3G. Zero is therefore free to mean
  // refusal.
  if (bytes > SdifMaxDataBytes) return 0;
  return bytes / kGranuleBytes * kGranuleBytes + kGranuleBytes;
}

// Truncation toward zero that never invokes an out-of-range conversion.
int64_t truncToInt64(double value) {
  if (std::isnan(value)) return 0;
  double t = std::trunc(value);
  // The constant is 2 to the power 63. INT64_MAX itself has no exact double, so the comparison
  // must include equality to keep the cast in range.
  if (t >= 9.2233720368547758e18) return INT64_MAX;
  if (t <= -9.2233720368547758e18) return INT64_MIN;
  return (int64_t)t;
}

// Keeps the low 32 bits, so narrow integers wrap instead of clamping: 300 stored in one byte
// becomes 44, and -1 becomes 255. The steps through unsigned types make the wrapping well defined.
int32_t lowBits32(double value) { return (int32_t)(uint32_t)(uint64_t)truncToInt64(value); }

// Element `index` of a packed array of T; memcpy because matrix data need not be aligned for T.
template <class T>
SdifFloat8 load(const unsigned char *at, size_t index) {
  T v;
  memcpy(&v, at + index * sizeof(T), sizeof(T));
  return (SdifFloat8)v;
}

// Callers name T explicitly, so the width written follows the element type and not the type of the
// argument.
template <class T>
void store(unsigned char *at, size_t index, T v) {
  memcpy(at + index * sizeof(T), &v, sizeof(T));
}

}  // namespace

// ---- element conversions ----

void SdifPutElement(void *elements, SdifUInt4 dataType, size_t index, SdifFloat8 value) {
  // No bounds are checked here; callers must have validated the index, which counts from 0.
  unsigned char *at = static_cast<unsigned char *>(elements);
  switch (dataType) {
    case Float8:
      store<double>(at, index, value);
      return;
    // Signed and unsigned types of one width share a case because the stored bits are the same.
    // The sign matters only in SdifGetElement, where byte 255 reads as -1 for Int1 and 255 for
    // UInt1.
    case Int1:
    case UInt1:
    case Char:
      store<uint8_t>(at, index, (uint8_t)lowBits32(value));
      return;
    case Int2:
    case UInt2:
      store<uint16_t>(at, index, (uint16_t)lowBits32(value));
      return;
    // Four-byte integers clamp instead of wrapping: 3e9 is stored as 2147483647 here, while UInt4
    // turns -5 into 0 and 5e9 into 4294967295.
    case Int4: {
      int64_t t = truncToInt64(value);
      store<int32_t>(at, index, t > INT32_MAX ? INT32_MAX : t < INT32_MIN ? INT32_MIN : (int32_t)t);
      return;
    }
    case UInt4: {
      int64_t t = truncToInt64(value);
      store<uint32_t>(at, index, t < 0 ? 0u : t > (int64_t)UINT32_MAX ? UINT32_MAX : (uint32_t)t);
      return;
    }
    default: {
      // Float4 and unknown codes; an unknown element narrower than a float holds nothing.
      size_t size = dataType == Float4 ? 4 : SdifSizeofDataType(dataType);
      if (size < 4) return;
      float v = (float)value;
      // For an unknown type wider than four bytes, the index steps by the full element size but
      // only the first four bytes are written. SdifGetElement reads the same four.
      memcpy(at + index * size, &v, 4);
      return;
    }
  }
}

SdifFloat8 SdifGetElement(const void *elements, SdifUInt4 dataType, size_t index) {
  const unsigned char *at = static_cast<const unsigned char *>(elements);
  switch (dataType) {
    case Float8:
      return load<double>(at, index);
    case Int1:
    // Char is read as signed, so 200 stored in it comes back as -56.
    case Char:
      return load<int8_t>(at, index);
    case UInt1:
      return load<uint8_t>(at, index);
    case Int2:
      return load<int16_t>(at, index);
    case UInt2:
      return load<uint16_t>(at, index);
    case Int4:
      return load<int32_t>(at, index);
    case UInt4:
      return load<uint32_t>(at, index);
    default: {
      size_t size = dataType == Float4 ? 4 : SdifSizeofDataType(dataType);
      if (size < 4) return _SdifGetFailed;
      float v;
      memcpy(&v, at + index * size, 4);
      return v;
    }
  }
}

// ---- sizes ----

size_t SdifSizeOfMatrixData(const SdifMatrixHeader *header) {
  // Counts the elements alone, without header or padding, and saturates at SIZE_MAX. A matrix with
  // no rows or no columns gives 0.
  return mulSat(mulSat(header->NbRow, header->NbCol), SdifSizeofDataType(header->DataType));
}

size_t SdifSizeOfMatrix(SdifUInt4 dataType, SdifUInt4 rows, SdifUInt4 columns) {
  size_t data = mulSat(mulSat(rows, columns), SdifSizeofDataType(dataType));
  // Leaves room for the 16 header bytes and the padding, so the additions below cannot wrap.
  if (data > SIZE_MAX - 32) return SIZE_MAX;
  // The header is four fields of four bytes. Three Float4 values take 12 bytes, so the sum is 28,
  // and SDIF's alignment to eight bytes brings it to 32.
  size_t size = 16 + data;
  return size + SdifPaddingCalculate(size);
}

SdifUInt4 SdifSizeOfFrameHeader(void) { return 16; }

// ---- matrix headers ----

SdifMatrixHeaderP SdifCreateMatrixHeader(SdifSignature signature, SdifUInt4 dataType, SdifUInt4 rows,
                                         SdifUInt4 columns) {
  SdifMatrixHeaderP header = static_cast<SdifMatrixHeaderP>(malloc(sizeof(SdifMatrixHeader)));
  if (!header) {
    _SdifError(eAllocFail, "MatrixHeader allocation");
    return nullptr;
  }
  header->Signature = signature;
  header->DataType = dataType;
  header->NbRow = rows;
  header->NbCol = columns;
  return header;
}

SdifMatrixHeaderP SdifCreateMatrixHeaderEmpty(void) { return SdifCreateMatrixHeader(0, Float4, 0, 0); }

// Only for headers that no matrix data owns, since SdifKillMatrixData frees an owned header
// itself.
void SdifKillMatrixHeader(SdifMatrixHeaderP header) {
  if (!header) {
    _SdifError(eFreeNull, "MatrixHeader free");
    return;
  }
  free(header);
}

// ---- one-row buffers ----

SdifOneRowP SdifCreateOneRow(SdifUInt4 dataType, SdifUInt4 granules) {
  // The capacity is given in granules, not elements. The new row has room but NbData is 0, so
  // SdifReInitOneRow must set a count before values can be put or read.
  if (granules == 0) {
    _SdifError(eAllocFail, "NbGranuleAlloc of OneRow <= 0. You must protect it at upper level.");
    return nullptr;
  }
  if (!SdifDataTypeKnown(dataType)) {
    _SdifFErrorf(nullptr, eNotInDataTypeUnion, "Data of a OneRow : 0x%x", dataType);
    return nullptr;
  }
  size_t bytes = mulSat(granules, kGranuleBytes);
  // The extra granule matches the spare one that granuleSize adds to a request at the limit.
  if (bytes > SdifMaxDataBytes + kGranuleBytes) {
    _SdifError(eAllocFail, "OneRow->Data allocation");
    return nullptr;
  }
  SdifOneRowP row = static_cast<SdifOneRowP>(malloc(sizeof(SdifOneRow)));
  if (!row) {
    _SdifError(eAllocFail, "OneRow allocation");
    return nullptr;
  }
  row->Data = calloc(bytes, 1);
  if (!row->Data) {
    free(row);
    _SdifError(eAllocFail, "OneRow->Data allocation");
    return nullptr;
  }
  row->DataType = dataType;
  row->NbData = 0;
  row->NbGranuleAlloc = granules;
  return row;
}

// Sets type and count for the next row and grows the buffer when needed; it never shrinks it. Old
// bytes are not converted to the new type and added bytes are not cleared, so values must be
// written before they are read. On failure the result is null, but the row still exists and the
// caller must still free it.
SdifOneRowP SdifReInitOneRow(SdifOneRowP row, SdifUInt4 dataType, SdifUInt4 count) {
  size_t needed = mulSat(count, SdifSizeofDataType(dataType));
  size_t held = (size_t)row->NbGranuleAlloc * kGranuleBytes;
  if (held < needed) {
    size_t bytes = granuleSize(needed);
    // The result goes to a separate variable because a failed realloc leaves the old buffer
    // allocated, and overwriting row->Data would lose it.
    void *grown = bytes ? realloc(row->Data, bytes) : nullptr;
    if (!grown) {
      // The row keeps its old buffer but holds no element, so nothing reads past it.
      row->NbData = 0;
      _SdifError(eAllocFail, "OneRow->Data RE-allocation");
      return nullptr;
    }
    row->Data = grown;
    row->NbGranuleAlloc = (SdifUInt4)(bytes / kGranuleBytes);
  }
  row->DataType = dataType;
  row->NbData = count;
  return row;
}

void SdifKillOneRow(SdifOneRowP row) {
  if (!row) {
    _SdifError(eFreeNull, "OneRow free");
    return;
  }
  if (!row->Data)
    _SdifError(eFreeNull, "OneRow->Data free");
  else
    free(row->Data);
  free(row);
}

// Columns count from 1. A bad column is reported and the same row is returned, so the result does
// not tell the caller about the error.
SdifOneRowP SdifOneRowPutValue(SdifOneRowP row, SdifUInt4 column, SdifFloat8 value) {
  if (column == 0 || column > row->NbData) {
    _SdifFErrorf(nullptr, eArrayPosition, "OneRow Put Value Col : %d ", (int)column);
    return row;
  }
  SdifPutElement(row->Data, row->DataType, column - 1, value);
  return row;
}

SdifFloat8 SdifOneRowGetValue(SdifOneRowP row, SdifUInt4 column) {
  if (column == 0 || column > row->NbData) {
    _SdifFErrorf(nullptr, eArrayPosition, "OneRow Get Value Col : %d ", (int)column);
    return _SdifGetFailed;
  }
  return SdifGetElement(row->Data, row->DataType, column - 1);
}

// A column name that resolves to 0 is caught by the range check in SdifOneRowGetValue, which then
// returns _SdifGetFailed.
SdifFloat8 SdifOneRowGetValueColName(SdifOneRowP row, SdifMatrixTypeP matrixType, const char *columnName) {
  return SdifOneRowGetValue(row, SdifMatrixTypeGetNumColumnDef(matrixType, columnName));
}

// ---- matrix data ----

SdifMatrixDataP SdifCreateMatrixData(SdifSignature signature, SdifUInt4 dataType, SdifUInt4 rows,
                                     SdifUInt4 columns) {
  // Zeroed memory leaves ForeignHeader at 0, which marks the header created below as owned.
  SdifMatrixDataP data = static_cast<SdifMatrixDataP>(calloc(1, sizeof(SdifMatrixData)));
  if (!data) {
    _SdifError(eAllocFail, "MatrixData allocation");
    return nullptr;
  }
  data->Header = SdifCreateMatrixHeader(signature, dataType, rows, columns);
  if (!data->Header) {
    free(data);
    return nullptr;
  }
  size_t disk = SdifSizeOfMatrix(dataType, rows, columns);
  // Size is a 32-bit field, so larger totals are held at UINT32_MAX instead of wrapping to a small
  // number.
  data->Size = disk > UINT32_MAX ? UINT32_MAX : (SdifUInt4)disk;
  size_t bytes = SdifSizeOfMatrixData(data->Header);
  // At least one byte is requested because calloc may return null for zero bytes, which would look
  // like a failure for an empty matrix. AllocSize still records 0 in that case.
  data->Data = bytes <= SdifMaxDataBytes ? calloc(bytes ? bytes : 1, 1) : nullptr;
  if (!data->Data) {
    free(data->Header);
    free(data);
    _SdifError(eAllocFail, "MatrixData->Data allocation");
    return nullptr;
  }
  data->AllocSize = bytes;
  return data;
}

void SdifKillMatrixData(SdifMatrixDataP data) {
  if (!data) return;
  free(data->Data);
  // A header set through SdifMatrixDataUpdateHeader belongs to its caller and is left alone.
  if (!data->ForeignHeader) free(data->Header);
  free(data);
}

// Returns 1 when the buffer holds at least the requested bytes, 0 otherwise. Unlike
// SdifReInitOneRow, a failure gives up the old buffer: Data becomes null and AllocSize 0, so
// elementIndex rejects later accesses.
int SdifMatrixDataRealloc(SdifMatrixDataP data, size_t bytes) {
  if (data->Data && data->AllocSize >= bytes) return 1;
  size_t size = granuleSize(bytes);
  void *grown = size ? realloc(data->Data, size) : nullptr;
  if (!grown) {
    size_t old = data->AllocSize;
    free(data->Data);
    data->Data = nullptr;
    data->AllocSize = 0;
    _SdifFErrorf(nullptr, eAllocFail, "MatrixData reallocation from %d to %d returned %p", (int)old,
                 size > INT32_MAX ? -1 : (int)size, (void *)nullptr);
    return 0;
  }
  data->Data = grown;
  data->AllocSize = size;
  return 1;
}

// The matrix borrows the given header, which must outlive its use here. The header is already
// replaced when the buffer fails to grow, so a 0 result leaves the new dimensions without data.
int SdifMatrixDataUpdateHeader(SdifMatrixDataP data, SdifMatrixHeaderP header) {
  // Passing the header already in place must not free it or change who owns it; the buffer is
  // still checked, as its dimensions may have been edited.
  if (data->Header != header) {
    if (!data->ForeignHeader) free(data->Header);
    data->Header = header;
    data->ForeignHeader = 1;
  }
  return SdifMatrixDataRealloc(data, SdifSizeOfMatrixData(header));
}

namespace {

// Element index of (row, column), both from 1, or -1 when outside the header or the buffer.
long long elementIndex(SdifMatrixDataP data, SdifUInt4 row, SdifUInt4 column) {
  SdifMatrixHeaderP h = data->Header;
  if (row == 0 || column == 0 || row > h->NbRow || column > h->NbCol) return -1;
  // Elements are stored row by row. With 4 columns, row 2 and column 3 give 1 * 4 + 2 = 6. The
  // cast comes before the product so that it is computed in size_t.
  size_t index = (size_t)(row - 1) * h->NbCol + (column - 1);
  size_t size = SdifSizeofDataType(h->DataType);
  // The header may describe more than the buffer holds, so the index is also checked against the
  // allocation. Dividing AllocSize avoids a product that could overflow.
  if (size == 0 || !data->Data || index >= data->AllocSize / size) return -1;
  return (long long)index;
}

}  // namespace

SdifMatrixDataP SdifMatrixDataPutValue(SdifMatrixDataP data, SdifUInt4 row, SdifUInt4 column,
                                       SdifFloat8 value) {
  long long index = elementIndex(data, row, column);
  if (index < 0) {
    _SdifFErrorf(nullptr, eArrayPosition, "SdifMatrixDataPutValue: row %d, col %d ", (int)row, (int)column);
    return data;
  }
  SdifPutElement(data->Data, data->Header->DataType, (size_t)index, value);
  return data;
}

// An index outside the matrix is reported and gives _SdifGetFailed, so a caller that must tell
// errors from data should check the dimensions first.
SdifFloat8 SdifMatrixDataGetValue(SdifMatrixDataP data, SdifUInt4 row, SdifUInt4 column) {
  long long index = elementIndex(data, row, column);
  if (index < 0) {
    _SdifFErrorf(nullptr, eArrayPosition, "SdifMatrixDataGetValue:  row %d, col %d", (int)row, (int)column);
    return _SdifGetFailed;
  }
  return SdifGetElement(data->Data, data->Header->DataType, (size_t)index);
}

namespace {

// Column number of `columnName` in the matrix's type, 0 (with a warning) when unknown.
SdifUInt4 columnOf(SdifHashTableP matrixTypes, SdifMatrixDataP data, const char *columnName) {
  // The signature in the header selects the type whose column names apply, so the table must
  // define that type.
  SdifSignature signature = data->Header->Signature;
  SdifMatrixTypeP type = SdifGetMatrixType(matrixTypes, signature);
  if (!type) {
    _SdifFErrorf(nullptr, eNotFound, "'%s' Matrix type", SdifSignatureToString(signature));
    return 0;
  }
  SdifUInt4 column = SdifMatrixTypeGetNumColumnDef(type, columnName);
  if (column == 0)
    _SdifFErrorf(nullptr, eNotFound, "'%s' of '%s' matrix type", columnName,
                 SdifSignatureToString(signature));
  return column;
}

}  // namespace

// An unknown type or column name returns null, whereas a bad row is reported by
// SdifMatrixDataPutValue and still returns the matrix.
SdifMatrixDataP SdifMatrixDataColNamePutValue(SdifHashTableP matrixTypes, SdifMatrixDataP data, SdifUInt4 row,
                                              const char *columnName, SdifFloat8 value) {
  SdifUInt4 column = columnOf(matrixTypes, data, columnName);
  if (column == 0) return nullptr;
  return SdifMatrixDataPutValue(data, row, column, value);
}

SdifFloat8 SdifMatrixDataColNameGetValue(SdifHashTableP matrixTypes, SdifMatrixDataP data, SdifUInt4 row,
                                         const char *columnName) {
  SdifUInt4 column = columnOf(matrixTypes, data, columnName);
  if (column == 0) return _SdifGetFailed;
  return SdifMatrixDataGetValue(data, row, column);
}

// The destination must have room for NbRow * NbCol floats, filled row by row. Returns 1 on success
// and 0 when the type is unknown or the buffer is too small, in which case nothing is written.
int SdifCopyMatrixDataToFloat4(SdifMatrixDataP data, SdifFloat4 *destination) {
  SdifMatrixHeaderP h = data->Header;
  if (!SdifDataTypeKnown(h->DataType)) {
    _SdifError(eNotInDataTypeUnion, "SdifCopyMatrixDataToFloat4 source");
    return 0;
  }
  size_t count = mulSat(h->NbRow, h->NbCol);
  size_t size = SdifSizeofDataType(h->DataType);
  // An empty matrix succeeds before the buffer is examined, so it needs no data.
  if (count == 0) return 1;
  if (!data->Data || count > data->AllocSize / size) {
    _SdifError(eArrayPosition, "SdifCopyMatrixDataToFloat4 source");
    return 0;
  }
  // Matching types are copied as raw bytes, which skips the trip through double for each element.
  if (h->DataType == Float4) {
    memcpy(destination, data->Data, count * 4);
    return 1;
  }
  // Narrowing to float can lose precision: the Int4 value 16777217 arrives as 16777216.
  for (size_t i = 0; i < count; i++) destination[i] = (SdifFloat4)SdifGetElement(data->Data, h->DataType, i);
  return 1;
}
