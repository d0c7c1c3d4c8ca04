// Container holders under threads: messages that arrive on another thread are moved to the main
// thread, where they run one after the other under the container's lock.
#include "maxrixaholder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "holderfixture.h"

namespace {

using holdertest::HolderTest;
using holdertest::send;

TEST_F(HolderTest, MessagesFromAnotherThreadRunOnTheMainThread) {
  RixaHolderSt *h = holder();
  send(h, "addtrack a 1000");
  const int kMessages = 200;
  std::atomic<bool> done{false};
  // The scheduler thread of a patch sends while the main thread keeps running its queue.
  std::thread sender([&] {
    for (int i = 0; i < kMessages; ++i) {
      send(h, "track a append 1");
      send(h, "getnumtracks");
    }
    done = true;
  });
  while (!done) hosttest::runMainQueue();
  sender.join();
  hosttest::runMainQueue();
  EXPECT_EQ(container(h)->buffers[0][0]->size, kMessages) << "every deferred append ran once";
  EXPECT_EQ(holdertest::output().size(), size_t(kMessages)) << "every reply left the outlet";
}

}  // namespace
