// The pixel conversions of the break-point views.
#include "BpfMapping.h"

#include <cmath>

#include "EditorContainer.h"
#include "ViewMapping.h"

// Takes the container's length, zoom and offset as they are at this moment, so a mapping made
// before a zoom or scroll keeps placing times by the old ones.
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
  // valueExtent chooses width or height by `vertical`, so the orientation has to be set before
  // this line: a vertical view 300 wide and 200 high gets a lane of 300 pixels.
  m.laneSize = m.valueExtent();
  return m;
}

BpfMapping BpfMapping::inLane(int start, int size) const {
  BpfMapping m = *this;
  m.laneStart = start;
  m.laneSize = size;
  return m;
}

namespace {

constexpr auto rounded = ViewMapping::Rounding::rounded;

}  // namespace

int BpfMapping::timePixel(double time) const {
  return ViewMapping::domainToPixel(time, domainExtent(), offset, domainLength, zoom, rounded);
}

int BpfMapping::valuePixel(double value) const {
  // Tested after narrowing to float, as BpfRenderer::finite does, so both agree on which values
  // sit in the middle.
  if (!std::isfinite(float(value))) return middle();
  const double along = ViewMapping::rangeToPosition(value, laneSize, viewMin, viewRange);
  // Pixels grow downward, so a horizontal lane counts back from its far end. In a lane from 100
  // with size 50, position 10 is pixel 110 when vertical and 140 when horizontal.
  return ViewMapping::toPixel(vertical ? laneStart + along : laneStart + laneSize - along, rounded);
}

double BpfMapping::timeAt(float p) const {
  return ViewMapping::pixelToDomain(p, domainExtent(), offset, domainLength, zoom);
}

double BpfMapping::valueAt(float p) const {
  // Undoes the direction chosen in valuePixel: in that horizontal lane, pixel 140 gives 150 - 140
  // = position 10.
  const double along = vertical ? double(p) - laneStart : double(laneStart + laneSize) - double(p);
  return ViewMapping::pixelToRange(along, laneSize, viewMin, viewRange);
}

juce::Range<int> BpfMapping::paintedLane(int k, int shown, int extent, bool vertical) {
  if (shown < 1) return {0, extent};
  const auto lane = ViewMapping::paintedLane(k, shown, extent, vertical);
  return {lane.start, lane.start + lane.size};
}

juce::Range<int> BpfMapping::wholePixelLane(int k, int shown, int extent, bool vertical) {
  if (shown < 1) return {0, extent};
  const auto lane = ViewMapping::wholePixelLane(k, shown, extent, vertical);
  return {lane.start, lane.start + lane.size};
}
