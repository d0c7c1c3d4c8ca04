// The named container object class: registered once per process, by whichever module comes first,
// with the handlers that read, change, import and export its container.
#include "rixacont.h"

#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>

#include "hostaux.h"
#include "maxrixaglue.h"
#include "rixamidi.h"
#include "rixamusicxml.h"
#include "rixaparams.h"
#include "rixasdif.h"
#include "rixashared.h"
#include "rixatext.h"
#include "rixatrackshape.h"

namespace {

// The class as this module registered it; null in a module that found it registered by another.
t_class *s_class = nullptr;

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

thread_local t_object *tSpeaker = nullptr;

t_object *ob(rixacont_st *x) { return tSpeaker ? tSpeaker : &x->header; }

// Holds the object's container lock for one scope.
class Locked : public MaxrixaContainerLock {
 public:
  Locked(rixacont_st *x, bool exclusive) : MaxrixaContainerLock(&x->container, exclusive) {}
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

// Gives the path the container file extension unless it has it; false (reported) when the longer
// path would not fit: it is never cut, a cut path names another file.
bool forceRixaExtension(char (&path)[HXFILE_PATH_MAX]) {
  return hxFile_getExtension(path) == extensionRixa() || hxFile_appendToPath(path, sizeof path, ".rixa");
}

// ---------------------------------------------------------------------------------------------
// Making tracks from message atoms
// ---------------------------------------------------------------------------------------------

// A new track made from the existing one (or from the defaults), the leading numbers (max size,
// columns, rows) and the parsed keywords. Null when it cannot be made, or when a keyword was
// refused (already reported, params->refused set): a track built without what was asked is not
// made at all.
RixaTrackSt *makeOrModifyTrack(rixacont_st *x, const RixaTrackSt *existing, RixaTrackParamsSt *params,
                               long count, const t_atom *atoms) {
  RixaTrackShapeSt shape;
  rixaTrackShape_init(&shape, existing);
  int keyword = 0;
  const long leading = getNextKeyWord(count, atoms, &keyword);
  // The size, columns and rows before the keywords are counts: finite numbers from 0 (a word in
  // their place is passed over).
  for (long i = 0; i < leading; ++i)
    if (rixaAtom_isNumber(&atoms[i]) && (!rixaAtom_isFinite(&atoms[i]) || rixaAtom_number(&atoms[i]) <= -1)) {
      ++params->refused;
      object_error(ob(x), "invalid track size, columns or rows: counts are numbers from 0");
      return nullptr;
    }
  rixaTrackShape_setLeading(&shape, leading, atoms);
  maxrixaTrackParams_parse(params, count, atoms, ob(x));
  if (params->refused) return nullptr;
  rixaTrackShape_applyDescription(&shape, &params->desc);
  return rixaTrackShape_makeTrack(&shape, existing, &params->desc);
}

// ---------------------------------------------------------------------------------------------
// Printing: every line is built in a bounded buffer, so no name makes it overflow.
// ---------------------------------------------------------------------------------------------

void describeTrack(RixaLineSt *line, int32_t index, const RixaTrackSt *t) {
  if (t->name)
    rixaLine_add(line, "  %d: '%s'", index + 1, t->name->s_name);
  else
    rixaLine_add(line, "  %d:", index + 1);
  if (t->capacity < 1) {
    rixaLine_add(line, " no temporal data");
    return;
  }
  rixaLine_add(line, " of %d/%d %s", t->size, t->capacity, t->timeTags ? "time-tagged" : "sampled");
  int32_t rows = t->mxRows, cols = t->mxCols;
  if (rows > 1 || cols > 1)
    rixaLine_add(line, "  %d col%s | %d%s row%s", cols, rixaTrackShape_plural(cols), rows,
                 t->mxVarRows ? "*" : "", rixaTrackShape_plural(rows));
  rixaTrackShape_describeKind(line, t);
}

// Puts a track made from the atoms after the track id in place of the identified track of the
// buffer, any kind allowed: from that track's own shape and settings when modifying, else from the
// defaults. The index replaced, or -1 (reported). The caller holds the exclusive lock.
int32_t rebuildTrack(rixacont_st *x, int32_t buffer, RixaTrackParamsSt *params, long count, t_atom *atoms,
                     bool modify) {
  int32_t index;
  RixaTrackSt *old =
      getTrackFromArgs(x, count, atoms, buffer, &index, modify ? "modifytrack" : "replacetrack");
  if (!old) return -1;
  RixaTrackSt *t = makeOrModifyTrack(x, modify ? old : nullptr, params, count - 1, atoms + 1);
  if (t && rixaContainer_replaceTrack(&x->container, buffer, index, t, 0) >= 0) return index;
  if (t) rixaTrack_delete(t);
  if (!params->refused) object_error(ob(x), "out of memory");
  return -1;
}

// The buffer a handler works on: the given index held inside the container's buffers.
int32_t bufferOf(const RixaContainerSt *c, long bufferIndex) {
  return bufferIndex < 0 ? 0 : bufferIndex >= c->numBuffers ? c->numBuffers - 1 : int32_t(bufferIndex);
}

}  // namespace

RixaTrackSt *rixacont_trackById(RixaContainerSt *c, const t_atom *id, int32_t buffer, int32_t *index,
                                t_object *reporter, const char *message) {
  *index = -1;
  if (rixaAtom_isNumber(id)) {
    int32_t n = rixaAtom_int32(id);
    *index = n >= 1 ? n - 1 : -1;  // the lowest number has no index below it
    RixaTrackSt *t = n >= 1 && n <= c->numTracks ? rixaContainer_getTrackByIndex(c, buffer, n - 1) : nullptr;
    if (!t) object_error(reporter, "invalid track index %d in message %s", n, message);
    return t;
  }
  if (rixaAtom_isSymbol(id)) {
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
  if (count < 1 || !atoms || rixaAtom_isKeyword(atoms)) {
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
  while (RixaListenerNode *node = x->container.listeners)
    rixaContainer_removeListener(&x->container, node->user);
}

void rixacont_set_num_buffers(rixacont_st *x, long bufferIndex, long count, t_atom *atoms) {
  if (!x || count < 1 || !atoms || !rixaAtom_isNumber(atoms)) return;
  t_atom_long n = atom_getlong(atoms);
  Locked lock(x, true);
  rixacont_setNumBuffersLocked(x, n, ob(x));
}

void rixacont_print(rixacont_st *x, long bufferIndex, long count, t_atom *) {
  if (!x) return;
  if (count > 0) return object_error(ob(x), "invalid arguments for print");
  Locked lock(x, false);
  RixaContainerSt *c = &x->container;
  int32_t b = bufferOf(c, bufferIndex);
  // An unnamed container is told apart from one named "unnamed".
  std::string name = c->name ? "Rixa container '" + std::string(c->name->s_name).substr(0, 900) + "'"
                             : std::string("unnamed Rixa container");
  if (c->numTracks < 1) {
    object_post(ob(x), "empty %s (buffer %d/%d)", name.c_str(), b + 1, c->numBuffers);
    return;
  }
  object_post(ob(x), "%s of %d track%s (buffer %d/%d)", name.c_str(), c->numTracks,
              rixaTrackShape_plural(c->numTracks), b + 1, c->numBuffers);
  object_post(ob(x), "{");
  for (int32_t t = 0; t < c->numTracks; t++) {
    RixaLineSt line;
    rixaLine_init(&line);
    describeTrack(&line, t, c->buffers[b][t]);
    object_post(ob(x), "%s", line.text);
  }
  object_post(ob(x), "}");
}

void rixacont_add_track(rixacont_st *x, long bufferIndex, long count, t_atom *atoms) {
  if (!x) return;
  Params params;
  if (!params.ok()) return object_error(ob(x), "out of memory");
  t_symbol *name = nullptr;
  if (count > 0 && rixaAtom_isSymbol(atoms) && !rixaAtom_isKeyword(atoms)) {
    name = atoms->a_w.w_sym;
    ++atoms;
    --count;
  }
  Locked lock(x, true);
  RixaTrackSt *t = makeOrModifyTrack(x, nullptr, params.get(), count, atoms);
  if (!t && params.get()->refused) return;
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
  if (count != 2 || !rixaAtom_isSymbol(&atoms[1]) || atoms[1].a_w.w_sym == gensym(""))
    return object_error(ob(x), "missing new name in message renametrack");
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
  if (count > 2 || (count > 0 && !rixaAtom_isFinite(&atoms[0])) ||
      (count > 1 && !rixaAtom_isFinite(&atoms[1])))
    return object_error(ob(x), "invalid arguments for merge");
  {
    Locked lock(x, true);
    int32_t tracks = x->container.numTracks;
    first = count > 0 && rixaAtom_isNumber(&atoms[0]) ? rixaAtom_int32(&atoms[0]) : 1;
    if (first < 1) first = 1;
    n = count > 1 && rixaAtom_isNumber(&atoms[1]) ? rixaAtom_int32(&atoms[1]) : tracks;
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

// Whether a file is a sound file by its first bytes: the containers of the common sound formats.
static bool isSoundFile(const char *path) {
  unsigned char b[12] = {};
  FILE *f = std::fopen(path, "rb");
  if (!f) return false;
  size_t n = std::fread(b, 1, sizeof b, f);
  std::fclose(f);
  auto at = [&](size_t offset, const char *tag) {
    size_t len = std::strlen(tag);
    return n >= offset + len && std::memcmp(b + offset, tag, len) == 0;
  };
  return ((at(0, "RIFF") || at(0, "RF64") || at(0, "RIFX")) && at(8, "WAVE")) ||
         (at(0, "FORM") && (at(8, "AIFF") || at(8, "AIFC"))) || at(0, "fLaC") || at(0, "OggS") ||
         at(0, ".snd") || at(0, "caff") || at(0, "riff") || at(0, "ID3");
}

void rixacont_read(rixacont_st *x, long bufferIndex, long count, t_atom *atoms) {
  if (!x) return;
  char path[HXFILE_PATH_MAX];
  if (!maxrixaGlue_fileToRead(ob(x), count, atoms, path)) return;
  Params params;
  if (!params.ok()) return object_error(ob(x), "out of memory");
  Locked lock(x, true);
  RixaContainerSt *c = &x->container;
  t_symbol *extension = hxFile_getExtension(path);
  hxFile_fixMacosxVolume(path, sizeof path);
  maxrixaTrackParams_parse(params.get(), count, atoms, ob(x));
  RixaTrackParamsSt *p = params.get();
  // A refused keyword was reported; nothing is read otherwise than asked.
  if (p->refused) return;
  const char *prefix = p->desc.name ? p->desc.name->s_name : nullptr;
  const char *selection = p->selection;
  int32_t b = int32_t(bufferIndex);
  // Each reader answers with the tracks it added, 0 when the file is not its format (the next one
  // may try), or -1 when it is but nothing could be read (it said why): the first answer stands,
  // so a damaged file never turns into a track of another format.
  int result = 0;
  // A sound is no track data: said once, before a reader that does not know it says so too.
  if (isSoundFile(path))
    return object_error(
        ob(x),
        "cannot read track data from file '%s': it is a sound file, which a buffer~ named like "
        "the container ('%s') reads",
        path, c->name ? c->name->s_name : "");
  // The readers' lines name this object.
  t_object *reporter = rixaImport_setReporter(ob(x));
  if (extension == extensionRixa()) result = rixaContainer_import(c, 1, path);
  if (result == 0) result = rixaContainer_importSDIF(c, b, prefix, path, selection, &p->desc);
  if (result == 0) result = rixaContainer_importMusicXML(c, b, prefix, path, selection);
  if (result == 0) result = rixaContainer_importMIDI(c, b, prefix, path, selection);
  if (result == 0) result = rixaContainer_importPlainText(c, b, prefix, path, selection, &p->desc);
  rixaImport_setReporter(reporter);
  if (result < 1) {
    // The reader that refused the file said why; this line says what did not happen.
    object_error(ob(x), "cannot read track data from file '%s'", path);
  }
}

void rixacont_write(rixacont_st *x, long bufferIndex, long count, t_atom *atoms) {
  if (!x) return;
  MaxrixaFileReporter speaker(ob(x));
  char path[HXFILE_PATH_MAX];
  if (!maxrixaGlue_fileToWrite(ob(x), count, atoms, path, "invalid file name '%s'")) return;
  t_symbol *extension = hxFile_getExtension(path);
  Locked lock(x, true);
  RixaContainerSt *c = &x->container;
  if (c->numTracks < 1) return object_error(ob(x), "empty Rixa container");
  hxFile_fixMacosxVolume(path, sizeof path);
  int32_t b = bufferOf(c, bufferIndex);
  bool written;
  long said = rixaFile_errorsSaid();
  // A container file of tracks without frames is written all the same (no streams, but a file).
  if (extension == extensionRixa())
    written = rixaContainer_export(c, b, path) >= 0;
  else if (extension == gensym("sdif"))
    written = rixaContainer_exportSDIF(c, b, path) > 0;
  else if (extension == gensym("txt"))
    return object_warn(ob(x), "writing text files is not supported for Rixa container");
  else if (extension)
    return object_error(ob(x), "invalid file extension '%s'", extension->s_name);
  else
    return object_error(ob(x), "missing file extension");
  // A writer that failed has mostly said why, in one line; this one is for those that did not.
  if (!written && rixaFile_errorsSaid() == said)
    object_error(ob(x), "cannot write track data into file '%s'", path);
}

void rixacont_readall(rixacont_st *x, long bufferIndex, long count, t_atom *atoms) {
  if (!x) return;
  MaxrixaFileReporter speaker(ob(x));
  char path[HXFILE_PATH_MAX];
  t_atom named;
  if (count > 0 && rixaAtom_isSymbol(atoms) && !rixaAtom_isKeyword(atoms)) {
    // The file opened is the name with the container extension, so that is the one to find.
    char name[HXFILE_PATH_MAX] = "";
    if (!hxFile_appendToPath(name, sizeof name, atoms->a_w.w_sym->s_name) || !forceRixaExtension(name))
      return;
    atom_setsym(&named, gensym(name));
    atoms = &named;
    count = 1;
  }
  if (!maxrixaGlue_fileToRead(ob(x), count, atoms, path)) return;
  if (!forceRixaExtension(path)) return;
  Locked lock(x, true);
  hxFile_fixMacosxVolume(path, sizeof path);
  if (rixaContainer_import(&x->container, 0, path) < 1)
    object_error(ob(x), "cannot read Rixa container from file '%s'", path);
}

void rixacont_writeall(rixacont_st *x, long bufferIndex, long count, t_atom *atoms) {
  if (!x) return;
  MaxrixaFileReporter speaker(ob(x));
  char path[HXFILE_PATH_MAX];
  if (!maxrixaGlue_fileToWrite(ob(x), count, atoms, path, "invalid file name '%s'")) return;
  if (!forceRixaExtension(path)) return;
  Locked lock(x, true);
  hxFile_fixMacosxVolume(path, sizeof path);
  if (x->container.numTracks < 1) return object_error(ob(x), "cannot save empty Rixa container");
  long said = rixaFile_errorsSaid();
  if (rixaContainer_export(&x->container, -1, path) < 0 && rixaFile_errorsSaid() == said)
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

RixacontSpeaker::RixacontSpeaker(t_object *speaker) : before_(tSpeaker) { tSpeaker = speaker; }
RixacontSpeaker::~RixacontSpeaker() { tSpeaker = before_; }
