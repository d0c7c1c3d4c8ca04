// The named container object `rixacont`: the host object that wraps one container shared by name.
#pragma once

#include "host/host.h"
#include "rixacontainer.h"

// One container shared by holders of any module. Owns its container record (tracks, buffers,
// listener nodes). The layout is a contract between modules: the host header, then the container.
// container.name is the bound name (null = unnamed, bound to no symbol); container.refCount counts
// the holders and changes only atomically. Naming, creation and lookup run on the main thread; the
// container's own lock guards its content.
typedef struct rixacont_st {
  t_object header;
  RixaContainerSt container;
} rixacont_st;

// Handlers of the class's messages, called by name with the holder's buffer index where the host
// puts the message symbol: (object, buffer index, atom count, atoms).
typedef void (*rixacont_handler)(rixacont_st *object, long bufferIndex, long count, t_atom *atoms);

// Registers the class when the process has none yet (fetching the shared data object, which posts
// the banner in the first module); a class registered by another module is used as it is, with that
// module's constructor, destructor and handlers. Call before any other container object operation.
void maxrixaContainer_initGlobalClass(void);

// Constructor and destructor of the class: a container with one empty buffer, count 0, unnamed;
// the destructor releases every track. Reached through the host only.
void *_rixacont_new(void);
void _rixacont_free(rixacont_st *object);

// "numBuffers": a first atom that is a number n sets the number of buffers to n (at least 1) under
// the container's exclusive lock; other lists change nothing and take no lock.
void rixacont_set_num_buffers(rixacont_st *object, long bufferIndex, long count, t_atom *atoms);
