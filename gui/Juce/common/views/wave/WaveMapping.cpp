// The waveform mapping: sample indexes and times to domain pixels and back, values to pixels.
#include "WaveMapping.h"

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

double WaveMapping::sampleAt(double pixel) const {
  if (!mapsSamples()) return 0.0;
  double i = std::trunc(indexAt(pixel));
  if (!std::isfinite(i)) return 0.0;
  // The inverse divides by a single-precision scale and zoom and may fall just short of a whole
  // sample (zoom 399/398 rounds up), and a sample drawn at a rounded pixel can begin before the
  // pixel its index truncates to: step to the sample drawn at the pixel. A step or two at most.
  for (int steps = 0; steps < 4 && i > 0.0 && double(samplePixel(i)) > pixel; ++steps) i -= 1.0;
  for (int steps = 0; steps < 4 && double(samplePixel(i)) < pixel && double(samplePixel(i + 1.0)) <= pixel;
       ++steps)
    i += 1.0;
  return i;
}

int WaveMapping::valuePixel(double value) const {
  const double along = ViewMapping::rangeToPosition(value, laneSize, viewMin, viewRange);
  return ViewMapping::toPixel(vertical ? laneStart + along : laneStart + laneSize - along, rounded);
}

double WaveMapping::valueAt(double pixel) const {
  return ViewMapping::pixelToRange(vertical ? pixel : double(laneSize) - pixel, laneSize, viewMin, viewRange);
}
