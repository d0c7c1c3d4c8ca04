// Reading the binary structure of an SDIF file: headers, matrices, padding, skipping, ASCII chunks.
#pragma once

#include "sdif/sdif.h"

// Every function returns the bytes it read (or skipped), 0 when nothing could be done.
size_t SdifFReadGeneralHeader(SdifFileP file);
size_t SdifFReadChunkSize(SdifFileP file);
size_t SdifFReadFrameHeader(SdifFileP file);
size_t SdifFReadMatrixHeader(SdifFileP file);
size_t SdifFReadMatrixData(SdifFileP file);
size_t SdifFReadOneRow(SdifFileP file);
size_t SdifFReadTextMatrixData(SdifFileP file, SdifStringP string);
size_t SdifFReadTextMatrix(SdifFileP file, SdifStringP string);

size_t SdifFReadPadding(SdifFileP file, size_t count);
size_t SdifFReadUndeterminatedPadding(SdifFileP file);
size_t SdifFReadAndIgnore(SdifFileP file, size_t count);

size_t SdifFSkip(SdifFileP file, size_t count);
size_t SdifFSkipMatrixData(SdifFileP file);
size_t SdifFSkipOneRow(SdifFileP file);
size_t SdifFSkipMatrix(SdifFileP file);
size_t SdifFSkipFrameData(SdifFileP file);

size_t SdifFReadNameValueLCurrNVT(SdifFileP file);
size_t SdifFReadAllType(SdifFileP file);
size_t SdifFReadAllStreamID(SdifFileP file);
size_t SdifFReadAllASCIIChunks(SdifFileP file);
size_t SdifFReadOneMatrixType(SdifFileP file);
size_t SdifFReadOneFrameType(SdifFileP file);

// Reads the next chunk signature into CurrSignature like SdifFGetSignature. Zero bytes where the
// last frame's declared size still runs are passed over (that frame's padding). 1, or 4 at the
// end: the end of the file, 1 to 3 stray bytes or zero bytes up to the end of the file (the last
// two with a warning), or zero bytes that something follows (with an error: it is not read).
int SdifFGetSignatureChecked(SdifFileP file, size_t *byteCounter);

// After a frame's matrices were read or skipped: when the frame's size field disagrees with where
// they ended, reading goes on where a frame can start, after the matrices or, when none starts
// there or a matrix was read by a guessed layout, where the size field says the frame ends. A
// size field found wrong is reported once per file. Gives how far reading moved to get there (0
// when it stayed), for the caller's count of bytes read.
long long SdifFCheckFrameEnd(SdifFileP file);

// Bytes between the stream position and the end of the file, when the stream is a regular file
// being read; -1 when that cannot be told (pipes, files being written). No system call.
inline long long SdifFBytesLeft(SdifFileP file) {
  if (!file->Stream || file->Mode != eReadFile || file->FileSize < 0) return -1;
  long long pos = SdifFTell(file);
  return file->FileSize > pos ? file->FileSize - pos : 0;
}

// Frees the layouts a file record found for its current frame (null: nothing).
void SdifKillFrameLayouts(struct SdifFrameLayoutsS *layouts);
// Matrix headers the layout checks of this thread have looked at so far: each frame's headers are
// looked at a bounded number of times, so reading a file costs work linear in its size.
unsigned long long SdifLayoutSteps(void);
