// Where the editor container, its bars and every view report to the host.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "EditorAtom.h"

/// Implemented by the editor box's bridge component. View indexes count from 0 in the
/// container's view list. Main thread only.
class ZenkEditorListener {
 public:
  virtual ~ZenkEditorListener() = default;
  /// An object to hand out (unused by the box).
  virtual void outputObject(void *object) = 0;
  /// A property changed: a container property for a view index below 0, else a view's.
  virtual void outputProperty(int view, juce::String name) = 0;
  /// The selection of this view changed.
  virtual void outputEditorSelection(juce::Component *view) = 0;
  /// A view's data was edited; `atoms` describe the edit.
  virtual void outputChangedValues(int view, int count, EditorAtom *atoms) = 0;
  /// A message out of the box's outlet, at most `EditorAtom::maxAtoms` atoms.
  virtual void outputAtoms(int count, EditorAtom *atoms) = 0;
  /// A "view" message of this view, at most 1022 atoms after the view and its number.
  virtual void outputViewAtoms(int view, int count, EditorAtom *atoms) = 0;
  /// A plain error line on the console.
  virtual void postError(juce::String text) = 0;
  /// An action word ("refresh", "help", ...).
  virtual void doAction(juce::String action) = 0;
  /// The mouse cursor to show over the box.
  virtual void cursorChanged(juce::MouseCursor::StandardCursorType cursor) = 0;
  /// The user asked another kind of view for this data.
  virtual void changeEditorInterface(juce::Component *view, void *object, void *data, juce::String asked,
                                     juce::String current) = 0;
  /// An inner editor opened or closed.
  virtual void setInnerEditorOpen(void *editor, bool open) = 0;
};
