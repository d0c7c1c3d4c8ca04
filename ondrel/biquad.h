// Second-order IIR sections on float blocks: coefficients by mode and the filter loops the grains use.
#pragma once

// Coefficients are normalised to a0 = 1: b = {b0, b1, b2}, a = {a1, a2}.
// Modes: 0 none, 1 low-pass, 2 high-pass, 3 band-pass (peak gain Q), 4 band-pass (0 dB peak),
// 5 notch, 6 all-pass, 7 peaking, 8 low shelf, 9 high shelf; other modes leave b and a alone.
// Nothing here allocates or keeps state of its own; the caller owns every array.

// Lowest and highest frequency (normalised to Nyquist) a filter is built for: at 0 and at
// Nyquist the poles sit on the unit circle, so requests are kept just inside.
constexpr float kBiquadMinFreq = 0.001f;
constexpr float kBiquadMaxFreq = 0.999f;

// Writes b[0..2] and a[0..1]. freq is normalised to Nyquist, gain is linear.
void biquad_setCoefs(float *b, float *a, unsigned int mode, float freq, float q, float gain);

// Transposed direct form II; state = {s1, s2} carries over between calls. out may equal in.
void biquad_calcDF2t(float *out, const float *in, int n, const float *b, const float *a, float *state);
void biquad_calcDF2tStride(float *out, int outStride, const float *in, int inStride, int n, const float *b,
                           const float *a, float *state);

// Direct form I; state = {x1, x2, y1, y2}.
void biquad_calcDF1(float *out, const float *in, int n, const float *b, const float *a, float *state);
void biquad_calcDF1Stride(float *out, int outStride, const float *in, int inStride, int n, const float *b,
                          const float *a, float *state);
