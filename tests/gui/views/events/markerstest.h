// Shared by the markers view tests: a marker track in memory behind a markers table that checks
// its brackets, a listener that records reports and whether the track was locked meanwhile, and a
// fixture with a container and a view made by the container's factory.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "EditorContainer.h"
#include "MarkersEditor.h"
#include "ViewReport.h"
#include "ZenkGuiInterfaceMarkers.h"
#include "guitest.h"

// A marker track: markers in time order, values per column (cue, duration, offset by default).
struct FakeTrack {
  struct Marker {
    double time = 0.0;
    std::string label;
    std::vector<float> values;
  };
  std::vector<std::string> columns{"cue", "duration", "offset"};
  std::vector<Marker> markers;
  int capacity = 256;
  bool hasLabels = true;
  // Bracket depths and misuse: reads outside any bracket, writes outside an edit bracket.
  int readDepth = 0, editDepth = 0, badReads = 0, badWrites = 0, writes = 0;
  // Table calls that remove or add: one marker each, or a run each (with the runs they named).
  int removeCalls = 0, addCalls = 0, removeRunCalls = 0, addRunCalls = 0;
  std::vector<std::pair<int, int>> removedRuns;

  int column(const char *name) const {
    for (size_t i = 0; i < columns.size(); ++i)
      if (name && columns[i] == name) return int(i);
    return -1;
  }
  double value(int index, int column, double fallback) const {
    if (column < 0 || column >= int(columns.size())) return fallback;
    return double(markers[size_t(index)].values[size_t(column)]);
  }
  bool valid(int index) const { return index >= 0 && index < int(markers.size()); }
  void read() {
    if (readDepth + editDepth <= 0) ++badReads;
  }
  bool write() {
    ++writes;
    if (editDepth <= 0) {
      ++badWrites;
      return false;
    }
    return true;
  }
  // After every marker whose time is not greater.
  int placeFor(double time) const {
    int at = 0;
    while (at < int(markers.size()) && markers[size_t(at)].time <= time) ++at;
    return at;
  }
  // Adds a marker directly (test set-up); values cue, duration, offset.
  void put(double time, const std::string &label = {}, float cue = -1.0f, float duration = 0.0f,
           float offset = 0.0f) {
    Marker m{time, label, std::vector<float>(columns.size(), 0.0f)};
    const float given[] = {cue, duration, offset};
    for (size_t c = 0; c < columns.size() && c < 3; ++c) m.values[c] = given[c];
    markers.insert(markers.begin() + placeFor(time), m);
  }
  std::vector<double> times() const {
    std::vector<double> t;
    for (const Marker &m : markers) t.push_back(m.time);
    return t;
  }

  static FakeTrack &of(void *object) { return *static_cast<FakeTrack *>(object); }
};

namespace fakemarkers {
inline void lock(void *o, void *) { ++FakeTrack::of(o).readDepth; }
inline void unlock(void *o, void *) { --FakeTrack::of(o).readDepth; }
inline void beginEdit(void *o, void *) { ++FakeTrack::of(o).editDepth; }
inline void endEdit(void *o, void *) { --FakeTrack::of(o).editDepth; }
inline int isVector(void *, void *) { return 1; }
inline int getSize(void *o, void *) {
  FakeTrack::of(o).read();
  return int(FakeTrack::of(o).markers.size());
}
inline void getColumnIndexes(void *o, void *, const char *cue, const char *, const char *duration,
                             const char *offset, int *c, int *l, int *d, int *f) {
  FakeTrack &t = FakeTrack::of(o);
  t.read();
  *c = t.column(cue), *l = 1, *d = t.column(duration), *f = t.column(offset);
}
inline double getDuration(void *o, void *, int d, int f) {
  FakeTrack &t = FakeTrack::of(o);
  t.read();
  if (t.markers.empty()) return 0.0;
  const int last = int(t.markers.size()) - 1;
  return t.markers.back().time + std::max(t.value(last, d, 0.0), t.value(last, f, 0.0));
}
inline int move(void *o, void *, void *, int index, double time, int, int, int, int) {
  FakeTrack &t = FakeTrack::of(o);
  if (!t.valid(index) || !t.write()) return -1;
  FakeTrack::Marker m = t.markers[size_t(index)];
  m.time = time;
  t.markers.erase(t.markers.begin() + index);
  const int at = t.placeFor(time);
  t.markers.insert(t.markers.begin() + at, m);
  return at;
}
inline void remove(void *o, void *, void *, int index) {
  FakeTrack &t = FakeTrack::of(o);
  ++t.removeCalls;
  if (!t.valid(index) || !t.write()) return;
  t.markers.erase(t.markers.begin() + index);
}
// As the track's table: a run not wholly inside the track changes nothing.
inline void removeRun(void *o, void *, int index, int count) {
  FakeTrack &t = FakeTrack::of(o);
  ++t.removeRunCalls;
  t.removedRuns.push_back({index, count});
  if (count < 1 || !t.valid(index) || index + count > int(t.markers.size()) || !t.write()) return;
  t.markers.erase(t.markers.begin() + index, t.markers.begin() + index + count);
}
inline int getByIndex(void *o, void *, int index, double *time, double *cue, const char **label,
                      double *duration, double *offset, int c, int, int d, int f) {
  FakeTrack &t = FakeTrack::of(o);
  t.read();
  if (!t.valid(index)) return -1;
  *time = t.markers[size_t(index)].time;
  *label = t.hasLabels ? t.markers[size_t(index)].label.c_str() : "";
  *cue = t.value(index, c, -1.0);
  *duration = t.value(index, d, 0.0);
  *offset = t.value(index, f, 0.0);
  return 0;
}
inline double getTimeByIndex(void *o, void *, int index) {
  FakeTrack &t = FakeTrack::of(o);
  t.read();
  return t.valid(index) ? t.markers[size_t(index)].time : 0.0;
}
// As the track's table: a full track inserts nothing but still gives the would-be index.
inline int add(void *o, void *, double time, double cue, const char *label, double duration, double offset,
               int *newIndex, int c, int, int d, int f) {
  FakeTrack &t = FakeTrack::of(o);
  ++t.addCalls;
  if (!t.write()) return -1;
  const int at = t.placeFor(time);
  *newIndex = at;
  if (int(t.markers.size()) >= t.capacity) return 0;
  FakeTrack::Marker m{time, t.hasLabels && label ? label : "", std::vector<float>(t.columns.size(), 0.0f)};
  const std::pair<int, double> values[] = {{c, cue}, {d, duration}, {f, offset}};
  for (auto [column, v] : values)
    if (column >= 0 && column < int(t.columns.size())) m.values[size_t(column)] = float(v);
  t.markers.insert(t.markers.begin() + at, m);
  return 0;
}
// As the track's table: ascending times that all belong after one marker; a full track takes fewer.
inline int addRun(void *o, void *, int count, const double *times, const double *cues,
                  const char *const *labels, const double *durations, const double *offsets, int *inserted,
                  int c, int, int d, int f) {
  FakeTrack &t = FakeTrack::of(o);
  ++t.addRunCalls;
  *inserted = 0;
  if (count < 1 || !t.write()) return -1;
  for (int k = 1; k < count; ++k)
    if (times[k] < times[k - 1]) return -1;
  const int at = t.placeFor(times[0]);
  if (at < int(t.markers.size()) && !(times[count - 1] < t.markers[size_t(at)].time)) return -1;
  const int n = std::min(count, t.capacity - int(t.markers.size()));
  for (int k = 0; k < n; ++k) {
    FakeTrack::Marker m{times[k], t.hasLabels && labels && labels[k] ? labels[k] : "",
                        std::vector<float>(t.columns.size(), 0.0f)};
    const std::pair<int, double> values[] = {{c, cues[k]}, {d, durations[k]}, {f, offsets[k]}};
    for (auto [column, v] : values)
      if (column >= 0 && column < int(t.columns.size())) m.values[size_t(column)] = float(v);
    t.markers.insert(t.markers.begin() + at + k, m);
  }
  *inserted = std::max(n, 0);
  return n > 0 ? at : -1;
}
inline void setLabel(void *o, void *, void *, int index, const char *text) {
  FakeTrack &t = FakeTrack::of(o);
  if (!t.valid(index) || !t.write() || !t.hasLabels) return;
  t.markers[size_t(index)].label = text;
}
inline void setValue(void *o, int index, double v, int column) {
  FakeTrack &t = FakeTrack::of(o);
  if (!t.valid(index) || !t.write() || column < 0 || column >= int(t.columns.size())) return;
  t.markers[size_t(index)].values[size_t(column)] = float(v);
}
inline void setCue(void *o, void *, void *, int i, double v, int c) { setValue(o, i, v, c); }
inline void setDuration(void *o, void *, void *, int i, double v, int c) { setValue(o, i, v, c); }
inline void setOffset(void *o, void *, void *, int i, double v, int c) { setValue(o, i, v, c); }
}  // namespace fakemarkers

inline _zenkGuiInterfaceMarkers fakeMarkersTable = {
    {"markers", "markers", nullptr, fakemarkers::lock, fakemarkers::unlock, nullptr, nullptr,
     fakemarkers::beginEdit, fakemarkers::endEdit},
    fakemarkers::isVector,
    fakemarkers::getSize,
    fakemarkers::getColumnIndexes,
    fakemarkers::getDuration,
    fakemarkers::move,
    fakemarkers::remove,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    fakemarkers::getByIndex,
    fakemarkers::getTimeByIndex,
    fakemarkers::add,
    fakemarkers::setLabel,
    fakemarkers::setCue,
    fakemarkers::setDuration,
    fakemarkers::setOffset,
    fakemarkers::removeRun,
    fakemarkers::addRun,
};

// Records each report as text and whether the track was locked while it was made.
struct MarkersListener : RecordingListener {
  void outputChangedValues(int view, int count, EditorAtom *atoms) override {
    reports.push_back(text(count, atoms));
    counts.push_back(count);
    views.push_back(view);
    if (track && (track->readDepth > 0 || track->editDepth > 0)) ++reportsUnderLock;
  }
  void doAction(juce::String action) override { actions.push_back(action.toStdString()); }
  void cursorChanged(juce::MouseCursor::StandardCursorType c) override { cursors.push_back(c); }
  FakeTrack *track = nullptr;
  std::vector<std::string> reports, actions;
  std::vector<int> counts, views;
  std::vector<juce::MouseCursor::StandardCursorType> cursors;
  int reportsUnderLock = 0;
};

// A container of 1000 ms over a view of 1000 by 100 pixels (one ms a pixel), reporting edits.
struct MarkersFixture : ::testing::Test {
  FakeTrack track;
  MarkersListener listener;
  EditorContainer container{&listener};
  MarkersEditor *view = nullptr;

  void SetUp() override { listener.track = &track; }
  // Makes the view through the container's factory, as the box does.
  MarkersEditor &make(int width = 1000, int height = 100) {
    ZenkEditor *made = container.createEditor(&track, nullptr, &fakeMarkersTable.head);
    view = dynamic_cast<MarkersEditor *>(made);
    EXPECT_NE(view, nullptr) << "the factory of \"markers\" makes a markers view";
    container.appendEditor(made, false);
    view->setBounds(0, 0, width, height);
    mapDomain(float(width));
    container.outputChangedValuesEnabled = 1;
    return *view;
  }
  void mapDomain(float length, float zoom = 1.0f, float offset = 0.0f) {
    container.domainLength = length;
    container.zoom = zoom;
    container.offset = offset;
  }
  void clearReports() {
    listener.reports.clear();
    listener.counts.clear();
  }
  std::vector<int> selection() const {
    auto s = view->getSelection();
    return {s.begin(), s.end()};
  }
};
