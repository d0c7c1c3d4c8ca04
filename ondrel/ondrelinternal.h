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

// The source, the marker table and the voicing table are the caller's memory, which other threads
// may edit in place while a block reads it (a view drawing into the sound, a track's times moved):
// every read of them is a relaxed atomic one, so that it sees the old value or the new, never a
// torn one, and the program stays defined. On the machines we build for these are plain loads, but
// a copy made of them is not vectorised: a grain copies a steady source (ondrel_setSourceSteady)
// as plain memory instead.
template <class T>
inline T shared(const T *p) {
  return std::atomic_ref<T>(*const_cast<T *>(p)).load(std::memory_order_relaxed);
}
// A copy as bits through general registers (may_alias: the floats are read as their bit patterns),
// two floats per load where the source is aligned for it, as a plain copy of floats cannot be
// vectorised once each load is atomic.
inline void copyShared(float *dst, const float *src, size_t count) {
  typedef uint32_t Bits __attribute__((may_alias));
  typedef uint64_t Pair __attribute__((may_alias, aligned(4)));
  const Bits *from = reinterpret_cast<const Bits *>(src);
  Bits *to = reinterpret_cast<Bits *>(dst);
  size_t i = 0;
  if (count > 0 && (reinterpret_cast<uintptr_t>(src) & 7) != 0)
    to[i] = __atomic_load_n(from + i, __ATOMIC_RELAXED), ++i;
  for (; i + 2 <= count; i += 2)
    *reinterpret_cast<Pair *>(to + i) =
        __atomic_load_n(reinterpret_cast<const uint64_t *>(from + i), __ATOMIC_RELAXED);
  if (i < count) to[i] = __atomic_load_n(from + i, __ATOMIC_RELAXED);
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
