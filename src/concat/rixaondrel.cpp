// The engine glue: attribute setters in patch units, buffer sizing at the DSP start, windows and
// the spatial distribution.
#include "rixaondrel.h"

#include <math.h>
#include <string.h>

#include <algorithm>
#include <new>

#include "maxrixaglue.h"

namespace {

t_object *ob(RixaOndrelSt *x) { return &x->synthBase.base.header; }
double sr(const RixaOndrelSt *x) { return x->synthBase.synth.dspSampleRate; }
int32_t numOutputs(const RixaOndrelSt *x) { return x->synthBase.synth.numOutputs; }

// ---------------------------------------------------------------------------------------------
// Number attributes: stored value, what goes to the engine, and whether a DSP start re-sends it
// ---------------------------------------------------------------------------------------------

struct NumberAttribute {
  // Must be unique in the table: numberAttribute() finds the row by the interned symbol of this
  // name and takes the first match.
  const char *name;
  const char *label;
  const char *order;
  // The DSP start passes this stored value back to `apply`, so an `apply` that adjusts its input
  // must give the same result when fed its own result: an advance of -2 is stored as 0, and 0
  // stays 0.
  double RixaOndrelSt::*field;
  // The same member again as a byte offset, the form in which the class registration takes it;
  // both must point at one member, or reads and re-sends would use different values.
  long offset;                               // of field
  void (*apply)(RixaOndrelSt *x, double v);  // stores v (maybe adjusted) and tells the engine
  bool resend;                               // depends on the rate or the maximum resampling
  const char *error;
  double low, high;  // the values it takes (declared as its "min" and "max")
};

// Marks an open side of a range. Infinity itself is never stored through setNumber(), which
// refuses values that are not finite before it looks at the range.
constexpr double kInf = INFINITY;

// For values the engine takes in the unit of the attribute, with no conversion by a rate. Member
// and engine setter are template arguments, so that each instance fits the plain function pointer
// in NumberAttribute.
template <double RixaOndrelSt::*Field, void (*Send)(OndrelSt *, double)>
void plain(RixaOndrelSt *x, double v) {
  x->*Field = v;
  Send(&x->engine, v);
}

// ms to samples at the DSP rate.
double frames(const RixaOndrelSt *x, double ms) { return ms * sr(x) / 1000.0; }
// ms to frames of the sound the engine plays.
double sourceFrames(const RixaOndrelSt *x, double ms) { return ms * maxrixaOndrel_sourceFramesPerMs(x); }

// Keeps the value in three places: the plain member for the host and the next re-send, the atomic
// for maxrixaOndrel_setSource(), which converts it again at each onset, and the engine in frames
// of the sound. 10 ms of a 44100 Hz sound become 441 frames.
void applyPositionVar(RixaOndrelSt *x, double v) {
  x->positionVar = v;
  x->positionVarShared.store(v, std::memory_order_relaxed);
  ondrel_setPositionVar(&x->engine, sourceFrames(x, v));
}
// Attack and release. Only a positive time is converted; zero and negative values go to the engine
// unscaled, so that -1 arrives as -1 and not as -44.1 with a 44100 Hz sound.
// maxrixaOndrel_setSource() follows the same rule and must be changed together with this.
template <double RixaOndrelSt::*Field, std::atomic<double> RixaOndrelSt::*Shared,
          void (*Send)(OndrelSt *, double)>
void ramp(RixaOndrelSt *x, double v) {
  x->*Field = v;
  (x->*Shared).store(v, std::memory_order_relaxed);
  Send(&x->engine, v > 0 ? sourceFrames(x, v) : v);
}
// The engine takes the frequency as a fraction of half the DSP rate: 12000 Hz at 48000 Hz is sent
// as 0.5. The member stays in Hz, so a new rate only needs the value sent again.
void applyFilterFreq(RixaOndrelSt *x, double v) {
  x->filterFreq = v;
  ondrel_setFilterFreq(&x->engine, 2.0 * v / sr(x));
}
// Scaled like the frequency when positive; zero or a negative value is passed on as it is, as in
// ramp().
void applyFilterFreqVar(RixaOndrelSt *x, double v) {
  x->filterFreqVar = v;
  ondrel_setFilterFreqVar(&x->engine, v > 0 ? 2.0 * v / sr(x) : v);
}
// Only stores, with 10 ms as the floor (3 becomes 10). The buffers keep their size until the next
// DSP start, where maxrixaOndrel_initDsp() compares this value with the one they were made for.
void applyMaxDuration(RixaOndrelSt *x, double v) { x->maxDuration = v < 10.0 ? 10.0 : v; }
// Counted in output samples, so it uses the DSP rate and not that of the sound: 20 ms at 48000 Hz
// are 960 samples. A negative advance is stored as 0.
void applyAdvance(RixaOndrelSt *x, double v) {
  x->advance = v > 0 ? v : 0.0;
  x->advanceSamples = frames(x, x->advance);
  ondrel_setAdvance(&x->engine, x->advanceSamples);
}

// One row drives the registration, the checks in setNumber() and the re-send at a DSP start. A row
// whose `apply` converts by a rate needs `resend` set, or the engine would go on with a value
// scaled for the old rate.
const NumberAttribute kNumbers[] = {
    {"positionvar", "Position Random Variation", "100", &RixaOndrelSt::positionVar,
     calcoffset(RixaOndrelSt, positionVar), applyPositionVar, true,
     "invalid or missing argument for position variation", 0, kInf},
    {"resampling", "Resampling", "101", &RixaOndrelSt::resampling, calcoffset(RixaOndrelSt, resampling),
     plain<&RixaOndrelSt::resampling, ondrel_setResampling>, true,
     "invalid or missing argument for reampling", -kInf, kInf},
    {"resamplingvar", "Resampling Random Variation", "102", &RixaOndrelSt::resamplingVar,
     calcoffset(RixaOndrelSt, resamplingVar), plain<&RixaOndrelSt::resamplingVar, ondrel_setResamplingVar>,
     true, "invalid or missing argument for reampling variation", 0, kInf},
    {"attack", "Attack Time", "110", &RixaOndrelSt::attack, calcoffset(RixaOndrelSt, attack),
     ramp<&RixaOndrelSt::attack, &RixaOndrelSt::attackShared, ondrel_setAttack>, true,
     "invalid or missing argument for attack", -1, kInf},
    {"release", "Release Time", "111", &RixaOndrelSt::release, calcoffset(RixaOndrelSt, release),
     ramp<&RixaOndrelSt::release, &RixaOndrelSt::releaseShared, ondrel_setRelease>, true,
     "invalid or missing argument for release", -1, kInf},
    {"level", "Level", "120", &RixaOndrelSt::level, calcoffset(RixaOndrelSt, level),
     plain<&RixaOndrelSt::level, ondrel_setLevel>, true, "invalid or missing argument for level", -kInf,
     kInf},
    {"levelvar", "Level Random Variation", "121", &RixaOndrelSt::levelVar, calcoffset(RixaOndrelSt, levelVar),
     plain<&RixaOndrelSt::levelVar, ondrel_setLevelVar>, true,
     "invalid or missing argument for level variation", 0, kInf},
    {"filterfreq", "Filter Cutoff/Center Frequency", "131", &RixaOndrelSt::filterFreq,
     calcoffset(RixaOndrelSt, filterFreq), applyFilterFreq, true,
     "invalid or missing argument for filter frequency", 1, kInf},
    {"filterfreqvar", "Filter Frequency Random Variation", "132", &RixaOndrelSt::filterFreqVar,
     calcoffset(RixaOndrelSt, filterFreqVar), applyFilterFreqVar, true,
     "invalid or missing argument for filter frequency variation", -kInf, kInf},
    {"filterq", "Filter Q-Factor", "133", &RixaOndrelSt::filterQ, calcoffset(RixaOndrelSt, filterQ),
     plain<&RixaOndrelSt::filterQ, ondrel_setFilterQ>, false,
     "invalid or missing argument for filter Q-factor", 0.01, kInf},
    {"filterqvar", "Filter Q-Factor Random Variation", "134", &RixaOndrelSt::filterQVar,
     calcoffset(RixaOndrelSt, filterQVar), plain<&RixaOndrelSt::filterQVar, ondrel_setFilterQVar>, false,
     "invalid or missing argument for filter Q-factor variation", -kInf, kInf},
    {"filtergain", "Filter Gain", "134", &RixaOndrelSt::filterGain, calcoffset(RixaOndrelSt, filterGain),
     plain<&RixaOndrelSt::filterGain, ondrel_setFilterGain>, false,
     "invalid or missing argument for filter gain", -kInf, kInf},
    {"maxduration", "Maximum Duration", "150", &RixaOndrelSt::maxDuration,
     calcoffset(RixaOndrelSt, maxDuration), applyMaxDuration, false,
     "invalid or missing argument for maximal duration", -kInf, kInf},
    {"advance", "Scheduling Advance", "151", &RixaOndrelSt::advance, calcoffset(RixaOndrelSt, advance),
     applyAdvance, true, "invalid or missing argument for advance", -kInf, kInf},
};

// All number attributes share one setter, so the row has to be found from the attribute object the
// host passes in. Symbols are interned, which makes the pointer comparison enough. Null when the
// name has no row.
const NumberAttribute *numberAttribute(t_object *attr) {
  t_symbol *name = attr_getname(attr);
  for (const NumberAttribute &a : kNumbers)
    if (name == gensym(a.name)) return &a;
  return nullptr;
}

// The value is checked for count, then for being finite, then for its range, and reaches `apply`
// only when all three hold; a refused one leaves both member and engine untouched. An error is
// returned only for an attribute without a row.
t_max_err setNumber(RixaOndrelSt *x, t_object *attr, long ac, t_atom *av) {
  const NumberAttribute *a = numberAttribute(attr);
  if (!a) return MAX_ERR_GENERIC;
  // One line for a refused value, and no failure for the host to report again.
  if (ac != 1 || !av || !rixaAtom_isFinite(av)) {
    object_error(ob(x), "%s", a->error);
    return MAX_ERR_NONE;
  }
  // Out of range is refused, not clamped: a levelvar of -1 posts that -1 is below 0 and the old
  // value stays.
  if (!maxrixaGlue_inRange(av, a->low, a->high)) {
    object_error(ob(x), "%s: %g is %s %g", a->error, atom_getfloat(av),
                 atom_getfloat(av) < a->low ? "below" : "above",
                 atom_getfloat(av) < a->low ? a->low : a->high);
    return MAX_ERR_NONE;
  }
  a->apply(x, atom_getfloat(av));
  return MAX_ERR_NONE;
}

// ---------------------------------------------------------------------------------------------
// Windows
// ---------------------------------------------------------------------------------------------

constexpr int kHannBits = 11;

// The rising half of a Hann window, 2^11 + 1 values; made once for the process, never freed.
const float *hannTable() {
  // The initialiser of a function-local static runs once even when threads race to it, so the
  // table is complete before a pointer to it is returned.
  static const float *table = [] {
    static float t[(1 << kHannBits) + 1];
    t[0] = 0.0f;
    // Both ends are included, hence the extra element: t[1024] is 0.5 and t[2048] is 1.
    for (int i = 1; i <= (1 << kHannBits); ++i) t[i] = float(0.5 - 0.5 * cos(i * M_PI / (1 << kHannBits)));
    return t;
  }();
  return table;
}

// Takes a window by word or by number and leaves the storing to maxrixaOndrel_setWindow(), which
// keeps symbol, index and engine in step. A refused value changes none of them.
t_max_err setWindowAttribute(RixaOndrelSt *x, t_object *, long ac, t_atom *av) {
  if (ac < 1 || !av) {
    object_error(ob(x), "missing argument for window");
    return MAX_ERR_NONE;
  }
  if (ac > 1) {
    object_error(ob(x), "invalid arguments for window");
  } else if (av->a_type == A_SYM) {
    t_symbol *s = av->a_w.w_sym;
    if (s == gensym("trapezoid"))
      maxrixaOndrel_setWindow(x, MaxRixaOndrelWindow_trapezoid);
    else if (s == gensym("cosine"))
      maxrixaOndrel_setWindow(x, MaxRixaOndrelWindow_cosine);
    else
      object_error(ob(x), "invalid window function: '%s'", s->s_name);
  } else if (rixaAtom_isFinite(av)) {
    // Only the two windows have numbers: any other is said, not passed over.
    const int32_t i = rixaAtom_int32(av);
    if (i < MaxRixaOndrelWindow_trapezoid || i > MaxRixaOndrelWindow_cosine)
      object_error(ob(x), "invalid window function: %d", int(i));
    else
      maxrixaOndrel_setWindow(x, i);
  } else {
    object_error(ob(x), "invalid arguments for window");
  }
  return MAX_ERR_NONE;
}

// ---------------------------------------------------------------------------------------------
// Filter mode
// ---------------------------------------------------------------------------------------------

struct ModeWord {
  const char *word;
  int32_t mode;
};
// Several words may share a mode. The numbers 0 to 9 are also the positions of the words in the
// enum list of maxrixaOndrel_initClass() and the bounds in setFilterModeAttribute(), so a new mode
// has to be added in all three places.
const ModeWord kFilterModes[] = {{"off", 0},      {"lp", 1},       {"lowpass", 1},  {"hp", 2},
                                 {"highpass", 2}, {"bpcskirt", 3}, {"resonant", 3}, {"bpcpeak", 4},
                                 {"bandpass", 4}, {"notch", 5},    {"bs", 5},       {"bandstop", 5},
                                 {"ap", 6},       {"allpass", 6},  {"peaking", 7},  {"peaknotch", 7},
                                 {"ls", 8},       {"lowshelf", 8}, {"hs", 9},       {"highshelf", 9}};

t_max_err setFilterModeAttribute(RixaOndrelSt *x, t_object *, long ac, t_atom *av) {
  if (ac < 1 || !av) {
    object_error(ob(x), "missing argument for filter mode");
    return MAX_ERR_NONE;
  }
  // Stays -1 for an atom that is neither a symbol nor a finite number, which the range check below
  // then refuses.
  int32_t m = -1;
  if (av->a_type == A_SYM) {
    for (const ModeWord &w : kFilterModes)
      if (av->a_w.w_sym == gensym(w.word)) m = w.mode;
    if (m < 0) {
      object_error(ob(x), "invalid filter mode '%s'", av->a_w.w_sym->s_name);
      return MAX_ERR_NONE;
    }
  } else if (rixaAtom_isFinite(av)) {
    m = rixaAtom_int32(av);
  }
  // The count is checked here for words and numbers alike: "lp 3" is refused although "lp" alone
  // is valid.
  if (m < 0 || m > 9 || ac > 1) {
    object_error(ob(x), "invalid argument for filter mode");
    return MAX_ERR_NONE;
  }
  // The engine is told only about a real change, which relies on `filterMode` mirroring the
  // engine's mode. Code that sets one of them must set the other.
  if (m != x->filterMode) ondrel_setFilterMode(&x->engine, m);
  x->filterMode = m;
  return MAX_ERR_NONE;
}

// ---------------------------------------------------------------------------------------------
// Spatial distribution
// ---------------------------------------------------------------------------------------------

t_max_err setSpatialModeAttribute(RixaOndrelSt *x, t_object *, long ac, t_atom *av) {
  if (ac < 1 || !av) {
    object_error(ob(x), "missing argument for spatial mode");
    return MAX_ERR_NONE;
  }
  // As with the filter mode, -1 means that no mode was recognised and fails the check below.
  int32_t m = -1;
  if (av->a_type == A_SYM) {
    if (av->a_w.w_sym == gensym("direct"))
      m = 0;
    else if (av->a_w.w_sym == gensym("gains"))
      m = 1;
    else {
      object_error(ob(x), "invalid spatial mode '%s'", av->a_w.w_sym->s_name);
      return MAX_ERR_NONE;
    }
  } else if (rixaAtom_isFinite(av)) {
    m = rixaAtom_int32(av);
  }
  if ((m != 0 && m != 1) || ac > 1) {
    object_error(ob(x), "invalid argument for spatial mode");
    return MAX_ERR_NONE;
  }
  // Setting the current mode again must do nothing: going on would put all gains back to 0, or the
  // channel back to 0.
  if (m == x->spatialMode) return MAX_ERR_NONE;
  if (m == 1) {
    // The array is made at the first switch to gains and kept until maxrixaOndrel_deinit(). Going
    // back to direct does not free it, because the audio thread may still be using the pointer.
    float *gains = x->spatialGains.load();
    if (!gains) {
      gains = static_cast<float *>(sysmem_newptrclear(long(sizeof(float)) * numOutputs(x)));
      if (!gains) {
        object_error(ob(x), "out of memory");
        // The mode has not been changed at this point, so the object goes on as it was.
        return MAX_ERR_GENERIC;
      }
    }
    float zero = 0.0f;  // not const: clang's generic atomic store takes a pointer to non-const
    // Each switch to gains starts silent, also when the array holds gains from an earlier time.
    // The array may already be known to the audio thread, hence the atomic writes.
    for (int32_t i = 0; i < numOutputs(x); ++i) __atomic_store(gains + i, &zero, __ATOMIC_RELAXED);
    // Published before the mode is stored below, so that a thread that sees mode 1 also finds the
    // array.
    x->spatialGains.store(gains);
  } else {
    x->spatialChannel.store(0);
  }
  // The plain member serves the host and the main thread; the atomic copy is what
  // maxrixaOndrel_setSpatialParams() reads, since that also runs on the audio thread.
  x->spatialMode = m;
  x->spatialModeShared.store(m);
  maxrixaOndrel_setSpatialParams(x);
  return MAX_ERR_NONE;
}

float gainOf(const t_atom *a) { return float(atom_getfloat(a)); }

// Direct: one output channel of the object, from 0. Gains: one finite gain for each output at most
// (those not given are 0). Anything else is refused whole.
t_max_err setSpatialParamsAttribute(RixaOndrelSt *x, t_object *, long ac, t_atom *av) {
  // The whole list is checked before anything is stored, so that a bad item at its end cannot
  // leave half of the gains changed. This first test also guards the reads of `av` that follow.
  bool fits = ac >= 1 && av;
  if (fits && x->spatialMode == 0)
    fits = ac == 1 && rixaAtom_isFinite(av) && rixaAtom_int32(av) >= 0 && rixaAtom_int32(av) < numOutputs(x);
  if (fits && x->spatialMode != 0) {
    fits = ac <= numOutputs(x);
    for (long i = 0; fits && i < ac; ++i) fits = rixaAtom_isFinite(av + i);
  }
  if (!fits) {
    object_error(ob(x), "invalid arguments for spatialparams: %s",
                 x->spatialMode == 0 ? "one output channel from 0" : "a gain for each output at most");
    return MAX_ERR_NONE;
  }
  if (x->spatialMode == 0) {
    // Nothing is sent to the engine here: the synthesis callback passes the channel on at its next
    // onset through maxrixaOndrel_setSpatialParams().
    x->spatialChannel.store(rixaAtom_int32(av));
  } else if (float *gains = x->spatialGains.load()) {
    // With four outputs, "0.5 1" is stored as 0.5 1 0 0. Each gain is written whole, but not the
    // set: a reader at the same moment may see some new gains beside old ones.
    for (int32_t i = 0; i < numOutputs(x); ++i) {
      float g = i < ac ? gainOf(av + i) : 0.0f;
      __atomic_store(gains + i, &g, __ATOMIC_RELAXED);
    }
  }
  return MAX_ERR_NONE;
}

t_max_err getSpatialParamsAttribute(RixaOndrelSt *x, t_object *, long *ac, t_atom **av) {
  if (!ac || !av) return MAX_ERR_GENERIC;
  const float *gains = x->spatialGains.load();
  // Falls back to the channel when there is no array, so the loop below never reads through null.
  const bool direct = x->spatialMode == 0 || !gains;
  t_atom *a = maxrixaGlue_getterAtoms(ac, av, direct ? 1 : numOutputs(x));
  if (!a) return MAX_ERR_GENERIC;
  if (direct) {
    atom_setlong(a, x->spatialChannel.load());
  } else {
    // Returns a gain for every output, including those that were filled with 0 because the list
    // was shorter.
    for (int32_t i = 0; i < numOutputs(x); ++i) {
      float g;
      __atomic_load(gains + i, &g, __ATOMIC_RELAXED);
      atom_setfloat(a + i, g);
    }
  }
  return MAX_ERR_NONE;
}

void resetOutputs(RixaOndrelSt *x, t_symbol *s, long ac, t_atom *) {
  if (ac > 0) return object_error(ob(x), "invalid arguments for %s", s->s_name);
  ondrel_resetOutputs(&x->engine);
}

// Installs buffers for maxFrames frames at the current settings; none (and a message) when they
// cannot be sized or made. The chain is not running.
void makeBuffers(RixaOndrelSt *x, double maxFrames) {
  // The old buffers are freed before the new ones are made, while the engine still holds their
  // addresses. That is why the chain must be stopped, and why each path has to end in
  // ondrel_setBuffers().
  const int32_t channels = numOutputs(x);
  const int32_t vectorSize = x->synthBase.synth.dspVectorSize;
  sysmem_freeptr(x->grainBuffer);
  sysmem_freeptr(x->ringBuffer);
  x->grainBuffer = x->ringBuffer = nullptr;
  // Tested before the cast, because converting a double outside the range of int32_t is undefined.
  // NaN fails both comparisons and is refused too.
  const bool fits = maxFrames >= 0 && maxFrames < 2147483647.0;
  const int32_t grainFrames = fits ? int32_t(maxFrames) : -1;
  const int64_t grainFloats = ondrel_grainBufferSize(grainFrames, channels);
  const int64_t ringFloats = ondrel_ringSize(grainFrames, x->maxResamplingFactor, vectorSize, channels);
  // sysmem sizes are longs of bytes.
  const int64_t limit = INT64_MAX / int64_t(sizeof(float));
  // The limit keeps the products with sizeof(float) below from overflowing.
  if (grainFloats < 0 || ringFloats < 0 || grainFloats > limit || ringFloats > limit) {
    object_error(ob(x), "maximum duration %g ms is too long for the audio buffers: no output",
                 x->maxDuration);
  } else {
    x->grainBuffer = static_cast<float *>(sysmem_newptrclear(long(grainFloats * int64_t(sizeof(float)))));
    x->ringBuffer = static_cast<float *>(sysmem_newptrclear(long(ringFloats * int64_t(sizeof(float)))));
    if (!x->grainBuffer || !x->ringBuffer) {
      object_error(ob(x), "out of memory for the audio buffers of maximum duration %g ms: no output",
                   x->maxDuration);
      // Both buffers or none: when only one could be made it is given back, so that testing
      // `grainBuffer` alone is enough afterwards.
      sysmem_freeptr(x->grainBuffer);
      sysmem_freeptr(x->ringBuffer);
      x->grainBuffer = x->ringBuffer = nullptr;
    }
  }
  // The engine is told in either case; without the second call it would keep the addresses of the
  // buffers freed above.
  if (x->grainBuffer)
    ondrel_setBuffers(&x->engine, x->grainBuffer, x->ringBuffer, grainFrames, channels, channels,
                      x->maxResamplingFactor, vectorSize, sr(x));
  else
    ondrel_setBuffers(&x->engine, nullptr, nullptr, 0, 0, 0, 0, 0, sr(x));
}

}  // namespace

void maxrixaOndrel_initClass(t_class *c) {
  maxrixaSynth_initClass(c);
  class_addmethod(c, asMethod(resetOutputs), "resetoutputs", A_GIMME, 0);
  // Registration takes the same rows and bounds that setNumber() checks, so the range declared to
  // the host and the one enforced cannot drift apart.
  for (const NumberAttribute &a : kNumbers) {
    maxrixaSynth_addAttribute(c, a.name, "float64", nullptr, asMethod(setNumber), a.offset, a.label, a.order);
    maxrixaGlue_declareRange(c, a.name, a.low, a.high);
  }
  // The host reads the value as a symbol straight from the `window` member, so whatever changes
  // the window has to update that symbol and not only `windowIndex`.
  maxrixaSynth_addAttribute(c, "window", "symbol", nullptr, asMethod(setWindowAttribute),
                            calcoffset(RixaOndrelSt, window), "Window Function", "112");
  CLASS_ATTR_ENUM(c, "window", 0, "trapezoid cosine");
  maxrixaSynth_addAttribute(c, "filtermode", "long", nullptr, asMethod(setFilterModeAttribute),
                            calcoffset(RixaOndrelSt, filterMode), "Filter Mode", "130");
  // The host shows the stored number as a position in this list, so the words must stand in the
  // order of the mode numbers: "peaknotch" is the eighth word and mode 7.
  CLASS_ATTR_ENUMINDEX(
      c, "filtermode", 0,
      "off lowpass highpass resonant bandpass bandstop allpass peaknotch lowshelf highshelf");
  maxrixaSynth_addAttribute(c, "spatialmode", "long", nullptr, asMethod(setSpatialModeAttribute),
                            calcoffset(RixaOndrelSt, spatialMode), "Spatial Distribution Mode", "140");
  CLASS_ATTR_ENUMINDEX(c, "spatialmode", 0, "direct gains");
  // No single member holds this value, since it is a channel or a list of gains depending on the
  // mode. So there is no offset, and reads go through the getter.
  maxrixaSynth_addAttribute(c, "spatialparams", "atom", asMethod(getSpatialParamsAttribute),
                            asMethod(setSpatialParamsAttribute), -1, "Spatial Distribution Parameters",
                            "141");
}

bool maxrixaOndrel_init(RixaOndrelSt *x, long argc, t_atom *argv) {
  // The engine starts without buffers, as their size depends on the DSP settings; the first
  // maxrixaOndrel_initDsp() supplies them.
  ondrel_init(&x->engine, nullptr, nullptr, 0, 0, 0, 0, 0, 0);
  // The object's memory comes from the host's allocator, which runs no C++ constructors, so each
  // atomic is constructed in place before its first use.
  new (&x->spatialModeShared) std::atomic<int32_t>(0);
  new (&x->spatialChannel) std::atomic<int32_t>(0);
  new (&x->spatialGains) std::atomic<float *>(nullptr);
  new (&x->positionVarShared) std::atomic<double>(0);
  new (&x->attackShared) std::atomic<double>(0);
  new (&x->releaseShared) std::atomic<double>(0);
  new (&x->sourceRate) std::atomic<double>(0);
  x->dspSourceRate = 0;
  x->grainBuffer = x->ringBuffer = nullptr;
  // These defaults are written to the members only. The rows marked `resend` bring theirs to the
  // engine at the first DSP start, once the rates are known.
  x->positionVar = x->resampling = x->resamplingVar = x->level = x->levelVar = x->attack = x->release = 0;
  x->window = gensym("trapezoid");
  x->windowIndex = MaxRixaOndrelWindow_trapezoid;
  x->advanceSamples = x->advance = 0;
  x->maxDuration = 5000;
  x->maxResamplingFactor = 4.0;
  // `maxDuration` is never below 10, so the 0 here cannot match it and the first DSP start is sure
  // to make the buffers.
  x->dspMaxDuration = x->dspMaxResampling = 0;
  x->filterMode = 0;
  x->filterFreq = 5000;
  x->filterFreqVar = x->filterQ = x->filterQVar = x->filterGain = 0;
  x->spatialMode = 0;
  // Comes last because a failure makes concatNew() free the object, which runs
  // maxrixaOndrel_deinit(): every pointer released there must already be valid or null.
  return maxrixaSynth_init(&x->synthBase, argc, argv);
}

// The caller has to take the object out of the DSP chain first, as concatFree() does with
// dsp_free(), since the buffers of the engine are freed here.
void maxrixaOndrel_deinit(RixaOndrelSt *x) {
  maxrixaSynth_deinit(&x->synthBase);
  sysmem_freeptr(x->spatialGains.exchange(nullptr));
  // Matches neither mode. With the gains gone as well, the getter takes its direct branch.
  x->spatialMode = -1;
  sysmem_freeptr(x->grainBuffer);
  sysmem_freeptr(x->ringBuffer);
  x->grainBuffer = x->ringBuffer = nullptr;
}

// Returns 1 when the buffers were made anew and the settings sent again, 0 when everything that
// determines their size is as it was.
int maxrixaOndrel_initDsp(RixaOndrelSt *x, t_perfroutine perform, t_signal **signals) {
  const int changed = maxrixaSynth_initDsp(&x->synthBase, perform, signals);
  // Has to come before the rate is worked out below, because it stores the `sourceRate` of the
  // buffer in use now.
  maxrixaOndrel_updateDsp(x);
  // Grains hold up to maxduration of the sound at its own rate; the ring, in output samples, is
  // sized by the engine from the same count, which also covers a sound slower than the output.
  const double rate = std::max(sr(x), x->sourceRate.load(std::memory_order_relaxed));
  if (!changed && x->maxDuration == x->dspMaxDuration && x->maxResamplingFactor == x->dspMaxResampling &&
      rate == x->dspSourceRate)
    return 0;
  // A 96000 Hz sound in a 48000 Hz chain with the default 5000 ms gives 0.001 * 96000 * 5000 =
  // 480000 frames. Sized by the output rate, the buffer would hold only half of that time.
  makeBuffers(x, 0.001 * rate * x->maxDuration);
  x->dspMaxDuration = x->maxDuration;
  x->dspMaxResampling = x->maxResamplingFactor;
  x->dspSourceRate = rate;
  // Runs after the new rates are in place, since each `apply` converts with them.
  for (const NumberAttribute &a : kNumbers)
    if (a.resend) a.apply(x, x->*a.field);
  return 1;
}

// Called at each onset on the audio thread and at the DSP start on the main thread. It reads the
// atomic copies of the times, not the plain members that the setters write.
void maxrixaOndrel_setSource(RixaOndrelSt *x, const t_buffer *b) {
  // `b_msr` is in samples per millisecond, so 44.1 becomes 44100. Without a buffer, or with a rate
  // that is zero, negative or not finite, the sound counts as being at the DSP rate.
  const double rate = b && b->b_msr > 0 && std::isfinite(b->b_msr) ? b->b_msr * 1000.0 : sr(x);
  if (b)
    ondrel_setSourceAudioFrames(&x->engine, b->b_samples, int32_t(b->b_frames), int32_t(b->b_nchans), rate);
  else
    ondrel_setSourceAudioFrames(&x->engine, nullptr, 0, 0, rate);
  // Sent at every source, so that a setter racing a change of rate is mended by the next grain.
  x->sourceRate.store(rate, std::memory_order_relaxed);
  const double perMs = rate / 1000.0;
  ondrel_setPositionVar(&x->engine, x->positionVarShared.load(std::memory_order_relaxed) * perMs);
  const double a = x->attackShared.load(std::memory_order_relaxed);
  const double r = x->releaseShared.load(std::memory_order_relaxed);
  // The same rule as in ramp(): zero and negative values are not times and stay unscaled.
  ondrel_setAttack(&x->engine, a > 0 ? a * perMs : a);
  ondrel_setRelease(&x->engine, r > 0 ? r * perMs : r);
}

// `sourceRate` is 0 until a source has been set; until then the DSP rate stands in. For a 44100 Hz
// sound the result is 44.1, so an offset of 5 ms is 220.5 frames.
double maxrixaOndrel_sourceFramesPerMs(const RixaOndrelSt *x) {
  const double rate = x->sourceRate.load(std::memory_order_relaxed);
  return (rate > 0 ? rate : sr(x)) / 1000.0;
}

// Gives the engine the current buffer, or no sound when there is none or it cannot be entered, so
// that `sourceRate` is up to date before buffers are sized by it.
void maxrixaOndrel_updateDsp(RixaOndrelSt *x) {
  t_buffer *b =
      audioBufferReference_getBuffer(&x->synthBase.audioBuffer, x->synthBase.base.client.bufferIndex);
  if (b && buffer_enteruse(b))
    maxrixaOndrel_setSource(x, b);
  else
    maxrixaOndrel_setSource(x, nullptr);
  if (b) buffer_leaveuse(b);
}

// The only place that changes the window after creation: engine tables, symbol and index are set
// together. An unknown index returns before anything is touched.
void maxrixaOndrel_setWindow(RixaOndrelSt *x, int32_t index) {
  if (index == MaxRixaOndrelWindow_trapezoid) {
    ondrel_setWindowTables(&x->engine, nullptr, nullptr, 0);
    x->window = gensym("trapezoid");
  } else if (index == MaxRixaOndrelWindow_cosine) {
    // The same rising half serves as both tables. The size is passed as a power of two, 11 for
    // 2^11 steps, and must agree with the length of the table. The table lives as long as the
    // process, so the engine may keep the pointer.
    ondrel_setWindowTables(&x->engine, hannTable(), hannTable(), kHannBits);
    x->window = gensym("cosine");
  } else {
    return;
  }
  x->windowIndex = index;
}

// Runs on the main thread after a change of mode and on the audio thread at each onset, so it uses
// the atomic copies only. Gains mode without an array falls back to the single channel.
void maxrixaOndrel_setSpatialParams(RixaOndrelSt *x) {
  float *gains = x->spatialGains.load();
  if (x->spatialModeShared.load() == 1 && gains)
    ondrel_setDistributionGains(&x->engine, gains);
  else
    ondrel_setDistributionChannel(&x->engine, x->spatialChannel.load());
}
