// The waveform tables "wave", "multiwave", "buffer_wave" and "buffer_multiwave": series of sampled
// values read straight from storage with a stride, and edited by pen, keys and clipboard.
#include <stdio.h>

#include <algorithm>

#include "rixarelaxed.h"
#include "toveldataguiprivate.h"

using namespace toveldata;

namespace {

// One series of floats: value(i) at base[i * stride], i below size. Null base: nothing to reach.
// The audio thread may read the same values meanwhile (a sound a synthesiser plays, a marker
// track's values), so the writers go through relaxed atomic accesses (rixarelaxed.h).
struct Series {
  // Null for a lane or channel that does not exist and for storage without data, so the writers
  // below test it before they touch a value.
  float *base = nullptr;
  int64_t size = 0;
  // Counted in floats, not bytes: rows times columns on a track, the channel count on a buffer~.
  // In a track of 1 row and 3 columns, value 4 of lane 2 lies at mxData[2 + 4 * 3], which is
  // mxData[14].
  int64_t stride = 1;
  // Checks no range: the caller must have tested base and i first.
  float *at(int64_t i) const { return base + i * stride; }
  float operator[](int64_t i) const { return rixaRelaxed_load(at(i)); }
  // The one place where a double is narrowed to float, so the writers can calculate in double and
  // round once per value.
  void set(int64_t i, double v) const { rixaRelaxed_store(at(i), float(v)); }
};

// Lane k starts k floats into the first frame and recurs once per frame. The lanes are those of
// the storage: a row count that varies per frame is not consulted here.
Series trackSeries(const RixaTrackSt *t, int64_t k) {
  int64_t stride = frameStride(t);
  // An unreachable lane still gets a stride of at least 1, because giveSeries passes the stride on
  // even when there is no data.
  if (!t->mxData || k < 0 || k >= stride || t->size <= 0) return {nullptr, 0, stride > 0 ? stride : 1};
  return {t->mxData + k, t->size, stride};
}

// sample() does all the checking: it gives null for an unreadable buffer~ or a channel out of
// range, and the series is then empty. Channels are interleaved, so channel 1 of a stereo buffer~
// starts at sample 1 and has stride 2.
Series bufferSeries(const BufferUse &use, int64_t channel) {
  float *first = use.sample(0, channel);
  return first ? Series{first, use.frames(), use.channels()} : Series{};
}

// ---- The writers on one series. Each checks its range; outside it nothing changes (false).
bool interpolate(const Series &s, int from, int to, double startValue, double endValue) {
  // Here `to` is the last index written, so it must lie below size; deleteInterval instead takes
  // the index after the last.
  if (!s.base || from < 0 || to < from || to >= s.size) return false;
  // A NaN at either end counts as a difference.
  double step = !(startValue == endValue) && from != to ? (endValue - startValue) / double(to - from) : 0.0;
  // Each value is worked out from the start value instead of from its neighbour, so rounding does
  // not add up along the line. From 10 to 14 with values 0 to 1 the step is 0.25, which writes 0,
  // 0.25, 0.5, 0.75 and 1. With from equal to to, only startValue is written.
  for (int64_t i = 0; i <= int64_t(to) - from; ++i) s.set(from + i, startValue + double(i) * step);
  return true;
}

// Adds in double and rounds once, on the store. incrementFloat rounds the delta first and adds in
// float, so the two can differ in the last bit: for a value of 1 and a delta of 2^-24 + 2^-50,
// this one gives 1 + 2^-23 and the other stays at 1.
bool incrementDouble(const Series &s, int from, int to, double delta) {
  if (!s.base || from < 0 || to < from || to >= s.size) return false;
  // A separate load and store for each value, not one atomic addition: a reader sees the old or
  // the new value, but a second writer in between would have its value overwritten.
  for (int64_t i = from; i <= to; ++i) s.set(i, double(s[i]) + delta);
  return true;
}

bool incrementFloat(const Series &s, int from, int to, double delta) {
  if (!s.base || from < 0 || to < from || to >= s.size) return false;
  // Narrowed once before the loop, so every value gets the same float delta.
  float d = float(delta);
  for (int64_t i = from; i <= to; ++i) s.set(i, s[i] + d);
  return true;
}

bool setValue(const Series &s, int index, double value) {
  if (!s.base || index < 0 || index >= s.size) return false;
  s.set(index, value);
  return true;
}

// Moves the series (whole frames: every element from the series' base on) toward the end by count
// frames from `from` on.
bool shift(const Series &s, bool wholeFrames, int from, int count) {
  // A count of 0 returns false as well, so that a shift by nothing is not announced as a change.
  if (!s.base || from < 0 || from >= s.size || count <= 0) return false;
  // Whole frames need a base at the start of a frame, which is why such callers pass lane or
  // channel 0. From a later lane, a move of stride floats at the last frame would run past the
  // storage.
  int64_t width = wholeFrames ? s.stride : 1;
  // Runs from the end down so that a value is read before its place is overwritten. `from` bounds
  // the places written, not those read: with size 6, from 3 and count 2, the moves are 5 from 3, 4
  // from 2 and 3 from 1, while 0 to 2 keep their values. What was in the last places is lost, as
  // the size does not grow.
  for (int64_t i = s.size - 1; i >= from && i - count >= 0; --i)
    rixaRelaxed_move(s.at(i), s.at(i - count), size_t(width));
  return true;
}

// Removes frames from..to-1 of the series (or whole frames), moving the rest down and clearing the end.
bool deleteInterval(const Series &s, bool wholeFrames, int from, int to) {
  // `to` is exclusive and may equal size, which removes everything from `from` to the end.
  if (!s.base || from < 0 || to < from || to > s.size) return false;
  int64_t width = wholeFrames ? s.stride : 1, n = int64_t(to) - from;
  // Runs upward, as the values move down and each source must be read before it is overwritten.
  // With size 8, from 2 and to 5, n is 3: places 2, 3 and 4 take the values of 5, 6 and 7, and the
  // next loop clears 5 to 7.
  for (int64_t i = from; i < s.size - n; ++i) rixaRelaxed_move(s.at(i), s.at(i + n), size_t(width));
  // The size stays as it was, so the freed places at the end hold zeros.
  for (int64_t i = s.size - n; i < s.size; ++i) rixaRelaxed_fill(s.at(i), size_t(width), 0.0f);
  // An empty interval is valid but changes nothing, and false keeps it from being announced.
  return n > 0;
}

// The empty values are used only for a series without data; they do not widen the range of one
// that has some.
void minMax(const Series &s, double *min, double *max, double emptyMin, double emptyMax) {
  double lo = emptyMin, hi = emptyMax;
  if (s.base && s.size > 0) {
    lo = hi = s[0];
    for (int64_t i = 1; i < s.size; ++i) {
      // The order of the arguments matters: a NaN after the first value compares false and the
      // running value, given first, is kept.
      lo = std::min(lo, double(s[i]));
      hi = std::max(hi, double(s[i]));
    }
  }
  if (min) *min = lo;
  if (max) *max = hi;
}

// Any output may be null and is then skipped. Without data the caller gets a null pointer and size
// 0, with a stride that is still positive.
void giveSeries(const Series &s, float **pointer, int *size, int *stride) {
  if (pointer) *pointer = s.base;
  if (size) *size = s.base ? clampToInt(s.size) : 0;
  if (stride) *stride = clampToInt(s.stride);
}

// ---- Track tables.
int tovel_gui_wave_get_size(void *object, void *) { return trackOf(object)->size; }
// One wave for each matrix element, counted in row-major order: 2 rows of 3 columns give 6 waves,
// and wave 4 is row 1, column 1.
int tovel_gui_multiwave_get_waves_num(void *object, void *) { return laneCount(trackOf(object)); }
// Nothing to give back: the pointer handed out leads into the storage itself, with no copy made.
void tovel_gui_wave_release_ptr(void *, void *) {}

// The pointer is good only as long as the track keeps this storage.
void tovel_gui_wave_get_ptr(void *object, void *, int k, float **pointer, int *size, int *stride) {
  giveSeries(trackSeries(trackOf(object), k), pointer, size, stride);
}

void tovel_gui_wave_get_min_max_values(void *object, void *, int k, double *min, double *max) {
  minMax(trackSeries(trackOf(object), k), min, max, 0.0, 0.0);
}

// Runs a writer on the track under the edit check and announces a change when it changed something.
template <typename Write>
void editTrack(void *object, void *data, const char *what, Write write) {
  // The writer builds its series inside the callback, so the track's storage is looked at only
  // after editable() has agreed. A refusal has already posted its error, and a writer that returns
  // false leaves no announcement.
  RixaTrackSt *t = trackOf(object);
  if (!editable(t, containerOf(data), what)) return;
  if (write(t)) announceChanged(t, containerOf(data), RIXA_TRACK_DATA);
}

void tovel_gui_wave_interpolate(void *object, void *data, int k, int from, int to, double a, double b) {
  editTrack(object, data, "interpolate",
            [&](RixaTrackSt *t) { return interpolate(trackSeries(t, k), from, to, a, b); });
}

void tovel_gui_wave_increment(void *object, void *data, int k, int from, int to, double delta) {
  editTrack(object, data, "increment",
            [&](RixaTrackSt *t) { return incrementDouble(trackSeries(t, k), from, to, delta); });
}

// Has its own function because it adds in float, where the "wave" table adds in double; most other
// operations are shared between the two tables.
void tovel_gui_multiwave_increment(void *object, void *data, int k, int from, int to, double delta) {
  editTrack(object, data, "increment",
            [&](RixaTrackSt *t) { return incrementFloat(trackSeries(t, k), from, to, delta); });
}

void tovel_gui_wave_set(void *object, void *data, int k, int index, double value) {
  editTrack(object, data, "set", [&](RixaTrackSt *t) { return setValue(trackSeries(t, k), index, value); });
}

// Moves lane k alone, so its values slide against those of the other lanes in the same frames.
void tovel_gui_wave_shift_data(void *object, void *data, int k, int from, int count) {
  editTrack(object, data, "shift_data",
            [&](RixaTrackSt *t) { return shift(trackSeries(t, k), false, from, count); });
}

// Lane 0 is the start of the frame, as whole-frame moves need. Only the matrix values move:
// labels, time tags and row counts stay at their frame index.
void tovel_gui_multiwave_shift_data(void *object, void *data, int from, int count) {
  editTrack(object, data, "shift_data",
            [&](RixaTrackSt *t) { return shift(trackSeries(t, 0), true, from, count); });
}

void tovel_gui_wave_delete_interval(void *object, void *data, int k, int from, int to) {
  editTrack(object, data, "delete_interval",
            [&](RixaTrackSt *t) { return deleteInterval(trackSeries(t, k), false, from, to); });
}

void tovel_gui_multiwave_delete_interval(void *object, void *data, int from, int to) {
  editTrack(object, data, "delete_interval",
            [&](RixaTrackSt *t) { return deleteInterval(trackSeries(t, 0), true, from, to); });
}

void tovel_gui_multiwave_get_wave(void *object, void *, int k, void **inner, _zenk_guiInterface **table,
                                  char **name) {
  // The inner view is the same track, and k is not stored in it: the "wave" operations are given
  // the lane number with each call.
  if (inner) *inner = object;
  if (table) *table = tovel_get_gui_interface(kindSymbol(editorKind_wave));
  // The caller provides the text's storage, which must hold TOVEL_TEXT_BUFFER_SIZE characters; a
  // longer text is cut.
  if (name && *name) snprintf(*name, TOVEL_TEXT_BUFFER_SIZE, "wave %d", k);
}

// Prefers the track's own column name to the number. The text is interned, so the caller must not
// free it.
const char *tovel_gui_multiwave_get_wave_name(void *object, void *, int k) {
  return columnNameOr(trackOf(object), k, "wave %d");
}

// ---- Buffer tables; buffer_wave works on channel 0 whatever series it is given.
int tovel_gui_buffer_wave_get_size(void *object, void *data) { return BufferUse(object, data).frames(); }
int tovel_gui_buffer_multiwave_get_waves_num(void *object, void *data) {
  return BufferUse(object, data).channels();
}

template <typename Write>
void editBuffer(void *object, void *data, Write write) {
  // Stays alive across the write, which keeps the buffer~ in use and its samples closed to plain
  // copies. touched() only marks the edit; the buffer~ is told when this object ends. No
  // editable() check is made here, unlike on a track.
  BufferEdit use(object, data);
  if (write(use)) use.touched();
}

void tovel_gui_buffer_wave_get_ptr(void *object, void *data, int, float **pointer, int *size, int *stride) {
  BufferUse use(object, data);
  giveSeries(bufferSeries(use, 0), pointer, size, stride);
}

void tovel_gui_buffer_multiwave_get_ptr(void *object, void *data, int k, float **pointer, int *size,
                                        int *stride) {
  BufferUse use(object, data);
  giveSeries(bufferSeries(use, k), pointer, size, stride);
}

// A buffer~ without samples answers -1 to 1 here, whereas the multiwave version answers 0 to 0.
void tovel_gui_buffer_wave_get_min_max_values(void *object, void *data, int, double *min, double *max) {
  BufferUse use(object, data);
  minMax(bufferSeries(use, 0), min, max, -1.0, 1.0);
}

void tovel_gui_buffer_multiwave_get_min_max_values(void *object, void *data, int k, double *min,
                                                   double *max) {
  BufferUse use(object, data);
  minMax(bufferSeries(use, k), min, max, 0.0, 0.0);
}

void tovel_gui_buffer_wave_interpolate(void *object, void *data, int, int from, int to, double a, double b) {
  editBuffer(object, data,
             [&](const BufferUse &u) { return interpolate(bufferSeries(u, 0), from, to, a, b); });
}

void tovel_gui_buffer_multiwave_interpolate(void *object, void *data, int k, int from, int to, double a,
                                            double b) {
  editBuffer(object, data,
             [&](const BufferUse &u) { return interpolate(bufferSeries(u, k), from, to, a, b); });
}

void tovel_gui_buffer_wave_increment(void *object, void *data, int, int from, int to, double delta) {
  editBuffer(object, data,
             [&](const BufferUse &u) { return incrementDouble(bufferSeries(u, 0), from, to, delta); });
}

// Adds in float like the track's multiwave, so both multiwave tables round alike.
void tovel_gui_buffer_multiwave_increment(void *object, void *data, int k, int from, int to, double delta) {
  editBuffer(object, data,
             [&](const BufferUse &u) { return incrementFloat(bufferSeries(u, k), from, to, delta); });
}

void tovel_gui_buffer_wave_set(void *object, void *data, int, int index, double value) {
  editBuffer(object, data, [&](const BufferUse &u) { return setValue(bufferSeries(u, 0), index, value); });
}

void tovel_gui_buffer_multiwave_set(void *object, void *data, int k, int index, double value) {
  editBuffer(object, data, [&](const BufferUse &u) { return setValue(bufferSeries(u, k), index, value); });
}

// Only channel 0 moves; in a stereo buffer~ the second channel stays where it is.
void tovel_gui_buffer_wave_shift_data(void *object, void *data, int, int from, int count) {
  editBuffer(object, data, [&](const BufferUse &u) { return shift(bufferSeries(u, 0), false, from, count); });
}

// Each step moves one sample of every channel, so the channels stay aligned with one another.
void tovel_gui_buffer_multiwave_shift_data(void *object, void *data, int from, int count) {
  editBuffer(object, data, [&](const BufferUse &u) { return shift(bufferSeries(u, 0), true, from, count); });
}

void tovel_gui_buffer_wave_delete_interval(void *object, void *data, int, int from, int to) {
  editBuffer(object, data,
             [&](const BufferUse &u) { return deleteInterval(bufferSeries(u, 0), false, from, to); });
}

void tovel_gui_buffer_multiwave_delete_interval(void *object, void *data, int from, int to) {
  editBuffer(object, data,
             [&](const BufferUse &u) { return deleteInterval(bufferSeries(u, 0), true, from, to); });
}

// No inner view for a buffer channel: the outputs keep what the caller put there.
void tovel_gui_buffer_multiwave_get_wave(void *, void *, int, void **, _zenk_guiInterface **, char **) {}

// Interned because the caller gets a bare pointer, which must outlive this call.
const char *tovel_gui_buffer_multiwave_get_wave_name(void *, void *, int k) {
  return internedf("wave %d", k);
}

}  // namespace

namespace {

// Operations one function serves in several tables, under each table's name.
constexpr auto &tovel_gui_buffer_wave_release_ptr = tovel_gui_wave_release_ptr;
constexpr auto &tovel_gui_multiwave_get_size = tovel_gui_wave_get_size;
// Can be shared because the track functions take the lane number k in both tables.
constexpr auto &tovel_gui_multiwave_get_ptr = tovel_gui_wave_get_ptr;
constexpr auto &tovel_gui_multiwave_release_ptr = tovel_gui_wave_release_ptr;
constexpr auto &tovel_gui_multiwave_get_min_max_values = tovel_gui_wave_get_min_max_values;
constexpr auto &tovel_gui_multiwave_interpolate = tovel_gui_wave_interpolate;
constexpr auto &tovel_gui_multiwave_set = tovel_gui_wave_set;
constexpr auto &tovel_gui_buffer_multiwave_get_size = tovel_gui_buffer_wave_get_size;
constexpr auto &tovel_gui_buffer_multiwave_release_ptr = tovel_gui_wave_release_ptr;

}  // namespace

// The entries are matched to the table's fields by position. shift_data and delete_interval have
// the same signature, so swapping them would still compile.
_zenkGuiInterfaceWave tovel_gui_interface_wave = {
    TOVEL_TRACK_HEAD("wave", "wave", toveldata_emptyConfig),
    tovel_gui_wave_get_size,
    tovel_gui_wave_get_ptr,
    tovel_gui_wave_release_ptr,
    tovel_gui_wave_get_min_max_values,
    tovel_gui_wave_interpolate,
    tovel_gui_wave_increment,
    tovel_gui_wave_set,
    tovel_gui_wave_shift_data,
    tovel_gui_wave_delete_interval,
};

// The buffer head brings its own lock and edit functions, so none of the track's are used here.
_zenkGuiInterfaceWave tovel_gui_interface_buffer_wave = {
    TOVEL_BUFFER_HEAD("buffer_wave", "wave"),
    tovel_gui_buffer_wave_get_size,
    tovel_gui_buffer_wave_get_ptr,
    tovel_gui_buffer_wave_release_ptr,
    tovel_gui_buffer_wave_get_min_max_values,
    tovel_gui_buffer_wave_interpolate,
    tovel_gui_buffer_wave_increment,
    tovel_gui_buffer_wave_set,
    tovel_gui_buffer_wave_shift_data,
    tovel_gui_buffer_wave_delete_interval,
};

// The number of waves comes before the size; both have the same signature, so the compiler would
// not notice an exchange.
_zenkGuiInterfaceMultiwave tovel_gui_interface_multiwave = {
    TOVEL_TRACK_HEAD("multiwave", "multiwave", toveldata_emptyConfig),
    tovel_gui_multiwave_get_waves_num,
    tovel_gui_multiwave_get_size,
    tovel_gui_multiwave_get_ptr,
    tovel_gui_multiwave_release_ptr,
    tovel_gui_multiwave_get_min_max_values,
    tovel_gui_multiwave_interpolate,
    tovel_gui_multiwave_increment,
    tovel_gui_multiwave_get_wave,
    tovel_gui_multiwave_get_wave_name,
    tovel_gui_multiwave_set,
    tovel_gui_multiwave_shift_data,
    tovel_gui_multiwave_delete_interval,
};

_zenkGuiInterfaceMultiwave tovel_gui_interface_buffer_multiwave = {
    TOVEL_BUFFER_HEAD("buffer_multiwave", "multiwave"),
    tovel_gui_buffer_multiwave_get_waves_num,
    tovel_gui_buffer_multiwave_get_size,
    tovel_gui_buffer_multiwave_get_ptr,
    tovel_gui_buffer_multiwave_release_ptr,
    tovel_gui_buffer_multiwave_get_min_max_values,
    tovel_gui_buffer_multiwave_interpolate,
    tovel_gui_buffer_multiwave_increment,
    tovel_gui_buffer_multiwave_get_wave,
    tovel_gui_buffer_multiwave_get_wave_name,
    tovel_gui_buffer_multiwave_set,
    tovel_gui_buffer_multiwave_shift_data,
    tovel_gui_buffer_multiwave_delete_interval,
};
