// The "edit" mouse tool of the editor container.
#include "EditTool.h"

EditTool::EditTool(EditorContainer *container_) : container(container_) {}

juce::String EditTool::getName() const { return name; }

EditorTool *createEditTool(EditorContainer *container) { return new EditTool(container); }
