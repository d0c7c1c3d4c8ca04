// Reading a whole SDIF file in one call: header and ASCII chunks, then every selected frame and
// matrix handed to the caller's callbacks.
#include "sdif/SdifReadSimple.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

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
constexpr SdifUInt4 kMaxPlacedMatrices = SdifBulkMaxMatrices;
constexpr size_t kMaxPlacedFrameBytes = 64 * 1024;

// One matrix of a remembered layout: where its header lies from the frame's size field, the
// header as the file holds it and as read, and what its values take. Written whole when a layout
// is remembered, and not before (a run copies a layout's matrices, and only those).
struct PlacedMatrix {
  SdifMatrixTypeP type;
  unsigned slot;     // of its signature in the type caches
  SdifUInt4 offset;  // of its header, from the frame's size field
  uint64_t raw[2];   // its header as the file holds it
  SdifMatrixHeader header;
  size_t count, element, body;  // values, bytes per value, bytes with the padding
  bool wideEmpty;               // no rows but columns: its row may not fit in the file
};

// The layout of the last frame that passed every check below: a frame of the same signature and
// size whose matrix count and matrix headers are the same bytes, its types still the ones in the
// caches, passes them all again (components are only ever added), so only those bytes are compared.
struct PlacedShape {
  SdifSignature signature = 0;  // 0: none yet
  SdifUInt4 size = 0;
  uint32_t words[2] = {};  // the size and the matrix count as the file holds them
  SdifUInt4 matrices = 0;
  SdifFrameTypeP type = nullptr;
  PlacedMatrix matrix[kMaxPlacedMatrices];
  // For frames taken in bulk: the layout as handed over, whether frames of it may be (their
  // matrices all Float4), the most bytes one of their matrices' values take and the widest row.
  SdifFrameLayout layout;
  bool bulk = false;
  size_t mostValueBytes = 0, mostRowBytes = 0;
};

struct PlacedFrame {
  const unsigned char *at = nullptr;   // the next bytes to take; null: read the general way
  const PlacedShape *shape = nullptr;  // its layout, while `at` is set
  SdifUInt4 next = 0;                  // the next matrix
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

// Whether the frame whose size field is at `p` holds the layout's size, matrix count and matrix
// headers, byte for byte; `matrices` is the layout's count (a constant where the caller knows it).
inline bool laidOutAs(const PlacedShape &shape, SdifUInt4 matrices, const unsigned char *p) {
  if (load4(p) != shape.words[0] || load4(p + 16) != shape.words[1]) return false;
  for (SdifUInt4 i = 0; i < matrices; i++) {
    const PlacedMatrix &pm = shape.matrix[i];
    const unsigned char *m = p + pm.offset;
    if (load8(m) != pm.raw[0] || load8(m + 8) != pm.raw[1]) return false;
  }
  return true;
}

// Whether the file's type caches still hold the layout's frame type (in `slot`) and matrix types:
// then a frame laid out so passes every check of placeFrame again (components only get added).
inline bool typesCurrent(SdifFileP file, const PlacedShape &shape, unsigned slot, SdifUInt4 matrices) {
  if (file->LastFramT[slot] != shape.type) return false;
  for (SdifUInt4 i = 0; i < matrices; i++)
    if (file->LastMtrxT[shape.matrix[i].slot] != shape.matrix[i].type) return false;
  return true;
}

// Whether the frame whose signature was just read has the remembered shape; fills `frame` if so.
// Its checks are placeFrame's for a frame of that shape.
bool placeLikeShape(SdifFileP file, PlacedFrame *frame) {
  unsigned slot = SdifTypeCacheSlot(file->CurrSignature);
  const PlacedShape &shape = frame->shapes[slot];
  if (shape.signature != file->CurrSignature || !typesCurrent(file, shape, slot, shape.matrices))
    return false;
  if (file->FileSize >= 0 && file->FilePos + 4 + (long long)shape.size > file->FileSize) return false;
  const unsigned char *p = SdifFPeekBuffered(file, 4 + (size_t)shape.size);
  if (!p || !laidOutAs(shape, shape.matrices, p)) return false;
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
  frame->shape = &shape;
  frame->next = 0;
  return true;
}

// Remembers the layout of the frame at `p` (its size field), which passed placeFrame's checks.
const PlacedShape *rememberShape(PlacedFrame *frame, const unsigned char *p, SdifSignature signature,
                                 SdifUInt4 size, SdifUInt4 matrices, SdifFrameTypeP type,
                                 const SdifMatrixTypeP *matrixTypes) {
  PlacedShape &shape = frame->shapes[SdifTypeCacheSlot(signature)];
  shape.signature = signature;
  shape.size = size;
  shape.words[0] = load4(p);
  shape.words[1] = load4(p + 16);
  shape.matrices = matrices;
  shape.type = type;
  size_t at = 20;
  for (SdifUInt4 i = 0; i < matrices; i++) {
    const unsigned char *m = p + at;
    PlacedMatrix &pm = shape.matrix[i];
    pm.type = matrixTypes[i];
    pm.header.Signature = beU4(m);
    pm.header.DataType = beU4(m + 4);
    pm.header.NbRow = beU4(m + 8);
    pm.header.NbCol = beU4(m + 12);
    pm.slot = SdifTypeCacheSlot(pm.header.Signature);
    pm.offset = (SdifUInt4)at;
    pm.raw[0] = load8(m);
    pm.raw[1] = load8(m + 8);
    pm.count = (size_t)pm.header.NbRow * pm.header.NbCol;
    pm.element = SdifSizeofDataType(pm.header.DataType);
    size_t data = pm.count * pm.element;
    pm.body = data + SdifPaddingCalculate(data);
    pm.wideEmpty = pm.header.NbRow == 0 && pm.header.NbCol > 0;
    shape.layout.Matrix[i] = pm.header;
    shape.layout.ValuesAt[i] = (SdifUInt4)(4 + at + 16);
    at += 16 + pm.body;
  }
  shape.layout.Signature = signature;
  shape.layout.Size = size;
  shape.layout.NbMatrix = matrices;
  shape.bulk = true;
  shape.mostValueBytes = shape.mostRowBytes = 0;
  for (SdifUInt4 i = 0; i < matrices; i++) {
    const PlacedMatrix &pm = shape.matrix[i];
    shape.bulk = shape.bulk && pm.header.DataType == Float4 && !pm.wideEmpty;
    shape.mostValueBytes = std::max(shape.mostValueBytes, pm.count * 4);
    shape.mostRowBytes = std::max(shape.mostRowBytes, (size_t)pm.header.NbCol * 4);
  }
  return &shape;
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
  SdifMatrixTypeP matrixTypes[kMaxPlacedMatrices];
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
    matrixTypes[i] = matrixType;
    unsigned long long data = SdifMatrixValueBytes(rows, cols, SdifSizeofDataType(dataType));
    if (data > (unsigned long long)(end - m - 16)) return false;
    m += 16 + data + SdifPaddingCalculate((size_t)data);
    if (m > end) return false;
  }
  if (m != end) return false;
  frame->at = p;
  frame->shape = rememberShape(frame, p, signature, size, h.NbMatrix, type, matrixTypes);
  frame->next = 0;
  return true;
}

// Each step below reads what its general counterpart reads, with the same effects, taking the
// header values from the frame's layout; when the stream is not where the frame left it (a
// callback read from the file), the counterpart does the step.

// Consumes `bytes` in place: the stream stands at frame->at with them in its buffer (inStep).
void takeInPlace(SdifFileP file, PlacedFrame *frame, size_t bytes) {
  SdifFTakePeeked(file, bytes);
  frame->at += bytes;
}

// The frame header of a frame of a remembered layout, its size field at `p`, `pos` in the file:
// what reading it sets of the file record.
void setFrameHeader(SdifFileP file, SdifFrameHeaderP h, const PlacedShape &shape, const unsigned char *p,
                    long long pos) {
  file->StartChunkPos = pos >= 4 ? (long)(pos - 4) : 0;
  h->Signature = shape.signature;
  h->Size = shape.size;
  h->Time = beF8(p + 4);
  h->NumID = beU4(p + 12);
  h->NbMatrix = shape.matrices;
  file->FrameEnd = (long long)file->StartChunkPos + 8 + shape.size;
  file->CurrFramT = shape.type;
}

size_t takeFrameHeader(SdifFileP file, PlacedFrame *frame) {
  const unsigned char *p = frame->at;
  const PlacedShape *shape = frame->shape;
  long long pos = file->FilePos;
  file->StartChunkPos = pos >= 4 ? (long)(pos - 4) : 0;
  file->FrameEnd = -1;
  SdifFrameHeaderP h = file->CurrFramH ? file->CurrFramH : SdifFCreateCurrFramH(file, shape->signature);
  if (!h) {
    frame->at = nullptr;
    return 0;
  }
  setFrameHeader(file, h, *shape, p, pos);
  // What SdifFReInitMtrxUsed does, without a call, when the table is large enough already.
  SdifSignatureTabP used = file->MtrxUsed;
  if (used && used->NbSignatureMax >= h->NbMatrix) {
    for (SdifUInt4 i = 0; i < h->NbMatrix; i++) used->Tab[i] = 0;
    used->NbSignature = 0;
  } else {
    SdifFReInitMtrxUsed(file);
  }
  takeInPlace(file, frame, 20);
  return 20;
}

bool inStep(SdifFileP file, PlacedFrame *frame, size_t bytes) {
  if (frame->at && SdifFPeekBuffered(file, bytes) == frame->at) return true;
  frame->at = nullptr;
  return false;
}

// The width the current row takes for a matrix whose header was just taken in place, as
// SdifFReadMatrixHeader gives it: none for a row that cannot be in the file. Only a matrix of no
// rows can have one (the values of any other lie in the file, its frame being whole there).
SdifUInt4 rowColumns(SdifFileP file, const PlacedMatrix &pm) {
  if (!pm.wideEmpty) return pm.header.NbCol;
  long long avail = SdifFBytesLeft(file);
  unsigned long long rowBytes = (unsigned long long)pm.header.NbCol * pm.element;
  return avail >= 0 && rowBytes > (unsigned long long)avail ? 0 : pm.header.NbCol;
}

size_t takeMatrixHeader(SdifFileP file, PlacedFrame *frame) {
  if (!inStep(file, frame, 16)) return SdifFReadMatrixHeader(file);
  SdifMatrixHeaderP h = file->CurrMtrxH ? file->CurrMtrxH : SdifFCreateCurrMtrxH(file);
  if (!h) return 0;
  const PlacedMatrix &pm = frame->shape->matrix[frame->next++];
  *h = pm.header;
  takeInPlace(file, frame, 16);
  file->CurrMtrxT = pm.type;
  SdifUInt4 columns = rowColumns(file, pm);
  // What SdifFPutInMtrxUsed and SdifReInitOneRow do, without the calls, when the table has room
  // and the row is of this type and width already.
  SdifSignatureTabP used = file->MtrxUsed;
  SdifOneRowP row = file->CurrOneRow;
  if (used && used->NbSignature < used->NbSignatureMax && row->DataType == h->DataType &&
      row->NbData == columns) {
    used->Tab[used->NbSignature++] = h->Signature;
    return 16;
  }
  unsigned int mark = SdifFatalMark();
  if (used && used->NbSignature < used->NbSignatureMax)
    used->Tab[used->NbSignature++] = h->Signature;
  else
    SdifFPutInMtrxUsed(file, h->Signature);
  if (row->DataType != h->DataType || row->NbData != columns) SdifReInitOneRow(row, h->DataType, columns);
  return SdifFatalSince(mark) ? 0 : 16;
}

// The layout of the matrix whose header was taken last.
const PlacedMatrix &placedMatrix(const PlacedFrame *frame) { return frame->shape->matrix[frame->next - 1]; }

size_t takeMatrixSkip(SdifFileP file, PlacedFrame *frame) {
  size_t body = placedMatrix(frame).body;
  if (!inStep(file, frame, body)) return SdifFSkipMatrixData(file);
  takeInPlace(file, frame, body);
  return body;
}

size_t takeMatrixData(SdifFileP file, PlacedFrame *frame) {
  const PlacedMatrix &pm = placedMatrix(frame);
  if (!inStep(file, frame, pm.body)) return SdifFReadMatrixData(file);
  SdifMatrixHeaderP h = file->CurrMtrxH;
  size_t count = pm.count, element = pm.element;
  SdifMatrixDataP matrix = file->CurrMtrxData;
  // The header is the matrix's already and its buffer large enough in the common case: what
  // SdifMatrixDataUpdateHeader would do then is nothing.
  bool ready = matrix->Header == h && matrix->Data && matrix->AllocSize >= count * element;
  if (!ready) {
    unsigned int mark = SdifFatalMark();
    if (!SdifMatrixDataUpdateHeader(matrix, h) || SdifFatalSince(mark)) {
      if (!SdifFatalSince(mark))
        _SdifFError(file, eAllocFail, "not enough memory for Matrix Data header update");
      frame->at = nullptr;
      return 0;
    }
  }
  void *to = matrix->Data;
  const unsigned char *from = frame->at;
  if (element == 4 && count <= 8 && SdifSwapNeeded()) {
    // A few values, as most frames at analysis rates carry: not worth a call.
    for (size_t i = 0; i < count; i++) {
      uint32_t v = __builtin_bswap32(load4(from + 4 * i));
      memcpy(static_cast<unsigned char *>(to) + 4 * i, &v, 4);
    }
  } else if (count) {
    if (element == 1 || !SdifSwapNeeded())
      memcpy(to, from, count * element);
    else if (element == 2)
      SdifSwap2Copy(from, to, count);
    else if (element == 4)
      SdifSwap4Copy(from, to, count);
    else
      SdifSwap8Copy(from, to, count);
  }
  takeInPlace(file, frame, pm.body);
  return pm.body;
}

// After a frame read whole in place, its end is where its size field says: the next signature,
// when it is one (not zero) and in the buffer, is taken as SdifFGetSignatureChecked takes it.
bool takeNextSignature(SdifFileP file, PlacedFrame *frame, size_t *bytes) {
  if (!file->CurrFramH || frame->next != file->CurrFramH->NbMatrix || !inStep(file, frame, 4)) return false;
  SdifSignature signature = beU4(frame->at);
  if (signature == 0) return false;
  takeInPlace(file, frame, 4);
  file->CurrSignature = signature;
  *bytes += 4;
  return true;
}

// One reading: the file, the caller's callbacks and what has been read so far.
struct Reading {
  SdifFileP file = nullptr;
  SdifFrameCallback frame = nullptr;
  SdifMatrixCallback matrix = nullptr;
  SdifMatrixDataCallback matrixData = nullptr;
  void *userdata = nullptr;
  unsigned int mark = 0;
  size_t bytes = 0;
  bool failed = false, stop = false, ended = false;
  PlacedFrame placed;
  ComponentCache components;
  SdifFrameBulkCallback bulk = nullptr;
  std::vector<const unsigned char *> bulkFrames;  // kMaxBulk each, once a bulk callback is given
  std::vector<const SdifFrameLayout *> bulkLayouts;
};

// Frames handed over in one bulk at most: a bulk never outlives the buffer it lies in anyway.
constexpr size_t kMaxBulk = 4096;

// Whether the matrix whose header was just taken is kept: offered to the matrix callback, then
// to the selection.
bool matrixKept(Reading &r, SdifUInt4 i) {
  // A data type of known size that is not handled: passed over (reported by the header). A
  // matrix taken in place is of a handled type.
  if (!r.placed.at && !SdifDataTypeKnown(r.file->CurrMtrxH->DataType)) return false;
  return (!r.matrix || r.matrix(r.file, (int)i, r.userdata)) && matrixSelected(r.file);
}

// The matrix whose header was just taken, kept or not (matrixKept), its values read or passed
// over. False when the frame's matrices end here.
bool readMatrixBody(Reading &r, SdifUInt4 i, bool kept) {
  SdifFileP file = r.file;
  PlacedFrame *placed = &r.placed;
  SdifMatrixHeaderP h = file->CurrMtrxH;
  if (!kept) {
    r.bytes += placed->at ? takeMatrixSkip(file, placed) : SdifFSkipMatrixData(file);
    if (SdifFatalSince(r.mark)) r.failed = true;
    return true;
  }
  size_t data = placed->at ? takeMatrixData(file, placed) : SdifFReadMatrixData(file);
  if (SdifFatalSince(r.mark) || (data == 0 && h->NbRow && h->NbCol)) {
    r.failed = true;
    return false;
  }
  r.bytes += data;
  if (r.matrixData && !r.matrixData(file, (int)i, r.userdata)) r.stop = true;
  return true;
}

// The current frame's matrices from `first` on.
void readMatrices(Reading &r, SdifUInt4 first) {
  SdifFileP file = r.file;
  SdifUInt4 count = file->CurrFramH->NbMatrix;
  for (SdifUInt4 i = first; i < count && !r.stop; ++i) {
    size_t header = r.placed.at ? takeMatrixHeader(file, &r.placed) : SdifFReadMatrixHeader(file);
    if (!header && file->FrameCut && !SdifFatalSince(r.mark)) return;  // passed over to the frame's end
    if (!header) {
      // A clean end of the file where a matrix was announced ends the reading (reported);
      // anything else is a matrix that cannot be read.
      r.ended = !SdifFatalSince(r.mark) && SdifFBytesLeft(file) == 0;
      r.failed = !r.ended;
      return;
    }
    r.bytes += header;
    if (!readMatrixBody(r, i, matrixKept(r, i))) return;
  }
}

// After a frame's matrices: the next frame's signature. False when the reading ends here.
bool finishFrame(Reading &r) {
  if (SdifFatalSince(r.mark)) r.failed = true;
  if (r.failed || r.stop || r.ended) return false;
  if (r.placed.at && takeNextSignature(r.file, &r.placed, &r.bytes)) return true;
  r.bytes += SdifFCheckFrameEnd(r.file);
  if (SdifFGetSignatureChecked(r.file, &r.bytes) == eEof) {
    r.failed = SdifFatalSince(r.mark);
    return false;
  }
  return true;
}

// Frames of the layout of the frame just read in place, one after another in the stream's buffer:
// the steps above fused, with the layout's checks and the steps' effects and nothing else, for as
// long as the frames keep that layout. Frames at analysis rates come by the million, and their
// cost was all per step. kNo: the frame (nothing of it taken) is to be read the general way.
enum class Fused { kNo, kGoOn, kEnd };

// kOneMatrix: compiled for layouts of one matrix (most frames), whose loops then unroll; a run
// ends where a layout of the other kind comes.
template <bool kOneMatrix>
__attribute__((noinline)) Fused readRunOf(Reading &r) {
#ifdef __GLIBC__
  SdifFileP file = r.file;
  PlacedFrame &placed = r.placed;
  const unsigned char *at = placed.at;
  SdifSignature signature = file->CurrSignature;
  unsigned slot = SdifTypeCacheSlot(signature);
  if (!at || placed.shapes[slot].signature != signature) return Fused::kNo;
  // The layout of the frames at hand; streams interleave, each with a layout of its own.
  const PlacedShape *shape = nullptr;
  SdifUInt4 size = 0, matrices = 0;
  SdifFrameTypeP type = nullptr;
  long long lastStart = 0;
  auto takeLayout = [&] {
    shape = &placed.shapes[slot];
    size = shape->size;
    matrices = kOneMatrix ? 1 : shape->matrices;
    type = shape->type;
    lastStart = file->FileSize >= 0 ? file->FileSize - 4 - (long long)size : LLONG_MAX;
  };
  takeLayout();
  const bool swap = SdifSwapNeeded();
  const SdifFrameCallback frameCallback = r.frame;
  const SdifMatrixCallback matrixCallback = r.matrix;
  const SdifMatrixDataCallback matrixDataCallback = r.matrixData;
  void *const userdata = r.userdata;
  const unsigned int mark = r.mark;
  const bool inBulk = r.bulk != nullptr;
  size_t bytes = r.bytes;
  bool stop = false;
  // Hands the frame over to the general steps from matrix `first` on (the header taken).
  auto general = [&](SdifUInt4 first) {
    placed.at = at;
    placed.next = first;
    r.bytes = bytes;
    readMatrices(r, first);
    return finishFrame(r) ? Fused::kGoOn : Fused::kEnd;
  };
  // Whether a callback ran since the stream was last seen standing at `at`: only a callback can
  // have moved it (or marked its position stale).
  bool touched = true;
  for (;;) {
    FILE *stream = file->Stream;
    const unsigned char *end = at + 4 + size;
    if ((touched && (!stream || file->FilePosStale ||
                     reinterpret_cast<const unsigned char *>(stream->_IO_read_ptr) != at)) ||
        file->FilePos > lastStart || reinterpret_cast<const unsigned char *>(stream->_IO_read_end) < end ||
        !laidOutAs(*shape, matrices, at) || !typesCurrent(file, *shape, slot, matrices))
      break;
    touched = false;
    SdifFrameHeaderP h = file->CurrFramH;
    SdifSignatureTabP used = file->MtrxUsed;
    if (!h || !used || used->NbSignatureMax < matrices || !selectsAll(file->Selection)) break;
    // The selection was seen to keep every matrix; only a callback can change it.
    bool selectionSeen = true;

    // The frame header, as takeFrameHeader takes it.
    long long pos = file->FilePos;
    setFrameHeader(file, h, *shape, at, pos);
    if (matrices == 1)
      used->Tab[0] = 0;
    else
      memset(used->Tab, 0, matrices * sizeof(SdifSignature));
    used->NbSignature = 0;
    placed.shape = shape;
    placed.next = 0;
    at += 20;
    stream->_IO_read_ptr += 20;
    file->FilePos = pos + 20;
    bytes += 20;
    if (frameCallback) {
      selectionSeen = false;
      touched = true;
      if (!frameCallback(file, userdata)) {
        placed.at = at;
        r.bytes = bytes + SdifFSkipFrameData(file);
        return finishFrame(r) ? Fused::kGoOn : Fused::kEnd;
      }
    }

    for (SdifUInt4 i = 0; i < matrices && !stop; i++) {
      const PlacedMatrix &pm = shape->matrix[i];
      stream = file->Stream;
      used = file->MtrxUsed;
      SdifMatrixHeaderP mh = file->CurrMtrxH;
      SdifOneRowP row = file->CurrOneRow;
      // A callback read from the file, or the header needs more than the common case.
      if ((touched && (!stream || reinterpret_cast<const unsigned char *>(stream->_IO_read_ptr) != at ||
                       reinterpret_cast<const unsigned char *>(stream->_IO_read_end) < at + 16 + pm.body)) ||
          !mh || !used || used->NbSignature >= used->NbSignatureMax || row->DataType != pm.header.DataType ||
          row->NbData != pm.header.NbCol || pm.wideEmpty)
        return general(i);
      touched = false;
      // The matrix header, as takeMatrixHeader takes it.
      *mh = pm.header;
      at += 16;
      stream->_IO_read_ptr += 16;
      file->FilePos += 16;
      bytes += 16;
      file->CurrMtrxT = pm.type;
      used->Tab[used->NbSignature++] = pm.header.Signature;

      // Offered to the matrix callback and the selection, then its values read as takeMatrixData
      // reads them, in the common case.
      bool kept = true;
      if (matrixCallback) {
        selectionSeen = false;
        touched = true;
        kept = matrixCallback(file, (int)i, userdata) != 0;
        stream = file->Stream;
        mh = file->CurrMtrxH;
      }
      kept = kept && (selectionSeen || matrixSelected(file));
      SdifMatrixDataP data = file->CurrMtrxData;
      if (!kept || pm.element != 4 || !swap ||
          (touched && (!stream || reinterpret_cast<const unsigned char *>(stream->_IO_read_ptr) != at ||
                       reinterpret_cast<const unsigned char *>(stream->_IO_read_end) < at + pm.body)) ||
          !mh || data->Header != mh || !data->Data || data->AllocSize < pm.count * 4) {
        placed.at = at;
        placed.next = i + 1;
        r.bytes = bytes;
        r.stop = stop;
        if (!readMatrixBody(r, i, kept)) return finishFrame(r) ? Fused::kGoOn : Fused::kEnd;
        at = placed.at;
        bytes = r.bytes;
        stop = r.stop;
        touched = true;
        if (!at) {
          // Read the general way: so is the rest of the frame.
          SdifUInt4 next = i + 1;
          r.bytes = bytes;
          readMatrices(r, next);
          return finishFrame(r) ? Fused::kGoOn : Fused::kEnd;
        }
        continue;
      }
      if (pm.count == 4)  // a row of four, the common small matrix: one step, no loop
        SdifSwap4CopyInline(at, data->Data, 4);
      else
        SdifSwap4CopyInline(at, data->Data, pm.count);
      at += pm.body;
      stream->_IO_read_ptr += pm.body;
      file->FilePos += (long long)pm.body;
      bytes += pm.body;
      touched = false;
      if (matrixDataCallback) {
        selectionSeen = false;
        touched = true;
        if (!matrixDataCallback(file, (int)i, userdata)) stop = true;
      }
    }

    // The next frame's signature, as takeNextSignature takes it.
    stream = file->Stream;
    if (stop || SdifFatalSince(mark) || !stream || file->FilePosStale ||
        reinterpret_cast<const unsigned char *>(stream->_IO_read_ptr) != at ||
        reinterpret_cast<const unsigned char *>(stream->_IO_read_end) < at + 4 || load4(at) == 0 ||
        !file->CurrFramH || file->CurrFramH->NbMatrix != matrices) {
      placed.at = at;
      placed.next = matrices;
      r.bytes = bytes;
      r.stop = stop;
      return finishFrame(r) ? Fused::kGoOn : Fused::kEnd;
    }
    SdifSignature next = beU4(at);
    at += 4;
    stream->_IO_read_ptr += 4;
    file->FilePos += 4;
    bytes += 4;
    file->CurrSignature = next;
    touched = false;
    if (inBulk) {
      // The next frame may go in bulk.
      placed.at = at;
      r.bytes = bytes;
      return Fused::kGoOn;
    }
    if (next != signature) {
      // Another stream's frame: read on in the layout remembered for its signature, if any.
      signature = next;
      slot = SdifTypeCacheSlot(signature);
      if (placed.shapes[slot].signature != signature) break;
      if ((placed.shapes[slot].matrices == 1) != kOneMatrix) {
        placed.at = at;
        r.bytes = bytes;
        return Fused::kGoOn;
      }
      takeLayout();
    }
  }
  placed.at = at;
  r.bytes = bytes;
  return Fused::kNo;
#else
  (void)r;
  return Fused::kNo;
#endif
}

Fused readRun(Reading &r) {
  const PlacedShape &shape = r.placed.shapes[SdifTypeCacheSlot(r.file->CurrSignature)];
  return shape.matrices == 1 ? readRunOf<true>(r) : readRunOf<false>(r);
}

// Frames taken in bulk, from the one whose signature was just taken: as many as follow one
// another in the buffer, each in a layout remembered for its signature that may go in bulk. The
// file record is then set as reading them one by one would leave it, before the bulk callback
// sees them. kNo: not one such frame, nothing taken.
__attribute__((noinline)) Fused readBulk(Reading &r) {
#ifdef __GLIBC__
  SdifFileP file = r.file;
  PlacedFrame &placed = r.placed;
  const unsigned char *at = placed.at;
  FILE *stream = file->Stream;
  if (!at || !stream || file->FilePosStale ||
      reinterpret_cast<const unsigned char *>(stream->_IO_read_ptr) != at || !selectsAll(file->Selection))
    return Fused::kNo;
  SdifFrameHeaderP h = file->CurrFramH;
  SdifSignatureTabP used = file->MtrxUsed;
  SdifMatrixHeaderP mh = file->CurrMtrxH;
  SdifOneRowP row = file->CurrOneRow;
  SdifMatrixDataP data = file->CurrMtrxData;
  if (!h || !used || !mh || !row || !data || !data->Data || data->Header != mh) return Fused::kNo;
  // Each matrix header sets the current row to its type and width; a frame whose row would not
  // fit the row's buffer (it would grow) is read one by one.
  const size_t rowBytes = (size_t)row->NbGranuleAlloc * kSdifRowGranuleBytes;
  const unsigned char *readEnd = reinterpret_cast<const unsigned char *>(stream->_IO_read_end);
  const long long fileSize = file->FileSize;
  const unsigned char *start = at;
  long long pos = file->FilePos;  // of `at`
  SdifSignature signature = file->CurrSignature;
  const PlacedShape *last = nullptr;
  const unsigned char *lastAt = nullptr;
  long long lastPos = 0;
  size_t n = 0, most = 0;
  // Nothing changes the file record while frames are collected: a layout's types, the tables and
  // buffers it needs are checked once, at its first frame (the slots checked so far, by bit).
  unsigned checked = 0;
  const unsigned char **frames = r.bulkFrames.data();
  const SdifFrameLayout **layouts = r.bulkLayouts.data();
  for (;;) {
    unsigned slot = SdifTypeCacheSlot(signature);
    const PlacedShape &shape = placed.shapes[slot];
    if (shape.signature != signature) break;
    if (!(checked & (1u << slot))) {
      if (!shape.bulk || !typesCurrent(file, shape, slot, shape.matrices) ||
          used->NbSignatureMax < shape.matrices || rowBytes < shape.mostRowBytes ||
          data->AllocSize < shape.mostValueBytes)
        break;
      checked |= 1u << slot;
      most = std::max(most, shape.mostValueBytes);
    }
    // Then the frames of this layout that follow one another, each by its own bytes: it lies
    // whole in the buffer and in the file, laid out so. The layout's values held in locals.
    const SdifUInt4 size = shape.size, matrices = shape.matrices;
    const SdifFrameLayout *layout = &shape.layout;
    const long long lastStart = fileSize >= 0 ? fileSize - 4 - (long long)size : LLONG_MAX;
    bool more = true;
    for (;;) {
      const unsigned char *end = at + 4 + size;
      if (pos > lastStart || readEnd < end || !laidOutAs(shape, matrices, at)) {
        more = false;
        break;
      }
      frames[n] = at - 4;
      layouts[n] = layout;
      last = &shape;
      lastAt = at;
      lastPos = pos;
      n++;
      // The next frame's signature, looked at only: it is taken once the bulk is done.
      if (n == kMaxBulk || readEnd < end + 4 || load4(end) == 0) {
        more = false;
        break;
      }
      SdifSignature next = beU4(end);
      at = end + 4;
      pos += 4 + (long long)size + 4;
      if (next != signature) {
        signature = next;
        break;
      }
    }
    if (!more) break;
  }
  if (n == 0) return Fused::kNo;

  // The file record as the last frame leaves it: its header, each of its matrices' header in
  // turn, and the values buffer as every matrix of the bulk wrote it in turn (the last
  // matrices' values, and beyond them what longer ones left).
  const unsigned char *end = lastAt + 4 + last->size;
  setFrameHeader(file, h, *last, lastAt, lastPos);
  used->NbSignature = 0;
  for (SdifUInt4 i = 0; i < last->matrices; i++) {
    const PlacedMatrix &pm = last->matrix[i];
    *mh = pm.header;
    file->CurrMtrxT = pm.type;
    used->Tab[used->NbSignature++] = pm.header.Signature;
    row->DataType = Float4;
    row->NbData = pm.header.NbCol;
  }
  size_t written = 0;
  for (size_t k = n; k-- > 0 && written < most;) {
    const SdifFrameLayout *layout = r.bulkLayouts[k];
    for (SdifUInt4 i = layout->NbMatrix; i-- > 0;) {
      size_t count = (size_t)layout->Matrix[i].NbRow * layout->Matrix[i].NbCol;
      if (count * 4 <= written) continue;
      const unsigned char *values = r.bulkFrames[k] + layout->ValuesAt[i];
      SdifSwap4Copy(values + written, static_cast<unsigned char *>(data->Data) + written,
                    count - written / 4);
      written = count * 4;
    }
  }
  stream->_IO_read_ptr = reinterpret_cast<char *>(const_cast<unsigned char *>(end));
  file->FilePos = lastPos + 4 + (long long)last->size;
  r.bytes += (size_t)(end - start);
  placed.at = end;
  placed.shape = last;
  placed.next = last->matrices;

  SdifFrameBulk bulk{n, r.bulkFrames.data(), r.bulkLayouts.data()};
  if (!r.bulk(file, &bulk, r.userdata)) r.stop = true;
  return finishFrame(r) ? Fused::kGoOn : Fused::kEnd;
#else
  (void)r;
  return Fused::kNo;
#endif
}

}  // namespace

size_t SdifReadFile(const char *name, SdifOpenFileCallback openFile, SdifFrameCallback frame,
                    SdifMatrixCallback matrix, SdifMatrixDataCallback matrixData,
                    SdifCloseFileCallback closeFile, void *userdata) {
  return SdifReadFileBulk(name, openFile, frame, matrix, matrixData, nullptr, closeFile, userdata);
}

size_t SdifReadFileBulk(const char *name, SdifOpenFileCallback openFile, SdifFrameCallback frame,
                        SdifMatrixCallback matrix, SdifMatrixDataCallback matrixData,
                        SdifFrameBulkCallback bulk, SdifCloseFileCallback closeFile, void *userdata) {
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

  Reading r;
  r.file = file;
  r.frame = frame;
  r.matrix = matrix;
  r.matrixData = matrixData;
  r.userdata = userdata;
  r.mark = mark;
  r.bytes = bytes;
  if (bulk) {
    r.bulk = bulk;
    r.bulkFrames.resize(kMaxBulk);
    r.bulkLayouts.resize(kMaxBulk);
  }
  if (!openFile || openFile(file, userdata)) {
    for (;;) {
      if (r.bulk) {
        Fused taken = readBulk(r);
        if (taken == Fused::kGoOn) continue;
        if (taken == Fused::kEnd) break;
      }
      Fused fused = readRun(r);
      if (fused == Fused::kGoOn) continue;
      if (fused == Fused::kEnd) break;
      size_t header = placeFrame(file, &r.placed, &r.components) ? takeFrameHeader(file, &r.placed)
                                                                 : SdifFReadNextSelectedFrameHeader(file);
      if (!header) {
        // The end of the file leaves no signature; anything else is a frame that could not be read.
        r.failed = file->CurrSignature != 0 || SdifFatalSince(mark);
        break;
      }
      r.bytes += header;
      if (frame && !frame(file, userdata))
        r.bytes += SdifFSkipFrameData(file);
      else
        readMatrices(r, 0);
      if (!finishFrame(r)) break;
    }
  }
  if (closeFile) closeFile(file, userdata);
  SdifFClose(file);
  return r.failed ? 0 : r.bytes;
}

size_t SdifReadSimple(const char *name, SdifMatrixDataCallback matrixData, void *userdata) {
  return SdifReadFile(name, nullptr, nullptr, nullptr, matrixData, nullptr, userdata);
}

void SdifBulkValues(const unsigned char *frame, const SdifFrameLayout *layout, SdifUInt4 matrix, float *to) {
  const SdifMatrixHeader &h = layout->Matrix[matrix];
  SdifSwap4CopyInline(frame + layout->ValuesAt[matrix], to, (size_t)h.NbRow * h.NbCol);
}
