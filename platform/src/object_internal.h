// Private records of the stand-in's object system, shared between its own units.
#pragma once

#include <atomic>
#include <map>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "host/host.h"
#include "host/testing.h"

// One method of a class: its function and argument type list.
struct HostMethod {
  method fn = nullptr;
  std::vector<short> types;
};

// An attribute; starts with an object header so that accessors get a t_object handle.
// Owned by its class once added; immutable after class registration except its metadata.
struct host_attr {
  t_object header;
  t_symbol *name = nullptr;
  t_symbol *type = nullptr;
  long flags = 0;
  method get = nullptr;
  method set = nullptr;
  long offset = -1;       // -1: accessors only
  long size = 1;          // element count of an array attribute
  long countOffset = -1;  // where the element count lives for a variable-size array
  bool isArray = false;
  std::vector<std::pair<t_symbol *, std::vector<t_atom>>> meta;  // attributes of the attribute, in order
};

// A class. Owned by the registry once registered; methods and attributes are added on the
// registering module's thread before objects exist, so they are read without the lock.
struct host_class {
  std::string name;
  t_symbol *sym = nullptr;
  method mnew = nullptr;
  method mfree = nullptr;
  long size = 0;
  std::vector<short> newTypes;
  std::unordered_map<t_symbol *, HostMethod> methods;
  std::vector<host_attr *> attrs;
  t_symbol *nameSpace = nullptr;
  bool internal = false;  // the host's own (dictionary, clock...), not a module's
  bool box = false;       // made a box class by jbox_initclass
};

struct HostConnection {
  t_object *dst;
  long inlet;
};

// An outlet; owned by its object. Connections are guarded by the registry lock.
struct host_outlet {
  t_object *owner;
  std::vector<HostConnection> connections;
  bool signal = false;  // made as a signal outlet: its connections are part of the DSP graph
};

// An inlet beyond the left one; owned by its object.
struct HostInlet {
  enum Kind { Proxy, Int, Float } kind;
  short n;
};

// The stand-in's record of a live object, reached through t_object::o_host. Owned by the host;
// freed with the object. Guarded by the registry lock unless noted.
struct host_object {
  host_class *cls = nullptr;
  std::vector<host_outlet *> outlets;   // index 0 is the leftmost
  std::vector<HostInlet> inlets;        // inlets 1, 2, ...
  std::vector<host_outlet *> incoming;  // outlets of others connected to this object
  std::unordered_set<t_symbol *> disabledAttrs;
  std::map<std::pair<t_symbol *, t_symbol *>, std::vector<t_atom>> attrMeta;  // (attribute, meta) of x alone
  t_object *patcher = nullptr;  // the patcher window the object was made in ("#P")
  bool freeing = false;
};

namespace hostimpl {

// The process-wide registry of classes and live objects. `live` changes only under both locks,
// so it may be read under either: validity checks take liveLock shared, which orders no two
// checking threads against each other (a race between them stays visible to race detectors).
struct Registry {
  std::recursive_mutex lock;
  std::shared_mutex liveLock;
  std::unordered_map<t_symbol *, std::unordered_map<t_symbol *, host_class *>> namespaces;
  std::unordered_set<t_object *> live;
};
Registry &registry();

// True when x is a live object; safe on any pointer.
bool isLive(const void *x);
// The class name of a live object, or null when it has none.
const char *objectClassName(t_object *x);
host_class *classOf(const void *x);

void consoleWrite(hosttest::ConsoleKind kind, const char *source, const std::string &text);

// A class the host itself registers in the nobox namespace (dictionary, clock...), made once.
host_class *internalClass(const char *name, long size, method mfree);

// Registers a class the host's own units made: a box class, or with internal a class of the host
// itself rather than of a module. Frees it and returns null when it cannot be registered.
t_class *registerHostClass(t_symbol *nameSpace, t_class *c, bool internal);

// Hooks of object_free into the other units.
void cancelScheduled(t_object *x);     // clocks, queue elements, deferred tasks of x
void freeOwnedScheduled(t_object *x);  // after the destructor: what it queued, clocks and qelems left
void forgetBindings(t_object *x);      // attachments, references and bindings of x

// Sends a message that left an outlet with no connection to the capture or hook.
void unconnectedOutput(t_object *owner, long outlet, t_symbol *s, long ac, const t_atom *av);

// Attribute calls used by the dispatcher and at allocation.
host_attr *findAttr(host_class *c, t_symbol *name);
t_max_err attrSetFromMessage(t_object *x, host_attr *a, long ac, t_atom *av);
void attrApplyDefaults(t_object *x, host_class *c);
void freeAttr(host_attr *a);

// A box made in a patcher window has gone: the patcher forgets it. Called after its destructor.
void leavePatcher(t_object *patcher, t_object *box);

// Makes an object with a dictionary as a patch does: a constructor that asks for its dictionary
// (object_dictionaryarg) gets d; otherwise the dictionary's attributes are applied after it.
t_object *newObjectWithDictionary(t_symbol *nameSpace, t_symbol *className, long ac, t_atom *av,
                                  t_dictionary *d);

// Tells the name's referencing clients msg (sender and data passed on), outside every host lock.
void notifyReferencers(t_symbol *name, t_symbol *msg, t_object *sender, void *data);

// Audio: a signal connection was made or cut (rebuilds the chain when audio runs; call without
// the registry lock); waits until the audio thread is outside a block (no-op on that thread).
void signalGraphChanged();
void audioBarrier();

// Text of atoms as the console and the runner show it.
std::string atomsToText(long ac, const t_atom *av);

// A long or a float.
inline bool isNumber(const t_atom &a) { return a.a_type == A_LONG || a.a_type == A_FLOAT; }
// The first four atoms (a rectangle, a colour) as numbers; false, out untouched, when there are
// fewer or one is no number.
bool fourNumbers(long ac, const t_atom *av, double out[4]);
// Four float atoms of a rectangle or a colour.
void setFourFloats(t_atom av[4], double a, double b, double c, double d);

}  // namespace hostimpl
