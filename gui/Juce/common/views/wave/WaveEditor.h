// The view of one column of a sampled track, or of the first channel of the box's audio buffer,
// as one waveform over time.
#pragma once

#include "WaveSummary.h"
#include "WaveTableView.h"
#include "ZenkGuiInterfaceWave.h"

/// Reads and writes its samples only through its "wave" or "buffer_wave" table, in the column
/// `dataOnset`. Owns its images, placeholder and the summary of the column it shows. Main thread.
class WaveEditor : public WaveTableView<_zenkGuiInterfaceWave> {
 public:
  WaveEditor(void *object, void *data, _zenkGuiInterfaceWave *table, EditorContainer *container,
             ZenkEditorListener *listener);

  void objectChanged(change_type kind) override;
  void setDataOnset(int column) override;
  int getDataOnset() override { return dataOnset; }
  juce::String getConfigAsString(bool withInterface) override;
  void setViewAutoBounds(int mode) override;
  juce::StringArray getChangedProperties() override;
  void doubleClick(int, int, bool, bool) override {}
  void closeInnerEditor() override {}
  void backgroundColorChanged(juce::Colour colour) override;
  void exportAsPostScript(juce::Graphics &g) override { paintWave(g); }

  /// Fill, domain and value grids, zero line and the wave in its shape.
  void paintWave(juce::Graphics &g);
  /// The value ruler: end values, ticks and labels.
  void drawInfoBackground(juce::Graphics &g) override;
  /// The summary of the shown column (tests watch its builds).
  const WaveSummary &getSummary() const { return summary; }

 protected:
  void paintData(juce::Graphics &g) override { paintWave(g); }
  void fitBounds() override;
  void dataChanged() override { summary.clear(); }
  int firstColumn() override { return dataOnset; }
  int editedColumn() override { return dataOnset >= 0 ? dataOnset : -1; }
  void tableShift(int from, int count) override;
  void tableDelete(int from, int to) override;

 private:
  /// The extremes of a long series from its summary, built when it is not; false for a short one.
  bool boundsFromSummary(double &lo, double &hi);

  int dataOnset = 0;
  WaveSummary summary;
};

/// The factory the editor container uses for "wave", "fvec" and names containing "wave"; the
/// caller owns the view.
ZenkEditor *createWaveEditor(void *object, void *data, _zenk_guiInterface *table, EditorContainer *container,
                             ZenkEditorListener *listener);
