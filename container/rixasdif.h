// Containers saved to and loaded from their own SDIF-based ".rixa" files, and tracks read from and
// written to plain SDIF files. All run on the host's main thread.
#pragma once

#include <stdint.h>

#include "rixacontainer.h"
#include "rixareference.h"
#include "rixatrack.h"

// The error lines the file readers and writers have said on this thread (rixaImport_error): a
// caller that compares the count before and after a call knows whether the call said why it failed.
long rixaFile_errorsSaid(void);

// Writes the container's buffers (bufferIndex < 0: every buffer; else that one as the file's only
// buffer) in the container format. The file is written beside the path and moved over it when
// complete, so a failed write leaves any earlier file untouched. Returns the number of streams
// written (tracks with frames; 0 when the tracks hold no frames, which is a file all the same);
// -1 when the container has no tracks or writing failed (said on the console). The caller holds
// the container's lock.
int rixaContainer_export(RixaContainerSt *container, int32_t bufferIndex, const char *path);

// Reads a container file: append 0 replaces the content, append 1 adds the file's buffers after
// the existing ones (replaces when the container has no tracks). Returns, as every importer does:
//   > 0  the tracks the file brought per buffer (the container's track count after the import);
//    0  the file is not a container file (not SDIF, cannot be opened, or no container table):
//       nothing changed and nothing posted, so that the next reader may try it;
//   -1  the file is a container file but nothing of it could be kept: one console error says why
//       and where reading stopped, the container is as it was, and no other reader should try.
// A file damaged after some frames is kept up to the damage, with one console line saying where
// reading stopped. The listeners hear code 0 once after an import that kept something. The caller
// holds the lock exclusively.
int rixaContainer_import(RixaContainerSt *container, int append, const char *path);

// Reads any SDIF file into new tracks of one buffer (clipped into the container): one per stream,
// frame and matrix signature, one per stream and frame signature of matrix-less frames, one per
// name-value table. prefix (null: none) names them; selection (null or "": all) replaces the
// file name's selection; parameters (null: none) gives the "@info" entries for every track, put
// after the file's "SDIF." keys so that the user's values win. Tracks are sized by what the file
// holds; all tracks of one import together stay within a storage bound (see the source). Returns:
//   > 0  the tracks added;
//    0  the file is not SDIF (or cannot be opened): nothing changed, nothing posted;
//   -1  an SDIF file of which nothing could be kept (damaged before its first frame, nothing
//       selected, or too large), or a file meant as SDIF whose general header cannot be read (it
//       starts with "SDIF" or has a general header of another signature): one console error, the
//       container as it was.
// A file damaged after some frames keeps the frames read before the damage, with one console
// line saying where reading stopped. The caller holds the lock exclusively.
int rixaContainer_importSDIF(RixaContainerSt *container, int32_t bufferIndex, const char *prefix,
                             const char *path, const char *selection,
                             const RixaTrackDescriptionSt *parameters);

// Reads every selected matrix of an SDIF file into the track, keeping its kind; its frames and
// info are replaced. Returns the track's frame count; 0, with the track as it was, when the file
// is not SDIF or nothing of it could be read (then with one console error). A file damaged after
// some frames keeps them, with one console line saying where reading stopped. The caller keeps
// other writers of the track away and holds no lock of the track's info or listeners.
int rixaTrack_importSDIF(RixaTrackSt *track, const char *path, const char *selection,
                         const RixaTrackDescriptionSt *parameters);

// Writes every track of the buffer that names an SDIF frame signature in its info. Returns the
// matrix entries written plus the name-value tables made from tracks; 0 when nothing could be
// written (any earlier file then stays). The caller holds the container's lock.
int rixaContainer_exportSDIF(RixaContainerSt *container, int32_t bufferIndex, const char *path);

// Writes one track to a plain SDIF file. Returns the track's frame count; 0 when it has nothing to
// write or the file cannot be written (any earlier file then stays).
int rixaTrack_exportSDIF(const RixaTrackSt *track, const char *path);
