// The engine glue: an Ondrel engine inside a synthesiser-base object, its grain parameters as host
// attributes in the units a patch uses (ms, dB, cents, Hz), its buffers sized at the DSP start and
// its spatial distribution.
#pragma once

#include <stdint.h>

#include <atomic>

#include "ondrel.h"
#include "rixasynth.h"

typedef enum MaxRixaOndrelWindowE {
  MaxRixaOndrelWindow_trapezoid = 0,
  MaxRixaOndrelWindow_cosine = 1
} MaxRixaOndrelWindowE;

// Attribute values are written on the main thread (setters, the DSP start); the audio thread reads
// only the engine and the spatial fields marked atomic. The gains array, once made, lives as long
// as the object, so that a grain of the audio thread never reads freed gains.
typedef struct RixaOndrelSt {
  RixaSynthObjectSt synthBase;
  OndrelSt engine;
  float *grainBuffer;  // owned; null until the first DSP start (or when it could not be made)
  float *ringBuffer;   // owned
  double positionVar;  // ms
  double resampling;   // cents
  double resamplingVar;
  double level;  // dB
  double levelVar;
  double attack;  // ms; negative: fraction of the grain
  double release;
  t_symbol *window;
  int32_t windowIndex;
  double advanceSamples;
  double advance;      // ms
  double maxDuration;  // ms
  double maxResamplingFactor;
  double dspMaxDuration;
  double dspMaxResampling;
  t_atom_long filterMode;
  double filterFreq;  // Hz
  double filterFreqVar;
  double filterQ;
  double filterQVar;
  double filterGain;        // dB
  t_atom_long spatialMode;  // 0 direct, 1 gains
  std::atomic<int32_t> spatialModeShared;
  std::atomic<int32_t> spatialChannel;
  // numOutputs gains, each written and read as a relaxed atomic (a grain may mix old and new
  // gains); made on first entering gains mode.
  std::atomic<float *> spatialGains;
  // Times the engine counts in frames of the sound it plays, as set in ms: sent again at the
  // sound's own rate whenever the engine's source is set, before every grain (the audio thread
  // reads them).
  std::atomic<double> positionVarShared;
  std::atomic<double> attackShared;
  std::atomic<double> releaseShared;
  std::atomic<double> sourceRate;  // Hz of the sound last given to the engine; the DSP rate without one
  double dspSourceRate;            // the sound's rate at the last buffer allocation
} RixaOndrelSt;

// The synthesis attributes, "resetoutputs" and the synthesiser base's members.
void maxrixaOndrel_initClass(t_class *c);
// The synthesiser base with the creation arguments, an engine without buffers and the defaults.
bool maxrixaOndrel_init(RixaOndrelSt *x, long argc, t_atom *argv);
void maxrixaOndrel_deinit(RixaOndrelSt *x);
// DSP start: 1 when the buffers were made again and the rate-dependent values re-sent.
int maxrixaOndrel_initDsp(RixaOndrelSt *x, t_perfroutine perform, t_signal **signals);
// The engine's source from the object's current buffer (main thread, at the DSP start).
void maxrixaOndrel_updateDsp(RixaOndrelSt *x);
// The engine's source from a buffer the caller holds in use (audio thread); null: no source. The
// times counted in source frames follow the buffer's rate.
void maxrixaOndrel_setSource(RixaOndrelSt *x, const t_buffer *b);
// Frames of the engine's current source per millisecond.
double maxrixaOndrel_sourceFramesPerMs(const RixaOndrelSt *x);
void maxrixaOndrel_setWindow(RixaOndrelSt *x, int32_t index);
// The current distribution to the engine; before every grain.
void maxrixaOndrel_setSpatialParams(RixaOndrelSt *x);
