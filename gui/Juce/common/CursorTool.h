// The "cursor" mouse tool of the editor container.
#pragma once

#include "EditorTool.h"

/// Acts on the views of its container while it is the current tool; owned by the container.
class CursorTool : public EditorTool {
 public:
  explicit CursorTool(EditorContainer *container);
  juce::String getName() const override;

 private:
  EditorContainer *container;  // not owned
  juce::String name{"cursor"};
};
