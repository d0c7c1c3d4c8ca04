// Container holders under threads: messages that arrive on another thread are moved to the main
// thread, where they run one after the other under the container's lock.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "holderfixture.h"
#include "maxrixaholder.h"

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

// "refer" and the setters of "name", "numbuffers" and "bufferindex" sent from another thread while
// the main thread messages the same holder: every switch runs on the main thread, in order.
TEST_F(HolderTest, SwitchesAndSettersFromAnotherThreadRunOnTheMainThread) {
  RixaHolderSt *other = holder("@name shared");
  send(other, "addtrack kept");
  RixaHolderSt *h = holder();
  const int kRounds = 100;
  std::atomic<bool> done{false};
  std::thread sender([&] {
    for (int i = 0; i < kRounds; ++i) {
      send(h, "refer shared");
      send(h, "numbuffers 3");
      send(h, "bufferindex 3");
      send(h, "refer");
      send(h, "name mine");
      send(h, "refer");
    }
    send(h, "refer shared");
    send(h, "bufferindex 2");
    done = true;
  });
  while (!done) {
    hosttest::runMainQueue();
    send(h, "getnumbuffers");
  }
  sender.join();
  hosttest::runMainQueue();
  EXPECT_EQ(h->containerObject, other->containerObject) << "the last switch came last";
  EXPECT_EQ(container(h)->numBuffers, 3);
  EXPECT_EQ(h->bufferIndex, 1);
  EXPECT_EQ(container(h)->refCount, 2);
  EXPECT_TRUE(holdertest::console().empty());
}

}  // namespace
