// The "edit" mouse tool: selects, moves and edits data, places and drags the container's cursor
// and selects a region.
#pragma once

#include "EditorTool.h"

/// The default tool. Its gesture state (a cursor drag) lasts from a press to the release; a new
/// press starts afresh. Owned by the container; main thread only.
class EditTool : public EditorTool {
 public:
  explicit EditTool(EditorContainer *container);
  juce::String getName() const override;

  void mouseDown(const juce::MouseEvent &e) override;
  void mouseDrag(const juce::MouseEvent &e) override;
  void mouseUp(const juce::MouseEvent &e) override;
  void mouseDoubleClick(const juce::MouseEvent &e) override;
  void mouseMove(const juce::MouseEvent &e) override;
  void mouseEnter(const juce::MouseEvent &e) override;
  void mouseExit(const juce::MouseEvent &e) override;
  void cancelGesture() override;

  /// A drag of the container's cursor is under way.
  bool isDraggingCursor() const { return cursorDrag; }

 private:
  EditorContainer *container;  // not owned
  bool cursorDrag = false;
  juce::String name{"edit"};
};
