// The container lock under threads: contended takes from many threads, and takes by a thread that
// already holds it (a listener locking its own container), which are refused without releasing
// the outer hold.
#include <errno.h>
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "host/testing.h"
#include "rixacontainer.h"

namespace {

struct ContainerFixture : ::testing::Test {
  RixaContainerSt c;
  void SetUp() override {
    ASSERT_EQ(rixaContainer_init(&c), 1);
    hosttest::takeConsole();
  }
  void TearDown() override { rixaContainer_deinit(&c); }
  // pthread's answer to a try of the lock from another thread (0 when it could be had).
  int tryFromAnotherThread(bool exclusive) {
    int rc = -1;
    std::thread([&] {
      rc = exclusive ? pthread_rwlock_trywrlock(&c.lock) : pthread_rwlock_tryrdlock(&c.lock);
      if (rc == 0) pthread_rwlock_unlock(&c.lock);
    }).join();
    return rc;
  }
  static size_t errorsContaining(const std::vector<hosttest::ConsoleLine> &lines, const std::string &text) {
    size_t n = 0;
    for (const auto &l : lines)
      n += l.kind == hosttest::ConsoleKind::Error && l.text.find(text) != std::string::npos;
    return n;
  }
};

struct ReentrantCase {
  const char *name;
  bool callerExclusive;
  bool listenerExclusive;
};

// A listener that breaks the rule and locks the container it is called for, then unlocks it.
void lockingListener(void *user, RixaContainerSt *c, int32_t, int32_t, t_atom *) {
  bool exclusive = *static_cast<bool *>(user);
  if (exclusive)
    rixaContainer_lockExclusive(c);
  else
    rixaContainer_lockShared(c);
  rixaContainer_unlock(c);
}

TEST_F(ContainerFixture, ListenerTakingTheLockIsRefusedAndTheCallerKeepsItsHold) {
  const ReentrantCase cases[] = {
      {"exclusive caller, exclusive listener", true, true},
      {"exclusive caller, shared listener", true, false},
      {"shared caller, exclusive listener", false, true},
      {"shared caller, shared listener", false, false},
  };
  for (const ReentrantCase &k : cases) {
    SCOPED_TRACE(k.name);
    bool listenerExclusive = k.listenerExclusive;
    rixaContainer_addListener(&c, &listenerExclusive, lockingListener);
    if (k.callerExclusive)
      rixaContainer_lockExclusive(&c);
    else
      rixaContainer_lockShared(&c);
    rixaContainer_callListeners(&c, RIXA_CONTAINER_REPLACED, -1, nullptr);
    // Whatever the listener did, the caller's hold is intact: no writer may come in.
    EXPECT_EQ(tryFromAnotherThread(true), EBUSY);
    if (k.callerExclusive) {
      EXPECT_EQ(tryFromAnotherThread(false), EBUSY);
    }
    rixaContainer_unlock(&c);
    EXPECT_EQ(tryFromAnotherThread(true), 0) << "the caller's unlock released the lock";
    EXPECT_EQ(errorsContaining(hosttest::takeConsole(), "lock taken again by the thread that holds it"), 1u);
    rixaContainer_removeListener(&c, &listenerExclusive);
  }
}

TEST_F(ContainerFixture, UnlockWithoutHoldingIsRefused) {
  rixaContainer_unlock(&c);
  EXPECT_EQ(errorsContaining(hosttest::takeConsole(), "does not hold its lock"), 1u);
  // The lock still works both ways afterwards.
  rixaContainer_lockShared(&c);
  EXPECT_EQ(tryFromAnotherThread(false), 0);
  EXPECT_EQ(tryFromAnotherThread(true), EBUSY);
  rixaContainer_unlock(&c);
  rixaContainer_lockExclusive(&c);
  EXPECT_EQ(tryFromAnotherThread(false), EBUSY);
  rixaContainer_unlock(&c);
  EXPECT_EQ(tryFromAnotherThread(true), 0);
  EXPECT_TRUE(hosttest::takeConsole().empty());
}

TEST_F(ContainerFixture, WritersAndReadersContendingTheLock) {
  const int kWriters = 3, kReaders = 3, kRounds = 300;
  std::atomic<bool> inconsistent{false};
  std::vector<std::thread> threads;
  for (int w = 0; w < kWriters; ++w)
    threads.emplace_back([&, w] {
      for (int i = 0; i < kRounds; ++i) {
        rixaContainer_lockExclusive(&c);
        RixaTrackSt *t = rixaTrack_createEmpty(4, 1, 1, 0, 0, 0);
        int32_t index = rixaContainer_addTrack(&c, 0, t, nullptr);
        rixaContainer_setNumBuffers(&c, 1 + (i + w) % 3);
        if (i % 2) rixaContainer_removeTrack(&c, index);
        rixaContainer_unlock(&c);
      }
    });
  for (int r = 0; r < kReaders; ++r)
    threads.emplace_back([&] {
      for (int i = 0; i < kRounds; ++i) {
        rixaContainer_lockShared(&c);
        for (int32_t b = 0; b < c.numBuffers; ++b)
          for (int32_t t = 0; t < c.numTracks; ++t)
            if (!rixaContainer_getTrackByIndex(&c, b, t)) inconsistent = true;
        rixaContainer_unlock(&c);
      }
    });
  for (auto &t : threads) t.join();
  EXPECT_FALSE(inconsistent) << "readers never saw a change half made";
  EXPECT_EQ(c.numTracks, kWriters * kRounds / 2);
  EXPECT_TRUE(hosttest::takeConsole().empty()) << "plain contention reports nothing";
}

}  // namespace
