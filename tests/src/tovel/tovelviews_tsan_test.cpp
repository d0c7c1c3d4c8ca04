// A worker thread announcing changes of a shown track while the box rebuilds, re-points and
// frees its views on the main thread: the listener only queues, the views change on the main
// thread, and every reference the box took comes back.
#include <atomic>
#include <functional>
#include <thread>

#include "maxrixaglue.h"
#include "tovelfixture.h"

using namespace toveltest;

TEST_F(TovelTest, TrackStormDuringRebuildsAndFree) {
  tovel_st *keeper = box("@name storm @numbuffers 2");
  for (const char *name : {"a", "b", "c"}) send(keeper, std::string("addtrack ") + name + " 64 1 1");
  RixaContainerSt *c = tovel_container(keeper);
  RixaTrackSt *t = rixaContainer_getTrackByIndex(c, 0, 1);
  const int32_t before = __atomic_load_n(&t->refCount, __ATOMIC_SEQ_CST);
  for (int round = 0; round < 10; ++round) {
    tovel_st *x = box("@name storm");
    // The worker announces a burst of changes each time the main thread asks for one, while the
    // main thread rebuilds, switches buffers or frees the box; the queued work runs after it.
    std::atomic<bool> stop{false};
    std::atomic<int> asked{0}, done{0};
    std::thread worker([&] {
      t_atom append, gui;
      atom_setsym(&append, gensym("append"));
      atom_setsym(&gui, gensym("gui"));
      int seen = 0;
      while (!stop) {
        const int burst = asked.load();
        if (burst == seen) {
          std::this_thread::yield();
          continue;
        }
        for (int i = 0; i < 100; ++i) {
          rixaTrack_callListeners(t, 2, &append);
          rixaTrack_callListeners(t, 1, nullptr);
          rixaTrack_callListeners(t, 4, &gui);
          rixaTrack_callListeners(t, 3, nullptr);
        }
        seen = burst;
        done = burst;
      }
    });
    const auto during = [&](int burst, const std::function<void()> &work) {
      asked = burst;
      work();
      while (done.load() != burst) std::this_thread::yield();
    };
    for (int i = 1; i <= 4; ++i) {
      during(i, [&] {
        {
          MaxrixaContainerLock lock(c, true);
          rixaContainer_callListeners(c, 0, -1, nullptr);
        }
        tovel_reinit_editors(x);
        x->holder.bufferIndex = i % 2;
        tovel_change_current_bufferindex_delayed(x, nullptr, 0, nullptr);
      });
      hosttest::runMainQueue();
    }
    during(5, [&] { object_free(ob(x)); });
    stop = true;
    worker.join();
    hosttest::runMainQueue();
    EXPECT_EQ(__atomic_load_n(&t->refCount, __ATOMIC_SEQ_CST), before) << "round " << round;
  }
}
