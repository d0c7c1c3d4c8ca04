// Engine internals shared by the grain and the scheduling sources.
#pragma once

#include <atomic>
#include <cmath>
#include <cstdint>

#include "ondrel.h"

namespace ondrel_detail {

constexpr double kDbToLin = 0.11512925465;         // ln(10) / 20
constexpr double kCentsToLin = 0.000577622650467;  // ln(2) / 1200

template <class T>
inline T ld(const std::atomic<T> &a) {
  return a.load(std::memory_order_relaxed);
}
template <class T, class V>
inline void st(std::atomic<T> &a, V v) {
  a.store(static_cast<T>(v), std::memory_order_relaxed);
}

// Double to int without undefined behaviour: NaN gives 0, out-of-range values the nearest limit.
inline int64_t toInt64(double v) {
  if (!(v == v)) return 0;
  if (v <= -9.2e18) return INT64_MIN / 2;
  if (v >= 9.2e18) return INT64_MAX / 2;
  return static_cast<int64_t>(v);
}
inline int32_t toInt32(double v) {
  if (!(v == v)) return 0;
  if (v <= -2147483648.0) return INT32_MIN;
  if (v >= 2147483647.0) return INT32_MAX;
  return static_cast<int32_t>(v);
}

// Source frames per output sample at resampling 1: the source's rate over the output rate (1 while
// either is unknown), so that a sound plays at its own pitch and speed whatever the audio rate.
inline double sourceStep(const OndrelSt *e) {
  const double q = e->srcSampleRate / e->sampleRate;
  return e->srcSampleRate > 0 && e->sampleRate > 0 && std::isfinite(q) && q > 0 ? q : 1.0;
}

// Uniform draw in [-1, 1] from the engine's own generator.
inline double drawUniform(OndrelSt *e) {
  const uint32_t r = static_cast<uint32_t>(random_int(&e->random));
  return 2.0 * r / 2147483647.0 - 1.0;
}

}  // namespace ondrel_detail

// Makes one grain and adds it into the ring; delay is in samples from the start of the current block,
// position, offset, duration, attack and release in source frames; the source is read resampling
// times its own rate step (sourceStep).
// Returns 1 when a grain was pasted or at least made, 0 when it was skipped.
int ondrel_makeGrain(OndrelSt *e, int vary, double delay, double position, double offset, double duration,
                     double attack, double release, double level, double resampling);
