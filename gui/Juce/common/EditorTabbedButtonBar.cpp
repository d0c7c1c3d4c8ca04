// The tab bar of the superposed layout.
#include "EditorTabbedButtonBar.h"

// Draws the tabs as equal blocks, stacked when the bar is at the left or right and side by side
// otherwise, from a copy that setTabs replaces whole.
void EditorTabbedButtonBar::setOrientation(Orientation o) {
  orientation = o;
  repaint();
}

void EditorTabbedButtonBar::setTabs(const juce::Array<Tab> &newTabs, int current_) {
  tabs = newTabs;
  current = current_;
  repaint();
}

void EditorTabbedButtonBar::paint(juce::Graphics &g) {
  // Also keeps the division by the number of tabs below from dividing by zero.
  if (tabs.isEmpty()) return;
  bool across = orientation == TabsAtLeft || orientation == TabsAtRight;
  int length = across ? getHeight() : getWidth();
  // Whole pixels: 100 pixels for 3 tabs gives 33 each.
  int each = juce::jmax(1, length / tabs.size());
  for (int i = 0; i < tabs.size(); ++i) {
    auto r = across ? juce::Rectangle<int>(0, i * each, getWidth(), each)
                    : juce::Rectangle<int>(i * each, 0, each, getHeight());
    auto c = i == current ? tabs[i].colour : tabs[i].colour.darker(0.2f);
    g.setColour(c);
    g.fillRect(r.reduced(1));
    g.setColour(c.contrasting());
    g.drawRect(r.reduced(1));
  }
}
