// What the domain scrollbar and the scroll-zoom tool call back on the editor container.
#pragma once

/// Implemented by `EditorContainer`. Main thread only.
class ScrollZoomListener {
 public:
  virtual ~ScrollZoomListener() = default;
  /// The visible domain now starts at `start`.
  virtual void scrollBarMoved(double start) = 0;
  /// The zoom changed; the views are refreshed.
  virtual void ZoomChanged(float zoom) = 0;
  /// Zooms in (positive) or out (negative) by steps.
  virtual void incrementXZoom(int steps) = 0;
  /// Zooms keeping the domain point under `pixel` in place.
  virtual void incrementXZoomFixedPoint(int steps, int pixel) = 0;
  /// Back to the whole domain.
  virtual void setDefaultZoom() = 0;
};
