// The one pixel conversion every view maps with: domain values (ms) and range values to pixels of
// the view and back, and the lanes of multi-lane views, with the guards that keep bad ranges,
// lengths and zooms out of divisions and float-to-int casts. The families' mappings hold a view's
// state and call these.
#pragma once

/// Pure functions; no state. A pixel extent is the view's size along the axis. Scales are single
/// precision as the views have always mapped; positions and the domain sum v + offset are double,
/// so that long tracks keep their milliseconds and samples. Every result is finite.
class ViewMapping {
 public:
  /// How a pixel position becomes a whole pixel: 0.5 added then truncated toward zero, or
  /// truncated toward zero.
  enum class Rounding { rounded, truncated };

  /// Pixels are held to this magnitude: far beyond any view, exact as a float (so that lines toward
  /// a held pixel keep their slope), and small enough that sums of a pixel and a size stay ints.
  static constexpr int maxPixel = 1 << 22;

  /// A pixel position as a whole pixel, held to +-maxPixel; NaN gives -1 (no pixel).
  static int toPixel(double position, Rounding rounding);
  /// Pixels per unit of a length or range over an extent, extent / length in single precision;
  /// 0 when the length or the quotient is not a positive finite number.
  static float scale(int extent, float length);

  /// (v + offset) x scale(extent, length) x zoom; 0 when the scale or the zoom is unusable.
  static double domainToPosition(double value, int extent, float offset, float length, float zoom);
  static int domainToPixel(double value, int extent, float offset, float length, float zoom,
                           Rounding rounding);
  /// The inverse of `domainToPosition`, with the exact quotient length / extent so that a pixel of
  /// a round scale gives a round value; -offset when the scale or the zoom is unusable.
  static double pixelToDomain(double pixel, int extent, float offset, float length, float zoom);
  /// The domain length that `pixels` pixels stand for: pixels x length / extent / zoom, with the
  /// exact quotient of `pixelToDomain` and no pixel rounded; 0 when the scale or the zoom is unusable.
  static double pixelsToDomainLength(double pixels, int extent, float length, float zoom);

  /// (v - min) x scale(extent, range); 0 when the scale is unusable.
  static double rangeToPosition(double value, int extent, float min, float range);
  static int rangeToPixel(double value, int extent, float min, float range, Rounding rounding);
  /// The inverse of `rangeToPosition` (exact quotient, as above); min when the scale is unusable.
  static double pixelToRange(double pixel, int extent, float min, float range);
  /// The same flipped (values growing upwards): extent - R(v) and its inverse.
  static int flippedRangeToPixel(double value, int extent, float min, float range, Rounding rounding);
  static double pixelToFlippedRange(double pixel, int extent, float min, float range);
  /// The first of the indexes first .. last - 1 that line `line` of `extent` one-pixel lines shows
  /// when they cover min .. min + range: an index belongs to the line its start falls in under
  /// `pixelToRange`, so every index shown lands in exactly one line and the picture agrees with the
  /// mapping. Line 0 starts at first, line extent at last; a group may be empty.
  static int lineStart(int line, int extent, float min, float range, int first, int last);

  /// A lane across the value axis: its first pixel and its size.
  struct Lane {
    int start = 0, size = 0;
  };
  /// Lane k of n painted across an extent: size trunc(extent / n), the quotient in single
  /// precision, starting at trunc(k x extent / n) from the top (horizontal) or at
  /// trunc(extent - (k + 1) x extent / n) (vertical: lane 0 at the right). No lanes: size 0.
  static Lane paintedLane(int k, int n, int extent, bool vertical);
  /// The same lane in whole pixels extent / n, as hit tests and edits place it.
  static Lane wholePixelLane(int k, int n, int extent, bool vertical);
  /// The painted lane under pixel p, the one starting last at or before it (gaps left by the
  /// whole-pixel lane size go with the lane before them), held to 0..n-1; -1 when there are no
  /// lanes or more lanes than pixels. Presses pick with it, so they act on the lane drawn there.
  static int laneAt(int p, int n, int extent, bool vertical);
};
