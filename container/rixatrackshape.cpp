// Track shapes asked by messages, and the words that describe a shape on the console.
#include "rixatrackshape.h"

#include <pthread.h>
#include <stdio.h>

#include <cfloat>
#include <cmath>

#include "rixaatom.h"

namespace {

// Callback for rixaHash_apply, with the track as user. Entries whose key is not a symbol are
// skipped. makeTrack holds the track's infoLock while it runs.
void insertInfoEntry(t_atom *key, t_atom *value, void *user) {
  if (rixaAtom_isSymbol(key)) rixaTrack_setInfo(static_cast<RixaTrackSt *>(user), key->a_w.w_sym, value);
}

}  // namespace

// The start values are given by position, so they must follow the field order of RixaTrackShapeSt.
void rixaTrackShape_init(RixaTrackShapeSt *s, const RixaTrackSt *existing) {
  *s = {256, 1, 1, 0, 0, RIXA_NONNUM_NONE, 1000.0, 1.0, 0.0};
  if (!existing) return;
  s->maxSize = existing->capacity;
  s->rows = existing->mxRows;
  s->cols = existing->mxCols;
  s->timeTagged = existing->timeTags != nullptr;
  s->varRows = existing->mxVarRows != nullptr;
  s->nonNumType = existing->nonNumType;
  s->sampleRate = existing->sampleRate;
  s->samplePeriod = existing->samplePeriod;
  s->sampleOffset = existing->sampleOffset;
}

// The numbers come as size, columns, rows, while the struct has rows before columns: "512 3 4"
// means 512 frames of 4 rows and 3 columns.
void rixaTrackShape_setLeading(RixaTrackShapeSt *s, long count, const t_atom *atoms) {
  for (long i = 0; i < count && i < 3; i++) {
    // A skipped atom still uses up its position, so a number after it keeps its meaning.
    if (!rixaAtom_isNumber(&atoms[i])) continue;
    int32_t v = rixaAtom_int32(&atoms[i]);
    if (i == 0) s->maxSize = v < 0 ? 0 : v;
    if (i == 1) s->cols = v < 0 ? 0 : v;
    if (i == 2) s->rows = v < 1 ? 1 : v;
  }
}

void rixaTrackShape_applyDescription(RixaTrackShapeSt *s, const RixaTrackDescriptionSt *d) {
  // Negative marks a field as unset, so 0 is a real value here and can turn a flag of the existing
  // track off.
  if (d->maxSize >= 0) s->maxSize = d->maxSize;
  if (d->mxRows >= 0) s->rows = d->mxRows < 1 ? 1 : d->mxRows;
  if (d->mxCols >= 0) s->cols = d->mxCols;
  if (d->mxVarRows >= 0) s->varRows = d->mxVarRows;
  if (d->timeTagged >= 0) s->timeTagged = d->timeTagged;
  if (d->nonNumType >= 0) s->nonNumType = d->nonNumType;
  // Rate and period are taken only as a pair, so one cannot change without the other.
  if (d->sampleRate > 0 && d->samplePeriod > 0) {
    s->sampleRate = d->sampleRate;
    s->samplePeriod = d->samplePeriod;
  }
  // An unset offset is -DBL_MAX.
  if (std::isfinite(d->sampleOffset) && d->sampleOffset != -DBL_MAX) s->sampleOffset = d->sampleOffset;
}

RixaTrackSt *rixaTrackShape_makeTrack(const RixaTrackShapeSt *s, const RixaTrackSt *existing,
                                      RixaTrackDescriptionSt *d) {
  RixaTrackSt *t = existing ? rixaTrack_cloneModified(existing, s->maxSize, s->rows, s->cols, s->nonNumType,
                                                      s->timeTagged, s->varRows)
                            : rixaTrack_createEmpty(s->maxSize, s->rows, s->cols, s->nonNumType,
                                                    s->timeTagged, s->varRows);
  if (!t) return nullptr;
  t->sampleRate = s->sampleRate;
  t->samplePeriod = s->samplePeriod;
  t->sampleOffset = s->sampleOffset;
  // Five names for three columns are cut to three, and the lower count is written back for the
  // caller to see.
  int32_t names = d->numMxColNames < t->mxCols ? d->numMxColNames : t->mxCols;
  for (int32_t c = 0; c < names; c++) rixaTrack_setMxColName(t, c, d->mxColNames[c]);
  d->numMxColNames = names;
  // The track is nobody else's yet, but its info is always changed under its lock.
  pthread_rwlock_wrlock(&t->infoLock);
  rixaHash_apply(&d->info, insertInfoEntry, t);
  pthread_rwlock_unlock(&t->infoLock);
  return t;
}

// Must run before the first rixaLine_add, which appends at used.
void rixaLine_init(RixaLineSt *line) {
  line->text[0] = '\0';
  line->used = 0;
}

void rixaLine_add(RixaLineSt *line, const char *format, ...) {
  if (line->used >= sizeof line->text - 1) return;
  va_list args;
  va_start(args, format);
  // vsnprintf returns the length the whole text would have had, not what it wrote. With 1000 bytes
  // used and 50 more to add, 23 are stored and used is held at 1023, after which further calls
  // return at once.
  int n = vsnprintf(line->text + line->used, sizeof line->text - line->used, format, args);
  va_end(args);
  if (n > 0)
    line->used = line->used + size_t(n) < sizeof line->text ? line->used + size_t(n) : sizeof line->text - 1;
}

const char *rixaTrackShape_plural(int64_t n) { return n == 1 ? "" : "s"; }

// The kind follows the track's full matrix size: 1 by 1 is a scalar, one row or one column a
// vector, anything larger a matrix. An empty track takes the plural.
void rixaTrackShape_describeKind(RixaLineSt *line, const RixaTrackSt *t) {
  int32_t rows = t->mxRows, cols = t->mxCols;
  bool single = t->size == 1;
  if (cols >= 1) {
    const char *kind;
    if (rows == 1 && cols == 1)
      kind = single ? "scalar" : "scalars";
    else if (rows == 1 || cols == 1)
      kind = single ? "vector" : "vectors";
    else
      kind = single ? "matrix" : "matrices";
    rixaLine_add(line, " %s", kind);
    if (cols > 1) {
      for (int32_t c = 0; c < cols; c++) {
        // Among several columns an unnamed one gets a placeholder so that the other names keep
        // their position; a single unnamed column adds nothing.
        t_symbol *name = rixaTrack_getMxColName(t, c);
        rixaLine_add(line, c == 0 ? " (%s" : " %s", name ? name->s_name : "<unnamed>");
      }
      rixaLine_add(line, ")");
    } else if (t_symbol *name = rixaTrack_getMxColName(t, 0)) {
      rixaLine_add(line, " (%s)", name->s_name);
    }
  }
  // Each piece brings its own leading space: a track with columns reads " with labels", one
  // without reads " labels".
  if (t->nonNumType != RIXA_NONNUM_NONE)
    rixaLine_add(line, t->nonNumType == RIXA_NONNUM_LABEL ? "%s labels" : "%s non-numeric data",
                 cols >= 1 ? " with" : "");
  else if (cols < 1)
    rixaLine_add(line, " elements");
}
