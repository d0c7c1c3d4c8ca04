// The stand-in's buffer~ objects, as polybuffer uses them.
#pragma once

#include <string>

#include "host/host.h"

namespace hostimpl {

// Reads a sound file into a buffer~ (found like any file: absolute, default folder, search path).
// With adoptChannels the buffer takes the file's channel count, else it keeps its own (extra file
// channels dropped, missing ones silent). Posts why on failure and leaves the buffer as it was.
bool bufferRead(t_buffer *b, const char *file, bool adoptChannels);

// The full path of a file found by name, or false with an error posted for x.
bool locateFile(t_object *x, const char *file, std::string *path);

}  // namespace hostimpl
