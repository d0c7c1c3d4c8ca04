// JUCE's data-structure and GUI modules in one translation unit. The X11 layer calls dlopen
// without including its header itself.
#include <dlfcn.h>

#include <juce_data_structures/juce_data_structures.cpp>
#include <juce_gui_basics/juce_gui_basics.cpp>
