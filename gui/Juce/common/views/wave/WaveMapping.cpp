// The waveform mapping: sample indexes and times to domain pixels and back, values to pixels.
#include "WaveMapping.h"

#include <cmath>

namespace {
constexpr double kPixelLimit = 1073741824.0;  // 2^30
}

int WaveMapping::toPixel(double p) {
  if (std::isnan(p)) return 0;
  if (p > kPixelLimit) return int(kPixelLimit);
  if (p < -kPixelLimit) return -int(kPixelLimit);
  return int(p);
}

double WaveMapping::domainScale() const {
  const float s = float(domainExtent) / domainLength;
  return std::isfinite(s) && s > 0.0f ? double(s) : 0.0;
}

bool WaveMapping::mapsSamples() const {
  return domainScale() > 0.0 && std::isfinite(domainZoom) && domainZoom > 0.0f && std::isfinite(step) &&
         step > 0.0 && std::isfinite(offset) && std::isfinite(domainOffset);
}

int WaveMapping::timePixel(double time) const {
  return toPixel((time + double(domainOffset)) * domainScale() * double(domainZoom) + 0.5);
}

int WaveMapping::samplePixel(double index) const { return timePixel(index * step + offset); }

double WaveMapping::timeAt(double pixel) const {
  const double scale = domainScale();
  if (scale == 0.0 || !(domainZoom > 0.0f)) return -double(domainOffset);
  return pixel / scale / double(domainZoom) - double(domainOffset);
}

double WaveMapping::indexAt(double pixel) const {
  if (!mapsSamples()) return 0.0;
  return (timeAt(pixel) - offset) / step;
}

int WaveMapping::valuePixel(double value) const {
  float scale = float(laneSize) / viewRange;
  if (!std::isfinite(scale)) scale = 0.0f;
  const double along = (value - double(viewMin)) * double(scale);
  if (vertical) return toPixel(double(laneStart) + along + 0.5);
  return laneStart + toPixel(double(laneSize) - along + 0.5);
}

double WaveMapping::valueAt(double pixel) const {
  const float scale = float(laneSize) / viewRange;
  if (!std::isfinite(scale) || scale == 0.0f) return double(viewMin);
  const double along = vertical ? pixel : double(laneSize) - pixel;
  return along / double(scale) + double(viewMin);
}

void WaveMapping::paintedLane(int k, int n, int extent, bool vertical, int *start, int *size) {
  if (n < 1) {
    *start = 0;
    *size = 0;
    return;
  }
  const float lane = float(extent) / float(n);
  *size = toPixel(lane);
  *start = vertical ? toPixel(float(extent) - float(k + 1) * lane) : toPixel(float(k) * lane);
}

int WaveMapping::laneAt(int p, int n, int extent, bool vertical) {
  if (n < 1) return -1;
  const int lane = extent / n;
  if (lane < 1) return -1;
  const int k = vertical ? n - p / lane - 1 : p / lane;
  return k < 0 ? 0 : k >= n ? n - 1 : k;
}
