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
