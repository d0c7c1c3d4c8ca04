// The tab bar inside the tab container.
#include "EditorTabCompButtonBar.h"

#include "EditorTabbedContainer.h"

// Forwards the bar's three overridable hooks to the tab container, so that the container decides
// what a tab change, a popup click and a new tab button mean; the container is used unchecked and
// must not be null.
EditorTabCompButtonBar::EditorTabCompButtonBar(EditorTabbedContainer *container_, TabbedContainerOwner *owner,
                                               Orientation orientation)
    : EditorTabbedButtonBar(owner, orientation), container(container_) {}

void EditorTabCompButtonBar::currentTabChanged(int index, const juce::String &name) {
  container->changeCallback(index, name);
}

void EditorTabCompButtonBar::popupMenuClickOnTab(int index, const juce::String &name) {
  container->popupMenuClickOnTab(index, name);
}

EditorTabBarButton *EditorTabCompButtonBar::createTabButton(const juce::String &name, int index) {
  return container->createTabButton(name, index);
}
