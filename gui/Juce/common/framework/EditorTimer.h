// The editors' timers (held arrows, scroll bar repeats, the caret): juce::Timer's interface, with
// ticks from a clock the host module installs, so that they follow the host's scheduler time
// rather than the wall clock and every run of a patch repeats exactly.
#pragma once

#include <memory>

class EditorTimer;

/// A source of ticks for the editors' timers. The functions are called on the message thread.
struct EditorTimerClock {
  /// A new handle that calls `EditorTimer::tick` of `timer` on the message thread once each time
  /// it is set and falls due.
  void *(*make)(EditorTimer *timer);
  /// Sets the handle to fall due `ms` from now (replacing any earlier setting).
  void (*set)(void *handle, double ms);
  /// Cancels a setting that has not yet fallen due, or whose tick has not run yet.
  void (*unset)(void *handle);
  /// Cancels and frees the handle.
  void (*release)(void *handle);
};

/// Main thread only. Without an installed clock, JUCE's own timer thread drives it.
class EditorTimer {
 public:
  EditorTimer();
  virtual ~EditorTimer();
  EditorTimer(const EditorTimer &) = delete;
  EditorTimer &operator=(const EditorTimer &) = delete;

  virtual void timerCallback() = 0;

  /// Calls `timerCallback` every `ms` milliseconds (at least 1) from now on, until stopped.
  void startTimer(int ms);
  void stopTimer();
  bool isTimerRunning() const { return interval > 0; }
  /// The period while running, else 0.
  int getTimerInterval() const { return interval; }

  /// One period is over: re-arms for the next one, then calls `timerCallback`. Called by the clock.
  void tick();

  /// Installs the clock of every timer started afterwards (null: JUCE's timers again). The clock
  /// outlives every timer it drives.
  static void useClock(const EditorTimerClock *clock);

 private:
  struct JuceTicks;
  int interval = 0;
  const EditorTimerClock *clock = nullptr;
  void *handle = nullptr;
  std::unique_ptr<JuceTicks> juceTicks;
};
