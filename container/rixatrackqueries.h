// Track queries: frame values, times and labels over a range, values interpolated at given times,
// and per-element statistics, collected as one atom list that the caller sends once it has let go
// of every lock.
#pragma once

#include <stdint.h>

#include "host/host.h"
#include "rixatrack.h"

// Most atoms one query collects; longer results are cut (whole frames or samples) and the console
// says so.
#define RIXA_QUERY_MAX_ATOMS 32767

// One outgoing atom list: 256 atoms inline, a heap block beyond that, never more than
// RIXA_QUERY_MAX_ATOMS. Owns its heap block; used by one thread.
class RixaAtomList {
 public:
  RixaAtomList() = default;
  RixaAtomList(const RixaAtomList &) = delete;
  RixaAtomList &operator=(const RixaAtomList &) = delete;
  ~RixaAtomList();

  // Room for n more atoms; false when that passes the cap or memory runs out.
  bool reserve(long n);
  void addFloat(double v) { atom_setfloat(&atoms_[count_++], v); }
  void addAtom(const t_atom &a) { atoms_[count_++] = a; }
  // Values written in place after the last atom (within reserved room) join the list.
  t_atom *end() { return atoms_ + count_; }
  void commit(long n) { count_ += n; }
  void truncate(long n) {
    if (n >= 0 && n < count_) count_ = n;
  }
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

// Starts a result list with the prefix atoms; 0, said on the console, when even the prefix does not
// fit, for results without their prefix would reach the wrong receiver.
int rixaTrackQuery_start(RixaAtomList *list, long prefixc, const t_atom *prefixv, const char *message);

// Each query appends its results to the list (started with the prefix) and appends nothing when
// the track does not qualify or the result is empty. The track is only read: the caller holds the
// container's lock (shared is enough) for the call. A negative row or column selects nothing.
// Range arguments of get, getmatrix, gettime and getlabel: [index [count]].
void rixaTrackQuery_get(const RixaTrackSt *track, int row, int col, long ac, const t_atom *av,
                        RixaAtomList *list);
void rixaTrackQuery_getmatrix(const RixaTrackSt *track, int row, int col, long ac, const t_atom *av,
                              RixaAtomList *list);
void rixaTrackQuery_gettime(const RixaTrackSt *track, long ac, const t_atom *av, RixaAtomList *list);
void rixaTrackQuery_getlabel(const RixaTrackSt *track, long ac, const t_atom *av, RixaAtomList *list);
// "sample": [time [step [count]]].
void rixaTrackQuery_getsampled(const RixaTrackSt *track, int row, int col, long ac, const t_atom *av,
                               RixaAtomList *list);

// Per-element statistics over all frames and all rows of each frame, in double precision.
// One row per statistic: X(ID, message, word); its results follow the word.
#define RIXA_STATISTICS(X)   \
  X(MIN, "getmin", "min")    \
  X(MAX, "getmax", "max")    \
  X(MEAN, "getmean", "mean") \
  X(STDDEV, "getstddev", "stddev")
typedef enum RixaStatisticE {
#define RIXA_STAT_NUMBER(id, message, word) RIXA_STAT_##id,
  RIXA_STATISTICS(RIXA_STAT_NUMBER)
#undef RIXA_STAT_NUMBER
} RixaStatisticE;
struct RixaStatisticSt {
  const char *message, *word;
};
inline constexpr RixaStatisticSt rixaStatistics[] = {
#define RIXA_STAT_ROW(id, message, word) {message, word},
    RIXA_STATISTICS(RIXA_STAT_ROW)
#undef RIXA_STAT_ROW
};
void rixaTrackQuery_statistic(const RixaTrackSt *track, int row, int col, RixaStatisticE which,
                              RixaAtomList *list);

// Writes the selected values of the track at the time, interpolated between the two frames around
// it, as float atoms into out, and returns their count (0 for a track without data or frames).
// out has room for rixaTrackQuery_selectionMaxValues(track, row, col) atoms.
int rixaTrackQuery_interpolated(const RixaTrackSt *track, int row, int col, double time, t_atom *out);
// The most values one frame gives under the selection (0 for a track without data).
int rixaTrackQuery_selectionMaxValues(const RixaTrackSt *track, int row, int col);
