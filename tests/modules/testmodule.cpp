// A test module: registers the container class the way a real module does, and exposes its own
// copy of the glue so that a test can act as this module.
#include "host/host.h"
#include "maxrixa.h"
#include "rixashared.h"

HOST_EXPORT void ext_main(void *) { maxrixaContainer_initGlobalClass(); }

// This module's copies, for the test to call as this module would.
struct TestModuleGlue {
  rixacont_st *(*create)(t_symbol *);
  rixacont_st *(*getByName)(t_symbol *);
  void (*retain)(rixacont_st *);
  void (*release)(rixacont_st *);
  rixacont_st *(*replace)(rixacont_st *, t_symbol *, int, t_object *);
  RixaHashSt *(*orphans)(void);
  void (*numBuffers)(rixacont_st *, long, long, t_atom *);
  int32_t (*addTrack)(rixacont_st *);
  int (*isParked)(t_symbol *);
};

namespace {
int32_t addTrack(rixacont_st *x) {
  rixaContainer_lockExclusive(&x->container);
  int32_t index = rixaContainer_addTrack(&x->container, 0, rixaTrack_createEmpty(8, 1, 1, 0, 0, 0), nullptr);
  rixaContainer_unlock(&x->container);
  return index;
}

int isParked(t_symbol *name) {
  t_atom key;
  atom_setsym(&key, name);
  RixaHashSt *orphans = maxrixaSharedData_getOrphans();
  return orphans && rixaHash_get(orphans, &key, nullptr);
}
}  // namespace

HOST_EXPORT const TestModuleGlue *testmodule_glue(void) {
  static const TestModuleGlue glue = {maxrixaContainer_create,
                                      maxrixaContainer_getByName,
                                      maxrixaContainer_retain,
                                      maxrixaContainer_release,
                                      maxrixaContainer_replace,
                                      maxrixaSharedData_getOrphans,
                                      rixacont_set_num_buffers,
                                      addTrack,
                                      isParked};
  return &glue;
}
