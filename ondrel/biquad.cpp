// Biquad coefficient design (audio-equaliser cookbook forms) and the direct-form filter loops.
#include "biquad.h"

#include <cmath>

namespace {

constexpr double kPi = 3.141592653589793;
constexpr float kMinQ = 1e-3f;

float saneFreq(float freq) {
  if (!(freq > kBiquadMinFreq)) return kBiquadMinFreq;  // also NaN
  return freq < kBiquadMaxFreq ? freq : kBiquadMaxFreq;
}

// Whether a section with these feedback coefficients decays: its poles lie inside the unit circle.
// Checked in single precision, as the filter runs: a pole that rounds onto the circle counts too.
bool stable(float a1, float a2) { return std::fabs(a2) < 1.0f && std::fabs(a1) < 1.0f + a2; }

void setFlat(float *b, float *a) {
  b[0] = 1.0f;
  b[1] = b[2] = 0.0f;
  a[0] = a[1] = 0.0f;
}

// Peaking (7) and shelf (8, 9) coefficients for the amplitude A = sqrt(gain).
void equaliser(float *b, float *a, unsigned int mode, float w, float cw, float q, float A) {
  if (mode == 7) {
    const float alpha = static_cast<float>(std::sin(static_cast<double>(w)) / (2.0 * q));
    const float e = static_cast<float>(1.0 / (1.0 + static_cast<double>(alpha) / A));
    const float a1 = -2.0f * cw * e;
    b[0] = static_cast<float>((1.0 + static_cast<double>(alpha) * A) * e);
    b[1] = a1;
    b[2] = static_cast<float>((1.0 - static_cast<double>(alpha) * A) * e);
    a[0] = a1;
    a[1] = static_cast<float>((1.0 - static_cast<double>(alpha) / A) * e);
    return;
  }

  const double Ad = A;
  const double c = cw;
  const double beta = std::sin(static_cast<double>(w)) * std::sqrt(Ad) / q;
  if (mode == 8) {
    const double k = static_cast<float>(1.0 / ((Ad + 1) + (Ad - 1) * c + beta));
    a[0] = static_cast<float>(-2.0 * ((Ad - 1) + (Ad + 1) * c) * k);
    a[1] = static_cast<float>(((Ad + 1) + (Ad - 1) * c - beta) * k);
    b[0] = static_cast<float>(Ad * ((Ad + 1) - (Ad - 1) * c + beta) * k);
    b[1] = static_cast<float>(2.0 * Ad * ((Ad - 1) - (Ad + 1) * c) * k);
    b[2] = static_cast<float>(Ad * ((Ad + 1) - (Ad - 1) * c - beta) * k);
  } else {
    const double k = static_cast<float>(1.0 / ((Ad + 1) - (Ad - 1) * c + beta));
    a[0] = static_cast<float>(2.0 * ((Ad - 1) - (Ad + 1) * c) * k);
    a[1] = static_cast<float>(((Ad + 1) - (Ad - 1) * c - beta) * k);
    b[0] = static_cast<float>(Ad * ((Ad + 1) + (Ad - 1) * c + beta) * k);
    b[1] = static_cast<float>(-2.0 * Ad * ((Ad - 1) + (Ad + 1) * c) * k);
    b[2] = static_cast<float>(Ad * ((Ad + 1) + (Ad - 1) * c - beta) * k);
  }
}

}  // namespace

void biquad_setCoefs(float *b, float *a, unsigned int mode, float freq, float q, float gain) {
  // A NaN Q would poison every coefficient; it is taken as the lowest Q like any Q at or below it.
  if (!(q > kMinQ)) q = kMinQ;
  const float f = saneFreq(freq);
  const float w = static_cast<float>(kPi * f);
  if (mode == 0 || mode > 9) return;

  const float cw = std::cos(w);
  if (mode <= 6) {
    const float sw = mode == 3 ? std::sin(w) : static_cast<float>(std::sin(static_cast<double>(w)));
    const float alpha = static_cast<float>(static_cast<double>(sw) / (2.0 * q));
    const float d = static_cast<float>(1.0 / (1.0 + alpha));
    const float a1 = -2.0f * cw * d;
    const float a2 = (1.0f - alpha) * d;
    float b0 = 0, b1 = 0, b2 = 0;
    switch (mode) {
      case 1:
        b0 = (1.0f - cw) / 2.0f * d;
        b1 = (1.0f - cw) * d;
        b2 = b0;
        break;
      case 2:
        b0 = (1.0f + cw) / 2.0f * d;
        b1 = (-1.0f - cw) * d;
        b2 = b0;
        break;
      case 3:
        b0 = sw / 2.0f * d;
        b1 = 0;
        b2 = -b0;
        break;
      case 4:
        b0 = alpha * d;
        b1 = 0;
        b2 = -b0;
        break;
      case 5:
        b0 = d;
        b1 = a1;
        b2 = d;
        break;
      default:  // 6
        b0 = a2;
        b1 = a1;
        b2 = 1.0f;
        break;
    }
    if (!std::isfinite(gain)) gain = 1.0f;
    if (gain != 1.0f) {
      b0 *= gain;
      b1 *= gain;
      b2 *= gain;
    }
    b[0] = b0;
    b[1] = b1;
    b[2] = b2;
    a[0] = a1;
    a[1] = a2;
    return;
  }

  // Gain 0 would make A = 0 and the peaking form divide by zero: no usable boost or cut means flat.
  if (!(gain > 0.0f) || !std::isfinite(gain)) gain = 1.0f;
  const float A = std::sqrt(gain);
  // Any gain is taken as it is. Only where single precision can no longer hold the poles inside
  // the unit circle (gains far beyond any musical use) is the section flat instead of unstable.
  float nb[3], na[2];
  equaliser(nb, na, mode, w, cw, q, A);
  if (!stable(na[0], na[1]) || !std::isfinite(nb[0]) || !std::isfinite(nb[1]) || !std::isfinite(nb[2])) {
    setFlat(b, a);
    return;
  }
  b[0] = nb[0], b[1] = nb[1], b[2] = nb[2];
  a[0] = na[0], a[1] = na[1];
}

void biquad_calcDF2t(float *out, const float *in, int n, const float *b, const float *a, float *state) {
  const float b0 = b[0], b1 = b[1], b2 = b[2], a1 = a[0], a2 = a[1];
  float s1 = state[0], s2 = state[1];
  for (int i = 0; i < n; ++i) {
    const float x = in[i];
    const float y = x * b0 + s1;
    s1 = x * b1 - y * a1 + s2;
    s2 = x * b2 - y * a2;
    out[i] = y;
  }
  state[0] = s1;
  state[1] = s2;
}

void biquad_calcDF2tStride(float *out, int outStride, const float *in, int inStride, int n, const float *b,
                           const float *a, float *state) {
  if (n <= 0 || inStride == 0) return;
  const float b0 = b[0], b1 = b[1], b2 = b[2], a1 = a[0], a2 = a[1];
  float s1 = state[0], s2 = state[1];
  for (int i = 0; i < n; ++i) {
    const float x = in[static_cast<long>(i) * inStride];
    const float y = x * b0 + s1;
    s1 = x * b1 - y * a1 + s2;
    s2 = x * b2 - y * a2;
    out[static_cast<long>(i) * outStride] = y;
  }
  state[0] = s1;
  state[1] = s2;
}

void biquad_calcDF1(float *out, const float *in, int n, const float *b, const float *a, float *state) {
  biquad_calcDF1Stride(out, 1, in, 1, n, b, a, state);
}

void biquad_calcDF1Stride(float *out, int outStride, const float *in, int inStride, int n, const float *b,
                          const float *a, float *state) {
  if (n <= 0 || inStride == 0) return;
  const float b0 = b[0], b1 = b[1], b2 = b[2], a1 = a[0], a2 = a[1];
  float x1 = state[0], x2 = state[1], y1 = state[2], y2 = state[3];
  for (int i = 0; i < n; ++i) {
    const float x = in[static_cast<long>(i) * inStride];
    const float y = x * b0 + x1 * b1 + x2 * b2 - y1 * a1 - y2 * a2;
    x2 = x1;
    x1 = x;
    y2 = y1;
    y1 = y;
    out[static_cast<long>(i) * outStride] = y;
  }
  state[0] = x1;
  state[1] = x2;
  state[2] = y1;
  state[3] = y2;
}
