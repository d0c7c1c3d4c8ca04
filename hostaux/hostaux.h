// File-path helpers: turn a file argument of a message into a full path the system library can open.
#pragma once

#include <limits.h>

#include "host/host.h"

// Caller-supplied path buffers are this long, as long a path as the system opens; every helper
// writes at most `size` bytes, terminated. A path that does not fit is never cut (it would name
// another file): the helper posts "file path too long" to the console and returns null. Names that
// go through the host's folders (relative names, dialogs) keep the host's own limit,
// MAX_PATH_CHARS.
#define HXFILE_PATH_MAX PATH_MAX

// The object whose class the helpers' console lines name on this thread (null: none). Callers set
// it around their calls and put back the one returned.
t_object *hxFile_setReporter(t_object *reporter);

// How many paths the helpers refused as too long on this thread (each with its line): a caller that
// compares it before and after a call adds no second line to a refusal already said.
long hxFile_refusalsSaid(void);

// The extension of the path's last component (the text after its last '.') as a symbol, or null when
// that component has no '.' or nothing follows it.
t_symbol *hxFile_getExtension(const char *path);

// 1 when the path begins with '/' or names a volume (contains ":/"), else 0.
int hxFile_pathIsAbsolute(const char *path);

// Absolute names are copied; other names are looked up on the host's search path
// and the found file's full path is written. Returns buffer, or null when not found or when the path
// does not fit.
char *hxFile_findInMaxPath(const char *name, char *buffer, long size);

// Absolute names are copied; other names become the full path of that name in the
// host's default folder, whether or not the file exists. Returns buffer, or null when the host has no
// default folder or the path does not fit.
char *hxFile_extendNameWithMaxPath(const char *name, char *buffer, long size);

// Shows the host's open dialog ("Import Data File", any type) and writes the chosen file's full path.
// Returns buffer, or null when cancelled or when the path cannot be made.
char *hxFile_getPathFromOpenPanel(char *buffer, long size);

// Shows the host's save-as dialog ("Export Data File", empty default name) and writes the chosen
// file's full path. Returns buffer, or null when cancelled or when the path cannot be made.
char *hxFile_getPathFromSavePanel(char *buffer, long size);

// Appends suffix to the path in place (the buffer holds size bytes). Returns path, or null (path
// unchanged, reported) when the result would not fit.
char *hxFile_appendToPath(char *path, long size, const char *suffix);

// Rewrites "Volume:/rest" into "/Volumes/Volume/rest" in out (at most size bytes, terminated). A path
// without ':' is copied unchanged. Returns out, or null for a null or zero-sized output or a result
// that does not fit.
char *hxFile_volumeToPosix(const char *path, char *out, long size);

// Turns a host path into a path the system library opens, in place (the buffer holds `size` bytes).
// Host paths on this system are already POSIX paths, so nothing changes here; on macOS the volume form
// is rewritten as hxFile_volumeToPosix does. Returns path, or null (path unchanged) when the
// rewritten path would not fit.
char *hxFile_fixMacosxVolume(char *path, long size);
