// The tab container of the superposed layout.
#include "EditorTabbedContainer.h"

#include "EditorTabBarButton.h"
#include "EditorTabCompButtonBar.h"
#include "TabbedContainerOwner.h"

namespace {
// The delete flag is stored on the content component itself, so the decision to delete it needs no
// second list kept in step with the tabs.
const juce::Identifier deleteByTabComp("deleteByTabComp_");

// A content without the property reads as an empty value, which converts to false, so only
// contents that addTab marked are deleted. A null pointer, such as a content already deleted
// elsewhere, also gives false.
bool shouldDelete(juce::Component *c) { return c != nullptr && bool(c->getProperties()[deleteByTabComp]); }
}  // namespace

EditorTabbedContainer::EditorTabbedContainer(TabbedContainerOwner *owner_,
                                             EditorTabbedButtonBar::Orientation orientation)
    : owner(owner_) {
  tabs = std::make_unique<EditorTabCompButtonBar>(this, owner_, orientation);
  addAndMakeVisible(tabs.get());
}

EditorTabbedContainer::~EditorTabbedContainer() {
  // The owner is often being destroyed itself: it hears nothing of the tabs going away.
  owner = nullptr;
  // Runs while the bar still exists, because clearTabs calls into it; resetting the bar first
  // would leave a null pointer there.
  clearTabs();
  tabs.reset();
}

EditorTabbedButtonBar &EditorTabbedContainer::getTabbedButtonBar() const { return *tabs; }

void EditorTabbedContainer::addTab(const juce::String &name, juce::Colour colour, juce::Component *content,
                                   bool deleteWhenNotNeeded, int insertIndex) {
  // The container settles the index so that the content list and the bar insert at the same place:
  // with three contents, -1 and 7 both become 3.
  if (insertIndex < 0 || insertIndex > contentComponents.size()) insertIndex = contentComponents.size();
  // The content goes in before the bar's tab, because the first tab becomes current and
  // changeCallback then looks its content up in this list.
  contentComponents.insert(insertIndex, content);
  if (content) {
    content->getProperties().set(deleteByTabComp, deleteWhenNotNeeded);
    content->setBounds(getLocalBounds());
  }
  tabs->addTab(name, colour, insertIndex);
  resized();
}

void EditorTabbedContainer::removeTab(int index) {
  if (index >= 0 && index < contentComponents.size()) {
    juce::Component *c = contentComponents[index].getComponent();
    // A content added without the flag is only dropped from the list; its owner keeps it.
    if (shouldDelete(c)) {
      if (panelComponent == c) panelComponent = nullptr;
      delete c;
    }
    // The entry goes before the bar's tab, so that a lookup made while the bar removes its tab
    // already uses the shifted indexes.
    contentComponents.remove(index);
  }
  tabs->removeTab(index);
}

void EditorTabbedContainer::clearTabs() {
  // The shown content is detached first, so the container no longer has it as a child when the
  // loop below may delete it.
  if (panelComponent != nullptr) {
    panelComponent->setVisible(false);
    removeChildComponent(panelComponent.getComponent());
    panelComponent = nullptr;
  }
  tabs->clearTabs();
  for (int i = contentComponents.size(); --i >= 0;) {
    juce::Component *c = contentComponents[i].getComponent();
    // Deleting a component clears every safe pointer to it, so a content listed twice reads as
    // null the second time and is not deleted again.
    if (shouldDelete(c)) delete c;
  }
  contentComponents.clear();
}

// Only the bar holds the current index; the content is switched when the bar's change comes back
// through changeCallback.
void EditorTabbedContainer::setCurrentTabIndex(int index) { tabs->setCurrentTabIndex(index, true); }
int EditorTabbedContainer::getCurrentTabIndex() const { return tabs->getCurrentTabIndex(); }
juce::String EditorTabbedContainer::getCurrentTabName() const { return tabs->getCurrentTabName(); }
int EditorTabbedContainer::getNumTabs() const { return tabs->getNumTabs(); }
juce::StringArray EditorTabbedContainer::getTabNames() const { return tabs->getTabNames(); }
void EditorTabbedContainer::setTabName(int index, const juce::String &name) { tabs->setTabName(index, name); }

juce::Component *EditorTabbedContainer::getTabContentComponent(int index) const {
  return index >= 0 && index < contentComponents.size() ? contentComponents[index].getComponent() : nullptr;
}

void EditorTabbedContainer::setTabBackgroundColour(int index, juce::Colour colour) {
  tabs->setTabBackgroundColour(index, colour);
  // Only the current tab's colour fills the area behind the contents, so a change to another tab
  // needs no repaint here.
  if (index == getCurrentTabIndex()) repaint();
}

juce::Colour EditorTabbedContainer::getTabBackgroundColour(int index) const {
  return tabs->getTabBackgroundColour(index);
}

void EditorTabbedContainer::setTabBarDepth(int depth) {
  if (depth == tabDepth) return;
  tabDepth = depth;
  resized();
}

void EditorTabbedContainer::setOrientation(EditorTabbedButtonBar::Orientation o) {
  tabs->setOrientation(o);
  resized();
}

EditorTabbedButtonBar::Orientation EditorTabbedContainer::getOrientation() const {
  return tabs->getOrientation();
}

void EditorTabbedContainer::setIndent(int indent) { edgeIndent = indent; }

void EditorTabbedContainer::setOutline(juce::Colour colour, int thickness) {
  outlineColour = colour;
  outlineThickness = thickness;
  repaint();
}

bool EditorTabbedContainer::isSelected(juce::Component *component) const {
  // The null test matters when no content is shown: both pointers would be null and compare equal.
  return component != nullptr && component == panelComponent.getComponent();
}

void EditorTabbedContainer::backgroundChanged(int tab, juce::Colour colour) {
  opacityChanged();
  if (tab >= 0) {
    setTabBackgroundColour(tab, colour);
  } else {
    // A negative tab stands for every tab.
    for (int i = 0; i < getNumTabs(); ++i) setTabBackgroundColour(i, colour);
  }
  outlineColour = colour;
  // With no thickness, paint stops before it draws the outline.
  outlineThickness = 0;
  repaint();
}

void EditorTabbedContainer::opacityChanged() {
  // The owner is null during destruction. With no current tab the index passed is -1.
  if (owner) owner->setOpacity(getCurrentTabIndex(), owner->getOpacity());
}

void EditorTabbedContainer::changeCallback(int index, const juce::String &name) {
  if (panelComponent != nullptr) {
    panelComponent->setVisible(false);
    removeChildComponent(panelComponent.getComponent());
  }
  panelComponent = nullptr;
  // The content is looked up by the bar's own current index, not by the argument. With no current
  // tab nothing is shown and panelComponent stays null.
  if (getCurrentTabIndex() >= 0) {
    panelComponent = getTabContentComponent(getCurrentTabIndex());
    if (panelComponent != nullptr) {
      addAndMakeVisible(panelComponent.getComponent());
      // Never the keyboard focus: the editor is painted off screen and never holds it.
      panelComponent->toFront(false);
    }
    repaint();
  }
  resized();
  // Comes last, so that the owner is told once the new content is a child and laid out.
  currentTabChanged(index, name);
}

void EditorTabbedContainer::currentTabChanged(int index, const juce::String &) {
  if (owner) owner->currentTabChanged(index);
}

void EditorTabbedContainer::popupMenuClickOnTab(int, const juce::String &) {}

EditorTabBarButton *EditorTabbedContainer::createTabButton(const juce::String &name, int index) {
  // Ownership passes to the caller; the bar owns its tab buttons.
  return new EditorTabBarButton(name, tabs.get(), index);
}

void EditorTabbedContainer::childBoundsChanged(juce::Component *) { repaint(); }
void EditorTabbedContainer::childrenChanged() { repaint(); }

void EditorTabbedContainer::resized() {
  repaint();
  // The outline takes room on the three free sides only; the tab side uses the depth plus the
  // indent. At 400 by 300 with tabs at the top, depth 30, indent 0 and outline 1, the content is
  // at (1, 30), 398 wide and 269 high.
  const int inset = edgeIndent + outlineThickness;
  int top = inset, bottom = inset, left = inset, right = inset;
  const int w = getWidth(), h = getHeight();
  const int tabDepth = laidOutDepth();
  switch (getOrientation()) {
    case EditorTabbedButtonBar::TabsAtBottom:
      tabs->setBounds(0, h - tabDepth, w, tabDepth);
      bottom = tabDepth + edgeIndent;
      break;
    case EditorTabbedButtonBar::TabsAtLeft:
      tabs->setBounds(0, 0, tabDepth, h);
      left = tabDepth + edgeIndent;
      break;
    case EditorTabbedButtonBar::TabsAtRight:
      tabs->setBounds(w - tabDepth, 0, tabDepth, h);
      right = tabDepth + edgeIndent;
      break;
    case EditorTabbedButtonBar::TabsAtTop:
    default:
      tabs->setBounds(0, 0, w, tabDepth);
      top = tabDepth + edgeIndent;
      break;
  }
  const juce::Rectangle<int> content(left, top, w - left - right, h - top - bottom);
  // Every content gets the same area, not just the current one, so views lying on top of one
  // another match. Contents deleted elsewhere are skipped.
  for (int i = contentComponents.size(); --i >= 0;)
    if (auto *c = contentComponents[i].getComponent()) c->setBounds(content);
}

int EditorTabbedContainer::laidOutDepth() const {
  const auto o = getOrientation();
  const bool across = o == EditorTabbedButtonBar::TabsAtLeft || o == EditorTabbedButtonBar::TabsAtRight;
  // The depth runs along the width for tabs at a side and along the height otherwise. A depth of
  // 30 in a container 20 high gives 20, so the strip never reaches past the container.
  return juce::jlimit(0, across ? getWidth() : getHeight(), tabDepth);
}

void EditorTabbedContainer::paint(juce::Graphics &g) {
  auto area = getLocalBounds();
  const int tabDepth = laidOutDepth();
  switch (getOrientation()) {
    case EditorTabbedButtonBar::TabsAtBottom:
      area.removeFromBottom(tabDepth);
      break;
    case EditorTabbedButtonBar::TabsAtLeft:
      area.removeFromLeft(tabDepth);
      break;
    case EditorTabbedButtonBar::TabsAtRight:
      area.removeFromRight(tabDepth);
      break;
    case EditorTabbedButtonBar::TabsAtTop:
    default:
      area.removeFromTop(tabDepth);
      break;
  }
  {
    // fillAll covers the whole clip region, so the clip is cut to the area beside the strip. It is
    // restored at the end of this block, which lets the outline reach outside that area.
    juce::Graphics::ScopedSaveState state(g);
    g.reduceClipRegion(area);
    g.fillAll(tabs->getTabBackgroundColour(getCurrentTabIndex()));
  }
  if (outlineThickness <= 0) return;
  switch (getOrientation()) {
    case EditorTabbedButtonBar::TabsAtBottom:
      area.setBottom(area.getBottom() + 1);
      break;
    case EditorTabbedButtonBar::TabsAtLeft:
      area.setX(area.getX() - 1);
      break;
    case EditorTabbedButtonBar::TabsAtRight:
      area.setRight(area.getRight() + 1);
      break;
    case EditorTabbedButtonBar::TabsAtTop:
    default:
      area.setY(area.getY() - 1);
      break;
  }
  g.setColour(outlineColour);
  g.drawRect(area, outlineThickness);
}
