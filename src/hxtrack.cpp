// Track message bodies, properties and data queries, shared by the holders' "track" message and rixa.track.
#include "hxtrack.h"

#include "rixacont.h"
#include "rixaparams.h"
#include "rixasdif.h"

#include "hostaux.h"
#include "rixatext.h"

#include <float.h>
#include <limits.h>
#include <math.h>
#include <pthread.h>
#include <stdio.h>
#include <string.h>

#include <mutex>

namespace {

// ---------------------------------------------------------------------------------------------
// Words and the property table
// ---------------------------------------------------------------------------------------------

// Interned once per module by maxrixaTrack_init; read-only afterwards.
struct Words {
  t_symbol *none, *label, *sdif, *txt, *repeatedtimes;
};
Words gWords;

const char *const kPropNames[RIXA_PROP_COUNT] = {
    "<unknown>",  "name",       "maxsize",    "size",         "matrixrows",   "matrixcols", "matrixrowsvar",
    "matrixcolnames", "extradata", "timetagged", "samplerate", "sampleperiod", "sampleoffset", "silent"};

// Property name -> number, "get" + name -> minus number. Built once, then only read (lookups do
// not change the table), so no lock is needed after the one-time build.
RixaHashSt gPropTable;
std::once_flag gInitOnce;

void buildTables() {
  gWords.none = gensym("none");
  gWords.label = gensym("label");
  gWords.sdif = gensym("sdif");
  gWords.txt = gensym("txt");
  gWords.repeatedtimes = gensym("repeatedtimes");
  rixaHash_init(&gPropTable, 2);
  for (int i = 0; i < RIXA_PROP_COUNT; i++) {
    t_atom key, value;
    char getName[64];
    atom_setsym(&key, gensym(kPropNames[i]));
    atom_setlong(&value, i);
    rixaHash_insert(&gPropTable, &key, &value);
    snprintf(getName, sizeof getName, "get%s", kPropNames[i]);
    atom_setsym(&key, gensym(getName));
    atom_setlong(&value, -i);
    rixaHash_insert(&gPropTable, &key, &value);
  }
}

// ---------------------------------------------------------------------------------------------
// Atoms
// ---------------------------------------------------------------------------------------------

bool isNumber(const t_atom *a) { return a->a_type == A_LONG || a->a_type == A_FLOAT; }
bool isSymbol(const t_atom *a) { return a->a_type == A_SYM && a->a_w.w_sym; }

double atomDouble(const t_atom *a) {
  return a->a_type == A_LONG ? double(a->a_w.w_long) : a->a_w.w_float;
}

// A time (or other double setting) from an atom: a number that is not NaN, which would break the
// order of time tags and every search on them.
bool atomTime(const t_atom *a, double *t) {
  if (!isNumber(a)) return false;
  double v = atomDouble(a);
  if (v != v) return false;
  *t = v;
  return true;
}

// One end of a sampling range: the value there and the fixed value its reciprocal setting takes.
struct SamplingBound {
  double value, other;
};

// Stores v clamped into [lo, hi] and its reciprocal (1000 / v, the bound's own value at a bound):
// rate and period are two views of one setting.
void setClampedReciprocal(double v, SamplingBound lo, SamplingBound hi, double *value, double *other) {
  SamplingBound b = v <= lo.value ? lo : v >= hi.value ? hi : SamplingBound{v, 1000.0 / v};
  *value = b.value;
  *other = b.other;
}

// ---------------------------------------------------------------------------------------------
// Element selection
// ---------------------------------------------------------------------------------------------

// Where the selected values of one frame lie: count values from first, step apart.
struct Sel {
  int32_t count;
  int32_t first;
  int32_t step;
};

// The selection over a frame of rows rows (the full mxRows for writing and statistics; a frame's
// own row count for whole-frame and column reads). A negative index selects nothing, so that an
// unresolved column name never lands on another column.
Sel selectionFor(const RixaTrackSt *t, int row, int col, int32_t rows) {
  if (!t->mxData || t->mxCols < 1 || row < 0 || col < 0) return {0, 0, 0};
  int32_t R = t->mxRows, C = t->mxCols;
  int32_t r = row == RIXA_ALL ? 0 : (row < R - 1 ? row : R - 1);
  int32_t c = col == RIXA_ALL ? 0 : (col < C - 1 ? col : C - 1);
  if (row == RIXA_ALL && col == RIXA_ALL) return {rows * C, 0, 1};
  if (row == RIXA_ALL) return {rows, c, C};
  if (col == RIXA_ALL) return {C, C * r, 1};
  return {1, C * r + c, 0};
}

Sel writeSelection(const RixaTrackSt *t, int row, int col) { return selectionFor(t, row, col, t->mxRows); }

int32_t frameRows(const RixaTrackSt *t, int32_t frame) {
  return t->mxVarRows ? t->mxVarRows[frame] : t->mxRows;
}

// Reading: whole frames and columns follow the frame's row count, a row or an element does not.
Sel readSelection(const RixaTrackSt *t, int row, int col, int32_t frame) {
  return selectionFor(t, row, col, frameRows(t, frame));
}

// Sets a variable-rows frame's row count, zeroing rows that grow.
void setFrameRows(RixaTrackSt *t, int32_t frame, int32_t rows) {
  if (!t->mxVarRows) return;
  if (rows < 0) rows = 0;
  if (rows > t->mxRows) rows = t->mxRows;
  if (rows > t->mxVarRows[frame])
    rixaTrack_assureMatrixRows(t, frame, rows, 1);
  else
    t->mxVarRows[frame] = rows;
}

// Adjusts a variable-rows frame's row count for n values written under the selection.
void adjustRowsForWrite(RixaTrackSt *t, int32_t frame, int row, int col, int32_t n) {
  if (!t->mxVarRows || n < 1) return;
  int32_t R = t->mxRows, C = t->mxCols;
  if (row == RIXA_ALL && col == RIXA_ALL) {
    setFrameRows(t, frame, int32_t((int64_t(n) + C - 1) / C));
    return;
  }
  int32_t need = row == RIXA_ALL ? R : (row < R - 1 ? row : R - 1) + 1;
  if (t->mxVarRows[frame] < need) setFrameRows(t, frame, need);
}

// Writes up to the selection's number of values from the atoms into one frame; non-numbers keep
// their slot. Returns the atoms taken.
int32_t writeValues(RixaTrackSt *t, int32_t frame, int row, int col, const t_atom *av, long ac) {
  Sel s = writeSelection(t, row, col);
  int32_t n = ac < s.count ? int32_t(ac) : s.count;
  if (n < 1) return 0;
  adjustRowsForWrite(t, frame, row, col, n);
  float *data = rixaTrack_getFrameData(t, frame);
  for (int32_t k = 0; k < n; k++)
    if (isNumber(&av[k])) data[s.first + int64_t(k) * s.step] = float(atomDouble(&av[k]));
  return n;
}

// A negative row or column (a column name that did not resolve) makes the whole message do
// nothing: taking its atoms as times or labels instead would edit the wrong thing.
bool badSelection(int row, int col) { return row < 0 || col < 0; }

bool hasLabels(const RixaTrackSt *t) { return t->nonNumType == RIXA_NONNUM_LABEL && t->nonNumData; }

// Atoms one frame takes in "set", "insert" and "append": time, values, label.
int32_t atomsPerFrame(const RixaTrackSt *t, int row, int col) {
  return writeSelection(t, row, col).count + (hasLabels(t) ? 1 : 0) + (t->timeTags ? 1 : 0);
}

// Frames that n atoms fill at p atoms per frame, in int32.
int32_t framesFor(long n, int32_t p) {
  if (n < 1 || p < 1) return 0;
  int64_t f = (int64_t(n) + p - 1) / p;
  return f > INT32_MAX ? INT32_MAX : int32_t(f);
}

// The highest tag frames written up to end - 1 may take: the tag of the first frame after them,
// read once before writing; no bound when the writing reaches the last frame.
double upperTimeBound(const RixaTrackSt *t, int32_t end) {
  return t->timeTags && end < t->size ? t->timeTags[end] : HUGE_VAL;
}

// Writes frame f's tag from the atom (a non-number keeps it), raised to the previous frame's tag
// and lowered to the bound, so that the tags stay in order.
void writeTime(RixaTrackSt *t, int32_t f, const t_atom *a, double upper) {
  double time = t->timeTags[f];
  atomTime(a, &time);
  if (f > 0 && time < t->timeTags[f - 1]) time = t->timeTags[f - 1];
  if (time > upper) time = upper;
  t->timeTags[f] = time;
}

// Writes one frame's values and then, on a label track, its label (a non-symbol is skipped).
// Returns the atoms taken.
long writeValuesAndLabel(RixaTrackSt *t, int32_t f, int row, int col, const t_atom *av, long ac) {
  long pos = writeValues(t, f, row, col, av, ac);
  if (hasLabels(t) && pos < ac) {
    if (isSymbol(&av[pos])) t->nonNumData[f] = av[pos].a_w.w_sym;
    pos++;
  }
  return pos;
}

// Fills frames first .. first + n - 1 from the atoms, frame after frame: time, values, label.
void fillFrames(RixaTrackSt *t, int row, int col, int32_t first, int32_t n, const t_atom *av, long ac) {
  int32_t end = first + n;
  double upper = upperTimeBound(t, end);
  long pos = 0;
  for (int32_t f = first; f < end && pos < ac; f++) {
    if (t->timeTags) writeTime(t, f, &av[pos++], upper);
    pos += writeValuesAndLabel(t, f, row, col, av + pos, ac - pos);
  }
}

// The frame index atom of "set", "insert", "setmatrix", "settime" and "setlabel": a non-number
// counts as 0 and is skipped all the same.
int32_t leadingIndex(const t_atom *av) { return isNumber(&av[0]) ? rixacont_atomInt32(&av[0]) : 0; }

// ---------------------------------------------------------------------------------------------
// Query output
// ---------------------------------------------------------------------------------------------

// One outgoing atom list: 256 atoms inline, a heap block beyond that, never more than
// RIXA_QUERY_MAX_ATOMS. Owns its heap block.
class AtomList {
 public:
  AtomList() = default;
  AtomList(const AtomList &) = delete;
  AtomList &operator=(const AtomList &) = delete;
  ~AtomList() {
    if (atoms_ != inline_) sysmem_freeptr(atoms_);
  }

  // Room for n more atoms; false when that passes the cap or memory runs out.
  bool reserve(long n) {
    if (n < 0 || n > RIXA_QUERY_MAX_ATOMS - count_) return false;
    long need = count_ + n;
    if (need <= room_) return true;
    long room = room_ * 2;
    while (room < need) room *= 2;
    if (room > RIXA_QUERY_MAX_ATOMS) room = RIXA_QUERY_MAX_ATOMS;
    t_atom *block = static_cast<t_atom *>(sysmem_newptr(room * long(sizeof(t_atom))));
    if (!block) {
      failed_ = true;
      return false;
    }
    memcpy(block, atoms_, size_t(count_) * sizeof(t_atom));
    if (atoms_ != inline_) sysmem_freeptr(atoms_);
    atoms_ = block;
    room_ = room;
    return true;
  }
  void addFloat(double v) { atom_setfloat(&atoms_[count_++], v); }
  // Values written in place after the last atom (within reserved room) join the list.
  t_atom *end() { return atoms_ + count_; }
  void commit(long n) { count_ += n; }
  void truncate(long n) {
    if (n >= 0 && n < count_) count_ = n;
  }
  void addAtom(const t_atom &a) { atoms_[count_++] = a; }
  long count() const { return count_; }
  t_atom *atoms() { return atoms_; }
  bool memoryFailed() const { return failed_; }

 private:
  t_atom inline_[256];
  t_atom *atoms_ = inline_;
  long count_ = 0;
  long room_ = 256;
  bool failed_ = false;
};

// Says on the console why a result was cut.
void reportCut(AtomList &list, const char *message) {
  if (list.memoryFailed())
    error("out of memory for the output of message %s", message);
  else
    error("output of message %s cut to %d values", message, RIXA_QUERY_MAX_ATOMS);
}

// Starts a result list with the prefix; false, said on the console, when even the prefix does
// not fit, for results without their prefix would reach the wrong receiver.
bool startList(AtomList &list, long prefixc, const t_atom *prefixv, const char *message) {
  if (prefixc < 0) prefixc = 0;
  if (!list.reserve(prefixc)) {
    reportCut(list, message);
    return false;
  }
  for (long i = 0; i < prefixc; i++) list.addAtom(prefixv[i]);
  return true;
}

// Sends prefix + results: a symbol first makes a message of it, anything else goes as a list.
// Nothing goes out when there are no results.
void sendList(void *outlet, AtomList &list, long prefixc) {
  if (!outlet || list.count() <= (prefixc > 0 ? prefixc : 0)) return;
  t_atom *a = list.atoms();
  long n = list.count();
  if (isSymbol(&a[0]))
    outlet_anything(outlet, a[0].a_w.w_sym, short(n - 1), a + 1);
  else
    outlet_list(outlet, nullptr, short(n), a);
}

// The frame range of "get", "getmatrix", "gettime" and "getlabel": [index [count]]. False when
// the range is empty.
bool frameRange(const RixaTrackSt *t, long ac, const t_atom *av, int32_t *first, int32_t *count) {
  int32_t size = t->size;
  if (size < 1) return false;
  int32_t start = 0;
  int64_t n = size;
  if (ac > 0 && isNumber(&av[0])) {
    start = rixaTrack_clipIndex(t, rixacont_atomInt32(&av[0]));
    n = 1;
  }
  if (ac > 1 && isNumber(&av[1])) {
    n = rixacont_atomInt32(&av[1]);
    if (n < 1) n = int64_t(size) + n;
    if (n < 0) n = 0;
  }
  if (n > int64_t(size) - start) n = int64_t(size) - start;
  *first = start;
  *count = int32_t(n);
  return n > 0;
}

// Appends the selected values of one frame; false when they do not fit.
bool addFrameValues(AtomList &list, const RixaTrackSt *t, int row, int col, int32_t frame) {
  Sel s = readSelection(t, row, col, frame);
  if (s.count < 1) return true;
  if (!list.reserve(s.count)) return false;
  const float *data = rixaTrack_getFrameData(t, frame);
  for (int32_t k = 0; k < s.count; k++) list.addFloat(data[s.first + int64_t(k) * s.step]);
  return true;
}

// Frames of a range, each as time, values and label as asked; whole frames only.
void sendFrames(RixaTrackSt *t, int row, int col, bool times, bool values, bool labels, long ac,
                const t_atom *av, void *outlet, long prefixc, const t_atom *prefixv, const char *message) {
  int32_t first, count;
  if (!frameRange(t, ac, av, &first, &count)) return;
  AtomList list;
  if (!startList(list, prefixc, prefixv, message)) return;
  for (int32_t f = first; f < first + count; f++) {
    long mark = list.count();
    bool fits = true;
    if (times) {
      fits = list.reserve(1);
      if (fits) list.addFloat(t->timeTags[f]);
    }
    if (fits && values) fits = addFrameValues(list, t, row, col, f);
    if (fits && labels) {
      fits = list.reserve(1);
      if (fits) {
        t_atom a;
        atom_setsym(&a, t->nonNumData[f] ? static_cast<t_symbol *>(t->nonNumData[f]) : gensym(""));
        list.addAtom(a);
      }
    }
    if (!fits) {
      // A frame goes out whole or not at all.
      list.truncate(mark);
      reportCut(list, message);
      break;
    }
  }
  sendList(outlet, list, prefixc);
}

}  // namespace

namespace {

enum Statistic { kMin, kMax, kMean, kStddev };

// One statistic per selected element over all frames and all mxRows rows of each frame.
void sendStatistic(RixaTrackSt *t, int row, int col, Statistic which, void *outlet, long prefixc,
                   const t_atom *prefixv, const char *message) {
  if (!t || !t->mxData || t->size < 2 || badSelection(row, col)) return;
  Sel s = writeSelection(t, row, col);
  if (s.count < 1) return;
  AtomList list;
  int32_t n = s.count;
  if (!startList(list, prefixc, prefixv, message)) return;
  if (!list.reserve(n)) {
    // The widest results are cut to what fits after the prefix.
    long room = RIXA_QUERY_MAX_ATOMS - list.count();
    if (list.memoryFailed() || room < 1 || !list.reserve(room)) {
      reportCut(list, message);
      return;
    }
    n = int32_t(room);
    reportCut(list, message);
  }
  for (int32_t k = 0; k < n; k++) {
    int64_t offset = s.first + int64_t(k) * s.step;
    double lo = DBL_MAX, hi = -DBL_MAX, sum = 0, squares = 0;
    for (int32_t f = 0; f < t->size; f++) {
      double v = rixaTrack_getFrameData(t, f)[offset];
      if (v < lo) lo = v;
      if (v > hi) hi = v;
      sum += v;
      squares += v * v;
    }
    double mean = sum / t->size;
    double result = 0;
    switch (which) {
      case kMin: result = lo; break;
      case kMax: result = hi; break;
      case kMean: result = mean; break;
      case kStddev: {
        double variance = squares / t->size - mean * mean;
        result = variance > 0 ? sqrt(variance) : 0;
        break;
      }
    }
    list.addFloat(result);
  }
  sendList(outlet, list, prefixc);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Set-up and properties
// ---------------------------------------------------------------------------------------------

void maxrixaTrack_init(void) { std::call_once(gInitOnce, buildTables); }

t_symbol *maxrixaTrack_getPropName(int prop) {
  maxrixaTrack_init();
  if (prop < 0) prop = -prop;
  return gensym(kPropNames[prop < RIXA_PROP_COUNT ? prop : 0]);
}

int maxrixaTrack_getPropId(t_symbol *name) {
  maxrixaTrack_init();
  if (!name) return 0;
  t_atom key, value;
  atom_setsym(&key, name);
  if (!rixaHash_get(&gPropTable, &key, &value)) return 0;
  return int(atom_getlong(&value));
}

int maxrixaTrack_setProp(RixaTrackSt *track, int prop, long ac, const t_atom *av) {
  bool settable = prop == RIXA_PROP_SIZE || prop == RIXA_PROP_MATRIXROWS ||
                  (prop >= RIXA_PROP_SAMPLERATE && prop <= RIXA_PROP_SILENT);
  if (!settable) return 0;
  if (!track) return 1;
  double v = 0;
  bool given = ac > 0 && atomTime(&av[0], &v);
  switch (prop) {
    case RIXA_PROP_SIZE: {
      int32_t n = ac > 0 && isNumber(&av[0]) ? rixacont_atomInt32(&av[0]) : 0;
      if (n < 0) n = 0;
      if (n > track->capacity) n = track->capacity;
      if (n > track->size)
        rixaTrack_append(track, n - track->size, 1, 1);
      else if (n < track->size)
        rixaTrack_remove(track, n, track->size - n);
      rixaTrack_changed(track, RIXA_TRACK_DATA);
      break;
    }
    case RIXA_PROP_MATRIXROWS: {
      if (ac < 2 || !isNumber(&av[0]) || !isNumber(&av[1]) || track->size < 1) break;
      int32_t frame = rixaTrack_clipIndex(track, rixacont_atomInt32(&av[0]));
      int32_t rows = rixacont_atomInt32(&av[1]);
      if (rows < 0) rows = 0;
      if (rows > track->mxRows) rows = track->mxRows;
      // Switching to variable rows needs memory; without it the track stays as it was.
      if (rows != track->mxRows && !rixaTrack_assureMatrixVarRows(track)) {
        error("out of memory for variable rows of track");
        break;
      }
      if (track->mxVarRows) setFrameRows(track, frame, rows);
      rixaTrack_changed(track, RIXA_TRACK_DATA);
      break;
    }
    case RIXA_PROP_SAMPLERATE:
      if (!given) break;
      setClampedReciprocal(v, {3.1709791983764586e-11, 3.1536e13}, {9.6e10, 1.0416666666666667e-8},
                           &track->sampleRate, &track->samplePeriod);
      rixaTrack_changed(track, RIXA_TRACK_SAMPLING);
      break;
    case RIXA_PROP_SAMPLEPERIOD:
      if (!given) break;
      setClampedReciprocal(v, {1.0416666666666666e-11, 9.6e13}, {3.1536e10, 3.1709791983764586e-8},
                           &track->samplePeriod, &track->sampleRate);
      rixaTrack_changed(track, RIXA_TRACK_SAMPLING);
      break;
    case RIXA_PROP_SAMPLEOFFSET:
      // An infinite offset would put every frame at the same infinite time, as the keyword refuses.
      if (!given || track->timeTags || !isfinite(v)) break;
      track->sampleOffset = v;
      rixaTrack_changed(track, RIXA_TRACK_SAMPLING);
      break;
    case RIXA_PROP_SILENT:
      if (ac < 1 || !isNumber(&av[0])) break;
      track->silent = rixacont_atomInt32(&av[0]);
      rixaTrack_changed(track, RIXA_TRACK_SILENT);
      break;
  }
  return 1;
}

int maxrixaTrack_getProp(RixaTrackSt *track, t_atom *out, int prop, long ac, const t_atom *av) {
  maxrixaTrack_init();
  if (!track || !out) return 0;
  if (prop < 0) prop = -prop;
  switch (prop) {
    case RIXA_PROP_NAME:
      if (!track->name) return 0;
      atom_setsym(out, track->name);
      return 1;
    case RIXA_PROP_MAXSIZE: atom_setlong(out, track->capacity); return 1;
    case RIXA_PROP_SIZE: atom_setlong(out, track->size); return 1;
    case RIXA_PROP_MATRIXROWS: {
      int32_t rows = track->mxRows;
      if (track->mxVarRows && ac > 0 && isNumber(&av[0])) {
        int32_t frame = rixaTrack_clipIndex(track, rixacont_atomInt32(&av[0]));
        if (frame >= 0) rows = track->mxVarRows[frame];
      }
      atom_setlong(out, rows);
      return 1;
    }
    case RIXA_PROP_MATRIXCOLS: atom_setlong(out, track->mxCols); return 1;
    case RIXA_PROP_MATRIXROWSVAR: atom_setlong(out, track->mxVarRows ? 1 : 0); return 1;
    case RIXA_PROP_MATRIXCOLNAMES: {
      int32_t n = track->mxCols < RIXA_PROP_MAX_ATOMS ? track->mxCols : RIXA_PROP_MAX_ATOMS;
      for (int32_t c = 0; c < n; c++) {
        t_symbol *name = track->mxColNames ? track->mxColNames[c] : nullptr;
        if (name)
          atom_setsym(&out[c], name);
        else
          atom_setlong(&out[c], c);
      }
      return n;
    }
    case RIXA_PROP_EXTRADATA:
      // Opaque per-frame items, which no message makes, show their type number.
      if (track->nonNumType == RIXA_NONNUM_NONE)
        atom_setsym(out, gWords.none);
      else if (track->nonNumType == RIXA_NONNUM_LABEL)
        atom_setsym(out, gWords.label);
      else
        atom_setlong(out, track->nonNumType);
      return 1;
    case RIXA_PROP_TIMETAGGED: atom_setlong(out, track->timeTags ? 1 : 0); return 1;
    case RIXA_PROP_SAMPLERATE: atom_setfloat(out, track->sampleRate); return 1;
    case RIXA_PROP_SAMPLEPERIOD: atom_setfloat(out, track->samplePeriod); return 1;
    case RIXA_PROP_SAMPLEOFFSET: atom_setfloat(out, track->timeTags ? 0.0 : track->sampleOffset); return 1;
    case RIXA_PROP_SILENT: atom_setlong(out, track->silent); return 1;
    default: return 0;
  }
}

// ---------------------------------------------------------------------------------------------
// Frame messages
// ---------------------------------------------------------------------------------------------

void maxrixaTrack_set(RixaTrackSt *track, int row, int col, long ac, const t_atom *av) {
  if (!track || badSelection(row, col) || track->size < 1 || ac < 1) return;
  int32_t p = atomsPerFrame(track, row, col);
  if (p < 1) return;
  int32_t index = rixaTrack_clipIndex(track, leadingIndex(av));
  int32_t n = framesFor(ac - 1, p);
  if (n > track->size - index) n = track->size - index;
  if (n < 1) return;
  fillFrames(track, row, col, index, n, av + 1, ac - 1);
  rixaTrack_changed(track, RIXA_TRACK_DATA);
}

void maxrixaTrack_insert(RixaTrackSt *track, int row, int col, long ac, const t_atom *av) {
  if (!track || badSelection(row, col) || ac < 1) return;
  int32_t p = atomsPerFrame(track, row, col);
  if (p < 1) return;
  // An index at or past the end appends.
  int32_t index = leadingIndex(av);
  index = index >= track->size ? track->size : rixaTrack_clipIndex(track, index);
  if (index < 0) index = 0;
  int32_t added = rixaTrack_insert(track, index, framesFor(ac - 1, p), 1, 1);
  if (added < 1) return;
  fillFrames(track, row, col, index, added, av + 1, ac - 1);
  rixaTrack_changed(track, RIXA_TRACK_DATA);
}

void maxrixaTrack_append(RixaTrackSt *track, int row, int col, long ac, const t_atom *av) {
  if (!track || badSelection(row, col)) return;
  int32_t p = atomsPerFrame(track, row, col);
  if (p < 1) return;
  int32_t first = track->size;
  int32_t added = rixaTrack_append(track, framesFor(ac, p), 1, 1);
  if (added < 1) return;
  fillFrames(track, row, col, first, added, av, ac);
  rixaTrack_changed(track, RIXA_TRACK_APPENDED);
}

void maxrixaTrack_remove(RixaTrackSt *track, long ac, const t_atom *av) {
  if (!track) return;
  bool indexGiven = ac > 0 && isNumber(&av[0]);
  int32_t index = indexGiven ? rixacont_atomInt32(&av[0]) : 0;
  if (index < 0) index = 0;
  int32_t count = ac > 1 && isNumber(&av[1]) ? rixacont_atomInt32(&av[1]) : indexGiven ? 1 : 0;
  if (count < 1) return;
  if (rixaTrack_remove(track, index, count) > 0) rixaTrack_changed(track, RIXA_TRACK_DATA);
}

void maxrixaTrack_insertpoints(RixaTrackSt *track, int row, int col, long ac, const t_atom *av) {
  if (!track || badSelection(row, col) || !track->timeTags) return;
  bool labels = hasLabels(track);
  int32_t values = writeSelection(track, row, col).count;
  bool changed = false;
  long pos = 0;
  while (pos < ac) {
    double time;
    bool timed = atomTime(&av[pos], &time);
    pos++;
    const t_atom *group = av + pos;
    long groupc = ac - pos;
    if (groupc > values) groupc = values;
    pos += groupc;
    const t_atom *label = labels && pos < ac ? &av[pos] : nullptr;
    if (label) pos++;
    // A group without a time has no place in the track.
    if (!timed) continue;
    int32_t index = rixaTrack_getCurrentIndex(track, time, -1) + 1;
    if (index < 0) index = 0;
    if (rixaTrack_insert(track, index, 1, 1, 1) < 1) break;
    rixaTrack_setTimeTag(track, index, time);
    if (groupc > 0) writeValues(track, index, row, col, group, groupc);
    if (label && isSymbol(label)) track->nonNumData[index] = label->a_w.w_sym;
    changed = true;
  }
  if (changed) rixaTrack_changed(track, RIXA_TRACK_DATA);
}

void maxrixaTrack_appendpoints(RixaTrackSt *track, int row, int col, long ac, const t_atom *av) {
  if (!track || badSelection(row, col) || !track->timeTags) return;
  bool changed = false;
  long pos = 0;
  while (pos < ac) {
    double step = 0;
    bool stepped = atomTime(&av[pos], &step) && step > 0;
    pos++;
    int32_t frame = track->size;
    double time = frame > 0 ? track->timeTags[frame - 1] : 0;
    if (rixaTrack_append(track, 1, 1, 1) < 1) break;
    track->timeTags[frame] = stepped ? time + step : time;
    pos += writeValuesAndLabel(track, frame, row, col, av + pos, ac - pos);
    changed = true;
  }
  if (changed) rixaTrack_changed(track, RIXA_TRACK_DATA);
}

void maxrixaTrack_removepoints(RixaTrackSt *track, long ac, const t_atom *av) {
  maxrixaTrack_init();
  if (!track || ac < 1) return;
  if (av[0].a_type == A_SYM) {
    if (av[0].a_w.w_sym == gWords.repeatedtimes && rixaTrack_removeRepeatedTimes(track) > 0)
      rixaTrack_changed(track, RIXA_TRACK_DATA);
    return;
  }
  double start, end;
  if (!atomTime(&av[0], &start) || track->size < 1) return;
  end = start;
  if (ac > 1 && !atomTime(&av[1], &end) && isNumber(&av[1])) return;
  int32_t size = track->size;
  int32_t first = rixaTrack_getNextIndex(track, start, -1);
  // The search puts a time equal to the last tag past the end; the frames at that time belong in
  // the range.
  if (track->timeTags && first >= size && track->timeTags[size - 1] >= start) {
    first = size - 1;
    while (first > 0 && track->timeTags[first - 1] >= start) first--;
  }
  int32_t last = rixaTrack_getCurrentIndex(track, end, -1);
  if (last >= size) last = size - 1;
  if (first < 0) first = 0;
  if (first > last || first >= size) return;
  if (rixaTrack_remove(track, first, last - first + 1) > 0) rixaTrack_changed(track, RIXA_TRACK_DATA);
}

void maxrixaTrack_setmatrix(RixaTrackSt *track, int row, int col, long ac, const t_atom *av) {
  if (!track || badSelection(row, col) || !track->mxData || track->size < 1 || ac < 1) return;
  int32_t values = writeSelection(track, row, col).count;
  if (values < 1) return;
  int32_t index = rixaTrack_clipIndex(track, leadingIndex(av));
  int32_t n = framesFor(ac - 1, values);
  if (n > track->size - index) n = track->size - index;
  if (n < 1) return;
  long pos = 1;
  for (int32_t f = index; f < index + n; f++) pos += writeValues(track, f, row, col, av + pos, ac - pos);
  rixaTrack_changed(track, RIXA_TRACK_DATA);
}

void maxrixaTrack_settime(RixaTrackSt *track, long ac, const t_atom *av) {
  if (!track || !track->timeTags || track->size < 1 || ac < 2) return;
  int32_t index = rixaTrack_clipIndex(track, leadingIndex(av));
  int64_t n = ac - 1;
  if (n > track->size - index) n = track->size - index;
  int32_t end = index + int32_t(n);
  double upper = upperTimeBound(track, end);
  for (int32_t f = index; f < end; f++) writeTime(track, f, &av[1 + f - index], upper);
  rixaTrack_changed(track, RIXA_TRACK_DATA);
}

void maxrixaTrack_setlabel(RixaTrackSt *track, long ac, const t_atom *av) {
  if (!track || !hasLabels(track) || track->size < 1 || ac < 2) return;
  int32_t index = rixaTrack_clipIndex(track, leadingIndex(av));
  int64_t n = ac - 1;
  if (n > track->size - index) n = track->size - index;
  for (int32_t k = 0; k < n; k++)
    if (isSymbol(&av[1 + k])) track->nonNumData[index + k] = av[1 + k].a_w.w_sym;
  rixaTrack_changed(track, RIXA_TRACK_DATA);
}

namespace {

// Writes the numbers at the front of the atoms into the selection of every frame; the first
// non-number ends them. Returns the values taken.
int32_t fillSelection(RixaTrackSt *t, int row, int col, const t_atom *av, long ac) {
  Sel s = writeSelection(t, row, col);
  int32_t n = 0;
  while (n < s.count && n < ac && isNumber(&av[n])) n++;
  if (n < 1) return 0;
  for (int32_t f = 0; f < t->size; f++) {
    adjustRowsForWrite(t, f, row, col, n);
    float *data = rixaTrack_getFrameData(t, f);
    for (int32_t k = 0; k < n; k++) data[s.first + int64_t(k) * s.step] = float(atomDouble(&av[k]));
  }
  return n;
}

void fillTimes(RixaTrackSt *t, double start) {
  for (int32_t f = 0; f < t->size; f++) t->timeTags[f] = start + f * t->samplePeriod;
}

void fillLabels(RixaTrackSt *t, t_symbol *label) {
  for (int32_t f = 0; f < t->size; f++) t->nonNumData[f] = label;
}

}  // namespace

void maxrixaTrack_fill(RixaTrackSt *track, int row, int col, long ac, const t_atom *av) {
  if (!track || badSelection(row, col) || track->size < 1 || ac < 1) return;
  long pos = 0;
  if (track->timeTags) {
    double start;
    if (atomTime(&av[0], &start)) fillTimes(track, start);
    pos++;
  }
  if (pos < ac) pos += fillSelection(track, row, col, av + pos, ac - pos);
  if (hasLabels(track) && pos < ac && isSymbol(&av[pos])) {
    fillLabels(track, av[pos].a_w.w_sym);
    pos++;
  }
  if (pos > 0) rixaTrack_changed(track, RIXA_TRACK_DATA);
}

void maxrixaTrack_filltime(RixaTrackSt *track, long ac, const t_atom *av) {
  double start;
  if (!track || !track->timeTags || track->size < 1 || ac < 1 || !atomTime(&av[0], &start)) return;
  fillTimes(track, start);
  rixaTrack_changed(track, RIXA_TRACK_DATA);
}

void maxrixaTrack_fillmatrix(RixaTrackSt *track, int row, int col, long ac, const t_atom *av) {
  if (!track || badSelection(row, col) || track->size < 1) return;
  if (fillSelection(track, row, col, av, ac) > 0) rixaTrack_changed(track, RIXA_TRACK_DATA);
}

void maxrixaTrack_filllabel(RixaTrackSt *track, long ac, const t_atom *av) {
  if (!track || !hasLabels(track) || track->size < 1 || ac < 1 || !isSymbol(&av[0])) return;
  fillLabels(track, av[0].a_w.w_sym);
  rixaTrack_changed(track, RIXA_TRACK_DATA);
}

void maxrixaTrack_clear(RixaTrackSt *track) {
  if (!track || track->size < 1) return;
  rixaTrack_clear(track);
  rixaTrack_changed(track, RIXA_TRACK_DATA);
}

void maxrixaTrack_setInfo(RixaTrackSt *track, long ac, const t_atom *av) {
  if (!track || ac < 1) return;
  bool changed = false;
  pthread_rwlock_wrlock(&track->infoLock);
  if (ac == 1) {
    t_atom old;
    if (isSymbol(&av[0]) && rixaTrack_getInfo(track, av[0].a_w.w_sym, &old)) {
      rixaTrack_setInfo(track, av[0].a_w.w_sym, nullptr);
      changed = true;
    }
  } else {
    for (long i = 0; i + 1 < ac; i += 2)
      if (isSymbol(&av[i]) && rixaTrack_setInfo(track, av[i].a_w.w_sym, &av[i + 1])) changed = true;
  }
  pthread_rwlock_unlock(&track->infoLock);
  if (changed) rixaTrack_changed(track, RIXA_TRACK_DATA);
}

// ---------------------------------------------------------------------------------------------
// File messages
// ---------------------------------------------------------------------------------------------

namespace {

// Imports one track's frames from an SDIF file; the track's frame count, 0 when nothing was read.
// The reader reports its own problems on the console.
int importSdifTrack(RixaTrackSt *track, const char *path, RixaTrackParamsSt *params, t_object *) {
  return rixaTrack_importSDIF(track, path, params->selection, &params->desc);
}

// Exports the track to an SDIF file; the frames written, 0 when nothing was written.
int exportSdifTrack(RixaTrackSt *track, const char *path, t_object *) { return rixaTrack_exportSDIF(track, path); }

}  // namespace

int maxrixaTrack_read(RixaTrackSt *track, long ac, const t_atom *av, t_object *obj) {
  if (!track) return 0;
  char path[HXFILE_PATH_MAX];
  bool named = ac > 0 && isSymbol(&av[0]) && av[0].a_w.w_sym->s_name[0] != '@';
  bool keywordFirst = ac > 0 && isSymbol(&av[0]) && !named;
  if (named) {
    if (!hxFile_findInMaxPath(av[0].a_w.w_sym->s_name, path, sizeof path)) {
      object_error(obj, "cannot find file '%s'", av[0].a_w.w_sym->s_name);
      return 0;
    }
    av++;
    ac--;
  } else if (ac == 0 || keywordFirst) {
    // A cancelled dialog ends the message silently.
    if (!hxFile_getPathFromOpenPanel(path, sizeof path)) return 0;
  } else {
    object_error(obj, "empty Rixa container in message read");
    return 0;
  }
  hxFile_fixMacosxVolume(path, sizeof path);
  RixaTrackParamsSt params;
  if (!maxrixaTrackParams_init(&params)) {
    object_error(obj, "out of memory");
    return 0;
  }
  maxrixaTrackParams_parse(&params, ac, av, obj);
  int frames = importSdifTrack(track, path, &params, obj);
  maxrixaTrackParams_deinit(&params);
  if (frames < 1) object_error(obj, "cannot read track data from file '%s'", path);
  return frames > 0 ? frames : 0;
}

int maxrixaTrack_write(RixaTrackSt *track, long ac, const t_atom *av, t_object *obj) {
  maxrixaTrack_init();
  if (!track) return 0;
  char path[HXFILE_PATH_MAX];
  char *found;
  if (ac > 0 && isSymbol(&av[0]) && av[0].a_w.w_sym->s_name[0] != '@')
    found = hxFile_extendNameWithMaxPath(av[0].a_w.w_sym->s_name, path, sizeof path);
  else if (!(found = hxFile_getPathFromSavePanel(path, sizeof path)))
    return 0;  // cancelled
  if (!found) {
    object_error(obj, "empty Rixa container in message write");
    return 0;
  }
  t_symbol *extension = hxFile_getExtension(path);
  hxFile_fixMacosxVolume(path, sizeof path);
  int frames;
  if (!extension) {
    object_error(obj, "missing file extension in message write");
    return 0;
  } else if (extension == gWords.sdif) {
    frames = exportSdifTrack(track, path, obj);
  } else if (extension == gWords.txt) {
    frames = rixaTrack_exportPlainText(track, path);
  } else {
    object_error(obj, "invalid file extension '%s' in message write", extension->s_name);
    return 0;
  }
  if (frames < 1) object_error(obj, "cannot write track data into file '%s'", path);
  return frames > 0 ? frames : 0;
}

// ---------------------------------------------------------------------------------------------
// Queries
// ---------------------------------------------------------------------------------------------

int maxrixaTrack_selectionMaxValues(const RixaTrackSt *track, int row, int col) {
  return track ? writeSelection(track, row, col).count : 0;
}

int getMatrixInterpolated(RixaTrackSt *track, int row, int col, double time, t_atom *out) {
  if (!track || !track->mxData || track->size < 1 || !out) return 0;
  double fraction = 0;
  int32_t i = rixaTrack_getInterIndex(track, time, -1, &fraction);
  if (i < 0) i = 0;
  if (i >= track->size) i = track->size - 1;
  Sel a = readSelection(track, row, col, i);
  const float *va = rixaTrack_getFrameData(track, i);
  // Past the last frame of a sampled track there is nothing to move towards.
  if (fraction == 0 || i + 1 >= track->size) {
    for (int32_t k = 0; k < a.count; k++) atom_setfloat(&out[k], va[a.first + int64_t(k) * a.step]);
    return a.count;
  }
  Sel b = readSelection(track, row, col, i + 1);
  const float *vb = rixaTrack_getFrameData(track, i + 1);
  int32_t n = a.count < b.count ? a.count : b.count;
  for (int32_t k = 0; k < n; k++) {
    double x = va[a.first + int64_t(k) * a.step], y = vb[b.first + int64_t(k) * b.step];
    atom_setfloat(&out[k], float((1 - fraction) * x + fraction * y));
  }
  return n;
}

void maxrixaTrack_get(RixaTrackSt *track, int row, int col, long ac, const t_atom *av, void *outlet,
                      long prefixc, const t_atom *prefixv) {
  if (!track || badSelection(row, col)) return;
  sendFrames(track, row, col, track->timeTags != nullptr, true, hasLabels(track), ac, av, outlet, prefixc,
             prefixv, "get");
}

void maxrixaTrack_getmatrix(RixaTrackSt *track, int row, int col, long ac, const t_atom *av,
                            void *outlet, long prefixc, const t_atom *prefixv) {
  if (!track || !track->mxData || badSelection(row, col)) return;
  sendFrames(track, row, col, false, true, false, ac, av, outlet, prefixc, prefixv, "getmatrix");
}

void maxrixaTrack_gettime(RixaTrackSt *track, long ac, const t_atom *av, void *outlet, long prefixc,
                          const t_atom *prefixv) {
  if (!track || !track->timeTags) return;
  sendFrames(track, 0, 0, true, false, false, ac, av, outlet, prefixc, prefixv, "gettime");
}

void maxrixaTrack_getlabel(RixaTrackSt *track, long ac, const t_atom *av, void *outlet, long prefixc,
                           const t_atom *prefixv) {
  if (!track || !hasLabels(track)) return;
  sendFrames(track, 0, 0, false, false, true, ac, av, outlet, prefixc, prefixv, "getlabel");
}

void maxrixaTrack_getsampled(RixaTrackSt *track, int row, int col, long ac, const t_atom *av,
                             void *outlet, long prefixc, const t_atom *prefixv) {
  if (!track || !track->mxData || track->size < 2 || badSelection(row, col)) return;
  double first = rixaTrack_getTime(track, 0), last = rixaTrack_getTime(track, track->size - 1);
  double start = first, step = track->samplePeriod, t;
  int64_t count = -1;  // unlimited
  if (ac == 1) {
    if (atomTime(&av[0], &t)) {
      start = t < first ? first : t;
      count = 1;
    }
  } else if (ac > 1) {
    if (atomTime(&av[0], &t)) {
      start = t < first ? first : t;
      count = 1;
    }
    if (atomTime(&av[1], &t)) step = t;
    if (ac > 2 && isNumber(&av[2])) {
      count = rixacont_atomInt32(&av[2]);
      if (count < 1) count = -1;
    }
  }
  if (step > 0 && count != 1) {
    // Counted in double: a tiny step over a long track must not overflow the count.
    double limit = floor((last - start) / step + 1);
    if (!(limit >= 0)) limit = 0;
    if (limit > double(INT64_MAX / 2)) limit = double(INT64_MAX / 2);
    if (count < 0 || int64_t(limit) < count) count = int64_t(limit);
  } else if (!(step > 0)) {
    count = 1;
  }
  if (count < 1) return;

  AtomList list;
  int32_t perSample = writeSelection(track, row, col).count;
  if (perSample < 1 || !startList(list, prefixc, prefixv, "sample")) return;
  int64_t fits = (RIXA_QUERY_MAX_ATOMS - list.count()) / perSample;
  bool cut = count > fits;
  if (cut) count = fits;
  if (count < 1 || !list.reserve(long(count * perSample))) {
    reportCut(list, "sample");
    return;
  }
  double time = start;
  for (int64_t k = 0; k < count; k++, time += step) {
    list.commit(getMatrixInterpolated(track, row, col, time, list.end()));
  }
  if (cut) reportCut(list, "sample");
  sendList(outlet, list, prefixc);
}

void maxrixaTrack_getmin(RixaTrackSt *track, int row, int col, long ac, const t_atom *av,
                         void *outlet, long prefixc, const t_atom *prefixv) {
  sendStatistic(track, row, col, kMin, outlet, prefixc, prefixv, "getmin");
}

void maxrixaTrack_getmax(RixaTrackSt *track, int row, int col, long ac, const t_atom *av,
                         void *outlet, long prefixc, const t_atom *prefixv) {
  sendStatistic(track, row, col, kMax, outlet, prefixc, prefixv, "getmax");
}

void maxrixaTrack_getmean(RixaTrackSt *track, int row, int col, long ac, const t_atom *av,
                          void *outlet, long prefixc, const t_atom *prefixv) {
  sendStatistic(track, row, col, kMean, outlet, prefixc, prefixv, "getmean");
}

void maxrixaTrack_getstddev(RixaTrackSt *track, int row, int col, long ac, const t_atom *av,
                            void *outlet, long prefixc, const t_atom *prefixv) {
  sendStatistic(track, row, col, kStddev, outlet, prefixc, prefixv, "getstddev");
}
