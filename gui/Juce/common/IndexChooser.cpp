// The buffer index chooser.
#include "IndexChooser.h"

// Keeps the listener, colours, index range, thickness and position it is given, and paints a plain
// fill of the background colour.
IndexChooser::IndexChooser(IndexChooserListener *listener_) : listener(listener_) {}

void IndexChooser::setIndexChooserBackgroundColor(juce::Colour colour) {
  background = colour;
  repaint();
}

void IndexChooser::setIndexChooserForegroundColor(juce::Colour colour) {
  foreground = colour;
  repaint();
}

void IndexChooser::setRange(int first_, int last_) {
  first = first_;
  last = last_;
  repaint();
}

// Only stored: unlike the colour and range setters, this one and setPosition ask for no repaint.
void IndexChooser::setSize(int size) { thickness = size; }

void IndexChooser::setPosition(EditorContainer::position_type p) { position = p; }

void IndexChooser::paint(juce::Graphics &g) { g.fillAll(background); }

IndexChooser *createIndexChooser(IndexChooserListener *listener) { return new IndexChooser(listener); }
