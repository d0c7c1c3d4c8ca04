// Boxes in the stand-in: the box header and rectangles, patcher views with their canvases, and the
// host's side of painting, mouse and key events.
#include <algorithm>
#include <cstring>
#include <map>

#include "graphics_internal.h"
#include "host/patcher.h"
#include "object_internal.h"

using namespace hostimpl;

namespace hostimpl {

// Changed and walked under the registry lock. Like the binding tables, the list is never
// destroyed.
std::vector<host_patcherview *> &views() {
  static auto *v = new std::vector<host_patcherview *>;
  return *v;
}

}  // namespace hostimpl

namespace {

t_symbol *sym(const char *s) { return gensym(s); }

void viewFree(host_patcherview *v) {
  {
    std::lock_guard<std::recursive_mutex> guard(registry().lock);
    // The view leaves the list before its cursor map is deleted: jbox_free walks the list under
    // the same lock and erases from each map it finds.
    std::erase(views(), v);
  }
  if (v->patcher) windowLosesView(v->patcher, &v->ob);
  delete v->canvas;
  delete v->cursors;
  v->canvas = nullptr;
  v->cursors = nullptr;
}

// Setter of the rect attribute, which keeps canvas and window in step with the rectangle. Only the
// canvas size is clamped: a width of -5 and a height of 10 give a canvas of 0 by 10, while rect
// keeps the -5.
t_max_err viewSetRect(host_patcherview *v, t_object *, long ac, t_atom *av) {
  if (!fourNumbers(ac, av, v->rect)) return MAX_ERR_GENERIC;
  v->canvas->resize(std::max(0.0, v->rect[2]), std::max(0.0, v->rect[3]));
  if (v->patcher) windowFollowsView(v->patcher, v->rect);
  return MAX_ERR_NONE;
}

host_class *viewClass() {
  // Built on the first call; later calls return the same pointer, which asView relies on to
  // recognise a view by comparing classes.
  static host_class *c = [] {
    host_class *k = internalClass("patcherview", sizeof(host_patcherview), (method)viewFree);
    class_addattr(k, attr_offset_array_new("rect", sym("float64"), 4, 0, nullptr, (method)viewSetRect, -1,
                                           calcoffset(host_patcherview, rect)));
    return k;
  }();
  return c;
}

// Gives null for anything that is not a patcher view, so the functions below can take any object
// and answer with a default or a failure.
host_patcherview *asView(t_object *x) {
  return x && classOf(x) == viewClass() ? reinterpret_cast<host_patcherview *>(x) : nullptr;
}

// Recognises a box by the flag jbox_initclass sets on its class. The cast needs the object header
// to be the first thing in t_jbox.
t_jbox *asBox(t_object *x) {
  host_class *c = classOf(x);
  return c && c->box ? reinterpret_cast<t_jbox *>(x) : nullptr;
}

// Reads into a local array first, so r keeps its old value when the key is missing or does not
// hold four numbers.
bool readRect(const t_dictionary *d, t_symbol *key, t_rect *r) {
  long ac = 0;
  t_atom *av = nullptr;
  double v[4];
  if (!d || dictionary_getatoms(d, key, &ac, &av) != MAX_ERR_NONE || !fourNumbers(ac, av, v)) return false;
  *r = {v[0], v[1], v[2], v[3]};
  return true;
}

// A rectangle at the top level of the dictionary wins over one under saved_object_attributes; with
// neither, r is left as it was.
bool readSavedRect(const t_dictionary *d, t_symbol *key, t_rect *r) {
  if (readRect(d, key, r)) return true;
  t_object *saved = nullptr;
  return d && dictionary_getdictionary(d, sym("saved_object_attributes"), &saved) == MAX_ERR_NONE && saved &&
         readRect(reinterpret_cast<t_dictionary *>(saved), key, r);
}

t_max_err setRectAttr(t_object *box, const char *name, const t_rect *r) {
  if (!asBox(box) || !r) return MAX_ERR_INVALID_PTR;
  t_atom av[4];
  setFourFloats(av, r->x, r->y, r->width, r->height);
  // The attribute is found by name. Passing asBox means the class went through jbox_initclass,
  // which declares both rectangles.
  return object_attr_setvalueof(box, sym(name), 4, av);
}

}  // namespace

// ---- box header ------------------------------------------------------------------------------

void jbox_initclass(t_class *c, long) {
  if (!c) return;
  // Without this flag asBox rejects the class's objects, and painting, rectangles and key events
  // all fail for them.
  c->box = true;
  class_addattr(c, attr_offset_array_new("patching_rect", sym("float64"), 4, 0, nullptr, nullptr, -1,
                                         calcoffset(t_jbox, b_patching_rect)));
  class_addattr(c, attr_offset_array_new("presentation_rect", sym("float64"), 4, 0, nullptr, nullptr, -1,
                                         calcoffset(t_jbox, b_presentation_rect)));
  CLASS_ATTR_SAVE(c, "patching_rect", 0);
  CLASS_ATTR_SAVE(c, "presentation_rect", 0);
}

// A dictionary without patching_rect is no error: the field keeps what it held. Without
// presentation_rect the box has the same place in both modes, so a patching rectangle of 10, 20,
// 60, 22 serves for presentation too.
t_max_err jbox_new(t_jbox *b, long flags, t_dictionary *d) {
  if (!b) return MAX_ERR_INVALID_PTR;
  b->b_flags = flags;
  readSavedRect(d, sym("patching_rect"), &b->b_patching_rect);
  if (!readSavedRect(d, sym("presentation_rect"), &b->b_presentation_rect))
    b->b_presentation_rect = b->b_patching_rect;
  return MAX_ERR_NONE;
}

void jbox_ready(t_jbox *b) { jbox_redraw(b); }

// Cursors are keyed by the box's address, so an entry left behind would pass to a later box
// allocated at the same place.
void jbox_free(t_jbox *b) {
  if (!b) return;
  std::lock_guard<std::recursive_mutex> guard(registry().lock);
  for (host_patcherview *v : views())
    if (v->cursors) v->cursors->erase(&b->b_ob);
}

// Paints nothing; it only counts the request for takeRedraws to collect. The count is atomic so
// that requests from several threads are not lost.
void jbox_redraw(t_jbox *b) {
  if (b) __atomic_add_fetch(&b->b_redraws, 1, __ATOMIC_SEQ_CST);
}

t_max_err jbox_notify(t_jbox *, t_symbol *, t_symbol *, void *, void *) { return MAX_ERR_NONE; }

// A null or foreign patcherview counts as not in presentation, so the patching rectangle is
// returned.
t_max_err jbox_get_rect_for_view(t_object *box, t_object *patcherview, t_rect *rect) {
  t_jbox *b = asBox(box);
  if (!b || !rect) return MAX_ERR_INVALID_PTR;
  *rect = patcherview_get_presentation(patcherview) ? b->b_presentation_rect : b->b_patching_rect;
  return MAX_ERR_NONE;
}

t_max_err jbox_set_patching_rect(t_object *box, const t_rect *rect) {
  return setRectAttr(box, "patching_rect", rect);
}
t_max_err jbox_set_presentation_rect(t_object *box, const t_rect *rect) {
  return setRectAttr(box, "presentation_rect", rect);
}

void jbox_set_mousedragdelta(t_object *box, long onoff) {
  if (t_jbox *b = asBox(box)) b->b_mousedragdelta = onoff ? 1 : 0;
}
long jbox_get_mousedragdelta(t_object *box) {
  t_jbox *b = asBox(box);
  return b ? b->b_mousedragdelta : 0;
}

// ---- patcher views ---------------------------------------------------------------------------

t_jgraphics *patcherview_get_jgraphics(t_object *patcherview) {
  host_patcherview *v = asView(patcherview);
  // Not null only while paintBox is inside the box's paint method, so a paint method must fetch
  // the context anew each time and not keep it.
  return v ? v->current : nullptr;
}
long patcherview_get_locked(t_object *patcherview) {
  host_patcherview *v = asView(patcherview);
  return v ? v->locked : 0;
}
long patcherview_get_presentation(t_object *patcherview) {
  host_patcherview *v = asView(patcherview);
  return v ? v->presentation : 0;
}
t_object *patcherview_get_patcher(t_object *patcherview) {
  host_patcherview *v = asView(patcherview);
  return v ? v->patcher : nullptr;
}

// Only records the cursor, separately for each pair of view and box; viewCursor reads it back.
void jmouse_setcursor(t_object *patcherview, t_object *box, t_jmouse_cursortype type) {
  host_patcherview *v = asView(patcherview);
  if (!v) return;
  std::lock_guard<std::recursive_mutex> guard(registry().lock);
  (*v->cursors)[box] = long(type);
}

namespace hostpatch {

t_object *newPatcherView(long width, long height, bool locked, bool presentation) {
  auto *v = static_cast<host_patcherview *>(object_alloc(viewClass()));
  if (!v) return nullptr;
  v->canvas = new Canvas;
  v->cursors = new std::map<t_object *, long>;
  v->locked = locked ? 1 : 0;
  v->presentation = presentation ? 1 : 0;
  v->rect[2] = double(std::max(0L, width));
  v->rect[3] = double(std::max(0L, height));
  v->canvas->resize(v->rect[2], v->rect[3]);
  // The view joins the list last, when its canvas and cursor map exist, so whoever walks the list
  // meets a complete view.
  std::lock_guard<std::recursive_mutex> guard(registry().lock);
  views().push_back(v);
  return &v->ob;
}

// Keeps the origin and sets the size through the rect attribute, so viewSetRect resizes the canvas
// and the window follows. Negative sizes become 0.
bool setViewSize(t_object *view, long width, long height) {
  host_patcherview *v = asView(view);
  if (!v) return false;
  t_atom av[4];
  setFourFloats(av, v->rect[0], v->rect[1], double(std::max(0L, width)), double(std::max(0L, height)));
  return object_attr_setvalueof(view, sym("rect"), 4, av) == MAX_ERR_NONE;
}

bool paintBox(t_object *box, t_object *view) {
  host_patcherview *v = asView(view);
  // A view that already has a current context is in the middle of painting, so a paint method that
  // tries to paint into the same view again is refused.
  if (!v || !asBox(box) || v->current) return false;
  auto paint = reinterpret_cast<void (*)(t_object *, t_object *)>(object_getmethod(box, sym("paint")));
  if (!paint) return false;
  t_rect r;
  jbox_get_rect_for_view(box, view, &r);
  // Clears just the box's own rectangle, so that remains of its last painting do not show where
  // the method draws nothing and the rest of the canvas is kept.
  v->canvas->clear(r, 0xffffffffu);
  host_jgraphics g(v->canvas, r);
  v->current = &g;
  paint(box, view);
  // The context lives on this stack frame. Left set, the pointer would dangle after the return and
  // block every later paintBox on this view.
  v->current = nullptr;
  return true;
}

uint32_t viewPixel(t_object *view, long x, long y) {
  host_patcherview *v = asView(view);
  return v ? v->canvas->at(x, y) : 0;
}

// Saves what the canvas already holds and paints nothing itself, so paintBox must have run for the
// picture to be current. The rectangle is filled in by the last test of the condition below.
bool writeBoxPicture(t_object *box, t_object *view, const std::string &path, std::string *why) {
  host_patcherview *v = asView(view);
  t_rect r;
  if (!v || !asBox(box) || jbox_get_rect_for_view(box, view, &r) != MAX_ERR_NONE) {
    if (why) *why = "not a box in a patcher view";
    return false;
  }
  return v->canvas->writePng(r, path, why);
}

// Picks the method by event kind, calls it and returns false if there is none. A drag goes to
// mousedragdelta only when the box asked for deltas and has that method; otherwise it goes to
// mousedrag with the absolute position.
bool mouseEvent(t_object *box, t_object *view, Mouse kind, double x, double y, long modifiers) {
  // Indexed by the value of Mouse, so the order here must match the order of that enumeration.
  static const char *const names[] = {"mousedown",  "mousedrag",  "mouseup",         "mousemove",
                                      "mouseenter", "mouseleave", "mousedoubleclick"};
  t_jbox *b = asBox(box);
  t_pt pt{x, y};
  method fn = nullptr;
  if (!b) {
    // An object that does not draw itself (a plain box) may still take the mouse, as a double click.
    fn = object_isvalid(box) ? object_getmethod(box, sym(names[int(kind)])) : nullptr;
  } else if (kind == Mouse::Drag && b->b_mousedragdelta &&
             (fn = object_getmethod(box, sym("mousedragdelta")))) {
    // The movement since the last event: with the mouse last at 10, 20, a drag to 13, 18 passes 3,
    // -2.
    pt = {x - b->b_lastmouse.x, y - b->b_lastmouse.y};
  } else {
    fn = object_getmethod(box, sym(names[int(kind)]));
  }
  // Stored after the delta is taken, as an absolute position and even when no method is found, so
  // each delta covers only the step from the previous event.
  if (b) b->b_lastmouse = {x, y};
  if (!fn) return false;
  reinterpret_cast<void (*)(t_object *, t_object *, t_pt, long)>(fn)(box, view, pt, modifiers);
  return true;
}

bool mouseWheel(t_object *box, t_object *view, double x, double y, long modifiers, double xInc, double yInc) {
  method fn = asBox(box) ? object_getmethod(box, sym("mousewheel")) : nullptr;
  if (!fn) return false;
  reinterpret_cast<void (*)(t_object *, t_object *, t_pt, long, double, double)>(fn)(box, view, t_pt{x, y},
                                                                                     modifiers, xInc, yInc);
  return true;
}

// The result tells whether the box has a key method, not whether it used the key; that is the
// method's own return value, and answer is untouched when no method ran.
bool keyEvent(t_object *box, t_object *view, long keycode, long modifiers, long textCharacter, long *answer) {
  method fn = asBox(box) ? object_getmethod(box, sym("key")) : nullptr;
  if (!fn) return false;
  long r = reinterpret_cast<long (*)(t_object *, t_object *, long, long, long)>(fn)(box, view, keycode,
                                                                                    modifiers, textCharacter);
  if (answer) *answer = r;
  return true;
}

long keyCodeByName(const std::string &name) {
  static const std::map<std::string, long> named = [] {
    std::map<std::string, long> m = {{"space", JKEY_SPACEBAR},
                                     {"escape", JKEY_ESC},
                                     {"return", JKEY_RETURN},
                                     {"tab", JKEY_TAB},
                                     {"delete", JKEY_DELETE},
                                     {"backspace", JKEY_BACKSPACE},
                                     {"insert", JKEY_INSERT},
                                     {"up", JKEY_UPARROW},
                                     {"down", JKEY_DOWNARROW},
                                     {"left", JKEY_LEFTARROW},
                                     {"right", JKEY_RIGHTARROW},
                                     {"pageup", JKEY_PAGEUP},
                                     {"pagedown", JKEY_PAGEDOWN},
                                     {"home", JKEY_HOME},
                                     {"end", JKEY_END},
                                     {"numadd", JKEY_NUMPADADD},
                                     {"numsubtract", JKEY_NUMPADSUBTRACT},
                                     {"nummultiply", JKEY_NUMPADMULTIPLY},
                                     {"numdivide", JKEY_NUMPADDIVIDE},
                                     {"numseparator", JKEY_NUMPADSEPARATOR},
                                     {"numdecimal", JKEY_NUMPADDECIMAL},
                                     {"numequals", JKEY_NUMPADEQUALS},
                                     {"numdelete", JKEY_NUMPADDELETE},
                                     {"play", JKEY_PLAY},
                                     {"stop", JKEY_STOP},
                                     {"fastforward", JKEY_FASTFORWARD},
                                     {"rewind", JKEY_REWIND}};
    // These codes count downward from the first: f3 is JKEY_F1 - 2, and in the next loop num7 is
    // JKEY_NUMPAD0 - 7.
    for (long i = 0; i < 16; ++i) m["f" + std::to_string(i + 1)] = JKEY_F1 - i;
    for (long i = 0; i < 10; ++i) m["num" + std::to_string(i)] = JKEY_NUMPAD0 - i;
    return m;
  }();
  auto it = named.find(name);
  // Zero means the name is not in the table. Names match exactly, including case, and plain
  // characters are not listed.
  return it == named.end() ? 0 : it->second;
}

// Translates one name at a time; an unknown one gives 0. Here left and right are mouse buttons,
// while keyCodeByName takes the same words as arrow keys.
long modifierByName(const std::string &name) {
  static const std::map<std::string, long> named = {
      {"command", eCommandKey}, {"shift", eShiftKey},    {"control", eControlKey},  {"option", eAltKey},
      {"left", eLeftButton},    {"right", eRightButton}, {"middle", eMiddleButton}, {"popup", ePopupMenu}};
  auto it = named.find(name);
  return it == named.end() ? 0 : it->second;
}

// Answers with the arrow both for something that is not a view and for a box that has set no
// cursor there.
long viewCursor(t_object *view, t_object *box) {
  host_patcherview *v = asView(view);
  if (!v) return JMOUSE_CURSOR_ARROW;
  std::lock_guard<std::recursive_mutex> guard(registry().lock);
  auto it = v->cursors->find(box);
  return it == v->cursors->end() ? long(JMOUSE_CURSOR_ARROW) : it->second;
}

// Reads and resets the count in one atomic step, so a request arriving at that moment lands in
// this call or the next. After three jbox_redraw calls it returns 3, then 0.
long takeRedraws(t_object *box) {
  t_jbox *b = asBox(box);
  return b ? long(__atomic_exchange_n(&b->b_redraws, 0, __ATOMIC_SEQ_CST)) : 0;
}

}  // namespace hostpatch
