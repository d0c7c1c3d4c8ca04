// Painting a long stereo track's wave into 1000 pixels: the first paint builds the summary and is
// compared with one plain min/max pass over the same samples (the baseline, in this program); a
// repaint after zoom or scroll reads only the summary, so its time stays flat from 1M to 30M
// frames. Each paint benchmark reports its ratio to the baseline as a counter. The first paint is
// measured as a view makes it after its data changed (its summary rebuilt in the memory the last
// build used) and as a new view makes it (a new summary), for sounds of 10 to 120 minutes.
#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <vector>

#include "WaveGraphicsCanvas.h"
#include "WaveRenderer.h"
#include "WaveSummary.h"

namespace {

constexpr int kWidth = 1000, kHeight = 200;
constexpr int64_t kMinute = 60 * 44100;

// Interleaved stereo frames: a tone with a slow swell, and a rare NaN, as a recorded track holds.
// Made as long as the longest benchmark run so far asks, before its timing starts.
const std::vector<float> &stereo(int64_t frames = 0) {
  static std::vector<float> d;
  const int64_t made = int64_t(d.size() / 2);
  if (frames > made) {
    d.resize(size_t(frames) * 2);
    for (int64_t i = made; i < frames; ++i) {
      const float v = float(std::sin(0.05 * double(i % 100000)) * (0.5 + 0.5 * std::sin(1e-6 * double(i))));
      d[size_t(2 * i)] = v;
      d[size_t(2 * i + 1)] = -v;
    }
    d[size_t(2 * 12345)] = std::nanf("");
  }
  return d;
}

// The baseline: one plain min/max pass over channel 0.
void minMaxPass(int64_t frames) {
  const float *p = stereo().data();
  float mn = p[0], mx = p[0];
  for (int64_t i = 1; i < frames; ++i) {
    mn = std::min(mn, p[2 * i]);
    mx = std::max(mx, p[2 * i]);
  }
  benchmark::DoNotOptimize(mn);
  benchmark::DoNotOptimize(mx);
}

// Channel 0 over the whole width at `zoom`, scrolled to `start` (a fraction of the domain).
void paint(const WaveSummary &summary, int64_t frames, float zoom, float start) {
  juce::Image image(juce::Image::ARGB, kWidth, kHeight, true);
  juce::Graphics g(image);
  WaveGraphicsCanvas canvas(g, false);
  WaveRenderer::Request r;
  r.map.domainExtent = kWidth;
  r.map.domainLength = float(double(frames - 1) / 44.1);
  r.map.domainZoom = zoom;
  r.map.domainOffset = -start * r.map.domainLength;
  r.map.step = 1.0 / 44.1;
  r.map.viewMin = -1.0f;
  r.map.viewRange = 2.0f;
  r.map.laneSize = kHeight;
  r.values = stereo().data();
  r.size = frames;
  r.stride = 2;
  r.summary = &summary;
  r.colour = juce::Colours::black;
  r.meanFill = juce::Colours::grey;
  r.meanEdge = juce::Colours::darkgrey;
  WaveRenderer::render(canvas, r);
}

// A new view's first paint: a new summary.
void firstPaint(int64_t frames) {
  WaveSummary summary;
  summary.build(stereo().data(), frames, 2);
  paint(summary, frames, 1.0f, 0.0f);
}

// The first paint after the data changed: the view's summary forgotten and built again.
void paintAfterChange(WaveSummary &summary, int64_t frames) {
  summary.clear();
  summary.build(stereo().data(), frames, 2);
  paint(summary, frames, 1.0f, 0.0f);
}

// The thread's processor time, so that the ratios hold on a busy machine.
double cpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

// The shortest of a few runs, in seconds of processor time.
template <typename F>
double shortest(F f) {
  double best = 1e30;
  for (int k = 0; k < 3; ++k) {
    const double t0 = cpuSeconds();
    f();
    best = std::min(best, cpuSeconds() - t0);
  }
  return best;
}

void BM_MinMaxBaseline(benchmark::State &state) {
  const int64_t frames = state.range(0);
  stereo(frames);  // made once, before any timing
  for (auto _ : state) minMaxPass(frames);
  state.SetItemsProcessed(state.iterations() * frames);
}

void BM_FirstPaintWithSummary(benchmark::State &state) {
  const int64_t frames = state.range(0);
  stereo(frames);  // made once, before any timing
  for (auto _ : state) firstPaint(frames);
  state.SetItemsProcessed(state.iterations() * frames);
  state.counters["ratio_to_minmax"] =
      shortest([&] { firstPaint(frames); }) / shortest([&] { minMaxPass(frames); });
}

void BM_FirstPaintAfterChange(benchmark::State &state) {
  const int64_t frames = state.range(0);
  stereo(frames);  // made once, before any timing
  WaveSummary summary;
  summary.build(stereo().data(), frames, 2);  // the view's paint before the change
  for (auto _ : state) paintAfterChange(summary, frames);
  state.SetItemsProcessed(state.iterations() * frames);
  state.counters["ratio_to_minmax"] =
      shortest([&] { paintAfterChange(summary, frames); }) / shortest([&] { minMaxPass(frames); });
}

void BM_RepaintAfterZoom(benchmark::State &state) {
  const int64_t frames = state.range(0);
  stereo(frames);  // made once, before any timing
  WaveSummary summary;
  summary.build(stereo().data(), frames, 2);
  int k = 0;
  for (auto _ : state) paint(summary, frames, 4.0f, 0.1f * float(k++ % 7));
  state.counters["ratio_to_minmax"] =
      shortest([&] { paint(summary, frames, 4.0f, 0.3f); }) / shortest([&] { minMaxPass(frames); });
}

}  // namespace

// 1M and 10M frames, then 10, 30, 60 and 120 minutes at 44.1 kHz.
void lengths(benchmark::internal::Benchmark *b) {
  b->Arg(1000000)->Arg(10000000);
  for (int64_t minutes : {10, 30, 60, 120}) b->Arg(minutes * kMinute);
  b->Unit(benchmark::kMillisecond);
}
BENCHMARK(BM_MinMaxBaseline)->Apply(lengths);
BENCHMARK(BM_FirstPaintAfterChange)->Apply(lengths);
BENCHMARK(BM_FirstPaintWithSummary)->Apply(lengths);
BENCHMARK(BM_RepaintAfterZoom)->Arg(1000000)->Arg(10000000)->Arg(30000000)->Unit(benchmark::kMicrosecond);

// JUCE's graphics keep process-wide caches that its own start and shutdown release, inside main.
int main(int argc, char **argv) {
  const juce::ScopedJuceInitialiser_GUI juceRuntime;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
