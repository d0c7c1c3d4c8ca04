// The shadow line between the tab strip and the content, kept directly behind the front tab so
// that the front tab joins the content and the others lie behind the line.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class EditorTabbedButtonBar;

/// A child of its bar, owned by it; takes no mouse clicks. Main thread only.
class TabAreaBehindFrontButtonComponent : public juce::Component {
 public:
  explicit TabAreaBehindFrontButtonComponent(EditorTabbedButtonBar *bar);

  void paint(juce::Graphics &g) override;
  void enablementChanged() override;

 private:
  EditorTabbedButtonBar *bar;
};
