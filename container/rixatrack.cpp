// The track record: creation and copies, frames and their per-frame vectors, columns, info table
// and reference count. Times and searches live in rixatracktime.cpp, listeners in rixatracklisteners.cpp.
#include "rixatrack.h"

#include <sys/mman.h>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>

#include "rixaatom.h"
#include "rixarelaxed.h"

namespace {

// Byte count of count * a * b elements of elemSize bytes; false when it overflows what the host's
// allocator can be asked for.
bool bytesFor(size_t count, size_t a, size_t b, size_t elemSize, size_t *out) {
  // The result goes to *out only on success, so a failed call leaves the caller's variable alone.
  // Ten frames of 2 rows by 3 columns of floats give 10 * 2 * 3 * 4 = 240 bytes.
  size_t n;
  // Each product is checked on its own, because one that wrapped midway could come out small and
  // pass a single test at the end. The limit is LONG_MAX since the sizes are handed to the
  // allocator as long.
  if (__builtin_mul_overflow(count, a, &n) || __builtin_mul_overflow(n, b, &n) ||
      __builtin_mul_overflow(n, elemSize, &n) || n > (size_t)LONG_MAX)
    return false;
  *out = n;
  return true;
}

// Values from one frame to the next in mxData, 0 without columns. Both factors are widened first,
// as their product may not fit 32 bits.
size_t frameValues(const RixaTrackSt *t) { return (size_t)t->mxRows * (size_t)t->mxCols; }

void *allocClear(size_t bytes) { return sysmem_newptrclear((long)bytes); }

// Reserved storage: an anonymous mapping made without swap, zero-filled and taking memory only as
// its pages are written; its first page records its length. Never moves, as audio threads read
// track storage without a lock.
constexpr size_t kReservedHeader = 4096;
// Below this a track's storage is allocated as usual.
constexpr size_t kReserveFrom = 64 * 1024;

void *reserveClear(size_t bytes) {
  // The length kept at the front is the whole mapping, header included, as munmap needs it. 100000
  // bytes make a mapping of 104096, and the caller gets the address 4096 bytes into it.
  size_t length = bytes + kReservedHeader;
  void *base =
      mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  // mmap reports failure with MAP_FAILED, not null; turned into null here so that callers test
  // both kinds of storage the same way.
  if (base == MAP_FAILED) return nullptr;
  *static_cast<size_t *>(base) = length;
  return static_cast<char *>(base) + kReservedHeader;
}

// `reserved` must tell how this very vector was made. A reserved pointer lies kReservedHeader past
// the start of its mapping, so the allocator cannot take it back, and an allocated one has no
// length stored in front of it.
void freeStorage(void *p, bool reserved) {
  if (!p) return;
  if (!reserved) return sysmem_freeptr(p);
  char *base = static_cast<char *>(p) - kReservedHeader;
  munmap(base, *reinterpret_cast<size_t *>(base));
}

// Sets the fields whose defaults are not zero; the cleared record supplies the rest. Rate and
// period must agree: 1000 / 1000 Hz = 1 ms.
void initRecordDefaults(RixaTrackSt *t) {
  t->sampleRate = 1000.0;
  t->samplePeriod = 1.0;
  t->sampleOffset = 0.0;
  t->lastChangeTime = -DBL_MAX;
}

// Allocates the record with its info table and locks; null when any of them cannot be had.
RixaTrackSt *newRecord() {
  // Cleared, so the vectors are null, and size and refCount are 0. createTrack relies on it when
  // it deletes a track whose vectors were only partly allocated.
  RixaTrackSt *t = (RixaTrackSt *)sysmem_newptrclear(sizeof(RixaTrackSt));
  if (!t) return nullptr;
  initRecordDefaults(t);
  if (!rixaHash_init(&t->info, 1)) {
    sysmem_freeptr(t);
    return nullptr;
  }
  // Each failure undoes just the steps before it, latest first. rixaTrack_delete would not do
  // here, as it destroys both locks whether or not they were initialised.
  if (pthread_rwlock_init(&t->infoLock, nullptr) != 0) {
    rixaHash_deinit(&t->info);
    sysmem_freeptr(t);
    return nullptr;
  }
  if (pthread_rwlock_init(&t->listenersLock, nullptr) != 0) {
    pthread_rwlock_destroy(&t->infoLock);
    rixaHash_deinit(&t->info);
    sysmem_freeptr(t);
    return nullptr;
  }
  return t;
}

// Moves frames [from, from + count) to start at `to`, every per-frame vector at once.
void moveFrames(RixaTrackSt *t, int32_t to, int32_t from, int32_t count) {
  // Bounds are the caller's duty: both ranges must lie within the capacity. The size is not
  // touched; callers publish it themselves.
  if (count <= 0 || to == from) return;
  size_t fv = frameValues(t);
  // Values and times may be read by the audio thread meanwhile (rixarelaxed.h).
  if (t->mxData && fv)
    rixaRelaxed_move(t->mxData + (size_t)to * fv, t->mxData + (size_t)from * fv, (size_t)count * fv);
  // Source and target may overlap, hence memmove: opening one frame at 2 in a track of 5 moves
  // frames 2..4 to 3..5.
  if (t->mxVarRows) std::memmove(t->mxVarRows + to, t->mxVarRows + from, (size_t)count * sizeof(int32_t));
  if (t->nonNumData) std::memmove(t->nonNumData + to, t->nonNumData + from, (size_t)count * sizeof(void *));
  if (t->timeTags) rixaRelaxed_move(t->timeTags + to, t->timeTags + from, (size_t)count);
}

// Zeroes matrix values only; row counts, extra items and time tags are left to initFrames.
void clearFrames(RixaTrackSt *t, int32_t at, int32_t count) {
  size_t fv = frameValues(t);
  if (t->mxData && fv && count > 0) rixaRelaxed_fill(t->mxData + (size_t)at * fv, (size_t)count * fv, 0.0f);
}

// New extra items: the empty symbol on a label track, null opaque items otherwise.
void initItems(RixaTrackSt *t, int32_t at, int32_t count) {
  if (!t->nonNumData) return;
  // Looked up once, at the first call that gets here, and shared by all label tracks afterwards.
  static t_symbol *const emptyLabel = gensym("");
  void *item = t->nonNumType == RIXA_NONNUM_LABEL ? (void *)emptyLabel : nullptr;
  std::fill(t->nonNumData + at, t->nonNumData + at + count, item);
}

// New frames' row counts 0, new extra items, time tags `tag`.
void initFrames(RixaTrackSt *t, int32_t at, int32_t count, double tag) {
  // A count of 0 says that no row of the frame is in use yet; rixaTrack_assureMatrixRows raises it
  // as rows are filled.
  if (t->mxVarRows) std::fill(t->mxVarRows + at, t->mxVarRows + at + count, 0);
  initItems(t, at, count);
  if (t->timeTags) rixaRelaxed_fill(t->timeTags + at, (size_t)count, tag);
}

}  // namespace

RixaTrackSt *rixaTrack_create(void) { return newRecord(); }

namespace {

// How a new track's per-frame storage is had: cleared, reserved (cleared as address space) or, but
// for the row counts, as the allocator gives it (for a caller that writes every frame it appends).
enum class Storage { Cleared, Reserved, Uncleared };

// Common maker behind the create and clone functions. Sizes are checked before anything is
// allocated, then come the record, the column names and the vectors asked for. Any failure deletes
// what was made so far and returns null.
RixaTrackSt *createTrack(int32_t capacity, int32_t rows, int32_t cols, int32_t nonNumType, int timeTagged,
                         int varRows, Storage kind) {
  bool reserve = kind == Storage::Reserved;
  // Out-of-range shapes are corrected, not refused: a track has at least one row, while 0 columns
  // is valid and means no matrix at all.
  if (rows <= 0) rows = 1;
  if (cols < 0) cols = 0;
  if (capacity < 0) capacity = 0;
  size_t dataBytes = 0, colBytes = 0;
  if (capacity > 0 && cols > 0 && !bytesFor(capacity, rows, cols, sizeof(float), &dataBytes)) return nullptr;
  if (cols > 0 && !bytesFor(cols, 1, 1, sizeof(t_symbol *), &colBytes)) return nullptr;
  if (reserve) {
    // Bytes one frame takes over all the vectors the track will have, so that the choice between
    // reserving and allocating is made once for the whole track.
    size_t frameBytes = (size_t)rows * (size_t)cols * sizeof(float) + (varRows ? sizeof(int32_t) : 0) +
                        (nonNumType ? sizeof(void *) : 0) + (timeTagged ? sizeof(double) : 0);
    // Multiplied as doubles, so the estimate cannot wrap. With 3 columns and time tags a frame
    // takes 12 + 8 = 20 bytes: 1000 frames (20000 bytes) are allocated as usual, 4000 (80000
    // bytes) are reserved.
    reserve = (double)capacity * (double)frameBytes >= (double)kReserveFrom;
  }

  RixaTrackSt *t = newRecord();
  if (!t) return nullptr;
  t->mxRows = rows;
  t->mxCols = cols;
  t->nonNumType = nonNumType;
  t->capacity = capacity;
  auto storage = [t, reserve, kind](size_t bytes, uint8_t bit) -> void * {
    // Row counts are kept cleared: a reader fills them whole when it makes them (assureMatrixVarRows).
    if (kind == Storage::Uncleared && bit != RIXA_RESERVED_VARROWS) return sysmem_newptr((long)bytes);
    if (!reserve) return allocClear(bytes);
    void *p = reserveClear(bytes);
    // Marked only once the mapping exists and per vector, since rixaTrack_delete picks the way to
    // free each vector by its bit.
    if (p) t->reservedStorage |= bit;
    return p;
  };
  bool ok = true;
  // Cleared for every kind of storage, as a null entry means an unnamed column. Made even with
  // capacity 0, so a track without frames still has its names.
  if (cols > 0) ok = (t->mxColNames = (t_symbol **)allocClear(colBytes)) != nullptr;
  if (ok && capacity > 0) {
    // Once one allocation fails, ok stays false and the remaining ones are not tried.
    if (cols > 0) ok = ok && (t->mxData = (float *)storage(dataBytes, RIXA_RESERVED_DATA)) != nullptr;
    if (varRows)
      ok = ok && (t->mxVarRows = (int32_t *)storage((size_t)capacity * sizeof(int32_t),
                                                    RIXA_RESERVED_VARROWS)) != nullptr;
    if (nonNumType)
      ok = ok && (t->nonNumData =
                      (void **)storage((size_t)capacity * sizeof(void *), RIXA_RESERVED_NONNUM)) != nullptr;
    if (timeTagged)
      ok = ok && (t->timeTags = (double *)storage((size_t)capacity * sizeof(double),
                                                  RIXA_RESERVED_TIMETAGS)) != nullptr;
  }
  if (!ok) {
    rixaTrack_delete(t);
    return nullptr;
  }
  return t;
}

}  // namespace

RixaTrackSt *rixaTrack_createEmpty(int32_t capacity, int32_t rows, int32_t cols, int32_t nonNumType,
                                   int timeTagged, int varRows) {
  return createTrack(capacity, rows, cols, nonNumType, timeTagged, varRows, Storage::Cleared);
}

RixaTrackSt *rixaTrack_createUncleared(int32_t capacity, int32_t rows, int32_t cols, int32_t nonNumType,
                                       int timeTagged, int varRows) {
  return createTrack(capacity, rows, cols, nonNumType, timeTagged, varRows, Storage::Uncleared);
}

RixaTrackSt *rixaTrack_createReserved(int32_t capacity, int32_t rows, int32_t cols, int32_t nonNumType,
                                      int timeTagged, int varRows) {
  return createTrack(capacity, rows, cols, nonNumType, timeTagged, varRows, Storage::Reserved);
}

RixaTrackSt *rixaTrack_createAround(int32_t size, int32_t rows, int32_t cols, float *data, double *timeTags) {
  size_t bytes;
  if (size <= 0 || rows <= 0 || cols <= 0 || !data || !timeTags ||
      !bytesFor(size, rows, cols, sizeof(float), &bytes))
    return nullptr;
  // Capacity 0 yields the record and column names without any per-frame vector, so there is
  // nothing to free before the caller's storage is put in.
  RixaTrackSt *t = createTrack(0, rows, cols, 0, 1, 0, Storage::Cleared);
  if (!t) return nullptr;
  // Size equals capacity, so rixaTrack_append finds no room. reservedStorage stays 0, which makes
  // rixaTrack_delete give both vectors back to the host's allocator.
  t->capacity = t->size = size;
  t->mxData = data;
  t->timeTags = timeTags;
  return t;
}

// Copies frames, info, sampling and column names, but not the name, listeners, reference count or
// change stamp. Extra items are copied as pointers, so both tracks refer to the same objects. No
// lock is taken here; the caller holds those that guard the source.
RixaTrackSt *rixaTrack_clone(const RixaTrackSt *src) {
  RixaTrackSt *t =
      createTrack(src->capacity, src->mxRows, src->mxCols, src->nonNumType, src->timeTags != nullptr,
                  src->mxVarRows != nullptr, src->reservedStorage ? Storage::Reserved : Storage::Cleared);
  if (!t) return nullptr;
  if (rixaHash_copy(&src->info, &t->info) < 0) {
    rixaTrack_delete(t);
    return nullptr;
  }
  // Reserved storage beyond the used frames stays untouched.
  size_t cap = (size_t)(t->reservedStorage ? src->size : src->capacity);
  if (t->mxData && src->mxData) std::memcpy(t->mxData, src->mxData, cap * frameValues(src) * sizeof(float));
  if (t->mxVarRows && src->mxVarRows) std::memcpy(t->mxVarRows, src->mxVarRows, cap * sizeof(int32_t));
  if (t->nonNumData && src->nonNumData) std::memcpy(t->nonNumData, src->nonNumData, cap * sizeof(void *));
  if (t->timeTags && src->timeTags) std::memcpy(t->timeTags, src->timeTags, cap * sizeof(double));
  t->size = src->size;
  t->sampleRate = src->sampleRate;
  t->samplePeriod = src->samplePeriod;
  t->sampleOffset = src->sampleOffset;
  rixaTrack_copyMxColNames(t, src);
  return t;
}

// Same shape, capacity and kind of storage as the source, but with size 0 and an empty info table.
RixaTrackSt *rixaTrack_cloneEmpty(const RixaTrackSt *src) {
  RixaTrackSt *t =
      createTrack(src->capacity, src->mxRows, src->mxCols, src->nonNumType, src->timeTags != nullptr,
                  src->mxVarRows != nullptr, src->reservedStorage ? Storage::Reserved : Storage::Cleared);
  if (!t) return nullptr;
  t->sampleRate = src->sampleRate;
  t->samplePeriod = src->samplePeriod;
  rixaTrack_copyMxColNames(t, src);
  return t;
}

// Copies the source into another shape or capacity: what fits both is kept, the rest is cut off or
// left at its cleared value.
RixaTrackSt *rixaTrack_cloneModified(const RixaTrackSt *src, int32_t capacity, int32_t rows, int32_t cols,
                                     int32_t nonNumType, int timeTagged, int varRows) {
  RixaTrackSt *t = createTrack(capacity, rows, cols, nonNumType, timeTagged, varRows,
                               src->reservedStorage ? Storage::Reserved : Storage::Cleared);
  if (!t) return nullptr;
  if (rixaHash_copy(&src->info, &t->info) < 0) {
    rixaTrack_delete(t);
    return nullptr;
  }
  // Frames that do not fit are dropped from the end: 10 frames copied into a capacity of 6 keep
  // the first 6. The track's own capacity is used, as createTrack turns a negative one into 0.
  int32_t s = std::min(src->size, t->capacity);
  t->size = s;
  if (t->mxData) {
    size_t nfv = frameValues(t);
    if (src->mxData && t->mxRows == src->mxRows && t->mxCols == src->mxCols) {
      std::memcpy(t->mxData, src->mxData, (size_t)s * nfv * sizeof(float));
    } else if (src->mxData) {
      // With another shape the rows start at other offsets, so only the common corner is copied,
      // row by row. From 2 x 3 to 3 x 2, r = 2 and c = 2, and row 1 goes from value 3 of the
      // source frame to value 2 of the new one.
      int32_t r = std::min(t->mxRows, src->mxRows), c = std::min(t->mxCols, src->mxCols);
      for (int32_t i = 0; i < s; i++) {
        float *d = t->mxData + (size_t)i * nfv;
        const float *sf = src->mxData + (size_t)i * frameValues(src);
        for (int32_t row = 0; row < r; row++)
          std::memcpy(d + (size_t)row * t->mxCols, sf + (size_t)row * src->mxCols, (size_t)c * sizeof(float));
      }
    }
    // createEmpty zeroed the rest: further columns, further rows and frames beyond s.
  }
  if (t->mxVarRows) {
    // Counts are cut to the new row limit: 5 used rows become 3 on a track of 3. A fixed-rows
    // source has no counts, so its frames are marked as using all rows of the new shape.
    for (int32_t i = 0; i < s; i++)
      t->mxVarRows[i] = src->mxVarRows ? std::min(src->mxVarRows[i], t->mxRows) : t->mxRows;
  }
  if (t->nonNumData) {
    // Labels must stay symbols: a label track never takes opaque items, and frames without a
    // source label get the empty label.
    if (src->nonNumData && (t->nonNumType != RIXA_NONNUM_LABEL || src->nonNumType == RIXA_NONNUM_LABEL))
      std::memcpy(t->nonNumData, src->nonNumData, (size_t)s * sizeof(void *));
    else
      initItems(t, 0, s);
  }
  // When only the new track is time-tagged, the tags keep the 0 they were allocated with.
  if (t->timeTags && src->timeTags) std::memcpy(t->timeTags, src->timeTags, (size_t)s * sizeof(double));
  t->sampleRate = src->sampleRate;
  t->samplePeriod = src->samplePeriod;
  t->sampleOffset = src->sampleOffset;
  rixaTrack_copyMxColNames(t, src);
  return t;
}

// Atomic, so holders on different threads can retain and release without a common lock.
void rixaTrack_retain(RixaTrackSt *track) { __atomic_add_fetch(&track->refCount, 1, __ATOMIC_SEQ_CST); }

void rixaTrack_release(RixaTrackSt *track) {
  // Only the call whose own decrement reaches 0 deletes, so two simultaneous releases cannot both
  // do it. A new track starts at 0: released without a retain, it goes to -1 and is not freed.
  if (__atomic_sub_fetch(&track->refCount, 1, __ATOMIC_SEQ_CST) == 0) rixaTrack_delete(track);
}

// Ignores the reference count, so it suits only tracks nobody else holds. Both locks are destroyed
// and must be free by then.
void rixaTrack_delete(RixaTrackSt *t) {
  if (!t) return;
  freeStorage(t->mxData, t->reservedStorage & RIXA_RESERVED_DATA);
  // A row-count vector added later by rixaTrack_assureMatrixVarRows carries no bit and goes back
  // to the allocator, even when the other vectors are reserved.
  freeStorage(t->mxVarRows, t->reservedStorage & RIXA_RESERVED_VARROWS);
  freeStorage(t->nonNumData, t->reservedStorage & RIXA_RESERVED_NONNUM);
  freeStorage(t->timeTags, t->reservedStorage & RIXA_RESERVED_TIMETAGS);
  sysmem_freeptr(t->mxColNames);
  rixaHash_deinit(&t->info);
  pthread_rwlock_destroy(&t->infoLock);
  pthread_rwlock_destroy(&t->listenersLock);
  sysmem_freeptr(t);
}

// Compares shape, item kind, presence of matrix and time tags, and column names; capacity, size
// and row counts may differ. As a track of capacity 0 has no vectors, it does not match one with
// frames of the same shape that has a matrix.
int rixaTrack_checkKind(const RixaTrackSt *a, const RixaTrackSt *b) {
  if (a->mxRows != b->mxRows || a->mxCols != b->mxCols || a->nonNumType != b->nonNumType) return 0;
  if ((a->mxData != nullptr) != (b->mxData != nullptr)) return 0;
  if ((a->timeTags != nullptr) != (b->timeTags != nullptr)) return 0;
  for (int32_t c = 0; c < a->mxCols; c++)
    if (rixaTrack_getMxColName(a, c) != rixaTrack_getMxColName(b, c)) return 0;
  return 1;
}

// Overwrites every name of the target: going from 2 columns to 4, columns 2 and 3 become unnamed
// instead of keeping old names.
void rixaTrack_copyMxColNames(RixaTrackSt *dst, const RixaTrackSt *src) {
  if (!dst->mxColNames) return;
  int32_t common = std::min(dst->mxCols, src->mxColNames ? src->mxCols : 0);
  for (int32_t c = 0; c < dst->mxCols; c++) dst->mxColNames[c] = c < common ? src->mxColNames[c] : nullptr;
}

void rixaTrack_setMxColName(RixaTrackSt *track, int32_t col, t_symbol *name) {
  // Negative columns count from the end: with 3 columns, -1 is column 2, while -4 is still
  // negative after the sum and is ignored. rixaTrack_getMxColName takes no negative columns.
  if (col < 0) col += track->mxCols;
  if (col < 0 || col >= track->mxCols || !track->mxColNames) return;
  track->mxColNames[col] = name;
}

t_symbol *rixaTrack_getMxColName(const RixaTrackSt *track, int32_t col) {
  if (col < 0 || col >= track->mxCols || !track->mxColNames) return nullptr;
  return track->mxColNames[col];
}

int32_t rixaTrack_getMxColIndexByName(const RixaTrackSt *track, t_symbol *name) {
  // Names are compared as symbol pointers and the first match wins, so a null name finds the first
  // unnamed column.
  for (int32_t c = 0; c < track->mxCols && track->mxColNames; c++)
    if (track->mxColNames[c] == name) return c;
  return -1;
}

int rixaTrack_assureMatrixVarRows(RixaTrackSt *track) {
  // Without capacity there are no frames to count rows for, so this succeeds and mxVarRows stays
  // null; callers must still test it.
  if (track->mxVarRows || track->capacity <= 0) return 1;
  int32_t *v = (int32_t *)sysmem_newptr((long)track->capacity * (long)sizeof(int32_t));
  if (!v) return 0;
  // Until now every frame used all its rows, so each count starts at mxRows, not 0. The vector is
  // attached only once it is filled.
  std::fill(v, v + track->capacity, track->mxRows);
  track->mxVarRows = v;
  return 1;
}

void rixaTrack_assureMatrixRows(RixaTrackSt *track, int32_t frame, int32_t rows, int clear) {
  if (!track->mxVarRows || frame < 0 || frame >= track->capacity) return;
  rows = std::min(rows, track->mxRows);
  // The stored count is clamped before it serves as an offset. A count is only ever raised here,
  // never lowered.
  int32_t have = std::clamp(track->mxVarRows[frame], 0, track->mxRows);
  if (have >= rows) return;
  // The frame's values may be read by the audio thread meanwhile (rixarelaxed.h).
  if (clear && track->mxData)
    rixaRelaxed_fill(rixaTrack_getFrameData(track, frame) + (size_t)have * track->mxCols,
                     (size_t)(rows - have) * track->mxCols, 0.0f);
  // Only the added rows were cleared: going from 2 to 5 rows of 3 columns zeroes 9 values from
  // value 6 on, and rows 0 and 1 keep theirs.
  track->mxVarRows[frame] = rows;
}

// Only the size changes. Old values, items and tags stay in the storage, so frames appended later
// show them unless clearData and initVectors are set.
void rixaTrack_clear(RixaTrackSt *track) { rixaRelaxed_publishSize(&track->size, 0); }

void rixaTrack_clearUnused(RixaTrackSt *t) {
  // Every unused frame gets written, so on reserved storage this would take the memory that
  // reserving spares.
  int32_t n = t->capacity - t->size;
  if (n <= 0) return;
  clearFrames(t, t->size, n);
  if (t->nonNumData) std::memset(t->nonNumData + t->size, 0, (size_t)n * sizeof(void *));
  if (t->timeTags) rixaRelaxed_fill(t->timeTags + t->size, (size_t)n, 0.0);
}

int32_t rixaTrack_append(RixaTrackSt *t, int32_t n, int clearData, int initVectors) {
  int32_t room = t->capacity - t->size;
  // Takes what fits and returns that number: with capacity 10 and size 8, asking for 5 appends 2.
  // Callers must go by the return value, which is 0 or negative when nothing was added.
  if (n > room) n = room;
  if (n <= 0) return n;
  if (clearData) clearFrames(t, t->size, n);
  // New frames repeat the last time tag, so tags in ascending order stay so until the caller sets
  // the real times.
  if (initVectors) initFrames(t, t->size, n, (t->timeTags && t->size > 0) ? t->timeTags[t->size - 1] : 0.0);
  // The size goes up last, after the new frames are prepared, as it is what makes them part of the
  // track.
  rixaRelaxed_publishSize(&t->size, t->size + n);
  return n;
}

int32_t rixaTrack_insert(RixaTrackSt *t, int32_t index, int32_t n, int clearData, int initVectors) {
  if (index >= t->size) return rixaTrack_append(t, n, clearData, initVectors);
  if (index < 0) index = 0;
  int32_t room = t->capacity - t->size;
  if (n > room) n = room;
  if (n <= 0) return n;
  // The tail must move before the gap is cleared, or its values would be lost. With size 5, index
  // 2 and n 2, frames 2..4 go to 4..6 and the gap is 2..3.
  moveFrames(t, index + n, index, t->size - index);
  rixaRelaxed_publishSize(&t->size, t->size + n);
  if (clearData) clearFrames(t, index, n);
  // The gap takes the tag of the frame before it, or 0 at the very start.
  if (initVectors) initFrames(t, index, n, (t->timeTags && index > 0) ? t->timeTags[index - 1] : 0.0);
  return n;
}

int32_t rixaTrack_remove(RixaTrackSt *t, int32_t index, int32_t n) {
  index = std::clamp(index, 0, t->size);
  // Written as a subtraction, since index + n could overflow. With size 5, index 3 and n 9, two
  // frames are removed.
  if (n > t->size - index) n = t->size - index;
  if (n <= 0) return n;
  // Closes the gap before the size shrinks, while the tail still counts as part of the track.
  // Removing the last frames leaves a count of 0, and nothing moves.
  moveFrames(t, index, index + n, t->size - index - n);
  rixaRelaxed_publishSize(&t->size, t->size - n);
  return n;
}

int32_t rixaTrack_removeRepeatedTimes(RixaTrackSt *t) {
  if (!t->timeTags || t->size < 2) return 0;
  // One pass keeping the first frame of every run of equal tags (a NaN never equals anything).
  int32_t kept = 1;
  for (int32_t i = 1; i < t->size; i++) {
    // Compared with the last kept frame, not with frame i - 1, whose place may have been
    // overwritten already. Tags 1 1 2 2 3 become 1 2 3: frame 2 moves to 1, frame 4 to 2, and 2 is
    // returned.
    if (t->timeTags[i] == t->timeTags[kept - 1]) continue;
    if (i != kept) moveFrames(t, kept, i, 1);
    kept++;
  }
  int32_t removed = t->size - kept;
  rixaRelaxed_publishSize(&t->size, kept);
  return removed;
}

// Always gives a valid index on a track with frames, negative ones counting from the end. With
// size 5, -2 gives 3, -9 gives 0 and 7 gives 4.
int32_t rixaTrack_clipIndex(const RixaTrackSt *t, int32_t index) {
  if (t->size <= 0) return -1;
  if (index < 0) index = std::max((int64_t)index + t->size, (int64_t)0);
  if (index >= t->size) index = t->size - 1;
  return index;
}

// The strict counterpart of rixaTrack_clipIndex: with size 5, -2 still gives 3, but -9 and 7 give
// -1.
int32_t rixaTrack_checkIndex(const RixaTrackSt *t, int32_t index) {
  if (t->size <= 0) return -1;
  int64_t i = index < 0 ? (int64_t)index + t->size : index;
  return (i < 0 || i >= t->size) ? -1 : (int32_t)i;
}

void rixaTrack_setMatrixElement(RixaTrackSt *t, int32_t frame, int32_t row, int32_t col, float value) {
  // Bounded by the capacity, not the size, so a frame can be filled before it is appended;
  // appending it with clearData would then wipe it. The frame's row count is neither checked nor
  // raised.
  if (!t->mxData || frame < 0 || frame >= t->capacity || row < 0 || row >= t->mxRows || col < 0 ||
      col >= t->mxCols)
    return;
  rixaRelaxed_store(rixaTrack_getFrameData(t, frame) + (size_t)row * t->mxCols + col, value);
}

float rixaTrack_getMatrixElement(const RixaTrackSt *t, int32_t frame, int32_t row, int32_t col) {
  // Out of range reads as 0, which the caller cannot tell from a stored 0. Frames beyond the size
  // are readable, as they are writable in rixaTrack_setMatrixElement.
  if (!t->mxData || frame < 0 || frame >= t->capacity || row < 0 || row >= t->mxRows || col < 0 ||
      col >= t->mxCols)
    return 0.0f;
  return rixaTrack_getFrameData(t, frame)[(size_t)row * t->mxCols + col];
}

int rixaTrack_getInfo(const RixaTrackSt *track, t_symbol *key, t_atom *value) {
  t_atom k = rixaAtom_symbol(key);
  return rixaHash_get(&track->info, &k, value);
}

int rixaTrack_getInfoSymbol(const RixaTrackSt *track, t_symbol *key, t_symbol **value) {
  t_atom a;
  // A value of another type counts as not found and leaves *value alone. A null `value` just asks
  // whether the key holds a symbol.
  if (!rixaTrack_getInfo(track, key, &a) || a.a_type != A_SYM) return 0;
  if (value) *value = a.a_w.w_sym;
  return 1;
}

int rixaTrack_getInfoInt(const RixaTrackSt *track, t_symbol *key, t_atom_long *value) {
  t_atom a;
  if (!rixaTrack_getInfo(track, key, &a)) return 0;
  t_atom_long v;
  if (a.a_type == A_LONG) {
    v = a.a_w.w_long;
  } else if (a.a_type == A_FLOAT) {
    // The bounds below are 2^63 and -2^63. INT64_MAX has no exact double, so the upper test is >=
    // 2^63, the first double out of range. In between the fraction is dropped: 2.9 gives 2 and
    // -2.9 gives -2.
    double f = a.a_w.w_float;
    // Saturate instead of converting out of range (undefined for NaN and huge values).
    if (std::isnan(f))
      v = 0;
    else if (f >= 9.2233720368547758e18)
      v = INT64_MAX;
    else if (f <= -9.2233720368547758e18)
      v = INT64_MIN;
    else
      v = (t_atom_long)f;
  } else {
    return 0;
  }
  if (value) *value = v;
  return 1;
}

int rixaTrack_getInfoFloat(const RixaTrackSt *track, t_symbol *key, double *value) {
  t_atom a;
  if (!rixaTrack_getInfo(track, key, &a)) return 0;
  if (a.a_type == A_LONG) {
    // Integers beyond 2^53 may be rounded, as a double cannot hold them all.
    if (value) *value = (double)a.a_w.w_long;
  } else if (a.a_type == A_FLOAT) {
    if (value) *value = a.a_w.w_float;
  } else {
    return 0;
  }
  return 1;
}

int rixaTrack_setInfo(RixaTrackSt *track, t_symbol *key, const t_atom *value) {
  t_atom k = rixaAtom_symbol(key);
  if (!value) {
    rixaHash_remove(&track->info, &k);
    // Succeeds whether or not the key was there, so callers can remove without looking first.
    return 1;
  }
  return rixaHash_insert(&track->info, &k, value) >= 0;
}

void rixaTrack_clearInfo(RixaTrackSt *track) { rixaHash_clear(&track->info); }
