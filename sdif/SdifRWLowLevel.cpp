// Typed binary reading and writing between machine order and the file's big-endian order.
#include <cstring>

#include "SdifPrivate.h"
#include "sdif/sdif.h"

namespace {

// Largest request tried directly on the stream's buffer, and the size of the swap buffer in
// writeArray. It is a multiple of 2, 4 and 8, so whole elements fill a piece.
constexpr size_t kPieceBytes = 4096;

void reportShort(SdifFileP file, const char *what) {
  long long position = file->Stream ? SdifFTell(file) : -1;
  _SdifFErrorf(file, eEof, "%s %lld", what, position);
}

// Bytes taken straight from the stream's buffer when it holds them all, as getc_unlocked and
// putc_unlocked do one byte at a time: headers of a few bytes are most of the calls, and going
// through the library's general path costs more than the copy. False when the buffer cannot.
#ifdef __GLIBC__
bool takeBuffered(void *buffer, size_t bytes, FILE *stream) {
  // The order test comes first because a negative difference cast to size_t would turn huge and
  // pass the size test.
  if (stream->_IO_read_ptr > stream->_IO_read_end ||
      (size_t)(stream->_IO_read_end - stream->_IO_read_ptr) < bytes)
    return false;
  std::memcpy(buffer, stream->_IO_read_ptr, bytes);
  stream->_IO_read_ptr += bytes;
  return true;
}
bool putBuffered(const void *data, size_t bytes, FILE *stream) {
  // All or nothing, as in takeBuffered: a request that does not fit leaves the buffer as it was,
  // and writeRaw passes it whole to fwrite_unlocked.
  if (stream->_IO_write_ptr > stream->_IO_write_end ||
      (size_t)(stream->_IO_write_end - stream->_IO_write_ptr) < bytes)
    return false;
  std::memcpy(stream->_IO_write_ptr, data, bytes);
  stream->_IO_write_ptr += bytes;
  return true;
}
#else
bool takeBuffered(void *, size_t, FILE *) { return false; }
bool putBuffered(const void *, size_t, FILE *) { return false; }
#endif

}  // namespace

// Null does not mean end of file: with 10 bytes left in the buffer, a request for 16 gives null
// even if the file goes on. The pointer is into the stream's own buffer, so use it before the
// stream is read or moved again.
const unsigned char *SdifFPeekBuffered(SdifFileP file, size_t bytes) {
#ifdef __GLIBC__
  FILE *stream = file->Stream;
  if (!stream || stream->_IO_read_ptr > stream->_IO_read_end ||
      (size_t)(stream->_IO_read_end - stream->_IO_read_ptr) < bytes)
    return nullptr;
  return reinterpret_cast<const unsigned char *>(stream->_IO_read_ptr);
#else
  (void)file;
  (void)bytes;
  return nullptr;
#endif
}

// No bounds are checked here: bytes must not exceed what a successful SdifFPeekBuffered just
// showed, with no other stream call in between.
void SdifFTakePeeked(SdifFileP file, size_t bytes) {
#ifdef __GLIBC__
  file->Stream->_IO_read_ptr += bytes;
  file->FilePos += (long long)bytes;
#else
  (void)file;
  (void)bytes;
#endif
}

namespace {

// The stream is used by one thread at a time (the file record's rule): no stdio lock per call.
size_t readRaw(void *buffer, size_t size, size_t count, SdifFileP file) {
  if (!file->Stream) return 0;
  // Dividing the limit keeps size * count from overflowing before it is tested, and size > 0 keeps
  // the division valid. Eight-byte elements can take this path up to 512 at a time; 513 go to
  // fread_unlocked.
  if (size > 0 && count <= kPieceBytes / size && takeBuffered(buffer, size * count, file->Stream)) {
    file->FilePos += (long long)(size * count);
    return count;
  }
  size_t got = fread_unlocked(buffer, size, count, file->Stream);
  // A partial element still moved the stream.
  if (got < count) file->FilePosStale = 1;
  // Whole elements only: if 10 bytes remain and three 4-byte values are asked for, got is 2 and
  // FilePos gains 8 while the stream moved 10, hence the stale mark.
  file->FilePos += (long long)(got * size);
  return got;
}

// Unlike readRaw this does not test the stream; writeArray does so before calling.
size_t writeRaw(const void *data, size_t size, size_t count, SdifFileP file) {
  if (size > 0 && count <= kPieceBytes / size && putBuffered(data, size * count, file->Stream)) {
    file->FilePos += (long long)(size * count);
    return count;
  }
  size_t put = fwrite_unlocked(data, size, count, file->Stream);
  if (put < count) file->FilePosStale = 1;
  file->FilePos += (long long)(put * size);
  return put;
}

// Reads into the caller's memory and reverses there, touching just the elements that arrived.
// One-byte elements match none of the sizes and stay as read.
size_t readArray(void *values, size_t size, size_t count, SdifFileP file, bool swap) {
  if (count == 0) return 0;
  size_t got = readRaw(values, size, count, file);
  if (swap && got) {
    if (size == 2) SdifSwap2(values, got);
    if (size == 4) SdifSwap4(values, got);
    if (size == 8) SdifSwap8(values, got);
  }
  if (got < count) reportShort(file, "Sdiffread");
  return got;
}

// Byte-reverses through a fixed buffer piece by piece, so the caller's data stay untouched and
// matrices of any size are written without allocation.
size_t writeArray(const void *values, size_t size, size_t count, SdifFileP file, bool swap) {
  // Comes before the stream test, so writing nothing is no error even without a stream.
  if (count == 0) return 0;
  if (!file->Stream) {
    reportShort(file, "Sdiffwrite");
    return 0;
  }
  if (!swap || size == 1) {
    size_t put = writeRaw(values, size, count, file);
    if (put < count) reportShort(file, "Sdiffwrite");
    return put;
  }
  // With 1300 eight-byte values perPiece is 512 and the loop writes 512, 512 and 276. Callers that
  // ask for a swap must keep to sizes 1, 2, 4 and 8, since the branches below fill the piece for
  // no other size.
  unsigned char piece[kPieceBytes];
  const size_t perPiece = kPieceBytes / size;
  const unsigned char *source = static_cast<const unsigned char *>(values);
  size_t total = 0;
  while (total < count) {
    size_t n = count - total < perPiece ? count - total : perPiece;
    if (size == 2) SdifSwap2Copy(source + total * size, piece, n);
    if (size == 4) SdifSwap4Copy(source + total * size, piece, n);
    if (size == 8) SdifSwap8Copy(source + total * size, piece, n);
    size_t put = writeRaw(piece, size, n, file);
    // Added before the short-write test so that the result includes the elements of the failed
    // piece that did go out.
    total += put;
    if (put < n) {
      reportShort(file, "Sdiffwrite");
      break;
    }
  }
  return total;
}

// Typed arrays in the file's order: the element size comes from the type.
template <class T>
size_t readTyped(T *values, size_t count, SdifFileP file) {
  return readArray(values, sizeof(T), count, file, SdifSwapNeeded());
}

template <class T>
size_t writeTyped(const T *values, size_t count, SdifFileP file) {
  return writeArray(values, sizeof(T), count, file, SdifSwapNeeded());
}

}  // namespace

size_t Sdiffread(void *buffer, size_t size, size_t count, SdifFileP file) {
  return readArray(buffer, size, count, file, false);
}

size_t Sdiffwrite(const void *data, size_t size, size_t count, SdifFileP file) {
  return writeArray(data, size, count, file, false);
}

size_t SdiffReadChar(char *values, size_t count, SdifFileP file) { return readTyped(values, count, file); }
size_t SdiffReadInt1(SdifInt1 *values, size_t count, SdifFileP file) {
  return readTyped(values, count, file);
}
size_t SdiffReadUInt1(SdifUInt1 *values, size_t count, SdifFileP file) {
  return readTyped(values, count, file);
}
size_t SdiffReadInt2(SdifInt2 *values, size_t count, SdifFileP file) {
  return readTyped(values, count, file);
}
size_t SdiffReadUInt2(SdifUInt2 *values, size_t count, SdifFileP file) {
  return readTyped(values, count, file);
}
size_t SdiffReadInt4(SdifInt4 *values, size_t count, SdifFileP file) {
  return readTyped(values, count, file);
}
size_t SdiffReadUInt4(SdifUInt4 *values, size_t count, SdifFileP file) {
  return readTyped(values, count, file);
}
size_t SdiffReadFloat4(SdifFloat4 *values, size_t count, SdifFileP file) {
  return readTyped(values, count, file);
}
size_t SdiffReadFloat8(SdifFloat8 *values, size_t count, SdifFileP file) {
  return readTyped(values, count, file);
}
// This and the other LittleEndian calls reverse on every machine, without asking SdifSwapNeeded as
// the typed calls do.
size_t SdiffreadLittleEndian2(void *values, size_t count, SdifFileP file) {
  return readArray(values, 2, count, file, true);
}
size_t SdiffreadLittleEndian4(void *values, size_t count, SdifFileP file) {
  return readArray(values, 4, count, file, true);
}
size_t SdiffreadLittleEndian8(void *values, size_t count, SdifFileP file) {
  return readArray(values, 8, count, file, true);
}

size_t SdiffWriteChar(const char *values, size_t count, SdifFileP file) {
  return writeTyped(values, count, file);
}
size_t SdiffWriteInt1(const SdifInt1 *values, size_t count, SdifFileP file) {
  return writeTyped(values, count, file);
}
size_t SdiffWriteUInt1(const SdifUInt1 *values, size_t count, SdifFileP file) {
  return writeTyped(values, count, file);
}
size_t SdiffWriteInt2(const SdifInt2 *values, size_t count, SdifFileP file) {
  return writeTyped(values, count, file);
}
size_t SdiffWriteUInt2(const SdifUInt2 *values, size_t count, SdifFileP file) {
  return writeTyped(values, count, file);
}
size_t SdiffWriteInt4(const SdifInt4 *values, size_t count, SdifFileP file) {
  return writeTyped(values, count, file);
}
size_t SdiffWriteUInt4(const SdifUInt4 *values, size_t count, SdifFileP file) {
  return writeTyped(values, count, file);
}
size_t SdiffWriteFloat4(const SdifFloat4 *values, size_t count, SdifFileP file) {
  return writeTyped(values, count, file);
}
size_t SdiffWriteFloat8(const SdifFloat8 *values, size_t count, SdifFileP file) {
  return writeTyped(values, count, file);
}
size_t SdiffwriteLittleEndian2(const void *values, size_t count, SdifFileP file) {
  return writeArray(values, 2, count, file, true);
}
size_t SdiffwriteLittleEndian4(const void *values, size_t count, SdifFileP file) {
  return writeArray(values, 4, count, file, true);
}
size_t SdiffwriteLittleEndian8(const void *values, size_t count, SdifFileP file) {
  return writeArray(values, 8, count, file, true);
}

// Gives 1 or eEof, not a count. A short read sets the signature to 0, leaves byteCounter alone
// and, going through readRaw rather than readArray, reports no error. byteCounter may be null.
int SdiffReadSignature(SdifSignature *signature, SdifFileP file, size_t *byteCounter) {
  unsigned char bytes[4];
  size_t got = readRaw(bytes, 1, 4, file);
  if (got < 4) {
    *signature = 0;
    return eEof;
  }
  *signature = _SdifStringToSignature(bytes);
  if (byteCounter) *byteCounter += 4;
  return 1;
}

// CurrSignature is overwritten even when the read fails, and then holds 0.
int SdifFGetSignature(SdifFileP file, size_t *byteCounter) {
  return SdiffReadSignature(&file->CurrSignature, file, byteCounter);
}

// Shifts put the top byte first on any machine, so no swap is asked for: 0x31465130 goes out as
// 1FQ0. A short write gives 0 and is reported by writeArray.
int SdiffWriteSignature(const SdifSignature *signature, SdifFileP file) {
  unsigned char bytes[4] = {(unsigned char)(*signature >> 24), (unsigned char)(*signature >> 16),
                            (unsigned char)(*signature >> 8), (unsigned char)*signature};
  return writeArray(bytes, 1, 4, file, false) == 4 ? 1 : 0;
}

// The terminator is not written: abc puts out 3 bytes and returns 3. The text must not be null,
// since strlen reads it.
size_t SdiffWriteString(const char *text, SdifFileP file) {
  return writeArray(text, 1, strlen(text), file, false);
}
