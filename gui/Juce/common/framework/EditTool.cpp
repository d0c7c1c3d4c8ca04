// The "edit" mouse tool.
#include "EditTool.h"

#include "EditorToolSupport.h"

using namespace EditorToolSupport;

// Settles at the press what a gesture will be and lets the later events follow that choice.
// mouseDown either grabs the container's cursor, which sets cursorDrag, or hands the press to the
// view, which keeps its own mode (selecting, selecting a region, moving, drawing). mouseDrag and
// mouseUp test cursorDrag first and then ask the view for its mode, so they depend on the press
// before them. The handlers leave in changed whether the event altered something.
EditTool::EditTool(EditorContainer *container_) : container(container_) {}

juce::String EditTool::getName() const { return name; }

void EditTool::cancelGesture() {
  changed = false;
  // EditorContainer::detachCurrentTool calls this whatever the tool is doing, so the container's
  // cursor is deselected only if this tool had selected it.
  if (!cursorDrag) return;
  container->setCursorSelected(false);
  cursorDrag = false;
}

void EditTool::mouseDown(const juce::MouseEvent &e) {
  changed = false;
  ZenkEditor *view = viewOf(e);
  if (!view) return;
  // A gesture cut short (the tool switched away mid-drag) does not carry into this one.
  cancelGesture();
  container->setForemost(view);
  const EditorModifiers keys = keysOf(e);
  const int x = e.getMouseDownX(), y = e.getMouseDownY();
  const int dx = e.getDistanceFromDragStartX(), dy = e.getDistanceFromDragStartY();
  // The cursor wins over the modifiers: a press on it starts a cursor drag even with command or
  // alt held, and the view starts nothing.
  if (container->isMouseOnCursor(x, y, view)) {
    container->setCursorSelected(true);
    cursorDrag = true;
    reportCursor(container, container->cursorPosition);
  } else if (keys.isCommandDown() && keys.isAltDown()) {
    view->commandAltInteraction(x, y, keys.isShiftDown());
  } else if (keys.isCommandDown()) {
    view->addToLocation(x, y, keys.isShiftDown());
  } else if (keys.isAltDown()) {
    // Alt alone depends on what lies under the press: data starts a drag with the last argument
    // true, empty space starts a region.
    if (view->clickOnData(x, y)) {
      view->startDragging(x, y, dx, dy, keys.isShiftDown(), true);
    } else {
      startRegion(container, view, e, keys.isShiftDown());
    }
  } else {
    view->startDragging(x, y, dx, dy, keys.isShiftDown(), false);
  }
  changed = true;
  container->repaint();
  reportMouse(container, view, EditorContainer::down, x, y);
}

void EditTool::mouseDrag(const juce::MouseEvent &e) {
  changed = false;
  ZenkEditor *view = viewOf(e);
  if (!view) return;
  const EditorModifiers keys = keysOf(e);
  const int x = e.getMouseDownX(), y = e.getMouseDownY();
  const int dx = e.getDistanceFromDragStartX(), dy = e.getDistanceFromDragStartY();
  // The mode chosen at the press is tested before the command key, so pressing command halfway
  // through a selection or a move does not turn it into a dragWithCommand.
  if (cursorDrag) {
    const float p = domainAt(container, view, e.x, e.y);
    container->moveCursor(p);
    reportCursor(container, p);
    changed = true;
  } else if (view->isSelecting()) {
    view->setSelectionRect(x, y, dx, dy);
    changed = true;
  } else if (view->isSelectingRegion()) {
    dragRegion(container, view, e);
    changed = true;
  } else if (view->isMovingSelection()) {
    view->dragSelection(x, y, dx, dy, keys.isShiftDown());
    changed = true;
  } else if (keys.isCommandDown()) {
    view->dragWithCommand(x, y, dx, dy);
    changed = true;
  }
  container->repaint();
  reportMouse(container, view, EditorContainer::drag, e.x, e.y);
}

void EditTool::mouseUp(const juce::MouseEvent &e) {
  ZenkEditor *view = viewOf(e);
  if (!view) return;
  changed = false;
  if (cursorDrag) {
    container->setCursorSelected(false);
    cursorDrag = false;
    reportCursor(container, container->cursorPosition);
    changed = true;
  } else if (view->isSelecting()) {
    view->endSelecting();
    // Reported after endSelecting, once the view has left its selecting mode.
    if (container->listener) container->listener->outputEditorSelection(view->getComponent());
    changed = true;
  } else if (view->isSelectingRegion()) {
    endRegion(container, view);
    changed = true;
  } else if (view->isMovingSelection()) {
    view->endMovingSelection();
    changed = true;
  } else if (view->isDrawing()) {
    view->endDrawing();
    changed = true;
  }
  // Off screen (the box paints the container into the host's view) nothing can take the focus;
  // the container hands keys to the pressed view itself.
  if (auto *c = view->getComponent(); c && c->isShowing()) c->grabKeyboardFocus();
  container->repaint();
  reportMouse(container, view, EditorContainer::up, e.x, e.y);
}

void EditTool::mouseDoubleClick(const juce::MouseEvent &e) {
  ZenkEditor *view = viewOf(e);
  if (!view) return;
  changed = false;
  const EditorModifiers keys = keysOf(e);
  if (container->isMouseOnCursor(e.x, e.y, view)) {
    container->setCursorSelected(false);
    container->moveCursor(-1.0f);
    // With the flag down, no later drag or release treats the cleared cursor as still held.
    cursorDrag = false;
    reportCursor(container, -1.0f);
  } else {
    view->doubleClick(e.x, e.y, keys.isCommandDown(), keys.isShiftDown());
  }
  changed = true;
  reportMouse(container, view, EditorContainer::doubleclick, e.x, e.y);
}

void EditTool::mouseMove(const juce::MouseEvent &e) {
  ZenkEditor *view = viewOf(e);
  if (!view) return;
  changed = false;
  // Command held shows the position mark under the mouse; the first move after its release hides a
  // mark that is still shown.
  if (keysOf(e).isCommandDown())
    changed = view->changePosition(e.x, e.y, true);
  else if (view->isChangingPosition())
    changed = view->changePosition(e.x, e.y, false);
  reportMouse(container, view, EditorContainer::move, e.x, e.y);
}

void EditTool::mouseEnter(const juce::MouseEvent &e) {
  ZenkEditor *view = viewOf(e);
  if (!view) return;
  changed = false;
  if (keysOf(e).isCommandDown()) changed = view->changePosition(e.x, e.y, true);
  reportMouse(container, view, EditorContainer::enter, e.x, e.y);
}

void EditTool::mouseExit(const juce::MouseEvent &e) {
  ZenkEditor *view = viewOf(e);
  if (!view) return;
  changed = false;
  juce::Component *c = view->getComponent();
  // An exit event can come while the point still lies inside the component. The mark is hidden
  // only if the point is really outside; otherwise, or with no mark shown, the view gets its own
  // exit call.
  if (view->isChangingPosition() && c && !c->contains(e.getPosition()))
    changed = view->changePosition(e.x, e.y, false);
  else
    view->mouseExitFromEditor(e.x, e.y, false);
  reportMouse(container, view, EditorContainer::exit, e.x, e.y);
}

EditorTool *createEditTool(EditorContainer *container) { return new EditTool(container); }
