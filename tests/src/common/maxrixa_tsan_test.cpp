// Holders' counts on a named container object change from any thread; only the last release frees,
// and it frees on the main thread.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "host/host.h"
#include "host/testing.h"
#include "maxrixa.h"
#include "rixacontainer.h"

TEST(ContainerCount, RetainAndReleaseFromManyThreads) {
  maxrixaContainer_initGlobalClass();
  rixacont_st *x = maxrixaContainer_create(gensym("threads"));
  ASSERT_NE(x, nullptr);
  // The count starts at 0 after create, so this one retain is what keeps the object alive. While
  // the threads run, the count moves between 1 and 5, and no release inside the loop can be the
  // last.
  maxrixaContainer_retain(x);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([x] {
      for (int i = 0; i < 2000; ++i) {
        maxrixaContainer_retain(x);
        maxrixaContainer_release(x);
      }
    });
  for (auto &th : threads) th.join();
  EXPECT_EQ(x->container.refCount, 1) << "balanced retains and releases leave the count as it was";
  EXPECT_EQ(maxrixaContainer_getByName(gensym("threads")), x) << "and never freed the object meanwhile";
  // This takes the count from 1 to 0 on the main thread, so the object is gone at once, with no
  // need to run the queue.
  maxrixaContainer_release(x);
  EXPECT_FALSE(object_isvalid(x));
}

TEST(ContainerCount, ConcurrentLastReleasesFreeOnce) {
  maxrixaContainer_initGlobalClass();
  for (int round = 0; round < 200; ++round) {
    rixacont_st *x = maxrixaContainer_create(nullptr);
    ASSERT_NE(x, nullptr);
    // Four retains against four releases bring the count from 4 to 0 in whatever order the threads
    // run. The many rounds give the interleavings a chance to vary.
    for (int h = 0; h < 4; ++h) maxrixaContainer_retain(x);
    std::vector<std::thread> threads;
    for (int h = 0; h < 4; ++h) threads.emplace_back([x] { maxrixaContainer_release(x); });
    // The joins come before the queue is run, so a free queued by any of the threads is already
    // waiting there.
    for (auto &th : threads) th.join();
    EXPECT_EQ(hosttest::runMainQueue(), 1) << "exactly one of the releases saw the count reach 0";
    ASSERT_FALSE(object_isvalid(x)) << "and the main thread freed it";
  }
}

// Records on which thread the container's listeners heard of its end.
struct EndWitness {
  // A default id stands for no thread, so it cannot equal the main thread's id unless the witness
  // was called.
  std::thread::id heardOn;
  int calls = 0;
};
void witness(void *user, RixaContainerSt *, int32_t code, int32_t, t_atom *) {
  auto *w = static_cast<EndWitness *>(user);
  w->heardOn = std::this_thread::get_id();
  w->calls++;
}

TEST(ContainerCount, LastReleaseOnAnotherThreadFreesOnTheMainThread) {
  maxrixaContainer_initGlobalClass();
  t_symbol *name = gensym("leaving");
  rixacont_st *x = maxrixaContainer_create(name);
  ASSERT_NE(x, nullptr);
  maxrixaContainer_retain(x);
  EndWitness w;
  rixaContainer_lockExclusive(&x->container);
  rixaContainer_addTrack(&x->container, 0, rixaTrack_createEmpty(4, 1, 1, 0, 0, 0), gensym("t"));
  rixaContainer_addListener(&x->container, &w, witness);
  rixaContainer_unlock(&x->container);
  // Drops whatever was heard during the setup, so that only calls caused by the release are
  // counted.
  w.calls = 0;

  std::thread([x] { maxrixaContainer_release(x); }).join();
  EXPECT_TRUE(object_isvalid(x)) << "the releasing thread did not free it";
  EXPECT_EQ(maxrixaContainer_getByName(name), x) << "nor unbind it";
  EXPECT_EQ(w.calls, 0);
  hosttest::runMainQueue();
  EXPECT_FALSE(object_isvalid(x));
  EXPECT_EQ(maxrixaContainer_getByName(name), nullptr);
  EXPECT_EQ(w.calls, 1) << "the listeners heard of the cleared content once";
  EXPECT_EQ(w.heardOn, std::this_thread::get_id()) << "on the main thread";
}

TEST(ContainerCount, TakenAgainBeforeTheMainThreadFreesItStays) {
  maxrixaContainer_initGlobalClass();
  t_symbol *name = gensym("comeback");
  rixacont_st *x = maxrixaContainer_create(name);
  ASSERT_NE(x, nullptr);
  maxrixaContainer_retain(x);
  std::thread([x] { maxrixaContainer_release(x); }).join();
  // A holder on the main thread finds it by name before the queued free runs.
  rixacont_st *again = maxrixaContainer_replace(nullptr, name, 0, nullptr);
  ASSERT_EQ(again, x);
  // The free was queued when the count was 0, but the replace has raised it to 1 since. The queued
  // call therefore has to look at the count again when it runs.
  hosttest::runMainQueue();
  EXPECT_TRUE(object_isvalid(x)) << "held again, so not freed";
  EXPECT_EQ(maxrixaContainer_getByName(name), x);
  maxrixaContainer_release(x);
  EXPECT_FALSE(object_isvalid(x)) << "the main thread's own last release frees at once";
}
