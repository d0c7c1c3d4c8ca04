// The editors' data-access tables: one static record of function pointers per view kind, over
// container tracks or buffer~ records, registered by interface name when the tovel class is set up.
// No view calls the container library: it reads and edits its data through its table.
//
// Every operation takes the object and the data first: a track and the container holding it
// (null when the track is in none), or a buffer~ record and null. Indexes start at 0, times are ms
// as doubles, values cross as doubles and are stored as floats. Every index, count and size a view
// passes is checked against the data: an operation outside it reads nothing and changes nothing
// (readers give 0, the documented fallback or "nothing to show").
//
// Brackets. A view brackets each access with its table's head operations:
//   - reading: lock_data / unlock_data. A track's container lock is taken shared; a buffer~'s in-use
//     count is raised. Pointers handed out (get_ptr, get_values) stay valid only inside the bracket.
//   - editing: begin_edit / end_edit. A track's container lock is taken exclusively; a buffer~'s in-use
//     count is raised. Every track writer must run inside an edit bracket of the calling thread on
//     that container; called elsewhere it posts an error and changes nothing. Reads are allowed inside
//     an edit bracket, and so are writes through get_ptr's pointer. The writers' announcements to the
//     track listeners are collected and made by end_edit after the lock is released (the track kept
//     alive until then), one per distinct track, code and subject.
// Brackets nest per thread: a read or edit bracket inside an edit bracket on the same container, or
// a read bracket inside a read bracket, takes nothing more; an edit bracket inside a read bracket
// cannot be had (the lock is not upgradeable): it posts an error and its writers change nothing.
// Every begin is matched by one end with the same object and data. All of this runs on one thread
// per bracket; any thread may read a container under its shared lock meanwhile.
//
// A buffer~'s samples are read and written only while its in-use count is held and the buffer is
// valid; the buffer tables raise the count around each of their own accesses as well, so a bad
// bracket never reads a freed sample array.
#pragma once

#include <stdint.h>

#include "BpfTables.h"             // the "bpf" and "multibpf" tables, declared with their views
#include "ZenkGuiInterface.h"      // the head of every table, shared with the editors
#include "ZenkGuiInterfaceWave.h"  // the waveform tables, read by their views
#include "host/host.h"
#include "rixa.h"

// Text buffers that operations write into hold this many bytes (the caller's).
enum { TOVEL_TEXT_BUFFER_SIZE = 1024 };

// List-access slots: unused here (every table but the sonogram's reaches its data by index); they
// stay null.
typedef void *(*TovelListAccessFn)(void);

// Cell kinds of get_value.
enum {
  TOVEL_CELL_NUMBER = 0,     // *value
  TOVEL_CELL_INT = 1,        // *intValue
  TOVEL_CELL_TEXT = 2,       // *text points to stored text
  TOVEL_CELL_TEXT_COPY = 3,  // written into the caller's text buffer *text points to
  TOVEL_CELL_NONE = 4        // nothing to show
};

// "matrix", "buffer_matrix" and "summary": data as a table of cells; the layout is the matrix
// table view's own.
#include "ZenkGuiInterfaceMatrix.h"

// "pixels", "buffer_pixels" and "sonogram": the layouts are the colour-map views' own.
#include "ZenkGuiInterfaceColour.h"

// "traces": the layout is the traces view's own.
#include "ZenkGuiInterfaceTraces.h"

// "markers": the layout is the markers view's own (its list-access slots are TovelListAccessFn).
#include "ZenkGuiInterfaceMarkers.h"

// "score": the layout is the score view's own (its list-access slots are TovelListAccessFn).
#include "ZenkGuiInterfaceScore.h"

// ---- Registry, filled once on the main thread while the tovel class is set up, read afterwards
// without a lock.

// Interns the symbols the box and its tables compare against; idempotent.
void tovel_init_symbols(void);
// Creates the registry when there is none and registers the fifteen tables; idempotent. 1, or 0
// when the registry cannot be made.
int tovel_install_interfaces(void);
void tovel_set_gui_interface(t_symbol *name, _zenk_guiInterface *table);
// The table registered under the name, or null.
_zenk_guiInterface *tovel_get_gui_interface(t_symbol *name);

// ---- Interface rules. The caller holds the track's container lock (shared is enough).

// 1 when the named interface can show the track ("spectrogram" taken as "sonogram").
int tovel_is_interface_possible_for_track(const RixaTrackSt *track, t_symbol *name);
// Head operation of the track tables: appends up to eleven interfaces possible for the track.
void tovel_get_possible_interfaces(void *track, void *container, int *count, const char **names,
                                   const char **kinds);
// Head operation of the buffer tables: writes the three audio-view interfaces and sets *count = 3.
void tovel_buffer_get_possible_interfaces(void *buffer, void *data, int *count, const char **names,
                                          const char **kinds);
// For the audio view: 1 with *tableName set when the name (or its "buffer_" twin) can show a
// buffer~; 0 with *tableName untouched otherwise.
int tovel_is_interface_possible_for_buffer(t_symbol *name, t_symbol **tableName);
// The interface a track without a usable "gui" info entry is shown with; always a possible one.
t_symbol *tovel_get_default_interface_for_track(const RixaTrackSt *track);

// ---- Brackets (see above); head operations of the tables.
void tovel_lock_data(void *track, void *container);
void tovel_unlock_data(void *track, void *container);
void tovel_begin_edit(void *track, void *container);
void tovel_end_edit(void *track, void *container);
// The buffer~ of an audio view while the box's reference (`data`, when not null) still gives it;
// null once it went away.
t_buffer *tovel_buffer_resolve(void *buffer, void *data);
void tovel_buffer_lock_data(void *buffer, void *data);
void tovel_buffer_unlock_data(void *buffer, void *data);
// An edit bracket also keeps synthesisers from copying samples as plain memory until it ends.
void tovel_buffer_begin_edit(void *buffer, void *data);
void tovel_buffer_end_edit(void *buffer, void *data);
