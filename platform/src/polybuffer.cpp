// The polybuffer box class: a named list of buffer~ members "<name>.1", "<name>.2"...
#include <string>
#include <vector>

#include "buffer.h"
#include "object_internal.h"

using namespace hostimpl;

namespace {

// Owns its members (freed with it); used on the main thread.
struct t_polybuffer {
  t_object ob;
  t_symbol *name;
  t_atom_long count;                 // attribute "count": members in `members`
  std::vector<t_object *> *members;  // the member buffer~ objects, in order
};

t_class *s_polybuffer_class = nullptr;

void announce(t_polybuffer *x, const char *msg) { notifyReferencers(x->name, gensym(msg), &x->ob, nullptr); }

// Members are taken out of the count and announced before they are freed, so that no reader is
// handed a member that is going away.
void freeMembers(std::vector<t_object *> &members) {
  for (t_object *m : members) object_free(m);
  members.clear();
}

void polybuffer_append(t_polybuffer *x, t_symbol *s, long ac, t_atom *av) {
  if (ac < 1 || av[0].a_type != A_SYM) {
    object_error(&x->ob, "append needs a file name");
    return;
  }
  std::string name = std::string(x->name->s_name) + "." + std::to_string(x->count + 1);
  t_atom arg;
  atom_setsym(&arg, gensym(name.c_str()));
  auto *member = static_cast<t_buffer *>(object_new_typed(CLASS_BOX, gensym("buffer~"), 1, &arg));
  if (!member) return;
  if (!bufferRead(member, av[0].a_w.w_sym->s_name, true)) {
    object_free(member);
    return;
  }
  x->members->push_back(&member->b_obj);
  x->count = t_atom_long(x->members->size());
  announce(x, "count_changed");
}

void polybuffer_clear(t_polybuffer *x) {
  std::vector<t_object *> members;
  members.swap(*x->members);
  x->count = 0;
  announce(x, "count_changed");
  freeMembers(members);
}

void *polybuffer_new(t_symbol *s, long ac, t_atom *av) {
  if (ac < 1 || av[0].a_type != A_SYM || !*av[0].a_w.w_sym->s_name) {
    error("polybuffer needs a name");
    return nullptr;
  }
  auto *x = static_cast<t_polybuffer *>(object_alloc(s_polybuffer_class));
  if (!x) return nullptr;
  x->name = av[0].a_w.w_sym;
  x->members = new std::vector<t_object *>;
  globalsymbol_bind(&x->ob, x->name->s_name, 0);
  return x;
}

void polybuffer_free(t_polybuffer *x) {
  announce(x, "polybuffer_free");
  x->count = 0;
  freeMembers(*x->members);
  delete x->members;
  globalsymbol_unbind(&x->ob, x->name->s_name, 0);
}

void registerPolybufferClass() {
  if (class_findbyname(CLASS_BOX, gensym("polybuffer"))) return;
  t_class *c = class_new("polybuffer", (method)polybuffer_new, (method)polybuffer_free, sizeof(t_polybuffer),
                         nullptr, A_GIMME, 0);
  if (!c) return;
  class_addmethod(c, (method)polybuffer_append, "append", A_GIMME, 0);
  class_addmethod(c, (method)polybuffer_clear, "clear", 0);
  CLASS_ATTR_LONG(c, "count", ATTR_SET_OPAQUE_USER, t_polybuffer, count);
  CLASS_ATTR_READONLY(c, "count", 0);
  s_polybuffer_class = registerHostClass(CLASS_BOX, c, false);
}

// Like buffer~, the polybuffer belongs to the host and exists once the host library is loaded.
const bool s_registered = (registerPolybufferClass(), true);

}  // namespace
