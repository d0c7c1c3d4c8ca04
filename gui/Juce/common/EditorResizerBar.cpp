// The split bar between two neighbouring views.
#include "EditorResizerBar.h"

#include "EditorResizerListener.h"

// Sits between two views and keeps pointers to them and to a listener. It fills itself with its
// own colour only when not following the background; otherwise it paints nothing and what lies
// behind shows through.
EditorResizerBar::EditorResizerBar(EditorResizerListener *listener_, juce::Component *first_,
                                   juce::Component *second_, bool vertical_)
    : listener(listener_), first(first_), second(second_), vertical(vertical_) {}

void EditorResizerBar::setColor(bool follow, juce::Colour c) {
  followBackground = follow;
  colour = c;
  repaint();
}

void EditorResizerBar::setOrientation(bool v) { vertical = v; }

void EditorResizerBar::paint(juce::Graphics &g) {
  if (!followBackground) g.fillAll(colour);
}
