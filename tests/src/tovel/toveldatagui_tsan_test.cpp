// A track edited through the tables on the main thread while other threads read it under the
// container's shared lock: readers never see a frame half written, and the announcements run with
// the lock free. A sound edited in place through the buffer tables while an audio thread copies it
// as a synthesiser does: plainly while no edit runs, atomically while one does.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "audiobuffer.h"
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

// Every in-place writer of the buffer tables, and a view's own writes inside an edit bracket, keep
// out of the plain copies: ThreadSanitizer reports any that does not.
TEST_F(TablesThreadsTest, SoundEditsNeverOverlapAPlainCopy) {
  t_buffer *b = buffer(512, 2);
  auto *wave = table<_zenkGuiInterfaceWave>("buffer_wave");
  auto *multiwave = table<_zenkGuiInterfaceMultiwave>("buffer_multiwave");
  auto *matrix = table<_zenkGuiInterfaceMatrix>("buffer_matrix");
  auto *pixels = table<_zenk_guiInterfacePixels>("buffer_pixels");
  std::atomic<bool> done{false};
  std::atomic<long> plain{0}, atomic{0};

  std::thread audio([&] {
    std::vector<float> copy(1024);
    while (!done.load()) {
      if (!buffer_enteruse(b)) {
        buffer_leaveuse(b);
        continue;
      }
      if (audioBuffer_enterSteadyRead()) {
        std::memcpy(copy.data(), b->b_samples, copy.size() * sizeof(float));
        audioBuffer_leaveSteadyRead();
        plain++;
      } else {
        for (size_t i = 0; i < copy.size(); ++i)
          copy[i] = std::atomic_ref<float>(b->b_samples[i]).load(std::memory_order_relaxed);
        atomic++;
      }
      buffer_leaveuse(b);
    }
  });

  for (int i = 0; i < 400; ++i) {
    const int at = i % 500;
    wave->set(b, nullptr, 0, at, 0.5);
    wave->interpolate(b, nullptr, 0, at, at + 8, -1, 1);
    wave->increment(b, nullptr, 0, at, at + 4, 0.25);
    wave->shift_data(b, nullptr, 0, at, 2);
    wave->delete_interval(b, nullptr, 0, at, at + 1);
    multiwave->set(b, nullptr, 1, at, 0.5);
    multiwave->interpolate(b, nullptr, 1, at, at + 8, 1, -1);
    multiwave->increment(b, nullptr, 1, at, at + 4, -0.25);
    multiwave->shift_data(b, nullptr, at, 2);
    multiwave->delete_interval(b, nullptr, at, at + 1);
    matrix->set_float(b, nullptr, at, 1, 0.75);
    pixels->set_value(b, nullptr, at, 0, 0.125);
    // As a paste: the view writes through the table's pointer inside its edit bracket.
    float *p = nullptr;
    int size = 0, stride = 1;
    wave->head.begin_edit(b, nullptr);
    wave->get_ptr(b, nullptr, 0, &p, &size, &stride);
    if (p && at < size)
      std::atomic_ref<float>(p[size_t(at) * size_t(stride)]).store(0.0f, std::memory_order_relaxed);
    wave->head.end_edit(b, nullptr);
  }
  while (plain.load() < 20) std::this_thread::yield();
  done = true;
  audio.join();
  EXPECT_GT(plain.load(), 0);
}

}  // namespace
