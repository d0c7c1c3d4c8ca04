// Track messages: the bodies that change one track from message atoms (frames, times, labels,
// fills, info) and the track property table. Shared by every caller that edits a track by message.
#pragma once

#include <stdint.h>

#include "host/host.h"
#include "rixatrack.h"

// Row or column selection meaning every row or every column.
#define RIXA_ALL 2147483647

// The track properties, one row each in the order of their numbers (from 1; 0 names no property):
//   X(ID, word, settable, type, label, order, style)
// word: the property's message ("get" + word queries it); settable: a message and an attribute set
// it, else it is fixed; type, label, order and style: rixa.track's attribute of the word ("enum:"
// followed by the values for an enum).
#define RIXA_TRACK_PROPERTIES(X)                                                         \
  X(NAME, name, false, "symbol", "Track Name *", "1", "")                                \
  X(MAXSIZE, maxsize, false, "long", "Maximum Size *", "2", "")                          \
  X(SIZE, size, true, "long", "Current Size", "3", "")                                   \
  X(MATRIXROWS, matrixrows, true, "long", "Matrix Rows *", "5", "")                      \
  X(MATRIXCOLS, matrixcols, false, "long", "Matrix Columns *", "4", "")                  \
  X(MATRIXROWSVAR, matrixrowsvar, false, "long", "Matrix Rows Variable *", "7", "onoff") \
  X(MATRIXCOLNAMES, matrixcolnames, false, "atom", "Matrix Column Names *", "6", "")     \
  X(EXTRADATA, extradata, false, "symbol", "Extra Data *", "8", "enum:none label")       \
  X(TIMETAGGED, timetagged, false, "long", "Time-Tagged Data *", "9", "onoff")           \
  X(SAMPLERATE, samplerate, true, "float64", "Sample Rate", "10", "")                    \
  X(SAMPLEPERIOD, sampleperiod, true, "float64", "Sample Period", "11", "")              \
  X(SAMPLEOFFSET, sampleoffset, true, "float64", "Sample Offset", "12", "")              \
  X(SILENT, silent, true, "long", "Update Silently", "12", "onoff")

// Property numbers of the track property table; 0 names no property.
enum {
  RIXA_PROP_UNKNOWN = 0,
#define RIXA_PROP_NUMBER(id, ...) RIXA_PROP_##id,
  RIXA_TRACK_PROPERTIES(RIXA_PROP_NUMBER)
#undef RIXA_PROP_NUMBER
      RIXA_PROP_COUNT
};

// One row of the property table.
struct RixaTrackPropertySt {
  const char *name;
  bool settable;
  const char *type, *label, *order, *style;
};

// Every property by number; row 0 ("<unknown>") names none.
inline constexpr RixaTrackPropertySt rixaTrackProperties[RIXA_PROP_COUNT] = {
    {"<unknown>", false, "", "", "", ""},
#define RIXA_PROP_ROW(id, word, settable, type, label, order, style) \
  {#word, settable, type, label, order, style},
    RIXA_TRACK_PROPERTIES(RIXA_PROP_ROW)
#undef RIXA_PROP_ROW
};

// Most atoms rixaTrackMsg_getProp writes (the column names of a wide track are cut there).
#define RIXA_PROP_MAX_ATOMS 256

// Interns the words the bodies compare with and builds the property table, once per module.
// Thread-safe; the other functions call it themselves.
void rixaTrackMsg_init(void);

// ---- Bodies. Each takes the track first (nothing happens for a null track), changes it and
// announces the change through rixaTrack_changed. The caller owns the track for the call (holds
// the container's exclusive lock); row and column are indexes from 0 or RIXA_ALL, and a negative
// one (an unresolved column name) makes a body that uses the selection do nothing.
void rixaTrackMsg_set(RixaTrackSt *track, int row, int col, long ac, const t_atom *av);
void rixaTrackMsg_insert(RixaTrackSt *track, int row, int col, long ac, const t_atom *av);
void rixaTrackMsg_append(RixaTrackSt *track, int row, int col, long ac, const t_atom *av);
void rixaTrackMsg_remove(RixaTrackSt *track, long ac, const t_atom *av);
void rixaTrackMsg_insertpoints(RixaTrackSt *track, int row, int col, long ac, const t_atom *av);
void rixaTrackMsg_appendpoints(RixaTrackSt *track, int row, int col, long ac, const t_atom *av);
void rixaTrackMsg_removepoints(RixaTrackSt *track, long ac, const t_atom *av);
void rixaTrackMsg_setmatrix(RixaTrackSt *track, int row, int col, long ac, const t_atom *av);
void rixaTrackMsg_settime(RixaTrackSt *track, long ac, const t_atom *av);
void rixaTrackMsg_setlabel(RixaTrackSt *track, long ac, const t_atom *av);
void rixaTrackMsg_fill(RixaTrackSt *track, int row, int col, long ac, const t_atom *av);
void rixaTrackMsg_filltime(RixaTrackSt *track, long ac, const t_atom *av);
void rixaTrackMsg_fillmatrix(RixaTrackSt *track, int row, int col, long ac, const t_atom *av);
void rixaTrackMsg_filllabel(RixaTrackSt *track, long ac, const t_atom *av);
void rixaTrackMsg_clear(RixaTrackSt *track);
// Takes the track's infoLock exclusively around the change.
void rixaTrackMsg_setInfo(RixaTrackSt *track, long ac, const t_atom *av);

// ---- Arguments
// Whether the atoms fit the arguments of "getinfo" or a property query as far as their form goes
// (the data messages' forms stand with them in the glue's table of track messages). 1 when they do
// (and for a message it does not know), 0 when the message must be refused whole.
int rixaTrackMsg_checkArgs(t_symbol *msg, long ac, const t_atom *av);
// Why the track cannot take a data message whose arguments have the right form (a label message on
// a track without labels, a time message on a sampled track, a frame to remove past the end), as a
// short text for the console; null when it can.
const char *rixaTrackMsg_refusal(const RixaTrackSt *track, t_symbol *msg, long ac, const t_atom *av);

// ---- Properties
// The property number of a name (positive) or of a "get" name (negative); 0 when unknown.
int rixaTrackMsg_getPropId(t_symbol *name);
// The name of a property number ("<unknown>" out of range).
t_symbol *rixaTrackMsg_getPropName(int prop);
// Sets a property from message atoms: 1 for a settable property, 0 for a fixed or unknown one, -1
// when the atoms are no value of the property (nothing changes).
int rixaTrackMsg_setProp(RixaTrackSt *track, int prop, long ac, const t_atom *av);
// Writes the property's value into out (room for RIXA_PROP_MAX_ATOMS atoms) and returns the atom
// count; 0 for an unknown property, a null track or an unnamed track's name.
int rixaTrackMsg_getProp(const RixaTrackSt *track, t_atom *out, int prop, long ac, const t_atom *av);
