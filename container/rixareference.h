// Track references, which hand tracks to a thread that must not wait, and track descriptions,
// which collect the shape a message or file asks of a new track.
#pragma once

#include <stdint.h>

#include "rixahash.h"
#include "rixatrack.h"
#include "host/host.h"

// The "nothing pending" value of RixaReferenceSt.pending.
#define RIXA_REFERENCE_IDLE ((RixaTrackSt *)(intptr_t)-1)

// A reference from one publishing thread to one using thread. Holds one count on `current` and one
// on a pending track. `pending` is changed only by compare-and-swap; `current` is written only by
// the using side and read atomically by both. No lock.
typedef struct RixaReferenceSt {
  RixaTrackSt *current;  // null = no track
  RixaTrackSt *pending;  // RIXA_REFERENCE_IDLE = nothing pending; null = switch to no track
} RixaReferenceSt;

void rixaReference_init(RixaReferenceSt *ref);
int rixaReference_isNull(const RixaReferenceSt *ref);
// Publishing side; the track (when not null) is retained by the reference.
void rixaReference_setTrack(RixaReferenceSt *ref, RixaTrackSt *track);
// Using side: adopts a pending track; 1 when `current` changed hands, else 0.
int rixaReference_update(RixaReferenceSt *ref);
// Using side's view of the adopted track (atomic read).
RixaTrackSt *rixaReference_getCurrent(const RixaReferenceSt *ref);
void rixaReference_deinit(RixaReferenceSt *ref);

// Shape and settings asked of a track; every field may stay unset. Owns its column-name array and
// info table. Lives on the stack of one handler; not shared between threads.
typedef struct RixaTrackDescriptionSt {
  t_symbol *name;           // null
  int32_t mxRows;           // -1
  int32_t mxCols;           // -1
  int32_t mxVarRows;        // -1; 1 variable rows, 0 fixed
  t_symbol **mxColNames;    // room for mxColNamesRoom names
  int32_t mxColNamesRoom;   // 256
  int32_t numMxColNames;    // 0
  int32_t nonNumType;       // -1; 0 none, 1 label
  int32_t timeTagged;       // -1
  double sampleRate;        // -DBL_MAX
  double samplePeriod;      // -DBL_MAX
  double sampleOffset;      // -DBL_MAX
  int32_t maxSize;          // -1
  RixaHashSt info;          // kind 1
} RixaTrackDescriptionSt;

// Returns 1, or 0 when memory runs out (the description then holds nothing and needs no deinit).
int RixaTrackDescription_init(RixaTrackDescriptionSt *desc);
// Returns the new name's position, or -1 when memory runs out (the names so far stay).
int32_t RixaTrackDescription_appendMxColName(RixaTrackDescriptionSt *desc, t_symbol *name);
void RixaTrackDescription_deinit(RixaTrackDescriptionSt *desc);
