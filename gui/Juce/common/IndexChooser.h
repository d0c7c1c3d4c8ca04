// The buffer index chooser: one tab per buffer of the container along one side of the views.
#pragma once

#include "EditorContainer.h"
#include "ZenkComponent.h"

class IndexChooserListener;

/// Reports clicks to its listener (not owned); owned by the editor container.
class IndexChooser : public ZenkComponent {
 public:
  explicit IndexChooser(IndexChooserListener *listener);

  void setListener(IndexChooserListener *newListener) { listener = newListener; }
  void setIndexChooserBackgroundColor(juce::Colour colour);
  void setIndexChooserForegroundColor(juce::Colour colour);
  juce::Colour getIndexChooserBackgroundColor() const { return background; }
  juce::Colour getIndexChooserForegroundColor() const { return foreground; }
  /// The indexes shown, first to last.
  void setRange(int first, int last);
  /// Its thickness in pixels.
  void setSize(int size);
  void setPosition(EditorContainer::position_type position);
  void paint(juce::Graphics &g) override;

 private:
  IndexChooserListener *listener;
  juce::Colour background = juce::Colours::lightgrey;
  juce::Colour foreground = juce::Colours::black;
  int first = 1, last = 1;
  int thickness = 12;
  EditorContainer::position_type position = EditorContainer::top;
};

/// A chooser reporting to `listener` (may be null); the caller owns it.
IndexChooser *createIndexChooser(IndexChooserListener *listener);
