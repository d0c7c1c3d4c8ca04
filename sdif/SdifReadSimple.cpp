// Reading a whole SDIF file in one call: header and ASCII chunks, then every selected frame and
// matrix handed to the caller's callbacks.
#include "sdif/SdifReadSimple.h"

#include "sdif/SdifFRead.h"
#include "sdif/SdifSelect.h"

#include "SdifPrivate.h"

size_t SdifFReadNextSelectedFrameHeader(SdifFileP file) {
  unsigned int mark = SdifFatalMark();
  size_t bytes = 0;
  for (;;) {
    if (file->CurrSignature == 0) return 0;
    size_t header = SdifFReadFrameHeader(file);
    if (!header || SdifFatalSince(mark)) return 0;
    bytes += header;
    if (SdifFCurrFrameIsSelected(file)) return bytes;
    bytes += SdifFSkipFrameData(file);
    if (SdifFatalSince(mark)) return 0;
    if (SdifFGetSignatureChecked(file, &bytes) == eEof || SdifFatalSince(mark)) return 0;
  }
}

size_t SdifReadFile(const char* name, SdifOpenFileCallback openFile, SdifFrameCallback frame,
                    SdifMatrixCallback matrix, SdifMatrixDataCallback matrixData, SdifCloseFileCallback closeFile,
                    void* userdata) {
  unsigned int mark = SdifFatalMark();
  SdifFileP file = SdifFOpen(name, eReadFile);
  if (!file) return 0;
  size_t bytes = SdifFReadGeneralHeader(file);
  if (!bytes || SdifFLastError(file) || SdifFatalSince(mark)) {
    SdifFClose(file);
    return 0;
  }
  bytes += SdifFReadAllASCIIChunks(file);
  if (SdifFLastError(file) || SdifFatalSince(mark)) {
    SdifFClose(file);
    return 0;
  }

  bool failed = false;
  if (!openFile || openFile(file, userdata)) {
    while (!failed) {
      size_t header = SdifFReadNextSelectedFrameHeader(file);
      if (!header) {
        // The end of the file leaves no signature; anything else is a frame that could not be read.
        failed = file->CurrSignature != 0 || SdifFatalSince(mark);
        break;
      }
      bytes += header;
      bool stop = false;
      if (frame && !frame(file, userdata)) {
        bytes += SdifFSkipFrameData(file);
      } else {
        SdifUInt4 count = file->CurrFramH->NbMatrix;
        for (SdifUInt4 i = 0; i < count && !stop; ++i) {
          size_t mheader = SdifFReadMatrixHeader(file);
          if (!mheader) {
            failed = true;
            break;
          }
          bytes += mheader;
          if ((matrix && !matrix(file, (int)i, userdata)) || !SdifFCurrMatrixIsSelected(file)) {
            bytes += SdifFSkipMatrixData(file);
            if (SdifFatalSince(mark)) failed = true;
            continue;
          }
          size_t data = SdifFReadMatrixData(file);
          SdifMatrixHeaderP h = file->CurrMtrxH;
          if (SdifFatalSince(mark) || (data == 0 && h->NbRow && h->NbCol)) {
            failed = true;
            break;
          }
          bytes += data;
          if (matrixData && !matrixData(file, (int)i, userdata)) stop = true;
        }
      }
      if (SdifFatalSince(mark)) failed = true;
      if (failed || stop) break;
      if (SdifFGetSignatureChecked(file, &bytes) == eEof) {
        failed = SdifFatalSince(mark);
        break;
      }
    }
  }
  if (closeFile) closeFile(file, userdata);
  SdifFClose(file);
  return failed ? 0 : bytes;
}

size_t SdifReadSimple(const char* name, SdifMatrixDataCallback matrixData, void* userdata) {
  return SdifReadFile(name, nullptr, nullptr, nullptr, matrixData, nullptr, userdata);
}
