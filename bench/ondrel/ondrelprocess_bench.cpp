// Cost of one block of processWithCallback: steady granulation (mean), a 5 s grain made at the block's
// onset (worst case), and a bare windowed copy of the same samples as the limit.
#include <benchmark/benchmark.h>

#include <vector>

#include "benchengine.h"

namespace {

double playSegment(void *user, double onset) {
  auto *e = static_cast<OndrelSt *>(user);
  return ondrel_synthGrainSegmented(e, onset, static_cast<int>(onset / 441.0) % 50);
}

struct Markers {
  std::vector<double> times;
  Markers() {
    for (int i = 0; i < 50; ++i) times.push_back(i * 100.0);  // ms
  }
};

// Steady state: stereo, 100 ms grains every 10 ms (ten overlapping). Arg: block size.
void BM_BlockSteady(benchmark::State &state) {
  const int n = static_cast<int>(state.range(0));
  BenchEngine b(2, 2, n);
  Markers m;
  ondrel_setSourceMarkerTable(&b.e, m.times.data(), 1, 50, 0.001);
  ondrel_setDuration(&b.e, BenchEngine::frames(100));
  ondrel_setPeriod(&b.e, BenchEngine::frames(10));
  ondrel_setAttack(&b.e, BenchEngine::frames(5));
  ondrel_setRelease(&b.e, BenchEngine::frames(5));
  ondrel_syncGrainTime(&b.e);
  for (int i = 0; i < 200; ++i) ondrel_processWithCallback(&b.e, b.outPtrs.data(), n, playSegment, &b.e);
  for (auto _ : state) ondrel_processWithCallback(&b.e, b.outPtrs.data(), n, playSegment, &b.e);
  state.counters["blocks/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BlockSteady)->Arg(64)->Arg(256)->Arg(1024)->Unit(benchmark::kMicrosecond);

// Worst case: every block has one onset that makes a 5 s stereo grain. Arg: block size.
void BM_BlockLongGrainOnset(benchmark::State &state) {
  const int n = static_cast<int>(state.range(0));
  BenchEngine b(2, 2, n);
  Markers m;
  ondrel_setSourceMarkerTable(&b.e, m.times.data(), 1, 50, 0.001);
  ondrel_setDuration(&b.e, BenchEngine::frames(5000));
  ondrel_setPeriod(&b.e, n);
  ondrel_syncGrainTime(&b.e);
  for (auto _ : state) ondrel_processWithCallback(&b.e, b.outPtrs.data(), n, playSegment, &b.e);
  state.counters["blocks/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BlockLongGrainOnset)->Arg(64)->Arg(256)->Arg(1024)->Unit(benchmark::kMicrosecond);

// The limit: multiply a 5 s stereo stretch by a linear window and add it into two planar outputs.
void BM_BareWindowedCopy(benchmark::State &state) {
  const int frames = static_cast<int>(BenchEngine::frames(static_cast<double>(state.range(0))));
  std::vector<float> src(static_cast<size_t>(frames) * 2, 0.25f), dst0(frames), dst1(frames);
  const float step = 1.0f / frames;
  for (auto _ : state) {
    for (int k = 0; k < frames; ++k) {
      const float w = k * step;
      dst0[k] += src[2 * k] * w;
      dst1[k] += src[2 * k + 1] * w;
    }
    benchmark::DoNotOptimize(dst0.data());
    benchmark::DoNotOptimize(dst1.data());
  }
}
BENCHMARK(BM_BareWindowedCopy)->Arg(10)->Arg(5000)->Unit(benchmark::kMicrosecond);

}  // namespace
