// Thread-local slots by name, shared by every module loaded into the host.
#include <unordered_map>

#include "host/host.h"

namespace {

// One per thread; frees what is left in its slots when the thread ends.
struct Slots {
  std::unordered_map<t_symbol *, void *> byName;  // nodes keep their address: slots never move
  ~Slots() {
    for (auto &entry : byName) sysmem_freeptr(entry.second);
  }
};

thread_local Slots tSlots;

}  // namespace

void **systhread_slot(t_symbol *name) { return &tSlots.byName[name]; }
