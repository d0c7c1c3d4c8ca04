// The break-point tables "bpf" and "multibpf": frames of a time-tagged track as points, lane k of
// a frame being its element k in row-major order (a one-column track keeps its lanes as rows).
#include <stdio.h>

#include <algorithm>

#include "rixarelaxed.h"
#include "toveldataguiprivate.h"

using namespace toveldata;

namespace {

int tovel_gui_bpf_get_size(void *object, void *) { return trackOf(object)->size; }
int tovel_gui_bpf_is_vector(void *, void *) { return 1; }
int tovel_gui_multibpf_get_bpf_num(void *object, void *) { return laneCount(trackOf(object)); }

void tovel_gui_bpf_get_point(void *object, void *, int column, int index, double *time, double *value) {
  const RixaTrackSt *t = trackOf(object);
  const float *v = lane(t, index, column);
  if (time) *time = timeTag(t, index);
  if (value) *value = v ? double(*v) : 0.0;
}

void tovel_gui_bpf_set_point(void *object, void *data, int column, int index, double time, double value) {
  RixaTrackSt *t = trackOf(object);
  float *v = lane(t, index, column);
  if (!v || !validTime(time) || !editable(t, containerOf(data), "set_point")) return;
  rixaTrack_setTimeTag(t, index, time);
  rixaRelaxed_store(v, float(value));
  announceChanged(t, containerOf(data), RIXA_TRACK_DATA);
}

void tovel_gui_bpf_remove_points(void *object, void *data, int index, int count) {
  RixaTrackSt *t = trackOf(object);
  if (!editable(t, containerOf(data), "remove_points")) return;
  if (index >= 0 && count > 0) rixaTrack_remove(t, index, count);
  announceSubject(t, containerOf(data), RIXA_TRACK_DATA, sym().remove);
}

// Inserts the point; the other lanes take the line between the neighbouring points at the new time
// (multibpf) or stay cleared (bpf). A negative column (multibpf) fills every lane, unannounced.
int insertPoint(RixaTrackSt *t, RixaContainerSt *c, int column, double time, double value, bool allLanes) {
  int32_t lanes = laneCount(t);
  if (!validTime(time) || (column >= lanes) || (column < 0 && !allLanes)) return -1;
  if (!editable(t, c, "insert_point")) return -1;
  int32_t position = 0;
  int32_t i = insertFrameAt(t, time, &position);
  // A full track took nothing: an index would name a frame the caller never made.
  if (i < 0) return -1;
  if (column < 0) {
    for (int32_t k = 0; k < lanes; ++k)
      if (float *v = lane(t, i, k)) rixaRelaxed_store(v, float(value));
    return i;
  }
  if (float *v = lane(t, i, column)) rixaRelaxed_store(v, float(value));
  if (allLanes) {
    bool between = i > 0 && i < t->size - 1;
    for (int32_t k = 0; k < lanes; ++k) {
      float *v = lane(t, i, k);
      if (!v || k == column) continue;
      if (!between) {
        rixaRelaxed_store(v, float(value));
        continue;
      }
      const float *before = lane(t, i - 1, k), *after = lane(t, i + 1, k);
      float t0 = float(timeTag(t, i - 1)), t1 = float(timeTag(t, i + 1));
      if (!before || !after) continue;
      // Two neighbours at one time give the earlier one's value rather than a division by zero.
      rixaRelaxed_store(
          v, float(t1 > t0 ? float(*before + (float(time) - t0) * (*after - *before) / (t1 - t0)) : *before));
    }
  }
  announceSubject(t, c, RIXA_TRACK_DATA, sym().add);
  return i;
}

int tovel_gui_bpf_insert_point(void *object, void *data, int column, double time, double value) {
  return insertPoint(trackOf(object), containerOf(data), column, time, value, false);
}

int tovel_gui_multibpf_insert_point(void *object, void *data, int column, double time, double value) {
  return insertPoint(trackOf(object), containerOf(data), column, time, value, true);
}

// A run of frames after one existing frame: one move of the later frames, one announcement. The
// other lanes take the line between the run's neighbours (multibpf) or stay cleared (bpf).
int insertRun(RixaTrackSt *t, RixaContainerSt *c, int column, int count, const double *times,
              const double *values, int *inserted, bool allLanes) {
  if (inserted) *inserted = 0;
  const int32_t lanes = laneCount(t);
  if (!values || column >= lanes || (column < 0 && !allLanes)) return -1;
  int32_t n = 0;
  const int32_t at = insertFramesAt(t, c, count, times, "insert_points", &n);
  if (at < 0) return -1;
  const bool before = at > 0, after = at + n < t->size;
  for (int32_t k = 0; k < n; ++k) {
    const int32_t i = at + k;
    for (int32_t j = 0; j < lanes; ++j) {
      float *v = lane(t, i, j);
      if (!v) continue;
      if (column < 0) {
        rixaRelaxed_store(v, float(values[size_t(k) * size_t(lanes) + size_t(j)]));
      } else if (j == column) {
        rixaRelaxed_store(v, float(values[k]));
      } else if (allLanes) {
        const float *b = before ? lane(t, at - 1, j) : nullptr, *a = after ? lane(t, at + n, j) : nullptr;
        const float t0 = float(timeTag(t, at - 1)), t1 = float(timeTag(t, at + n));
        if (!b || !a) rixaRelaxed_store(v, float(values[k]));
        // Two neighbours at one time give the earlier one's value rather than a division by zero.
        else
          rixaRelaxed_store(v,
                            float(t1 > t0 ? float(*b + (float(times[k]) - t0) * (*a - *b) / (t1 - t0)) : *b));
      }
    }
  }
  announceSubject(t, c, RIXA_TRACK_DATA, sym().add);
  if (inserted) *inserted = n;
  return at;
}

int tovel_gui_bpf_insert_points(void *object, void *data, int column, int count, const double *times,
                                const double *values, int *inserted) {
  return insertRun(trackOf(object), containerOf(data), column, count, times, values, inserted, false);
}

int tovel_gui_multibpf_insert_points(void *object, void *data, int column, int count, const double *times,
                                     const double *values, int *inserted) {
  return insertRun(trackOf(object), containerOf(data), column, count, times, values, inserted, true);
}

const char *tovel_gui_multibpf_get_bpf_name(void *object, void *, int column) {
  return columnNameOr(trackOf(object), column, "bpf %d");
}

void tovel_gui_multibpf_get_bpf(void *object, void *, int column, void **inner, _zenk_guiInterface **table,
                                char **name) {
  if (inner) *inner = object;
  if (table) *table = tovel_get_gui_interface(kindSymbol(editorKind_bpf));
  if (name && *name) snprintf(*name, TOVEL_TEXT_BUFFER_SIZE, "bpf %d", column);
}

}  // namespace

namespace {

// Operations one function serves in several tables, under each table's name.
constexpr auto &tovel_gui_multibpf_get_size = tovel_gui_bpf_get_size;
constexpr auto &tovel_gui_multibpf_get_point = tovel_gui_bpf_get_point;
constexpr auto &tovel_gui_multibpf_is_vector = tovel_gui_bpf_is_vector;
constexpr auto &tovel_gui_multibpf_set_point = tovel_gui_bpf_set_point;
constexpr auto &tovel_gui_multibpf_remove_points = tovel_gui_bpf_remove_points;

}  // namespace

_zenk_guiInterfaceBpf tovel_gui_interface_bpf = {
    TOVEL_TRACK_HEAD("bpf", "bpf", toveldata_emptyConfig),
    tovel_gui_bpf_get_size,
    tovel_gui_bpf_get_point,
    tovel_gui_bpf_is_vector,
    tovel_gui_bpf_insert_point,
    tovel_gui_bpf_set_point,
    tovel_gui_bpf_remove_points,
    nullptr,
    nullptr,
    tovel_gui_bpf_insert_points,
};

_zenk_guiInterfaceMultibpf tovel_gui_interface_multibpf = {
    TOVEL_TRACK_HEAD("multibpf", "multibpf", toveldata_emptyConfig),
    tovel_gui_multibpf_get_bpf_num,
    tovel_gui_multibpf_get_size,
    tovel_gui_multibpf_get_point,
    tovel_gui_multibpf_is_vector,
    tovel_gui_multibpf_insert_point,
    tovel_gui_multibpf_set_point,
    tovel_gui_multibpf_remove_points,
    nullptr,
    nullptr,
    tovel_gui_multibpf_get_bpf,
    tovel_gui_multibpf_get_bpf_name,
    tovel_gui_multibpf_insert_points,
};
