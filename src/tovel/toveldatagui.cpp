// The registry of the editors' data-access tables, the rules saying which interfaces can show a
// track or a buffer~, the read and edit brackets, and what the table units share.
#include "toveldatagui.h"

#include <stdarg.h>
#include <stdio.h>

#include <algorithm>
#include <array>
#include <vector>

#include "audiobuffer.h"
#include "rixarelaxed.h"
#include "toveldataguiprivate.h"

using namespace toveldata;

namespace {

// Every word the box and its tables compare against, interned once so that comparisons are by pointer.
const char *const kWords[] = {"add",
                              "all",
                              "audiobuffergui_config",
                              "autobounds",
                              "rainbow",
                              "append",
                              "autoupdate",
                              "background",
                              "bgcolor",
                              "bordercolor",
                              "bottom",
                              "bounds",
                              "bpf",
                              "buffer_matrix",
                              "buffer_multiwave",
                              "buffer_pixels",
                              "buffer_wave",
                              "bufferindex",
                              "buffername",
                              "center",
                              "clear",
                              "color",
                              "colormode",
                              "columns",
                              "config",
                              "content",
                              "cue",
                              "current",
                              "cursor",
                              "default",
                              "delete",
                              "depth",
                              "depth_max",
                              "depth_min",
                              "domain",
                              "domainruler",
                              "domainscrollbar",
                              "dscroll",
                              "duration",
                              "edit",
                              "",
                              "end",
                              "fgcolor",
                              "fgcolorgradient",
                              "fontsize",
                              "foremost",
                              "grid",
                              "grid_color",
                              "grid_visible",
                              "gui",
                              "header",
                              "header_bgcolor",
                              "header_fgcolor",
                              "header_bordercolor",
                              "header_visible",
                              "horizontal",
                              "index",
                              "infopanel",
                              "interface",
                              "interfaces",
                              "juxtaposed",
                              "label",
                              "layout",
                              "left",
                              "lines",
                              "lock",
                              "max",
                              "maxsize",
                              "markers",
                              "matrix",
                              "milliseconds",
                              "min",
                              "minutes",
                              "multibpf",
                              "multiwave",
                              "name",
                              "none",
                              "offset",
                              "opacity",
                              "orientation",
                              "paramcols",
                              "peaks",
                              "pixels",
                              "pitch",
                              "points",
                              "position",
                              "range",
                              "rangeruler",
                              "redraw",
                              "region",
                              "remove",
                              "reset",
                              "right",
                              "rows",
                              "ruler",
                              "samplerate",
                              "sampleperiod",
                              "sampleoffset",
                              "score",
                              "scrollbars",
                              "scrollbars_visible",
                              "scrollzoom",
                              "seconds",
                              "selection",
                              "set",
                              "shape",
                              "showmean",
                              "showcolnames",
                              "size",
                              "solo",
                              "sonogram",
                              "spectrogram",
                              "split",
                              "start",
                              "staves",
                              "step",
                              "steps",
                              "storeparams",
                              "style",
                              "summary",
                              "superposed",
                              "table",
                              "tabs",
                              "thickness",
                              "traces",
                              "~",
                              "time",
                              "timetagged",
                              "tool",
                              "toolbar",
                              "toolbar_visible",
                              "top",
                              "unit",
                              "value",
                              "vertical",
                              "view",
                              "viewconfig",
                              "visible",
                              "visibleindices",
                              "zeropeaks",
                              "wave"};

// Maps an interface's name symbol to its table. Registration and lookup both return early until
// s_registryMade is set, so neither touches this hash before its init has succeeded.
RixaHashSt interfacesTable;
bool s_registryMade = false;

// ---- Brackets of the calling thread, innermost last.
struct Pending {
  RixaTrackSt *track;  // one reference held until announced
  int32_t code;
  t_symbol *subject;
  bool withSubject;  // rixaTrack_callListeners rather than rixaTrack_changed
};
// One open begin/end pair on this thread. An inner bracket on a container is recorded too, so that
// its end finds a match, but it neither takes nor drops the lock. Announcements gather in the
// bracket that holds the lock for editing.
struct Bracket {
  RixaContainerSt *container;
  bool edit;
  bool holds;    // this bracket took the lock (an inner one rides on its outer one)
  bool allowed;  // writers may change data inside it
  std::vector<Pending> pending;
};
// Per thread, so a bracket has to be ended on the thread that began it; an end called elsewhere
// finds nothing here and reports an error.
thread_local std::vector<Bracket> t_brackets;

// Any bracket on the container counts here, read or edit. openBracket uses the result to tell
// whether this thread already holds the lock. The pointer is into t_brackets, so a push or erase
// can invalidate it.
Bracket *innermost(RixaContainerSt *c) {
  for (auto it = t_brackets.rbegin(); it != t_brackets.rend(); ++it)
    if (it->container == c) return &*it;
  return nullptr;
}

// The bracket a writer's announcements go to: the outermost allowed edit bracket on the container.
Bracket *editBracket(RixaContainerSt *c) {
  // A lock-holding bracket is one opened with no outer bracket on its container. If that one was a
  // read, nothing matches and the result is null, even when an edit bracket was begun inside it.
  for (auto &b : t_brackets)
    if (b.container == c && b.edit && b.holds) return b.allowed ? &b : nullptr;
  return nullptr;
}

// The first bracket on a container takes its lock, exclusive for an edit and shared for a read.
// Later ones on the same thread ride on it: a read or edit inside an edit, or a read inside a
// read, does not lock again.
void openBracket(void *track, RixaContainerSt *c, bool edit) {
  Bracket *outer = innermost(c);
  Bracket b{c, edit, false, false, {}};
  if (!outer) {
    b.holds = true;
    b.allowed = edit;
    // A null container has no lock to take, yet its bracket still counts as holding, so edits and
    // announcements work the same way without one.
    if (c) edit ? rixaContainer_lockExclusive(c) : rixaContainer_lockShared(c);
  } else if (edit && !editBracket(c)) {
    // Turning the shared lock into an exclusive one here would make the thread wait for itself.
    // The refused bracket is still pushed, so its end stays balanced, while editable() turns down
    // the writes made inside it.
    object_error(nullptr,
                 "track data: an edit cannot begin inside a read bracket of its container; not edited");
  }
  t_brackets.push_back(std::move(b));
  // Done once the container is locked, and for inner brackets as well: a borrowed track's data
  // pointer and size are taken afresh from its outer track, whose storage may have changed since
  // the last bracket.
  if (track) resolveBorrowed(trackOf(track));
}

void closeBracket(RixaContainerSt *c, bool edit) {
  // Takes the innermost bracket of the same container and kind, so brackets on different
  // containers may end in an order other than strict nesting.
  auto it = std::find_if(t_brackets.rbegin(), t_brackets.rend(),
                         [c, edit](const Bracket &b) { return b.container == c && b.edit == edit; });
  if (it == t_brackets.rend()) {
    object_error(nullptr, "track data: %s bracket ended that was never begun; left as it is",
                 edit ? "edit" : "read");
    return;
  }
  // The bracket is moved out and erased before listeners run. They may open brackets of their own,
  // which can reallocate t_brackets, and they must not find this one still open.
  Bracket b = std::move(*it);
  // A reverse iterator's base() is the element after it, so the iterator is stepped once to make
  // base() name the bracket itself.
  t_brackets.erase(std::next(it).base());
  // An inner bracket ends here. The lock and the pending announcements belong to its outer
  // bracket, which delivers them when it closes.
  if (!b.holds) return;
  if (c) rixaContainer_unlock(c);
  // Listeners run after the lock is gone; each announced track was kept alive for it.
  for (const Pending &p : b.pending) {
    if (p.withSubject) {
      t_atom subject;
      atom_setsym(&subject, p.subject);
      rixaTrack_callListeners(p.track, p.code, &subject);
    } else {
      rixaTrack_changed(p.track, p.code);
    }
    // Gives back the reference that queue() took; this may be the last one, so the track is not
    // used after it.
    rixaTrack_release(p.track);
  }
}

// Stores an announcement for closeBracket to deliver. Repeats are merged by track, code, subject
// and form, so a writer that changes 100 values with the same code causes one call to the
// listeners.
void queue(RixaTrackSt *t, RixaContainerSt *c, int32_t code, t_symbol *subject, bool withSubject) {
  Bracket *b = editBracket(c);
  // Without an allowed edit bracket the announcement is dropped silently; editable() is where the
  // error is reported.
  if (!b) return;
  // A borrowed track's values lie in its outer track's storage, so an edit of one changes both.
  // The outer track is queued first and its listeners are told first.
  if (RixaTrackSt *outer = borrowedFrom(t)) queue(outer, c, code, subject, withSubject);
  for (const Pending &p : b->pending)
    if (p.track == t && p.code == code && p.subject == subject && p.withSubject == withSubject) return;
  rixaTrack_retain(t);
  b->pending.push_back({t, code, subject, withSubject});
}

// ---- Possibility rules.
using Shape = EditorDataShape;

// The values fill EditorDataShape in order, so this list has to follow the order of its fields. It
// reads the track directly and takes no lock itself.
Shape shapeOf(const RixaTrackSt *t) {
  return {t->timeTags != nullptr,
          t->mxData != nullptr,
          t->mxVarRows != nullptr,
          t->nonNumType == RIXA_NONNUM_LABEL,
          rixaTrack_getMxColIndexByName(t, sym().pitch) >= 0,
          rixaTrack_getMxColIndexByName(t, sym().duration) >= 0,
          t->mxRows,
          t->mxCols,
          t->sampleRate};
}

// The default before it is checked against the rules.
t_symbol *preferredInterface(const Shape &s) {
  if (!s.data) return kindSymbol(editorKind_matrix);
  if (!s.tagged) {
    // Without time tags, the choice for a single column goes by rows: 1 gives wave, 2 to 8 give
    // multiwave, 9 or more give sonogram. Any other column count gives matrix.
    if (s.cols != 1) return kindSymbol(editorKind_matrix);
    return kindSymbol(s.rows == 1  ? editorKind_wave
                      : s.rows > 8 ? editorKind_sonogram
                                   : editorKind_multiwave);
  }
  if (s.cols == 1 && s.rows == 1) return kindSymbol(editorKind_bpf);
  // n is the length of a frame that is a plain row or column: 12 rows by 1 column and 1 row by 12
  // columns both give 12. A true matrix such as 4 by 3 gives 0 and falls to the matrix view.
  int64_t n = s.cols == 1 && s.rows > 1 ? s.rows : s.rows == 1 && s.cols > 1 ? s.cols : 0;
  if (n == 0) return kindSymbol(editorKind_matrix);
  // Order matters: a pitch column wins over labels, and labels win over size. A vector of 12 with
  // neither becomes a sonogram, one of 8 a multibpf.
  if (s.pitch) return kindSymbol(editorKind_score);
  if (s.labels) return kindSymbol(editorKind_markers);
  return kindSymbol(n > 8 ? editorKind_sonogram : editorKind_multibpf);
}

}  // namespace

namespace toveldata {

const Symbols &sym() {
  // Built on the first call and kept for the life of the process. The values fill the fields of
  // Symbols in order, so a new symbol has to go in at the same place in both.
  static const Symbols s = {gensym("add"),        gensym("remove"),     gensym(""),
                            gensym("pitch"),      gensym("duration"),   gensym("Index"),
                            gensym("outerTrack"), gensym("outerFrame"), gensym("spectrogram")};
  return s;
}

// The symbols are interned once and then indexed by kind, so row k of editorViewKinds has to
// describe the kind whose value is k.
t_symbol *kindSymbol(EditorViewKind kind) {
  static const auto symbols = [] {
    std::array<t_symbol *, editorViewKindCount> out{};
    for (int k = 0; k < editorViewKindCount; ++k) out[size_t(k)] = gensym(editorViewKinds[k].word);
    return out;
  }();
  return symbols[size_t(kind)];
}

// Null means that the track has no labels or no such frame, while a frame whose label is unset
// gives the empty symbol. Callers can so tell "cannot have one" from "has none".
t_symbol *labelOf(const RixaTrackSt *t, int32_t frame) {
  if (!hasLabels(t) || !hasFrame(t, frame)) return nullptr;
  auto *s = static_cast<t_symbol *>(t->nonNumData[frame]);
  return s ? s : sym().empty;
}

void setLabel(RixaTrackSt *t, int32_t frame, const char *text) {
  // A null text is stored as the empty label. A track without labels, or a frame out of range, is
  // left as it is without an error.
  if (hasLabels(t) && hasFrame(t, frame)) t->nonNumData[frame] = gensym(text ? text : "");
}

// The text is interned, so the returned pointer outlives the local buffer and the caller has
// nothing to free. Text longer than the buffer is cut to fit with its terminator.
const char *internedf(const char *format, ...) {
  char text[TOVEL_TEXT_BUFFER_SIZE];
  va_list args;
  va_start(args, format);
  vsnprintf(text, sizeof text, format, args);
  va_end(args);
  return gensym(text)->s_name;
}

// The format stands in for a missing or empty name and must take exactly one int, the column
// index. Both results are symbol names, so neither is to be freed.
const char *columnNameOr(const RixaTrackSt *t, int column, const char *format) {
  t_symbol *name = rixaTrack_getMxColName(t, column);
  if (name && name->s_name[0]) return name->s_name;
  char text[64];
  snprintf(text, sizeof text, format, column);
  return gensym(text)->s_name;
}

// Writers call this before they change data. It tests for this thread's edit bracket on the
// container, not for one begun with this particular track.
bool editable(RixaTrackSt *track, RixaContainerSt *container, const char *what) {
  if (editBracket(container)) return true;
  object_error(nullptr, "track data: %s outside an edit bracket of track '%s'; not changed", what,
               track && track->name ? track->name->s_name : "");
  return false;
}

void announceChanged(RixaTrackSt *track, RixaContainerSt *container, int32_t code) {
  queue(track, container, code, nullptr, false);
}

void announceSubject(RixaTrackSt *track, RixaContainerSt *container, int32_t code, t_symbol *subject) {
  queue(track, container, code, subject, true);
}

int32_t insertFrameAt(RixaTrackSt *t, double time, int32_t *position) {
  // The new frame goes after those at or before its time: with tags 0, 10 and 20, a time of 10
  // gives index 2. A time before the first tag gives -1 + 1, so index 0.
  int32_t at = std::max(rixaTrack_getCurrentIndex(t, time, -1) + 1, 0);
  *position = at;
  // On failure the result is -1, but position already holds the place that was tried. The bracket
  // check and the announcement are left to the caller.
  if (rixaTrack_insert(t, at, 1, 1, 1) < 1) return -1;
  rixaTrack_setTimeTag(t, at, time);
  return at;
}

// Inserts a run of frames with non-decreasing times at one place, or refuses it whole with -1
// before anything changes. Room may be found for fewer than count; inserted then says how many of
// the first times were used.
int32_t insertFramesAt(RixaTrackSt *t, RixaContainerSt *c, int count, const double *times, const char *what,
                       int32_t *inserted) {
  *inserted = 0;
  if (count < 1 || !times) return -1;
  for (int k = 0; k < count; ++k)
    if (!validTime(times[k]) || (k > 0 && times[k] < times[k - 1])) return -1;
  if (!editable(t, c, what)) return -1;
  // With tags 0 and 100, the times 10 and 20 both fit at index 1. The times 10 and 100 are
  // refused, because the last is not before the frame now at that index.
  const int32_t at = std::max(rixaTrack_getCurrentIndex(t, times[0], -1) + 1, 0);
  // The whole run belongs before the frame now at `at`.
  if (at < t->size && !(times[count - 1] < timeTag(t, at))) return -1;
  const int32_t n = rixaTrack_insert(t, at, count, 1, 1);
  if (n < 1) return -1;
  // Each tag is held between its neighbours' tags: the new frames, all at the earlier one's time,
  // take theirs from the last one down.
  for (int32_t k = n - 1; k >= 0; --k) rixaTrack_setTimeTag(t, at + k, times[k]);
  *inserted = n;
  return at;
}

// Gives a frame a new time and moves it to the place that keeps the tags in order, returning its
// new index. The track needs at least one frame, and from must be an index in it.
int32_t moveFrame(RixaTrackSt *t, int32_t from, double time) {
  // The frames at or before the time, without the moved one, come first.
  int32_t last = rixaTrack_getCurrentIndex(t, time, -1);
  // The moved frame is itself counted when it lies at or before the new time, so it is taken off.
  // With tags 0, 10, 20 and 30, moving frame 1 to time 25 gives last 2 and to 2; moving frame 3 to
  // time 5 gives last 0 and to 1.
  int32_t to = last + 1 - (from <= last ? 1 : 0);
  to = std::clamp(to, 0, t->size - 1);
  if (to != from) {
    // Rotate every per-frame vector over the frames between the two places.
    auto rotate = [&](auto *base, int64_t width) {
      // Vectors that this track does not have are skipped. The width is the number of elements per
      // frame, so whole frames are moved.
      if (!base || width <= 0) return;
      int64_t lo = std::min(from, to), hi = std::max(from, to) + 1;
      if (from < to)
        std::rotate(base + lo * width, base + (lo + 1) * width, base + hi * width);
      else
        std::rotate(base + lo * width, base + (hi - 1) * width, base + hi * width);
    };
    // Times and values may be read by the audio thread meanwhile: rotated in a copy, written back
    // with relaxed atomic stores (rixarelaxed.h).
    auto rotateShared = [&](auto *base, int64_t width) {
      if (!base || width <= 0) return;
      int64_t lo = std::min(from, to), hi = std::max(from, to) + 1;
      std::vector<std::remove_pointer_t<decltype(base)>> v(base + lo * width, base + hi * width);
      std::rotate(v.begin(), from < to ? v.begin() + width : v.end() - width, v.end());
      for (size_t i = 0; i < v.size(); ++i) rixaRelaxed_store(base + lo * width + int64_t(i), v[i]);
    };
    // Every per-frame vector has to turn over the same range, or values, row counts, labels and
    // times would no longer belong to the same frame.
    rotateShared(t->mxData, frameStride(t));
    rotate(t->mxVarRows, 1);
    rotate(t->nonNumData, 1);
    rotateShared(t->timeTags, 1);
  }
  // Set after the rotation, since a tag is held between its neighbours' tags and the frame has its
  // right neighbours only now.
  rixaTrack_setTimeTag(t, to, time);
  return to;
}

// Returns the track whose storage this one shows, or null for an ordinary track. The result
// carries no reference of its own.
RixaTrackSt *borrowedFrom(RixaTrackSt *t) {
  // Only the inner tracks of nested matrix views have a rate of 0 without time tags and an outer track.
  if (t->timeTags || t->sampleRate != 0.0) return nullptr;
  t_atom outer;
  pthread_rwlock_rdlock(&t->infoLock);
  int found = rixaTrack_getInfo(t, sym().outerTrack, &outer);
  pthread_rwlock_unlock(&t->infoLock);
  return found && outer.a_type == A_OBJ ? reinterpret_cast<RixaTrackSt *>(outer.a_w.w_obj) : nullptr;
}

// Points a borrowed track at one frame of its outer track without copying; each row of that frame
// becomes a frame here. An outer frame of 5 rows gives a size of 5. Ordinary tracks return
// unchanged.
void resolveBorrowed(RixaTrackSt *t) {
  RixaTrackSt *outer = borrowedFrom(t);
  if (!outer) return;
  // Stays -1 when the info has no frame number, which fails the range test below and leaves the
  // track empty.
  t_atom_long frame = -1;
  pthread_rwlock_rdlock(&t->infoLock);
  rixaTrack_getInfoInt(t, sym().outerFrame, &frame);
  pthread_rwlock_unlock(&t->infoLock);
  // The outer track is kept alive by the inner one, so its storage is too; its frames may be fewer now.
  if (outer->mxData && frame >= 0 && frame < outer->size && outer->mxCols == t->mxCols) {
    t->mxData = rixaTrack_getFrameData(outer, int32_t(frame));
    t->size = t->capacity = frameRows(outer, int32_t(frame));
  } else {
    // Clearing both pointer and size keeps readers from following a pointer into storage that the
    // outer track may have moved or shrunk.
    t->mxData = nullptr;
    t->size = t->capacity = 0;
  }
}

BufferUse::BufferUse(void *object, void *data) : b_(tovel_buffer_resolve(object, data)) {
  if (!b_) return;
  // Readable needs sample memory and at least one frame and one channel, so an empty buffer is
  // entered but has nothing to read.
  readable_ = buffer_enteruse(b_) && b_->b_samples && b_->b_frames > 0 && b_->b_nchans > 0;
}

BufferUse::~BufferUse() {
  if (!b_) return;
  buffer_leaveuse(b_);
  // Told once the use is left: the listeners hear of the edit outside this bracket.
  if (edited_) buffer_setdirty(b_);
}

// The base constructor has entered the buffer before the sample edit begins. On destruction the
// edit ends first, then the base leaves the buffer and marks it dirty if it was touched.
BufferEdit::BufferEdit(void *object, void *data) : BufferUse(object, data) { audioBuffer_beginSampleEdit(); }

BufferEdit::~BufferEdit() { audioBuffer_endSampleEdit(); }

// Sets a flag and nothing more, so many writes in one use lead to a single dirty notice from the
// destructor.
void BufferUse::touched() const {
  if (readable_) edited_ = true;
}

}  // namespace toveldata

const char *toveldata_emptyConfig(void) { return ""; }

void tovel_init_symbols(void) {
  for (const char *word : kWords) gensym(word);
  sym();
}

// Can be called again: the hash is made once and the tables are registered again. Returns 0 if the
// hash cannot be made, in which case no table is registered.
int tovel_install_interfaces(void) {
  tovel_init_symbols();
  if (!s_registryMade) {
    if (!rixaHash_init(&interfacesTable, 2)) return 0;
    s_registryMade = true;
  }
  // Each table of the interfaces' table is registered under its own name.
  _zenk_guiInterface *const tables[] = {
#define TOVEL_INTERFACE_TABLE(name, ...) &tovel_gui_interface_##name.head,
      EDITOR_INTERFACES(TOVEL_INTERFACE_TABLE)
#undef TOVEL_INTERFACE_TABLE
  };
  for (_zenk_guiInterface *table : tables) tovel_set_gui_interface(gensym(table->name), table);
  return 1;
}

// Stores the table's address, not a copy, so the table has to outlive its registration. A call
// before tovel_install_interfaces has made the registry is ignored.
void tovel_set_gui_interface(t_symbol *name, _zenk_guiInterface *table) {
  if (!s_registryMade || !name || !table) return;
  t_atom key, value;
  atom_setsym(&key, name);
  atom_setobj(&value, table);
  if (rixaHash_insert(&interfacesTable, &key, &value) < 0)
    object_error(nullptr, "out of memory registering the '%s' editor interface", name->s_name);
}

_zenk_guiInterface *tovel_get_gui_interface(t_symbol *name) {
  if (!s_registryMade || !name) return nullptr;
  t_atom key, value;
  atom_setsym(&key, name);
  if (!rixaHash_get(&interfacesTable, &key, &value) || value.a_type != A_OBJ) return nullptr;
  return static_cast<_zenk_guiInterface *>(static_cast<void *>(value.a_w.w_obj));
}

namespace {
// The row's own predicate decides, and the family test comes first so that buffer interfaces are
// never asked about a track.
bool trackTakes(const EditorInterface &row, const Shape &s) {
  return row.family == editorFamilyTrack && row.takes(s);
}
}  // namespace

int tovel_is_interface_possible_for_track(const RixaTrackSt *track, t_symbol *name) {
  if (!track || !name) return 0;
  // "spectrogram" is accepted as another word for the sonogram interface in this test; the
  // caller's own symbol is not changed.
  if (name == sym().spectrogram) name = kindSymbol(editorKind_sonogram);
  const EditorInterface *row = editorInterfaceNamed(name->s_name);
  return row && trackTakes(*row, shapeOf(track)) ? 1 : 0;
}

// Appends from the current *count, so the caller has to set it beforehand and give arrays with
// room for every track interface. Name and kind are the same interned string here.
void tovel_get_possible_interfaces(void *track, void *, int *count, const char **names, const char **kinds) {
  if (!track || !count || !names || !kinds) return;
  Shape s = shapeOf(trackOf(track));
  for (const EditorInterface &row : editorInterfaces) {
    if (!trackTakes(row, s)) continue;
    const char *name = gensym(row.name)->s_name;
    names[*count] = name;
    kinds[*count] = name;
    ++*count;
  }
}

void tovel_buffer_get_possible_interfaces(void *, void *, int *count, const char **names,
                                          const char **kinds) {
  if (!count || !names || !kinds) return;
  // Unlike the track version, this fills the arrays from 0 and overwrites *count.
  int written = 0;
  for (const EditorInterface &row : editorInterfaces) {
    if (row.family != editorFamilyBuffer || !row.audioView) continue;
    names[written] = row.name;
    kinds[written] = editorViewKinds[row.kind].word;
    ++written;
  }
  *count = written;
}

int tovel_is_interface_possible_for_buffer(t_symbol *name, t_symbol **tableName) {
  if (!name) return 0;
  // A buffer interface by its own name, or by its view kind's word.
  const EditorInterface *row = editorInterfaceNamed(name->s_name);
  t_symbol *table = nullptr;
  // A buffer interface that is no audio view is refused here and not tried as a kind. A name that
  // belongs to a track interface goes on to the test by kind.
  if (row && row->family == editorFamilyBuffer) {
    if (row->audioView) table = name;
  } else if (const int kind = editorViewKindNamed(name->s_name); kind >= 0) {
    const EditorInterface *buffer = editorBufferInterfaceOf(EditorViewKind(kind));
    if (buffer && buffer->audioView) table = gensym(buffer->name);
  }
  if (!table) return 0;
  // Written on success alone, so a refused name leaves the caller's variable as it was.
  if (tableName) *tableName = table;
  return 1;
}

t_symbol *tovel_get_default_interface_for_track(const RixaTrackSt *track) {
  if (!track) return kindSymbol(editorKind_summary);
  t_symbol *preferred = preferredInterface(shapeOf(track));
  // The preferred interface still has to pass its own rule. If it does not, the first row of the
  // table that takes the track is used, so the table's order is the order of preference; summary
  // is the last resort.
  if (tovel_is_interface_possible_for_track(track, preferred)) return preferred;
  Shape s = shapeOf(track);
  for (const EditorInterface &row : editorInterfaces)
    if (trackTakes(row, s)) return gensym(row.name);
  return kindSymbol(editorKind_summary);
}

// The track is used at the start alone, to refresh a borrowed one. An end is matched by container
// and kind, so it must be given the same container as its begin.
void tovel_lock_data(void *track, void *container) { openBracket(track, containerOf(container), false); }
void tovel_unlock_data(void *, void *container) { closeBracket(containerOf(container), false); }
void tovel_begin_edit(void *track, void *container) { openBracket(track, containerOf(container), true); }
void tovel_end_edit(void *, void *container) { closeBracket(containerOf(container), true); }

t_buffer *tovel_buffer_resolve(void *buffer, void *data) {
  auto *b = static_cast<t_buffer *>(buffer);
  auto *ref = static_cast<AudioBufferReference *>(data);
  // Without a reference there is nothing to check against, and the buffer is returned as given.
  if (!b || !ref) return b;
  // The reference is asked for its buffer at the current index, and the pointers are compared
  // without looking into b, which may be gone. The index is loaded atomically because another
  // thread may change it.
  return audioBufferReference_getBuffer(ref, __atomic_load_n(&ref->index, __ATOMIC_RELAXED)) == b ? b
                                                                                                  : nullptr;
}

namespace {
// The buffers this thread's open brackets entered (null for one that resolved to none), innermost
// last: a bracket's end leaves what its start entered, even when the buffer went away since, so
// that the buffer's free, waiting for its users, goes on.
thread_local std::vector<t_buffer *> tBracketBuffers;
}  // namespace

void tovel_buffer_lock_data(void *buffer, void *data) {
  t_buffer *b = tovel_buffer_resolve(buffer, data);
  if (b) buffer_enteruse(b);
  // A null is pushed too: each unlock pops one entry, so skipping it would make this bracket's end
  // leave the buffer of an outer one.
  tBracketBuffers.push_back(b);
}

// The arguments are ignored, since resolving them again could give another buffer than the one
// entered. Brackets must therefore end in the reverse of the order they began.
void tovel_buffer_unlock_data(void *, void *) {
  if (tBracketBuffers.empty()) return;
  t_buffer *b = tBracketBuffers.back();
  tBracketBuffers.pop_back();
  if (b) buffer_leaveuse(b);
}

void tovel_buffer_begin_edit(void *buffer, void *data) {
  // The sample edit encloses the use of the buffer, and tovel_buffer_end_edit undoes the two in
  // reverse order. It begins even if the buffer resolves to none, so each begin needs its end.
  audioBuffer_beginSampleEdit();
  tovel_buffer_lock_data(buffer, data);
}

void tovel_buffer_end_edit(void *buffer, void *data) {
  tovel_buffer_unlock_data(buffer, data);
  audioBuffer_endSampleEdit();
}
