// The waveform summary against reading every sample: the same extremes on random data with NaN
// and infinities, over random ranges of every length.
#include "WaveSummary.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace {

bool same(double a, double b) { return (std::isnan(a) && std::isnan(b)) || a == b; }

}  // namespace

TEST(WaveSummary, GivesTheExtremesOfTheWalkOnRandomDataWithNaNAndInfinities) {
  std::mt19937 random(40);
  std::uniform_real_distribution<float> value(-1.0f, 1.0f);
  std::uniform_int_distribution<int> special(0, 199);
  for (int64_t stride : {1, 3}) {
    SCOPED_TRACE(stride);
    const int64_t n = 150000;
    std::vector<float> data(size_t(n * stride));
    for (float &v : data) {
      const int s = special(random);
      v = s == 0   ? std::nanf("")
          : s == 1 ? std::numeric_limits<float>::infinity()
          : s == 2 ? -std::numeric_limits<float>::infinity()
                   : value(random);
    }
    // Long runs of NaN, so that whole blocks hold nothing but NaN.
    for (int64_t i = 5000; i < 9000; ++i) data[size_t(i * stride)] = std::nanf("");
    WaveSummary summary;
    summary.build(data.data() + 1, n - 1, stride);
    const float *base = data.data() + 1;
    std::uniform_int_distribution<int64_t> start(0, n), length(0, 40000);
    for (int k = 0; k < 4000; ++k) {
      const int64_t a = start(random), b = a + (k % 4 == 0 ? length(random) / 100 : length(random));
      const WaveReduction s = summary.reduce(a, b, true),
                          d = WaveSummary::reduceDirect(base, n - 1, stride, a, b, true);
      ASSERT_TRUE(same(s.maximum, d.maximum)) << a << ".." << b << ": " << s.maximum << " vs " << d.maximum;
      ASSERT_TRUE(same(s.minimum, d.minimum)) << a << ".." << b << ": " << s.minimum << " vs " << d.minimum;
      if (std::isfinite(d.rms))
        ASSERT_NEAR(s.rms, d.rms, 1e-5 * (1.0 + d.rms)) << a << ".." << b;
      else
        ASSERT_FALSE(std::isfinite(s.rms)) << a << ".." << b;
    }
  }
}

TEST(WaveSummary, RangesFollowTheReductionRules) {
  const float nan = std::nanf("");
  std::vector<float> data(1000, 0.25f);
  data[0] = nan;
  data[300] = 3.0f;
  data[700] = -2.0f;
  WaveSummary summary;
  summary.build(data.data(), 1000, 1);
  struct Case {
    int64_t a, b;
    double max, min;
  } cases[] = {{0, 1000, nan, nan},     {1, 1000, 3.0, -2.0},    {1, 300, 0.25, 0.25},   {300, 301, 3.0, 3.0},
               {500, 5000, 0.25, -2.0}, {999, 1000, 0.25, 0.25}, {1000, 1200, 0.0, 0.0}, {10, 10, 0.0, 0.0}};
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.a) + ".." + std::to_string(c.b));
    const WaveReduction r = summary.reduce(c.a, c.b, false);
    EXPECT_TRUE(same(r.maximum, c.max)) << r.maximum;
    EXPECT_TRUE(same(r.minimum, c.min)) << r.minimum;
  }
  EXPECT_TRUE(summary.isBuiltFor(data.data(), 1000, 1));
  EXPECT_FALSE(summary.isBuiltFor(data.data(), 999, 1)) << "another size is another series";
}

// A summary made after another was freed may write into that one's memory: every block it gives
// must be its own series', whatever size the freed one had.
TEST(WaveSummary, ANewSummaryAfterAFreedOneGivesOnlyItsOwnSeries) {
  std::mt19937 random(7);
  std::uniform_real_distribution<float> value(-1.0f, 1.0f);
  struct Case {
    int64_t freed, made, stride;
  } cases[] = {{200000, 200000, 1},
               {200000, 150001, 2},
               {200000, 60000, 1},
               {100000, 190007, 3},
               {64 * 64, 64 * 64 + 1, 1}};
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.freed) + " then " + std::to_string(c.made));
    std::vector<float> old(size_t(c.freed), 5.0f), data(size_t(c.made * c.stride));
    for (float &v : data) v = value(random);
    {
      WaveSummary freed;
      freed.build(old.data(), c.freed, 1);
    }
    WaveSummary summary;
    summary.build(data.data(), c.made, c.stride);
    std::uniform_int_distribution<int64_t> start(0, c.made - 1);
    for (int k = 0; k < 500; ++k) {
      const int64_t a = k == 0 ? 0 : start(random),
                    b = k == 0 ? c.made : std::min(c.made, a + 64 * (k % 300) + k);
      const WaveReduction s = summary.reduce(a, b, true),
                          d = WaveSummary::reduceDirect(data.data(), c.made, c.stride, a, b, true);
      ASSERT_EQ(s.maximum, d.maximum) << a << ".." << b;
      ASSERT_EQ(s.minimum, d.minimum) << a << ".." << b;
      ASSERT_NEAR(s.rms, d.rms, 1e-5 * (1.0 + d.rms)) << a << ".." << b;
    }
  }
}

// Series that interleave, summarised together in one read of their frames (strides 1, 2 and 4)
// or one by one (other strides), against reading every sample: every stride to 5, every count of
// series it holds, lengths around whole blocks, with NaN, infinities, whole blocks of NaN and a
// NaN first sample. The samples end at the last series' last sample, so that a read past them
// is caught.
TEST(WaveSummary, SeriesSummarisedTogetherGiveTheExtremesOfTheWalk) {
  std::mt19937 random(41);
  std::uniform_real_distribution<float> value(-1.0f, 1.0f);
  std::uniform_int_distribution<int> special(0, 99);
  const int64_t B = WaveSummary::blockSize;
  for (int64_t stride = 1; stride <= 5; ++stride)
    for (int count = 1; count <= int(stride); ++count)
      for (int64_t n : {int64_t(1), B - 1, B, B + 1, 2 * B, 2 * B + 1, 9 * B - 1, 40 * B + 17}) {
        SCOPED_TRACE("stride " + std::to_string(stride) + ", " + std::to_string(count) + " series of " +
                     std::to_string(n));
        std::vector<float> data(size_t((n - 1) * stride + count));
        for (float &v : data) {
          const int s = special(random);
          v = s == 0   ? std::nanf("")
              : s == 1 ? std::numeric_limits<float>::infinity()
              : s == 2 ? -std::numeric_limits<float>::infinity()
                       : value(random);
        }
        if (n > 3 * B)
          for (int64_t i = B; i < 2 * B; ++i) data[size_t(i * stride)] = std::nanf("");
        data[0] = std::nanf("");
        std::vector<WaveSummary> summaries(static_cast<size_t>(count));
        std::vector<WaveSummary *> each;
        for (WaveSummary &s : summaries) each.push_back(&s);
        WaveSummary::buildEach(each.data(), count, data.data(), n, stride);
        std::uniform_int_distribution<int64_t> start(0, n - 1);
        for (int k = 0; k < count; ++k) {
          const float *base = data.data() + k;
          ASSERT_TRUE(summaries[size_t(k)].isBuiltFor(base, n, stride));
          for (int q = 0; q < 300; ++q) {
            const int64_t a = q == 0   ? 0
                              : q == 1 ? 1
                                       : start(random),
                          b = q < 2 ? n : a + std::uniform_int_distribution<int64_t>(0, n - a)(random);
            const WaveReduction s = summaries[size_t(k)].reduce(a, b, true),
                                d = WaveSummary::reduceDirect(base, n, stride, a, b, true);
            ASSERT_TRUE(same(s.maximum, d.maximum)) << k << ": " << a << ".." << b;
            ASSERT_TRUE(same(s.minimum, d.minimum)) << k << ": " << a << ".." << b;
            if (std::isfinite(d.rms))
              ASSERT_NEAR(s.rms, d.rms, 1e-5 * (1.0 + d.rms)) << k << ": " << a << ".." << b;
            else
              ASSERT_FALSE(std::isfinite(s.rms)) << k << ": " << a << ".." << b;
          }
        }
      }
}

// The levels of a series long enough for a view to summarise it (more than two blocks) take at
// most 1/64 of its samples' bytes, in memory that a rebuild of the same length keeps, a much
// shorter series does not, and the summary's end gives back.
TEST(WaveSummary, LevelsTakeAtMostASixtyFourthOfTheSamplesAndAreGivenBack) {
  const int64_t B = WaveSummary::blockSize;
  std::vector<float> data(size_t(3000 * B), 0.5f);
  const size_t before = WaveSummary::bytesHeld();
  for (int64_t blocks = 2; blocks <= 2000; blocks += blocks < 80 ? 1 : 97)
    for (int64_t extra : {int64_t(1), B / 2, B}) {
      const int64_t n = blocks * B + extra;
      SCOPED_TRACE(n);
      {
        WaveSummary summary;
        summary.build(data.data(), n, 1);
        const size_t bytes = summary.bytes();
        EXPECT_LE(bytes * 64, size_t(n) * sizeof(float));
        EXPECT_EQ(WaveSummary::bytesHeld(), before + bytes);
        summary.clear();
        summary.build(data.data(), n, 1);
        EXPECT_EQ(summary.bytes(), bytes) << "a rebuild keeps its memory";
        summary.build(data.data(), 2 * B + 1, 1);
        if (blocks > 8) {
          EXPECT_LT(summary.bytes(), bytes) << "a much shorter series does not";
        }
        EXPECT_EQ(WaveSummary::bytesHeld(), before + summary.bytes());
      }
      EXPECT_EQ(WaveSummary::bytesHeld(), before) << "given back";
    }
}
