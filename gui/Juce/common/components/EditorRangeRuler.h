// The range ruler: beside the views, each view's value scale as the view draws it itself; a press
// on it can make a view the foremost one.
#pragma once

#include "EditorContainerListener.h"
#include "ZenkComponent.h"

class EditorContainer;
class ZenkEditor;

/// Draws the views' range ruler images unscaled in their slots. Registered with its container's
/// listeners for the container's life; owned by the container. Main thread only.
class EditorRangeRuler : public ZenkComponent, public EditorContainerListener {
 public:
  explicit EditorRangeRuler(EditorContainer *container);
  ~EditorRangeRuler() override;

  void containerChanged() override;
  void resized() override;
  void paint(juce::Graphics &g) override;
  /// A press on a view without its own range ruler makes that view the foremost one.
  void mouseDown(const juce::MouseEvent &e) override;
  void mouseDrag(const juce::MouseEvent &) override {}
  void mouseUp(const juce::MouseEvent &) override {}
  void mouseDoubleClick(const juce::MouseEvent &) override {}

 private:
  EditorContainer *container;  // not owned
};

/// A range ruler for `container`; the caller owns it.
EditorRangeRuler *createRangeRuler(EditorContainer *container);
