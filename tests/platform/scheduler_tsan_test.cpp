// Deferral and the console from several threads at once, for ThreadSanitizer.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "host/host.h"
#include "host/testing.h"

namespace {
std::atomic<int> count{0};
void bump(void *, t_symbol *, long, t_atom *) { count.fetch_add(1); }
}  // namespace

TEST(DeferThreads, EveryTaskFromEveryThreadRunsOnce) {
  hosttest::setMainThread();
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([] {
      for (int i = 0; i < 200; ++i) {
        defer_medium(nullptr, (method)bump, gensym("m"), 0, nullptr);
        defer_low(nullptr, (method)bump, gensym("l"), 0, nullptr);
        post("from a thread");
      }
    });
  // The main thread drains while the others fill.
  for (long spins = 0; count.load() < 1600 && spins < 10000000; ++spins) {
    hosttest::runMainQueue();
    std::this_thread::yield();
  }
  for (auto &th : threads) th.join();
  hosttest::runMainQueue();
  EXPECT_EQ(count.load(), 1600) << "no task is lost or run twice";
  EXPECT_EQ(hosttest::takeConsole().size(), 800u);
}
