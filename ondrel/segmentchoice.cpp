// Marker and segment choice of a marker-segmented synthesiser.
#include "segmentchoice.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "ondrelinternal.h"

using ondrel_detail::shared;

namespace {

// Marker times are a track's, which the main thread may edit in place while a block reads them:
// each is read with a relaxed atomic load (shared).
// The first index in [0, count) whose time is above t (after: at or above), or count.
int32_t firstAbove(const double *T, int32_t count, double t, bool orEqual) {
  int32_t lo = 0, hi = count;
  while (lo < hi) {
    const int32_t mid = lo + (hi - lo) / 2;
    const double v = shared(T + mid);
    if (orEqual ? v < t : v <= t)
      lo = mid + 1;
    else
      hi = mid;
  }
  return lo;
}

}  // namespace

int32_t segmentChoice_wrapIndex(int32_t index, int32_t count) {
  if (count <= 0) return -1;
  int32_t i = index % count;
  return i < 0 ? i + count : i;
}

SegmentHeadMove segmentChoice_moveHead(double current, double target, double ramp) {
  const double speed = (target - current) / ramp;
  if (!(std::fabs(ramp) >= 1.0) || speed == 0 || !std::isfinite(speed)) return {true, 0.0, -DBL_MAX, DBL_MAX};
  if (target >= current) return {false, speed, -DBL_MAX, target};
  return {false, speed, target, DBL_MAX};
}

SegmentHeadChoice segmentChoice_followHead(const double *T, int32_t count, double pos, double v, double begin,
                                           double end, int32_t lastIndex, double samplesPerMs) {
  if (!T || count <= 0) return {-1, true, 0.0, 0.0};
  const bool stands = v == 0 || (v > 0 && pos >= end) || (v < 0 && pos <= begin);
  if (stands) {
    const int32_t i = std::max(0, firstAbove(T, count, pos + 0.5, false) - 1);
    return {i == lastIndex ? -1 : i, true, 0.0, 0.0};
  }
  const double speed = std::fabs(v);
  int32_t i;
  double ahead;  // ms of source the head still has to go
  if (v > 0) {
    i = firstAbove(T, count, pos - 0.5, true);
    if (i >= count) return {count - 1, false, 0.0, 0.0};
    ahead = shared(T + i) - pos;
  } else {
    i = firstAbove(T, count, pos + 0.5, false) - 1;
    if (i < 0) return {0, false, 0.0, 0.0};
    ahead = pos - shared(T + i);
  }
  // Less than one output sample away: play it now.
  const double wait = ahead * samplesPerMs / speed > 1.0 ? ahead : 0.0;
  return {i, true, -1.0 / speed, wait};
}

double segmentChoice_period(const SegmentPeriod &p, const double *columnMs, double samplesPerMs) {
  if (!p.relative) return p.ms * samplesPerMs;
  if (columnMs) return std::max(0.0, *columnMs * samplesPerMs) * p.factor;
  return -p.factor;
}

double segmentChoice_duration(const SegmentDuration &d, const double *columnMs, double framesPerMs) {
  if (!d.relative) return d.ms * framesPerMs;
  if (columnMs) return *columnMs * framesPerMs * d.factor;
  return -d.factor;
}
