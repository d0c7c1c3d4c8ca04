// Saved container content: the container as nested atom arrays for the holder's "content"
// attribute, and the checks that rebuild tracks from what a patch file gives back.
#pragma once

#include <stdint.h>

#include "host/host.h"
#include "rixacontainer.h"

// Most values (capacity x rows x columns) one restored track may allocate; saved tracks asking
// for more are refused as invalid, since a patch is outside input.
#define MAXRIXA_MAX_RESTORED_TRACK_VALUES (1L << 26)

// The values the content of the container counts against the saving limit: per track and buffer
// size x rows x columns, plus size for time tags, for row counts and for labels. Saturates at
// INT64_MAX. The caller holds the container's lock.
int64_t maxrixaContent_countValues(const RixaContainerSt *container);

// Builds the track of one buffer from a saved buffer list of count atoms, with the structure read
// from the track list, and stores it silently: in buffer 0 added under name (*index receives where),
// in another buffer put in place of track *index when of the same kind. colNames (null: the older
// layout, names and info then follow in the list) holds nameCount column names. Returns null on
// success (also when the track cannot be allocated and is left out), else the name of the first
// invalid item. The caller holds the container's exclusive lock.
const char *makeTrackFromSavedData(RixaContainerSt *container, int32_t buffer, int32_t *index, t_symbol *name,
                                   int32_t rows, int32_t cols, int32_t nonNumType, int timeTagged, int varRows,
                                   const t_atom *colNames, long nameCount, long count, const t_atom *atoms);
