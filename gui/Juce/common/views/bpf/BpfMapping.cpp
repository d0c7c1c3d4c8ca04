// The pixel conversions of the break-point views.
#include "BpfMapping.h"

#include <cmath>

#include "EditorContainer.h"

namespace {

// Far beyond any view, and exact as a float, so that lines toward such pixels keep their slope.
constexpr double kPixelLimit = 4194304.0;

}  // namespace

BpfMapping BpfMapping::forView(EditorContainer *container, int w, int h, float viewMin, float viewRange) {
  BpfMapping m;
  m.width = w;
  m.height = h;
  if (container) {
    m.vertical = container->isVertical();
    m.domainLength = container->domainLength;
    m.zoom = container->zoom;
    m.offset = container->offset;
  }
  m.viewMin = viewMin;
  m.viewRange = viewRange;
  m.laneStart = 0;
  m.laneSize = m.valueExtent();
  return m;
}

BpfMapping BpfMapping::inLane(int start, int size) const {
  BpfMapping m = *this;
  m.laneStart = start;
  m.laneSize = size;
  return m;
}

int BpfMapping::pixel(double p) {
  if (std::isnan(p)) return 0;
  return int(juce::jlimit(-kPixelLimit, kPixelLimit, p + 0.5));
}

int BpfMapping::timePixel(double time) const {
  const float scale = float(domainExtent()) / domainLength;
  if (!std::isfinite(scale)) return 0;
  return pixel((time + double(offset)) * double(scale) * double(zoom));
}

int BpfMapping::valuePixel(double value) const {
  const float v = float(value);
  if (!std::isfinite(v)) return middle();
  const float scale = viewRange > 0.0f && std::isfinite(viewRange) ? float(laneSize) / viewRange : 0.0f;
  const float along = (v - viewMin) * scale;
  if (vertical) return pixel(double(float(laneStart) + along));
  return pixel(double(float(laneStart + laneSize) - along));
}

double BpfMapping::timeAt(float p) const {
  const float scale = float(domainExtent()) / domainLength;
  if (!(scale > 0.0f) || !std::isfinite(scale) || !(zoom > 0.0f)) return double(-offset);
  return double(p / scale / zoom - offset);
}

double BpfMapping::valueAt(float p) const {
  const float scale = viewRange > 0.0f && std::isfinite(viewRange) ? float(laneSize) / viewRange : 0.0f;
  if (!(scale > 0.0f) || !std::isfinite(scale)) return double(viewMin);
  if (vertical) return double((p - float(laneStart)) / scale + viewMin);
  return double((float(laneStart + laneSize) - p) / scale + viewMin);
}

juce::Range<int> BpfMapping::paintedLane(int k, int shown, int extent, bool vertical) {
  if (shown < 1) return {0, extent};
  const float s = float(extent) / float(shown);
  const int size = int(s);
  const int start = vertical ? int(float(extent) - float(k + 1) * s) : int(float(k) * s);
  return {start, start + size};
}

juce::Range<int> BpfMapping::wholePixelLane(int k, int shown, int extent, bool vertical) {
  if (shown < 1) return {0, extent};
  const int size = extent / shown;
  const int start = vertical ? extent - (k + 1) * size : k * size;
  return {start, start + size};
}
