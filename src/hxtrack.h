// Track message bodies, the property table and the data queries that edit and read one track.
#pragma once

#include "host/host.h"
#include "rixatrack.h"

// Row or column selection meaning every row or every column.
#define RIXA_ALL 2147483647

// Most atoms one query sends in one message; longer results are cut (whole frames or samples) and
// the console says so.
#define RIXA_QUERY_MAX_ATOMS 32767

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

// Most atoms maxrixaTrack_getProp writes (the column names of a wide track are cut there).
#define RIXA_PROP_MAX_ATOMS 256

// Once per module: interns the words the bodies compare with and builds the property table.
// Thread-safe; the other functions call it themselves when it has not run yet.
void maxrixaTrack_init(void);

// ---------------------------------------------------------------------------------------------
// Message bodies. Each takes the track first (nothing happens for a null track), changes it and
// announces the change through rixaTrack_changed. The caller holds the container's exclusive lock
// or otherwise owns the track; row and column are indexes from 0 or RIXA_ALL.
// ---------------------------------------------------------------------------------------------

void maxrixaTrack_set(RixaTrackSt *track, int row, int col, long ac, const t_atom *av);
void maxrixaTrack_insert(RixaTrackSt *track, int row, int col, long ac, const t_atom *av);
void maxrixaTrack_append(RixaTrackSt *track, int row, int col, long ac, const t_atom *av);
void maxrixaTrack_remove(RixaTrackSt *track, long ac, const t_atom *av);
void maxrixaTrack_insertpoints(RixaTrackSt *track, int row, int col, long ac, const t_atom *av);
void maxrixaTrack_appendpoints(RixaTrackSt *track, int row, int col, long ac, const t_atom *av);
void maxrixaTrack_removepoints(RixaTrackSt *track, long ac, const t_atom *av);
void maxrixaTrack_setmatrix(RixaTrackSt *track, int row, int col, long ac, const t_atom *av);
void maxrixaTrack_settime(RixaTrackSt *track, long ac, const t_atom *av);
void maxrixaTrack_setlabel(RixaTrackSt *track, long ac, const t_atom *av);
void maxrixaTrack_fill(RixaTrackSt *track, int row, int col, long ac, const t_atom *av);
void maxrixaTrack_filltime(RixaTrackSt *track, long ac, const t_atom *av);
void maxrixaTrack_fillmatrix(RixaTrackSt *track, int row, int col, long ac, const t_atom *av);
void maxrixaTrack_filllabel(RixaTrackSt *track, long ac, const t_atom *av);
void maxrixaTrack_clear(RixaTrackSt *track);
// Takes the track's infoLock exclusively around the change.
void maxrixaTrack_setInfo(RixaTrackSt *track, long ac, const t_atom *av);

// File messages; errors are posted on obj (null: the plain console). Main thread only: they may
// show a file dialog. read returns the track's frame count after an import, write the frames
// written; both return 0 on failure.
int maxrixaTrack_read(RixaTrackSt *track, long ac, const t_atom *av, t_object *obj);
int maxrixaTrack_write(RixaTrackSt *track, long ac, const t_atom *av, t_object *obj);

// ---------------------------------------------------------------------------------------------
// Properties
// ---------------------------------------------------------------------------------------------

// The property number of a name (positive) or of a "get" name (negative); 0 when unknown.
int maxrixaTrack_getPropId(t_symbol *name);
// Sets a property from message atoms. 1 for a settable property (whatever the arguments), else 0.
int maxrixaTrack_setProp(RixaTrackSt *track, int prop, long ac, const t_atom *av);
// Writes the property's value into out (room for RIXA_PROP_MAX_ATOMS atoms) and returns the
// atom count; 0 for an unknown property, a null track or an unnamed track's name.
int maxrixaTrack_getProp(RixaTrackSt *track, t_atom *out, int prop, long ac, const t_atom *av);
// The name of a property number ("<unknown>" out of range).
t_symbol *maxrixaTrack_getPropName(int prop);

// ---------------------------------------------------------------------------------------------
// Queries. Each sends one message out of outlet: the prefix atoms, then its results. A list whose
// first atom is a symbol goes out as that message, any other list as a list. Nothing is sent when
// the track does not qualify or the result is empty. The track is only read; the caller must not
// hold a container lock that the receivers of the outlet might take.
// ---------------------------------------------------------------------------------------------

void maxrixaTrack_get(RixaTrackSt *track, int row, int col, long ac, const t_atom *av, void *outlet,
                      long prefixc, const t_atom *prefixv);
void maxrixaTrack_getmatrix(RixaTrackSt *track, int row, int col, long ac, const t_atom *av,
                            void *outlet, long prefixc, const t_atom *prefixv);
void maxrixaTrack_gettime(RixaTrackSt *track, long ac, const t_atom *av, void *outlet, long prefixc,
                          const t_atom *prefixv);
void maxrixaTrack_getlabel(RixaTrackSt *track, long ac, const t_atom *av, void *outlet, long prefixc,
                           const t_atom *prefixv);
void maxrixaTrack_getsampled(RixaTrackSt *track, int row, int col, long ac, const t_atom *av,
                             void *outlet, long prefixc, const t_atom *prefixv);
void maxrixaTrack_getmin(RixaTrackSt *track, int row, int col, long ac, const t_atom *av,
                         void *outlet, long prefixc, const t_atom *prefixv);
void maxrixaTrack_getmax(RixaTrackSt *track, int row, int col, long ac, const t_atom *av,
                         void *outlet, long prefixc, const t_atom *prefixv);
void maxrixaTrack_getmean(RixaTrackSt *track, int row, int col, long ac, const t_atom *av,
                          void *outlet, long prefixc, const t_atom *prefixv);
void maxrixaTrack_getstddev(RixaTrackSt *track, int row, int col, long ac, const t_atom *av,
                            void *outlet, long prefixc, const t_atom *prefixv);

// Writes the selected values of the track at the time, interpolated between the two frames around
// it, as float atoms into out, and returns their count (0 for a track without data or frames).
// out has room for maxrixaTrack_selectionMaxValues(track, row, col) atoms.
int getMatrixInterpolated(RixaTrackSt *track, int row, int col, double time, t_atom *out);
// The most values one frame gives under the selection (0 for a track without data).
int maxrixaTrack_selectionMaxValues(const RixaTrackSt *track, int row, int col);
