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
  WaveSummary(WaveSummary &&other) noexcept;
  WaveSummary &operator=(WaveSummary &&other) noexcept;
  /// Gives the levels' memory back.
  ~WaveSummary();

  /// Samples per block of the first level, and blocks per block of each level above: a block of
  /// 16 bytes per 512 samples of 4 keeps every level together under 1/64 of the samples.
  static constexpr int64_t blockSize = 512;
  static constexpr int64_t fanout = 8;

  /// Summarises the series; a null base or a size below 1 gives an empty summary. The levels take
  /// one block of memory, kept over `clear` for the next build of a series of about the same size.
  void build(const float *base, int64_t size, int64_t stride);
  /// Summarises `count` series that interleave in one read of their samples: series k has its
  /// samples at base + k + i x stride (count <= stride), as the channels of a sound do, and goes
  /// into summaries[k] (a null entry is skipped).
  static void buildEach(WaveSummary *const *summaries, int count, const float *base, int64_t size,
                        int64_t stride);
  /// Whether the summary was built for exactly this series.
  bool isBuiltFor(const float *base, int64_t size, int64_t stride) const;
  /// Forgets the series: the next use rebuilds, in the memory this one used.
  void clear();
  /// How many times the summary was built (tests watch rebuilds with it).
  int64_t builds() const { return buildCount; }
  /// The bytes its levels hold, and those every summary of the process holds together.
  size_t bytes() const { return capacity * sizeof(Block); }
  static size_t bytesHeld();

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

  /// Room for `blocks` blocks over every level, the series set and the level bounds laid out.
  void prepare(const float *base, int64_t size, int64_t stride);
  void release();
  /// The levels above the first, each from the one below.
  void buildUpperLevels();
  const Block *level(size_t l) const { return store + levelStart[l]; }
  size_t levelCount(size_t l) const { return levelStart[l + 1] - levelStart[l]; }
  void addSamples(Accumulator &acc, int64_t from, int64_t to) const;
  void addBlocks(Accumulator &acc, size_t level, int64_t from, int64_t to) const;

  const float *base = nullptr;
  int64_t size = 0, stride = 1;
  // Every level in one allocation, written whole by each build (never zeroed first: a pass of its
  // own); level l is [levelStart[l], levelStart[l + 1]).
  // Taken with its pages when large (`mapped`), else from the heap.
  Block *store = nullptr;
  size_t capacity = 0;
  bool mapped = false;
  std::vector<size_t> levelStart;
  int64_t buildCount = 0;
};
