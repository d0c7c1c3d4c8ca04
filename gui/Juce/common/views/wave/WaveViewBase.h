// What the single-wave and multi-wave views share: colours, cached images and their painting,
// the selection band, cursor, frame and readouts, the mapping between data and pixels, value
// bounds bookkeeping, visibility and the placeholder.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

#include "WaveMapping.h"
#include "WaveSelection.h"
#include "ZenkEditor.h"

class EditorContainer;
class EditorPlaceholder;
struct _zenk_guiInterface;

/// A view of sampled data: a juce::Component first, a ZenkEditor second. It points at its
/// container and table without owning them; it owns its images and placeholder. `offset` (of the
/// base) is the time of sample 0 in milliseconds, as the box hands it over, so that sample i lies
/// at i x `step` + `offset`, the track's own frame time. Main thread only, under JUCE's
/// message-manager lock; the data behind the table is read only between its lock_data and
/// unlock_data.
class WaveViewBase : public juce::Component, public ZenkEditor {
 public:
  /// The foreground a new view draws with; only another one is a changed property.
  static juce::Colour defaultForeground() { return juce::Colours::black; }
  WaveViewBase(void *object, void *data, _zenk_guiInterface *table, EditorContainer *container,
               ZenkEditorListener *listener);
  ~WaveViewBase() override;

  // Component
  /// Composes the cached images, then draws the selection or cursor, the frame, the readout and
  /// the container's region over them.
  void paint(juce::Graphics &g) override;
  void resized() override;
  bool keyStateChanged(bool) override { return false; }

  // ZenkEditor
  void *getInterface() override { return table; }
  EditorContainer *getContainer() override { return container; }
  void objectRefresh(bool redrawData, bool redrawInfo) override;
  void layoutChanged(bool superposed) override;
  void orientationChanged(bool vertical) override;
  void setBackgroundColor(juce::Colour colour) override;
  void setForegroundColor(juce::Colour colour) override;
  juce::Colour getBackgroundColor() override { return backgroundColor; }
  juce::Colour getForegroundColor() override { return foregroundColor; }
  void setOpacity(float value) override;
  void setForemost(bool flag) override;
  void setViewBoundsToContent() override { fitBounds(); }
  void setShape(juce::String name) override;
  juce::String getShape() override;
  void setLineThickness(int thickness) override;
  void setStep(float value) override;
  void setOffset(float value) override;
  void setDrawMean(bool draw) override { drawMean = draw; }
  bool getDrawMean() override { return drawMean; }
  juce::Array<int> getSelection() override;
  void setSelection(juce::Array<int> selection, bool asRange) override;
  bool selectionAsRange() override { return true; }
  void setViewVisible(bool visible) override;
  bool isViewVisible() override { return viewVisible; }
  juce::Component *getPlaceholder() override;
  int editorGetX(double value) override;
  int editorGetY(double value) override;
  float editorGetInvX(float pixel) override;
  float editorGetInvY(float pixel) override;
  /// Starts a pen stroke at the point (a click draws one sample).
  void addToLocation(int x, int y, bool extend) override;
  void commandAltInteraction(int, int, bool) override {}
  void setTool(juce::MouseListener *) override {}
  int getCurrentToolIndex() override;
  /// A press: the sample under it starts a selection, or shift moves the nearer end to it.
  void startDragging(int x, int y, int dx, int dy, bool extend, bool alt) override;
  bool isSelecting() override { return selecting; }
  bool isSelectingRegion() override { return selectingRegion; }
  bool isMovingSelection() override { return false; }
  bool isDrawing() override { return drawing; }
  void setSelectingRegion(bool flag) override { selectingRegion = flag; }
  /// One drag step: the moving end follows the sample under the press point moved by (dx, dy).
  void setSelectionRect(int x, int y, int dx, int dy) override;
  void dragSelection(int, int, int, int, bool) override {}
  /// One pen step: a straight ramp from the previous pen point to this one.
  void dragWithCommand(int x, int y, int dx, int dy) override;
  void endSelecting() override;
  void endSelectingRegion() override { selectingRegion = false; }
  void endMovingSelection() override {}
  void endDrawing() override { drawing = false; }
  bool changePosition(int x, int y, bool show) override;
  bool isChangingPosition() override { return changingPosition; }
  void mouseExitFromEditor(int, int, bool) override {}
  float getOriginalLength() override { return originalLength; }
  float getOriginalHMin() override { return originalHMin; }
  void initOriginalLength() override;
  void postError(juce::String text) override;
  bool hasRangeRuler() override { return true; }
  juce::Image *getRangeRulerImage() override;

  /// Arrow keys, value keys and the clipboard keys; those keys are consumed whatever happened.
  bool keyPressed(const juce::KeyPress &key) override;
  /// Writes the clipboard's sample text over the selection, or inserts it at the cursor.
  void pasteToWave();
  /// Adds the value of `pixels` pixels across the value axis (up or right is larger) to every
  /// selected sample of the edited wave.
  void incrementSelection(int pixels);

  /// Fires once, 500 ms after the last arrow move: the readout of the bounds goes.
  class ArrowKeysTimer : public juce::Timer {
   public:
    explicit ArrowKeysTimer(WaveViewBase &owner_) : owner(owner_) {}
    void timerCallback() override;

   private:
    WaveViewBase &owner;
  };
  /// Null before the first arrow move.
  ArrowKeysTimer *getArrowKeysTimer() { return arrowKeysTimer.get(); }
  const WaveSelection &getWaveSelection() const { return selection; }
  bool isArrowKeysActive() const { return arrowKeysActive; }

  /// The pixel along the domain axis where sample i begins (fractional indexes allowed).
  int pixelOfSample(double index);
  /// The fractional sample index at a pixel along the domain axis.
  double sampleAtPixel(double pixel);
  /// The mapping of the whole view (one lane across the value axis), from the container's domain.
  WaveMapping viewMapping();

  /// The cached images, as the last paint left them (tests probe them).
  const juce::Image &getWaveImage() const { return waveImage; }
  /// How often the wave image was rendered (tests watch for needless rebuilds).
  int getWaveImageBuilds() const { return waveImageBuilds; }
  /// A fresh configuration text number: printf's "%.9g" of the single-precision value.
  static juce::String number(float value);
  /// "r g b a" of a colour, alpha as a number.
  static juce::String colourText(juce::Colour colour);
  /// The highlight colour the views derive from a background.
  static juce::Colour highlightFor(juce::Colour background);

 protected:
  /// Renders the data with its fill, grids and zero lines into a context of the view's size.
  virtual void paintData(juce::Graphics &g) = 0;
  /// Renders the value ruler into a context of the ruler image's size.
  virtual void drawInfoBackground(juce::Graphics &g) = 0;
  /// Fits `viewMin` and `viewMax` to the data.
  virtual void fitBounds() = 0;
  /// The number of samples, read under the table's lock.
  virtual int readSize() = 0;
  /// Whether paint shows the background image now (juxtaposed or foremost).
  virtual bool showsBackground();
  /// The data changed: cached reductions of it are stale.
  virtual void dataChanged() {}

  void lockData();
  void unlockData();
  bool isJuxtaposed() const;
  bool rulerShown() const;
  /// The fill colour of the background: its alpha held to the container opacity.
  juce::Colour cappedBackground() const;
  /// Replaces the ruler image by a fresh one drawn with drawInfoBackground, when the view has a
  /// size and the container shows its range ruler.
  void rebuildRulerImage();
  /// A ruler image made for another extent across the domain axis is made again, and the
  /// container's range ruler shows it: the ruler follows every size the view takes.
  void keepRulerToSize();
  void updateContrast();
  /// The properties that differ from a fresh view, in saving order; `afterShape` (a view's own,
  /// already checked) follow "shape".
  juce::StringArray changedPropertiesWith(const juce::StringArray &afterShape);
  // The table, as each view kind reaches it. Callers hold the read or the write bracket.
  virtual int tableSize() = 0;
  /// Values per frame in the clipboard text: 1 for one wave, every wave of a multi-wave track.
  virtual int tableWaves() { return 1; }
  /// The series the clipboard reads from and writes to first (its frame's values follow it).
  virtual int firstColumn() = 0;
  /// The wave the pen and the value keys write, or -1 when none may be written.
  virtual int editedColumn() = 0;
  /// The wave a report names, or -1 for a report without one. An inner editor reports in its
  /// outer view's form, which names the wave it shows.
  virtual int reportedWave() { return getParentEditor() ? editedColumn() : -1; }
  virtual void tableGetPtr(int k, float **values, int *size, int *stride) = 0;
  virtual void tableInterpolate(int k, int from, int to, double a, double b) = 0;
  virtual void tableIncrement(int k, int from, int to, double delta) = 0;
  virtual void tableSet(int k, int index, double value) = 0;
  virtual void tableShift(int from, int count) = 0;
  virtual void tableDelete(int from, int to) = 0;
  /// A press of the edit or draw tool may make another wave foremost.
  virtual void pickWave(int, int) {}
  /// The lane the pen's values are measured in: its first pixel and extent across the value
  /// axis; false when the pen can write nothing.
  virtual bool penLane(int *start, int *size);
  /// Whether a selection key renders the data again (else it only repaints).
  virtual bool rendersOnArrowKeys() { return false; }
  /// The keys across the domain axis without command: another foremost wave.
  virtual void stepForemost(bool) {}
  /// After a pen step.
  virtual void penDrawn() {}

  bool vertical() const;
  /// The whole sample a press at a domain pixel lands on (WaveMapping::sampleAt).
  double indexAtPixel(int pixel);
  void beginEdit();
  void endEdit();
  /// Copies the clipped selection to the clipboard; false (and the clipboard unchanged) when the
  /// selection holds nothing.
  bool copySelection(int *from, int *to);
  void cutSelection();
  /// After a write: the data's cached reductions and image are stale.
  void dataEdited();
  /// Sends "set" [wave] from to to the container's listener when it asks for edited values.
  void reportSet(int from, int to);

  _zenk_guiInterface *table;
  EditorContainer *container;
  juce::Colour backgroundColor, brighterBackgroundColor, darkerBackgroundColor;
  juce::Colour foregroundColor = defaultForeground(), contrastingColor, highlightColor;
  juce::Colour meanFillColor, meanEdgeColor;
  juce::Font font;
  float originalLength = 1.0f, originalHMin = 0.0f;
  bool drawMean = true;
  bool selecting = false, selectingRegion = false;
  WaveSelection selection;
  int dragExtent = -1;
  bool arrowKeysActive = false;
  std::unique_ptr<ArrowKeysTimer> arrowKeysTimer;
  int shape = 0;
  int lastDrawX = 0, lastDrawY = 0;
  bool drawing = false, changingPosition = false;
  int positionX = -1, positionY = -1;
  juce::Image waveImage, backgroundImage, rangeRulerImage;
  bool needsRedraw = true, backgroundChanged = true;
  std::unique_ptr<EditorPlaceholder> placeholder;
  bool viewVisible = true, foremost = false;
  int waveImageBuilds = 0;
};
