// The container's own file format: an SDIF file whose name-value tables describe the container and
// its tracks and whose frames carry the tracks' data, one stream per track and buffer.
//
// Layout read and written (SDIF 3, big-endian; Rixa.* values are text):
//   "SDIF" header, format version 3
//   1NVT table 1: Rixa.Container.Version "1.2", .NumBuffers, .NumTracks
//   1NVT per track of buffer 0: Rixa.Track.Name, .MxRows, .MxCols, .TimeTags, .NonNumType,
//        .BufferIndex 0, .Index, .Capacity, .Size, .SampleRate, .SampleOffset, .SamplePeriod,
//        .MxColName.<c> (where the type's column name does not give the name back), info entries
//   1NVT per track of each further buffer b: .BufferIndex b, .Index, .Capacity, .Size,
//        .SampleRate, .SampleOffset, .SamplePeriod, info entries
//   1TYP: matrix type M<iii> (one column per track column) and frame type M<iii> {M<iii>; 1LAB}
//   frames, time order: signature M<iii>, stream 10000 * b + i, time in s; matrices M<iii>
//        (float32, the frame's rows) and 1LAB (text, the label in the first row) when present
#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cinttypes>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "rixasdif.h"
#include "rixasdifprivate.h"

using namespace rixasdif;

namespace {

constexpr int32_t kMaxTracks = 1000;     // three digits in the type signatures
constexpr int32_t kMaxBuffers = 429496;  // stream ids 10000 * b + i stay 32-bit
constexpr int64_t kMaxSlots = 1000000;   // buffers x tracks a file may ask for
constexpr int kMaxWarnings = 100;        // per import: a damaged file must not flood the console
constexpr int32_t kMaxShape = 1 << 20;   // rows or columns of a track (its columns are named one by one)

// ---------------------------------------------------------------------------------------------
// Export
// ---------------------------------------------------------------------------------------------

std::string fmtInt(long long v) { return std::to_string(v); }

std::string fmtDouble(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.17g", v);
  return buf;
}

// How a reader takes a column name from the type text: "unnamed" means none.
t_symbol *columnNameFromType(const char *text) {
  return !text || std::strcmp(text, "unnamed") == 0 ? nullptr : gensym(text);
}

bool defineTrackTypes(SdifFileP file, const RixaTrackSt *track, int32_t index,
                      std::vector<int32_t> *exactNames) {
  SdifSignature sig = trackSignature(index);
  char name[64];
  SdifFrameTypeP frameType = SdifCreateFrameType(sig, nullptr);
  if (!frameType) return false;
  if (track->mxData) {
    std::snprintf(name, sizeof name, "Track-%d-MatrixData", index);
    SdifFrameTypePutComponent(frameType, sig, name);
  }
  if (track->nonNumType == RIXA_NONNUM_LABEL) {
    std::snprintf(name, sizeof name, "Track-%d-Labels", index);
    SdifFrameTypePutComponent(frameType, e1LAB, name);
  }
  SdifPutFrameType(SdifFGetFrameTypesTable(file), frameType);
  if (!track->mxData) return true;

  SdifMatrixTypeP matrixType = SdifCreateMatrixType(sig, nullptr);
  if (!matrixType) return false;
  TypeWords used{matrixType, {}};
  for (int32_t c = 0; c < track->mxCols; c++) {
    t_symbol *colName = rixaTrack_getMxColName(track, c);
    // Column names of a type are unique; a repeated one gets a number.
    std::string text = uniqueTypeWord(&used, typeWord(colName ? colName->s_name : nullptr));
    SdifMatrixTypeInsertTailColumnDef(matrixType, text.c_str());
    // Whether a reader would take the name back from the type (symbols are unique per text).
    bool typeGivesName = colName ? text != "unnamed" && text == colName->s_name : text == "unnamed";
    if (!typeGivesName) exactNames->push_back(c);
  }
  SdifPutMatrixType(SdifFGetMatrixTypesTable(file), matrixType);
  return true;
}

void putTrackSampling(SdifFileP file, const RixaTrackSt *track, int32_t index, int32_t buffer) {
  putNameValue(file, "Rixa.Track.BufferIndex", fmtInt(buffer).c_str());
  putNameValue(file, "Rixa.Track.Index", fmtInt(index).c_str());
  putNameValue(file, "Rixa.Track.Capacity", fmtInt(track->capacity).c_str());
  putNameValue(file, "Rixa.Track.Size", fmtInt(track->size).c_str());
  putNameValue(file, "Rixa.Track.SampleRate", fmtDouble(track->sampleRate).c_str());
  putNameValue(file, "Rixa.Track.SampleOffset", fmtDouble(track->sampleOffset).c_str());
  putNameValue(file, "Rixa.Track.SamplePeriod", fmtDouble(track->samplePeriod).c_str());
}

bool addTrackStream(ExportContext *context, const RixaTrackSt *track, int32_t index, int32_t buffer) {
  // Every track with frames gets a stream: frames without data or label go out as times only.
  if (track->size <= 0) return true;
  StreamRecord *s = exportContext_addStream(context, (int64_t)buffer * 10000 + index, trackSignature(index));
  if (!s) return false;
  return exportContext_addEntry(context, s, trackSignature(index), nullptr,
                                track->nonNumType == RIXA_NONNUM_LABEL, track) != nullptr;
}

// ---------------------------------------------------------------------------------------------
// Import
// ---------------------------------------------------------------------------------------------

// One slot of the file's buffers (buffer b, track t at b * numTracks + t): its track, fixed once the
// tables are read, and the SDIF frame that made the track's last frame.
struct SlotState {
  RixaTrackSt *track = nullptr;
  uint64_t lastSerial = 0;
  bool uncleared = false;  // the track's storage beyond its frames is cleared when it is kept
  // The shape of a frame of the track's values, rows 0 when it has none; fixed while frames are read.
  SdifUInt4 rows = 0, cols = 0;
  size_t frameValues = 0;
};

// One container-file import. Owns the work container that receives the file's buffers until they
// are moved into the target; lives on the stack of one import on the main thread.
struct RixaImport : ImportBase {
  RixaContainerSt *container = nullptr;  // the target
  RixaContainerSt work;                  // the file's buffers, slot [b][t] for file buffer b
  bool workReady = false;
  bool appending = false;    // the file's buffers go after the target's
  bool rejected = false;     // not a container file: nothing was read
  bool opened = false;       // the header and text chunks were read
  bool tablesRead = false;   // every track table was read: frames may follow
  int64_t framesKept = 0;    // frames stored in tracks
  long long dataBytes = -1;  // bytes of the file after its text chunks (-1: unknown)
  double roomBytes = 0;      // storage the data still grants the tracks (fileCapacity)
  StorageBudget budget;
  int32_t fileBuffers = 0;
  int32_t numTracks = 0;
  uint64_t frameSerial = 0;      // counts the SDIF frames read
  std::vector<SlotState> slots;  // filled once the tables are read
  t_symbol *emptyLabel = nullptr;
  std::vector<float> scratch;
  std::vector<float> bulkValues;  // a matrix of frames taken in bulk, in machine order
  int warnings = 0;
};

__attribute__((format(printf, 2, 3))) void warn(RixaImport *ctx, const char *format, ...) {
  if (ctx->warnings++ >= kMaxWarnings) return;
  char text[256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  rixaImport_warning("%s", text);
}

void failImport(RixaImport *ctx, const char *reason) {
  ctx->state = IMPORT_FAILED;
  postImportError(ctx, reason);
}

const char *nvValue(SdifNameValueTableP table, const char *key) {
  SdifNameValueP nv = SdifNameValueTableGetNV(table, key);
  return nv ? nv->Value : nullptr;
}

bool nvLong(SdifNameValueTableP table, const char *key, long long *value) {
  return parseLong(nvValue(table, key), value) != 0;
}

long long nvLongOr(SdifNameValueTableP table, const char *key, long long fallback) {
  long long v;
  return nvLong(table, key, &v) ? v : fallback;
}

double nvDoubleOr(SdifNameValueTableP table, const char *key, double fallback) {
  double v;
  return parseDouble(nvValue(table, key), &v) ? v : fallback;
}

RixaTrackSt *&slot(RixaImport *ctx, int32_t buffer, int32_t track) {
  return ctx->work.buffers[buffer][track];
}

// Buffer 0's track j, whose name and kind every buffer shares.
RixaTrackSt *reference(RixaImport *ctx, int32_t track) {
  return ctx->appending ? ctx->container->buffers[0][track] : ctx->work.buffers[0][track];
}

void store(RixaImport *ctx, int32_t buffer, int32_t track, RixaTrackSt *t, bool uncleared = false) {
  rixaTrack_retain(t);
  RixaTrackSt *old = slot(ctx, buffer, track);
  slot(ctx, buffer, track) = t;
  ctx->slots[(size_t)buffer * (size_t)ctx->numTracks + (size_t)track].uncleared = uncleared;
  if (old) rixaTrack_release(old);
}

// The table's index under `key` when it lies in [0, limit); else a warning and false.
bool tableIndex(RixaImport *ctx, SdifNameValueTableP table, const char *key, const char *what, int32_t limit,
                int32_t *index) {
  long long v;
  if (!nvLong(table, key, &v)) {
    warn(ctx, "Rixa container import error: missing %s index %d", what, INT_MIN);
    return false;
  }
  if (v < 0 || v >= limit) {
    warn(ctx, "Rixa container import error: found invalid %s index %lld", what, v);
    return false;
  }
  *index = (int32_t)v;
  return true;
}

bool clampInt32(long long v, int32_t *out) {
  if (v < INT32_MIN || v > INT32_MAX) return false;
  *out = (int32_t)v;
  return true;
}

// The capacity a track gets: what its table asks for, within what the file's data can fill. A
// track may take its first 64 KiB of frames as asked; beyond that, never more frames than the data
// could hold (a frame takes at least 24 bytes on disk), and all tracks together no more storage
// than 16 times the data's bytes (frames of variable rows may hold fewer values than reserved).
int32_t fileCapacity(RixaImport *ctx, int32_t capacity, int32_t rows, int32_t cols) {
  if (ctx->dataBytes < 0) return capacity;
  constexpr double kFreeBytes = 64 << 10;
  double perFrame = trackStorageBytes(1, rows, cols);
  double free = std::floor(kFreeBytes / perFrame);
  double byCount = (double)ctx->dataBytes / 24 + 1;
  double byRoom = std::floor(ctx->roomBytes / perFrame);
  double granted = std::min<double>(capacity, std::max(free, std::min(byCount, byRoom)));
  if (granted > free) ctx->roomBytes -= (granted - free) * perFrame;
  return (int32_t)granted;
}

// Makes the track one table describes. False only when the import must fail.
bool readTrackTable(RixaImport *ctx, SdifFileP file, SdifNameValueTableP table) {
  int32_t buffer, index;
  if (!tableIndex(ctx, table, "Rixa.Track.BufferIndex", "buffer", ctx->fileBuffers, &buffer) ||
      !tableIndex(ctx, table, "Rixa.Track.Index", "track", ctx->numTracks, &index) ||
      slot(ctx, buffer, index))
    return true;

  int32_t rows = 1, cols = 1, tags = 0, nonNum = 0, capacity = 256;
  const RixaTrackSt *ref = buffer > 0 ? reference(ctx, index) : nullptr;
  const char *name = nullptr;
  if (buffer == 0) {
    name = nvValue(table, "Rixa.Track.Name");
    if (!clampInt32(nvLongOr(table, "Rixa.Track.MxRows", 1), &rows) ||
        !clampInt32(nvLongOr(table, "Rixa.Track.MxCols", 1), &cols) ||
        !clampInt32(nvLongOr(table, "Rixa.Track.NonNumType", 0), &nonNum)) {
      failImport(ctx, "invalid track shape");
      return false;
    }
    tags = nvLongOr(table, "Rixa.Track.TimeTags", 0) != 0;
  } else if (ref) {
    rows = ref->mxRows;
    cols = ref->mxCols;
    nonNum = ref->nonNumType;
    tags = ref->timeTags != nullptr;
  } else {
    rows = 1;
    cols = 1;
  }
  if (!clampInt32(nvLongOr(table, "Rixa.Track.Capacity", 256), &capacity) || capacity < 0) {
    failImport(ctx, "invalid track capacity");
    return false;
  }
  if (rows < 1) rows = 1;
  if (cols < 0) cols = 0;
  if (rows > kMaxShape || cols > kMaxShape) {
    failImport(ctx, "invalid track shape");
    return false;
  }
  capacity = fileCapacity(ctx, capacity, rows, cols);
  if (!storageBudget_take(&ctx->budget, capacity, rows, cols)) {
    failImport(ctx, "the tracks need more than the 1 GiB an import may take");
    return false;
  }
  // A track the file says it fills needs no clearing first: its frames are written as they are
  // read, and whatever a damaged file leaves unread is cleared when the track is kept.
  bool full = capacity > 0 && nvLongOr(table, "Rixa.Track.Size", 0) >= capacity;
  RixaTrackSt *track = full ? rixaTrack_createUncleared(capacity, rows, cols, nonNum, tags, 0)
                            : rixaTrack_createEmpty(capacity, rows, cols, nonNum, tags, 0);
  if (!track) {
    failImport(ctx, "out of memory");
    return false;
  }
  if (ref) {
    rixaTrack_copyMxColNames(track, ref);
  } else if (SdifMatrixTypeP type =
                 SdifGetMatrixType(SdifFGetMatrixTypesTable(file), trackSignature(index))) {
    int32_t n = std::min<int64_t>(SdifMatrixTypeGetNbColumns(type), track->mxCols);
    for (int32_t c = 0; c < n; c++)
      rixaTrack_setMxColName(track, c,
                             columnNameFromType(SdifMatrixTypeGetColumnName(type, (SdifUInt4)c + 1)));
  }
  if (buffer == 0) {
    for (int32_t c = 0; c < track->mxCols && track->mxColNames; c++) {
      char key[64];
      std::snprintf(key, sizeof key, "Rixa.Track.MxColName.%d", c);
      if (const char *exact = nvValue(table, key))
        rixaTrack_setMxColName(track, c, exact[0] ? gensym(exact) : nullptr);
    }
  }
  double rate = nvDoubleOr(table, "Rixa.Track.SampleRate", 1000.0);
  double period = nvDoubleOr(table, "Rixa.Track.SamplePeriod", NAN);
  double offset = nvDoubleOr(table, "Rixa.Track.SampleOffset", 0.0);
  if (std::isnan(rate) || !(rate > 0)) rate = 1000.0;
  if (!(period > 0) || std::isnan(period)) period = 1000.0 / rate;
  if (std::isnan(offset)) offset = 0.0;
  track->sampleRate = rate;
  track->samplePeriod = period;
  track->sampleOffset = offset;
  track->name = buffer == 0 ? (name ? gensym(name) : nullptr) : (ref ? ref->name : nullptr);
  if (!copyNvtIntoTrackInfo(table, track)) {
    rixaTrack_delete(track);
    failImport(ctx, "out of memory");
    return false;
  }
  store(ctx, buffer, index, track, full);
  return true;
}

// Every slot of the file's buffers gets a track of buffer 0's name and kind.
bool completeBuffers(RixaImport *ctx) {
  for (int32_t j = 0; j < ctx->numTracks; j++) {
    if (ctx->appending || slot(ctx, 0, j)) continue;
    RixaTrackSt *made = nullptr;
    for (int32_t b = 1; b < ctx->fileBuffers && !made; b++)
      if (RixaTrackSt *other = slot(ctx, b, j)) made = rixaTrack_cloneEmpty(other);
    if (!made) made = rixaTrack_createEmpty(0, 0, 0, 0, 0, 0);
    if (!made) return false;
    store(ctx, 0, j, made);
  }
  for (int32_t b = ctx->appending ? 0 : 1; b < ctx->fileBuffers; b++) {
    for (int32_t j = 0; j < ctx->numTracks; j++) {
      RixaTrackSt *ref = reference(ctx, j);
      RixaTrackSt *t = slot(ctx, b, j);
      RixaTrackSt *made = nullptr;
      if (!t) {
        made = rixaTrack_cloneEmpty(ref);
      } else if (!rixaTrack_checkKind(t, ref)) {
        made = rixaTrack_cloneModified(t, t->capacity, ref->mxRows, ref->mxCols, ref->nonNumType,
                                       ref->timeTags != nullptr, t->mxVarRows != nullptr);
        if (made) rixaTrack_copyMxColNames(made, ref);
      } else {
        t->name = ref->name;  // one name per track index in every buffer
        continue;
      }
      if (!made) return false;
      made->name = ref->name;
      store(ctx, b, j, made);
    }
  }
  return true;
}

int openFileCallback(SdifFileP file, void *user) {
  RixaImport *ctx = static_cast<RixaImport *>(user);
  ctx->state = IMPORT_OPEN;
  ctx->opened = true;
  ctx->open = file;
  if (SdifFAddUserData(file, ctx) != 0) {
    failImport(ctx, "cannot attach the import");
    return 0;
  }
  SdifNameValuesLP nvl = SdifFNameValueList(file);
  SdifListP tables = nvl ? SdifNameValueTableList(nvl) : nullptr;
  SdifListNP node = tables ? tables->Head : nullptr;
  SdifNameValueTableP first = node ? static_cast<SdifNameValueTableP>(node->Data) : nullptr;
  if (!first || !SdifNameValueTableGetNV(first, "Rixa.Container.Version")) {
    // Another reader's file: passed on without a word.
    ctx->rejected = true;
    return 0;
  }
  long long buffers = nvLongOr(first, "Rixa.Container.NumBuffers", 1);
  long long tracks = nvLongOr(first, "Rixa.Container.NumTracks", 1);
  if (buffers < 1) buffers = 1;
  if (tracks < 1) tracks = 1;
  int64_t offset = ctx->appending ? ctx->container->numBuffers : 0;
  // The bounds are the file's: appended buffers take as many tracks as the container has.
  if (tracks > kMaxTracks || buffers + offset > kMaxBuffers || buffers * tracks > kMaxSlots) {
    failImport(ctx, "invalid number of buffers or tracks");
    return 0;
  }
  if (ctx->appending) tracks = ctx->container->numTracks;
  ctx->fileBuffers = (int32_t)buffers;
  ctx->numTracks = (int32_t)tracks;
  ctx->dataBytes = SdifFBytesLeft(file);
  if (ctx->dataBytes >= 0 && SdifFCurrSignature(file) != 0) ctx->dataBytes += 4;
  ctx->roomBytes = 16.0 * (double)std::max(ctx->dataBytes, 0LL);
  if (!_rixaContainer_assureBufferCapacity(&ctx->work, ctx->fileBuffers) ||
      !_rixaContainer_assureTrackCapacity(&ctx->work, ctx->numTracks)) {
    failImport(ctx, "out of memory");
    return 0;
  }
  ctx->work.numBuffers = ctx->fileBuffers;
  ctx->work.numTracks = ctx->numTracks;
  ctx->slots.resize((size_t)buffers * (size_t)tracks);

  for (node = node->Next; node; node = node->Next)
    if (!readTrackTable(ctx, file, static_cast<SdifNameValueTableP>(node->Data))) return 0;
  if (!completeBuffers(ctx)) {
    failImport(ctx, "out of memory");
    return 0;
  }
  // The tracks stay in their slots while the frames are read: each frame finds its own by index.
  for (int32_t b = 0; b < ctx->fileBuffers; b++)
    for (int32_t t = 0; t < ctx->numTracks; t++) {
      SlotState &s = ctx->slots[(size_t)b * (size_t)ctx->numTracks + (size_t)t];
      s.track = slot(ctx, b, t);
      if (!s.track || !s.track->mxData) continue;
      s.rows = (SdifUInt4)s.track->mxRows;
      s.cols = (SdifUInt4)s.track->mxCols;
      s.frameValues = (size_t)s.rows * s.cols;
    }
  ctx->emptyLabel = gensym("");
  ctx->tablesRead = true;
  return 1;
}

// The slot a stream id addresses, or null; `buffer` and `index` are its place.
SlotState *streamSlot(RixaImport *ctx, SdifUInt4 id, int32_t *buffer, int32_t *index) {
  SdifUInt4 b = id / 10000, t = id % 10000;
  if (b >= (SdifUInt4)ctx->fileBuffers || t >= (SdifUInt4)ctx->numTracks) return nullptr;
  *buffer = (int32_t)b;
  *index = (int32_t)t;
  SlotState *s = &ctx->slots[(size_t)b * (size_t)ctx->numTracks + t];
  return s->track ? s : nullptr;
}

// The frame that the current SDIF frame fills in the slot's track: the one it already made (a
// second matrix), or a new one appended at its time, its values cleared unless `filled` (the caller
// writes every value of it). -1 when the frame is not taken.
int32_t frameFor(RixaImport *ctx, SlotState *s, int32_t buffer, int32_t index, double seconds,
                 bool filled = false) {
  RixaTrackSt *track = s->track;
  if (s->lastSerial == ctx->frameSerial && track->size > 0) return track->size - 1;
  double ms = msFromSeconds(seconds);
  if (!std::isfinite(seconds)) {
    warn(ctx, "Rixa container import warning: time missmatch (%g) for track %d of buffer %d", ms, index,
         buffer);
    return -1;
  }
  double mismatch = 0.0;  // the distance from the track's last frame
  bool late = false;
  if (track->size == 0) {
    // Compared as the writer wrote it, so that an exact offset gives no warning.
    if (!track->timeTags && seconds != track->sampleOffset / 1000.0) {
      warn(ctx, "Rixa container import warning: sample offset missmatch (%g) for track %d of buffer %d",
           ms - track->sampleOffset, index, buffer);
      track->sampleOffset = ms;
    }
  } else {
    int32_t at = track->size - 1;
    double last =
        track->timeTags ? track->timeTags[at] : (double)at * track->samplePeriod + track->sampleOffset;
    mismatch = ms - last;
    late = seconds < last / 1000.0;
  }
  if (late || rixaTrack_append(track, 1, filled ? 0 : 1, 1) < 1) {
    warn(ctx, "Rixa container import warning: time missmatch (%g) for track %d of buffer %d", mismatch, index,
         buffer);
    return -1;
  }
  s->lastSerial = ctx->frameSerial;
  ctx->framesKept++;
  int32_t f = track->size - 1;
  if (track->timeTags && !std::isnan(ms)) {
    // As rixaTrack_setTimeTag sets the last frame's tag: never before the frame ahead of it.
    double previous = f >= 1 ? track->timeTags[f - 1] : ms;
    track->timeTags[f] = ms < previous ? previous : ms;
  }
  return f;
}

// A frame without matrices: a time alone.
__attribute__((noinline)) void takeTimeOnlyFrame(RixaImport *ctx, const SdifFrameHeader *h) {
  int32_t buffer, index;
  if (SlotState *s = streamSlot(ctx, h->NumID, &buffer, &index)) frameFor(ctx, s, buffer, index, h->Time);
}

int frameCallback(SdifFileP file, void *user) {
  RixaImport *ctx = static_cast<RixaImport *>(user);
  if (ctx->state == IMPORT_FAILED) return 1;
  ctx->state = IMPORT_FRAME;
  ctx->frameSerial++;
  const SdifFrameHeader *h = file->CurrFramH;
  if (h->NbMatrix == 0) takeTimeOnlyFrame(ctx, h);
  return 1;
}

// A matrix as the import takes it: its header, its frame's time and, when they are floats, its
// values in machine order; else the file record, whose buffer holds them (text, other types).
struct MatrixAt {
  const SdifMatrixHeader *header;
  double seconds;
  const float *floats;  // rows x cols values, or null
  SdifFileP file;       // null when the values are floats
  // A matrix of a frame taken in bulk, values still as the file holds them: matrix `index` of
  // the frame at `frame` (floats and file then null).
  const unsigned char *frame = nullptr;
  const SdifFrameLayout *layout = nullptr;
  SdifUInt4 index = 0;
};

// The current matrix of a reading (the container's own files hold floats, which copy straight: a
// frame's few values are not worth a library call).
MatrixAt currentMatrix(SdifFileP file) {
  SdifMatrixDataP data = file->CurrMtrxData;
  const SdifMatrixHeader *h = data->Header;
  bool straight =
      h->DataType == Float4 && data->Data && (size_t)h->NbRow * h->NbCol <= data->AllocSize / sizeof(float);
  return MatrixAt{file->CurrMtrxH, file->CurrFramH->Time,
                  straight ? static_cast<const float *>(data->Data) : nullptr, straight ? nullptr : file};
}

// The matrix's values as floats into `to`: copied straight when they are floats already, else
// through the library's conversion. False when the library cannot convert them.
bool copyMatrixFloats(const MatrixAt &m, float *to) {
  if (m.floats) {
    size_t count = (size_t)m.header->NbRow * m.header->NbCol;
    for (size_t i = 0; i < count; i++) to[i] = m.floats[i];
    return true;
  }
  return SdifCopyMatrixDataToFloat4(m.file->CurrMtrxData, to) != 0;
}

// The common matrix of the container's own files: floats that fill a new frame of their track
// whole, later than the track's last frame and with room for it. Taken with the very effects that
// frameFor (a filled frame), rixaTrack_append and the copy below have, without their calls and
// repeated checks; false, with nothing done, for any other matrix, which takes the general way.
bool takeWholeFrame(RixaImport *ctx, SlotState *s, const MatrixAt &m) {
  const SdifMatrixHeader *mh = m.header;
  // Rows 0: the slot's track has no values (or the slot no track).
  if (mh->NbRow != s->rows || mh->NbCol != s->cols || s->rows == 0 || mh->DataType != Float4 ||
      s->lastSerial == ctx->frameSerial)
    return false;
  RixaTrackSt *track = s->track;
  int32_t f = track->size;
  if (f <= 0 || f >= track->capacity || (!m.floats && !m.frame)) return false;
  double seconds = m.seconds;
  double last =
      track->timeTags ? track->timeTags[f - 1] : (double)(f - 1) * track->samplePeriod + track->sampleOffset;
  // seconds x 1000 rounding above the last time means seconds lies above last / 1000 however that
  // rounds, so the frame is not late; anything closer is left to frameFor's exact comparison, and
  // so are times that are not finite in ms (NaN fails the comparison).
  double scaled = seconds * 1000.0;
  if (!(scaled > last) || scaled > DBL_MAX) return false;
  double ms = msFromSeconds(seconds);
  ctx->state = IMPORT_MATRIX;
  // What rixaTrack_append sets for a new frame, then the frame's own rows and time.
  if (track->mxVarRows) track->mxVarRows[f] = track->mxRows;
  if (track->nonNumData)
    track->nonNumData[f] = track->nonNumType == RIXA_NONNUM_LABEL ? ctx->emptyLabel : nullptr;
  if (track->timeTags) track->timeTags[f] = std::isnan(ms) || ms < last ? last : ms;
  const float *from = m.floats;
  float *to = track->mxData + (size_t)f * s->frameValues;
  size_t count = (size_t)mh->NbRow * mh->NbCol;
  if (!from) {
    SdifBulkValues(m.frame, m.layout, m.index, to);
  } else if (count > 16) {
    std::memcpy(to, from, count * sizeof(float));
  } else if (count >= 4) {
    // A few values: in steps of four, the last step ending at the last value, not through a call.
    for (size_t i = 0; i + 4 < count; i += 4) std::memcpy(to + i, from + i, 4 * sizeof(float));
    std::memcpy(to + count - 4, from + count - 4, 4 * sizeof(float));
  } else {
    for (size_t i = 0; i < count; i++) to[i] = from[i];
  }
  track->size = f + 1;
  s->lastSerial = ctx->frameSerial;
  ctx->framesKept++;
  return true;
}

// Any matrix that takeWholeFrame does not take: a label, a frame's further matrix, a matrix of
// another shape or type, a frame out of time order or beyond the track's capacity.
__attribute__((noinline)) int takeMatrix(RixaImport *ctx, SlotState *s, int32_t buffer, int32_t index,
                                         const MatrixAt &m) {
  const SdifMatrixHeader *mh = m.header;
  RixaTrackSt *track = s->track;
  bool text = mh->DataType == Char;
  bool label = text && track->nonNumType == RIXA_NONNUM_LABEL && track->nonNumData;
  if (!label && !track->mxData) return 1;
  ctx->state = IMPORT_MATRIX;
  SdifUInt4 rows = mh->NbRow, cols = mh->NbCol;
  // A new frame that the matrix fills whole needs no clearing first.
  bool filled =
      !label && rows == (SdifUInt4)track->mxRows && cols == (SdifUInt4)track->mxCols && rows > 0 && m.floats;
  int32_t f = frameFor(ctx, s, buffer, index, m.seconds, filled);
  if (f < 0) return 1;
  if (label) {
    // The label is the first row; it never reads past the data the matrix holds. Text comes
    // through the file record only.
    const char *data = m.file ? static_cast<const char *>(SdifFCurrMatrixDataPointer(m.file)) : nullptr;
    size_t length = rows > 0 && data ? strnlen(data, cols) : 0;
    track->nonNumData[f] = gensym(std::string(data ? data : "", length).c_str());
    return 1;
  }
  if (rows > (SdifUInt4)track->mxRows || cols > (SdifUInt4)track->mxCols) {
    warn(ctx,
         "Rixa container import warning: matrix dimensions missmatch (%+lld x %+lld) for track %d of buffer "
         "%d",
         (long long)rows - track->mxRows, (long long)cols - track->mxCols, index, buffer);
    return 1;
  }
  float *frame = rixaTrack_getFrameData(track, f);
  if (rows > 0 && cols > 0) {
    if (cols == (SdifUInt4)track->mxCols) {
      copyMatrixFloats(m, frame);
    } else {
      ctx->scratch.resize((size_t)rows * cols);
      if (copyMatrixFloats(m, ctx->scratch.data()))
        for (SdifUInt4 r = 0; r < rows; r++)
          std::memcpy(frame + (size_t)r * track->mxCols, ctx->scratch.data() + (size_t)r * cols,
                      cols * sizeof(float));
    }
  }
  if (rows != (SdifUInt4)track->mxRows && !rixaTrack_assureMatrixVarRows(track)) {
    failImport(ctx, "out of memory");
    return 0;
  }
  if (track->mxVarRows) track->mxVarRows[f] = (int32_t)rows;
  return 1;
}

// A matrix of the frame of stream `id`; 0 ends the reading.
int takeMatrixOf(RixaImport *ctx, SdifUInt4 id, const MatrixAt &m) {
  // The streams of buffer 0 are the track indices themselves.
  if (id < (SdifUInt4)ctx->numTracks && takeWholeFrame(ctx, &ctx->slots[id], m)) return 1;
  int32_t buffer, index;
  SlotState *s = streamSlot(ctx, id, &buffer, &index);
  return s ? takeMatrix(ctx, s, buffer, index, m) : 1;
}

int matrixDataCallback(SdifFileP file, int, void *user) {
  RixaImport *ctx = static_cast<RixaImport *>(user);
  if (ctx->state == IMPORT_FAILED) return 0;
  return takeMatrixOf(ctx, file->CurrFramH->NumID, currentMatrix(file));
}

// Frames in bulk (their matrices all floats), each taken as the two callbacks above take it.
int bulkCallback(SdifFileP, const SdifFrameBulk *bulk, void *user) {
  RixaImport *ctx = static_cast<RixaImport *>(user);
  for (size_t k = 0; k < bulk->NbFrame; k++) {
    const SdifFrameLayout *layout = bulk->Layout[k];
    SdifFrameHeader h{layout->Signature, layout->Size, layout->NbMatrix, SdifBulkStreamID(bulk->Frame[k]),
                      SdifBulkTime(bulk->Frame[k])};
    if (ctx->state != IMPORT_FAILED) {
      ctx->state = IMPORT_FRAME;
      ctx->frameSerial++;
      if (h.NbMatrix == 0) takeTimeOnlyFrame(ctx, &h);
    }
    for (SdifUInt4 i = 0; i < h.NbMatrix; i++) {
      if (ctx->state == IMPORT_FAILED) return 0;
      const SdifMatrixHeader *mh = &layout->Matrix[i];
      // Swapped straight into a new frame of its track, in the common case.
      if (h.NumID < (SdifUInt4)ctx->numTracks &&
          takeWholeFrame(ctx, &ctx->slots[h.NumID],
                         MatrixAt{mh, h.Time, nullptr, nullptr, bulk->Frame[k], layout, i}))
        continue;
      size_t count = (size_t)mh->NbRow * mh->NbCol;
      if (ctx->bulkValues.size() < count) ctx->bulkValues.resize(count);
      SdifBulkValues(bulk->Frame[k], layout, i, ctx->bulkValues.data());
      if (!takeMatrixOf(ctx, h.NumID, MatrixAt{mh, h.Time, ctx->bulkValues.data(), nullptr})) return 0;
    }
  }
  return 1;
}

void releaseWork(RixaImport *ctx) {
  if (!ctx->workReady) return;
  rixaContainer_deinit(&ctx->work);
  ctx->workReady = false;
}

// Moves the file's buffers into the target. False, with the target unchanged, when memory runs out.
bool commit(RixaImport *ctx) {
  RixaContainerSt *c = ctx->container;
  int32_t offset = ctx->appending ? c->numBuffers : 0;
  if (!_rixaContainer_assureBufferCapacity(c, offset + ctx->fileBuffers) ||
      !_rixaContainer_assureTrackCapacity(c, ctx->numTracks))
    return false;
  if (!ctx->appending) rixaContainer_clear(c);
  for (int32_t b = 0; b < ctx->fileBuffers; b++)
    for (int32_t t = 0; t < ctx->numTracks; t++) {
      if (ctx->slots[(size_t)b * (size_t)ctx->numTracks + (size_t)t].uncleared)
        rixaTrack_clearUnused(slot(ctx, b, t));
      c->buffers[offset + b][t] = slot(ctx, b, t);
      slot(ctx, b, t) = nullptr;
    }
  if (!ctx->appending) {
    // Buffers beyond the file's were emptied by the clear.
    c->numTracks = ctx->numTracks;
  }
  c->numBuffers = offset + ctx->fileBuffers;
  return true;
}

}  // namespace

int rixaContainer_export(RixaContainerSt *container, int32_t bufferIndex, const char *path) {
  ExportContext context;
  context.kind = 1;
  int32_t firstBuffer = bufferIndex < 0 ? 0 : std::min(bufferIndex, container->numBuffers - 1);
  int32_t numBuffers = bufferIndex < 0 ? container->numBuffers : 1;
  int32_t numTracks = std::min(container->numTracks, kMaxTracks);
  if (numTracks == 0) {
    rixaFile_post("Rixa container export: container has no valid SDIF tracks");
    return -1;
  }
  if (numBuffers > kMaxBuffers) {
    postExportError(&context, path, "too many buffers");
    return -1;
  }

  FileReplacer replacer;
  unsigned mark;
  SdifFileP file = exportFile_open(&context, &replacer, path, &mark);
  if (!file) return -1;
  SdifNameValuesLP nvl = SdifFNameValueList(file);

  bool ok = SdifNameValuesLNewTable(nvl, _SdifNVTStreamID) != nullptr;
  if (ok) {
    char version[16];
    std::snprintf(version, sizeof version, "%d.%d", 1, 2);
    putNameValue(file, "Rixa.Container.Version", version);
    putNameValue(file, "Rixa.Container.NumBuffers", fmtInt(numBuffers).c_str());
    putNameValue(file, "Rixa.Container.NumTracks", fmtInt(numTracks).c_str());
  }
  for (int32_t i = 0; ok && i < numTracks; i++) {
    const RixaTrackSt *track = container->buffers[firstBuffer][i];
    std::vector<int32_t> exactNames;
    ok = defineTrackTypes(file, track, i, &exactNames) && addTrackStream(&context, track, i, 0) &&
         SdifNameValuesLNewTable(nvl, _SdifNVTStreamID) != nullptr;
    if (!ok) break;
    if (track->name) putNameValue(file, "Rixa.Track.Name", track->name->s_name);
    putNameValue(file, "Rixa.Track.MxRows", fmtInt(track->mxRows).c_str());
    putNameValue(file, "Rixa.Track.MxCols", fmtInt(track->mxCols).c_str());
    putNameValue(file, "Rixa.Track.TimeTags", track->timeTags ? "1" : "0");
    putNameValue(file, "Rixa.Track.NonNumType", fmtInt(track->nonNumType).c_str());
    putTrackSampling(file, track, i, 0);
    copyTrackInfoIntoNvt(file, track);
    // Last, so that no later put looks names up: the info's keys never take the reserved prefix,
    // so these names are new. One key buffer whose number is rewritten per column: a wide track has
    // thousands of them.
    char key[64] = "Rixa.Track.MxColName.";
    char *number = key + std::strlen(key);
    for (int32_t c : exactNames) {
      *std::to_chars(number, key + sizeof key - 1, c).ptr = '\0';
      t_symbol *name = rixaTrack_getMxColName(track, c);
      putNewNameValue(file, key, name ? name->s_name : "");
    }
  }
  for (int32_t b = 1; ok && b < numBuffers; b++)
    for (int32_t i = 0; ok && i < numTracks; i++) {
      const RixaTrackSt *track = container->buffers[firstBuffer + b][i];
      ok = addTrackStream(&context, track, i, b) && SdifNameValuesLNewTable(nvl, _SdifNVTStreamID) != nullptr;
      if (!ok) break;
      putTrackSampling(file, track, i, b);
      copyTrackInfoIntoNvt(file, track);
    }
  if (!ok && !SdifFatalSince(mark)) postExportError(&context, path, "out of memory");

  int result = 0;
  if (ok && context.state != EXPORT_FAILED && !SdifFatalSince(mark)) {
    context.state = EXPORT_TEXT;
    SdifFWriteGeneralHeader(file);
    if (context.state != EXPORT_FAILED && !SdifFatalSince(mark)) SdifFWriteAllASCIIChunks(file);
    if (context.state != EXPORT_FAILED && !SdifFatalSince(mark)) result = writeExportData(file, &context);
  }
  bool failed = !ok || context.state == EXPORT_FAILED || SdifFatalSince(mark);
  return exportFile_close(file, &context, &replacer, path, failed) ? result : -1;
}

int rixaContainer_import(RixaContainerSt *container, int append, const char *path) {
  RixaImport ctx;
  ctx.kind = 1;
  ctx.path = path;
  ctx.container = container;
  beginImport(&ctx);
  if (!sdifPreCheck(path)) {
    endOperation();
    return 0;
  }
  if (!rixaContainer_init(&ctx.work)) {
    postImportError(&ctx, "out of memory");
    endOperation();
    return -1;
  }
  ctx.workReady = true;
  ctx.appending = append && container->numTracks > 0;
  ctx.state = IMPORT_FILLING;
  size_t bytes = SdifReadFileBulk(path, openFileCallback, frameCallback, nullptr, matrixDataCallback,
                                  bulkCallback, nullptr, &ctx);
  ctx.open = nullptr;
  // Whatever stops the reading part-way, the frames read before it are kept (the container takes
  // them); a file of which nothing could be kept leaves the container as it was.
  bool stopped = bytes == 0 || ctx.state == IMPORT_FAILED;
  int result = -1;
  if (ctx.rejected) {
    result = 0;
  } else if (!ctx.opened || !ctx.tablesRead || ctx.fileBuffers == 0) {
    postImportStop(&ctx, "cannot read the file", "nothing imported");
  } else if (stopped && ctx.framesKept == 0) {
    postImportStop(&ctx, "cannot read the file", "nothing imported");
  } else if (!commit(&ctx)) {
    postImportError(&ctx, "out of memory");
  } else {
    if (stopped) {
      postImportStop(&ctx, "cannot read the file", framesKeptText(ctx.framesKept).c_str());
    }
    rixaContainer_callListeners(container, RIXA_CONTAINER_REPLACED, -1, nullptr);
    result = container->numTracks;
  }
  releaseWork(&ctx);
  endOperation();
  return result;
}
