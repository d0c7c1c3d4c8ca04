// The traces data-access table: how the traces view reads and edits a matrix track whose frame rows
// are the points of traces. The host glue fills one static record of this layout; the view knows the
// track only through it.
#pragma once

#include "ZenkGuiInterface.h"

/// The pairing tables' type is the container library's; the view only hands them back.
struct RixaHashSt;

/// Every row of a frame is one point of one trace, known by its row number or, when the track has a
/// column named "Index", by the integer part of that column. Every operation takes the object and
/// the data first. Reads run inside the head's lock_data/unlock_data; writes, including writes
/// through get_ptr's pointer, inside begin_edit/end_edit. Pairing tables come from
/// get_column_indexes and are freed with release_hashtable.
typedef struct _zenk_guiInterfaceTraces {
  _zenk_guiInterface head;
  int (*is_vector)(void *object, void *data);
  int (*is_time_tagged)(void *object, void *data);
  int (*get_traces_num)(void *object, void *data);
  int (*get_length)(void *object, void *data);
  void (*get_column_indexes)(void *object, void *data, const char *valueName, const char *colourName,
                             const char *thicknessName, int *valueIndex, int *colourIndex,
                             int *thicknessIndex, int *identityIndex, RixaHashSt **pairingThis,
                             RixaHashSt **pairingNext);
  void (*get_value_range)(void *object, void *data, int valueColumn, int thicknessColumn, double *min,
                          double *max);
  void (*get_color_range)(void *object, void *data, int colourColumn, double *min, double *max);
  double (*get_duration)(void *object, void *data);
  void (*get_ptr)(void *object, void *data, int *frameStride, int *columns, float **values);
  void (*release_ptr)(void *object, void *data);
  int (*get_trace)(void *object, void *data, int frame, int identity, int identityColumn, int valueColumn,
                   int colourColumn, int thicknessColumn, double *time0, double *time1, double *value0,
                   double *value1, double *colour0, double *colour1, double *thickness0, double *thickness1,
                   RixaHashSt *pairingThis, RixaHashSt *pairingNext);
  void (*get_trace_time)(void *object, void *data, int frame, double *time0, double *time1);
  // Keeps the time order: the time is held between the neighbouring frames' times. Writes row 0.
  void (*set_trace)(void *object, void *data, int frame, int valueColumn, int colourColumn,
                    int thicknessColumn, double time, double value, double colour, double thickness);
  // Tells the track's listeners that its data changed (made when the edit bracket ends). The view
  // writes a drag through get_ptr's pointer step by step and announces it once, at the release.
  void (*announce_edit)(void *object, void *data);
  // List-access slots: unused (traces are reached by frame index); they stay null.
  void *(*listAccess[5])(void);
  void (*clear_hashtable)(void *object, void *data, RixaHashSt *table);
  void (*release_hashtable)(void *object, void *data, RixaHashSt *table);
} _zenk_guiInterfaceTraces;
