// The split bar between two neighbouring views of the juxtaposed layout.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class EditorResizerListener;

/// Knows both its views and its listener (none owned); owned by the editor container.
class EditorResizerBar : public juce::Component {
 public:
  EditorResizerBar(EditorResizerListener *listener, juce::Component *first, juce::Component *second,
                   bool vertical);

  void setColor(bool followBackground, juce::Colour colour);
  void setOrientation(bool vertical);
  juce::Component *getFirst() const { return first; }
  juce::Component *getSecond() const { return second; }
  void paint(juce::Graphics &g) override;

 private:
  EditorResizerListener *listener;
  juce::Component *first, *second;
  bool vertical;
  bool followBackground = true;
  juce::Colour colour = juce::Colours::grey;
};
