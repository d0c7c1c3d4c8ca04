// Saved container content: the container as nested atom arrays, written when a patch is saved and
// checked item by item when a patch gives it back.
//
// Content: one atom-array object per track, in track order:
//   0 name (symbol, long 0 unnamed)   1 rows   2 columns   3 rows vary (0/1)
//   4 column names (array up to the last named column; symbol or long 0 each)
//   5 time-tagged (0/1)   6 extra data ("label" or "none")   7 buffers (array of buffer lists)
// Buffer list, 13 atoms: 0 capacity, 1 size (0 in layout), 2 rate (Hz), 3 offset (ms), 4-5 long 0,
//   6 row counts (array of size longs when rows vary), 7 data (array of floats: per used frame,
//   its rows x columns, or its row count x columns when rows vary), 8 time tags (array of size
//   floats), 9-10 long 0, 11 labels (array of size symbols), 12 info (array of key, value pairs);
//   an absent array is long 0, and in layout only capacity, rate, offset and info are filled.
// The older layout has no item 4 and one buffer's 14 atoms inline from item 6, with the column
// names at its item 12 and the info at 13.
#include "rixacontent.h"

#include <math.h>
#include <pthread.h>
#include <stdint.h>

#include <vector>

#include "rixaatom.h"

namespace {

int64_t saturatedMul(int64_t a, int64_t b) {
  if (a == 0 || b == 0) return 0;
  return a > INT64_MAX / b ? INT64_MAX : a * b;
}

int64_t saturatedAdd(int64_t a, int64_t b) { return a > INT64_MAX - b ? INT64_MAX : a + b; }

// ---------------------------------------------------------------------------------------------
// Saving
// ---------------------------------------------------------------------------------------------

// Atom arrays made for one save; all freed unless handed over to the host.
class Made {
 public:
  ~Made() {
    if (!kept_)
      for (t_atomarray *a : arrays_) object_free(a);
  }
  // A new array holding the atoms, as an object atom in *out; false when it cannot be made.
  bool array(const std::vector<t_atom> &atoms, t_atom *out) {
    t_atomarray *a = atomarray_new(long(atoms.size()), atoms.empty() ? nullptr : atoms.data());
    if (!a) return false;
    arrays_.push_back(a);
    atom_setobj(out, a);
    return true;
  }
  void keep() { kept_ = true; }

 private:
  std::vector<t_atomarray *> arrays_;
  bool kept_ = false;
};

void appendHash(t_atom *key, t_atom *value, void *user) {
  // Only plain values mean the same thing when the patch is opened again.
  if (value->a_type != A_LONG && value->a_type != A_FLOAT && value->a_type != A_SYM) return;
  auto *out = static_cast<std::vector<t_atom> *>(user);
  out->push_back(*key);
  out->push_back(*value);
}

bool bufferList(const RixaTrackSt *t, bool withData, Made &made, t_atom *out) {
  std::vector<t_atom> l(13, rixaAtom_long(0));
  int32_t size = withData ? t->size : 0;
  l[0] = rixaAtom_long(t->capacity);
  l[1] = rixaAtom_long(size);
  l[2] = rixaAtom_float(t->sampleRate);
  l[3] = rixaAtom_float(t->sampleOffset);
  if (withData) {
    std::vector<t_atom> v;
    if (t->mxVarRows) {
      for (int32_t f = 0; f < size; f++) v.push_back(rixaAtom_long(t->mxVarRows[f]));
      if (!made.array(v, &l[6])) return false;
    }
    if (t->mxData) {
      v.clear();
      for (int32_t f = 0; f < size; f++) {
        const float *frame = rixaTrack_getFrameData(t, f);
        int64_t n = int64_t(t->mxVarRows ? t->mxVarRows[f] : t->mxRows) * t->mxCols;
        for (int64_t i = 0; i < n; i++) v.push_back(rixaAtom_float(frame[i]));
      }
      if (!made.array(v, &l[7])) return false;
    }
    if (t->timeTags) {
      v.clear();
      for (int32_t f = 0; f < size; f++) v.push_back(rixaAtom_float(t->timeTags[f]));
      if (!made.array(v, &l[8])) return false;
    }
    if (t->nonNumType == RIXA_NONNUM_LABEL && t->nonNumData) {
      v.clear();
      for (int32_t f = 0; f < size; f++) {
        t_atom a = rixaAtom_long(0);
        if (t_symbol *label = static_cast<t_symbol *>(t->nonNumData[f])) atom_setsym(&a, label);
        v.push_back(a);
      }
      if (!made.array(v, &l[11])) return false;
    }
  }
  std::vector<t_atom> info;
  pthread_rwlock_rdlock(const_cast<pthread_rwlock_t *>(&t->infoLock));
  rixaHash_apply(const_cast<RixaHashSt *>(&t->info), appendHash, &info);
  pthread_rwlock_unlock(const_cast<pthread_rwlock_t *>(&t->infoLock));
  if (!info.empty() && !made.array(info, &l[12])) return false;
  return made.array(l, out);
}

bool trackList(const RixaContainerSt *c, int32_t index, bool withData, Made &made, t_atom *out) {
  const RixaTrackSt *t = c->buffers[0][index];
  std::vector<t_atom> l(8, rixaAtom_long(0));
  if (t->name) atom_setsym(&l[0], t->name);
  l[1] = rixaAtom_long(t->mxRows);
  l[2] = rixaAtom_long(t->mxCols);
  l[3] = rixaAtom_long(t->mxVarRows ? 1 : 0);
  int32_t named = 0;
  for (int32_t col = 0; col < t->mxCols; col++)
    if (rixaTrack_getMxColName(t, col)) named = col + 1;
  std::vector<t_atom> names;
  for (int32_t col = 0; col < named; col++) {
    t_atom a = rixaAtom_long(0);
    if (t_symbol *name = rixaTrack_getMxColName(t, col)) atom_setsym(&a, name);
    names.push_back(a);
  }
  if (!made.array(names, &l[4])) return false;
  l[5] = rixaAtom_long(t->timeTags ? 1 : 0);
  atom_setsym(&l[6], gensym(t->nonNumType == RIXA_NONNUM_LABEL ? "label" : "none"));
  std::vector<t_atom> buffers(size_t(c->numBuffers));
  for (int32_t b = 0; b < c->numBuffers; b++)
    if (!bufferList(c->buffers[b][index], withData, made, &buffers[size_t(b)])) return false;
  return made.array(buffers, &l[7]) && made.array(l, out);
}

// ---------------------------------------------------------------------------------------------
// Restoring
// ---------------------------------------------------------------------------------------------

// Storage of a restored track within what a patch may ask for.
bool storageFits(int32_t capacity, int32_t rows, int32_t cols) {
  return saturatedMul(saturatedMul(capacity, rows), cols > 0 ? cols : 1) <= RIXA_MAX_RESTORED_TRACK_VALUES;
}

void setNames(RixaTrackSt *t, long count, const t_atom *names) {
  for (long c = 0; c < count && c < t->mxCols; c++)
    if (rixaAtom_isSymbol(&names[c])) rixaTrack_setMxColName(t, int32_t(c), names[c].a_w.w_sym);
}

// Fills the used frames from the saved arrays; the item that is not an array, or null.
const char *fillFrames(RixaTrackSt *t, long n, const t_atom *l) {
  int32_t size = t->size;
  long ac;
  t_atom *av;
  if (t->mxVarRows) {
    if (n <= 6 || l[6].a_type != A_OBJ) return "variable matrix rows";
    if (!rixaContent_arrayAtoms(&l[6], &ac, &av) || ac == 0) {
      for (int32_t f = 0; f < size; f++) t->mxVarRows[f] = t->mxRows;
    } else {
      for (long f = 0; f < ac && f < size; f++)
        if (rixaAtom_isNumber(&av[f])) {
          int32_t r = rixaAtom_int32(&av[f]);
          t->mxVarRows[f] = r < 0 ? 0 : r > t->mxRows ? t->mxRows : r;
        }
    }
  }
  if (t->mxData) {
    if (n <= 7 || l[7].a_type != A_OBJ) return "matrix data";
    if (rixaContent_arrayAtoms(&l[7], &ac, &av)) {
      long k = 0;
      for (int32_t f = 0; f < size && k < ac; f++) {
        float *frame = rixaTrack_getFrameData(t, f);
        int64_t values = int64_t(t->mxVarRows ? t->mxVarRows[f] : t->mxRows) * t->mxCols;
        for (int64_t i = 0; i < values && k < ac; i++, k++)
          if (rixaAtom_isNumber(&av[k])) frame[i] = float(rixaAtom_number(&av[k]));
      }
    }
  }
  if (t->timeTags) {
    if (n <= 8 || l[8].a_type != A_OBJ) return "time-tags";
    if (rixaContent_arrayAtoms(&l[8], &ac, &av)) {
      for (long f = 0; f < ac && f < size; f++) {
        double time = rixaAtom_isNumber(&av[f]) ? rixaAtom_number(&av[f]) : 0.0;
        if (!isfinite(time)) time = 0.0;
        // Time tags never go back: a smaller one takes its predecessor's time.
        if (f > 0 && time < t->timeTags[f - 1]) time = t->timeTags[f - 1];
        t->timeTags[f] = time;
      }
    }
  }
  if (t->nonNumData) {
    if (n <= 11 || l[11].a_type != A_OBJ) return "extra data";
    if (t->nonNumType == RIXA_NONNUM_LABEL && rixaContent_arrayAtoms(&l[11], &ac, &av))
      for (long f = 0; f < ac && f < size; f++)
        if (rixaAtom_isSymbol(&av[f])) t->nonNumData[f] = av[f].a_w.w_sym;
  }
  return nullptr;
}

// The structure items of a saved track list.
struct Structure {
  t_symbol *name = nullptr;
  int32_t rows = 0, cols = 0, nonNumType = RIXA_NONNUM_NONE;
  int varRows = 0, timeTagged = 0;
  long names = 0;
  t_atom *nameAtoms = nullptr;      // null: the older layout
  const t_atom *buffers = nullptr;  // the buffer lists' item (an empty atom when missing); null: older layout
  long inlineCount = 0;             // older layout: the buffer's atoms inline after the structure
  const t_atom *inlineList = nullptr;
};

// Reads the structure of a track list of n atoms; the first invalid item's name, or null.
const char *readStructure(long n, t_atom *l, Structure *st) {
  st->name = rixaAtom_isSymbol(&l[0]) ? l[0].a_w.w_sym : nullptr;
  if (n < 2 || !rixaAtom_isNumber(&l[1]) || (st->rows = rixaAtom_int32(&l[1])) < 1)
    return "number of matrix rows";
  if (n < 3 || !rixaAtom_isNumber(&l[2]) || (st->cols = rixaAtom_int32(&l[2])) < 0)
    return "number of matrix columns";
  if (n < 4 || !rixaAtom_isNumber(&l[3])) return "flag whether track has variable matrix rows";
  st->varRows = rixaAtom_number(&l[3]) != 0;
  long p = 4;
  if (n > 4 && rixaContent_arrayAtoms(&l[4], &st->names, &st->nameAtoms)) {
    // An empty array has no atoms to point at; the names are still given (none of them).
    static const t_atom noNames[1] = {};
    if (!st->nameAtoms) st->nameAtoms = const_cast<t_atom *>(noNames);
    p = 5;
  }
  if (n <= p || !rixaAtom_isNumber(&l[p])) return "flag whether track has time-tags";
  st->timeTagged = rixaAtom_number(&l[p]) != 0;
  if (n <= p + 1 || !rixaAtom_isSymbol(&l[p + 1])) return "extra data type";
  if (l[p + 1].a_w.w_sym == gensym("none"))
    st->nonNumType = RIXA_NONNUM_NONE;
  else if (l[p + 1].a_w.w_sym == gensym("label"))
    st->nonNumType = RIXA_NONNUM_LABEL;
  else
    return "extra data type name";
  if (p == 4) {
    st->inlineCount = n - (p + 2);
    st->inlineList = l + p + 2;
  } else {
    static const t_atom missing = {};
    st->buffers = n > p + 2 ? &l[p + 2] : &missing;
  }
  return nullptr;
}

// Bytes one buffer's track of this structure reserves for a capacity (0 to INT32_MAX).
int64_t trackBytes(const Structure &st, int64_t capacity) {
  // A track too large on its own is refused as invalid and reserves nothing.
  if (!storageFits(int32_t(capacity), st.rows, st.cols)) return 0;
  int64_t perFrame = int64_t(st.rows) * st.cols * int64_t(sizeof(float));
  if (st.timeTagged) perFrame += sizeof(double);
  if (st.varRows) perFrame += sizeof(int32_t);
  if (st.nonNumType != RIXA_NONNUM_NONE) perFrame += sizeof(void *);
  return saturatedMul(capacity, perFrame);
}

int64_t capacityOf(long n, const t_atom *l) {
  return n > 0 && rixaAtom_isNumber(&l[0]) && rixaAtom_int32(&l[0]) > 0 ? rixaAtom_int32(&l[0]) : 0;
}

// The track storage saved content asks for, over all its tracks and buffers, as far as the
// restoring would read it.
int64_t storageAsked(long count, const t_atom *atoms) {
  int64_t total = 0;
  for (long k = 0; k < count; k++) {
    long n, nb;
    t_atom *l, *buffers;
    Structure st;
    if (!rixaContent_arrayAtoms(&atoms[k], &n, &l) || n == 0) continue;
    if (readStructure(n, l, &st)) break;
    if (!st.buffers) {
      total = saturatedAdd(total, trackBytes(st, capacityOf(st.inlineCount, st.inlineList)));
    } else if (rixaContent_arrayAtoms(st.buffers, &nb, &buffers)) {
      for (long j = 0; j < nb; j++) {
        long bn;
        t_atom *bl;
        if (rixaContent_arrayAtoms(&buffers[j], &bn, &bl))
          total = saturatedAdd(total, trackBytes(st, capacityOf(bn, bl)));
      }
    }
  }
  return total;
}

// The frames a saved buffer list gives values for, at most size: a frame is described by a row
// count, matrix values, a time tag or a label. A track that keeps nothing per frame keeps its size.
int32_t describedFrames(long n, const t_atom *l, int32_t size, int32_t rows, int32_t cols, int32_t nonNumType,
                        int timeTagged, int varRows) {
  if (cols < 1 && !timeTagged && !varRows && nonNumType == RIXA_NONNUM_NONE) return size;
  int64_t frames = 0;
  auto count = [n, l](long item) -> long {
    long ac;
    t_atom *av;
    return n > item && rixaContent_arrayAtoms(&l[item], &ac, &av) ? ac : 0;
  };
  long rowCounts = varRows ? count(6) : 0;
  if (rowCounts > frames) frames = rowCounts;
  if (timeTagged && count(8) > frames) frames = count(8);
  if (nonNumType == RIXA_NONNUM_LABEL && count(11) > frames) frames = count(11);
  if (cols > 0 && frames < size) {
    // Matrix values cover frames one after the other, each by its row count.
    long values = count(7), ac = 0;
    t_atom *av = nullptr;
    if (rowCounts > 0) rixaContent_arrayAtoms(&l[6], &ac, &av);
    int64_t f = 0;
    for (int64_t used = 0; used < values && f < size; f++) {
      int32_t r = rows;
      if (f < ac && rixaAtom_isNumber(&av[f])) {
        r = rixaAtom_int32(&av[f]);
        r = r < 0 ? 0 : r > rows ? rows : r;
      }
      used += int64_t(r) * cols;
    }
    if (f > frames) frames = f;
  }
  return frames < size ? int32_t(frames) : size;
}

// Stores the info pairs of a saved array; false for a key that is not a symbol.
bool setInfo(RixaTrackSt *t, const t_atom *item) {
  long ac;
  t_atom *av;
  if (!rixaContent_arrayAtoms(item, &ac, &av) || ac < 2) return true;
  bool ok = true;
  pthread_rwlock_wrlock(&t->infoLock);
  for (long i = 0; i + 1 < ac && ok; i += 2) {
    if (!rixaAtom_isSymbol(&av[i])) {
      ok = false;
    } else if (av[i + 1].a_type == A_LONG || av[i + 1].a_type == A_FLOAT || av[i + 1].a_type == A_SYM) {
      rixaTrack_setInfo(t, av[i].a_w.w_sym, &av[i + 1]);
    }
  }
  pthread_rwlock_unlock(&t->infoLock);
  return ok;
}

}  // namespace

int64_t rixaContent_countValues(const RixaContainerSt *c) {
  int64_t total = 0;
  for (int32_t b = 0; b < c->numBuffers; b++)
    for (int32_t i = 0; i < c->numTracks; i++) {
      const RixaTrackSt *t = c->buffers[b][i];
      int64_t size = t->size;
      total = saturatedAdd(total, saturatedMul(saturatedMul(size, t->mxRows), t->mxCols));
      if (t->timeTags) total = saturatedAdd(total, size);
      if (t->mxVarRows) total = saturatedAdd(total, size);
      if (t->nonNumType == RIXA_NONNUM_LABEL) total = saturatedAdd(total, size);
    }
  return total;
}

const char *rixaContent_makeTrack(RixaContainerSt *c, int32_t buffer, int32_t *index, t_symbol *name,
                                  int32_t rows, int32_t cols, int32_t nonNumType, int timeTagged, int varRows,
                                  const t_atom *colNames, long nameCount, long n, const t_atom *l) {
  if (n < 1 || !rixaAtom_isNumber(&l[0]) || rixaAtom_int32(&l[0]) < 0) return "maximum size";
  if (n < 2 || !rixaAtom_isNumber(&l[1]) || rixaAtom_int32(&l[1]) < 0) return "size";
  int32_t capacity = rixaAtom_int32(&l[0]);
  int32_t size = rixaAtom_int32(&l[1]);
  if (size > capacity) size = capacity;
  if (!storageFits(capacity, rows, cols)) return "maximum size";
  // Saved content describes no more frames than it has values for.
  int32_t givenSize = size;
  size = describedFrames(n, l, size, rows, cols, nonNumType, timeTagged, varRows);
  if (n < 3 || !rixaAtom_isNumber(&l[2])) return "sample rate";
  double rate = rixaAtom_number(&l[2]);
  if (!(rate > 0) || !isfinite(rate)) return "sample rate";
  double offset = n > 3 && rixaAtom_isNumber(&l[3]) ? rixaAtom_number(&l[3]) : 0.0;
  if (!isfinite(offset)) offset = 0.0;

  // The saved maximum size is kept, but only the frames that arrive take memory.
  RixaTrackSt *t = rixaTrack_createReserved(capacity, rows, cols, nonNumType, timeTagged, varRows);
  if (!t) return nullptr;  // left out without a message, as memory ran out
  rixaTrack_append(t, size, 1, 1);
  rixaTrack_setSampleRate(t, rate);
  t->sampleOffset = offset;
  const char *invalid = givenSize > 0 ? fillFrames(t, n, l) : nullptr;

  long infoAt = 12;
  if (!invalid && !colNames) {
    // Older layout: the names come in the list, and the info one place further on.
    long ac;
    t_atom *av;
    if (n <= 12)
      invalid = "matrix column names";
    else if (rixaContent_arrayAtoms(&l[12], &ac, &av))
      setNames(t, ac, av);
    infoAt = 13;
  } else if (!invalid) {
    setNames(t, nameCount, colNames);
  }
  if (!invalid && n <= infoAt) invalid = "track info table";
  if (!invalid && !setInfo(t, &l[infoAt])) invalid = "track info name";
  if (invalid) {
    rixaTrack_delete(t);
    return invalid;
  }

  if (buffer == 0) {
    *index = rixaContainer_addTrackSilently(c, 0, t, name);
    if (*index < 0) rixaTrack_delete(t);
  } else if (*index < 0 || rixaContainer_replaceTrackSilently(c, buffer, *index, t, 1) < 0) {
    rixaTrack_delete(t);
  }
  return nullptr;
}

int rixaContent_save(const RixaContainerSt *c, int withData, t_atom *out) {
  Made made;
  for (int32_t i = 0; i < c->numTracks; i++)
    if (!trackList(c, i, withData != 0, made, &out[i])) return 0;
  made.keep();
  return 1;
}

void rixaContent_restore(RixaContainerSt *c, long count, const t_atom *atoms, t_object *o) {
  int64_t asked = storageAsked(count, atoms);
  if (asked > RIXA_MAX_RESTORED_BYTES) {
    object_error(o,
                 "cannot restore saved content asking for %lld MB of track storage (at most %lld MB) during "
                 "load or paste",
                 (long long)(asked >> 20), (long long)(RIXA_MAX_RESTORED_BYTES >> 20));
    return;
  }
  for (long k = 1; k <= count; k++) {
    const t_atom *item = &atoms[k - 1];
    if (item->a_type != A_OBJ) continue;
    long n;
    t_atom *l;
    if (!rixaContent_arrayAtoms(item, &n, &l) || n == 0) {
      object_error(o, "invalid data restoring track %ld during load or paste", k);
      continue;
    }
    // The structure: a wrong item here ends the restoring with what is restored so far.
    Structure st;
    if (const char *bad = readStructure(n, l, &st)) {
      object_error(o, "invalid %s restoring track %ld during load or paste", bad, k);
      break;
    }
    int32_t index = -1;
    if (!st.buffers) {
      // Older layout: one buffer inline after the extra-data type.
      if (const char *what =
              rixaContent_makeTrack(c, 0, &index, st.name, st.rows, st.cols, st.nonNumType, st.timeTagged,
                                    st.varRows, nullptr, 0, st.inlineCount, st.inlineList))
        object_error(o, "invalid %s restoring track %ld during load or paste", what, k);
      continue;
    }
    long nb;
    t_atom *buffers;
    if (st.buffers->a_type != A_OBJ) {
      object_error(o, "invalid buffer data restoring track %ld during load or paste", k);
      continue;
    }
    if (!rixaContent_arrayAtoms(st.buffers, &nb, &buffers)) continue;
    if (k == 1 && nb > 0) rixaContainer_setNumBuffersBounded(c, nb, o);
    for (long j = 1; j <= nb && j <= c->numBuffers; j++) {
      long bn;
      t_atom *bl;
      if (!rixaContent_arrayAtoms(&buffers[j - 1], &bn, &bl) || bn == 0) continue;
      if (const char *what =
              rixaContent_makeTrack(c, int32_t(j - 1), &index, st.name, st.rows, st.cols, st.nonNumType,
                                    st.timeTagged, st.varRows, st.nameAtoms, st.names, bn, bl))
        object_error(o, "invalid %s restoring track %ld of buffer %ld during load or paste", what, k, j);
    }
  }
  // Told even when the restoring stopped part way: what was restored is there.
  rixaContainer_callListeners(c, RIXA_CONTAINER_REPLACED, -1, nullptr);
}

int32_t rixaContainer_setNumBuffersBounded(RixaContainerSt *c, int64_t n, t_object *reporter) {
  if (n < 1) n = 1;
  int64_t tracks = c->numTracks > 0 ? c->numTracks : 1;
  int32_t result = -1;
  if (n <= INT32_MAX && n * tracks <= RIXA_MAX_TRACK_SLOTS)
    result = rixaContainer_setNumBuffers(c, int32_t(n));
  if (result < 0) object_error(reporter, "cannot make %lld buffers for Rixa container", (long long)n);
  return result;
}

int rixaContent_arrayAtoms(const t_atom *a, long *ac, t_atom **av) {
  if (a->a_type != A_OBJ || !a->a_w.w_obj) return 0;
  return atomarray_getatoms(reinterpret_cast<t_atomarray *>(a->a_w.w_obj), ac, av) == MAX_ERR_NONE;
}
