// The inner editor a view opens over itself (one of its waves, lanes or sub-matrices) with the
// title bar above it: taking it in, laying it out, swapping it and closing it.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class EditorInnerBar;
class ZenkEditor;

/// A member of the outer view. Owns the open inner editor and its bar, both children of the host
/// component (the outer view's component side); neither the host nor the outer view is owned.
/// What the inner editor shows (an object lent by a table) is the outer view's to give back.
/// Main thread only.
class InnerEditorSlot {
 public:
  /// The bar's height above the inner editor.
  static constexpr int barHeight = 15;

  InnerEditorSlot(juce::Component &host, ZenkEditor &outer);
  ~InnerEditorSlot();
  InnerEditorSlot(const InnerEditorSlot &) = delete;
  InnerEditorSlot &operator=(const InnerEditorSlot &) = delete;

  ZenkEditor *editor() const { return inner.get(); }
  EditorInnerBar *bar() const { return innerBar.get(); }
  /// The inner editor's component, or null when none is open.
  juce::Component *component() const;

  /// Takes `made` (a view with a component) as the inner editor: titled, opaque, nested in the
  /// outer view, shown with its bar. An editor already open is closed first.
  void open(ZenkEditor *made, const juce::String &title);
  /// Removes and deletes the bar and the inner editor (which no longer names a parent); answers
  /// the object it showed, null when none was open.
  void *close();
  /// The box swapped the open editor's component for another view of the same object: the new
  /// one takes the title and the place; the old one goes back to the caller. False, and nothing
  /// changed, when `oldEditor` is not the open one or `newEditor` is no view.
  bool replace(juce::Component *oldEditor, juce::Component *newEditor);
  /// The bar across the top of the host's area, the inner editor below it.
  void layout(int width, int height);

 private:
  juce::Component &host;
  ZenkEditor &outer;
  std::unique_ptr<ZenkEditor> inner;
  std::unique_ptr<EditorInnerBar> innerBar;
};
