// A test module: registers the container class the way a real module does, and exposes its own
// copy of the glue so that a test can act as this module.
#include "host/host.h"
#include "maxrixa.h"
#include "rixashared.h"
#include "testmoduleglue.h"

HOST_EXPORT void ext_main(void *) { maxrixaContainer_initGlobalClass(); }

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

// This module's copies, for the test to call as this module would.
HOST_EXPORT const TestModuleGlue *testmodule_glue(void) {
  static const TestModuleGlue glue = {maxrixaContainer_create,
                                      maxrixaContainer_getByName,
                                      maxrixaContainer_retain,
                                      maxrixaContainer_release,
                                      maxrixaContainer_replace,
                                      maxrixaSharedData_getOrphans,
                                      rixacont_set_num_buffers,
                                      addTrack,
                                      isParked,
                                      rixaContainer_lockShared,
                                      rixaContainer_lockExclusive,
                                      rixaContainer_unlock};
  return &glue;
}
