// The break-point view: one value lane of a time-tagged track drawn as a curve of points ("bpf"),
// lines, steps or peaks over the container's time domain, with its value ruler.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "BpfViewBase.h"

class EditorContainer;

/// Reads and writes its points only through its "bpf" table, between the table's lock_data and
/// unlock_data. Owns its images, font and placeholder; not the table, container, listener or data.
/// The selection holds ascending point indexes of the lane `dataOnset`, checked against the size
/// read under the lock at each use. Main thread only, under JUCE's message-manager lock.
class BpfEditor : public BpfViewBase {
 public:
  BpfEditor(void *object, void *data, _zenk_guiInterfaceBpf *table, EditorContainer *container,
            ZenkEditorListener *listener);

  // Component
  void paint(juce::Graphics &g) override;
  void resized() override;

  // ZenkEditor
  void *getInterface() override { return guiInterface; }
  void replaceObject(void *newObject, void *table) override;
  void objectRefresh(bool redrawData, bool redrawInfo) override;
  void objectChanged(change_type kind) override;
  void setDataOnset(int column) override { dataOnset = column; }
  int getDataOnset() override { return dataOnset; }
  juce::String getConfigAsString(bool withInterface) override;
  void layoutChanged(bool superposed) override;
  void setBackgroundColor(juce::Colour colour) override;
  void setForegroundColor(juce::Colour colour) override;
  void doubleClick(int, int, bool, bool) override {}
  void closeInnerEditor() override {}
  float getOriginalLength() override { return originalLength; }
  float getOriginalHMin() override { return originalHMin; }
  void initOriginalLength() override;

  /// The curve image's content: background, grids, zero lines and the shape.
  void paintBpf(juce::Graphics &g);
  void paintCurves(juce::Graphics &g) override { paintBpf(g); }
  /// The value ruler.
  void drawInfoBackground(juce::Graphics &g) override;
  /// The value distance of a major step, the steps between grid lines, the distance of the minor
  /// ticks and their count per major step.
  void getRangeValueSteps(float *valueStep, int *stepMultiple, float *tickStep, int *tickCount);

  _zenk_guiInterfaceBpf *guiInterface;
  int dataOnset = 0;

 protected:
  int lockedSize() override;
  _zenk_guiInterface *tableHead() override { return guiInterface ? &guiInterface->head : nullptr; }
  int editedColumn() override { return dataOnset >= 0 ? dataOnset : -1; }
  BpfLane laneFor(int column) override { return BpfLane::of(guiInterface, object, data, column, mapping()); }
  std::vector<int> clipboardColumns() override { return {dataOnset}; }
  /// Fits the value bounds to the lane's finite values; 0 .. 1 without any.
  void fitBounds() override;
};

/// The factory the container uses for "bpf" tables; the caller owns the view.
ZenkEditor *createBpfEditor(void *object, void *data, _zenk_guiInterface *table, EditorContainer *container,
                            ZenkEditorListener *listener);
