// The process-wide shared data object: the release check between modules and the store of parked containers.
#pragma once

#include <pthread.h>
#include <stdint.h>

#include "host/host.h"
#include "rixahash.h"

// One per process, made by the first module that registers the container class and never freed;
// found by every module in the slot of the symbol "_RixaSharedDataClass". The field order is a
// contract between modules of any release: a module reads the version fields and the store of a
// record that another module made. `orphans` maps a name symbol to a parked container object that
// keeps one count owned by the store; it is used on the host's main thread only and not locked.
// `mutex` is offered to callers that want to lock the record; nothing here takes it.
typedef struct RixaSharedDataSt {
  t_object header;
  pthread_mutex_t mutex;
  int32_t minorVersion;
  int32_t majorVersion;
  int32_t patchVersion;
  const char *status;  // points into the constant data of the module that made the record
  const char *releaseDate;
  RixaHashSt orphans;
} RixaSharedDataSt;

// Finds or makes the shared data object; posts the banner when making it and the warning block
// when the object comes from another release. Null only when it cannot be made.
RixaSharedDataSt *maxrixaSharedData_get(void);
// The same with `mutex` locked; the caller unlocks.
RixaSharedDataSt *maxrixaSharedData_getLocked(void);
void maxrixaSharedData_lock(RixaSharedDataSt *shared);
void maxrixaSharedData_unlock(RixaSharedDataSt *shared);

// The store of parked containers of the one shared data object, fetched on this module's first use;
// null when there is no shared data object.
RixaHashSt *maxrixaSharedData_getOrphans(void);

// The class's constructor, reached through the host when the registering module makes the object.
void *_rixashared_new(void);
