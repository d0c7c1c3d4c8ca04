// Track messages: the bodies that change one track from message atoms (frames, times, labels,
// fills, info) and the track property table. Shared by every caller that edits a track by message.
#pragma once

#include <stdint.h>

#include "host/host.h"
#include "rixatrack.h"

// Row or column selection meaning every row or every column.
#define RIXA_ALL 2147483647

// Property numbers of the track property table; 0 names no property.
enum {
  RIXA_PROP_UNKNOWN = 0,
  RIXA_PROP_NAME = 1,
  RIXA_PROP_MAXSIZE = 2,
  RIXA_PROP_SIZE = 3,
  RIXA_PROP_MATRIXROWS = 4,
  RIXA_PROP_MATRIXCOLS = 5,
  RIXA_PROP_MATRIXROWSVAR = 6,
  RIXA_PROP_MATRIXCOLNAMES = 7,
  RIXA_PROP_EXTRADATA = 8,
  RIXA_PROP_TIMETAGGED = 9,
  RIXA_PROP_SAMPLERATE = 10,
  RIXA_PROP_SAMPLEPERIOD = 11,
  RIXA_PROP_SAMPLEOFFSET = 12,
  RIXA_PROP_SILENT = 13,
  RIXA_PROP_COUNT = 14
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
