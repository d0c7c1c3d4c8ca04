// The glue's small shared helpers: method casts for class registration, the file argument of
// messages that read or write files, getter atoms and a scoped container lock. Internal to src/.
#pragma once

#include <sys/stat.h>

#include <cmath>
#include <cstring>
#include <string>

#include "host/host.h"
#include "hostaux.h"
#include "rixaatom.h"
#include "rixacontainer.h"

// A handler of any signature as the host's method type.
template <class F>
method asMethod(F f) {
  return reinterpret_cast<method>(reinterpret_cast<void (*)(void)>(f));
}

// Declares the values a number attribute takes, from low to high (an infinite end is open), as the
// attribute's "min" and "max": the setter refuses what lies outside with one line, and the inspector
// and the checks read the range here.
inline void maxrixaGlue_declareRange(t_class *c, const char *name, double low, double high) {
  t_atom v;
  if (std::isfinite(low)) {
    atom_setfloat(&v, low);
    class_attr_addattr_atoms(c, name, "min", gensym("float64"), 0, 1, &v);
  }
  if (std::isfinite(high)) {
    atom_setfloat(&v, high);
    class_attr_addattr_atoms(c, name, "max", gensym("float64"), 0, 1, &v);
  }
}
// A finite number from low to high.
inline bool maxrixaGlue_inRange(const t_atom *a, double low, double high) {
  return rixaAtom_isFinite(a) && rixaAtom_number(a) >= low && rixaAtom_number(a) <= high;
}

// A name or path as a console line shows it: when longer than 80 characters, its first 60 and
// "...", so that a line stays a line.
inline std::string maxrixaGlue_shown(const char *text) {
  std::string s(text ? text : "");
  if (s.size() > 80) s = s.substr(0, 60) + "...";
  return s;
}

// The lines of the path helpers and of the file readers and writers name the reporter's class for
// the life of one of these.
class MaxrixaFileReporter {
 public:
  explicit MaxrixaFileReporter(t_object *reporter)
      : before_(hxFile_setReporter(reporter)), beforeFiles_(rixaImport_setReporter(reporter)) {}
  ~MaxrixaFileReporter() {
    rixaImport_setReporter(beforeFiles_);
    hxFile_setReporter(before_);
  }
  MaxrixaFileReporter(const MaxrixaFileReporter &) = delete;
  MaxrixaFileReporter &operator=(const MaxrixaFileReporter &) = delete;

 private:
  t_object *before_, *beforeFiles_;
};

// What a path names when it is there but no regular file ("a folder", "a pipe"...); null when it
// is a regular file or not there. Such a file is no data, and a pipe would keep a reader waiting.
inline const char *maxrixaGlue_notRegularFile(const char *path) {
  struct stat st;
  if (::stat(path, &st) != 0 || S_ISREG(st.st_mode)) return nullptr;
  return S_ISDIR(st.st_mode)                          ? "a folder"
         : S_ISFIFO(st.st_mode)                       ? "a pipe"
         : S_ISSOCK(st.st_mode)                       ? "a socket"
         : S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode) ? "a device"
                                                      : "not a file";
}

// The file of a reading message, resolved before any lock is taken (the search and the dialog
// belong to the host): a leading file name, taken off the list, found on the search path; with no
// atoms or a keyword first, the open dialog. Another first atom opens the dialog too, unless
// noFileError is given, which is then posted instead. False when not found or refused (reported on
// reporter) or when the dialog was cancelled (silent).
template <class Atom>
bool maxrixaGlue_fileToRead(t_object *reporter, long &count, Atom *&atoms, char (&path)[HXFILE_PATH_MAX],
                            const char *noFileError = nullptr) {
  MaxrixaFileReporter speaker(reporter);
  if (count > 0 && rixaAtom_isSymbol(atoms) && !rixaAtom_isKeyword(atoms)) {
    const char *name = atoms->a_w.w_sym->s_name;
    long refused = hxFile_refusalsSaid();
    // The search finds files only: a folder or a pipe of that name in the default folder is not
    // missing, it is the wrong kind of thing.
    bool found = hxFile_findInMaxPath(name, path, sizeof path) != nullptr;
    if (!found && hxFile_refusalsSaid() != refused) return false;  // too long, and said so
    if (!found &&
        (std::strlen(name) >= sizeof path || path_topotentialname(path_getdefault(), name, path, 0) != 0))
      path[0] = '\0';
    if (const char *kind = path[0] ? maxrixaGlue_notRegularFile(path) : nullptr) {
      object_error(reporter, "cannot read '%s': not a regular file (%s)", maxrixaGlue_shown(path).c_str(),
                   kind);
      return false;
    }
    if (!found) {
      object_error(reporter, "cannot find file '%s'", maxrixaGlue_shown(name).c_str());
      return false;
    }
    ++atoms;
    --count;
    return true;
  }
  if (noFileError && count > 0 && !rixaAtom_isKeyword(atoms)) {
    object_error(reporter, "%s", noFileError);
    return false;
  }
  return hxFile_getPathFromOpenPanel(path, sizeof path) != nullptr;
}

// The file of a writing message: a leading file name placed in the default folder (absolute names
// as they are), else the save dialog. False when cancelled (silent) or when the name cannot be made
// a path (badNameError posted on reporter, with the name for a "%s").
inline bool maxrixaGlue_fileToWrite(t_object *reporter, long count, const t_atom *atoms,
                                    char (&path)[HXFILE_PATH_MAX], const char *badNameError) {
  MaxrixaFileReporter speaker(reporter);
  if (count > 0 && rixaAtom_isSymbol(atoms) && !rixaAtom_isKeyword(atoms)) {
    const char *name = atoms->a_w.w_sym->s_name;
    long refused = hxFile_refusalsSaid();
    if (!hxFile_extendNameWithMaxPath(name, path, sizeof path)) {
      // A name too long has had its line.
      if (hxFile_refusalsSaid() == refused)
        object_error(reporter, badNameError, maxrixaGlue_shown(name).c_str());
      return false;
    }
    return true;
  }
  return hxFile_getPathFromSavePanel(path, sizeof path) != nullptr;
}

// Room for atoms an attribute getter gives back: the caller's array when it has room for n, else a
// new one the caller frees (the host's rule). Null, with *count 0, when memory runs out.
inline t_atom *maxrixaGlue_getterAtoms(long *count, t_atom **atoms, long n) {
  if (!*atoms || *count < n) {
    *atoms = static_cast<t_atom *>(sysmem_newptr(long(sizeof(t_atom)) * (n > 0 ? n : 1)));
    if (!*atoms) {
      *count = 0;
      return nullptr;
    }
  }
  *count = n;
  return *atoms;
}

// Holds a container's lock, shared or exclusive, for one scope and lets go on every path; nothing
// for a null container.
class MaxrixaContainerLock {
 public:
  MaxrixaContainerLock(RixaContainerSt *c, bool exclusive) : c_(c) {
    if (!c_) return;
    if (exclusive)
      rixaContainer_lockExclusive(c_);
    else
      rixaContainer_lockShared(c_);
  }
  ~MaxrixaContainerLock() {
    if (c_) rixaContainer_unlock(c_);
  }
  MaxrixaContainerLock(const MaxrixaContainerLock &) = delete;
  MaxrixaContainerLock &operator=(const MaxrixaContainerLock &) = delete;

 private:
  RixaContainerSt *c_;
};
