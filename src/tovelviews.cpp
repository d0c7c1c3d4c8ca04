// The views of a tovel box: an interface chosen per track, one view per track of the current
// buffer, the box's listener and reference on every track shown, and the changes its tracks and
// container announce, recorded for the next refresh.
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "EditorContainer.h"
#include "ZenkEditor.h"
#include "tovelbox.h"
#include "tovelbridge.h"
#include "toveldatagui.h"

namespace {

// The ten interface names a "gui" entry may hold; anything else there is a configuration text.
bool isInterfaceName(t_symbol *s) {
  static const char *const names[] = {"bpf",    "multibpf", "wave",     "multiwave", "markers",
                                      "matrix", "score",    "sonogram", "summary",   "traces"};
  for (const char *n : names)
    if (s == gensym(n)) return true;
  return false;
}

EditorContainer *editorOf(tovel_st *x) { return x->bridge ? x->bridge->getEditorContainer() : nullptr; }

RixaTrackSt *viewTrack(ZenkEditor *v, tovel_st *x) {
  return v && v->object && v->object != x->audioBuffer ? static_cast<RixaTrackSt *>(v->object) : nullptr;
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

// The rebuild a container change asks for, run on the main thread after the listener returned.
void rebuildDelayed(tovel_st *x, t_symbol *, long, t_atom *) {
  tovel_reinit_editors(x);
  tovel_apply_track_configs(x);
  tovel_set_view_changed(x, -1, TOVEL_CHANGE_NONE);
  qelem_set(x->inspectorTask);
}

}  // namespace

void tovel_init_interfaces(tovel_st *x) {
  RixaContainerSt *c = tovel_container(x);
  if (!c) return;
  x->trackEntries = 0;
  t_symbol *gui = gensym("gui"), *empty = gensym("");
  for (int t = 0; t < c->numTracks && x->trackEntries < TOVEL_MAX_VIEWS; ++t) {
    RixaTrackSt *track = rixaContainer_getTrackByIndex(c, 0, t);
    if (!track) continue;
    t_symbol *entry = nullptr;
    pthread_rwlock_rdlock(&track->infoLock);
    int found = rixaTrack_getInfoSymbol(track, gui, &entry);
    pthread_rwlock_unlock(&track->infoLock);
    t_symbol *name = nullptr, *config = empty;
    if (found && entry) {
      name = entry == gensym("spectrogram") ? gensym("sonogram") : entry;
      if (!tovel_is_interface_possible_for_track(track, name)) name = nullptr;
      if (!isInterfaceName(entry) && entry != gensym("spectrogram")) config = entry;
    }
    x->interfaceNames[x->trackEntries] = name ? name : tovel_get_default_interface_for_track(track);
    x->configTexts[x->trackEntries] = config;
    ++x->trackEntries;
  }
}

namespace {

// Drops every view (and with the last view, the domain scrollbar when asked), then the box's
// listener and reference on each track they showed.
void dropViews(tovel_st *x, bool scrollbarToo) {
  EditorContainer *ec = editorOf(x);
  if (!ec) return;
  std::vector<RixaTrackSt *> shown;
  for (int i = 0; i < ec->getNumViews(); ++i)
    if (RixaTrackSt *t = viewTrack(ec->views[size_t(i)].get(), x)) shown.push_back(t);
  for (int i = 0; i < TOVEL_MAX_VIEWS; ++i) __atomic_store_n(&x->shownTracks[i], nullptr, __ATOMIC_SEQ_CST);
  {
    const juce::MessageManagerLock lock;
    ec->clearEditors();
    if (scrollbarToo) ec->removeDomainScrollbar();
  }
  for (RixaTrackSt *t : shown) removeTrackListener(x, t);
}

}  // namespace

void tovel_release_tracks(tovel_st *x) { dropViews(x, true); }

void tovel_reinit_editors(tovel_st *x) {
  EditorContainer *ec = editorOf(x);
  RixaContainerSt *c = tovel_container(x);
  if (!ec) return;
  tovel_init_interfaces(x);
  dropViews(x, false);
  if (!c) return;
  juce::Array<ZenkEditor *> made;
  const int buffer = x->holder.bufferIndex;
  for (int t = 0; t < x->trackEntries; ++t) {
    RixaTrackSt *track = rixaContainer_getTrackByIndex(c, buffer, t);
    _zenk_guiInterface *table = tovel_get_gui_interface(x->interfaceNames[t]);
    if (!track || !table) continue;
    ZenkEditor *v = ec->createEditor(track, c, table);
    if (!v) continue;
    addTrackListener(x, track);
    __atomic_store_n(&x->shownTracks[made.size()], track, __ATOMIC_SEQ_CST);
    juce::String name = trackViewName(track, t + 1);
    v->title = name;
    v->viewName = name;
    v->setViewName(name);
    v->setStep(float(1000.0 / track->sampleRate));
    if (track->sampleOffset != 0) v->setOffset(float(track->sampleOffset));
    v->setDrawMean(false);
    made.add(v);
  }
  x->bridge->createMultiEditor(made);
  qelem_set(x->repaintTask);
}

void tovel_change_current_bufferindex_delayed(tovel_st *x, t_symbol *, long, t_atom *) {
  tovel_reinit_editors(x);
  tovel_set_view_changed(x, -1, TOVEL_CHANGE_NONE);
}

void tovel_set_view_config_from_string(tovel_st *x, int view, t_symbol *text) {
  EditorContainer *ec = editorOf(x);
  if (!ec || !text || view < 0 || view >= ec->getNumViews()) return;
  juce::String copy = juce::String::fromUTF8(text->s_name).removeCharacters("\r");
  const juce::MessageManagerLock lock;
  ec->views[size_t(view)]->setConfigByString(copy);
}

void tovel_apply_track_configs(tovel_st *x) {
  const int first = x->audioBuffer ? 1 : 0;
  for (int t = 0; t < x->trackEntries; ++t)
    if (x->configTexts[t] && x->configTexts[t]->s_name[0])
      tovel_set_view_config_from_string(x, t + first, x->configTexts[t]);
}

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
  if (code == 2 && kind == TOVEL_CHANGE_NONE) kind = TOVEL_CHANGE_APPEND;
  if ((code == 1 || code > 4) && kind == TOVEL_CHANGE_NONE) kind = TOVEL_CHANGE_OTHER;
  int view = -1;
  for (int i = TOVEL_MAX_VIEWS - 1; i >= 0 && view < 0; --i)
    if (__atomic_load_n(&x->shownTracks[i], __ATOMIC_SEQ_CST) == track) view = i;
  if (view >= 0 && x->audioBuffer) ++view;
  tovel_set_view_changed(x, view, kind);
}

void tovel_container_callback(void *box, RixaContainerSt *, int32_t code, int32_t, t_atom *) {
  auto *x = static_cast<tovel_st *>(box);
  if (x->holder.loading || code < 0 || code > 7) return;
  // Views change on the main thread, once the change that announced itself is complete; a
  // container switch rebuilds them at its end. The box's references keep the tracks shown alive.
  if (code == 7 || __atomic_load_n(&x->containerSwitch, __ATOMIC_SEQ_CST)) return;
  defer_low(x, reinterpret_cast<method>(rebuildDelayed), nullptr, 0, nullptr);
}
