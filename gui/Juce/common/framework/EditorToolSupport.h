// What the mouse tools share: the view an event landed on, its positions along the domain and the
// value axis, the steps of a region selection, and the "cursor" report.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "EditorAtom.h"
#include "EditorContainer.h"
#include "EditorModifiers.h"
#include "ZenkEditor.h"
#include "ZenkEditorListener.h"

namespace EditorToolSupport {

/// The view the event landed on, or null when its component is missing or no view.
inline ZenkEditor *viewOf(const juce::MouseEvent &e) { return ZenkEditor::fromComponent(e.eventComponent); }

/// The event's keys as the host gave them.
inline EditorModifiers keysOf(const juce::MouseEvent &e) { return EditorModifiers::fromJuce(e.mods); }

/// The domain value under a point of the view: along y in a vertical editor, else along x.
inline float domainAt(EditorContainer *c, ZenkEditor *view, int x, int y) {
  return c->isVertical() ? view->editorGetInvY(float(y)) : view->editorGetInvX(float(x));
}

/// The value under a point of the view, across the domain axis.
inline float valueAt(EditorContainer *c, ZenkEditor *view, int x, int y) {
  return c->isVertical() ? view->editorGetInvX(float(x)) : view->editorGetInvY(float(y));
}

/// The "mouse" report of a kind at a point: value first, domain second.
inline void reportMouse(EditorContainer *c, ZenkEditor *view, EditorContainer::mouse_interaction kind, int x,
                        int y) {
  c->outputMouse(kind, valueAt(c, view, x, y), domainAt(c, view, x, y));
}

/// "cursor" and the position, straight out of the box.
inline void reportCursor(EditorContainer *c, float position) {
  if (!c->listener) return;
  EditorAtom atoms[2] = {EditorAtom::fromString("cursor"), EditorAtom::fromFloat(position)};
  c->listener->outputAtoms(2, atoms);
}

/// Starts a region selection at the press on the view; `extend` grows the region there is.
inline void startRegion(EditorContainer *c, ZenkEditor *view, const juce::MouseEvent &e, bool extend) {
  c->startRegionSelection(domainAt(c, view, e.getMouseDownX(), e.getMouseDownY()), extend);
  view->setSelectingRegion(true);
}

/// The region from the press to where the drag has reached. The press side stays the anchor, so a
/// backward drag gives a start above the end.
inline void dragRegion(EditorContainer *c, ZenkEditor *view, const juce::MouseEvent &e) {
  const int x = e.getMouseDownX(), y = e.getMouseDownY();
  c->setRegionSelection(domainAt(c, view, x, y), domainAt(c, view, x + e.getDistanceFromDragStartX(),
                                                          y + e.getDistanceFromDragStartY()));
}

/// Ends the region selection of the container and of the view.
inline void endRegion(EditorContainer *c, ZenkEditor *view) {
  c->endSelectionRegion();
  view->endSelectingRegion();
}

/// Shows a cursor shape on `component` and tells `listener` (either may be null).
inline void showCursor(juce::Component *component, ZenkEditorListener *listener,
                       juce::MouseCursor::StandardCursorType shape) {
  if (component) component->setMouseCursor(shape);
  if (listener) listener->cursorChanged(shape);
}

}  // namespace EditorToolSupport
