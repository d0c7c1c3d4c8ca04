// The "region" mouse tool: selects a region of the domain, shared by all views.
#pragma once

#include "EditorTool.h"

/// The region's drag state lives in the container; the tool keeps none. Owned by the container;
/// main thread only.
class RegionTool : public EditorTool {
 public:
  explicit RegionTool(EditorContainer *container);
  juce::String getName() const override;

  void mouseDown(const juce::MouseEvent &e) override;
  void mouseDrag(const juce::MouseEvent &e) override;
  void mouseUp(const juce::MouseEvent &e) override;

 private:
  EditorContainer *container;  // not owned
  juce::String name{"region"};
};
