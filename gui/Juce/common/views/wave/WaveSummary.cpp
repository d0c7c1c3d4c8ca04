// The waveform summary: per-block extremes and energy, level over level.
#include "WaveSummary.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>

namespace {
constexpr float kInf = std::numeric_limits<float>::infinity();
}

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

// The levels of the summary let go of last (of the largest, when a smaller one goes after it),
// for the next summary's first build: a view of a long sound made anew (a new box, a read into a
// new box, an interface switch) then writes into pages already faulted in. Made once and never
// freed, so that a summary destroyed late at exit still finds it.
struct WaveSummary::Pool {
  std::mutex lock;
  std::vector<Level> levels;
  static Pool &get() {
    static Pool *pool = new Pool;
    return *pool;
  }
  static size_t firstCapacity(const std::vector<Level> &l) { return l.empty() ? 0 : l.front().capacity(); }
};

WaveSummary::~WaveSummary() {
  std::vector<Level> &mine = levels.empty() ? spare : levels;
  if (mine.empty() || mine.front().capacity() == 0) return;
  Pool &pool = Pool::get();
  const std::lock_guard<std::mutex> hold(pool.lock);
  // What the pool held before is freed with this summary's members, outside the lock.
  if (Pool::firstCapacity(mine) >= Pool::firstCapacity(pool.levels)) std::swap(pool.levels, mine);
}

void WaveSummary::clear() {
  base = nullptr;
  size = 0;
  stride = 1;
  // The levels' memory is kept for the next build: a long sound's first level is tens of
  // megabytes, which the C library would take fresh from the system at every build and which
  // would then be faulted in page by page.
  if (!levels.empty()) spare = std::move(levels);
  levels.clear();
}

WaveSummary::Level WaveSummary::levelOf(size_t count) {
  Level level;
  if (levels.size() < spare.size()) level = std::move(spare[levels.size()]);
  level.resize(count);
  return level;
}

// One whole block of the first level, read in four interleaved lanes so that the comparisons
// and sums of neighbouring samples do not wait on each other; the lanes are joined with the same
// comparisons, so that NaN never becomes an extreme. `Stride` 0: the stride given at run time.
template <int64_t Stride>
WaveSummary::Block WaveSummary::wholeBlock(const float *p, int64_t s) {
  const int64_t step = Stride ? Stride : s;
  float mx[4] = {-kInf, -kInf, -kInf, -kInf}, mn[4] = {kInf, kInf, kInf, kInf};
  double sq[4] = {0.0, 0.0, 0.0, 0.0};
  for (int64_t i = 0; i < blockSize; i += 4)
    for (int l = 0; l < 4; ++l) {
      const float v = p[(i + l) * step];
      mx[l] = v > mx[l] ? v : mx[l];
      mn[l] = v < mn[l] ? v : mn[l];
      sq[l] += double(v) * double(v);
    }
  for (int l = 1; l < 4; ++l) {
    mx[0] = mx[l] > mx[0] ? mx[l] : mx[0];
    mn[0] = mn[l] < mn[0] ? mn[l] : mn[0];
  }
  return {mn[0], mx[0], (sq[0] + sq[1]) + (sq[2] + sq[3])};
}

bool WaveSummary::isBuiltFor(const float *b, int64_t n, int64_t s) const {
  return b == base && n == size && s == stride && (base || levels.empty());
}

void WaveSummary::build(const float *b, int64_t n, int64_t s) {
  clear();
  ++buildCount;
  if (!b || n < 1) return;
  base = b;
  size = n;
  stride = s;
  const size_t blocks = size_t((n + blockSize - 1) / blockSize);
  if (spare.empty()) {
    // A summary's first build: the pool's memory when it fits this series without holding
    // much more than it needs.
    Pool &pool = Pool::get();
    const std::lock_guard<std::mutex> hold(pool.lock);
    const size_t held = Pool::firstCapacity(pool.levels);
    if (held >= blocks && held / 2 <= blocks) {
      spare = std::move(pool.levels);
      pool.levels.clear();
    }
  }
  Level first = levelOf(blocks);
  const int64_t whole = n / blockSize;
  if (s == 1)
    for (int64_t k = 0; k < whole; ++k) first[size_t(k)] = wholeBlock<1>(b + k * blockSize, 1);
  else if (s == 2)
    for (int64_t k = 0; k < whole; ++k) first[size_t(k)] = wholeBlock<2>(b + k * blockSize * 2, 2);
  else
    for (int64_t k = 0; k < whole; ++k) first[size_t(k)] = wholeBlock<0>(b + k * blockSize * s, s);
  if (whole < int64_t(blocks)) {
    float mx = -kInf, mn = kInf;
    double sq = 0.0;
    for (int64_t i = whole * blockSize; i < n; ++i) {
      const float v = b[i * s];
      mx = v > mx ? v : mx;
      mn = v < mn ? v : mn;
      sq += double(v) * double(v);
    }
    first[size_t(whole)] = {mn, mx, sq};
  }
  levels.push_back(std::move(first));
  while (levels.back().size() > 1) {
    Level above = levelOf((levels.back().size() + size_t(fanout) - 1) / size_t(fanout));
    const Level &below = levels.back();
    for (size_t k = 0; k < above.size(); ++k) {
      Block m{kInf, -kInf, 0.0};
      const size_t end = std::min(below.size(), (k + 1) * size_t(fanout));
      for (size_t j = k * size_t(fanout); j < end; ++j) {
        m.maximum = below[j].maximum > m.maximum ? below[j].maximum : m.maximum;
        m.minimum = below[j].minimum < m.minimum ? below[j].minimum : m.minimum;
        m.squares += below[j].squares;
      }
      above[k] = m;
    }
    levels.push_back(std::move(above));
  }
}

void WaveSummary::addSamples(Accumulator &acc, int64_t from, int64_t to) const {
  for (int64_t i = from; i < to; ++i) acc.add(base[i * stride]);
}

void WaveSummary::addBlocks(Accumulator &acc, int level, int64_t from, int64_t to) const {
  // Whole groups of `fanout` blocks are taken one level up; the ragged ends at this level.
  while (from < to) {
    const Level &blocks = levels[size_t(level)];
    if (size_t(level) + 1 < levels.size() && to - from >= 2 * fanout) {
      while (from % fanout) acc.add(blocks[size_t(from++)]);
      while (to % fanout) acc.add(blocks[size_t(--to)]);
      from /= fanout;
      to /= fanout;
      ++level;
    } else {
      while (from < to) acc.add(blocks[size_t(from++)]);
    }
  }
}

WaveReduction WaveSummary::reduce(int64_t a, int64_t b, bool withRms) const {
  if (levels.empty()) return reduceDirect(base, size, stride, a, b, withRms);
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
