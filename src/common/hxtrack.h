// Track message bodies, the property table and the data queries of the host glue, shared by the
// holders' "track" message and rixa.track. The bodies and queries themselves live in the container
// library (rixatrackmessages.h, rixatrackqueries.h); here they meet files, dialogs and outlets.
#pragma once

#include "host/host.h"
#include "rixatrack.h"
#include "rixatrackmessages.h"
#include "rixatrackqueries.h"

// Once per module: interns the words the bodies compare with and builds the property table.
// Thread-safe; the other functions call it themselves when it has not run yet.
void maxrixaTrack_init(void);

// ---------------------------------------------------------------------------------------------
// Message bodies (rixatrackmessages.h). The caller holds the container's exclusive lock or
// otherwise owns the track.
// ---------------------------------------------------------------------------------------------

inline void maxrixaTrack_set(RixaTrackSt *t, int row, int col, long ac, const t_atom *av) {
  rixaTrackMsg_set(t, row, col, ac, av);
}
inline void maxrixaTrack_insert(RixaTrackSt *t, int row, int col, long ac, const t_atom *av) {
  rixaTrackMsg_insert(t, row, col, ac, av);
}
inline void maxrixaTrack_append(RixaTrackSt *t, int row, int col, long ac, const t_atom *av) {
  rixaTrackMsg_append(t, row, col, ac, av);
}
inline void maxrixaTrack_remove(RixaTrackSt *t, long ac, const t_atom *av) { rixaTrackMsg_remove(t, ac, av); }
inline void maxrixaTrack_insertpoints(RixaTrackSt *t, int row, int col, long ac, const t_atom *av) {
  rixaTrackMsg_insertpoints(t, row, col, ac, av);
}
inline void maxrixaTrack_appendpoints(RixaTrackSt *t, int row, int col, long ac, const t_atom *av) {
  rixaTrackMsg_appendpoints(t, row, col, ac, av);
}
inline void maxrixaTrack_removepoints(RixaTrackSt *t, long ac, const t_atom *av) {
  rixaTrackMsg_removepoints(t, ac, av);
}
inline void maxrixaTrack_setmatrix(RixaTrackSt *t, int row, int col, long ac, const t_atom *av) {
  rixaTrackMsg_setmatrix(t, row, col, ac, av);
}
inline void maxrixaTrack_settime(RixaTrackSt *t, long ac, const t_atom *av) {
  rixaTrackMsg_settime(t, ac, av);
}
inline void maxrixaTrack_setlabel(RixaTrackSt *t, long ac, const t_atom *av) {
  rixaTrackMsg_setlabel(t, ac, av);
}
inline void maxrixaTrack_fill(RixaTrackSt *t, int row, int col, long ac, const t_atom *av) {
  rixaTrackMsg_fill(t, row, col, ac, av);
}
inline void maxrixaTrack_filltime(RixaTrackSt *t, long ac, const t_atom *av) {
  rixaTrackMsg_filltime(t, ac, av);
}
inline void maxrixaTrack_fillmatrix(RixaTrackSt *t, int row, int col, long ac, const t_atom *av) {
  rixaTrackMsg_fillmatrix(t, row, col, ac, av);
}
inline void maxrixaTrack_filllabel(RixaTrackSt *t, long ac, const t_atom *av) {
  rixaTrackMsg_filllabel(t, ac, av);
}
inline void maxrixaTrack_clear(RixaTrackSt *t) { rixaTrackMsg_clear(t); }
inline void maxrixaTrack_setInfo(RixaTrackSt *t, long ac, const t_atom *av) {
  rixaTrackMsg_setInfo(t, ac, av);
}

// ---------------------------------------------------------------------------------------------
// The data messages of a track by name, one row each: rixa.track takes every row with its own row
// and column selection; a holder's "track" message takes the rows marked for it, with every row and
// column. A message added or mended here is added or mended for both.
// ---------------------------------------------------------------------------------------------

// A row's body: an edit or a query, each with or without the row and column selection. It holds
// exactly one, so that a row cannot name two.
struct MaxrixaTrackBody {
  using EditSel = void (*)(RixaTrackSt *track, int row, int col, long ac, const t_atom *av);
  using Edit = void (*)(RixaTrackSt *track, long ac, const t_atom *av);
  using QuerySel = void (*)(const RixaTrackSt *track, int row, int col, long ac, const t_atom *av,
                            RixaAtomList *list);
  using Query = void (*)(const RixaTrackSt *track, long ac, const t_atom *av, RixaAtomList *list);
  enum Kind { kEditSel, kEdit, kQuerySel, kQuery } kind;
  union {
    EditSel editSel;
    Edit edit;
    QuerySel querySel;
    Query query;
  };
  constexpr MaxrixaTrackBody(EditSel f) : kind(kEditSel), editSel(f) {}
  constexpr MaxrixaTrackBody(Edit f) : kind(kEdit), edit(f) {}
  constexpr MaxrixaTrackBody(QuerySel f) : kind(kQuerySel), querySel(f) {}
  constexpr MaxrixaTrackBody(Query f) : kind(kQuery), query(f) {}
  constexpr bool isQuery() const { return kind == kQuerySel || kind == kQuery; }
  // Whether it takes the row and column selection.
  constexpr bool selects() const { return kind == kEditSel || kind == kQuerySel; }
};

typedef struct MaxrixaTrackMessageSt {
  const char *name;
  MaxrixaTrackBody body;
  const char *prefix = nullptr;  // the word a query's results follow, or null
  bool holder = false;           // a holder's "track" message takes it too
  // Whether the arguments have the form the message takes (null: any); a message whose arguments
  // do not is refused whole.
  bool (*argsFit)(long ac, const t_atom *av) = nullptr;
} MaxrixaTrackMessageSt;

// Every row, in the order rixa.track registers them.
const MaxrixaTrackMessageSt *maxrixaTrack_messages(int *count);
// The row of a message name; null for a name that is no data message.
const MaxrixaTrackMessageSt *maxrixaTrack_message(t_symbol *name);
inline bool maxrixaTrack_isQuery(const MaxrixaTrackMessageSt *m) { return m->body.isQuery(); }
inline bool maxrixaTrack_argsFit(const MaxrixaTrackMessageSt *m, long ac, const t_atom *av) {
  return !m->argsFit || (!(ac > 0 && !av) && m->argsFit(ac, av));
}
// Runs an edit row on the track with the selection (the caller owns the track, as for the bodies).
void maxrixaTrack_runEdit(const MaxrixaTrackMessageSt *m, RixaTrackSt *track, int row, int col, long ac,
                          const t_atom *av);
// Collects a query row's results on the track after whatever the list already holds (the caller
// holds at least the container's shared lock).
void maxrixaTrack_runQuery(const MaxrixaTrackMessageSt *m, const RixaTrackSt *track, int row, int col,
                           long ac, const t_atom *av, RixaAtomList *list);

// ---------------------------------------------------------------------------------------------
// File messages; errors are posted on obj (null: the plain console).
// ---------------------------------------------------------------------------------------------

// "read" and "write" with their file argument: main thread only, for they may show a dialog; the
// caller must not hold the container's lock. read returns the track's frame count after an import,
// write the frames written; both return 0 on failure.
int maxrixaTrack_read(RixaTrackSt *track, long ac, const t_atom *av, t_object *obj);
int maxrixaTrack_write(RixaTrackSt *track, long ac, const t_atom *av, t_object *obj);
// The same with the file already resolved to a full path (av holds the keywords after the file):
// no dialog, so the caller may hold the container's exclusive lock.
int maxrixaTrack_readPath(RixaTrackSt *track, const char *path, long ac, const t_atom *av, t_object *obj);
int maxrixaTrack_writePath(RixaTrackSt *track, const char *path, t_object *obj);

// ---------------------------------------------------------------------------------------------
// Properties (rixatrackmessages.h)
// ---------------------------------------------------------------------------------------------

inline int maxrixaTrack_getPropId(t_symbol *name) { return rixaTrackMsg_getPropId(name); }
inline int maxrixaTrack_setProp(RixaTrackSt *t, int prop, long ac, const t_atom *av) {
  return rixaTrackMsg_setProp(t, prop, ac, av);
}
inline int maxrixaTrack_getProp(const RixaTrackSt *t, t_atom *out, int prop, long ac, const t_atom *av) {
  return rixaTrackMsg_getProp(t, out, prop, ac, av);
}
inline t_symbol *maxrixaTrack_getPropName(int prop) { return rixaTrackMsg_getPropName(prop); }

// ---------------------------------------------------------------------------------------------
// Queries. Each sends one message out of outlet: the prefix atoms, then its results. A list whose
// first atom is a symbol goes out as that message, any other list as a list. Nothing is sent when
// the track does not qualify or the result is empty. The track is only read, and the caller must
// not hold a container lock that the receivers of the outlet might take: callers that lock collect
// with rixatrackqueries.h under the lock and send with maxrixaTrack_send after it.
// ---------------------------------------------------------------------------------------------

// Sends a collected list started with prefixc prefix atoms; nothing when it holds no results.
void maxrixaTrack_send(void *outlet, RixaAtomList *list, long prefixc);

void maxrixaTrack_get(RixaTrackSt *track, int row, int col, long ac, const t_atom *av, void *outlet,
                      long prefixc, const t_atom *prefixv);
void maxrixaTrack_getmatrix(RixaTrackSt *track, int row, int col, long ac, const t_atom *av, void *outlet,
                            long prefixc, const t_atom *prefixv);
void maxrixaTrack_gettime(RixaTrackSt *track, long ac, const t_atom *av, void *outlet, long prefixc,
                          const t_atom *prefixv);
void maxrixaTrack_getlabel(RixaTrackSt *track, long ac, const t_atom *av, void *outlet, long prefixc,
                           const t_atom *prefixv);
void maxrixaTrack_getsampled(RixaTrackSt *track, int row, int col, long ac, const t_atom *av, void *outlet,
                             long prefixc, const t_atom *prefixv);
void maxrixaTrack_getmin(RixaTrackSt *track, int row, int col, long ac, const t_atom *av, void *outlet,
                         long prefixc, const t_atom *prefixv);
void maxrixaTrack_getmax(RixaTrackSt *track, int row, int col, long ac, const t_atom *av, void *outlet,
                         long prefixc, const t_atom *prefixv);
void maxrixaTrack_getmean(RixaTrackSt *track, int row, int col, long ac, const t_atom *av, void *outlet,
                          long prefixc, const t_atom *prefixv);
void maxrixaTrack_getstddev(RixaTrackSt *track, int row, int col, long ac, const t_atom *av, void *outlet,
                            long prefixc, const t_atom *prefixv);

// Writes the selected values of the track at the time, interpolated between the two frames around
// it, as float atoms into out, and returns their count (0 for a track without data or frames).
// out has room for rixaTrackQuery_selectionMaxValues(track, row, col) atoms.
inline int getMatrixInterpolated(RixaTrackSt *t, int row, int col, double time, t_atom *out) {
  return rixaTrackQuery_interpolated(t, row, col, time, out);
}
