// The break-point data-access tables as the break-point views call them: "bpf" (one value lane of a
// time-tagged track) and "multibpf" (every lane). The host glue fills them; the views only read them.
#pragma once

#include "ZenkGuiInterface.h"

// List access: the first point of a lane and the point after `handle`; each writes the point's time
// and value and answers its handle, null when there is none. Tables that reach their points by index
// leave both slots null and answer non-zero to is_vector.
typedef void *(*BpfFirstPointFn)(void *object, void *data, int column, double *time, double *value);
typedef void *(*BpfNextPointFn)(void *object, void *data, int column, void *handle, double *time,
                                double *value);
// Inserts a run of `count` frames whose ascending times all belong after the same existing frame,
// in one move of the frames behind them and with one notice: `values` holds the column's value of
// each frame or, for a negative column of a "multibpf" table, every lane's value of each frame in
// turn. Answers the run's first index, -1 when nothing was inserted; *inserted gets the number of
// frames that went in (fewer than `count` when the track filled up).
typedef int (*BpfInsertRunFn)(void *object, void *data, int column, int count, const double *times,
                              const double *values, int *inserted);

// "bpf": lane k is element k of the frame in row-major order.
typedef struct _zenk_guiInterfaceBpf {
  _zenk_guiInterface head;
  int (*get_size)(void *object, void *data);
  void (*get_point)(void *object, void *data, int column, int index, double *time, double *value);
  int (*is_vector)(void *object, void *data);
  // Gives the new point's index; -1 when nothing was inserted (a full track, a bad lane or time).
  int (*insert_point)(void *object, void *data, int column, double time, double value);
  void (*set_point)(void *object, void *data, int column, int index, double time, double value);
  void (*remove_points)(void *object, void *data, int index, int count);
  BpfFirstPointFn get_first_point;
  BpfNextPointFn get_next_point;
  BpfInsertRunFn insert_points;  // may be null: a paste then inserts point by point
} _zenk_guiInterfaceBpf;

// "multibpf": every lane of a time-tagged track.
typedef struct _zenk_guiInterfaceMultibpf {
  _zenk_guiInterface head;
  int (*get_bpf_num)(void *object, void *data);
  int (*get_size)(void *object, void *data);
  void (*get_point)(void *object, void *data, int column, int index, double *time, double *value);
  int (*is_vector)(void *object, void *data);
  // A negative column fills every lane with the value and announces nothing.
  int (*insert_point)(void *object, void *data, int column, double time, double value);
  void (*set_point)(void *object, void *data, int column, int index, double time, double value);
  void (*remove_points)(void *object, void *data, int index, int count);
  BpfFirstPointFn get_first_point;
  BpfNextPointFn get_next_point;
  // The inner single-lane view's object and table; the lane's title into the caller's text buffer.
  void (*get_bpf)(void *object, void *data, int column, void **innerObject, _zenk_guiInterface **table,
                  char **name);
  const char *(*get_bpf_name)(void *object, void *data, int column);  // an interned symbol's text
  BpfInsertRunFn insert_points;                                       // may be null
} _zenk_guiInterfaceMultibpf;
