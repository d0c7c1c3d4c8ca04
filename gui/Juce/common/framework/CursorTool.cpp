// The "cursor" mouse tool.
#include "CursorTool.h"

#include "EditorToolSupport.h"

using namespace EditorToolSupport;

// Turns presses and drags into cursor positions: each handler takes the event's view, converts the
// pixel to a domain value, moves the container's cursor there, repaints and reports the value,
// while a double click on the cursor moves it to -1.
CursorTool::CursorTool(EditorContainer *container_) : container(container_) {}

juce::String CursorTool::getName() const { return name; }

void CursorTool::mouseDown(const juce::MouseEvent &e) {
  ZenkEditor *view = viewOf(e);
  if (!view) return;
  container->setForemost(view);
  const float p = domainAt(container, view, e.getMouseDownX(), e.getMouseDownY());
  container->moveCursor(p);
  container->repaint();
  reportCursor(container, p);
}

void CursorTool::mouseDrag(const juce::MouseEvent &e) {
  ZenkEditor *view = viewOf(e);
  // A drag with the popup-menu modifier held leaves the cursor where the press put it.
  if (!view || keysOf(e).isPopupMenu()) return;
  const float p = domainAt(container, view, e.x, e.y);
  container->moveCursor(p);
  container->repaint();
  reportCursor(container, p);
}

void CursorTool::mouseDoubleClick(const juce::MouseEvent &e) {
  ZenkEditor *view = viewOf(e);
  if (!view || !container->isMouseOnCursor(e.x, e.y, view)) return;
  container->setCursorSelected(false);
  container->moveCursor(-1.0f);
  container->repaint();
  reportCursor(container, -1.0f);
}

EditorTool *createCursorTool(EditorContainer *container) { return new CursorTool(container); }
