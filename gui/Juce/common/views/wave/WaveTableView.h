// The binding both waveform views share: their "wave" and "multiwave" tables lay out size, pointer
// and writer operations alike, so one template reaches either.
#pragma once

#include "WaveViewBase.h"

/// A waveform view reading and writing through a table of type `Table`. A missing table or
/// operation reads as nothing and writes nothing. Main thread only.
template <class Table>
class WaveTableView : public WaveViewBase {
 public:
  void replaceObject(void *newObject, void *newTable) override {
    object = newObject;
    guiInterface = static_cast<Table *>(newTable);
    table = guiInterface ? &guiInterface->head : nullptr;
    initOriginalLength();
    objectChanged(other);
  }

 protected:
  WaveTableView(void *object_, void *data_, Table *table_, EditorContainer *container_,
                ZenkEditorListener *listener_)
      : WaveViewBase(object_, data_, table_ ? &table_->head : nullptr, container_, listener_),
        guiInterface(table_) {}

  int readSize() override {
    if (!guiInterface || !guiInterface->get_size) return 0;
    lockData();
    const int n = guiInterface->get_size(object, data);
    unlockData();
    return n;
  }
  // The table's writers; the caller holds the write bracket.
  int tableSize() override {
    return guiInterface && guiInterface->get_size ? guiInterface->get_size(object, data) : 0;
  }
  void tableGetPtr(int k, float **values, int *size, int *stride) override {
    *values = nullptr;
    *size = 0;
    *stride = 1;
    if (guiInterface && guiInterface->get_ptr) guiInterface->get_ptr(object, data, k, values, size, stride);
  }
  void tableInterpolate(int k, int from, int to, double a, double b) override {
    if (guiInterface && guiInterface->interpolate) guiInterface->interpolate(object, data, k, from, to, a, b);
  }
  void tableIncrement(int k, int from, int to, double delta) override {
    if (guiInterface && guiInterface->increment) guiInterface->increment(object, data, k, from, to, delta);
  }
  void tableSet(int k, int index, double value) override {
    if (guiInterface && guiInterface->set) guiInterface->set(object, data, k, index, value);
  }

  Table *guiInterface;
};
