// The "draw" mouse tool: draws into the data of the view under the mouse.
#pragma once

#include "EditorTool.h"

/// Carries no state between events. Owned by the container; main thread only.
class DrawTool : public EditorTool {
 public:
  explicit DrawTool(EditorContainer *container);
  juce::String getName() const override;

  void mouseDown(const juce::MouseEvent &e) override;
  void mouseDrag(const juce::MouseEvent &e) override;
  void mouseUp(const juce::MouseEvent &e) override;
  void mouseMove(const juce::MouseEvent &e) override;
  void mouseEnter(const juce::MouseEvent &e) override;
  void mouseExit(const juce::MouseEvent &e) override;

 private:
  EditorContainer *container;  // not owned
  juce::String name{"draw"};
};
