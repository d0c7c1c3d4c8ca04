// The tovel box's picture and input: the component tree painted off screen into an image that a
// host surface wraps without copying, the box's paint method drawing that surface, the refresh
// clock that turns recorded changes into view updates, and mouse and key events handed to the
// editor container in the editors' terms.
#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <cmath>

#include "EditorContainer.h"
#include "EditorModifiers.h"
#include "ZenkEditor.h"
#include "tovelbox.h"
#include "tovelbridge.h"
#include "tovelhelpers.h"

using namespace tovelhelpers;

namespace {

const t_jrgba kBorder = {0.5, 0.5, 0.5, 1.0};

// The input-repaint task when the editor took the event.
void afterInput(tovel_st *x, bool repaint) {
  if (repaint) qelem_set(x->inputRepaintTask);
}

using MouseEntry = bool (EditorContainer::*)(int, int, const juce::ModifierKeys &);

// The component tree is painted one pixel inside the box's border: a point of the box is the
// container's point one pixel up and to the left. Cut toward zero first, as the host's points are.
int toContainer(double boxCoordinate) { return boxPixels(boxCoordinate) - 1; }

// The host's modifiers in the editors' word; the container answers whether the editor must be
// repainted.
void forwardMouse(tovel_st *x, t_pt pt, long modifiers, MouseEntry entry) {
  if (EditorContainer *ec = editorOf(x))
    afterInput(
        x, (ec->*entry)(toContainer(pt.x), toContainer(pt.y), EditorModifiers::fromHost(modifiers).toJuce()));
}

}  // namespace

// ---- flags -----------------------------------------------------------------------------------

void tovel_set_dirty(tovel_st *x) { __atomic_store_n(&x->dirty, 1, __ATOMIC_SEQ_CST); }

void tovel_set_view_changed(tovel_st *x, int view, int kind) {
  if (view >= 0 && view < TOVEL_MAX_VIEWS) __atomic_store_n(&x->changeKinds[view], kind, __ATOMIC_SEQ_CST);
  __atomic_store_n(&x->viewsChanged, 1, __ATOMIC_SEQ_CST);
  tovel_set_dirty(x);
}

// ---- off-screen painting ---------------------------------------------------------------------

void tovel_update_offscreen(tovel_st *x) {
  if (!x->bridge) return;
  const int w = x->bridge->getWidth(), h = x->bridge->getHeight();
  if (w < 1 || h < 1) return;
  // Painting never waits: a busy image is caught up by the next refresh.
  if (critical_tryenter(x->imageRegion) != MAX_ERR_NONE) return;
  juce::Image *previous = nullptr;
  {
    const juce::MessageManagerLock lock;
    if (!x->image || x->image->getWidth() != w || x->image->getHeight() != h) {
      previous = x->image;
      x->image = new juce::Image(juce::Image::ARGB, w, h, true, juce::SoftwareImageType());
    }
    x->image->clear(x->image->getBounds(), juce::Colour());
    juce::Graphics g(*x->image);
    x->bridge->paintEntireComponent(g, true);
  }
  // The surface shares the image's premultiplied ARGB words; the old one goes before its image.
  juce::Image::BitmapData pixels(*x->image, juce::Image::BitmapData::readOnly);
  t_jsurface *previousSurface = x->surface;
  x->surface = jgraphics_image_surface_create_for_data(pixels.data, JGRAPHICS_FORMAT_ARGB32, w, h,
                                                       pixels.lineStride, nullptr, nullptr);
  if (previousSurface) jgraphics_surface_destroy(previousSurface);
  delete previous;
  critical_exit(x->imageRegion);
}

void tovel_repaint(tovel_st *x) {
  tovel_update_offscreen(x);
  jbox_redraw(&x->holder.header);
}

namespace {

// The component tree one pixel inside the box's border, at the box's rectangle in a view.
void reboundsTo(tovel_st *x, const t_rect &r) {
  if (!x->bridge) return;
  const int bx = boxPixels(r.x) + 1, by = boxPixels(r.y) + 1, bw = boxSize(r.width) - 2,
            bh = boxSize(r.height) - 2;
  if (x->bridge->getBounds() == juce::Rectangle<int>(bx, by, bw, bh)) return;
  {
    const juce::MessageManagerLock lock;
    x->bridge->setBounds(bx, by, std::max(0, bw), std::max(0, bh));
  }
  tovel_update_offscreen(x);
}

}  // namespace

void tovel_rebounds_container(tovel_st *x, t_object *view) {
  t_rect r;
  if (jbox_get_rect_for_view(&x->holder.header.b_ob, view, &r) == MAX_ERR_NONE) reboundsTo(x, r);
}

void tovel_paint(tovel_st *x, t_object *view) {
  t_jgraphics *g = patcherview_get_jgraphics(view);
  if (!g) return;
  if (linklist_objptr2index(x->views, view) < 0) {
    object_attach_byptr(x, view);
    linklist_append(x->views, view);
  }
  if (!x->selfAttached) {
    object_attach_byptr(x, x);
    x->selfAttached = 1;
  }
  if (x->windowResize && x->margins[0] == 0) tovel_measure_margins(x);
  t_rect r;
  if (jbox_get_rect_for_view(&x->holder.header.b_ob, view, &r) != MAX_ERR_NONE) return;
  reboundsTo(x, r);
  if (critical_tryenter(x->imageRegion) != MAX_ERR_NONE) return;
  // Nothing is drawn from a surface that does not exist yet; the host clips the source to it.
  if (x->surface)
    jgraphics_image_surface_draw(g, x->surface, {0, 0, r.width, r.height}, {1, 1, r.width, r.height});
  jgraphics_set_source_jrgba(g, &kBorder);
  jgraphics_rectangle(g, 0, 0, r.width, r.height);
  jgraphics_stroke(g);
  critical_exit(x->imageRegion);
}

// ---- refresh ---------------------------------------------------------------------------------

void tovel_refresh(tovel_st *x) {
  if (!__atomic_exchange_n(&x->dirty, 0, __ATOMIC_SEQ_CST)) return;
  EditorContainer *ec = editorOf(x);
  if (ec && __atomic_exchange_n(&x->viewsChanged, 0, __ATOMIC_SEQ_CST)) {
    bool appended = false;
    {
      const juce::MessageManagerLock lock;
      // Every recorded kind, the last view's (255) included.
      const int n = std::min(ec->getNumViews(), int(TOVEL_MAX_VIEWS));
      for (int i = 0; i < n; ++i) {
        int kind = __atomic_exchange_n(&x->changeKinds[i], 0, __ATOMIC_SEQ_CST);
        if (kind <= TOVEL_CHANGE_NONE) continue;
        ec->objectChanged(i, ZenkEditor::change_type(kind));
        appended = appended || kind == TOVEL_CHANGE_APPEND;
      }
    }
    // A domain fixed through the attribute survives appended frames.
    if (appended && x->settings.domainMin != x->settings.domainMax) {
      const juce::MessageManagerLock lock;
      ec->setDomainBounds(float(x->settings.domainMin), float(x->settings.domainMax));
    }
  }
  tovel_repaint(x);
}

void tovel_polling(tovel_st *x) {
  if (!__atomic_load_n(&x->containerSwitch, __ATOMIC_SEQ_CST)) qelem_set(x->refreshTask);
  // The delay is set on the main thread while this runs on the scheduler's.
  float delay;
  __atomic_load(&x->refreshDelay, &delay, __ATOMIC_SEQ_CST);
  if (delay > 0) clock_fdelay(x->refreshClock, delay);
}

void tovel_repaint_after_mouse(tovel_st *x) {
  clock_unset(x->refreshClock);
  tovel_set_dirty(x);
  {
    const juce::MessageManagerLock lock;
    tovel_refresh(x);
  }
  if (x->refreshDelay > 0) clock_fdelay(x->refreshClock, x->refreshDelay);
}

void tovel_set_refresh_delay(tovel_st *x, float delay) {
  if (delay == x->refreshDelay) return;
  float stored = delay == 0 ? 0.0f : std::max(delay, TOVEL_REFRESH_DELAY_MIN);
  __atomic_store(&x->refreshDelay, &stored, __ATOMIC_SEQ_CST);
  if (stored == 0)
    clock_unset(x->refreshClock);
  else
    clock_fdelay(x->refreshClock, stored);
}

// A refresh delay: 0 (no automatic refresh) or a finite number of ms above it.
static bool isRefreshDelay(long ac, t_atom *av) { return oneNumber(ac, av) && atom_getfloat(&av[0]) >= 0; }

void _tovel_autoupdate(tovel_st *x, t_symbol *, long ac, t_atom *av) {
  if (!isRefreshDelay(ac, av)) {
    object_error(&x->holder.header.b_ob, "invalid arguments for autoupdate");
    return;
  }
  tovel_set_refresh_delay(x, float(atom_getfloat(&av[0])));
}

t_max_err tovel_set_attribute_autoupdate(tovel_st *x, t_object *attr, long ac, t_atom *av) {
  if (isRefreshDelay(ac, av))
    tovel_set_refresh_delay(x, float(atom_getfloat(&av[0])));
  else
    attributeError(x, attr_getname(attr)->s_name);
  return MAX_ERR_NONE;
}

// ---- input -----------------------------------------------------------------------------------

int tovel_modifiers(long hostModifiers) { return EditorModifiers::fromHost(hostModifiers).getFlags(); }

int tovel_key_code(long code) {
  using K = juce::KeyPress;
  static const int named[] = {K::spaceKey,
                              K::escapeKey,
                              K::returnKey,
                              K::tabKey,
                              K::deleteKey,
                              K::backspaceKey,
                              K::insertKey,
                              K::upKey,
                              K::downKey,
                              K::leftKey,
                              K::rightKey,
                              K::pageUpKey,
                              K::pageDownKey,
                              K::homeKey,
                              K::endKey,
                              K::F1Key,
                              K::F2Key,
                              K::F3Key,
                              K::F4Key,
                              K::F5Key,
                              K::F6Key,
                              K::F7Key,
                              K::F8Key,
                              K::F9Key,
                              K::F10Key,
                              K::F11Key,
                              K::F12Key,
                              K::F13Key,
                              K::F14Key,
                              K::F15Key,
                              K::F16Key,
                              K::numberPad0,
                              K::numberPad1,
                              K::numberPad2,
                              K::numberPad3,
                              K::numberPad4,
                              K::numberPad5,
                              K::numberPad6,
                              K::numberPad7,
                              K::numberPad8,
                              K::numberPad9,
                              K::numberPadAdd,
                              K::numberPadSubtract,
                              K::numberPadMultiply,
                              K::numberPadDivide,
                              K::numberPadSeparator,
                              K::numberPadDecimalPoint,
                              K::numberPadEquals,
                              K::numberPadDelete,
                              K::playKey,
                              K::stopKey,
                              K::fastForwardKey,
                              K::rewindKey};
  // The host numbers its named keys from -2 down, in the table's order.
  const long index = -2 - code;
  return index >= 0 && index < long(std::size(named)) ? named[index] : int(code);
}

void tovel_mousedown(tovel_st *x, t_object *, t_pt pt, long m) {
  forwardMouse(x, pt, m, &EditorContainer::setMouseDown);
}
void tovel_mousedrag(tovel_st *x, t_object *, t_pt pt, long m) {
  forwardMouse(x, pt, m, &EditorContainer::setMouseDrag);
}
void tovel_mouseup(tovel_st *x, t_object *, t_pt pt, long m) {
  forwardMouse(x, pt, m, &EditorContainer::setMouseUp);
}
void tovel_mousemove(tovel_st *x, t_object *, t_pt pt, long m) {
  forwardMouse(x, pt, m, &EditorContainer::setMouseMove);
}
void tovel_mouseenter(tovel_st *x, t_object *, t_pt pt, long m) {
  forwardMouse(x, pt, m, &EditorContainer::setMouseEnter);
}
void tovel_mouseexit(tovel_st *x, t_object *, t_pt pt, long m) {
  forwardMouse(x, pt, m, &EditorContainer::setMouseExit);
}
void tovel_dblclick(tovel_st *x, t_object *, t_pt pt, long m) {
  forwardMouse(x, pt, m, &EditorContainer::setMouseDblClick);
}
void tovel_mousedragdelta(tovel_st *x, t_object *, t_pt pt, long m) {
  // A move, not a point: no origin to shift.
  if (EditorContainer *ec = editorOf(x))
    afterInput(
        x, ec->setMouseDragDelta(boxPixels(pt.x), boxPixels(pt.y), EditorModifiers::fromHost(m).toJuce()));
}
void tovel_mousewheel(tovel_st *x, t_object *, t_pt pt, long m, double xInc, double yInc) {
  if (EditorContainer *ec = editorOf(x))
    afterInput(x, ec->setMouseWheel(toContainer(pt.x), toContainer(pt.y),
                                    EditorModifiers::fromHost(m).toJuce(), xInc, yInc));
}

long tovel_key(tovel_st *x, t_object *, long keycode, long modifiers, long textCharacter) {
  if (EditorContainer *ec = editorOf(x))
    afterInput(x, ec->setKeyPressed(tovel_key_code(keycode), textCharacter,
                                    EditorModifiers::fromHost(modifiers).toJuce()));
  return 0;
}
