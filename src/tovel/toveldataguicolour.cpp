// The colour-map and trace tables "pixels", "buffer_pixels", "sonogram" and "traces": frames painted
// as columns of coloured cells or spectra, and lines of traces drawn from named columns.
#include <algorithm>
#include <cmath>

#include "rixarelaxed.h"
#include "toveldataguiprivate.h"

using namespace toveldata;

namespace {

// The sonogram and traces tables both report this as their duration. With time tags it is the last
// frame's tag, 0 for an empty track; without them the frame count stands in, so 100 untagged
// frames give 100.0.
double lastTime(const RixaTrackSt *t) {
  if (!t->timeTags) return double(t->size);
  return t->size > 0 ? t->timeTags[t->size - 1] : 0.0;
}

// Extremes of n floats from the first on; 0 and 0 when there are none.
void extremes(const float *v, int64_t n, double *min, double *max) {
  // Both results start at 0 and are written whatever the input, so callers may pass uninitialised
  // variables, or null for the end they don't want.
  double lo = 0.0, hi = 0.0;
  if (v && n > 0) {
    auto [a, b] = std::minmax_element(v, v + n);
    lo = *a;
    hi = *b;
  }
  if (min) *min = lo;
  if (max) *max = hi;
}

// ---- "pixels": a frame's vector is its column when frames are columns, its row when they are
// rows, else its first element.
int vectorLength(const RixaTrackSt *t) {
  // A 64 x 1 frame and a 1 x 64 frame both give 64. A 1 x 1 frame and a true matrix such as 4 x 3
  // fail both tests and give 1.
  if (t->mxCols == 1 && t->mxRows > 1) return t->mxRows;
  if (t->mxRows == 1 && t->mxCols > 1) return t->mxCols;
  return 1;
}

// Only i is checked here, against vectorLength, so a 4 x 3 frame admits i = 0 alone. The frame
// index is left to element(), and callers must test the result for null before using it.
float *vectorElement(const RixaTrackSt *t, int frame, int i) {
  if (i < 0 || i >= vectorLength(t)) return nullptr;
  return t->mxCols == 1 ? element(t, frame, i, 0) : element(t, frame, 0, i);
}

int tovel_gui_pixels_get_length(void *object, void *) { return vectorLength(trackOf(object)); }
int tovel_gui_pixels_get_size(void *object, void *) { return trackOf(object)->size; }
// Hands out the track's own block, not a copy: null when the track has no matrix data, and to be
// used only inside the caller's bracket.
void tovel_gui_pixels_get_values(void *object, void *, float **values) {
  if (values) *values = trackOf(object)->mxData;
}
double tovel_gui_pixels_get_value(void *object, void *, int frame, int i) {
  const float *e = vectorElement(trackOf(object), frame, i);
  return e ? double(*e) : 0.0;
}
// The cell is looked up before editable() is asked, so an index outside the data returns silently,
// while a valid cell outside an edit bracket goes through the bracket check and is refused there.
void tovel_gui_pixels_set_value(void *object, void *data, int frame, int i, double value) {
  RixaTrackSt *t = trackOf(object);
  float *e = vectorElement(t, frame, i);
  if (!e || !editable(t, containerOf(data), "set_value")) return;
  rixaRelaxed_store(e, float(value));
  announceChanged(t, containerOf(data), RIXA_TRACK_DATA);
}
// Nothing to undo: get_values neither allocates nor locks, and the pointer's lifetime is the
// bracket's. The four tables of this family share this empty operation.
void tovel_gui_pixels_release_values(void *, void *) {}
// Measures the whole block, every element of every frame, not just the vector that vectorLength
// exposes. Without matrix data the count passed is 0 and both ends come out as 0.
void pixelsRange(void *object, void *, double *min, double *max) {
  const RixaTrackSt *t = trackOf(object);
  extremes(t->mxData, t->mxData ? frameStride(t) * t->size : 0, min, max);
}
// The largest and the smallest element of a range function as table operations.
template <void (*Range)(void *, void *, double *, double *)>
double largest(void *object, void *data) {
  // Needs no initial value: both range functions end in extremes(), which writes through each
  // non-null pointer even when there is no data.
  double max;
  Range(object, data, nullptr, &max);
  return max;
}
// Each call scans all the data again, so a view asking for both the maximum and the minimum pays
// for two passes.
template <void (*Range)(void *, void *, double *, double *)>
double smallest(void *object, void *data) {
  double min;
  Range(object, data, &min, nullptr);
  return min;
}

// ---- "buffer_pixels": a frame's vector is its channels.
int tovel_gui_buffer_pixels_get_length(void *object, void *data) {
  // The temporary lives until the end of the full expression, so the buffer is still held while
  // its channel count is read.
  return BufferUse(object, data).channels();
}
int tovel_gui_buffer_pixels_get_size(void *object, void *data) { return BufferUse(object, data).frames(); }
void tovel_gui_buffer_pixels_get_values(void *object, void *data, float **values) {
  // This hold ends when the function returns, yet the pointer goes on to the caller. What keeps
  // the samples alive after that is the caller's own lock_data or begin_edit bracket.
  BufferUse use(object, data);
  if (values) *values = use.readable() ? use.buffer()->b_samples : nullptr;
}
double tovel_gui_buffer_pixels_get_value(void *object, void *data, int frame, int i) {
  BufferUse use(object, data);
  // sample() gives null for a cell that cannot be read, which becomes 0.
  const float *s = use.sample(frame, i);
  return s ? double(*s) : 0.0;
}
// Painting single cells of an audio buffer leaves its modification time alone.
void tovel_gui_buffer_pixels_set_value(void *object, void *data, int frame, int i, double value) {
  BufferEdit use(object, data);
  if (float *s = use.sample(frame, i)) rixaRelaxed_store(s, float(value));  // a synthesiser may be playing it
}
void bufferRange(void *object, void *data, double *min, double *max) {
  BufferUse use(object, data);
  // Channels are interleaved, so one run from sample (0, 0) covers them all. The cast comes before
  // the multiplication because the product can pass an int: 300,000,000 frames of 8 channels are
  // 2,400,000,000 samples.
  extremes(use.sample(0, 0), int64_t(use.frames()) * use.channels(), min, max);
}

// ---- "sonogram"
int tovel_gui_sonogram_get_spectrum_size(void *object, void *) { return laneCount(trackOf(object)); }
double tovel_gui_sonogram_get_duration(void *object, void *) { return lastTime(trackOf(object)); }
void tovel_gui_sonogram_get_values(void *object, void *, int *frames, int *spectrumSize, float **values) {
  const RixaTrackSt *t = trackOf(object);
  // Frames are reported as 0 when there is no matrix data, although get_length still gives the
  // track's size, so a view looping over this count never touches a null block.
  if (frames) *frames = t->mxData ? t->size : 0;
  if (spectrumSize) *spectrumSize = laneCount(t);
  if (values) *values = t->mxData;
}
// Selects the way in: an untagged track is read as one block through get_values, a tagged one can
// be walked frame by frame. The walking operations go through frameAt, which gives -1 for a track
// without time tags.
int tovel_gui_sonogram_is_vector(void *object, void *) { return trackOf(object)->timeTags ? 0 : 1; }

// The frame behind a handle with its outputs, or -1 when there is none.
int frameAt(const RixaTrackSt *t, int64_t handle, double *time, int *zero, int *spectrumSize, int *frameCount,
            float **values) {
  // A handle is simply a frame index. It arrives as 64 bits so that a neighbour computed by the
  // callers can be out of range without wrapping. On -1 no output has been written.
  if (!t->timeTags || !hasFrame(t, handle)) return -1;
  if (time) *time = t->timeTags[handle];
  if (zero) *zero = 0;
  if (spectrumSize) *spectrumSize = laneCount(t);
  // Each handle stands for exactly one frame, so a view advances by one handle per spectrum.
  if (frameCount) *frameCount = 1;
  if (values) *values = rixaTrack_getFrameData(t, int32_t(handle));
  return int(handle);
}

int tovel_gui_sonogram_get_first(void *object, void *, double *time, int *spectrumSize, int *frameCount,
                                 float **values) {
  return frameAt(trackOf(object), 0, time, nullptr, spectrumSize, frameCount, values);
}
int tovel_gui_sonogram_get_by_time(void *object, void *, double time, double *frameTime, int *zero,
                                   int *spectrumSize, int *frameCount, float **values) {
  const RixaTrackSt *t = trackOf(object);
  if (!t->timeTags || t->size <= 0) return -1;
  // A negative index, as for a time before the first frame, is raised to 0, so a track with frames
  // answers with its first one rather than with nothing.
  int32_t h = std::max(rixaTrack_getCurrentIndex(t, time, -1), 0);
  return frameAt(t, h, frameTime, zero, spectrumSize, frameCount, values);
}
int tovel_gui_sonogram_get_next(void *object, void *, int handle, double *frameTime, int *zero,
                                int *spectrumSize, int *frameCount, float **values) {
  // Widened before adding: handle 2147483647 would overflow an int. After the last frame this
  // gives -1, and from the null handle -1 it gives frame 0.
  return frameAt(trackOf(object), int64_t(handle) + 1, frameTime, zero, spectrumSize, frameCount, values);
}
int tovel_gui_sonogram_get_prev(void *object, void *, int handle, double *frameTime, int *zero,
                                int *spectrumSize, int *frameCount, float **values) {
  // Stepping back from frame 0 asks for -1, which frameAt refuses, so the walk ends on the null
  // handle.
  return frameAt(trackOf(object), int64_t(handle) - 1, frameTime, zero, spectrumSize, frameCount, values);
}
// Must stay equal to what frameAt returns for a missing frame, since that is how the end of a walk
// is recognised.
int tovel_gui_sonogram_get_null(void *, void *) { return -1; }

// ---- "traces": every row of a frame is one trace, known by its row number or by the integer part
// of its "Index" column.
int tovel_gui_traces_is_vector(void *, void *) { return 1; }
int tovel_gui_traces_is_time_tagged(void *object, void *) { return trackOf(object)->timeTags ? 1 : 0; }
// The rows a frame has room for. A single frame may use fewer, which is why the loops below are
// bounded by frameRows instead.
int tovel_gui_traces_get_traces_num(void *object, void *) { return trackOf(object)->mxRows; }

// Turns column names into the indexes the other traces operations take, and makes the two pairing
// tables get_trace uses. The caller owns both tables and gives each back through the
// release_hashtable operation.
void tovel_gui_interface_traces_get_column_indexes(void *object, void *, const char *valueName,
                                                   const char *colourName, const char *thicknessName,
                                                   int *valueIndex, int *colourIndex, int *thicknessIndex,
                                                   int *identityIndex, RixaHashSt **pairingThis,
                                                   RixaHashSt **pairingNext) {
  const RixaTrackSt *t = trackOf(object);
  auto index = [t](const char *name) { return name ? rixaTrack_getMxColIndexByName(t, gensym(name)) : -1; };
  // The value column falls back to column 0, so there is something to draw. The others keep -1 for
  // "no such column": colour and thickness then read as 0, and traces are identified by row
  // number.
  if (valueIndex) *valueIndex = std::max(index(valueName), 0);
  if (colourIndex) *colourIndex = index(colourName);
  if (thicknessIndex) *thicknessIndex = index(thicknessName);
  if (identityIndex) *identityIndex = rixaTrack_getMxColIndexByName(t, sym().index);
  for (RixaHashSt **pairing : {pairingThis, pairingNext}) {
    if (!pairing) continue;
    auto *table = static_cast<RixaHashSt *>(sysmem_newptrclear(sizeof(RixaHashSt)));
    // A non-zero result means the initialisation failed: the memory is freed and the caller gets
    // null, which get_trace, clear_hashtable and release_hashtable all accept.
    if (table && !rixaHash_init(table, 3)) {
      sysmem_freeptr(table);
      table = nullptr;
    }
    *pairing = table;
  }
}

bool columnInRange(const RixaTrackSt *t, int column) { return column >= 0 && column < t->mxCols; }

void tovel_gui_traces_get_value_range(void *object, void *, int valueColumn, int thicknessColumn, double *min,
                                      double *max) {
  const RixaTrackSt *t = trackOf(object);
  valueColumn = std::max(valueColumn, 0);
  // The range reported when there are no data, the column does not exist or no value is finite.
  double lo = 0.0, hi = 1.0;
  if (t->mxData && t->size > 0 && valueColumn < t->mxCols) {
    bool thick = columnInRange(t, thicknessColumn);
    bool first = true;
    for (int32_t f = 0; f < t->size; ++f)
      for (int32_t r = 0; r < frameRows(t, f); ++r) {
        // Only finite values measure the range: one NaN or infinity would leave no usable scale
        // for every other trace. A trace whose thickness is not finite counts by its value.
        double v = valueAt(t, f, r, valueColumn, 0.0);
        if (!std::isfinite(v)) continue;
        // Thickness is centred on the value, half to each side: value 10 with thickness 4 spans 8
        // to 12.
        double w = thick ? 0.5 * valueAt(t, f, r, thicknessColumn, 0.0) : 0.0;
        if (!std::isfinite(v - w) || !std::isfinite(v + w)) w = 0.0;
        // The first finite value replaces the default range; otherwise values 5 and 7 would
        // measure 0 to 7 instead of 5 to 7.
        if (first) lo = hi = v, first = false;
        lo = std::min(lo, v - w);
        hi = std::max(hi, v + w);
      }
  }
  if (min) *min = lo;
  if (max) *max = hi;
}

// Unlike the value column, a missing colour column (-1) is not replaced by column 0: the range
// stays 0 to 1.
void tovel_gui_traces_get_color_range(void *object, void *, int colourColumn, double *min, double *max) {
  const RixaTrackSt *t = trackOf(object);
  double lo = 0.0, hi = 1.0;
  if (t->mxData && t->size > 0 && columnInRange(t, colourColumn)) {
    bool first = true;
    for (int32_t f = 0; f < t->size; ++f)
      for (int32_t r = 0; r < frameRows(t, f); ++r) {
        double v = valueAt(t, f, r, colourColumn, 0.0);
        if (!std::isfinite(v)) continue;
        if (first) lo = hi = v, first = false;
        lo = std::min(lo, v);
        hi = std::max(hi, v);
      }
  }
  if (min) *min = lo;
  if (max) *max = hi;
}

// A cell lies at frame * frameStride + row * columns + column. With 4 rows of 3 columns the stride
// is 12, so frame 2, row 1, column 0 is element 27.
void tovel_gui_traces_get_ptr(void *object, void *, int *frameStride, int *columns, float **values) {
  const RixaTrackSt *t = trackOf(object);
  if (frameStride) *frameStride = laneCount(t);
  if (columns) *columns = t->mxCols;
  if (values) *values = t->mxData;
}

// A frame's identity element as an int; false when it is not a number an int can hold.
bool identityAt(const RixaTrackSt *t, int32_t frame, int32_t row, int column, int64_t *id) {
  const float *e = element(t, frame, row, column);
  // Checked before the conversion, because casting NaN, an infinity or a float too large for the
  // integer type is undefined. The cast then drops the fraction: 3.7 becomes 3 and -0.5 becomes 0.
  if (!e || !std::isfinite(*e) || std::fabs(*e) >= 2147483648.0f) return false;
  *id = int64_t(*e);
  return true;
}

// Searches the frame's used rows from the top, so of two rows with the same identity the upper one
// wins.
int32_t rowOfIdentity(const RixaTrackSt *t, int32_t frame, int identityColumn, int64_t id) {
  for (int32_t r = 0; r < frameRows(t, frame); ++r) {
    int64_t found;
    if (identityAt(t, frame, r, identityColumn, &found) && found == id) return r;
  }
  return -1;
}

// Gives the row remembered for an identity, or -1 when there is no table, no entry or an entry
// that is not an integer.
int32_t pairedRow(RixaHashSt *pairing, int64_t id) {
  if (!pairing) return -1;
  t_atom key, value;
  atom_setlong(&key, id);
  return rixaHash_get(pairing, &key, &value) && value.a_type == A_LONG ? int32_t(value.a_w.w_long) : -1;
}

// Gives the segment of one trace from this frame to the next: the rows at both ends are settled
// first, then time, value, colour and thickness are read from them. Returns 1 when the segment can
// be drawn; the outputs alone don't tell, since they may be filled when the result is 0.
int tovel_gui_traces_get_trace(void *object, void *, int frame, int identity, int identityColumn,
                               int valueColumn, int colourColumn, int thicknessColumn, double *time0,
                               double *time1, double *value0, double *value1, double *colour0,
                               double *colour1, double *thickness0, double *thickness1,
                               RixaHashSt *pairingThis, RixaHashSt *pairingNext) {
  const RixaTrackSt *t = trackOf(object);
  // A frame that does not exist counts as having full rows, so a trace on the last frame is not
  // rejected for want of a successor.
  auto rowsOf = [t](int32_t f) { return hasFrame(t, f) ? frameRows(t, f) : t->mxRows; };
  auto none = [&](int result) {
    for (double *out : {time0, time1})
      if (out) *out = -1.0;
    for (double *out : {value0, value1, colour0, colour1, thickness0, thickness1})
      if (out) *out = 0.0;
    return result;
  };
  bool hasNext = hasFrame(t, int64_t(frame) + 1);
  // Without readable data the outputs get their "nothing" values, but the result still says
  // whether the row number fits both frames.
  if (!t->mxData || t->mxCols <= 0 || !hasFrame(t, frame))
    return none(identity >= 0 && identity < rowsOf(frame) && identity < rowsOf(frame + 1));
  // Without an identity column the identity is the row number itself, the same in both frames.
  int32_t row0 = identity, row1 = identity;
  if (identityColumn >= 0) {
    row0 = rowOfIdentity(t, frame, identityColumn, identity);
    // The frame's own rows come first; the pairing table is consulted only when the identity is
    // not found there.
    if (row0 < 0) row0 = pairedRow(pairingThis, identity);
    // On the last frame row1 stays -1, so an identified trace gives no segment there. A trace
    // known by row number does, with both ends equal.
    row1 = hasNext ? rowOfIdentity(t, frame + 1, identityColumn, identity) : -1;
    if (row1 >= 0 && pairingNext) {
      t_atom key, value;
      atom_setlong(&key, identity);
      // Remembers where the identity sits in the next frame: identity 7 found in row 2 is stored
      // as 7 -> 2, for a later call that passes this table as pairingThis.
      atom_setlong(&value, row1);
      rixaHash_insert(pairingNext, &key, &value);
    }
  }
  // Also catches a negative identity used as a row number, before any element is read.
  if (row0 < 0 || row1 < 0) return none(0);
  valueColumn = std::max(valueColumn, 0);
  auto read = [t](int32_t f, int32_t r, int column) {
    return columnInRange(t, column) ? valueAt(t, f, r, column, 0.0) : 0.0;
  };
  if (time0) *time0 = timeTag(t, frame);
  if (time1) *time1 = hasNext ? timeTag(t, frame + 1) : timeTag(t, frame);
  double v0 = read(frame, row0, valueColumn), c0 = read(frame, row0, colourColumn),
         w0 = read(frame, row0, thicknessColumn);
  if (value0) *value0 = v0;
  if (colour0) *colour0 = c0;
  if (thickness0) *thickness0 = w0;
  if (value1) *value1 = hasNext ? read(frame + 1, row1, valueColumn) : v0;
  if (colour1) *colour1 = hasNext ? read(frame + 1, row1, colourColumn) : c0;
  if (thickness1) *thickness1 = hasNext ? read(frame + 1, row1, thicknessColumn) : w0;
  // Rows beyond those a frame uses don't count: with 3 rows here and 2 in the next frame, row 2
  // gives 0.
  return row0 < rowsOf(frame) && row1 < rowsOf(frame + 1) ? 1 : 0;
}

void tovel_gui_interface_traces_get_trace_time(void *object, void *, int frame, double *time0,
                                               double *time1) {
  const RixaTrackSt *t = trackOf(object);
  // Both times stay -1 for a missing frame, a track without matrix data or one without time tags.
  // On the last frame the second time repeats the first.
  double a = -1.0, b = -1.0;
  if (t->mxData && t->timeTags && hasFrame(t, frame)) {
    a = t->timeTags[frame];
    b = hasFrame(t, int64_t(frame) + 1) ? t->timeTags[frame + 1] : a;
  }
  if (time0) *time0 = a;
  if (time1) *time1 = b;
}

void tovel_gui_traces_set_trace(void *object, void *data, int frame, int valueColumn, int colourColumn,
                                int thicknessColumn, double time, double value, double colour,
                                double thickness) {
  RixaTrackSt *t = trackOf(object);
  RixaContainerSt *c = containerOf(data);
  // Everything is checked before the first write, so a refused call leaves neither a moved time
  // tag nor a half-written trace.
  if (!t->mxData || t->mxCols <= 0 || !hasFrame(t, frame) || !validTime(time) || !editable(t, c, "set_trace"))
    return;
  rixaTrack_setTimeTag(t, frame, time);
  // Edits row 0 of the frame. A value column of -1 means column 0, as in the readers; a colour or
  // thickness column that yields no element is skipped.
  if (float *e = element(t, frame, 0, std::max(valueColumn, 0))) rixaRelaxed_store(e, float(value));
  if (float *e = element(t, frame, 0, colourColumn)) rixaRelaxed_store(e, float(colour));
  if (float *e = element(t, frame, 0, thicknessColumn)) rixaRelaxed_store(e, float(thickness));
  // One announcement covers the time and all the cells written above.
  announceChanged(t, c, RIXA_TRACK_DATA);
}

// A drag of the traces view writes through get_ptr's pointer step by step; its release makes one
// notice of it here, so that the box and the other views of the track follow.
void tovel_gui_traces_announce_edit(void *object, void *data) {
  RixaTrackSt *t = trackOf(object);
  RixaContainerSt *c = containerOf(data);
  if (!editable(t, c, "announce_edit")) return;
  announceChanged(t, c, RIXA_TRACK_DATA);
}

void tovel_gui_interface_traces_clear_hashtable(void *, void *, RixaHashSt *table) {
  // Empties the table but keeps it usable, so a view can reuse the pair from get_column_indexes;
  // null is accepted because that operation may have handed out null.
  if (table) rixaHash_clear(table);
}

void tovel_gui_interface_traces_release_hashtable(void *, void *, RixaHashSt *table) {
  if (!table) return;
  // The reverse of the creation in get_column_indexes: the table's contents go first, then the
  // memory holding it.
  rixaHash_deinit(table);
  sysmem_freeptr(table);
}

}  // namespace

namespace {

// Operations one function serves in several tables, under each table's name.
constexpr auto &tovel_gui_pixels_get_max_value = largest<pixelsRange>;
constexpr auto &tovel_gui_pixels_get_min_value = smallest<pixelsRange>;
constexpr auto &tovel_gui_buffer_pixels_release_values = tovel_gui_pixels_release_values;
// Same wrapper as for tracks, but over bufferRange, which holds the buffer during the scan.
constexpr auto &tovel_gui_buffer_pixels_get_max_value = largest<bufferRange>;
constexpr auto &tovel_gui_buffer_pixels_get_min_value = smallest<bufferRange>;
constexpr auto &tovel_gui_sonogram_get_length = tovel_gui_pixels_get_size;
constexpr auto &tovel_gui_sonogram_release_values = tovel_gui_pixels_release_values;
constexpr auto &tovel_gui_traces_get_length = tovel_gui_pixels_get_size;
constexpr auto &tovel_gui_traces_get_duration = tovel_gui_sonogram_get_duration;
constexpr auto &tovel_gui_traces_release_ptr = tovel_gui_pixels_release_values;

}  // namespace

// Entries are matched to the layout by position. The maximum and minimum operations have the same
// signature, so swapping them would compile and silently invert the range.
_zenk_guiInterfacePixels tovel_gui_interface_pixels = {
    TOVEL_TRACK_HEAD("pixels", "pixels", toveldata_emptyConfig),
    tovel_gui_pixels_get_length,
    tovel_gui_pixels_get_size,
    tovel_gui_pixels_get_values,
    tovel_gui_pixels_get_value,
    tovel_gui_pixels_set_value,
    tovel_gui_pixels_release_values,
    tovel_gui_pixels_get_max_value,
    tovel_gui_pixels_get_min_value,
};

// Uses the same layout as "pixels", so the same view code can work on either; just the head and
// the functions behind the slots differ.
_zenk_guiInterfacePixels tovel_gui_interface_buffer_pixels = {
    TOVEL_BUFFER_HEAD("buffer_pixels", "pixels"),
    tovel_gui_buffer_pixels_get_length,
    tovel_gui_buffer_pixels_get_size,
    tovel_gui_buffer_pixels_get_values,
    tovel_gui_buffer_pixels_get_value,
    tovel_gui_buffer_pixels_set_value,
    tovel_gui_buffer_pixels_release_values,
    tovel_gui_buffer_pixels_get_max_value,
    tovel_gui_buffer_pixels_get_min_value,
};

// Length, spectrum size, is_vector and get_null share one signature, so the compiler will not
// notice if their order is mixed up.
_zenk_guiInterfaceSono tovel_gui_interface_sonogram = {
    TOVEL_TRACK_HEAD("sonogram", "sonogram", toveldata_emptyConfig),
    tovel_gui_sonogram_get_length,
    tovel_gui_sonogram_get_spectrum_size,
    tovel_gui_sonogram_get_duration,
    tovel_gui_sonogram_get_values,
    tovel_gui_sonogram_release_values,
    tovel_gui_sonogram_is_vector,
    tovel_gui_sonogram_get_first,
    tovel_gui_sonogram_get_by_time,
    tovel_gui_sonogram_get_next,
    tovel_gui_sonogram_get_prev,
    tovel_gui_sonogram_get_null,
};

// The empty braces leave their slot null while keeping the hash table operations after it in
// position.
_zenk_guiInterfaceTraces tovel_gui_interface_traces = {
    TOVEL_TRACK_HEAD("traces", "traces", toveldata_emptyConfig),
    tovel_gui_traces_is_vector,
    tovel_gui_traces_is_time_tagged,
    tovel_gui_traces_get_traces_num,
    tovel_gui_traces_get_length,
    tovel_gui_interface_traces_get_column_indexes,
    tovel_gui_traces_get_value_range,
    tovel_gui_traces_get_color_range,
    tovel_gui_traces_get_duration,
    tovel_gui_traces_get_ptr,
    tovel_gui_traces_release_ptr,
    tovel_gui_traces_get_trace,
    tovel_gui_interface_traces_get_trace_time,
    tovel_gui_traces_set_trace,
    tovel_gui_traces_announce_edit,
    {},
    tovel_gui_interface_traces_clear_hashtable,
    tovel_gui_interface_traces_release_hashtable,
};
