// The concatenative synthesiser rixa.concat~: plays the segments of a buffer~ (or the members of a
// polybuffer) that a time-tagged marker track of the same-named container cuts it into, one grain
// per engine onset, by marker index, by time or following a moving play position; and the module
// entry point that registers it.
#include <float.h>
#include <limits.h>
#include <math.h>
#include <string.h>

#include <algorithm>
#include <atomic>
#include <new>

#include "host/host.h"
#include "maxrixaglue.h"
#include "rixaondrel.h"
#include "rixarelaxed.h"
#include "rixatrack.h"
#include "segmentchoice.h"

namespace {

// A column setting. The audio thread reads the choice when it resolves the columns again; it is one
// word, so that a change is seen whole: 0 none, a symbol for a name (symbols live as long as the
// process), or (index << 1) | 1 for an index, negative ones counting from the last column.
struct ColumnSetting {
  t_atom value{};  // the attribute's value (main thread)
  std::atomic<uintptr_t> choice{0};
  int32_t resolved = -1;  // audio thread: column index, -1 none
};

static_assert(alignof(t_symbol) >= 2, "a symbol's address leaves the low bit for an index");

uintptr_t columnByName(t_symbol *name) { return reinterpret_cast<uintptr_t>(name); }
uintptr_t columnByIndex(int32_t index) { return (uintptr_t(uint32_t(index)) << 1) | 1u; }

// What the object last said was missing, so that it says it once for each binding: again only when
// the container, its name, the marker track id or the buffer index changed, or a track came between.
struct MissingMarkers {
  bool said = false;
  rixacont_st *container = nullptr;
  t_symbol *name = nullptr;
  t_atom id{};
  int32_t buffer = 0;
};

// Fields read by the audio thread are atomics written on the main thread; a change takes effect at
// the next block or onset. The `block*` fields are the audio thread's own, valid inside one block.
struct ConcatState {
  RixaClientTrackSt markerTrack;
  std::atomic<int32_t> columnsDirty{0};
  std::atomic<int32_t> markerIndex{0};
  std::atomic<double> markerTime{0};
  std::atomic<int32_t> markerMode{0};        // 0 index, 1 time, 2 play position
  t_atom_long markerChange = 0;              // atomic
  std::atomic<int32_t> lastMarkerIndex{-1};  // the audio thread's; reset by "position"
  double lastSegmentLength = 0;
  std::atomic<int32_t> periodRelative{1};
  ColumnSetting periodCol;
  std::atomic<double> period{0};
  std::atomic<double> periodFactor{0};
  std::atomic<int32_t> durationRelative{1};
  ColumnSetting durationCol;
  std::atomic<double> duration{100};
  std::atomic<double> durationFactor{1};
  std::atomic<int32_t> offsetFromColumn{1};
  ColumnSetting offsetCol;
  std::atomic<double> offset{5};
  std::atomic<int32_t> trigger{0};
  std::atomic<int64_t> outputMarker{0};
  std::atomic<int64_t> outputBuffer{0};
  t_clock *outputClock = nullptr;
  void *listOutlet = nullptr;
  const t_buffer *blockBuffer = nullptr;
  const RixaTrackSt *blockTrack = nullptr;
  int32_t blockSize = 0;
  MissingMarkers said;                    // main thread: what was last said missing
  std::atomic<bool> markersTaken{false};  // the audio thread took a track since then
};

typedef struct RixaConcatSt {
  RixaOndrelSt ondrel;
  ConcatState c;
} RixaConcatSt;

static_assert(sizeof(std::atomic<double>) == sizeof(double) &&
                  sizeof(std::atomic<int32_t>) == sizeof(int32_t),
              "attributes are read through the host as plain values");

t_class *s_class = nullptr;

t_object *ob(RixaConcatSt *x) { return &x->ondrel.synthBase.base.header; }
RixaClientObjectSt *client(RixaConcatSt *x) { return &x->ondrel.synthBase.base; }
RixaSynthObjectSt *synth(RixaConcatSt *x) { return &x->ondrel.synthBase; }
OndrelSt *engine(RixaConcatSt *x) { return &x->ondrel.engine; }
double sr(const RixaConcatSt *x) { return x->ondrel.synthBase.synth.dspSampleRate; }
// ms to output samples (periods, the play head).
double ms2frames(const RixaConcatSt *x, double ms) { return ms * sr(x) / 1000.0; }

// A finite number first.
bool number(long ac, const t_atom *av, double *v) {
  if (ac < 1 || !av || !rixaAtom_isFinite(av)) return false;
  *v = atom_getfloat(av);
  return true;
}

// ---------------------------------------------------------------------------------------------
// Audio thread: columns, the onset callback and the perform routine
// ---------------------------------------------------------------------------------------------

void resolveColumn(RixaConcatSt *x, const RixaTrackSt *t, ColumnSetting &s) {
  s.resolved = -1;
  const uintptr_t choice = s.choice.load(std::memory_order_acquire);
  if (choice == 0) return;
  if (!(choice & 1u)) {
    t_symbol *name = reinterpret_cast<t_symbol *>(choice);
    s.resolved = rixaTrack_getMxColIndexByName(t, name);
    if (s.resolved < 0) object_error(ob(x), "cannot find column '%s' in marker track", name->s_name);
  } else {
    const int32_t given = int32_t(uint32_t(choice >> 1));
    const int64_t i = given < 0 ? int64_t(given) + t->mxCols : given;
    if (i >= 0 && i < t->mxCols)
      s.resolved = int32_t(i);
    else
      object_error(ob(x), "cannot find column %d in marker track", int(given));
  }
}

// Marker i's value (ms) in a resolved column; the caller checked i against the block's size.
double columnValue(const RixaTrackSt *t, int32_t i, int32_t col) {
  if (col < 0 || col >= t->mxCols || !t->mxData) return 0;
  // The track's values may be edited in place while a block reads them: a relaxed atomic read.
  return rixaRelaxed_load(rixaTrack_getFrameData(t, i) + col);
}

// Marker i's value (ms) in a resolved column as the choice of period or duration takes it; null
// without a column.
const double *columnOf(const RixaTrackSt *t, int32_t i, const ColumnSetting &s, double *value) {
  if (s.resolved < 0) return nullptr;
  *value = columnValue(t, i, s.resolved);
  return value;
}

// Whether the marker track reference holds a track or will at the next block.
bool holdsMarkers(const RixaConcatSt *x) {
  const RixaReferenceSt &ref = x->c.markerTrack.reference;
  RixaTrackSt *pending = __atomic_load_n(&ref.pending, __ATOMIC_SEQ_CST);
  if (pending != RIXA_REFERENCE_IDLE) return pending != nullptr;
  return rixaReference_getCurrent(&ref) != nullptr;
}

// Says why there are no markers, once for each situation (main thread: at the DSP start and after
// the audio thread took another track or none).
void complainMissingMarkers(RixaConcatSt *x) {
  ConcatState &c = x->c;
  const RixaClientSt &cl = client(x)->client;
  const t_atom &id = c.markerTrack.trackId;
  // Nothing asked for, nothing to say.
  if ((!cl.containerName && !cl.containerObject) || (cl.containerObject && id.a_type == A_NOTHING)) return;
  // A track taken in between (it may be gone again by now) makes a new situation.
  if (c.markersTaken.exchange(false)) c.said.said = false;
  if (holdsMarkers(x)) {
    c.said.said = false;
    return;
  }
  const bool same =
      c.said.said && c.said.container == cl.containerObject && c.said.name == cl.containerName &&
      c.said.id.a_type == id.a_type && c.said.buffer == cl.bufferIndex &&
      (id.a_type == A_NOTHING || (id.a_type == A_SYM ? c.said.id.a_w.w_sym == id.a_w.w_sym
                                                     : atom_getfloat(&c.said.id) == atom_getfloat(&id)));
  if (same) return;
  c.said = {true, cl.containerObject, cl.containerName, id, cl.bufferIndex};
  maxrixaClient_complainMissingTrack(client(x), &c.markerTrack);
}

void outputSegment(RixaConcatSt *x) {
  t_atom a[2];
  atom_setlong(a, x->c.outputMarker.load());
  atom_setlong(a + 1, x->c.outputBuffer.load());
  outlet_list(x->c.listOutlet, nullptr, 2, a);
}

double synthCallback(void *user, double onset) {
  auto *x = static_cast<RixaConcatSt *>(user);
  ConcatState &c = x->c;
  OndrelSt *e = engine(x);
  const RixaTrackSt *t = c.blockTrack;
  const int32_t size = c.blockSize;
  maxrixaOndrel_setSource(&x->ondrel, c.blockBuffer);
  // Periods and the play head count output samples; durations and offsets frames of the sound.
  const double samplesPerMs = sr(x) / 1000.0;
  const double framesPerMs = maxrixaOndrel_sourceFramesPerMs(&x->ondrel);
  if (c.columnsDirty.exchange(0)) {
    resolveColumn(x, t, c.periodCol);
    resolveColumn(x, t, c.durationCol);
    resolveColumn(x, t, c.offsetCol);
  }
  ondrel_setSourceMarkerTableSize(e, size);

  double value;
  int32_t mode = c.markerMode.load();
  if (mode == 1) {
    c.markerIndex.store(ondrel_getMarkerIndex(e, -1, c.markerTime.load()));
    c.markerMode.store(mode = 0);
  }
  if (mode == 2) {
    const SegmentHeadChoice h =
        segmentChoice_followHead(t->timeTags, size, e->playPosition.load() / samplesPerMs,
                                 e->pendingSpeed.load(), e->segmentBegin.load() / samplesPerMs,
                                 e->segmentEnd.load() / samplesPerMs, c.lastMarkerIndex.load(), samplesPerMs);
    if (h.setsPeriod) ondrel_setPeriod(e, h.period);
    if (h.index < 0) return 0;
    c.markerIndex.store(h.index);
    // Not reached yet: the engine waits the way to it, given as frames of the sound.
    if (h.waitMs > 0) return h.waitMs * framesPerMs;
  } else {
    const int32_t i = segmentChoice_wrapIndex(c.markerIndex.load(), size);
    c.markerIndex.store(i);
    const SegmentPeriod p{c.periodRelative.load() != 0, c.period.load(), c.periodFactor.load()};
    ondrel_setPeriod(e, segmentChoice_period(p, columnOf(t, i, c.periodCol, &value), samplesPerMs));
  }
  const int32_t i = c.markerIndex.load();

  const SegmentDuration d{c.durationRelative.load() != 0, c.duration.load(), c.durationFactor.load()};
  ondrel_setDuration(e, segmentChoice_duration(d, columnOf(t, i, c.durationCol, &value), framesPerMs));
  const bool fromColumn = c.offsetFromColumn.load() && c.offsetCol.resolved >= 0;
  ondrel_setOffset(e, framesPerMs * (fromColumn ? columnValue(t, i, c.offsetCol.resolved) : c.offset.load()));
  maxrixaOndrel_setSpatialParams(&x->ondrel);

  if (!(__atomic_load_n(&c.markerChange, __ATOMIC_RELAXED) && i == c.lastMarkerIndex)) {
    c.lastMarkerIndex = i;
    c.lastSegmentLength = ondrel_synthGrainSegmented(e, onset, i);
  }
  c.outputMarker.store(c.lastMarkerIndex);
  c.outputBuffer.store(int64_t(__atomic_load_n(&client(x)->client.bufferIndex, __ATOMIC_RELAXED)) + 1);
  clock_delay(c.outputClock, 0);
  return c.lastSegmentLength;
}

void zeroOutputs(RixaConcatSt *x, long n) {
  const RixaSynthSt &s = synth(x)->synth;
  for (int32_t o = 0; o < s.numOutputs; ++o)
    if (s.outVectors[o]) memset(s.outVectors[o], 0, sizeof(t_sample) * size_t(n));
}

// Renders one block when the buffer, the marker track and the engine's buffers are all there;
// returns whether it did.
bool renderBlock(RixaConcatSt *x, long n) {
  ConcatState &c = x->c;
  OndrelSt *e = engine(x);
  RixaReferenceSt *ref = &c.markerTrack.reference;
  t_buffer *b = audioBufferReference_getBuffer(
      &synth(x)->audioBuffer, __atomic_load_n(&client(x)->client.bufferIndex, __ATOMIC_RELAXED));
  if (rixaReference_update(ref)) {
    RixaTrackSt *t = rixaReference_getCurrent(ref);
    if (t && t->timeTags) {
      ondrel_setSourceMarkerTable(e, t->timeTags, 1, t->capacity, 0.001);
      c.markersTaken.store(true);
    }
    defer_low(x, asMethod(complainMissingMarkers), nullptr, 0, nullptr);
    c.lastMarkerIndex = -1;
    c.columnsDirty.store(1);
  }
  const RixaTrackSt *t = rixaReference_getCurrent(ref);
  if (!b || !t || !t->timeTags || !e->ring) return false;
  // The size once per block: frames appended meanwhile wait for the next one.
  const int32_t size = std::min(__atomic_load_n(&t->size, __ATOMIC_ACQUIRE), t->capacity);
  if (size <= 0) return false;
  bool rendered = false;
  if (buffer_enteruse(b)) {
    c.blockBuffer = b;
    c.blockTrack = t;
    c.blockSize = size;
    if (c.trigger.exchange(0)) ondrel_syncGrainTime(e);
    // Grains copy the sound as plain memory unless a view is editing samples in place right now.
    const int steady = audioBuffer_enterSteadyRead();
    ondrel_setSourceSteady(e, steady);
    ondrel_processWithCallback(e, synth(x)->synth.outVectors, int32_t(n), synthCallback, x);
    ondrel_setSourceSteady(e, 0);
    if (steady) audioBuffer_leaveSteadyRead();
    c.blockBuffer = nullptr;
    rendered = true;
  }
  buffer_leaveuse(b);
  return rendered;
}

t_int *performDSP(t_int *w) {
  auto *x = reinterpret_cast<RixaConcatSt *>(w[1]);
  const long n = long(w[2]);
  if (x->ondrel.synthBase.base.signalHeader.z_disabled) return w + 3;
  bool rendered = false;
  if (maxrixaSynth_enterAudio(synth(x))) {
    rendered = renderBlock(x, n);
    maxrixaSynth_leaveAudio(synth(x));
  }
  if (!rendered) {
    // Nothing to play from: what was playing is cut, and time goes on, so that the rest of a cut
    // grain never comes back when sound returns.
    ondrel_processSilent(engine(x), nullptr, int32_t(n));
    zeroOutputs(x, n);
  }
  return w + 3;
}

// ---------------------------------------------------------------------------------------------
// Main thread: messages
// ---------------------------------------------------------------------------------------------

int clientCondition(RixaTrackSt *track, int32_t, void *arg) {
  static_cast<RixaConcatSt *>(arg)->c.columnsDirty.store(1);
  return track && track->timeTags;
}

void concatDsp(RixaConcatSt *x, t_signal **sp, short *) {
  // A buffer~ made under the name since it was last checked plays from the first block on.
  audioBufferReference_updateBuffer(&synth(x)->audioBuffer);
  complainMissingMarkers(x);
  maxrixaOndrel_initDsp(&x->ondrel, performDSP, sp);
}

void concatAssist(RixaConcatSt *x, void *, long m, long a, char *s) {
  const char *text = "messages";
  if (m == 2) text = a >= synth(x)->synth.numOutputs ? "current marker and buffer index" : "synthesis output";
  snprintf(s, 512, "%s", text);
}

void concatBang(RixaConcatSt *x, t_symbol *s, long ac, t_atom *) {
  // Arguments are refused by the object itself, in one line.
  if (ac > 0) return object_error(ob(x), "invalid arguments for %s", s->s_name);
  x->c.trigger.store(1);
}

// "segment" [index [buffer index]]: a bad index or a buffer the container does not have changes
// nothing and starts nothing.
void concatSegment(RixaConcatSt *x, t_symbol *, long ac, t_atom *av) {
  if (ac > 2 || (ac >= 1 && !rixaAtom_isFinite(av)) || (ac >= 2 && !rixaAtom_isFinite(av + 1)))
    return object_error(ob(x), "invalid arguments for segment");
  if (ac >= 2) {
    const t_atom_long buffer = atom_getlong(av + 1);
    const int32_t buffers = maxrixaClient_numBuffers(client(x));
    if (buffer < 1 || (buffers > 0 && buffer > buffers))
      return object_error(ob(x), "invalid buffer index %ld for segment", long(buffer));
    maxrixaClient_setBufferIndex(client(x), buffer);
  }
  if (ac >= 1) x->c.markerIndex.store(rixaAtom_int32(av));
  x->c.trigger.store(1);
}

void concatMarkerIndex(RixaConcatSt *x, t_symbol *, long ac, t_atom *av) {
  if (ac != 1 || !rixaAtom_isFinite(av)) return object_error(ob(x), "invalid argument for marker index");
  x->c.markerIndex.store(rixaAtom_int32(av));
  x->c.markerMode.store(0);
}

void concatMarkerTime(RixaConcatSt *x, t_symbol *, long ac, t_atom *av) {
  double v;
  if (!number(ac, av, &v)) return object_error(ob(x), "invalid or missing argument for markertime");
  x->c.markerTime.store(v);
  x->c.markerMode.store(1);
}

void concatPosition(RixaConcatSt *x, t_symbol *, long ac, t_atom *av) {
  ConcatState &c = x->c;
  OndrelSt *e = engine(x);
  if (ac >= 1 && av->a_type == A_SYM && av->a_w.w_sym == gensym("stop")) {
    if (c.markerMode.load() == 2) {
      ondrel_setPlaySegment(e, -DBL_MAX, DBL_MAX);
      ondrel_setPlaySpeed(e, 0);
    }
    return;
  }
  double p;
  if (!number(ac, av, &p) || ac > 2 || (ac == 2 && !rixaAtom_isFinite(av + 1)))
    return object_error(ob(x), "invalid or missing argument for position");
  p = ms2frames(x, p);
  const double r = ac == 2 ? ms2frames(x, atom_getfloat(av + 1)) : 0.0;
  const SegmentHeadMove m = segmentChoice_moveHead(ondrel_getPlayPosition(e), p, r);
  if (m.jump) {
    ondrel_setPlayPosition(e, p);
    ondrel_setPlaySegment(e, m.begin, m.end);
    ondrel_setPlaySpeed(e, 0);
  } else {
    ondrel_setPlaySegment(e, m.begin, m.end);
    ondrel_setPlaySpeed(e, m.speed);
    // The head plays from where it is: the marker it reaches first sounds at once or when reached.
    c.trigger.store(1);
    c.period.store(0);
    c.periodFactor.store(1.0 / fabs(m.speed));
    c.periodRelative.store(1);
  }
  ondrel_setPlayMode(e, 0);
  c.markerMode.store(2);
  c.lastMarkerIndex = -1;
}

void concatRefer(RixaConcatSt *x, t_symbol *s, long ac, t_atom *av) {
  maxrixaSynth_refer(synth(x), s, ac, av);
  x->c.columnsDirty.store(1);
}

// ---------------------------------------------------------------------------------------------
// Attributes
// ---------------------------------------------------------------------------------------------

// Each setter posts one line for a value it refuses and changes nothing; the host adds no other.
t_max_err setMarkers(RixaConcatSt *x, t_object *, long ac, t_atom *av) {
  if (ac < 1 || !av) {
    object_error(ob(x), "missing argument for markers");
    return MAX_ERR_NONE;
  }
  if (ac > 1 || !maxrixaClient_trackIdFits(client(x), av)) {
    object_error(ob(x), "invalid argument for markers: a track name, or a track number from 1");
    return MAX_ERR_NONE;
  }
  maxrixaClient_setTrackId(client(x), &x->c.markerTrack, av);
  x->c.columnsDirty.store(1);
  return MAX_ERR_NONE;
}

// "period" and "periodfactor": a positive value while both were 0 starts playing, 0 stops.
template <bool Factor>
t_max_err setPeriod(RixaConcatSt *x, t_object *, long ac, t_atom *av) {
  ConcatState &c = x->c;
  double v;
  if (ac != 1 || !number(ac, av, &v) || v < 0) {
    object_error(ob(x), Factor ? "invalid or missing argument for period factor: 0 or more"
                               : "invalid or missing argument for period: 0 or more ms");
    return MAX_ERR_NONE;
  }
  if (v == 0) {
    c.trigger.store(0);
  } else if (c.period.load() == 0 && c.periodFactor.load() == 0) {
    c.trigger.store(1);
  }
  c.period.store(Factor ? 0 : v);
  c.periodFactor.store(Factor ? v : 0);
  c.periodRelative.store(Factor ? 1 : 0);
  return MAX_ERR_NONE;
}

template <bool Factor>
t_max_err setDuration(RixaConcatSt *x, t_object *, long ac, t_atom *av) {
  double v;
  if (ac != 1 || !number(ac, av, &v) || v < 0) {
    object_error(ob(x), Factor ? "invalid or missing argument for duration factor: 0 or more"
                               : "invalid or missing argument for duration: 0 or more ms");
    return MAX_ERR_NONE;
  }
  x->c.duration.store(Factor ? 0 : v);
  x->c.durationFactor.store(Factor ? v : 0);
  x->c.durationRelative.store(Factor ? 1 : 0);
  return MAX_ERR_NONE;
}

t_max_err setOffset(RixaConcatSt *x, t_object *, long ac, t_atom *av) {
  double v;
  if (ac != 1 || !number(ac, av, &v)) {
    object_error(ob(x), "invalid or missing argument for offset");
    return MAX_ERR_NONE;
  }
  x->c.offset.store(v);
  x->c.offsetFromColumn.store(0);
  return MAX_ERR_NONE;
}

// Read by the audio thread at each onset: stored atomically, as the setters above store theirs.
t_max_err setMarkerChange(RixaConcatSt *x, t_object *, long ac, t_atom *av) {
  if (ac != 1 || !av || !rixaAtom_isFinite(av) || (rixaAtom_int32(av) != 0 && rixaAtom_int32(av) != 1)) {
    object_error(ob(x), "invalid or missing argument for markerchange: 0 or 1");
    return MAX_ERR_NONE;
  }
  __atomic_store_n(&x->c.markerChange, t_atom_long(atom_getlong(av)), __ATOMIC_RELAXED);
  return MAX_ERR_NONE;
}

// Stores a column given by number or name; anything else clears it. True when one was stored.
bool setColumn(ColumnSetting &s, long ac, t_atom *av) {
  if (ac >= 1 && av && (rixaAtom_isNumber(av) || rixaAtom_isSymbol(av))) {
    s.value = *av;
    s.choice.store(rixaAtom_isSymbol(av) ? columnByName(av->a_w.w_sym) : columnByIndex(rixaAtom_int32(av)),
                   std::memory_order_release);
    return true;
  }
  s.value.a_type = A_NOTHING;
  s.value.a_w.w_long = 0;
  s.choice.store(0, std::memory_order_release);
  return false;
}

template <ColumnSetting ConcatState::*Column>
t_max_err setColumnAttribute(RixaConcatSt *x, t_object *, long ac, t_atom *av) {
  const bool stored = setColumn(x->c.*Column, ac, av);
  if (Column == &ConcatState::offsetCol) x->c.offsetFromColumn.store(stored ? 1 : 0);
  x->c.columnsDirty.store(1);
  return MAX_ERR_NONE;
}

template <ColumnSetting ConcatState::*Column>
t_max_err getColumnAttribute(RixaConcatSt *x, t_object *, long *ac, t_atom **av) {
  if (!ac || !av) return MAX_ERR_GENERIC;
  t_atom *a = maxrixaGlue_getterAtoms(ac, av, 1);
  if (!a) return MAX_ERR_GENERIC;
  *a = (x->c.*Column).value;
  return MAX_ERR_NONE;
}

// ---------------------------------------------------------------------------------------------
// Creation and freeing
// ---------------------------------------------------------------------------------------------

void concatFree(RixaConcatSt *x) {
  dsp_free(&x->ondrel.synthBase.base.signalHeader);
  if (x->c.outputClock) clock_free(x->c.outputClock);
  maxrixaOndrel_deinit(&x->ondrel);
  x->c.~ConcatState();
}

void *concatNew(t_symbol *, long ac, t_atom *av) {
  auto *x = static_cast<RixaConcatSt *>(object_alloc(s_class));
  if (!x) return nullptr;
  new (&x->c) ConcatState();
  x->c.listOutlet = outlet_new(x, nullptr);
  const long leading = attr_args_offset(short(ac), av);
  const bool made = maxrixaOndrel_init(&x->ondrel, leading, av);
  x->c.outputClock = clock_new(x, asMethod(outputSegment));
  maxrixaClient_addTrack(client(x), &x->c.markerTrack, clientCondition, x, "marker track");
  if (!made || !x->c.outputClock) {
    object_error(ob(x), "out of memory");
    object_free(x);
    return nullptr;
  }
  t_atom five;
  atom_setfloat(&five, 5);
  object_attr_setvalueof(x, gensym("attack"), 1, &five);
  object_attr_setvalueof(x, gensym("release"), 1, &five);
  maxrixaOndrel_setWindow(&x->ondrel, MaxRixaOndrelWindow_trapezoid);
  if (leading >= 3) setMarkers(x, nullptr, 1, av + 2);
  attr_args_process(x, short(ac), av);
  return x;
}

}  // namespace

HOST_EXPORT void ext_main(void *) {
  if (class_findbyname(CLASS_BOX, gensym("rixa.concat~"))) return;
  t_class *c = class_new("rixa.concat~", asMethod(concatNew), asMethod(concatFree),
                         long(sizeof(RixaConcatSt)), nullptr, A_GIMME, 0);
  if (!c) return;
  maxrixaOndrel_initClass(c);
  class_addmethod(c, asMethod(concatDsp), "dsp", A_CANT, 0);
  class_addmethod(c, asMethod(concatAssist), "assist", A_CANT, 0);
  class_addmethod(c, asMethod(concatBang), "bang", A_GIMME, 0);
  class_addmethod(c, asMethod(concatSegment), "segment", A_GIMME, 0);
  class_addmethod(c, asMethod(concatMarkerIndex), "markerindex", A_GIMME, 0);
  class_addmethod(c, asMethod(concatMarkerTime), "markertime", A_GIMME, 0);
  class_addmethod(c, asMethod(concatPosition), "position", A_GIMME, 0);
  class_addmethod(c, asMethod(concatRefer), "refer", A_GIMME, 0);

  maxrixaSynth_addAttribute(c, "markers", "atom", nullptr, asMethod(setMarkers),
                            calcoffset(RixaConcatSt, c.markerTrack.trackId), "Marker Track Id", "10");
  maxrixaSynth_addAttribute(c, "markerchange", "long", nullptr, asMethod(setMarkerChange),
                            calcoffset(RixaConcatSt, c.markerChange), "Don't Repeat Marker Index", "11");
  CLASS_ATTR_STYLE(c, "markerchange", 0, "onoff");
  maxrixaSynth_addAttribute(c, "period", "float64", nullptr, asMethod(setPeriod<false>),
                            calcoffset(RixaConcatSt, c.period), "Period", "20");
  maxrixaSynth_addAttribute(c, "periodfactor", "float64", nullptr, asMethod(setPeriod<true>),
                            calcoffset(RixaConcatSt, c.periodFactor), "Period Factor", "21");
  maxrixaSynth_addAttribute(c, "periodcol", "atom", asMethod(getColumnAttribute<&ConcatState::periodCol>),
                            asMethod(setColumnAttribute<&ConcatState::periodCol>), -1, "Period Marker Column",
                            "22");
  maxrixaSynth_addAttribute(c, "duration", "float64", nullptr, asMethod(setDuration<false>),
                            calcoffset(RixaConcatSt, c.duration), "Duration", "30");
  maxrixaSynth_addAttribute(c, "durationfactor", "float64", nullptr, asMethod(setDuration<true>),
                            calcoffset(RixaConcatSt, c.durationFactor), "Duration Factor", "31");
  maxrixaSynth_addAttribute(c, "durationcol", "atom", asMethod(getColumnAttribute<&ConcatState::durationCol>),
                            asMethod(setColumnAttribute<&ConcatState::durationCol>), -1,
                            "Duration Marker Column", "32");
  maxrixaSynth_addAttribute(c, "offset", "float64", nullptr, asMethod(setOffset),
                            calcoffset(RixaConcatSt, c.offset), "Offset", "40");
  maxrixaSynth_addAttribute(c, "offsetcol", "atom", asMethod(getColumnAttribute<&ConcatState::offsetCol>),
                            asMethod(setColumnAttribute<&ConcatState::offsetCol>), -1, "Offset Marker Column",
                            "41");
  for (const char *name : {"period", "periodfactor", "duration", "durationfactor"})
    maxrixaGlue_declareRange(c, name, 0, INFINITY);
  gensym("stop");
  if (class_register(CLASS_BOX, c) != MAX_ERR_NONE) {
    class_free(c);
    return;
  }
  s_class = c;
}
