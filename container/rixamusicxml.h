// MusicXML import: one note track per part of a partwise score, repeats and jumps played out.
#pragma once

#include <stdint.h>

#include "rixacontainer.h"

// Reads a partwise MusicXML score into one buffer (min(buffer, buffers - 1)): per part a note
// track with columns "pitch" and "duration", one frame per sounding note timed in ms. Track names
// come from the prefix (null or "" for none) and the parts' instrument names. Returns the number
// of note tracks made; 0, with the container unchanged and nothing posted, when the file is no
// score (not XML, or another document), so another reader may try it. A score that stops being
// well-formed part way is read up to there, with one console error saying where; a score that
// gives no part (none in it, cut before the first, timewise) returns -1 with a console error and
// the container unchanged. The selection is not used. The caller holds the container's exclusive
// lock.
int rixaContainer_importMusicXML(RixaContainerSt *container, int32_t buffer, const char *prefix,
                                 const char *path, const char *selection);

// For tests: true reads every score through its element table and the performance-order browser,
// the way a score the one-pass scan cannot take is read, so that the two can be compared.
extern bool rixaMusicXML_readThroughElementTable;
