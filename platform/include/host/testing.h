// Test hooks of the stand-in host: console capture and explicit time, for deterministic tests.
#pragma once

#include <string>
#include <vector>

#include "host/host.h"

namespace hosttest {

enum class ConsoleKind { Post = 0, Warning = 1, Error = 2 };

/// One console line as the host printed it; source is the object's class name or empty.
struct ConsoleLine {
  ConsoleKind kind;
  std::string source;
  std::string text;
};

/// Returns every line captured since the last call, oldest first, and forgets them.
__attribute__((visibility("default"))) std::vector<ConsoleLine> takeConsole();
/// Echo console lines to stderr as they arrive (the runner turns this on; tests keep it off).
__attribute__((visibility("default"))) void setConsoleEcho(bool on);

/// Freezes the system timer at the given time in ms; a negative value returns it to the clock.
__attribute__((visibility("default"))) void setSystemTime(double ms);

}  // namespace hosttest
