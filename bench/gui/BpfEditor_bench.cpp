// Drawing a million break-points into 1000 pixels, zoomed out (every point visible) and zoomed in
// (a thousand visible), for each shape. The baseline is one pass over the same visible points
// through the same table call; "x_baseline" is each shape's time per visible point over it.
// Editing through the views: a press on a million frames of 16 columns, deleting 50k of 100k
// points and pasting 100k points, each beside a bare pass over the same bytes.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

#include "BpfEditor.h"
#include "BpfMapping.h"
#include "BpfRenderer.h"
#include "EditorClipboard.h"
#include "EditorContainer.h"
#include "EditorModifiers.h"
#include "MultibpfEditor.h"
#include "ZenkEditorListener.h"
#include "nulllistener.h"

namespace {

// Every benchmark here reuses the memory its previous iteration freed, as the README asks of the
// programs: left to its own rules the C library hands large blocks back to the system and takes
// fresh ones, and the time then goes to the system's page faults (more of it the busier the
// machine), not to the code measured.
const bool kMemoryKept = [] {
  mallopt(M_MMAP_THRESHOLD, 256 << 20);
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
  return true;
}();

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

// ---- Editing through the views -----------------------------------------------------------------

// A time-tagged track in memory behind "bpf" and "multibpf" tables: frame-major values.
struct EditTrack {
  std::vector<double> times;
  std::vector<float> values;
  int lanes = 1;
  int size() const { return int(times.size()); }
};
EditTrack *editTrack(void *o) { return static_cast<EditTrack *>(o); }
void noLock(void *, void *) {}
int editSize(void *o, void *) { return editTrack(o)->size(); }
int editLanes(void *o, void *) { return editTrack(o)->lanes; }
int editIsVector(void *, void *) { return 1; }
void editGet(void *o, void *, int column, int i, double *t, double *v) {
  const EditTrack *e = editTrack(o);
  *t = e->times[size_t(i)];
  *v = double(e->values[size_t(i) * size_t(e->lanes) + size_t(column)]);
}
int editInsert(void *o, void *, int column, double t, double v) {
  EditTrack *e = editTrack(o);
  const int at = int(std::upper_bound(e->times.begin(), e->times.end(), t) - e->times.begin());
  e->times.insert(e->times.begin() + at, t);
  e->values.insert(e->values.begin() + long(at) * e->lanes, size_t(e->lanes), float(v));
  (void)column;
  return at;
}
int editInsertRun(void *o, void *, int column, int count, const double *t, const double *v, int *inserted) {
  EditTrack *e = editTrack(o);
  const int at = int(std::upper_bound(e->times.begin(), e->times.end(), t[0]) - e->times.begin());
  e->times.insert(e->times.begin() + at, t, t + count);
  std::vector<float> frames(size_t(count) * size_t(e->lanes));
  for (size_t k = 0; k < frames.size(); ++k) frames[k] = float(v[column < 0 ? k : k / size_t(e->lanes)]);
  e->values.insert(e->values.begin() + long(at) * e->lanes, frames.begin(), frames.end());
  *inserted = count;
  return at;
}
void editSet(void *o, void *, int column, int i, double t, double v) {
  EditTrack *e = editTrack(o);
  e->times[size_t(i)] = t;
  e->values[size_t(i) * size_t(e->lanes) + size_t(column)] = float(v);
}
void editRemove(void *o, void *, int i, int count) {
  EditTrack *e = editTrack(o);
  e->times.erase(e->times.begin() + i, e->times.begin() + i + count);
  e->values.erase(e->values.begin() + long(i) * e->lanes, e->values.begin() + long(i + count) * e->lanes);
}
_zenk_guiInterfaceBpf editBpfTable = {
    {"bpf", "bpf", nullptr, noLock, noLock, nullptr, nullptr, noLock, noLock},
    editSize,
    editGet,
    editIsVector,
    editInsert,
    editSet,
    editRemove,
    nullptr,
    nullptr,
    editInsertRun};
_zenk_guiInterfaceMultibpf editMultibpfTable = {
    {"multibpf", "multibpf", nullptr, noLock, noLock, nullptr, nullptr, noLock, noLock},
    editLanes,
    editSize,
    editGet,
    editIsVector,
    editInsert,
    editSet,
    editRemove,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    editInsertRun};

// A container of 1000 x 200 pixels over the track's time span, reporting edits.
struct EditContainer {
  NullListener listener;
  EditorContainer ec{&listener};
  explicit EditContainer(float length) {
    ec.setToolbarVisible(false);
    ec.setDomainScrollbarVisible(false);
    ec.setTabsVisible(false);
    ec.setSize(kWidth, kHeight);
    ec.outputChangedValuesEnabled = 1;
    domain = length;
  }
  void show(juce::Component *view) {
    view->setBounds(0, 0, kWidth, kHeight);
    ec.domainLength = domain;
    ec.zoom = 1.0f;
    ec.offset = 0.0f;
  }
  float domain;
};

bool press(juce::Component &view, int code, int mods = 0, juce::juce_wchar text = 0) {
  return view.keyPressed(juce::KeyPress(code, EditorModifiers(mods).toJuce(), text));
}

// The bare pass: every time tag once.
double timesSum(const EditTrack &t) {
  double sum = 0.0;
  for (double x : t.times) sum += x;
  return sum;
}

// A press on the superposed view of a million frames of 16 columns: every shown column searched.
void BM_PressOnSixteenColumns(benchmark::State &state) {
  const juce::ScopedJuceInitialiser_GUI juceRuntime;
  static EditTrack track = [] {
    EditTrack t;
    t.lanes = 16;
    t.times.resize(size_t(kPoints));
    t.values.resize(size_t(kPoints) * 16);
    for (int i = 0; i < kPoints; ++i) {
      t.times[size_t(i)] = double(i);
      for (int c = 0; c < 16; ++c)
        t.values[size_t(i) * 16 + size_t(c)] = float(std::sin(double(i + c) * 0.01));
    }
    return t;
  }();
  EditContainer c{float(kPoints)};
  auto *view = new MultibpfEditor(&track, nullptr, &editMultibpfTable, &c.ec, &c.listener);
  c.ec.createMultiEditor({view});
  c.show(view);
  view->setViewLayout("superposed");
  const bool baseline = state.range(0) != 0;
  for (auto _ : state) {
    if (baseline) {
      benchmark::DoNotOptimize(timesSum(track));
      continue;
    }
    // Empty space near the top: no column holds a point there.
    view->startDragging(500, 1, 0, 0, false, false);
    view->selecting = false;
  }
  state.SetLabel(baseline ? "baseline: one pass over the times" : "press");
}

EditTrack evenTrack(int n) {
  EditTrack t;
  t.times.resize(size_t(n));
  t.values.resize(size_t(n));
  for (int i = 0; i < n; ++i) {
    t.times[size_t(i)] = double(i);
    t.values[size_t(i)] = float(i % 7) * 0.1f;
  }
  return t;
}

// Deleting 50k of 100k points, selected in 50 runs of 1000, with the Delete key.
void BM_DeleteHalfOfAHundredThousand(benchmark::State &state) {
  const juce::ScopedJuceInitialiser_GUI juceRuntime;
  constexpr int n = 100000;
  const EditTrack full = evenTrack(n);
  EditTrack track = full;
  EditContainer c{float(n)};
  auto *view = new BpfEditor(&track, nullptr, &editBpfTable, &c.ec, &c.listener);
  c.ec.createMultiEditor({view});
  c.show(view);
  juce::Array<int> runs;
  for (int r = 0; r < 50; ++r) runs.addArray(juce::Array<int>{r * 2000, r * 2000 + 999});
  const bool baseline = state.range(0) != 0;
  for (auto _ : state) {
    state.PauseTiming();
    track = full;
    view->setSelection(runs, true);
    state.ResumeTiming();
    if (baseline) {
      EditTrack copy = track;
      benchmark::DoNotOptimize(copy.times.data());
      continue;
    }
    press(*view, juce::KeyPress::deleteKey);
  }
  if (!baseline && track.size() != n / 2) state.SkipWithError("not half deleted");
  state.SetLabel(baseline ? "baseline: one copy of the track" : "delete");
}

// Pasting 100k points after the last of 100k with command-v: one run, one table call.
void BM_PasteAHundredThousand(benchmark::State &state) {
  const juce::ScopedJuceInitialiser_GUI juceRuntime;
  constexpr int n = 100000;
  const EditTrack start = evenTrack(n);
  EditTrack track = start;
  EditContainer c{float(2 * n)};
  auto *view = new BpfEditor(&track, nullptr, &editBpfTable, &c.ec, &c.listener);
  c.ec.createMultiEditor({view});
  c.show(view);
  std::vector<double> numbers;
  for (int i = 0; i < n; ++i) {
    numbers.push_back(double(n + i) + 0.5);
    numbers.push_back(double(i % 5) * 0.25);
  }
  const juce::String text = BpfEditing::clipboardText(numbers);
  EditorClipboard::get().copyTextToClipboard(text);
  const bool baseline = state.range(0) != 0;
  for (auto _ : state) {
    state.PauseTiming();
    track = start;
    view->setSelection({}, false);
    state.ResumeTiming();
    if (baseline) {
      // One pass over the clipboard text's bytes and the track's.
      uint32_t sum = 0;
      for (auto p = text.getCharPointer(); !p.isEmpty(); ++p) sum += uint32_t(*p);
      benchmark::DoNotOptimize(sum);
      benchmark::DoNotOptimize(timesSum(track));
      continue;
    }
    press(*view, 'v', EditorModifiers::command, 'v');
  }
  if (!baseline && track.size() != 2 * n) state.SkipWithError("not pasted");
  state.SetLabel(baseline ? "baseline: one pass over the text and the times" : "paste");
}

}  // namespace

BENCHMARK(BM_PressOnSixteenColumns)->Arg(0)->Arg(1)->ArgName("baseline")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DeleteHalfOfAHundredThousand)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("baseline")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PasteAHundredThousand)->Arg(0)->Arg(1)->ArgName("baseline")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BaselineVisiblePass)->Arg(1)->Arg(1000)->ArgName("zoom");
BENCHMARK(BM_DrawShape)->ArgsProduct({{1, 1000}, {0, 1, 2, 3}})->ArgNames({"zoom", "shape"});
BENCHMARK(BM_RatioToBaseline)->ArgsProduct({{1, 1000}, {0, 1, 2, 3}})->ArgNames({"zoom", "shape"});
