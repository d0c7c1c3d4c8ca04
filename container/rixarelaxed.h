// A track's time tags, values and size are read without a lock by the audio thread (rixa.concat~
// adopts a marker track through its reference and reads it block after block) while the main thread
// edits them in place; the storage never moves while a reference holds the track. Those accesses
// are relaxed atomic ones on both sides: a reader sees an old value or a new one, never a torn one,
// and the program stays defined. On the machines we build for they are plain loads and stores.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

template <class T>
inline T rixaRelaxed_load(const T *p) {
  return std::atomic_ref<T>(*const_cast<T *>(p)).load(std::memory_order_relaxed);
}

template <class T>
inline void rixaRelaxed_store(T *p, T v) {
  std::atomic_ref<T>(*p).store(v, std::memory_order_relaxed);
}

// memmove, one value at a time, in the direction that leaves an overlap intact.
template <class T>
inline void rixaRelaxed_move(T *dst, const T *src, size_t n) {
  if (dst < src)
    for (size_t i = 0; i < n; ++i) rixaRelaxed_store(dst + i, rixaRelaxed_load(src + i));
  else
    for (size_t i = n; i-- > 0;) rixaRelaxed_store(dst + i, rixaRelaxed_load(src + i));
}

template <class T>
inline void rixaRelaxed_fill(T *dst, size_t n, T v) {
  for (size_t i = 0; i < n; ++i) rixaRelaxed_store(dst + i, v);
}

// The size is published after the frames it takes in are written (release), so that a reader that
// loads it with acquire sees those frames.
inline void rixaRelaxed_publishSize(int32_t *size, int32_t v) {
  std::atomic_ref<int32_t>(*size).store(v, std::memory_order_release);
}
