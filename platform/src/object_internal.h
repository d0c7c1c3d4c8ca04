// Private records of the stand-in's object system, shared between its own units.
#pragma once

#include <string>

#include "host/host.h"
#include "host/testing.h"

namespace hostimpl {

// The class name of a live object, or null when it has none (a plain t_object from a test).
const char *objectClassName(t_object *x);

void consoleWrite(hosttest::ConsoleKind kind, const char *source, const std::string &text);

}  // namespace hostimpl
