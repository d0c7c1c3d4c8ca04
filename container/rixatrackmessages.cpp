// Track messages: the bodies that change one track from message atoms and the track property table.
#include "rixatrackmessages.h"

#include <limits.h>
#include <math.h>
#include <pthread.h>
#include <stdio.h>
#include <string.h>

#include <mutex>

#include "rixaatom.h"
#include "rixarelaxed.h"
#include "rixatrackselection.h"

using namespace rixaselection;

namespace {

// ---------------------------------------------------------------------------------------------
// Words and the property table
// ---------------------------------------------------------------------------------------------

// Interned once per module by rixaTrackMsg_init; read-only afterwards.
struct Words {
  t_symbol *none, *label, *repeatedtimes;
};
Words gWords;

// Property name -> number, "get" + name -> minus number. Built once, then only read (lookups do
// not change the table), so no lock is needed after the one-time build.
RixaHashSt gPropTable;
std::once_flag gInitOnce;

void buildTables() {
  gWords.none = gensym("none");
  gWords.label = gensym("label");
  gWords.repeatedtimes = gensym("repeatedtimes");
  rixaHash_init(&gPropTable, 2);
  for (int i = 0; i < RIXA_PROP_COUNT; i++) {
    t_atom key, value;
    char getName[64];
    atom_setsym(&key, gensym(rixaTrackProperties[i].name));
    atom_setlong(&value, i);
    rixaHash_insert(&gPropTable, &key, &value);
    snprintf(getName, sizeof getName, "get%s", rixaTrackProperties[i].name);
    atom_setsym(&key, gensym(getName));
    atom_setlong(&value, -i);
    rixaHash_insert(&gPropTable, &key, &value);
  }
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
    if (rixaAtom_isNumber(&av[k]))
      rixaRelaxed_store(data + s.first + int64_t(k) * s.step, float(rixaAtom_number(&av[k])));
  return n;
}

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
  rixaAtom_time(a, &time);
  if (f > 0 && time < t->timeTags[f - 1]) time = t->timeTags[f - 1];
  if (time > upper) time = upper;
  rixaRelaxed_store(t->timeTags + f, time);
}

// Writes one frame's values and then, on a label track, its label (a non-symbol is skipped).
// Returns the atoms taken.
long writeValuesAndLabel(RixaTrackSt *t, int32_t f, int row, int col, const t_atom *av, long ac) {
  long pos = writeValues(t, f, row, col, av, ac);
  if (hasLabels(t) && pos < ac) {
    if (rixaAtom_isSymbol(&av[pos])) t->nonNumData[f] = av[pos].a_w.w_sym;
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
int32_t leadingIndex(const t_atom *av) { return rixaAtom_isNumber(&av[0]) ? rixaAtom_int32(&av[0]) : 0; }
}  // namespace

// ---------------------------------------------------------------------------------------------
// Set-up and properties
// ---------------------------------------------------------------------------------------------

void rixaTrackMsg_init(void) { std::call_once(gInitOnce, buildTables); }

t_symbol *rixaTrackMsg_getPropName(int prop) {
  rixaTrackMsg_init();
  if (prop < 0) prop = -prop;
  return gensym(rixaTrackProperties[prop < RIXA_PROP_COUNT ? prop : 0].name);
}

int rixaTrackMsg_getPropId(t_symbol *name) {
  rixaTrackMsg_init();
  if (!name) return 0;
  t_atom key, value;
  atom_setsym(&key, name);
  if (!rixaHash_get(&gPropTable, &key, &value)) return 0;
  return int(atom_getlong(&value));
}

int rixaTrackMsg_checkArgs(t_symbol *msg, long ac, const t_atom *av) {
  if (!msg || (ac > 0 && !av)) return 0;
  const char *name = msg->s_name;
  // "getinfo": every entry, or the one of a key.
  if (strcmp(name, "getinfo") == 0) return ac == 0 || (ac == 1 && rixaAtom_isSymbol(&av[0]));
  // "getmatrixrows": every frame's, or one frame's.
  if (strcmp(name, "getmatrixrows") == 0) return ac == 0 || (ac == 1 && rixaAtom_isFinite(&av[0]));
  // The other property queries take nothing.
  if (strncmp(name, "get", 3) == 0 && rixaTrackMsg_getPropId(msg) < 0) return ac == 0;
  return 1;
}

int rixaTrackMsg_setProp(RixaTrackSt *track, int prop, long ac, const t_atom *av) {
  if (prop <= 0 || prop >= RIXA_PROP_COUNT || !rixaTrackProperties[prop].settable) return 0;
  if (!track) return 1;
  // A value that means nothing for the property is refused whole: a size below 0 would empty the
  // track, and a rate or period of 0 or less would be clamped into a tiny positive one.
  double v = 0;
  bool given = ac > 0 && rixaAtom_time(&av[0], &v);
  switch (prop) {
    case RIXA_PROP_SIZE: {
      if (!given || v < 0) return -1;
      int32_t n = rixaAtom_int32(&av[0]);
      if (n > track->capacity) n = track->capacity;
      if (n > track->size)
        rixaTrack_append(track, n - track->size, 1, 1);
      else if (n < track->size)
        rixaTrack_remove(track, n, track->size - n);
      rixaTrack_changed(track, RIXA_TRACK_DATA);
      break;
    }
    case RIXA_PROP_MATRIXROWS: {
      // A frame of the track (a negative one counts from the end) and rows it can hold.
      if (ac < 2 || !rixaAtom_isNumber(&av[0]) || !rixaAtom_isNumber(&av[1]) || rixaAtom_int32(&av[1]) < 0 ||
          rixaAtom_int32(&av[1]) > track->mxRows || rixaAtom_int32(&av[0]) >= track->size ||
          rixaAtom_int32(&av[0]) < -track->size)
        return -1;
      int32_t frame = rixaTrack_clipIndex(track, rixaAtom_int32(&av[0]));
      int32_t rows = rixaAtom_int32(&av[1]);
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
      if (!given || !(v > 0)) return -1;
      setClampedReciprocal(v, {3.1709791983764586e-11, 3.1536e13}, {9.6e10, 1.0416666666666667e-8},
                           &track->sampleRate, &track->samplePeriod);
      rixaTrack_changed(track, RIXA_TRACK_SAMPLING);
      break;
    case RIXA_PROP_SAMPLEPERIOD:
      if (!given || !(v > 0)) return -1;
      setClampedReciprocal(v, {1.0416666666666666e-11, 9.6e13}, {3.1536e10, 3.1709791983764586e-8},
                           &track->samplePeriod, &track->sampleRate);
      rixaTrack_changed(track, RIXA_TRACK_SAMPLING);
      break;
    case RIXA_PROP_SAMPLEOFFSET:
      // An infinite offset would put every frame at the same infinite time, as the keyword refuses.
      if (!given || !isfinite(v)) return -1;
      if (track->timeTags) break;  // time-tagged frames carry their own times
      track->sampleOffset = v;
      rixaTrack_changed(track, RIXA_TRACK_SAMPLING);
      break;
    case RIXA_PROP_SILENT:
      // A switch: 0 or 1 once a float is cut toward zero.
      if (!given || (rixaAtom_int32(&av[0]) != 0 && rixaAtom_int32(&av[0]) != 1)) return -1;
      track->silent = rixaAtom_int32(&av[0]);
      rixaTrack_changed(track, RIXA_TRACK_SILENT);
      break;
  }
  return 1;
}

int rixaTrackMsg_getProp(const RixaTrackSt *track, t_atom *out, int prop, long ac, const t_atom *av) {
  rixaTrackMsg_init();
  if (!track || !out) return 0;
  if (prop < 0) prop = -prop;
  switch (prop) {
    case RIXA_PROP_NAME:
      if (!track->name) return 0;
      atom_setsym(out, track->name);
      return 1;
    case RIXA_PROP_MAXSIZE:
      atom_setlong(out, track->capacity);
      return 1;
    case RIXA_PROP_SIZE:
      atom_setlong(out, track->size);
      return 1;
    case RIXA_PROP_MATRIXROWS: {
      int32_t rows = track->mxRows;
      if (track->mxVarRows && ac > 0 && rixaAtom_isNumber(&av[0])) {
        int32_t frame = rixaTrack_clipIndex(track, rixaAtom_int32(&av[0]));
        if (frame >= 0) rows = track->mxVarRows[frame];
      }
      atom_setlong(out, rows);
      return 1;
    }
    case RIXA_PROP_MATRIXCOLS:
      atom_setlong(out, track->mxCols);
      return 1;
    case RIXA_PROP_MATRIXROWSVAR:
      atom_setlong(out, track->mxVarRows ? 1 : 0);
      return 1;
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
    case RIXA_PROP_TIMETAGGED:
      atom_setlong(out, track->timeTags ? 1 : 0);
      return 1;
    case RIXA_PROP_SAMPLERATE:
      atom_setfloat(out, track->sampleRate);
      return 1;
    case RIXA_PROP_SAMPLEPERIOD:
      atom_setfloat(out, track->samplePeriod);
      return 1;
    case RIXA_PROP_SAMPLEOFFSET:
      atom_setfloat(out, track->timeTags ? 0.0 : track->sampleOffset);
      return 1;
    case RIXA_PROP_SILENT:
      atom_setlong(out, track->silent);
      return 1;
    default:
      return 0;
  }
}
// ---------------------------------------------------------------------------------------------
// Frame messages
// ---------------------------------------------------------------------------------------------

void rixaTrackMsg_set(RixaTrackSt *track, int row, int col, long ac, const t_atom *av) {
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

void rixaTrackMsg_insert(RixaTrackSt *track, int row, int col, long ac, const t_atom *av) {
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

void rixaTrackMsg_append(RixaTrackSt *track, int row, int col, long ac, const t_atom *av) {
  if (!track || badSelection(row, col)) return;
  int32_t p = atomsPerFrame(track, row, col);
  if (p < 1) return;
  int32_t first = track->size;
  int32_t added = rixaTrack_append(track, framesFor(ac, p), 1, 1);
  if (added < 1) return;
  fillFrames(track, row, col, first, added, av, ac);
  rixaTrack_changed(track, RIXA_TRACK_APPENDED);
}

void rixaTrackMsg_remove(RixaTrackSt *track, long ac, const t_atom *av) {
  if (!track) return;
  bool indexGiven = ac > 0 && rixaAtom_isNumber(&av[0]);
  int32_t index = indexGiven ? rixaAtom_int32(&av[0]) : 0;
  if (index < 0) index = 0;
  int32_t count = ac > 1 && rixaAtom_isNumber(&av[1]) ? rixaAtom_int32(&av[1]) : indexGiven ? 1 : 0;
  if (count < 1) return;
  if (rixaTrack_remove(track, index, count) > 0) rixaTrack_changed(track, RIXA_TRACK_DATA);
}

void rixaTrackMsg_insertpoints(RixaTrackSt *track, int row, int col, long ac, const t_atom *av) {
  if (!track || badSelection(row, col) || !track->timeTags) return;
  bool labels = hasLabels(track);
  int32_t values = writeSelection(track, row, col).count;
  bool changed = false;
  long pos = 0;
  while (pos < ac) {
    double time;
    bool timed = rixaAtom_time(&av[pos], &time);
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
    if (label && rixaAtom_isSymbol(label)) track->nonNumData[index] = label->a_w.w_sym;
    changed = true;
  }
  if (changed) rixaTrack_changed(track, RIXA_TRACK_DATA);
}

void rixaTrackMsg_appendpoints(RixaTrackSt *track, int row, int col, long ac, const t_atom *av) {
  if (!track || badSelection(row, col) || !track->timeTags) return;
  bool changed = false;
  long pos = 0;
  while (pos < ac) {
    double step = 0;
    bool stepped = rixaAtom_time(&av[pos], &step) && step > 0;
    pos++;
    int32_t frame = track->size;
    double time = frame > 0 ? track->timeTags[frame - 1] : 0;
    if (rixaTrack_append(track, 1, 1, 1) < 1) break;
    rixaRelaxed_store(track->timeTags + frame, stepped ? time + step : time);
    pos += writeValuesAndLabel(track, frame, row, col, av + pos, ac - pos);
    changed = true;
  }
  if (changed) rixaTrack_changed(track, RIXA_TRACK_DATA);
}

void rixaTrackMsg_removepoints(RixaTrackSt *track, long ac, const t_atom *av) {
  rixaTrackMsg_init();
  if (!track || ac < 1) return;
  if (av[0].a_type == A_SYM) {
    if (av[0].a_w.w_sym == gWords.repeatedtimes && rixaTrack_removeRepeatedTimes(track) > 0)
      rixaTrack_changed(track, RIXA_TRACK_DATA);
    return;
  }
  double start, end;
  if (!rixaAtom_time(&av[0], &start) || track->size < 1) return;
  end = start;
  if (ac > 1 && !rixaAtom_time(&av[1], &end) && rixaAtom_isNumber(&av[1])) return;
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

void rixaTrackMsg_setmatrix(RixaTrackSt *track, int row, int col, long ac, const t_atom *av) {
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

void rixaTrackMsg_settime(RixaTrackSt *track, long ac, const t_atom *av) {
  if (!track || !track->timeTags || track->size < 1 || ac < 2) return;
  int32_t index = rixaTrack_clipIndex(track, leadingIndex(av));
  int64_t n = ac - 1;
  if (n > track->size - index) n = track->size - index;
  int32_t end = index + int32_t(n);
  double upper = upperTimeBound(track, end);
  for (int32_t f = index; f < end; f++) writeTime(track, f, &av[1 + f - index], upper);
  rixaTrack_changed(track, RIXA_TRACK_DATA);
}

const char *rixaTrackMsg_refusal(const RixaTrackSt *track, t_symbol *msg, long ac, const t_atom *av) {
  if (!track || !msg) return nullptr;
  const char *m = msg->s_name;
  auto is = [m](const char *word) { return strcmp(m, word) == 0; };
  if ((is("setlabel") || is("filllabel") || is("getlabel")) && !hasLabels(track))
    return "the track has no labels";
  if ((is("settime") || is("filltime") || is("gettime") || is("insertpoints") || is("appendpoints") ||
       is("removepoints")) &&
      !track->timeTags)
    return "the track has no time tags (it is sampled)";
  // A negative index counts from the end and is clipped there; a frame past the end is no frame.
  if (is("remove") && ac > 0 && rixaAtom_isNumber(&av[0]) && rixaAtom_int32(&av[0]) >= track->size)
    return "the frame is past the end of the track";
  return nullptr;
}

void rixaTrackMsg_setlabel(RixaTrackSt *track, long ac, const t_atom *av) {
  if (!track || !hasLabels(track) || track->size < 1 || ac < 2) return;
  int32_t index = rixaTrack_clipIndex(track, leadingIndex(av));
  int64_t n = ac - 1;
  if (n > track->size - index) n = track->size - index;
  for (int32_t k = 0; k < n; k++)
    if (rixaAtom_isSymbol(&av[1 + k])) track->nonNumData[index + k] = av[1 + k].a_w.w_sym;
  rixaTrack_changed(track, RIXA_TRACK_DATA);
}

namespace {

// Writes the numbers at the front of the atoms into the selection of every frame; the first
// non-number ends them. Returns the values taken.
int32_t fillSelection(RixaTrackSt *t, int row, int col, const t_atom *av, long ac) {
  Sel s = writeSelection(t, row, col);
  int32_t n = 0;
  while (n < s.count && n < ac && rixaAtom_isNumber(&av[n])) n++;
  if (n < 1) return 0;
  for (int32_t f = 0; f < t->size; f++) {
    adjustRowsForWrite(t, f, row, col, n);
    float *data = rixaTrack_getFrameData(t, f);
    for (int32_t k = 0; k < n; k++)
      rixaRelaxed_store(data + s.first + int64_t(k) * s.step, float(rixaAtom_number(&av[k])));
  }
  return n;
}

void fillTimes(RixaTrackSt *t, double start) {
  for (int32_t f = 0; f < t->size; f++) rixaRelaxed_store(t->timeTags + f, start + f * t->samplePeriod);
}

void fillLabels(RixaTrackSt *t, t_symbol *label) {
  for (int32_t f = 0; f < t->size; f++) t->nonNumData[f] = label;
}

}  // namespace

void rixaTrackMsg_fill(RixaTrackSt *track, int row, int col, long ac, const t_atom *av) {
  if (!track || badSelection(row, col) || track->size < 1 || ac < 1) return;
  long pos = 0;
  if (track->timeTags) {
    double start;
    if (rixaAtom_time(&av[0], &start)) fillTimes(track, start);
    pos++;
  }
  if (pos < ac) pos += fillSelection(track, row, col, av + pos, ac - pos);
  if (hasLabels(track) && pos < ac && rixaAtom_isSymbol(&av[pos])) {
    fillLabels(track, av[pos].a_w.w_sym);
    pos++;
  }
  if (pos > 0) rixaTrack_changed(track, RIXA_TRACK_DATA);
}

void rixaTrackMsg_filltime(RixaTrackSt *track, long ac, const t_atom *av) {
  double start;
  if (!track || !track->timeTags || track->size < 1 || ac < 1 || !rixaAtom_time(&av[0], &start)) return;
  fillTimes(track, start);
  rixaTrack_changed(track, RIXA_TRACK_DATA);
}

void rixaTrackMsg_fillmatrix(RixaTrackSt *track, int row, int col, long ac, const t_atom *av) {
  if (!track || badSelection(row, col) || track->size < 1) return;
  if (fillSelection(track, row, col, av, ac) > 0) rixaTrack_changed(track, RIXA_TRACK_DATA);
}

void rixaTrackMsg_filllabel(RixaTrackSt *track, long ac, const t_atom *av) {
  if (!track || !hasLabels(track) || track->size < 1 || ac < 1 || !rixaAtom_isSymbol(&av[0])) return;
  fillLabels(track, av[0].a_w.w_sym);
  rixaTrack_changed(track, RIXA_TRACK_DATA);
}

void rixaTrackMsg_clear(RixaTrackSt *track) {
  if (!track || track->size < 1) return;
  rixaTrack_clear(track);
  rixaTrack_changed(track, RIXA_TRACK_DATA);
}

void rixaTrackMsg_setInfo(RixaTrackSt *track, long ac, const t_atom *av) {
  if (!track || ac < 1) return;
  bool changed = false;
  pthread_rwlock_wrlock(&track->infoLock);
  if (ac == 1) {
    t_atom old;
    if (rixaAtom_isSymbol(&av[0]) && rixaTrack_getInfo(track, av[0].a_w.w_sym, &old)) {
      rixaTrack_setInfo(track, av[0].a_w.w_sym, nullptr);
      changed = true;
    }
  } else {
    for (long i = 0; i + 1 < ac; i += 2)
      if (rixaAtom_isSymbol(&av[i]) && rixaTrack_setInfo(track, av[i].a_w.w_sym, &av[i + 1])) changed = true;
  }
  pthread_rwlock_unlock(&track->infoLock);
  if (changed) rixaTrack_changed(track, RIXA_TRACK_DATA);
}
