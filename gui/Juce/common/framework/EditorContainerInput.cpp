// The editor container's host input: the host's mouse and key events turned into JUCE events for
// the component under the mouse (or of the last mouse-down), the current tool taking the events
// over views, the hover state, the tools, and the "mouse" report.
#include <cmath>

#include "EditorContainer.h"
#include "EditorDomainRuler.h"
#include "EditorModifiers.h"
#include "EditorRangeRuler.h"
#include "EditorResizerBar.h"
#include "EditorTabbedContainer.h"
#include "EditorTextField.h"
#include "EditorTool.h"
#include "EditorToolbar.h"
#include "ZenkEditor.h"
#include "ZenkEditorListener.h"

namespace {

// `c` itself or the nearest of its parents below `top` that is a `T`.
template <typename T>
T *findKind(juce::Component *c, juce::Component *top) {
  // The climb stops at `top` without testing it, so the container itself is never the answer. A
  // null `c`, or one that is not below `top`, runs out of parents and gives null.
  for (; c && c != top; c = c->getParentComponent())
    if (auto *kind = dynamic_cast<T *>(c)) return kind;
  return nullptr;
}

// A child of a ruler counts as ruler too, since findKind climbs from the component that was hit.
bool isRuler(juce::Component *c, juce::Component *top) {
  return findKind<EditorDomainRuler>(c, top) || findKind<EditorRangeRuler>(c, top);
}

// Host points and moves are kept far inside the int range: JUCE and the tools add offsets to them.
constexpr int kCoordinateLimit = 1 << 20;
// The limit applies before the cast to float, because a double beyond float's range has no defined
// float value.
constexpr double kWheelLimit = 1000.0;

// The limit is 1048576, so a host x of 2000000000 becomes 1048576. Two limited values add up to at
// most 2097152, which is why setMouseDragDelta can add them without overflow.
int withinRange(int v) { return juce::jlimit(-kCoordinateLimit, kCoordinateLimit, v); }

juce::Point<int> withinRange(juce::Point<int> p) { return {withinRange(p.x), withinRange(p.y)}; }

// A wheel move past any real one is the largest one; what is no number is none.
float wheelDelta(double d) {
  // Infinities count as no number and give 0, while 5000 gives 1000. The finite test has to come
  // first: NaN fails both comparisons in jlimit and would pass through.
  return std::isfinite(d) ? float(juce::jlimit(-kWheelLimit, kWheelLimit, d)) : 0.0f;
}

// MouseWheelDetails is a plain struct without default values, so every field is filled in here.
juce::MouseWheelDetails wheel(double dx, double dy) {
  juce::MouseWheelDetails d;
  d.deltaX = wheelDelta(dx);
  d.deltaY = wheelDelta(dy);
  d.isReversed = false;
  d.isSmooth = false;
  d.isInertial = false;
  return d;
}

}  // namespace

// ---- Targets and events --------------------------------------------------------------------

juce::Component *EditorContainer::getComponentAt(int x, int y) {
  // The far edges are exclusive: in a container 400 wide, x = 399 is inside and x = 400 gives
  // null.
  if (x < 0 || y < 0 || x >= getWidth() || y >= getHeight() || !hitTest(x, y)) return nullptr;
  // JUCE keeps the frontmost child last, so the walk goes backward and the first hit is the
  // topmost one. Each child gets the point in its own coordinates: x = 50 over a child at 30
  // arrives as 20.
  for (int i = getNumChildComponents(); --i >= 0;) {
    juce::Component *child = getChildComponent(i);
    if (juce::Component *hit = child->getComponentAt(juce::Point<int>(x - child->getX(), y - child->getY())))
      return hit;
  }
  return this;
}

// Never null, so the handlers below use the result unchecked; a point outside the container
// belongs to the container.
juce::Component *EditorContainer::hostTarget(int x, int y) {
  juce::Component *c = getComponentAt(x, y);
  return c ? c : this;
}

// Before the first press a drag goes to whatever lies under the point. After it the drag stays
// with the pressed component wherever the mouse goes, or falls back to the container once that
// component is gone.
juce::Component *EditorContainer::downTarget(int hitX, int hitY) {
  if (!mouseDownSeen) return hostTarget(hitX, hitY);
  return mouseDownTarget ? mouseDownTarget.getComponent() : this;
}

// Both points come in container coordinates and are limited before getLocalPoint adds offsets to
// them. `target` must not be null and serves as event component and as original component. The
// click count is 1 even for a double click, which setMouseDblClick expresses through the handler
// it calls.
juce::MouseEvent EditorContainer::hostEvent(juce::Component *target, juce::Point<int> at,
                                            const juce::ModifierKeys &mods, juce::Time when,
                                            juce::Point<int> downAt, juce::Time downWhen, bool dragged) {
  at = withinRange(at);
  downAt = withinRange(downAt);
  return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(),
                          target->getLocalPoint(this, at).toFloat(), mods,
                          juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                          juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                          juce::MouseInputSource::defaultTiltY, target, target, when,
                          target->getLocalPoint(this, downAt).toFloat(), downWhen, 1, dragged);
}

// A view that does not want tool events is treated like any other component and handles its own
// mouse.
bool EditorContainer::isZenkEditor(juce::Component *component) {
  ZenkEditor *view = ZenkEditor::fromComponent(component);
  return view && view->receivesToolEvents();
}

// Null means that the target handles the event itself, either because it is no such view or
// because there is no current tool.
EditorTool *EditorContainer::toolFor(juce::Component *target) {
  return isZenkEditor(target) ? currentTool : nullptr;
}

// The handler is a MouseListener member pointer, so one call serves both tools and components and
// still reaches their overrides. A tool's `changed` flag is the result where a tool took the
// event; otherwise the result is true except over a ruler.
bool EditorContainer::deliver(juce::Component *target, const juce::MouseEvent &e,
                              void (juce::MouseListener::*handler)(const juce::MouseEvent &)) {
  const bool overRuler = isRuler(target, this);  // the target may not outlive its handler
  if (EditorTool *tool = toolFor(target)) {
    (tool->*handler)(e);
    // Read after the handler has run, so that the flag covers what this event did.
    return tool->changed;
  }
  (target->*handler)(e);
  return !overRuler;
}

// ---- Press, release, drag, wheel -----------------------------------------------------------

bool EditorContainer::setMouseDown(int x, int y, const juce::ModifierKeys &mods) {
  // JUCE components may be touched only on the message thread or under this lock. The mouse and
  // key handlers here all take it before they look up a target.
  const juce::MessageManagerLock lock;
  mouseDownTime = juce::Time::getCurrentTime();
  // The press point serves twice: drag events report it as their down point, and setMouseDragDelta
  // starts adding its deltas from it.
  mouseDownX = lastDragX = x;
  mouseDownY = lastDragY = y;
  juce::Component *target = hostTarget(x, y);
  // Remembered for the release, drags, wheel moves and keys, which go to the pressed component and
  // not to the one under the mouse.
  mouseDownTarget = target;
  mouseDownSeen = true;
  const bool overRuler = isRuler(target, this);
  const auto e = hostEvent(target, {x, y}, mods, mouseDownTime, {x, y}, mouseDownTime, false);
  if (auto *button = dynamic_cast<juce::Button *>(target)) {
    // Clicked at once with the host's modifiers (tab buttons act on them), not through JUCE's
    // queued click.
    juce::Component::SafePointer<juce::Button> alive(button);
    // The cast is needed because juce::Button declares these handlers protected while Component
    // has them public. Either call may delete the button, hence the check of `alive` before each
    // further use.
    static_cast<juce::Component *>(button)->mouseDown(e);
    if (alive) static_cast<juce::Component *>(button)->mouseUp(e);
    // The click flashes the button down; the host's own release must not click it again.
    if (alive) alive->setState(juce::Button::buttonNormal);
    return true;
  }
  deliver(target, e, &juce::MouseListener::mouseDown);
  // The result of deliver is dropped: a press off the rulers returns true even when the tool
  // reports no change, unlike a release or a drag.
  return !overRuler;
}

bool EditorContainer::setMouseUp(int x, int y, const juce::ModifierKeys &mods) {
  const juce::MessageManagerLock lock;
  // The release leaves mouseDownTarget in place, so the wheel and the keys keep going to the
  // pressed component until the next press or double click.
  juce::Component *target = mouseDownTarget ? mouseDownTarget.getComponent() : this;
  // The release point is also given as the down point, so a handler measuring its distance from
  // the press sees 0; just the time of the press is kept.
  const auto e = hostEvent(target, {x, y}, mods, juce::Time::getCurrentTime(), {x, y}, mouseDownTime, false);
  return deliver(target, e, &juce::MouseListener::mouseUp);
}

bool EditorContainer::setMouseDrag(int x, int y, const juce::ModifierKeys &mods) {
  const juce::MessageManagerLock lock;
  juce::Component *target = downTarget(x, y);
  // The down point stays that of the press: pressed at x = 10 and dragged to 30, the handler sees
  // an offset of 20.
  const auto e = hostEvent(target, {x, y}, mods, juce::Time::getCurrentTime(), {mouseDownX, mouseDownY},
                           mouseDownTime, true);
  return deliver(target, e, &juce::MouseListener::mouseDrag);
}

bool EditorContainer::setMouseDragDelta(int dx, int dy, const juce::ModifierKeys &mods) {
  const juce::MessageManagerLock lock;
  // The stored position and the delta are each limited before the sum, and the sum again, so the
  // stored value stays in range however many deltas follow.
  const int x = withinRange(withinRange(lastDragX) + withinRange(dx));
  const int y = withinRange(withinRange(lastDragY) + withinRange(dy));
  juce::Component *target = downTarget(x, y);
  const auto e = hostEvent(target, {x, y}, mods, juce::Time::getCurrentTime(), {mouseDownX, mouseDownY},
                           mouseDownTime, true);
  // Stored so that deltas add up: from 100, two steps of 5 lead to 110.
  lastDragX = x;
  lastDragY = y;
  deliver(target, e, &juce::MouseListener::mouseDrag);
  return true;
}

bool EditorContainer::setMouseDblClick(int x, int y, const juce::ModifierKeys &mods) {
  const juce::MessageManagerLock lock;
  juce::Component *target = hostTarget(x, y);
  // A double click takes over as press target, so later drags, wheel moves and keys go to this
  // component.
  mouseDownTarget = target;
  mouseDownSeen = true;
  const juce::Time now = juce::Time::getCurrentTime();
  const auto e = hostEvent(target, {x, y}, mods, now, {x, y}, now, false);
  deliver(target, e, &juce::MouseListener::mouseDoubleClick);
  return true;
}

bool EditorContainer::setMouseWheel(int x, int y, const juce::ModifierKeys &mods, double dx, double dy) {
  const juce::MessageManagerLock lock;
  // The wheel follows the last press, not the mouse position; with no live target the container
  // gets it.
  juce::Component *target = mouseDownTarget ? mouseDownTarget.getComponent() : this;
  const juce::Time now = juce::Time::getCurrentTime();
  const auto e = hostEvent(target, {x, y}, mods, now, {x, y}, now, false);
  // mouseWheelMove takes a second argument and does not fit deliver's handler pointer, so the
  // choice between tool and target is made here again.
  if (EditorTool *tool = toolFor(target))
    tool->mouseWheelMove(e, wheel(dx, dy));
  else
    target->mouseWheelMove(e, wheel(dx, dy));
  return true;
}

// ---- Hover ---------------------------------------------------------------------------------

bool EditorContainer::setMouseEnter(int x, int y, const juce::ModifierKeys &mods) {
  const juce::MessageManagerLock lock;
  juce::Component *target = hostTarget(x, y);
  const juce::Time now = juce::Time::getCurrentTime();
  const auto e = hostEvent(target, {x, y}, mods, now, {x, y}, now, true);
  // Decided before the handler runs, as the target may be gone afterwards. Only a change made by a
  // tool over a view is reported; entering another component gives false.
  const bool overView = toolFor(target) != nullptr;
  const bool changed = deliver(target, e, &juce::MouseListener::mouseEnter);
  return overView && changed;
}

bool EditorContainer::toolbarExits(const juce::MouseEvent &e) {
  if (!toolbarHovered) return false;
  // Cleared before anything else, so the toolbar gets one exit per hover, and the flag does not
  // stay set when the toolbar no longer exists.
  toolbarHovered = false;
  if (!toolbar) return false;
  toolbar->mouseExit(e.getEventRelativeTo(toolbar.get()));
  return toolbar->hostRepaint;
}

bool EditorContainer::hoveredViewExits(juce::Point<int> at, const juce::ModifierKeys &mods) {
  juce::Component *view = hoveredView.getComponent();
  // The hover is forgotten first, whether or not an exit can be sent. When the view was deleted
  // meanwhile or there is no tool, nobody is told and the result is false.
  hoveredView = nullptr;
  if (!view || !currentTool) return false;
  const juce::Time now = juce::Time::getCurrentTime();
  currentTool->mouseExit(hostEvent(view, at, mods, now, at, now, true));
  return currentTool->changed;
}

// `field` is the container's own hover pointer, passed by reference so that it can be emptied
// here. The result tells whether a live component got its exit.
bool EditorContainer::hoveredFieldExits(juce::Component::SafePointer<juce::Component> &field,
                                        juce::Point<int> at, const juce::ModifierKeys &mods) {
  juce::Component *c = field.getComponent();
  if (!c) return false;
  field = nullptr;
  const juce::Time now = juce::Time::getCurrentTime();
  c->mouseExit(hostEvent(c, at, mods, now, at, now, true));
  return true;
}

// `|=` evaluates its right side even when the result is already true, so each hover is left; `||`
// would skip the rest. With hoverOther all four are left. hoveredComponent is not among them:
// setMouseMove and setMouseExit see to it.
bool EditorContainer::leaveOtherHovers(HoverKind kept, const juce::MouseEvent &e, juce::Point<int> at,
                                       const juce::ModifierKeys &mods) {
  bool result = false;
  if (kept != hoverToolbar) result |= toolbarExits(e);
  if (kept != hoverView) result |= hoveredViewExits(at, mods);
  if (kept != hoverTextField) result |= hoveredFieldExits(hoveredTextField, at, mods);
  if (kept != hoverSplitBar) result |= hoveredFieldExits(hoveredSplitBar, at, mods);
  return result;
}

// The kinds are tried in order: toolbar, tool over a view, text field, split bar, anything else.
// The first match gets the events and sets `kind`, which spares its hover from leaveOtherHovers at
// the end.
bool EditorContainer::setMouseMove(int x, int y, const juce::ModifierKeys &mods) {
  const juce::MessageManagerLock lock;
  juce::Component *target = hostTarget(x, y);
  const juce::Time now = juce::Time::getCurrentTime();
  const juce::Point<int> at(x, y);
  auto eventFor = [&](juce::Component *c, bool dragged) {
    return hostEvent(c, at, mods, now, at, now, dragged);
  };
  const auto e = eventFor(target, true);
  bool result = false;
  HoverKind kind = hoverOther;

  // The events go to the toolbar itself, in its coordinates, even when the mouse is over one of
  // its children.
  if (EditorToolbar *bar = findKind<EditorToolbar>(target, this)) {
    kind = hoverToolbar;
    if (!toolbarHovered) {
      toolbarHovered = true;
      bar->mouseEnter(eventFor(bar, true));
    }
    bar->mouseMove(eventFor(bar, false));
    result = bar->hostRepaint;
  } else if (EditorTool *tool = toolFor(target)) {
    kind = hoverView;
    // Going from view A straight to view B sends the tool an exit for A, an enter for B, then the
    // move. Both views are of one kind, so leaveOtherHovers would not send the exit for A.
    if (target != hoveredView.getComponent()) {
      result |= hoveredViewExits(at, mods);
      hoveredView = target;
      tool->mouseEnter(e);
      result |= tool->changed;
    }
    tool->mouseMove(e);
    result |= tool->changed;
  } else if (juce::Component *field = findKind<EditorTextField>(target, this)) {
    kind = hoverTextField;
    // Entering a field reports true; a move while already hovering is passed on without a report.
    if (hoveredTextField) {
      field->mouseMove(eventFor(field, true));
    } else {
      hoveredTextField = field;
      field->mouseEnter(eventFor(field, true));
      result = true;
    }
  } else if (auto *splitBar = dynamic_cast<EditorResizerBar *>(target)) {
    kind = hoverSplitBar;
    if (hoveredSplitBar) {
      splitBar->mouseMove(e);
    } else {
      hoveredSplitBar = splitBar;
      splitBar->mouseEnter(e);
      result = true;
    }
  } else {
    if (target != hoveredComponent.getComponent()) {
      // No exit is sent when nothing was hovered or the old component has been deleted.
      if (juce::Component *old = hoveredComponent.getComponent()) old->mouseExit(eventFor(old, true));
      hoveredComponent = target;
    }
    target->mouseMove(e);
  }
  // Whatever was hovered before, of another kind, is left.
  result |= leaveOtherHovers(kind, e, at, mods);
  return result;
}

// All five hovers end here, but only the toolbar and the tool decide the result.
bool EditorContainer::setMouseExit(int x, int y, const juce::ModifierKeys &mods) {
  const juce::MessageManagerLock lock;
  const juce::Point<int> at(x, y);
  const juce::Time now = juce::Time::getCurrentTime();
  const auto e = hostEvent(this, at, mods, now, at, now, true);
  bool result = toolbarExits(e);
  result |= hoveredViewExits(at, mods);
  hoveredFieldExits(hoveredTextField, at, mods);
  hoveredFieldExits(hoveredSplitBar, at, mods);
  hoveredFieldExits(hoveredComponent, at, mods);
  return result;
}

// ---- Keys ----------------------------------------------------------------------------------

bool EditorContainer::setKeyPressed(long key, long character, const juce::ModifierKeys &mods) {
  const juce::MessageManagerLock lock;
  // Shift+Tab is taken by the container in either layout and never reaches a component. With three
  // superposed views it steps 0, 1, 2 and back to 0.
  if (key == juce::KeyPress::tabKey && EditorModifiers::fromJuce(mods).isShiftDown()) {
    if (layout == superposed && !views.empty()) {
      const int next = foremost + 1 >= getNumViews() ? 0 : foremost + 1;
      foremost = next;
      // The tab change reports "foremost".
      if (tabbedContainer) tabbedContainer->setCurrentTabIndex(next);
    }
    return true;
  }
  // The key goes straight to the last pressed component, without JUCE's focus handling, and is
  // dropped when that component is gone. The host hears true either way.
  if (juce::Component *target = mouseDownTarget.getComponent())
    target->keyPressed(juce::KeyPress(int(key), mods, juce::juce_wchar(character)));
  return true;
}

// ---- Tools ---------------------------------------------------------------------------------

void EditorContainer::setTool(tool_name tool) {
  // A value outside the enumeration falls back to edit, which keeps the table index below in
  // range.
  if (tool < edit || tool > none) tool = edit;
  if (tool == currentToolName) return;
  // Detaching comes before currentTool is replaced, while it still points to the tool that listens
  // to the views. After `none` there is nothing attached to detach.
  if (currentToolName != none) detachCurrentTool();
  currentToolName = tool;
  // The toolbar marks the current tool.
  if (toolbar) toolbar->repaint();
  // With none the previous tool stays current for routing, attached to nothing.
  if (tool == none) return;
  // The order must follow tool_name, whose value is the index; `none` has already returned.
  EditorTool *tools[] = {editTool.get(), drawTool.get(), scrollZoomTool.get(), cursorTool.get(),
                         regionTool.get()};
  currentTool = tools[tool];
  if (!currentTool) return;
  // The `true` makes the tool hear events of components nested inside the view as well.
  for (auto &v : views)
    if (juce::Component *c = v->getComponent()) c->addMouseListener(currentTool, true);
}

// Null under `none`, although toolFor still routes to the tool used before.
juce::MouseListener *EditorContainer::getCurrentTool() {
  return currentToolName == none ? nullptr : currentTool;
}

// ---- Output --------------------------------------------------------------------------------

void EditorContainer::outputMouse(mouse_interaction kind, double x, double y) {
  if (!outputMouseEnabled || !listener) return;
  // The order must follow mouse_interaction, as the value is the index; a value outside the range
  // is reported as "move".
  static const char *const words[] = {"down", "up", "drag", "move", "enter", "exit", "doubleclick"};
  const char *word = kind >= down && kind <= doubleclick ? words[kind] : "move";
  EditorAtom atoms[4] = {EditorAtom::fromString("mouse"), EditorAtom::fromString(word),
                         EditorAtom::fromFloat(x), EditorAtom::fromFloat(y)};
  listener->outputAtoms(4, atoms);
}

void EditorContainer::postError(const juce::String &text) {
  if (listener) listener->postError(text);
}
