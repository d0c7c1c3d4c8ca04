// The control thread sets parameters, play head, triggers and windows while the audio thread renders.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

#include "enginefixture.h"
#include "ondrel.h"
#include "windows.h"

// Renders 400 blocks of 64 samples on the test's own thread while a second thread keeps calling
// the engine's setters, with no lock taken here. The play head, period, filter and window tables
// therefore change between and during blocks. The atomic flag ends the control loop, and the
// samples are then checked to be finite.
TEST(EngineThreads, SettersRaceNothingWithTheAudioThread) {
  TestEngine t{2000, 2, 2, 4.0, 64};
  t.setSource(4000, 2, [](int k, int c) { return std::sin(0.01f * k * (c + 1)); });
  // The sizes follow 2^n + 1 for the exponent passed along: 2049 for 11, 257 for 8.
  std::vector<float> hannA(2049), hannB(257);
  wind_fillHann(hannA.data(), 11);
  wind_fillHann(hannB.data(), 8);
  const double marks[] = {0, 10, 20, 30, 40, 50, 60, 70, 80, 90};
  ondrel_setSourceMarkerTable(&t.e, marks, 1, 10, 0.001);
  ondrel_setSourceAudioFrames(&t.e, t.source.data(), 4000, 2, 44100.0);
  ondrel_setPeriod(&t.e, -1);
  ondrel_setDuration(&t.e, -1);
  ondrel_syncGrainTime(&t.e);

  std::atomic<bool> done{false};
  std::thread control([&] {
    for (int i = 0; !done.load(); ++i) {
      ondrel_setPlayPosition(&t.e, i % 300);
      ondrel_setPlaySpeed(&t.e, (i % 5) * 0.25);
      ondrel_setPlaySegment(&t.e, 0, 400);
      ondrel_setPlayMode(&t.e, i % 3);
      ondrel_setPeriod(&t.e, i % 4 == 0 ? 30.0 : -1.0);
      ondrel_setLevel(&t.e, -(i % 20));
      ondrel_setFilterMode(&t.e, i % 10);
      ondrel_setFilterFreq(&t.e, 0.1 + (i % 8) * 0.1);
      ondrel_setResampling(&t.e, (i % 24) * 100 - 1200);
      if (i % 2)
        ondrel_setWindowTables(&t.e, hannA.data(), hannA.data(), 11);
      else
        ondrel_setWindowTables(&t.e, hannB.data(), hannB.data(), 8);
      ondrel_setAdvance(&t.e, i % 500);
      ondrel_syncGrainTime(&t.e);
      if (i % 50 == 0) ondrel_resetOutputs(&t.e);
      (void)ondrel_getPlayPosition(&t.e);
    }
  });
  auto cb = [](void *user, double onset) {
    auto *e = static_cast<OndrelSt *>(user);
    return ondrel_synthGrainSegmented(e, onset, static_cast<int>(onset) % 10);
  };
  for (int b = 0; b < 400; ++b) {
    t.render(64, cb, &t.e);
    // Keeps the recording short: the last clearing at b = 350 leaves 49 blocks, 3136 samples per
    // output, for the final check.
    if (b % 50 == 0) t.recorded.assign(2, {});
  }
  done = true;
  // Must come before the assertions, which may return early: destroying a joinable thread
  // terminates the program.
  control.join();
  for (const auto &out : t.recorded)
    for (float v : out) ASSERT_TRUE(std::isfinite(v)) << "finite output under concurrent setters";
}
