// The rixa.javascript module: gives every js context the class RixaContainer, a counted handle on a named
// container.
#include <cfloat>
#include <cmath>

#include "host/host.h"
#include "host/jsext.h"
#include "maxrixa.h"
#include "rixacont.h"
#include "rixacontainer.h"

namespace {

// Private record of a RixaContainer object, allocated with sysmem and owned by the JavaScript
// object (its finaliser frees it). container holds one count of the object, or is null in the
// prototype's record. bufferIndex is 0-based and never negative. Main thread only: scripts run
// there and nowhere else.
struct JsRixaContainer {
  rixacont_st *container;
  int32_t bufferIndex;
};

enum { kBufferIndexId = 1, kNumBuffersId = 2, kNumTracksId = 3 };

// Atoms converted on the stack; longer argument lists take a heap block for the call, up to the
// most arguments the engine passes to one call (a sparse array can claim billions of elements).
constexpr long kLocalAtoms = 256;
constexpr long kMaxAtoms = 1L << 20;

t_class *s_extension_class = nullptr;

JsRixaContainer *recordOf(t_jscontext *cx, t_jsobject *self) {
  return self ? static_cast<JsRixaContainer *>(jsext_getprivate(cx, self)) : nullptr;
}

// The record of an instance that holds a container; otherwise null, with the error the native
// throws (the prototype and objects that merely inherit from it have none).
JsRixaContainer *instanceOf(t_jscontext *cx, t_jsobject *self, const char *member) {
  JsRixaContainer *r = recordOf(cx, self);
  if (!r || !r->container) {
    jsext_error(cx, "RixaContainer: '%s' needs a RixaContainer object", member);
    return nullptr;
  }
  return r;
}

void setInteger(t_jsvalue *value, t_atom_long n) {
  value->type = JSEXT_INTEGER;
  value->v.i = int32_t(n);
}

void setBoolean(t_jsvalue *value, bool b) {
  value->type = JSEXT_BOOLEAN;
  value->v.b = b ? 1 : 0;
}

// ---- construction and finalisation -----------------------------------------------------------

long constructJSRixaContainer(t_jscontext *cx, t_jscall *call) {
  t_jsobject *self = jsext_this(call);
  t_jsobject *prototype = self ? jsext_getprototype(cx, self) : nullptr;
  JsRixaContainer *model = recordOf(cx, prototype);
  if (!model) {
    jsext_error(cx, "RixaContainer: cannot construct without the class's prototype");
    return 0;
  }
  auto *record = static_cast<JsRixaContainer *>(sysmem_newptr(sizeof(JsRixaContainer)));
  if (!record) {
    jsext_error(cx, "RixaContainer: out of memory");
    return 0;
  }
  *record = *model;

  t_jsvalue first = jsext_arg(call, 0);
  t_symbol *name = first.type == JSEXT_STRING ? gensym(first.v.s) : nullptr;
  rixacont_st *container = maxrixaContainer_getByName(name);
  if (!container) container = maxrixaContainer_create(name);
  if (!container) {
    // The name was refused (too long) or no object could be made; the console says which.
    sysmem_freeptr(record);
    jsext_error(cx, "RixaContainer: cannot make container '%s'", name ? name->s_name : "");
    return 0;
  }
  maxrixaContainer_retain(container);
  record->container = container;
  record->bufferIndex = 0;
  if (!jsext_setprivate(cx, self, record)) {
    maxrixaContainer_release(container);
    sysmem_freeptr(record);
    jsext_error(cx, "RixaContainer: cannot attach the container");
    return 0;
  }
  return 1;
}

void finaliseJSRixaContainer(t_jscontext *cx, t_jsobject *self) {
  JsRixaContainer *r = recordOf(cx, self);
  jsext_setprivate(cx, self, nullptr);
  if (!r) return;
  if (r->container) {
    // The last holder's release unbinds the name and frees the container with its tracks.
    maxrixaContainer_release(r->container);
    r->container = nullptr;
  }
  sysmem_freeptr(r);
}

// ---- properties ------------------------------------------------------------------------------

long getProperty(t_jscontext *cx, t_jsobject *self, long id, t_jsvalue *value) {
  const char *member = id == kBufferIndexId  ? "bufferIndex"
                       : id == kNumBuffersId ? "numBuffers"
                                             : "numTracks";
  JsRixaContainer *r = instanceOf(cx, self, member);
  if (!r) return 0;
  const RixaContainerSt &c = r->container->container;
  if (id == kBufferIndexId)
    setInteger(value, t_atom_long(r->bufferIndex) + 1);  // scripts number buffers from 1
  else if (id == kNumBuffersId)
    setInteger(value, c.numBuffers);
  else
    setInteger(value, c.numTracks);
  return 1;
}

long setBufferIndex(t_jscontext *cx, t_jsobject *self, long id, t_jsvalue *value) {
  JsRixaContainer *r = instanceOf(cx, self, "bufferIndex");
  if (!r) return 0;
  if (value->type != JSEXT_INTEGER) return 1;
  int32_t n = value->v.i, last = r->container->container.numBuffers - 1;
  int32_t index = n < 2 ? 0 : n - 1;
  if (index > last) index = last;
  r->bufferIndex = index < 0 ? 0 : index;  // a container without buffers still reads buffer 1
  return 1;
}

long setNumBuffers(t_jscontext *cx, t_jsobject *self, long id, t_jsvalue *value) {
  JsRixaContainer *r = instanceOf(cx, self, "numBuffers");
  if (!r) return 0;
  t_atom n;
  if (value->type == JSEXT_INTEGER)
    atom_setlong(&n, value->v.i);
  else if (value->type == JSEXT_BOOLEAN)
    atom_setlong(&n, value->v.b ? 1 : 0);
  else
    return 1;
  rixacont_set_num_buffers(r->container, 0, 1, &n);
  return 1;
}

// ---- methods ---------------------------------------------------------------------------------

long hasTrack(t_jscontext *cx, t_jscall *call) {
  JsRixaContainer *r = instanceOf(cx, jsext_this(call), "hasTrack");
  if (!r) return 0;
  const RixaContainerSt *c = &r->container->container;
  t_jsvalue result;
  t_jsvalue first = jsext_arg(call, 0);
  if (jsext_argc(call) == 0)
    setBoolean(&result, c->numTracks > 0);
  else if (first.type == JSEXT_INTEGER)
    setBoolean(&result, first.v.i >= 1 && rixaContainer_getTrackByIndex(c, 0, first.v.i - 1) != nullptr);
  else if (first.type == JSEXT_STRING)
    setBoolean(&result, rixaContainer_getTrackByName(c, 0, gensym(first.v.s)) != nullptr);
  else
    setBoolean(&result, false);
  jsext_return(call, &result);
  return 1;
}

// Atoms carry single-precision values; beyond its range a double becomes an infinity.
float singlePrecision(double d) {
  if (std::isfinite(d) && std::fabs(d) > double(FLT_MAX)) return d > 0 ? HUGE_VALF : -HUGE_VALF;
  return float(d);
}

// Converts one value into an atom; false when the value's kind gives none.
bool toAtom(const t_jsvalue &v, t_atom *a) {
  switch (v.type) {
    case JSEXT_INTEGER:
      atom_setlong(a, v.v.i);
      return true;
    case JSEXT_DOUBLE:
      atom_setfloat(a, double(singlePrecision(v.v.d)));
      return true;
    case JSEXT_BOOLEAN:
      atom_setlong(a, v.v.b ? 1 : 0);
      return true;
    case JSEXT_STRING:
      atom_setsym(a, gensym(v.v.s));
      return true;
    default:
      return false;
  }
}

// The eleven container methods: the container object's handler of the method's own name, called
// at once with the instance's buffer index and the arguments as atoms (a single array argument
// gives its elements instead).
long callMaxMethod(t_jscontext *cx, t_jscall *call) {
  const char *name = jsext_callname(call);
  JsRixaContainer *r = instanceOf(cx, jsext_this(call), name);
  if (!r) return 0;
  auto handler = reinterpret_cast<rixacont_handler>(object_getmethod(r->container, gensym(name)));
  if (!handler) return 1;

  long argc = jsext_argc(call);
  t_jsvalue first = jsext_arg(call, 0);
  long arrayLength = argc == 1 && first.type == JSEXT_OBJECT ? jsext_arraylength(cx, first.v.o) : -1;
  long capacity = arrayLength >= 0 ? arrayLength : argc;
  t_atom local[kLocalAtoms];
  t_atom *atoms = local;
  if (capacity > kLocalAtoms) {
    atoms = capacity <= kMaxAtoms ? static_cast<t_atom *>(sysmem_newptr(long(sizeof(t_atom)) * capacity))
                                  : nullptr;
    if (!atoms) {
      jsext_error(cx, "RixaContainer: too many arguments for '%s'", name);
      return 0;
    }
  }
  long count = 0;
  for (long i = 0; i < capacity; ++i) {
    t_jsvalue v;
    if (arrayLength >= 0) {
      if (!jsext_getelement(cx, first.v.o, i, &v)) continue;
    } else {
      v = jsext_arg(call, i);
    }
    if (toAtom(v, &atoms[count])) ++count;
  }
  // Element getters are script code: one may have finalised this very object by hand.
  r = instanceOf(cx, jsext_this(call), name);
  if (r) handler(r->container, r->bufferIndex, count, atoms);
  if (atoms != local) sysmem_freeptr(atoms);
  return r ? 1 : 0;
}

long funnyFunction(t_jscontext *cx, t_jscall *call) { return 1; }

// ---- the extension ---------------------------------------------------------------------------

void jsExtension(t_object *self, t_jscontext *cx, t_jsobject *global) {
  static const t_jsclass cls = {"RixaContainer", JSEXT_CLASS_PRIVATE, constructJSRixaContainer, 0,
                                finaliseJSRixaContainer};
  static const t_jsproperty properties[] = {
      {"bufferIndex", kBufferIndexId, JSEXT_PROP_ENUMERATE | JSEXT_PROP_PERMANENT, getProperty,
       setBufferIndex},
      {"numBuffers", kNumBuffersId, JSEXT_PROP_ENUMERATE | JSEXT_PROP_PERMANENT, getProperty, setNumBuffers},
      {"numTracks", kNumTracksId, JSEXT_PROP_ENUMERATE | JSEXT_PROP_READONLY | JSEXT_PROP_PERMANENT,
       getProperty, nullptr},
      {nullptr, 0, 0, nullptr, nullptr}};
  static const t_jsfunction methods[] = {{"print", callMaxMethod, 0, 0, nullptr},
                                         {"addTrack", callMaxMethod, 0, 0, nullptr},
                                         {"replaceTrack", callMaxMethod, 0, 0, nullptr},
                                         {"removeTrack", callMaxMethod, 0, 0, nullptr},
                                         {"renameTrack", callMaxMethod, 0, 0, nullptr},
                                         {"clear", callMaxMethod, 0, 0, nullptr},
                                         {"merge", callMaxMethod, 0, 0, nullptr},
                                         {"read", callMaxMethod, 0, 0, nullptr},
                                         {"write", callMaxMethod, 0, 0, nullptr},
                                         {"readAll", callMaxMethod, 0, 0, nullptr},
                                         {"writeAll", callMaxMethod, 0, 0, nullptr},
                                         {"hasTrack", hasTrack, 0, 0, nullptr},
                                         {nullptr, nullptr, 0, 0, nullptr}};
  static const t_jsfunction globals[] = {{"funny", funnyFunction, 1, 0, nullptr},
                                         {nullptr, nullptr, 0, 0, nullptr}};

  // The prototype's record: no container; instances start from a copy of it.
  auto *model = static_cast<JsRixaContainer *>(sysmem_newptrclear(sizeof(JsRixaContainer)));
  if (!model) return;
  t_jsobject *prototype = jsext_defineclass(cx, global, &cls, properties, methods);
  if (!prototype || !jsext_setprivate(cx, prototype, model)) {
    sysmem_freeptr(model);
    if (!prototype) return;
  }
  jsext_definefunctions(cx, global, globals);
  post("Rixa JavaScript support enabled");
}

void *newMethod(void) { return object_alloc(s_extension_class); }

void freeMethod(t_object *x) {}

}  // namespace

HOST_EXPORT void ext_main(void *r) {
  if (!class_findbyname(CLASS_NOBOX, gensym("rixa.javascript"))) {
    t_class *c = class_new("rixa.javascript", (method)newMethod, (method)freeMethod, long(sizeof(t_object)),
                           nullptr, 0);
    if (c) {
      class_addmethod(c, (method)jsExtension, "jsextension", A_CANT, 0);
      if (class_register(CLASS_NOBOX, c) == MAX_ERR_NONE)
        s_extension_class = c;
      else
        class_free(c);
    }
  }
  maxrixaContainer_initGlobalClass();
}
