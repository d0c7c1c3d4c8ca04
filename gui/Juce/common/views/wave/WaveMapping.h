// Where samples and values of a waveform land in pixels: one mapping for the single and the
// multi-wave views, their renderers, painting and hit tests, with every division and float-to-int
// conversion guarded.
#pragma once

#include <cstdint>

/// A plain value, made afresh for each paint or hit test from the view and its container. The
/// domain axis runs along x (y in a vertical container); values run across it inside one lane (the
/// whole view for a single wave). Sample i lies at the time i x `step` + `offset` (milliseconds),
/// and a time t at the domain pixel (t + `domainOffset`) x (S / `domainLength`) x `domainZoom`.
struct WaveMapping {
  bool vertical = false;
  /// S: the view's extent along the domain axis.
  int domainExtent = 0;
  float domainLength = 1.0f, domainZoom = 1.0f, domainOffset = 0.0f;
  /// Milliseconds per sample, and the time of sample 0 in milliseconds.
  double step = 1.0, offset = 0.0;
  float viewMin = 0.0f, viewRange = 1.0f;
  /// The lane across the value axis: its first pixel and its extent.
  int laneStart = 0, laneSize = 0;

  /// A pixel coordinate: truncated toward zero, held to +-2^30 so that any later sum stays an
  /// int, NaN as 0.
  static int toPixel(double p);

  /// S / domainLength in single precision, 0 when that is not a positive finite number.
  double domainScale() const;
  /// Whether sample positions can be mapped at all (a positive finite scale, zoom and step).
  bool mapsSamples() const;
  /// The domain pixel of a time (the views' editorGetX or editorGetY of a domain value).
  int timePixel(double time) const;
  /// The domain pixel of sample i (pixD).
  int samplePixel(double index) const;
  /// The time at a domain pixel; -domainOffset when nothing maps.
  double timeAt(double pixel) const;
  /// The fractional sample index at a domain pixel (0 when nothing maps).
  double indexAt(double pixel) const;
  /// The pixel of a value across the lane: larger values higher (horizontal) or further right.
  int valuePixel(double value) const;
  /// The value at a pixel across a lane starting at 0 (the inverse of `valuePixel` for the view).
  double valueAt(double pixel) const;

  /// Lane k of n painted across an extent E: size trunc(E / n), starting at trunc(k x E / n) from
  /// the top (horizontal) or at trunc(E - (k + 1) x E / n) (vertical: lane 0 at the right). The
  /// quotient is single precision; no lanes (n < 1) give size 0.
  static void paintedLane(int k, int n, int extent, bool vertical, int *start, int *size);
  /// The lane under a pixel p across the value axis, lanes of whole pixels E / n as hit tests use
  /// them; -1 when there are more lanes than pixels or none.
  static int laneAt(int p, int n, int extent, bool vertical);
};
