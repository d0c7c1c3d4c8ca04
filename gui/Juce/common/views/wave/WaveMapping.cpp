// The waveform mapping: sample indexes and times to domain pixels and back, values to pixels.
#include "WaveMapping.h"

#include <algorithm>
#include <cmath>

#include "ViewMapping.h"

namespace {
constexpr auto rounded = ViewMapping::Rounding::rounded;
}

double WaveMapping::domainScale() const { return double(ViewMapping::scale(domainExtent, domainLength)); }

bool WaveMapping::mapsSamples() const {
  return domainScale() > 0.0 && std::isfinite(domainZoom) && domainZoom > 0.0f && std::isfinite(step) &&
         step > 0.0 && std::isfinite(offset) && std::isfinite(domainOffset);
}

int WaveMapping::timePixel(double time) const {
  return ViewMapping::domainToPixel(time, domainExtent, domainOffset, domainLength, domainZoom, rounded);
}

int WaveMapping::samplePixel(double index) const { return timePixel(index * step + offset); }

double WaveMapping::timeAt(double pixel) const {
  return ViewMapping::pixelToDomain(pixel, domainExtent, domainOffset, domainLength, domainZoom);
}

double WaveMapping::indexAt(double pixel) const {
  if (!mapsSamples()) return 0.0;
  return (timeAt(pixel) - offset) / step;
}

double WaveMapping::firstSampleAt(int pixel) const {
  if (!mapsSamples()) return 0.0;
  // Indexes beyond this lie far outside any series and are still exact as doubles.
  constexpr double limit = 1.0e15;
  auto from = [&](double i) { return samplePixel(i) >= pixel; };
  double guess = std::ceil(indexAt(double(pixel) - 0.5));
  guess = std::isfinite(guess) ? std::clamp(guess, -limit, limit) : 0.0;
  // samplePixel grows with i, and the guess is a sample or two off at most (the inverse divides
  // by the exact scale, the forward multiplies by its single-precision value): bracket the
  // answer in growing steps, then halve, so that no scale keeps the search going.
  double below, at;
  if (from(guess)) {
    at = guess;
    below = std::max(-limit, guess - 1.0);
    for (double d = 2.0; from(below); d *= 2.0) {
      if (below <= -limit) return below;
      at = below;
      below = std::max(-limit, at - d);
    }
  } else {
    below = guess;
    at = std::min(limit, guess + 1.0);
    for (double d = 2.0; !from(at); d *= 2.0) {
      if (at >= limit) return at;
      below = at;
      at = std::min(limit, below + d);
    }
  }
  while (at - below > 1.0) {
    const double mid = std::floor((below + at) / 2.0);
    (from(mid) ? at : below) = mid;
  }
  return at;
}

double WaveMapping::sampleAt(int pixel) const {
  if (!mapsSamples()) return 0.0;
  return firstSampleAt(pixel + 1) - 1.0;
}

int WaveMapping::valuePixel(double value) const {
  const double along = ViewMapping::rangeToPosition(value, laneSize, viewMin, viewRange);
  return ViewMapping::toPixel(vertical ? laneStart + along : laneStart + laneSize - along, rounded);
}

double WaveMapping::valueAt(double pixel) const {
  return ViewMapping::pixelToRange(vertical ? pixel : double(laneSize) - pixel, laneSize, viewMin, viewRange);
}
