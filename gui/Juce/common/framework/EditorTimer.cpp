// The editors' timers, on the installed clock or on JUCE's timer thread.
#include "EditorTimer.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <atomic>

namespace {
std::atomic<const EditorTimerClock *> installed{nullptr};
}  // namespace

// JUCE's timer, ticking the owner.
struct EditorTimer::JuceTicks : juce::Timer {
  explicit JuceTicks(EditorTimer &owner_) : owner(owner_) {}
  void timerCallback() override { owner.tick(); }
  EditorTimer &owner;
};

EditorTimer::EditorTimer() = default;

EditorTimer::~EditorTimer() {
  interval = 0;
  if (clock && handle) clock->release(handle);
  handle = nullptr;
  juceTicks.reset();
}

void EditorTimer::useClock(const EditorTimerClock *c) { installed = c; }

void EditorTimer::startTimer(int ms) {
  interval = std::max(1, ms);
  const EditorTimerClock *now = installed.load();
  if (now != clock) {
    // The clock changed since this timer last ran: its old handle goes.
    if (clock && handle) clock->release(handle);
    handle = nullptr;
    juceTicks.reset();
    clock = now;
  }
  if (clock) {
    if (!handle) handle = clock->make(this);
    if (handle) clock->set(handle, double(interval));
  } else {
    if (!juceTicks) juceTicks = std::make_unique<JuceTicks>(*this);
    juceTicks->startTimer(interval);
  }
}

void EditorTimer::stopTimer() {
  interval = 0;
  if (clock && handle) clock->unset(handle);
  if (juceTicks) juceTicks->stopTimer();
}

void EditorTimer::tick() {
  if (interval <= 0) return;
  // The next period starts now; the callback may stop or restart the timer.
  if (clock && handle) clock->set(handle, double(interval));
  timerCallback();
}
