// Painting a long sonogram into 1000 x 300 pixels: 10 minutes of 512-bin spectra every 10 ms
// (60,000 frames) costs what the pixels drawn cost, not what the frames cost. Each paint is set
// beside a plain pass over the values of the frames it shows (the baseline, in this program), at
// 6,000, 20,000 and 60,000 frames all in view and zoomed to a tenth; the ratio is a counter.
#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <vector>

#include "EditorContainer.h"
#include "SonogramEditor.h"
#include "ZenkEditorListener.h"
#include "ZenkGuiInterfaceColour.h"
#include "nulllistener.h"

namespace {

constexpr int kWidth = 1000, kHeight = 300, kBins = 512;
constexpr int kMaxFrames = 60000;
constexpr double kHopMs = 10.0;

// Spectra of a few partials gliding over the bins, with a noise floor.
const std::vector<float> &spectra() {
  static const std::vector<float> data = [] {
    std::vector<float> d(size_t(kMaxFrames) * kBins);
    for (int f = 0; f < kMaxFrames; ++f)
      for (int k = 0; k < kBins; ++k) {
        const double centre = 40.0 + 30.0 * std::sin(1e-3 * f);
        const double partial = std::exp(-0.05 * std::pow(std::fmod(k, centre) - 5.0, 2.0));
        d[size_t(f) * kBins + size_t(k)] = float(0.05 + 0.9 * partial);
      }
    return d;
  }();
  return data;
}

int frameCount = kMaxFrames;  // the frames the table shows

void noLock(void *, void *) {}
int length(void *, void *) { return frameCount; }
int bins(void *, void *) { return kBins; }
double duration(void *, void *) { return frameCount; }
void values(void *, void *, int *frames, int *spectrumSize, float **v) {
  *frames = frameCount;
  *spectrumSize = kBins;
  *v = const_cast<float *>(spectra().data());
}
void release(void *, void *) {}
int sampled(void *, void *) { return 1; }
int none(void *, void *) { return -1; }

_zenk_guiInterfaceSono table = {
    {"sonogram", "sonogram", nullptr, noLock, noLock, nullptr, nullptr, noLock, noLock},
    length,
    bins,
    duration,
    values,
    release,
    sampled,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    none,
};

// A container showing the sonogram with a step of 10 ms, zoomed in by `zoom` from the start.
struct Scene {
  NullListener listener;
  EditorContainer container{&listener};
  SonogramEditor *view = nullptr;
  juce::Image image{juce::Image::ARGB, kWidth, kHeight, true};

  Scene(int frames, float zoom) {
    frameCount = frames;
    ZenkEditor *made = container.createEditor(nullptr, nullptr, &table.head);
    view = dynamic_cast<SonogramEditor *>(made);
    container.appendEditor(made, false);
    container.domainRulerGridVisible = false;
    view->setBounds(0, 0, kWidth, kHeight);
    view->setStep(float(kHopMs));
    view->setViewAutoBounds(1);
    container.domainLength = float(frames * kHopMs);
    container.zoom = zoom;
    container.offset = 0.0f;
  }
  void paint() {
    view->objectRefresh(true, false);
    juce::Graphics g(image);
    view->paint(g);
  }
};

// The baseline: one plain pass over every value of the frames shown.
void passOver(int frames) {
  const float *p = spectra().data();
  float sum = 0.0f;
  for (size_t i = 0, n = size_t(frames) * kBins; i < n; ++i) sum += p[i];
  benchmark::DoNotOptimize(sum);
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

// range(0): the track's frames; range(1): the zoom.
int shownFrames(const benchmark::State &state) { return int(state.range(0) / state.range(1)); }

void BM_PassOverFramesShown(benchmark::State &state) {
  spectra();  // made once, before any timing
  for (auto _ : state) passOver(shownFrames(state));
  state.SetItemsProcessed(state.iterations() * shownFrames(state));
}

void BM_PaintSonogram(benchmark::State &state) {
  spectra();
  const juce::ScopedJuceInitialiser_GUI juceRuntime;
  Scene scene(int(state.range(0)), float(state.range(1)));
  for (auto _ : state) scene.paint();
  state.SetItemsProcessed(state.iterations() * shownFrames(state));
  state.counters["ratio_to_pass"] =
      shortest([&] { scene.paint(); }) / shortest([&] { passOver(shownFrames(state)); });
}

}  // namespace

BENCHMARK(BM_PassOverFramesShown)
    ->Args({6000, 1})
    ->Args({20000, 1})
    ->Args({60000, 1})
    ->Args({60000, 10})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintSonogram)
    ->Args({6000, 1})
    ->Args({20000, 1})
    ->Args({60000, 1})
    ->Args({60000, 10})
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
