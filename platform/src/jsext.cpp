// The js extension interface over Duktape, keeping the engine's long jumps away from natives.
#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "jscontext.h"
#include "object_internal.h"

namespace {

// Magic numbers of Duktape functions are 16-bit: the entries a context can hold.
constexpr size_t kMaxNatives = 32767;

// Hidden key of an object's private slot; scripts cannot name it.
const char *const kPrivateKey =
    "\xFF"
    "jsextPrivate";

// The private slot, kept in a plain buffer on the object. owner tells the object's own slot from
// one inherited from its prototype; cls is the class whose natives may read and change the data
// (its constructor's entry index, -1 when data was attached outside any class), so that one
// class's native called on another class's object never takes that object's data for its own.
struct PrivateSlot {
  void *owner;
  void *data;
  long cls;
};

t_jscontext *contextOf(duk_context *ctx) {
  duk_memory_functions f;
  duk_get_memory_functions(ctx, &f);
  return static_cast<t_jscontext *>(f.udata);
}

// The entry of the native running on thread ctx; null for activations of no native of ours.
JsNativeEntry *entryOf(t_jscontext *cx, duk_context *ctx) {
  duk_int_t magic = duk_get_current_magic(ctx);
  if (magic <= 0 || size_t(magic) >= cx->natives.size()) return nullptr;
  return &cx->natives[size_t(magic)];
}

// The class of the running native, -1 outside class members (a plain function, or no native at
// all: the host setting up a context).
long runningClass(t_jscontext *cx) {
  const JsNativeEntry *e = entryOf(cx, cx->duk);
  return e ? e->cls : -1;
}

// Index of a new entry, or -1 when the context holds as many as it can.
long addEntry(t_jscontext *cx, JsNativeEntry e) {
  if (cx->natives.size() >= kMaxNatives) return -1;
  cx->natives.push_back(std::move(e));
  return long(cx->natives.size() - 1);
}

t_jsobject *heapObject(duk_context *ctx, duk_idx_t idx) {
  return duk_is_object(ctx, idx) ? static_cast<t_jsobject *>(duk_get_heapptr(ctx, idx)) : nullptr;
}

t_jsobject *thisObject(duk_context *ctx) {
  duk_push_this(ctx);
  t_jsobject *self = heapObject(ctx, -1);
  duk_pop(ctx);
  return self;
}

// Pushes a native's value; a string is copied. May throw (out of memory) like any push.
void pushValue(duk_context *ctx, const t_jsvalue &v) {
  switch (v.type) {
    case JSEXT_NULL:
      duk_push_null(ctx);
      break;
    case JSEXT_BOOLEAN:
      duk_push_boolean(ctx, v.v.b != 0);
      break;
    case JSEXT_INTEGER:
      duk_push_int(ctx, v.v.i);
      break;
    case JSEXT_DOUBLE:
      duk_push_number(ctx, v.v.d);
      break;
    case JSEXT_STRING:
      duk_push_string(ctx, v.v.s ? v.v.s : "");
      break;
    case JSEXT_OBJECT:
      if (v.v.o)
        duk_push_heapptr(ctx, v.v.o);
      else
        duk_push_null(ctx);
      break;
    default:
      duk_push_undefined(ctx);
      break;
  }
}

// Throws the error a failing native asked for (or a generic one). Does not return.
duk_ret_t throwFailure(duk_context *ctx, t_jscontext *cx, const JsNativeEntry *e) {
  char message[sizeof cx->error];
  if (cx->hasError) {
    std::memcpy(message, cx->error, sizeof message);
  } else {
    std::snprintf(message, sizeof message, "'%s' failed", e ? e->name.c_str() : "native");
  }
  cx->hasError = false;
  // No C file and line: the error's line is then the script's line that called the native.
  duk_error_raw(ctx, DUK_ERR_ERROR, nullptr, 0, "%s", message);
  return 0;
}

}  // namespace

struct host_jscall {
  t_jscontext *cx;
  duk_context *ctx;  // the heap's thread, where the call runs
  duk_idx_t argc;
  t_jsobject *self;
  const JsNativeEntry *entry;
  duk_idx_t result;  // stack index of the result, -1 when none was set
};

namespace {

// The context and entry of the native a trampoline runs, with no error pending. Throws instead
// of returning when the native was called on another Duktape thread, or its entry lacks the
// routine. Contexts make no coroutines (see contextNew); the check keeps natives off any other.
template <class Routine>
JsNativeEntry *enterNative(duk_context *ctx, t_jscontext *&cx, Routine JsNativeEntry::*routine) {
  cx = contextOf(ctx);
  if (cx->duk != ctx) (void)duk_error(ctx, DUK_ERR_ERROR, "native functions cannot run in a coroutine");
  JsNativeEntry *e = entryOf(cx, ctx);
  if (!e || !(e->*routine)) (void)duk_error(ctx, DUK_ERR_ERROR, "native function without its routine");
  cx->hasError = false;
  return e;
}

duk_ret_t functionTrampoline(duk_context *ctx) {
  t_jscontext *cx;
  JsNativeEntry *e = enterNative(ctx, cx, &JsNativeEntry::fn);
  host_jscall call{cx, ctx, duk_get_top(ctx), thisObject(ctx), e, -1};
  if (!e->fn(cx, &call)) return throwFailure(ctx, cx, e);
  if (call.result < 0) return 0;
  duk_dup(ctx, call.result);
  return 1;
}

// Runs as `new Name(...)` or as a plain call, which makes the instance itself.
duk_ret_t constructorTrampoline(duk_context *ctx) {
  t_jscontext *cx;
  JsNativeEntry *e = enterNative(ctx, cx, &JsNativeEntry::fn);
  duk_idx_t argc = duk_get_top(ctx);
  bool constructing = duk_is_constructor_call(ctx) != 0;
  if (constructing) {
    duk_push_this(ctx);
  } else {
    duk_push_object(ctx);
    duk_push_current_function(ctx);
    duk_get_prop_string(ctx, -1, "prototype");
    if (duk_is_object(ctx, -1))
      duk_set_prototype(ctx, -3);
    else
      duk_pop(ctx);
    duk_pop(ctx);
  }
  host_jscall call{cx, ctx, argc, heapObject(ctx, argc), e, -1};
  if (!e->fn(cx, &call)) return throwFailure(ctx, cx, e);
  if (call.result >= 0 && duk_is_object(ctx, call.result)) {
    duk_dup(ctx, call.result);
    return 1;
  }
  if (constructing) return 0;
  duk_dup(ctx, argc);
  return 1;
}

duk_ret_t getterTrampoline(duk_context *ctx) {
  t_jscontext *cx;
  JsNativeEntry *e = enterNative(ctx, cx, &JsNativeEntry::get);
  t_jsvalue value;
  value.type = JSEXT_UNDEFINED;
  value.v.o = nullptr;
  if (!e->get(cx, thisObject(ctx), e->id, &value)) return throwFailure(ctx, cx, e);
  pushValue(ctx, value);
  return 1;
}

duk_ret_t setterTrampoline(duk_context *ctx) {
  t_jscontext *cx;
  JsNativeEntry *e = enterNative(ctx, cx, &JsNativeEntry::set);
  t_jsvalue value = hostjs::readValue(ctx, 0);
  if (!e->set(cx, thisObject(ctx), e->id, &value)) return throwFailure(ctx, cx, e);
  return 0;
}

// Called by Duktape with the object (and whether the heap is ending); errors are ignored there.
duk_ret_t finalizerTrampoline(duk_context *ctx) {
  t_jscontext *cx;
  JsNativeEntry *e = enterNative(ctx, cx, &JsNativeEntry::finalize);
  t_jsobject *self = heapObject(ctx, 0);
  if (self) e->finalize(cx, self);
  return 0;
}

// Gives the object at objIdx its own private slot. May throw (an object that takes no new
// properties, out of memory).
void addPrivateSlot(duk_context *ctx, duk_idx_t objIdx, void *data, long cls) {
  objIdx = duk_normalize_index(ctx, objIdx);
  duk_push_string(ctx, kPrivateKey);
  auto *slot = static_cast<PrivateSlot *>(duk_push_fixed_buffer(ctx, sizeof(PrivateSlot)));
  slot->owner = duk_get_heapptr(ctx, objIdx);
  slot->data = data;
  slot->cls = cls;
  duk_def_prop(ctx, objIdx,
               DUK_DEFPROP_HAVE_VALUE | DUK_DEFPROP_SET_WRITABLE | DUK_DEFPROP_CLEAR_ENUMERABLE |
                   DUK_DEFPROP_CLEAR_CONFIGURABLE);
}

// The private slot of obj, on top of the stack, itself (one inherited from its prototype does not
// count), or null. Pushes the slot's value, which the caller leaves to the protected call to drop.
PrivateSlot *ownPrivateSlot(duk_context *ctx, t_jsobject *obj) {
  duk_get_prop_string(ctx, -1, kPrivateKey);
  duk_size_t size = 0;
  auto *slot = static_cast<PrivateSlot *>(duk_get_buffer(ctx, -1, &size));
  return slot && size == sizeof(PrivateSlot) && slot->owner == obj ? slot : nullptr;
}

// Pushes a native function whose trampoline reaches entry index, with its name and length.
void pushNative(duk_context *ctx, duk_c_function trampoline, duk_idx_t nargs, long index, const char *name,
                long length) {
  duk_push_c_function(ctx, trampoline, nargs);
  duk_set_magic(ctx, -1, duk_int_t(index));
  duk_push_string(ctx, "name");
  duk_push_string(ctx, name);
  duk_def_prop(ctx, -3,
               DUK_DEFPROP_HAVE_VALUE | DUK_DEFPROP_FORCE | DUK_DEFPROP_CLEAR_WRITABLE |
                   DUK_DEFPROP_CLEAR_ENUMERABLE | DUK_DEFPROP_SET_CONFIGURABLE);
  duk_push_string(ctx, "length");
  duk_push_int(ctx, duk_int_t(std::clamp(length, 0L, 255L)));
  duk_def_prop(ctx, -3,
               DUK_DEFPROP_HAVE_VALUE | DUK_DEFPROP_FORCE | DUK_DEFPROP_CLEAR_WRITABLE |
                   DUK_DEFPROP_CLEAR_ENUMERABLE | DUK_DEFPROP_SET_CONFIGURABLE);
}

// Defines a method-like property (writable, configurable, not enumerated, as built-ins are) on the
// object at objIdx from the function on top of the stack, which it pops.
void defineMethod(duk_context *ctx, duk_idx_t objIdx, const char *name) {
  duk_push_string(ctx, name);
  duk_swap_top(ctx, -2);
  duk_def_prop(ctx, objIdx,
               DUK_DEFPROP_HAVE_VALUE | DUK_DEFPROP_SET_WRITABLE | DUK_DEFPROP_CLEAR_ENUMERABLE |
                   DUK_DEFPROP_SET_CONFIGURABLE);
}

// Entries of a function table, added to the context; false when they do not fit.
bool addFunctionEntries(t_jscontext *cx, const t_jsfunction *fns, long cls, std::vector<long> &indexes) {
  for (const t_jsfunction *f = fns; f && f->name; ++f) {
    if (!f->fn) return false;
    JsNativeEntry e;
    e.name = f->name;
    e.fn = f->fn;
    e.data = f->data;
    e.cls = cls;
    long index = addEntry(cx, std::move(e));
    if (index < 0) return false;
    indexes.push_back(index);
  }
  return true;
}

}  // namespace

// ---- values ----------------------------------------------------------------------------------

t_jsvalue hostjs::readValue(duk_context *ctx, duk_idx_t idx) {
  t_jsvalue v;
  v.type = JSEXT_UNDEFINED;
  v.v.o = nullptr;
  switch (duk_get_type(ctx, idx)) {
    case DUK_TYPE_NULL:
      v.type = JSEXT_NULL;
      break;
    case DUK_TYPE_BOOLEAN:
      v.type = JSEXT_BOOLEAN;
      v.v.b = duk_get_boolean(ctx, idx) ? 1 : 0;
      break;
    case DUK_TYPE_NUMBER: {
      double d = duk_get_number(ctx, idx);
      if (std::isfinite(d) && d == std::floor(d) && d >= double(INT32_MIN) && d <= double(INT32_MAX)) {
        v.type = JSEXT_INTEGER;
        v.v.i = int32_t(d);
      } else {
        v.type = JSEXT_DOUBLE;
        v.v.d = d;
      }
      break;
    }
    case DUK_TYPE_STRING:
      if (duk_is_symbol(ctx, idx)) {
        v.type = JSEXT_OTHER;
      } else {
        v.type = JSEXT_STRING;
        v.v.s = duk_get_string(ctx, idx);
      }
      break;
    case DUK_TYPE_OBJECT:
    case DUK_TYPE_BUFFER:
      v.type = JSEXT_OBJECT;
      v.v.o = static_cast<t_jsobject *>(duk_get_heapptr(ctx, idx));
      break;
    case DUK_TYPE_NONE:
    case DUK_TYPE_UNDEFINED:
      break;
    default:
      v.type = JSEXT_OTHER;
      break;
  }
  return v;
}

// ---- context life ----------------------------------------------------------------------------

namespace {
// Reached only by an error outside every protected call, which the stand-in never makes.
void fatalError(void *udata, const char *msg) {
  std::fprintf(stderr, "js: fatal engine error: %s\n", msg ? msg : "unknown");
  std::abort();
}
}  // namespace

t_jscontext *hostjs::contextNew(t_object *owner) {
  auto *cx = new t_jscontext;
  cx->owner = owner;
  cx->duk = duk_create_heap(nullptr, nullptr, nullptr, cx, fatalError);
  if (!cx->duk) {
    delete cx;
    return nullptr;
  }
  cx->natives.emplace_back();  // entry 0: what activations of no native of ours report
  // No coroutines: the engine loses the finalisers of objects collected while one runs, and a
  // class's data would then never be given back.
  struct NoThreads {
    duk_ret_t operator()(duk_context *ctx) {
      duk_get_global_string(ctx, "Duktape");
      if (duk_is_object(ctx, -1)) duk_del_prop_string(ctx, -1, "Thread");
      return 0;
    }
  } noThreads;
  if (!hostjs::protectedRun(cx->duk, noThreads)) {
    duk_destroy_heap(cx->duk);
    delete cx;
    return nullptr;
  }
  return cx;
}

void hostjs::contextFree(t_jscontext *cx) {
  if (!cx) return;
  duk_destroy_heap(cx->duk);  // finalisers run here and still find their entries
  delete cx;
}

void hostjs::callExtensions(t_jscontext *cx) {
  struct Extension {
    std::string name;
    t_symbol *nameSpace;
    t_class *cls;
    method fn;
  };
  std::vector<Extension> found;
  t_symbol *key = gensym("jsextension");
  {
    hostimpl::Registry &r = hostimpl::registry();
    std::lock_guard<std::recursive_mutex> guard(r.lock);
    for (auto &ns : r.namespaces)
      for (auto &entry : ns.second) {
        auto m = entry.second->methods.find(key);
        if (m == entry.second->methods.end() || m->second.types.empty() || m->second.types[0] != A_CANT)
          continue;
        found.push_back({entry.second->name, ns.first, entry.second, m->second.fn});
      }
  }
  std::sort(found.begin(), found.end(),
            [](const Extension &a, const Extension &b) { return a.name < b.name; });
  duk_push_global_object(cx->duk);
  auto *global = static_cast<t_jsobject *>(duk_get_heapptr(cx->duk, -1));
  duk_pop(cx->duk);
  for (const Extension &ext : found) {
    void *self = ext.cls->mnew ? object_new_typed(ext.nameSpace, gensym(ext.name.c_str()), 0, nullptr)
                               : object_alloc(ext.cls);
    if (!self) continue;
    reinterpret_cast<void (*)(t_object *, t_jscontext *, t_jsobject *)>(ext.fn)(static_cast<t_object *>(self),
                                                                                cx, global);
    object_free(self);
  }
}

// ---- defining --------------------------------------------------------------------------------

t_jsobject *jsext_defineclass(t_jscontext *cx, t_jsobject *target, const t_jsclass *cls,
                              const t_jsproperty *properties, const t_jsfunction *methods) {
  if (!cx || !target || !cls || !cls->name || !*cls->name || !cls->construct) return nullptr;
  JsNativeEntry ctorEntry;
  ctorEntry.name = cls->name;
  ctorEntry.fn = cls->construct;
  ctorEntry.finalize = cls->finalize;
  long ctorIndex = addEntry(cx, std::move(ctorEntry));
  if (ctorIndex < 0) return nullptr;
  cx->natives[size_t(ctorIndex)].cls = ctorIndex;
  struct Accessors {
    const t_jsproperty *p;
    long get, set;  // entry indexes, -1 when absent
  };
  std::vector<Accessors> props;
  for (const t_jsproperty *p = properties; p && p->name; ++p) {
    Accessors a{p, -1, -1};
    for (int which = 0; which < 2; ++which) {
      t_jsaccessor fn = which == 0 ? p->get : p->set;
      if (!fn || (which == 1 && (p->flags & JSEXT_PROP_READONLY))) continue;
      JsNativeEntry e;
      e.name = p->name;
      e.id = p->id;
      e.cls = ctorIndex;
      (which == 0 ? e.get : e.set) = fn;
      long index = addEntry(cx, std::move(e));
      if (index < 0) return nullptr;
      (which == 0 ? a.get : a.set) = index;
    }
    props.push_back(a);
  }
  std::vector<long> methodIndexes;
  if (!addFunctionEntries(cx, methods, ctorIndex, methodIndexes)) return nullptr;

  struct Define {
    t_jscontext *cx;
    t_jsobject *target;
    const t_jsclass *cls;
    const Accessors *props;
    size_t numProps;
    const t_jsfunction *methods;
    const long *methodIndexes;
    long ctorIndex;
    t_jsobject *prototype;
    duk_ret_t operator()(duk_context *ctx) {
      duk_push_heapptr(ctx, target);
      duk_idx_t targetIdx = duk_get_top_index(ctx);
      pushNative(ctx, constructorTrampoline, DUK_VARARGS, ctorIndex, cls->name, cls->nargs);
      duk_idx_t ctorIdx = duk_get_top_index(ctx);
      duk_push_object(ctx);
      duk_idx_t protoIdx = duk_get_top_index(ctx);
      // The prototype's slot exists from the start, empty, so that the host may fill it for the
      // class before any native of the class runs.
      addPrivateSlot(ctx, protoIdx, nullptr, ctorIndex);
      for (size_t i = 0; i < numProps; ++i) {
        const t_jsproperty *p = props[i].p;
        duk_uint_t flags =
            (p->flags & JSEXT_PROP_ENUMERATE) ? DUK_DEFPROP_SET_ENUMERABLE : DUK_DEFPROP_CLEAR_ENUMERABLE;
        flags |=
            (p->flags & JSEXT_PROP_PERMANENT) ? DUK_DEFPROP_CLEAR_CONFIGURABLE : DUK_DEFPROP_SET_CONFIGURABLE;
        duk_push_string(ctx, p->name);
        if (props[i].get >= 0) {
          pushNative(ctx, getterTrampoline, 0, props[i].get, p->name, 0);
          flags |= DUK_DEFPROP_HAVE_GETTER;
        }
        if (props[i].set >= 0) {
          pushNative(ctx, setterTrampoline, 1, props[i].set, p->name, 1);
          flags |= DUK_DEFPROP_HAVE_SETTER;
        }
        if (!(flags & (DUK_DEFPROP_HAVE_GETTER | DUK_DEFPROP_HAVE_SETTER))) {
          // Neither accessor: a property that reads undefined and takes no writes.
          duk_push_undefined(ctx);
          flags |= DUK_DEFPROP_HAVE_VALUE | DUK_DEFPROP_CLEAR_WRITABLE;
        }
        duk_def_prop(ctx, protoIdx, flags);
      }
      size_t m = 0;
      for (const t_jsfunction *f = methods; f && f->name; ++f, ++m) {
        pushNative(ctx, functionTrampoline, DUK_VARARGS, methodIndexes[m], f->name, f->nargs);
        defineMethod(ctx, protoIdx, f->name);
      }
      if (cls->finalize) {
        // Inherited by every instance: Duktape looks finalisers up through the prototype chain.
        pushNative(ctx, finalizerTrampoline, 2, ctorIndex, cls->name, 1);
        duk_set_finalizer(ctx, protoIdx);
      }
      duk_push_string(ctx, "constructor");
      duk_dup(ctx, ctorIdx);
      duk_def_prop(ctx, protoIdx,
                   DUK_DEFPROP_HAVE_VALUE | DUK_DEFPROP_SET_WRITABLE | DUK_DEFPROP_CLEAR_ENUMERABLE |
                       DUK_DEFPROP_SET_CONFIGURABLE);
      duk_push_string(ctx, "prototype");
      duk_dup(ctx, protoIdx);
      duk_def_prop(ctx, ctorIdx,
                   DUK_DEFPROP_HAVE_VALUE | DUK_DEFPROP_FORCE | DUK_DEFPROP_CLEAR_WRITABLE |
                       DUK_DEFPROP_CLEAR_ENUMERABLE | DUK_DEFPROP_CLEAR_CONFIGURABLE);
      prototype = static_cast<t_jsobject *>(duk_get_heapptr(ctx, protoIdx));
      duk_dup(ctx, ctorIdx);
      defineMethod(ctx, targetIdx, cls->name);
      return 0;
    }
  } define{cx, target, cls, props.data(), props.size(), methods, methodIndexes.data(), ctorIndex, nullptr};
  bool ok = hostjs::protectedRun(cx->duk, define);
  return ok ? define.prototype : nullptr;
}

long jsext_definefunctions(t_jscontext *cx, t_jsobject *target, const t_jsfunction *functions) {
  if (!cx || !target) return 0;
  std::vector<long> indexes;
  if (!addFunctionEntries(cx, functions, -1, indexes)) return 0;
  struct Define {
    t_jsobject *target;
    const t_jsfunction *functions;
    const long *indexes;
    duk_ret_t operator()(duk_context *ctx) {
      duk_push_heapptr(ctx, target);
      duk_idx_t targetIdx = duk_get_top_index(ctx);
      size_t i = 0;
      for (const t_jsfunction *f = functions; f && f->name; ++f, ++i) {
        pushNative(ctx, functionTrampoline, DUK_VARARGS, indexes[i], f->name, f->nargs);
        defineMethod(ctx, targetIdx, f->name);
      }
      return 0;
    }
  } define{target, functions, indexes.data()};
  return hostjs::protectedRun(cx->duk, define) ? 1 : 0;
}

// ---- objects ---------------------------------------------------------------------------------

t_jsobject *jsext_getprototype(t_jscontext *cx, t_jsobject *obj) {
  if (!cx || !obj) return nullptr;
  struct Get {
    t_jsobject *obj, *proto;
    duk_ret_t operator()(duk_context *ctx) {
      duk_push_heapptr(ctx, obj);
      duk_get_prototype(ctx, -1);
      proto = heapObject(ctx, -1);
      return 0;
    }
  } get{obj, nullptr};
  return hostjs::protectedRun(cx->duk, get) ? get.proto : nullptr;
}

void *jsext_getprivate(t_jscontext *cx, t_jsobject *obj) {
  if (!cx || !obj) return nullptr;
  struct Get {
    t_jsobject *obj;
    long cls;
    void *data;
    duk_ret_t operator()(duk_context *ctx) {
      duk_push_heapptr(ctx, obj);
      PrivateSlot *slot = ownPrivateSlot(ctx, obj);
      if (slot && (cls < 0 || slot->cls == cls)) data = slot->data;
      return 0;
    }
  } get{obj, runningClass(cx), nullptr};
  return hostjs::protectedRun(cx->duk, get) ? get.data : nullptr;
}

long jsext_setprivate(t_jscontext *cx, t_jsobject *obj, void *data) {
  if (!cx || !obj) return 0;
  struct Set {
    t_jsobject *obj;
    long cls;
    void *data;
    duk_ret_t operator()(duk_context *ctx) {
      duk_push_heapptr(ctx, obj);
      if (!duk_is_object(ctx, -1)) return DUK_RET_TYPE_ERROR;
      if (PrivateSlot *slot = ownPrivateSlot(ctx, obj)) {
        // Another class's object keeps its data.
        if (cls >= 0 && slot->cls != cls) return DUK_RET_TYPE_ERROR;
        slot->data = data;
        return 0;
      }
      if (data) addPrivateSlot(ctx, -2, data, cls);  // throws on an object that takes no new properties
      return 0;
    }
  } set{obj, runningClass(cx), data};
  return hostjs::protectedRun(cx->duk, set) ? 1 : 0;
}

long jsext_isarray(t_jscontext *cx, t_jsobject *obj) { return jsext_arraylength(cx, obj) >= 0 ? 1 : 0; }

long jsext_arraylength(t_jscontext *cx, t_jsobject *obj) {
  if (!cx || !obj) return -1;
  struct Length {
    t_jsobject *obj;
    long length;
    duk_ret_t operator()(duk_context *ctx) {
      duk_push_heapptr(ctx, obj);
      if (duk_is_array(ctx, -1)) length = long(duk_get_length(ctx, -1));
      return 0;
    }
  } length{obj, -1};
  return hostjs::protectedRun(cx->duk, length) ? length.length : -1;
}

long jsext_getelement(t_jscontext *cx, t_jsobject *obj, long index, t_jsvalue *value) {
  if (value) {
    value->type = JSEXT_UNDEFINED;
    value->v.o = nullptr;
  }
  if (!cx || !obj || !value || index < 0 || index > long(0xFFFFFFFEL)) return 0;
  struct Get {
    t_jsobject *obj;
    duk_uarridx_t index;
    duk_ret_t operator()(duk_context *ctx) {
      duk_push_heapptr(ctx, obj);
      duk_get_prop_index(ctx, -1, index);  // getters may run and throw: hence the protection
      return 1;
    }
  } get{obj, duk_uarridx_t(index)};
  duk_context *ctx = cx->duk;
  duk_idx_t top = duk_get_top(ctx);
  bool ok = hostjs::protectedCall(ctx, get);
  if (ok) {
    *value = hostjs::readValue(ctx, -1);
    if (value->type == JSEXT_STRING) {
      cx->elementText = value->v.s;
      value->v.s = cx->elementText.c_str();
    }
  }
  duk_set_top(ctx, top);
  return ok ? 1 : 0;
}

// ---- the running call ------------------------------------------------------------------------

long jsext_argc(t_jscall *call) { return call ? long(call->argc) : 0; }

t_jsvalue jsext_arg(t_jscall *call, long index) {
  if (!call || index < 0 || index >= long(call->argc)) {
    t_jsvalue v;
    v.type = JSEXT_UNDEFINED;
    v.v.o = nullptr;
    return v;
  }
  return hostjs::readValue(call->ctx, duk_idx_t(index));
}

t_jsobject *jsext_this(t_jscall *call) { return call ? call->self : nullptr; }

void *jsext_calldata(t_jscall *call) { return call && call->entry ? call->entry->data : nullptr; }

const char *jsext_callname(t_jscall *call) { return call && call->entry ? call->entry->name.c_str() : ""; }

long jsext_return(t_jscall *call, const t_jsvalue *value) {
  if (!call || !value) return 0;
  struct Push {
    const t_jsvalue *value;
    duk_ret_t operator()(duk_context *ctx) {
      pushValue(ctx, *value);
      return 1;
    }
  } push{value};
  duk_context *ctx = call->ctx;
  duk_idx_t top = duk_get_top(ctx);
  if (!hostjs::protectedCall(ctx, push)) {
    duk_set_top(ctx, top);
    return 0;
  }
  call->result = duk_get_top_index(ctx);  // stays on the call's stack until the trampoline returns
  return 1;
}

// ---- errors and owner ------------------------------------------------------------------------

void jsext_error(t_jscontext *cx, const char *fmt, ...) {
  if (!cx || !fmt) return;
  va_list ap;
  va_start(ap, fmt);
  std::vsnprintf(cx->error, sizeof cx->error, fmt, ap);
  va_end(ap);
  for (char *c = cx->error; *c; ++c)
    if (*c == '\n' || *c == '\r') *c = ' ';
  cx->hasError = true;
}

t_object *jsext_owner(t_jscontext *cx) { return cx ? cx->owner : nullptr; }
