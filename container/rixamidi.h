// Standard MIDI file import: note, text and controller tracks of one buffer.
#pragma once

#include <stdint.h>

#include "rixacontainer.h"

// Reads a MIDI file into one buffer (min(buffer, buffers - 1)): per MIDI track a note track, a
// text track and one value track per channel and controller-type message that occurs, named
// after the prefix (null or "" for none) and the MIDI track names. Returns the music tracks the
// file declares plus the value tracks made; 0, with the container unchanged and nothing posted,
// when the file cannot be opened or is no MIDI file (no "MThd"), so another reader may try it.
// A damaged MIDI file is read up to the damage: the tracks made from what came before it are
// added and counted, with one console error saying where reading stopped; -1, with the error
// posted and the container unchanged, when nothing could be kept. The selection is not used.
// The caller holds the container's exclusive lock.
int rixaContainer_importMIDI(RixaContainerSt *container, int32_t buffer, const char *prefix, const char *path,
                             const char *selection);
