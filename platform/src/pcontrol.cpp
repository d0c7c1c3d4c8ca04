// The help opener: objects of the class "pcontrol" open a class's help patcher on "help <name>".
// The stand-in ships no help patchers, so it says on the console which one would open.
#include "object_internal.h"

using namespace hostimpl;

namespace {

struct host_pcontrol {
  t_object ob;
};

t_class *s_pcontrolClass = nullptr;

void *pcontrolNew(t_symbol *, long, t_atom *) { return object_alloc(s_pcontrolClass); }

void pcontrolHelp(host_pcontrol *x, t_symbol *name) {
  if (!name || !*name->s_name) {
    object_error(&x->ob, "help: no class named");
    return;
  }
  object_post(&x->ob, "help for \"%s\": no help patchers in this host", name->s_name);
}

void registerPcontrolClass() {
  t_class *c =
      class_new("pcontrol", (method)pcontrolNew, nullptr, sizeof(host_pcontrol), nullptr, A_GIMME, 0);
  if (!c) return;
  class_addmethod(c, (method)pcontrolHelp, "help", A_SYM, 0);
  s_pcontrolClass = registerHostClass(CLASS_NOBOX, c, true);
}

const bool s_registered = (registerPcontrolClass(), true);

}  // namespace
