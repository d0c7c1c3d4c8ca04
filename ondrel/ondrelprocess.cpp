// Onset scheduling, the play head, marker-segmented grains and the copy of each block out of the ring.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

#include "ondrel.h"
#include "ondrelinternal.h"

using namespace ondrel_detail;

namespace {

constexpr double kMinPeriod = 2.0;

double markerTime(const OndrelSt *e, int32_t i) {
  return shared(e->markerTimes + static_cast<ptrdiff_t>(i) * e->markerStride);
}

// A pending trigger replaces the scheduled onset by one at once (at most the advance ahead). Like
// the play head's changes, it is taken at the start of a block of the host only (at == 0), not by
// the later pieces a long block is rendered in.
void takeTrigger(OndrelSt *e, int32_t at, double &onset) {
  if (at == 0 && e->triggerSets.exchange(0, std::memory_order_acquire) > 0) {
    const double lead =
        std::min(ld(e->advance) * ld(e->resampling), std::fabs(std::trunc(ld(e->offset) / sourceStep(e))));
    onset = e->time + (lead >= 0 ? lead : 0.0);
  }
}

// The play head during one piece: taken from the engine at its start, published by finishPiece.
struct Head {
  double pos;
  double speed;
  double time;  // time the head was last moved to (the callback mode moves it by periods instead)
};

// The published head, at the start of a block of the host (at == 0) with the changes asked for
// since the last block: the last position, then one pending speed.
Head takeHead(OndrelSt *e, int32_t at) {
  Head h{ld(e->playPosition), ld(e->playSpeed), std::max(e->playTime, e->time)};
  if (at > 0) return h;
  if (e->positionSets.exchange(0, std::memory_order_acquire) > 0) h.pos = ld(e->pendingPosition);
  int32_t sets = e->speedSets.load(std::memory_order_acquire);
  while (sets > 0 && !e->speedSets.compare_exchange_weak(sets, sets - 1, std::memory_order_acquire)) {
  }
  if (sets > 0) h.speed = ld(e->pendingSpeed);
  return h;
}

// Moves the head by dt samples at its speed and applies the play mode at the segment bounds.
// A head that moves sets result: 1 when it stopped at a bound, else 0.
void moveHead(OndrelSt *e, Head &h, double dt, int &result) {
  double &pos = h.pos, &speed = h.speed;
  if (speed == 0) return;
  const double begin = ld(e->segmentBegin), end = ld(e->segmentEnd);
  if (!(begin < end)) {
    pos = begin;
    speed = 0;
    return;
  }
  pos += dt * speed;
  const bool below = speed < 0 && pos < begin;
  const bool above = speed > 0 && pos >= end;
  result = 0;
  if (!below && !above) return;
  const double L = end - begin;
  switch (ld(e->playMode)) {
    case 0:
      pos = below ? begin : end;
      speed = 0;
      result = 1;
      return;
    case 1:
      // A remainder, not a loop of subtractions: any step lands inside at once.
      if (!std::isfinite(pos) || !std::isfinite(L)) {
        pos = begin;
      } else if (above) {
        pos = begin + std::fmod(pos - end, L);
      } else {
        const double r = std::fmod(begin - pos, L);
        pos = r == 0 ? begin : end - r;
      }
      if (!(pos >= begin && pos < end)) pos = begin;
      return;
    case 2: {
      // Back and forth: fold the path into the segment, however many bounds a long step crosses.
      if (!std::isfinite(pos) || !std::isfinite(L) || !std::isfinite(2 * L)) {
        pos = below ? begin : end;
        speed = -speed;
        return;
      }
      double m = std::fmod(pos - begin, 2 * L);
      if (m < 0) m += 2 * L;
      if (m >= 2 * L) m = 0;
      if (m < L) {
        pos = begin + m;
      } else {
        pos = begin + (2 * L - m);
        speed = -speed;
      }
      return;
    }
    default:
      return;
  }
}

// Moves the head on to time t, when t is later than where it is.
void moveHeadTo(OndrelSt *e, Head &h, double t, int &result) {
  if (t <= h.time) return;
  moveHead(e, h, t - h.time, result);
  h.time = t;
}

void clearOutputs(float **outs, int32_t channels, int32_t at, int32_t n) {
  if (!outs) return;
  for (int32_t o = 0; o < channels; ++o) std::memset(outs[o] + at, 0, sizeof(float) * n);
}

void ringCopyToOutput(OndrelSt *e, float **outs, int32_t at, int32_t n) {
  const int32_t L = e->ringLength;
  const int32_t first = std::min(n, L - e->ringPosition);
  const int32_t second = n - first;
  for (int32_t o = 0; o < e->ringChannels; ++o) {
    float *ch = e->ring + static_cast<ptrdiff_t>(o) * L;
    float *out = outs[o] + at;
    std::memcpy(out, ch + e->ringPosition, sizeof(float) * first);
    std::memset(ch + e->ringPosition, 0, sizeof(float) * first);
    if (second > 0) {
      std::memcpy(out + first, ch, sizeof(float) * second);
      std::memset(ch, 0, sizeof(float) * second);
    }
  }
  e->ringPosition += n;
  if (e->ringPosition >= L) e->ringPosition -= L;
}

// Output step of every mode: a pending reset clears the ring and the block is silent.
void outputBlock(OndrelSt *e, float **outs, int32_t at, int32_t n) {
  if (e->resetOutputsFlag.exchange(0, std::memory_order_acq_rel) != 0) {
    if (e->ring)
      std::memset(e->ring, 0, sizeof(float) * static_cast<size_t>(e->ringLength) * e->ringChannels);
    e->ringPosition = 0;
    clearOutputs(outs, e->ringChannels, at, n);
    return;
  }
  if (!e->ring || !outs) {
    clearOutputs(outs, e->ringChannels, at, n);
    return;
  }
  ringCopyToOutput(e, outs, at, n);
}

// End of a piece in every scheduling mode: the engine takes the piece's onset and head, and the block
// goes out.
void finishPiece(OndrelSt *e, float **outs, int32_t at, int32_t n, double nextOnset, const Head &h,
                 double playTime) {
  e->nextOnset = nextOnset;
  e->time += n;
  e->playTime = playTime;
  st(e->playPosition, h.pos);
  st(e->playSpeed, h.speed);
  outputBlock(e, outs, at, n);
}

// Longest piece rendered in one pass: grains placed within it stay inside the ring's horizon, and
// without a vector size a piece is still never longer than the ring it is copied out of.
int32_t pieceLength(const OndrelSt *e, int32_t n) {
  if (!e->ring || e->ringLength <= 0) return n;
  return e->vectorSize > 0 ? std::min(e->vectorSize, e->ringLength) : e->ringLength;
}

// Upper bound of the onsets in a piece: they fall within n + advance samples, at least 2 apart.
int64_t onsetCap(int32_t n, double advance) { return static_cast<int64_t>((n + advance) / kMinPeriod) + 2; }

double variedPeriod(OndrelSt *e, double p) {
  const double pv = ld(e->periodVar);
  if (pv != 0) p += drawUniform(e) * (pv < 0 ? pv * p : pv);
  return p;
}

void renderCallbackPiece(OndrelSt *e, float **outs, int32_t at, int32_t n, OndrelCallback callback,
                         void *user, int &result) {
  const double blockEnd = e->time + n;
  double onset = e->nextOnset;
  takeTrigger(e, at, onset);
  Head h = takeHead(e, at);
  const double advance = ld(e->advance);

  for (int64_t guard = onsetCap(n, advance); blockEnd + advance > onset && guard > 0; --guard) {
    st(e->playPosition, h.pos);
    const double len = callback ? callback(user, onset) : 0.0;
    // A period in segment lengths: the segment's source frames as output samples.
    double p = ld(e->period);
    if (p < 0) p = -p * len / sourceStep(e);
    if (p > 0) {
      p = variedPeriod(e, p);
      if (!(p >= kMinPeriod)) p = kMinPeriod;
      onset += p;
    } else {
      onset = DBL_MAX;
      p = 0;
    }
    moveHead(e, h, p, result);
  }
  // Only reached when the cap stopped the loop: never leave an onset behind for the next block.
  if (blockEnd + advance > onset) onset = blockEnd + advance;
  finishPiece(e, outs, at, n, ld(e->period) == 0 ? DBL_MAX : onset, h, blockEnd);
}

template <class Piece>
int renderInPieces(OndrelSt *e, int32_t n, Piece piece) {
  int result = 0;
  const int32_t step = pieceLength(e, n);
  for (int32_t done = 0; done < n;) {
    const int32_t m = std::min(n - done, step);
    piece(done, m, result);
    done += m;
  }
  return result;
}

// Next period of the callback-free modes: at least 2 samples, at most two seconds.
double limitedPeriod(const OndrelSt *e, double p) {
  const double upper = 2.0 * e->sampleRate;
  if (p > upper) p = upper;
  if (!(p >= kMinPeriod)) p = kMinPeriod;
  return p;
}

void renderGranularPiece(OndrelSt *e, float **outs, int32_t at, int32_t n, int &result) {
  const double blockEnd = e->time + n;
  double onset = e->nextOnset;
  takeTrigger(e, at, onset);
  if (onset == DBL_MAX || onset < e->time) onset = e->time;
  Head h = takeHead(e, at);

  for (int64_t guard = onsetCap(n, 0); onset < blockEnd && guard > 0; --guard) {
    moveHeadTo(e, h, onset, result);
    const double period = ld(e->period);
    double d = ld(e->duration);
    if (d < 0) d = -d * period * sourceStep(e);
    ondrel_makeGrain(e, 1, onset - e->time, h.pos - d / 2, 0.0, d, ld(e->attack), ld(e->release),
                     ld(e->level), ld(e->resampling));
    onset += limitedPeriod(e, variedPeriod(e, period));
  }
  moveHeadTo(e, h, blockEnd, result);
  finishPiece(e, outs, at, n, std::max(onset, blockEnd), h, blockEnd);
}

// Pitch-synchronous grains around the marker under the play head.
struct SyncMarks {
  const OndrelSt *e;
  double scale;
  double t(int32_t i) const { return markerTime(e, i); }
  double leftPeriod(int32_t i) const { return scale * (i > 0 ? t(i) - t(i - 1) : t(i + 1) - t(i)); }
  double rightPeriod(int32_t i) const {
    return i + 1 < e->markerCount ? scale * (t(i + 1) - t(i)) : leftPeriod(i);
  }
};

void syncGrain(OndrelSt *e, const SyncMarks &m, int32_t k, double onset, double w, double jitterScale,
               double level) {
  const double a = w * m.leftPeriod(k), r = w * m.rightPeriod(k);
  if (!(a + r > 0)) return;
  double offset = a;
  if (jitterScale != 0) offset += drawUniform(e) * jitterScale * a;
  ondrel_makeGrain(e, 0, onset - e->time, m.scale * m.t(k) - a, offset, a + r, a, r, level,
                   ld(e->resampling));
}

void renderSynchronousPiece(OndrelSt *e, float **outs, int32_t at, int32_t n, int &result) {
  const double blockEnd = e->time + n;
  const int32_t count = e->markerTimes ? e->markerCount : 0;
  const SyncMarks marks{e, e->srcSampleRate * e->markerTimeScale};
  double onset = e->nextOnset;
  takeTrigger(e, at, onset);
  if (count < 2 || !(marks.scale > 0)) {
    onset = DBL_MAX;
  } else if (onset == DBL_MAX || onset < e->time) {
    onset = e->time;
  }
  Head h = takeHead(e, at);
  const double advance = ld(e->advance);

  for (int64_t guard = onsetCap(n, advance); blockEnd + advance > onset && guard > 0; --guard) {
    moveHeadTo(e, h, onset, result);
    const double tHead = h.pos / marks.scale;
    int32_t i = ondrel_getMarkerIndex(e, e->syncMarkerIndex, tHead);
    e->syncMarkerIndex = i;
    i = count >= 3 ? std::clamp(i, 1, count - 2) : 0;
    double f = 0;
    if (ld(e->timeDomainInterpolation)) {
      const double span = marks.t(i + 1) - marks.t(i);
      if (span > 0) f = std::clamp((tHead - marks.t(i)) / span, 0.0, 1.0);
    }
    double v = 1.0;
    if (e->voicedTable) {
      const float *vt = e->voicedTable;
      const ptrdiff_t s = e->voicedStride;
      v = shared(vt + i * s) * (1 - f) + shared(vt + (i + 1) * s) * f;
    }
    v = std::clamp(v * ld(e->voicedScale) + ld(e->voicedOffset), 0.0, 1.0);
    if (!(v == v)) v = 1.0;
    const double level = ld(e->level) * (v + (1 - v) * ld(e->unvoicedLevel));
    const double w = (1 - v) * ld(e->unvoicedOverlap) - v * ld(e->duration);
    const double jitter = ld(e->unvoicedPhaseVar) * (1 - v);
    syncGrain(e, marks, i, onset, w, jitter, level * (1 - f));
    if (f > 0) syncGrain(e, marks, i + 1, onset, w, jitter, level * f);

    double p = ld(e->period);
    if (p < 0) p = -p * ((1 - f) * marks.rightPeriod(i) + f * marks.rightPeriod(i + 1)) / sourceStep(e);
    if (jitter != 0) p += drawUniform(e) * jitter * p;
    onset += limitedPeriod(e, p);
  }
  moveHeadTo(e, h, blockEnd, result);
  finishPiece(e, outs, at, n, std::max(onset, blockEnd + advance), h, h.time);
}

}  // namespace

int ondrel_processWithCallback(OndrelSt *e, float **outs, int32_t n, OndrelCallback callback, void *user) {
  if (n <= 0) return 0;
  return renderInPieces(e, n, [&](int32_t at, int32_t m, int &result) {
    renderCallbackPiece(e, outs, at, m, callback, user, result);
  });
}

int ondrel_processIdle(OndrelSt *e, float **outs, int32_t n) {
  if (n <= 0) return 0;
  return renderInPieces(e, n, [&](int32_t at, int32_t m, int &) {
    e->time += m;
    e->playTime = e->time;
    e->nextOnset = DBL_MAX;
    outputBlock(e, outs, at, m);
  });
}

void ondrel_processSilent(OndrelSt *e, float **outs, int32_t n) {
  if (n <= 0) return;
  if (e->ring && !e->ringClear)
    std::memset(e->ring, 0, sizeof(float) * static_cast<size_t>(e->ringLength) * e->ringChannels);
  e->ringClear = true;
  e->ringPosition = 0;
  if (e->nextOnset != DBL_MAX) e->nextOnset += n;
  e->time += n;
  e->playTime = e->time;
  clearOutputs(outs, e->ringChannels, 0, n);
}

int ondrel_processSingleGranular(OndrelSt *e, float **outs, int32_t n) {
  if (n <= 0) return 0;
  return renderInPieces(
      e, n, [&](int32_t at, int32_t m, int &result) { renderGranularPiece(e, outs, at, m, result); });
}

int ondrel_processSingleSynchronous(OndrelSt *e, float **outs, int32_t n) {
  if (n <= 0) return 0;
  return renderInPieces(
      e, n, [&](int32_t at, int32_t m, int &result) { renderSynchronousPiece(e, outs, at, m, result); });
}

double ondrel_synthGrainSegmented(OndrelSt *e, double onset, int32_t i) {
  const int32_t count = e->markerCount;
  if (!e->markerTimes || count <= 0 || i < 0 || i >= count) return 0;
  const double scale = e->srcSampleRate * e->markerTimeScale;
  const double x = scale * markerTime(e, i);
  const double len = i < count - 1 ? scale * (markerTime(e, i + 1) - markerTime(e, i))
                                   : e->srcFrames + scale * markerTime(e, 0) - x;
  double d = ld(e->duration);
  if (d < 0) d = -d * len;
  ondrel_makeGrain(e, 1, onset - e->time, x, ld(e->offset), d, ld(e->attack), ld(e->release), ld(e->level),
                   ld(e->resampling));
  return len;
}

double ondrel_synthGrainUnsegmented(OndrelSt *e, double onset, double position) {
  const double d = ld(e->duration);
  if (d >= 0) {
    ondrel_makeGrain(e, 1, onset - e->time, position, ld(e->offset), d, ld(e->attack), ld(e->release),
                     ld(e->level), ld(e->resampling));
  }
  return std::max(ld(e->period), 0.0);
}

int32_t ondrel_getMarkerIndex(const OndrelSt *e, int32_t hint, double t) {
  const int32_t count = e->markerCount;
  if (!e->markerTimes || count <= 0) return -1;
  const double first = markerTime(e, 0), last = markerTime(e, count - 1);
  if (t <= first) return 0;
  if (t >= last) return count - 1;
  int32_t i = hint == -1 ? toInt32((count - 1) * (t - first) / (last - first) + 0.5) : hint;
  i = std::clamp(i, 0, count - 1);
  while (i + 1 < count && markerTime(e, i + 1) <= t) ++i;
  while (i > 0 && markerTime(e, i) > t) --i;
  return i;
}

void ondrel_syncGrainTime(OndrelSt *e) { e->triggerSets.store(1, std::memory_order_release); }

void ondrel_setSourceMarkerTable(OndrelSt *e, const double *times, int32_t stride, int32_t count,
                                 double scale) {
  const bool usable = times && stride >= 1;
  e->markerTimes = usable ? times : nullptr;
  e->markerStride = usable ? stride : 0;
  e->markerCount = usable ? std::max(count, 0) : 0;
  e->markerTimeScale = scale;
}

void ondrel_setSourceMarkerTableSize(OndrelSt *e, int32_t count) {
  e->markerCount = e->markerTimes ? std::max(count, 0) : 0;
}

void ondrel_setAdvance(OndrelSt *e, double a) {
  a = std::min(static_cast<double>(e->maxGrainFrames), a);
  st(e->advance, a > 0 ? a : 0.0);
}

void ondrel_setPeriod(OndrelSt *e, double p) { st(e->period, p); }
void ondrel_setPeriodVar(OndrelSt *e, double v) { st(e->periodVar, v); }
void ondrel_setFrequency(OndrelSt *e, double hz) { st(e->period, hz > 0 ? e->sampleRate / hz : 0.0); }
void ondrel_setTempo(OndrelSt *e, double bpm) { st(e->period, bpm > 0 ? 60.0 * e->sampleRate / bpm : bpm); }
void ondrel_setTransposition(OndrelSt *e, double cents) { st(e->period, -std::exp(-cents * kCentsToLin)); }

void ondrel_setPlayMode(OndrelSt *e, int32_t m) { st(e->playMode, m); }

void ondrel_setPlayPosition(OndrelSt *e, double x) {
  st(e->pendingPosition, x);
  e->positionSets.fetch_add(1, std::memory_order_release);
}

void ondrel_setPlaySpeed(OndrelSt *e, double v) {
  st(e->pendingSpeed, v);
  e->speedSets.fetch_add(1, std::memory_order_release);
}

void ondrel_setPlaySpeedAbsolute(OndrelSt *e, double v) {
  const double previous = ld(e->pendingSpeed);
  st(e->pendingSpeed, v > 0 ? (previous < 0 ? -v : v) : 0.0);
  e->speedSets.store(1, std::memory_order_release);
}

void ondrel_setPlaySegment(OndrelSt *e, double begin, double end) {
  st(e->segmentBegin, begin);
  st(e->segmentEnd, end);
}

double ondrel_getPlayPosition(const OndrelSt *e) {
  return e->positionSets.load(std::memory_order_acquire) > 0 ? ld(e->pendingPosition) : ld(e->playPosition);
}

double ondrel_getPlaySpeed(const OndrelSt *e) { return ld(e->playSpeed); }

void ondrel_resetOutputs(OndrelSt *e) { e->resetOutputsFlag.store(1, std::memory_order_release); }

void ondrel_setSourceVoicedTable(OndrelSt *e, const float *table, int32_t stride) {
  e->voicedTable = stride >= 1 ? table : nullptr;
  e->voicedStride = stride;
}
void ondrel_setSynchronousTDI(OndrelSt *e, int32_t flag) {
  st(e->timeDomainInterpolation, flag != 0 ? 1 : 0);
}
void ondrel_setSynchronousUnvoicedPhaseVar(OndrelSt *e, double v) {
  st(e->unvoicedPhaseVar, v > 0 ? v : 0.0);
}
void ondrel_setSynchronousUnvoicedOverlap(OndrelSt *e, double v) { st(e->unvoicedOverlap, v > 0 ? v : 0.0); }
void ondrel_setSynchronousUnvoicedAmplification(OndrelSt *e, double dB) {
  st(e->unvoicedLevel, std::exp(dB * kDbToLin));
}
void ondrel_setSynchronousMarkersVoicedScaling(OndrelSt *e, double scale, double offset) {
  st(e->voicedScale, scale);
  st(e->voicedOffset, offset);
}
