// Deleting and pasting many markers and notes through their views: 50k of 100k deleted with the
// Delete key (50 runs of 1000), beside one copy of the track, and 100k pasted after the last of
// 100k with command-v into a new view, beside a plain loop that reads the same values with
// `from_chars` into reserved vectors and inserts them. And the first paint after a change of 100k
// markers, beside the score view's first paint of 100k notes in the same box.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "EditorClipboard.h"
#include "EditorContainer.h"
#include "EditorModifiers.h"
#include "MarkersClipboard.h"
#include "MarkersEditor.h"
#include "ScoreEditor.h"
#include "ZenkEditorListener.h"
#include "ZenkGuiInterfaceMarkers.h"
#include "ZenkGuiInterfaceScore.h"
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

constexpr int kCount = 100000;
constexpr int kWidth = 1000, kHeight = 200;

// A time-tagged track in memory: per frame a time, a label and three values (cue, duration and
// offset for markers; pitch and duration for notes).
struct Frames {
  std::vector<double> times;
  std::vector<std::string> labels;
  std::vector<float> a, b, c;
  int size() const { return int(times.size()); }
  void insert(int at, int n, const double *t, const char *const *l, const double *x, const double *y,
              const double *z) {
    times.insert(times.begin() + at, t, t + n);
    std::vector<std::string> ls{size_t(n), std::string()};
    std::vector<float> xs(static_cast<size_t>(n)), ys(static_cast<size_t>(n)), zs(static_cast<size_t>(n));
    for (int k = 0; k < n; ++k) {
      ls[size_t(k)] = l && l[k] ? l[k] : "";
      xs[size_t(k)] = float(x[k]);
      ys[size_t(k)] = float(y[k]);
      zs[size_t(k)] = z ? float(z[k]) : 0.0f;
    }
    labels.insert(labels.begin() + at, ls.begin(), ls.end());
    a.insert(a.begin() + at, xs.begin(), xs.end());
    b.insert(b.begin() + at, ys.begin(), ys.end());
    c.insert(c.begin() + at, zs.begin(), zs.end());
  }
  void remove(int at, int n) {
    times.erase(times.begin() + at, times.begin() + at + n);
    labels.erase(labels.begin() + at, labels.begin() + at + n);
    a.erase(a.begin() + at, a.begin() + at + n);
    b.erase(b.begin() + at, b.begin() + at + n);
    c.erase(c.begin() + at, c.begin() + at + n);
  }
  int placeFor(double t) const {
    return int(std::upper_bound(times.begin(), times.end(), t) - times.begin());
  }
  bool valid(int i) const { return i >= 0 && i < size(); }
};
Frames *frames(void *o) { return static_cast<Frames *>(o); }

void noLock(void *, void *) {}
int isVector(void *, void *) { return 1; }
int getSize(void *o, void *) { return frames(o)->size(); }

// ---- The markers table.
void markerColumns(void *, void *, const char *, const char *, const char *, const char *, int *c, int *l,
                   int *d, int *f) {
  *c = 0, *l = 1, *d = 1, *f = 2;
}
double markersDuration(void *o, void *, int, int) {
  const Frames *t = frames(o);
  return t->times.empty() ? 0.0 : t->times.back() + double(std::max(t->b.back(), t->c.back()));
}
int markerMove(void *, void *, void *, int, double, int, int, int, int) { return -1; }
void markerRemove(void *o, void *, void *, int i) {
  if (frames(o)->valid(i)) frames(o)->remove(i, 1);
}
int markerGet(void *o, void *, int i, double *time, double *cue, const char **label, double *duration,
              double *offset, int, int, int, int) {
  const Frames *t = frames(o);
  if (!t->valid(i)) return -1;
  *time = t->times[size_t(i)];
  *label = t->labels[size_t(i)].c_str();
  *cue = double(t->a[size_t(i)]);
  *duration = double(t->b[size_t(i)]);
  *offset = double(t->c[size_t(i)]);
  return 0;
}
double markerTime(void *o, void *, int i) { return frames(o)->valid(i) ? frames(o)->times[size_t(i)] : 0.0; }
int markerAdd(void *o, void *, double time, double cue, const char *label, double duration, double offset,
              int *index, int, int, int, int) {
  Frames *t = frames(o);
  *index = t->placeFor(time);
  t->insert(*index, 1, &time, &label, &cue, &duration, &offset);
  return 0;
}
void markerSetLabel(void *, void *, void *, int, const char *) {}
void markerSetValue(void *, void *, void *, int, double, int) {}
void removeRun(void *o, void *, int i, int n) {
  if (n > 0 && frames(o)->valid(i) && i + n <= frames(o)->size()) frames(o)->remove(i, n);
}
int markerAddRun(void *o, void *, int n, const double *times, const double *cues, const char *const *labels,
                 const double *durations, const double *offsets, int *inserted, int, int, int, int) {
  Frames *t = frames(o);
  const int at = t->placeFor(times[0]);
  t->insert(at, n, times, labels, cues, durations, offsets);
  *inserted = n;
  return at;
}
_zenkGuiInterfaceMarkers markersTable = {
    {"markers", "markers", nullptr, noLock, noLock, nullptr, nullptr, noLock, noLock},
    isVector,
    getSize,
    markerColumns,
    markersDuration,
    markerMove,
    markerRemove,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    markerGet,
    markerTime,
    markerAdd,
    markerSetLabel,
    markerSetValue,
    markerSetValue,
    markerSetValue,
    removeRun,
    markerAddRun,
};

// ---- The score table.
double scoreDuration(void *o, void *) {
  const Frames *t = frames(o);
  return t->times.empty() ? 0.0 : t->times.back() + double(t->b.back());
}
void noteMove(void *, void *, void *, int, double) {}
void noteSet(void *, void *, void *, int, double) {}
void noteRemove(void *o, void *, void *, int i) {
  if (frames(o)->valid(i)) frames(o)->remove(i, 1);
}
int noteGet(void *o, void *, int i, double *onset, double *pitch, double *duration) {
  const Frames *t = frames(o);
  if (!t->valid(i)) return -1;
  *onset = t->times[size_t(i)];
  *pitch = double(t->a[size_t(i)]);
  *duration = double(t->b[size_t(i)]);
  return 0;
}
int noteAdd(void *o, void *, double onset, double pitch, double duration, int *index) {
  Frames *t = frames(o);
  *index = t->placeFor(onset);
  t->insert(*index, 1, &onset, nullptr, &pitch, &duration, nullptr);
  return 0;
}
int noteAddRun(void *o, void *, int n, const double *onsets, const double *pitches, const double *durations,
               int *inserted) {
  Frames *t = frames(o);
  const int at = t->placeFor(onsets[0]);
  t->insert(at, n, onsets, nullptr, pitches, durations, nullptr);
  *inserted = n;
  return at;
}
_zenkGuiInterfaceScore scoreTable = {
    {"score", "score", nullptr, noLock, noLock, nullptr, nullptr, noLock, noLock},
    isVector,
    getSize,
    scoreDuration,
    noteMove,
    noteSet,
    noteRemove,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    noteGet,
    noteAdd,
    noteSet,
    removeRun,
    noteAddRun,
};

// A container of 1000 x 200 pixels over the track's time span with one view, reporting edits.
struct EditContainer {
  NullListener listener;
  EditorContainer ec{&listener};
  ZenkEditor *view = nullptr;
  EditContainer(Frames &track, _zenk_guiInterface *table, float length) {
    ec.setToolbarVisible(false);
    ec.setDomainScrollbarVisible(false);
    ec.setTabsVisible(false);
    ec.setSize(kWidth, kHeight);
    view = ec.createEditor(&track, nullptr, table);
    ec.appendEditor(view, false);
    view->getComponent()->setBounds(0, 0, kWidth, kHeight);
    ec.domainLength = length;
    ec.zoom = 1.0f;
    ec.offset = 0.0f;
    ec.outputChangedValuesEnabled = 1;
  }
  bool press(int code, int mods = 0, juce::juce_wchar text = 0) {
    return view->getComponent()->keyPressed(juce::KeyPress(code, EditorModifiers(mods).toJuce(), text));
  }
};

Frames evenTrack(int n) {
  Frames t;
  for (int i = 0; i < n; ++i) {
    const double time = double(i), value = double(i % 7), duration = 1.0;
    const char *label = "m";
    t.insert(i, 1, &time, &label, &value, &duration, &duration);
  }
  return t;
}

// The bare pass: one copy of the track.
void copyTrack(const Frames &t) {
  Frames copy = t;
  benchmark::DoNotOptimize(copy.times.data());
}

_zenk_guiInterface *tableFor(bool score) { return score ? &scoreTable.head : &markersTable.head; }

// Deleting 50k of 100k, selected in 50 runs of 1000, with the Delete key.
void BM_DeleteHalfOfAHundredThousand(benchmark::State &state) {
  const juce::ScopedJuceInitialiser_GUI juceRuntime;
  const bool score = state.range(0) != 0, baseline = state.range(1) != 0;
  const Frames full = evenTrack(kCount);
  Frames track = full;
  EditContainer c(track, tableFor(score), float(kCount));
  juce::Array<int> runs;
  for (int r = 0; r < 50; ++r)
    for (int i = 0; i < 1000; ++i) runs.add(r * 2000 + i);
  for (auto _ : state) {
    state.PauseTiming();
    track = full;
    c.view->setSelection(runs, false);
    state.ResumeTiming();
    if (baseline) {
      copyTrack(track);
      continue;
    }
    c.press(juce::KeyPress::deleteKey);
  }
  if (!baseline && track.size() != kCount / 2) state.SkipWithError("not half deleted");
  state.SetLabel(std::string(score ? "score " : "markers ") +
                 (baseline ? "baseline: one copy of the track" : "delete"));
}

// The plain loop over a paste's values, as a competent engineer writes it for the same job: the
// clipboard text split at its blanks, each number read with `std::from_chars` (as the paste reads
// the plain decimals the views write) and each label copied, into vectors reserved for the
// records the text holds (one per five fields, three for notes, counted from its blanks), and
// the values inserted after the track's frames in one run.
void plainPaste(const std::string &text, bool score, Frames &track) {
  const char *p = text.c_str() + std::strlen(MarkersClipboard::keyword), *const stop =
                                                                             text.c_str() + text.size();
  const size_t records = size_t(std::count(p, stop, ' ')) / (score ? 3 : 5) + 1;
  std::vector<double> times, xs, ys, zs;
  std::vector<std::string> labels;
  times.reserve(records), xs.reserve(records), ys.reserve(records), labels.reserve(records);
  if (!score) zs.reserve(records);
  auto number = [&p, stop] {
    while (*p == ' ') ++p;
    double v = 0.0;
    p = std::from_chars(p, stop, v).ptr;
    return v;
  };
  while (*p) {
    times.push_back(number());
    xs.push_back(number());
    if (score) {
      ys.push_back(number());
      labels.emplace_back();
    } else {
      while (*p == ' ') ++p;
      const char *end = static_cast<const char *>(std::memchr(p, ' ', size_t(stop - p)));
      labels.emplace_back(p, end ? end : stop);
      p += labels.back().size();
      ys.push_back(number());
      zs.push_back(number());
    }
    while (*p == ' ') ++p;
  }
  std::vector<const char *> names;
  names.reserve(labels.size());
  for (const std::string &l : labels) names.push_back(l.c_str());
  track.insert(track.size(), int(times.size()), times.data(), names.data(), xs.data(), ys.data(),
               score ? nullptr : zs.data());
}

// Pasting 100k after the last of 100k with command-v: one run, one table call. Each paste is the
// first of a view made for it, as a user meets it (a later paste into the same view finds the
// view's memory ready).
void BM_PasteAHundredThousand(benchmark::State &state) {
  const juce::ScopedJuceInitialiser_GUI juceRuntime;
  const bool score = state.range(0) != 0, baseline = state.range(1) != 0;
  const Frames start = evenTrack(kCount);
  Frames track = start;
  juce::String text;
  if (score) {
    std::vector<NoteRecord> notes;
    for (int i = 0; i < kCount; ++i) notes.push_back({double(kCount + i) + 0.5, double(40 + i % 40), 100.0});
    text = MarkersClipboard::encodeNotes(notes);
  } else {
    std::vector<MarkerRecord> markers;
    for (int i = 0; i < kCount; ++i)
      markers.push_back({double(kCount + i) + 0.5, double(i % 5), "p", 2.0, 0.0});
    text = MarkersClipboard::encode(markers);
  }
  const std::string bytes = text.toStdString();
  EditorClipboard::get().copyTextToClipboard(text);
  for (auto _ : state) {
    state.PauseTiming();
    track = start;
    auto c = std::make_unique<EditContainer>(track, tableFor(score), float(2 * kCount));
    state.ResumeTiming();
    if (baseline)
      plainPaste(bytes, score, track);
    else
      c->press('v', EditorModifiers::command, 'v');
    state.PauseTiming();
    if (track.size() != 2 * kCount) state.SkipWithError("not pasted");
    c.reset();
    state.ResumeTiming();
  }
  state.SetLabel(std::string(score ? "score " : "markers ") +
                 (baseline ? "baseline: a from_chars loop into reserved vectors, then the insert"
                           : "paste into a new view"));
}

// The first paint after a change: 100k markers (each with a cue, a label, a duration and an
// offset) or 100k notes over 1000 pixels, a hundred to a pixel column.
void BM_FirstPaintAHundredThousand(benchmark::State &state) {
  const juce::ScopedJuceInitialiser_GUI juceRuntime;
  const bool score = state.range(0) != 0;
  Frames track = evenTrack(kCount);
  EditContainer c(track, tableFor(score), float(kCount));
  juce::Image image(juce::Image::ARGB, kWidth, kHeight, true);
  for (auto _ : state) {
    c.view->objectChanged(ZenkEditor::other);
    juce::Graphics g(image);
    c.view->getComponent()->paint(g);
  }
  state.SetItemsProcessed(state.iterations() * kCount);
  state.SetLabel(score ? "baseline: the score view's notes" : "markers");
}

}  // namespace

BENCHMARK(BM_FirstPaintAHundredThousand)->Arg(0)->Arg(1)->ArgName("score")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeleteHalfOfAHundredThousand)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->ArgNames({"score", "baseline"})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PasteAHundredThousand)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->ArgNames({"score", "baseline"})
    ->Unit(benchmark::kMillisecond);
