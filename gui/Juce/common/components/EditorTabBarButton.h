// One tab of the tab bar: painted by the bar, tab-shaped to the mouse, and turning a click with
// modifiers into an action on its view.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class EditorTabbedButtonBar;

/// Owned by its bar, as its child; the bar is not owned. Main thread only.
class EditorTabBarButton : public juce::Button {
 public:
  EditorTabBarButton(const juce::String &name, EditorTabbedButtonBar *bar, int index);

  /// The click as the editor container forwards it, `mods` carrying the editors' modifier word:
  /// control or the right button asks the bar's popup handler; command toggles the view's
  /// visibility and reports "visible" 0 or 1; otherwise the tab becomes current and, with alt,
  /// its view the only one shown ("visible" "solo").
  void clicked(const juce::ModifierKeys &mods) override;
  /// The tab's preferred length at this depth, between 2 and 7 depths.
  virtual int getBestTabLength(int depth);
  /// The button's area less the space around the tab on every side but the one facing the content.
  void getActiveArea(int &x, int &y, int &w, int &h) const;
  void paintButton(juce::Graphics &g, bool isMouseOver, bool isButtonDown) override;
  bool hitTest(int x, int y) override;
  /// The drop shadow only on a tab of at least 3 pixels each way.
  void resized() override;

  int getTabIndex() const { return tabIndex; }
  void setTabIndex(int index) { tabIndex = index; }
  /// Set by the bar's layout: how far the neighbours overlap this tab at each end.
  void setOverlap(int pixels) { overlapPixels = pixels; }
  int getOverlap() const { return overlapPixels; }

 private:
  EditorTabbedButtonBar *bar;
  int tabIndex;
  int overlapPixels = 0;
  juce::DropShadowEffect shadow;
};
