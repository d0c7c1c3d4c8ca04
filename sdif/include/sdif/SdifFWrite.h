// Writing the binary structure of an SDIF file: headers, matrices, padding, ASCII chunks, size updates.
#pragma once

#include "sdif/sdif.h"

// Every function returns the bytes it wrote, 0 when nothing could be done.
size_t SdifFWriteGeneralHeader(SdifFileP file);
size_t SdifFWriteChunkHeader(SdifFileP file, SdifSignature signature, SdifInt4 size);
// 0 when done (nothing on a stream that cannot seek).
int SdifUpdateChunkSize(SdifFileP file, SdifInt4 size);
// 0 when done, -1 on a stream that cannot seek or when the position cannot be kept.
int SdifUpdateFrameHeader(SdifFileP file, SdifUInt4 size, SdifUInt4 matrixCount);

size_t SdifFWriteFrameHeader(SdifFileP file);
size_t SdifFWriteMatrixHeader(SdifFileP file);
size_t SdifFWriteMatrixData(SdifFileP file, const void* data);
size_t SdifFWriteMatrix(SdifFileP file, SdifSignature signature, SdifUInt4 dataType, SdifUInt4 rows,
                        SdifUInt4 columns, const void* data);
size_t SdifFWriteFrameAndOneMatrix(SdifFileP file, SdifSignature frameSignature, SdifUInt4 streamId, SdifFloat8 time,
                                   SdifSignature matrixSignature, SdifUInt4 dataType, SdifUInt4 rows,
                                   SdifUInt4 columns, const void* data);
size_t SdifFWriteOneRow(SdifFileP file);

// `length` rows of one Char column; pass the text length plus one to store its zero byte.
size_t SdifFWriteTextMatrix(SdifFileP file, SdifSignature signature, SdifUInt4 length, const char* text);
size_t SdifFWriteTextFrame(SdifFileP file, SdifSignature frameSignature, SdifUInt4 streamId, SdifFloat8 time,
                           SdifSignature matrixSignature, const char* text, SdifUInt4 length);
size_t SdifFWriteTextFrameSdifString(SdifFileP file, SdifSignature frameSignature, SdifUInt4 streamId,
                                     SdifFloat8 time, SdifSignature matrixSignature, SdifStringP string);
size_t SdifFWritePadding(SdifFileP file, size_t count);

size_t SdifFWriteNameValueLCurrNVT(SdifFileP file);
size_t SdifFWriteAllNameValueNVT(SdifFileP file);
size_t SdifFWriteAllType(SdifFileP file);
size_t SdifFWriteAllStreamID(SdifFileP file);
size_t SdifFWriteAllASCIIChunks(SdifFileP file);
size_t SdifFWriteOneMatrixType(SdifFileP file, SdifMatrixTypeP matrixType);
