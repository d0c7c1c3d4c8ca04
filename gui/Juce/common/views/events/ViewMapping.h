// The one pixel conversion every view maps with: domain values (ms) and range values to pixels of
// the view and back, with the guards that keep bad ranges, lengths and zooms out of divisions and
// float-to-int casts.
#pragma once

/// Pure functions; no state. A pixel extent is the view's size along the axis. Sizes and ratios
/// are single precision as the views have always mapped; the domain sum v + offset is double so
/// that long tracks keep their milliseconds. Every result is finite.
class ViewMapping {
 public:
  /// How a pixel position becomes a whole pixel: 0.5 added then truncated toward zero, or
  /// truncated toward zero.
  enum class Rounding { rounded, truncated };

  /// Pixels are held to this magnitude, so that sums of a pixel and a size never overflow an int.
  static constexpr int maxPixel = 1 << 28;

  /// A pixel position as a whole pixel, held to +-maxPixel; NaN gives -1 (no pixel).
  static int toPixel(double position, Rounding rounding);
  /// (v + offset) x (extent / length) x zoom; 0 when length or zoom is not positive and finite.
  static double domainToPosition(double value, int extent, float offset, float length, float zoom);
  static int domainToPixel(double value, int extent, float offset, float length, float zoom,
                           Rounding rounding);
  /// The inverse of `domainToPosition` in single precision; -offset when the scale is unusable.
  static float pixelToDomain(float pixel, int extent, float offset, float length, float zoom);
  /// (float)(v - min) x (extent / range); 0 when the range is not positive and finite.
  static double rangeToPosition(double value, int extent, float min, float range);
  static int rangeToPixel(double value, int extent, float min, float range, Rounding rounding);
  /// The inverse of `rangeToPosition`; min when the scale is unusable.
  static float pixelToRange(float pixel, int extent, float min, float range);
  /// The same flipped (values growing upwards): extent - R(v) and its inverse.
  static int flippedRangeToPixel(double value, int extent, float min, float range, Rounding rounding);
  static float pixelToFlippedRange(float pixel, int extent, float min, float range);
};
