// Messages out of outlets with no connection: captured for tests, or handed to the runner's hook.
#include "object_internal.h"

namespace {

// Captured messages and the hook; guarded by lock. The hook runs outside it.
struct Output {
  std::mutex lock;
  std::vector<hosttest::OutletMessage> captured;
  std::function<void(const hosttest::OutletMessage &)> hook;
};

Output &output() {
  static Output *o = new Output;
  return *o;
}

}  // namespace

namespace hostimpl {

void unconnectedOutput(t_object *owner, long outlet, t_symbol *s, long ac, const t_atom *av) {
  hosttest::OutletMessage m{owner, outlet, s->s_name, {}, {}};
  if (ac > 0 && av) m.atoms.assign(av, av + ac);
  m.text = m.selector;
  if (ac > 0) {
    m.text += ' ';
    m.text += atomsToText(ac, av);
  }
  std::function<void(const hosttest::OutletMessage &)> hook;
  {
    Output &o = output();
    std::lock_guard<std::mutex> g(o.lock);
    if (!o.hook) {
      o.captured.push_back(std::move(m));
      return;
    }
    hook = o.hook;
  }
  hook(m);
}

}  // namespace hostimpl

namespace hosttest {

std::vector<OutletMessage> takeOutput() {
  Output &o = output();
  std::lock_guard<std::mutex> g(o.lock);
  std::vector<OutletMessage> out;
  out.swap(o.captured);
  return out;
}

void setOutputHook(std::function<void(const OutletMessage &)> hook) {
  Output &o = output();
  std::lock_guard<std::mutex> g(o.lock);
  o.hook = std::move(hook);
}

}  // namespace hosttest
