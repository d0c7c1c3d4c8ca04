// Grain making throughput: by grain length, outputs, filter, window kind and resampling.
#include <benchmark/benchmark.h>

#include "benchengine.h"
#include "ondrelinternal.h"

namespace {

// One grain per iteration, pasted at the block start (the ring is never read: only making counts).
void runGrains(benchmark::State &state, BenchEngine &b, double ms, double resampling) {
  const double d = BenchEngine::frames(ms);
  ondrel_setAttack(&b.e, -0.1);
  ondrel_setRelease(&b.e, -0.1);
  int64_t frames = 0;
  for (auto _ : state) {
    ondrel_makeGrain(&b.e, 0, 0, 1000.25, 0, d, -0.1, -0.1, 0.5, resampling);
    frames += b.e.grainFrames;
  }
  state.counters["grains/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["frames/s"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
}

// Args: grain length in ms, outputs (= source channels, one grain channel per output).
void BM_Grain(benchmark::State &state) {
  const int outputs = static_cast<int>(state.range(1));
  BenchEngine b(outputs, outputs, 64);
  runGrains(state, b, static_cast<double>(state.range(0)), 1.0);
}
BENCHMARK(BM_Grain)->ArgsProduct({{10, 100, 1000, 5000}, {1, 2, 8}})->Unit(benchmark::kMicrosecond);

// Args: grain length in ms, filter mode (0 off, 1 low-pass, 7 peaking); stereo.
void BM_GrainFilter(benchmark::State &state) {
  BenchEngine b(2, 2, 64);
  ondrel_setFilterMode(&b.e, static_cast<int>(state.range(1)));
  ondrel_setFilterFreq(&b.e, 0.2);
  ondrel_setFilterGain(&b.e, 6);
  runGrains(state, b, static_cast<double>(state.range(0)), 1.0);
}
BENCHMARK(BM_GrainFilter)->ArgsProduct({{10, 1000}, {0, 1, 7}})->Unit(benchmark::kMicrosecond);

// Args: grain length in ms, window (0 trapezoid, 1 cosine table); stereo.
void BM_GrainWindow(benchmark::State &state) {
  BenchEngine b(2, 2, 64);
  if (state.range(1) == 1) ondrel_setWindowTables(&b.e, b.hann.data(), b.hann.data(), 11);
  runGrains(state, b, static_cast<double>(state.range(0)), 1.0);
}
BENCHMARK(BM_GrainWindow)->ArgsProduct({{10, 1000}, {0, 1}})->Unit(benchmark::kMicrosecond);

// Args: grain length in ms, resampling in percent (100 takes the constant-row path); stereo.
void BM_GrainResampling(benchmark::State &state) {
  BenchEngine b(2, 2, 64);
  runGrains(state, b, static_cast<double>(state.range(0)), state.range(1) / 100.0);
}
BENCHMARK(BM_GrainResampling)->ArgsProduct({{10, 1000}, {100, 73, 150, 400}})->Unit(benchmark::kMicrosecond);

// Gains mode: one grain channel spread over every output. Args: grain length in ms, outputs.
void BM_GrainGains(benchmark::State &state) {
  const int outputs = static_cast<int>(state.range(1));
  BenchEngine b(outputs, 1, 64);
  std::vector<float> gains(outputs, 0.5f);
  ondrel_setDistributionGains(&b.e, gains.data());
  runGrains(state, b, static_cast<double>(state.range(0)), 1.0);
}
BENCHMARK(BM_GrainGains)->ArgsProduct({{10, 1000}, {2, 8}})->Unit(benchmark::kMicrosecond);

}  // namespace
