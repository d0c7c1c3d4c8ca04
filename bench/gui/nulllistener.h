// The editor listener of the views' benchmarks: it hears everything and does nothing, so that a
// benchmark measures the view and not what a box would do with its reports.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "ZenkEditorListener.h"

struct NullListener : ZenkEditorListener {
  void outputObject(void *) override {}
  void outputProperty(int, juce::String) override {}
  void outputEditorSelection(juce::Component *) override {}
  void outputChangedValues(int, int, EditorAtom *) override {}
  void outputAtoms(int, EditorAtom *) override {}
  void outputViewAtoms(int, int, EditorAtom *) override {}
  void postError(juce::String) override {}
  void doAction(juce::String) override {}
  void cursorChanged(juce::MouseCursor::StandardCursorType) override {}
  void changeEditorInterface(juce::Component *, void *, void *, juce::String, juce::String) override {}
  void setInnerEditorOpen(void *, bool) override {}
};
