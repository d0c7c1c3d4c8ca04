// The traces view: a matrix track drawn as traces over the domain axis. Every row of a frame is
// one point of one trace (value, colour value, thickness), joined to the trace's point in the next
// frame as a line or a step; an "Index" column tells which row is which trace. The edit tool picks
// a trace point and drags the values, colours or thicknesses of the selected frames, or drags the
// edges of the selected span.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "CommonView.h"
#include "EditorInterfaces.h"
#include "TracesRangeEdges.h"
#include "TracesRules.h"

struct RixaHashSt;
struct _zenk_guiInterfaceTraces;

/// Made by `createTracesEditor` and owned by its `EditorContainer`. Owns its images and its two
/// pairing tables; the table, the container and the listener are not owned. Reads the track only
/// inside the table's lock_data/unlock_data and writes it only inside begin_edit/end_edit; a drag
/// is written step by step and announced to the track's listeners once, at its release. Main
/// thread only.
class TracesEditor : public juce::Component, public CommonView {
 public:
  TracesEditor(void *object, void *data, _zenk_guiInterfaceTraces *table, EditorContainer *container,
               ZenkEditorListener *listener);
  ~TracesEditor() override;

  // Component
  void paint(juce::Graphics &g) override;
  void resized() override;

  // ZenkEditor: data and settings
  void objectChanged(change_type kind) override;
  juce::String getConfigAsString(bool withInterface) override;
  void setColorMode(juce::String mode) override;
  juce::String getColorMode() override { return traceColourMode == 0 ? "rainbow" : "fgcolor"; }
  void setForegroundColorGradient(bool on) override { foregroundColorGradient = on; }
  bool getForegroundColorGradient() override { return foregroundColorGradient; }
  void setViewAutoBounds(int) override {}
  /// The colour range, ordered as value bounds are: a reversed pair would leave no usable range
  /// and draw every trace in one colour. Once set it holds; until then it follows the data.
  void setDepth(float min, float max) override {
    depthSet = true;
    ZenkEditor::setDepth(juce::jmin(min, max), juce::jmax(min, max));
  }
  /// Bounds set hold for the range axis; "content" and "default" give it back to the data.
  void setViewMin(float value) override;
  void setViewMax(float value) override;
  void setViewBounds(float min, float max) override;
  void setViewBoundsToContent() override;
  void setViewBoundsDefault() override;
  /// The range axis as drawn.
  void getViewBounds(float *min, float *max) override;
  void setShape(juce::String text) override;
  juce::String getShape() override {
    return juce::String(std::string(editorWordAt(editorViewKinds[editorKind_traces].shapes, shape)));
  }
  void setStep(float value) override;
  void setOffset(float value) override;
  void setParameterColumnNames(juce::StringArray names, juce::Array<int> indexes) override;
  juce::StringArray getParameterColumnNames() override;
  juce::Array<int> getParameterColumnIndexes() override;
  void initOriginalLength() override;
  void exportAsPostScript(juce::Graphics &g) override;
  int editorGetX(double value) override;
  int editorGetY(double value) override;
  float editorGetInvX(float pixel) override;
  float editorGetInvY(float pixel) override;

  // ZenkEditor: selection and the edit tool's gestures
  juce::Array<int> getSelection() override;
  void setSelection(juce::Array<int> indexes, bool asRange) override;
  bool selectionAsRange() override { return true; }
  void startDragging(int x, int y, int, int, bool extend, bool) override;
  void commandAltInteraction(int x, int y, bool shift) override;
  void addToLocation(int, int, bool) override {}
  bool isSelecting() override { return selectingRange; }
  bool isMovingSelection() override { return moveActive; }
  bool isChangingPosition() override { return false; }
  void setSelectionRect(int x, int y, int dx, int dy) override;
  void dragSelection(int x, int y, int dx, int dy, bool) override;
  void endSelecting() override;
  void endMovingSelection() override;
  void setSelectingRegion(bool) override { regionActive = true; }

  /// The frame of the trace point under the pointer, -1 for none; first and second get the picked
  /// frame's span (times, or the frame index twice on a sampled track). Locks the data itself.
  int getTraceAt(int x, int y, double *first, double *second);
  /// The domain value of a pixel along the domain axis: ms, or a frame position on a sampled track.
  double domainAt(int pixel);
  /// A range value and its pixel across the domain axis (values grow upwards, or rightwards).
  int valueToPixel(double value);
  double pixelToValue(float pixel);
  /// Draws the traces into g; the caller holds the read bracket.
  void paintTraces(juce::Graphics &g);

  /// The view's table, the common one seen with its own slots (a replaced object may bring
  /// another).
  _zenk_guiInterfaceTraces *tracesTable() const {
    return reinterpret_cast<_zenk_guiInterfaceTraces *>(dataInterface);
  }
  juce::Colour selectionColour;
  double valueMin = 0.0, valueMax = 1.0, valueRange = 1.0;
  /// The range axis and the colour range were set rather than measured on the data.
  bool boundsSet = false, depthSet = false;
  int traceColourMode = TracesRules::rainbow;
  /// The shapes, numbered by the kinds' table.
  static constexpr int linesShape = editorShapeNumber(editorKind_traces, "lines"),
                       stepsShape = editorShapeNumber(editorKind_traces, "steps");
  int shape = linesShape;
  bool foregroundColorGradient = false;
  int valueColumn = 0, colorColumn = -1, thicknessColumn = -1, indexColumn = -1;
  juce::String valueColumnName = "value", colorColumnName = "color", thicknessColumnName = "thickness";
  RixaHashSt *currentRows = nullptr, *nextRows = nullptr;
  /// The selected span and the edge machine of range drags.
  TracesRangeEdges::State edges;
  bool selectingRange = false;
  bool moveActive = false;
  int pickedFrame = -1, lastPointerX = -1, lastPointerY = -1;
  bool colorDrag = false, thicknessDrag = false;
  /// A moving drag wrote into the track (announced at its release).
  bool dragWrote = false;
  /// A moving drag met a column it cannot write (said once per drag).
  bool dragColumnReported = false;
  juce::Image contentImage, backgroundImage;

 protected:
  void backgroundShadesChanged() override;
  void foregroundShadesChanged() override;
  juce::StringArray changedViewKeys() override;
  juce::StringArray alwaysListedKeys() override { return {"bounds", "depth"}; }

 private:
  struct Segment {
    double t0 = 0, t1 = 0, u0 = 0, u1 = 0, c0 = 0, c1 = 0, h0 = 0, h1 = 0;
  };

  bool timeTagged();
  int frameCount();
  int traceCount();
  void frameTimes(int frame, double *t0, double *t1);
  TracesRules::FrameTimes timesReader();
  bool readTrace(int frame, int trace, Segment &s);
  /// Matches the column names against the track; the new pairing tables replace the old ones.
  void resolveColumns();
  /// Measures the value range and gives the colour range to the depth.
  void measureRanges();
  /// A frame position of a sampled track to its pixel along the domain axis.
  int framePixel(double frame);
  /// The frame position of a pixel of a sampled track (not finite when the scale is unusable).
  float framePosition(float pixel);
  juce::Point<float> at(float timePixel, float valuePixel) const;
  juce::Colour colourOf(double q);

  void renderContentImage();
  void paintTimeTagged(juce::Graphics &g, int n);
  void paintSampled(juce::Graphics &g, int n);
  void drawSegment(juce::Graphics &g, Segment s);
  void drawLinesTrace(juce::Graphics &g, const Segment &s);
  void drawStepsTrace(juce::Graphics &g, double t0, double t1, double u0, double c0, double h0);
  void drawTimeTaggedTracesForInterval(juce::Graphics &g, int first, int count, int n);
  /// A reduced bar at a domain pixel: its extremes and mean, and the next bar's for "lines".
  void drawBar(juce::Graphics &g, int pixel, double max, double min, double mean, double meanColour,
               bool hasNext, double nextMax, double nextMin, double nextMean);
  void drawTracesIntervalForPixel(juce::Graphics &g, int pixel, float framesPerPixel, int start,
                                  int frameSize, int columns, const float *values, int n, int length);
  void paintSelection(juce::Graphics &g);

  /// Writes one drag step into the selected frames; the caller holds the edit bracket. The column
  /// the drag would write when the track lacks it, else -1.
  int dragSelectedFrames(int motion);

  juce::Rectangle<int> cachedSize;
};

/// The factory the container uses for the interface "traces"; the caller owns the view.
TracesEditor *createTracesEditor(void *object, void *data, _zenk_guiInterfaceTraces *table,
                                 EditorContainer *container, ZenkEditorListener *listener);
