// JUCE's core, events and graphics modules in one translation unit (a static helper of
// juce_data_structures clashes with one of juce_core, so the modules need two units).
#include <juce_core/juce_core.cpp>
#include <juce_events/juce_events.cpp>
#include <juce_graphics/juce_graphics.cpp>
