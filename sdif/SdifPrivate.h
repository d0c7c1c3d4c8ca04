// Helpers shared by the SDIF library's units and never seen by its users.
#pragma once

#include "sdif/sdif.h"

// Formats the message with printf rules, then reports it through SdifFError.
unsigned int SdifFErrorf(SdifFileP file, SdifErrorTagET tag, const char *sourceName, int line,
                         const char *format, ...) __attribute__((format(printf, 5, 6)));
#define _SdifFErrorf(file, tag, ...) SdifFErrorf((file), (tag), __FILE__, __LINE__, __VA_ARGS__)

// Writes "*Sdif* <text>\n" on the library's error stream.
void SdifNotice(const char *text);

// The library's error stream: SdifStdErr, or the standard error stream before one was set.
FILE *SdifErrStream(void);

// Bytes between the stream's position and its end when it reads a regular file; -1 when that cannot
// be told (pipes, terminals).
long long SdifStreamBytesLeft(FILE *stream);

// A current row's buffer grows by granules of this many bytes.
constexpr size_t kSdifRowGranuleBytes = 1024;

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

// Bytes the binary stream moved forward outside the typed reads and writes.
inline void SdifFAdvance(SdifFileP file, size_t bytes) { file->FilePos += (long long)bytes; }
// The next `bytes` bytes of a read stream, in place, when its buffer holds them all; null otherwise
// (or where the C library's buffer cannot be seen). Nothing is consumed.
const unsigned char *SdifFPeekBuffered(SdifFileP file, size_t bytes);
// Consumes bytes that SdifFPeekBuffered showed, moving the stream and the file's position.
void SdifFTakePeeked(SdifFileP file, size_t bytes);
// Moves the binary stream to an absolute position; 0 on success.
int SdifFSeekTo(SdifFileP file, long long position);
