// JUCE inside the host process: started once on the host's main thread, which becomes JUCE's
// message thread, and its messages dispatched from the host's main loop.
#pragma once

namespace JuceHost {

/// Starts JUCE's GUI layer on the calling thread, once per module; it is never shut down, as the
/// editors may live until the process ends. Headless: no window is ever made.
void start();
/// Dispatches the JUCE messages already waiting (asynchronous updates, timer callbacks, posted
/// commands) on the calling thread, which must be the one that called `start`; answers how many
/// ran.
long pump();

}  // namespace JuceHost
