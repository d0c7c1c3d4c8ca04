// The "region" mouse tool of the editor container.
#pragma once

#include "EditorTool.h"

/// Acts on the views of its container while it is the current tool; owned by the container.
class RegionTool : public EditorTool {
 public:
  explicit RegionTool(EditorContainer *container);
  juce::String getName() const override;

 private:
  EditorContainer *container;  // not owned
  juce::String name{"region"};
};
