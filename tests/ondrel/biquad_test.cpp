// Biquad coefficients by mode, their responses, stability at any request, and the filter loops.
#include "biquad.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>
#include <random>
#include <vector>

namespace {

constexpr double kPi = 3.141592653589793;

// Evaluates H = (b0 + b1 z^-1 + b2 z^-2) / (1 + a[0] z^-1 + a[1] z^-2) on the unit circle at w
// radians per sample. The leading 1 of the denominator is not stored, so a[0] belongs to z^-1 and
// a[1] to z^-2. At w = 0 this is the sum of b over 1 + a[0] + a[1]; at pi the middle terms change
// sign.
double magnitude(const float *b, const float *a, double w) {
  const std::complex<double> z1 = std::polar(1.0, -w), z2 = z1 * z1;
  return std::abs((double(b[0]) + double(b[1]) * z1 + double(b[2]) * z2) /
                  (1.0 + double(a[0]) * z1 + double(a[1]) * z2));
}

// Poles strictly inside the unit circle (the stability triangle of a monic quadratic).
bool stable(const float *a) { return std::fabs(a[1]) < 1.0f && std::fabs(a[0]) < 1.0f + a[1]; }

// Starts as a pass-through (b = 1, 0, 0 and a = 0, 0), so a mode that writes nothing yields a
// filter that copies its input.
struct Coefs {
  float b[3] = {1, 0, 0};
  float a[2] = {0, 0};
};

// Returns by value from a fresh pass-through, so two designs in one test share no coefficients.
Coefs design(unsigned mode, float f, float q, float gain) {
  Coefs c;
  biquad_setCoefs(c.b, c.a, mode, f, q, gain);
  return c;
}

}  // namespace

TEST(BiquadCoefs, ModesWithoutFilterLeaveCoefficientsUntouched) {
  // The filters are modes 1 to 9. These four bracket them: 0 below, 10 just above, 99 further out,
  // and -1 converted to the largest unsigned value.
  for (unsigned mode : {0u, 10u, 99u, static_cast<unsigned>(-1)}) {
    float b[3] = {0.25f, 0.5f, 0.75f}, a[2] = {-0.1f, 0.2f};
    biquad_setCoefs(b, a, mode, 0.3f, 2.0f, 3.0f);
    EXPECT_EQ(b[0], 0.25f) << "mode " << mode << " must not touch b";
    EXPECT_EQ(b[2], 0.75f) << "mode " << mode;
    EXPECT_EQ(a[0], -0.1f) << "mode " << mode << " must not touch a";
    EXPECT_EQ(a[1], 0.2f) << "mode " << mode;
  }
}

TEST(BiquadCoefs, DegenerateArgumentsMatchTheirLimits) {
  for (unsigned mode = 1; mode <= 9; ++mode) {
    // The comparisons below are exact, so a Q of 0, a NaN and 1e-6 have to end up as the same Q
    // before the coefficients are computed. A floor below 1e-6 could make the results differ.
    const Coefs q0 = design(mode, 0.3f, 0.0f, 2.0f), qMin = design(mode, 0.3f, 1e-6f, 2.0f);
    const Coefs qNaN = design(mode, 0.3f, std::numeric_limits<float>::quiet_NaN(), 2.0f);
    const Coefs fNeg = design(mode, -1.0f, 1.0f, 2.0f), f0 = design(mode, 0.0f, 1.0f, 2.0f);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(q0.b[i], qMin.b[i]) << "Q 0 behaves as the lowest Q, mode " << mode;
      // NaN never compares equal, not even to itself, so this also fails if a NaN reaches the
      // coefficients on both sides.
      EXPECT_EQ(qNaN.b[i], qMin.b[i]) << "a NaN Q behaves as the lowest Q, mode " << mode;
      EXPECT_EQ(fNeg.b[i], f0.b[i]) << "a negative frequency behaves as 0, mode " << mode;
    }
    EXPECT_EQ(fNeg.a[0], f0.a[0]) << "mode " << mode;
    EXPECT_EQ(fNeg.a[1], f0.a[1]) << "mode " << mode;
  }
}

TEST(BiquadCoefs, GainScalesFeedForwardOfPlainModes) {
  const Coefs one = design(1, 0.5f, 0.7071f, 1.0f), two = design(1, 0.5f, 0.7071f, 2.0f);
  // EXPECT_FLOAT_EQ allows four units in the last place, which leaves the order of the
  // multiplications free. The poles below must match bit for bit, since gain has no part in them.
  for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(two.b[i], 2 * one.b[i]) << "gain 2 doubles b" << i;
  EXPECT_EQ(two.a[0], one.a[0]) << "gain leaves the poles alone";
  EXPECT_EQ(two.a[1], one.a[1]) << "gain leaves the poles alone";
}

TEST(BiquadCoefs, BoostModesAreFlatAtUnityOrZeroGain) {
  for (unsigned mode : {7u, 8u, 9u}) {
    // Zero, negative and NaN gains have no usable value in dB, so they are expected to act like
    // gain 1.
    for (float gain : {1.0f, 0.0f, -2.0f, std::numeric_limits<float>::quiet_NaN()}) {
      const Coefs c = design(mode, 0.3f, 1.5f, gain);
      EXPECT_NEAR(c.b[0], 1.0f, 1e-6) << "mode " << mode << " gain " << gain << " is flat";
      // A flat section has equal numerator and denominator: b0 = 1, b1 = a[0] and b2 = a[1] cancel
      // to H = 1 at every frequency, whatever the poles are.
      EXPECT_NEAR(c.b[1], c.a[0], 1e-6) << "mode " << mode << " gain " << gain;
      EXPECT_NEAR(c.b[2], c.a[1], 1e-6) << "mode " << mode << " gain " << gain;
      for (double w : {0.0, 1.0, 2.5, kPi}) EXPECT_NEAR(magnitude(c.b, c.a, w), 1.0, 1e-5) << "flat at " << w;
    }
  }
}

// |H| at DC, at the centre frequency and at Nyquist, by mode (f = 0.25, Q = 2, gain 4 for boost modes).
TEST(BiquadCoefs, ResponseAtDcCentreAndNyquist) {
  struct Case {
    unsigned mode;
    double dc, centre, nyquist;
  };
  // Values are linear magnitudes. With Q = 2, modes 1 to 3 show Q itself at the centre, while mode
  // 4 peaks at 1 and mode 5 has its null there. The shelves (8 and 9) pass the centre at half
  // their gain in dB, which is sqrt(4) = 2.
  const Case cases[] = {{1, 1, 2, 0}, {2, 0, 2, 1}, {3, 0, 2, 0}, {4, 0, 1, 0}, {5, 1, 0, 1},
                        {6, 1, 1, 1}, {7, 1, 4, 1}, {8, 4, 2, 1}, {9, 1, 2, 4}};
  // Frequencies are normalised to Nyquist, so f = 1 means pi radians per sample. Here w0 = pi / 4,
  // a period of 8 samples.
  const double w0 = kPi * 0.25;
  for (const Case &c : cases) {
    const Coefs k = design(c.mode, 0.25f, 2.0f, c.mode >= 7 ? 4.0f : 1.0f);
    EXPECT_NEAR(magnitude(k.b, k.a, 0.0), c.dc, 2e-3) << "DC gain of mode " << c.mode;
    EXPECT_NEAR(magnitude(k.b, k.a, w0), c.centre, 2e-3) << "centre gain of mode " << c.mode;
    EXPECT_NEAR(magnitude(k.b, k.a, kPi), c.nyquist, 2e-3) << "Nyquist gain of mode " << c.mode;

    // The filter loop itself must show the same gain on a steady sine at the centre.
    std::vector<float> x(6000), y(6000);
    for (size_t i = 0; i < x.size(); ++i) x[i] = static_cast<float>(std::sin(w0 * i));
    float state[4] = {0, 0, 0, 0};
    biquad_calcDF2t(y.data(), x.data(), static_cast<int>(x.size()), k.b, k.a, state);
    double power = 0;
    // The first 4000 samples let the start transient die away. Whole periods (1600 / 8) are needed
    // for the mean square to be exactly half the squared amplitude.
    for (size_t i = 4000; i < 5600; ++i) power += double(y[i]) * y[i];  // 200 whole periods
    // A sine of amplitude 2 sums to 1600 * 2 = 3200, and sqrt(2 * 3200 / 1600) gives back 2. The
    // absolute part of the tolerance serves mode 5, whose expected value is 0.
    EXPECT_NEAR(std::sqrt(2 * power / 1600), c.centre, 0.01 + 0.01 * c.centre)
        << "sine through mode " << c.mode;
  }
}

TEST(BiquadCoefs, EveryRequestGivesAStableFilter) {
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  // Includes both ends of the range, values outside it and non-finite ones, because the request
  // itself need not be valid for the filter to be stable.
  std::vector<float> freqs = {-1, 0, 1e-7f, 1e-3f, 0.25f, 0.5f, 0.999f, 1, 1.5f, 2, 1e9f, nan, inf, -inf};
  for (int i = 0; i <= 120; ++i)
    freqs.push_back(static_cast<float>(std::pow(10.0, -4 + i / 30.0)));  // to 1e0
  // Crowds frequencies towards Nyquist, from about 0.14 at i = 1 to 0.9999 at i = 60, where the
  // poles of some modes come close to the unit circle.
  for (int i = 1; i <= 60; ++i) freqs.push_back(1.0f - static_cast<float>(std::pow(10.0, -i / 15.0)));
  const float qs[] = {0, 1e-6f, 0.01f, 0.1f, 0.7071f, 1, 10, 100, 1000, nan};
  const float gains[] = {0, 1e-6f, 0.01f, 0.5f, 1, 2, 100, 1e6f, 1e9f, nan, inf};
  for (unsigned mode = 1; mode <= 9; ++mode)
    for (float f : freqs)
      for (float q : qs)
        for (float g : gains) {
          // Runs for 195 frequencies, 10 Qs and 11 gains in 9 modes, 193050 designs, so the checks
          // are ASSERTs that stop at the first failure.
          const Coefs c = design(mode, f, q, g);
          // Finiteness is checked separately because stable() looks only at a, and an infinite b
          // would pass it.
          for (float v : {c.b[0], c.b[1], c.b[2], c.a[0], c.a[1]})
            ASSERT_TRUE(std::isfinite(v)) << "mode " << mode << " f " << f << " q " << q << " gain " << g;
          ASSERT_TRUE(stable(c.a)) << "poles inside the unit circle: mode " << mode << " f " << f << " q "
                                   << q << " gain " << g << " a1 " << c.a[0] << " a2 " << c.a[1];
        }
}

// Peaking and shelf filters give the gain asked for, up to +-80 dB, with stable coefficients.
TEST(BiquadCoefs, EqualisersReachEightyDecibels) {
  // Response in dB at the normalised frequency w (0 .. pi) of a designed section.
  auto responseDb = [](const Coefs &c, double w) {
    // Evaluated in double, so that the rounding seen is that of the float coefficients. At -80 dB
    // the numerator terms nearly cancel and that rounding counts.
    const std::complex<double> z1 = std::polar(1.0, -w), z2 = std::polar(1.0, -2 * w);
    const std::complex<double> h = (double(c.b[0]) + double(c.b[1]) * z1 + double(c.b[2]) * z2) /
                                   (1.0 + double(c.a[0]) * z1 + double(c.a[1]) * z2);
    return 20 * std::log10(std::abs(h));
  };
  struct Mode {
    unsigned mode;
    const char *what;
    bool atCentre;  // the gain is reached at the centre frequency; else at 0 (low shelf) or Nyquist
  } modes[] = {{7, "peaking", true}, {8, "low shelf", false}, {9, "high shelf", false}};
  for (const Mode &m : modes)
    for (double dB : {-80.0, -60.0, -20.0, 20.0, 60.0, 80.0})
      for (float f : {0.01f, 0.1f, 0.25f, 0.5f, 0.9f})
        for (float q : {0.5f, 0.7071f, 1.0f, 4.0f}) {
          // The factor is ln(10) / 20, turning dB into linear gain: 20 dB gives exp(2.3026) = 10,
          // and 80 dB gives 10000.
          const Coefs c = design(m.mode, f, q, static_cast<float>(std::exp(dB * 0.11512925465)));
          ASSERT_TRUE(stable(c.a)) << m.what << " " << dB << " dB f " << f << " q " << q;
          // A shelf has its full gain only at the far end of its band, 0 for mode 8 and pi for
          // mode 9, whatever f and q are.
          const double w = m.atCentre ? kPi * f : m.mode == 8 ? 0.0 : kPi;
          EXPECT_NEAR(responseDb(c, w), dB, 0.5) << m.what << " " << dB << " dB f " << f << " q " << q;
        }
}

TEST(BiquadCoefs, ExtremeQKeepsALongGrainBounded) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> noise(-1, 1);
  // At 250000 samples, even a slow growth from poles very near the unit circle has time to show.
  std::vector<float> x(250000);
  for (float &v : x) v = noise(rng);
  std::vector<float> y(x.size());
  for (unsigned mode = 1; mode <= 9; ++mode)
    for (float f : {0.0f, 1.0f})
      for (float q : {1e-6f, 1e4f}) {
        const Coefs c = design(mode, f, q, 2.0f);
        // The transposed form needs two state values; direct form 1 needs four, two past inputs
        // and two past outputs.
        float state[2] = {0, 0};
        biquad_calcDF2t(y.data(), x.data(), static_cast<int>(x.size()), c.b, c.a, state);
        float peak = 0;
        for (float v : y) peak = std::max(peak, std::fabs(v));
        EXPECT_LT(peak, 1e5f) << "mode " << mode << " f " << f << " q " << q << " must not blow up";
      }
}

TEST(BiquadLoops, DirectFormsAgree) {
  std::mt19937 rng(3);
  std::uniform_real_distribution<float> noise(-1, 1);
  std::vector<float> x(512), y1(512), y2(512);
  for (float &v : x) v = noise(rng);
  for (unsigned mode = 1; mode <= 9; ++mode) {
    // Each mode gets its own frequency, from 0.1 for mode 1 to 0.9 for mode 9.
    const Coefs c = design(mode, 0.1f * mode, 0.9f, 1.7f);
    float s2[2] = {0, 0}, s1[4] = {0, 0, 0, 0};
    // Two calls each: the state must carry the signal across block bounds.
    biquad_calcDF2t(y2.data(), x.data(), 200, c.b, c.a, s2);
    // The forms are split at different samples, 200 here and 300 below, so state lost at a block
    // boundary in one form cannot be hidden by the same loss in the other.
    biquad_calcDF2t(y2.data() + 200, x.data() + 200, 312, c.b, c.a, s2);
    biquad_calcDF1(y1.data(), x.data(), 300, c.b, c.a, s1);
    biquad_calcDF1(y1.data() + 300, x.data() + 300, 212, c.b, c.a, s1);
    for (size_t i = 0; i < x.size(); ++i)
      ASSERT_NEAR(y1[i], y2[i], 1e-4) << "mode " << mode << " sample " << i;
  }
}

TEST(BiquadLoops, StridedVariantsFilterOneChannelInPlace) {
  const int frames = 64, channels = 3;
  std::vector<float> inter(frames * channels), mono(frames), expect(frames);
  // Gives whole numbers from -5 to 5, which floats hold exactly, and a different pattern in each
  // channel: frame 0 holds -5, -3 and -1.
  for (int k = 0; k < frames; ++k)
    for (int c = 0; c < channels; ++c)
      inter[k * channels + c] = static_cast<float>((k * 7 + c * 13) % 11) - 5;
  for (int k = 0; k < frames; ++k) mono[k] = inter[k * channels + 1];
  const Coefs c = design(1, 0.2f, 0.7f, 1.0f);
  float s[4] = {0, 0, 0, 0};
  biquad_calcDF2t(expect.data(), mono.data(), frames, c.b, c.a, s);

  for (int variant = 0; variant < 2; ++variant) {
    // A fresh copy for each variant, since filtering is in place and the second would otherwise
    // read the first one's output.
    std::vector<float> data = inter;
    float st[4] = {0, 0, 0, 0};
    if (variant == 0)
      biquad_calcDF2tStride(data.data() + 1, channels, data.data() + 1, channels, frames, c.b, c.a, st);
    else
      biquad_calcDF1Stride(data.data() + 1, channels, data.data() + 1, channels, frames, c.b, c.a, st);
    for (int k = 0; k < frames; ++k) {
      EXPECT_NEAR(data[k * channels + 1], expect[k], 1e-5) << "variant " << variant << " filters channel 1";
      EXPECT_EQ(data[k * channels], inter[k * channels]) << "variant " << variant << " leaves channel 0";
      EXPECT_EQ(data[k * channels + 2], inter[k * channels + 2])
          << "variant " << variant << " leaves channel 2";
    }
    const std::vector<float> before = data;
    // Non-zero state, so that a call which clears it without processing anything would be noticed.
    float st2[4] = {1, 2, 3, 4};
    biquad_calcDF2tStride(data.data(), channels, data.data(), channels, 0, c.b, c.a, st2);
    // The strides follow the output and the input pointer in turn, so the 0 here is the input
    // stride, with n = 5.
    biquad_calcDF2tStride(data.data(), channels, data.data(), 0, 5, c.b, c.a, st2);
    biquad_calcDF1Stride(data.data(), channels, data.data(), channels, 0, c.b, c.a, st2);
    biquad_calcDF1Stride(data.data(), channels, data.data(), 0, 5, c.b, c.a, st2);
    EXPECT_EQ(data, before) << "n = 0 or an input stride of 0 processes nothing";
    EXPECT_EQ(st2[0], 1.0f) << "n = 0 or an input stride of 0 leaves the state alone";
  }
}
