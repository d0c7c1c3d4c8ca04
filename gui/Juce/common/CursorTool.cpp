// The "cursor" mouse tool of the editor container.
#include "CursorTool.h"

CursorTool::CursorTool(EditorContainer *container_) : container(container_) {}

juce::String CursorTool::getName() const { return name; }

EditorTool *createCursorTool(EditorContainer *container) { return new CursorTool(container); }
