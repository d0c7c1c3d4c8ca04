// Entry point of the tovel module: the host calls ext_main once, when it first loads the module. It
// registers the box class `tovel`, a container holder with the common messages and attributes, and
// the container class `rixacont` unless another module has registered it.
#include <limits.h>
#include <stdint.h>

#include <initializer_list>

#include "JuceHost.h"
#include "host/host.h"
#include "host/patcher.h"
#include "maxrixaglue.h"
#include "maxrixaholder.h"
#include "toveldatagui.h"

namespace {

// A tovel box: the holder part first, as the holder glue reads it; the box's own fields after it.
// Owned and used on the main thread only ("refer" and the name setter move there first).
typedef struct tovel_st {
  RixaHolderSt holder;
  int8_t containerSwitch;  // on while "refer" or a name change moves the box to another container
} tovel_st;

t_class *s_tovelClass = nullptr;

bool isDictionaryAtom(const t_atom *a) {
  return a->a_type == A_OBJ && object_classname_compare(a->a_w.w_obj, gensym("dictionary"));
}

void *tovelext_new(t_symbol *, long ac, t_atom *av) {
  t_dictionary *d = object_dictionaryarg(ac, av);
  auto *x = static_cast<tovel_st *>(object_alloc(s_tovelClass));
  if (!x) return nullptr;
  if (!maxrixa_init(&x->holder, nullptr, d)) {
    object_free(x);
    return nullptr;
  }
  // What the holder did not take from the saved attributes the host applies now; then the
  // "@name value" arguments of a box made by hand.
  x->holder.loading = 1;
  if (d) attr_dictionary_process(x, d);
  x->holder.loading = 0;
  long n = ac > 0 && isDictionaryAtom(&av[ac - 1]) ? ac - 1 : ac;
  if (n > 0) attr_args_process(x, short(n > SHRT_MAX ? SHRT_MAX : n), av);
  return x;
}

void tovelext_free(tovel_st *x) { maxrixa_delete(&x->holder); }

// "refer": no argument leaves a named container for a new unnamed one; a name refers to that
// container, parking the old data when this box alone held it. Runs on the main thread.
void referNow(RixaHolderSt *h, t_symbol *, long ac, t_atom *av) {
  auto *x = reinterpret_cast<tovel_st *>(h);
  x->containerSwitch = 1;
  if (ac < 1)
    maxrixa_derefer(h);
  else if (av[0].a_type == A_SYM)
    maxrixa_refer(h, av[0].a_w.w_sym, 1);
  x->containerSwitch = 0;
}

void tovel_refer(tovel_st *x, t_symbol *, long ac, t_atom *av) {
  maxrixa_onMainThread(&x->holder, referNow, ac, av);
}

void setNameNow(RixaHolderSt *h, t_symbol *, long ac, t_atom *av) {
  auto *x = reinterpret_cast<tovel_st *>(h);
  x->containerSwitch = 1;
  maxrixa_set_name_attribute(h, nullptr, ac, av);
  x->containerSwitch = 0;
}

t_max_err tovel_set_name_attribute(tovel_st *x, t_object *, long ac, t_atom *av) {
  maxrixa_onMainThread(&x->holder, setNameNow, ac, av);
  return MAX_ERR_NONE;
}

long tovel_pumpJuce(void *) { return JuceHost::pump(); }

}  // namespace

HOST_EXPORT void ext_main(void *) {
  // The editors' toolkit runs on the host's main thread, which loads the module; its messages
  // are dispatched whenever the host's main loop has nothing else to do.
  JuceHost::start();
  idletask_install(tovel_pumpJuce, nullptr);
  t_class *c = class_new("tovel", asMethod(tovelext_new), asMethod(tovelext_free), long(sizeof(tovel_st)),
                         nullptr, A_GIMME, 0);
  if (!c) return;
  class_addmethod(c, asMethod(tovel_refer), "refer", A_GIMME, 0);
  maxrixa_class_init(c);
  CLASS_ATTR_ACCESSORS(c, "name", maxrixa_get_name_attribute, tovel_set_name_attribute);
  // The name and the number of buffers go with the patch, so that it reopens on the same data.
  CLASS_ATTR_SAVE(c, "name", 0);
  CLASS_ATTR_SAVE(c, "numbuffers", 0);
  for (const char *name : {"name", "numbuffers", "bufferindex", "embed", "content"})
    CLASS_ATTR_CATEGORY(c, name, 0, "01-Globals");
  if (class_register(CLASS_BOX, c) != MAX_ERR_NONE) {
    class_free(c);
    return;
  }
  s_tovelClass = c;
  // The editors' data-access tables, found by interface name from now on.
  if (!tovel_install_interfaces()) error("tovel: out of memory for the editors' data-access tables");
}
