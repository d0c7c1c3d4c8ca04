// Entry point of the tovel module: the host calls ext_main once, when it first loads the module.
#include "host/host.h"

HOST_EXPORT void ext_main(void *r) {}
