// The container record: buffers of tracks kept in step by name, with change notification. Every
// change prepares what it allocates first, so that running out of memory leaves the container as
// it was.
#include "rixacontainer.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

#include "rixalistenerpool.h"
#include "rixasdif.h"

// Where each name (null for unnamed tracks) first stands in buffer 0 and how many tracks carry it,
// so that lookups and adds by name take constant time however many tracks there are. The changing
// functions below keep it in step under the exclusive lock; lookups only read it. The container
// file import fills slots itself, so an index made for another number of tracks is stale:
// lookups then walk the tracks, and the next change rebuilds it.
struct RixaNameIndexSt {
  struct Entry {
    int32_t first;
    int32_t count;
  };
  std::unordered_map<t_symbol *, Entry> names;
  int32_t tracks = 0;  // numTracks the index was made for
};

namespace {

using NameIndex = RixaNameIndexSt;

// The index when it describes the tracks as they are, else null.
const NameIndex *currentIndex(const RixaContainerSt *c) {
  const NameIndex *x = c->nameIndex;
  return x && x->tracks == c->numTracks ? x : nullptr;
}

void dropIndex(RixaContainerSt *c) {
  delete c->nameIndex;
  c->nameIndex = nullptr;
}

void indexAdd(NameIndex *x, t_symbol *name, int32_t t) {
  auto it = x->names.try_emplace(name, NameIndex::Entry{t, 0}).first;
  it->second.first = std::min(it->second.first, t);
  it->second.count++;
}

// Takes track t out of its name's entry; the tracks must already carry their new names or
// places, so that the next track of that name can be found.
void indexForget(const RixaContainerSt *c, NameIndex *x, t_symbol *name, int32_t t) {
  auto it = x->names.find(name);
  if (it == x->names.end()) return;
  if (--it->second.count == 0) {
    x->names.erase(it);
    return;
  }
  if (it->second.first != t) return;
  for (int32_t j = t; j < c->numTracks; j++)
    if (c->buffers[0][j]->name == name) {
      it->second.first = j;
      return;
    }
}

// Makes the index describe the tracks as they are; null (and no index) when memory runs out,
// which only costs lookups their speed.
NameIndex *syncIndex(RixaContainerSt *c) {
  NameIndex *x = c->nameIndex;
  if (x && x->tracks == c->numTracks) return x;
  try {
    if (!x) x = c->nameIndex = new NameIndex;
    x->names.clear();
    x->names.reserve((size_t)c->numTracks);
    for (int32_t t = 0; t < c->numTracks; t++) indexAdd(x, c->buffers[0][t]->name, t);
    x->tracks = c->numTracks;
    return x;
  } catch (const std::bad_alloc &) {
    dropIndex(c);
    return nullptr;
  }
}

int32_t linearIndexOf(const RixaContainerSt *c, int32_t buffer, t_symbol *name) {
  for (int32_t t = 0; t < c->numTracks; t++)
    if (c->buffers[buffer][t]->name == name) return t;
  return -1;
}

// First track of the buffer with that name, or -1.
int32_t indexOfName(const RixaContainerSt *c, int32_t buffer, t_symbol *name) {
  const NameIndex *x = currentIndex(c);
  if (!x) return linearIndexOf(c, buffer, name);
  auto it = x->names.find(name);
  if (it == x->names.end()) return -1;
  int32_t t = it->second.first;
  // Every buffer names its tracks alike; should that ever not hold, the walk still answers right.
  return c->buffers[buffer][t]->name == name ? t : linearIndexOf(c, buffer, name);
}

int32_t clipBuffer(const RixaContainerSt *c, int32_t buffer) {
  if (buffer >= c->numBuffers) buffer = c->numBuffers - 1;
  return buffer < 0 ? 0 : buffer;
}

// Rounds up to a multiple of 8; false past what int32 holds.
bool roundUp8(int32_t n, int32_t *out) {
  int64_t r = ((int64_t)n + 7) / 8 * 8;
  if (r > INT32_MAX - 7) return false;
  *out = (int32_t)r;
  return true;
}

RixaTrackSt **newTrackArray(int32_t slots) {
  return (RixaTrackSt **)sysmem_newptrclear((long)slots * (long)sizeof(RixaTrackSt *));
}

void put(RixaTrackSt **slot, RixaTrackSt *track, t_symbol *name) {
  rixaTrack_retain(track);
  track->name = name;
  RixaTrackSt *old = *slot;
  *slot = track;
  if (old) rixaTrack_release(old);
}

// Releases every track of every buffer in use and empties the slots.
void releaseAll(RixaContainerSt *c) {
  for (int32_t b = 0; b < c->numBuffers; b++)
    for (int32_t t = 0; t < c->numTracks; t++)
      if (RixaTrackSt *track = c->buffers[b][t]) {
        c->buffers[b][t] = nullptr;
        rixaTrack_release(track);
      }
  c->numTracks = 0;
  if (c->nameIndex) {
    c->nameIndex->names.clear();
    c->nameIndex->tracks = 0;
  }
}

// Deletes the tracks of a prepared array that never entered the container (null entries skipped).
void deletePrepared(RixaTrackSt **tracks, int32_t n, const RixaTrackSt *keep) {
  for (int32_t i = 0; i < n; i++)
    if (tracks[i] && tracks[i] != keep) rixaTrack_delete(tracks[i]);
}

void dropPrepared(RixaTrackSt **tracks, int32_t n, const RixaTrackSt *keep) {
  deletePrepared(tracks, n, keep);
  sysmem_freeptr(tracks);
}

// The tracks prepared for every buffer before any enters: for the usual few buffers on the stack,
// so that adding one track allocates nothing but what the container keeps.
class PreparedTracks {
 public:
  explicit PreparedTracks(int32_t n) : slots_(n <= kLocal ? local_ : newTrackArray(n)) {}
  ~PreparedTracks() {
    if (slots_ != local_) sysmem_freeptr(slots_);
  }
  PreparedTracks(const PreparedTracks &) = delete;
  PreparedTracks &operator=(const PreparedTracks &) = delete;
  RixaTrackSt **get() const { return slots_; }

 private:
  static constexpr int32_t kLocal = 8;
  RixaTrackSt *local_[kLocal] = {};
  RixaTrackSt **slots_;
};

void notify(RixaContainerSt *c, bool silently, int32_t code, int32_t index, t_atom *subject) {
  if (!silently) rixaContainer_callListeners(c, code, index, subject);
}

int32_t addTrack(RixaContainerSt *c, int32_t buffer, RixaTrackSt *track, t_symbol *name, bool silently) {
  if (!track) return -1;
  int32_t b = clipBuffer(c, buffer);
  syncIndex(c);
  int32_t i = name ? rixaContainer_getTrackIndexByName(c, name) : -1;
  t_atom minusOne;
  atom_setlong(&minusOne, -1);
  if (i >= 0) {
    if (rixaTrack_checkKind(track, c->buffers[b][i])) {
      put(&c->buffers[b][i], track, name);
      notify(c, silently, RIXA_CONTAINER_TRACK_REPLACED, i, &minusOne);
      return i;
    }
    // Another kind: every buffer's track takes the new kind, keeping as much data as fits.
    RixaTrackSt **made = newTrackArray(c->numBuffers);
    if (!made) return -1;
    for (int32_t e = 0; e < c->numBuffers; e++) {
      if (e == b) {
        made[e] = track;
        continue;
      }
      const RixaTrackSt *old = c->buffers[e][i];
      made[e] = rixaTrack_cloneModified(old, old->capacity, track->mxRows, track->mxCols, track->nonNumType,
                                        track->timeTags != nullptr, track->mxVarRows != nullptr);
      if (!made[e]) {
        dropPrepared(made, c->numBuffers, track);
        return -1;
      }
    }
    for (int32_t e = 0; e < c->numBuffers; e++) put(&c->buffers[e][i], made[e], name);
    sysmem_freeptr(made);
    notify(c, silently, RIXA_CONTAINER_TRACK_KIND, i, &minusOne);
    return i;
  }
  if (c->numTracks == INT32_MAX) return -1;
  PreparedTracks prepared(c->numBuffers);
  RixaTrackSt **made = prepared.get();
  if (!made) return -1;
  for (int32_t e = 0; e < c->numBuffers; e++) {
    made[e] = e == b ? track : rixaTrack_cloneEmpty(track);
    if (!made[e]) {
      deletePrepared(made, c->numBuffers, track);
      return -1;
    }
  }
  if (!_rixaContainer_assureTrackCapacity(c, c->numTracks + 1)) {
    deletePrepared(made, c->numBuffers, track);
    return -1;
  }
  int32_t index = c->numTracks;
  for (int32_t e = 0; e < c->numBuffers; e++) put(&c->buffers[e][index], made[e], name);
  c->numTracks++;
  if (NameIndex *x = c->nameIndex; x && x->tracks == index) {
    try {
      indexAdd(x, name, index);
      x->tracks = c->numTracks;
    } catch (const std::bad_alloc &) {
      dropIndex(c);
    }
  }
  notify(c, silently, RIXA_CONTAINER_TRACK_ADDED, index, nullptr);
  return index;
}

int32_t replaceTrack(RixaContainerSt *c, int32_t buffer, int32_t index, RixaTrackSt *track, int sameKindOnly,
                     bool silently) {
  // The range test stays even when silent: saved patches hand in indexes of their own.
  if (!track || index < 0 || index >= c->numTracks) return -1;
  int32_t b = clipBuffer(c, buffer);
  RixaTrackSt **slot = &c->buffers[b][index];
  if (sameKindOnly && !rixaTrack_checkKind(track, *slot)) return -1;
  put(slot, track, (*slot)->name);
  t_atom subject;
  atom_setlong(&subject, b);
  notify(c, silently, RIXA_CONTAINER_TRACK_REPLACED, index, &subject);
  return index;
}

// The container locks this thread holds, innermost last. A lock is not re-entrant: a second take
// by the thread that holds it (a listener that locks the container it is called for) would
// deadlock or, paired with its unlock, release the outer hold. Such a take is refused loudly and
// recorded, so that its unlock releases nothing. The record lives in the host's slot for this
// thread, which every module's copy of this library shares, so a take through another module is
// refused too; its layout is plain and fixed for that reason.
enum Hold : int32_t { kShared = 0, kExclusive = 1, kRefused = 2 };
struct HeldLock {
  const RixaContainerSt *container;
  int32_t how;
};
struct HeldLocks {
  int32_t count;
  int32_t capacity;
  HeldLock held[1];  // capacity entries
};

HeldLocks **heldSlot() {
  thread_local HeldLocks **slot =
      reinterpret_cast<HeldLocks **>(systhread_slot(gensym("_RixaHeldContainerLocks")));
  return slot;
}

bool holds(const HeldLocks *h, const RixaContainerSt *c) {
  for (int32_t i = 0; h && i < h->count; i++)
    if (h->held[i].container == c) return true;
  return false;
}

// False when there is no memory for the record: the take is then not made.
bool record(const RixaContainerSt *c, int32_t how) {
  HeldLocks **slot = heldSlot();
  HeldLocks *h = *slot;
  if (!h || h->count == h->capacity) {
    int32_t capacity = h ? h->capacity * 2 : 8;
    auto *grown = static_cast<HeldLocks *>(
        sysmem_newptr(long(sizeof(HeldLocks) + sizeof(HeldLock) * size_t(capacity - 1))));
    if (!grown) return false;
    grown->count = h ? h->count : 0;
    grown->capacity = capacity;
    if (h) std::memcpy(grown->held, h->held, sizeof(HeldLock) * size_t(h->count));
    sysmem_freeptr(h);
    *slot = h = grown;
  }
  h->held[h->count++] = {c, how};
  return true;
}

const char *nameOf(const RixaContainerSt *c) { return c->name ? c->name->s_name : "unnamed"; }

RixaContainerSt *takeLock(RixaContainerSt *c, bool exclusive) {
  bool again = holds(*heldSlot(), c);
  int rc = again ? EDEADLK : exclusive ? pthread_rwlock_wrlock(&c->lock) : pthread_rwlock_rdlock(&c->lock);
  if (rc == 0) {
    if (record(c, exclusive ? kExclusive : kShared)) return c;
    pthread_rwlock_unlock(&c->lock);
    rc = ENOMEM;
  }
  if (rc == EDEADLK)
    error(
        "Rixa container '%s': lock taken again by the thread that holds it (listeners must not lock their "
        "container); not taken",
        nameOf(c));
  else
    error("Rixa container '%s': cannot take its lock (%s)", nameOf(c), std::strerror(rc));
  if (!record(c, kRefused))
    error("Rixa container '%s': out of memory for the record of held locks", nameOf(c));
  return c;
}

void nameEverywhere(RixaContainerSt *c, int32_t index, t_symbol *name) {
  NameIndex *x = syncIndex(c);
  t_symbol *old = c->buffers[0][index]->name;
  for (int32_t b = 0; b < c->numBuffers; b++) c->buffers[b][index]->name = name;
  if (x) {
    try {
      indexForget(c, x, old, index);
      indexAdd(x, name, index);
    } catch (const std::bad_alloc &) {
      dropIndex(c);
    }
  }
  rixaContainer_callListeners(c, RIXA_CONTAINER_TRACK_RENAMED, index, nullptr);
}

}  // namespace

int rixaContainer_init(RixaContainerSt *c) {
  std::memset(c, 0, sizeof(*c));
  c->buffers = (RixaTrackSt ***)sysmem_newptrclear(8 * (long)sizeof(RixaTrackSt **));
  if (!c->buffers) return 0;
  for (int b = 0; b < 8; b++) {
    if (!(c->buffers[b] = newTrackArray(8))) {
      for (int k = 0; k < b; k++) sysmem_freeptr(c->buffers[k]);
      sysmem_freeptr(c->buffers);
      c->buffers = nullptr;
      return 0;
    }
  }
  if (pthread_rwlock_init(&c->lock, nullptr) != 0) {
    for (int k = 0; k < 8; k++) sysmem_freeptr(c->buffers[k]);
    sysmem_freeptr(c->buffers);
    c->buffers = nullptr;
    return 0;
  }
  c->bufferCapacity = 8;
  c->trackCapacity = 8;
  c->numBuffers = 1;
  return 1;
}

RixaContainerSt *rixaContainer_new(void) {
  RixaContainerSt *c = (RixaContainerSt *)sysmem_newptr(sizeof(RixaContainerSt));
  if (c && !rixaContainer_init(c)) {
    sysmem_freeptr(c);
    return nullptr;
  }
  return c;
}

void rixaContainer_deinit(RixaContainerSt *c) {
  if (!c->buffers) return;
  bool hadTracks = c->numTracks > 0;
  releaseAll(c);
  if (hadTracks) rixaContainer_callListeners(c, RIXA_CONTAINER_CLEARED, -1, nullptr);
  for (int32_t b = 0; b < c->bufferCapacity; b++) sysmem_freeptr(c->buffers[b]);
  sysmem_freeptr(c->buffers);
  c->buffers = nullptr;
  dropIndex(c);
  c->bufferCapacity = 0;
  c->trackCapacity = 0;
  pthread_rwlock_destroy(&c->lock);
}

void rixaContainer_delete(RixaContainerSt *c) {
  if (!c) return;
  rixaContainer_deinit(c);
  while (RixaListenerNode *node = c->listeners) {
    c->listeners = node->next;
    rixaListenerPool_give(RIXA_POOL_CONTAINER, node);
  }
  sysmem_freeptr(c);
}

RixaContainerSt *rixaContainer_lockExclusive(RixaContainerSt *c) { return takeLock(c, true); }

RixaContainerSt *rixaContainer_lockShared(RixaContainerSt *c) { return takeLock(c, false); }

RixaContainerSt *rixaContainer_unlock(RixaContainerSt *c) {
  HeldLocks *h = *heldSlot();
  int32_t i = h ? h->count - 1 : -1;
  while (i >= 0 && h->held[i].container != c) i--;
  if (i < 0) {
    error("Rixa container '%s': unlocked by a thread that does not hold its lock; left as it is", nameOf(c));
    return c;
  }
  int32_t how = h->held[i].how;
  std::memmove(&h->held[i], &h->held[i + 1], sizeof(HeldLock) * size_t(h->count - i - 1));
  h->count--;
  if (how == kRefused) return c;  // the take was refused: the outer hold stays
  if (int rc = pthread_rwlock_unlock(&c->lock))
    error("Rixa container '%s': cannot release its lock (%s)", nameOf(c), std::strerror(rc));
  return c;
}

int rixaContainer_addListener(RixaContainerSt *c, void *user, RixaContainerListenerFn callback) {
  RixaListenerNode *node = rixaListenerPool_take(RIXA_POOL_CONTAINER);
  if (!node) return 0;
  node->user = user;
  node->callback.container = callback;
  node->next = c->listeners;
  c->listeners = node;
  return 1;
}

void rixaContainer_removeListener(RixaContainerSt *c, void *user) {
  rixaListenerPool_removeUser(RIXA_POOL_CONTAINER, &c->listeners, user);
}

void rixaContainer_callListeners(RixaContainerSt *c, int32_t code, int32_t trackIndex, t_atom *subject) {
  RixaListenerNode *node = c->listeners;
  while (node) {
    RixaListenerNode *next = node->next;
    node->callback.container(node->user, c, code, trackIndex, subject);
    node = next;
  }
}

int _rixaContainer_assureTrackCapacity(RixaContainerSt *c, int32_t n) {
  if (n <= c->trackCapacity) return 1;
  int32_t cap;
  if (!roundUp8(n, &cap)) return 0;
  // Doubling keeps adding one track at a time linear in the number of tracks.
  int32_t doubled;
  if (c->trackCapacity <= INT32_MAX / 2 && roundUp8(c->trackCapacity * 2, &doubled))
    cap = std::max(cap, doubled);
  // Grow every allocated array; one that already grew keeps its larger size (only null slots),
  // so a failure part way leaves every track where it was.
  for (int32_t b = 0; b < c->bufferCapacity; b++) {
    RixaTrackSt **grown = newTrackArray(cap);
    if (!grown) return 0;
    std::memcpy(grown, c->buffers[b], (size_t)c->trackCapacity * sizeof(RixaTrackSt *));
    sysmem_freeptr(c->buffers[b]);
    c->buffers[b] = grown;
  }
  c->trackCapacity = cap;
  return 1;
}

int _rixaContainer_assureBufferCapacity(RixaContainerSt *c, int32_t n) {
  if (n <= c->bufferCapacity) return 1;
  int32_t cap;
  if (!roundUp8(n, &cap)) return 0;
  RixaTrackSt ***grown = (RixaTrackSt ***)sysmem_newptrclear((long)cap * (long)sizeof(RixaTrackSt **));
  if (!grown) return 0;
  for (int32_t b = c->bufferCapacity; b < cap; b++) {
    if (!(grown[b] = newTrackArray(c->trackCapacity))) {
      for (int32_t k = c->bufferCapacity; k < b; k++) sysmem_freeptr(grown[k]);
      sysmem_freeptr(grown);
      return 0;
    }
  }
  std::memcpy(grown, c->buffers, (size_t)c->bufferCapacity * sizeof(RixaTrackSt **));
  sysmem_freeptr(c->buffers);
  c->buffers = grown;
  c->bufferCapacity = cap;
  return 1;
}

int32_t rixaContainer_getTrackIndexByName(const RixaContainerSt *c, t_symbol *name) {
  return indexOfName(c, 0, name);
}

RixaTrackSt *rixaContainer_getTrackByName(const RixaContainerSt *c, int32_t buffer, t_symbol *name) {
  int32_t b = clipBuffer(c, buffer);
  int32_t t = indexOfName(c, b, name);
  return t < 0 ? nullptr : c->buffers[b][t];
}

RixaTrackSt *rixaContainer_getTrackByIndex(const RixaContainerSt *c, int32_t buffer, int32_t index) {
  if (index < 0 || index >= c->numTracks) return nullptr;
  return c->buffers[clipBuffer(c, buffer)][index];
}

t_symbol *rixaContainer_getTrackName(const RixaContainerSt *c, int32_t index) {
  if (index < 0 || index >= c->numTracks) return nullptr;
  return c->buffers[0][index]->name;
}

int32_t rixaContainer_addTrack(RixaContainerSt *c, int32_t buffer, RixaTrackSt *track, t_symbol *name) {
  return addTrack(c, buffer, track, name, false);
}

int32_t rixaContainer_addTrackSilently(RixaContainerSt *c, int32_t buffer, RixaTrackSt *track,
                                       t_symbol *name) {
  return addTrack(c, buffer, track, name, true);
}

int32_t rixaContainer_replaceTrack(RixaContainerSt *c, int32_t buffer, int32_t index, RixaTrackSt *track,
                                   int sameKindOnly) {
  return replaceTrack(c, buffer, index, track, sameKindOnly, false);
}

int32_t rixaContainer_replaceTrackSilently(RixaContainerSt *c, int32_t buffer, int32_t index,
                                           RixaTrackSt *track, int sameKindOnly) {
  return replaceTrack(c, buffer, index, track, sameKindOnly, true);
}

void rixaContainer_removeTrack(RixaContainerSt *c, int32_t index) {
  if (index < 0 || index >= c->numTracks) return;
  NameIndex *x = syncIndex(c);
  t_symbol *name = c->buffers[0][index]->name;
  for (int32_t b = 0; b < c->numBuffers; b++) {
    RixaTrackSt **tracks = c->buffers[b];
    RixaTrackSt *gone = tracks[index];
    std::memmove(tracks + index, tracks + index + 1,
                 (size_t)(c->numTracks - index - 1) * sizeof(RixaTrackSt *));
    tracks[c->numTracks - 1] = nullptr;
    rixaTrack_release(gone);
  }
  c->numTracks--;
  if (x) {
    // Later tracks moved down one place.
    for (auto &entry : x->names)
      if (entry.second.first > index) entry.second.first--;
    indexForget(c, x, name, index);
    x->tracks = c->numTracks;
  }
  rixaContainer_callListeners(c, RIXA_CONTAINER_TRACK_REMOVED, index, nullptr);
}

void rixaContainer_renameTrack(RixaContainerSt *c, int32_t index, t_symbol *name) {
  if (index < 0 || index >= c->numTracks || c->buffers[0][index]->name == name) return;
  nameEverywhere(c, index, name);
}

int32_t rixaContainer_setTrackName(RixaContainerSt *c, int32_t index, t_symbol *name) {
  if (index < 0 || index >= c->numTracks || rixaContainer_getTrackIndexByName(c, name) >= 0) return -1;
  nameEverywhere(c, index, name);
  return index;
}

void rixaContainer_clear(RixaContainerSt *c) {
  if (c->numTracks <= 0) return;
  releaseAll(c);
  rixaContainer_callListeners(c, RIXA_CONTAINER_CLEARED, -1, nullptr);
}

int32_t rixaContainer_setNumBuffers(RixaContainerSt *c, int32_t n) {
  if (n < 1) n = 1;  // a container always has one buffer
  int32_t m = c->numBuffers;
  if (n == m) return n;
  if (n > m) {
    if (!_rixaContainer_assureBufferCapacity(c, n)) return -1;
    // Make every clone before touching a slot.
    size_t count = (size_t)(n - m) * (size_t)c->numTracks;
    RixaTrackSt **made =
        count ? (RixaTrackSt **)sysmem_newptrclear((long)(count * sizeof(RixaTrackSt *))) : nullptr;
    if (count && !made) return -1;
    for (size_t k = 0; k < count; k++) {
      if (!(made[k] = rixaTrack_cloneEmpty(c->buffers[m - 1][k % c->numTracks]))) {
        dropPrepared(made, (int32_t)count, nullptr);
        return -1;
      }
    }
    for (size_t k = 0; k < count; k++) {
      int32_t t = (int32_t)(k % c->numTracks);
      put(&c->buffers[m + k / c->numTracks][t], made[k], c->buffers[m - 1][t]->name);
    }
    sysmem_freeptr(made);
    c->numBuffers = n;
  } else {
    c->numBuffers = n;
    for (int32_t b = n; b < m; b++)
      for (int32_t t = 0; t < c->numTracks; t++) {
        RixaTrackSt *gone = c->buffers[b][t];
        c->buffers[b][t] = nullptr;
        rixaTrack_release(gone);
      }
  }
  rixaContainer_callListeners(c, RIXA_CONTAINER_NUM_BUFFERS, -1, nullptr);
  return n;
}

int32_t rixaContainer_copy(RixaContainerSt *dst, const RixaContainerSt *src) {
  if (dst == src) return src->numTracks;
  int32_t nb = src->numBuffers, nt = src->numTracks;
  size_t count = (size_t)nb * (size_t)nt;
  RixaTrackSt **made =
      count ? (RixaTrackSt **)sysmem_newptrclear((long)(count * sizeof(RixaTrackSt *))) : nullptr;
  if (count && !made) return -1;
  for (size_t k = 0; k < count; k++) {
    if (!(made[k] = rixaTrack_clone(src->buffers[k / nt][k % nt]))) {
      dropPrepared(made, (int32_t)count, nullptr);
      return -1;
    }
  }
  if (!_rixaContainer_assureBufferCapacity(dst, nb) || !_rixaContainer_assureTrackCapacity(dst, nt)) {
    dropPrepared(made, (int32_t)count, nullptr);
    return -1;
  }
  rixaContainer_clear(dst);
  // Buffers dst had beyond the source's count must hold no tracks: clear left them empty.
  for (size_t k = 0; k < count; k++) {
    int32_t b = (int32_t)(k / nt), t = (int32_t)(k % nt);
    put(&dst->buffers[b][t], made[k], src->buffers[b][t]->name);
  }
  sysmem_freeptr(made);
  dst->numBuffers = nb;
  dst->numTracks = nt;
  syncIndex(dst);
  return nt;
}

// ---- Console lines of the file readers

namespace {
thread_local t_object *tReporter = nullptr;
thread_local long tErrorsSaid = 0;

std::string formatted(const char *format, va_list args) {
  char small[512];
  va_list copy;
  va_copy(copy, args);
  int n = std::vsnprintf(small, sizeof small, format, copy);
  va_end(copy);
  if (n < 0) return std::string();
  if ((size_t)n < sizeof small) return std::string(small, (size_t)n);
  std::string text((size_t)n + 1, '\0');
  std::vsnprintf(text.data(), text.size(), format, args);
  text.resize((size_t)n);
  return text;
}
}  // namespace

t_object *rixaImport_setReporter(t_object *reporter) {
  t_object *before = tReporter;
  tReporter = reporter;
  return before;
}

namespace {
enum class Said { Error, Post, Warning };

// One line on the reporter of this thread when there is one, else on the console.
void vsay(Said kind, const char *format, va_list args) {
  if (kind == Said::Error) tErrorsSaid++;
  const std::string text = formatted(format, args);
  if (tReporter) {
    if (kind == Said::Error) object_error(tReporter, "%s", text.c_str());
    if (kind == Said::Post) object_post(tReporter, "%s", text.c_str());
    if (kind == Said::Warning) object_warn(tReporter, "%s", text.c_str());
  } else {
    if (kind == Said::Error) error("%s", text.c_str());
    if (kind == Said::Post) post("%s", text.c_str());
    if (kind == Said::Warning) warning("%s", text.c_str());
  }
}
}  // namespace

long rixaFile_errorsSaid(void) { return tErrorsSaid; }

// The variadic front doors of vsay: one line each.
#define RIXA_SAY(kind)      \
  va_list args;             \
  va_start(args, format);   \
  vsay(kind, format, args); \
  va_end(args)

void rixaImport_error(const char *format, ...) { RIXA_SAY(Said::Error); }
void rixaFile_post(const char *format, ...) { RIXA_SAY(Said::Post); }
void rixaImport_warning(const char *format, ...) { RIXA_SAY(Said::Warning); }
#undef RIXA_SAY
