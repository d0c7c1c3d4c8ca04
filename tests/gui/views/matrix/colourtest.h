// Shared by the pixels and sonogram view tests: a track of frames in memory behind a pixels table
// and a sonogram table that check their brackets, a listener that records actions and picks, and
// fixtures with a container and a view made by the container's factory.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "EditorContainer.h"
#include "PixelsEditor.h"
#include "SonogramEditor.h"
#include "ZenkGuiInterfaceColour.h"
#include "guitest.h"

// Frames of `frameSize` floats, stored frame after frame. The pixels table sees each frame's
// vector of `length` elements (a frame whose length is 1 shows its first value, as a true-matrix
// frame does); the sonogram table sees every frame as `frameSize` bins, at `times` when given.
struct FakeFrames {
  int frameSize = 1, length = 1;
  std::vector<float> values;
  std::vector<double> times;  // empty: sampled
  // Bracket depths and misuse: reads outside any bracket, writes outside an edit bracket.
  int readDepth = 0, editDepth = 0, badReads = 0, badWrites = 0, writes = 0, badIndexes = 0;

  int size() const { return frameSize > 0 ? int(values.size()) / frameSize : 0; }
  void fill(int frames, int size, int vectorLength, const std::vector<float> &v, std::vector<double> t = {}) {
    frameSize = size;
    length = vectorLength;
    values = v;
    values.resize(size_t(frames * size), 0.0f);
    times = std::move(t);
  }
  void read() {
    if (readDepth + editDepth <= 0) ++badReads;
  }
  float *element(int frame, int i) {
    if (frame < 0 || frame >= size() || i < 0 || i >= length) {
      ++badIndexes;
      return nullptr;
    }
    return &values[size_t(frame * frameSize + (length > 1 ? i : 0))];
  }
  static FakeFrames &of(void *object) { return *static_cast<FakeFrames *>(object); }
};

namespace fakecolour {
inline void lock(void *o, void *) { ++FakeFrames::of(o).readDepth; }
inline void unlock(void *o, void *) { --FakeFrames::of(o).readDepth; }
inline void beginEdit(void *o, void *) { ++FakeFrames::of(o).editDepth; }
inline void endEdit(void *o, void *) { --FakeFrames::of(o).editDepth; }

inline int getLength(void *o, void *) { return FakeFrames::of(o).length; }
inline int getSize(void *o, void *) {
  FakeFrames::of(o).read();
  return FakeFrames::of(o).size();
}
// The view reads cells through get_value; the array is handed out as the track's table does.
inline void getValues(void *o, void *, float **v) {
  FakeFrames::of(o).read();
  *v = FakeFrames::of(o).values.data();
}
inline double getValue(void *o, void *, int frame, int i) {
  FakeFrames &t = FakeFrames::of(o);
  t.read();
  const float *e = t.element(frame, i);
  return e ? double(*e) : 0.0;
}
inline void setValue(void *o, void *, int frame, int i, double v) {
  FakeFrames &t = FakeFrames::of(o);
  ++t.writes;
  if (t.editDepth <= 0) ++t.badWrites;
  if (float *e = t.element(frame, i)) *e = float(v);
}
inline void release(void *, void *) {}
inline double maxValue(void *o, void *) {
  FakeFrames &t = FakeFrames::of(o);
  t.read();
  if (t.values.empty()) ++t.badIndexes;  // a track without values must not be read
  return t.values.empty() ? 0.0 : *std::max_element(t.values.begin(), t.values.end());
}
inline double minValue(void *o, void *) {
  FakeFrames &t = FakeFrames::of(o);
  t.read();
  if (t.values.empty()) ++t.badIndexes;
  return t.values.empty() ? 0.0 : *std::min_element(t.values.begin(), t.values.end());
}

inline int spectrumSize(void *o, void *) { return FakeFrames::of(o).frameSize; }
inline double duration(void *o, void *) {
  FakeFrames &t = FakeFrames::of(o);
  if (t.times.empty()) return double(t.size());
  return t.size() > 0 ? t.times[size_t(t.size() - 1)] : 0.0;
}
inline void sonoValues(void *o, void *, int *frames, int *bins, float **v) {
  FakeFrames &t = FakeFrames::of(o);
  t.read();
  *frames = t.size();
  *bins = t.frameSize;
  *v = t.values.data();
}
inline int isVector(void *o, void *) { return FakeFrames::of(o).times.empty() ? 1 : 0; }
inline int frameAt(FakeFrames &t, long handle, double *time, int *zero, int *bins, int *columns, float **v) {
  t.read();
  if (t.times.empty() || handle < 0 || handle >= t.size()) return -1;
  *time = t.times[size_t(handle)];
  *zero = 0;
  *bins = t.frameSize;
  *columns = 1;
  *v = t.values.data() + handle * t.frameSize;
  return int(handle);
}
inline int first(void *o, void *, double *time, int *bins, int *columns, float **v) {
  int zero;
  return frameAt(FakeFrames::of(o), 0, time, &zero, bins, columns, v);
}
inline int byTime(void *o, void *, double time, double *t0, int *zero, int *bins, int *columns, float **v) {
  FakeFrames &t = FakeFrames::of(o);
  if (t.times.empty() || t.size() == 0) return -1;
  long h = std::upper_bound(t.times.begin(), t.times.end(), time) - t.times.begin() - 1;
  return frameAt(t, std::max(h, 0L), t0, zero, bins, columns, v);
}
inline int next(void *o, void *, int h, double *t0, int *zero, int *bins, int *columns, float **v) {
  return frameAt(FakeFrames::of(o), long(h) + 1, t0, zero, bins, columns, v);
}
inline int prev(void *o, void *, int h, double *t0, int *zero, int *bins, int *columns, float **v) {
  return frameAt(FakeFrames::of(o), long(h) - 1, t0, zero, bins, columns, v);
}
inline int null(void *, void *) { return -1; }
}  // namespace fakecolour

inline _zenk_guiInterfacePixels fakePixelsTable = {
    {"pixels", "pixels", nullptr, fakecolour::lock, fakecolour::unlock, nullptr, nullptr,
     fakecolour::beginEdit, fakecolour::endEdit},
    fakecolour::getLength,
    fakecolour::getSize,
    fakecolour::getValues,
    fakecolour::getValue,
    fakecolour::setValue,
    fakecolour::release,
    fakecolour::maxValue,
    fakecolour::minValue,
};

inline _zenk_guiInterfaceSono fakeSonogramTable = {
    {"sonogram", "sonogram", nullptr, fakecolour::lock, fakecolour::unlock, nullptr, nullptr,
     fakecolour::beginEdit, fakecolour::endEdit},
    fakecolour::getSize,
    fakecolour::spectrumSize,
    fakecolour::duration,
    fakecolour::sonoValues,
    fakecolour::release,
    fakecolour::isVector,
    fakecolour::first,
    fakecolour::byTime,
    fakecolour::next,
    fakecolour::prev,
    fakecolour::null,
};

// Records the actions the views ask for and the frames the sonogram picks.
struct ColourListener : RecordingListener {
  void doAction(juce::String action) override { actions.push_back(action.toStdString()); }
  void outputObject(void *) override { ++picks; }
  void outputChangedValues(int, int, EditorAtom *) override { ++reports; }
  std::vector<std::string> actions;
  int picks = 0, reports = 0;
};

// A container laid out side by side (the background is painted) and a view of `View` made by the
// container's factory from `table`.
template <class View>
struct ColourFixture : ::testing::Test {
  FakeFrames track;
  ColourListener listener;
  EditorContainer container{&listener};
  View *view = nullptr;

  View &make(_zenk_guiInterface *table, int width, int height, float domainLength) {
    container.layout = EditorContainer::juxtaposed;
    ZenkEditor *made = container.createEditor(&track, nullptr, table);
    view = dynamic_cast<View *>(made);
    EXPECT_NE(view, nullptr) << "the factory of \"" << table->name << "\" makes its view";
    container.appendEditor(made, false);
    view->setBounds(0, 0, width, height);
    container.domainLength = domainLength;
    container.zoom = 1.0f;
    container.offset = 0.0f;
    return *view;
  }
  juce::Image paint() {
    view->objectRefresh(true, false);
    // Over white, as a box whose views are see-through shows them.
    juce::Image image(juce::Image::ARGB, view->getWidth(), view->getHeight(), true);
    juce::Graphics g(image);
    g.fillAll(juce::Colours::white);
    view->paint(g);
    return image;
  }
  static bool near(juce::Colour a, juce::Colour b, int tolerance = 2) {
    return std::abs(a.getRed() - b.getRed()) <= tolerance &&
           std::abs(a.getGreen() - b.getGreen()) <= tolerance &&
           std::abs(a.getBlue() - b.getBlue()) <= tolerance;
  }
};
