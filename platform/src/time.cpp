// The system timer, frozen by tests and the runner for repeatable output.
#include "host/host.h"
#include "host/testing.h"

#include <atomic>
#include <chrono>

namespace {
std::atomic<double> frozenTime{-1.0};
}

double systimer_gettime(void) {
  double frozen = frozenTime.load();
  if (frozen >= 0) return frozen;
  using namespace std::chrono;
  return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

namespace hosttest {
void setSystemTime(double ms) { frozenTime.store(ms); }
}  // namespace hosttest
