// The tab bar as used inside the tab container: it hands the bar's notifications on to it.
#pragma once

#include "EditorTabbedButtonBar.h"

class EditorTabbedContainer;

/// Owned by its container, which it does not own. Main thread only.
class EditorTabCompButtonBar : public EditorTabbedButtonBar {
 public:
  EditorTabCompButtonBar(EditorTabbedContainer *container, TabbedContainerOwner *owner,
                         Orientation orientation);

  void currentTabChanged(int index, const juce::String &name) override;
  void popupMenuClickOnTab(int index, const juce::String &name) override;
  EditorTabBarButton *createTabButton(const juce::String &name, int index) override;

 private:
  EditorTabbedContainer *container;
};
