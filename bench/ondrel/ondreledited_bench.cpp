// Grain making while a view edits the sound in place, beside the same grains of a sound no view
// edits: the copy a grain makes of a sound that may change under it reads each sample on its own
// (relaxed atomic loads), where a steady sound's copy is plain and vectorised. In a program of its
// own, so that the engine's main program keeps its code layout and figures.
#include <benchmark/benchmark.h>

#include "benchengine.h"
#include "ondrelinternal.h"

namespace {

// Args: grain length in ms, outputs (= source channels), and 1 for a steady sound (the baseline).
void BM_GrainWhileEdited(benchmark::State &state) {
  const int outputs = static_cast<int>(state.range(1));
  const bool steady = state.range(2) != 0;
  BenchEngine b(outputs, outputs, 64);
  ondrel_setSourceSteady(&b.e, steady ? 1 : 0);
  ondrel_setAttack(&b.e, -0.1);
  ondrel_setRelease(&b.e, -0.1);
  const double d = BenchEngine::frames(static_cast<double>(state.range(0)));
  int64_t frames = 0;
  for (auto _ : state) {
    ondrel_makeGrain(&b.e, 0, 0, 1000.25, 0, d, -0.1, -0.1, 0.5, 1.0);
    frames += b.e.grainFrames;
  }
  state.counters["frames/s"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
  state.SetLabel(steady ? "baseline: a steady sound" : "a sound a view edits in place");
}
BENCHMARK(BM_GrainWhileEdited)
    ->ArgsProduct({{10, 1000}, {1, 2, 8}, {0, 1}})
    ->ArgNames({"ms", "outputs", "steady"})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
