// The synthesiser base: a signal object with no signal inlets and a chosen number of signal
// outlets that binds to a named container (client record) and to the buffer~ or polybuffer of
// the same name, keeps the DSP settings and the output vectors, and handles "refer".
#pragma once

#include <stdint.h>

#include "audiobuffer.h"
#include "host/host.h"
#include "rixaclient.h"

// More outlets than this are refused with a warning.
constexpr int32_t kRixaSynthMaxOutputs = 64;

// Written on the main thread (creation, DSP start); the perform routine reads outVectors, which the
// host never rebuilds while the chain runs.
typedef struct RixaSynthSt {
  double dspSampleRate;   // Hz of the last DSP start; 1 before the first
  int32_t dspVectorSize;  // 0 before the first DSP start
  t_sample **outVectors;  // numOutputs entries, owned; the arrays belong to the host's chain
  int32_t numOutputs;     // >= 1
  int32_t audioGuard;     // atomic: 1 while the audio thread or "refer" uses the buffer reference
} RixaSynthSt;

// The start of every synthesiser's record.
typedef struct RixaSynthObjectSt {
  RixaClientObjectSt base;  // signal header, then the client
  AudioBufferReference audioBuffer;
  RixaSynthSt synth;
} RixaSynthObjectSt;

// The client's members, a signal class, and "refer" for container and buffer together.
void maxrixaSynth_initClass(t_class *c);
// Takes argc creation arguments (those before the first "@"): [outputs] [container name]. Makes the
// signal outlets. False when memory runs out (the object then must not be used).
bool maxrixaSynth_init(RixaSynthObjectSt *x, long argc, t_atom *argv);
void maxrixaSynth_deinit(RixaSynthObjectSt *x);
// At a DSP start: takes the rate, the vector size and the output vectors and adds perform with the
// arguments (object, vector size). 1 when the rate or the vector size changed, else 0.
int maxrixaSynth_initDsp(RixaSynthObjectSt *x, t_perfroutine perform, t_signal **signals);
// "refer" [container name [track ids]]: the client's binding, then the buffer of that name.
void maxrixaSynth_refer(RixaSynthObjectSt *x, t_symbol *s, long argc, t_atom *argv);

// Adds an attribute with its inspector label and order (offset -1: accessors only).
void maxrixaSynth_addAttribute(t_class *c, const char *name, const char *type, method get, method set,
                               long offset, const char *label, const char *order);

// The audio thread's hold on the buffer reference for one block: false when "refer" is switching it
// (the block is then not rendered). Never waits.
bool maxrixaSynth_enterAudio(RixaSynthObjectSt *x);
void maxrixaSynth_leaveAudio(RixaSynthObjectSt *x);
