// The tab container of the superposed layout.
#include "EditorTabbedContainer.h"

#include "TabbedContainerOwner.h"

// Keeps the list of tabs and the selected index, and passes both to the bar through updateBar
// after a change to names, colours, order or selection. The bar takes a strip of the set depth on
// one side and the contents share the rest. Selection goes through setCurrentTabIndex, which is
// the one place that tells the owner.
EditorTabbedContainer::EditorTabbedContainer(TabbedContainerOwner *owner_,
                                             EditorTabbedButtonBar::Orientation o)
    : owner(owner_) {
  bar.setOrientation(o);
  addAndMakeVisible(bar);
}

EditorTabbedContainer::~EditorTabbedContainer() {
  // A content already deleted elsewhere reads as null here, and deleting null does nothing.
  for (auto &t : tabs)
    if (t.owned) delete t.content.getComponent();
}

void EditorTabbedContainer::setOrientation(EditorTabbedButtonBar::Orientation o) {
  bar.setOrientation(o);
  resized();
}

void EditorTabbedContainer::setTabBarDepth(int d) {
  depth = juce::jmax(0, d);
  resized();
}

void EditorTabbedContainer::setIndent(int i) { indent = i; }

void EditorTabbedContainer::setOutline(juce::Colour c, int thickness) {
  outline = c;
  outlineThickness = thickness;
  repaint();
}

void EditorTabbedContainer::addTab(const juce::String &name, juce::Colour colour, juce::Component *content,
                                   bool deleteWithTab, int index) {
  if (index < 0 || index > int(tabs.size())) index = int(tabs.size());
  tabs.insert(tabs.begin() + index, Tab{name, colour, content, deleteWithTab});
  // Keeps the same tab selected when one is inserted at or before it: with tab 1 selected,
  // inserting at 0 makes it 2. With no selection, -1 stays as it is.
  if (current >= index) ++current;
  if (content) content->setBounds(contentArea());
  if (current < 0)
    setCurrentTabIndex(index);
  else
    updateBar();
}

void EditorTabbedContainer::removeTab(int index) {
  if (index < 0 || index >= int(tabs.size())) return;
  // Copied before the erase, since the content pointer and the ownership flag are still needed
  // afterwards.
  Tab t = tabs[size_t(index)];
  tabs.erase(tabs.begin() + index);
  if (t.content != nullptr) {
    removeChildComponent(t.content.getComponent());
    if (t.owned) delete t.content.getComponent();
  }
  // The selected tab only moves down by one place, so the owner is not told.
  if (index < current) {
    --current;
    updateBar();
  } else if (index == current) {
    // The neighbour that takes the removed tab's place is selected, so one tab stays in front.
    current = -1;
    // The reset to -1 lets setCurrentTabIndex accept the same number again: removing tab 0 of 3
    // selects the new tab 0. Removing tab 2 of 3 selects tab 1.
    if (!tabs.empty())
      setCurrentTabIndex(juce::jmin(index, int(tabs.size()) - 1));
    else
      updateBar();
  } else {
    updateBar();
  }
}

juce::Component *EditorTabbedContainer::getTabContentComponent(int index) const {
  return index >= 0 && index < int(tabs.size()) ? tabs[size_t(index)].content.getComponent() : nullptr;
}

void EditorTabbedContainer::setCurrentTabIndex(int index) {
  if (index < 0 || index >= int(tabs.size()) || index == current) return;
  current = index;
  updateBar();
  // Called last, so an owner that asks for the selection already gets the new one.
  if (owner) owner->currentTabChanged(index);
}

bool EditorTabbedContainer::isSelected(juce::Component *content) const {
  // The null test matters: with no tab selected the lookup gives null, which would otherwise match
  // a null content.
  return content != nullptr && getTabContentComponent(current) == content;
}

void EditorTabbedContainer::setTabName(int index, const juce::String &name) {
  if (index < 0 || index >= int(tabs.size())) return;
  tabs[size_t(index)].name = name;
  updateBar();
}

juce::StringArray EditorTabbedContainer::getTabNames() const {
  juce::StringArray names;
  for (auto &t : tabs) names.add(t.name);
  return names;
}

void EditorTabbedContainer::backgroundChanged(int index, juce::Colour colour) {
  // A negative index passes on purpose and means every tab in the loop below.
  if (index >= int(tabs.size())) return;
  for (int i = 0; i < int(tabs.size()); ++i)
    if (index < 0 || i == index) tabs[size_t(i)].colour = colour;
  background = colour;
  updateBar();
  repaint();
}

void EditorTabbedContainer::paint(juce::Graphics &g) {
  if (outlineThickness > 0) {
    g.setColour(outline);
    g.drawRect(contentArea(), outlineThickness);
  }
}

// Must trim the same side by the same depth as resized does, or the outline and a newly added
// content would not line up with the laid out contents.
juce::Rectangle<int> EditorTabbedContainer::contentArea() const {
  auto r = getLocalBounds();
  switch (bar.getOrientation()) {
    case EditorTabbedButtonBar::TabsAtTop:
      return r.withTrimmedTop(depth);
    case EditorTabbedButtonBar::TabsAtBottom:
      return r.withTrimmedBottom(depth);
    case EditorTabbedButtonBar::TabsAtLeft:
      return r.withTrimmedLeft(depth);
    case EditorTabbedButtonBar::TabsAtRight:
      return r.withTrimmedRight(depth);
  }
  return r;
}

void EditorTabbedContainer::resized() {
  auto r = getLocalBounds();
  switch (bar.getOrientation()) {
    case EditorTabbedButtonBar::TabsAtTop:
      bar.setBounds(r.removeFromTop(depth));
      break;
    case EditorTabbedButtonBar::TabsAtBottom:
      bar.setBounds(r.removeFromBottom(depth));
      break;
    case EditorTabbedButtonBar::TabsAtLeft:
      bar.setBounds(r.removeFromLeft(depth));
      break;
    case EditorTabbedButtonBar::TabsAtRight:
      bar.setBounds(r.removeFromRight(depth));
      break;
  }
  // Every content gets the same area, not just the selected one, so changing tabs needs no new
  // layout.
  for (auto &t : tabs)
    if (t.content != nullptr) t.content->setBounds(r);
}

void EditorTabbedContainer::updateBar() {
  juce::Array<EditorTabbedButtonBar::Tab> shown;
  for (auto &t : tabs) shown.add({t.name, t.colour});
  bar.setTabs(shown, current);
}
