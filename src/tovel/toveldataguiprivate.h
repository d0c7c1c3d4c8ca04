// Shared pieces of the data-access table units: checked element access on tracks and buffer~
// records, the writers' edit check and announcements, the tables each unit defines.
#pragma once

#include <stdint.h>

#include <cmath>

#include "EditorInterfaces.h"
#include "toveldatagui.h"

namespace toveldata {

inline RixaTrackSt *trackOf(void *object) { return static_cast<RixaTrackSt *>(object); }
inline RixaContainerSt *containerOf(void *data) { return static_cast<RixaContainerSt *>(data); }

// Elements per frame as the storage spaces them.
inline int64_t frameStride(const RixaTrackSt *t) { return int64_t(t->mxRows) * t->mxCols; }
inline int32_t clampToInt(int64_t v) {
  return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : int32_t(v);
}

inline bool hasFrame(const RixaTrackSt *t, int64_t frame) { return frame >= 0 && frame < t->size; }
// Rows frame f uses: its own count when rows vary per frame (never above the track's rows).
inline int32_t frameRows(const RixaTrackSt *t, int32_t frame) {
  if (!t->mxVarRows || !hasFrame(t, frame)) return t->mxRows;
  int32_t r = t->mxVarRows[frame];
  return r < 0 ? 0 : r > t->mxRows ? t->mxRows : r;
}
// The element's storage, or null when the track has no data or any index is outside the frame.
inline float *element(const RixaTrackSt *t, int64_t frame, int64_t row, int64_t col) {
  if (!t->mxData || !hasFrame(t, frame) || row < 0 || row >= frameRows(t, int32_t(frame)) || col < 0 ||
      col >= t->mxCols)
    return nullptr;
  return t->mxData + frame * frameStride(t) + row * t->mxCols + col;
}
// Lane k of a frame in row-major order, or null outside it.
inline float *lane(const RixaTrackSt *t, int64_t frame, int64_t k) {
  if (t->mxCols <= 0 || k < 0) return nullptr;
  return element(t, frame, k / t->mxCols, k % t->mxCols);
}
inline double valueAt(const RixaTrackSt *t, int64_t frame, int64_t row, int64_t col, double fallback) {
  const float *e = element(t, frame, row, col);
  return e ? double(*e) : fallback;
}
inline int32_t laneCount(const RixaTrackSt *t) { return clampToInt(frameStride(t)); }
inline bool validTime(double time) { return std::isfinite(time); }
// The frame's time tag, or 0 on a sampled track or outside it.
inline double timeTag(const RixaTrackSt *t, int32_t frame) {
  return t->timeTags && hasFrame(t, frame) ? t->timeTags[frame] : 0.0;
}
inline bool hasLabels(const RixaTrackSt *t) { return t->nonNumType == RIXA_NONNUM_LABEL && t->nonNumData; }
// The frame's label symbol (the empty symbol when unset), or null on a track without labels.
t_symbol *labelOf(const RixaTrackSt *t, int32_t frame);
void setLabel(RixaTrackSt *t, int32_t frame, const char *text);
// The column's name, else the format filled with the column number; an interned text.
const char *columnNameOr(const RixaTrackSt *t, int column, const char *format);
// An interned "format %d" text, valid for the process's life.
const char *internedf(const char *format, ...) __attribute__((format(printf, 1, 2)));

// ---- Writers. A track writer first asks editable(); it posts an error and answers false unless the
// calling thread holds an edit bracket on the container. Its announcements go to the bracket and are
// made when the bracket ends; a borrowed frame's track announces on the track it borrows from.
bool editable(RixaTrackSt *track, RixaContainerSt *container, const char *what);
// rixaTrack_changed(track, code) when the bracket ends.
void announceChanged(RixaTrackSt *track, RixaContainerSt *container, int32_t code);
// rixaTrack_callListeners(track, code, subject) when the bracket ends.
void announceSubject(RixaTrackSt *track, RixaContainerSt *container, int32_t code, t_symbol *subject);

// Inserts one cleared frame with initialised extras where the time belongs (after the last frame at
// or before it) and gives its tag the time. Its index, or -1 when the track is full (nothing done);
// *position is the index either way.
int32_t insertFrameAt(RixaTrackSt *t, double time, int32_t *position);
// Inserts a run of cleared frames with initialised extras for `count` ascending times that all
// belong after the same frame (the one before the first time's place), in one move of the frames
// behind, and gives them their tags. The run's first index with *inserted the number that went in
// (fewer when the track filled up), or -1 with nothing done for a bad run, a full track or when
// editable(`what`) refuses.
int32_t insertFramesAt(RixaTrackSt *t, RixaContainerSt *c, int count, const double *times, const char *what,
                       int32_t *inserted);
// Moves frame `from` whole (data, row count, label, tag) to where the new time belongs and gives it
// that time, held between its new neighbours. The new index.
int32_t moveFrame(RixaTrackSt *t, int32_t from, double time);

// ---- buffer~ access: raises the in-use count for its life and says whether the samples may be read.
// With a box's audio buffer reference as `data`, the buffer~ is only used while the reference
// still gives it: one that went away (and may be freed) is never touched.
class BufferUse {
 public:
  BufferUse(void *object, void *data);
  ~BufferUse();
  BufferUse(const BufferUse &) = delete;
  BufferUse &operator=(const BufferUse &) = delete;
  // Samples exist, with at least one frame and one channel.
  bool readable() const { return readable_; }
  t_buffer *buffer() const { return b_; }
  int32_t frames() const { return readable_ ? clampToInt(b_->b_frames) : 0; }
  int32_t channels() const { return readable_ ? clampToInt(b_->b_nchans) : 0; }
  float *sample(int64_t frame, int64_t channel) const {
    if (!readable_ || frame < 0 || frame >= b_->b_frames || channel < 0 || channel >= b_->b_nchans)
      return nullptr;
    return b_->b_samples + frame * b_->b_nchans + channel;
  }
  // After an edit: when this use ends, the buffer~ stamps its modification time and tells every
  // box that shows the sound (buffer_setdirty), whoever made the edit.
  void touched() const;

 private:
  t_buffer *b_;
  bool readable_ = false;
  mutable bool edited_ = false;
};

// A BufferUse for writing the samples in place (with relaxed atomic stores): for its life no
// synthesiser copies samples as plain memory (audioBuffer_beginSampleEdit).
class BufferEdit : public BufferUse {
 public:
  BufferEdit(void *object, void *data);
  ~BufferEdit();
};

// ---- Symbols compared against, interned by tovel_init_symbols.
struct Symbols {
  t_symbol *add, *remove, *empty, *pitch, *duration, *index, *outerTrack, *outerFrame, *spectrogram;
};
const Symbols &sym();
// The name of a view kind's track interface (the kind's own word), interned.
t_symbol *kindSymbol(EditorViewKind kind);

// The inner track of a nested matrix view re-finds its frame (called by the brackets).
void resolveBorrowed(RixaTrackSt *track);
// The track a borrowed frame belongs to, or null for an ordinary track. The caller holds the lock.
RixaTrackSt *borrowedFrom(RixaTrackSt *track);

}  // namespace toveldata

// The tables, defined by their units and registered by tovel_install_interfaces.
extern _zenk_guiInterfaceBpf tovel_gui_interface_bpf;
extern _zenk_guiInterfaceMultibpf tovel_gui_interface_multibpf;
extern _zenkGuiInterfaceWave tovel_gui_interface_wave;
extern _zenkGuiInterfaceWave tovel_gui_interface_buffer_wave;
extern _zenkGuiInterfaceMultiwave tovel_gui_interface_multiwave;
extern _zenkGuiInterfaceMultiwave tovel_gui_interface_buffer_multiwave;
extern _zenkGuiInterfaceMatrix tovel_gui_interface_matrix;
extern _zenkGuiInterfaceMatrix tovel_gui_interface_buffer_matrix;
extern _zenkGuiInterfaceSummary tovel_gui_interface_summary;
extern _zenk_guiInterfacePixels tovel_gui_interface_pixels;
extern _zenk_guiInterfacePixels tovel_gui_interface_buffer_pixels;
extern _zenk_guiInterfaceSono tovel_gui_interface_sonogram;
extern _zenk_guiInterfaceTraces tovel_gui_interface_traces;
extern _zenkGuiInterfaceMarkers tovel_gui_interface_markers;
extern _zenkGuiInterfaceScore tovel_gui_interface_score;

// Heads shared by the tables.
#define TOVEL_TRACK_HEAD(name, kind, config)                                                        \
  {                                                                                                 \
    name, kind, tovel_get_possible_interfaces, tovel_lock_data, tovel_unlock_data, config, nullptr, \
        tovel_begin_edit, tovel_end_edit                                                            \
  }
#define TOVEL_BUFFER_HEAD(name, kind)                                                                   \
  {                                                                                                     \
    name, kind, tovel_buffer_get_possible_interfaces, tovel_buffer_lock_data, tovel_buffer_unlock_data, \
        toveldata_emptyConfig, nullptr, tovel_buffer_begin_edit, tovel_buffer_end_edit                  \
  }
const char *toveldata_emptyConfig(void);
