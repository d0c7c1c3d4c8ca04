// Writing the binary structure of an SDIF file: general header, frame and matrix headers, matrix
// data and rows with their padding to 8 bytes, the ASCII chunks of tables and types, and the
// in-place update of sizes after writing.
//
// Layout written here (every number big-endian):
//   general header  "SDIF" | 8 | format version 3 | types version 1
//   ASCII chunks    "1NVT" frames, then "1TYP", then "1IDS": time -DBL_MAX, one Char text matrix each
//   frames          signature | size (16 + matrices) | time f64 | stream id | matrix count, then matrices
//   matrix          signature | data type | rows | columns | elements row after row | zero padding
#include "sdif/SdifFWrite.h"

#include <cstring>

#include "SdifPrivate.h"
#include "sdif/SdifFPut.h"

namespace {

// Turns the file record's current headers and the caller's elements into big-endian bytes on the
// file's binary stream. The matrix and frame writers first set the current header through the
// record's setters, then send header, elements and zero padding in that order, and return the
// bytes written. Errors travel through the fatal mark: a function takes a mark at entry, compares
// after its steps, and returns 0 once something fatal was reported, even if earlier bytes already
// went out. The general and frame header writers record their start in StartChunkPos, and the two
// update functions later seek relative to that place.
constexpr size_t kPieceBytes = 1024;

// Picks the typed writer for the elements and returns how many elements went out, not bytes;
// callers multiply by the element size. Both callers deal with unknown types beforehand, one by
// refusing them and one by switching to Float4, so the default branch only backs them up.
size_t writeElements(SdifFileP file, const void *data, SdifUInt4 type, size_t count) {
  switch (type) {
    case Float4:
      return SdiffWriteFloat4(static_cast<const SdifFloat4 *>(data), count, file);
    case Float8:
      return SdiffWriteFloat8(static_cast<const SdifFloat8 *>(data), count, file);
    case Int1:
      return SdiffWriteInt1(static_cast<const SdifInt1 *>(data), count, file);
    case Int2:
      return SdiffWriteInt2(static_cast<const SdifInt2 *>(data), count, file);
    case Int4:
      return SdiffWriteInt4(static_cast<const SdifInt4 *>(data), count, file);
    case UInt1:
      return SdiffWriteUInt1(static_cast<const SdifUInt1 *>(data), count, file);
    case UInt2:
      return SdiffWriteUInt2(static_cast<const SdifUInt2 *>(data), count, file);
    case UInt4:
      return SdiffWriteUInt4(static_cast<const SdifUInt4 *>(data), count, file);
    case Char:
      return SdiffWriteChar(static_cast<const char *>(data), count, file);
    default:
      return SdiffWriteFloat4(static_cast<const SdifFloat4 *>(data), count, file);
  }
}

// True for a handled data type. Elements of any other type are never written: their size on
// disk would not match the size their header announces, so the write is refused with an error.
bool writableType(SdifFileP file, SdifUInt4 type) {
  if (SdifDataTypeKnown(type)) return true;
  _SdifFErrorf(file, eNotInDataTypeUnion, "matrix of data type 0x%04x cannot be written", type);
  return false;
}

// Gives -1 when there is no binary stream, otherwise the record's own idea of its position.
long position(SdifFileP file) { return file->Stream ? (long)SdifFTell(file) : -1; }

// A value in file order (big-endian) into four bytes.
void putU4(unsigned char *b, SdifUInt4 v) {
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  // On a little-endian host the value 8 lies in memory as 08 00 00 00; after the swap the same
  // four bytes read 00 00 00 08, which is the file order.
  v = __builtin_bswap32(v);
#endif
  // Copied with memcpy so that the target may be any byte of a buffer, whatever its alignment.
  std::memcpy(b, &v, 4);
}

// The element writer returns 1 or 0 here, so the result is 4 bytes or nothing.
size_t writeU4(SdifFileP file, SdifUInt4 value) { return SdiffWriteUInt4(&value, 1, file) * 4; }

// Writes a frame holding a single Char matrix. The frame size stands before the matrix in the
// file, so it is worked out from the length first: 5 characters need 16 + 5 + 3 = 24 matrix bytes,
// and the frame announces 16 + 24 = 40. The bytes returned come to 48, since the announced size
// leaves out the signature and the size field.
size_t textFrame(SdifFileP file, SdifSignature frameSig, SdifUInt4 streamId, SdifFloat8 time,
                 SdifSignature matrixSig, const char *text, SdifUInt4 length) {
  unsigned int mark = SdifFatalMark();
  size_t matrix = SdifSizeOfMatrix(Char, length, 1);
  SdifFSetCurrFrameHeader(file, frameSig, (SdifUInt4)(SdifSizeOfFrameHeader() + matrix), 1, streamId, time);
  if (SdifFatalSince(mark)) return 0;
  size_t bytes = SdifFWriteFrameHeader(file);
  if (SdifFatalSince(mark)) return 0;
  bytes += SdifFWriteTextMatrix(file, matrixSig, length, text);
  return SdifFatalSince(mark) ? 0 : bytes;
}

// Frame and matrix share one signature, and the frame carries no real time. One character past
// SizeW is sent as well: a SizeW of 5 gives 6 rows and 2 bytes of padding.
size_t stringFrame(SdifFileP file, SdifSignature sig, SdifUInt4 streamId, SdifStringP text) {
  return textFrame(file, sig, streamId, _SdifNoTime, sig, text->str, (SdifUInt4)(text->SizeW + 1));
}

}  // namespace

// ---- general header and sizes ----

size_t SdifFWriteGeneralHeader(SdifFileP file) {
  unsigned int mark = SdifFatalMark();
  // Taken before the first byte goes out, because SdifUpdateChunkSize finds the size field by
  // counting from here.
  file->StartChunkPos = position(file);
  SdifSignature sig = eSDIF;
  SdiffWriteSignature(&sig, file);
  // The size counts what follows the size field, here two 4-byte version numbers; the header as a
  // whole takes 16 bytes.
  SdifInt4 size = 8;
  if (!SdifFatalSince(mark)) SdiffWriteInt4(&size, 1, file);
  if (!SdifFatalSince(mark)) writeU4(file, (SdifUInt4)file->FormatVersion);
  if (!SdifFatalSince(mark)) writeU4(file, (SdifUInt4)file->TypesVersion);
  if (SdifFatalSince(mark)) return 0;
  file->ChunkSize = 16;
  return 16;
}

// Writes the signature and size, 8 bytes together. StartChunkPos is left as it was, so a later
// SdifUpdateChunkSize still aims at the place recorded before this call.
size_t SdifFWriteChunkHeader(SdifFileP file, SdifSignature signature, SdifInt4 size) {
  unsigned int mark = SdifFatalMark();
  SdiffWriteSignature(&signature, file);
  if (!SdifFatalSince(mark)) SdiffWriteInt4(&size, 1, file);
  return SdifFatalSince(mark) ? 0 : 8;
}

// Overwrites the size field of the chunk at StartChunkPos, then goes back to where writing had
// stopped. The return position is kept in file->Pos, so whatever was stored there is replaced.
int SdifUpdateChunkSize(SdifFileP file, SdifInt4 size) {
  if (!file->IsSeekable) return 0;
  if (SdifFGetPos(file, &file->Pos) != 0) {
    SdifNotice("SdifUpdateChunkSize, SdifFGetPos erreur\n");
    return 0;
  }
  // Skips the 4-byte signature to land on the size field.
  long at = file->StartChunkPos + 4;
  if (SdifFSetPos(file, &at) == 0) SdiffWriteInt4(&size, 1, file);
  if (SdifFSetPos(file, &file->Pos) != 0) SdifNotice("SdifUpdateChunkSize, SdifFSetPos erreur\n");
  return 0;
}

// Patches the size and matrix count of the frame whose header starts at StartChunkPos, for frames
// whose contents were not known when the header was written. It must run before another header
// moves StartChunkPos. The result is -1 when the stream cannot seek or when the current position
// cannot be read or restored.
int SdifUpdateFrameHeader(SdifFileP file, SdifUInt4 size, SdifUInt4 matrixCount) {
  if (!file->IsSeekable) {
    SdifNotice("SdifUpdateFrameHeader: Can't update non-seekable stream\n");
    return -1;
  }
  if (SdifFGetPos(file, &file->Pos) != 0) {
    SdifNotice("SdifUpdateFrameHeader, SdifFGetPos error\n");
    return -1;
  }
  long at = file->StartChunkPos + 4;
  if (SdifFSetPos(file, &at) == 0) writeU4(file, size);
  // The matrix count follows signature, size, time and stream id: 4 + 4 + 8 + 4 = 20 bytes in.
  at = file->StartChunkPos + 20;
  if (SdifFSetPos(file, &at) == 0) writeU4(file, matrixCount);
  if (SdifFSetPos(file, &file->Pos) != 0) {
    SdifNotice("SdifUpdateFrameHeader, SdifFSetPos error\n");
    return -1;
  }
  return 0;
}

// ---- frames and matrices ----

size_t SdifFWriteFrameHeader(SdifFileP file) {
  unsigned int mark = SdifFatalMark();
  SdifFrameHeaderP h = file->CurrFramH;
  if (!h) return 0;
  // Remembered so that SdifUpdateFrameHeader can come back to this header after the matrices are
  // written.
  file->StartChunkPos = position(file);
  // The 24 bytes in file order, written at once.
  unsigned char raw[24];
  // The double is handled as its 64-bit pattern and sent high half first. A time of 1.0 is
  // 0x3FF0000000000000, so the file gets 3F F0 00 00 and then four zero bytes.
  uint64_t time;
  std::memcpy(&time, &h->Time, 8);
  putU4(raw, h->Signature);
  putU4(raw + 4, h->Size);
  putU4(raw + 8, (SdifUInt4)(time >> 32));
  putU4(raw + 12, (SdifUInt4)time);
  putU4(raw + 16, h->NumID);
  putU4(raw + 20, h->NbMatrix);
  Sdiffwrite(raw, 1, sizeof raw, file);
  return SdifFatalSince(mark) ? 0 : 24;
}

// Sends the current matrix header alone, 16 bytes. Text matrices and matrices too large for
// writeSmallMatrix come through here; the small ones build the same 16 bytes in their own buffer,
// so a change of layout has to be made in both places.
size_t SdifFWriteMatrixHeader(SdifFileP file) {
  unsigned int mark = SdifFatalMark();
  SdifMatrixHeaderP h = file->CurrMtrxH;
  if (!h) return 0;
  unsigned char raw[16];
  putU4(raw, h->Signature);
  putU4(raw + 4, h->DataType);
  putU4(raw + 8, h->NbRow);
  putU4(raw + 12, h->NbCol);
  Sdiffwrite(raw, 1, sizeof raw, file);
  return SdifFatalSince(mark) ? 0 : 16;
}

// Writes the elements described by the current matrix header and returns their bytes without
// padding, which the caller must add. The data must hold rows times columns elements of the
// header's type.
size_t SdifFWriteMatrixData(SdifFileP file, const void *data) {
  SdifMatrixHeaderP h = file->CurrMtrxH;
  if (!h) return 0;
  SdifUInt4 type = h->DataType;
  if (!writableType(file, type)) return 0;
  // Widened before multiplying: 65536 rows by 65536 columns would wrap to 0 in 32 bits.
  size_t count = (size_t)h->NbRow * h->NbCol;
  if (count == 0 || !data) return 0;
  return writeElements(file, data, type, count) * SdifSizeofDataType(type);
}

namespace {

// Size of the stack buffer, which has to hold the 16 header bytes and the padding as well as the
// elements.
constexpr size_t kSmallMatrixBytes = 4096;

// A matrix whose header, elements and padding fit in a few KiB goes out in one piece, in file
// order: small frames at analysis rates are the common case, and most of their cost is per call.
// False, having written nothing, for a larger matrix; else true with the bytes written in `put`.
bool writeSmallMatrix(SdifFileP file, const void *data, size_t *put) {
  SdifMatrixHeaderP h = file->CurrMtrxH;
  if (!h || !data) return false;
  size_t elementSize = SdifSizeofDataType(h->DataType);
  size_t count = (size_t)h->NbRow * h->NbCol;
  // Dividing the room instead of multiplying the count keeps a huge matrix from overflowing the
  // product. With 8-byte elements the limit is 4080 / 8 = 510. Empty matrices and types without a
  // size take the ordinary route.
  if (count == 0 || elementSize == 0 || count > (kSmallMatrixBytes - 16) / elementSize) return false;
  size_t body = count * elementSize;
  size_t padding = SdifPaddingCalculate(body);
  // Holds the buffer's bound once padding is known: 4077 Char elements take 3 bytes of padding and
  // fill the 4096 bytes exactly.
  if (16 + body + padding > kSmallMatrixBytes) return false;
  unsigned char piece[kSmallMatrixBytes];
  putU4(piece, h->Signature);
  putU4(piece + 4, h->DataType);
  putU4(piece + 8, h->NbRow);
  putU4(piece + 12, h->NbCol);
  unsigned char *elements = piece + 16;
  // Single bytes have no order to change, and a big-endian host already has the file's order. The
  // swapping copies take a count of elements, not of bytes, and leave the caller's data untouched.
  if (!SdifSwapNeeded() || elementSize == 1)
    std::memcpy(elements, data, body);
  else if (elementSize == 2)
    SdifSwap2Copy(data, elements, count);
  else if (elementSize == 4)
    SdifSwap4Copy(data, elements, count);
  else
    SdifSwap8Copy(data, elements, count);
  // The buffer starts uninitialised, so the padding must be cleared or stray stack bytes would
  // reach the file.
  std::memset(elements + body, 0, padding);
  *put = Sdiffwrite(piece, 1, 16 + body + padding, file);
  // True means the matrix was dealt with here, even if the write failed; the caller learns of a
  // failure from its fatal mark.
  return true;
}

}  // namespace

// Writes a complete matrix, padded to 8 bytes, by one of two routes that give the same layout. For
// example 1020 Float4 values still go out in one piece, while 1021 take the longer route: 16 +
// 4084 + 4 = 4104 bytes.
size_t SdifFWriteMatrix(SdifFileP file, SdifSignature signature, SdifUInt4 dataType, SdifUInt4 rows,
                        SdifUInt4 columns, const void *data) {
  unsigned int mark = SdifFatalMark();
  if (!writableType(file, dataType)) return 0;
  // Besides filling the current header this reshapes the current row to the new type and column
  // count.
  SdifFSetCurrMatrixHeader(file, signature, dataType, rows, columns);
  if (SdifFatalSince(mark)) return 0;
  size_t whole = 0;
  if (writeSmallMatrix(file, data, &whole)) return SdifFatalSince(mark) ? 0 : whole;
  size_t bytes = SdifFWriteMatrixHeader(file);
  if (SdifFatalSince(mark)) return 0;
  size_t body = SdifFWriteMatrixData(file, data);
  if (SdifFatalSince(mark)) return 0;
  // The 16-byte header is already a multiple of 8, so the element bytes alone decide the padding.
  size_t padding = SdifFWritePadding(file, SdifPaddingCalculate(body));
  return SdifFatalSince(mark) ? 0 : bytes + body + padding;
}

size_t SdifFWriteFrameAndOneMatrix(SdifFileP file, SdifSignature frameSignature, SdifUInt4 streamId,
                                   SdifFloat8 time, SdifSignature matrixSignature, SdifUInt4 dataType,
                                   SdifUInt4 rows, SdifUInt4 columns, const void *data) {
  unsigned int mark = SdifFatalMark();
  // SdifFWriteMatrix checks the type too, but by then the frame header would be in the file,
  // announcing a matrix that never follows.
  if (!writableType(file, dataType)) return 0;
  // One row of three Float4 values makes a matrix of 16 + 12 + 4 = 32 bytes, so the frame
  // announces 48 and the call returns 24 + 32 = 56.
  size_t size = SdifSizeOfFrameHeader() + SdifSizeOfMatrix(dataType, rows, columns);
  SdifFSetCurrFrameHeader(file, frameSignature, (SdifUInt4)size, 1, streamId, time);
  if (SdifFatalSince(mark)) return 0;
  size_t bytes = SdifFWriteFrameHeader(file);
  if (SdifFatalSince(mark)) return 0;
  bytes += SdifFWriteMatrix(file, matrixSignature, dataType, rows, columns, data);
  return SdifFatalSince(mark) ? 0 : bytes;
}

// Sends the current row's elements with neither header nor padding. A caller writing a matrix row
// by row has to add up the returned bytes and pad once after the last row.
size_t SdifFWriteOneRow(SdifFileP file) {
  SdifOneRowP row = file->CurrOneRow;
  if (!row || row->NbData == 0) return 0;
  SdifUInt4 type = row->DataType;
  if (!SdifDataTypeKnown(type)) {
    _SdifFErrorf(file, eTypeDataNotSupported, "OneRow 0x%04x, then Float4 used", type);
    type = Float4;
    // The buffer is allocated in granules of 1024 bytes, and reading 4 bytes per value must stay
    // inside it: one granule serves 256 values, and 257 are turned away.
    if ((size_t)row->NbData * 4 > (size_t)row->NbGranuleAlloc * 1024) return 0;
  }
  return writeElements(file, row->Data, type, row->NbData) * SdifSizeofDataType(type);
}

// ---- text matrices and frames ----

size_t SdifFWriteTextMatrix(SdifFileP file, SdifSignature signature, SdifUInt4 length, const char *text) {
  // The text is stored as one Char column with a row for each character. The length is the
  // caller's and is not measured from the text.
  unsigned int mark = SdifFatalMark();
  SdifFSetCurrMatrixHeader(file, signature, Char, length, 1);
  if (SdifFatalSince(mark)) return 0;
  size_t bytes = SdifFWriteMatrixHeader(file);
  if (SdifFatalSince(mark)) return 0;
  // With a length of 0 the text pointer is not used, and the matrix is its header alone.
  size_t body = length ? SdiffWriteChar(text, length, file) : 0;
  if (SdifFatalSince(mark)) return 0;
  size_t padding = SdifFWritePadding(file, SdifPaddingCalculate(body));
  return SdifFatalSince(mark) ? 0 : bytes + body + padding;
}

// Sends exactly the given number of characters; a terminating zero goes into the file only if the
// length counts it.
size_t SdifFWriteTextFrame(SdifFileP file, SdifSignature frameSignature, SdifUInt4 streamId, SdifFloat8 time,
                           SdifSignature matrixSignature, const char *text, SdifUInt4 length) {
  return textFrame(file, frameSignature, streamId, time, matrixSignature, text, length);
}

size_t SdifFWriteTextFrameSdifString(SdifFileP file, SdifSignature frameSignature, SdifUInt4 streamId,
                                     SdifFloat8 time, SdifSignature matrixSignature, SdifStringP string) {
  return textFrame(file, frameSignature, streamId, time, matrixSignature, string->str,
                   (SdifUInt4)(string->SizeW + 1));
}

size_t SdifFWritePadding(SdifFileP file, size_t count) {
  if (count == 0) return 0;
  // Keeps the read inside the block of zeros; the result tells how many were written. Padding to 8
  // bytes needs at most 7.
  if (count > kPieceBytes) count = kPieceBytes;
  static const char zeros[kPieceBytes] = {0};
  return Sdiffwrite(zeros, 1, count, file);
}

// ---- ASCII chunks ----

size_t SdifFWriteNameValueLCurrNVT(SdifFileP file) {
  // Without a current table there is nothing to write, and 0 is returned with no error reported.
  SdifNameValueTableP table = file->NameValues ? file->NameValues->CurrNVT : nullptr;
  if (!table) return 0;
  SdifStringP text = SdifStringNew();
  if (!text) return 0;
  SdifFNameValueLCurrNVTtoSdifString(file, text);
  size_t bytes = stringFrame(file, e1NVT, table->StreamID, text);
  // The frame writer reads the string's buffer directly, so it can be freed only after the frame
  // is out.
  SdifStringFree(text);
  return bytes;
}

size_t SdifFWriteAllNameValueNVT(SdifFileP file) {
  unsigned int mark = SdifFatalMark();
  size_t bytes = 0;
  if (!file->NameValues) return 0;
  for (SdifListNP n = file->NameValues->NVTList->Head; n; n = n->Next) {
    // SdifFWriteNameValueLCurrNVT works on the current table, so the loop moves CurrNVT along. It
    // is not put back: afterwards the last table written is the current one.
    file->NameValues->CurrNVT = static_cast<SdifNameValueTableP>(n->Data);
    bytes += SdifFWriteNameValueLCurrNVT(file);
    if (SdifFatalSince(mark)) return 0;
  }
  return bytes;
}

size_t SdifFWriteAllType(SdifFileP file) {
  SdifStringP text = SdifStringNew();
  if (!text) return 0;
  // Matrix types and frame types are gathered in one string, matrix types first, and leave as a
  // single frame.
  SdifFAllMatrixTypeToSdifString(file, text);
  SdifFAllFrameTypeToSdifString(file, text);
  size_t bytes = stringFrame(file, e1TYP, _SdifTYPStreamID, text);
  SdifStringFree(text);
  return bytes;
}

size_t SdifFWriteAllStreamID(SdifFileP file) {
  SdifStringP text = SdifStringNew();
  if (!text) return 0;
  SdifFAllStreamIDToSdifString(file, text);
  size_t bytes = stringFrame(file, e1IDS, _SdifIDSStreamID, text);
  SdifStringFree(text);
  return bytes;
}

// Name-value tables come first, then types, then stream IDs, and a kind with nothing to say gets
// no frame. A result of 0 can therefore mean either nothing to write or a failure; the fatal mark
// tells them apart.
size_t SdifFWriteAllASCIIChunks(SdifFileP file) {
  unsigned int mark = SdifFatalMark();
  size_t bytes = 0;
  if (file->NameValues && SdifNameValuesLIsNotEmpty(file->NameValues))
    bytes += SdifFWriteAllNameValueNVT(file);
  if (SdifFatalSince(mark)) return 0;
  // A user definition in either table is enough to bring the types frame.
  if (SdifExistUserMatrixType(file->MatrixTypesTable) || SdifExistUserFrameType(file->FrameTypesTable))
    bytes += SdifFWriteAllType(file);
  if (SdifFatalSince(mark)) return 0;
  if (file->StreamIDsTable && SdifStreamIDTableGetNbData(file->StreamIDsTable) > 0)
    bytes += SdifFWriteAllStreamID(file);
  return SdifFatalSince(mark) ? 0 : bytes;
}

size_t SdifFWriteOneMatrixType(SdifFileP file, SdifMatrixTypeP type) {
  // A type without columns of its own writes nothing at all, not even an empty pair of braces.
  if (!type || !type->ColumnUserList || SdifListIsEmpty(type->ColumnUserList)) return 0;
  size_t bytes = SdiffWriteString("  1MTD\t", file);
  bytes += SdifFPutSignature(file, type->Signature);
  bytes += SdiffWriteString("\t{", file);
  for (SdifListNP n = type->ColumnUserList->Head; n; n = n->Next) {
    bytes += SdiffWriteString(static_cast<SdifColumnDefP>(n->Data)->Name, file);
    // The comma depends on a following node, so the columns A and B come out as {A, B} with none
    // after the last.
    if (n->Next) bytes += SdiffWriteString(", ", file);
  }
  return bytes + SdiffWriteString("}\n", file);
}
