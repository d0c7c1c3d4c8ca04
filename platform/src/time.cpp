// The system timer and the scheduler's logical time.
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

double gettime_forobject(t_object *x) { return systimer_gettime(); }

namespace hosttest {
void setSystemTime(double ms) { frozenTime.store(ms); }
}  // namespace hosttest
