// Shared by the score view tests: a note track in memory behind a score table that checks its
// brackets, a listener that records reports and whether the track was locked meanwhile, and a
// fixture with a container and a view made by the container's factory.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "EditorContainer.h"
#include "ScoreEditor.h"
#include "ViewReport.h"
#include "ZenkGuiInterfaceScore.h"
#include "guitest.h"

// A note track: notes in onset order, pitch and duration stored as 32-bit values as in a track.
struct FakeNotes {
  struct Note {
    double onset = 0.0;
    float pitch = 60.0f;
    float duration = 100.0f;
  };
  std::vector<Note> notes;
  bool hasDuration = true;
  int capacity = 256;
  // Bracket depths and misuse: reads outside any bracket, writes outside an edit bracket.
  int readDepth = 0, editDepth = 0, badReads = 0, badWrites = 0, writes = 0, moves = 0;
  // Table calls that remove or add: one note each, or a run each (with the runs they named).
  int removeCalls = 0, addCalls = 0, removeRunCalls = 0, addRunCalls = 0;
  std::vector<std::pair<int, int>> removedRuns;

  bool valid(int index) const { return index >= 0 && index < int(notes.size()); }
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
  // After every note whose onset is not greater.
  int placeFor(double onset) const {
    int at = 0;
    while (at < int(notes.size()) && notes[size_t(at)].onset <= onset) ++at;
    return at;
  }
  void put(double onset, float pitch, float duration = 100.0f) {
    notes.insert(notes.begin() + placeFor(onset), Note{onset, pitch, duration});
  }
  std::vector<double> onsets() const {
    std::vector<double> t;
    for (const Note &n : notes) t.push_back(n.onset);
    return t;
  }
  std::vector<float> pitches() const {
    std::vector<float> p;
    for (const Note &n : notes) p.push_back(n.pitch);
    return p;
  }

  static FakeNotes &of(void *object) { return *static_cast<FakeNotes *>(object); }
};

namespace fakescore {
inline void lock(void *o, void *) { ++FakeNotes::of(o).readDepth; }
inline void unlock(void *o, void *) { --FakeNotes::of(o).readDepth; }
inline void beginEdit(void *o, void *) { ++FakeNotes::of(o).editDepth; }
inline void endEdit(void *o, void *) { --FakeNotes::of(o).editDepth; }
inline int isVector(void *, void *) { return 1; }
inline int getSize(void *o, void *) {
  FakeNotes::of(o).read();
  return int(FakeNotes::of(o).notes.size());
}
inline double getDuration(void *o, void *) {
  FakeNotes &t = FakeNotes::of(o);
  t.read();
  if (t.notes.empty()) return 0.0;
  return t.notes.back().onset + (t.hasDuration ? double(t.notes.back().duration) : 0.0);
}
inline void move(void *o, void *, void *, int index, double onset) {
  FakeNotes &t = FakeNotes::of(o);
  if (!t.valid(index) || !t.write()) return;
  ++t.moves;
  FakeNotes::Note n = t.notes[size_t(index)];
  n.onset = onset;
  t.notes.erase(t.notes.begin() + index);
  t.notes.insert(t.notes.begin() + t.placeFor(onset), n);
}
inline void setDuration(void *o, void *, void *, int index, double value) {
  FakeNotes &t = FakeNotes::of(o);
  if (!t.valid(index) || !t.write() || !t.hasDuration) return;
  t.notes[size_t(index)].duration = float(value);
}
inline void remove(void *o, void *, void *, int index) {
  FakeNotes &t = FakeNotes::of(o);
  ++t.removeCalls;
  if (!t.valid(index) || !t.write()) return;
  t.notes.erase(t.notes.begin() + index);
}
// As the track's table: a run not wholly inside the track changes nothing.
inline void removeRun(void *o, void *, int index, int count) {
  FakeNotes &t = FakeNotes::of(o);
  ++t.removeRunCalls;
  t.removedRuns.push_back({index, count});
  if (count < 1 || !t.valid(index) || index + count > int(t.notes.size()) || !t.write()) return;
  t.notes.erase(t.notes.begin() + index, t.notes.begin() + index + count);
}
inline int getByIndex(void *o, void *, int index, double *onset, double *pitch, double *duration) {
  FakeNotes &t = FakeNotes::of(o);
  t.read();
  if (!t.valid(index)) return -1;
  *onset = t.notes[size_t(index)].onset;
  *pitch = double(t.notes[size_t(index)].pitch);
  *duration = t.hasDuration ? double(t.notes[size_t(index)].duration) : 100.0;
  return 0;
}
// As the track's table: a full track inserts nothing but still gives the would-be index.
inline int add(void *o, void *, double onset, double pitch, double duration, int *newIndex) {
  FakeNotes &t = FakeNotes::of(o);
  ++t.addCalls;
  if (!t.write()) return -1;
  const int at = t.placeFor(onset);
  *newIndex = at;
  if (int(t.notes.size()) >= t.capacity) return 0;
  t.notes.insert(t.notes.begin() + at, FakeNotes::Note{onset, float(pitch), float(duration)});
  return 0;
}
// As the track's table: ascending onsets that all belong after one note; a full track takes fewer.
inline int addRun(void *o, void *, int count, const double *onsets, const double *pitches,
                  const double *durations, int *inserted) {
  FakeNotes &t = FakeNotes::of(o);
  ++t.addRunCalls;
  *inserted = 0;
  if (count < 1 || !t.write()) return -1;
  for (int k = 1; k < count; ++k)
    if (onsets[k] < onsets[k - 1]) return -1;
  const int at = t.placeFor(onsets[0]);
  if (at < int(t.notes.size()) && !(onsets[count - 1] < t.notes[size_t(at)].onset)) return -1;
  const int n = std::min(count, t.capacity - int(t.notes.size()));
  for (int k = 0; k < n; ++k)
    t.notes.insert(t.notes.begin() + at + k,
                   FakeNotes::Note{onsets[k], float(pitches[k]), float(durations[k])});
  *inserted = std::max(n, 0);
  return n > 0 ? at : -1;
}
inline void setPitch(void *o, void *, void *, int index, double value) {
  FakeNotes &t = FakeNotes::of(o);
  if (!t.valid(index) || !t.write()) return;
  t.notes[size_t(index)].pitch = float(value);
}
}  // namespace fakescore

inline _zenkGuiInterfaceScore fakeScoreTable = {
    {"score", "score", nullptr, fakescore::lock, fakescore::unlock, nullptr, nullptr, fakescore::beginEdit,
     fakescore::endEdit},
    fakescore::isVector,
    fakescore::getSize,
    fakescore::getDuration,
    fakescore::move,
    fakescore::setDuration,
    fakescore::remove,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    fakescore::getByIndex,
    fakescore::add,
    fakescore::setPitch,
    fakescore::removeRun,
    fakescore::addRun,
};

// Records each report as text and whether the track was locked while it was made.
struct ScoreListener : RecordingListener {
  void outputChangedValues(int view, int count, EditorAtom *atoms) override {
    reports.push_back(text(count, atoms));
    counts.push_back(count);
    views.push_back(view);
    if (track && (track->readDepth > 0 || track->editDepth > 0)) ++reportsUnderLock;
  }
  void cursorChanged(juce::MouseCursor::StandardCursorType c) override { cursors.push_back(c); }
  FakeNotes *track = nullptr;
  std::vector<std::string> reports;
  std::vector<int> counts, views;
  std::vector<juce::MouseCursor::StandardCursorType> cursors;
  int reportsUnderLock = 0;
};

// A container of 1000 ms over a view of 1000 by 400 pixels (one ms a pixel), reporting edits.
struct ScoreFixture : ::testing::Test {
  FakeNotes track;
  ScoreListener listener;
  EditorContainer container{&listener};
  ScoreEditor *view = nullptr;

  void SetUp() override { listener.track = &track; }
  void TearDown() override {
    EXPECT_EQ(listener.reportsUnderLock, 0) << "reports go out after the track is unlocked";
    EXPECT_EQ(track.badWrites, 0) << "every write inside an edit bracket";
    EXPECT_EQ(track.badReads, 0) << "every read inside a bracket";
    EXPECT_EQ(track.readDepth, 0);
    EXPECT_EQ(track.editDepth, 0);
  }
  // Makes the view through the container's factory, as the box does.
  ScoreEditor &make(int width = 1000, int height = 400) {
    ZenkEditor *made = container.createEditor(&track, nullptr, &fakeScoreTable.head);
    view = dynamic_cast<ScoreEditor *>(made);
    EXPECT_NE(view, nullptr) << "the factory of \"score\" makes a score view";
    container.appendEditor(made, false);
    view->setBounds(0, 0, width, height);
    mapDomain(float(container.isVertical() ? height : width));
    container.outputChangedValuesEnabled = 1;
    return *view;
  }
  void mapDomain(float length, float zoom = 1.0f, float offset = 0.0f) {
    container.domainLength = length;
    container.zoom = zoom;
    container.offset = offset;
  }
  void vertical(bool on) {
    container.orientation = on ? EditorContainer::vertical : EditorContainer::horizontal;
  }
  void clearReports() {
    listener.reports.clear();
    listener.counts.clear();
  }
  std::vector<int> selection() const {
    auto s = view->getSelection();
    return {s.begin(), s.end()};
  }
  void select(std::vector<int> indexes) {
    view->setSelection(juce::Array<int>(indexes.data(), int(indexes.size())), false);
  }
};
