// Reading a whole SDIF file in one call: header and ASCII chunks, then every selected frame and
// matrix handed to the caller's callbacks.
#include "sdif/SdifReadSimple.h"

#include <cstring>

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
    bytes += SdifFCheckFrameEnd(file);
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

// ---- frames read in place

// A frame that lies whole in the stream's buffer and whose reading can report nothing is read in
// place, with the very effects the general reading has on the file record: its type and its
// matrices' types found already (in the file's type caches), every matrix of a handled data type,
// a component of the frame type and there once, and its size field equal to what its matrices
// take. Any other frame is read the general way. Small frames at analysis rates are the common
// case, and most of their cost was per call.
constexpr SdifUInt4 kMaxPlacedMatrices = 8;
constexpr size_t kMaxPlacedFrameBytes = 64 * 1024;

// The layout of the last frame that passed every check below: a frame of the same signature and
// size whose matrix count and matrix headers are the same bytes, its types still the ones in the
// caches, passes them all again (components are only ever added), so only those bytes are compared.
struct PlacedShape {
  SdifSignature signature = 0;  // 0: none yet
  SdifUInt4 size = 0;
  uint32_t words[2] = {};  // the size and the matrix count as the file holds them
  SdifUInt4 matrices = 0;
  SdifFrameTypeP type = nullptr;
  SdifMatrixTypeP matrixTypes[kMaxPlacedMatrices] = {};
  unsigned matrixSlots[kMaxPlacedMatrices] = {};
  SdifUInt4 offsets[kMaxPlacedMatrices] = {};    // of each matrix header, from the frame's size field
  uint64_t headers[kMaxPlacedMatrices][2] = {};  // each matrix header as the file holds it
};

struct PlacedFrame {
  const unsigned char *at = nullptr;  // the next bytes to take; null: read the general way
  SdifFrameTypeP type = nullptr;
  SdifMatrixTypeP matrixTypes[kMaxPlacedMatrices];
  SdifUInt4 next = 0;     // the next matrix
  PlacedShape shapes[8];  // by the slot of their signature in the type caches: interleaved streams
};

// Matrix signatures found among a frame type's components: components are only ever added, so a
// pair found once holds while the file is read.
struct ComponentCache {
  SdifFrameTypeP type[4] = {};
  SdifSignature matrix[4] = {};
  unsigned next = 0;
};

SdifUInt4 beU4(const unsigned char *b) {
  uint32_t v;
  memcpy(&v, b, 4);
  return __builtin_bswap32(v);
}

SdifFloat8 beF8(const unsigned char *b) {
  uint64_t v;
  memcpy(&v, b, 8);
  v = __builtin_bswap64(v);
  SdifFloat8 value;
  memcpy(&value, &v, 8);
  return value;
}

bool isComponent(ComponentCache *cache, SdifFrameTypeP type, SdifSignature matrix) {
  for (unsigned i = 0; i < 4; i++)
    if (cache->type[i] == type && cache->matrix[i] == matrix) return true;
  if (!SdifFrameTypeGetComponent_MtrxS(type, matrix)) return false;
  cache->type[cache->next] = type;
  cache->matrix[cache->next] = matrix;
  cache->next = (cache->next + 1) & 3;
  return true;
}

// Whether the selection keeps every frame and matrix (no lists, the stream mask open): then no
// frame needs the selection's tests.
bool selectsAll(SdifSelectionP s) {
  return !s || ((!s->time || !s->time->Head) && (!s->frame || !s->frame->Head) &&
                (!s->matrix || !s->matrix->Head) && (!s->streamidmask.mask || s->streamidmask.mask[0] <= 0) &&
                s->streamidmask.openend);
}

uint64_t load8(const unsigned char *b) {
  uint64_t v;
  memcpy(&v, b, 8);
  return v;
}

uint32_t load4(const unsigned char *b) {
  uint32_t v;
  memcpy(&v, b, 4);
  return v;
}

bool selectsAll(SdifSelectionP s);

// Whether the frame whose signature was just read has the remembered shape; fills `frame` if so.
// Its checks are placeFrame's for a frame of that shape.
bool placeLikeShape(SdifFileP file, PlacedFrame *frame) {
  unsigned slot = SdifTypeCacheSlot(file->CurrSignature);
  const PlacedShape &shape = frame->shapes[slot];
  if (shape.signature != file->CurrSignature || file->LastFramT[slot] != shape.type) return false;
  if (file->FileSize >= 0 && file->FilePos + 4 + (long long)shape.size > file->FileSize) return false;
  const unsigned char *p = SdifFPeekBuffered(file, 4 + (size_t)shape.size);
  if (!p || load4(p) != shape.words[0] || load4(p + 16) != shape.words[1]) return false;
  for (SdifUInt4 i = 0; i < shape.matrices; i++) {
    const unsigned char *m = p + shape.offsets[i];
    if (load8(m) != shape.headers[i][0] || load8(m + 8) != shape.headers[i][1]) return false;
    SdifMatrixTypeP type = shape.matrixTypes[i];
    if (file->LastMtrxT[shape.matrixSlots[i]] != type) return false;
    frame->matrixTypes[i] = type;
  }
  if (!selectsAll(file->Selection)) {
    SdifFrameHeader h;
    h.Signature = shape.signature;
    h.Size = shape.size;
    h.Time = beF8(p + 4);
    h.NumID = beU4(p + 12);
    h.NbMatrix = shape.matrices;
    if (!SdifFrameIsSelected(&h, file->Selection)) return false;
  }
  frame->at = p;
  frame->type = shape.type;
  frame->next = 0;
  return true;
}

void rememberShape(PlacedFrame *frame, SdifSignature signature, SdifUInt4 size, SdifUInt4 matrices) {
  unsigned slot = SdifTypeCacheSlot(signature);
  PlacedShape &shape = frame->shapes[slot];
  const unsigned char *p = frame->at;
  shape.signature = signature;
  shape.size = size;
  shape.words[0] = load4(p);
  shape.words[1] = load4(p + 16);
  shape.matrices = matrices;
  shape.type = frame->type;
  size_t at = 20;
  for (SdifUInt4 i = 0; i < matrices; i++) {
    const unsigned char *m = p + at;
    shape.matrixTypes[i] = frame->matrixTypes[i];
    shape.matrixSlots[i] = SdifTypeCacheSlot(beU4(m));
    shape.offsets[i] = (SdifUInt4)at;
    shape.headers[i][0] = load8(m);
    shape.headers[i][1] = load8(m + 8);
    size_t data = (size_t)beU4(m + 8) * beU4(m + 12) * SdifSizeofDataType(beU4(m + 4));
    at += 16 + data + SdifPaddingCalculate(data);
  }
}

// SdifFCurrMatrixIsSelected, without the call when the selection names no matrix.
bool matrixSelected(SdifFileP file) {
  SdifSelectionP s = file->Selection;
  if (!s || !s->matrix || !s->matrix->Head || !file->CurrMtrxH) return true;
  return SdifFCurrMatrixIsSelected(file);
}

// Whether the frame whose signature was just read can be read in place; fills `frame` if so.
bool placeFrame(SdifFileP file, PlacedFrame *frame, ComponentCache *cache) {
  frame->at = nullptr;
  SdifSignature signature = file->CurrSignature;
  if (signature == 0 || file->FilePosStale || file->Mode != eReadFile) return false;
  if (placeLikeShape(file, frame)) return true;
  const unsigned char *p = SdifFPeekBuffered(file, 20);
  if (!p) return false;
  SdifUInt4 size = beU4(p);
  if (size == _SdifUnknownSize || size < SdifSizeOfFrameHeader() || size > kMaxPlacedFrameBytes) return false;
  if (file->FileSize >= 0 && file->FilePos + 4 + (long long)size > file->FileSize) return false;
  p = SdifFPeekBuffered(file, 4 + (size_t)size);
  if (!p) return false;
  SdifFrameHeader h;
  h.Signature = signature;
  h.Size = size;
  h.Time = beF8(p + 4);
  h.NumID = beU4(p + 12);
  h.NbMatrix = beU4(p + 16);
  if (h.NbMatrix > kMaxPlacedMatrices) return false;
  SdifFrameTypeP type = file->LastFramT[SdifTypeCacheSlot(signature)];
  if (!type || type->Signature != signature) return false;
  if (!selectsAll(file->Selection) && !SdifFrameIsSelected(&h, file->Selection)) return false;
  const unsigned char *m = p + 20, *end = p + 4 + size;
  SdifSignature seen[kMaxPlacedMatrices];
  for (SdifUInt4 i = 0; i < h.NbMatrix; i++) {
    if (end - m < 16) return false;
    SdifSignature ms = beU4(m);
    SdifUInt4 dataType = beU4(m + 4), rows = beU4(m + 8), cols = beU4(m + 12);
    if (ms == 0 || !SdifDataTypeKnown(dataType)) return false;
    SdifMatrixTypeP matrixType = file->LastMtrxT[SdifTypeCacheSlot(ms)];
    if (!matrixType || matrixType->Signature != ms) return false;
    for (SdifUInt4 j = 0; j < i; j++)
      if (seen[j] == ms) return false;
    if (!isComponent(cache, type, ms)) return false;
    seen[i] = ms;
    frame->matrixTypes[i] = matrixType;
    unsigned long long data = (unsigned long long)rows * cols * SdifSizeofDataType(dataType);
    if (data > (unsigned long long)(end - m - 16)) return false;
    m += 16 + data + SdifPaddingCalculate((size_t)data);
    if (m > end) return false;
  }
  if (m != end) return false;
  frame->at = p;
  frame->type = type;
  frame->next = 0;
  rememberShape(frame, signature, size, h.NbMatrix);
  return true;
}

// Each step below reads what its general counterpart reads, with the same effects; when the stream
// is not where the frame left it (a callback read from the file), the counterpart does the step.

size_t takeFrameHeader(SdifFileP file, PlacedFrame *frame) {
  const unsigned char *p = frame->at;
  long long pos = file->FilePos;
  file->StartChunkPos = pos >= 4 ? (long)(pos - 4) : 0;
  file->FrameEnd = -1;
  SdifFrameHeaderP h = SdifFCreateCurrFramH(file, file->CurrSignature);
  if (!h) {
    frame->at = nullptr;
    return 0;
  }
  h->Size = beU4(p);
  h->Time = beF8(p + 4);
  h->NumID = beU4(p + 12);
  h->NbMatrix = beU4(p + 16);
  file->FrameEnd = (long long)file->StartChunkPos + 8 + h->Size;
  file->CurrFramT = frame->type;
  // What SdifFReInitMtrxUsed does, without a call, when the table is large enough already.
  SdifSignatureTabP used = file->MtrxUsed;
  if (used && used->NbSignatureMax >= h->NbMatrix) {
    for (SdifUInt4 i = 0; i < h->NbMatrix; i++) used->Tab[i] = 0;
    used->NbSignature = 0;
  } else {
    SdifFReInitMtrxUsed(file);
  }
  SdifFTakePeeked(file, 20);
  frame->at = p + 20;
  return 20;
}

bool inStep(SdifFileP file, PlacedFrame *frame, size_t bytes) {
  if (frame->at && SdifFPeekBuffered(file, bytes) == frame->at) return true;
  frame->at = nullptr;
  return false;
}

size_t takeMatrixHeader(SdifFileP file, PlacedFrame *frame) {
  if (!inStep(file, frame, 16)) return SdifFReadMatrixHeader(file);
  unsigned int mark = SdifFatalMark();
  SdifMatrixHeaderP h = SdifFCreateCurrMtrxH(file);
  if (!h) return 0;
  const unsigned char *m = frame->at;
  h->Signature = beU4(m);
  h->DataType = beU4(m + 4);
  h->NbRow = beU4(m + 8);
  h->NbCol = beU4(m + 12);
  SdifFTakePeeked(file, 16);
  frame->at = m + 16;
  file->CurrMtrxT = frame->matrixTypes[frame->next++];
  // What SdifFPutInMtrxUsed and SdifReInitOneRow do, without the calls, when the table has room
  // and the row is of this type and width already.
  SdifSignatureTabP used = file->MtrxUsed;
  if (used && used->NbSignature < used->NbSignatureMax)
    used->Tab[used->NbSignature++] = h->Signature;
  else
    SdifFPutInMtrxUsed(file, h->Signature);
  SdifOneRowP row = file->CurrOneRow;
  if (row->DataType != h->DataType || row->NbData != h->NbCol) SdifReInitOneRow(row, h->DataType, h->NbCol);
  return SdifFatalSince(mark) ? 0 : 16;
}

size_t placedBodyBytes(const SdifMatrixHeader *h) {
  size_t data = (size_t)h->NbRow * h->NbCol * SdifSizeofDataType(h->DataType);
  return data + SdifPaddingCalculate(data);
}

size_t takeMatrixSkip(SdifFileP file, PlacedFrame *frame) {
  size_t body = placedBodyBytes(file->CurrMtrxH);
  if (!inStep(file, frame, body)) return SdifFSkipMatrixData(file);
  SdifFTakePeeked(file, body);
  frame->at += body;
  return body;
}

size_t takeMatrixData(SdifFileP file, PlacedFrame *frame) {
  SdifMatrixHeaderP h = file->CurrMtrxH;
  size_t body = placedBodyBytes(h);
  if (!inStep(file, frame, body)) return SdifFReadMatrixData(file);
  size_t count = (size_t)h->NbRow * h->NbCol, element = SdifSizeofDataType(h->DataType);
  SdifMatrixDataP matrix = file->CurrMtrxData;
  unsigned int mark = SdifFatalMark();
  // The header is the matrix's already and its buffer large enough in the common case: what
  // SdifMatrixDataUpdateHeader would do then is nothing.
  bool ready = matrix->Header == h && matrix->Data && matrix->AllocSize >= count * element;
  if (!ready && (!SdifMatrixDataUpdateHeader(matrix, h) || SdifFatalSince(mark))) {
    if (!SdifFatalSince(mark))
      _SdifFError(file, eAllocFail, "not enough memory for Matrix Data header update");
    frame->at = nullptr;
    return 0;
  }
  void *to = matrix->Data;
  if (count) {
    if (element == 1 || !SdifSwapNeeded())
      memcpy(to, frame->at, count * element);
    else if (element == 2)
      SdifSwap2Copy(frame->at, to, count);
    else if (element == 4)
      SdifSwap4Copy(frame->at, to, count);
    else
      SdifSwap8Copy(frame->at, to, count);
  }
  SdifFTakePeeked(file, body);
  frame->at += body;
  return body;
}

// After a frame read whole in place, its end is where its size field says: the next signature,
// when it is one (not zero) and in the buffer, is taken as SdifFGetSignatureChecked takes it.
bool takeNextSignature(SdifFileP file, PlacedFrame *frame, size_t *bytes) {
  if (!file->CurrFramH || frame->next != file->CurrFramH->NbMatrix || !inStep(file, frame, 4)) return false;
  SdifSignature signature = beU4(frame->at);
  if (signature == 0) return false;
  SdifFTakePeeked(file, 4);
  frame->at += 4;
  file->CurrSignature = signature;
  *bytes += 4;
  return true;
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
  PlacedFrame placed;
  ComponentCache components;
  if (!openFile || openFile(file, userdata)) {
    while (!failed) {
      size_t header = placeFrame(file, &placed, &components) ? takeFrameHeader(file, &placed)
                                                             : SdifFReadNextSelectedFrameHeader(file);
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
          size_t mheader = placed.at ? takeMatrixHeader(file, &placed) : SdifFReadMatrixHeader(file);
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
          // A matrix taken in place is of a handled type.
          bool skipped = !placed.at && !SdifDataTypeKnown(h->DataType);
          if (skipped || (matrix && !matrix(file, (int)i, userdata)) || !matrixSelected(file)) {
            bytes += placed.at ? takeMatrixSkip(file, &placed) : SdifFSkipMatrixData(file);
            if (SdifFatalSince(mark)) failed = true;
            continue;
          }
          size_t data = placed.at ? takeMatrixData(file, &placed) : SdifFReadMatrixData(file);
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
      if (placed.at && takeNextSignature(file, &placed, &bytes)) continue;
      bytes += SdifFCheckFrameEnd(file);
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
