// The track record shared by every module: frames of float matrices with labels, time tags,
// column names, an info table, listeners and a reference count, with the operations on it.
#pragma once

#include <pthread.h>
#include <stdint.h>

#include "host/host.h"
#include "rixahash.h"

struct RixaTrackSt;
struct RixaContainerSt;

// Track listener: (user, track, change code, subject atom or null). Called synchronously on the
// thread that made the change, under the track's listenersLock (shared) and, as a rule, the
// container's lock: it must not take the container's lock, add or remove listeners of the track or
// send out of an outlet; it records what it needs and defers the work.
typedef void (*RixaTrackListenerFn)(void *user, struct RixaTrackSt *track, int32_t code, t_atom *subject);
// Container listener: (user, container, change code, track index or -1, subject atom or null).
// Called synchronously under the container's lock held by the thread that made the change: the
// same rules as for track listeners (see rixaContainer_addListener).
typedef void (*RixaContainerListenerFn)(void *user, struct RixaContainerSt *container, int32_t code,
                                        int32_t trackIndex, t_atom *subject);

// One registered listener. Nodes come from a per-module pool (one for tracks, one for containers)
// and go back to it on removal; they are never freed. The list holding a node guards it.
typedef struct RixaListenerNode {
  void *user;
  union {
    RixaTrackListenerFn track;
    RixaContainerListenerFn container;
  } callback;
  struct RixaListenerNode *next;
} RixaListenerNode;

// Track change codes, announced with rixaTrack_changed / rixaTrack_callListeners.
typedef enum RixaTrackListenerSubjectE {
  RIXA_TRACK_SILENT = 0,    // silent flag changed
  RIXA_TRACK_DATA = 1,      // frame data edited; subject none or "append", "add", "remove"
  RIXA_TRACK_APPENDED = 2,  // frames appended at the end
  RIXA_TRACK_SAMPLING = 3,  // sample rate, period or offset changed
  RIXA_TRACK_INFO = 4       // info table changed; subject the key symbol, or none
} RixaTrackListenerSubjectE;

// Non-numeric extra item kinds; any other non-zero value means one opaque, unowned pointer per frame.
enum { RIXA_NONNUM_NONE = 0, RIXA_NONNUM_LABEL = 1 };

// A track. Owns its per-frame vectors, its column-name array, its info table and its two locks;
// not the symbols or opaque pointers it holds, nor its listeners' user data.
// Invariants: 0 <= size <= capacity (capacity fixed for life); mxRows >= 1, mxCols >= 0; with
// capacity 0 none of mxData/mxVarRows/nonNumData/timeTags exists; frame i's values start at
// mxData + i * mxRows * mxCols; mxVarRows entries <= mxRows.
// Guards: data and shape by the holding container's lock (the track takes none); info by infoLock;
// the listener list and the change stamps by listenersLock; refCount is changed only atomically.
typedef struct RixaTrackSt {
  t_symbol *name;  // set by the container only; null when unnamed
  int32_t mxRows;
  int32_t mxCols;
  t_symbol **mxColNames;  // mxCols entries, null = unnamed; absent when mxCols is 0
  int32_t nonNumType;     // RIXA_NONNUM_*
  float *mxData;          // capacity * mxRows * mxCols values; absent without capacity or columns
  int32_t *mxVarRows;     // rows used per frame; absent on fixed-rows tracks
  void **nonNumData;      // labels (t_symbol *) or opaque pointers; absent when nonNumType is 0
  double *timeTags;       // ms per frame; absent on sampled tracks
  double sampleRate;      // Hz
  double samplePeriod;    // ms, kept equal to 1000 / sampleRate by the setters
  double sampleOffset;    // ms, time of frame 0 of a sampled track
  int32_t capacity;
  int32_t size;
  RixaHashSt info;  // key symbol -> atom
  pthread_rwlock_t infoLock;
  RixaListenerNode *listeners;
  pthread_rwlock_t listenersLock;
  int32_t silent;           // non-zero: rixaTrack_changed announces nothing
  double lastChangeTime;    // system timer ms of the last announced change; -DBL_MAX before;
  void *lastChangeSubject;  // subject of the last change; 0 after an announced change. Both
                            // guarded by listenersLock (rixaTrack_getLastChange reads them)
  int32_t refCount;
  uint8_t reservedStorage;  // RIXA_RESERVED_* bits: vectors that take memory only as they are written
} RixaTrackSt;

enum {
  RIXA_RESERVED_DATA = 1,
  RIXA_RESERVED_VARROWS = 2,
  RIXA_RESERVED_NONNUM = 4,
  RIXA_RESERVED_TIMETAGS = 8
};

// ---- Creation, copies, lifetime. New tracks have refCount 0, no name, no listeners; null when
// memory runs out or a size overflows. The caller frees with rixaTrack_release (after a retain)
// or rixaTrack_delete.
RixaTrackSt *rixaTrack_createEmpty(int32_t capacity, int32_t rows, int32_t cols, int32_t nonNumType,
                                   int timeTagged, int varRows);
// The same for a track whose maximum size is chosen ahead of its values (saved layouts): storage
// beyond a small amount is address space only, and takes memory as frames are written. Clones of
// such a track are made the same way.
RixaTrackSt *rixaTrack_createReserved(int32_t capacity, int32_t rows, int32_t cols, int32_t nonNumType,
                                      int timeTagged, int varRows);
// The same with its values, extra items and time tags as the allocator gives them (row counts are
// cleared), for a reader that writes every frame it appends (rixaTrack_append with initVectors,
// and clearData unless it writes every value): rixaTrack_clearUnused then makes the track what
// rixaTrack_createEmpty would have made.
RixaTrackSt *rixaTrack_createUncleared(int32_t capacity, int32_t rows, int32_t cols, int32_t nonNumType,
                                       int timeTagged, int varRows);
// A full time-tagged track of `size` frames of rows x cols values made around storage allocated
// with sysmem_newptr: `data` (size * rows * cols values) and `timeTags` (size tags in ms), which
// it takes over, so that a reader that gathered whole frames hands them over without a copy. Null,
// the storage still the caller's, when the record cannot be had or a size is out of range.
RixaTrackSt *rixaTrack_createAround(int32_t size, int32_t rows, int32_t cols, float *data, double *timeTags);
RixaTrackSt *rixaTrack_create(void);
RixaTrackSt *rixaTrack_clone(const RixaTrackSt *track);
RixaTrackSt *rixaTrack_cloneEmpty(const RixaTrackSt *track);
RixaTrackSt *rixaTrack_cloneModified(const RixaTrackSt *track, int32_t capacity, int32_t rows, int32_t cols,
                                     int32_t nonNumType, int timeTagged, int varRows);
void rixaTrack_retain(RixaTrackSt *track);
// Frees the track when this call brings the count to 0.
void rixaTrack_release(RixaTrackSt *track);
void rixaTrack_delete(RixaTrackSt *track);

// ---- Shape and columns
int rixaTrack_checkKind(const RixaTrackSt *a, const RixaTrackSt *b);
void rixaTrack_copyMxColNames(RixaTrackSt *dst, const RixaTrackSt *src);
void rixaTrack_setMxColName(RixaTrackSt *track, int32_t col, t_symbol *name);
t_symbol *rixaTrack_getMxColName(const RixaTrackSt *track, int32_t col);
int32_t rixaTrack_getMxColIndexByName(const RixaTrackSt *track, t_symbol *name);
// Returns 1 when the track has (or now has) a row-count vector, 0 when it cannot be allocated.
int rixaTrack_assureMatrixVarRows(RixaTrackSt *track);
// Frame and row count are clipped into the track; nothing on fixed-rows tracks.
void rixaTrack_assureMatrixRows(RixaTrackSt *track, int32_t frame, int32_t rows, int clear);

// ---- Frames
void rixaTrack_clear(RixaTrackSt *track);
// Clears the values, extra items and time tags of the frames beyond the size (not the row counts).
void rixaTrack_clearUnused(RixaTrackSt *track);
int32_t rixaTrack_append(RixaTrackSt *track, int32_t n, int clearData, int initVectors);
int32_t rixaTrack_insert(RixaTrackSt *track, int32_t index, int32_t n, int clearData, int initVectors);
// A negative index is taken as 0.
int32_t rixaTrack_remove(RixaTrackSt *track, int32_t index, int32_t n);
int32_t rixaTrack_removeRepeatedTimes(RixaTrackSt *track);
int32_t rixaTrack_clipIndex(const RixaTrackSt *track, int32_t index);
int32_t rixaTrack_checkIndex(const RixaTrackSt *track, int32_t index);
void rixaTrack_setMatrixElement(RixaTrackSt *track, int32_t frame, int32_t row, int32_t col, float value);
float rixaTrack_getMatrixElement(const RixaTrackSt *track, int32_t frame, int32_t row, int32_t col);
// Frame i's values, or null on a track without data.
static inline float *rixaTrack_getFrameData(const RixaTrackSt *track, int32_t frame) {
  return track->mxData ? track->mxData + (int64_t)frame * track->mxRows * track->mxCols : (float *)0;
}

// ---- Info table; callers hold infoLock (shared to read, exclusive to change). No notification.
int rixaTrack_getInfo(const RixaTrackSt *track, t_symbol *key, t_atom *value);
int rixaTrack_getInfoSymbol(const RixaTrackSt *track, t_symbol *key, t_symbol **value);
int rixaTrack_getInfoInt(const RixaTrackSt *track, t_symbol *key, t_atom_long *value);
int rixaTrack_getInfoFloat(const RixaTrackSt *track, t_symbol *key, double *value);
// A null value removes the key. Returns 1 on success, 0 when memory runs out.
int rixaTrack_setInfo(RixaTrackSt *track, t_symbol *key, const t_atom *value);
void rixaTrack_clearInfo(RixaTrackSt *track);

// ---- Listeners. add/remove: the caller holds listenersLock exclusively. Listeners run with
// listenersLock held shared and must not add or remove listeners of the same track.
// Returns 1, or 0 when no node can be allocated.
int rixaTrack_addListener(RixaTrackSt *track, void *user, RixaTrackListenerFn callback);
void rixaTrack_removeListener(RixaTrackSt *track, void *user);
void rixaTrack_callListeners(RixaTrackSt *track, int32_t code, t_atom *subject);
void rixaTrack_changed(RixaTrackSt *track, int32_t code);
void rixaTrack_changedWithSubject(RixaTrackSt *track, void *subject);
// The stamp of the last announced change (ms, -DBL_MAX before any) and, when subject is not null,
// its subject; read under listenersLock, so any thread may ask. Not from inside a listener.
double rixaTrack_getLastChange(RixaTrackSt *track, void **subject);

// ---- Time and index search
double rixaTrack_getTime(const RixaTrackSt *track, int32_t index);
double rixaTrack_getTimeTag(const RixaTrackSt *track, int32_t index);
void rixaTrack_setTimeTag(RixaTrackSt *track, int32_t index, double time);
void rixaTrack_setSampleRate(RixaTrackSt *track, double rate);
void rixaTrack_setSamplePeriod(RixaTrackSt *track, double period);
int32_t rixaTrack_getCurrentIndex(const RixaTrackSt *track, double time, int32_t hint);
int32_t rixaTrack_getNextIndex(const RixaTrackSt *track, double time, int32_t hint);
int32_t rixaTrack_getNearestIndex(const RixaTrackSt *track, double time, int32_t hint);
int32_t rixaTrack_getInterIndex(const RixaTrackSt *track, double time, int32_t hint, double *fraction);
