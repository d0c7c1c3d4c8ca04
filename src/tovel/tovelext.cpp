// Entry point of the tovel module: the host calls ext_main once, when it first loads the module. It
// registers the box class `tovel`, a container holder whose box shows an editor of the container's
// tracks, with the common holder messages and attributes, and the container class `rixacont`
// unless another module has registered it. Here too: the box's construction and destruction, its
// switches of container and buffer, and the host's notifications.
#include <juce_gui_basics/juce_gui_basics.h>
#include <limits.h>
#include <stdint.h>

#include <cstring>
#include <initializer_list>
#include <vector>

#include "EditorContainer.h"
#include "EditorTimer.h"
#include "JuceHost.h"
#include "host/host.h"
#include "host/jbox.h"
#include "host/patcher.h"
#include "maxrixaglue.h"
#include "maxrixaholder.h"
#include "tovelbox.h"
#include "tovelbridge.h"
#include "toveldatagui.h"
#include "tovelhelpers.h"

using namespace tovelhelpers;

namespace {

t_class *s_tovelClass = nullptr;

// Box flags: first inlet drawn, inlets drawn last, transparent, grows both ways, highlighted on
// focus, background drawn.
constexpr long kBoxFlags =
    JBOX_DRAWFIRSTIN | JBOX_DRAWINLAST | JBOX_TRANSPARENT | JBOX_GROWBOTH | JBOX_HILITE | JBOX_DRAWBACKGROUND;

bool isDictionaryAtom(const t_atom *a) {
  return a->a_type == A_OBJ && object_classname_compare(a->a_w.w_obj, gensym("dictionary"));
}

// The dictionary holding a saved entry: the box's own or its saved attributes; null when none has it.
t_dictionary *holderOf(t_dictionary *d, t_symbol *key) {
  if (!d) return nullptr;
  if (dictionary_hasentry(d, key)) return d;
  t_object *saved = nullptr;
  if (dictionary_getdictionary(d, gensym("saved_object_attributes"), &saved) == MAX_ERR_NONE && saved &&
      dictionary_hasentry(reinterpret_cast<t_dictionary *>(saved), key))
    return reinterpret_cast<t_dictionary *>(saved);
  return nullptr;
}

// Takes a saved entry's atoms out of the dictionary.
std::vector<t_atom> takeSaved(t_dictionary *d, const char *key) {
  std::vector<t_atom> atoms;
  t_dictionary *from = holderOf(d, gensym(key));
  long ac = 0;
  t_atom *av = nullptr;
  if (!from || dictionary_getatoms(from, gensym(key), &ac, &av) != MAX_ERR_NONE) return atoms;
  atoms.assign(av, av + ac);
  if (ac > 0) dictionary_deleteentry(from, gensym(key));
  return atoms;
}

void listenToContainer(tovel_st *x, bool on) {
  RixaContainerSt *c = tovel_container(x);
  if (!c) return;
  MaxrixaContainerLock lock(c, true);
  if (on)
    rixaContainer_addListener(c, x, tovel_container_callback);
  else
    rixaContainer_removeListener(c, x);
}

// Saved view configurations: with saved texts those, in order from the first track view; without
// them each track's own text; then the audio view's.
void applySavedConfigs(tovel_st *x, const std::vector<t_atom> &viewConfigs,
                       const std::vector<t_atom> &audioConfig) {
  EditorContainer *ec = x->bridge->getEditorContainer();
  const int first = x->audioBuffer ? 1 : 0;
  // The saved bounds were aligned when saved: each is restored as it is, not aligned again with
  // bounds that the others have only until their own are restored.
  const int align = ec->alignViewBoundsMode;
  ec->alignViewBoundsMode = 0;
  if (viewConfigs.empty()) {
    tovel_apply_track_configs(x);
  } else {
    x->savedViewConfigCount = 0;
    for (const t_atom &a : viewConfigs) {
      if (x->savedViewConfigCount >= TOVEL_MAX_VIEWS) break;
      x->savedViewConfigs[x->savedViewConfigCount++] = a.a_type == A_SYM ? a.a_w.w_sym : gensym("");
    }
    if (ec->getNumViews() > 0)
      for (int i = 0; i < x->savedViewConfigCount; ++i)
        tovel_set_view_config_from_string(x, i + first, x->savedViewConfigs[i]);
  }
  if (audioConfig.size() == 1 && audioConfig[0].a_type == A_SYM) {
    x->savedAudioConfig = audioConfig[0].a_w.w_sym;
    if (x->audioBuffer) tovel_set_view_config_from_string(x, 0, x->savedAudioConfig);
  }
  ec->alignViewBoundsMode = align;
  if (align == 1) {
    const juce::MessageManagerLock lock;
    ec->alignViewBounds();
  }
  tovel_front_shown_view(x);
  tovel_set_view_changed(x, -1, TOVEL_CHANGE_NONE);
}

void *tovelext_new(t_symbol *, long ac, t_atom *av) {
  t_dictionary *d = object_dictionaryarg(ac, av);
  auto *x = static_cast<tovel_st *>(object_alloc(s_tovelClass));
  if (!x) return nullptr;
  jbox_new(&x->holder.header, kBoxFlags, d);
  x->holder.header.b_firstin = x;
  x->views = linklist_new();
  x->bridge = new TovelEditorContainer(x);
  critical_new(&x->imageRegion);
  x->refreshClock = clock_new(x, reinterpret_cast<method>(tovel_polling));
  x->refreshDelay = TOVEL_REFRESH_DELAY_DEFAULT;
  tovel_init_settings(x);
  if (EditorContainer *ec = editorOf(x)) {
    // The chooser draws what the record answers (its place and colours), so that a new box shows
    // what it answers and a saved patch, which hands those answers back, shows it as it was.
    const TovelSettings &s = x->settings;
    const juce::MessageManagerLock lock;
    ec->setIndexChooserPosition(EditorContainer::position_type(s.chooserPosition));
    ec->setIndexChooserSize(s.chooserSize);
    ec->setIndexChooserBackgroundColor(colourOf(s.chooserBgcolor));
    ec->setIndexChooserForegroundColor(colourOf(s.chooserFgcolor));
  }
  x->repaintTask = qelem_new(x, reinterpret_cast<method>(tovel_repaint));
  x->inspectorTask = qelem_new(x, reinterpret_cast<method>(tovel_init_inspector));
  x->inputRepaintTask = qelem_new(x, reinterpret_cast<method>(tovel_repaint_after_mouse));
  x->refreshTask = qelem_new(x, reinterpret_cast<method>(tovel_refresh));
  audioBufferReference_init(&x->audioRef, ob(x), audioBufferCallback);
  tovel_pending_new(x);
  if (!maxrixa_init(&x->holder, nullptr, d)) {
    object_free(x);
    return nullptr;
  }
  listenToContainer(x, true);
  tovel_reinit_editors(x);
  std::vector<t_atom> viewConfigs = takeSaved(d, "viewconfig"),
                      audioConfig = takeSaved(d, "audiobuffergui_config");
  // What the holder did not take from the saved attributes the host applies now; then the
  // "@name value" arguments of a box made by hand.
  x->holder.loading = 1;
  if (d) attr_dictionary_process(x, d);
  x->holder.loading = 0;
  long n = ac > 0 && isDictionaryAtom(&av[ac - 1]) ? ac - 1 : ac;
  if (n > 0) attr_args_process(x, short(n > SHRT_MAX ? SHRT_MAX : n), av);
  applySavedConfigs(x, viewConfigs, audioConfig);
  // One pixel inside the border, as painting places it: a size that the first paint changed would
  // fit the views and their shares to a height the box never shows.
  const t_rect &r = x->holder.header.b_patching_rect;
  x->bridge->setBounds(boxPixels(r.x) + 1, boxPixels(r.y) + 1, std::max(0, boxSize(r.width) - 2),
                       std::max(0, boxSize(r.height) - 2));

  clock_fdelay(x->refreshClock, TOVEL_REFRESH_DELAY_DEFAULT);
  jbox_ready(&x->holder.header);
  return x;
}

// Teardown: nothing may call into the box once its parts go. The clock and every listener stop
// first (the host drops the box's pending deferred tasks and queue elements as it frees it), then
// the views with the box's references on their tracks, then the components and the picture.
void tovelext_free(tovel_st *x) {
  for (t_atom_long i = 0, n = x->views ? linklist_getsize(x->views) : 0; i < n; ++i)
    object_detach_byptr(x, linklist_getindex(x->views, long(i)));
  if (x->selfAttached) object_detach_byptr(x, x);
  if (x->refreshClock) clock_unset(x->refreshClock);
  audioBufferReference_deinit(&x->audioRef);
  listenToContainer(x, false);
  if (x->pending) tovel_release_tracks(x);
  tovel_pending_free(x);
  for (t_qelem *q : {x->inspectorTask, x->inputRepaintTask, x->repaintTask, x->refreshTask})
    if (q) {
      qelem_unset(q);
      qelem_free(q);
    }
  if (x->refreshClock) clock_free(x->refreshClock);
  {
    const juce::MessageManagerLock lock;
    delete x->bridge;
    x->bridge = nullptr;
  }
  if (x->surface) jgraphics_surface_destroy(x->surface);
  delete x->image;
  if (x->views) object_free(x->views);
  if (x->imageRegion) critical_free(x->imageRegion);
  maxrixa_delete(&x->holder);
  jbox_free(&x->holder.header);
}

// The container switches: the box leaves its container's listeners before the holder lets go of
// it (the last holder's release frees it) and joins the new one's after.
void switchContainer(RixaHolderSt *h, void (*change)(RixaHolderSt *, long, t_atom *), long ac, t_atom *av) {
  auto *x = reinterpret_cast<tovel_st *>(h);
  __atomic_store_n(&x->containerSwitch, 1, __ATOMIC_SEQ_CST);
  const rixacont_st *before = h->containerObject;
  t_symbol *name = before ? before->container.name : nullptr;
  listenToContainer(x, false);
  change(h, ac, av);
  listenToContainer(x, true);
  // A refused switch (a name no container has) keeps the container and its name, and the views
  // as they are. A new name may bring the sound of that name: the views are made again.
  if (h->containerObject == before && (!before || before->container.name == name)) {
    __atomic_store_n(&x->containerSwitch, 0, __ATOMIC_SEQ_CST);
    return;
  }
  tovel_reinit_editors(x);
  tovel_apply_track_configs(x);
  tovel_set_view_changed(x, -1, TOVEL_CHANGE_NONE);
  qelem_set(x->inspectorTask);
  tovel_refresh(x);
  __atomic_store_n(&x->containerSwitch, 0, __ATOMIC_SEQ_CST);
}

void referNow(RixaHolderSt *h, t_symbol *, long ac, t_atom *av) {
  switchContainer(
      h,
      [](RixaHolderSt *holder, long n, t_atom *atoms) {
        if (n < 1)
          maxrixa_derefer(holder);
        else if (atoms[0].a_type == A_SYM)
          maxrixa_refer(holder, atoms[0].a_w.w_sym, 1);
      },
      ac, av);
}

// "refer": no argument leaves a named container for a new unnamed one; a name refers to that
// container, parking the old data when this box alone held it.
void tovel_refer(tovel_st *x, t_symbol *s, long ac, t_atom *av) {
  if (ac > 1 || (ac == 1 && av[0].a_type != A_SYM))
    return object_error(ob(x), "invalid arguments for %s", s->s_name);
  maxrixa_onMainThread(&x->holder, referNow, ac, av);
}

void setNameNow(RixaHolderSt *h, t_symbol *, long ac, t_atom *av) {
  switchContainer(
      h,
      [](RixaHolderSt *holder, long n, t_atom *atoms) {
        maxrixa_set_name_attribute(holder, nullptr, n, atoms);
      },
      ac, av);
}

t_max_err tovel_set_name_attribute(tovel_st *x, t_object *, long ac, t_atom *av) {
  maxrixa_onMainThread(&x->holder, setNameNow, ac, av);
  return MAX_ERR_NONE;
}

t_max_err tovel_set_bufferindex_attribute(tovel_st *x, t_object *attr, long ac, t_atom *av) {
  const int32_t before = x->holder.bufferIndex;
  maxrixa_set_bufferindex_attribute(&x->holder, attr, ac, av);
  if (x->holder.bufferIndex != before)
    defer_low(x, reinterpret_cast<method>(tovel_change_current_bufferindex_delayed), nullptr, 0, nullptr);
  return MAX_ERR_NONE;
}

// The first patcher view that is not locked, or null.
t_object *firstUnlockedView(tovel_st *x) {
  for (t_atom_long i = 0, n = linklist_getsize(x->views); i < n; ++i) {
    auto *v = static_cast<t_object *>(linklist_getindex(x->views, long(i)));
    if (!patcherview_get_locked(v)) return v;
  }
  return nullptr;
}

// The size of a patcher view's window, from its "rect"; false when it gives none.
bool windowSize(t_object *view, double *w, double *h) {
  long ac = 0;
  t_atom *av = nullptr;
  if (!view || object_attr_getvalueof(view, gensym("rect"), &ac, &av) != MAX_ERR_NONE) return false;
  const bool found = ac >= 4;
  if (found) {
    *w = atom_getfloat(&av[2]);
    *h = atom_getfloat(&av[3]);
  }
  sysmem_freeptr(av);
  return found;
}

// Each side cut to a whole number and kept at 10 pixels at least.
double followingSide(double viewSide, double margin, double at) {
  long side = long(viewSide - margin - at);
  return double(side <= 9 ? 10 : side);
}

void followWindow(tovel_st *x, t_object *view) {
  double w, h;
  if (!windowSize(view, &w, &h)) return;
  t_rect p = x->holder.header.b_patching_rect, q = x->holder.header.b_presentation_rect;
  p.width = followingSide(w, x->margins[0], p.x);
  p.height = followingSide(h, x->margins[1], p.y);
  q.width = followingSide(w, x->margins[2], q.x);
  q.height = followingSide(h, x->margins[3], q.y);
  jbox_set_patching_rect(ob(x), &p);
  jbox_set_presentation_rect(ob(x), &q);
}

t_max_err tovel_notify(tovel_st *x, t_symbol *s, t_symbol *msg, void *sender, void *data) {
  if (msg == gensym("attr_modified") && data) {
    t_symbol *name = attr_getname(static_cast<t_object *>(data));
    if (sender == x && (name == gensym("patching_rect") || name == gensym("presentation_rect"))) {
      if (t_object *view = firstUnlockedView(x)) {
        tovel_rebounds_container(x, view);
        tovel_measure_margins(x);
      }
    } else if (name == gensym("rect") && x->windowResize && sender != x) {
      followWindow(x, static_cast<t_object *>(sender));
    }
  } else if (msg == gensym("free")) {
    if (sender == x) {
      __atomic_store_n(&x->dirty, 0, __ATOMIC_SEQ_CST);
      __atomic_store_n(&x->viewsChanged, 0, __ATOMIC_SEQ_CST);
      clock_unset(x->refreshClock);
    } else {
      object_detach_byptr(x, sender);
      linklist_chuckobject(x->views, sender);
    }
  }
  return jbox_notify(&x->holder.header, s, msg, sender, data);
}

void tovel_assist(tovel_st *, void *, long kind, long index, char *text) {
  const char *what = nullptr;
  if (kind == 1 && index == 0) what = "messages to the container, tracks, and views";
  if (kind == 2 && index == 0) what = "prefixed message and user interaction output values";
  if (what && text) {
    std::strncpy(text, what, 511);
    text[511] = '\0';
  }
}

// Old-style box arguments as dictionary entries: x y width height [persistence].
void tovel_stdargs(t_dictionary *d, t_symbol *, long ac, t_atom *av) {
  if (!d || !av) return;
  if (numbers(ac, av, 4)) dictionary_appendatoms(d, gensym("patching_rect"), 4, av);
  if (ac > 4 && isNumber(av[4])) dictionary_appendlong(d, gensym("persistence"), long(atom_getfloat(&av[4])));
}

void _tovel_resizewithwindow(tovel_st *x, t_symbol *s, long ac, t_atom *av) {
  if (ac != 1 || !isToggle(av[0])) return object_error(ob(x), "invalid arguments for %s", s->s_name);
  tovel_resize_with_window(x, long(atom_getfloat(&av[0])));
}

long tovel_pumpJuce(void *) { return JuceHost::pump(); }

// The editors' timers on the host's scheduler: a clock that falls due on the scheduler thread
// queues the tick, which runs on the main thread (JUCE's message thread). Time thus follows the
// scheduler's, and a patch's "advance" steps a held arrow exactly as far every run.
struct HostTimerHandle {
  EditorTimer *timer;
  t_clock *clock;
  t_qelem *tick;
};

void hostTimerFalls(HostTimerHandle *h) { qelem_set(h->tick); }

void hostTimerTicks(HostTimerHandle *h) {
  const juce::MessageManagerLock lock;
  h->timer->tick();
}

void *makeHostTimer(EditorTimer *timer) {
  auto *h = new HostTimerHandle{timer, nullptr, nullptr};
  h->clock = clock_new(h, asMethod(hostTimerFalls));
  h->tick = qelem_new(h, asMethod(hostTimerTicks));
  return h;
}

void setHostTimer(void *handle, double ms) {
  auto *h = static_cast<HostTimerHandle *>(handle);
  qelem_unset(h->tick);
  clock_fdelay(h->clock, ms);
}

void unsetHostTimer(void *handle) {
  auto *h = static_cast<HostTimerHandle *>(handle);
  clock_unset(h->clock);
  qelem_unset(h->tick);
}

void releaseHostTimer(void *handle) {
  auto *h = static_cast<HostTimerHandle *>(handle);
  clock_unset(h->clock);
  clock_free(h->clock);
  qelem_free(h->tick);
  delete h;
}

const EditorTimerClock kHostTimerClock = {makeHostTimer, setHostTimer, unsetHostTimer, releaseHostTimer};

}  // namespace

RixaContainerSt *tovel_container(tovel_st *x) {
  return x->holder.containerObject ? &x->holder.containerObject->container : nullptr;
}

void tovel_outlet_deferred(tovel_st *x, t_symbol *s, short ac, t_atom *av) {
  if (x->holder.outlet) outlet_anything(x->holder.outlet, s, ac, av);
}

void tovel_measure_margins(tovel_st *x) {
  for (int32_t &m : x->margins) m = 0;
  t_object *view = x->windowResize == 1 && linklist_getsize(x->views) > 0
                       ? static_cast<t_object *>(linklist_getindex(x->views, 0))
                       : nullptr;
  double w, h;
  if (!windowSize(view, &w, &h)) return;
  const t_rect &p = x->holder.header.b_patching_rect, &q = x->holder.header.b_presentation_rect;
  x->margins[0] = boxPixels(w - (p.x + p.width));
  x->margins[1] = boxPixels(h - (p.y + p.height));
  x->margins[2] = boxPixels(w - (q.x + q.width));
  x->margins[3] = boxPixels(h - (q.y + q.height));
}

void tovel_resize_with_window(tovel_st *x, long mode) {
  x->windowResize = int32_t(mode);
  tovel_measure_margins(x);
}

HOST_EXPORT void ext_main(void *) {
  // The editors' toolkit runs on the host's main thread, which loads the module; its messages
  // are dispatched whenever the host's main loop has nothing else to do.
  JuceHost::start();
  idletask_install(tovel_pumpJuce, nullptr);
  EditorTimer::useClock(&kHostTimerClock);
  t_class *c = class_new("tovel", asMethod(tovelext_new), asMethod(tovelext_free), long(sizeof(tovel_st)),
                         nullptr, A_GIMME, 0);
  if (!c) return;
  jbox_initclass(c, 0x80000);
  class_addmethod(c, asMethod(tovel_assist), "assist", A_CANT, 0);
  class_addmethod(c, asMethod(tovel_stdargs), "stdargs", A_CANT, 0);
  class_addmethod(c, asMethod(tovel_paint), "paint", A_CANT, 0);
  class_addmethod(c, asMethod(tovel_notify), "notify", A_CANT, 0);
  class_addmethod(c, asMethod(tovel_mousedown), "mousedown", A_CANT, 0);
  class_addmethod(c, asMethod(tovel_mousedrag), "mousedrag", A_CANT, 0);
  class_addmethod(c, asMethod(tovel_mouseenter), "mouseenter", A_CANT, 0);
  class_addmethod(c, asMethod(tovel_mouseexit), "mouseleave", A_CANT, 0);
  class_addmethod(c, asMethod(tovel_mousemove), "mousemove", A_CANT, 0);
  class_addmethod(c, asMethod(tovel_mouseup), "mouseup", A_CANT, 0);
  class_addmethod(c, asMethod(tovel_mousewheel), "mousewheel", A_CANT, 0);
  class_addmethod(c, asMethod(tovel_dblclick), "mousedoubleclick", A_CANT, 0);
  class_addmethod(c, asMethod(tovel_mousedragdelta), "mousedragdelta", A_CANT, 0);
  class_addmethod(c, asMethod(tovel_key), "key", A_CANT, 0);
  class_addmethod(c, asMethod(tovel_refer), "refer", A_GIMME, 0);
  // The editors' data-access tables, found by interface name from now on.
  if (!tovel_install_interfaces()) error("tovel: out of memory for the editors' data-access tables");
  CLASS_ATTR_DEFAULT(c, "patching_rect", 0, "0. 0. 256. 128.");

  maxrixa_class_init(c);
  CLASS_ATTR_ACCESSORS(c, "name", maxrixa_get_name_attribute, tovel_set_name_attribute);
  CLASS_ATTR_ACCESSORS(c, "bufferindex", maxrixa_get_bufferindex_attribute, tovel_set_bufferindex_attribute);
  // The name and the number of buffers go with the patch, so that it reopens on the same data.
  CLASS_ATTR_SAVE(c, "name", 0);
  CLASS_ATTR_SAVE(c, "numbuffers", 0);
  for (const char *name : {"name", "numbuffers", "bufferindex", "embed", "content"})
    CLASS_ATTR_CATEGORY(c, name, 0, "01-Globals");

  tovel_class_init_attributes(c);
  class_addmethod(c, asMethod(_tovel_autoupdate), "autoupdate", A_GIMME, 0);
  class_addmethod(c, asMethod(_tovel_resizewithwindow), "resizewithwindow", A_GIMME, 0);
  if (class_register(CLASS_BOX, c) != MAX_ERR_NONE) {
    class_free(c);
    return;
  }
  s_tovelClass = c;
}
