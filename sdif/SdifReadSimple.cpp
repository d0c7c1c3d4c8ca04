// Reading a whole SDIF file in one call: header and ASCII chunks, then every selected frame and
// matrix handed to the caller's callbacks.
#include "sdif/SdifReadSimple.h"

#include "SdifPrivate.h"
#include "sdif/SdifFRead.h"
#include "sdif/SdifSelect.h"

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
    SdifFCheckFrameEnd(file);
    if (SdifFGetSignatureChecked(file, &bytes) == eEof || SdifFatalSince(mark)) return 0;
  }
}

namespace {

// The header and the text chunks refuse a file only for what leaves it unreadable: fatal reports
// and errors. Warnings (a bad declaration skipped) and declarations repeated or naming unknown
// types (tags 5 and 6, the declaration is dropped) leave the data readable.
bool headerRefused(SdifFileP file, unsigned int mark) {
  if (SdifFatalSince(mark)) return true;
  if (!file->Errors || !file->Errors->ErrorList) return false;
  for (SdifListNP n = file->Errors->ErrorList->Head; n; n = n->Next) {
    const SdifError *e = static_cast<const SdifError *>(n->Data);
    if (e && e->Level <= eError && e->Tag != eReDefined && e->Tag != eUnDefined) return true;
  }
  return false;
}

}  // namespace

size_t SdifReadFile(const char *name, SdifOpenFileCallback openFile, SdifFrameCallback frame,
                    SdifMatrixCallback matrix, SdifMatrixDataCallback matrixData,
                    SdifCloseFileCallback closeFile, void *userdata) {
  unsigned int mark = SdifFatalMark();
  SdifFileP file = SdifFOpen(name, eReadFile);
  if (!file) return 0;
  size_t bytes = SdifFReadGeneralHeader(file);
  if (!bytes || headerRefused(file, mark)) {
    SdifFClose(file);
    return 0;
  }
  bytes += SdifFReadAllASCIIChunks(file);
  if (headerRefused(file, mark)) {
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
      bool stop = false, ended = false;
      if (frame && !frame(file, userdata)) {
        bytes += SdifFSkipFrameData(file);
      } else {
        SdifUInt4 count = file->CurrFramH->NbMatrix;
        for (SdifUInt4 i = 0; i < count && !stop; ++i) {
          size_t mheader = SdifFReadMatrixHeader(file);
          if (!mheader && file->FrameCut && !SdifFatalSince(mark)) break;  // passed over to the frame's end
          if (!mheader) {
            // A clean end of the file where a matrix was announced ends the reading (reported);
            // anything else is a matrix that cannot be read.
            ended = !SdifFatalSince(mark) && SdifFBytesLeft(file) == 0;
            failed = !ended;
            break;
          }
          bytes += mheader;
          SdifMatrixHeaderP h = file->CurrMtrxH;
          // A data type of known size that is not handled: passed over (reported by the header).
          bool skipped = !SdifDataTypeKnown(h->DataType);
          if (skipped || (matrix && !matrix(file, (int)i, userdata)) || !SdifFCurrMatrixIsSelected(file)) {
            bytes += SdifFSkipMatrixData(file);
            if (SdifFatalSince(mark)) failed = true;
            continue;
          }
          size_t data = SdifFReadMatrixData(file);
          if (SdifFatalSince(mark) || (data == 0 && h->NbRow && h->NbCol)) {
            failed = true;
            break;
          }
          bytes += data;
          if (matrixData && !matrixData(file, (int)i, userdata)) stop = true;
        }
      }
      if (SdifFatalSince(mark)) failed = true;
      if (failed || stop || ended) break;
      SdifFCheckFrameEnd(file);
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

size_t SdifReadSimple(const char *name, SdifMatrixDataCallback matrixData, void *userdata) {
  return SdifReadFile(name, nullptr, nullptr, nullptr, matrixData, nullptr, userdata);
}
