// The domain ruler.
#include "EditorDomainRuler.h"

// Fills itself with the background colour and repaints when a colour, the time unit or the
// container changes. It listens to the container from construction to destruction, so the
// container's listener list must still exist when the ruler is deleted.
EditorDomainRuler::EditorDomainRuler(EditorContainer *container_) : container(container_) {
  container->containerListeners.add(this);
}

EditorDomainRuler::~EditorDomainRuler() { container->containerListeners.removeAllInstancesOf(this); }

void EditorDomainRuler::setDomainRulerBackgroundColor(juce::Colour colour) {
  background = colour;
  // Tells a given colour from the default even when both are white.
  backgroundSet = true;
  repaint();
}

void EditorDomainRuler::setDomainRulerForegroundColor(juce::Colour colour) {
  foreground = colour;
  foregroundSet = true;
  repaint();
}

void EditorDomainRuler::setDomainRulerTimeUnit(EditorContainer::time_unit_type unit) {
  timeUnit = unit;
  repaint();
}

void EditorDomainRuler::containerChanged() { repaint(); }

void EditorDomainRuler::paint(juce::Graphics &g) { g.fillAll(background); }

EditorDomainRuler *createEditorDomainRuler(EditorContainer *container) {
  return new EditorDomainRuler(container);
}
