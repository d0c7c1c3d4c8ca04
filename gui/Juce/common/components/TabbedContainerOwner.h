// What the tab container and its tab bar call back on the editor container.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "EditorAtom.h"

/// Implemented by `EditorContainer`. Main thread only.
class TabbedContainerOwner {
 public:
  virtual ~TabbedContainerOwner() = default;
  /// Whether the view at `view` is shown.
  virtual bool isViewVisible(int view) = 0;
  /// Shows (non-zero) or hides a view; a negative index means every view.
  virtual void setViewVisible(int view, int visible) = 0;
  /// Shows only this view.
  virtual void setSoloView(int view) = 0;
  /// Whether the domain runs top to bottom.
  virtual bool isVertical() = 0;
  /// The container background.
  virtual juce::Colour getBackgroundColor() = 0;
  /// A view's foreground colour.
  virtual juce::Colour getViewForegroundColor(int view) = 0;
  /// The container opacity.
  virtual float getOpacity() = 0;
  /// A view's opacity.
  virtual void setOpacity(int view, float opacity) = 0;
  /// The user selected another tab.
  virtual void currentTabChanged(int tab) = 0;
  /// Sends a view message to the host.
  virtual void outputViewAtoms(int view, int count, EditorAtom *atoms) = 0;
  /// The component that holds the menus the bar draws itself (no native window is ever opened),
  /// one that takes the host's mouse; null leaves it to the bar's top-level component.
  virtual juce::Component *getMenuHost() { return nullptr; }
};
