// The editor container's toolbar: tool and view-kind icons along one side of the views.
#pragma once

#include "EditorContainerListener.h"
#include "ZenkComponent.h"

class EditorContainer;

/// Registers itself with its container's listeners while it lives; owned by the container.
class EditorToolbar : public ZenkComponent, public EditorContainerListener {
 public:
  EditorToolbar(EditorContainer *container, bool flag);
  ~EditorToolbar() override;

  void setToolbarBackgroundColor(juce::Colour colour);
  juce::Colour getToolbarBackgroundColor() const { return background; }
  void containerChanged() override;
  void paint(juce::Graphics &g) override;

 private:
  EditorContainer *container;  // not owned
  juce::Colour background = juce::Colours::lightgrey;
};

/// A toolbar for `container`; the caller owns it.
EditorToolbar *createEditorToolbar(EditorContainer *container, bool flag);
