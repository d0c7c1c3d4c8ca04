// Track times: the time of a frame, the sampling setters, the clamped time-tag setter and the four
// time-to-index searches, walking from a hint so that callers moving through time pay a few steps.
#include <climits>
#include <cmath>

#include "rixarelaxed.h"
#include "rixatrack.h"

namespace {

// The first index for a walk: the hint when inside the track, else the linear estimate between
// the first and the last tag (kept inside the track whatever the tags hold).
int32_t startIndex(const RixaTrackSt *t, double time, int32_t hint, bool round) {
  int32_t n = t->size;
  if (hint >= 0 && hint < n) return hint;
  double first = t->timeTags[0], last = t->timeTags[n - 1];
  double e = (double)(n - 1) * (time - first) / (last - first);
  e = round ? std::floor(e + 0.5) : std::trunc(e);
  if (!(e >= 0)) return 0;
  if (e > n - 1) return n - 1;
  return (int32_t)e;
}

// The last frame whose tag is <= time, for first <= time < last.
int32_t walkCurrent(const double *T, int32_t n, double time, int32_t i) {
  while (i > 0 && T[i] > time) i--;
  while (i + 1 < n && T[i + 1] <= time) i++;
  return i;
}

// The first frame whose tag is >= time, for first < time < last.
int32_t walkNext(const double *T, int32_t n, double time, int32_t i) {
  while (i < n - 1 && T[i] < time) i++;
  while (i > 0 && T[i - 1] >= time) i--;
  return i;
}

double samplePosition(const RixaTrackSt *t, double time) {
  return (time - t->sampleOffset) * 0.001 * t->sampleRate;
}

int32_t toIndex(double v) {
  if (v >= (double)INT32_MAX) return INT32_MAX;
  if (v <= (double)INT32_MIN) return INT32_MIN;
  return (int32_t)v;
}

}  // namespace

double rixaTrack_getTime(const RixaTrackSt *t, int32_t index) {
  if (t->timeTags) return t->timeTags[index];
  return (double)index * t->samplePeriod + t->sampleOffset;
}

double rixaTrack_getTimeTag(const RixaTrackSt *t, int32_t index) { return t->timeTags[index]; }

void rixaTrack_setTimeTag(RixaTrackSt *t, int32_t index, double time) {
  if (!t->timeTags || index < 0 || index >= t->capacity || std::isnan(time)) return;
  if (index >= 1 && index - 1 < t->size && time < t->timeTags[index - 1]) time = t->timeTags[index - 1];
  if (index < t->size - 1 && time > t->timeTags[index + 1]) time = t->timeTags[index + 1];
  rixaRelaxed_store(t->timeTags + index, time);
}

void rixaTrack_setSampleRate(RixaTrackSt *t, double rate) {
  t->sampleRate = rate;
  t->samplePeriod = 1000.0 / rate;
}

void rixaTrack_setSamplePeriod(RixaTrackSt *t, double period) {
  t->samplePeriod = period;
  t->sampleRate = 1000.0 / period;
}

int32_t rixaTrack_getCurrentIndex(const RixaTrackSt *t, double time, int32_t hint) {
  int32_t n = t->size;
  if (!t->timeTags) {
    double p = samplePosition(t, time);
    if (std::isnan(p)) return -1;
    double f = std::floor(p);
    if (f >= n) return n - 1;
    return toIndex(f);
  }
  if (n <= 0) return hint;
  const double *T = t->timeTags;
  if (std::isnan(time) || time < T[0]) return -1;
  if (time >= T[n - 1]) return n - 1;
  return walkCurrent(T, n, time, startIndex(t, time, hint, false));
}

int32_t rixaTrack_getNextIndex(const RixaTrackSt *t, double time, int32_t hint) {
  int32_t n = t->size;
  if (!t->timeTags) {
    double p = samplePosition(t, time);
    if (std::isnan(p)) return 0;
    double c = std::ceil(p);
    return c < 0 ? 0 : toIndex(c);
  }
  if (n <= 0) return hint;
  const double *T = t->timeTags;
  if (std::isnan(time) || time <= T[0]) return 0;
  if (time >= T[n - 1]) return n;
  return walkNext(T, n, time, startIndex(t, time, hint, false));
}

int32_t rixaTrack_getNearestIndex(const RixaTrackSt *t, double time, int32_t hint) {
  int32_t n = t->size;
  if (!t->timeTags) {
    double p = samplePosition(t, time) + 0.5;
    int32_t i = (std::isnan(p) || p < 0) ? 0 : toIndex(std::trunc(p));
    return i >= n ? n - 1 : i;
  }
  if (n <= 0) return hint;
  const double *T = t->timeTags;
  if (std::isnan(time) || time <= T[0]) return 0;
  if (time >= T[n - 1]) return n - 1;
  int32_t i = walkCurrent(T, n, time, startIndex(t, time, hint, true));
  if (i + 1 < n && (time - T[i]) >= (T[i + 1] - time)) return i + 1;
  return i;
}

int32_t rixaTrack_getInterIndex(const RixaTrackSt *t, double time, int32_t hint, double *fraction) {
  int32_t n = t->size;
  if (!t->timeTags) {
    double p = samplePosition(t, time);
    if (std::isnan(p) || p < 0) {
      *fraction = 0.0;
      return 0;
    }
    double f = std::floor(p);
    if (f >= n) {
      *fraction = 0.0;
      return n - 1;
    }
    *fraction = p - f;
    return (int32_t)f;
  }
  if (n <= 0) return hint;
  const double *T = t->timeTags;
  if (std::isnan(time) || time < T[0]) {
    *fraction = 0.0;
    return 0;
  }
  if (time >= T[n - 1]) {
    *fraction = 0.0;
    return n - 1;
  }
  int32_t i = walkCurrent(T, n, time, startIndex(t, time, hint, true));
  double span = i + 1 < n ? T[i + 1] - T[i] : 0.0;
  *fraction = span > 0 ? (time - T[i]) / span : 0.0;
  return i;
}
