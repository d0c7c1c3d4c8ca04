// Stress under ThreadSanitizer: tracks handed over through a reference while the using side adopts
// and reads them, and track listeners added and removed while changes are announced.
#include "rixareference.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

TEST(RixaReferenceStress, PublisherAndReaderSwapTracks) {
  RixaReferenceSt ref;
  rixaReference_init(&ref);
  const int rounds = 20000;
  std::vector<RixaTrackSt *> kept;  // tracks the publisher keeps a count on, to check at the end
  std::atomic<bool> done{false};
  std::atomic<long> adopted{0};

  std::thread reader([&] {
    double sum = 0;
    while (!done.load()) {
      if (rixaReference_update(&ref)) adopted++;
      if (RixaTrackSt *t = rixaReference_getCurrent(&ref)) {
        // Read the whole track: it must stay alive while current.
        for (int32_t i = 0; i < t->size; i++) sum += t->mxData[i];
      }
    }
    rixaReference_update(&ref);
    EXPECT_GE(sum, 0.0);
  });

  for (int i = 0; i < rounds; i++) {
    RixaTrackSt *t = rixaTrack_createEmpty(16, 1, 1, 0, 0, 0);
    ASSERT_NE(t, nullptr);
    rixaTrack_append(t, 16, 1, 1);
    for (int32_t k = 0; k < 16; k++) t->mxData[k] = (float)i;
    rixaTrack_retain(t);
    rixaReference_setTrack(&ref, i % 97 == 0 ? nullptr : t);
    if (i % 3 == 0) {
      rixaReference_setTrack(&ref, t);  // republishing the same track
      kept.push_back(t);
    } else {
      rixaTrack_release(t);  // the reference (if it holds it) now has the last count
    }
  }
  done = true;
  reader.join();
  rixaReference_deinit(&ref);
  for (RixaTrackSt *t : kept) {
    EXPECT_EQ(t->refCount, 1) << "the reference gave back exactly what it took";
    rixaTrack_release(t);
  }
  EXPECT_GT(adopted.load(), 0);
}

struct Counter {
  std::atomic<long> calls{0};
};

void count(void *user, RixaTrackSt *, int32_t, t_atom *) { ((Counter *)user)->calls++; }

TEST(RixaReferenceStress, ListenersChangeWhileAnnouncing) {
  RixaTrackSt *t = rixaTrack_createEmpty(4, 1, 1, 0, 0, 0);
  rixaTrack_retain(t);
  Counter steady, flicker[8];
  pthread_rwlock_wrlock(&t->listenersLock);
  rixaTrack_addListener(t, &steady, count);
  pthread_rwlock_unlock(&t->listenersLock);
  std::atomic<bool> done{false};

  std::thread announcer([&] {
    while (!done.load()) rixaTrack_callListeners(t, RIXA_TRACK_DATA, nullptr);
  });
  std::thread changer([&] {
    for (int i = 0; i < 20000; i++) {
      pthread_rwlock_wrlock(&t->listenersLock);
      if (i % 2 == 0) rixaTrack_addListener(t, &flicker[i % 8], count);
      else rixaTrack_removeListener(t, &flicker[(i - 1) % 8]);
      pthread_rwlock_unlock(&t->listenersLock);
    }
  });
  // A second track's listeners share the node pool from a third thread.
  std::thread other([&] {
    RixaTrackSt *u = rixaTrack_createEmpty(1, 1, 1, 0, 0, 0);
    Counter c;
    for (int i = 0; i < 20000; i++) {
      pthread_rwlock_wrlock(&u->listenersLock);
      rixaTrack_addListener(u, &c, count);
      rixaTrack_removeListener(u, &c);
      pthread_rwlock_unlock(&u->listenersLock);
    }
    rixaTrack_delete(u);
  });
  changer.join();
  other.join();
  done = true;
  announcer.join();
  EXPECT_GT(steady.calls.load(), 0) << "the steady listener heard changes throughout";
  pthread_rwlock_wrlock(&t->listenersLock);
  rixaTrack_removeListener(t, &steady);
  EXPECT_EQ(t->listeners, nullptr) << "every flickering listener was removed";
  pthread_rwlock_unlock(&t->listenersLock);
  rixaTrack_release(t);
}

}  // namespace
