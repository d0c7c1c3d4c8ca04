// The event tables "markers" and "score": frames of a time-tagged track as markers (time, label,
// cue, duration, offset) or notes (onset, pitch, duration), kept in time order as they are added and
// moved. Every value is row 0 of its column; a move carries the whole frame.
#include <algorithm>

#include "rixarelaxed.h"
#include "toveldataguiprivate.h"

using namespace toveldata;

namespace {

int tovel_gui_markers_is_vector(void *, void *) { return 1; }
int tovel_gui_markers_get_size(void *object, void *) { return trackOf(object)->size; }
// The index is tested before editable, so a frame that does not exist ends the call with no
// removal and no notice. The notice carries the remove subject, so listeners are told what kind of
// change it was. The score table uses this same function.
void tovel_gui_markers_remove(void *object, void *data, void *, int index) {
  RixaTrackSt *t = trackOf(object);
  if (!hasFrame(t, index) || !editable(t, containerOf(data), "remove")) return;
  rixaTrack_remove(t, index, 1);
  announceSubject(t, containerOf(data), RIXA_TRACK_DATA, sym().remove);
}

// A run of frames removed in one move, with one notice.
void tovel_gui_markers_remove_run(void *object, void *data, int index, int count) {
  RixaTrackSt *t = trackOf(object);
  // The run must lie wholly inside the track; it is refused, not clipped. With size 5, index 3 and
  // count 2 give 5, which passes, while count 3 gives 6 and is refused. The sum is taken in 64
  // bits because a large count added to index could overflow an int and slip past the test.
  if (count < 1 || !hasFrame(t, index) || int64_t(index) + count > t->size ||
      !editable(t, containerOf(data), "remove"))
    return;
  rixaTrack_remove(t, index, count);
  announceSubject(t, containerOf(data), RIXA_TRACK_DATA, sym().remove);
}

// ---- Markers: the values of a marker are row 0 of its columns (none when the column is negative
// or the frame has no row).
double markerValue(const RixaTrackSt *t, int32_t frame, int column, double fallback) {
  return valueAt(t, frame, 0, column, fallback);
}

// A null name yields -1, the same negative index that later makes reads fall back to their default
// and writes do nothing. The name goes through gensym because the lookup takes a symbol.
int columnIndex(const RixaTrackSt *t, const char *name) {
  return name ? rixaTrack_getMxColIndexByName(t, gensym(name)) : -1;
}

// The indexes handed out here come back as the column arguments of the other marker functions.
// Each output pointer may be null.
void tovel_gui_interface_markers_get_column_indexes(void *object, void *, const char *cueName, const char *,
                                                    const char *durationName, const char *offsetName,
                                                    int *cueIndex, int *labelIndex, int *durationIndex,
                                                    int *offsetIndex) {
  const RixaTrackSt *t = trackOf(object);
  if (cueIndex) *cueIndex = columnIndex(t, cueName);
  // Label is fixed at 1 whatever name was asked for, since labels are kept apart from the value
  // columns. The functions that take the indexes back leave the label one unnamed and unused.
  if (labelIndex) *labelIndex = 1;
  if (durationIndex) *durationIndex = columnIndex(t, durationName);
  if (offsetIndex) *offsetIndex = columnIndex(t, offsetName);
}

// The length runs to the end of the last frame, which in time order is the latest marker. A last
// marker at 1000 with duration 200 and offset 250 gives 1250. Missing columns count as 0, leaving
// just the time, and an empty track gives 0. Earlier frames are not looked at.
double tovel_gui_markers_get_duration(void *object, void *, int durationColumn, int offsetColumn) {
  const RixaTrackSt *t = trackOf(object);
  if (t->size <= 0) return 0.0;
  int32_t last = t->size - 1;
  return timeTag(t, last) +
         std::max(markerValue(t, last, durationColumn, 0.0), markerValue(t, last, offsetColumn, 0.0));
}

// Moving a marker past its neighbours changes its index, so the caller must go on with the
// returned one; -1 means that nothing was moved. The trailing column arguments are unused because
// the whole frame travels.
int tovel_gui_markers_move(void *object, void *data, void *, int index, double time, int, int, int, int) {
  RixaTrackSt *t = trackOf(object);
  if (!hasFrame(t, index) || !validTime(time) || !editable(t, containerOf(data), "move")) return -1;
  int32_t to = moveFrame(t, index, time);
  announceChanged(t, containerOf(data), RIXA_TRACK_DATA);
  return to;
}

// Returns 0 when the frame exists and -1 otherwise, in which case no output is touched. Each
// output may be null.
int tovel_gui_markers_get_by_index(void *object, void *, int index, double *time, double *cue,
                                   const char **label, double *duration, double *offset, int cueColumn, int,
                                   int durationColumn, int offsetColumn) {
  const RixaTrackSt *t = trackOf(object);
  if (!hasFrame(t, index)) return -1;
  t_symbol *l = labelOf(t, index);
  if (time) *time = timeTag(t, index);
  // The caller receives the symbol's own string, not a copy, and so must not free or change it. A
  // frame without a label gives an empty string rather than null.
  if (label) *label = l ? l->s_name : "";
  // A missing cue reads as -1, which keeps it apart from a cue of 0; missing durations and offsets
  // simply read as 0.
  if (cue) *cue = markerValue(t, index, cueColumn, -1.0);
  if (duration) *duration = markerValue(t, index, durationColumn, 0.0);
  if (offset) *offset = markerValue(t, index, offsetColumn, 0.0);
  return 0;
}

double tovel_gui_markers_get_time_by_index(void *object, void *, int index) {
  return timeTag(trackOf(object), index);
}

// Inserts one frame at its place in time, fills in label and values, then sends a single notice.
// An invalid time or a refused edit returns -1 with *newIndex at -1.
int tovel_gui_markers_add(void *object, void *data, double time, double cue, const char *label,
                          double duration, double offset, int *newIndex, int cueColumn, int,
                          int durationColumn, int offsetColumn) {
  RixaTrackSt *t = trackOf(object);
  RixaContainerSt *c = containerOf(data);
  if (newIndex) *newIndex = -1;
  if (!validTime(time) || !editable(t, c, "add")) return -1;
  int32_t position = 0;
  int32_t i = insertFrameAt(t, time, &position);
  // The position is handed over before the frame index is tested, so the caller gets it even when
  // i is negative. In that case the label, the values and the notice are all skipped, and the
  // result is still 0.
  if (newIndex) *newIndex = position;
  if (i < 0) return 0;
  setLabel(t, i, label);
  const std::pair<int, double> values[] = {
      {cueColumn, cue}, {durationColumn, duration}, {offsetColumn, offset}};
  // A column the track does not have yields no element, so its value is dropped while the rest of
  // the marker is kept. Values are narrowed to float here.
  for (const auto &[column, value] : values)
    if (float *e = element(t, i, 0, column)) rixaRelaxed_store(e, float(value));
  announceSubject(t, c, RIXA_TRACK_DATA, sym().add);
  return 0;
}

// Adds many markers with one insertion and one notice. The return value is the index of the first
// new frame, or -1 when nothing was added, and *inserted tells how many there are.
int tovel_gui_markers_add_run(void *object, void *data, int count, const double *times, const double *cues,
                              const char *const *labels, const double *durations, const double *offsets,
                              int *inserted, int cueColumn, int, int durationColumn, int offsetColumn) {
  RixaTrackSt *t = trackOf(object);
  RixaContainerSt *c = containerOf(data);
  if (inserted) *inserted = 0;
  // Checked before the insertion, so a missing array cannot leave frames without values behind.
  // Labels are optional and may be null.
  if (!cues || !durations || !offsets) return -1;
  int32_t n = 0;
  const int32_t at = insertFramesAt(t, c, count, times, "add", &n);
  if (at < 0) return -1;
  // The new frames lie side by side from at, in the order of the arrays: with at 4 and n 3, frames
  // 4, 5 and 6 take entries 0, 1 and 2. The loop runs to n, the number actually inserted, not to
  // count.
  for (int32_t k = 0; k < n; ++k) {
    const int32_t i = at + k;
    setLabel(t, i, labels ? labels[k] : nullptr);
    const std::pair<int, double> values[] = {
        {cueColumn, cues[k]}, {durationColumn, durations[k]}, {offsetColumn, offsets[k]}};
    for (const auto &[column, value] : values)
      if (float *e = element(t, i, 0, column)) rixaRelaxed_store(e, float(value));
  }
  // Sent after the loop so that listeners find every new marker complete.
  announceSubject(t, c, RIXA_TRACK_DATA, sym().add);
  if (inserted) *inserted = n;
  return at;
}

void tovel_gui_markers_set_label(void *object, void *data, void *, int index, const char *text) {
  RixaTrackSt *t = trackOf(object);
  // A track without labels is left alone, and no notice goes out for it.
  if (!hasLabels(t) || !hasFrame(t, index) || !editable(t, containerOf(data), "set_label")) return;
  setLabel(t, index, text);
  announceChanged(t, containerOf(data), RIXA_TRACK_DATA);
}

// Stores row 0 of a column; marker duration and offset changes count as additions for the listeners.
void setEventValue(void *object, void *data, int index, int column, double value, bool asAdd) {
  RixaTrackSt *t = trackOf(object);
  // This is the one test of index and column: without an element there is nothing to store and
  // nothing to announce. The score setters rely on it when their column is missing and the lookup
  // gives a negative index.
  float *e = element(t, index, 0, column);
  if (!e || !editable(t, containerOf(data), "set")) return;
  rixaRelaxed_store(e, float(value));
  if (asAdd)
    announceSubject(t, containerOf(data), RIXA_TRACK_DATA, sym().add);
  else
    announceChanged(t, containerOf(data), RIXA_TRACK_DATA);
}

void tovel_gui_markers_set_cue(void *object, void *data, void *, int index, double value, int column) {
  setEventValue(object, data, index, column, value, false);
}
void tovel_gui_markers_set_duration(void *object, void *data, void *, int index, double value, int column) {
  setEventValue(object, data, index, column, value, true);
}
void tovel_gui_markers_set_offset(void *object, void *data, void *, int index, double value, int column) {
  setEventValue(object, data, index, column, value, true);
}

// ---- Score: pitch and duration are row 0 of the columns named so, looked up at each call.
constexpr double kDefaultDuration = 100.0;

int pitchColumn(const RixaTrackSt *t) { return rixaTrack_getMxColIndexByName(t, sym().pitch); }
int durationColumn(const RixaTrackSt *t) { return rixaTrack_getMxColIndexByName(t, sym().duration); }
// Two kinds of absence differ here: a track with no duration column gives each note 100, while a
// column whose frame has no value gives 0.
double noteDuration(const RixaTrackSt *t, int32_t frame) {
  int column = durationColumn(t);
  return column < 0 ? kDefaultDuration : valueAt(t, frame, 0, column, 0.0);
}

double tovel_gui_score_get_duration(void *object, void *) {
  const RixaTrackSt *t = trackOf(object);
  if (t->size <= 0) return 0.0;
  int32_t last = t->size - 1;
  // The column test keeps the default of 100 out of the length. In a track without durations whose
  // last onset is 500, the length is 500, although that note itself reads as lasting 100.
  return timeTag(t, last) + (durationColumn(t) >= 0 ? noteDuration(t, last) : 0.0);
}

// Works like the marker move but returns nothing, so the caller is not told the note's new index.
void tovel_gui_score_move(void *object, void *data, void *, int index, double onset) {
  RixaTrackSt *t = trackOf(object);
  if (!hasFrame(t, index) || !validTime(onset) || !editable(t, containerOf(data), "move")) return;
  moveFrame(t, index, onset);
  announceChanged(t, containerOf(data), RIXA_TRACK_DATA);
}

// Announced as a plain change, unlike a marker's duration, which goes out as an addition.
void tovel_gui_score_set_duration(void *object, void *data, void *, int index, double value) {
  setEventValue(object, data, index, durationColumn(trackOf(object)), value, false);
}
void tovel_gui_score_set_pitch(void *object, void *data, void *, int index, double value) {
  setEventValue(object, data, index, pitchColumn(trackOf(object)), value, false);
}

int tovel_gui_score_get_by_index(void *object, void *, int index, double *onset, double *pitch,
                                 double *duration) {
  const RixaTrackSt *t = trackOf(object);
  if (!hasFrame(t, index)) return -1;
  if (onset) *onset = timeTag(t, index);
  if (pitch) *pitch = valueAt(t, index, 0, pitchColumn(t), 0.0);
  if (duration) *duration = noteDuration(t, index);
  return 0;
}

// Follows the same steps as adding a marker, including the position reported for a negative frame
// index, but finds its columns by name instead of taking them as arguments.
int tovel_gui_score_add(void *object, void *data, double onset, double pitch, double duration,
                        int *newIndex) {
  RixaTrackSt *t = trackOf(object);
  RixaContainerSt *c = containerOf(data);
  if (newIndex) *newIndex = -1;
  if (!validTime(onset) || !editable(t, c, "add")) return -1;
  int32_t position = 0;
  int32_t i = insertFrameAt(t, onset, &position);
  if (newIndex) *newIndex = position;
  if (i < 0) return 0;
  // A track lacking the pitch or duration column still gets the note; only that value is dropped.
  if (float *e = element(t, i, 0, pitchColumn(t))) rixaRelaxed_store(e, float(pitch));
  if (float *e = element(t, i, 0, durationColumn(t))) rixaRelaxed_store(e, float(duration));
  announceSubject(t, c, RIXA_TRACK_DATA, sym().add);
  return 0;
}

int tovel_gui_score_add_run(void *object, void *data, int count, const double *onsets, const double *pitches,
                            const double *durations, int *inserted) {
  RixaTrackSt *t = trackOf(object);
  RixaContainerSt *c = containerOf(data);
  if (inserted) *inserted = 0;
  // Both arrays are required before anything is inserted, so a refused call leaves the track as it
  // was.
  if (!pitches || !durations) return -1;
  int32_t n = 0;
  const int32_t at = insertFramesAt(t, c, count, onsets, "add", &n);
  if (at < 0) return -1;
  // These two hold column indexes, not values. They are looked up once, since they stay the same
  // for the whole run.
  const int pitch = pitchColumn(t), duration = durationColumn(t);
  for (int32_t k = 0; k < n; ++k) {
    if (float *e = element(t, at + k, 0, pitch)) rixaRelaxed_store(e, float(pitches[k]));
    if (float *e = element(t, at + k, 0, duration)) rixaRelaxed_store(e, float(durations[k]));
  }
  announceSubject(t, c, RIXA_TRACK_DATA, sym().add);
  if (inserted) *inserted = n;
  return at;
}

}  // namespace

namespace {

// Operations one function serves in several tables, under each table's name.
constexpr auto &tovel_gui_score_is_vector = tovel_gui_markers_is_vector;
constexpr auto &tovel_gui_score_get_size = tovel_gui_markers_get_size;
constexpr auto &tovel_gui_score_remove = tovel_gui_markers_remove;
constexpr auto &tovel_gui_score_remove_run = tovel_gui_markers_remove_run;

}  // namespace

// The entries are matched by position, so their order must follow the struct. The setters for cue,
// duration and offset share one signature, and swapping them would compile without complaint. A
// null entry means the table offers no function there.
_zenkGuiInterfaceMarkers tovel_gui_interface_markers = {
    TOVEL_TRACK_HEAD("markers", "markers", toveldata_emptyConfig),
    tovel_gui_markers_is_vector,
    tovel_gui_markers_get_size,
    tovel_gui_interface_markers_get_column_indexes,
    tovel_gui_markers_get_duration,
    tovel_gui_markers_move,
    tovel_gui_markers_remove,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    tovel_gui_markers_get_by_index,
    tovel_gui_markers_get_time_by_index,
    tovel_gui_markers_add,
    tovel_gui_markers_set_label,
    tovel_gui_markers_set_cue,
    tovel_gui_markers_set_duration,
    tovel_gui_markers_set_offset,
    tovel_gui_markers_remove_run,
    tovel_gui_markers_add_run,
};

// The order matters here too: the duration and pitch setters have the same signature but sit in
// separate places.
_zenkGuiInterfaceScore tovel_gui_interface_score = {
    TOVEL_TRACK_HEAD("score", "score", toveldata_emptyConfig),
    tovel_gui_score_is_vector,
    tovel_gui_score_get_size,
    tovel_gui_score_get_duration,
    tovel_gui_score_move,
    tovel_gui_score_set_duration,
    tovel_gui_score_remove,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    tovel_gui_score_get_by_index,
    tovel_gui_score_add,
    tovel_gui_score_set_pitch,
    tovel_gui_score_remove_run,
    tovel_gui_score_add_run,
};
