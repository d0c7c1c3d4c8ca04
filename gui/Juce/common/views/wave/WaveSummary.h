// A min/max/energy pyramid over one series of samples, so that a dense waveform reduces each pixel
// column in time that does not grow with the column's sample count, with the same extremes as
// reading every sample.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

/// The reduction of a range of samples: its extremes and root mean square.
struct WaveReduction {
  double maximum = 0.0, minimum = 0.0, rms = 0.0;
};

/// Built from a series (sample i at base[i x stride]) and queried while the series is unchanged;
/// the owner rebuilds it after a data change. The base pointer is only read inside the caller's
/// data lock. Not thread-safe: main thread only.
class WaveSummary {
 public:
  WaveSummary() = default;
  WaveSummary(WaveSummary &&) = default;
  WaveSummary &operator=(WaveSummary &&) = default;
  /// Hands the levels' memory to the next summary made (see `build`).
  ~WaveSummary();

  /// Samples per block of the first level, and blocks per block of each level above.
  static constexpr int64_t blockSize = 64;
  static constexpr int64_t fanout = 8;

  /// Summarises the series; a null base or a size below 1 gives an empty summary. A summary's
  /// first build takes the memory a summary let go of last when it fits, so that a new view of a
  /// long sound writes its levels into pages already in use rather than fresh ones.
  void build(const float *base, int64_t size, int64_t stride);
  /// Whether the summary was built for exactly this series.
  bool isBuiltFor(const float *base, int64_t size, int64_t stride) const;
  /// Forgets the series: the next use rebuilds, in the memory this one used.
  void clear();
  /// How many times the summary was built (tests watch rebuilds with it).
  int64_t builds() const { return buildCount; }

  /// The reduction of samples [a, b) of the summarised series, as `reduceDirect` gives it for the
  /// same series; the root mean square only when asked (else 0), equal up to rounding.
  WaveReduction reduce(int64_t a, int64_t b, bool withRms) const;

  /// The reduction of samples [a, b), read one by one: nothing (all 0) when b - a < 1 or a is at
  /// or beyond the size; else the extremes start at sample a and each later sample (never at or
  /// beyond the size) replaces one when strictly beyond it, so that a NaN first sample gives NaN
  /// extremes and a later NaN is passed over; the root mean square is that of every sample read,
  /// divided by b - a, in single precision.
  static WaveReduction reduceDirect(const float *base, int64_t size, int64_t stride, int64_t a, int64_t b,
                                    bool withRms);

 private:
  // One block: the extremes of its non-NaN samples (+inf and -inf when it has none) and the sum
  // of the squares of all of its samples (NaN when one is NaN).
  struct Block {
    float minimum, maximum;
    double squares;
  };
  struct Accumulator;
  // Levels are written whole by the build, so their blocks are left uninitialised when made: a
  // level of a long sound is tens of megabytes, and zeroing it first costs a pass of its own.
  template <typename T>
  struct Uninitialised : std::allocator<T> {
    template <typename U>
    struct rebind {
      using other = Uninitialised<U>;
    };
    Uninitialised() = default;
    template <typename U>
    Uninitialised(const Uninitialised<U> &) noexcept {}
    template <typename U, typename... A>
    void construct(U *p, A &&...a) {
      ::new (static_cast<void *>(p)) U(std::forward<A>(a)...);
    }
    template <typename U>
    void construct(U *p) noexcept {
      ::new (static_cast<void *>(p)) U;
    }
  };
  using Level = std::vector<Block, Uninitialised<Block>>;
  struct Pool;

  /// A level of `count` blocks, in the memory of the same level of the last build when there
  /// was one; its blocks are all to be written.
  Level levelOf(size_t count);
  template <int64_t Stride>
  static Block wholeBlock(const float *p, int64_t s);
  void addSamples(Accumulator &acc, int64_t from, int64_t to) const;
  void addBlocks(Accumulator &acc, int level, int64_t from, int64_t to) const;

  const float *base = nullptr;
  int64_t size = 0, stride = 1;
  std::vector<Level> levels, spare;
  int64_t buildCount = 0;
};
