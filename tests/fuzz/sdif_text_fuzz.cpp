// SDIF written as text: the general header and text chunks, then frame headers, matrix headers
// and rows, scanned as far as the text goes.
#include <stdint.h>
#include <stdio.h>

#include "fuzzsupport.h"
#include "sdif/SdifLib.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  rixafuzz::quietSdif();
  rixafuzz::Run run;
  const char *path = rixafuzz::asFile(data, size);
  SdifFileP file = SdifFOpen("", ePredefinedTypes);
  if (!file) return 0;
  if (SdifFOpenText(file, path, eReadFile)) {
    SdifFScanGeneralHeader(file);
    SdifFScanAllASCIIChunks(file);
    // Frames: counts in the text may be anything; each scan must consume text, so the loops end
    // with the text.
    size_t bytes = 0;
    while (!feof(file->TextStream) &&
           SdiffGetSignature(file->TextStream, &file->CurrSignature, &bytes) != _SdifScanEnd) {
      if (!SdifFScanFrameHeader(file)) continue;
      for (SdifUInt4 m = 0; m < SdifFCurrNbMatrix(file) && !feof(file->TextStream); m++) {
        if (!SdifFScanMatrixHeader(file)) break;
        for (SdifUInt4 r = 0; r < SdifFCurrNbRow(file); r++)
          if (SdifFScanOneRow(file) <= 0) break;
      }
    }
  }
  SdifFClose(file);
  return 0;
}
