// The named container object class: registered once per process, by whichever module comes first.
#include "rixacont.h"

#include <initializer_list>

#include "rixashared.h"

namespace {

// The class as this module registered it; null in a module that found it registered by another.
t_class *s_class = nullptr;

template <class F>
method asMethod(F f) {
  return reinterpret_cast<method>(reinterpret_cast<void (*)(void)>(f));
}

// Messages of the class, called by name through object_getmethod with the handler signature.
struct HandlerEntry {
  const char *message;
  rixacont_handler handler;
};
const HandlerEntry kHandlers[] = {
    {"numBuffers", rixacont_set_num_buffers},
};

}  // namespace

void *_rixacont_new(void) {
  auto *x = static_cast<rixacont_st *>(object_alloc(s_class));
  if (!x) return nullptr;
  if (!rixaContainer_init(&x->container)) {
    object_free(x);  // the destructor sees a container that holds nothing
    return nullptr;
  }
  return x;
}

void _rixacont_free(rixacont_st *x) { rixaContainer_deinit(&x->container); }

void rixacont_set_num_buffers(rixacont_st *x, long bufferIndex, long count, t_atom *atoms) {
  if (!x || count < 1 || !atoms) return;
  long type = atom_gettype(atoms);
  if (type != A_LONG && type != A_FLOAT) return;
  t_atom_long n = atom_getlong(atoms);
  if (n < 1) n = 1;
  if (n > INT32_MAX) n = INT32_MAX;
  rixaContainer_lockExclusive(&x->container);
  int32_t result = rixaContainer_setNumBuffers(&x->container, int32_t(n));
  rixaContainer_unlock(&x->container);
  if (result < 0) object_error(&x->header, "out of memory");
}

void maxrixaContainer_initGlobalClass(void) {
  // Every module fetches the shared data object as it loads: the first one makes it (with the
  // banner), and a module of another release is reported when it loads, not when it first parks.
  maxrixaSharedData_get();
  if (!class_findbyname(CLASS_NOBOX, gensym("rixacont"))) {
    t_class *c = class_new("rixacont", asMethod(_rixacont_new), asMethod(_rixacont_free),
                           long(sizeof(rixacont_st)), nullptr, 0);
    if (!c) return;
    for (const HandlerEntry &h : kHandlers) class_addmethod(c, asMethod(h.handler), h.message, A_CANT, 0);
    if (class_register(CLASS_NOBOX, c) != MAX_ERR_NONE) {
      class_free(c);
      return;
    }
    s_class = c;
  }
  // Interned once so that comparisons later are pointer comparisons.
  for (const char *text : {"rixacont", "", "<unnamed>", "rixa", "sdif", "txt", "mid", "xml"}) gensym(text);
}
