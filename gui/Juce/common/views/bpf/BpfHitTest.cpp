// Hit tests and rubber bands of the break-point shapes by binary search on the domain pixels.
#include "BpfHitTest.h"

#include <cmath>

namespace {

constexpr int kPeaks = 2, kSteps = 3;

// A half-open span of pixels [lo, hi); empty when hi <= lo.
struct Span {
  int lo, hi;
  bool holds(int p) const { return lo <= p && p < hi; }
  bool meets(const Span &o) const { return hi > lo && o.hi > o.lo && lo < o.hi && o.lo < hi; }
};

bool positive(double value) { return value > 0.0; }

// The value-axis span of a peak's bar, `grow` pixels beyond the point and the zero line.
Span peakSpan(const BpfMapping &map, double value, int v, int z, int grow) {
  const bool up = positive(value) != map.vertical;
  return up ? Span{v - grow, z + grow} : Span{z - grow, v + grow};
}

// The value-axis span of a step band, between the point's value pixel and the zero line.
Span stepSpan(const BpfMapping &map, double value, int v, int z) {
  const bool up = positive(value) != map.vertical;
  return up ? Span{v, z} : Span{z, v};
}

}  // namespace

int BpfHitTest::domainPixel(const Points &points, const BpfMapping &map, int i) {
  double t, v;
  points.get(i, t, v);
  return map.timePixel(t);
}

int BpfHitTest::firstAtOrAfter(const Points &points, const BpfMapping &map, int pixel) {
  int lo = 0, hi = points.size();
  while (lo < hi) {
    const int mid = lo + (hi - lo) / 2;
    if (domainPixel(points, map, mid) < pixel)
      lo = mid + 1;
    else
      hi = mid;
  }
  return lo;
}

int BpfHitTest::pointAt(const Points &points, const BpfMapping &map, int shape, int x, int y,
                        bool firstMatch) {
  const int n = points.size();
  if (n < 1) return -1;
  const int pd = map.vertical ? y : x, pv = map.vertical ? x : y;
  const int z = map.zero();
  if (shape == kSteps) {
    // Bands of ascending times do not overlap: only the last point at or before the pixel can hold it.
    const int i = firstAtOrAfter(points, map, pd + 1) - 1;
    if (i < 0) return -1;
    double t, v;
    points.get(i, t, v);
    const int end = i + 1 < n ? domainPixel(points, map, i + 1) : map.domainExtent();
    if (!Span{map.timePixel(t), end}.holds(pd)) return -1;
    return stepSpan(map, v, map.valuePixel(v), z).holds(pv) ? i : -1;
  }
  const int reach = shape == kPeaks ? 2 : 4;
  const int lo = firstAtOrAfter(points, map, pd - reach), hi = firstAtOrAfter(points, map, pd + reach + 1);
  auto matches = [&](int i) {
    double t, v;
    points.get(i, t, v);
    const int pix = map.valuePixel(v);
    if (shape == kPeaks) return peakSpan(map, v, pix, z, 2).holds(pv);
    return std::abs(pv - pix) <= 4;
  };
  if (firstMatch) {
    for (int i = lo; i < hi; ++i)
      if (matches(i)) return i;
  } else {
    for (int i = hi - 1; i >= lo; --i)
      if (matches(i)) return i;
  }
  return -1;
}

std::vector<int> BpfHitTest::pointsIn(const Points &points, const BpfMapping &map, int shape,
                                      const juce::Rectangle<int> &r, bool borderCounts) {
  std::vector<int> found;
  const int n = points.size();
  if (n < 1) return found;
  const Span domain = map.vertical ? Span{r.getY(), r.getBottom()} : Span{r.getX(), r.getRight()};
  const Span value = map.vertical ? Span{r.getX(), r.getRight()} : Span{r.getY(), r.getBottom()};
  const int z = map.zero();
  if (shape == kSteps) {
    const int first = juce::jmax(0, firstAtOrAfter(points, map, domain.lo + 1) - 1);
    const int last = firstAtOrAfter(points, map, domain.hi) - 1;
    int d = first <= last ? domainPixel(points, map, first) : 0;
    for (int i = first; i <= last; ++i) {
      double t, v;
      points.get(i, t, v);
      const int next = i + 1 < n ? domainPixel(points, map, i + 1) : map.domainExtent();
      if (Span{d, next}.meets(domain) && stepSpan(map, v, map.valuePixel(v), z).meets(value))
        found.push_back(i);
      d = next;
    }
    return found;
  }
  if (shape == kPeaks) {
    // A bar [d - 1, d + 2) meets the band when d lies in [lo - 1, hi].
    if (domain.hi <= domain.lo) return found;
    const int first = firstAtOrAfter(points, map, domain.lo - 1),
              end = firstAtOrAfter(points, map, domain.hi + 1);
    for (int i = first; i < end; ++i) {
      double t, v;
      points.get(i, t, v);
      if (peakSpan(map, v, map.valuePixel(v), z, 1).meets(value)) found.push_back(i);
    }
    return found;
  }
  // The point's pixel strictly inside, or with the border when it counts.
  const int grow = borderCounts ? 0 : 1;
  const int first = firstAtOrAfter(points, map, domain.lo + grow);
  const int end = firstAtOrAfter(points, map, domain.hi + 1 - grow);
  for (int i = first; i < end; ++i) {
    double t, v;
    points.get(i, t, v);
    const int pix = map.valuePixel(v);
    if (pix >= value.lo + grow && pix <= value.hi - grow) found.push_back(i);
  }
  return found;
}
