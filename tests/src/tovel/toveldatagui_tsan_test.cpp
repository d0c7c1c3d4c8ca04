// A track edited through the tables on the main thread while other threads read it under the
// container's shared lock: readers never see a frame half written, and the announcements run with
// the lock free.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "toveldataguitest.h"

using namespace tovelgui;

namespace {

using TablesThreadsTest = TablesTest;

TEST_F(TablesThreadsTest, ReadersUnderTheSharedLockSeeWholeFrames) {
  RixaTrackSt *t = track(64, 1, 4, true, {}, 1);
  auto &heard = listen(t);
  auto *multibpf = table<_zenk_guiInterfaceMultibpf>("multibpf");
  auto *markers = table<_zenkGuiInterfaceMarkers>("markers");
  auto *wave = table<_zenkGuiInterfaceWave>("wave");
  std::atomic<bool> done{false};
  std::atomic<long> torn{0}, reads{0};

  auto reader = [&](bool throughTable) {
    while (!done.load()) {
      if (throughTable)
        multibpf->head.lock_data(t, container_);
      else
        rixaContainer_lockShared(container_);
      // Every frame is written whole: its four lanes are equal and its time is their value.
      for (int32_t f = 0; f < t->size; ++f) {
        const float *v = rixaTrack_getFrameData(t, f);
        for (int k = 1; k < 4; ++k)
          if (v[k] != v[0]) torn++;
        if (f > 0 && t->timeTags[f] < t->timeTags[f - 1]) torn++;
      }
      reads++;
      if (throughTable)
        multibpf->head.unlock_data(t, container_);
      else
        rixaContainer_unlock(container_);
    }
  };
  std::thread a(reader, false), b(reader, true);

  for (int i = 0; i < 3000; ++i) {
    Edit edit(&multibpf->head, t, container_);
    multibpf->insert_point(t, container_, -1, double(i % 500), float(i % 500));
    if (t->size > 32) {
      // Moving keeps the frame whole; a wave write over lane 0 alone would tear it, so it is undone
      // inside the same bracket.
      int to = markers->move(t, container_, nullptr, 0, double(t->timeTags[0]), -1, 1, -1, -1);
      wave->set(t, container_, 0, to, -1);
      wave->set(t, container_, 0, to, double(t->timeTags[to]));
      multibpf->remove_points(t, container_, 0, 8);
    }
  }
  while (reads.load() < 20) std::this_thread::yield();
  done = true;
  a.join();
  b.join();
  EXPECT_EQ(torn.load(), 0) << "no reader saw a frame or the time order half changed";
  ASSERT_FALSE(heard.empty());
  for (const Heard &h : heard) EXPECT_EQ(h.code, 1);
}

}  // namespace
