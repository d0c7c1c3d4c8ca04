// The tab bar of the superposed layout: one tab per view, the selected one in front.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/// Draws the tabs its tab container hands it; owned by that container.
class EditorTabbedButtonBar : public juce::Component {
 public:
  /// Where the bar lies beside the tab contents.
  enum Orientation { TabsAtTop = 0, TabsAtBottom = 1, TabsAtLeft = 2, TabsAtRight = 3 };

  /// One tab as drawn.
  struct Tab {
    juce::String name;
    juce::Colour colour;
  };

  void setOrientation(Orientation o);
  Orientation getOrientation() const { return orientation; }
  /// The tabs and the selected one (-1 for none).
  void setTabs(const juce::Array<Tab> &newTabs, int current);
  void paint(juce::Graphics &g) override;

 private:
  Orientation orientation = TabsAtTop;
  juce::Array<Tab> tabs;
  int current = -1;
};
