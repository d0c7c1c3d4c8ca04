// The waveform summary: per-block extremes and energy, level over level.
#include "WaveSummary.h"

#include <cmath>
#include <limits>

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

std::vector<WaveSummary::Block> WaveSummary::levelOf(size_t count) {
  std::vector<Block> level;
  if (levels.size() < spare.size()) level = std::move(spare[levels.size()]);
  level.resize(count);
  return level;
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
  std::vector<Block> first = levelOf(size_t((n + blockSize - 1) / blockSize));
  for (size_t k = 0; k < first.size(); ++k) {
    const int64_t from = int64_t(k) * blockSize, to = std::min(n, from + blockSize);
    float mx = -kInf, mn = kInf;
    double sq = 0.0;
    const float *p = b + from * s;
    if (s == 1) {
      for (int64_t i = 0; i < to - from; ++i) {
        const float v = p[i];
        mx = v > mx ? v : mx;
        mn = v < mn ? v : mn;
        sq += double(v) * double(v);
      }
    } else {
      for (int64_t i = 0; i < to - from; ++i) {
        const float v = p[i * s];
        mx = v > mx ? v : mx;
        mn = v < mn ? v : mn;
        sq += double(v) * double(v);
      }
    }
    first[k] = {mn, mx, sq};
  }
  levels.push_back(std::move(first));
  while (levels.back().size() > 1) {
    std::vector<Block> above = levelOf((levels.back().size() + size_t(fanout) - 1) / size_t(fanout));
    const std::vector<Block> &below = levels.back();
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
    const std::vector<Block> &blocks = levels[size_t(level)];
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
