// The example counter as a loadable module, for the runner's tests.
#include "example_counter.h"
#include "host/host.h"

HOST_EXPORT void ext_main(void *r) { example_counter_setup(); }
