// Shared by the waveform view tests: series of samples behind fake "wave" and "multiwave" tables
// that count their locks, a canvas that records what the renderers draw, and a container fixture.
#pragma once

#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "MultiwaveEditor.h"
#include "WaveCanvas.h"
#include "WaveEditor.h"
#include "guitest.h"

// Frames of `waves` interleaved values, as a track stores them; the tables' object.
struct FakeSeries {
  std::vector<float> samples;
  int waves = 1;
  int locks = 0, unlocks = 0, depth = 0, deepest = 0;
  // Whether get_wave hands out an inner object (a track table does, a buffer table does not).
  bool givesWaves = true;
  // Writer calls by name, and writer calls made outside any bracket.
  std::map<std::string, int> writes;
  int unbracketedWrites = 0;

  int frames() const { return waves > 0 ? int(samples.size()) / waves : 0; }
  float &at(int frame, int wave) { return samples[size_t(frame * waves + wave)]; }
  static FakeSeries &of(void *object) { return *static_cast<FakeSeries *>(object); }
};

namespace fakewave {

inline void lock(void *o, void *) {
  FakeSeries &s = FakeSeries::of(o);
  ++s.locks;
  s.deepest = std::max(s.deepest, ++s.depth);
}
inline void unlock(void *o, void *) {
  FakeSeries &s = FakeSeries::of(o);
  ++s.unlocks;
  --s.depth;
}
inline int size(void *o, void *) { return FakeSeries::of(o).frames(); }
inline int wavesNum(void *o, void *) { return FakeSeries::of(o).waves; }
inline void getPtr(void *o, void *, int k, float **p, int *n, int *stride) {
  FakeSeries &s = FakeSeries::of(o);
  const bool ok = k >= 0 && k < s.waves && s.frames() > 0;
  *p = ok ? s.samples.data() + k : nullptr;
  *n = ok ? s.frames() : 0;
  *stride = s.waves;
}
inline void release(void *, void *) {}
inline void minMax(void *o, void *, int k, double *mn, double *mx) {
  FakeSeries &s = FakeSeries::of(o);
  double lo = 0.0, hi = 0.0;
  for (int i = 0; i < s.frames(); ++i) {
    const double v = s.at(i, k);
    lo = i == 0 ? v : std::min(lo, v);
    hi = i == 0 ? v : std::max(hi, v);
  }
  *mn = lo;
  *mx = hi;
}
inline const char *noConfig() { return ""; }

// The writers check their range as the host's do: outside it nothing changes.
inline void noteWrite(FakeSeries &s, const char *what) {
  ++s.writes[what];
  if (s.depth <= 0) ++s.unbracketedWrites;
}
inline void interpolate(void *o, void *, int k, int from, int to, double a, double b) {
  FakeSeries &s = FakeSeries::of(o);
  noteWrite(s, "interpolate");
  if (k < 0 || k >= s.waves || from < 0 || to < from || to >= s.frames()) return;
  for (int i = from; i <= to; ++i)
    s.at(i, k) = float(from == to ? a : a + (b - a) * (i - from) / (to - from));
}
inline void increment(void *o, void *, int k, int from, int to, double d) {
  FakeSeries &s = FakeSeries::of(o);
  noteWrite(s, "increment");
  if (k < 0 || k >= s.waves || from < 0 || to < from || to >= s.frames()) return;
  for (int i = from; i <= to; ++i) s.at(i, k) = float(s.at(i, k) + d);
}
inline void set(void *o, void *, int k, int i, double v) {
  FakeSeries &s = FakeSeries::of(o);
  noteWrite(s, "set");
  if (k < 0 || k >= s.waves || i < 0 || i >= s.frames()) return;
  s.at(i, k) = float(v);
}
// Whole frames (`k` < 0) or one wave, as the multi and single tables move them.
inline void shiftFrames(FakeSeries &s, int k, int from, int count) {
  noteWrite(s, "shift_data");
  if (from < 0 || from >= s.frames() || count <= 0) return;
  for (int i = s.frames() - 1; i >= from && i - count >= 0; --i)
    for (int w = 0; w < s.waves; ++w)
      if (k < 0 || w == k) s.at(i, w) = s.at(i - count, w);
}
inline void deleteFrames(FakeSeries &s, int k, int from, int to) {
  noteWrite(s, "delete_interval");
  const int n = s.frames();
  if (from < 0 || to < from || to > n) return;
  for (int i = from; i < n; ++i)
    for (int w = 0; w < s.waves; ++w)
      if (k < 0 || w == k) s.at(i, w) = i + (to - from) < n ? s.at(i + (to - from), w) : 0.0f;
}
inline void waveShift(void *o, void *, int k, int from, int count) {
  shiftFrames(FakeSeries::of(o), k, from, count);
}
inline void waveDelete(void *o, void *, int k, int from, int to) {
  deleteFrames(FakeSeries::of(o), k, from, to);
}
inline void multiShift(void *o, void *, int from, int count) {
  shiftFrames(FakeSeries::of(o), -1, from, count);
}
inline void multiDelete(void *o, void *, int from, int to) { deleteFrames(FakeSeries::of(o), -1, from, to); }
_zenkGuiInterfaceWave &waveTable(const char *name = "wave");
inline void getWave(void *o, void *, int k, void **inner, _zenk_guiInterface **t, char **name) {
  if (!FakeSeries::of(o).givesWaves) return;
  *inner = o;
  *t = &waveTable().head;
  std::snprintf(*name, 1024, "wave %d", k);
}
inline const char *waveName(void *, void *, int k) {
  static std::map<int, std::string> names;
  return (names[k] = "wave " + std::to_string(k)).c_str();
}

inline _zenk_guiInterface head(const char *name, const char *kind) {
  return {name, kind, nullptr, lock, unlock, noConfig, nullptr, lock, unlock};
}

// The operations both table kinds lay out alike.
template <class Table>
void fillShared(Table &t, const char *name, const char *kind) {
  t.head = head(name, kind);
  t.get_size = size;
  t.get_ptr = getPtr;
  t.release_ptr = release;
  t.get_min_max_values = minMax;
  t.interpolate = interpolate;
  t.increment = increment;
  t.set = set;
}

inline _zenkGuiInterfaceWave &waveTable(const char *name) {
  static std::map<std::string, _zenkGuiInterfaceWave> tables;
  auto it = tables.find(name);
  if (it == tables.end()) {
    _zenkGuiInterfaceWave t{};
    fillShared(t, name, "wave");
    t.shift_data = waveShift;
    t.delete_interval = waveDelete;
    it = tables.emplace(name, t).first;
  }
  return it->second;
}

inline _zenkGuiInterfaceMultiwave &multiwaveTable(const char *name = "multiwave") {
  static std::map<std::string, _zenkGuiInterfaceMultiwave> tables;
  auto it = tables.find(name);
  if (it == tables.end()) {
    _zenkGuiInterfaceMultiwave t{};
    fillShared(t, name, "multiwave");
    t.get_waves_num = wavesNum;
    t.get_wave = getWave;
    t.get_wave_name = waveName;
    t.shift_data = multiShift;
    t.delete_interval = multiDelete;
    it = tables.emplace(name, t).first;
  }
  return it->second;
}

}  // namespace fakewave

// A series of `frames` frames of `waves` values, value(frame, wave) from `f`.
template <typename F>
FakeSeries makeSeries(int frames, int waves, F f) {
  FakeSeries s;
  s.waves = waves;
  s.samples.resize(size_t(frames) * size_t(waves));
  for (int i = 0; i < frames; ++i)
    for (int k = 0; k < waves; ++k) s.at(i, k) = float(f(i, k));
  return s;
}

// Records each primitive as "kind args" and tallies kinds with their width and colour.
class RecordingCanvas : public WaveCanvas {
 public:
  void setColour(juce::Colour c) override { colour = c; }
  void line(int d0, int v0, int d1, int v1, int width) override {
    note("line" + std::to_string(width), {d0, v0, d1, v1});
  }
  void bar(int d, int v0, int v1) override {
    note("bar", {d, v0, v1});
    barColumns.push_back(d);
  }
  void rect(int d, int v, int de, int ve) override { note("rect", {d, v, de, ve}); }
  void disc(int d, int v, int t) override { note("disc" + std::to_string(t), {d, v}); }

  void note(const std::string &kind, std::vector<int> args) {
    std::string s = kind;
    for (int a : args) s += " " + std::to_string(a);
    calls.push_back(s);
    ++counts[kind +
             (colour == juce::Colours::black ? "" : "@" + colour.toDisplayString(false).toStdString())];
  }
  int count(const std::string &kindAndColour) const {
    auto it = counts.find(kindAndColour);
    return it == counts.end() ? 0 : it->second;
  }

  juce::Colour colour = juce::Colours::black;
  std::vector<std::string> calls;
  std::map<std::string, int> counts;
  std::vector<int> barColumns;
};

// A container of the given size with one view made by the container's factories for `table`.
struct WaveFixture {
  WaveFixture(FakeSeries &series, _zenk_guiInterface &table, int w, int h,
              EditorContainer::layout_type layout = EditorContainer::juxtaposed) {
    ec.setSize(w, h);
    ec.setToolbarVisible(false);
    ec.setDomainScrollbarVisible(false);
    ec.setTabsVisible(false);
    ec.setLayout(layout, {});
    view = ec.createEditor(&series, nullptr, &table);
    if (view) ec.appendEditor(view, true);
    ec.updateContainer(true, false);
  }
  juce::Component &component() { return *view->getComponent(); }
  RecordingListener l;
  EditorContainer ec{&l};
  ZenkEditor *view = nullptr;
};

// Whether the pixel is visibly inked on a light background.
inline bool inked(const juce::Image &image, int x, int y) {
  return image.getPixelAt(x, y).getAlpha() > 0 && image.getPixelAt(x, y).getBrightness() < 0.75f;
}
