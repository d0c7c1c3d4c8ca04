// A long stereo sound as a user meets it in a multi-wave view of 1000 x 200 pixels, a lane per
// channel: a new view (made, its bounds fitted, painted once, closed) and the first paint after a
// change of the samples, for sounds of 10 to 120 minutes at 44.1 kHz, each beside one min/max pass
// over both channels in this program; and a repaint after zoom or scroll, which reads only the
// summaries, so that its time stays flat from 1M to 30M frames.
//
// The baseline is what a competent engineer writes for the same job: one read of the interleaved
// frames, four SSE registers of maxima and four of minima (16 floats an iteration), each sample
// passed over when it is NaN as the summary passes it over (SSE's max and min keep the register's
// value then), the lanes of each channel joined at the end; nothing allocated.
//
// A new view pays for fresh pages, as the first view of a process does; the sound itself is made
// once, before any timing.
#include <benchmark/benchmark.h>
#include <emmintrin.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include <malloc.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "EditorContainer.h"
#include "MultiwaveEditor.h"
#include "WaveGraphicsCanvas.h"
#include "WaveRenderer.h"
#include "WaveSummary.h"
#include "ZenkGuiInterfaceWave.h"
#include "nulllistener.h"

namespace {

// A new view takes every large block fresh from the system and hands it back when freed (a
// fixed mmap threshold), as the first view of a process does; the other benchmarks keep what an
// iteration freed for the next, as a view that repaints in a running program finds it.
void freshMemory() {
  mallopt(M_MMAP_THRESHOLD, 128 << 10);
  mallopt(M_TRIM_THRESHOLD, 128 << 10);
}
void keptMemory() {
  mallopt(M_MMAP_THRESHOLD, 256 << 20);
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
}

constexpr int kWidth = 1000, kHeight = 200;
constexpr int64_t kMinute = 60 * 44100;

// Interleaved stereo frames: a tone with a slow swell, and a rare NaN, as a recorded track holds.
// Made as long as the longest benchmark run so far asks, before its timing starts.
struct Sound {
  std::vector<float> samples;
  int frames = 0;
};
Sound &stereo(int64_t frames = 0) {
  static Sound s;
  const int64_t made = int64_t(s.samples.size() / 2);
  if (frames > made) {
    s.samples.resize(size_t(frames) * 2);
    for (int64_t i = made; i < frames; ++i) {
      const float v = float(std::sin(0.05 * double(i % 100000)) * (0.5 + 0.5 * std::sin(1e-6 * double(i))));
      s.samples[size_t(2 * i)] = v;
      s.samples[size_t(2 * i + 1)] = -0.5f * v;
    }
    s.samples[size_t(2 * 12345)] = std::nanf("");
  }
  return s;
}

// The baseline: the extremes of each channel in one vectorised read of the frames.
void minMaxPass(int64_t frames) {
  const float *p = stereo().samples.data();
  const int64_t floats = 2 * frames;
  const float inf = std::numeric_limits<float>::infinity();
  __m128 mx[4], mn[4];
  for (int r = 0; r < 4; ++r) {
    mx[r] = _mm_set1_ps(-inf);
    mn[r] = _mm_set1_ps(inf);
  }
  int64_t i = 0;
  for (; i + 16 <= floats; i += 16)
    for (int r = 0; r < 4; ++r) {
      const __m128 v = _mm_loadu_ps(p + i + 4 * r);
      mx[r] = _mm_max_ps(v, mx[r]);
      mn[r] = _mm_min_ps(v, mn[r]);
    }
  float lanesMax[16], lanesMin[16];
  for (int r = 0; r < 4; ++r) {
    _mm_storeu_ps(lanesMax + 4 * r, mx[r]);
    _mm_storeu_ps(lanesMin + 4 * r, mn[r]);
  }
  float channelMax[2] = {-inf, -inf}, channelMin[2] = {inf, inf};
  for (int l = 0; l < 16; ++l) {
    channelMax[l % 2] = lanesMax[l] > channelMax[l % 2] ? lanesMax[l] : channelMax[l % 2];
    channelMin[l % 2] = lanesMin[l] < channelMin[l % 2] ? lanesMin[l] : channelMin[l % 2];
  }
  for (; i < floats; ++i) {
    channelMax[i % 2] = p[i] > channelMax[i % 2] ? p[i] : channelMax[i % 2];
    channelMin[i % 2] = p[i] < channelMin[i % 2] ? p[i] : channelMin[i % 2];
  }
  benchmark::DoNotOptimize(channelMax);
  benchmark::DoNotOptimize(channelMin);
}

// ---- A "buffer_multiwave" table over the sound, as the host's buffer~ gives it: channel k at the
// samples + k, stride 2, and its extremes read as the host reads them (in double, from the first
// sample on).
Sound &soundOf(void *o) { return *static_cast<Sound *>(o); }
void noLock(void *, void *) {}
int wavesNum(void *, void *) { return 2; }
int frameCount(void *o, void *) { return soundOf(o).frames; }
void getPtr(void *o, void *, int k, float **p, int *n, int *stride) {
  Sound &s = soundOf(o);
  *p = s.samples.data() + k;
  *n = s.frames;
  *stride = 2;
}
void release(void *, void *) {}
void minMax(void *o, void *, int k, double *mn, double *mx) {
  const Sound &s = soundOf(o);
  double lo = s.samples[size_t(k)], hi = lo;
  for (int64_t i = 1; i < s.frames; ++i) {
    lo = std::min(lo, double(s.samples[size_t(2 * i + k)]));
    hi = std::max(hi, double(s.samples[size_t(2 * i + k)]));
  }
  *mn = lo;
  *mx = hi;
}
_zenkGuiInterfaceMultiwave &bufferTable() {
  static _zenkGuiInterfaceMultiwave t = [] {
    _zenkGuiInterfaceMultiwave m{};
    m.head = {"buffer_multiwave", "multiwave", nullptr, noLock, noLock, nullptr, nullptr, noLock, noLock};
    m.get_waves_num = wavesNum;
    m.get_size = frameCount;
    m.get_ptr = getPtr;
    m.release_ptr = release;
    m.get_min_max_values = minMax;
    return m;
  }();
  return t;
}

// A box's container of 1000 x 200 pixels; `open` makes its multi-wave view on the sound, as the
// box makes it when the sound is read or the view asked for, and `close` removes it.
struct Box {
  NullListener listener;
  EditorContainer ec{&listener};
  ZenkEditor *view = nullptr;
  Box() {
    ec.setToolbarVisible(false);
    ec.setDomainScrollbarVisible(false);
    ec.setTabsVisible(false);
    ec.setSize(kWidth, kHeight);
  }
  void open(Sound &sound) {
    view = ec.createEditor(&sound, nullptr, &bufferTable().head);
    ec.appendEditor(view, false);
    view->getComponent()->setBounds(0, 0, kWidth, kHeight);
    view->setStep(float(1000.0 / 44100.0));
    ec.domainLength = view->getOriginalLength();
    ec.zoom = 1.0f;
    ec.offset = 0.0f;
  }
  void paint() {
    juce::Image image(juce::Image::ARGB, kWidth, kHeight, true);
    juce::Graphics g(image);
    view->getComponent()->paint(g);
  }
  void close() {
    ec.clearEditors();
    view = nullptr;
  }
};

Sound &soundOfLength(int64_t frames) {
  Sound &s = stereo(frames);
  s.frames = int(frames);
  return s;
}

// Resident memory now and at its peak since the peak was last reset, in bytes.
size_t statusBytes(const char *key) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind(key, 0) == 0)
      return size_t(std::strtoull(line.c_str() + std::strlen(key), nullptr, 10)) << 10;
  return 0;
}
void resetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

void BM_MinMaxBaseline(benchmark::State &state) {
  const int64_t frames = state.range(0);
  soundOfLength(frames);
  keptMemory();
  for (auto _ : state) minMaxPass(frames);
  state.SetItemsProcessed(state.iterations() * frames);
  state.SetLabel("baseline: one SSE min/max pass over both channels");
}

// A new view: the box's view made on the sound (its bounds fitted to both channels), painted once
// and closed. After the timing, one more view reports its summaries' memory and the process's
// peak over it, each over the samples' bytes, and its summaries must all be given back.
void BM_NewStereoView(benchmark::State &state) {
  const int64_t frames = state.range(0);
  Sound &sound = soundOfLength(frames);
  freshMemory();
  Box box;
  const size_t held = WaveSummary::bytesHeld();
  for (auto _ : state) {
    box.open(sound);
    box.paint();
    box.close();
  }
  const double samples = double(frames) * 2.0 * sizeof(float);
  const size_t before = statusBytes("VmRSS:");
  resetPeak();
  box.open(sound);
  box.paint();
  state.counters["levels_over_samples"] = double(WaveSummary::bytesHeld() - held) / samples;
  box.close();
  const size_t peak = std::max(before, statusBytes("VmHWM:"));
  state.counters["peak_over_samples"] = double(peak - before) / samples;
  if (WaveSummary::bytesHeld() != held) state.SkipWithError("a closed view kept its summaries");
  state.SetItemsProcessed(state.iterations() * frames);
}

// The first paint after the samples changed: both summaries rebuilt, in the memory they had.
void BM_FirstPaintAfterChange(benchmark::State &state) {
  const int64_t frames = state.range(0);
  keptMemory();
  Box box;
  box.open(soundOfLength(frames));
  box.paint();
  for (auto _ : state) {
    box.view->objectChanged(ZenkEditor::other);
    box.paint();
  }
  box.close();
  state.SetItemsProcessed(state.iterations() * frames);
}

// The summaries alone: both channels' built in one read of the frames, in the memory of the last
// build, as a view's first paint after a change builds them.
void BM_StereoSummaries(benchmark::State &state) {
  const int64_t frames = state.range(0);
  soundOfLength(frames);
  keptMemory();
  WaveSummary left, right;
  WaveSummary *both[] = {&left, &right};
  for (auto _ : state) WaveSummary::buildEach(both, 2, stereo().samples.data(), frames, 2);
  state.SetItemsProcessed(state.iterations() * frames);
}

// Channel 0 over the whole width at `zoom`, scrolled to `start` (a fraction of the domain).
void paintLane(const WaveSummary &summary, int64_t frames, float zoom, float start) {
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
  r.values = stereo().samples.data();
  r.size = frames;
  r.stride = 2;
  r.summary = &summary;
  r.colour = juce::Colours::black;
  r.meanFill = juce::Colours::grey;
  r.meanEdge = juce::Colours::darkgrey;
  WaveRenderer::render(canvas, r);
}

void BM_RepaintAfterZoom(benchmark::State &state) {
  const int64_t frames = state.range(0);
  stereo(frames);
  keptMemory();
  WaveSummary summary;
  summary.build(stereo().samples.data(), frames, 2);
  int k = 0;
  for (auto _ : state) paintLane(summary, frames, 4.0f, 0.1f * float(k++ % 7));
}

}  // namespace

// 1M and 10M frames, then 10, 30, 60 and 120 minutes at 44.1 kHz.
void lengths(benchmark::internal::Benchmark *b) {
  b->Arg(1000000)->Arg(10000000);
  for (int64_t minutes : {10, 30, 60, 120}) b->Arg(minutes * kMinute);
  b->Unit(benchmark::kMillisecond);
}
BENCHMARK(BM_MinMaxBaseline)->Apply(lengths);
BENCHMARK(BM_StereoSummaries)->Apply(lengths);
BENCHMARK(BM_FirstPaintAfterChange)->Apply(lengths);
BENCHMARK(BM_NewStereoView)->Apply(lengths);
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
