// Data embedded in the editors: the typeface every text is measured and drawn with, and the icons
// of the tools and view kinds.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/// Everything here is made on the message thread and shared for the life of the process.
namespace ZenkEditorData {

/// The embedded typeface (DejaVu Sans, or its oblique face), so that text has the same metrics on
/// every machine.
juce::Typeface::Ptr editorTypeface(bool italic);
/// A font of the embedded typeface.
juce::Font editorFont(float height, bool italic);
/// The icon of a tool (`EditorContainer::tool_name`); unknown tools get the edit icon.
juce::Image toolIcon(int tool, bool vertical);
/// The icon of a view kind (`EditorContainer::interface_name`); unknown kinds get the matrix icon.
juce::Image interfaceIcon(int kind, bool vertical);

}  // namespace ZenkEditorData
