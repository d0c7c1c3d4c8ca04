// The container record: a grid of buffers by tracks with its listeners and reader/writer lock.
#pragma once

#include <pthread.h>
#include <stdint.h>

#include "host/host.h"
#include "rixatrack.h"

// Container change codes, announced to container listeners.
typedef enum RixaContainerListenerSubjectE {
  RIXA_CONTAINER_REPLACED = 0,  // content replaced as a whole; index -1
  RIXA_CONTAINER_TRACK_ADDED = 1,
  RIXA_CONTAINER_TRACK_REMOVED = 2,
  RIXA_CONTAINER_TRACK_RENAMED = 3,
  RIXA_CONTAINER_TRACK_REPLACED = 4,  // subject: long atom buffer index, -1 from addTrack
  RIXA_CONTAINER_TRACK_KIND = 5,      // subject: long atom -1
  RIXA_CONTAINER_CLEARED = 6,         // index -1
  RIXA_CONTAINER_NUM_BUFFERS = 7      // index -1
} RixaContainerListenerSubjectE;

// A container. Owns its buffer arrays and one reference on every track stored in them; the
// listener nodes (not their users). Invariants: 1 <= numBuffers <= bufferCapacity and
// numTracks <= trackCapacity, both capacities multiples of 8; every allocated buffer array has
// trackCapacity slots; slots t < numTracks of buffers b < numBuffers hold tracks, all other slots
// are null; track t has the same name in every buffer. The functions take no lock: callers hold
// `lock` exclusively for changes and listener registration, shared for reading.
struct RixaNameIndexSt;

typedef struct RixaContainerSt {
  t_symbol *name;
  RixaTrackSt ***buffers;  // buffers[b][t]
  int32_t numBuffers;
  int32_t bufferCapacity;
  int32_t numTracks;
  int32_t trackCapacity;
  RixaListenerNode *listeners;
  pthread_rwlock_t lock;
  int32_t refCount;                   // holders' count, changed atomically by the named container object
  struct RixaNameIndexSt *nameIndex;  // where each name first stands in buffer 0; a cache, may be null
} RixaContainerSt;

// ---- Setup and lifetime. init returns 1, or 0 when memory or the lock cannot be had (nothing
// is then held). new returns null on failure; the caller frees with rixaContainer_delete.
int rixaContainer_init(RixaContainerSt *container);
RixaContainerSt *rixaContainer_new(void);
void rixaContainer_deinit(RixaContainerSt *container);
void rixaContainer_delete(RixaContainerSt *container);
// The lock is not re-entrant. A take by a thread that already holds it is refused with a console
// error (the thread keeps its outer hold) and its matching unlock releases nothing; an unlock by a
// thread that holds no lock is refused with an error too. Each returns the container.
RixaContainerSt *rixaContainer_lockExclusive(RixaContainerSt *container);
RixaContainerSt *rixaContainer_lockShared(RixaContainerSt *container);
RixaContainerSt *rixaContainer_unlock(RixaContainerSt *container);
// Listeners are called synchronously under the lock of the thread that made the change (as a
// rule exclusive): a listener must not take the container's lock, add or remove listeners of it,
// send out of an outlet or wait on anything that does; it records what it needs and defers work.
// Returns 1, or 0 when no node can be allocated.
int rixaContainer_addListener(RixaContainerSt *container, void *user, RixaContainerListenerFn callback);
void rixaContainer_removeListener(RixaContainerSt *container, void *user);
void rixaContainer_callListeners(RixaContainerSt *container, int32_t code, int32_t trackIndex,
                                 t_atom *subject);
// Both return 1 when there is room (already or now), 0 when memory runs out (the container is
// unchanged apart from arrays that already grew, which hold only null slots).
int _rixaContainer_assureTrackCapacity(RixaContainerSt *container, int32_t n);
int _rixaContainer_assureBufferCapacity(RixaContainerSt *container, int32_t n);

// ---- Lookup; buffer indexes above the last address the last buffer, negative ones buffer 0.
int32_t rixaContainer_getTrackIndexByName(const RixaContainerSt *container, t_symbol *name);
RixaTrackSt *rixaContainer_getTrackByName(const RixaContainerSt *container, int32_t buffer, t_symbol *name);
RixaTrackSt *rixaContainer_getTrackByIndex(const RixaContainerSt *container, int32_t buffer, int32_t index);
t_symbol *rixaContainer_getTrackName(const RixaContainerSt *container, int32_t index);

// ---- Changes. Results are the track index, or -1 when the index is out of range or memory runs
// out; on failure the container is as it was and nothing is announced. The container retains
// every track it stores; a track passed in and not stored stays the caller's.
int32_t rixaContainer_addTrack(RixaContainerSt *container, int32_t buffer, RixaTrackSt *track,
                               t_symbol *name);
int32_t rixaContainer_addTrackSilently(RixaContainerSt *container, int32_t buffer, RixaTrackSt *track,
                                       t_symbol *name);
int32_t rixaContainer_replaceTrack(RixaContainerSt *container, int32_t buffer, int32_t index,
                                   RixaTrackSt *track, int sameKindOnly);
int32_t rixaContainer_replaceTrackSilently(RixaContainerSt *container, int32_t buffer, int32_t index,
                                           RixaTrackSt *track, int sameKindOnly);
void rixaContainer_removeTrack(RixaContainerSt *container, int32_t index);
void rixaContainer_renameTrack(RixaContainerSt *container, int32_t index, t_symbol *name);
int32_t rixaContainer_setTrackName(RixaContainerSt *container, int32_t index, t_symbol *name);
void rixaContainer_clear(RixaContainerSt *container);
// n < 1 is taken as 1. Returns the new number of buffers, or -1 when memory runs out.
int32_t rixaContainer_setNumBuffers(RixaContainerSt *container, int32_t n);
// Returns the number of tracks copied per buffer, or -1 when memory runs out (dst unchanged).
int32_t rixaContainer_copy(RixaContainerSt *dst, const RixaContainerSt *src);

// ---- Console lines of the file readers and writers. The object that speaks for them on this
// thread: their lines name its class. The caller of a read sets it for the time of the call (null: the
// lines name no object) and gets back the one before, to put back.
t_object *rixaImport_setReporter(t_object *reporter);
void rixaImport_error(const char *format, ...) __attribute__((format(printf, 1, 2)));
void rixaImport_warning(const char *format, ...) __attribute__((format(printf, 1, 2)));
// A plain console line of a file reader or writer, naming the reporter's class when one is set.
void rixaFile_post(const char *format, ...) __attribute__((format(printf, 1, 2)));
