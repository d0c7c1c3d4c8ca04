// rixa.track under threads: the holder appends on the main thread while the box queries from
// another thread; each query reads the track under the container's shared lock and sends after it.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "holderfixture.h"

namespace {

using holdertest::HolderTest;
using holdertest::send;

TEST_F(HolderTest, QueriesOnAnotherThreadMeetAppendsOnTheMainThread) {
  ASSERT_EQ(module_load(RIXA_TRACK_MODULE), MAX_ERR_NONE);
  RixaHolderSt *h = holder("@name box");
  send(h, "addtrack notes 400 2 @timetagged yes");
  t_atom args[2] = {hosttest::symAtom("box"), hosttest::symAtom("notes")};
  t_object *box = hostpatch::newObject(CLASS_BOX, gensym("rixa.track"), 2, args);
  ASSERT_NE(box, nullptr);
  const int kAppends = 300;
  std::atomic<bool> done{false};
  std::atomic<long> queries{0};
  // Only this thread sends to the box, as a patch's scheduler thread would; its own edits are
  // moved to the main thread.
  std::thread reader([&] {
    for (long i = 0; !done; ++i) {
      send(box, "get -1");
      send(box, "getmean");
      send(box, "getsize");
      if (i % 8 == 0) send(box, "append 1000 3 4");
      ++queries;
    }
  });
  // The appends start once the box is being queried: on a fast build they could all be over
  // before the other thread ran at all.
  while (queries.load() == 0) std::this_thread::yield();
  for (int i = 0; i < kAppends; ++i) {
    send(h, "track notes append " + std::to_string(i) + " 1 2");
    hosttest::runMainQueue();
  }
  done = true;
  reader.join();
  hosttest::runMainQueue();
  EXPECT_GE(container(h)->buffers[0][0]->size, kAppends)
      << "every append of the holder ran, and the box's too";
  EXPECT_GT(queries.load(), 0);
  hosttest::takeOutput();
  object_free(box);
}

}  // namespace
