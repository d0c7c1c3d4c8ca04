// The host's mouse cursor numbers of JUCE's standard cursors.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace EditorCursors {

/// The host cursor for a JUCE cursor type, matched by the type's name (JUCE's numbering moved
/// when it added a parent cursor); the arrow (1) for a type the host has no cursor for.
int hostCursor(juce::MouseCursor::StandardCursorType type);

}  // namespace EditorCursors
