// Scanners of SDIF written as text: types files and text-form headers and rows.
#pragma once

#include "sdif/sdif.h"

// All read the file's text stream (SdifFOpenText) and return the bytes consumed unless said.
size_t SdifFScanGeneralHeader(SdifFileP file);
size_t SdifFScanAllASCIIChunks(SdifFileP file);
size_t SdifFScanNameValueLCurrNVT(SdifFileP file);
size_t SdifFScanMatrixType(SdifFileP file);
size_t SdifFScanFrameType(SdifFileP file);
size_t SdifFScanAllType(SdifFileP file);
size_t SdifFScanAllStreamID(SdifFileP file);
// 1 when the frame type is known, else 0.
int SdifFScanFrameHeader(SdifFileP file);
// Non-zero when the matrix header passes the header test.
int SdifFScanMatrixHeader(SdifFileP file);
// The sum of the number conversions (see SdiffScanFloat4).
int SdifFScanOneRow(SdifFileP file);
