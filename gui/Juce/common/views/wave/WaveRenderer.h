// The four waveform shapes ("lines", "points", "peaks", "zeropeaks") drawn from one walk over a
// series of samples, for the single-wave view and for each lane of the multi-wave view.
#pragma once

#include <cstdint>

#include "EditorInterfaces.h"
#include "WaveCanvas.h"
#include "WaveMapping.h"

class WaveSummary;

/// Draws one series into one lane. Up to 1.5 samples per pixel (2 for "lines") every sample is
/// drawn at its own place; above that each pixel column is reduced to its extremes (and root mean
/// square) and drawn as one small figure. Non-finite values are never drawn. Stateless.
class WaveRenderer {
 public:
  /// The shapes, numbered by the kinds' table (the multiwave row has the wave row's).
  enum Shape {
    lines = editorShapeNumber(editorKind_wave, "lines"),
    points = editorShapeNumber(editorKind_wave, "points"),
    peaks = editorShapeNumber(editorKind_wave, "peaks"),
    zeropeaks = editorShapeNumber(editorKind_wave, "zeropeaks")
  };

  /// Everything one call reads; `values` (sample i at values[i x stride]) is the caller's and is
  /// read only inside its data lock.
  struct Request {
    WaveMapping map;
    const float *values = nullptr;
    int64_t size = 0, stride = 1;
    /// The series' summary, or null to read every sample of a column.
    const WaveSummary *summary = nullptr;
    int shape = lines;
    int lineThickness = 1;
    bool drawMean = true;
    /// "points" reaches one sample further on each side (the multi-wave view's range).
    bool widePoints = false;
    juce::Colour colour, meanFill, meanEdge;
  };

  /// The shape's index for a name, -1 for a name that is none of the four (exact case).
  static int shapeFromName(const juce::String &name);
  /// The name of a shape index; other indexes are the first shape's, "lines".
  static juce::String shapeName(int shape);

  /// Draws the request's series in its shape, starting with the request's colour.
  static void render(WaveCanvas &canvas, const Request &request);

  /// The index range a shape walks and its density: the first and last sample read, the index
  /// `lo` at pixel 0 (one before for "lines") and samples per pixel. For tests and the views.
  struct Range {
    double lo = 0.0, hi = 0.0, iStart = 0.0;
    int64_t first = 0, last = -1;
    double samplesPerPixel = 0.0;
  };
  static Range rangeOf(const Request &request);
};
