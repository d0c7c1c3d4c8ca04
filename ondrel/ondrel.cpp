// The engine record, its buffers and parameter setters, and the making of one grain into the output ring.
#include "ondrel.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <new>

#include "biquad.h"
#include "interpol.h"
#include "ondrelinternal.h"

using namespace ondrel_detail;

// The audio thread reads the shared fields on every grain: they must never hide a lock.
static_assert(std::atomic<double>::is_always_lock_free && std::atomic<int32_t>::is_always_lock_free &&
                  std::atomic<const float *>::is_always_lock_free &&
                  std::atomic<uint32_t>::is_always_lock_free,
              "the engine's shared fields must be lock-free atomics");

namespace {

constexpr double kLinToCents = 1731.23404906676;  // 1200 / ln(2)
constexpr double kTwo32 = 4294967296.0;
constexpr int kPasteChunk = 256;

// Stretch of the longest resampled grain: the smallest factor is 1/maxResampling (or maxResampling < 1).
double longestStretch(double maxResampling) {
  if (!(maxResampling > 0)) return 1.0;
  return maxResampling >= 1.0 ? maxResampling : 1.0 / maxResampling;
}

// U(v): v clamped to the 32-bit unsigned range, then truncated.
uint32_t phaseOf(double v) {
  if (!(v > 0)) return 0;
  if (v >= 4294967295.0) return 4294967295u;
  return static_cast<uint32_t>(v);
}

// Reads the window tables as one consistent set; gives up (linear ramps) if a setter keeps writing.
bool loadWindow(const OndrelSt *e, const float **attackTable, const float **releaseTable, int *bits) {
  // Sequentially consistent throughout: once per grain, and it needs no fences.
  for (int tries = 0; tries < 4; ++tries) {
    const uint32_t s1 = e->windowSeq.load();
    if (s1 & 1u) continue;
    const float *at = e->attackTable.load();
    const float *rt = e->releaseTable.load();
    const int b = e->tableBits.load();
    if (e->windowSeq.load() != s1) continue;
    if (!at || !rt || b < 1 || b > 30) return false;
    *attackTable = at;
    *releaseTable = rt;
    *bits = b;
    return true;
  }
  return false;
}

// Interpolates count grain samples of one channel (frame stride ch, fixed when CH > 0 so the loops
// vectorise) into out, from grain position pos (32.32 fixed point), multiplied by level. Returns the
// position after the last sample.
template <int CH>
uint64_t interpolate(const float *g, int chRuntime, uint64_t pos, uint64_t step, bool unit, int count,
                     float level, float *out) {
  const ptrdiff_t ch = CH > 0 ? CH : chRuntime;
  if (unit) {
    // One row for the whole grain: the fraction never changes.
    const int row = static_cast<int>((pos >> 22) & 1023u);
    const float *p = g + static_cast<ptrdiff_t>(pos >> 32) * ch;
    if (row == 0) {
      for (int k = 0; k < count; ++k) out[k] = p[k * ch] * level;
    } else {
      const float *c = interpol_table4[row];
      const float c0 = c[0] * level, c1 = c[1] * level, c2 = c[2] * level, c3 = c[3] * level;
      for (int k = 0; k < count; ++k) {
        const float *q = p + k * ch;
        out[k] = c0 * q[-ch] + c1 * q[0] + c2 * q[ch] + c3 * q[2 * ch];
      }
    }
    return pos + (static_cast<uint64_t>(count) << 32);
  }
  for (int k = 0; k < count; ++k) {
    const float *q = g + static_cast<ptrdiff_t>(pos >> 32) * ch;
    const float *c = interpol_table4[(pos >> 22) & 1023u];
    out[k] = (c[0] * q[-ch] + c[1] * q[0] + c[2] * q[ch] + c[3] * q[2 * ch]) * level;
    pos += step;
  }
  return pos;
}

uint64_t interpolateAny(const float *g, int ch, uint64_t pos, uint64_t step, bool unit, int count,
                        float level, float *out) {
  if (ch == 1) return interpolate<1>(g, ch, pos, step, unit, count, level, out);
  if (ch == 2) return interpolate<2>(g, ch, pos, step, unit, count, level, out);
  return interpolate<0>(g, ch, pos, step, unit, count, level, out);
}

void addScaled(float *dst, const float *src, int count, float gain) {
  if (gain == 1.0f) {
    for (int k = 0; k < count; ++k) dst[k] += src[k];
  } else {
    for (int k = 0; k < count; ++k) dst[k] += src[k] * gain;
  }
}

// Resamples grain channel j into ring channel `channel` (gains == null) or into every ring channel
// with its gain. count samples from ring frame ringPosition + start; start + count <= ringLength.
void grainPasteChannelToRing(OndrelSt *e, int j, int ch, int start, int count, double g0, double r,
                             float level, int channel, const float *gains) {
  if (j > ch - 1) j = ch - 1;
  const float *g = e->grainData + j;
  const int L = e->ringLength;
  int p = e->ringPosition + start;
  if (p >= L) p -= L;

  const bool unit = r == 1.0;
  const double g0Floor = std::floor(g0);
  uint64_t pos = (static_cast<uint64_t>(g0Floor) << 32) | phaseOf((g0 - g0Floor) * kTwo32);
  const double rFloor = std::floor(r);
  const uint64_t step = (static_cast<uint64_t>(rFloor) << 32) + phaseOf((r - rFloor) * kTwo32);

  float tmp[kPasteChunk];
  int done = 0;
  while (done < count) {
    int run = std::min(count - done, kPasteChunk);
    if (run > L - p) run = L - p;  // ring wrap
    pos = interpolateAny(g, ch, pos, step, unit, run, level, tmp);
    if (!gains) {
      addScaled(e->ring + static_cast<ptrdiff_t>(channel) * L + p, tmp, run, 1.0f);
    } else {
      for (int o = 0; o < e->ringChannels; ++o) {
        // The caller may change a gain meanwhile: each is read whole, old or new.
        float gain;
        __atomic_load(gains + o, &gain, __ATOMIC_RELAXED);
        addScaled(e->ring + static_cast<ptrdiff_t>(o) * L + p, tmp, run, gain);
      }
    }
    done += run;
    p += run;
    if (p >= L) p = 0;
  }
}

// Multiplies count frames from frame k0 by their gains; fixed channel counts vectorise.
void scaleFrames(float *g, int ch, int k0, int count, const float *w) {
  float *f = g + static_cast<ptrdiff_t>(k0) * ch;
  if (ch == 1) {
    for (int k = 0; k < count; ++k) f[k] *= w[k];
  } else if (ch == 2) {
    for (int k = 0; k < count; ++k) {
      f[2 * k] *= w[k];
      f[2 * k + 1] *= w[k];
    }
  } else {
    for (int k = 0; k < count; ++k)
      for (int c = 0; c < ch; ++c) f[static_cast<ptrdiff_t>(k) * ch + c] *= w[k];
  }
}

void applyWindow(OndrelSt *e, int n, int ch, double d, double frac, double attack, double release) {
  float *g = e->grainData;
  const int na = static_cast<int>(std::clamp<int64_t>(toInt64(std::ceil(attack - frac)), 0, n));
  const double relStart = d - release - frac;
  const int rs = static_cast<int>(std::clamp<int64_t>(toInt64(std::ceil(relStart)), 0, n));
  const double x = rs - relStart;

  const float *at = nullptr, *rt = nullptr;
  int bits = 0;
  const bool tables = loadWindow(e, &at, &rt, &bits);
  const int shift = 32 - bits;
  float w[kPasteChunk];

  // Attack frames 0 .. na-1, in chunks of gains.
  if (na > 0) {
    uint32_t phase = tables ? phaseOf(frac * kTwo32 / attack) : 0;
    const uint32_t step = tables ? phaseOf(kTwo32 / attack) : 0;
    const float s = static_cast<float>(1.0 / attack);
    const float f = static_cast<float>(frac);
    for (int k0 = 0; k0 < na; k0 += kPasteChunk) {
      const int run = std::min(kPasteChunk, na - k0);
      if (tables) {
        for (int i = 0; i < run; ++i, phase += step) w[i] = at[phase >> shift];
      } else {
        for (int i = 0; i < run; ++i) w[i] = (f + static_cast<float>(k0 + i)) * s;
      }
      scaleFrames(g, ch, k0, run, w);
    }
  }
  // Release frames rs .. n-1; the table is read from its top downwards.
  if (rs < n) {
    uint32_t phase = tables ? phaseOf(kTwo32 - phaseOf(x * kTwo32 / release)) : 0;
    const uint32_t step = tables ? phaseOf(kTwo32 / release) : 0;
    const float t = static_cast<float>(1.0 / release);
    const float xf = static_cast<float>(x);
    for (int k0 = rs; k0 < n; k0 += kPasteChunk) {
      const int run = std::min(kPasteChunk, n - k0);
      if (tables) {
        for (int i = 0; i < run; ++i, phase -= step) w[i] = rt[phase >> shift];
      } else {
        for (int i = 0; i < run; ++i) w[i] = 1.0f - (xf + static_cast<float>(k0 - rs + i)) * t;
      }
      scaleFrames(g, ch, k0, run, w);
    }
  }
}

// Widest resampling in cents either way; -infinity without buffers.
double maxResamplingCents(const OndrelSt *e) { return std::log(e->maxResampling) * kLinToCents; }

void clearBuffers(OndrelSt *e) {
  e->grainData = nullptr;
  e->ring = nullptr;
  e->ringLength = 0;
  e->ringChannels = 0;
  e->maxGrainFrames = 0;
  e->maxGrainChannels = 0;
  e->maxResampling = 0;
  e->vectorSize = 0;
}

}  // namespace

int64_t ondrel_grainBufferSize(int32_t maxGrainFrames, int32_t maxGrainChannels) {
  if (maxGrainFrames < 0 || maxGrainChannels < 0) return -1;
  return (static_cast<int64_t>(maxGrainFrames) + 1 + kOndrelGuardFrames) * maxGrainChannels;
}

int32_t ondrel_ringLength(int32_t maxGrainFrames, double maxResampling, int32_t vectorSize) {
  if (maxGrainFrames < 0 || vectorSize < 0 || !(maxResampling >= 0) || !std::isfinite(maxResampling))
    return -1;
  const double stretch = longestStretch(maxResampling);
  // Longest grain after resampling, placed at most one block plus the advance (<= maxGrainFrames) plus
  // its fractional lead after the block start.
  const double length = std::ceil(maxGrainFrames * stretch) + vectorSize +
                        static_cast<double>(maxGrainFrames) + std::ceil(stretch) + 2.0;
  if (length > 2147483647.0) return -1;
  return static_cast<int32_t>(length);
}

int64_t ondrel_ringSize(int32_t maxGrainFrames, double maxResampling, int32_t vectorSize,
                        int32_t ringChannels) {
  const int32_t length = ondrel_ringLength(maxGrainFrames, maxResampling, vectorSize);
  if (length < 0 || ringChannels < 0) return -1;
  return static_cast<int64_t>(length) * ringChannels;
}

int ondrel_init(OndrelSt *e, float *grainBuffer, float *ring, int32_t maxGrainFrames,
                int32_t maxGrainChannels, int32_t ringChannels, double maxResampling, int32_t vectorSize,
                double sampleRate) {
  interpol_init();
  // Value-initialised: every field not set here or by ondrel_setBuffers starts at zero or null.
  ::new (static_cast<void *>(e)) OndrelSt();
  e->syncMarkerIndex = -1;
  st(e->duration, -1.0);
  st(e->attack, -0.5);
  st(e->release, -0.5);
  st(e->resampling, 1.0);
  st(e->level, 1.0);
  st(e->unvoicedPhaseVar, 0.2);
  st(e->unvoicedOverlap, 2.0);
  st(e->unvoicedLevel, 0.5);
  st(e->timeDomainInterpolation, 1);
  st(e->filterFreq, 0.5);
  st(e->filterQ, 1.0);
  st(e->filterGain, 1.0);
  e->filterB[0] = 1.0f;
  e->nextOnset = DBL_MAX;
  random_init(&e->random);
  return ondrel_setBuffers(e, grainBuffer, ring, maxGrainFrames, maxGrainChannels, ringChannels,
                           maxResampling, vectorSize, sampleRate);
}

int ondrel_setBuffers(OndrelSt *e, float *grainBuffer, float *ring, int32_t maxGrainFrames,
                      int32_t maxGrainChannels, int32_t ringChannels, double maxResampling,
                      int32_t vectorSize, double sampleRate) {
  st(e->voicedScale, 1.0);
  st(e->voicedOffset, 0.0);
  e->grainFrames = 0;
  e->grainChannels = 0;
  e->grainFraction = 0;
  e->ringPosition = 0;
  st(e->advance, 0.0);
  st(e->wrapPoint, -1);
  e->sampleRate = sampleRate;
  const int32_t ringLength = ondrel_ringLength(maxGrainFrames, maxResampling, vectorSize);
  if (ringLength < 0 || maxGrainChannels < 0 || ringChannels < 0) {
    clearBuffers(e);
    return 0;
  }
  e->maxGrainFrames = maxGrainFrames;
  e->maxGrainChannels = maxGrainChannels;
  e->maxResampling = maxResampling;
  e->vectorSize = vectorSize;
  e->ringLength = ringLength;
  e->ringChannels = ringChannels;
  e->ring = ring;
  if (grainBuffer) {
    std::memset(grainBuffer, 0, sizeof(float) * maxGrainChannels);
    e->grainData = grainBuffer + maxGrainChannels;
    std::memset(e->grainData + static_cast<ptrdiff_t>(maxGrainFrames) * maxGrainChannels, 0,
                sizeof(float) * kOndrelGuardFrames * maxGrainChannels);
  } else {
    e->grainData = nullptr;
  }
  return 1;
}

void ondrel_setRandomSeed(OndrelSt *e, uint32_t seed) { random_setSeed(&e->random, seed); }

void ondrel_setSourceAudioFrames(OndrelSt *e, const float *samples, int32_t frames, int32_t channels,
                                 double sampleRate) {
  e->srcSamples = samples;
  e->srcFrames = samples ? std::max(frames, 0) : 0;
  e->srcChannels = samples ? std::max(channels, 0) : 0;
  e->srcSampleRate = sampleRate;
}

void ondrel_setSourceSteady(OndrelSt *e, int steady) { e->srcSteady = steady ? 1 : 0; }

void ondrel_setDuration(OndrelSt *e, double d) { st(e->duration, d); }
void ondrel_setOffset(OndrelSt *e, double o) { st(e->offset, o); }
void ondrel_setAttack(OndrelSt *e, double a) { st(e->attack, a); }
void ondrel_setRelease(OndrelSt *e, double r) { st(e->release, r); }

void ondrel_setResampling(OndrelSt *e, double cents) {
  const double maxCents = maxResamplingCents(e);
  double r;
  if (cents > maxCents) {
    r = e->maxResampling;
  } else if (cents < -maxCents) {
    r = 1.0 / e->maxResampling;
  } else {
    r = std::exp(cents * kCentsToLin);
  }
  st(e->resampling, r);
}

void ondrel_setResamplingVar(OndrelSt *e, double cents) {
  const double maxCents = maxResamplingCents(e);
  if (cents < -maxCents) cents = -maxCents;
  if (cents > maxCents) cents = maxCents;
  st(e->resamplingVar, cents);
}

void ondrel_setLevel(OndrelSt *e, double dB) { st(e->level, std::exp(dB * kDbToLin)); }
void ondrel_setLevelVar(OndrelSt *e, double dB) { st(e->levelVar, dB); }
void ondrel_setPositionVar(OndrelSt *e, double v) { st(e->positionVar, std::fabs(v)); }
void ondrel_setDurationVar(OndrelSt *e, double v) { st(e->durationVar, v); }

// Each filter setter publishes its value before raising the dirty flag, which the grain takes first.
void ondrel_setFilterMode(OndrelSt *e, int32_t m) {
  const bool changed = m != 0 && m != ld(e->filterMode);
  st(e->filterMode, m);
  if (changed) e->filterDirty.store(1, std::memory_order_release);
}
void ondrel_setFilterFreq(OndrelSt *e, double f) {
  st(e->filterFreq, f);
  e->filterDirty.store(1, std::memory_order_release);
}
void ondrel_setFilterFreqVar(OndrelSt *e, double v) { st(e->filterFreqVar, v); }
void ondrel_setFilterQ(OndrelSt *e, double q) {
  st(e->filterQ, q);
  e->filterDirty.store(1, std::memory_order_release);
}
void ondrel_setFilterQVar(OndrelSt *e, double v) { st(e->filterQVar, v); }
void ondrel_setFilterGain(OndrelSt *e, double dB) {
  st(e->filterGain, std::exp(dB * kDbToLin));
  e->filterDirty.store(1, std::memory_order_release);
}

void ondrel_setWindowTables(OndrelSt *e, const float *attackTable, const float *releaseTable, int32_t bits) {
  e->windowSeq.fetch_add(1);
  e->attackTable.store(attackTable);
  e->releaseTable.store(releaseTable);
  e->tableBits.store(bits);
  e->windowSeq.fetch_add(1);
}

void ondrel_setDistributionChannel(OndrelSt *e, int32_t c) {
  st(e->distributionChannel, std::max(0, c));
  st(e->distributionMode, 0);
}
void ondrel_setDistributionGains(OndrelSt *e, const float *gains) {
  st(e->distributionGains, gains);
  st(e->distributionMode, 2);
}
void ondrel_setDistributionMode(OndrelSt *e, int32_t m) { st(e->distributionMode, m); }
void ondrel_setWrapPoint(OndrelSt *e, int32_t w) { st(e->wrapPoint, w); }
void ondrel_setDebugLevel(OndrelSt *e, int32_t n) { st(e->debugLevel, n); }

int ondrel_makeGrain(OndrelSt *e, int vary, double delay, double position, double offset, double duration,
                     double attack, double release, double level, double resampling) {
  // 1. Variations, one draw each, in this order.
  if (vary) {
    double v = ld(e->positionVar);
    if (v != 0) {
      if (v < 0) v *= position;
      position += drawUniform(e) * v;
    }
    v = ld(e->durationVar);
    if (v != 0) {
      if (v < 0) v *= duration;
      duration += drawUniform(e) * v;
    }
    v = ld(e->levelVar);
    if (v > 0) level *= std::exp(v * drawUniform(e) * kDbToLin);
    v = ld(e->resamplingVar);
    if (v > 0) resampling *= std::exp(v * drawUniform(e) * kCentsToLin);
  }

  // 2. Filter coefficients, recomputed only when something changed or varies per grain.
  const int32_t filterMode = ld(e->filterMode);
  if (filterMode != 0) {
    const bool dirty = e->filterDirty.exchange(0, std::memory_order_acquire) != 0;
    double F = ld(e->filterFreq), Q = ld(e->filterQ);
    const double fv = ld(e->filterFreqVar), qv = ld(e->filterQVar);
    if (fv != 0) F += drawUniform(e) * (fv < 0 ? fv * F : fv);
    if (qv != 0) Q += drawUniform(e) * (qv < 0 ? qv * Q : qv);
    if (dirty || fv != 0 || qv != 0) {
      biquad_setCoefs(e->filterB, e->filterA, static_cast<unsigned int>(filterMode), static_cast<float>(F),
                      static_cast<float>(Q), static_cast<float>(ld(e->filterGain)));
    }
  }

  // The read step: the resampling factor times the source's rate over the output rate.
  const double q = sourceStep(e);
  resampling *= q;

  // 3. Offset: at most what the advance lets start before the onset; a negative one starts earlier.
  if (!std::isfinite(offset)) offset = 0;
  const double lim = resampling * ld(e->advance);
  if (offset > lim) {
    offset = lim;
  } else if (offset < 0) {
    const double o = std::min(lim, -offset);
    offset = o;
    duration += o;
    position -= o;
  }

  // 4.-5. Duration and the skip conditions (also for values no grain can be made of).
  // A source slower than the output stretches its grains: the longest then holds fewer source frames,
  // so that it still fits the ring.
  const double longest = static_cast<double>(e->maxGrainFrames) * std::min(1.0, q);
  double d = duration > 0 ? std::min(longest, duration) : 0.0;
  if (!(level > 1e-6) || !(d > 0) || !std::isfinite(level) || !(resampling > 0) ||
      !std::isfinite(resampling) || !std::isfinite(position) || !std::isfinite(delay) || !e->grainData ||
      !e->ring) {
    return 0;
  }

  // 6. Ramps given as fractions of the duration.
  if (!std::isfinite(attack)) attack = 0;
  if (!std::isfinite(release)) release = 0;
  if (attack < 0) attack = -attack * d;
  if (release < 0) release = -release * d;

  // 7. Copy from the source; frames outside it are zeros.
  const double P0 = std::ceil(position);
  const double frac = P0 - position;
  int n = static_cast<int>(toInt64(d - frac));
  if (n <= 0) {
    n = 0;
    d = 0;
  }
  const int ch = std::max(0, std::min(e->srcChannels, e->maxGrainChannels));
  e->grainFrames = n;
  e->grainChannels = ch;
  e->grainFraction = frac;
  e->grainDuration = d;
  if (n == 0 || ch == 0) return 1;

  float *g = e->grainData;
  const int kStart = static_cast<int>(std::clamp(-P0, 0.0, static_cast<double>(n)));
  const int kEnd =
      static_cast<int>(std::clamp(e->srcFrames - P0, static_cast<double>(kStart), static_cast<double>(n)));
  std::memset(g, 0, sizeof(float) * static_cast<size_t>(kStart) * ch);
  if (kEnd > kStart) {
    const int sc = e->srcChannels;
    const float *src = e->srcSamples + (static_cast<int64_t>(P0) + kStart) * sc;
    float *dst = g + static_cast<ptrdiff_t>(kStart) * ch;
    const size_t frames = static_cast<size_t>(kEnd - kStart);
    if (e->srcSteady) {
      if (sc == ch)
        std::memcpy(dst, src, sizeof(float) * frames * ch);
      else
        for (size_t k = 0; k < frames; ++k, src += sc, dst += ch) std::memcpy(dst, src, sizeof(float) * ch);
    } else if (sc == ch) {
      copyShared(dst, src, frames * ch);
    } else {
      for (size_t k = 0; k < frames; ++k, src += sc, dst += ch) copyShared(dst, src, size_t(ch));
    }
  }
  std::memset(g + static_cast<ptrdiff_t>(kEnd) * ch, 0,
              sizeof(float) * (static_cast<size_t>(n - kEnd) + kOndrelGuardFrames) * ch);

  // 8. Per-grain filter, from a cleared state for each channel.
  if (filterMode != 0) {
    for (int j = 0; j < ch; ++j) {
      float state[2] = {};
      if (ch == 1) {
        biquad_calcDF2t(g, g, n, e->filterB, e->filterA, state);
      } else {
        biquad_calcDF2tStride(g + j, ch, g + j, ch, n, e->filterB, e->filterA, state);
      }
    }
  }

  // 9.-10. Fit the ramps into the grain and apply the window.
  if (attack + release > d) {
    attack = d * attack / (attack + release);
    release = d - attack;
  }
  applyWindow(e, n, ch, d, frac, attack, release);

  // 11. Paste: grain frame 0 lies at t0 samples after the block start; a grain that would begin before
  // the block is delayed whole. Pasting stops at the ring's horizon so nothing wraps into this block.
  const double inv = 1.0 / resampling;
  const double len = d * inv;
  const double t0 = std::max(0.0, delay - (offset - frac) * inv);
  const double startD = std::ceil(t0);
  const double x0 = startD - t0;
  if (!(len > x0) || startD >= e->ringLength) return 1;
  const int start = static_cast<int>(startD);
  const int count =
      static_cast<int>(std::min(std::ceil(len - x0), static_cast<double>(e->ringLength - start)));
  if (count <= 0 || e->ringChannels <= 0) return 1;
  const double g0 = x0 * resampling;
  const float lev = static_cast<float>(level);

  e->ringClear = false;
  const int32_t mode = ld(e->distributionMode);
  if (mode == 0) {
    const int64_t first = ld(e->distributionChannel);
    for (int j = 0; j < ch; ++j) {
      const int o = static_cast<int>(((j + first) % e->ringChannels + e->ringChannels) % e->ringChannels);
      grainPasteChannelToRing(e, j, ch, start, count, g0, resampling, lev, o, nullptr);
    }
  } else if (mode == 2) {
    const float *gains = ld(e->distributionGains);
    if (gains) grainPasteChannelToRing(e, 0, ch, start, count, g0, resampling, lev, 0, gains);
  }
  return 1;
}
