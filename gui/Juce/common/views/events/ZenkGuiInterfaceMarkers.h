// The markers data-access table: how the markers view reads and edits a marker track. The host
// glue fills one static record of this layout; the view knows the track only through it.
#pragma once

#include "ZenkGuiInterface.h"

/// Frames as markers with a time, a label and cue, duration and offset columns chosen by the view
/// (a negative column is not used). Every operation takes the object and the data first; the
/// handle argument is not read. Reads run inside the head's lock_data/unlock_data, writes inside
/// begin_edit/end_edit. Indexes outside the track read nothing and change nothing.
typedef struct _zenkGuiInterfaceMarkers {
  _zenk_guiInterface head;
  int (*is_vector)(void *object, void *data);
  int (*get_size)(void *object, void *data);
  void (*get_column_indexes)(void *object, void *data, const char *cueName, const char *labelName,
                             const char *durationName, const char *offsetName, int *cueIndex, int *labelIndex,
                             int *durationIndex, int *offsetIndex);
  double (*get_duration)(void *object, void *data, int durationColumn, int offsetColumn);
  // Moves the whole frame to its place for the time; gives its new index, -1 for a bad index.
  int (*move)(void *object, void *data, void *handle, int index, double time, int cueColumn, int labelColumn,
              int durationColumn, int offsetColumn);
  void (*remove)(void *object, void *data, void *handle, int index);
  // List-access slots: unused (markers are reached by index); they stay null.
  void *(*get_first)(void);
  void *(*get_next)(void);
  void *(*get_prev)(void);
  void *(*listAccess4)(void);
  // 0, or -1 for a bad index (outputs then untouched).
  int (*get_by_index)(void *object, void *data, int index, double *time, double *cue, const char **label,
                      double *duration, double *offset, int cueColumn, int labelColumn, int durationColumn,
                      int offsetColumn);
  double (*get_time_by_index)(void *object, void *data, int index);
  int (*add)(void *object, void *data, double time, double cue, const char *label, double duration,
             double offset, int *newIndex, int cueColumn, int labelColumn, int durationColumn,
             int offsetColumn);
  void (*set_label)(void *object, void *data, void *handle, int index, const char *text);
  void (*set_cue)(void *object, void *data, void *handle, int index, double value, int cueColumn);
  void (*set_duration)(void *object, void *data, void *handle, int index, double value, int durationColumn);
  void (*set_offset)(void *object, void *data, void *handle, int index, double value, int offsetColumn);
  // Runs: many markers in one call, one move of the frames behind them and one notice. Either slot may
  // be null: the view then removes or adds one marker at a time.
  // Removes `count` frames from `index` on; a run not wholly inside the track changes nothing.
  void (*remove_run)(void *object, void *data, int index, int count);
  // Adds `count` markers whose ascending times all belong after the same existing frame (labels may
  // be null: empty labels). Answers the run's first index, -1 when nothing went in; *inserted gets
  // the number that went in (fewer than `count` when the track filled up; nothing is overwritten).
  int (*add_run)(void *object, void *data, int count, const double *times, const double *cues,
                 const char *const *labels, const double *durations, const double *offsets, int *inserted,
                 int cueColumn, int labelColumn, int durationColumn, int offsetColumn);
} _zenkGuiInterfaceMarkers;
