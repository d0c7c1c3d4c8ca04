// Base of the mouse tools of the editor container: a named mouse listener that records whether
// the event it handled changed what is drawn.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class EditorContainer;

/// A mouse tool. The current tool is attached as mouse listener to every view of its container
/// (one tool at a time); the container owns its tools. Main thread only.
class EditorTool : public juce::MouseListener {
 public:
  ~EditorTool() override = default;
  /// The tool's lower-case name: "edit", "draw", "scrollzoom", "cursor" or "region".
  virtual juce::String getName() const = 0;
  /// Ends a gesture cut short: the container calls it when it takes the tool off its views, so
  /// that no half-made drag carries into the next press or keeps the cursor grabbed.
  virtual void cancelGesture() { changed = false; }

  /// Set by the tool when the event it just handled changed what is drawn.
  bool changed = false;
};

/// The tools the container makes, each bound to `container`; the caller owns the result.
EditorTool *createEditTool(EditorContainer *container);
EditorTool *createDrawTool(EditorContainer *container);
EditorTool *createScrollZoomTool(EditorContainer *container);
EditorTool *createRegionTool(EditorContainer *container);
EditorTool *createCursorTool(EditorContainer *container);
