// The views' pixel conversion: the formulas with their guards in one place.
#include "ViewMapping.h"

#include <cmath>

namespace {

// A usable scale: positive and finite. Zero, negative, infinite and NaN extents, lengths, ranges
// and zooms all fail here before any division.
bool usable(float v) { return v > 0.0f && std::isfinite(v); }

}  // namespace

// Infinities and oversized positions end at plus or minus maxPixel and NaN becomes -1; the limits
// come before the cast because converting an out-of-range double to int is undefined.
int ViewMapping::toPixel(double position, Rounding rounding) {
  if (std::isnan(position)) return -1;
  if (rounding == Rounding::rounded) position += 0.5;
  if (position >= double(maxPixel)) return maxPixel;
  if (position <= -double(maxPixel)) return -maxPixel;
  return int(position);
}

// With extent 200, offset -10, length 100 and zoom 2, value 35 lands at (35 - 10) * 2 * 2 = 100. A
// zero extent passes the guard and puts finite values at 0.
double ViewMapping::domainToPosition(double value, int extent, float offset, float length, float zoom) {
  if (!usable(length) || !usable(zoom)) return 0.0;
  const float scale = float(extent) / length;
  if (!std::isfinite(scale)) return 0.0;
  const double p = (value + double(offset)) * double(scale) * double(zoom);
  // NaN fails the comparison, so it goes to -maxPixel here and never reaches toPixel's -1.
  return std::isfinite(p) ? p : (p > 0 ? double(maxPixel) : -double(maxPixel));
}

int ViewMapping::domainToPixel(double value, int extent, float offset, float length, float zoom,
                               Rounding rounding) {
  return toPixel(domainToPosition(value, extent, offset, length, zoom), rounding);
}

// The scale is a divisor here, so a zero extent is refused too; the fallback -offset is the value
// at pixel 0.
float ViewMapping::pixelToDomain(float pixel, int extent, float offset, float length, float zoom) {
  if (!usable(length) || !usable(zoom)) return -offset;
  const float scale = float(extent) / length;
  if (!usable(scale)) return -offset;
  return pixel / scale / zoom - offset;
}

double ViewMapping::rangeToPosition(double value, int extent, float min, float range) {
  if (!usable(range)) return 0.0;
  const float scale = float(extent) / range;
  if (!std::isfinite(scale)) return 0.0;
  // The subtraction is done in double, the product in float, which can overflow to the infinity
  // handled next.
  const double p = double(float(value - double(min)) * scale);
  return std::isfinite(p) ? p : (p > 0 ? double(maxPixel) : -double(maxPixel));
}

int ViewMapping::rangeToPixel(double value, int extent, float min, float range, Rounding rounding) {
  return toPixel(rangeToPosition(value, extent, min, range), rounding);
}

float ViewMapping::pixelToRange(float pixel, int extent, float min, float range) {
  if (!usable(range)) return min;
  const float scale = float(extent) / range;
  if (!usable(scale)) return min;
  return pixel / scale + min;
}

// The flip comes before the rounding: at extent 100, position 20.5 becomes 79.5 and rounds to 80,
// where rounding first would give 79.
int ViewMapping::flippedRangeToPixel(double value, int extent, float min, float range, Rounding rounding) {
  return toPixel(double(extent) - rangeToPosition(value, extent, min, range), rounding);
}

float ViewMapping::pixelToFlippedRange(float pixel, int extent, float min, float range) {
  return pixelToRange(float(extent) - pixel, extent, min, range);
}
