// The range ruler.
#include "EditorRangeRuler.h"

#include "EditorContainer.h"

// Repaints whenever its container reports a change. It listens from construction to destruction,
// so the container's listener list must still exist when the ruler is deleted.
EditorRangeRuler::EditorRangeRuler(EditorContainer *container_) : container(container_) {
  container->containerListeners.add(this);
}

EditorRangeRuler::~EditorRangeRuler() { container->containerListeners.removeAllInstancesOf(this); }

void EditorRangeRuler::containerChanged() { repaint(); }

EditorRangeRuler *createRangeRuler(EditorContainer *container) { return new EditorRangeRuler(container); }
