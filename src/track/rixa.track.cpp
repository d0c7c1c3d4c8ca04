// The track access object rixa.track: a client bound to one track of a named container that sets,
// queries and analyses it with the track message bodies, and the module entry point that registers
// it. Data-changing messages run on the main thread under the container's exclusive lock; queries
// run where they arrive, collect under the shared lock and send after letting go.
#include <limits.h>
#include <pthread.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "host/host.h"
#include "host/jbox.h"
#include "hxtrack.h"
#include "maxrixaglue.h"
#include "rixaatom.h"
#include "rixaclient.h"
#include "rixatrackshape.h"

namespace {

// One rixa.track box. Owns its client record (container name, references), its outlets (freed
// with the object by the host) and the counts its reference holds. The selection fields are
// guarded by the client's lock.
typedef struct RixaTrackObjectSt {
  RixaClientObjectSt base;            // host header, then the client
  RixaClientTrackSt track;            // the one reference, labelled "track"
  int32_t matrixRow;                  // RIXA_ALL = every row
  int32_t matrixCol;                  // RIXA_ALL = every column; with a name: its index for colResolvedFor
  t_symbol *matrixColName;            // column given by name; null when none
  const RixaTrackSt *colResolvedFor;  // the track the name was looked up on (resolved once per track)
  const RixaTrackSt *colReportedFor;  // the track a missing column was last reported on
  void *dataOutlet, *infoOutlet, *paramOutlet;
  // The editor window, main thread only: a patcher window with one tovel box. No box = no window.
  t_object *editorBox, *editorPatcher, *editorView;
  int32_t editorRect[4];  // x, y, width, height on the screen; kept for the next opening
} RixaTrackObjectSt;

t_class *s_class = nullptr;

t_object *ob(RixaTrackObjectSt *x) { return &x->base.header; }

// Holds the client's lock, then the connected container's lock, for one scope, and gives the
// reference's newest track. Posts why when there is none.
class TrackAccess : MaxrixaClientLock {
 public:
  TrackAccess(RixaTrackObjectSt *x, bool exclusive, bool complain = true)
      : MaxrixaClientLock(&x->base, exclusive) {
    track_ = maxrixaClient_currentTrack(&x->track);
    if (!track_ && complain) maxrixaClient_complainMissingTrack(&x->base, &x->track);
  }
  RixaTrackSt *track() const { return track_; }

 private:
  RixaTrackSt *track_;
};

// The row and column for a body on this track; false, with the missing column reported, when the
// column is negative or its name is not one of the track's columns: such a column never reaches a
// body. A missing column is reported once for each track and column setting, not at every message.
// The caller holds the access.
bool selection(RixaTrackObjectSt *x, const RixaTrackSt *t, int *row, int *col) {
  *row = x->matrixRow < 0 ? 0 : x->matrixRow;
  if (x->matrixColName && t->mxData && x->colResolvedFor != t) {
    x->matrixCol = rixaTrack_getMxColIndexByName(t, x->matrixColName);
    x->colResolvedFor = t;
  }
  *col = x->matrixCol;
  if (!t->mxData || *col >= 0) return true;
  if (x->colReportedFor == t) return false;
  x->colReportedFor = t;
  if (x->matrixColName)
    object_error(ob(x), "cannot find matrix column '%s'", x->matrixColName->s_name);
  else
    object_error(ob(x), "cannot find matrix column %d", *col);
  return false;
}

// ---------------------------------------------------------------------------------------------
// Data methods: the track messages' table (hxtrack.h), dispatched by the message's name
// ---------------------------------------------------------------------------------------------

// Moves a data-changing message to the main thread (at once when already there).
void onMainThread(RixaTrackObjectSt *x, void (*fn)(RixaTrackObjectSt *, t_symbol *, long, t_atom *),
                  t_symbol *s, long ac, t_atom *av) {
  if (systhread_ismainthread()) return fn(x, s, ac, av);
  if (ac > SHRT_MAX) return object_error(ob(x), "too many arguments in message %s", s->s_name);
  defer_medium(x, asMethod(fn), s, short(ac), av);
}

void runEdit(RixaTrackObjectSt *x, t_symbol *s, long ac, t_atom *av) {
  const MaxrixaTrackMessageSt *m = maxrixaTrack_message(s);
  TrackAccess access(x, true);
  RixaTrackSt *t = access.track();
  if (!m || !t) return;
  if (const char *why = rixaTrackMsg_refusal(t, s, ac, av))
    return object_error(ob(x), "invalid arguments for %s: %s", s->s_name, why);
  int row = RIXA_ALL, col = RIXA_ALL;
  if (!m->body.selects() || selection(x, t, &row, &col)) maxrixaTrack_runEdit(m, t, row, col, ac, av);
}

void runQuery(RixaTrackObjectSt *x, const MaxrixaTrackMessageSt *m, long ac, t_atom *av) {
  RixaAtomList list;
  long prefixc = 0;
  if (m->prefix) {
    t_atom word;
    atom_setsym(&word, gensym(m->prefix));
    prefixc = 1;
    if (!rixaTrackQuery_start(&list, 1, &word, m->name)) return;
  }
  {
    TrackAccess access(x, false);
    RixaTrackSt *t = access.track();
    if (!t) return;
    if (const char *why = rixaTrackMsg_refusal(t, gensym(m->name), ac, av))
      return object_error(ob(x), "invalid arguments for %s: %s", m->name, why);
    int row = RIXA_ALL, col = RIXA_ALL;
    if (!m->body.selects() || selection(x, t, &row, &col))
      maxrixaTrack_runQuery(m, t, row, col, ac, av, &list);
  }
  maxrixaTrack_send(x->dataOutlet, &list, prefixc);
}

void rixatrack_data(RixaTrackObjectSt *x, t_symbol *s, long ac, t_atom *av) {
  const MaxrixaTrackMessageSt *m = maxrixaTrack_message(s);
  if (!m) return;
  if (!maxrixaTrack_argsFit(m, ac, av)) return object_error(ob(x), "invalid arguments for %s", s->s_name);
  if (maxrixaTrack_isQuery(m))
    runQuery(x, m, ac, av);
  else
    onMainThread(x, runEdit, s, ac, av);
}

// ---------------------------------------------------------------------------------------------
// Properties, info, index queries, files and print
// ---------------------------------------------------------------------------------------------

// "get" + property name: the name and its values out of the parameter outlet.
void _rixatrack_getprop(RixaTrackObjectSt *x, t_symbol *s, long ac, t_atom *av) {
  if (!rixaTrackMsg_checkArgs(s, ac, av)) return object_error(ob(x), "invalid arguments for %s", s->s_name);
  int prop = rixaTrackMsg_getPropId(s);
  t_atom values[RIXA_PROP_MAX_ATOMS];
  int n;
  {
    TrackAccess access(x, false);
    if (!access.track()) return;
    n = rixaTrackMsg_getProp(access.track(), values, prop, ac, av);
  }
  if (n > 0) outlet_anything(x->paramOutlet, rixaTrackMsg_getPropName(prop), short(n), values);
}

void runSetProp(RixaTrackObjectSt *x, t_symbol *s, long ac, t_atom *av) {
  TrackAccess access(x, true);
  if (access.track() && rixaTrackMsg_setProp(access.track(), rixaTrackMsg_getPropId(s), ac, av) < 0)
    object_error(ob(x), "invalid arguments for track property '%s'", s->s_name);
}

void _rixatrack_setprop(RixaTrackObjectSt *x, t_symbol *s, long ac, t_atom *av) {
  onMainThread(x, runSetProp, s, ac, av);
}

void collectInfo(t_atom *key, t_atom *value, void *user) {
  static_cast<std::vector<std::pair<t_atom, t_atom>> *>(user)->push_back({*key, *value});
}

// "getinfo" [key]: the entries copied under the info lock, sent after it and the container's
// lock are released.
void rixatrack_getinfo(RixaTrackObjectSt *x, t_symbol *s, long ac, t_atom *av) {
  if (!rixaTrackMsg_checkArgs(s, ac, av)) return object_error(ob(x), "invalid arguments for %s", s->s_name);
  std::vector<std::pair<t_atom, t_atom>> entries;
  {
    TrackAccess access(x, false);
    RixaTrackSt *t = access.track();
    if (!t) return;
    pthread_rwlock_rdlock(&t->infoLock);
    if (ac > 0 && rixaAtom_isSymbol(av)) {
      t_atom value;
      if (rixaTrack_getInfo(t, av->a_w.w_sym, &value)) entries.push_back({*av, value});
    } else {
      rixaHash_apply(&t->info, collectInfo, &entries);
    }
    pthread_rwlock_unlock(&t->infoLock);
  }
  for (auto &[key, value] : entries)
    if (rixaAtom_isSymbol(&key)) outlet_anything(x->infoOutlet, key.a_w.w_sym, 1, &value);
}

enum IndexQuery { kIndex, kNextIndex, kFloatIndex };

template <IndexQuery Which>
void rixatrack_index(RixaTrackObjectSt *x, t_symbol *s, long ac, t_atom *av) {
  // One finite time: the object says what else is wrong, in one line.
  if (ac != 1 || !av || !rixaAtom_isFinite(av))
    return object_error(ob(x), "invalid arguments for %s: one time in ms", s->s_name);
  const double time = atom_getfloat(av);
  int32_t index;
  double fraction = 0;
  {
    TrackAccess access(x, false);
    if (!access.track()) return;
    if (Which == kIndex)
      index = rixaTrack_getCurrentIndex(access.track(), time, -1);
    else if (Which == kNextIndex)
      index = rixaTrack_getNextIndex(access.track(), time, -1);
    else
      index = rixaTrack_getInterIndex(access.track(), time, -1, &fraction);
  }
  if (index < 0) return;
  if (Which == kFloatIndex)
    outlet_float(x->dataOutlet, float(index) + float(fraction));
  else
    outlet_int(x->dataOutlet, index);
}

void runFile(RixaTrackObjectSt *x, t_symbol *s, long ac, t_atom *av) {
  bool reading = s == gensym("read");
  {
    // No dialog for an object that has no track to read into or write.
    TrackAccess access(x, false);
    if (!access.track()) return;
  }
  char path[HXFILE_PATH_MAX];
  const t_atom *args = av;
  bool resolved =
      reading ? maxrixaGlue_fileToRead(ob(x), ac, args, path, "empty Rixa container in message read")
              : maxrixaGlue_fileToWrite(ob(x), ac, args, path, "empty Rixa container in message write");
  if (!resolved) return;
  TrackAccess access(x, true);
  if (!access.track()) return;
  if (reading)
    maxrixaTrack_readPath(access.track(), path, ac, args, ob(x));
  else
    maxrixaTrack_writePath(access.track(), path, ob(x));
}

void rixatrack_file(RixaTrackObjectSt *x, t_symbol *s, long ac, t_atom *av) {
  onMainThread(x, runFile, s, ac, av);
}

void _rixatrack_print(RixaTrackObjectSt *x, t_symbol *s, long ac, t_atom *) {
  // Arguments are refused by the object itself, in one line.
  if (ac > 0) return object_error(ob(x), "invalid arguments for %s", s->s_name);
  RixaLineSt line;
  rixaLine_init(&line);
  {
    TrackAccess access(x, false);
    const RixaTrackSt *t = access.track();
    if (!t) return;
    const RixaContainerSt *c = &x->base.client.containerObject->container;
    int32_t buffer = x->base.client.bufferIndex;
    if (t->name)
      rixaLine_add(&line, "Rixa track '%s' (buffer %d/%d)", t->name->s_name, buffer + 1, c->numBuffers);
    else
      rixaLine_add(&line, "unnamed Rixa track (buffer %d/%d)", buffer + 1, c->numBuffers);
    if (t->capacity < 1) {
      rixaLine_add(&line, " no temporal data");
    } else {
      rixaLine_add(&line, " of %d/%d %s", t->size, t->capacity, t->timeTags ? "time-tagged" : "sampled");
      if (t->mxRows > 1 || t->mxCols > 1)
        rixaLine_add(&line, " %d%s x %d", t->mxRows, t->mxVarRows ? "*" : "", t->mxCols);
      rixaTrackShape_describeKind(&line, t);
    }
  }
  object_post(ob(x), "%s", line.text);
}

// ---------------------------------------------------------------------------------------------
// Editor window: a patcher window made by class name with one tovel box of the editor module,
// pointed at this object's container, buffer and track by ordinary messages. Every object made for
// it is checked before use, since the user may close the window at any time.
// ---------------------------------------------------------------------------------------------

constexpr int32_t kEditorWidth = 400, kEditorHeight = 300;
// Beyond the 20 pixels of the owning patcher's title bar, so that the patcher stays in sight.
constexpr double kEditorOffset = 40;

bool alive(t_object *o, const char *className) { return o && object_classname_compare(o, gensym(className)); }

void stopHearing(RixaTrackObjectSt *x, t_object **from) {
  if (*from) object_detach_byptr(x, *from);
  *from = nullptr;
}

// Sends a message to the editor's box while it is still there.
void toEditor(RixaTrackObjectSt *x, const char *msg, std::vector<t_atom> atoms) {
  if (!alive(x->editorBox, "tovel")) return;
  object_method_typed(x->editorBox, gensym(msg), long(atoms.size()), atoms.empty() ? nullptr : atoms.data(),
                      nullptr);
}

t_atom symAtom(const char *s) { return rixaAtom_symbol(gensym(s)); }

// Where the user left the window, for the next opening.
void rememberPlace(RixaTrackObjectSt *x) {
  long ac = 0;
  t_atom *av = nullptr;
  if (alive(x->editorPatcher, "jpatcher") &&
      object_attr_getvalueof(x->editorPatcher, gensym("rect"), &ac, &av) == MAX_ERR_NONE && ac >= 4)
    for (int i = 0; i < 4; ++i) x->editorRect[i] = int32_t(atom_getfloat(&av[i]));
  sysmem_freeptr(av);
}

// Hides the window and frees its box, then its patcher.
void closeEditor(RixaTrackObjectSt *x) {
  rememberPlace(x);
  t_object *box = x->editorBox, *patcher = x->editorPatcher;
  if (alive(patcher, "jpatcher")) object_method_typed(patcher, gensym("invis"), 0, nullptr, nullptr);
  stopHearing(x, &x->editorPatcher);
  stopHearing(x, &x->editorView);
  stopHearing(x, &x->editorBox);
  if (alive(box, "tovel")) object_free(box);
  if (alive(patcher, "jpatcher")) object_free(patcher);
}

// The window's place: unless one was kept, below and right of the patcher that was clicked in.
void placeEditor(RixaTrackObjectSt *x, t_object *clickedView) {
  int32_t *r = x->editorRect;
  t_object *owner =
      clickedView && object_isvalid(clickedView) ? patcherview_get_patcher(clickedView) : nullptr;
  if (r[0] == 0 && r[1] == 0 && owner && object_isvalid(owner)) {
    long ac = 0;
    t_atom *av = nullptr;
    if (object_attr_getvalueof(owner, gensym("rect"), &ac, &av) == MAX_ERR_NONE && ac >= 2) {
      r[0] = int32_t(atom_getfloat(&av[0]) + kEditorOffset);
      r[1] = int32_t(atom_getfloat(&av[1]) + 20 + kEditorOffset);
    }
    sysmem_freeptr(av);
  }
  if (r[2] == 0) r[2] = kEditorWidth;
  if (r[3] == 0) r[3] = kEditorHeight;
}

// A new window with its box; leaves the object without a window, with an error, when either
// cannot be made.
void makeEditor(RixaTrackObjectSt *x, t_object *clickedView) {
  // A patcher left behind by a window whose view was closed goes first.
  closeEditor(x);
  placeEditor(x, clickedView);
  const int32_t *r = x->editorRect;
  // clang-format off
  std::vector<t_atom> settings = {
      symAtom("@defrect"), rixaAtom_long(r[0]), rixaAtom_long(r[1]), rixaAtom_long(r[2]), rixaAtom_long(r[3]),
      symAtom("@title"), symAtom("rixa editor"),
      symAtom("@locked"), rixaAtom_long(1),
      symAtom("@noedit"), rixaAtom_long(1),
      symAtom("@enablehscroll"), rixaAtom_long(0),
      symAtom("@enablevscroll"), rixaAtom_long(0),
      symAtom("@toolbarheight"), rixaAtom_long(0),
      symAtom("@toolbarvisible"), rixaAtom_long(0)};
  // clang-format on
  t_dictionary *d = dictionary_new();
  t_object *patcher = nullptr;
  if (d) {
    attr_args_dictionary(d, short(settings.size()), settings.data());
    t_atom arg;
    atom_setobj(&arg, d);
    patcher = static_cast<t_object *>(object_new_typed(CLASS_NOBOX, gensym("jpatcher"), 1, &arg));
    object_free(d);
  }
  if (!alive(patcher, "jpatcher")) return object_error(ob(x), "cannot open the editor window");
  t_object *box = newobject_sprintf(patcher, "@maxclass tovel @patching_rect 0 0 %d %d", r[2], r[3]);
  if (!alive(box, "tovel")) {
    object_free(patcher);
    return object_error(ob(x), "cannot create the editor in its window");
  }
  x->editorPatcher = patcher;
  x->editorBox = box;
}

void rixatrack_showEditor(RixaTrackObjectSt *x) {
  if (alive(x->editorPatcher, "jpatcher"))
    object_method_typed(x->editorPatcher, gensym("vis"), 0, nullptr, nullptr);
}

// Opens the window when there is none, then points its box at this object's container, buffer and
// track and brings the window to the front.
void rixatrack_createEditor(RixaTrackObjectSt *x, t_symbol *, long ac, t_atom *av) {
  if (!alive(x->editorBox, "tovel"))
    makeEditor(x, ac > 0 && av[0].a_type == A_OBJ ? av[0].a_w.w_obj : nullptr);
  if (!x->editorBox) return;
  t_symbol *name;
  int32_t buffer, track;
  pthread_mutex_lock(&x->base.client.lock);
  name = x->base.client.containerName;
  buffer = x->base.client.bufferIndex;
  track = x->track.trackIndex;
  pthread_mutex_unlock(&x->base.client.lock);
  toEditor(x, "windresize", {rixaAtom_long(1)});
  if (alive(x->editorBox, "tovel")) object_attach_byptr(x, x->editorBox);
  toEditor(x, "refer", name ? std::vector<t_atom>{symAtom(name->s_name)} : std::vector<t_atom>{});
  toEditor(x, "bufferindex", {rixaAtom_long(buffer + 1)});
  toEditor(x, "foremost", {rixaAtom_long(track + 1)});
  toEditor(x, "view", {rixaAtom_long(0), symAtom("visible"), rixaAtom_long(0)});
  toEditor(x, "tabs", {symAtom("visible"), rixaAtom_long(0)});
  if (!alive(x->editorPatcher, "jpatcher")) return;
  stopHearing(x, &x->editorView);
  x->editorView = jpatcher_get_firstview(x->editorPatcher);
  object_attach_byptr(x, x->editorPatcher);
  if (x->editorView) object_attach_byptr(x, x->editorView);
  defer_low(x, asMethod(rixatrack_showEditor), nullptr, 0, nullptr);
}

void rixatrack_dblclick(RixaTrackObjectSt *x, t_object *patcherview, t_pt, long) {
  t_atom view;
  atom_setobj(&view, patcherview);
  defer_low(x, asMethod(rixatrack_createEditor), nullptr, 1, &view);
}

// The window's patcher or view going away (the user closed it) leaves the object without a window;
// the next double click makes a new one where this one was.
t_max_err rixatrack_notify(RixaTrackObjectSt *x, t_symbol *s, t_symbol *msg, void *sender, void *data) {
  if (msg == gensym("free") && sender) {
    if (sender == x->editorPatcher || sender == x->editorView) rememberPlace(x);
    if (sender == x->editorPatcher) {
      stopHearing(x, &x->editorPatcher);
      stopHearing(x, &x->editorBox);
      return MAX_ERR_NONE;
    }
    if (sender == x->editorView) {
      stopHearing(x, &x->editorView);
      stopHearing(x, &x->editorBox);
      return MAX_ERR_NONE;
    }
    if (sender == x->editorBox) {
      stopHearing(x, &x->editorBox);
      return MAX_ERR_NONE;
    }
  }
  return maxrixaClient_notify(&x->base, s, msg, sender, data);
}

void rixatrack_assist(RixaTrackObjectSt *, void *, long m, long a, char *s) {
  static const char *const outlets[] = {"track matrix data and prefixed output values", "track info values",
                                        "track parameters"};
  const char *text = m == 1 ? "messages" : a >= 0 && a < 3 ? outlets[a] : "";
  strncpy(s, text, 511);
  s[511] = '\0';
}

// ---------------------------------------------------------------------------------------------
// Attributes
// ---------------------------------------------------------------------------------------------

t_max_err getTrackPropAttribute(RixaTrackObjectSt *x, t_object *attr, long *count, t_atom **atoms) {
  if (!count || !atoms) return MAX_ERR_GENERIC;
  t_symbol *name = attr_getname(attr);
  int prop = rixaTrackMsg_getPropId(name);
  t_atom values[RIXA_PROP_MAX_ATOMS];
  int n = 0;
  {
    TrackAccess access(x, false, false);
    if (prop <= 0) {
      atom_setlong(values, 777);
      n = 1;
    } else if (access.track()) {
      n = rixaTrackMsg_getProp(access.track(), values, prop, 0, nullptr);
    } else if (prop == RIXA_PROP_NAME) {
      atom_setsym(values, gensym("<unconnected>"));
      n = 1;
    }
  }
  t_atom *out = maxrixaGlue_getterAtoms(count, atoms, n);
  if (!out) return MAX_ERR_GENERIC;
  for (int i = 0; i < n; i++) out[i] = values[i];
  return MAX_ERR_NONE;
}

t_max_err setTrackPropAttribute(RixaTrackObjectSt *x, t_object *attr, long count, t_atom *atoms) {
  t_symbol *name = attr_getname(attr);
  const int prop = rixaTrackMsg_getPropId(name);
  // A fixed property is refused with or without a track, so that "@maxsize 5" never passes unseen.
  // The line said it all: the host adds none.
  if (!rixaTrackMsg_setProp(nullptr, prop, count, atoms)) {
    object_error(ob(x), "cannot change immutable track property '%s'", name->s_name);
    return MAX_ERR_NONE;
  }
  TrackAccess access(x, true, false);
  if (access.track() && rixaTrackMsg_setProp(access.track(), prop, count, atoms) < 0)
    object_error(ob(x), "invalid arguments for track property '%s'", name->s_name);
  return MAX_ERR_NONE;
}

t_max_err getTrackIdAttribute(RixaTrackObjectSt *x, t_object *, long *count, t_atom **atoms) {
  if (!count || !atoms) return MAX_ERR_GENERIC;
  pthread_mutex_lock(&x->base.client.lock);
  t_atom id = x->track.trackId;
  pthread_mutex_unlock(&x->base.client.lock);
  long n = id.a_type == A_NOTHING ? 0 : 1;
  t_atom *out = maxrixaGlue_getterAtoms(count, atoms, n);
  if (!out) return MAX_ERR_GENERIC;
  if (n) out[0] = id;
  return MAX_ERR_NONE;
}

t_max_err setTrackIdAttribute(RixaTrackObjectSt *x, t_object *, long count, t_atom *atoms) {
  if (count != 1 || !maxrixaClient_trackIdFits(&x->base, atoms)) {
    object_error(ob(x), "invalid or missing argument for trackid: a track name, or a track number from 1");
    return MAX_ERR_NONE;
  }
  maxrixaClient_setTrackId(&x->base, &x->track, atoms);
  return MAX_ERR_NONE;
}

// The empty symbol stands for every row or column.
t_atom selectionAtom(int32_t index, t_symbol *name) {
  t_atom a;
  if (name)
    atom_setsym(&a, name);
  else if (index == RIXA_ALL)
    atom_setsym(&a, gensym(""));
  else
    atom_setlong(&a, index);
  return a;
}

// "matrixrow" and "matrixcol": a number, the empty symbol (or nothing) for all, and for columns a
// name looked up on the next track a method works on.
template <bool Column>
t_max_err getSelectionAttribute(RixaTrackObjectSt *x, t_object *, long *count, t_atom **atoms) {
  if (!count || !atoms) return MAX_ERR_GENERIC;
  t_atom *out = maxrixaGlue_getterAtoms(count, atoms, 1);
  if (!out) return MAX_ERR_GENERIC;
  pthread_mutex_lock(&x->base.client.lock);
  *out = Column ? selectionAtom(x->matrixCol, x->matrixColName) : selectionAtom(x->matrixRow, nullptr);
  pthread_mutex_unlock(&x->base.client.lock);
  return MAX_ERR_NONE;
}

template <bool Column>
t_max_err setSelectionAttribute(RixaTrackObjectSt *x, t_object *, long count, t_atom *atoms) {
  pthread_mutex_lock(&x->base.client.lock);
  int32_t *index = Column ? &x->matrixCol : &x->matrixRow;
  bool all = count < 1 || !atoms || (atoms->a_type == A_SYM && atoms->a_w.w_sym == gensym(""));
  if (all || rixaAtom_isNumber(atoms)) {
    *index = all ? RIXA_ALL : rixaAtom_int32(atoms);
    if (Column) {
      x->matrixColName = nullptr;
      x->colReportedFor = nullptr;
    }
  } else if (Column && rixaAtom_isSymbol(atoms)) {
    x->matrixColName = atoms->a_w.w_sym;
    x->matrixCol = -1;
    x->colResolvedFor = nullptr;
    x->colReportedFor = nullptr;
  }
  pthread_mutex_unlock(&x->base.client.lock);
  return MAX_ERR_NONE;
}

t_max_err getMxRowAttribute(RixaTrackObjectSt *x, t_object *attr, long *count, t_atom **atoms) {
  return getSelectionAttribute<false>(x, attr, count, atoms);
}
t_max_err setMxRowAttribute(RixaTrackObjectSt *x, t_object *attr, long count, t_atom *atoms) {
  return setSelectionAttribute<false>(x, attr, count, atoms);
}
t_max_err getMxColAttribute(RixaTrackObjectSt *x, t_object *attr, long *count, t_atom **atoms) {
  return getSelectionAttribute<true>(x, attr, count, atoms);
}
t_max_err setMxColAttribute(RixaTrackObjectSt *x, t_object *attr, long count, t_atom *atoms) {
  return setSelectionAttribute<true>(x, attr, count, atoms);
}

// ---------------------------------------------------------------------------------------------
// New, free and set-up
// ---------------------------------------------------------------------------------------------

void *_rixatrack_new(t_symbol *, long ac, t_atom *av) {
  auto *x = static_cast<RixaTrackObjectSt *>(object_alloc(s_class));
  if (!x) return nullptr;
  maxrixaClient_init(&x->base);
  maxrixaClient_addTrack(&x->base, &x->track, nullptr, x, "track");
  x->matrixRow = RIXA_ALL;
  x->matrixCol = RIXA_ALL;
  x->matrixColName = nullptr;
  x->colResolvedFor = nullptr;
  x->colReportedFor = nullptr;
  x->paramOutlet = outlet_new(x, nullptr);
  x->infoOutlet = outlet_new(x, nullptr);
  x->dataOutlet = outlet_new(x, nullptr);
  x->editorBox = x->editorPatcher = x->editorView = nullptr;
  for (int32_t &side : x->editorRect) side = 0;
  long leading = attr_args_offset(short(ac), av);
  if (leading > 0 && rixaAtom_isSymbol(av)) maxrixaClient_setContainerName(&x->base, av->a_w.w_sym);
  if (leading > 1) {
    t_atom id = av[1];
    // A track past the last is waited for, as tracks come: only an id that names none is refused.
    if (maxrixaClient_trackIdFits(&x->base, &id, false))
      maxrixaClient_setTrackId(&x->base, &x->track, &id);
    else
      object_error(ob(x), "invalid track id: a track name, or a track number from 1");
  }
  attr_args_process(x, short(ac), av);
  return x;
}

void _rixatrack_free(RixaTrackObjectSt *x) {
  closeEditor(x);
  maxrixaClient_deinit(&x->base);
}

}  // namespace

HOST_EXPORT void ext_main(void *) {
  if (class_findbyname(CLASS_BOX, gensym("rixa.track"))) return;
  maxrixaTrack_init();
  t_class *c = class_new("rixa.track", asMethod(_rixatrack_new), asMethod(_rixatrack_free),
                         long(sizeof(RixaTrackObjectSt)), nullptr, A_GIMME, 0);
  if (!c) return;
  maxrixaClient_initClass(c);
  class_addmethod(c, asMethod(rixatrack_notify), "notify", A_CANT, 0);
  class_addmethod(c, asMethod(rixatrack_assist), "assist", A_CANT, 0);
  class_addmethod(c, asMethod(rixatrack_dblclick), "mousedoubleclick", A_CANT, 0);
  int messages = 0;
  const MaxrixaTrackMessageSt *message = maxrixaTrack_messages(&messages);
  for (int i = 0; i < messages; ++i)
    class_addmethod(c, asMethod(rixatrack_data), message[i].name, A_GIMME, 0);
  // Every property of the table: its query, its setter when settable, and its attribute, which
  // goes through the one setter that refuses the fixed properties by name.
  for (int prop = 1; prop < RIXA_PROP_COUNT; ++prop) {
    const std::string name = rixaTrackProperties[prop].name;
    class_addmethod(c, asMethod(_rixatrack_getprop), ("get" + name).c_str(), A_GIMME, 0);
    if (rixaTrackProperties[prop].settable)
      class_addmethod(c, asMethod(_rixatrack_setprop), name.c_str(), A_GIMME, 0);
  }
  class_addmethod(c, asMethod(rixatrack_getinfo), "getinfo", A_GIMME, 0);
  class_addmethod(c, asMethod(rixatrack_file), "read", A_GIMME, 0);
  class_addmethod(c, asMethod(rixatrack_file), "write", A_GIMME, 0);
  class_addmethod(c, asMethod(rixatrack_index<kIndex>), "getindex", A_GIMME, 0);
  class_addmethod(c, asMethod(rixatrack_index<kNextIndex>), "getnextindex", A_GIMME, 0);
  class_addmethod(c, asMethod(rixatrack_index<kFloatIndex>), "getfloatindex", A_GIMME, 0);
  class_addmethod(c, asMethod(_rixatrack_print), "print", A_GIMME, 0);

  // In the inspector's order; a stable sort keeps the table's order among equal places.
  std::vector<const RixaTrackPropertySt *> attributes;
  for (int prop = 1; prop < RIXA_PROP_COUNT; ++prop) attributes.push_back(&rixaTrackProperties[prop]);
  std::stable_sort(attributes.begin(), attributes.end(),
                   [](const RixaTrackPropertySt *a, const RixaTrackPropertySt *b) {
                     return atoi(a->order) < atoi(b->order);
                   });
  for (const RixaTrackPropertySt *a : attributes) {
    class_addattr(c, attr_offset_new(a->name, gensym(a->type), ATTR_SET_OPAQUE_USER,
                                     asMethod(getTrackPropAttribute), asMethod(setTrackPropAttribute), -1));
    CLASS_ATTR_LABEL(c, a->name, 0, a->label);
    CLASS_ATTR_CATEGORY(c, a->name, 0, "Properties");
    CLASS_ATTR_ORDER(c, a->name, 0, a->order);
  }
  for (const RixaTrackPropertySt *a : attributes) {
    const std::string style = a->style;
    if (style.rfind("enum:", 0) == 0)
      CLASS_ATTR_ENUM(c, a->name, 0, style.substr(5).c_str());
    else if (!style.empty())
      CLASS_ATTR_STYLE(c, a->name, 0, style.c_str());
  }

  struct Selection {
    const char *name, *label, *order;
    method get, set;
  };
  const Selection selections[] = {
      {"trackid", "Track Id", "1", asMethod(getTrackIdAttribute), asMethod(setTrackIdAttribute)},
      {"matrixrow", "Matrix Row", "7", asMethod(getMxRowAttribute), asMethod(setMxRowAttribute)},
      {"matrixcol", "Matrix Column", "8", asMethod(getMxColAttribute), asMethod(setMxColAttribute)},
  };
  for (const Selection &s : selections) {
    class_addattr(c, attr_offset_new(s.name, gensym("atom"), 0, s.get, s.set, -1));
    CLASS_ATTR_LABEL(c, s.name, 0, s.label);
    CLASS_ATTR_ORDER(c, s.name, 0, s.order);
  }
  for (const char *word :
       {"", "<unconnected>", "all", "notime", "nomatrix", "nolabel", "time", "matrix", "label"})
    gensym(word);
  for (int i = 0; i < messages; ++i)
    if (message[i].prefix) gensym(message[i].prefix);
  if (class_register(CLASS_BOX, c) != MAX_ERR_NONE) {
    class_free(c);
    return;
  }
  s_class = c;
}
