// Saved container content: text with "[ ... ]" for atom arrays, as a patch file gives it back,
// restored by a holder made from its saved attributes, as opening a patch makes it.
#include <stdint.h>
#include <stdlib.h>

#include <string>

#include "fuzzsupport.h"
#include "host/patcher.h"
#include "host/testing.h"
#include "maxrixa.h"
#include "maxrixaholder.h"
#include "rixacontent.h"

namespace {

template <class F>
method asMethod(F f) {
  return reinterpret_cast<method>(reinterpret_cast<void (*)(void)>(f));
}

void *holderNew(t_symbol *, long ac, t_atom *av) {
  auto *x = static_cast<RixaHolderSt *>(object_alloc(class_findbyname(CLASS_BOX, gensym("rixafuzzholder"))));
  if (!x) return nullptr;
  if (!maxrixa_init(x, nullptr, object_dictionaryarg(ac, av))) {
    object_free(x);
    return nullptr;
  }
  return x;
}

void holderFree(RixaHolderSt *x) { maxrixa_delete(x); }

void registerHolderClass() {
  static bool done = [] {
    t_class *c = class_new("rixafuzzholder", asMethod(holderNew), asMethod(holderFree),
                           long(sizeof(RixaHolderSt)), nullptr, A_GIMME, 0);
    maxrixa_class_init(c);
    class_register(CLASS_BOX, c);
    return true;
  }();
  (void)done;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  // A track's maximum size is the user's to choose and layout-only content keeps it without data:
  // large tracks keep it as address space only, but many small ones may together take up to the
  // restore's own bound: that bound must hold.
  rixafuzz::Run run(RIXA_MAX_RESTORED_BYTES + rixafuzz::kHeapBoundBytes);
  registerHolderClass();
  std::string text(reinterpret_cast<const char *>(data), size);
  text = text.substr(0, text.find('\0'));
  rixafuzz::NestedAtoms content(text);
  // The box's dictionary as a saved patch holds it; its atom entries do not own the arrays.
  t_dictionary *box = dictionary_new();
  t_dictionary *saved = dictionary_new();
  if (!box || !saved) abort();
  dictionary_appendlong(saved, gensym("embed"), 1);
  dictionary_appendatoms(saved, gensym("content"), content.count(), content.atoms());
  dictionary_appenddictionary(box, gensym("saved_object_attributes"), reinterpret_cast<t_object *>(saved));
  t_atom arg;
  atom_setobj(&arg, box);
  if (void *holder = object_new_typed(CLASS_BOX, gensym("rixafuzzholder"), 1, &arg)) object_free(holder);
  object_free(box);
  hosttest::runMainQueue();
  return 0;
}
