// Shared by the break-point view tests: a time-tagged track in memory behind "bpf" and "multibpf"
// tables of the views' own layout, counting its locks, and helpers that read painted pixels.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <vector>

#include "BpfTables.h"
#include "guitest.h"

// Frames of `lanes` values each, with ascending times. Every table call checks its indexes, as the
// host's tables do, and counts reads made outside a lock.
struct FakeTrack {
  std::vector<double> times;
  std::vector<float> values;  // frame-major
  int lanes = 1;
  int locks = 0, lockDepth = 0, unlockedReads = 0;
  std::vector<std::string> names;
  // Writers: the frames the track can hold, the calls made, and writes outside the edit bracket.
  int capacity = 1 << 30;
  int editDepth = 0, edits = 0, unbracketedWrites = 0;
  int insertCalls = 0, setCalls = 0, removeCalls = 0;

  static FakeTrack of(std::vector<std::pair<double, double>> points) {
    FakeTrack t;
    for (auto [time, value] : points) {
      t.times.push_back(time);
      t.values.push_back(float(value));
    }
    return t;
  }
  // `columns` values per frame, frame i's values given row by row.
  static FakeTrack multi(int columns, std::vector<double> times, std::vector<float> values) {
    FakeTrack t;
    t.lanes = columns;
    t.times = std::move(times);
    t.values = std::move(values);
    return t;
  }
  int size() const { return int(times.size()); }
  float value(int frame, int lane) const { return values[size_t(frame) * size_t(lanes) + size_t(lane)]; }
  void shrink(int n) {
    times.resize(size_t(n));
    values.resize(size_t(n) * size_t(lanes));
  }
};

inline FakeTrack *fakeOf(void *o) { return static_cast<FakeTrack *>(o); }
inline void fakeLock(void *o, void *) {
  ++fakeOf(o)->locks;
  ++fakeOf(o)->lockDepth;
}
inline void fakeUnlock(void *o, void *) { --fakeOf(o)->lockDepth; }
inline void fakeBeginEdit(void *o, void *) {
  ++fakeOf(o)->edits;
  ++fakeOf(o)->editDepth;
}
inline void fakeEndEdit(void *o, void *) { --fakeOf(o)->editDepth; }
inline void fakeWriting(FakeTrack *t) {
  if (t->editDepth <= 0) ++t->unbracketedWrites;
}
inline int fakeSize(void *o, void *) { return fakeOf(o)->size(); }
inline int fakeLanes(void *o, void *) { return fakeOf(o)->lanes; }
inline int fakeIsVector(void *, void *) { return 1; }
inline void fakeGetPoint(void *o, void *, int column, int index, double *time, double *value) {
  FakeTrack *t = fakeOf(o);
  if (t->lockDepth <= 0 && t->editDepth <= 0) ++t->unlockedReads;
  *time = *value = 0.0;
  if (index < 0 || index >= t->size() || column < 0 || column >= t->lanes) return;
  *time = t->times[size_t(index)];
  *value = double(t->value(index, column));
}
// Inserts after the last frame at or before the time, as the host's tables do; a full track answers
// the would-be index and changes nothing. The other lanes take the value too when `all`, else 0.
inline int fakeInsertIn(void *o, int column, double time, double value, bool multi) {
  FakeTrack *t = fakeOf(o);
  fakeWriting(t);
  ++t->insertCalls;
  if (std::isnan(time) || column >= t->lanes || (column < 0 && !multi)) return -1;
  const int at = int(std::upper_bound(t->times.begin(), t->times.end(), time) - t->times.begin());
  if (t->size() >= t->capacity) return at;
  t->times.insert(t->times.begin() + at, time);
  std::vector<float> frame(size_t(t->lanes), multi ? float(value) : 0.0f);
  if (column >= 0) frame[size_t(column)] = float(value);
  t->values.insert(t->values.begin() + long(at) * t->lanes, frame.begin(), frame.end());
  return at;
}
inline int fakeInsert(void *o, void *, int column, double time, double value) {
  return fakeInsertIn(o, column, time, value, false);
}
inline int fakeMultiInsert(void *o, void *, int column, double time, double value) {
  return fakeInsertIn(o, column, time, value, true);
}
// A run after one frame in one move, as the host's tables do; fewer frames when the track fills.
inline int fakeInsertRunIn(void *o, int column, int count, const double *times, const double *values,
                           int *inserted, bool multi) {
  FakeTrack *t = fakeOf(o);
  fakeWriting(t);
  ++t->insertCalls;
  *inserted = 0;
  if (count < 1 || column >= t->lanes || (column < 0 && !multi)) return -1;
  const int at = int(std::upper_bound(t->times.begin(), t->times.end(), times[0]) - t->times.begin());
  if (at < t->size() && !(times[count - 1] < t->times[size_t(at)])) return -1;
  const int n = std::min(count, t->capacity - t->size());
  if (n < 1) return -1;
  t->times.insert(t->times.begin() + at, times, times + n);
  std::vector<float> frames(size_t(n) * size_t(t->lanes), 0.0f);
  for (int k = 0; k < n; ++k)
    for (int j = 0; j < t->lanes; ++j)
      if (column < 0)
        frames[size_t(k * t->lanes + j)] = float(values[size_t(k * t->lanes + j)]);
      else if (j == column || multi)
        frames[size_t(k * t->lanes + j)] = float(values[k]);
  t->values.insert(t->values.begin() + long(at) * t->lanes, frames.begin(), frames.end());
  *inserted = n;
  return at;
}
inline int fakeInsertRun(void *o, void *, int column, int count, const double *times, const double *values,
                         int *inserted) {
  return fakeInsertRunIn(o, column, count, times, values, inserted, false);
}
inline int fakeMultiInsertRun(void *o, void *, int column, int count, const double *times,
                              const double *values, int *inserted) {
  return fakeInsertRunIn(o, column, count, times, values, inserted, true);
}
// Keeps the time between the neighbours' current times.
inline void fakeSet(void *o, void *, int column, int index, double time, double value) {
  FakeTrack *t = fakeOf(o);
  fakeWriting(t);
  ++t->setCalls;
  if (index < 0 || index >= t->size() || column < 0 || column >= t->lanes) return;
  if (index > 0) time = std::max(time, t->times[size_t(index - 1)]);
  if (index + 1 < t->size()) time = std::min(time, t->times[size_t(index + 1)]);
  t->times[size_t(index)] = time;
  t->values[size_t(index) * size_t(t->lanes) + size_t(column)] = float(value);
}
inline void fakeRemove(void *o, void *, int index, int count) {
  FakeTrack *t = fakeOf(o);
  fakeWriting(t);
  ++t->removeCalls;
  if (index < 0 || count <= 0 || index >= t->size()) return;
  const int end = std::min(t->size(), index + count);
  t->times.erase(t->times.begin() + index, t->times.begin() + end);
  t->values.erase(t->values.begin() + long(index) * t->lanes, t->values.begin() + long(end) * t->lanes);
}

inline const char *fakeName(void *o, void *, int column) {
  FakeTrack *t = fakeOf(o);
  return column < int(t->names.size()) ? t->names[size_t(column)].c_str() : "lane";
}

inline _zenk_guiInterfaceBpf fakeBpfTable = {
    {"bpf", "bpf", nullptr, fakeLock, fakeUnlock, nullptr, nullptr, fakeBeginEdit, fakeEndEdit},
    fakeSize,
    fakeGetPoint,
    fakeIsVector,
    fakeInsert,
    fakeSet,
    fakeRemove,
    nullptr,
    nullptr,
    fakeInsertRun};

inline void fakeGetBpf(void *o, void *, int column, void **inner, _zenk_guiInterface **table, char **name) {
  *inner = o;
  *table = &fakeBpfTable.head;
  if (name && *name) std::snprintf(*name, 1024, "bpf %d", column);
}

inline _zenk_guiInterfaceMultibpf fakeMultibpfTable = {
    {"multibpf", "multibpf", nullptr, fakeLock, fakeUnlock, nullptr, nullptr, fakeBeginEdit, fakeEndEdit},
    fakeLanes,
    fakeSize,
    fakeGetPoint,
    fakeIsVector,
    fakeMultiInsert,
    fakeSet,
    fakeRemove,
    nullptr,
    nullptr,
    fakeGetBpf,
    fakeName,
    fakeMultiInsertRun};

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Whether the pixel is painted in a colour close to `c` (its alpha at least `minAlpha`).
inline bool paintedAs(const juce::Image &image, int x, int y, juce::Colour c, int minAlpha = 100) {
  if (x < 0 || y < 0 || x >= image.getWidth() || y >= image.getHeight()) return false;
  const juce::Colour p = image.getPixelAt(x, y);
  return p.getAlpha() >= minAlpha && std::abs(int(p.getRed()) - int(c.getRed())) < 60 &&
         std::abs(int(p.getGreen()) - int(c.getGreen())) < 60 &&
         std::abs(int(p.getBlue()) - int(c.getBlue())) < 60;
}

// The rows (or columns when `alongX`) painted as `c` in column x (row y): first and last, -1 without.
inline std::pair<int, int> paintedExtent(const juce::Image &image, int at, juce::Colour c,
                                         bool alongX = false) {
  int first = -1, last = -1;
  const int n = alongX ? image.getWidth() : image.getHeight();
  for (int k = 0; k < n; ++k) {
    if (!(alongX ? paintedAs(image, k, at, c) : paintedAs(image, at, k, c))) continue;
    if (first < 0) first = k;
    last = k;
  }
  return {first, last};
}

// Whether a one-pixel line of dark ink passes (x, y): lines drawn on whole pixels are smoothed
// over the pixel and the one before it, so either counts.
inline bool inkNear(const juce::Image &image, int x, int y, bool alongX = false) {
  for (int k = -1; k <= 0; ++k) {
    const int px = alongX ? x + k : x, py = alongX ? y : y + k;
    if (px < 0 || py < 0 || px >= image.getWidth() || py >= image.getHeight()) continue;
    const juce::Colour c = image.getPixelAt(px, py);
    if (c.getAlpha() > 100 && c.getBrightness() < 0.7f) return true;
  }
  return false;
}
