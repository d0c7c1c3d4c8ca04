// The synthesiser base: creation arguments, output vectors, DSP settings and "refer".
#include "rixasynth.h"

#include <limits.h>
#include <sched.h>

#include "maxrixaglue.h"

namespace {

// Sets up and tears down the common part of a synthesiser object and keeps its buffer reference
// from being switched while a block uses it. Creation arguments give the number of signal outlets
// and the name bound to both container and buffer. Each DSP start then stores the rate, vector
// size and output pointers and queues the perform routine. The audio thread and "refer" share one
// flag, audioGuard: the first gives up when it is taken, the second waits.
t_object *ob(RixaSynthObjectSt *x) { return &x->base.header; }

// Does nothing: the synthesiser looks the buffer up again for every block.
void audioBufferCallback(t_object *, int) {}

// Takes no guard: it is called only during creation, before a DSP start has queued the perform
// routine.
void setContainer(RixaSynthObjectSt *x, t_symbol *name) {
  maxrixaClient_setContainerName(&x->base, name);
  audioBufferReference_connect(&x->audioBuffer, name);
}

int32_t outputsFrom(RixaSynthObjectSt *x, const t_atom *a) {
  const int32_t n = rixaAtom_int32(a);
  // The object is made all the same, with the one output it cannot do without.
  if (n < 1 || !rixaAtom_isFinite(a)) {
    object_error(ob(x), "invalid number of outputs %g: using 1", atom_getfloat(a));
    return 1;
  }
  if (n > kRixaSynthMaxOutputs) {
    object_warn(ob(x), "%d outputs are too many: using %d", int(n), int(kRixaSynthMaxOutputs));
    return kRixaSynthMaxOutputs;
  }
  return int32_t(n);
}

// The main thread's side of the audio guard: waits at most for one block.
class ReferenceSwitch {
 public:
  // The exchange returns the old value, so the loop ends on the call that turned 0 into 1.
  explicit ReferenceSwitch(RixaSynthObjectSt *x) : guard_(&x->synth.audioGuard) {
    while (__atomic_exchange_n(guard_, 1, __ATOMIC_ACQUIRE)) sched_yield();
  }
  ~ReferenceSwitch() { __atomic_store_n(guard_, 0, __ATOMIC_RELEASE); }
  // A copy would clear the flag a second time, perhaps while the audio thread holds it.
  ReferenceSwitch(const ReferenceSwitch &) = delete;
  ReferenceSwitch &operator=(const ReferenceSwitch &) = delete;

 private:
  int32_t *guard_;
};

}  // namespace

void maxrixaSynth_initClass(t_class *c) {
  maxrixaClient_initClass(c);
  class_dspinit(c);
  class_addmethod(c, asMethod(maxrixaSynth_refer), "refer", A_GIMME, 0);
}

bool maxrixaSynth_init(RixaSynthObjectSt *x, long argc, t_atom *argv) {
  dsp_setup(&x->base.signalHeader, 0);
  maxrixaClient_init(&x->base);
  audioBufferReference_init(&x->audioBuffer, ob(x), audioBufferCallback);
  RixaSynthSt *s = &x->synth;
  s->dspSampleRate = 1.0;
  // No real vector size equals 0, so the first DSP start reports a change at any rate.
  s->dspVectorSize = 0;
  s->outVectors = nullptr;
  s->numOutputs = 1;
  s->audioGuard = 0;

  // "2 drums" makes two outlets and binds drums; "drums 2" warns, binds drums and keeps one
  // outlet.
  if (argc >= 1 && rixaAtom_isNumber(argv)) {
    s->numOutputs = outputsFrom(x, argv);
    if (argc >= 2 && rixaAtom_isSymbol(argv + 1)) setContainer(x, argv[1].a_w.w_sym);
  } else if (argc >= 1 && rixaAtom_isSymbol(argv)) {
    if (argc >= 2 && rixaAtom_isNumber(argv + 1))
      object_warn(ob(x), "arguments [ [ <int: number of output channels> ] <sym: Rixa container name> ]");
    setContainer(x, argv[0].a_w.w_sym);
  }

  for (int32_t i = 0; i < s->numOutputs; ++i) outlet_new(x, "signal");
  s->outVectors = static_cast<t_sample **>(sysmem_newptrclear(long(sizeof(t_sample *)) * s->numOutputs));
  return s->outVectors != nullptr;
}

void maxrixaSynth_deinit(RixaSynthObjectSt *x) {
  sysmem_freeptr(x->synth.outVectors);
  x->synth.outVectors = nullptr;
  maxrixaClient_deinit(&x->base);
  audioBufferReference_deinit(&x->audioBuffer);
}

int maxrixaSynth_initDsp(RixaSynthObjectSt *x, t_perfroutine perform, t_signal **signals) {
  RixaSynthSt *s = &x->synth;
  const double sr = signals[0]->s_sr;
  const int32_t n = int32_t(signals[0]->s_n);
  // Must be compared before the new values overwrite the old ones.
  const int changed = sr != s->dspSampleRate || n != s->dspVectorSize;
  s->dspSampleRate = sr;
  s->dspVectorSize = n;
  // Without signal inlets the signals start at the first outlet, so both arrays share one index.
  for (int32_t i = 0; i < s->numOutputs; ++i) s->outVectors[i] = signals[i]->s_vec;
  dsp_add(perform, 2, x, t_int(n));
  return changed;
}

void maxrixaSynth_refer(RixaSynthObjectSt *x, t_symbol *s, long argc, t_atom *argv) {
  // Binding belongs to the main thread.
  if (!systhread_ismainthread()) {
    // The count travels as a short, so a list of more than 32767 atoms is dropped.
    if (argc <= SHRT_MAX) defer_medium(x, asMethod(maxrixaSynth_refer), s, short(argc), argv);
    return;
  }
  maxrixaClient_refer(&x->base, s, argc, argv);
  // Without a name the message was refused: the sound stays as well as the container.
  if (argc < 1 || !rixaAtom_isSymbol(argv) || argv[0].a_w.w_sym == gensym("")) return;
  // Held until the function returns.
  ReferenceSwitch held(x);
  audioBufferReference_connect(&x->audioBuffer, argv[0].a_w.w_sym);
}

void maxrixaSynth_addAttribute(t_class *c, const char *name, const char *type, method get, method set,
                               long offset, const char *label, const char *order) {
  class_addattr(c, attr_offset_new(name, gensym(type), 0, get, set, offset));
  CLASS_ATTR_LABEL(c, name, 0, label);
  CLASS_ATTR_ORDER(c, name, 0, order);
}

bool maxrixaSynth_enterAudio(RixaSynthObjectSt *x) {
  // After false the caller must not call maxrixaSynth_leaveAudio, which would release the hold of
  // "refer".
  return !__atomic_exchange_n(&x->synth.audioGuard, 1, __ATOMIC_ACQUIRE);
}

void maxrixaSynth_leaveAudio(RixaSynthObjectSt *x) {
  __atomic_store_n(&x->synth.audioGuard, 0, __ATOMIC_RELEASE);
}
