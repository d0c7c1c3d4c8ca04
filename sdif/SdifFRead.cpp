// Reading the binary structure of an SDIF file: general header, frame and matrix headers, matrix
// data and rows with their padding, skipping, and the ASCII chunks that carry tables and types.
//
// Layout read here (every number big-endian):
//   general header  "SDIF" | size int32 (8, or up to 1032 with a surplus to discard) | version u32 | types u32
//   frame header    signature | size u32 (bytes after this field, 0xFFFFFFFF unknown) | time f64 | id u32 | nmatrix u32
//   matrix          signature | type u32 | rows u32 | columns u32 | rows*columns elements | 0-7 zero bytes
//   ASCII chunks    frames "1NVT", "1TYP", "1IDS" of text matrices (Char, one column), before the data
//
// Every size, count and offset read from the file is checked against the frame that holds it and
// the bytes left in the file before a buffer is sized with it.
#include "sdif/SdifFRead.h"

#include "sdif/SdifFGet.h"

#include "SdifPrivate.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

namespace {

constexpr size_t kPieceBytes = 1024;

size_t elementSize(SdifUInt4 type) { return SdifSizeofDataType(type); }

// Reads `count` elements of a handled data type into `buffer`; the elements read.
size_t readElements(SdifFileP file, void* buffer, SdifUInt4 type, size_t count) {
  switch (type) {
    case Float4: return SdiffReadFloat4(static_cast<SdifFloat4*>(buffer), count, file);
    case Float8: return SdiffReadFloat8(static_cast<SdifFloat8*>(buffer), count, file);
    case Int1: return SdiffReadInt1(static_cast<SdifInt1*>(buffer), count, file);
    case Int2: return SdiffReadInt2(static_cast<SdifInt2*>(buffer), count, file);
    case Int4: return SdiffReadInt4(static_cast<SdifInt4*>(buffer), count, file);
    case UInt1: return SdiffReadUInt1(static_cast<SdifUInt1*>(buffer), count, file);
    case UInt2: return SdiffReadUInt2(static_cast<SdifUInt2*>(buffer), count, file);
    case UInt4: return SdiffReadUInt4(static_cast<SdifUInt4*>(buffer), count, file);
    case Char: return SdiffReadChar(static_cast<char*>(buffer), count, file);
    default: return SdiffReadFloat4(static_cast<SdifFloat4*>(buffer), count, file);
  }
}

// Data bytes plus padding of a matrix, computed without overflow (saturating).
unsigned long long matrixBodyBytes(SdifUInt4 type, SdifUInt4 rows, SdifUInt4 columns) {
  unsigned long long elements = (unsigned long long)rows * columns;
  unsigned long long size = elementSize(type);
  if (size && elements > ~0ULL / size / 2) return ~0ULL / 2;
  unsigned long long bytes = elements * size;
  return bytes + SdifPaddingCalculate((size_t)(bytes & 7));
}

long position(SdifFileP file) { return file->Stream ? ftell(file->Stream) : -1; }

// Bytes left in the current frame after the stream position; -1 when the frame size is unknown.
long long frameBytesLeft(SdifFileP file) {
  if (!file->CurrFramH || file->CurrFramH->Size == _SdifUnknownSize) return -1;
  long pos = position(file);
  if (pos < 0) return -1;
  long long end = (long long)file->StartChunkPos + 8 + file->CurrFramH->Size;
  return end > pos ? end - pos : 0;
}

// The smaller known bound of the frame and the file; -1 when neither is known.
long long bytesAvailable(SdifFileP file) {
  long long frame = frameBytesLeft(file), rest = SdifFBytesLeft(file);
  if (frame < 0) return rest;
  if (rest < 0) return frame;
  return frame < rest ? frame : rest;
}

// Checks a text chunk's size field against the bytes its reading consumed, and puts the stream at
// the chunk's end when its reading stopped short, so that the next signature is read in place.
void checkChunkSize(SdifFileP file, const char* what, size_t bytes) {
  if (!file->CurrFramH || file->CurrFramH->Size == _SdifUnknownSize) return;
  unsigned long long expected = (unsigned long long)file->CurrFramH->Size + 4;
  if (bytes == expected) return;
  char text[128];
  snprintf(text, sizeof text, "erreur size %s: lu: %lu  Attendu: %lu\n", what, (unsigned long)(bytes - 4),
           (unsigned long)file->CurrFramH->Size);
  SdifNotice(text);
  if (bytes < expected) {
    long long left = frameBytesLeft(file);
    if (left > 0) SdifFSkip(file, (size_t)left);
  }
}

}  // namespace

long long SdifStreamBytesLeft(FILE* stream) {
  int fd = fileno(stream);
  struct stat st;
  if (fd < 0 || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  long pos = ftell(stream);
  if (pos < 0) return -1;
  return st.st_size > pos ? (long long)st.st_size - pos : 0;
}

long long SdifFBytesLeft(SdifFileP file) {
  if (!file->Stream || file->Mode != eReadFile) return -1;
  return SdifStreamBytesLeft(file->Stream);
}

int SdifFGetSignatureChecked(SdifFileP file, size_t* byteCounter) {
  long before = position(file);
  int r = SdifFGetSignature(file, byteCounter);
  if (r == eEof) {
    long after = position(file);
    if (before >= 0 && after > before)
      _SdifFErrorf(file, eEof, "file ends inside a chunk signature (%ld stray bytes)", after - before);
  }
  return r;
}

// ---- general header and chunk sizes ----

size_t SdifFReadGeneralHeader(SdifFileP file) {
  unsigned int mark = SdifFatalMark();
  size_t bytes = 0;
  file->StartChunkPos = position(file);
  SdiffReadSignature(&file->CurrSignature, file, &bytes);
  SdifInt4 size = 0;
  SdifUInt4 versions[2] = {0, 0};
  if (!SdifFatalSince(mark)) SdiffReadInt4(&size, 1, file);
  if (!SdifFatalSince(mark)) SdiffReadUInt4(versions, 2, file);
  if (SdifFatalSince(mark)) return 0;
  file->ChunkSize = size;

  if (file->CurrSignature != eSDIF) {
    _SdifFErrorf(file, eBadHeader, "%s not correctly read", "SDIF");
    return 0;
  }
  if (size < 8 || size > 8 + (SdifInt4)kPieceBytes) {
    _SdifFErrorf(file, eBadHeader, "general header size %d outside 8 to %d", (int)size, 8 + (int)kPieceBytes);
    return 0;
  }
  file->FormatVersion = (int)versions[0];
  file->TypesVersion = (int)versions[1];
  SdifFReadPadding(file, (size_t)size - 8);
  if (SdifFatalSince(mark)) return 0;
  if (versions[0] != 3) {
    if (versions[0] < 3)
      _SdifFErrorf(file, eBadFormatVersion,
                   "File is in an old SDIF format version (%d).  The library (version %d) is not backwards compatible.",
                   (int)versions[0], 3);
    else
      _SdifFErrorf(file, eBadFormatVersion, "file is in a newer SDIF format version (%d) than the library (%d)",
                   (int)versions[0], 3);
    return 0;
  }
  return 16;
}

size_t SdifFReadChunkSize(SdifFileP file) { return SdiffReadInt4(&file->ChunkSize, 1, file) * 4; }

// ---- frame and matrix headers ----

size_t SdifFReadFrameHeader(SdifFileP file) {
  unsigned int mark = SdifFatalMark();
  long pos = position(file);
  file->StartChunkPos = pos >= 4 ? pos - 4 : 0;
  SdifFrameHeaderP h = SdifFCreateCurrFramH(file, file->CurrSignature);
  if (!h) return 0;
  SdifUInt4 size = 0, id = 0, count = 0;
  SdifFloat8 time = 0;
  SdiffReadUInt4(&size, 1, file);
  if (!SdifFatalSince(mark)) SdiffReadFloat8(&time, 1, file);
  if (!SdifFatalSince(mark)) SdiffReadUInt4(&id, 1, file);
  if (!SdifFatalSince(mark)) SdiffReadUInt4(&count, 1, file);
  if (SdifFatalSince(mark)) return 0;
  h->Size = size;
  h->Time = time;
  h->NumID = id;
  h->NbMatrix = count;
  file->CurrFramT = nullptr;

  const char* sig = SdifSignatureToString(h->Signature);
  long long left = SdifFBytesLeft(file);
  if (size != _SdifUnknownSize) {
    if (size < SdifSizeOfFrameHeader()) {
      _SdifFErrorf(file, eBadHeader, "frame '%s' size %u is below its header", sig, size);
      return 0;
    }
    if (left >= 0 && (long long)size - 16 > left) {
      _SdifFErrorf(file, eEof, "frame '%s' of %u bytes runs past the end of the file", sig, size);
      return 0;
    }
    if ((unsigned long long)count * 16 > (unsigned long long)size - 16) {
      _SdifFErrorf(file, eBadHeader, "frame '%s': %u matrices do not fit in %u bytes", sig, count, size);
      return 0;
    }
  } else if (left >= 0 && (unsigned long long)count * 16 > (unsigned long long)left) {
    _SdifFErrorf(file, eEof, "frame '%s': %u matrices run past the end of the file", sig, count);
    return 0;
  }

  file->CurrFramT = SdifTestFrameType(file, h->Signature);
  if (file->CurrFramT) SdifFReInitMtrxUsed(file);
  if (SdifFatalSince(mark)) return 0;
  return 20;
}

size_t SdifFReadMatrixHeader(SdifFileP file) {
  unsigned int mark = SdifFatalMark();
  SdifMatrixHeaderP h = SdifFCreateCurrMtrxH(file);
  if (!h) return 0;
  size_t bytes = 0;
  if (SdiffReadSignature(&h->Signature, file, &bytes) == eEof || h->Signature == 0) {
    if (!SdifFatalSince(mark)) _SdifFError(file, eEof, "matrix header missing");
    return 0;
  }
  SdifUInt4 fields[3] = {0, 0, 0};
  SdiffReadUInt4(fields, 3, file);
  if (SdifFatalSince(mark)) return 0;
  h->DataType = fields[0];
  h->NbRow = fields[1];
  h->NbCol = fields[2];

  SdifUInt4 storedType = h->DataType;
  int ok = SdifFTestMatrixHeader(file);  // replaces an unhandled data type by Float4
  if (SdifFatalSince(mark)) return 0;
  if (!SdifDataTypeKnown(storedType)) {
    // Its elements have no known size: the file cannot be followed past this matrix.
    _SdifFErrorf(file, eTypeDataNotSupported, "matrix '%s' of data type 0x%04x cannot be read",
                 SdifSignatureToString(h->Signature), storedType);
    return 0;
  }
  long long avail = bytesAvailable(file);
  if (avail >= 0 && matrixBodyBytes(h->DataType, h->NbRow, h->NbCol) > (unsigned long long)avail) {
    _SdifFErrorf(file, eEof, "matrix '%s' of %u x %u elements does not fit its frame",
                 SdifSignatureToString(h->Signature), h->NbRow, h->NbCol);
    return 0;
  }
  if (ok) {
    // A row that cannot be in the file (a matrix of no rows but many columns) gets no buffer.
    unsigned long long rowBytes = (unsigned long long)h->NbCol * elementSize(h->DataType);
    SdifUInt4 columns = (avail >= 0 && rowBytes > (unsigned long long)avail) ? 0 : h->NbCol;
    SdifReInitOneRow(file->CurrOneRow, h->DataType, columns);
    if (SdifFatalSince(mark)) return 0;
  }
  return 16;
}

// ---- matrix data and rows ----

size_t SdifFReadMatrixData(SdifFileP file) {
  unsigned int mark = SdifFatalMark();
  SdifMatrixHeaderP h = file->CurrMtrxH;
  if (!h) return 0;
  SdifUInt4 type = h->DataType;
  if (!SdifDataTypeKnown(type)) {
    _SdifFErrorf(file, eTypeDataNotSupported, "SdifFReadMatrixData 0x%04x, then Float4 used", type);
    h->DataType = type = Float4;
  }
  unsigned long long body = matrixBodyBytes(type, h->NbRow, h->NbCol);
  long long avail = bytesAvailable(file);
  if (avail >= 0 && body > (unsigned long long)avail) {
    _SdifFErrorf(file, eEof, "matrix '%s' of %u x %u elements runs past its frame", SdifSignatureToString(h->Signature),
                 h->NbRow, h->NbCol);
    return 0;
  }
  if (!SdifMatrixDataUpdateHeader(file->CurrMtrxData, h) || SdifFatalSince(mark)) {
    if (!SdifFatalSince(mark)) _SdifFError(file, eAllocFail, "not enough memory for Matrix Data header update");
    return 0;
  }
  size_t count = (size_t)h->NbRow * h->NbCol;
  size_t got = count ? readElements(file, file->CurrMtrxData->Data, type, count) : 0;
  if (SdifFatalSince(mark) || (count && !got)) return 0;
  size_t dataBytes = count * elementSize(type);
  size_t padding = SdifFReadPadding(file, SdifPaddingCalculate(dataBytes));
  if (SdifFatalSince(mark)) return 0;
  return got * elementSize(type) + padding;
}

size_t SdifFReadOneRow(SdifFileP file) {
  SdifOneRowP row = file->CurrOneRow;
  SdifUInt4 type = row->DataType;
  if (!SdifDataTypeKnown(type)) {
    _SdifFErrorf(file, eTypeDataNotSupported, "OneRow 0x%04x, then Float4 used", type);
    type = Float4;
    if ((size_t)row->NbData * 4 > (size_t)row->NbGranuleAlloc * 1024 && !SdifReInitOneRow(row, Float4, row->NbData))
      return 0;
    row->DataType = Float4;
  }
  return readElements(file, row->Data, type, row->NbData) * elementSize(type);
}

size_t SdifFReadTextMatrixData(SdifFileP file, SdifStringP string) {
  unsigned int mark = SdifFatalMark();
  SdifMatrixHeaderP h = file->CurrMtrxH;
  if (!h) return 0;
  // A text matrix has one column of Char; any other shape is read whole so the file stays in step.
  unsigned long long total = (unsigned long long)h->NbRow * h->NbCol * elementSize(h->DataType);
  long long avail = bytesAvailable(file);
  if (avail >= 0 && total > (unsigned long long)avail) {
    _SdifFErrorf(file, eEof, "text matrix '%s' of %llu bytes runs past its frame", SdifSignatureToString(h->Signature),
                 total);
    return 0;
  }
  size_t bytes = 0;
  bool ended = false;  // the text stops at its first zero byte
  char piece[kPieceBytes + 1];
  while (bytes < total) {
    size_t want = total - bytes < kPieceBytes ? (size_t)(total - bytes) : kPieceBytes;
    size_t got = Sdiffread(piece, 1, want, file);
    bytes += got;
    if (!ended && got) {
      piece[got] = '\0';
      if (strlen(piece) < got) ended = true;
      SdifStringAppend(string, piece);
    }
    if (got < want || SdifFatalSince(mark)) break;
  }
  return bytes;
}

size_t SdifFReadTextMatrix(SdifFileP file, SdifStringP string) {
  unsigned int mark = SdifFatalMark();
  size_t header = SdifFReadMatrixHeader(file);
  if (!header || SdifFatalSince(mark)) return 0;
  size_t data = SdifFReadTextMatrixData(file, string);
  if (SdifFatalSince(mark)) return 0;
  size_t padding = SdifFReadPadding(file, SdifPaddingCalculate(data));
  if (SdifFatalSince(mark)) return 0;
  return header + data + padding;
}

// ---- padding and ignoring ----

size_t SdifFReadPadding(SdifFileP file, size_t count) {
  if (count == 0) return 0;
  if (count > kPieceBytes) count = kPieceBytes;
  char piece[kPieceBytes];
  return Sdiffread(piece, 1, count, file);
}

size_t SdifFReadUndeterminatedPadding(SdifFileP file) {
  size_t n = 0;
  int c;
  while ((c = getc(file->Stream)) == ' ') n++;
  if (c != EOF) ungetc(c, file->Stream);
  return n;
}

size_t SdifFReadAndIgnore(SdifFileP file, size_t count) {
  if (!file->Stream) return 0;
  char piece[kPieceBytes];
  size_t bytes = 0;
  while (bytes < count) {
    size_t want = count - bytes < kPieceBytes ? count - bytes : kPieceBytes;
    size_t got = fread(piece, 1, want, file->Stream);
    bytes += got;
    if (got == 0) break;
  }
  return bytes;
}

// ---- skipping ----

size_t SdifFSkip(SdifFileP file, size_t count) {
  if (!file->Stream || count == 0) return 0;
  if (!file->IsSeekable) return SdifFReadAndIgnore(file, count);
  // A seek past the end succeeds on regular files: skip no further than the bytes there are.
  long long left = SdifFBytesLeft(file);
  size_t reach = (left >= 0 && (unsigned long long)left < count) ? (size_t)left : count;
  if (reach > (size_t)0x7FFFFFFFFFFFFFFFLL) reach = (size_t)0x7FFFFFFFFFFFFFFFLL;
  if (fseek(file->Stream, (long)reach, SEEK_CUR) == 0) return reach;
  if (errno == ESPIPE) return SdifFReadAndIgnore(file, count);
  return 0;
}

size_t SdifFSkipMatrixData(SdifFileP file) {
  SdifMatrixHeaderP h = file->CurrMtrxH;
  if (!h) return 0;
  unsigned long long body = matrixBodyBytes(h->DataType, h->NbRow, h->NbCol);
  return body ? SdifFSkip(file, (size_t)body) : 0;
}

size_t SdifFSkipOneRow(SdifFileP file) {
  SdifMatrixHeaderP h = file->CurrMtrxH;
  if (!h) return 0;
  return SdifFSkip(file, (size_t)h->NbCol * elementSize(h->DataType));
}

size_t SdifFSkipMatrix(SdifFileP file) {
  unsigned int mark = SdifFatalMark();
  size_t header = SdifFReadMatrixHeader(file);
  if (!header || SdifFatalSince(mark)) return 0;
  return header + SdifFSkipMatrixData(file);
}

size_t SdifFSkipFrameData(SdifFileP file) {
  unsigned int mark = SdifFatalMark();
  SdifFrameHeaderP h = file->CurrFramH;
  if (!h) return 0;
  if (h->Size != _SdifUnknownSize) {
    size_t want = h->Size >= 16 ? h->Size - 16 : 0;
    size_t got = SdifFSkip(file, want);
    if (got < want) {
      _SdifFErrorf(nullptr, eEof, "Skip  FrameData %s ID:%u T:%g\n", SdifSignatureToString(h->Signature), h->NumID,
                   h->Time);
      return 0;
    }
    return got;
  }
  size_t bytes = 0;
  for (SdifUInt4 i = 0; i < h->NbMatrix; ++i) {
    size_t header = SdifFReadMatrixHeader(file);
    size_t data = header && !SdifFatalSince(mark) ? SdifFSkipMatrixData(file) : 0;
    if (header + data == 0 || SdifFatalSince(mark)) {
      if (!SdifFatalSince(mark))
        _SdifFErrorf(nullptr, eEof, "Skip Matrix %d in FrameData %s ID:%u T:%g\n", (int)i,
                     SdifSignatureToString(h->Signature), h->NumID, h->Time);
      return 0;
    }
    bytes += header + data;
  }
  return bytes;
}

// ---- ASCII chunks ----

size_t SdifFReadNameValueLCurrNVT(SdifFileP file) {
  unsigned int mark = SdifFatalMark();
  size_t bytes = SdifFReadFrameHeader(file);
  if (!bytes || SdifFatalSince(mark)) return 0;
  file->ChunkSize = (SdifInt4)file->CurrFramH->Size;
  bytes += SdifFGetNameValueLCurrNVT(file);
  if (SdifFatalSince(mark)) return 0;
  checkChunkSize(file, "1NVT", bytes);
  return bytes;
}

namespace {

// 1TYP and 1IDS: every text matrix of the frame is read and their texts parsed as one, or, in
// the intermediate format without matrices, the braced text that follows the frame header.
size_t readTextChunk(SdifFileP file, const char* what, size_t (*fromString)(SdifFileP, SdifStringP),
                     size_t (*fromStream)(SdifFileP, int)) {
  unsigned int mark = SdifFatalMark();
  size_t bytes = SdifFReadFrameHeader(file);
  if (!bytes || SdifFatalSince(mark)) return 0;
  file->ChunkSize = (SdifInt4)file->CurrFramH->Size;
  SdifUInt4 matrices = file->CurrFramH->NbMatrix;
  if (matrices >= 1) {
    SdifStringP text = SdifStringNew();
    if (!text) return 0;
    for (SdifUInt4 i = 0; i < matrices; ++i) {
      SdifFReInitMtrxUsed(file);  // several text matrices of the one component are expected here
      size_t got = SdifFReadTextMatrix(file, text);
      if (!got || SdifFatalSince(mark)) {
        SdifStringFree(text);
        return 0;
      }
      bytes += got;
    }
    fromString(file, text);
    SdifStringFree(text);
  } else {
    bytes += fromStream(file, 's');
  }
  if (SdifFatalSince(mark)) return 0;
  checkChunkSize(file, what, bytes);
  return bytes;
}

}  // namespace

size_t SdifFReadAllType(SdifFileP file) {
  size_t bytes = readTextChunk(file, "1TYP", SdifFGetAllTypefromSdifString, SdifFGetAllType);
  if (bytes) file->TypesChunkSeen = 1;
  return bytes;
}

size_t SdifFReadAllStreamID(SdifFileP file) {
  size_t bytes = readTextChunk(file, "1IDS", SdifFGetAllStreamIDfromSdifString, SdifFGetAllStreamID);
  if (bytes) file->StreamIDChunkSeen = 1;
  return bytes;
}

size_t SdifFReadAllASCIIChunks(SdifFileP file) {
  unsigned int mark = SdifFatalMark();
  size_t bytes = 0;
  for (;;) {
    if (SdifFGetSignatureChecked(file, &bytes) == eEof || SdifFatalSince(mark)) return bytes;
    size_t got;
    switch (file->CurrSignature) {
      case e1NVT:
        SdifNameValuesLNewTable(file->NameValues, _SdifNVTStreamID);
        got = SdifFReadNameValueLCurrNVT(file);
        break;
      case e1TYP: got = SdifFReadAllType(file); break;
      case e1IDS: got = SdifFReadAllStreamID(file); break;
      default: return bytes;
    }
    if (!got || SdifFatalSince(mark)) return bytes;
    bytes += got;
  }
}

size_t SdifFReadOneMatrixType(SdifFileP file) { return SdifFGetOneMatrixType(file, 's'); }
size_t SdifFReadOneFrameType(SdifFileP file) { return SdifFGetOneFrameType(file, 's'); }
