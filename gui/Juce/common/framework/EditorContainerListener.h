// What the toolbar and the rulers hear from the editor container.
#pragma once

/// Registered with the container (not owned by it). Main thread only.
class EditorContainerListener {
 public:
  virtual ~EditorContainerListener() = default;
  /// The container's views or domain changed: redraw.
  virtual void containerChanged() = 0;
};
