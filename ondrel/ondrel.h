// The Ondrel granular engine: one record, grain making into a planar output ring, onset scheduling and
// block output. Host-free and allocation-free: every buffer and table belongs to the caller.
#pragma once

#include <atomic>
#include <cstdint>

#include "random.h"

// Onset callback: gets the caller's pointer and the onset time in samples, returns the length in
// source frames of the segment it played (used by a negative period, which waits as long as the
// segment sounds: its frames over the source's rate).
typedef double (*OndrelCallback)(void *user, double onset);

// One granular engine.
// Owns nothing: the source, marker and voicing tables, the grain buffer, the ring, the window tables
// and the gain array are the caller's and must outlive their use by the audio thread.
// Threads: the audio thread renders (process*, synthGrain*) and owns every plain field; the parameter
// setters may run on one other control thread at the same time, so every field they write is an
// atomic read once per grain or block. The source, the marker table and the voicing table are set by
// the audio thread itself or while no block is rendered.
// Invariants once buffers are set: ringLength >= vectorSize + advance reach + the longest resampled
// grain (see ondrel_ringLength), so a grain pasted during a block never wraps into that block; the grain
// buffer has one zero frame before grainData and kOndrelGuardFrames after the longest grain.
struct OndrelSt {
  template <class T>
  using Shared = std::atomic<T>;

  // Source sound, interleaved (audio thread).
  const float *srcSamples;
  int32_t srcFrames;
  int32_t srcChannels;
  double srcSampleRate;
  // 1 while nothing writes the source's samples (ondrel_setSourceSteady).
  int32_t srcSteady;

  // Marker table: markerCount times at markerTimes[i * markerStride] in markerTimeScale seconds.
  const double *markerTimes;
  int32_t markerStride;
  int32_t markerCount;
  double markerTimeScale;

  // Pitch-synchronous mode.
  const float *voicedTable;
  int32_t voicedStride;
  int32_t syncMarkerIndex;
  Shared<double> voicedScale;
  Shared<double> voicedOffset;

  // Last grain made.
  float *grainData;
  int32_t grainFrames;
  int32_t grainChannels;
  double grainFraction;
  double grainDuration;

  // Output ring, planar: channel o is ring[o * ringLength .. (o + 1) * ringLength).
  float *ring;
  int32_t ringLength;
  int32_t ringChannels;
  int32_t ringPosition;
  bool ringClear;  // no grain pasted since the ring was last cleared

  int32_t maxGrainFrames;
  int32_t maxGrainChannels;
  double maxResampling;
  Shared<double> advance;
  Shared<int32_t> wrapPoint;
  double sampleRate;  // output rate; a source of another rate is read in steps of its rate over this one
  int32_t vectorSize;

  // Play head.
  Shared<int32_t> playMode;
  Shared<double> pendingPosition;
  Shared<double> pendingSpeed;
  Shared<double> segmentBegin;
  Shared<double> segmentEnd;

  // Grain parameters (source frames unless noted).
  Shared<double> duration;
  Shared<double> offset;
  Shared<double> attack;
  Shared<double> release;
  Shared<double> period;  // samples
  Shared<double> resampling;
  Shared<double> level;
  Shared<double> positionVar;
  Shared<double> periodVar;
  Shared<double> durationVar;
  Shared<double> resamplingVar;  // cents
  Shared<double> levelVar;       // dB
  Shared<double> unvoicedPhaseVar;
  Shared<double> unvoicedOverlap;
  Shared<double> unvoicedLevel;
  Shared<int32_t> timeDomainInterpolation;

  // Per-grain filter.
  Shared<int32_t> filterMode;
  Shared<int32_t> filterDirty;
  Shared<double> filterFreq;
  Shared<double> filterFreqVar;
  Shared<double> filterQ;
  Shared<double> filterQVar;
  Shared<double> filterGain;
  float filterA[2];
  float filterB[3];

  // Windows: the three fields change together under windowSeq (odd while a setter writes).
  Shared<const float *> attackTable;
  Shared<const float *> releaseTable;
  Shared<int32_t> tableBits;
  Shared<uint32_t> windowSeq;

  // Spatial distribution.
  Shared<int32_t> distributionMode;
  Shared<int32_t> distributionChannel;
  Shared<const float *> distributionGains;

  // Scheduling state.
  double time;  // samples, start of the current block
  Shared<double> playPosition;
  Shared<double> playSpeed;
  Shared<int32_t> positionSets;
  Shared<int32_t> speedSets;
  Shared<int32_t> triggerSets;
  double nextOnset;  // DBL_MAX: none
  double playTime;   // time the play head of the callback-free modes last moved to
  Shared<int32_t> resetOutputsFlag;
  Shared<int32_t> debugLevel;

  RandomSt random;
};

// Zero frames kept after every grain: the interpolator's last tap may reach three frames past the
// grain's last frame.
constexpr int kOndrelGuardFrames = 4;

// Buffer sizes the engine needs; the caller allocates exactly these (cleared) before ondrel_setBuffers.
// -1 when the arguments are negative, not finite, or the size does not fit.
int64_t ondrel_grainBufferSize(int32_t maxGrainFrames, int32_t maxGrainChannels);             // floats
int32_t ondrel_ringLength(int32_t maxGrainFrames, double maxResampling, int32_t vectorSize);  // frames
int64_t ondrel_ringSize(int32_t maxGrainFrames, double maxResampling, int32_t vectorSize,
                        int32_t ringChannels);  // floats

// Constructs the record in place (e may be raw memory), sets every default and installs the buffers.
// Returns what ondrel_setBuffers returns.
int ondrel_init(OndrelSt *e, float *grainBuffer, float *ring, int32_t maxGrainFrames,
                int32_t maxGrainChannels, int32_t ringChannels, double maxResampling, int32_t vectorSize,
                double sampleRate);
// Installs buffers sized by ondrel_grainBufferSize and ondrel_ringSize (the ring handed over cleared).
// Returns 1, or 0 when the sizes are invalid: then no buffer is installed and nothing is rendered.
// Not while a block is rendered.
int ondrel_setBuffers(OndrelSt *e, float *grainBuffer, float *ring, int32_t maxGrainFrames,
                      int32_t maxGrainChannels, int32_t ringChannels, double maxResampling,
                      int32_t vectorSize, double sampleRate);
// Seeds the engine's own generator (for repeatable output).
void ondrel_setRandomSeed(OndrelSt *e, uint32_t seed);

// Grain parameters: effective from the next grain.
void ondrel_setSourceAudioFrames(OndrelSt *e, const float *samples, int32_t frames, int32_t channels,
                                 double sampleRate);
// Audio thread. 1: the caller makes sure that no thread writes the source's samples until it sets 0
// again, and grains copy them as plain memory; 0 (the default): another thread may edit them in
// place meanwhile, and every sample is read with an atomic load, which costs the copy its speed.
void ondrel_setSourceSteady(OndrelSt *e, int steady);
void ondrel_setDuration(OndrelSt *e, double d);
void ondrel_setOffset(OndrelSt *e, double o);
void ondrel_setAttack(OndrelSt *e, double a);
void ondrel_setRelease(OndrelSt *e, double r);
void ondrel_setResampling(OndrelSt *e, double cents);
void ondrel_setResamplingVar(OndrelSt *e, double cents);
void ondrel_setLevel(OndrelSt *e, double dB);
void ondrel_setLevelVar(OndrelSt *e, double dB);
void ondrel_setPositionVar(OndrelSt *e, double v);
void ondrel_setDurationVar(OndrelSt *e, double v);
void ondrel_setFilterMode(OndrelSt *e, int32_t m);
void ondrel_setFilterFreq(OndrelSt *e, double f);
void ondrel_setFilterFreqVar(OndrelSt *e, double v);
void ondrel_setFilterQ(OndrelSt *e, double q);
void ondrel_setFilterQVar(OndrelSt *e, double v);
void ondrel_setFilterGain(OndrelSt *e, double dB);
// Tables of 2^bits + 1 values; both null (or bits outside 1..30) gives linear ramps.
void ondrel_setWindowTables(OndrelSt *e, const float *attackTable, const float *releaseTable, int32_t bits);
void ondrel_setDistributionChannel(OndrelSt *e, int32_t c);
// gains: one linear gain per ring channel, caller-owned; a caller that changes them while grains are
// made writes each as a relaxed atomic.
void ondrel_setDistributionGains(OndrelSt *e, const float *gains);
void ondrel_setDistributionMode(OndrelSt *e, int32_t m);
void ondrel_setWrapPoint(OndrelSt *e, int32_t w);
void ondrel_setDebugLevel(OndrelSt *e, int32_t n);

// Scheduling and output.
// Renders n samples into outs[0 .. ringChannels-1], calling callback once per onset. Returns 1 when the
// play head stopped at a segment bound at its last move, else 0. Longer blocks than the vector size
// given with the buffers are rendered in pieces.
int ondrel_processWithCallback(OndrelSt *e, float **outs, int32_t n, OndrelCallback callback, void *user);
int ondrel_processIdle(OndrelSt *e, float **outs, int32_t n);
// A block in which the caller can render nothing (no sound, no markers): the grains being played
// are cut (the ring is cleared), outs (when not null) are silent, and time moves on with a pending
// onset, so that nothing left over plays when rendering resumes.
void ondrel_processSilent(OndrelSt *e, float **outs, int32_t n);
int ondrel_processSingleGranular(OndrelSt *e, float **outs, int32_t n);
int ondrel_processSingleSynchronous(OndrelSt *e, float **outs, int32_t n);

// Grain of marker segment i; returns the segment length in frames, 0 without a grain.
double ondrel_synthGrainSegmented(OndrelSt *e, double onset, int32_t i);
// Grain at a source position with the engine's offset and duration; returns max(period, 0).
double ondrel_synthGrainUnsegmented(OndrelSt *e, double onset, double position);
// Index of the last marker at or before t (table units); -1 without markers.
int32_t ondrel_getMarkerIndex(const OndrelSt *e, int32_t hint, double t);
// Trigger: the next block starts an onset at once (at most the advance ahead).
void ondrel_syncGrainTime(OndrelSt *e);

void ondrel_setSourceMarkerTable(OndrelSt *e, const double *times, int32_t stride, int32_t count,
                                 double scale);
void ondrel_setSourceMarkerTableSize(OndrelSt *e, int32_t count);
void ondrel_setAdvance(OndrelSt *e, double a);
void ondrel_setPeriod(OndrelSt *e, double p);
void ondrel_setPeriodVar(OndrelSt *e, double v);
void ondrel_setFrequency(OndrelSt *e, double hz);
void ondrel_setTempo(OndrelSt *e, double bpm);
void ondrel_setTransposition(OndrelSt *e, double cents);

void ondrel_setPlayMode(OndrelSt *e, int32_t m);
void ondrel_setPlayPosition(OndrelSt *e, double x);
void ondrel_setPlaySpeed(OndrelSt *e, double v);
void ondrel_setPlaySpeedAbsolute(OndrelSt *e, double v);
void ondrel_setPlaySegment(OndrelSt *e, double begin, double end);
double ondrel_getPlayPosition(const OndrelSt *e);
double ondrel_getPlaySpeed(const OndrelSt *e);
void ondrel_resetOutputs(OndrelSt *e);

void ondrel_setSourceVoicedTable(OndrelSt *e, const float *table, int32_t stride);
void ondrel_setSynchronousTDI(OndrelSt *e, int32_t flag);
void ondrel_setSynchronousUnvoicedPhaseVar(OndrelSt *e, double v);
void ondrel_setSynchronousUnvoicedOverlap(OndrelSt *e, double v);
void ondrel_setSynchronousUnvoicedAmplification(OndrelSt *e, double dB);
void ondrel_setSynchronousMarkersVoicedScaling(OndrelSt *e, double scale, double offset);
