// Deferral order, clocks on logical time, queue elements, thread roles, critical regions, and
// what freeing an object cancels.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "host/host.h"
#include "host/testing.h"

namespace {

// Checks the scheduler by letting callbacks append a line to one shared log and comparing that log
// with the expected order. Work is queued through clocks, queue elements and deferral, then
// released by hand: advanceClock moves logical time and fires due clocks, runMainQueue runs what
// waits for the main thread. Nothing here depends on real time. Because the log and the scheduler
// outlive a single test, a test clears the log before the part it measures.
std::vector<std::string> ran;

// Logs the symbol it was deferred with and, when there are arguments, the first one as an integer:
// "now" with the atom 7 becomes "now 7".
void task(void *ob, t_symbol *s, long ac, t_atom *av) {
  ran.push_back(std::string(s->s_name) + (ac ? " " + std::to_string(atom_getlong(av)) : ""));
}

// The t_object header has to stay the first member, since the host handles a t_owner through a
// pointer to its start.
struct t_owner {
  t_object ob;
  t_clock *clock;
  t_qelem *qelem;
  int ticks;
};

// Records the logical time cut to whole milliseconds and which thread roles hold during the call,
// so a tick at 5 on the scheduler reads "tick 5 timer". A callback wrongly run as the main thread
// would add " main" and fail the comparison.
void owner_tick(t_owner *x) {
  ++x->ticks;
  ran.push_back("tick " + std::to_string(int(gettime_forobject(&x->ob))) +
                (systhread_istimerthread() ? " timer" : "") + (systhread_ismainthread() ? " main" : ""));
}

void owner_qelem(t_owner *x) { ran.push_back("qelem"); }

t_owner *newOwner() {
  // The static initializer registers the class on the first call only; later owners share it.
  static t_class *c = [] {
    t_class *k = class_new("test.owner", nullptr, nullptr, sizeof(t_owner), nullptr, 0, 0);
    class_register(CLASS_NOBOX, k);
    return k;
  }();
  auto *x = static_cast<t_owner *>(object_alloc(c));
  x->clock = clock_new(x, (method)owner_tick);
  x->qelem = qelem_new(x, (method)owner_qelem);
  return x;
}

// Defers from a clock callback, which is not the main thread.
void deferFromScheduler(t_owner *x) {
  // The queue grows as low1; low1, low2; front, low1, low2; front, low1, low2, medium. Calling
  // defer after the two low ones is what shows that it overtakes work already waiting.
  defer_low(x, (method)task, gensym("low1"), 0, nullptr);
  defer_low(x, (method)task, gensym("low2"), 0, nullptr);
  defer(x, (method)task, gensym("front"), 0, nullptr);
  defer_medium(x, (method)task, gensym("medium"), 0, nullptr);
}

}  // namespace

TEST(Defer, OrderAcrossTheThreePriorities) {
  hosttest::setMainThread();
  hosttest::runMainQueue();
  t_owner *x = newOwner();
  t_clock *c = clock_new(x, (method)deferFromScheduler);
  ran.clear();
  clock_delay(c, 0);
  hosttest::advanceClock(0);
  EXPECT_TRUE(ran.empty()) << "off the main thread nothing runs at once";
  hosttest::runMainQueue();
  std::vector<std::string> expected = {"front", "low1", "low2", "medium"};
  EXPECT_EQ(ran, expected)
      << "defer goes first; defer_low and, off the main thread, defer_medium queue at the back";

  ran.clear();
  t_atom a;
  atom_setlong(&a, 7);
  defer_medium(x, (method)task, gensym("now"), 1, &a);
  EXPECT_EQ(ran, std::vector<std::string>{"now 7"}) << "on the main thread medium deferral runs at once";
  // The extra clock goes before its owner, because freeing the owner also frees clocks still
  // attached to it.
  object_free(c);
  object_free(x);
}

TEST(Clocks, FireInTimeOrderUnderAnExplicitClock) {
  hosttest::setMainThread();
  t_owner *a = newOwner();
  t_owner *b = newOwner();
  // Logical time carries over from earlier tests, so expected times are counted from this reading
  // rather than from 0.
  double start = gettime_forobject(nullptr);
  ran.clear();
  clock_delay(a->clock, 10);
  clock_fdelay(b->clock, 5);
  hosttest::advanceClock(4);
  EXPECT_TRUE(ran.empty()) << "nothing is due before 5 ms";
  hosttest::advanceClock(1);
  ASSERT_EQ(ran.size(), 1u);
  EXPECT_EQ(ran[0], "tick " + std::to_string(int(start) + 5) + " timer")
      << "a clock sees its own time on the scheduler";
  clock_delay(b->clock, 1);  // now 1 ms after 5: before a
  clock_delay(a->clock, 3);  // reset: 3 ms from now
  // At 5 ms, b is set for 6 and a is moved from 10 to 8, then cancelled. Advancing by 20 therefore
  // adds just b's tick, which makes two entries, and ends at start + 25.
  clock_unset(a->clock);
  hosttest::advanceClock(20);
  EXPECT_EQ(ran.size(), 2u) << "an unset clock does not fire";
  EXPECT_EQ(gettime_forobject(nullptr), start + 25) << "time ends at the target";
  EXPECT_EQ(hosttest::pendingClocks(), 0);
  object_free(a);
  object_free(b);
}

TEST(Qelems, RunOnceOnTheMainQueue) {
  t_owner *x = newOwner();
  ran.clear();
  qelem_set(x->qelem);
  qelem_set(x->qelem);
  hosttest::runMainQueue();
  EXPECT_EQ(ran, std::vector<std::string>{"qelem"}) << "setting twice before it runs runs it once";
  qelem_set(x->qelem);
  qelem_unset(x->qelem);
  hosttest::runMainQueue();
  EXPECT_EQ(ran.size(), 1u) << "an unset element does not run";
  object_free(x);
}

TEST(Free, CancelsClocksQueueElementsAndDeferredTasks) {
  t_owner *x = newOwner();
  ran.clear();
  // One piece of work goes through each of the three mechanisms, and none gets a chance to run
  // before the object is freed.
  clock_delay(x->clock, 1);
  qelem_set(x->qelem);
  defer_low(x, (method)task, gensym("late"), 0, nullptr);
  object_free(x);  // its clock and qelem are freed with it: the owner left them behind
  hosttest::advanceClock(5);
  hosttest::runMainQueue();
  EXPECT_TRUE(ran.empty()) << "nothing of a freed object runs";
  EXPECT_EQ(hosttest::pendingClocks(), 0);
}

namespace {
// An object whose destructor defers work on itself and sets its clock again.
void lateOwner_free(t_owner *x) {
  // This runs inside object_free, while x and its clock still exist, so both calls leave new work
  // aimed at memory about to go. Cancelling pending work only before the free method would miss
  // it.
  defer(x, (method)task, gensym("from-destructor"), 0, nullptr);
  clock_delay(x->clock, 1);
}
}  // namespace

TEST(Free, CancelsWhatTheDestructorQueues) {
  static t_class *c = [] {
    t_class *k = class_new("test.lateowner", nullptr, (method)lateOwner_free, sizeof(t_owner), nullptr, 0, 0);
    class_register(CLASS_NOBOX, k);
    return k;
  }();
  auto *x = static_cast<t_owner *>(object_alloc(c));
  x->clock = clock_new(x, (method)owner_tick);
  ran.clear();
  object_free(x);
  hosttest::runMainQueue();
  hosttest::advanceClock(5);
  EXPECT_TRUE(ran.empty()) << "work queued on an object while it is freed must not run on freed memory";
  EXPECT_EQ(hosttest::pendingClocks(), 0);
}

TEST(Critical, TryEnterFailsWhileAnotherThreadHoldsIt) {
  t_critical region = nullptr;
  critical_new(&region);
  critical_enter(region);
  critical_enter(region);  // re-entrant on the same thread
  // Starting from success means the check below passes only if the other thread really stored a
  // failure. The attempt needs another thread because this one may enter again, and join makes the
  // result safe to read.
  t_max_err other = MAX_ERR_NONE;
  std::thread([&] { other = critical_tryenter(region); }).join();
  EXPECT_EQ(other, MAX_ERR_GENERIC) << "held by this thread";
  critical_exit(region);
  critical_exit(region);
  std::thread([&] {
    other = critical_tryenter(region);
    // The thread that got in has to leave again itself, so that the region is free when
    // critical_free is called.
    if (other == MAX_ERR_NONE) critical_exit(region);
  }).join();
  EXPECT_EQ(other, MAX_ERR_NONE) << "free again after both exits";
  critical_free(region);
}

TEST(Threads, MainThreadIsTheDesignatedOne) {
  hosttest::setMainThread();
  EXPECT_TRUE(systhread_ismainthread());
  EXPECT_FALSE(systhread_istimerthread());
  long fromOther = -1;
  std::thread([&] { fromOther = systhread_ismainthread(); }).join();
  EXPECT_EQ(fromOther, 0);
}

namespace {

// An idle task with `pending` units of work: each round does one, deferring it as a task.
int pending = 0;
// Returns 1 after doing a unit of work and 0 when none is left, which ends the rounds. With
// pending at 2, two rounds each defer one task and a third finds nothing.
long idleWork(void *x) {
  if (pending == 0) return 0;
  --pending;
  defer_low(x, (method)task, gensym("from idle"), 0, nullptr);
  return 1;
}

}  // namespace

TEST(Idle, TasksRunOnTheEmptiedQueueWhileTheyFindWork) {
  hosttest::setMainThread();
  hosttest::runMainQueue();
  t_owner *x = newOwner();
  idletask_install(idleWork, x);
  ran.clear();
  pending = 2;
  defer_low(x, (method)task, gensym("queued"), 0, nullptr);
  hosttest::runMainQueue();
  std::vector<std::string> expected = {"queued", "from idle", "from idle"};
  EXPECT_EQ(ran, expected) << "queued work first, then each idle round's work";
  EXPECT_EQ(pending, 0);
  object_free(x);
}
