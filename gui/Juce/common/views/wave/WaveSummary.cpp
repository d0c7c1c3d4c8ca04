// The waveform summary: per-block extremes and energy, level over level.
#include "WaveSummary.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace {
constexpr float kInf = std::numeric_limits<float>::infinity();
std::atomic<size_t> heldBytes{0};
}  // namespace

// The running reduction of a query; comparisons written so that a NaN never replaces an extreme.
struct WaveSummary::Accumulator {
  float maximum, minimum;
  double squares = 0.0;
  bool withRms;
  void add(float v) {
    maximum = v > maximum ? v : maximum;
    minimum = v < minimum ? v : minimum;
    if (withRms) squares += double(v) * double(v);
  }
  void add(const Block &b) {
    maximum = b.maximum > maximum ? b.maximum : maximum;
    minimum = b.minimum < minimum ? b.minimum : minimum;
    if (withRms) squares += b.squares;
  }
};

namespace {

// The first-level blocks of the series that interleave `S` to a frame (S of 1, 2 or 4), all read
// in one pass: sixteen floats at a time, float f of a block belonging to series f % S. The extremes
// use the comparison "v beyond the extreme, else the extreme" (SSE's max and min give exactly
// that), so that a NaN never becomes one. Squares are summed in single precision per lane (a lane
// adds at most blockSize x S / 8 of them) and the lanes in double; a block whose single sums
// overflow while its samples are finite is summed again in double. `put(k, series, min, max,
// squares)` takes block k of each series.
template <int S, typename Put>
void firstLevelBlocks(const float *base, int64_t blocks, int64_t blockSize, Put put) {
  constexpr int kLanes = 16;
  const int64_t floats = blockSize * S;
  for (int64_t k = 0; k < blocks; ++k) {
    const float *p = base + k * floats;
    float mx[kLanes], mn[kLanes], sq[kLanes];
#if defined(__SSE2__)
    // Four registers of each extreme, so that no comparison waits on the one before; the squares
    // of floats 0-3 and 8-11 (and of 4-7 and 12-15), which belong to the same series, are added
    // before they join their register.
    __m128 x[4], n[4];
    for (int r = 0; r < 4; ++r) {
      x[r] = _mm_set1_ps(-kInf);
      n[r] = _mm_set1_ps(kInf);
    }
    __m128 q0 = _mm_setzero_ps(), q1 = q0;
    for (int64_t i = 0; i < floats; i += kLanes) {
      const __m128 v0 = _mm_loadu_ps(p + i), v1 = _mm_loadu_ps(p + i + 4), v2 = _mm_loadu_ps(p + i + 8),
                   v3 = _mm_loadu_ps(p + i + 12);
      x[0] = _mm_max_ps(v0, x[0]);
      x[1] = _mm_max_ps(v1, x[1]);
      x[2] = _mm_max_ps(v2, x[2]);
      x[3] = _mm_max_ps(v3, x[3]);
      n[0] = _mm_min_ps(v0, n[0]);
      n[1] = _mm_min_ps(v1, n[1]);
      n[2] = _mm_min_ps(v2, n[2]);
      n[3] = _mm_min_ps(v3, n[3]);
      q0 = _mm_add_ps(q0, _mm_add_ps(_mm_mul_ps(v0, v0), _mm_mul_ps(v2, v2)));
      q1 = _mm_add_ps(q1, _mm_add_ps(_mm_mul_ps(v1, v1), _mm_mul_ps(v3, v3)));
    }
    for (int r = 0; r < 4; ++r) {
      _mm_storeu_ps(mx + 4 * r, x[r]);
      _mm_storeu_ps(mn + 4 * r, n[r]);
    }
    _mm_storeu_ps(sq, q0);
    _mm_storeu_ps(sq + 4, q1);
    for (int l = 8; l < kLanes; ++l) sq[l] = 0.0f;
#else
    for (int l = 0; l < kLanes; ++l) {
      mx[l] = -kInf;
      mn[l] = kInf;
      sq[l] = 0.0f;
    }
    for (int64_t i = 0; i < floats; i += kLanes)
      for (int l = 0; l < kLanes; ++l) {
        const float v = p[i + l];
        mx[l] = v > mx[l] ? v : mx[l];
        mn[l] = v < mn[l] ? v : mn[l];
        sq[l] += v * v;
      }
#endif
    for (int s = 0; s < S; ++s) {
      float bx = -kInf, bn = kInf;
      double bs = 0.0;
      for (int l = s; l < kLanes; l += S) {
        bx = mx[l] > bx ? mx[l] : bx;
        bn = mn[l] < bn ? mn[l] : bn;
        bs += double(sq[l]);
      }
      if (std::isinf(bs) && std::isfinite(bx) && std::isfinite(bn)) {
        bs = 0.0;
        for (int64_t i = s; i < floats; i += S) bs += double(p[i]) * double(p[i]);
      }
      put(k, s, bn, bx, bs);
    }
  }
}

}  // namespace

size_t WaveSummary::bytesHeld() { return heldBytes.load(std::memory_order_relaxed); }

WaveSummary::WaveSummary(WaveSummary &&other) noexcept { *this = std::move(other); }

WaveSummary &WaveSummary::operator=(WaveSummary &&other) noexcept {
  if (this == &other) return *this;
  release();
  base = std::exchange(other.base, nullptr);
  size = std::exchange(other.size, 0);
  stride = std::exchange(other.stride, 1);
  store = std::exchange(other.store, nullptr);
  capacity = std::exchange(other.capacity, 0);
  mapped = std::exchange(other.mapped, false);
  levelStart = std::move(other.levelStart);
  other.levelStart.clear();
  buildCount = other.buildCount;
  return *this;
}

WaveSummary::~WaveSummary() { release(); }

void WaveSummary::release() {
  heldBytes.fetch_sub(bytes(), std::memory_order_relaxed);
#if defined(__linux__)
  if (mapped) munmap(store, bytes());
#endif
  if (!mapped) std::free(store);
  store = nullptr;
  capacity = 0;
  mapped = false;
}

void WaveSummary::clear() {
  base = nullptr;
  size = 0;
  stride = 1;
  // The memory is kept for the next build: a data change is followed by a build of about the
  // same size, which then writes into pages already faulted in.
  levelStart.clear();
}

bool WaveSummary::isBuiltFor(const float *b, int64_t n, int64_t s) const {
  return b == base && n == size && s == stride && (base || levelStart.empty());
}

void WaveSummary::prepare(const float *b, int64_t n, int64_t s) {
  clear();
  ++buildCount;
  base = b;
  size = n;
  stride = s;
  levelStart.push_back(0);
  size_t count = size_t((n + blockSize - 1) / blockSize), total = 0;
  for (;;) {
    total += count;
    levelStart.push_back(total);
    if (count <= 1) break;
    count = (count + size_t(fanout) - 1) / size_t(fanout);
  }
  // A series much shorter than the last one does not keep the last one's memory.
  if (capacity < total || capacity / 2 > total) {
    release();
    capacity = total;
#if defined(__linux__)
    // The levels of a long sound are written whole right after: their pages are taken in one
    // call rather than faulted in one by one at the first write of each.
    if (bytes() >= size_t(1) << 18) {
      void *p =
          mmap(nullptr, bytes(), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
      mapped = p != MAP_FAILED;
      if (mapped) store = static_cast<Block *>(p);
    }
#endif
    if (!mapped) store = static_cast<Block *>(std::malloc(bytes()));
    if (!store) {
      capacity = 0;
      throw std::bad_alloc();
    }
    heldBytes.fetch_add(bytes(), std::memory_order_relaxed);
  }
}

void WaveSummary::build(const float *b, int64_t n, int64_t s) {
  WaveSummary *self = this;
  buildEach(&self, 1, b, n, s);
}

void WaveSummary::buildEach(WaveSummary *const *summaries, int count, const float *b, int64_t n, int64_t s) {
  for (int k = 0; k < count; ++k)
    if (summaries[k]) {
      if (b && n >= 1) {
        summaries[k]->prepare(b + k, n, s);
      } else {
        summaries[k]->clear();
        ++summaries[k]->buildCount;
      }
    }
  if (!b || n < 1) return;
  auto put = [&](int64_t block, int series, float mn, float mx, double sq) {
    if (series < count && summaries[series]) summaries[series]->store[size_t(block)] = {mn, mx, sq};
  };
  // Blocks read in one pass over whole frames: all but the block of the last frame, whose frame
  // may end before the stride does.
  int64_t done = 0;
  if (count <= s && (s == 1 || s == 2 || s == 4)) {
    done = (n - 1) / blockSize;
    if (s == 1) firstLevelBlocks<1>(b, done, blockSize, put);
    if (s == 2) firstLevelBlocks<2>(b, done, blockSize, put);
    if (s == 4) firstLevelBlocks<4>(b, done, blockSize, put);
  }
  // The rest, series by series, reading only the series' own samples.
  const int64_t blocks = (n + blockSize - 1) / blockSize;
  for (int k = 0; k < count; ++k) {
    if (!summaries[k]) continue;
    const float *p = b + k;
    for (int64_t block = done; block < blocks; ++block) {
      float mx = -kInf, mn = kInf;
      double sq = 0.0;
      for (int64_t i = block * blockSize, end = std::min(n, i + blockSize); i < end; ++i) {
        const float v = p[i * s];
        mx = v > mx ? v : mx;
        mn = v < mn ? v : mn;
        sq += double(v) * double(v);
      }
      summaries[k]->store[size_t(block)] = {mn, mx, sq};
    }
    summaries[k]->buildUpperLevels();
  }
}

void WaveSummary::buildUpperLevels() {
  for (size_t l = 1; l + 1 < levelStart.size(); ++l) {
    const Block *below = level(l - 1);
    const size_t belowCount = levelCount(l - 1);
    Block *above = store + levelStart[l];
    for (size_t k = 0; k < levelCount(l); ++k) {
      Block m{kInf, -kInf, 0.0};
      const size_t end = std::min(belowCount, (k + 1) * size_t(fanout));
      for (size_t j = k * size_t(fanout); j < end; ++j) {
        m.maximum = below[j].maximum > m.maximum ? below[j].maximum : m.maximum;
        m.minimum = below[j].minimum < m.minimum ? below[j].minimum : m.minimum;
        m.squares += below[j].squares;
      }
      above[k] = m;
    }
  }
}

// Four lanes, so that the comparisons and sums of neighbouring samples do not wait on each
// other; lane 0 starts from the running extremes (a NaN there stays, as it would sample by
// sample), the others from nothing, and they are joined with the same comparisons.
void WaveSummary::addSamples(Accumulator &acc, int64_t from, int64_t to) const {
  float mx[4] = {acc.maximum, -kInf, -kInf, -kInf}, mn[4] = {acc.minimum, kInf, kInf, kInf};
  double sq[4] = {0.0, 0.0, 0.0, 0.0};
  int64_t i = from;
  for (; i + 4 <= to; i += 4)
    for (int l = 0; l < 4; ++l) {
      const float v = base[(i + l) * stride];
      mx[l] = v > mx[l] ? v : mx[l];
      mn[l] = v < mn[l] ? v : mn[l];
      sq[l] += double(v) * double(v);
    }
  for (; i < to; ++i) {
    const float v = base[i * stride];
    mx[0] = v > mx[0] ? v : mx[0];
    mn[0] = v < mn[0] ? v : mn[0];
    sq[0] += double(v) * double(v);
  }
  for (int l = 1; l < 4; ++l) {
    mx[0] = mx[l] > mx[0] ? mx[l] : mx[0];
    mn[0] = mn[l] < mn[0] ? mn[l] : mn[0];
  }
  acc.maximum = mx[0];
  acc.minimum = mn[0];
  if (acc.withRms) acc.squares += (sq[0] + sq[1]) + (sq[2] + sq[3]);
}

void WaveSummary::addBlocks(Accumulator &acc, size_t l, int64_t from, int64_t to) const {
  // Whole groups of `fanout` blocks are taken one level up; the ragged ends at this level.
  while (from < to) {
    const Block *blocks = level(l);
    if (l + 2 < levelStart.size() && to - from >= 2 * fanout) {
      while (from % fanout) acc.add(blocks[size_t(from++)]);
      while (to % fanout) acc.add(blocks[size_t(--to)]);
      from /= fanout;
      to /= fanout;
      ++l;
    } else {
      while (from < to) acc.add(blocks[size_t(from++)]);
    }
  }
}

WaveReduction WaveSummary::reduce(int64_t a, int64_t b, bool withRms) const {
  if (levelStart.size() < 2) return reduceDirect(base, size, stride, a, b, withRms);
  WaveReduction r;
  if (b - a < 1 || a < 0 || a >= size) return r;
  const float first = base[a * stride];
  Accumulator acc{first, first, withRms ? double(first) * double(first) : 0.0, withRms};
  const int64_t end = std::min(b, size);
  int64_t from = a + 1;
  if (end - from >= 2 * blockSize) {
    const int64_t head = (from + blockSize - 1) / blockSize * blockSize;
    const int64_t tail = end / blockSize * blockSize;
    addSamples(acc, from, head);
    addBlocks(acc, 0, head / blockSize, tail / blockSize);
    from = tail;
  }
  addSamples(acc, from, end);
  r.maximum = acc.maximum;
  r.minimum = acc.minimum;
  if (withRms) r.rms = double(std::sqrt(float(acc.squares / double(b - a))));
  return r;
}

WaveReduction WaveSummary::reduceDirect(const float *base, int64_t size, int64_t stride, int64_t a, int64_t b,
                                        bool withRms) {
  WaveReduction r;
  if (!base || b - a < 1 || a >= size || a < 0) return r;
  const float first = base[a * stride];
  float mx = first, mn = first;
  double sq = double(first) * double(first);
  const int64_t end = std::min(b, size);
  for (int64_t i = a + 1; i < end; ++i) {
    const float v = base[i * stride];
    if (v > mx) mx = v;
    if (v < mn) mn = v;
    if (withRms) sq += double(v) * double(v);
  }
  r.maximum = mx;
  r.minimum = mn;
  if (withRms) r.rms = double(std::sqrt(float(sq / double(b - a))));
  return r;
}
