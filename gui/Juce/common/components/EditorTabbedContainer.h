// The tab container of the superposed layout: its tab bar and, beside it, the content of the
// current tab (the editor container keeps every visible view there, on top of one another).
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

#include "EditorTabbedButtonBar.h"

class EditorTabBarButton;
class EditorTabCompButtonBar;
class TabbedContainerOwner;

/// Owns its tab bar and the contents added with the delete flag (marked with the component
/// property "deleteByTabComp_"); the other contents (the editor container's views) are only
/// referenced, through safe pointers, so that a content deleted elsewhere is never touched again.
/// The owner is not owned. Owned by the editor container. Main thread only.
class EditorTabbedContainer : public juce::Component {
 public:
  EditorTabbedContainer(TabbedContainerOwner *owner, EditorTabbedButtonBar::Orientation orientation);
  ~EditorTabbedContainer() override;

  /// Inserts at `insertIndex` (negative or past the end appends); the content becomes a child
  /// only while its tab is current. The first tab becomes current.
  void addTab(const juce::String &name, juce::Colour colour, juce::Component *content,
              bool deleteWhenNotNeeded, int insertIndex);
  /// Removes the tab and its content entry (deleting a content marked for deletion).
  void removeTab(int index);
  void clearTabs();
  void setCurrentTabIndex(int index);
  int getCurrentTabIndex() const;
  juce::String getCurrentTabName() const;
  int getNumTabs() const;
  juce::StringArray getTabNames() const;
  void setTabName(int index, const juce::String &name);
  /// Null for an index outside the tabs or a content deleted elsewhere.
  juce::Component *getTabContentComponent(int index) const;
  void setTabBackgroundColour(int index, juce::Colour colour);
  juce::Colour getTabBackgroundColour(int index) const;
  /// The tab strip's thickness; 0 hides it.
  void setTabBarDepth(int depth);
  int getTabBarDepth() const { return tabDepth; }
  void setOrientation(EditorTabbedButtonBar::Orientation orientation);
  EditorTabbedButtonBar::Orientation getOrientation() const;
  /// Stored only; the next layout uses it.
  void setIndent(int indent);
  void setOutline(juce::Colour colour, int thickness);
  /// Whether `component` is the content shown for the current tab.
  bool isSelected(juce::Component *component) const;
  TabbedContainerOwner *getTabbedContainerOwner() const { return owner; }
  EditorTabbedButtonBar &getTabbedButtonBar() const;
  /// One tab's background (tab 0 or more) or every tab's; the outline takes it too, with no
  /// thickness. The current view takes the container's opacity first.
  void backgroundChanged(int tab, juce::Colour colour);
  /// The current view takes the owner's opacity.
  void opacityChanged();
  /// The bar's current tab changed: its content is shown and the owner told.
  void changeCallback(int index, const juce::String &name);

  virtual void currentTabChanged(int index, const juce::String &name);
  /// Nothing: tabs have no popup menu here.
  virtual void popupMenuClickOnTab(int index, const juce::String &name);
  virtual EditorTabBarButton *createTabButton(const juce::String &name, int index);

  void paint(juce::Graphics &g) override;
  void resized() override;
  /// Off screen JUCE repaints nothing when a tab's view or the tab bar moves, comes or goes.
  void childBoundsChanged(juce::Component *child) override;
  void childrenChanged() override;
  /// The tab strip's depth as laid out: the asked depth, held to what the container shows.
  int laidOutDepth() const;

 private:
  std::unique_ptr<EditorTabCompButtonBar> tabs;
  juce::Array<juce::Component::SafePointer<juce::Component>> contentComponents;
  juce::Component::SafePointer<juce::Component> panelComponent;
  int tabDepth = 30;
  juce::Colour outlineColour = juce::Colours::grey;
  int outlineThickness = 1;
  int edgeIndent = 0;
  TabbedContainerOwner *owner;
};
