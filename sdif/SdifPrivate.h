// Helpers shared by the SDIF library's units and never seen by its users.
#pragma once

#include <cstdint>
#include <cstring>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "sdif/sdif.h"

// Formats the message with printf rules, then reports it through SdifFError.
unsigned int SdifFErrorf(SdifFileP file, SdifErrorTagET tag, const char *sourceName, int line,
                         const char *format, ...) __attribute__((format(printf, 5, 6)));
#define _SdifFErrorf(file, tag, ...) SdifFErrorf((file), (tag), __FILE__, __LINE__, __VA_ARGS__)

// Writes "*Sdif* <text>\n" on the library's error stream.
void SdifNotice(const char *text);

// Puts an entry whose key the caller knows the table does not hold, without looking for it: the
// name-value tables keep their own index of names.
SdifHashTableP SdifHashTablePutNewChar(SdifHashTableP table, const char *text, unsigned int length,
                                       void *data);

// Links a new text entry whose node the caller owns (a name-value table's arena) and whose key,
// `length` bytes at `text`, lives as long as the node. The caller takes such nodes out with
// SdifHashTableUnlinkLent before the table is emptied or freed.
void SdifHashTableLinkLentChar(SdifHashTableP table, SdifHashNP node, const char *text, unsigned int length,
                               void *data);
void SdifHashTableUnlinkLent(SdifHashTableP table);
// Empties the buckets without walking them, for a table that holds only lent nodes.
void SdifHashTableForgetAll(SdifHashTableP table);

// The library's error stream: SdifStdErr, or the standard error stream before one was set.
FILE *SdifErrStream(void);

// Bytes between the stream's position and its end when it reads a regular file; -1 when that cannot
// be told (pipes, terminals).
long long SdifStreamBytesLeft(FILE *stream);

// A current row's buffer grows by granules of this many bytes.
constexpr size_t kSdifRowGranuleBytes = 1024;

// Four-byte words byte-reversed from `source` into `destination`, inline where a few values are
// not worth a call. Four at a time where SSE2 is: the compiler does not vectorise a byte swap
// without SSSE3.
__attribute__((always_inline)) inline void SdifSwap4CopyInline(const void *source, void *destination,
                                                               size_t count) {
  const unsigned char *s = static_cast<const unsigned char *>(source);
  unsigned char *d = static_cast<unsigned char *>(destination);
  size_t i = 0;
#ifdef __SSE2__
  for (; i + 4 <= count; i += 4) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s + i * 4));
    // Halves of each word exchanged, then the bytes of each half.
    v = _mm_shufflehi_epi16(_mm_shufflelo_epi16(v, 0xB1), 0xB1);
    v = _mm_or_si128(_mm_slli_epi16(v, 8), _mm_srli_epi16(v, 8));
    _mm_storeu_si128(reinterpret_cast<__m128i *>(d + i * 4), v);
  }
#endif
  for (; i < count; i++) {
    uint32_t v;
    std::memcpy(&v, s + i * 4, 4);
    v = __builtin_bswap32(v);
    std::memcpy(d + i * 4, &v, 4);
  }
}

// True when multi-byte values must be byte-reversed between memory and file.
static inline int SdifSwapNeeded(void) { return gSdifMachineType == 2 || gSdifMachineType == 4; }

// Texts owned by the library are made and freed with these (null stays null).
char *SdifDupStr(const char *text);

// Warns that a type was made with a predefined type of another signature (which it then ignores).
void SdifWarnPredefinedMismatch(SdifSignature predefined, SdifSignature signature);

// Slot of a signature in a file's type caches (LastFramT, LastMtrxT): its last character (track
// signatures and the standard types differ there) mixed with the others.
inline unsigned SdifTypeCacheSlot(SdifSignature signature) {
  return (signature ^ (signature >> 8) ^ (signature >> 16)) & 7u;
}

// The bytes a matrix's values take, rows x columns x element size, in 64 bits and saturated at
// kSdifMatrixBytesLimit: two 32-bit counts and an element size read from a file can make a
// product past 64 bits, which must never wrap to a small size.
constexpr unsigned long long kSdifMatrixBytesLimit = 1ULL << 62;
inline unsigned long long SdifMatrixValueBytes(SdifUInt4 rows, SdifUInt4 columns, size_t element) {
  unsigned long long elements = (unsigned long long)rows * columns;  // below 2^64
  if (element != 0 && elements > kSdifMatrixBytesLimit / element) return kSdifMatrixBytesLimit;
  return elements * element;
}

// Bytes the binary stream moved forward outside the typed reads and writes.
inline void SdifFAdvance(SdifFileP file, size_t bytes) { file->FilePos += (long long)bytes; }
// The next `bytes` bytes of a read stream, in place, when its buffer holds them all; null otherwise
// (or where the C library's buffer cannot be seen). Nothing is consumed.
const unsigned char *SdifFPeekBuffered(SdifFileP file, size_t bytes);
// Consumes bytes that SdifFPeekBuffered showed, moving the stream and the file's position.
void SdifFTakePeeked(SdifFileP file, size_t bytes);
// Moves the binary stream to an absolute position; 0 on success.
int SdifFSeekTo(SdifFileP file, long long position);
