// MusicXML import: one note track per part of a partwise score, repeats and jumps played out.
#pragma once

#include <stdint.h>

#include "rixacontainer.h"

// Reads a partwise MusicXML score into one buffer (min(buffer, buffers - 1)): per part a note
// track with columns "pitch" and "duration", one frame per sounding note timed in ms. Track names
// come from the prefix (null or "" for none) and the parts' instrument names. Returns the number
// of note tracks made; 0, with the container unchanged and nothing posted, when the file is not
// well-formed XML, not a partwise score, or has no part. The selection is not used. The caller
// holds the container's exclusive lock.
int rixaContainer_importMusicXML(RixaContainerSt *container, int32_t buffer, const char *prefix,
                                 const char *path, const char *selection);
