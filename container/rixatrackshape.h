// Track shapes asked by messages: the start values, leading numbers and keywords that make or
// remake a track, and the words that describe a track's shape on the console.
#pragma once

#include <stdarg.h>
#include <stddef.h>
#include <stdint.h>

#include "rixareference.h"
#include "rixatrack.h"

// The shape and sampling of a track to be made. Plain values, no ownership.
typedef struct RixaTrackShapeSt {
  int32_t maxSize;      // capacity in frames, 0 or more
  int32_t rows;         // 1 or more
  int32_t cols;         // 0 or more
  int timeTagged;       // 0 or 1
  int varRows;          // 0 or 1
  int32_t nonNumType;   // RIXA_NONNUM_*
  double sampleRate;    // Hz
  double samplePeriod;  // ms
  double sampleOffset;  // ms
} RixaTrackShapeSt;

// Start values: those of the existing track, or for a new track (null) 256 frames, 1 row,
// 1 column, sampled, fixed rows, no extra data, 1000 Hz, no offset.
void rixaTrackShape_init(RixaTrackShapeSt *shape, const RixaTrackSt *existing);
// The leading numbers of a message (the atoms before its first keyword, at most three used):
// maximum size, columns, rows. A non-number leaves its value; a negative size or column count
// gives 0 (a size of 0 holds no temporal data), a row count below 1 gives 1 row.
void rixaTrackShape_setLeading(RixaTrackShapeSt *shape, long count, const t_atom *atoms);
// Applies what the description sets (its unset fields leave the shape as it is).
void rixaTrackShape_applyDescription(RixaTrackShapeSt *shape, const RixaTrackDescriptionSt *desc);
// Makes the track: a modified copy of existing (its frames kept as far as they fit) or a new empty
// one, with the shape's sampling, the description's column names (at most one per column; the
// count kept in desc is cut to that) and its info entries. Null when memory runs out or the shape
// is too large. The caller owns the new track.
RixaTrackSt *rixaTrackShape_makeTrack(const RixaTrackShapeSt *shape, const RixaTrackSt *existing,
                                      RixaTrackDescriptionSt *desc);

// One console line being built: owns its 1024 bytes; what does not fit is cut, and the text stays
// terminated.
typedef struct RixaLineSt {
  char text[1024];
  size_t used;
} RixaLineSt;

void rixaLine_init(RixaLineSt *line);
void rixaLine_add(RixaLineSt *line, const char *format, ...) __attribute__((format(printf, 2, 3)));

// Appends the words after a track's size: its kind ("scalar", "vectors", "matrices", ...), its
// column names, its extra data (" with labels") or " elements".
void rixaTrackShape_describeKind(RixaLineSt *line, const RixaTrackSt *track);
// "s" unless n is 1.
const char *rixaTrackShape_plural(int64_t n);
