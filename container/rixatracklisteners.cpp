// Track listeners and change notification, and the node pools shared with container listeners.
#include "rixalistenerpool.h"
#include "rixatrack.h"

namespace {

// One free list per kind of listener. The mutex is made once, on first use, so that pools work in
// any module before anything else of the library ran.
struct NodePool {
  pthread_once_t once;
  pthread_mutex_t mutex;
  // Head of a last-in, first-out chain through the nodes' own next fields, touched only while
  // mutex is held.
  RixaListenerNode *idle;
};

NodePool pools[2] = {{PTHREAD_ONCE_INIT, {}, nullptr}, {PTHREAD_ONCE_INIT, {}, nullptr}};

// pthread_once calls a function without arguments, so each pool needs an initialiser of its own.
void initTrackPool() { pthread_mutex_init(&pools[RIXA_POOL_TRACK].mutex, nullptr); }
void initContainerPool() { pthread_mutex_init(&pools[RIXA_POOL_CONTAINER].mutex, nullptr); }

NodePool &poolOf(RixaListenerPoolE kind) {
  NodePool &p = pools[kind];
  pthread_once(&p.once, kind == RIXA_POOL_TRACK ? initTrackPool : initContainerPool);
  return p;
}

}  // namespace

// A reused node still has the next it had in the free list, so the caller must set next itself.
// Returns null only if the list is empty and the allocation fails.
RixaListenerNode *rixaListenerPool_take(RixaListenerPoolE kind) {
  NodePool &p = poolOf(kind);
  pthread_mutex_lock(&p.mutex);
  RixaListenerNode *node = p.idle;
  if (node) p.idle = node->next;
  pthread_mutex_unlock(&p.mutex);
  if (!node) node = (RixaListenerNode *)sysmem_newptrclear(sizeof(RixaListenerNode));
  return node;
}

// The node must already be unlinked from its listener list, since its next is overwritten here.
void rixaListenerPool_give(RixaListenerPoolE kind, RixaListenerNode *node) {
  NodePool &p = poolOf(kind);
  node->user = nullptr;
  node->callback.track = nullptr;
  pthread_mutex_lock(&p.mutex);
  node->next = p.idle;
  p.idle = node;
  pthread_mutex_unlock(&p.mutex);
}

// head points at the link that leads to the current node, so the first node needs no special case.
// With nodes u, u, v, removing u drops both and leaves v.
void rixaListenerPool_removeUser(RixaListenerPoolE kind, RixaListenerNode **head, void *user) {
  while (*head) {
    RixaListenerNode *node = *head;
    if (node->user == user) {
      *head = node->next;
      rixaListenerPool_give(kind, node);
    } else {
      head = &node->next;
    }
  }
}

// Adding the same user twice makes two nodes, and so two calls per change. Returns 0 when no node
// could be had.
int rixaTrack_addListener(RixaTrackSt *track, void *user, RixaTrackListenerFn callback) {
  RixaListenerNode *node = rixaListenerPool_take(RIXA_POOL_TRACK);
  if (!node) return 0;
  node->user = user;
  node->callback.track = callback;
  node->next = track->listeners;
  track->listeners = node;
  return 1;
}

void rixaTrack_removeListener(RixaTrackSt *track, void *user) {
  rixaListenerPool_removeUser(RIXA_POOL_TRACK, &track->listeners, user);
}

namespace {

// The change stamps are guarded by listenersLock: written exclusively, read shared.
void stamp(RixaTrackSt *track, void *subject) {
  pthread_rwlock_wrlock(&track->listenersLock);
  track->lastChangeTime = systimer_gettime();
  track->lastChangeSubject = subject;
  pthread_rwlock_unlock(&track->listenersLock);
}

}  // namespace

void rixaTrack_callListeners(RixaTrackSt *track, int32_t code, t_atom *subject) {
  pthread_rwlock_rdlock(&track->listenersLock);
  RixaListenerNode *node = track->listeners;
  while (node) {
    // Read before the call, because a callback that removes its own listener sends this node to
    // the pool, which rewrites next.
    RixaListenerNode *next = node->next;
    node->callback.track(node->user, track, code, subject);
    node = next;
  }
  pthread_rwlock_unlock(&track->listenersLock);
  // Must follow the unlock: stamp takes the same lock for writing and would block on this thread's
  // own read lock.
  stamp(track, nullptr);
}

void rixaTrack_changed(RixaTrackSt *track, int32_t code) {
  if (track->silent) return;
  rixaTrack_callListeners(track, code, nullptr);
}

// Records the change without calling the listeners.
void rixaTrack_changedWithSubject(RixaTrackSt *track, void *subject) {
  if (track->silent) return;
  stamp(track, subject);
}

double rixaTrack_getLastChange(RixaTrackSt *track, void **subject) {
  // One lock spans both reads, so time and subject belong to the same change.
  pthread_rwlock_rdlock(&track->listenersLock);
  double time = track->lastChangeTime;
  if (subject) *subject = track->lastChangeSubject;
  pthread_rwlock_unlock(&track->listenersLock);
  return time;
}
