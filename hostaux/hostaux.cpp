// File-path helpers: search path, default folder, dialogs and volume paths for file messages.
#include "hostaux.h"

#include <string.h>

namespace {

// Copies src into buffer, cut to size - 1 bytes and always terminated.
char *copyBounded(const char *src, char *buffer, long size) {
  if (!buffer || size < 1) return nullptr;
  size_t n = strlen(src);
  if (n > size_t(size) - 1) n = size_t(size) - 1;
  memcpy(buffer, src, n);
  buffer[n] = '\0';
  return buffer;
}

// Copies src into buffer only when it fits whole: a cut host path would name another file.
char *copyWhole(const char *src, char *buffer, long size) {
  if (!buffer || size < 1) return nullptr;
  size_t n = strlen(src);
  if (n > size_t(size) - 1) return nullptr;
  memcpy(buffer, src, n + 1);
  return buffer;
}

}  // namespace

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
  if (hxFile_pathIsAbsolute(name)) return copyBounded(name, buffer, size);
  // The host may rewrite the name it looks up, so it gets a copy; a name too long to copy is not
  // a file the host could find.
  char lookup[MAX_PATH_CHARS];
  if (strlen(name) >= sizeof lookup) return nullptr;
  strcpy(lookup, name);
  short folder = 0;
  t_fourcc type = 0;
  if (locatefile_extended(lookup, &folder, &type, nullptr, 0) != 0) return nullptr;
  char full[MAX_PATH_CHARS];
  if (path_toabsolutesystempath(folder, lookup, full) != 0) return nullptr;
  return copyWhole(full, buffer, size);
}

char *hxFile_extendNameWithMaxPath(const char *name, char *buffer, long size) {
  if (!name || !buffer || size < 1) return nullptr;
  if (hxFile_pathIsAbsolute(name)) return copyBounded(name, buffer, size);
  char full[MAX_PATH_CHARS];
  if (path_topotentialname(path_getdefault(), name, full, 0) != 0) return nullptr;
  return copyWhole(full, buffer, size);
}

char *hxFile_getPathFromOpenPanel(char *buffer, long size) {
  if (!buffer || size < 1) return nullptr;
  char name[MAX_FILENAME_CHARS] = "";
  short folder = 0;
  t_fourcc type = 0;
  open_promptset("Import Data File");
  if (open_dialog(name, &folder, &type, nullptr, 0) != 0) return nullptr;
  char full[MAX_PATH_CHARS];
  if (path_toabsolutesystempath(folder, name, full) != 0) return nullptr;
  return copyWhole(full, buffer, size);
}

char *hxFile_getPathFromSavePanel(char *buffer, long size) {
  if (!buffer || size < 1) return nullptr;
  char name[MAX_FILENAME_CHARS] = "";
  short folder = 0;
  t_fourcc type = 0;
  saveas_promptset("Export Data File");
  if (saveasdialog_extended(name, &folder, &type, nullptr, 0) != 0) return nullptr;
  // The file to be written need not exist yet.
  char full[MAX_PATH_CHARS];
  if (path_topotentialname(folder, name, full, 0) != 0) return nullptr;
  return copyWhole(full, buffer, size);
}

char *hxFile_volumeToPosix(const char *path, char *out, long size) {
  if (!path || !out || size < 1) return nullptr;
  const char *colon = strchr(path, ':');
  if (!colon) return copyBounded(path, out, size);
  // Built piece by piece, each cut to what is left, so that out may not alias path.
  static const char prefix[] = "/Volumes/";
  size_t room = size_t(size) - 1, used = 0;
  auto append = [&](const char *text, size_t n) {
    if (n > room - used) n = room - used;
    memcpy(out + used, text, n);
    used += n;
  };
  append(prefix, sizeof prefix - 1);
  append(path, size_t(colon - path));
  append(colon + 1, strlen(colon + 1));
  out[used] = '\0';
  return out;
}

char *hxFile_fixMacosxVolume(char *path, long size) {
#if defined(__APPLE__)
  if (!path || size < 1 || !strchr(path, ':')) return path;
  char rewritten[HXFILE_PATH_MAX];
  hxFile_volumeToPosix(path, rewritten, size < HXFILE_PATH_MAX ? size : HXFILE_PATH_MAX);
  copyBounded(rewritten, path, size);
#endif
  return path;
}
