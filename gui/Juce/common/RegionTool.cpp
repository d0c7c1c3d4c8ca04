// The "region" mouse tool of the editor container.
#include "RegionTool.h"

RegionTool::RegionTool(EditorContainer *container_) : container(container_) {}

juce::String RegionTool::getName() const { return name; }

EditorTool *createRegionTool(EditorContainer *container) { return new RegionTool(container); }
