// Reading a whole SDIF file in one call through callbacks.
#pragma once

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
// 1 to 3 stray bytes or a zero signature after the last frame, and a clean end of the file where
// a frame announced more matrices (reading ends there). The close callback runs whenever the open
// callback could have run.
size_t SdifReadFile(const char *name, SdifOpenFileCallback openFile, SdifFrameCallback frame,
                    SdifMatrixCallback matrix, SdifMatrixDataCallback matrixData,
                    SdifCloseFileCallback closeFile, void *userdata);
size_t SdifReadSimple(const char *name, SdifMatrixDataCallback matrixData, void *userdata);

// From the signature in CurrSignature, reads frame headers and skips the frames the file's
// selection does not want, up to a selected frame; its bytes, 0 at the end or on a fault.
size_t SdifFReadNextSelectedFrameHeader(SdifFileP file);
