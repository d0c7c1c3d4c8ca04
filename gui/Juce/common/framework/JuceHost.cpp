// JUCE inside the host process.
#include "JuceHost.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>

namespace juce {
// JUCE's own non-blocking dispatch of one round of its Linux event loop.
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
}  // namespace juce

namespace JuceHost {

namespace {
bool started = false;
// A round dispatches what was waiting; what the messages post in turn waits for the next pump.
constexpr long kMaxPerPump = 256;

// At process exit, on the thread that started JUCE, its singletons are released before their
// holders are destroyed; from any other thread they are left to the process's end.
void stopAtExit() {
  if (auto *mm = juce::MessageManager::getInstanceWithoutCreating())
    if (mm->isThisTheMessageThread()) juce::shutdownJuce_GUI();
}

}  // namespace

// Any object of JUCE's that is deleted at shutdown.
struct ShutdownProbe : juce::DeletedAtShutdown {};

void start() {
  if (started) return;
  juce::initialiseJuce_GUI();
  started = true;
  // JUCE keeps the objects it deletes at shutdown in a list made on first use; making it now,
  // before the exit handler is registered, keeps it alive until the handler has run.
  delete new ShutdownProbe;
  std::atexit(stopAtExit);
}

long pump() {
  auto *mm = juce::MessageManager::getInstanceWithoutCreating();
  if (!started || !mm || !mm->isThisTheMessageThread()) return 0;
  long ran = 0;
  while (ran < kMaxPerPump && juce::dispatchNextMessageOnSystemQueue(true)) ++ran;
  return ran;
}

}  // namespace JuceHost
