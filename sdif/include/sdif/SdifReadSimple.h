// Reading a whole SDIF file in one call through callbacks.
#pragma once

#include <cstdint>
#include <cstring>

#include "sdif/sdif.h"

// Callbacks get the open file and the caller's user data; integer results are truth values and
// an absent callback counts as true.
typedef int (*SdifOpenFileCallback)(SdifFileP file, void *userdata);
typedef int (*SdifFrameCallback)(SdifFileP file, void *userdata);
typedef int (*SdifMatrixCallback)(SdifFileP file, int matrixIndex, void *userdata);
typedef int (*SdifMatrixDataCallback)(SdifFileP file, int matrixIndex, void *userdata);
typedef void (*SdifCloseFileCallback)(SdifFileP file, void *userdata);

// Reads the file (its name may carry a selection after "::"); the bytes read. 0 when the file
// could not be opened, its header or ASCII chunks drew an error, or a fault in its frames (a
// truncated matrix, a data type of unknown size, a fatal report) stopped the read part-way: the
// callbacks have then seen every frame read before the fault. Tolerated, with a warning through
// the warning handler: a frame size field that disagrees with its matrices (they are read by
// their own headers), a matrix of a data type of known size that is not handled (passed over),
// 1 to 3 stray bytes or zero bytes up to the end of the file after the last frame (zero bytes
// that something follows stop the read part-way), and a clean end of the file where
// a frame announced more matrices (reading ends there). The close callback runs whenever the open
// callback could have run.
size_t SdifReadFile(const char *name, SdifOpenFileCallback openFile, SdifFrameCallback frame,
                    SdifMatrixCallback matrix, SdifMatrixDataCallback matrixData,
                    SdifCloseFileCallback closeFile, void *userdata);
size_t SdifReadSimple(const char *name, SdifMatrixDataCallback matrixData, void *userdata);

// Frames taken in bulk. A frame laid out as one read before it (the same signature, size and
// matrix headers, its types unchanged), whose matrices all hold Float4 values and which lies
// whole in the stream's buffer, needs no steps of its own: where the file keeps every frame and
// matrix (no selection), a reader that takes frames in bulk is handed runs of such frames as
// they lie in the buffer, in file order, in place of the frame, matrix and data callbacks.
enum { SdifBulkMaxMatrices = 8 };

// A frame's layout. ValuesAt[i]: where matrix i's values begin, counted from the frame's
// signature; the values are big-endian, as the file holds them (SdifBulkValues).
typedef struct SdifFrameLayoutS {
  SdifSignature Signature;
  SdifUInt4 Size;
  SdifUInt4 NbMatrix;
  SdifMatrixHeader Matrix[SdifBulkMaxMatrices];
  SdifUInt4 ValuesAt[SdifBulkMaxMatrices];
} SdifFrameLayout;

// Frames k = 0 .. NbFrame-1: Frame[k] points at frame k's signature in the buffer, Layout[k] is
// its layout. Valid during the callback only.
typedef struct SdifFrameBulkS {
  size_t NbFrame;
  const unsigned char *const *Frame;
  const SdifFrameLayout *const *Layout;
} SdifFrameBulk;

// Returns 0 to end the reading there, as a data callback may.
typedef int (*SdifFrameBulkCallback)(SdifFileP file, const SdifFrameBulk *bulk, void *userdata);

// A frame's time and stream id (inline: read for every frame), and matrix i's values as floats,
// in machine order, into `to` (rows x columns of them).
inline SdifFloat8 SdifBulkTime(const unsigned char *frame) {
  uint64_t v;
  memcpy(&v, frame + 8, 8);
  v = __builtin_bswap64(v);
  SdifFloat8 time;
  memcpy(&time, &v, 8);
  return time;
}
inline SdifUInt4 SdifBulkStreamID(const unsigned char *frame) {
  uint32_t v;
  memcpy(&v, frame + 16, 4);
  return __builtin_bswap32(v);
}
void SdifBulkValues(const unsigned char *frame, const SdifFrameLayout *layout, SdifUInt4 matrix, float *to);

// SdifReadFile, with frames taken in bulk by `bulk` where they can be. After a bulk the file
// record is as the callbacks would have found it after the bulk's last frame.
size_t SdifReadFileBulk(const char *name, SdifOpenFileCallback openFile, SdifFrameCallback frame,
                        SdifMatrixCallback matrix, SdifMatrixDataCallback matrixData,
                        SdifFrameBulkCallback bulk, SdifCloseFileCallback closeFile, void *userdata);

// From the signature in CurrSignature, reads frame headers and skips the frames the file's
// selection does not want, up to a selected frame; its bytes, 0 at the end or on a fault.
size_t SdifFReadNextSelectedFrameHeader(SdifFileP file);
