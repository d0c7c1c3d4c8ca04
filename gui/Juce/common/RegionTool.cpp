// The "region" mouse tool.
#include "RegionTool.h"

#include "EditorToolSupport.h"

using namespace EditorToolSupport;

// Turns a press, drag and release over a view into a region of the container's domain. The press
// brings the view to the front, starts or extends the region and marks the view as selecting; drag
// and release touch the region only while that mark is set, and release clears it. Events for
// which viewOf finds no view are ignored.
RegionTool::RegionTool(EditorContainer *container_) : container(container_) {}

juce::String RegionTool::getName() const { return name; }

void RegionTool::mouseDown(const juce::MouseEvent &e) {
  ZenkEditor *view = viewOf(e);
  if (!view) return;
  container->setForemost(view);
  // Shift extends the region there is instead of starting a new one.
  container->startRegionSelection(domainAt(container, view, e.getMouseDownX(), e.getMouseDownY()),
                                  keysOf(e).isShiftDown());
  view->setSelectingRegion(true);
  showCursor(view->getComponent(), view->listener,
             container->isVertical() ? juce::MouseCursor::UpDownResizeCursor
                                     : juce::MouseCursor::LeftRightResizeCursor);
  container->repaint();
  // The region is drawn over the views, so the host must show it.
  changed = true;
}

void RegionTool::mouseDrag(const juce::MouseEvent &e) {
  ZenkEditor *view = viewOf(e);
  if (!view) return;
  changed = false;
  if (view->isSelectingRegion()) {
    const int x = e.getMouseDownX(), y = e.getMouseDownY();
    // Both ends are worked out afresh from the press point and the total distance, so nothing adds
    // up between events: a press at x 40 dragged by 25 uses pixels 40 and 65.
    container->setRegionSelection(
        domainAt(container, view, x, y),
        domainAt(container, view, x + e.getDistanceFromDragStartX(), y + e.getDistanceFromDragStartY()));
    changed = true;
  }
  container->repaint();
}

void RegionTool::mouseUp(const juce::MouseEvent &e) {
  ZenkEditor *view = viewOf(e);
  if (!view) return;
  changed = false;
  if (view->isSelectingRegion()) {
    container->endSelectionRegion();
    view->endSelectingRegion();
    showCursor(view->getComponent(), view->listener, juce::MouseCursor::NormalCursor);
    changed = true;
  }
  container->repaint();
}

EditorTool *createRegionTool(EditorContainer *container) { return new RegionTool(container); }
