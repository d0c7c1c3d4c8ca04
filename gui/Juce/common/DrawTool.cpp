// The "draw" mouse tool.
#include "DrawTool.h"

#include "EditorToolSupport.h"

using namespace EditorToolSupport;

// Turns mouse events on a view into drawing. Each handler looks up the view with viewOf, does
// nothing when there is none, acts on it and reports the event to the container last. A press
// starts the gesture, drags extend it from the press point and a release ends it, while changed
// keeps whether the latest handled event altered something.
DrawTool::DrawTool(EditorContainer *container_) : container(container_) {}

juce::String DrawTool::getName() const { return name; }

void DrawTool::mouseDown(const juce::MouseEvent &e) {
  ZenkEditor *view = viewOf(e);
  if (!view) return;
  container->setForemost(view);
  const EditorModifiers keys = keysOf(e);
  const int x = e.getMouseDownX(), y = e.getMouseDownY();
  if (keys.isAltDown())
    view->commandAltInteraction(x, y, keys.isShiftDown());
  else
    view->addToLocation(x, y, keys.isShiftDown());
  container->repaint();
  reportMouse(container, view, EditorContainer::down, e.x, e.y);
  changed = true;
}

void DrawTool::mouseDrag(const juce::MouseEvent &e) {
  ZenkEditor *view = viewOf(e);
  if (!view) return;
  // Passes the press point and the whole distance from it, not the step since the last drag:
  // pressed at (10, 20) and now at (15, 18) gives 10, 20, 5, -2.
  view->dragWithCommand(e.getMouseDownX(), e.getMouseDownY(), e.getDistanceFromDragStartX(),
                        e.getDistanceFromDragStartY());
  container->repaint();
  reportMouse(container, view, EditorContainer::drag, e.x, e.y);
  changed = true;
}

void DrawTool::mouseUp(const juce::MouseEvent &e) {
  ZenkEditor *view = viewOf(e);
  if (!view) return;
  // Cleared first because the press left it true; it is set again only when a drawing was open to
  // be ended.
  changed = false;
  if (view->isDrawing()) {
    view->endDrawing();
    changed = true;
  }
  if (auto *c = view->getComponent()) c->grabKeyboardFocus();
  container->repaint();
  reportMouse(container, view, EditorContainer::up, e.x, e.y);
}

void DrawTool::mouseMove(const juce::MouseEvent &e) {
  ZenkEditor *view = viewOf(e);
  if (!view) return;
  changed = view->changePosition(e.x, e.y, true);
  reportMouse(container, view, EditorContainer::move, e.x, e.y);
}

void DrawTool::mouseEnter(const juce::MouseEvent &e) {
  ZenkEditor *view = viewOf(e);
  if (!view) return;
  changed = view->changePosition(e.x, e.y, true);
  reportMouse(container, view, EditorContainer::enter, e.x, e.y);
}

void DrawTool::mouseExit(const juce::MouseEvent &e) {
  ZenkEditor *view = viewOf(e);
  if (!view) return;
  // The false flag is what sets leaving apart from moving and entering, which pass true.
  changed = view->changePosition(e.x, e.y, false);
  reportMouse(container, view, EditorContainer::exit, e.x, e.y);
}

EditorTool *createDrawTool(EditorContainer *container) { return new DrawTool(container); }
