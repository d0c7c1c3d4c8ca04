// File-path helpers: search path, default folder, dialogs and volume paths for file messages.
#include "hostaux.h"

#include <string.h>

#include <string>

namespace {

thread_local t_object *tReporter = nullptr;
thread_local long tRefusals = 0;  // paths refused as too long on this thread

// A path that does not fit is refused with this error, never cut: a cut path names another file.
// The line shows only its start.
void reportTooLong(const char *path, long size) {
  tRefusals++;
  if (tReporter)
    object_error(tReporter, "file path too long (at most %ld characters): '%.60s...'", size - 1, path);
  else
    error("file path too long (at most %ld characters): '%.60s...'", size - 1, path);
}

// Copies src into buffer only when it fits whole.
char *copyWhole(const char *src, char *buffer, long size) {
  if (!buffer || size < 1) return nullptr;
  size_t n = strlen(src);
  if (n > size_t(size) - 1) {
    reportTooLong(src, size);
    return nullptr;
  }
  memcpy(buffer, src, n + 1);
  return buffer;
}

// After the host could not make a full path of name in folder: reports it when the reason is that
// it would not fit into size bytes (the host's own limit is the same).
void reportWhenTooLong(short folder, const char *name, long size) {
  char dir[MAX_PATH_CHARS];
  size_t base = path_topotentialname(folder, "", dir, 0) == 0 ? strlen(dir) : 0;
  if (base + strlen(name) > size_t(size) - 1 || base + strlen(name) > MAX_PATH_CHARS - 1) {
    std::string full = std::string(base ? dir : "") + name;
    reportTooLong(full.c_str(), size < MAX_PATH_CHARS ? size : MAX_PATH_CHARS);
  }
}

// The full path of name in folder into buffer; null (reported when too long) when it cannot be made.
char *fullPath(short folder, const char *name, char *buffer, long size, bool mustExist) {
  char full[MAX_PATH_CHARS];
  short failed =
      mustExist ? path_toabsolutesystempath(folder, name, full) : path_topotentialname(folder, name, full, 0);
  if (failed) {
    reportWhenTooLong(folder, name, size);
    return nullptr;
  }
  return copyWhole(full, buffer, size);
}

}  // namespace

t_object *hxFile_setReporter(t_object *reporter) {
  t_object *before = tReporter;
  tReporter = reporter;
  return before;
}

long hxFile_refusalsSaid(void) { return tRefusals; }

t_symbol *hxFile_getExtension(const char *path) {
  if (!path) return nullptr;
  const char *slash = strrchr(path, '/');
  const char *component = slash ? slash + 1 : path;
  const char *dot = strrchr(component, '.');
  if (!dot || dot[1] == '\0') return nullptr;
  return gensym(dot + 1);
}

int hxFile_pathIsAbsolute(const char *path) {
  if (!path) return 0;
  return path[0] == '/' || strstr(path, ":/") != nullptr;
}

char *hxFile_findInMaxPath(const char *name, char *buffer, long size) {
  if (!name || !buffer || size < 1) return nullptr;
  if (hxFile_pathIsAbsolute(name)) return copyWhole(name, buffer, size);
  // The host may rewrite the name it looks up, so it gets a copy.
  char lookup[MAX_PATH_CHARS];
  if (strlen(name) >= sizeof lookup) {
    reportTooLong(name, sizeof lookup);
    return nullptr;
  }
  strcpy(lookup, name);
  short folder = 0;
  t_fourcc type = 0;
  if (locatefile_extended(lookup, &folder, &type, nullptr, 0) != 0) return nullptr;
  return fullPath(folder, lookup, buffer, size, true);
}

char *hxFile_extendNameWithMaxPath(const char *name, char *buffer, long size) {
  if (!name || !buffer || size < 1) return nullptr;
  if (hxFile_pathIsAbsolute(name)) return copyWhole(name, buffer, size);
  return fullPath(path_getdefault(), name, buffer, size, false);
}

char *hxFile_getPathFromOpenPanel(char *buffer, long size) {
  if (!buffer || size < 1) return nullptr;
  char name[MAX_FILENAME_CHARS] = "";
  short folder = 0;
  t_fourcc type = 0;
  open_promptset("Import Data File");
  if (open_dialog(name, &folder, &type, nullptr, 0) != 0) return nullptr;
  return fullPath(folder, name, buffer, size, true);
}

char *hxFile_getPathFromSavePanel(char *buffer, long size) {
  if (!buffer || size < 1) return nullptr;
  char name[MAX_FILENAME_CHARS] = "";
  short folder = 0;
  t_fourcc type = 0;
  saveas_promptset("Export Data File");
  if (saveasdialog_extended(name, &folder, &type, nullptr, 0) != 0) return nullptr;
  // The file to be written need not exist yet.
  return fullPath(folder, name, buffer, size, false);
}

char *hxFile_appendToPath(char *path, long size, const char *suffix) {
  if (!path || !suffix || size < 1) return nullptr;
  size_t n = strlen(path), extra = strlen(suffix);
  if (n + extra > size_t(size) - 1) {
    reportTooLong((std::string(path) + suffix).c_str(), size);
    return nullptr;
  }
  memcpy(path + n, suffix, extra + 1);
  return path;
}

char *hxFile_volumeToPosix(const char *path, char *out, long size) {
  if (!path || !out || size < 1) return nullptr;
  const char *colon = strchr(path, ':');
  if (!colon) return copyWhole(path, out, size);
  static const char prefix[] = "/Volumes/";
  std::string posix = prefix + std::string(path, size_t(colon - path)) + (colon + 1);
  return copyWhole(posix.c_str(), out, size);
}

char *hxFile_fixMacosxVolume(char *path, long size) {
#if defined(__APPLE__)
  if (!path || size < 1 || !strchr(path, ':')) return path;
  char rewritten[HXFILE_PATH_MAX];
  if (!hxFile_volumeToPosix(path, rewritten, size < HXFILE_PATH_MAX ? size : HXFILE_PATH_MAX)) return nullptr;
  memcpy(path, rewritten, strlen(rewritten) + 1);
#endif
  return path;
}
