// Track queries: frame ranges, interpolated samples and statistics collected as one atom list.
#include "rixatrackqueries.h"

#include <float.h>
#include <math.h>
#include <string.h>

#include "rixaatom.h"
#include "rixatrackselection.h"

using namespace rixaselection;

// Only a heap block is released here; the inline array is part of the object and must not reach
// sysmem_freeptr.
RixaAtomList::~RixaAtomList() {
  if (atoms_ != inline_) sysmem_freeptr(atoms_);
}

// Grows by doubling and leaves the atoms and their count as they are on failure. With 200 atoms
// held and 100 asked, need is 300 and the room goes from 256 to 512. Growth moves the atoms, so a
// pointer taken from end() or atoms() before this call may be stale after it.
bool RixaAtomList::reserve(long n) {
  // Comparing n with what is left, before adding, keeps a huge n from overflowing the sum.
  if (n < 0 || n > RIXA_QUERY_MAX_ATOMS - count_) return false;
  long need = count_ + n;
  if (need <= room_) return true;
  long room = room_ * 2;
  while (room < need) room *= 2;
  // Doubling 256 reaches 32768, one above the cap. Need has already passed the cap test, so it
  // still fits after this clamp.
  if (room > RIXA_QUERY_MAX_ATOMS) room = RIXA_QUERY_MAX_ATOMS;
  t_atom *block = static_cast<t_atom *>(sysmem_newptr(room * long(sizeof(t_atom))));
  if (!block) {
    // The flag is not cleared again; it lets reportCut tell lack of memory from a result that is
    // too long.
    failed_ = true;
    return false;
  }
  memcpy(block, atoms_, size_t(count_) * sizeof(t_atom));
  if (atoms_ != inline_) sysmem_freeptr(atoms_);
  atoms_ = block;
  room_ = room;
  return true;
}

namespace {

// Says on the console why a result was cut.
void reportCut(RixaAtomList &list, const char *message) {
  if (list.memoryFailed())
    error("out of memory for the output of message %s", message);
  else
    error("output of message %s cut to %d values", message, RIXA_QUERY_MAX_ATOMS);
}

// The frame range of "get", "getmatrix", "gettime" and "getlabel": [index [count]]. False when
// the range is empty.
bool frameRange(const RixaTrackSt *t, long ac, const t_atom *av, int32_t *first, int32_t *count) {
  // With 10 frames, no arguments give all 10, "3" gives frame 3 alone, and "3 4" gives frames 3 to
  // 6. A count below 1 is added to the size: "3 -5" gives 5 frames from 3, and "3 0" asks for 10
  // and is cut to 7.
  int32_t size = t->size;
  if (size < 1) return false;
  int32_t start = 0;
  int64_t n = size;
  if (ac > 0 && rixaAtom_isNumber(&av[0])) {
    start = rixaTrack_clipIndex(t, rixaAtom_int32(&av[0]));
    n = 1;
  }
  if (ac > 1 && rixaAtom_isNumber(&av[1])) {
    // The 64-bit sum holds even the most negative count; one that is still negative after adding
    // the size makes the range empty.
    n = rixaAtom_int32(&av[1]);
    if (n < 1) n = int64_t(size) + n;
    if (n < 0) n = 0;
  }
  // This bound keeps first + count within the track, which the loop in collectFrames relies on to
  // index the time tags and labels.
  if (n > int64_t(size) - start) n = int64_t(size) - start;
  *first = start;
  *count = int32_t(n);
  return n > 0;
}

// Appends the selected values of one frame; false when they do not fit.
bool addFrameValues(RixaAtomList &list, const RixaTrackSt *t, int row, int col, int32_t frame) {
  Sel s = readSelection(t, row, col, frame);
  // An empty selection counts as fitting, so a track without a matrix, or a frame with no rows,
  // still gives its time and label.
  if (s.count < 1) return true;
  if (!list.reserve(s.count)) return false;
  const float *data = rixaTrack_getFrameData(t, frame);
  // For column 1 of a frame with 3 columns, first is 1 and step is 3, so the values come from
  // offsets 1, 4 and 7.
  for (int32_t k = 0; k < s.count; k++) list.addFloat(data[s.first + int64_t(k) * s.step]);
  return true;
}

// Frames of a range, each as time, values and label as asked; whole frames only.
void collectFrames(const RixaTrackSt *t, int row, int col, bool times, bool values, bool labels, long ac,
                   const t_atom *av, RixaAtomList &list, const char *message) {
  // The time tags and labels are read below without a check, so callers may ask for them only when
  // the track has those arrays.
  int32_t first, count;
  if (!frameRange(t, ac, av, &first, &count)) return;
  for (int32_t f = first; f < first + count; f++) {
    // Remembers where the frame starts, so that a time already added can be taken back when the
    // values or label do not fit.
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
        // A frame with no label still gives one atom, which keeps the output in step with the
        // frames.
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
}

}  // namespace

int rixaTrackQuery_start(RixaAtomList *list, long prefixc, const t_atom *prefixv, const char *message) {
  if (prefixc < 0) prefixc = 0;
  if (!list->reserve(prefixc)) {
    reportCut(*list, message);
    return 0;
  }
  for (long i = 0; i < prefixc; i++) list->addAtom(prefixv[i]);
  return 1;
}

int rixaTrackQuery_selectionMaxValues(const RixaTrackSt *track, int row, int col) {
  // Uses the full row count, not that of one frame, so the result is an upper bound for tracks
  // with variable rows.
  return track ? writeSelection(track, row, col).count : 0;
}

int rixaTrackQuery_interpolated(const RixaTrackSt *track, int row, int col, double time, t_atom *out) {
  if (!track || !track->mxData || track->size < 1 || !out) return 0;
  double fraction = 0;
  int32_t i = rixaTrack_getInterIndex(track, time, -1, &fraction);
  // The index is clamped before any frame is read, so a time outside the track uses an end frame.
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
  // With variable rows the two frames can differ in length; only values present in both are
  // blended. A column with 4 rows in one frame and 2 in the next gives 2 values.
  int32_t n = a.count < b.count ? a.count : b.count;
  for (int32_t k = 0; k < n; k++) {
    double x = va[a.first + int64_t(k) * a.step], y = vb[b.first + int64_t(k) * b.step];
    // With fraction 0.25, x = 2 and y = 6, the result is 0.75 * 2 + 0.25 * 6 = 3.
    atom_setfloat(&out[k], float((1 - fraction) * x + fraction * y));
  }
  return n;
}

void rixaTrackQuery_get(const RixaTrackSt *track, int row, int col, long ac, const t_atom *av,
                        RixaAtomList *list) {
  if (!track || badSelection(row, col)) return;
  collectFrames(track, row, col, track->timeTags != nullptr, true, hasLabels(track), ac, av, *list, "get");
}

void rixaTrackQuery_getmatrix(const RixaTrackSt *track, int row, int col, long ac, const t_atom *av,
                              RixaAtomList *list) {
  if (!track || !track->mxData || badSelection(row, col)) return;
  collectFrames(track, row, col, false, true, false, ac, av, *list, "getmatrix");
}

void rixaTrackQuery_gettime(const RixaTrackSt *track, long ac, const t_atom *av, RixaAtomList *list) {
  if (!track || !track->timeTags) return;
  collectFrames(track, 0, 0, true, false, false, ac, av, *list, "gettime");
}

void rixaTrackQuery_getlabel(const RixaTrackSt *track, long ac, const t_atom *av, RixaAtomList *list) {
  if (!track || !hasLabels(track)) return;
  collectFrames(track, 0, 0, false, false, true, ac, av, *list, "getlabel");
}

void rixaTrackQuery_getsampled(const RixaTrackSt *track, int row, int col, long ac, const t_atom *av,
                               RixaAtomList *list) {
  if (!track || !track->mxData || track->size < 2 || badSelection(row, col)) return;
  double first = rixaTrack_getTime(track, 0), last = rixaTrack_getTime(track, track->size - 1);
  double start = first, step = track->samplePeriod, t;
  int64_t count = -1;  // unlimited
  // A time alone asks for one sample. With more arguments a time also gives one sample unless a
  // third number sets the count, where a value below 1 means up to the last frame. A start before
  // the first frame is moved up to it.
  if (ac == 1) {
    if (rixaAtom_time(&av[0], &t)) {
      start = t < first ? first : t;
      count = 1;
    }
  } else if (ac > 1) {
    if (rixaAtom_time(&av[0], &t)) {
      start = t < first ? first : t;
      count = 1;
    }
    if (rixaAtom_time(&av[1], &t)) step = t;
    if (ac > 2 && rixaAtom_isNumber(&av[2])) {
      count = rixaAtom_int32(&av[2]);
      if (count < 1) count = -1;
    }
  }
  if (step > 0 && count != 1) {
    // Counted in double: a tiny step over a long track must not overflow the count.
    double limit = floor((last - start) / step + 1);
    // Written as a negation so that NaN also becomes 0.
    if (!(limit >= 0)) limit = 0;
    // Converting a double beyond the int64_t range is undefined, so the limit is lowered first.
    if (limit > double(INT64_MAX / 2)) limit = double(INT64_MAX / 2);
    if (count < 0 || int64_t(limit) < count) count = int64_t(limit);
  } else if (!(step > 0)) {
    count = 1;
  }
  if (count < 1) return;

  int32_t perSample = writeSelection(track, row, col).count;
  if (perSample < 1) return;
  // Integer division keeps samples whole: after a prefix of 2 atoms, samples of 6 values fit 32765
  // / 6 = 5460 times.
  int64_t fits = (RIXA_QUERY_MAX_ATOMS - list->count()) / perSample;
  bool cut = count > fits;
  if (cut) count = fits;
  if (count < 1 || !list->reserve(long(count * perSample))) {
    reportCut(*list, "sample");
    return;
  }
  // Room is reserved for the largest possible samples, so each can be written straight at end();
  // commit then adds only the values really written.
  double time = start;
  for (int64_t k = 0; k < count; k++, time += step)
    list->commit(rixaTrackQuery_interpolated(track, row, col, time, list->end()));
  if (cut) reportCut(*list, "sample");
}

void rixaTrackQuery_statistic(const RixaTrackSt *t, int row, int col, RixaStatisticE which,
                              RixaAtomList *list) {
  const char *message = rixaStatistics[which].message;
  if (!t || !t->mxData || t->size < 2 || badSelection(row, col)) return;
  Sel s = writeSelection(t, row, col);
  if (s.count < 1) return;
  int32_t n = s.count;
  // A failure here means either the cap or memory. Only the cap allows a second try with the
  // remaining room, hence the memoryFailed test.
  if (!list->reserve(n)) {
    // The widest results are cut to what fits after the prefix.
    long room = RIXA_QUERY_MAX_ATOMS - list->count();
    if (list->memoryFailed() || room < 1 || !list->reserve(room)) {
      reportCut(*list, message);
      return;
    }
    n = int32_t(room);
    reportCut(*list, message);
  }
  for (int32_t k = 0; k < n; k++) {
    // The offset holds for every frame because the selection is laid out over the full row count.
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
      case RIXA_STAT_MIN:
        result = lo;
        break;
      case RIXA_STAT_MAX:
        result = hi;
        break;
      case RIXA_STAT_MEAN:
        result = mean;
        break;
      case RIXA_STAT_STDDEV: {
        // Mean of the squares minus the square of the mean: values 1 and 3 give 10 / 2 - 4 = 1.
        // Rounding can push equal values slightly below zero, so the root is taken only of a
        // positive variance.
        double variance = squares / t->size - mean * mean;
        result = variance > 0 ? sqrt(variance) : 0;
        break;
      }
    }
    list->addFloat(result);
  }
}
