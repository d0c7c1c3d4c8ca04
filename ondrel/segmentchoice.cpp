// Marker and segment choice of a marker-segmented synthesiser.
#include "segmentchoice.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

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
    const int32_t i = std::max(0, int32_t(std::upper_bound(T, T + count, pos + 0.5) - T) - 1);
    return {i == lastIndex ? -1 : i, true, 0.0, 0.0};
  }
  const double speed = std::fabs(v);
  int32_t i;
  double ahead;  // ms of source the head still has to go
  if (v > 0) {
    i = int32_t(std::lower_bound(T, T + count, pos - 0.5) - T);
    if (i >= count) return {count - 1, false, 0.0, 0.0};
    ahead = T[i] - pos;
  } else {
    i = int32_t(std::upper_bound(T, T + count, pos + 0.5) - T) - 1;
    if (i < 0) return {0, false, 0.0, 0.0};
    ahead = pos - T[i];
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
