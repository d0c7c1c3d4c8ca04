// The view of every wave of a sampled track whose frames hold several values (or of every channel
// of the box's audio buffer), in one lane each or drawn over each other, with an inner single-wave
// view that a double click opens on one wave.
#pragma once

#include <memory>
#include <vector>

#include "InnerEditorSlot.h"
#include "WaveSummary.h"
#include "WaveTableView.h"
#include "ZenkGuiInterfaceWave.h"

/// Reads its waves only through its "multiwave" or "buffer_multiwave" table. Owns its images,
/// placeholder, the summaries of its waves, and the inner editor and its bar while one is open.
/// `viewForemost` is the foremost wave. Main thread only.
class MultiwaveEditor : public WaveTableView<_zenkGuiInterfaceMultiwave> {
 public:
  MultiwaveEditor(void *object, void *data, _zenkGuiInterfaceMultiwave *table, EditorContainer *container,
                  ZenkEditorListener *listener);
  ~MultiwaveEditor() override;

  void resized() override;

  void replaceInnerEditor(juce::Component *oldEditor, juce::Component *newEditor) override;
  void objectRefresh(bool redrawData, bool redrawInfo) override;
  void objectChanged(change_type kind) override;
  void setDataOnset(int) override {}
  int getDataOnset() override { return 0; }
  juce::String getConfigAsString(bool withInterface) override;
  void layoutChanged(bool superposed) override;
  void setBackgroundColor(juce::Colour colour) override;
  void setForegroundColor(juce::Colour colour) override;
  void setColorMode(juce::String name) override;
  juce::String getColorMode() override;
  void setViewLayout(juce::String name) override;
  juce::String getViewLayout() override;
  void setViewForemost(int index) override;
  void setViewAutoBounds(int mode) override;
  void setStep(float value) override;
  void setOffset(float value) override;
  void setDrawNames(bool draw) override { drawNames = draw; }
  bool getDrawNames() override { return drawNames; }
  void setVisibleIndexes(bool all, juce::Array<int> indexes) override;
  juce::Array<int> getVisibleIndexes() override { return visibleIndexes; }
  void setFontSize(int size) override;
  juce::StringArray getChangedProperties() override;
  /// Opens the inner editor on the wave of the lane under the point (juxtaposed, without command).
  void doubleClick(int x, int y, bool command, bool shift) override;
  void closeInnerEditor() override;
  juce::Component *getInnerEditor() override;
  void backgroundColorChanged(juce::Colour) override {}
  float getOriginalLength() override;
  float getOriginalHMin() override;
  void exportAsPostScript(juce::Graphics &) override {}

  /// Opens an inner single-wave view on one wave (closing an open one first); nothing for a table
  /// that gives no wave object.
  void openEditorForWave(int index);
  /// Fill, domain grid and one wave per lane.
  void paintMultiwave(juce::Graphics &g);
  /// The value ruler: one section per lane.
  void drawInfoBackground(juce::Graphics &g) override;
  /// The waves shown, in lane order: every wave, or the stored indexes that name a wave now.
  juce::Array<int> shownWaves();
  /// The summary of one wave (tests watch its builds); null before the first dense paint.
  const WaveSummary *getSummary(int wave) const;

 protected:
  void paintData(juce::Graphics &g) override { paintMultiwave(g); }
  void fitBounds() override;
  bool showsBackground() override;
  void dataChanged() override;
  int tableWaves() override;
  int firstColumn() override { return 0; }
  int editedColumn() override;
  int reportedWave() override { return editedColumn(); }
  void tableShift(int from, int count) override;
  void tableDelete(int from, int to) override;
  /// The wave of the lane under the press (juxtaposed), or the first shown wave drawn within 4
  /// pixels of it (superposed), becomes the foremost wave.
  void pickWave(int x, int y) override;
  /// The foremost wave's lane, in whole pixels.
  bool penLane(int *start, int *size) override;
  bool rendersOnArrowKeys() override { return true; }
  void stepForemost(bool next) override;
  void penDrawn() override { objectRefresh(true, false); }

 private:
  int readWaves();
  /// Builds the summary of each long wave of `shown` (null: every wave) that lacks one for its
  /// data, in one read of the frames when the waves are the channels of one series (wave k at wave
  /// 0's samples + k, all of one size and stride); inside the data lock. True when every listed
  /// wave is long and summarised, and then `extremes` (when given) holds each one's whole
  /// reduction, by wave.
  bool summariseWaves(const juce::Array<int> *shown, std::vector<WaveReduction> *extremes = nullptr);
  void drawLane(juce::Graphics &g, int wave, int lane, int laneStart, int laneSize, int waves);
  void drawSingleViewInfoBackground(juce::Graphics &g, int lane, int laneStart, int laneSize,
                                    const juce::String &minText, int minWidth, const juce::String &maxText,
                                    int maxWidth, int fontHeight);
  /// The inner editor's view side, or null.
  ZenkEditor *inner() const { return innerSlot.editor(); }

  juce::Font nameFont;
  bool drawNames = false;
  int colorModeIndex = 1;
  /// 0 juxtaposed, 1 superposed: the view's own arrangement of its waves.
  int layout = 0;
  juce::Array<int> visibleIndexes;
  bool allVisible = true;
  std::vector<std::unique_ptr<WaveSummary>> summaries;
  InnerEditorSlot innerSlot;
};

/// The factory the editor container uses for "multiwave" and names containing it; the caller
/// owns the view.
ZenkEditor *createMultiwaveEditor(void *object, void *data, _zenk_guiInterface *table,
                                  EditorContainer *container, ZenkEditorListener *listener);
