// The main thread's queue (deferred tasks, queue elements), the scheduler's clocks on logical
// time, thread roles and critical regions. Tests and the runner drive both queues explicitly.
#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <deque>
#include <thread>

#include "object_internal.h"

using namespace hostimpl;

// A clock; owned by whoever made it (freed with clock_free or object_free, or with its owner).
struct host_clock_handle {
  t_object ob;
  void *obj;
  method fn;
  t_object *owner;  // the live object obj was when the clock was made, else null
  bool set;
  double when;
  uint64_t seq;
};

// A queue element; owned like a clock.
struct host_qelem_handle {
  t_object ob;
  void *obj;
  method fn;
  t_object *owner;
  bool queued;
};

namespace {

// One entry of the main queue: a deferred call or a queue element.
struct Task {
  void *ob;
  method fn;
  t_symbol *s;
  std::vector<t_atom> atoms;
  t_qelem *q;
};

// Both queues and the logical time; guarded by lock. Callbacks run without it.
struct Scheduler {
  std::mutex lock;
  std::deque<Task> mainQueue;
  std::vector<t_clock *> clocks;  // every live clock
  std::vector<t_qelem *> qelems;  // every live queue element
  std::vector<std::pair<idletask_fn, void *>> idleTasks;
  double now = 0;
  uint64_t seq = 0;
  std::atomic<std::thread::id> mainThread{std::this_thread::get_id()};  // read by any thread without the lock
};

Scheduler &sched() {
  static Scheduler *s = new Scheduler;
  return *s;
}

// Set while a thread runs clocks, so that it counts as the scheduler and not as the main thread.
thread_local bool inScheduler = false;

// Makes sure the main thread is the one that loaded the host.
struct MainThreadInit {
  MainThreadInit() { sched(); }
} mainThreadInit;

void clockFree(t_clock *c) {
  Scheduler &s = sched();
  std::lock_guard<std::mutex> g(s.lock);
  std::erase(s.clocks, c);
}

void qelemFree(t_qelem *q) {
  Scheduler &s = sched();
  std::lock_guard<std::mutex> g(s.lock);
  std::erase(s.qelems, q);
  std::erase_if(s.mainQueue, [q](const Task &t) { return t.q == q; });
}

host_class *clockClass() {
  static host_class *c = internalClass("clock", sizeof(host_clock_handle), (method)clockFree);
  return c;
}

host_class *qelemClass() {
  static host_class *c = internalClass("qelem", sizeof(host_qelem_handle), (method)qelemFree);
  return c;
}

void *enqueue(void *ob, method fn, t_symbol *sym, short ac, t_atom *av, bool front) {
  if (!fn) return nullptr;
  Task t{ob, fn, sym, {}, nullptr};
  if (ac > 0 && av) t.atoms.assign(av, av + ac);
  Scheduler &s = sched();
  std::lock_guard<std::mutex> g(s.lock);
  if (front)
    s.mainQueue.push_front(std::move(t));
  else
    s.mainQueue.push_back(std::move(t));
  return nullptr;
}

void runTask(Task &t) {
  if (t.q) {
    reinterpret_cast<void (*)(void *)>(t.q->fn)(t.q->obj);
    return;
  }
  reinterpret_cast<void (*)(void *, t_symbol *, long, t_atom *)>(t.fn)(
      t.ob, t.s, long(t.atoms.size()), t.atoms.empty() ? nullptr : t.atoms.data());
}

}  // namespace

double gettime_forobject(t_object *x) {
  Scheduler &s = sched();
  std::lock_guard<std::mutex> g(s.lock);
  return s.now;
}

t_atom_long gettime(void) { return t_atom_long(gettime_forobject(nullptr)); }

long systhread_ismainthread(void) {
  return !inScheduler && std::this_thread::get_id() == sched().mainThread.load() ? 1 : 0;
}

long systhread_istimerthread(void) { return inScheduler ? 1 : 0; }

void *defer(void *ob, method fn, t_symbol *s, short ac, t_atom *av) {
  return enqueue(ob, fn, s, ac, av, true);
}

void *defer_low(void *ob, method fn, t_symbol *s, short ac, t_atom *av) {
  return enqueue(ob, fn, s, ac, av, false);
}

void *defer_medium(void *ob, method fn, t_symbol *s, short ac, t_atom *av) {
  if (!fn) return nullptr;
  if (systhread_ismainthread()) {
    reinterpret_cast<void (*)(void *, t_symbol *, long, t_atom *)>(fn)(ob, s, ac, av);
    return nullptr;
  }
  return enqueue(ob, fn, s, ac, av, false);
}

t_clock *clock_new(void *obj, method fn) {
  auto *c = static_cast<t_clock *>(object_alloc(clockClass()));
  if (!c) return nullptr;
  c->obj = obj;
  c->fn = fn;
  c->owner = isLive(obj) ? static_cast<t_object *>(obj) : nullptr;
  Scheduler &s = sched();
  std::lock_guard<std::mutex> g(s.lock);
  s.clocks.push_back(c);
  return c;
}

void clock_fdelay(t_clock *c, double ms) {
  if (!c) return;
  if (!(ms > 0)) ms = 0;
  Scheduler &s = sched();
  std::lock_guard<std::mutex> g(s.lock);
  if (std::find(s.clocks.begin(), s.clocks.end(), c) == s.clocks.end()) return;
  c->set = true;
  c->when = s.now + ms;
  c->seq = ++s.seq;
}

void clock_delay(t_clock *c, t_atom_long ms) { clock_fdelay(c, double(ms)); }

void clock_unset(t_clock *c) {
  if (!c) return;
  Scheduler &s = sched();
  std::lock_guard<std::mutex> g(s.lock);
  if (std::find(s.clocks.begin(), s.clocks.end(), c) != s.clocks.end()) c->set = false;
}

void clock_free(t_clock *c) { object_free(c); }

t_qelem *qelem_new(void *obj, method fn) {
  auto *q = static_cast<t_qelem *>(object_alloc(qelemClass()));
  if (!q) return nullptr;
  q->obj = obj;
  q->fn = fn;
  q->owner = isLive(obj) ? static_cast<t_object *>(obj) : nullptr;
  Scheduler &s = sched();
  std::lock_guard<std::mutex> g(s.lock);
  s.qelems.push_back(q);
  return q;
}

namespace {
void qelemQueue(t_qelem *q, bool front) {
  if (!q || !q->fn) return;
  Scheduler &s = sched();
  std::lock_guard<std::mutex> g(s.lock);
  if (std::find(s.qelems.begin(), s.qelems.end(), q) == s.qelems.end() || q->queued) return;
  q->queued = true;
  Task t{nullptr, nullptr, nullptr, {}, q};
  if (front)
    s.mainQueue.push_front(std::move(t));
  else
    s.mainQueue.push_back(std::move(t));
}
}  // namespace

void qelem_set(t_qelem *q) { qelemQueue(q, false); }
void qelem_front(t_qelem *q) { qelemQueue(q, true); }

void qelem_unset(t_qelem *q) {
  if (!q) return;
  Scheduler &s = sched();
  std::lock_guard<std::mutex> g(s.lock);
  if (std::find(s.qelems.begin(), s.qelems.end(), q) == s.qelems.end()) return;
  q->queued = false;
  std::erase_if(s.mainQueue, [q](const Task &t) { return t.q == q; });
}

void qelem_free(t_qelem *q) { object_free(q); }

void idletask_install(idletask_fn fn, void *arg) {
  if (!fn) return;
  Scheduler &s = sched();
  std::lock_guard<std::mutex> g(s.lock);
  s.idleTasks.emplace_back(fn, arg);
}

// ---- critical regions ------------------------------------------------------------------------

// A re-entrant lock; owned by whoever made it with critical_new.
struct host_critical {
  std::recursive_mutex m;
};

namespace {
host_critical &globalCritical() {
  static host_critical *c = new host_critical;
  return *c;
}
}  // namespace

void critical_new(t_critical *x) {
  if (x) *x = new host_critical;
}
void critical_enter(t_critical x) { (x ? *x : globalCritical()).m.lock(); }
t_max_err critical_tryenter(t_critical x) {
  return (x ? *x : globalCritical()).m.try_lock() ? MAX_ERR_NONE : MAX_ERR_GENERIC;
}
void critical_exit(t_critical x) { (x ? *x : globalCritical()).m.unlock(); }
void critical_free(t_critical x) { delete x; }

// ---- object_free hooks -----------------------------------------------------------------------

namespace hostimpl {

void cancelScheduled(t_object *x) {
  Scheduler &s = sched();
  std::lock_guard<std::mutex> g(s.lock);
  for (t_clock *c : s.clocks)
    if (c->owner == x) c->set = false;
  for (auto it = s.mainQueue.begin(); it != s.mainQueue.end();) {
    bool mine = it->q ? it->q->owner == x : it->ob == x;
    if (mine && it->q) it->q->queued = false;
    it = mine ? s.mainQueue.erase(it) : it + 1;
  }
}

void freeOwnedScheduled(t_object *x) {
  // The destructor may have deferred work on x or set its clocks again: none of it may run now.
  cancelScheduled(x);
  std::vector<t_object *> left;
  {
    Scheduler &s = sched();
    std::lock_guard<std::mutex> g(s.lock);
    for (t_clock *c : s.clocks)
      if (c->owner == x) left.push_back(&c->ob);
    for (t_qelem *q : s.qelems)
      if (q->owner == x) left.push_back(&q->ob);
  }
  for (t_object *o : left) object_free(o);
}

}  // namespace hostimpl

// ---- test hooks ------------------------------------------------------------------------------

namespace hosttest {

void setMainThread() { sched().mainThread.store(std::this_thread::get_id()); }

long runMainQueue() {
  Scheduler &s = sched();
  std::thread::id saved = s.mainThread.exchange(std::this_thread::get_id());
  bool wasScheduler = inScheduler;
  inScheduler = false;
  long count = 0;
  int idleRounds = 0;
  for (;;) {
    Task t;
    {
      std::unique_lock<std::mutex> g(s.lock);
      if (s.mainQueue.empty()) {
        // The idle tasks run on the emptied queue, again while they find work (bounded, so
        // that one that always finds some cannot hold the loop); what they queue runs next.
        std::vector<std::pair<idletask_fn, void *>> idle = s.idleTasks;
        if (idle.empty() || idleRounds++ >= 1000) break;
        g.unlock();
        long worked = 0;
        for (auto &task : idle) worked += task.first(task.second);
        g.lock();
        if (worked == 0 && s.mainQueue.empty()) break;
        continue;
      }
      if (count >= 100000) {
        s.mainQueue.clear();
        error("main queue keeps refilling: dropped what is left");
        break;
      }
      t = std::move(s.mainQueue.front());
      s.mainQueue.pop_front();
      if (t.q) t.q->queued = false;
    }
    runTask(t);
    ++count;
  }
  inScheduler = wasScheduler;
  s.mainThread.store(saved);
  return count;
}

void advanceClock(double ms, bool runMain) {
  Scheduler &s = sched();
  double target;
  {
    std::lock_guard<std::mutex> g(s.lock);
    target = s.now + (ms > 0 ? ms : 0);
  }
  for (;;) {
    t_clock *due = nullptr;
    method fn = nullptr;
    void *obj = nullptr;
    {
      std::lock_guard<std::mutex> g(s.lock);
      for (t_clock *c : s.clocks)
        if (c->set && c->when <= target &&
            (!due || c->when < due->when || (c->when == due->when && c->seq < due->seq)))
          due = c;
      if (!due) {
        s.now = target;
        break;
      }
      due->set = false;
      if (due->when > s.now) s.now = due->when;
      fn = due->fn;  // taken under the lock: another thread may free the clock once it is released
      obj = due->obj;
    }
    bool was = inScheduler;
    inScheduler = true;
    if (fn) reinterpret_cast<void (*)(void *)>(fn)(obj);
    inScheduler = was;
    if (runMain) runMainQueue();
  }
}

long pendingClocks() {
  Scheduler &s = sched();
  std::lock_guard<std::mutex> g(s.lock);
  return long(std::count_if(s.clocks.begin(), s.clocks.end(), [](t_clock *c) { return c->set; }));
}

}  // namespace hosttest
