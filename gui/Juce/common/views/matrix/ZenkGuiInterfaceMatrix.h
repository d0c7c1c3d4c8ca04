// The cell data-access table: how the matrix table view reads and edits a track ("matrix"), the
// summary of a track over every buffer ("summary") or an audio buffer ("buffer_matrix"). The host
// glue fills one static record of this layout per table; the view knows its data only through it.
#pragma once

#include "ZenkGuiInterface.h"

/// Rows and columns of cells. Every operation takes the object and the data first. Reads run inside
/// the head's lock_data/unlock_data, writes inside begin_edit/end_edit. get_value answers the kind
/// of the cell: 0 a number in *value, 1 an integer in *intValue, 2 *text pointed at text the table
/// owns, 3 a text written into the caller's 1024-byte buffer *text points to (a sub-matrix), 4 or
/// any other value nothing. Cells outside the table read as kind 4 and are never written.
typedef struct _zenkGuiInterfaceMatrix {
  _zenk_guiInterface head;
  int (*is_float)(void *object, void *data);
  int (*get_rows)(void *object, void *data);
  int (*get_cols)(void *object, void *data);
  int (*get_value)(void *object, void *data, int row, int column, double *value, int *intValue, char **text);
  void (*set_float)(void *object, void *data, int row, int column, double value);
  void (*set_int)(void *object, void *data, int row, int column, int value);
  void (*set_string)(void *object, void *data, int row, int column, const char *text);
  // A nested view's track borrowing one frame of a "matrix" track (null when the frame does not
  // exist); the caller hands it back to release_object exactly once. Its data is the same container.
  void (*get_object)(void *object, void *data, int row, int column, void **innerObject,
                     _zenk_guiInterface **table, char **title);
  void (*release_object)(void *object, void *data, void *innerObject);
  const char *(*get_column_name)(void *object, void *data, int column);
} _zenkGuiInterfaceMatrix;
typedef _zenkGuiInterfaceMatrix _zenkGuiInterfaceSummary;
