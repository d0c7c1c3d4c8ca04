// The named container object class: registered once per process, by whichever module comes first,
// with the handlers that read, change, import and export its container.
#include "rixacont.h"

#include "rixaparams.h"
#include "rixashared.h"

#include "hostaux.h"
#include "rixamidi.h"
#include "rixamusicxml.h"
#include "rixasdif.h"
#include "rixatext.h"

#include <stdarg.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <initializer_list>

namespace {

// The class as this module registered it; null in a module that found it registered by another.
t_class *s_class = nullptr;

template <class F>
method asMethod(F f) {
  return reinterpret_cast<method>(reinterpret_cast<void (*)(void)>(f));
}

// Messages of the class, called by name through object_getmethod with the handler signature.
struct HandlerEntry {
  const char *message;
  rixacont_handler handler;
};
const HandlerEntry kHandlers[] = {
    {"print", rixacont_print},
    {"numBuffers", rixacont_set_num_buffers},
    {"addTrack", rixacont_add_track},
    {"replaceTrack", rixacont_replace_track},
    {"removeTrack", rixacont_remove_track},
    {"renameTrack", rixacont_rename_track},
    {"clear", rixacont_clear},
    {"merge", rixacont_merge},
    {"read", rixacont_read},
    {"write", rixacont_write},
    {"readAll", rixacont_readall},
    {"writeAll", rixacont_writeall},
};

bool isNumber(const t_atom *a) { return a->a_type == A_LONG || a->a_type == A_FLOAT; }
bool isSymbol(const t_atom *a) { return a->a_type == A_SYM && a->a_w.w_sym; }
bool isKeyword(const t_atom *a) { return isSymbol(a) && a->a_w.w_sym->s_name[0] == '@'; }

t_object *ob(rixacont_st *x) { return &x->header; }

// Holds the container's lock for one scope and lets go on every path.
class Locked {
 public:
  Locked(rixacont_st *x, bool exclusive) : c_(&x->container) {
    if (exclusive)
      rixaContainer_lockExclusive(c_);
    else
      rixaContainer_lockShared(c_);
  }
  ~Locked() { rixaContainer_unlock(c_); }
  Locked(const Locked &) = delete;
  Locked &operator=(const Locked &) = delete;

 private:
  RixaContainerSt *c_;
};

// A parameter set for one handler, released on every path.
class Params {
 public:
  Params() { ok_ = maxrixaTrackParams_init(&p_) != 0; }
  ~Params() {
    if (ok_) maxrixaTrackParams_deinit(&p_);
  }
  Params(const Params &) = delete;
  Params &operator=(const Params &) = delete;
  bool ok() const { return ok_; }
  RixaTrackParamsSt *get() { return &p_; }

 private:
  RixaTrackParamsSt p_;
  bool ok_;
};

// ---------------------------------------------------------------------------------------------
// File arguments: resolved before any lock, since the search and the dialogs belong to the host.
// ---------------------------------------------------------------------------------------------

t_symbol *extensionRixa() { return gensym("rixa"); }

// The file of a reading handler: a leading file name (taken off the list) found on the search
// path, else the open dialog. False when not found (reported) or cancelled (silent).
bool fileToRead(rixacont_st *x, long &count, t_atom *&atoms, char (&path)[HXFILE_PATH_MAX]) {
  if (count > 0 && isSymbol(atoms) && !isKeyword(atoms)) {
    const char *name = atoms->a_w.w_sym->s_name;
    if (!hxFile_findInMaxPath(name, path, sizeof path)) {
      object_error(ob(x), "cannot find file '%s'", name);
      return false;
    }
    ++atoms;
    --count;
    return true;
  }
  return hxFile_getPathFromOpenPanel(path, sizeof path) != nullptr;
}

// The file of a writing handler: a leading file name placed in the default folder, else the save
// dialog. False when cancelled (silent) or when the name cannot be made a path (reported).
bool fileToWrite(rixacont_st *x, long count, const t_atom *atoms, char (&path)[HXFILE_PATH_MAX]) {
  if (count > 0 && isSymbol(atoms) && !isKeyword(atoms)) {
    const char *name = atoms->a_w.w_sym->s_name;
    if (!hxFile_extendNameWithMaxPath(name, path, sizeof path)) {
      object_error(ob(x), "invalid file name '%s'", name);
      return false;
    }
    return true;
  }
  return hxFile_getPathFromSavePanel(path, sizeof path) != nullptr;
}

// Gives the path the container file extension unless it has it, cutting it to make room.
void forceRixaExtension(char (&path)[HXFILE_PATH_MAX]) {
  if (hxFile_getExtension(path) == extensionRixa()) return;
  path[1018] = '\0';
  strcat(path, ".rixa");
}

// ---------------------------------------------------------------------------------------------
// Making tracks from message atoms
// ---------------------------------------------------------------------------------------------

struct TrackShape {
  int32_t maxSize = 256;
  int32_t rows = 1;
  int32_t cols = 1;
  int timeTagged = 0;
  int varRows = 0;
  int32_t nonNumType = RIXA_NONNUM_NONE;
  double sampleRate = 1000.0;
  double samplePeriod = 1.0;
};

void insertInfoEntry(t_atom *key, t_atom *value, void *user) {
  if (isSymbol(key)) rixaTrack_setInfo(static_cast<RixaTrackSt *>(user), key->a_w.w_sym, value);
}

// A new track made from the existing one (or from the defaults), the leading numbers (max size,
// columns, rows) and the parsed keywords. Null when it cannot be made.
RixaTrackSt *makeOrModifyTrack(rixacont_st *x, const RixaTrackSt *existing, RixaTrackParamsSt *params, long count,
                               const t_atom *atoms) {
  TrackShape s;
  if (existing) {
    s.maxSize = existing->capacity;
    s.rows = existing->mxRows;
    s.cols = existing->mxCols;
    s.timeTagged = existing->timeTags != nullptr;
    s.varRows = existing->mxVarRows != nullptr;
    s.nonNumType = existing->nonNumType;
    s.sampleRate = existing->sampleRate;
    s.samplePeriod = existing->samplePeriod;
  }
  int keyword = 0;
  long leading = getNextKeyWord(count, atoms, &keyword);
  for (long i = 0; i < leading && i < 3; i++) {
    if (!isNumber(&atoms[i])) continue;
    int32_t v = rixacont_atomInt32(&atoms[i]);
    // Values that no track can have leave the setting as it was.
    if (i == 0 && v >= 0) s.maxSize = v;
    if (i == 1 && v >= 0) s.cols = v;
    if (i == 2 && v >= 1) s.rows = v;
  }
  maxrixaTrackParams_parse(params, count, atoms, ob(x));
  const RixaTrackDescriptionSt &d = params->desc;
  if (d.maxSize >= 0) s.maxSize = d.maxSize;
  if (d.mxRows >= 1) s.rows = d.mxRows;
  if (d.mxCols >= 0) s.cols = d.mxCols;
  if (d.mxVarRows >= 0) s.varRows = d.mxVarRows;
  if (d.timeTagged >= 0) s.timeTagged = d.timeTagged;
  if (d.nonNumType >= 0) s.nonNumType = d.nonNumType;
  if (d.sampleRate > 0 && d.samplePeriod > 0) {
    s.sampleRate = d.sampleRate;
    s.samplePeriod = d.samplePeriod;
  }

  RixaTrackSt *t = existing ? rixaTrack_cloneModified(existing, s.maxSize, s.rows, s.cols, s.nonNumType,
                                                      s.timeTagged, s.varRows)
                            : rixaTrack_createEmpty(s.maxSize, s.rows, s.cols, s.nonNumType, s.timeTagged, s.varRows);
  if (!t) return nullptr;
  t->sampleRate = s.sampleRate;
  t->samplePeriod = s.samplePeriod;
  int32_t names = d.numMxColNames < t->mxCols ? d.numMxColNames : t->mxCols;
  for (int32_t c = 0; c < names; c++) rixaTrack_setMxColName(t, c, d.mxColNames[c]);
  params->desc.numMxColNames = names;
  // The track is nobody else's yet, but its info is always changed under its lock.
  pthread_rwlock_wrlock(&t->infoLock);
  rixaHash_apply(&params->desc.info, insertInfoEntry, t);
  pthread_rwlock_unlock(&t->infoLock);
  return t;
}

// ---------------------------------------------------------------------------------------------
// Printing: every line is built in a bounded buffer, so no name makes it overflow.
// ---------------------------------------------------------------------------------------------

// One console line being built: owns its 1024 bytes; what does not fit is cut, and the text
// stays terminated.
class Line {
 public:
  void add(const char *format, ...) __attribute__((format(printf, 2, 3))) {
    if (used_ >= sizeof text_ - 1) return;
    va_list args;
    va_start(args, format);
    int n = vsnprintf(text_ + used_, sizeof text_ - used_, format, args);
    va_end(args);
    if (n > 0) used_ = used_ + size_t(n) < sizeof text_ ? used_ + size_t(n) : sizeof text_ - 1;
  }
  const char *text() const { return text_; }

 private:
  char text_[1024] = "";
  size_t used_ = 0;
};

const char *plural(int64_t n) { return n == 1 ? "" : "s"; }

void describeTrack(Line &line, int32_t index, const RixaTrackSt *t) {
  if (t->name)
    line.add("  %d: '%s'", index + 1, t->name->s_name);
  else
    line.add("  %d:", index + 1);
  if (t->capacity < 1) {
    line.add(" no temporal data");
    return;
  }
  line.add(" of %d/%d %s", t->size, t->capacity, t->timeTags ? "time-tagged" : "sampled");
  int32_t rows = t->mxRows, cols = t->mxCols;
  if (rows > 1 || cols > 1)
    line.add("  %d col%s | %d%s row%s", cols, plural(cols), rows, t->mxVarRows ? "*" : "", plural(rows));
  bool single = t->size == 1;
  if (cols >= 1) {
    const char *kind;
    if (rows == 1 && cols == 1)
      kind = single ? "scalar" : "scalars";
    else if (rows == 1 || cols == 1)
      kind = single ? "vector" : "vectors";
    else
      kind = single ? "matrix" : "matrices";
    line.add(" %s", kind);
    if (cols > 1) {
      for (int32_t c = 0; c < cols; c++) {
        t_symbol *name = rixaTrack_getMxColName(t, c);
        line.add(c == 0 ? " (%s" : " %s", name ? name->s_name : "<unnamed>");
      }
      line.add(")");
    } else if (t_symbol *name = rixaTrack_getMxColName(t, 0)) {
      line.add(" (%s)", name->s_name);
    }
  }
  if (t->nonNumType != RIXA_NONNUM_NONE)
    line.add(t->nonNumType == RIXA_NONNUM_LABEL ? "%s labels" : "%s non-numeric data", cols >= 1 ? " with" : "");
  else if (cols < 1)
    line.add(" elements");
}

// Puts a track made from the atoms after the track id in place of the identified track of the
// buffer, any kind allowed: from that track's own shape and settings when modifying, else from the
// defaults. The index replaced, or -1 (reported). The caller holds the exclusive lock.
int32_t rebuildTrack(rixacont_st *x, int32_t buffer, RixaTrackParamsSt *params, long count, t_atom *atoms,
                     bool modify) {
  int32_t index;
  RixaTrackSt *old = getTrackFromArgs(x, count, atoms, buffer, &index, modify ? "modifytrack" : "replacetrack");
  if (!old) return -1;
  RixaTrackSt *t = makeOrModifyTrack(x, modify ? old : nullptr, params, count - 1, atoms + 1);
  if (t && rixaContainer_replaceTrack(&x->container, buffer, index, t, 0) >= 0) return index;
  if (t) rixaTrack_delete(t);
  object_error(ob(x), "out of memory");
  return -1;
}

// The buffer a handler works on: the given index held inside the container's buffers.
int32_t bufferOf(const RixaContainerSt *c, long bufferIndex) {
  return bufferIndex < 0 ? 0 : bufferIndex >= c->numBuffers ? c->numBuffers - 1 : int32_t(bufferIndex);
}

}  // namespace

int32_t rixacont_atomInt32(const t_atom *a) {
  double v = a->a_type == A_LONG ? double(a->a_w.w_long) : a->a_w.w_float;
  if (!(v == v)) return 0;
  if (v >= double(INT32_MAX)) return INT32_MAX;
  if (v <= double(INT32_MIN)) return INT32_MIN;
  return int32_t(v);
}

RixaTrackSt *rixacont_trackById(RixaContainerSt *c, const t_atom *id, int32_t buffer, int32_t *index,
                                t_object *reporter, const char *message) {
  *index = -1;
  if (isNumber(id)) {
    int32_t n = rixacont_atomInt32(id);
    *index = n >= 1 ? n - 1 : -1;  // the lowest number has no index below it
    RixaTrackSt *t = n >= 1 && n <= c->numTracks ? rixaContainer_getTrackByIndex(c, buffer, n - 1) : nullptr;
    if (!t) object_error(reporter, "invalid track index %d in message %s", n, message);
    return t;
  }
  if (isSymbol(id)) {
    *index = rixaContainer_getTrackIndexByName(c, id->a_w.w_sym);
    RixaTrackSt *t = *index >= 0 ? rixaContainer_getTrackByIndex(c, buffer, *index) : nullptr;
    if (!t) object_error(reporter, "invalid track name '%s' in message %s", id->a_w.w_sym->s_name, message);
    return t;
  }
  object_error(reporter, "invalid track id in message %s", message);
  return nullptr;
}

RixaTrackSt *getTrackFromArgs(rixacont_st *x, long count, const t_atom *atoms, int32_t buffer, int32_t *index,
                              const char *message) {
  if (count < 1 || !atoms || isKeyword(atoms)) {
    *index = -1;
    object_error(ob(x), "missing track id in message %s", message);
    return nullptr;
  }
  return rixacont_trackById(&x->container, atoms, buffer, index, ob(x), message);
}

void rixacont_renameTrackUnlessTaken(RixaContainerSt *c, int32_t index, t_symbol *name, t_object *reporter) {
  int32_t holder = rixaContainer_getTrackIndexByName(c, name);
  if (holder >= 0 && holder != index)
    object_error(reporter, "cannot rename track to name of existing track: %s", name->s_name);
  else
    rixaContainer_renameTrack(c, index, name);
}

int32_t rixacont_setNumBuffersLocked(rixacont_st *x, t_atom_long n, t_object *reporter) {
  if (n < 1) n = 1;
  RixaContainerSt *c = &x->container;
  int64_t tracks = c->numTracks > 0 ? c->numTracks : 1;
  int32_t result = -1;
  if (n <= INT32_MAX && n * tracks <= RIXACONT_MAX_TRACK_SLOTS)
    result = rixaContainer_setNumBuffers(c, int32_t(n));
  if (result < 0) object_error(reporter, "cannot make %lld buffers for Rixa container", (long long)n);
  return result;
}

void *_rixacont_new(void) {
  auto *x = static_cast<rixacont_st *>(object_alloc(s_class));
  if (!x) return nullptr;
  if (!rixaContainer_init(&x->container)) {
    object_free(x);  // the destructor sees a container that holds nothing
    return nullptr;
  }
  return x;
}

void _rixacont_free(rixacont_st *x) {
  rixaContainer_deinit(&x->container);
  // A listener still attached would keep its node for ever: the object owns its list.
  while (RixaListenerNode *node = x->container.listeners) rixaContainer_removeListener(&x->container, node->user);
}

void rixacont_set_num_buffers(rixacont_st *x, long bufferIndex, long count, t_atom *atoms) {
  if (!x || count < 1 || !atoms || !isNumber(atoms)) return;
  t_atom_long n = atom_getlong(atoms);
  Locked lock(x, true);
  rixacont_setNumBuffersLocked(x, n, ob(x));
}

void rixacont_print(rixacont_st *x, long bufferIndex, long count, t_atom *atoms) {
  if (!x) return;
  Locked lock(x, false);
  RixaContainerSt *c = &x->container;
  int32_t b = bufferOf(c, bufferIndex);
  const char *name = c->name ? c->name->s_name : "unnamed";
  if (c->numTracks < 1) {
    object_post(ob(x), "empty Rixa container '%.900s' (buffer %d/%d)", name, b + 1, c->numBuffers);
    return;
  }
  object_post(ob(x), "Rixa container '%.900s' of %d track%s (buffer %d/%d)", name, c->numTracks,
              plural(c->numTracks), b + 1, c->numBuffers);
  object_post(ob(x), "{");
  for (int32_t t = 0; t < c->numTracks; t++) {
    Line line;
    describeTrack(line, t, c->buffers[b][t]);
    object_post(ob(x), "%s", line.text());
  }
  object_post(ob(x), "}");
}

void rixacont_add_track(rixacont_st *x, long bufferIndex, long count, t_atom *atoms) {
  if (!x) return;
  Params params;
  if (!params.ok()) return object_error(ob(x), "out of memory");
  t_symbol *name = nullptr;
  if (count > 0 && isSymbol(atoms) && !isKeyword(atoms)) {
    name = atoms->a_w.w_sym;
    ++atoms;
    --count;
  }
  Locked lock(x, true);
  RixaTrackSt *t = makeOrModifyTrack(x, nullptr, params.get(), count, atoms);
  if (!t) return object_error(ob(x), "out of memory");
  if (!name) name = params.get()->desc.name;
  if (rixaContainer_addTrack(&x->container, int32_t(bufferIndex), t, name) < 0) {
    rixaTrack_delete(t);
    object_error(ob(x), "out of memory");
  }
}

void rixacont_replace_track(rixacont_st *x, long bufferIndex, long count, t_atom *atoms) {
  if (!x) return;
  Params params;
  if (!params.ok()) return object_error(ob(x), "out of memory");
  Locked lock(x, true);
  rebuildTrack(x, int32_t(bufferIndex), params.get(), count, atoms, false);
}

void rixacont_modify_track(rixacont_st *x, long bufferIndex, long count, t_atom *atoms) {
  if (!x) return;
  Params params;
  if (!params.ok()) return object_error(ob(x), "out of memory");
  Locked lock(x, true);
  int32_t index = rebuildTrack(x, int32_t(bufferIndex), params.get(), count, atoms, true);
  if (t_symbol *name = params.get()->desc.name; name && index >= 0)
    rixacont_renameTrackUnlessTaken(&x->container, index, name, ob(x));
}

void rixacont_remove_track(rixacont_st *x, long bufferIndex, long count, t_atom *atoms) {
  if (!x) return;
  Locked lock(x, true);
  int32_t index;
  if (getTrackFromArgs(x, count, atoms, int32_t(bufferIndex), &index, "removetrack"))
    rixaContainer_removeTrack(&x->container, index);
}

void rixacont_rename_track(rixacont_st *x, long bufferIndex, long count, t_atom *atoms) {
  if (!x) return;
  Locked lock(x, true);
  int32_t index;
  if (!getTrackFromArgs(x, count, atoms, int32_t(bufferIndex), &index, "renametrack")) return;
  if (count >= 2 && isSymbol(&atoms[1]))
    rixacont_renameTrackUnlessTaken(&x->container, index, atoms[1].a_w.w_sym, ob(x));
}

void rixacont_clear(rixacont_st *x, long bufferIndex, long count, t_atom *atoms) {
  if (!x) return;
  Locked lock(x, true);
  if (count < 1) return rixaContainer_clear(&x->container);
  int32_t index;
  if (RixaTrackSt *t = getTrackFromArgs(x, count, atoms, int32_t(bufferIndex), &index, "clear")) {
    rixaTrack_clear(t);
    rixaTrack_changed(t, RIXA_TRACK_DATA);
  }
}

void rixacont_merge(rixacont_st *x, long bufferIndex, long count, t_atom *atoms) {
  if (!x) return;
  int32_t first, n;
  {
    Locked lock(x, true);
    int32_t tracks = x->container.numTracks;
    first = count > 0 && isNumber(&atoms[0]) ? rixacont_atomInt32(&atoms[0]) : 1;
    if (first < 1) first = 1;
    n = count > 1 && isNumber(&atoms[1]) ? rixacont_atomInt32(&atoms[1]) : tracks;
    int64_t available = int64_t(tracks) - first + 1;
    if (n > available) n = int32_t(available < 0 ? 0 : available);
    if (first <= tracks && n >= 2) {
      // The range is sound; merging itself is not offered yet.
      object_warn(ob(x), "merging %d tracks from track %d is not supported", n, first);
      return;
    }
  }
  object_error(ob(x), "cannot merge %d tracks from track %d", n, first);
}

void rixacont_read(rixacont_st *x, long bufferIndex, long count, t_atom *atoms) {
  if (!x) return;
  char path[HXFILE_PATH_MAX];
  if (!fileToRead(x, count, atoms, path)) return;
  Params params;
  if (!params.ok()) return object_error(ob(x), "out of memory");
  Locked lock(x, true);
  RixaContainerSt *c = &x->container;
  t_symbol *extension = hxFile_getExtension(path);
  hxFile_fixMacosxVolume(path, sizeof path);
  maxrixaTrackParams_parse(params.get(), count, atoms, ob(x));
  RixaTrackParamsSt *p = params.get();
  const char *prefix = p->desc.name ? p->desc.name->s_name : nullptr;
  const char *selection = p->selection;
  int32_t b = int32_t(bufferIndex);
  int result = 0;
  if (extension == extensionRixa()) result = rixaContainer_import(c, 1, path);
  if (result < 1) result = rixaContainer_importSDIF(c, b, prefix, path, selection, &p->desc);
  if (result < 1) result = rixaContainer_importMusicXML(c, b, prefix, path, selection);
  if (result < 1) result = rixaContainer_importMIDI(c, b, prefix, path, selection);
  if (result < 1) result = rixaContainer_importPlainText(c, b, prefix, path, selection, &p->desc);
  if (result < 1) object_error(ob(x), "cannot read track data from file '%s'", path);
}

void rixacont_write(rixacont_st *x, long bufferIndex, long count, t_atom *atoms) {
  if (!x) return;
  char path[HXFILE_PATH_MAX];
  if (!fileToWrite(x, count, atoms, path)) return;
  t_symbol *extension = hxFile_getExtension(path);
  Locked lock(x, true);
  RixaContainerSt *c = &x->container;
  if (c->numTracks < 1) return object_error(ob(x), "empty Rixa container");
  hxFile_fixMacosxVolume(path, sizeof path);
  int32_t b = bufferOf(c, bufferIndex);
  int result;
  if (extension == extensionRixa())
    result = rixaContainer_export(c, b, path);
  else if (extension == gensym("sdif"))
    result = rixaContainer_exportSDIF(c, b, path);
  else if (extension == gensym("txt"))
    return object_warn(ob(x), "writing text files is not supported for Rixa container");
  else if (extension)
    return object_error(ob(x), "invalid file extension '%s'", extension->s_name);
  else
    return object_error(ob(x), "missing file extension");
  if (result == 0) object_error(ob(x), "cannot write track data into file '%s'", path);
}

void rixacont_readall(rixacont_st *x, long bufferIndex, long count, t_atom *atoms) {
  if (!x) return;
  char path[HXFILE_PATH_MAX];
  t_atom named;
  if (count > 0 && isSymbol(atoms) && !isKeyword(atoms)) {
    // The file opened is the name with the container extension, so that is the one to find.
    char name[HXFILE_PATH_MAX];
    snprintf(name, sizeof name, "%s", atoms->a_w.w_sym->s_name);
    forceRixaExtension(name);
    atom_setsym(&named, gensym(name));
    atoms = &named;
    count = 1;
  }
  if (!fileToRead(x, count, atoms, path)) return;
  Locked lock(x, true);
  forceRixaExtension(path);
  hxFile_fixMacosxVolume(path, sizeof path);
  if (rixaContainer_import(&x->container, 0, path) < 1)
    object_error(ob(x), "cannot read Rixa container from file '%s'", path);
}

void rixacont_writeall(rixacont_st *x, long bufferIndex, long count, t_atom *atoms) {
  if (!x) return;
  char path[HXFILE_PATH_MAX];
  if (!fileToWrite(x, count, atoms, path)) return;
  Locked lock(x, true);
  forceRixaExtension(path);
  hxFile_fixMacosxVolume(path, sizeof path);
  if (x->container.numTracks < 1) return object_error(ob(x), "cannot save empty Rixa container");
  if (rixaContainer_export(&x->container, -1, path) == 0)
    object_error(ob(x), "cannot write Rixa container into file '%s'", path);
}

void maxrixaContainer_initGlobalClass(void) {
  // Every module fetches the shared data object as it loads: the first one makes it (with the
  // banner), and a module of another release is reported when it loads, not when it first parks.
  maxrixaSharedData_get();
  if (!class_findbyname(CLASS_NOBOX, gensym("rixacont"))) {
    t_class *c = class_new("rixacont", asMethod(_rixacont_new), asMethod(_rixacont_free),
                           long(sizeof(rixacont_st)), nullptr, 0);
    if (!c) return;
    for (const HandlerEntry &h : kHandlers) class_addmethod(c, asMethod(h.handler), h.message, A_CANT, 0);
    if (class_register(CLASS_NOBOX, c) != MAX_ERR_NONE) {
      class_free(c);
      return;
    }
    s_class = c;
  }
  // Interned once so that comparisons later are pointer comparisons.
  for (const char *text : {"rixacont", "", "<unnamed>", "rixa", "sdif", "txt", "mid", "xml"}) gensym(text);
}
