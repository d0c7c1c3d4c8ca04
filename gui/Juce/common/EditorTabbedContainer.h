// The tab container of the superposed layout: its tab bar and, beside it, the content of every
// tab on top of one another.
#pragma once

#include <memory>
#include <vector>

#include "EditorTabbedButtonBar.h"

class TabbedContainerOwner;

/// Contents added with the delete flag are owned and deleted with their tab; the others (the
/// editor container's views) are only referenced, through safe pointers, so that a content
/// deleted elsewhere is never touched again. Owned by the editor container. Main thread only.
class EditorTabbedContainer : public juce::Component {
 public:
  EditorTabbedContainer(TabbedContainerOwner *owner, EditorTabbedButtonBar::Orientation orientation);
  ~EditorTabbedContainer() override;

  void setOrientation(EditorTabbedButtonBar::Orientation o);
  EditorTabbedButtonBar::Orientation getOrientation() const { return bar.getOrientation(); }
  /// The tab bar's thickness.
  void setTabBarDepth(int depth);
  int getTabBarDepth() const { return depth; }
  void setIndent(int indent);
  void setOutline(juce::Colour colour, int thickness);
  /// Inserts at `index` (-1 or past the end appends); the first tab becomes the selected one.
  void addTab(const juce::String &name, juce::Colour colour, juce::Component *content, bool deleteWithTab,
              int index);
  /// Removes the tab and its content entry; nothing for an index outside the tabs.
  void removeTab(int index);
  int getNumTabs() const { return int(tabs.size()); }
  juce::Component *getTabContentComponent(int index) const;
  int getCurrentTabIndex() const { return current; }
  /// Selects the tab and tells the owner.
  void setCurrentTabIndex(int index);
  /// Whether `content` belongs to the selected tab.
  bool isSelected(juce::Component *content) const;
  void setTabName(int index, const juce::String &name);
  juce::StringArray getTabNames() const;
  /// One tab's background (index 0 or more) or every tab's, kept as the container's own too.
  void backgroundChanged(int index, juce::Colour colour);
  void paint(juce::Graphics &g) override;
  void resized() override;

 private:
  struct Tab {
    juce::String name;
    juce::Colour colour;
    juce::Component::SafePointer<juce::Component> content;
    bool owned;
  };
  void updateBar();
  juce::Rectangle<int> contentArea() const;

  TabbedContainerOwner *owner;  // not owned
  EditorTabbedButtonBar bar;
  std::vector<Tab> tabs;
  int current = -1;
  int depth = 20, indent = 0, outlineThickness = 0;
  juce::Colour outline, background = juce::Colours::white;
};
