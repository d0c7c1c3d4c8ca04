// How a break-point view places times and values on its pixels: the container's domain along one
// axis, the view's value bounds in a lane across the other, and the lanes of a multi-column view.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class EditorContainer;

/// A plain value, copied into each renderer. The domain axis is x in a horizontal view and y in a
/// vertical one; the value axis is the other, growing upward (horizontal) or to the right (vertical).
/// The conversions are the views' common ones (ViewMapping), rounded to the nearest pixel: zero,
/// negative or non-finite extents, ranges and zooms give a fixed pixel or value.
class BpfMapping {
 public:
  /// The mapping of a view of w by h pixels in `container` (null: domain 0..1000 over the view),
  /// with the value bounds over the whole value axis.
  static BpfMapping forView(EditorContainer *container, int w, int h, float viewMin, float viewRange);
  /// The same mapping with values placed in the lane [start, start + size) of the value axis.
  BpfMapping inLane(int start, int size) const;

  /// Extents of the domain and value axes in pixels.
  int domainExtent() const { return vertical ? height : width; }
  int valueExtent() const { return vertical ? width : height; }
  /// The pixel of a time along the domain axis.
  int timePixel(double time) const;
  /// The pixel of a value along the value axis in the lane; a non-finite value gives `middle`.
  int valuePixel(double value) const;
  /// The time at a domain pixel, and the value at a value pixel of the lane.
  double timeAt(float pixel) const;
  double valueAt(float pixel) const;
  /// The middle of the lane (where non-finite values are drawn) and the pixel of value 0.
  int middle() const { return laneStart + laneSize / 2; }
  int zero() const { return valuePixel(0.0); }

  /// A lane of the painting: the k-th of `shown` lanes across `extent` pixels placed with a
  /// single-precision size (from the top when horizontal, from the right when vertical).
  static juce::Range<int> paintedLane(int k, int shown, int extent, bool vertical);
  /// The same lane with a whole-pixel size, as hit tests, editing and the moved-selection overlays
  /// place it. No shown lane gives one lane over the whole extent.
  static juce::Range<int> wholePixelLane(int k, int shown, int extent, bool vertical);

  bool vertical = false;
  int width = 0, height = 0;
  float domainLength = 1000.0f, zoom = 1.0f, offset = 0.0f;
  float viewMin = 0.0f, viewRange = 1.0f;
  int laneStart = 0, laneSize = 0;
};
