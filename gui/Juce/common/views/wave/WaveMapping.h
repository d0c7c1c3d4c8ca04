// Where samples and values of a waveform land in pixels: one mapping for the single and the
// multi-wave views, their renderers, painting and hit tests. The conversions are the views' common
// ones (ViewMapping), so every division and float-to-int conversion is guarded; lanes are
// ViewMapping's too.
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
  /// The first whole sample drawn at or after domain pixel p: the smallest i with
  /// samplePixel(i) >= p. Column p shows the samples firstSampleAt(p) .. firstSampleAt(p + 1) - 1
  /// (none when zoomed in between two samples); the renderers walk their columns by it. 0 when
  /// nothing maps.
  double firstSampleAt(int pixel) const;
  /// The whole sample a press at a domain pixel lands on: the last one drawn at or before the pixel,
  /// that is the sample whose band samplePixel(i) .. samplePixel(i + 1) holds it when zoomed in, and
  /// the last of the column's samples when several share it. 0 when nothing maps.
  double sampleAt(int pixel) const;
  /// The pixel of a value across the lane: larger values higher (horizontal) or further right.
  int valuePixel(double value) const;
  /// The value at a pixel across a lane starting at 0 (the inverse of `valuePixel` for the view).
  double valueAt(double pixel) const;
};
