// The "scrollzoom" mouse tool of the editor container.
#include "ScrollZoomTool.h"

ScrollZoomTool::ScrollZoomTool(EditorContainer *container_) : container(container_) {}

juce::String ScrollZoomTool::getName() const { return name; }

EditorTool *createScrollZoomTool(EditorContainer *container) { return new ScrollZoomTool(container); }
