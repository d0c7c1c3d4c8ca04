// Objects and classes of the stand-in host (to be filled in by the object system).
#include "object_internal.h"

namespace hostimpl {

const char *objectClassName(t_object *x) { return nullptr; }

}  // namespace hostimpl
