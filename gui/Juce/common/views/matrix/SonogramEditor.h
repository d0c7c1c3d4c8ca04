// The sonogram view: a track of spectra (or any vectors) as a picture, time along the domain axis
// and bins across it, each value a colour. It edits nothing: a press shows a crosshair, a
// shift-press a rubber band, and it keeps the index ranges other views hand over.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "ColourMapView.h"

struct _zenk_guiInterfaceSono;

/// Made by `createSonogramEditor` and owned by its `EditorContainer`. Owns its images; the table,
/// the container and the listener are not owned. Reads the track only inside
/// lock_data/unlock_data. A sampled track places frame i at (i + offset) x step; a time-tagged one
/// stretches each frame from its time to the next frame's (the last one as long as the one before
/// it).
/// Main thread only.
class SonogramEditor : public juce::Component, public ColourMapView {
 public:
  SonogramEditor(void *object, void *data, _zenk_guiInterfaceSono *table, EditorContainer *container,
                 ZenkEditorListener *listener);
  ~SonogramEditor() override;

  // Component
  void paint(juce::Graphics &g) override;
  void resized() override;

  // ZenkEditor: data and settings
  void objectChanged(change_type kind) override;
  /// Fits the depth (not the bins shown) to the data: at most 0 .. at least 1.
  void setViewBoundsToContent() override;
  void setViewAutoBounds(int flag) override;
  /// The colour range, ordered as value bounds are and never narrower than the colour map can
  /// divide by (`ColourMapping::orderedDepth`).
  void setDepth(float min, float max) override;
  void setStep(float value) override;
  void setOffset(float value) override;
  void initOriginalLength() override;
  bool hasRangeRuler() override { return false; }
  /// Draws the sonogram into g, inside the read bracket.
  void exportAsPostScript(juce::Graphics &g) override;

  // ZenkEditor: selection list and the edit tool's gestures
  /// Pairs of first and last index, flattened.
  juce::Array<int> getSelection() override;
  /// Replaces the list: pairs with `asRange`, else runs of consecutive indexes.
  void setSelection(juce::Array<int> indexes, bool asRange) override;
  bool selectionAsRange() override { return true; }
  void addToLocation(int, int, bool) override {}
  void commandAltInteraction(int, int, bool) override {}
  void startDragging(int x, int y, int dx, int dy, bool shift, bool onData) override;
  bool isSelecting() override { return rubberBandActive; }
  bool isMovingSelection() override { return crosshairActive; }
  bool isChangingPosition() override { return false; }
  void setSelectingRegion(bool) override { regionActive = true; }
  void dragSelection(int x, int y, int dx, int dy, bool shift) override;
  void endSelecting() override { rubberBandActive = false; }
  void endMovingSelection() override { crosshairActive = false; }

  /// Domain along x (horizontal) with bins upwards from the bottom; in vertical orientation
  /// bins along x from the left and the domain down y.
  int editorGetY(double value) override;
  float editorGetInvY(float pixel) override;

  /// The view's table, the common one seen with its own slots (a replaced object may bring
  /// another).
  _zenk_guiInterfaceSono *sonoTable() const {
    return reinterpret_cast<_zenk_guiInterfaceSono *>(dataInterface);
  }
  bool crosshairActive = false, rubberBandActive = false;
  int crosshairX = 0, crosshairY = 0;
  juce::Array<int> selectionStarts, selectionEnds;
  juce::Image contentImage, backgroundImage;

 protected:
  void backgroundShadesChanged() override;
  juce::StringArray alwaysListedKeys() override { return {"bounds", "depth"}; }

 private:
  int nullHandle();
  /// The frame handles of a time-tagged track that the drawing and the picking walk: from the
  /// frame before the left edge to the frame after the right edge (stop, exclusive).
  struct Walk {
    int start = -1, stop = -1;
    double startTime = 0.0;
    int bins = 0;
    float *values = nullptr;
  };
  Walk visibleWalk();
  /// Where the band of a time-tagged frame ends: at the next frame's time (`next` the next handle,
  /// the null handle after the last frame); the last frame covers the span of the one before it
  /// past its time, a lone frame reaches the view's far edge. The caller holds the read bracket.
  double bandEnd(int frame, double time, int next, double nextTime);
  void pickFrame();
  void updateCrosshair(int x, int y, int dx, int dy);

  /// Where frames are drawn: solid fills of whole pixels, either written straight into an image's
  /// pixels (blended as the graphics renderer blends a solid fill, at a fraction of its cost per
  /// fill) or through any graphics context (the export).
  class FrameCanvas;

  // Drawing, inside the read bracket. With `pixels`, the frames go straight into that image (the
  // one g draws into); the background and the grid go through g.
  void paintSonogram(juce::Graphics &g, juce::Image *pixels = nullptr);
  void paintSampled(FrameCanvas &canvas, int along);
  void paintTagged(FrameCanvas &canvas);
  void spectro_draw_monodimensional_fmat(FrameCanvas &canvas, int from, int to, int firstValue, int bins,
                                         const float *values);
};

/// The factory the container uses for the interface "sonogram"; the caller owns the view.
SonogramEditor *createSonogramEditor(void *object, void *data, _zenk_guiInterfaceSono *table,
                                     EditorContainer *container, ZenkEditorListener *listener);
