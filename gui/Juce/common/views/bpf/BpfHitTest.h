// Which break-point lies under a pixel and which lie in a rubber band, for every shape, in one lane
// of a single or multi-column view. Points are found by binary search on their domain pixels, so a
// press or a band costs the points near it, not the track.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

#include "BpfMapping.h"
#include "BpfRenderer.h"

/// Pure functions over one lane's points (ascending times) and its mapping; the caller holds the
/// table's read lock. Shapes: 0 "bpf", 1 "lines", 2 "peaks", 3 "steps" (other values as "bpf").
class BpfHitTest {
 public:
  using Points = BpfRenderer::Points;

  /// The point under the view pixel (x, y): within 4 pixels both ways ("bpf", "lines"), on its
  /// 5-pixel bar from 2 pixels beyond the point to 2 beyond the zero line ("peaks"), or in its step
  /// band up to the next point ("steps", the last one reaching the far edge). With several
  /// matches, the first index or the last one. -1 when none matches.
  static int pointAt(const Points &points, const BpfMapping &map, int shape, int x, int y, bool firstMatch);

  /// The indexes, ascending, of the points the rubber band `r` takes: the point's pixel inside
  /// `r` ("bpf", "lines"; on its border too when `borderCounts`), a 3-pixel bar or the step band
  /// meeting `r` ("peaks", "steps").
  static std::vector<int> pointsIn(const Points &points, const BpfMapping &map, int shape,
                                   const juce::Rectangle<int> &r, bool borderCounts);

  /// The first index whose domain pixel is at least `pixel`; the size when none is.
  static int firstAtOrAfter(const Points &points, const BpfMapping &map, int pixel);
  /// The domain pixel of point i.
  static int domainPixel(const Points &points, const BpfMapping &map, int i);
};
