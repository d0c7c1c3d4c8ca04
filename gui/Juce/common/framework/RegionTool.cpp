// The "region" mouse tool.
#include "RegionTool.h"

#include "EditorToolSupport.h"

using namespace EditorToolSupport;

RegionTool::RegionTool(EditorContainer *container_) : container(container_) {}

juce::String RegionTool::getName() const { return name; }

void RegionTool::mouseDown(const juce::MouseEvent &e) {
  ZenkEditor *view = viewOf(e);
  if (!view) return;
  container->setForemost(view);
  // Shift extends the region there is instead of starting a new one.
  startRegion(container, view, e, keysOf(e).isShiftDown());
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
    dragRegion(container, view, e);
    changed = true;
  }
  container->repaint();
}

void RegionTool::mouseUp(const juce::MouseEvent &e) {
  ZenkEditor *view = viewOf(e);
  if (!view) return;
  changed = false;
  if (view->isSelectingRegion()) {
    endRegion(container, view);
    showCursor(view->getComponent(), view->listener, juce::MouseCursor::NormalCursor);
    changed = true;
  }
  container->repaint();
}

EditorTool *createRegionTool(EditorContainer *container) { return new RegionTool(container); }
