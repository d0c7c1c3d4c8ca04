// The example counter as a loadable module for the runner's tests, with "example.nested", a box
// whose attribute answers with nested atom arrays as saved content does.
#include "example_counter.h"
#include "host/host.h"

namespace {

// Holds nothing of its own: its one attribute is made afresh on every read.
struct t_nested {
  t_object ob;
};

// "shape" reads 1 [ 2 [ three ] ] 4.5; the arrays go to the caller with the atoms, as a getter's do.
t_max_err nested_getshape(t_nested *x, t_object *attr, long *ac, t_atom **av) {
  if (!*ac || !*av) {
    *av = static_cast<t_atom *>(sysmem_newptr(3 * sizeof(t_atom)));
    if (!*av) return MAX_ERR_GENERIC;
  } else if (*ac < 3) {
    return MAX_ERR_GENERIC;
  }
  t_atom inner, middle[2];
  atom_setsym(&inner, gensym("three"));
  atom_setlong(&middle[0], 2);
  atom_setobj(&middle[1], atomarray_new(1, &inner));
  atom_setlong(&(*av)[0], 1);
  atom_setobj(&(*av)[1], atomarray_new(2, middle));
  atom_setfloat(&(*av)[2], 4.5);
  *ac = 3;
  return MAX_ERR_NONE;
}

void *nested_new(t_symbol *s, long ac, t_atom *av) { return object_alloc(class_findbyname(CLASS_BOX, s)); }

void nested_setup() {
  t_class *c =
      class_new("example.nested", (method)nested_new, nullptr, sizeof(t_nested), nullptr, A_GIMME, 0);
  class_addattr(c, attr_offset_new("shape", gensym("atom"), 0, (method)nested_getshape, nullptr, -1));
  CLASS_ATTR_READONLY(c, "shape", 0);
  class_register(CLASS_BOX, c);
}

}  // namespace

HOST_EXPORT void ext_main(void *r) {
  example_counter_setup();
  nested_setup();
}
