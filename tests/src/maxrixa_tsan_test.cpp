// Holders' counts on a named container object change from any thread; only the last release frees.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "host/host.h"
#include "host/testing.h"
#include "maxrixa.h"

// Races one container's reference count from four threads, first with balanced retain and release
// pairs, then with releases alone. maxrixaContainer_create hands back an object whose count is 0,
// so the caller must retain it before releasing it.
TEST(ContainerCount, RetainAndReleaseFromManyThreads) {
  maxrixaContainer_initGlobalClass();
  rixacont_st *x = maxrixaContainer_create(gensym("threads"));
  ASSERT_NE(x, nullptr);
  // This reference keeps the count at 1 or more while the threads run, so none of their releases
  // can reach 0 and free x under another thread.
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
  maxrixaContainer_release(x);
  EXPECT_FALSE(object_isvalid(x));
}

TEST(ContainerCount, ConcurrentLastReleasesFreeOnce) {
  maxrixaContainer_initGlobalClass();
  for (int round = 0; round < 200; ++round) {
    rixacont_st *x = maxrixaContainer_create(nullptr);
    ASSERT_NE(x, nullptr);
    // All retains come before the first thread starts: the count goes from 0 to 4, and four
    // releases take it back to 0.
    for (int h = 0; h < 4; ++h) maxrixaContainer_retain(x);
    std::vector<std::thread> threads;
    for (int h = 0; h < 4; ++h) threads.emplace_back([x] { maxrixaContainer_release(x); });
    for (auto &th : threads) th.join();
    ASSERT_FALSE(object_isvalid(x)) << "exactly one of the releases saw the count reach 0 and freed it";
  }
}
