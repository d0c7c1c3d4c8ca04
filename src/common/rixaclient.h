// The client record: how an object that owns no container (rixa.track, rixa.concat~) binds to a
// named container and keeps track references on tracks of one of its buffers.
#pragma once

#include <pthread.h>
#include <stdint.h>

#include "host/host.h"
#include "maxrixaglue.h"
#include "rixacont.h"
#include "rixareference.h"

// Veto on a track a reference would take: (track, index, argument) -> non-zero to take it.
typedef int (*RixaClientCondition)(RixaTrackSt *track, int32_t index, void *arg);

// One track reference of a client. Owned by the client object (usually a field of its record);
// the reference holds counts on its tracks. Ids change under the client's lock, resolving under the
// container's lock as well.
typedef struct RixaClientTrackSt {
  RixaReferenceSt reference;      // current and pending track
  t_atom trackId;                 // as given: a long (number from 1) or a symbol; A_NOTHING = no id
  t_symbol *trackName;            // name to resolve; null = resolve by index
  int32_t trackIndex;             // resolved or given 0-based index; -1 = none
  RixaClientCondition condition;  // null = accept every track
  void *conditionArg;
  const char *label;  // the word naming the reference in messages, such as "track"
  struct RixaClientTrackSt *next;
} RixaClientTrackSt;

// The client part of an object's record. containerObject is set and cleared on the main thread
// under `lock` and the container's exclusive lock; the container callback resolves under the
// changing caller's lock. `lock` serialises the object's own threads: whoever reads or swaps the
// references or the ids takes it first, then the container's lock (never the other way round).
typedef struct RixaClientSt {
  t_symbol *containerName;        // null = none; kept while no container of that name exists
  rixacont_st *containerObject;   // connected container object; null = not connected
  int32_t bufferIndex;            // 0-based buffer the references read
  RixaClientTrackSt *references;  // in the order they were added
  pthread_mutex_t lock;
} RixaClientSt;

// The start of every client object's record: the host header, then the client. The header has
// room for a signal object's (a plain object leaves the signal fields unused), so that signal
// objects can be clients too.
typedef struct RixaClientObjectSt {
  union {
    t_object header;
    t_pxobject signalHeader;
  };
  RixaClientSt client;
} RixaClientObjectSt;

// Conditions offered with the record.
int maxrixaClientTrack_hasDataCondition(RixaTrackSt *track, int32_t index, void *arg);
int maxrixaClientTrack_hasTimeTagsCondition(RixaTrackSt *track, int32_t index, void *arg);
int maxrixaClientTrack_constantCondition(RixaTrackSt *track, int32_t index, void *arg);

// Adds "notify", the attributes "rixaname" and "bufferindex" and the message "refer" to a class
// whose record begins with RixaClientObjectSt.
void maxrixaClient_initClass(t_class *c);
// No name, not connected, buffer 0, no references.
void maxrixaClient_init(RixaClientObjectSt *x);
// Appends a reference (initialised here) to the client's list.
void maxrixaClient_addTrack(RixaClientObjectSt *x, RixaClientTrackSt *ref, RixaClientCondition condition,
                            void *conditionArg, const char *label);
// Lets go of the name, the container listener and every reference's tracks.
void maxrixaClient_deinit(RixaClientObjectSt *x);

// Binding. Main thread.
void maxrixaClient_setContainerName(RixaClientObjectSt *x, t_symbol *name);
// Takes the object's name and connects; no object calls it today (they connect by name).
void maxrixaClient_connectContainer(RixaClientObjectSt *x, rixacont_st *object);
// "refer" [container name [track id...]]; moved to the main thread when it arrives elsewhere.
void maxrixaClient_refer(RixaClientObjectSt *x, t_symbol *s, long ac, t_atom *av);
// The host's notices: "globalsymbol_binding" connects, "globalsymbol_unbinding" disconnects.
t_max_err maxrixaClient_notify(RixaClientObjectSt *x, t_symbol *s, t_symbol *msg, void *sender, void *data);

// Sets and resolves a reference's id (null: no id). A number below 1 is taken as 1 (and the atom
// rewritten to the long 1). Any thread.
void maxrixaClient_setTrackId(RixaClientObjectSt *x, RixaClientTrackSt *ref, t_atom *id);
// Whether an atom can name a track: a name, or a track number from 1 (with withinTracks, at most the
// container's number of tracks while the client is bound to one). A client gives its own line when
// not.
bool maxrixaClient_trackIdFits(RixaClientObjectSt *x, const t_atom *id, bool withinTracks = true);
// Buffer n counted from 1 (below 1: the first); every reference is resolved again. Any thread.
void maxrixaClient_setBufferIndex(RixaClientObjectSt *x, t_atom_long n);
// The connected container's number of buffers; 0 when not connected. Any thread.
int32_t maxrixaClient_numBuffers(RixaClientObjectSt *x);

// Reports: the missing container, or the reference's missing track.
void maxrixaClient_complainMissingTrack(RixaClientObjectSt *x, RixaClientTrackSt *ref);
// Reports every reference that has an id and holds nothing; without a container, "no Rixa
// container" only when complainUnnamed is set. No object calls it today: rixa.concat~ says what is
// missing once per binding instead of at every DSP start.
void maxrixaClient_checkTracks(RixaClientObjectSt *x, int complainUnnamed);

// The reading side: under the client's lock, adopts a pending track and returns the current one
// (null for none). The caller holds x's client lock.
RixaTrackSt *maxrixaClient_currentTrack(RixaClientTrackSt *ref);

// Holds the client's lock, then the connected container's lock (shared or exclusive), for one
// scope, releasing them in the opposite order. Nothing of the container when not connected.
class MaxrixaClientLock {
 public:
  MaxrixaClientLock(RixaClientObjectSt *x, bool exclusive)
      : mutex_(&x->client.lock),
        container_(x->client.containerObject ? &x->client.containerObject->container : nullptr, exclusive) {}

 private:
  struct Mutex {
    explicit Mutex(pthread_mutex_t *m) : m_(m) {
      if (pthread_mutex_lock(m_) != 0) error("rixa client: cannot take its lock");
    }
    ~Mutex() { pthread_mutex_unlock(m_); }
    pthread_mutex_t *m_;
  } mutex_;
  MaxrixaContainerLock container_;
};
