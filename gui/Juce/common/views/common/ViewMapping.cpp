// The views' pixel conversion: the formulas with their guards in one place.
#include "ViewMapping.h"

#include <cmath>

namespace {

// A usable scale: positive and finite. Zero, negative, infinite and NaN extents, lengths, ranges
// and zooms all fail here before any division.
bool usable(float v) { return v > 0.0f && std::isfinite(v); }

// A position that overflowed (an enormous value or offset) is held beyond any view on its side.
double held(double p) {
  if (std::isfinite(p)) return p;
  return p > 0 ? double(ViewMapping::maxPixel) : -double(ViewMapping::maxPixel);
}

}  // namespace

int ViewMapping::toPixel(double position, Rounding rounding) {
  if (std::isnan(position)) return -1;
  if (rounding == Rounding::rounded) position += 0.5;
  if (position >= double(maxPixel)) return maxPixel;
  if (position <= -double(maxPixel)) return -maxPixel;
  return int(position);
}

float ViewMapping::scale(int extent, float length) {
  if (!usable(length)) return 0.0f;
  const float s = float(extent) / length;
  return usable(s) ? s : 0.0f;
}

double ViewMapping::domainToPosition(double value, int extent, float offset, float length, float zoom) {
  const float s = scale(extent, length);
  if (s == 0.0f || !usable(zoom)) return 0.0;
  return held((value + double(offset)) * double(s) * double(zoom));
}

int ViewMapping::domainToPixel(double value, int extent, float offset, float length, float zoom,
                               Rounding rounding) {
  return toPixel(domainToPosition(value, extent, offset, length, zoom), rounding);
}

double ViewMapping::pixelToDomain(double pixel, int extent, float offset, float length, float zoom) {
  if (scale(extent, length) == 0.0f || !usable(zoom)) return -double(offset);
  return pixel * (double(length) / double(extent)) / double(zoom) - double(offset);
}

double ViewMapping::pixelsToDomainLength(double pixels, int extent, float length, float zoom) {
  if (scale(extent, length) == 0.0f || !usable(zoom)) return 0.0;
  return pixels * (double(length) / double(extent)) / double(zoom);
}

double ViewMapping::rangeToPosition(double value, int extent, float min, float range) {
  const float s = scale(extent, range);
  if (s == 0.0f) return 0.0;
  return held((value - double(min)) * double(s));
}

int ViewMapping::rangeToPixel(double value, int extent, float min, float range, Rounding rounding) {
  return toPixel(rangeToPosition(value, extent, min, range), rounding);
}

double ViewMapping::pixelToRange(double pixel, int extent, float min, float range) {
  if (scale(extent, range) == 0.0f) return double(min);
  return pixel * (double(range) / double(extent)) + double(min);
}

int ViewMapping::flippedRangeToPixel(double value, int extent, float min, float range, Rounding rounding) {
  return toPixel(double(extent) - rangeToPosition(value, extent, min, range), rounding);
}

double ViewMapping::pixelToFlippedRange(double pixel, int extent, float min, float range) {
  return pixelToRange(double(extent) - pixel, extent, min, range);
}

int ViewMapping::lineStart(int line, int extent, float min, float range, int first, int last) {
  if (line <= 0) return first;
  if (line >= extent) return last;
  // The small allowance keeps an index that starts exactly on the line's edge in that line.
  const double at = std::ceil(pixelToRange(double(line), extent, min, range) - 1.0e-9);
  if (!(at > double(first))) return first;
  if (!(at < double(last))) return last;
  return int(at);
}

ViewMapping::Lane ViewMapping::paintedLane(int k, int n, int extent, bool vertical) {
  if (n < 1) return {};
  const float lane = float(extent) / float(n);
  const double start = vertical ? double(float(extent) - float(k + 1) * lane) : double(float(k) * lane);
  return {toPixel(start, Rounding::truncated), toPixel(double(lane), Rounding::truncated)};
}

ViewMapping::Lane ViewMapping::wholePixelLane(int k, int n, int extent, bool vertical) {
  if (n < 1) return {};
  const int size = extent / n;
  return {vertical ? extent - (k + 1) * size : k * size, size};
}

int ViewMapping::laneAt(int p, int n, int extent, bool vertical) {
  if (n < 1 || extent / n < 1) return -1;
  // The painted lane whose band holds p: the one starting last at or before p. A pixel left
  // between two bands goes with the band before it, whose lowest values (horizontal) or highest
  // (vertical) are drawn there. Lane 0 is at the top, or at the right when vertical, so the
  // starts grow with k when horizontal and shrink when vertical.
  if (vertical) {
    for (int k = 0; k < n; ++k)
      if (paintedLane(k, n, extent, true).start <= p) return k;
    return n - 1;
  }
  for (int k = n - 1; k > 0; --k)
    if (paintedLane(k, n, extent, false).start <= p) return k;
  return 0;
}
