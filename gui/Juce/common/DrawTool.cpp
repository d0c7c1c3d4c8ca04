// The "draw" mouse tool of the editor container.
#include "DrawTool.h"

DrawTool::DrawTool(EditorContainer *container_) : container(container_) {}

juce::String DrawTool::getName() const { return name; }

EditorTool *createDrawTool(EditorContainer *container) { return new DrawTool(container); }
