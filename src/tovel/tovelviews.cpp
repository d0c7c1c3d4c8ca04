// The views of a tovel box: an interface chosen per track, one view per track of the current
// buffer (after the audio view when a buffer~ carries the container's name), the box's listener
// and reference on every track shown, and the changes the container, its tracks and the audio
// buffer announce. Listeners may run on any thread: they record change kinds and queue work; the
// views change on the main thread only.
#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <vector>

#include "EditorContainer.h"
#include "EditorInterfaces.h"
#include "ZenkEditor.h"
#include "ZenkGuiInterface.h"
#include "maxrixaglue.h"
#include "tovelbox.h"
#include "tovelbridge.h"
#include "toveldatagui.h"
#include "tovelhelpers.h"

// Work the listeners hand to the main thread. Track changes queue here and one deferred drain
// takes them all; an added track waits here with the reference and listener the box took on it
// until its view is made, or until a rebuild that already shows it drops it.
struct TovelPending {
  struct TrackEvent {
    RixaTrackSt *track;  // retained while queued
    int32_t code;
    t_atom subject;  // A_NOTHING when there was none
  };
  struct Insert {
    int64_t seq;
    int32_t index;
    t_symbol *interface;
    RixaTrackSt *track;  // retained, with the box's listener on it
  };
  std::mutex lock;
  std::deque<TrackEvent> events;
  bool drainQueued = false;
  std::deque<Insert> inserts;
  // Container changes are numbered as they are announced; a rebuild shows everything announced
  // before it ran, so the deferred work of those changes is skipped.
  int64_t announced = 0;
  int64_t applied = 0;
};

using namespace tovelhelpers;

namespace {

// The container's shared lock taken as a read bracket: the views that this code calls bracket their
// own reads, which nest in it instead of taking the lock a second time.
class ReadBracket {
 public:
  explicit ReadBracket(RixaContainerSt *c) : c_(c) { tovel_lock_data(nullptr, c_); }
  ~ReadBracket() { tovel_unlock_data(nullptr, c_); }
  ReadBracket(const ReadBracket &) = delete;
  ReadBracket &operator=(const ReadBracket &) = delete;

 private:
  RixaContainerSt *c_;
};

// The interface names a "gui" entry may hold; anything else there is a configuration text.
bool isInterfaceName(t_symbol *s) {
  const EditorInterface *row = editorInterfaceNamed(s->s_name);
  return row && row->guiWord;
}

int firstTrackView(tovel_st *x) { return x->audioBuffer ? 1 : 0; }

RixaTrackSt *viewTrack(ZenkEditor *v, tovel_st *x) {
  return v && v->object && v->object != x->audioBuffer ? static_cast<RixaTrackSt *>(v->object) : nullptr;
}

t_symbol *tableName(ZenkEditor *v) {
  auto *table = static_cast<_zenk_guiInterface *>(v->getInterface());
  return table && table->name ? gensym(table->name) : nullptr;
}

t_symbol *tableKind(ZenkEditor *v) {
  auto *table = static_cast<_zenk_guiInterface *>(v->getInterface());
  return table && table->editorKind ? gensym(table->editorKind) : nullptr;
}

void addTrackListener(tovel_st *x, RixaTrackSt *t) {
  rixaTrack_retain(t);
  pthread_rwlock_wrlock(&t->listenersLock);
  rixaTrack_addListener(t, x, tovel_track_callback);
  pthread_rwlock_unlock(&t->listenersLock);
}

void removeTrackListener(tovel_st *x, RixaTrackSt *t) {
  pthread_rwlock_wrlock(&t->listenersLock);
  rixaTrack_removeListener(t, x);
  pthread_rwlock_unlock(&t->listenersLock);
  rixaTrack_release(t);
}

juce::String trackViewName(RixaTrackSt *t, int number) {
  if (t->name && t->name->s_name[0]) return juce::String::fromUTF8(t->name->s_name);
  return "[" + juce::String(number) + "]";
}

int64_t announce(tovel_st *x) {
  std::lock_guard<std::mutex> guard(x->pending->lock);
  return ++x->pending->announced;
}

bool alreadyApplied(tovel_st *x, int64_t seq) {
  std::lock_guard<std::mutex> guard(x->pending->lock);
  return seq <= x->pending->applied;
}

// Tells the listeners which track each view shows (by view index), after every change of views.
void publishShownTracks(tovel_st *x) {
  EditorContainer *ec = editorOf(x);
  for (int p = 0; p < TOVEL_MAX_VIEWS; ++p)
    __atomic_store_n(&x->shownTracks[p], viewTrack(viewAt(ec, p), x), __ATOMIC_SEQ_CST);
}

// The tracks the views show now, in view order.
std::vector<RixaTrackSt *> shownTracks(tovel_st *x) {
  std::vector<RixaTrackSt *> shown;
  EditorContainer *ec = editorOf(x);
  for (int p = 0; ec && p < ec->getNumViews(); ++p)
    if (RixaTrackSt *t = viewTrack(viewAt(ec, p), x)) shown.push_back(t);
  return shown;
}

// The first view showing the track, or -1.
int viewOfTrack(tovel_st *x, RixaTrackSt *t) {
  EditorContainer *ec = editorOf(x);
  for (int p = 0; ec && p < ec->getNumViews(); ++p)
    if (viewTrack(viewAt(ec, p), x) == t) return p;
  return -1;
}

// The audio view's step: milliseconds per sample of the box's buffer~ while its reference still
// gives it.
float bufferStep(tovel_st *x) {
  double msr = 0;
  if (t_buffer *b = tovel_buffer_resolve(x->audioBuffer, &x->audioRef)) {
    if (buffer_enteruse(b)) msr = b->b_msr;
    buffer_leaveuse(b);
  }
  return msr > 0 ? float(1.0 / msr) : 1.0f;
}

void setTrackViewTiming(ZenkEditor *v, RixaTrackSt *t, bool offsetAlways) {
  v->setStep(float(1000.0 / t->sampleRate));
  if (offsetAlways || t->sampleOffset != 0) v->setOffset(float(t->sampleOffset));
}

ZenkEditor *makeTrackView(tovel_st *x, RixaTrackSt *t, t_symbol *interface) {
  EditorContainer *ec = editorOf(x);
  _zenk_guiInterface *table = tovel_get_gui_interface(interface);
  ZenkEditor *v = ec && table ? ec->createEditor(t, tovel_container(x), table) : nullptr;
  if (v) setTrackViewTiming(v, t, false);
  return v;
}

// The audio view, just made, takes the settings saved with the patch: whether the box or its
// buffer~ was made first on reopening, and after every rebuild.
void applySavedAudioConfig(tovel_st *x) {
  if (x->audioBuffer && x->savedAudioConfig && x->savedAudioConfig->s_name[0]) {
    tovel_set_view_config_from_string(x, 0, x->savedAudioConfig);
    tovel_front_shown_view(x);
  }
}

// The audio view's settings, kept before the view goes (its buffer~ freed or renamed away, the
// views rebuilt), so that the next audio view and the next save take them.
void keepAudioConfig(tovel_st *x) {
  ZenkEditor *v = viewAt(editorOf(x), 0);
  if (!v || !x->audioBuffer || v->object != x->audioBuffer) return;
  const juce::MessageManagerLock lock;
  x->savedAudioConfig = TovelEditorContainer::getSymbolFromString(v->getConfigAsString(true));
}

ZenkEditor *makeAudioView(tovel_st *x) {
  EditorContainer *ec = editorOf(x);
  _zenk_guiInterface *table = tovel_get_gui_interface(gensym("buffer_multiwave"));
  // The box's reference goes with the buffer: the tables read the buffer~ only while it gives it.
  ZenkEditor *v =
      ec && table && x->audioBuffer ? ec->createEditor(x->audioBuffer, &x->audioRef, table) : nullptr;
  if (!v) return nullptr;
  v->title = "[audio]";
  v->setViewName("[audio]");
  v->setStep(bufferStep(x));
  v->setDrawMean(true);
  return v;
}

// Points the view at p at another track of the same kind: the box's listener and reference move
// with it; the view is named by its position.
void repointTrackView(tovel_st *x, int p, RixaTrackSt *t) {
  EditorContainer *ec = editorOf(x);
  ZenkEditor *v = viewAt(ec, p);
  if (!v || !t) return;
  RixaTrackSt *previous = viewTrack(v, x);
  if (previous != t) {
    addTrackListener(x, t);
    v->repoint(t, v->getInterface());
    x->bridge->repointAlternatives(v, t);
    if (previous) removeTrackListener(x, previous);
  }
  ec->changeViewName(p, trackViewName(t, p + 1));
  setTrackViewTiming(v, t, true);
  v->setDrawMean(false);
}

// Points count track views from first on at the tracks of the current buffer, in order, and
// repaints.
void repointTrackViews(tovel_st *x, RixaContainerSt *c, int first, int count) {
  EditorContainer *ec = editorOf(x);
  {
    const juce::MessageManagerLock lock;
    ReadBracket shared(c);
    for (int t = 0; t < count; ++t)
      repointTrackView(x, first + t, rixaContainer_getTrackByIndex(c, x->holder.bufferIndex, t));
    ec->updateContainer(true, false);
  }
  publishShownTracks(x);
  qelem_set(x->repaintTask);
}

// Unnamed tracks' views follow their track's number after an insertion or removal.
void renumber(tovel_st *x) {
  EditorContainer *ec = editorOf(x);
  RixaContainerSt *c = tovel_container(x);
  if (!ec || !c) return;
  const int first = firstTrackView(x);
  for (int p = first; p < ec->getNumViews(); ++p) {
    RixaTrackSt *t = rixaContainer_getTrackByIndex(c, x->holder.bufferIndex, p - first);
    if (t && !(t->name && t->name->s_name[0])) ec->changeViewName(p, trackViewName(t, p - first + 1));
  }
}

// Deletes the view at p with its editors of other interfaces; hands back what it showed.
void *deleteView(tovel_st *x, int p) {
  EditorContainer *ec = editorOf(x);
  ZenkEditor *v = viewAt(ec, p);
  if (!v) return nullptr;
  void *object = v->object;
  {
    const juce::MessageManagerLock lock;
    ec->removeEditor(v->getComponent(), true);
    delete v;
  }
  x->bridge->pruneAlternatives();
  return object;
}

void queueTasks(tovel_st *x, bool inspector) {
  qelem_set(x->repaintTask);
  if (inspector) qelem_set(x->inspectorTask);
}

// The interface of a track from its "gui" entry, "spectrogram" read as "sonogram"; the default
// when the entry names none the track can show. Also gives the entry when it is a configuration
// text.
t_symbol *chooseInterface(RixaTrackSt *track, t_symbol **config) {
  t_symbol *entry = nullptr;
  pthread_rwlock_rdlock(&track->infoLock);
  int found = rixaTrack_getInfoSymbol(track, gensym("gui"), &entry);
  pthread_rwlock_unlock(&track->infoLock);
  t_symbol *name = nullptr;
  if (config) *config = gensym("");
  if (found && entry) {
    name = entry == gensym("spectrogram") ? gensym("sonogram") : entry;
    if (!tovel_is_interface_possible_for_track(track, name)) name = nullptr;
    if (config && !isInterfaceName(entry) && entry != gensym("spectrogram")) *config = entry;
  }
  return name ? name : tovel_get_default_interface_for_track(track);
}

// Drops the pending inserts announced up to seq, with the box's listener and reference.
void dropInserts(tovel_st *x, int64_t seq) {
  std::vector<RixaTrackSt *> dropped;
  {
    std::lock_guard<std::mutex> guard(x->pending->lock);
    auto &q = x->pending->inserts;
    for (auto it = q.begin(); it != q.end();) {
      if (it->seq <= seq) {
        dropped.push_back(it->track);
        it = q.erase(it);
      } else {
        ++it;
      }
    }
  }
  for (RixaTrackSt *t : dropped) removeTrackListener(x, t);
}

int64_t seqOf(long ac, t_atom *av) {
  return ac > 0 && av[0].a_type == A_LONG ? int64_t(av[0].a_w.w_long) : 0;
}

void deferWithSeq(tovel_st *x, method task, int64_t seq, long extra = -1) {
  t_atom atoms[2];
  atom_setlong(&atoms[0], t_atom_long(seq));
  atom_setlong(&atoms[1], extra);
  defer_low(x, task, nullptr, extra < 0 ? 1 : 2, atoms);
}

// ---- deferred tasks of the container's changes

void reinitAndConfigDelayed(tovel_st *x, t_symbol *, long ac, t_atom *av) {
  if (alreadyApplied(x, seqOf(ac, av))) return;
  tovel_reinit_editors(x);
  tovel_apply_track_configs(x);
  tovel_set_view_changed(x, -1, TOVEL_CHANGE_NONE);
  qelem_set(x->inspectorTask);
}

void insertEditorDelayed(tovel_st *x, t_symbol *, long ac, t_atom *av) {
  const int64_t seq = seqOf(ac, av);
  TovelPending::Insert e{};
  {
    std::lock_guard<std::mutex> guard(x->pending->lock);
    auto &q = x->pending->inserts;
    auto it = std::find_if(q.begin(), q.end(), [&](const TovelPending::Insert &i) { return i.seq == seq; });
    if (it == q.end()) return;  // a rebuild showed the track already
    e = *it;
    q.erase(it);
  }
  EditorContainer *ec = editorOf(x);
  const int first = firstTrackView(x);
  ZenkEditor *v = nullptr;
  // The tables and the views hold at most TOVEL_MAX_VIEWS entries; an index past them is refused.
  if (ec && e.index >= 0 && e.index <= x->trackEntries && x->trackEntries < TOVEL_MAX_VIEWS &&
      ec->getNumViews() < TOVEL_MAX_VIEWS)
    v = makeTrackView(x, e.track, e.interface);
  if (!v) {
    removeTrackListener(x, e.track);
    return;
  }
  std::move_backward(x->interfaceNames + e.index, x->interfaceNames + x->trackEntries,
                     x->interfaceNames + x->trackEntries + 1);
  std::move_backward(x->configTexts + e.index, x->configTexts + x->trackEntries,
                     x->configTexts + x->trackEntries + 1);
  x->interfaceNames[e.index] = e.interface;
  x->configTexts[e.index] = gensym("");
  ++x->trackEntries;
  const int p = e.index + first;
  {
    const juce::MessageManagerLock lock;
    if (ec->getNumViews() > 0)
      ec->insertEditor(p, v);
    else
      ec->createMultiEditor({v});
    ec->changeViewName(p, trackViewName(e.track, e.index + 1));
    renumber(x);
  }
  publishShownTracks(x);
  queueTasks(x, true);
}

// av[1] is the removed track's place among the track views, which the tasks before this one kept
// in step with the container's tracks; the audio view before them may have come or gone since
// the container called back, so the view's position is only found now.
void removeEditorDelayed(tovel_st *x, t_symbol *, long ac, t_atom *av) {
  if (ac < 2 || alreadyApplied(x, seqOf(ac, av))) return;
  const int entry = int(atom_getlong(&av[1]));
  const int p = entry + firstTrackView(x);
  EditorContainer *ec = editorOf(x);
  if (entry < 0 || !viewAt(ec, p)) return;
  void *object = deleteView(x, p);
  if (entry < x->trackEntries) {
    std::move(x->interfaceNames + entry + 1, x->interfaceNames + x->trackEntries, x->interfaceNames + entry);
    std::move(x->configTexts + entry + 1, x->configTexts + x->trackEntries, x->configTexts + entry);
    --x->trackEntries;
  }
  {
    const juce::MessageManagerLock lock;
    renumber(x);
  }
  publishShownTracks(x);
  if (object && object != x->audioBuffer) removeTrackListener(x, static_cast<RixaTrackSt *>(object));
  queueTasks(x, true);
}

void renameDelayed(tovel_st *x, t_symbol *, long ac, t_atom *av) {
  if (ac < 2 || alreadyApplied(x, seqOf(ac, av))) return;
  const int index = int(atom_getlong(&av[1]));
  const int p = index + firstTrackView(x);
  EditorContainer *ec = editorOf(x);
  RixaContainerSt *c = tovel_container(x);
  RixaTrackSt *t = c ? rixaContainer_getTrackByIndex(c, x->holder.bufferIndex, index) : nullptr;
  if (!viewAt(ec, p) || !t) return;
  {
    const juce::MessageManagerLock lock;
    ec->changeViewName(p, trackViewName(t, index + 1));
  }
  tovel_set_dirty(x);
  qelem_set(x->refreshTask);
  qelem_set(x->inspectorTask);
}

void replaceObjectEditorDelayed(tovel_st *x, t_symbol *, long ac, t_atom *av) {
  if (ac < 2 || alreadyApplied(x, seqOf(ac, av))) return;
  tovel_look_for_audio_buffer(x);
  const int index = int(atom_getlong(&av[1]));
  const int p = index + firstTrackView(x);
  EditorContainer *ec = editorOf(x);
  RixaContainerSt *c = tovel_container(x);
  if (!viewAt(ec, p) || !c) return;
  RixaTrackSt *track = nullptr;
  {
    const juce::MessageManagerLock lock;
    ReadBracket shared(c);
    track = rixaContainer_getTrackByIndex(c, x->holder.bufferIndex, index);
    repointTrackView(x, p, track);
  }
  publishShownTracks(x);
  {
    const juce::MessageManagerLock lock;
    ec->updateContainer(false, false);
  }
  // The new track may hold other rows, columns or time tags: the view draws it anew, and an
  // interface that cannot show it gives way to the track's own.
  tovel_set_view_changed(x, p, TOVEL_CHANGE_OTHER);
  ZenkEditor *v = viewAt(ec, p);
  t_symbol *current = v ? tableName(v) : nullptr;
  if (track && current && !tovel_is_interface_possible_for_track(track, current)) {
    t_atom args[kInterfaceSwitchAtoms];
    interfaceSwitchAtoms(v, chooseInterface(track, nullptr), current, args);
    tovel_change_interface_delayed(x, nullptr, kInterfaceSwitchAtoms, args);
  }
  queueTasks(x, true);
}

void clearTracksNow(tovel_st *x) {
  EditorContainer *ec = editorOf(x);
  if (!ec) return;
  std::vector<RixaTrackSt *> shown = shownTracks(x);
  if (x->audioBuffer) {
    for (int p = ec->getNumViews() - 1; p >= 1; --p) deleteView(x, p);
  } else {
    const juce::MessageManagerLock lock;
    ec->clearEditors();
    ec->removeDomainScrollbar();
  }
  {
    // The scroll bar and rulers show the domain that is left, not the one cleared.
    const juce::MessageManagerLock lock;
    ec->objectChanged(-1, ZenkEditor::other);
  }
  x->bridge->pruneAlternatives();
  x->trackEntries = 0;
  publishShownTracks(x);
  for (RixaTrackSt *t : shown) removeTrackListener(x, t);
  queueTasks(x, true);
}

void clearTracksDelayed(tovel_st *x, t_symbol *, long ac, t_atom *av) {
  if (!alreadyApplied(x, seqOf(ac, av))) clearTracksNow(x);
}

void chooserRangeDelayed(tovel_st *x, t_symbol *, long, t_atom *) {
  EditorContainer *ec = editorOf(x);
  RixaContainerSt *c = tovel_container(x);
  if (!ec || !c || !ec->indexChooserVisible) return;
  {
    const juce::MessageManagerLock lock;
    ec->setIndexChooserRange(0, c->numBuffers);
  }
  queueTasks(x, true);
}

void audioBufferRefresh(tovel_st *x, t_symbol *, long, t_atom *) {
  tovel_update_audio_buffer(x, audioBufferReference_getBuffer(&x->audioRef, x->holder.bufferIndex), true);
  tovel_set_view_changed(x, 0, TOVEL_CHANGE_OTHER);
}

// The buffer~'s content changed, its rate and length with it: the audio view's step and the
// common domain are read again.
void audioBufferModified(tovel_st *x, t_symbol *, long, t_atom *) {
  EditorContainer *ec = editorOf(x);
  ZenkEditor *v = viewAt(ec, 0);
  if (v && x->audioBuffer && v->object == x->audioBuffer) {
    const juce::MessageManagerLock lock;
    ec->setViewStep(0, bufferStep(x));
  }
  tovel_set_view_changed(x, 0, TOVEL_CHANGE_OTHER);
}

// ---- track changes, on the main thread

void refreshContainer(tovel_st *x, RixaTrackSt *t, int kind) {
  EditorContainer *ec = editorOf(x);
  const int p = viewOfTrack(x, t);
  if (p >= 0) {
    const juce::MessageManagerLock lock;
    ec->views[size_t(p)]->objectChanged(ZenkEditor::change_type(kind));
    ec->alignEditors(false);
    ec->containerRefresh(p, true, false);
  }
  tovel_set_view_changed(x, -1, TOVEL_CHANGE_NONE);
}

void updateTrackParameters(tovel_st *x, RixaTrackSt *t) {
  EditorContainer *ec = editorOf(x);
  const int p = viewOfTrack(x, t);
  if (p >= 0) {
    const juce::MessageManagerLock lock;
    ec->setViewStep(p, float(1000.0 / t->sampleRate));
    ec->setViewOffset(p, float(t->sampleOffset));
  }
  tovel_set_view_changed(x, -1, TOVEL_CHANGE_NONE);
}

// A "gui" entry changed: a configuration text is applied, another interface switched to.
void guiChanged(tovel_st *x, RixaTrackSt *t) {
  EditorContainer *ec = editorOf(x);
  int p = -1;
  for (int i = 0; ec && i < ec->getNumViews(); ++i)
    if (viewTrack(viewAt(ec, i), x) == t) p = i;
  if (p >= 0) {
    t_symbol *entry = nullptr;
    pthread_rwlock_rdlock(&t->infoLock);
    int found = rixaTrack_getInfoSymbol(t, gensym("gui"), &entry);
    pthread_rwlock_unlock(&t->infoLock);
    ZenkEditor *v = viewAt(ec, p);
    if (found && entry && !isInterfaceName(entry)) {
      tovel_set_view_config_from_string(x, p, entry);
    } else if (found && entry && entry != tableName(v)) {
      t_atom atoms[kInterfaceSwitchAtoms];
      interfaceSwitchAtoms(v, entry, tableName(v), atoms);
      tovel_change_interface_delayed(x, nullptr, kInterfaceSwitchAtoms, atoms);
    }
  }
  tovel_set_view_changed(x, -1, TOVEL_CHANGE_NONE);
}

void handleTrackEvent(tovel_st *x, const TovelPending::TrackEvent &e) {
  const bool symbolSubject = e.subject.a_type == A_SYM;
  switch (e.code) {
    case 0:
      tovel_set_view_changed(x, -1, TOVEL_CHANGE_NONE);
      break;
    case 2:
      refreshContainer(x, e.track, TOVEL_CHANGE_APPEND);
      break;
    case 3:
      updateTrackParameters(x, e.track);
      break;
    case 4:
      if (symbolSubject && e.subject.a_w.w_sym == gensym("gui") && viewOfTrack(x, e.track) >= 0)
        guiChanged(x, e.track);
      else if (symbolSubject)
        tovel_set_view_changed(x, -1, TOVEL_CHANGE_NONE);
      break;
    default:
      refreshContainer(x, e.track, TOVEL_CHANGE_OTHER);
      break;
  }
}

bool sameEvent(const TovelPending::TrackEvent &a, const TovelPending::TrackEvent &b) {
  return a.track == b.track && a.code == b.code && a.subject.a_type == b.subject.a_type &&
         (a.subject.a_type != A_SYM || a.subject.a_w.w_sym == b.subject.a_w.w_sym);
}

// Every queued track change in order; a burst of equal changes to one track refreshes its view once.
void drainTrackEvents(tovel_st *x, t_symbol *, long, t_atom *) {
  std::deque<TovelPending::TrackEvent> events;
  {
    std::lock_guard<std::mutex> guard(x->pending->lock);
    events.swap(x->pending->events);
    x->pending->drainQueued = false;
  }
  for (size_t i = 0; i < events.size(); ++i) {
    const bool repeated = i > 0 && sameEvent(events[i], events[i - 1]) && events[i].code != 4;
    if (!repeated) handleTrackEvent(x, events[i]);
  }
  for (const auto &e : events) rixaTrack_release(e.track);
}

// What a setting of a configuration text stands for under an interface: its view kind's meaning
// of it (the kinds' table).
juce::String settingMeaning(const juce::String &interface, const juce::String &key) {
  const EditorInterface *row = editorInterfaceNamed(interface.toStdString());
  return juce::String(std::string(editorSettingMeaning(row ? int(row->kind) : -1, key.toStdString())));
}

// The items of a configuration text that mean the same under both interfaces: a view switched to
// another interface and back keeps what only its own interface gave a meaning to.
juce::String carriedSettings(const juce::String &text, const juce::String &from, const juce::String &to) {
  juce::StringArray items, kept;
  items.addTokens(text, ",", "");
  for (const juce::String &item : items) {
    juce::StringArray words;
    words.addTokens(item, " \t\n", "");
    words.removeEmptyStrings(true);
    if (!words.isEmpty() && settingMeaning(from, words[0]) == settingMeaning(to, words[0]))
      kept.add(item.trim());
  }
  return kept.joinIntoString(", ");
}

}  // namespace

// ---- pending work

void tovel_pending_new(tovel_st *x) { x->pending = new TovelPending; }

void tovel_pending_free(tovel_st *x) {
  if (!x->pending) return;
  dropInserts(x, INT64_MAX);
  for (const auto &e : x->pending->events) rixaTrack_release(e.track);
  delete x->pending;
  x->pending = nullptr;
}

// ---- interfaces and building

void tovel_init_interfaces(tovel_st *x) {
  RixaContainerSt *c = tovel_container(x);
  if (!c) return;
  x->trackEntries = 0;
  for (int t = 0; t < c->numTracks && x->trackEntries < TOVEL_MAX_VIEWS; ++t) {
    RixaTrackSt *track = rixaContainer_getTrackByIndex(c, 0, t);
    if (!track) continue;
    t_symbol *config = nullptr;
    x->interfaceNames[x->trackEntries] = chooseInterface(track, &config);
    x->configTexts[x->trackEntries] = config;
    ++x->trackEntries;
  }
}

void TovelEditorContainer::createMultiEditor(int count, t_symbol **names) {
  RixaContainerSt *c = tovel_container(box);
  if (!editor) return;
  juce::Array<ZenkEditor *> made;
  ZenkEditor *audioView = box->audioBuffer ? makeAudioView(box) : nullptr;
  if (audioView) made.add(audioView);
  for (int i = 0; c && i < count; ++i) {
    RixaTrackSt *track = rixaContainer_getTrackByIndex(c, box->holder.bufferIndex, i);
    ZenkEditor *v = track ? makeTrackView(box, track, names[i]) : nullptr;
    if (!v) continue;
    addTrackListener(box, track);
    const juce::String name = trackViewName(track, i + 1);
    v->title = name;
    v->setViewName(name);
    v->setDrawMean(false);
    made.add(v);
  }
  {
    const juce::MessageManagerLock lock;
    editor->createMultiEditor(made);
  }
  if (audioView) applySavedAudioConfig(box);
}

void TovelEditorContainer::replaceBuffer() {
  ZenkEditor *v = viewAt(editor.get(), 0);
  if (!v || !box->audioBuffer) return;
  // The view keeps its interface: a wave or matrix view reads through its own table, never the
  // multi-wave one.
  auto *table = static_cast<_zenk_guiInterface *>(v->getInterface());
  if (!table) return;
  const juce::MessageManagerLock lock;
  v->repoint(box->audioBuffer, table);
  editor->changeViewName(0, "[audio]");
  v->setStep(bufferStep(box));
  v->setDrawMean(true);
  repointAlternatives(v, box->audioBuffer);
}

void TovelEditorContainer::repointAlternatives(ZenkEditor *view, void *object) {
  auto it = alternatives.find(view);
  if (it == alternatives.end()) return;
  for (Alternative &a : it->second) a.editor->repoint(object, a.editor->getInterface());
}

void TovelEditorContainer::pruneAlternatives() {
  for (auto it = alternatives.begin(); it != alternatives.end();) {
    const bool shown = editor && editor->getIndexOfView(it->first) >= 0;
    it = shown ? std::next(it) : alternatives.erase(it);
  }
}

ZenkEditor *TovelEditorContainer::outerViewOf(juce::Component *inner) const {
  if (!editor || !inner) return nullptr;
  for (int i = 0; i < editor->getNumViews(); ++i)
    if (ZenkEditor *v = tovelhelpers::viewAt(editor.get(), i); v && v->getInnerEditor() == inner) return v;
  return nullptr;
}

void TovelEditorContainer::changeEditorInterfaceDelayed(juce::Component *view, void *object, void *data,
                                                        juce::String asked, juce::String current) {
  if (!editor || !view) return;
  const int p = editor->getIndexOfView(view);
  // The press was earlier: an inner editor may have closed since, so it is only taken once its
  // outer view still holds it open.
  ZenkEditor *outer = p < 0 ? outerViewOf(view) : nullptr;
  if (p < 0 && !outer) return;
  ZenkEditor *old = ZenkEditor::fromComponent(view);
  if (!old) return;
  if (outer) {
    _zenk_guiInterface *table = tovel_get_gui_interface(getSymbolFromString(asked));
    std::unique_ptr<ZenkEditor> next(table ? editor->createEditor(object, data, table) : nullptr);
    if (!next || !next->getComponent()) return;
    outer->replaceInnerEditor(view, next->getComponent());
    if (outer->getInnerEditor() != next->getComponent()) return;
    // The outer view now holds the new editor; the old one, out of every component, goes. Its
    // object stays lent to the outer view, which gives it back when the new editor closes.
    next.release();
    delete old;
    qelem_set(box->repaintTask);
    return;
  }
  const juce::String name = old->getViewName();
  std::vector<Alternative> others;
  if (auto it = alternatives.find(old); it != alternatives.end()) {
    others = std::move(it->second);
    alternatives.erase(it);
  }
  std::unique_ptr<ZenkEditor> next;
  auto kept =
      std::find_if(others.begin(), others.end(), [&](const Alternative &a) { return a.name == asked; });
  if (kept != others.end()) {
    next = std::move(kept->editor);
    others.erase(kept);
  } else if (_zenk_guiInterface *table = tovel_get_gui_interface(getSymbolFromString(asked))) {
    next.reset(editor->createEditor(object, data, table));
  }
  if (!next) {
    alternatives[old] = std::move(others);
    return;
  }
  ZenkEditor *shown = next.get();
  editor->replaceEditor(p, old, next.release());
  others.push_back({current, std::unique_ptr<ZenkEditor>(old)});
  alternatives[shown] = std::move(others);
  if (name.isNotEmpty()) editor->changeViewName(p, name);
  tovel_set_view_config_from_string(
      box, p, getSymbolFromString(carriedSettings(old->getConfigAsString(false), current, asked)));
  editor->setViewSelection(p, old->getSelection(), old->selectionAsRange());
  shown->setStep(old->step);
  shown->setOffset(old->offset);
  // The new view's extent follows its step and offset: the common domain is measured again.
  editor->updateContainer(false, true);
  publishShownTracks(box);
  qelem_set(box->inspectorTask);
  qelem_set(box->repaintTask);
}

void tovel_update_audio_buffer(tovel_st *x, t_buffer *buffer, bool live) {
  if (buffer == x->audioBuffer) return;
  const bool had = x->audioBuffer != nullptr;
  if (had && !buffer && live) keepAudioConfig(x);
  x->audioBuffer = buffer;
  if (!live) return;
  EditorContainer *ec = editorOf(x);
  if (!ec) return;
  if (had && buffer) {
    x->bridge->replaceBuffer();
  } else if (had) {
    deleteView(x, 0);
    publishShownTracks(x);
    // The inspector's list of views loses "[audio]" even when no view is left.
    qelem_set(x->inspectorTask);
    if (ec->getNumViews() == 0) return;
  } else if (ZenkEditor *v = makeAudioView(x)) {
    {
      const juce::MessageManagerLock lock;
      if (ec->getNumViews() > 0)
        ec->insertEditor(0, v);
      else
        ec->createMultiEditor({v});
    }
    applySavedAudioConfig(x);
  }
  publishShownTracks(x);
  {
    const juce::MessageManagerLock lock;
    ec->updateContainer(true, false);
  }
  tovel_set_view_changed(x, -1, TOVEL_CHANGE_NONE);
  qelem_set(x->inspectorTask);
}

void tovel_front_shown_view(tovel_st *x) {
  EditorContainer *ec = editorOf(x);
  ZenkEditor *front = ec ? viewAt(ec, ec->getForemost()) : nullptr;
  // A front view asked to hide stays shown until another comes to the front.
  if (!front || (front->isViewVisible() && !front->hideWhenNotCurrent)) return;
  for (int p = 0; p < ec->getNumViews(); ++p)
    if (viewAt(ec, p) != front && ec->isViewVisible(p)) {
      const juce::MessageManagerLock lock;
      ec->setForemost(p);
      return;
    }
}

void tovel_look_for_audio_buffer(tovel_st *x) {
  if (x->audioBuffer || !x->audioRef.name) return;
  tovel_update_audio_buffer(x, audioBufferReference_updateBuffer(&x->audioRef), true);
}

void tovel_release_tracks(tovel_st *x) {
  EditorContainer *ec = editorOf(x);
  if (!ec) return;
  keepAudioConfig(x);
  std::vector<RixaTrackSt *> shown = shownTracks(x);
  for (int p = 0; p < TOVEL_MAX_VIEWS; ++p) __atomic_store_n(&x->shownTracks[p], nullptr, __ATOMIC_SEQ_CST);
  {
    const juce::MessageManagerLock lock;
    ec->clearEditors();
    ec->removeDomainScrollbar();
  }
  x->bridge->pruneAlternatives();
  for (RixaTrackSt *t : shown) removeTrackListener(x, t);
}

void tovel_reinit_editors(tovel_st *x) {
  EditorContainer *ec = editorOf(x);
  RixaContainerSt *c = tovel_container(x);
  if (!ec) return;
  // Everything announced so far shows in what is built now.
  int64_t seq;
  {
    std::lock_guard<std::mutex> guard(x->pending->lock);
    seq = x->pending->applied = x->pending->announced;
  }
  dropInserts(x, seq);
  t_buffer *buffer = nullptr;
  if (c && c->name) {
    audioBufferReference_connect(&x->audioRef, c->name);
    buffer = audioBufferReference_getBuffer(&x->audioRef, x->holder.bufferIndex);
  } else {
    audioBufferReference_disconnect(&x->audioRef);
  }
  if (c)
    tovel_init_interfaces(x);
  else
    x->trackEntries = 0;
  const std::vector<RixaTrackSt *> shown = shownTracks(x);
  const int first = firstTrackView(x);
  bool inPlace = c && !shown.empty() && x->trackEntries + first == ec->getNumViews();
  for (int t = 0; inPlace && t < x->trackEntries; ++t)
    inPlace = tableName(viewAt(ec, t + first)) == x->interfaceNames[t];
  if (inPlace) {
    tovel_update_audio_buffer(x, buffer, true);
    repointTrackViews(x, c, firstTrackView(x), x->trackEntries);
    return;
  }
  tovel_release_tracks(x);
  tovel_update_audio_buffer(x, buffer, false);
  if (c) x->bridge->createMultiEditor(x->trackEntries, x->interfaceNames);
  publishShownTracks(x);
  qelem_set(x->repaintTask);
}

void tovel_change_current_bufferindex_delayed(tovel_st *x, t_symbol *, long, t_atom *) {
  tovel_look_for_audio_buffer(x);
  EditorContainer *ec = editorOf(x);
  RixaContainerSt *c = tovel_container(x);
  if (!ec || !c || ec->getNumViews() == 0) return;
  t_buffer *buffer = audioBufferReference_getBuffer(&x->audioRef, x->holder.bufferIndex);
  if (x->audioBuffer && buffer) {
    x->audioBuffer = buffer;
    x->bridge->replaceBuffer();
  } else if (x->audioBuffer) {
    tovel_update_audio_buffer(x, nullptr, true);
  }
  const int first = firstTrackView(x);
  repointTrackViews(x, c, first, ec->getNumViews() - first);
}

void tovel_change_interface_delayed(tovel_st *x, t_symbol *, long ac, t_atom *av) {
  if (ac < kInterfaceSwitchAtoms || av[0].a_type != A_OBJ || av[3].a_type != A_SYM || av[4].a_type != A_SYM ||
      av[5].a_type != A_LONG)
    return;
  tovel_look_for_audio_buffer(x);
  EditorContainer *ec = editorOf(x);
  auto *view = static_cast<juce::Component *>(static_cast<void *>(av[0].a_w.w_obj));
  const int p = ec ? ec->getIndexOfView(view) : -1;
  void *object = atom_getobj(&av[1]), *data = atom_getobj(&av[2]);
  // The switch was asked earlier: it is only made while the view (or an inner editor, a
  // sub-matrix opened in a matrix view, switched through its outer view) still shows the object
  // and data it was asked for. A view re-pointed in place, rebuilt, or another at the same
  // address has another generation.
  ZenkEditor *shown = p >= 0 || x->bridge->outerViewOf(view) ? ZenkEditor::fromComponent(view) : nullptr;
  if (!shown || shown->object != object || shown->data != data ||
      shown->getGeneration() != uint64_t(av[5].a_w.w_long))
    return;
  t_symbol *asked = av[3].a_w.w_sym, *current = av[4].a_w.w_sym;
  bool possible;
  if (object && object == x->audioBuffer) {
    possible = tovel_is_interface_possible_for_buffer(asked, &asked) != 0;
  } else {
    RixaContainerSt *c = tovel_container(x);
    MaxrixaContainerLock shared(c, false);
    possible = object && tovel_is_interface_possible_for_track(static_cast<RixaTrackSt *>(object), asked);
  }
  if (!possible) {
    object_error(&x->holder.header.b_ob, "track doesn't support %s interface", av[3].a_w.w_sym->s_name);
    return;
  }
  {
    const juce::MessageManagerLock lock;
    x->bridge->changeEditorInterfaceDelayed(view, object, data, juce::String::fromUTF8(asked->s_name),
                                            juce::String::fromUTF8(current->s_name));
    // An inner editor has no view number to report under.
    if (p >= 0) x->bridge->outputProperty(p, "interface");
  }
  qelem_set(x->repaintTask);
  tovel_init_inspector(x);
}

namespace {

// A word of a configuration text as an atom: a whole decimal integer a long, a decimal number
// with a fractional part a float, anything else a symbol.
t_atom configAtom(const juce::String &word) {
  t_atom a;
  const char *text = word.toRawUTF8();
  char *end = nullptr;
  errno = 0;
  const long long whole = std::strtoll(text, &end, 10);
  if (end != text && *end == '\0' && errno == 0) {
    atom_setlong(&a, t_atom_long(whole));
    return a;
  }
  const double number = std::strtod(text, &end);
  const bool decimal = word.containsOnly("+-.0123456789eE") && word.containsChar('.');
  if (end != text && *end == '\0' && decimal) {
    atom_setfloat(&a, number);
    return a;
  }
  atom_setsym(&a, gensym(text));
  return a;
}

}  // namespace

void tovel_set_view_config_from_string(tovel_st *x, int view, t_symbol *text) {
  EditorContainer *ec = editorOf(x);
  if (!ec || !text || view < 0 || view >= ec->getNumViews()) return;
  const juce::String copy = juce::String::fromUTF8(text->s_name).removeCharacters("\r");
  juce::StringArray items;
  items.addTokens(copy, ",", "");
  items.removeEmptyStrings(false);
  for (int i = 0; i < std::min(items.size(), 1024); ++i) {
    juce::StringArray words;
    words.addTokens(items[i], " \t\n", "");
    words.removeEmptyStrings(true);
    if (words.isEmpty()) continue;
    std::vector<t_atom> atoms;
    for (int w = 1; w < std::min(words.size(), 129); ++w) atoms.push_back(configAtom(words[w]));
    ZenkEditor *v = viewAt(ec, view);
    if (!v) return;
    if (words[0] != "interface") {
      x->bridge->setViewProperty(view, gensym(words[0].toRawUTF8()), long(atoms.size()),
                                 atoms.empty() ? nullptr : atoms.data());
    } else if (atoms.size() == 1 && atoms[0].a_type == A_SYM && atoms[0].a_w.w_sym != tableName(v) &&
               atoms[0].a_w.w_sym != tableKind(v)) {
      // A text names the kind ("multiwave" for a "buffer_multiwave" view too): the same kind stays.
      t_atom args[kInterfaceSwitchAtoms];
      interfaceSwitchAtoms(v, atoms[0].a_w.w_sym, tableName(v), args);
      tovel_change_interface_delayed(x, nullptr, kInterfaceSwitchAtoms, args);
    }
  }
}

void tovel_apply_track_configs(tovel_st *x) {
  const int first = firstTrackView(x);
  for (int t = 0; t < x->trackEntries; ++t)
    if (x->configTexts[t] && x->configTexts[t]->s_name[0])
      tovel_set_view_config_from_string(x, t + first, x->configTexts[t]);
}

// ---- listeners

void tovel_track_callback(void *box, RixaTrackSt *track, int32_t code, t_atom *subject) {
  auto *x = static_cast<tovel_st *>(box);
  int kind = TOVEL_CHANGE_NONE;
  if (subject && subject->a_type == A_SYM) {
    t_symbol *s = subject->a_w.w_sym;
    kind = s == gensym("append")   ? TOVEL_CHANGE_APPEND
           : s == gensym("add")    ? TOVEL_CHANGE_ADD
           : s == gensym("remove") ? TOVEL_CHANGE_REMOVE
                                   : TOVEL_CHANGE_OTHER;
  }
  int view = -1;
  for (int p = TOVEL_MAX_VIEWS - 1; p >= 0 && view < 0; --p)
    if (__atomic_load_n(&x->shownTracks[p], __ATOMIC_SEQ_CST) == track) view = p;
  if (view >= 0) __atomic_store_n(&x->changeKinds[view], kind, __ATOMIC_SEQ_CST);
  if (code == 0) {
    tovel_set_view_changed(x, -1, TOVEL_CHANGE_NONE);
    return;
  }
  TovelPending::TrackEvent e{track, code, {}};
  if (subject)
    e.subject = *subject;
  else
    e.subject.a_type = A_NOTHING;
  rixaTrack_retain(track);
  bool queue;
  {
    std::lock_guard<std::mutex> guard(x->pending->lock);
    x->pending->events.push_back(e);
    queue = !x->pending->drainQueued;
    x->pending->drainQueued = true;
  }
  if (queue) defer_low(x, reinterpret_cast<method>(drainTrackEvents), nullptr, 0, nullptr);
}

void tovel_container_callback(void *box, RixaContainerSt *c, int32_t code, int32_t index, t_atom *) {
  auto *x = static_cast<tovel_st *>(box);
  if (x->holder.loading || code < 0 || code > 7) return;
  // A container switch rebuilds the views at its end.
  if (__atomic_load_n(&x->containerSwitch, __ATOMIC_SEQ_CST)) return;
  const int64_t seq = announce(x);
  switch (code) {
    case 0:
    case 5:
      deferWithSeq(x, reinterpret_cast<method>(reinitAndConfigDelayed), seq);
      break;
    case 1: {
      // The caller holds the container's lock: the track is taken now, with the box's reference.
      RixaTrackSt *t = rixaContainer_getTrackByIndex(c, x->holder.bufferIndex, index);
      if (!t || index < 0 || index >= c->numTracks) return;
      t_symbol *interface = chooseInterface(t, nullptr);
      addTrackListener(x, t);
      {
        std::lock_guard<std::mutex> guard(x->pending->lock);
        x->pending->inserts.push_back({seq, index, interface, t});
      }
      deferWithSeq(x, reinterpret_cast<method>(insertEditorDelayed), seq);
      break;
    }
    case 2:
      deferWithSeq(x, reinterpret_cast<method>(removeEditorDelayed), seq, index);
      break;
    case 3:
      deferWithSeq(x, reinterpret_cast<method>(renameDelayed), seq, index);
      break;
    case 4:
      deferWithSeq(x, reinterpret_cast<method>(replaceObjectEditorDelayed), seq, index);
      break;
    case 6:
      deferWithSeq(x, reinterpret_cast<method>(clearTracksDelayed), seq);
      break;
    case 7:
      defer_low(x, reinterpret_cast<method>(chooserRangeDelayed), nullptr, 0, nullptr);
      break;
  }
}

void audioBufferCallback(t_object *box, int code) {
  auto *x = reinterpret_cast<tovel_st *>(box);
  if (code == AudioBufRefLiSub_changed) {
    defer_low(x, reinterpret_cast<method>(audioBufferRefresh), nullptr, 0, nullptr);
  } else if (code == AudioBufRefLiSub_modified) {
    tovel_set_view_changed(x, 0, TOVEL_CHANGE_OTHER);
    defer_low(x, reinterpret_cast<method>(audioBufferModified), nullptr, 0, nullptr);
  }
}
