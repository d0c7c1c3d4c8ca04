// The table through which a test acts as one test module: that module's own copies of the glue.
#pragma once

#include <stdint.h>

#include "host/host.h"
#include "maxrixa.h"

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
  RixaContainerSt *(*lockShared)(RixaContainerSt *);
  RixaContainerSt *(*lockExclusive)(RixaContainerSt *);
  RixaContainerSt *(*unlock)(RixaContainerSt *);
};
