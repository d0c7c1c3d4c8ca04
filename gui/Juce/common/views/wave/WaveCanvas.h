// What the waveform renderers draw with: a few primitives in domain and value pixels, so that
// one walk serves both orientations and tests can record what a renderer drew.
#pragma once

#include <juce_graphics/juce_graphics.h>

/// Coordinates are (d, v): d along the domain axis, v across the value axis. An implementation
/// maps them to the screen's x and y for its orientation. Main thread only.
class WaveCanvas {
 public:
  virtual ~WaveCanvas() = default;
  virtual void setColour(juce::Colour colour) = 0;
  /// A line from (d0, v0) to (d1, v1); `width` 1 is the plain one-pixel line.
  virtual void line(int d0, int v0, int d1, int v1, int width) = 0;
  /// A one-pixel bar at d covering the value pixels from the smaller of v0 and v1 up to the larger
  /// one, that one excluded (nothing when they are equal).
  virtual void bar(int d, int v0, int v1) = 0;
  /// A filled rectangle from (d, v), `dExtent` along the domain and `vExtent` across it.
  virtual void rect(int d, int v, int dExtent, int vExtent) = 0;
  /// A filled circle of `diameter` whose bounding box starts at (d, v).
  virtual void disc(int d, int v, int diameter) = 0;
};
