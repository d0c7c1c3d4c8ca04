// Container-holder glue: finding, naming, counting and switching named container objects.
#pragma once

#include "host/host.h"
#include "rixacont.h"

// Longest name that can carry the "-rixacont" suffix inside the 255-character binding text.
#define MAXRIXA_MAX_NAME_LENGTH 246

// 1 when the name can be bound (null, the empty symbol and "<unnamed>" included); 0, with an
// error naming the reporter's class (when given) and the start of the name, when it is too long to
// carry the "-rixacont" suffix.
int maxrixaContainer_nameFits(t_symbol *name, t_object *reporter = nullptr);

// A new container object with count 0, bound under name when one is given (the empty symbol and
// "<unnamed>" mean none). Null, with an error on reporter, when the name is too long or the object
// cannot be made. The caller retains it. A name another object holds is taken over: look it up
// first.
rixacont_st *maxrixaContainer_create(t_symbol *name, t_object *reporter);
rixacont_st *maxrixaContainer_create(t_symbol *name);

// The live container object bound to the name, or null (null name, too long a name, empty slot,
// an object of another class). Posts nothing.
rixacont_st *maxrixaContainer_getByName(t_symbol *name);

// Moves the object's binding: the old name is unbound (its clients hear "globalsymbol_unbinding"),
// then the new one bound (its clients hear "globalsymbol_binding"). A null, empty or "<unnamed>"
// name leaves the object unnamed. Returns 1, or 0 with an error when the name is too long (the
// object keeps its old name then).
int maxrixaContainer_setName(rixacont_st *object, t_symbol *name);

// Atomic count of holders, changed from any thread. The release that brings it to 0 unbinds the
// name and frees the object with its tracks on the main thread: at once there, else deferred
// (the object is still bound meanwhile, and a holder that takes it again keeps it).
void maxrixaContainer_retain(rixacont_st *object);
void maxrixaContainer_release(rixacont_st *object);

// Switches a holder from old (may be null) to the container object of name. With keep set, a
// non-empty old container held by this holder alone is parked in the shared store instead of
// released; a parked container of that name is always taken back. Warnings go out on holder.
// Returns the object, retained for the holder, with old released or parked; or old itself when it
// already has that name; or null, with nothing changed, when no container of that name exists.
rixacont_st *maxrixaContainer_replace(rixacont_st *old, t_symbol *name, int keep, t_object *holder);
