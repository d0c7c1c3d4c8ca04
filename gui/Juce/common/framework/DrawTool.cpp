// The "draw" mouse tool.
#include "DrawTool.h"

#include "EditorToolSupport.h"

using namespace EditorToolSupport;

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
  view->dragWithCommand(e.getMouseDownX(), e.getMouseDownY(), e.getDistanceFromDragStartX(),
                        e.getDistanceFromDragStartY());
  container->repaint();
  reportMouse(container, view, EditorContainer::drag, e.x, e.y);
  changed = true;
}

void DrawTool::mouseUp(const juce::MouseEvent &e) {
  ZenkEditor *view = viewOf(e);
  if (!view) return;
  changed = false;
  if (view->isDrawing()) {
    view->endDrawing();
    changed = true;
  }
  // Off screen (the box paints the container into the host's view) nothing can take the focus;
  // the container hands keys to the pressed view itself.
  if (auto *c = view->getComponent(); c && c->isShowing()) c->grabKeyboardFocus();
  container->repaint();
  reportMouse(container, view, EditorContainer::up, e.x, e.y);
}

namespace {

// Hover: the view's position mark follows the mouse, shown while it is inside; each event is
// reported.
void followMouse(EditorTool &tool, EditorContainer *container, const juce::MouseEvent &e, bool inside,
                 EditorContainer::mouse_interaction kind) {
  ZenkEditor *view = viewOf(e);
  if (!view) return;
  tool.changed = view->changePosition(e.x, e.y, inside);
  reportMouse(container, view, kind, e.x, e.y);
}

}  // namespace

void DrawTool::mouseMove(const juce::MouseEvent &e) {
  followMouse(*this, container, e, true, EditorContainer::move);
}
void DrawTool::mouseEnter(const juce::MouseEvent &e) {
  followMouse(*this, container, e, true, EditorContainer::enter);
}
void DrawTool::mouseExit(const juce::MouseEvent &e) {
  followMouse(*this, container, e, false, EditorContainer::exit);
}

EditorTool *createDrawTool(EditorContainer *container) { return new DrawTool(container); }
