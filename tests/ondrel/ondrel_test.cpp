// Grain making: parameters and their limits, source cut, windows, resampling, ring paste and distribution.
#include "ondrel.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "enginefixture.h"
#include "ondrelinternal.h"
#include "windows.h"

namespace {

// Mono grains into two outputs, grains up to 1000 frames, resampling up to 4, blocks of 64.
struct Grains : ::testing::Test {
  TestEngine t{1000, 2, 2, 4.0, 64};
  // Points into t, which is declared first and therefore already constructed.
  OndrelSt *e = &t.e;

  // The source is a ramp whose frame k holds k + 1. No source frame is 0, so a zero in a grain can
  // only come from outside the source. Without attack and release the values reach the output
  // unshaped.
  void SetUp() override {
    t.setSource(3000, 1, [](int k, int) { return static_cast<float>(k + 1); });
    ondrel_setAttack(e, 0);
    ondrel_setRelease(e, 0);
  }
  // Channel c holds c + 1 throughout, so the source is all ones only when mono, which is the
  // default.
  void ones(int frames = 3000, int channels = 1) {
    t.setSource(frames, channels, [](int, int c) { return static_cast<float>(c + 1); });
  }
  // Takes offset after duration, whereas ondrel_makeGrain takes it before. Level and resampling
  // are passed directly, so the engine's own level and resampling settings do not affect these
  // grains; attack and release are read from the engine.
  void grain(double delay, double position, double duration, double offset = 0, double resampling = 1,
             double level = 1) {
    ondrel_makeGrain(e, 0, delay, position, offset, duration, ld(e->attack), ld(e->release), level,
                     resampling);
  }
  static double ld(const std::atomic<double> &a) { return a.load(); }
  // The buffer is interleaved by the channel count of the latest grain, which follows the source
  // and may be less than the buffer was sized for.
  float data(int frame, int channel = 0) const { return e->grainData[frame * e->grainChannels + channel]; }
  // First and one-past-last non-zero sample of output o.
  std::pair<int, int> extent(int o = 0) const {
    // An all-zero output gives {-1, 0}. Zero samples inside a grain do no harm, but a grain whose
    // first sample is 0, as under an attack ramp, appears to start later.
    const auto &r = t.recorded[o];
    int first = -1, last = -1;
    for (int i = 0; i < static_cast<int>(r.size()); ++i)
      if (r[i] != 0) {
        if (first < 0) first = i;
        last = i;
      }
    return {first, last + 1};
  }
};

}  // namespace

TEST_F(Grains, SettersConvertAndLimit) {
  ondrel_setLevel(e, -6);
  EXPECT_NEAR(e->level.load(), std::pow(10.0, -6 / 20.0), 1e-9) << "level is dB";
  ondrel_setResampling(e, 1200);
  EXPECT_NEAR(e->resampling.load(), 2.0, 1e-9) << "1200 cents is an octave";
  ondrel_setResampling(e, 1e6);
  EXPECT_EQ(e->resampling.load(), 4.0) << "beyond the maximum gives exactly the maximum";
  ondrel_setResampling(e, -1e6);
  EXPECT_EQ(e->resampling.load(), 0.25) << "below the minimum gives exactly its inverse";
  ondrel_setResamplingVar(e, 1e6);
  // The limit is the maximum factor in cents: 1200 * log2(4) = 2400.
  EXPECT_NEAR(e->resamplingVar.load(), 2400.0, 1e-6) << "variation limited to the maximum in cents";
  ondrel_setPositionVar(e, -3);
  EXPECT_EQ(e->positionVar.load(), 3.0) << "position variation is never negative";
  // Null gains leave the engine writing no output, so the channel call that follows has to bring
  // channel mode back.
  ondrel_setDistributionGains(e, nullptr);
  ondrel_setDistributionChannel(e, -2);
  EXPECT_EQ(e->distributionChannel.load(), 0) << "first output clamped at 0";
  EXPECT_EQ(e->distributionMode.load(), 0) << "a channel selects channel mode";
  ondrel_setAdvance(e, 5000);
  EXPECT_EQ(e->advance.load(), 1000.0) << "advance at most the longest grain";
  ondrel_setAdvance(e, -5);
  EXPECT_EQ(e->advance.load(), 0.0) << "a negative advance is none";

  // Cleared by hand before a check, so that the flag shows the effect of the next setter alone.
  e->filterDirty = 0;
  ondrel_setFilterMode(e, 0);
  EXPECT_EQ(e->filterDirty.load(), 0) << "mode 0 needs no coefficients";
  ondrel_setFilterMode(e, 3);
  EXPECT_EQ(e->filterDirty.load(), 1) << "a new mode needs coefficients";
  e->filterDirty = 0;
  ondrel_setFilterMode(e, 3);
  EXPECT_EQ(e->filterDirty.load(), 0) << "the same mode keeps them";
}

TEST(GrainBuffers, UnsizedEngineMakesNothingAndCrashesNowhere) {
  OndrelSt e;
  ASSERT_EQ(ondrel_init(&e, nullptr, nullptr, 0, 0, 0, 0.0, 0, 0.0), 1);
  ondrel_setResampling(&e, 0);
  EXPECT_EQ(e.resampling.load(), 0.0) << "no maximum yet: factor 0";
  ondrel_setResamplingVar(&e, 100);
  // The limit is the maximum factor in cents, and the logarithm of a maximum of 0 is minus
  // infinity.
  EXPECT_EQ(e.resamplingVar.load(), -HUGE_VAL) << "no maximum yet: variation disabled";
  // Asks for a real duration, so that a duration of 0 is not what prevents the grain.
  ondrel_setDuration(&e, 10);
  EXPECT_EQ(ondrel_synthGrainUnsegmented(&e, 0, 0), 0.0);
  ondrel_syncGrainTime(&e);
  EXPECT_EQ(ondrel_processWithCallback(&e, nullptr, 64, nullptr, nullptr), 0);
  EXPECT_EQ(e.time, 64.0) << "time still runs";
  EXPECT_EQ(e.grainFrames, 0) << "no grain without buffers";

  EXPECT_EQ(ondrel_setBuffers(&e, nullptr, nullptr, -1, 1, 1, 1.0, 64, 44100), 0) << "negative size refused";
  EXPECT_EQ(ondrel_ringLength(1000, std::nan(""), 64), -1) << "NaN maximum refused";
  // Four times INT32_MAX frames exceeds a 32-bit length, so the size has to be worked out in a
  // wider type before it is compared.
  EXPECT_EQ(ondrel_ringLength(INT32_MAX, 4.0, 64), -1) << "a ring that does not fit is refused";
}

TEST_F(Grains, LevelThresholdAndDurationCaps) {
  grain(0, 0, 7);
  ASSERT_EQ(e->grainFrames, 7);
  struct Case {
    // The level limit is exclusive: -120 dB makes no grain and -119.9 dB does. A duration of 5000
    // is cut to the engine's longest grain, 1000.
    double dB, duration;
    int frames;  // grainFrames afterwards; 7 = no new grain
  } cases[] = {{-120, 20, 7}, {-119.9, 20, 20}, {0, 5000, 1000}, {0, 0, 7}, {0, -5, 7}};
  for (const Case &c : cases) {
    // Remakes the 7-frame marker, so an unchanged count means no grain was made. It works after
    // any case because grain() passes level 1 itself and ignores the level set below.
    grain(0, 0, 7);
    ondrel_setLevel(e, c.dB);
    ondrel_setDuration(e, c.duration);
    ondrel_synthGrainUnsegmented(e, 0, 0);
    EXPECT_EQ(e->grainFrames, c.frames) << "level " << c.dB << " dB, duration " << c.duration;
  }
}

TEST_F(Grains, SourceCutAtFractionalPositionsAndBounds) {
  // The cut starts at the next whole source frame, 11, and the skipped 0.75 is remembered as the
  // fraction and taken off the duration. Frame 11 of the ramp holds 12.
  grain(0, 10.25, 20);
  EXPECT_EQ(e->grainFraction, 0.75) << "ceil(10.25) - 10.25";
  EXPECT_EQ(e->grainFrames, 19) << "(int)(20 - 0.75)";
  EXPECT_EQ(data(0), 12.0f) << "grain starts at source frame 11";

  // Five frames lie before the source, so grain frame 5 is source frame 0 with value 1, which is k
  // - 4.
  grain(0, -5, 20);
  for (int k = 0; k < 5; ++k) EXPECT_EQ(data(k), 0.0f) << "frame " << k << " lies before the source";
  for (int k = 5; k < 20; ++k) EXPECT_EQ(data(k), static_cast<float>(k - 4)) << "frame " << k;

  grain(0, 2990, 20);
  for (int k = 0; k < 10; ++k) EXPECT_EQ(data(k), static_cast<float>(2991 + k)) << "frame " << k;
  // The guard frames after the grain are checked too, because interpolation near the last frame
  // reads beyond it.
  for (int k = 10; k < 20 + kOndrelGuardFrames; ++k)
    EXPECT_EQ(data(k), 0.0f) << "frame " << k << " past the source end is zero, not its start";

  // Converting 1e300 to an integer is undefined in C++, so the position has to be compared with
  // the source bounds while it is still a double.
  grain(0, 1e300, 20);
  EXPECT_EQ(data(0), 0.0f) << "a position far beyond the source reads nothing";
}

// A steady source is copied as plain memory, a shared one value by value: the grains must agree for
// every channel layout (taken whole, or fewer grain channels than source channels) and every cut.
TEST_F(Grains, SteadyAndSharedSourcesGiveTheSameGrain) {
  struct Case {
    int sourceChannels;
    double position, duration;
  };
  // Covers fractional and whole positions and cuts across both ends. The last case starts at frame
  // 2999 and takes (int)(8 - 0.5) = 7 frames, one from the source and six of zeros.
  const Case cases[] = {{1, 10.25, 20}, {1, 11, 21}, {1, -5, 20}, {1, 2990, 20}, {2, 7.5, 33},
                        {2, 2995, 9},   {3, 4, 17},  {3, -3, 12}, {3, 2998.5, 8}};
  for (const Case &c : cases) {
    // Each frame and channel has its own value, none of them 0, and the largest, 29993, is exact
    // in a float. A wrong channel or a shifted frame therefore shows.
    t.setSource(3000, c.sourceChannels, [](int k, int ch) { return static_cast<float>(k * 10 + ch + 1); });
    std::vector<float> made[2];
    for (int steady : {0, 1}) {
      ondrel_setSourceSteady(e, steady);
      grain(0, c.position, c.duration);
      // Copied with its guard frames, because the second grain overwrites the same buffer.
      made[steady].assign(e->grainData,
                          e->grainData + (e->grainFrames + kOndrelGuardFrames) * e->grainChannels);
    }
    // Switched back before the next setSource rewrites the samples, so the source is not declared
    // steady while it changes.
    ondrel_setSourceSteady(e, 0);
    SCOPED_TRACE(testing::Message() << c.sourceChannels << " channels at " << c.position);
    EXPECT_EQ(e->grainChannels, std::min(c.sourceChannels, 2));
    EXPECT_GT(e->grainFrames, 0);
    EXPECT_EQ(made[0], made[1]);
  }
}

TEST_F(Grains, OffsetIsLimitedByTheAdvance) {
  ones();
  ondrel_setAdvance(e, 50);
  grain(60, 0, 100, 80);  // offset 80 cut to 50: output begins 50 samples before the onset
  t.renderTo(256);
  EXPECT_EQ(extent().first, 10) << "offset cut to resampling * advance";
  EXPECT_EQ(extent().second, 110) << "the grain keeps its length";

  TestEngine u{1000, 1, 1, 4.0, 64};
  u.setSource(3000, 1, [](int k, int) { return static_cast<float>(k + 1); });
  ondrel_setAdvance(&u.e, 50);
  // The offset of -100 is cut to -50. The start moves from source frame 200 to 150, which holds
  // 151, the duration grows from 100 to 150, and output begins at sample 60 - 50 = 10.
  ondrel_makeGrain(&u.e, 0, 60, 200, -100, 100, 0, 0, 1, 1);
  EXPECT_EQ(u.e.grainDuration, 150.0) << "a negative offset lengthens the grain by what the advance allows";
  EXPECT_EQ(u.e.grainData[0], 151.0f) << "and starts it that much earlier in the source";
  u.renderTo(256);
  EXPECT_EQ(u.recorded[0][10], 151.0f) << "the grain begins 50 samples before its onset";
  EXPECT_EQ(u.recorded[0][60], 201.0f) << "so that the given position meets the onset";
}

TEST_F(Grains, TrapezoidAndTableWindowsFromAConstantSource) {
  ones();
  // A negative attack or release is a fraction of the grain's duration, so -0.5 of 100 frames is
  // 50.
  ondrel_setAttack(e, -0.5);
  ondrel_setRelease(e, -0.5);
  grain(0, 0, 100);
  // Two whole blocks of 64. The next grain has delay 0 and so starts at sample 128, the base of
  // the indices further down.
  t.renderTo(128);
  for (int k = 0; k < 100; ++k) {
    // The attack starts at exactly 0 and the release at exactly 1, at k = 50. The last sample, k =
    // 99, is still 0.02.
    const float expect = k < 50 ? k / 50.0f : 1.0f - (k - 50) / 50.0f;
    EXPECT_NEAR(t.recorded[0][k], expect, 1e-6) << "trapezoid at " << k;
  }
  EXPECT_EQ(t.recorded[0][100], 0.0f) << "nothing after the grain";

  std::vector<float> hann(2049);
  wind_fillHann(hann.data(), 11);
  ondrel_setWindowTables(e, hann.data(), hann.data(), 11);
  grain(0, 0, 100);
  t.renderTo(256);
  for (int k = 0; k < 100; ++k) {
    const double x = k < 50 ? k / 50.0 : 1.0 - (k - 50) / 50.0;
    // One step of the 2048-step table changes the curve by at most pi / 2 / 2048, about 0.0008, so
    // the tolerance also admits a lookup without interpolation.
    EXPECT_NEAR(t.recorded[0][128 + k], 0.5 - 0.5 * std::cos(3.141592653589793 * x), 2e-3) << "hann at " << k;
  }

  // Ramps longer than the grain are fitted in proportion: 300 + 300 on 400 frames become 200 + 200.
  ondrel_setWindowTables(e, nullptr, nullptr, 0);
  ondrel_setAttack(e, 300);
  ondrel_setRelease(e, 300);
  grain(0, 0, 400);
  t.renderTo(256 + 448);
  // The two renders before end at sample 256, so the third grain is indexed from there.
  EXPECT_NEAR(t.recorded[0][256 + 100], 0.5f, 1e-6) << "half way up the fitted attack";
  EXPECT_NEAR(t.recorded[0][256 + 200], 1.0f, 1e-6) << "attack and release meet in the middle";
  EXPECT_NEAR(t.recorded[0][256 + 300], 0.5f, 1e-6) << "half way down the fitted release";
}

TEST_F(Grains, ResamplingReadsTheExactSourcePoint) {
  // A linear source, which the cubic interpolation reproduces exactly.
  struct Case {
    double resampling;
    // This is duration over resampling: 200 / 1.37 is 145.98, hence 146.
    int samples;  // output length of a 200-frame grain
  } cases[] = {{1.0, 200}, {2.0, 100}, {0.5, 400}, {1.37, 146}};
  for (const Case &c : cases) {
    TestEngine u{1000, 1, 1, 4.0, 64};
    u.setSource(3000, 1, [](int k, int) { return static_cast<float>(k); });
    // The cut starts at source frame 11, so source point 10.25 + T * resampling lies at T *
    // resampling - 0.75 in the grain. The engine has to carry that 0.75 into the read position, or
    // each value would be off by it.
    ondrel_makeGrain(&u.e, 0, 0, 10.25, 0, 200, 0, 0, 1, c.resampling);
    u.renderTo(1024);
    const auto &r = u.recorded[0];
    int first = -1, end = 0;
    for (int i = 0; i < static_cast<int>(r.size()); ++i)
      if (r[i] != 0) {
        if (first < 0) first = i;
        end = i + 1;
      }
    EXPECT_NEAR(end - first, c.samples, 1) << "length at resampling " << c.resampling;
    // Output sample T sits on source point 10.25 + T * resampling, away from the grain's zero edges.
    for (int T = first + 2; T * c.resampling - 0.75 < 196; ++T)  // taps inside the grain's 199 frames
      ASSERT_NEAR(r[T], 10.25 + T * c.resampling, 2e-3 + 1e-5 * (10 + T * c.resampling))
          << "resampling " << c.resampling << " at " << T;
  }
}

// A source at another rate keeps its pitch and length: a sine of 441 Hz over 100 ms at its own
// rate sounds 100 ms at 441 Hz at any output rate, resampled on top.
TEST(GrainRates, ASourceAtAnotherRateKeepsItsPitchAndLength) {
  struct Case {
    double sourceRate, outputRate, resampling;
    double ms, hz;
  } cases[] = {{44100, 22050, 1, 100, 441},
               {22050, 44100, 1, 100, 441},
               {48000, 44100, 1, 100, 441},
               {44100, 22050, 2, 50, 882},
               {22050, 44100, 0.5, 200, 220.5}};
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.sourceRate) + " at " + std::to_string(c.outputRate));
    TestEngine u{6000, 1, 1, 4.0, 64, c.outputRate};
    const double cycle = c.sourceRate / 441;  // frames of one period
    u.setSource(6000, 1, [cycle](int k, int) { return static_cast<float>(std::sin(2 * M_PI * k / cycle)); });
    // setSource has installed the samples at 44100, so the same memory is installed again with the
    // rate of this case.
    ondrel_setSourceAudioFrames(&u.e, u.source.data(), 6000, 1, c.sourceRate);
    // Duration counts source frames, so 100 ms is 4410, 2205 or 4800 of them, depending on the
    // source rate.
    const double frames = c.sourceRate / 10;  // 100 ms of the source
    ondrel_makeGrain(&u.e, 0, 0, 0, 0, frames, 0, 0, 1, c.resampling);
    // The longest case, 200 ms at 44100, is 8820 samples and ends well within this.
    u.renderTo(12000);
    const auto &r = u.recorded[0];
    int first = -1, end = 0, crossings = 0;
    for (int i = 0; i < static_cast<int>(r.size()); ++i) {
      if (r[i] != 0) {
        if (first < 0) first = i;
        end = i + 1;
      }
      // Counts sign changes inside the grain. Requiring r[i] != 0 keeps the step from a last
      // negative sample to the silence after the grain from counting as one.
      if (i > 0 && first >= 0 && r[i] != 0 && (r[i - 1] < 0) != (r[i] < 0)) ++crossings;
    }
    EXPECT_NEAR(end - first, c.ms * c.outputRate / 1000, 2) << "length";
    // Two crossings make a period. Each case holds 44.1 periods, so one crossing more or less
    // changes the result by about 1.1 %, within the 2 % allowed.
    EXPECT_NEAR(crossings / 2.0 / ((end - first) / c.outputRate), c.hz, c.hz * 0.02) << "pitch";
  }
  // The longest grain of a source slower than the output still fits the ring: it holds fewer frames.
  TestEngine u{1000, 1, 1, 1.0, 64, 44100};
  u.setSource(4000, 1, [](int, int) { return 1.0f; });
  ondrel_setSourceAudioFrames(&u.e, u.source.data(), 4000, 1, 11025);
  // Of the 4000 frames asked for, 250 are kept, since each lasts 44100 / 11025 = 4 output samples
  // and 250 * 4 is the longest grain of 1000.
  ondrel_makeGrain(&u.e, 0, 0, 0, 0, 4000, 0, 0, 1, 1);
  EXPECT_EQ(u.e.grainFrames, 250) << "a quarter of the longest at a quarter of the rate";
}

TEST_F(Grains, PasteContinuesAtTheRingStart) {
  TestEngine u{100, 1, 1, 1.0, 64};
  u.setSource(1000, 1, [](int, int) { return 1.0f; });
  ASSERT_EQ(u.e.ringLength, 267) << "100 + 64 + 100 advance + 1 lead + 2";
  u.renderTo(256);
  // Only 11 ring samples remain before the end, 256 to 266, so the 50-sample grain is pasted in
  // two parts, 11 there and 39 from index 0.
  ASSERT_EQ(u.e.ringPosition, 256);
  ondrel_makeGrain(&u.e, 0, 0, 0, 0, 50, 0, 0, 1, 1);
  u.renderTo(512);
  for (int i = 256; i < 306; ++i)
    EXPECT_EQ(u.recorded[0][i], 1.0f) << "sample " << i << " across the ring end";
  EXPECT_EQ(u.recorded[0][306], 0.0f) << "and nothing after";
}

TEST_F(Grains, DistributionToChannelsAndGains) {
  TestEngine u{1000, 2, 2, 4.0, 64};
  u.setSource(1000, 2, [](int, int c) { return static_cast<float>(c + 1); });
  ondrel_setDistributionChannel(&u.e, 3);
  ondrel_makeGrain(&u.e, 0, 0, 0, 0, 10, 0, 0, 1, 1);
  u.renderTo(64);
  EXPECT_EQ(u.recorded[1][0], 1.0f) << "grain channel 0 goes to output (0 + 3) mod 2 = 1";
  EXPECT_EQ(u.recorded[0][0], 2.0f) << "grain channel 1 goes to output 0";

  // Channel 0 holds 1 and channel 1 holds 2, so exact results of 0.5 and 0.25 also show that
  // channel 1 adds nothing in this mode.
  const float gains[2] = {0.5f, 0.25f};
  ondrel_setDistributionGains(&u.e, gains);
  ondrel_makeGrain(&u.e, 0, 0, 0, 0, 10, 0, 0, 1, 1);
  u.renderTo(128);
  EXPECT_EQ(u.recorded[0][64], 0.5f) << "gains spread grain channel 0 over every output";
  EXPECT_EQ(u.recorded[1][64], 0.25f) << "each output with its gain";

  ondrel_setDistributionGains(&u.e, nullptr);
  ondrel_makeGrain(&u.e, 0, 0, 0, 0, 10, 0, 0, 1, 1);
  ondrel_setDistributionMode(&u.e, 1);
  // Both grains are made before the next render, so the one block from 128 to 192 shows that
  // neither was written.
  ondrel_makeGrain(&u.e, 0, 0, 0, 0, 10, 0, 0, 1, 1);
  u.renderTo(192);
  for (int o = 0; o < 2; ++o)
    for (int i = 128; i < 192; ++i)
      EXPECT_EQ(u.recorded[o][i], 0.0f) << "null gains and mode 1 write nothing";
}

TEST_F(Grains, FilterStartsCleanForEveryGrain) {
  t.setSource(3000, 1, [](int k, int) { return k % 2 ? -1.0f : 1.0f; });  // Nyquist
  ondrel_setFilterMode(e, 1);
  ondrel_setFilterFreq(e, 0.1);
  grain(0, 0, 200);
  // Copied because the next grain reuses the buffer. The source is mono, so 200 floats are 200
  // frames.
  std::vector<float> first(e->grainData, e->grainData + 200);
  EXPECT_EQ(e->filterDirty.load(), 0) << "coefficients taken";
  float peak = 0;
  // The first 50 frames are left out because the filter starts from rest and the sudden onset
  // passes through it.
  for (int k = 50; k < 200; ++k) peak = std::max(peak, std::fabs(first[k]));
  EXPECT_LT(peak, 0.05f) << "a low-pass grain keeps little at Nyquist";
  // The comparison is exact: state left over from the first grain would change the opening
  // samples.
  grain(0, 0, 200);
  EXPECT_EQ(std::vector<float>(e->grainData, e->grainData + 200), first) << "state cleared: same grain again";

  const float b0 = e->filterB[0];
  ondrel_setFilterFreqVar(e, -0.5);
  // grain() passes 0 as the second argument, yet the filter variation applies all the same, unlike
  // the variations that need a 1 there.
  grain(0, 0, 200);
  EXPECT_NE(e->filterB[0], b0) << "a frequency variation recomputes per grain";
}

TEST_F(Grains, VariationsAreSeededAndBounded) {
  // A negative variation is a fraction of the value, so -0.1 of 100 frames allows 90 to 110.
  ondrel_setDurationVar(e, -0.1);
  double lo = 1e9, hi = 0;
  for (int i = 0; i < 200; ++i) {
    // The 1 turns on the stored variations; the grains made with 0 use their arguments as given.
    ondrel_makeGrain(e, 1, 0, 0, 0, 100, 0, 0, 1, 1);
    lo = std::min(lo, e->grainDuration);
    hi = std::max(hi, e->grainDuration);
  }
  EXPECT_GE(lo, 90.0) << "duration varies by at most 10 %";
  EXPECT_LE(hi, 110.0) << "duration varies by at most 10 %";
  // Asks for a spread above 5 out of the 20 possible, which 200 draws reach easily unless the
  // variation is ignored.
  EXPECT_LT(lo + 5, hi) << "and does vary";

  // Builds a new engine for each run and replaces the fixture's fixed seed, so the seed is the
  // only difference between two recordings.
  auto run = [](uint32_t seed) {
    TestEngine u{1000, 1, 1, 4.0, 64};
    u.setSource(3000, 1, [](int k, int) { return std::sin(k * 0.1f); });
    ondrel_setRandomSeed(&u.e, seed);
    ondrel_setPositionVar(&u.e, 500);
    ondrel_setLevelVar(&u.e, 6);
    ondrel_setResamplingVar(&u.e, 700);
    // The four grains start 10 samples apart and overlap, so the recording depends on every
    // grain's random draws and on their order.
    for (int i = 0; i < 4; ++i) ondrel_makeGrain(&u.e, 1, 10 * i, 1000, 0, 300, 20, 20, 1, 1);
    u.renderTo(640);
    return u.recorded[0];
  };
  EXPECT_EQ(run(5), run(5)) << "the same seed gives the same grains";
  EXPECT_NE(run(5), run(6)) << "another seed gives others";
}

// Frames after a short grain must be zeros, not what a longer grain left in the buffer.
TEST_F(Grains, ShortGrainNeverReadsAnEarlierGrain) {
  t.setSource(2000, 1, [](int k, int) { return k < 1000 ? 1.0f : 0.0f; });
  for (double r : {0.25, 0.7, 1.0, 1.3, 3.9}) {
    grain(0, 0, 900);  // fills the buffer with ones
    t.recorded.assign(2, {});
    // Making the long grain also pasted it into the ring. Clearing the ring leaves the second
    // grain as the only thing that can sound.
    std::fill(t.ring.begin(), t.ring.end(), 0.0f);
    // Only (int)(10.5 - 0.75) = 9 frames are taken, with ones left by the long grain behind them
    // unless the guard frames are zeroed.
    grain(0, 1000.25, 10.5, 0, r);  // silent source region
    t.renderTo(256);
    for (float v : t.recorded[0]) ASSERT_EQ(v, 0.0f) << "stale frames read at resampling " << r;
  }
}

// The longest grain the ring can hold, placed as late as possible: none of it may land in the block
// being output, and a grain stretched beyond the limit is cut at the ring's horizon.
TEST(GrainRing, NothingWrapsIntoTheBlockBeingOutput) {
  // 0.25 is the lowest factor for a maximum of 4, so the ring holds the whole grain. 0.1 lies
  // below it and stretches the grain past the ring.
  for (double r : {0.25, 0.1}) {
    TestEngine u{1000, 1, 1, 4.0, 64};
    u.setSource(1000, 1, [](int, int) { return 1.0f; });
    ondrel_setAdvance(&u.e, 1000);
    // One sample short of block plus advance, 64 + 1000, which makes this the latest whole-sample
    // onset below that limit.
    const double delay = 64 + 1000 - 1;
    ondrel_makeGrain(&u.e, 0, delay, 0.5, 0, 1000, 0, 0, 1, r);
    u.render(64);
    for (int i = 0; i < 64; ++i)
      ASSERT_EQ(u.recorded[0][i], 0.0f) << "sample " << i << " at resampling " << r;
    // Uncut, the grain at 0.1 would last 10000 samples and end near 11063, so a missing cut would
    // be recorded in full.
    u.renderTo(20000);
    int nonzero = 0;
    for (float v : u.recorded[0]) nonzero += v != 0;
    // At 0.25, 1000 frames become 4000 samples. At 0.1 the grain starts at ceil(1063 + 0.5 / 0.1)
    // = 1068 and may only fill the ring from there to its end.
    const int expected = r == 0.25 ? 4000 : u.e.ringLength - static_cast<int>(std::ceil(delay + 0.5 / r));
    EXPECT_NEAR(nonzero, expected, 6) << "whole grain at 1/4, cut at the horizon at " << r;
  }
}

// AddressSanitizer sweep: exact buffers, every resampling factor, grain length, fraction and delay the
// engine allows (and beyond), on sources with more channels than the grain buffer holds.
TEST(GrainRing, SweepStaysInsideEveryBuffer) {
  std::mt19937 rng(2024);
  std::uniform_real_distribution<double> unit(0, 1);
  // 0.05 and 7.5 lie outside the range of 0.25 to 4. The values a hair away from 0.25 and 1 test
  // the edges of the limit and of plain copying.
  const double factors[] = {0.05,     0.25, 0.25 + 1e-9, 0.3333, 0.5, 0.999999, 1.0,
                            1.000001, 1.5,  2.71828,     3.999,  4.0, 7.5};
  for (int channels : {1, 3}) {
    for (int vs : {1, 64, 100}) {
      TestEngine u{257, 2, 3, 4.0, vs};
      u.setSource(600, channels, [](int k, int c) { return std::sin(0.01f * k * (c + 1)); });
      std::vector<float> hann(257);
      wind_fillHann(hann.data(), 8);
      const float gains[3] = {0.3f, 0.6f, 0.9f};
      // The cycles of 3, 4, 5, 11 and 13 have no common factor, so every pair of settings from two
      // of them meets many times in 1500 grains.
      for (int i = 0; i < 1500; ++i) {
        ondrel_setAdvance(&u.e, unit(rng) < 0.5 ? 257 : unit(rng) * 300);
        if (i % 3 == 0) ondrel_setWindowTables(&u.e, hann.data(), hann.data(), 8);
        if (i % 3 == 1) ondrel_setWindowTables(&u.e, nullptr, nullptr, 0);
        if (i % 5 == 0) ondrel_setDistributionGains(&u.e, gains);
        // Goes up to 6 with only 3 outputs, so the first output has to wrap around.
        if (i % 5 == 1) ondrel_setDistributionChannel(&u.e, i % 7);
        ondrel_setFilterMode(&u.e, i % 4 == 0 ? 2 : 0);
        const double r = factors[i % (sizeof factors / sizeof *factors)];
        const double d = i % 11 == 0 ? 257 + unit(rng) : unit(rng) * 270;
        // Runs from -300 to 900 around a source of 600 frames, so grains fall before it, across
        // either end and wholly past it.
        const double pos = -300 + unit(rng) * 1200;
        // Reads the advance back from the engine because a request of up to 300 is limited to 257,
        // and the delay has to stay below block plus actual advance.
        const double delay = unit(rng) * (vs + u.e.advance.load());
        const double offset = (unit(rng) - 0.5) * 1000;
        ondrel_makeGrain(&u.e, i % 2, delay, pos, offset, d, unit(rng) * 300 - 150, unit(rng) * 300 - 150, 1,
                         r);
        // Rendering after every fourth grain lets several overlap in the ring, and with blocks of
        // 1 sample they pile up much faster than they play.
        if (i % 4 == 0) u.render(vs);
        // Drops the recordings to limit memory but keeps three entries, since render appends to
        // one for each output.
        if (i % 100 == 0) u.recorded.assign(3, {});
      }
      u.renderTo(5000);
      for (const auto &out : u.recorded)
        for (float v : out) ASSERT_TRUE(std::isfinite(v)) << "finite output";
    }
  }
}
