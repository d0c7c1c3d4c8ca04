// The shared data object: made once per process, checked by every module, holding parked containers.
#include "rixashared.h"

// This module's release; a build may set another one to stand for a module of another release.
#ifndef RIXA_VERSION_MAJOR
#define RIXA_VERSION_MAJOR 1
#endif
#ifndef RIXA_VERSION_MINOR
#define RIXA_VERSION_MINOR 0
#endif
#ifndef RIXA_VERSION_PATCH
#define RIXA_VERSION_PATCH 0
#endif
#ifndef RIXA_VERSION_STATUS
#define RIXA_VERSION_STATUS "beta"
#endif
#define RIXA_RELEASE_DATE "12/2026"

namespace {

const char kClassName[] = "_RixaSharedDataClass";

// This module's view of the shared object: its class (only in the module that made it) and the
// object once fetched. Set on the main thread at registration or first use of the store.
t_class *s_class = nullptr;
RixaSharedDataSt *s_shared = nullptr;

bool isSharedObject(t_object *x) {
  return x && object_isvalid(x) && object_classname_compare(x, gensym(kClassName));
}

void postVersionWarning(const RixaSharedDataSt *shared) {
  post("*********************************");
  post("WARNING:");
  post("Loading external of Rixa %d.%d.%d %s.", RIXA_VERSION_MAJOR, RIXA_VERSION_MINOR, RIXA_VERSION_PATCH,
       RIXA_VERSION_STATUS);
  post("This external may be incompatible with the");
  post("previously loaded Rixa %d.%d.%d %s.", int(shared->majorVersion), int(shared->minorVersion),
       int(shared->patchVersion), shared->status ? shared->status : "");
  post("Please make sure that all Rixa externals in your");
  post("Max search path belong to the same version.");
  post("*********************************");
}

// Makes the object through the host by class name and publishes it in the name's slot.
RixaSharedDataSt *makeSharedObject(t_symbol *slot) {
  auto *shared =
      static_cast<RixaSharedDataSt *>(object_new_typed(CLASS_NOBOX, gensym(kClassName), 0, nullptr));
  if (shared) slot->s_thing = &shared->header;
  return shared;
}

}  // namespace

void *_rixashared_new(void) {
  auto *x = static_cast<RixaSharedDataSt *>(object_alloc(s_class));
  if (!x) return nullptr;
  if (!rixaHash_init(&x->orphans, 2)) {
    object_free(x);
    return nullptr;
  }
  pthread_mutex_init(&x->mutex, nullptr);
  // The record carries the release of the module that made it, the one later modules compare with.
  x->majorVersion = RIXA_VERSION_MAJOR;
  x->minorVersion = RIXA_VERSION_MINOR;
  x->patchVersion = RIXA_VERSION_PATCH;
  x->status = RIXA_VERSION_STATUS;
  x->releaseDate = RIXA_RELEASE_DATE;
  return x;
}

RixaSharedDataSt *maxrixaSharedData_get(void) {
  if (s_shared && isSharedObject(&s_shared->header)) return s_shared;
  t_symbol *slot = gensym(kClassName);
  RixaSharedDataSt *shared = nullptr;
  if (!class_findbyname(CLASS_NOBOX, slot)) {
    t_class *c =
        class_new(kClassName, reinterpret_cast<method>(reinterpret_cast<void (*)(void)>(_rixashared_new)),
                  nullptr, long(sizeof(RixaSharedDataSt)), nullptr, 0);
    if (!c) return nullptr;
    if (class_register(CLASS_NOBOX, c) != MAX_ERR_NONE) {
      class_free(c);
      return nullptr;
    }
    s_class = c;
    shared = makeSharedObject(slot);
    if (!shared) return nullptr;
    post("Rixa, version %d.%d.%d %s", int(shared->majorVersion), int(shared->minorVersion),
         int(shared->patchVersion), shared->status);
  } else if (isSharedObject(slot->s_thing)) {
    shared = reinterpret_cast<RixaSharedDataSt *>(slot->s_thing);
  } else {
    // The class is there but its object is not: make it with the registering module's constructor.
    shared = makeSharedObject(slot);
    if (!shared) return nullptr;
  }
  if (shared->majorVersion != RIXA_VERSION_MAJOR || shared->minorVersion != RIXA_VERSION_MINOR ||
      shared->patchVersion != RIXA_VERSION_PATCH)
    postVersionWarning(shared);
  s_shared = shared;
  return shared;
}

RixaSharedDataSt *maxrixaSharedData_getLocked(void) {
  RixaSharedDataSt *shared = maxrixaSharedData_get();
  if (shared) maxrixaSharedData_lock(shared);
  return shared;
}

void maxrixaSharedData_lock(RixaSharedDataSt *shared) { pthread_mutex_lock(&shared->mutex); }

void maxrixaSharedData_unlock(RixaSharedDataSt *shared) { pthread_mutex_unlock(&shared->mutex); }

RixaHashSt *maxrixaSharedData_getOrphans(void) {
  RixaSharedDataSt *shared = maxrixaSharedData_get();
  return shared ? &shared->orphans : nullptr;
}
