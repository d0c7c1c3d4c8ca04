// The editor container's toolbar.
#include "EditorToolbar.h"

#include "EditorContainer.h"

// Paints a flat strip in the background colour and repaints when that colour is set or the
// container reports a change. It sits in the container's listener list from construction to
// destruction, so the container must outlive it.
EditorToolbar::EditorToolbar(EditorContainer *container_, bool) : container(container_) {
  container->containerListeners.add(this);
}

EditorToolbar::~EditorToolbar() { container->containerListeners.removeAllInstancesOf(this); }

void EditorToolbar::setToolbarBackgroundColor(juce::Colour colour) {
  background = colour;
  repaint();
}

void EditorToolbar::containerChanged() { repaint(); }

void EditorToolbar::paint(juce::Graphics &g) { g.fillAll(background); }

EditorToolbar *createEditorToolbar(EditorContainer *container, bool flag) {
  return new EditorToolbar(container, flag);
}
