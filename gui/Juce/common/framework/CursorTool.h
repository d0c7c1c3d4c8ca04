// The "cursor" mouse tool: places and drags the container's cursor.
#pragma once

#include "EditorTool.h"

/// Never sets its changed flag: it repaints the container itself. Owned by the container; main
/// thread only.
class CursorTool : public EditorTool {
 public:
  explicit CursorTool(EditorContainer *container);
  juce::String getName() const override;

  void mouseDown(const juce::MouseEvent &e) override;
  void mouseDrag(const juce::MouseEvent &e) override;
  void mouseDoubleClick(const juce::MouseEvent &e) override;

 private:
  EditorContainer *container;  // not owned
  juce::String name{"cursor"};
};
