// The score data-access table: how the score view reads and edits a note track. The host glue
// fills one static record of this layout; the view knows the track only through it.
#pragma once

#include "ZenkGuiInterface.h"

/// Frames as notes: the onset is the time tag, the pitch and the duration are row 0 of the
/// "pitch" and "duration" columns (a track without "duration" gives 100 ms). Every operation
/// takes the object and the data first; the handle argument is not read. Reads run inside the
/// head's lock_data/unlock_data, writes inside begin_edit/end_edit. Indexes outside the track read
/// nothing and change nothing.
typedef struct _zenkGuiInterfaceScore {
  _zenk_guiInterface head;
  int (*is_vector)(void *object, void *data);
  int (*get_size)(void *object, void *data);
  // The last note's onset plus its duration (its onset alone without a "duration" column); 0 for none.
  double (*get_duration)(void *object, void *data);
  // Moves the note to its place for the onset, keeping pitch and duration; the new index is not given.
  void (*move)(void *object, void *data, void *handle, int index, double onset);
  void (*set_duration)(void *object, void *data, void *handle, int index, double value);
  void (*remove)(void *object, void *data, void *handle, int index);
  // List-access slots: unused (notes are reached by index); they stay null.
  void *(*get_first)(void);
  void *(*get_next)(void);
  void *(*get_prev)(void);
  void *(*listAccess4)(void);
  // 0, or -1 for a bad index (outputs then untouched).
  int (*get_by_index)(void *object, void *data, int index, double *onset, double *pitch, double *duration);
  // Inserts after every note whose onset is not greater; a full track inserts nothing.
  int (*add)(void *object, void *data, double onset, double pitch, double duration, int *newIndex);
  void (*set_pitch)(void *object, void *data, void *handle, int index, double value);
  // Runs: many notes in one call, one move of the frames behind them and one notice. Either slot may
  // be null: the view then removes or adds one note at a time.
  // Removes `count` frames from `index` on; a run not wholly inside the track changes nothing.
  void (*remove_run)(void *object, void *data, int index, int count);
  // Adds `count` notes whose ascending onsets all belong after the same existing frame. Answers the
  // run's first index, -1 when nothing went in; *inserted gets the number that went in (fewer than
  // `count` when the track filled up; nothing is overwritten).
  int (*add_run)(void *object, void *data, int count, const double *onsets, const double *pitches,
                 const double *durations, int *inserted);
} _zenkGuiInterfaceScore;
