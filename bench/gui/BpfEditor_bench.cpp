// Drawing a million break-points into 1000 pixels, zoomed out (every point visible) and zoomed in
// (a thousand visible), for each shape. The baseline is one pass over the same visible points
// through the same table call; "x_baseline" is each shape's time per visible point over it.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <vector>

#include "BpfMapping.h"
#include "BpfRenderer.h"

namespace {

constexpr int kPoints = 1000000;
constexpr int kWidth = 1000, kHeight = 200;

struct Track {
  std::vector<double> times;
  std::vector<float> values;
  Track() {
    times.resize(kPoints);
    values.resize(kPoints);
    for (int i = 0; i < kPoints; ++i) {
      times[size_t(i)] = double(i);
      values[size_t(i)] = float(std::sin(double(i) * 0.001) + 0.3 * std::sin(double(i) * 0.37));
    }
  }
};

const Track &track() {
  static const Track t;
  return t;
}

void getPoint(void *object, void *, int, int index, double *time, double *value) {
  const Track *t = static_cast<const Track *>(object);
  *time = t->times[size_t(index)];
  *value = double(t->values[size_t(index)]);
}

BpfRenderer::Points points() {
  BpfRenderer::Points p;
  p.getPoint = getPoint;
  p.object = const_cast<Track *>(&track());
  p.count = kPoints;
  return p;
}

// Zoom 1 shows the whole track; zoom 1000 shows a thousand points from the middle.
BpfMapping mappingFor(int zoom) {
  BpfMapping m;
  m.width = kWidth;
  m.height = kHeight;
  m.domainLength = float(kPoints);
  m.zoom = float(zoom);
  m.offset = zoom == 1 ? 0.0f : -float(kPoints / 2);
  m.viewMin = -1.5f;
  m.viewRange = 3.0f;
  m.laneSize = kHeight;
  return m;
}

// The baseline: one bare pass over the visible points' values.
double visibleSum(const BpfRenderer::Points &p, const BpfRenderer::Range &range) {
  double sum = 0.0;
  for (int i = range.first; i <= range.last; ++i) {
    double t, v;
    p.get(i, t, v);
    sum += v;
  }
  return sum;
}

// Shape 0 "bpf", 1 "lines", 2 "steps", 3 "peaks".
void drawShape(BpfRenderer &r, int shape) {
  if (shape == 0) r.drawCurve(true);
  if (shape == 1) r.drawCurve(false);
  if (shape == 2) r.drawSteps();
  if (shape == 3) r.drawPeaks();
}

void reportPerPoint(benchmark::State &state, int visible) {
  state.counters["visible"] = visible;
  state.counters["ns_per_point"] =
      benchmark::Counter(double(visible) * double(state.iterations()),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.SetItemsProcessed(int64_t(state.iterations()) * visible);
}

void BM_BaselineVisiblePass(benchmark::State &state) {
  const int zoom = int(state.range(0));
  const auto p = points();
  const auto range = BpfRenderer::visibleRange(p, mappingFor(zoom));
  const int visible = range.last - range.first + 1;
  for (auto _ : state) {
    benchmark::DoNotOptimize(visibleSum(p, range));
  }
  reportPerPoint(state, visible);
}

void BM_DrawShape(benchmark::State &state) {
  // JUCE's GUI layer for this run only: shut down before the program's static objects go.
  const juce::ScopedJuceInitialiser_GUI juceRuntime;
  const int zoom = int(state.range(0)), shape = int(state.range(1));
  const auto p = points();
  const auto map = mappingFor(zoom);
  const auto range = BpfRenderer::visibleRange(p, map);
  const int visible = range.last - range.first + 1;
  juce::Image image(juce::Image::ARGB, kWidth, kHeight, true);
  const juce::Array<int> selection;
  BpfRenderer::Style style;
  for (auto _ : state) {
    juce::Graphics g(image);
    BpfRenderer r(g, map, p, selection, style);
    drawShape(r, shape);
  }
  reportPerPoint(state, visible);
}

// Each shape's drawing time over the baseline's, both measured in every iteration.
void BM_RatioToBaseline(benchmark::State &state) {
  // JUCE's GUI layer for this run only: shut down before the program's static objects go.
  const juce::ScopedJuceInitialiser_GUI juceRuntime;
  const int zoom = int(state.range(0)), shape = int(state.range(1));
  const auto p = points();
  const auto map = mappingFor(zoom);
  const auto range = BpfRenderer::visibleRange(p, map);
  juce::Image image(juce::Image::ARGB, kWidth, kHeight, true);
  const juce::Array<int> selection;
  BpfRenderer::Style style;
  double drawSeconds = 0.0, baseSeconds = 0.0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    {
      juce::Graphics g(image);
      BpfRenderer r(g, map, p, selection, style);
      drawShape(r, shape);
    }
    auto middle = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(visibleSum(p, range));
    auto end = std::chrono::steady_clock::now();
    drawSeconds += std::chrono::duration<double>(middle - start).count();
    baseSeconds += std::chrono::duration<double>(end - middle).count();
  }
  state.counters["x_baseline"] = baseSeconds > 0.0 ? drawSeconds / baseSeconds : 0.0;
  state.counters["visible"] = range.last - range.first + 1;
}

}  // namespace

BENCHMARK(BM_BaselineVisiblePass)->Arg(1)->Arg(1000)->ArgName("zoom");
BENCHMARK(BM_DrawShape)->ArgsProduct({{1, 1000}, {0, 1, 2, 3}})->ArgNames({"zoom", "shape"});
BENCHMARK(BM_RatioToBaseline)->ArgsProduct({{1, 1000}, {0, 1, 2, 3}})->ArgNames({"zoom", "shape"});
