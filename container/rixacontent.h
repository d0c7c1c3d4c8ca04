// Saved container content: the container as nested atom arrays, as a patch saves it with its
// holder, and the checks that rebuild tracks from what a patch file gives back.
#pragma once

#include <stdint.h>

#include "host/host.h"
#include "rixacontainer.h"

// Most values (capacity x rows x columns) one restored track may allocate; saved tracks asking
// for more are refused as invalid, since a patch is outside input.
#define RIXA_MAX_RESTORED_TRACK_VALUES (1L << 26)

// Most bytes of track storage (capacity times the bytes of a frame, over every track and buffer)
// one restore of saved content may reserve; content asking for more restores nothing.
#define RIXA_MAX_RESTORED_BYTES (1LL << 30)

// Most track slots (buffers times tracks, an empty container counting one track) a container may
// grow to through a number of buffers: beyond it the request is refused before anything is made.
#define RIXA_MAX_TRACK_SLOTS (1L << 20)

// The values the content of the container counts against the saving limit: per track and buffer
// size x rows x columns, plus size for time tags, for row counts and for labels. Saturates at
// INT64_MAX. The caller holds the container's lock.
int64_t rixaContent_countValues(const RixaContainerSt *container);

// Writes one atom-array object atom per track into out (room for numTracks atoms): the structure
// and, per buffer, the data (withData) or the layout only. Returns 1, the arrays (nested ones
// included) then belonging to the caller, who frees each with object_free; 0 when memory runs out,
// nothing made. The caller holds the container's lock (shared is enough).
int rixaContent_save(const RixaContainerSt *container, int withData, t_atom *out);

// Restores the tracks of saved content into the container, item by item, problems posted on
// reporter; afterwards tells the container's listeners that its content was replaced. A track's
// size is cut to the frames its lists give values for; content whose tracks would reserve more than
// RIXA_MAX_RESTORED_BYTES restores nothing, with an error, and leaves the container as it was. The atoms
// and arrays stay the caller's. The caller holds the container's exclusive lock.
void rixaContent_restore(RixaContainerSt *container, long count, const t_atom *atoms, t_object *reporter);

// Builds the track of one buffer from a saved buffer list of count atoms, with the structure read
// from the track list, and stores it silently: in buffer 0 added under name (*index receives where),
// in another buffer put in place of track *index when of the same kind. colNames (null: the older
// layout, names and info then follow in the list) holds nameCount column names. Returns null on
// success (also when the track cannot be allocated and is left out), else the name of the first
// invalid item. The caller holds the container's exclusive lock.
const char *rixaContent_makeTrack(RixaContainerSt *container, int32_t buffer, int32_t *index, t_symbol *name,
                                  int32_t rows, int32_t cols, int32_t nonNumType, int timeTagged, int varRows,
                                  const t_atom *colNames, long nameCount, long count, const t_atom *atoms);

// The atoms of an atom-array object atom: 1, or 0 when it is not one.
int rixaContent_arrayAtoms(const t_atom *atom, long *count, t_atom **atoms);

// Sets the number of buffers to n (at least 1) within RIXA_MAX_TRACK_SLOTS. Returns the new number,
// or -1 with an error on reporter (the console when null) when so many buffers are too many or
// cannot be allocated; the container then keeps its buffers. The caller holds the exclusive lock.
int32_t rixaContainer_setNumBuffersBounded(RixaContainerSt *container, int64_t n, t_object *reporter);
