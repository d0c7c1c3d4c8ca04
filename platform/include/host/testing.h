// Test hooks of the stand-in host: console capture, explicit time, the main queue, the scheduler,
// outlet capture and dialog answers, so that tests and the runner drive the host deterministically.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "host/host.h"

#define HOSTTEST_API __attribute__((visibility("default")))

namespace hosttest {

/// Atom makers for tests: one atom of each kind by value.
inline t_atom longAtom(t_atom_long v) {
  t_atom a;
  atom_setlong(&a, v);
  return a;
}
inline t_atom floatAtom(double v) {
  t_atom a;
  atom_setfloat(&a, v);
  return a;
}
inline t_atom symAtom(const char *s) {
  t_atom a;
  atom_setsym(&a, gensym(s));
  return a;
}

enum class ConsoleKind { Post = 0, Warning = 1, Error = 2 };

/// One console line as the host printed it; source is the object's class name or empty.
struct ConsoleLine {
  ConsoleKind kind;
  std::string source;
  std::string text;
};

/// Returns every line captured since the last call, oldest first, and forgets them.
HOSTTEST_API std::vector<ConsoleLine> takeConsole();
/// Prints console lines to stdout as they arrive instead of capturing them (the runner's mode).
HOSTTEST_API void setConsoleEcho(bool on);
/// Hands every console line to the function instead of echoing or capturing it (null: back to
/// echo or capture). Lines come from any thread, one at a time; the function must not post.
HOSTTEST_API void setConsoleHook(std::function<void(const ConsoleLine &)> hook);
/// A line as the console shows it: its source and ": " when it has one, "error: " or "warning: "
/// by its kind, then its text.
HOSTTEST_API std::string consoleText(const ConsoleLine &line);

/// Freezes the system timer at the given time in ms; a negative value returns it to the clock.
HOSTTEST_API void setSystemTime(double ms);

/// Makes the calling thread the host's main thread.
HOSTTEST_API void setMainThread();
/// Runs the main thread's queue (deferred tasks, queue elements) until it is empty, as the main
/// thread; returns how many entries ran. A queue that keeps refilling stops after 100000 entries
/// with a console error.
HOSTTEST_API long runMainQueue();
/// Advances the scheduler's logical time by ms, running every clock that falls due on the way in
/// time order, as the scheduler thread, each seeing its own due time; with runMain the main queue
/// is drained after each clock.
HOSTTEST_API void advanceClock(double ms, bool runMain = false);
/// Number of clocks set now.
HOSTTEST_API long pendingClocks();

/// A message that left an outlet with no connection.
struct OutletMessage {
  t_object *object;
  long outlet;           // 0 is the leftmost
  std::string selector;  // "bang", "int", "float", "list" or the message name
  std::vector<t_atom> atoms;
  std::string text;  // selector and atoms as one line
};
/// Returns the captured messages, oldest first, and forgets them.
HOSTTEST_API std::vector<OutletMessage> takeOutput();
/// Hands every such message to the function instead of capturing it (null: capture again).
HOSTTEST_API void setOutputHook(std::function<void(const OutletMessage &)> hook);

/// Answers the next open or save dialog with a full path (the file name goes to the caller, its
/// folder becomes a path id). Answers queue up; a dialog with no answer waiting is cancelled.
HOSTTEST_API void answerNextDialog(const std::string &path);
HOSTTEST_API void cancelNextDialog();
/// Prompt of the last dialog shown ("" when none was).
HOSTTEST_API std::string lastDialogPrompt();

/// Starts audio: the audio thread is made and the chain built (sample rate 1 to 1536000 Hz, vector
/// size 1 to 8192; false with the reason otherwise). Starting again rebuilds with the new settings;
/// another rate is refused while a recording holds frames (a sound file has one rate). Free running,
/// the audio thread runs block after block at the pace of real time without waiting for requests,
/// beside the main thread; otherwise it runs only the blocks asked for.
HOSTTEST_API bool startAudio(double sampleRate = 44100, long vectorSize = 64, std::string *why = nullptr,
                             bool freeRunning = false);
/// Stops audio and ends the audio thread; recordings stay open.
HOSTTEST_API void stopAudio();
/// Has the audio thread run n blocks and waits for them; returns how many ran (0 when audio is off).
/// Free running, the n blocks run at once, beside those that keep the pace.
HOSTTEST_API long runAudioBlocks(long n);
/// advanceClock with audio in step: while audio runs, every block whose end falls within the time
/// runs on the audio thread after the clocks due at its start, so that the scheduler's time and
/// the audio's agree at block boundaries. Free running, only the clocks advance (signal objects made
/// since audio started or last advanced join the chain first).
HOSTTEST_API void advanceTime(double ms, bool runMain = false);
/// Records signal outlets of a signal object (one channel each, in the order given) from the next
/// block on; the sound file is written by stopRecording, its format chosen by its extension.
HOSTTEST_API bool recordSignals(t_object *x, const std::vector<long> &outlets, const std::string &path,
                                std::string *why = nullptr);
/// Writes and closes every recording; false with the first failure's reason.
HOSTTEST_API bool stopRecording(std::string *why = nullptr);

/// Names of the classes modules registered in a namespace ("box" or "nobox"), sorted.
HOSTTEST_API std::vector<std::string> registeredClasses(const char *nameSpace);
/// Messages a registered class answers, sorted: every method a patch can send, and with calls also
/// those only code calls (typed A_CANT).
HOSTTEST_API std::vector<std::string> classMessages(const char *nameSpace, const char *className,
                                                    bool calls = false);

}  // namespace hosttest
