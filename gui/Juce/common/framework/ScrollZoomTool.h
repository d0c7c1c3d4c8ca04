// The "scrollzoom" mouse tool: a drag scrolls the visible domain; with command it zooms.
#pragma once

#include "EditorTool.h"

/// Its gesture state (zoom or scroll, the zoom's axis, the distance reached) lasts from a press
/// to the release; a new press starts afresh. Owned by the container; main thread only.
class ScrollZoomTool : public EditorTool {
 public:
  explicit ScrollZoomTool(EditorContainer *container);
  juce::String getName() const override;

  void mouseDown(const juce::MouseEvent &e) override;
  void mouseDrag(const juce::MouseEvent &e) override;
  void mouseUp(const juce::MouseEvent &e) override;
  void mouseDoubleClick(const juce::MouseEvent &e) override;
  void cancelGesture() override;

  bool isZooming() const { return zoomMode; }
  bool isCrossAxis() const { return crossAxis; }
  bool isAxisChosen() const { return axisChosen; }

 private:
  void resetGesture();

  EditorContainer *container;  // not owned
  bool zoomMode = false;
  bool crossAxis = false;
  bool axisChosen = false;
  int lastDistance = 0;
  int fixedPoint = 0;
  juce::String name{"scrollzoom"};
};
