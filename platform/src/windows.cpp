// Patcher windows in the stand-in: patchers of the class "jpatcher" that code makes, each with one
// view of its window's size, the boxes made in them from text, showing and hiding, and closing by
// the user.
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "graphics_internal.h"
#include "host/patcher.h"
#include "object_internal.h"

using namespace hostimpl;

namespace {

// A patcher window. Its fields change on the main thread; the lists are guarded by the registry
// lock, since boxes may be freed from elsewhere.
struct host_patcher {
  t_object ob;
  double rect[4];  // "rect" and "defrect": x, y, width, height on the screen
  t_symbol *title;
  t_atom_long locked, noedit, enablehscroll, enablevscroll, toolbarheight, toolbarvisible;
  t_atom_long visible;
  t_atom_long front;               // order of bringing to the front; 0 when never shown
  std::vector<t_object *> *boxes;  // made in it, in order
  t_object *view;                  // its first view; null once gone
};

t_class *s_patcherClass = nullptr;
t_atom_long s_frontOrder = 0;  // guarded by the registry lock

std::vector<host_patcher *> &windowList() {
  static auto *v = new std::vector<host_patcher *>;
  return *v;
}

host_patcher *asPatcher(t_object *x) {
  return x && s_patcherClass && classOf(x) == s_patcherClass ? reinterpret_cast<host_patcher *>(x) : nullptr;
}

// "rect" and "defrect": the window's rectangle, which its view shows (the view's attribute is set
// so that boxes attached to it hear of the change).
t_max_err patcherSetRect(host_patcher *p, t_object *, long ac, t_atom *av) {
  double rect[4];
  if (!fourNumbers(ac, av, rect)) return MAX_ERR_GENERIC;
  if (p->view) return object_attr_setvalueof(p->view, gensym("rect"), 4, av);
  std::copy_n(rect, 4, p->rect);
  return MAX_ERR_NONE;
}

void patcherVis(host_patcher *p) {
  std::lock_guard<std::recursive_mutex> guard(registry().lock);
  p->visible = 1;
  p->front = ++s_frontOrder;
}

void patcherInvis(host_patcher *p) { p->visible = 0; }

void *patcherNew(t_symbol *, long ac, t_atom *av) {
  auto *p = static_cast<host_patcher *>(object_alloc(s_patcherClass));
  if (!p) return nullptr;
  p->boxes = new std::vector<t_object *>;
  p->title = gensym("Untitled");
  p->rect[0] = p->rect[1] = 100;
  p->rect[2] = 640;
  p->rect[3] = 480;
  p->enablehscroll = p->enablevscroll = p->toolbarvisible = 1;
  p->toolbarheight = 26;
  if (t_dictionary *d = object_dictionaryarg(ac, av)) attr_dictionary_process(p, d);
  t_object *view = hostpatch::newPatcherView(long(std::max(0.0, p->rect[2])), long(std::max(0.0, p->rect[3])),
                                             p->locked != 0);
  if (!view) {
    object_free(p);
    return nullptr;
  }
  auto *v = reinterpret_cast<host_patcherview *>(view);
  v->rect[0] = p->rect[0];
  v->rect[1] = p->rect[1];
  v->patcher = &p->ob;
  std::lock_guard<std::recursive_mutex> guard(registry().lock);
  p->view = view;
  windowList().push_back(p);
  return p;
}

// The boxes go first, then the view: what shows in a view is gone before the view is.
void patcherFree(host_patcher *p) {
  p->visible = 0;
  for (;;) {
    t_object *box;
    {
      std::lock_guard<std::recursive_mutex> guard(registry().lock);
      if (!p->boxes || p->boxes->empty()) break;
      box = p->boxes->front();
      p->boxes->erase(p->boxes->begin());
      if (registry().live.count(box)) box->o_host->patcher = nullptr;
    }
    object_free(box);
  }
  t_object *view;
  {
    std::lock_guard<std::recursive_mutex> guard(registry().lock);
    view = p->view;
    p->view = nullptr;
    if (view) reinterpret_cast<host_patcherview *>(view)->patcher = nullptr;
    std::erase(windowList(), p);
  }
  if (view) object_free(view);
  delete p->boxes;
  p->boxes = nullptr;
}

void registerPatcherClass() {
  t_class *c = class_new("jpatcher", (method)patcherNew, (method)patcherFree, sizeof(host_patcher), nullptr,
                         A_GIMME, 0);
  if (!c) return;
  class_addmethod(c, (method)patcherVis, "vis", 0);
  class_addmethod(c, (method)patcherInvis, "invis", 0);
  for (const char *name : {"rect", "defrect"})
    class_addattr(c, attr_offset_array_new(name, gensym("float64"), 4, 0, nullptr, (method)patcherSetRect, -1,
                                           calcoffset(host_patcher, rect)));
  CLASS_ATTR_SYM(c, "title", 0, host_patcher, title);
  CLASS_ATTR_LONG(c, "locked", 0, host_patcher, locked);
  CLASS_ATTR_LONG(c, "noedit", 0, host_patcher, noedit);
  CLASS_ATTR_LONG(c, "enablehscroll", 0, host_patcher, enablehscroll);
  CLASS_ATTR_LONG(c, "enablevscroll", 0, host_patcher, enablevscroll);
  CLASS_ATTR_LONG(c, "toolbarheight", 0, host_patcher, toolbarheight);
  CLASS_ATTR_LONG(c, "toolbarvisible", 0, host_patcher, toolbarvisible);
  s_patcherClass = registerHostClass(CLASS_NOBOX, c, true);
}

// Patcher windows belong to the host: the class exists as soon as the host library is loaded.
const bool s_registered = (registerPatcherClass(), true);

}  // namespace

namespace hostimpl {

void leavePatcher(t_object *patcher, t_object *box) {
  std::lock_guard<std::recursive_mutex> guard(registry().lock);
  if (host_patcher *p = asPatcher(patcher); p && p->boxes) std::erase(*p->boxes, box);
}

void windowFollowsView(t_object *patcher, const double rect[4]) {
  if (host_patcher *p = asPatcher(patcher); p)
    for (int i = 0; i < 4; ++i) p->rect[i] = rect[i];
}

void windowLosesView(t_object *patcher, t_object *view) {
  std::lock_guard<std::recursive_mutex> guard(registry().lock);
  if (host_patcher *p = asPatcher(patcher); p && p->view == view) p->view = nullptr;
}

}  // namespace hostimpl

t_object *jpatcher_get_firstview(t_object *patcher) {
  host_patcher *p = asPatcher(patcher);
  if (!p) return nullptr;
  std::lock_guard<std::recursive_mutex> guard(registry().lock);
  return p->view;
}

t_object *newobject_sprintf(t_object *patcher, const char *fmt, ...) {
  host_patcher *p = asPatcher(patcher);
  if (!p || !fmt) {
    error("newobject_sprintf: not a patcher");
    return nullptr;
  }
  va_list ap, again;
  va_start(ap, fmt);
  va_copy(again, ap);
  int length = std::vsnprintf(nullptr, 0, fmt, ap);
  va_end(ap);
  std::string text(size_t(length > 0 ? length : 0), '\0');
  if (length > 0) std::vsnprintf(text.data(), text.size() + 1, fmt, again);
  va_end(again);
  long ac = 0;
  t_atom *av = nullptr;
  atom_setparse(&ac, &av, text.c_str());
  t_dictionary *d = dictionary_new();
  t_symbol *maxclass = nullptr;
  if (d && attr_args_dictionary(d, short(ac > 32767 ? 32767 : ac), av) == MAX_ERR_NONE)
    dictionary_getsym(d, gensym("maxclass"), &maxclass);
  sysmem_freeptr(av);
  t_object *box = nullptr;
  if (!maxclass || !*maxclass->s_name)
    error("newobject_sprintf: no @maxclass in '%s'", text.c_str());
  else
    box = newObjectWithDictionary(CLASS_BOX, maxclass, 0, nullptr, d);
  if (d) object_free(d);
  if (!box) return nullptr;
  std::lock_guard<std::recursive_mutex> guard(registry().lock);
  // The patcher may have gone while the box was being made; then the box stays on its own.
  if (!registry().live.count(box) || !asPatcher(patcher)) return box;
  box->o_host->patcher = patcher;
  p->boxes->push_back(box);
  return box;
}

t_max_err object_obex_lookup(void *x, t_symbol *key, t_object **val) {
  if (!val) return MAX_ERR_GENERIC;
  *val = nullptr;
  if (key != gensym("#P")) return MAX_ERR_GENERIC;
  std::lock_guard<std::recursive_mutex> guard(registry().lock);
  auto *o = static_cast<t_object *>(x);
  if (!registry().live.count(o) || !o->o_host->patcher) return MAX_ERR_GENERIC;
  *val = o->o_host->patcher;
  return MAX_ERR_NONE;
}

namespace hostpatch {

std::vector<t_object *> windows() {
  std::vector<t_object *> out;
  std::lock_guard<std::recursive_mutex> guard(registry().lock);
  for (host_patcher *p : windowList()) out.push_back(&p->ob);
  return out;
}

bool windowState(t_object *patcher, Window *out) {
  host_patcher *p = asPatcher(patcher);
  if (!p || !out) return false;
  std::lock_guard<std::recursive_mutex> guard(registry().lock);
  out->title = p->title ? p->title->s_name : "";
  for (int i = 0; i < 4; ++i) out->rect[i] = p->rect[i];
  out->visible = p->visible != 0;
  out->front = long(p->front);
  out->boxes = p->boxes ? *p->boxes : std::vector<t_object *>();
  return true;
}

bool closeWindow(t_object *patcher) { return asPatcher(patcher) && object_free(patcher) == MAX_ERR_NONE; }

t_object *newWindow(double x, double y, double width, double height, const char *title) {
  t_dictionary *d = dictionary_new();
  if (!d) return nullptr;
  t_atom rect[4];
  setFourFloats(rect, x, y, width, height);
  dictionary_appendatoms(d, gensym("rect"), 4, rect);
  dictionary_appendsym(d, gensym("title"), gensym(title ? title : ""));
  t_atom arg;
  atom_setobj(&arg, d);
  auto *p = static_cast<t_object *>(object_new_typed(CLASS_NOBOX, gensym("jpatcher"), 1, &arg));
  object_free(d);
  return p;
}

}  // namespace hostpatch
