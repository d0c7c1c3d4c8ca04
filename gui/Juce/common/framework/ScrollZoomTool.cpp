// The "scrollzoom" mouse tool.
#include "ScrollZoomTool.h"

#include <cmath>

#include "EditorToolSupport.h"

using namespace EditorToolSupport;

ScrollZoomTool::ScrollZoomTool(EditorContainer *container_) : container(container_) {}

juce::String ScrollZoomTool::getName() const { return name; }

void ScrollZoomTool::resetGesture() {
  zoomMode = crossAxis = axisChosen = false;
  lastDistance = fixedPoint = 0;
}

void ScrollZoomTool::cancelGesture() {
  resetGesture();
  changed = false;
}

void ScrollZoomTool::mouseDown(const juce::MouseEvent &e) {
  ZenkEditor *view = viewOf(e);
  if (!view) return;
  container->setForemost(view);
  // A gesture cut short (the tool switched away mid-drag) does not carry into this one.
  cancelGesture();
  if (keysOf(e).isCommandDown()) {
    zoomMode = true;
    fixedPoint = container->isVertical() ? e.y : e.x;
  } else {
    showCursor(view->getComponent(), container->listener, juce::MouseCursor::DraggingHandCursor);
  }
}

void ScrollZoomTool::mouseDrag(const juce::MouseEvent &e) {
  const EditorModifiers keys = keysOf(e);
  const int factor = keys.isShiftDown() ? 10 : 1;
  const bool vertical = container->isVertical();
  const int dx = e.getDistanceFromDragStartX(), dy = e.getDistanceFromDragStartY();
  const int along = vertical ? dy : dx, across = vertical ? dx : dy;
  // The pixels moved since the last event, on the axis the gesture follows.
  auto stepTo = [this](int distance) {
    const int step = distance - lastDistance;
    lastDistance = distance;
    return step;
  };
  if (!zoomMode) {
    const int step = stepTo(along);
    // The domain length of that many pixels.
    const float d =
        float(container->getInvX(float(std::abs(step * factor)))) - float(container->getInvX(0.0f));
    const float visibleMin = container->getVisibleMin(), visibleMax = container->getVisibleMax();
    const float length = container->getRangeMax();
    float newMin;
    // Dragging forward pulls the content: the view moves toward smaller domain values.
    if (step > 0)
      newMin = juce::jmax(0.0f, visibleMin - d);
    else
      newMin = visibleMax + d <= length ? visibleMin + d : visibleMin + (length - visibleMax);
    container->scrollBarMoved(newMin);
  } else {
    if (!axisChosen && dx != dy) {
      crossAxis = std::abs(across) > std::abs(along);
      const bool upDown = crossAxis != vertical;
      showCursor(e.eventComponent, container->listener,
                 upDown ? juce::MouseCursor::UpDownResizeCursor : juce::MouseCursor::LeftRightResizeCursor);
      axisChosen = true;
    }
    // Across, dragging up (left in a vertical editor) zooms in.
    if (crossAxis)
      container->incrementXZoomFixedPoint(-stepTo(across) * factor, fixedPoint);
    else
      container->incrementXZoom(stepTo(along) * factor);
  }
  container->outputRange();
  container->refreshDomainScrollbar();
  // The visible domain moved: the host must show it.
  changed = true;
}

void ScrollZoomTool::mouseUp(const juce::MouseEvent &e) {
  resetGesture();
  showCursor(e.eventComponent, container->listener, juce::MouseCursor::NormalCursor);
  container->repaint();
}

void ScrollZoomTool::mouseDoubleClick(const juce::MouseEvent &e) {
  changed = false;
  if (!keysOf(e).isCommandDown()) return;
  container->setDefaultZoom();
  container->refreshDomainScrollbar();
  container->outputRange();
  changed = true;
}

EditorTool *createScrollZoomTool(EditorContainer *container) { return new ScrollZoomTool(container); }
