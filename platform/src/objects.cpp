// Classes, objects, message dispatch with the host's conversions, inlets and outlets.
#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <cstring>
#include <new>

#include "object_internal.h"

namespace hostimpl {

Registry &registry() {
  static Registry *r = new Registry;  // never destroyed: modules may post from static destructors
  return *r;
}

bool isLive(const void *x) {
  if (!x) return false;
  Registry &r = registry();
  std::shared_lock<std::shared_mutex> guard(r.liveLock);
  return r.live.count(static_cast<t_object *>(const_cast<void *>(x))) != 0;
}

host_class *classOf(const void *x) {
  if (!x) return nullptr;
  Registry &r = registry();
  std::shared_lock<std::shared_mutex> guard(r.liveLock);
  auto *o = static_cast<t_object *>(const_cast<void *>(x));
  if (!r.live.count(o)) return nullptr;
  return o->o_host->cls;
}

const char *objectClassName(t_object *x) {
  host_class *c = classOf(x);
  return c ? c->sym->s_name : nullptr;
}

host_class *internalClass(const char *name, long size, method mfree) {
  Registry &r = registry();
  std::lock_guard<std::recursive_mutex> guard(r.lock);
  auto &ns = r.namespaces[gensym("nobox")];
  auto found = ns.find(gensym(name));
  if (found != ns.end()) return found->second;
  t_class *c = class_new(name, nullptr, mfree, size, nullptr, 0, 0);
  c->nameSpace = gensym("nobox");
  c->internal = true;
  ns[c->sym] = c;
  return c;
}

t_class *registerHostClass(t_symbol *nameSpace, t_class *c, bool internal) {
  if (class_register(nameSpace, c) != MAX_ERR_NONE) {
    class_free(c);
    return nullptr;
  }
  c->internal = internal;
  return c;
}

}  // namespace hostimpl

using namespace hostimpl;

namespace {

std::vector<short> readTypes(va_list ap) {
  std::vector<short> types;
  for (;;) {
    int t = va_arg(ap, int);
    if (t == A_NOTHING) break;
    types.push_back(short(t));
    if (types.size() > 16) break;  // a list without its terminating 0
  }
  return types;
}

// One converted argument of a typed call: a word (integer or pointer) or a float.
struct TypedArg {
  enum Kind { Word, Float } kind;
  intptr_t word;
  double f;
};

constexpr int kMaxTyped = 7;  // the object plus six typed arguments

// Integers and pointers travel alike (the same registers and stack slots on every 64-bit calling
// convention we run on), so only the float positions need their own instantiation: 2^7 of them
// rather than 3^7, which keeps this unit quick to compile.
static_assert(sizeof(void *) == sizeof(t_atom_long) && sizeof(intptr_t) == sizeof(t_atom_long));

// Calls fn with exactly the C types of its argument list, so that floats land where a float
// parameter expects them on every calling convention.
template <typename R, typename... Done>
R callTyped(method fn, const TypedArg *args, int n, Done... done) {
  if (n == 0) return reinterpret_cast<R (*)(Done...)>(fn)(done...);
  if constexpr (sizeof...(Done) < kMaxTyped) {
    if (args->kind == TypedArg::Float) return callTyped<R>(fn, args + 1, n - 1, done..., args->f);
    return callTyped<R>(fn, args + 1, n - 1, done..., args->word);
  }
  return R();
}

enum class Convert { Ok, Missing, Bad, TooMany, Extra };

// Converts atoms to a typed argument list as the host does: numbers convert both ways, a missing
// defaulted argument is 0 or the empty symbol, a required one is an error, and so is an atom past
// the last argument (the method is not called with part of what was sent).
Convert convertArgs(const std::vector<short> &types, long ac, const t_atom *av, std::vector<TypedArg> &out,
                    size_t *bad) {
  if (types.size() >= size_t(kMaxTyped)) return Convert::TooMany;
  for (size_t i = 0; i < types.size(); ++i) {
    short t = types[i];
    const t_atom *a = long(i) < ac ? av + i : nullptr;
    *bad = i;
    if (!a && (t == A_LONG || t == A_FLOAT || t == A_SYM || t == A_OBJ)) return Convert::Missing;
    bool number = !a || a->a_type == A_LONG || a->a_type == A_FLOAT;  // the getters read null as 0
    switch (t) {
      case A_LONG:
      case A_DEFLONG:
        if (!number) return Convert::Bad;
        out.push_back({TypedArg::Word, intptr_t(atom_getlong(a)), 0});
        break;
      case A_FLOAT:
      case A_DEFFLOAT:
        if (!number) return Convert::Bad;
        out.push_back({TypedArg::Float, 0, atom_getfloat(a)});
        break;
      case A_SYM:
      case A_DEFSYM:
        if (a && a->a_type != A_SYM) return Convert::Bad;
        out.push_back({TypedArg::Word, reinterpret_cast<intptr_t>(a ? a->a_w.w_sym : gensym("")), 0});
        break;
      case A_OBJ:
        if (a->a_type != A_OBJ) return Convert::Bad;
        out.push_back({TypedArg::Word, reinterpret_cast<intptr_t>(a->a_w.w_obj), 0});
        break;
      default:
        return Convert::Bad;
    }
  }
  *bad = types.size();
  return size_t(ac) > types.size() ? Convert::Extra : Convert::Ok;
}

bool isGimme(const std::vector<short> &types) { return types.size() == 1 && types[0] == A_GIMME; }

// Reports a conversion failure on the object.
void reportConvert(t_object *x, t_symbol *s, Convert c, size_t index) {
  if (c == Convert::Missing)
    object_error(x, "missing argument %d for message '%s'", int(index) + 1, s->s_name);
  else if (c == Convert::TooMany)
    object_error(x, "too many typed arguments for message '%s'", s->s_name);
  else if (c == Convert::Extra)
    object_error(x, "extra arguments for message '%s'", s->s_name);
  else
    object_error(x, "bad argument %d for message '%s'", int(index) + 1, s->s_name);
}

// Calls one method with the message; false when it could not be called.
bool callMethod(t_object *x, const HostMethod &m, t_symbol *s, long ac, t_atom *av, t_atom *rv) {
  if (m.types.size() == 1 && m.types[0] == A_GIMMEBACK) {
    t_atom dummy;
    reinterpret_cast<t_max_err (*)(t_object *, t_symbol *, long, t_atom *, t_atom *)>(m.fn)(x, s, ac, av,
                                                                                            rv ? rv : &dummy);
    return true;
  }
  if (isGimme(m.types)) {
    reinterpret_cast<void (*)(t_object *, t_symbol *, long, t_atom *)>(m.fn)(x, s, ac, av);
    return true;
  }
  if (!m.types.empty() && m.types[0] == A_CANT) {
    object_error(x, "message '%s' cannot be sent to this object", s->s_name);
    return false;
  }
  std::vector<TypedArg> args;
  size_t bad = 0;
  Convert c = convertArgs(m.types, ac, av, args, &bad);
  if (c != Convert::Ok) {
    reportConvert(x, s, c, bad);
    return false;
  }
  callTyped<void *>(m.fn, args.data(), int(args.size()), reinterpret_cast<intptr_t>(x));
  return true;
}

const HostMethod *findMethod(host_class *c, t_symbol *s) {
  auto it = c->methods.find(s);
  return it == c->methods.end() ? nullptr : &it->second;
}

// Dispatch with the fallbacks; returns 0 when something answered, 1 when nothing did, -1 when a
// method was found but its arguments were refused (already reported).
int dispatch(t_object *x, host_class *c, t_symbol *s, long ac, t_atom *av, t_atom *rv) {
  static t_symbol *s_int = gensym("int"), *s_float = gensym("float"), *s_list = gensym("list"),
                  *s_anything = gensym("anything"), *s_bang = gensym("bang");
  if (const HostMethod *m = findMethod(c, s)) return callMethod(x, *m, s, ac, av, rv) ? 0 : -1;
  if (s == s_int || s == s_float) {
    t_symbol *other = s == s_int ? s_float : s_int;
    if (const HostMethod *m = findMethod(c, other)) return callMethod(x, *m, other, ac, av, rv) ? 0 : -1;
    if (const HostMethod *m = findMethod(c, s_list)) return callMethod(x, *m, s_list, ac, av, rv) ? 0 : -1;
  } else if (s == s_list) {
    // A list of one atom is that atom's own message.
    if (ac == 1 && (av[0].a_type == A_LONG || av[0].a_type == A_FLOAT))
      return dispatch(x, c, av[0].a_type == A_LONG ? s_int : s_float, 1, av, rv);
    if (ac == 1 && av[0].a_type == A_SYM) return dispatch(x, c, av[0].a_w.w_sym, 0, nullptr, rv);
    if (ac == 0) return dispatch(x, c, s_bang, 0, nullptr, rv);
  } else if (host_attr *a = findAttr(c, s)) {
    return attrSetFromMessage(x, a, ac, av) == MAX_ERR_NONE ? 0 : -1;
  }
  if (const HostMethod *m = findMethod(c, s_anything)) {
    // "anything" is a gimme in practice; a typed one gets the atoms only.
    return callMethod(x, *m, s, ac, av, rv) ? 0 : -1;
  }
  return 1;
}

// Each thread counts how deep its sends are nested, so that a feedback loop fails loudly. Once the
// limit is hit the whole chain of sends stops until it has unwound: a loop that fans out would
// otherwise retry at every level and never end.
thread_local int sendDepth = 0;
thread_local bool sendOverflow = false;
constexpr int kMaxSendDepth = 256;

// Hands a message from an outlet to every connection, or to the host when there is none.
void *sendOut(void *o, t_symbol *s, long ac, t_atom *av) {
  auto *out = static_cast<host_outlet *>(o);
  if (!out) return nullptr;
  std::vector<HostConnection> targets;
  long index = 0;
  {
    Registry &r = registry();
    std::lock_guard<std::recursive_mutex> guard(r.lock);
    if (!r.live.count(out->owner)) return nullptr;
    targets = out->connections;
    auto &outs = out->owner->o_host->outlets;
    for (size_t i = 0; i < outs.size(); ++i)
      if (outs[i] == out) index = long(i);
  }
  if (sendOverflow) return nullptr;
  if (sendDepth >= kMaxSendDepth) {
    sendOverflow = true;
    object_error(out->owner, "stack overflow: message '%s' out of outlet %ld not sent (feedback loop?)",
                 s->s_name, index);
    return nullptr;
  }
  if (targets.empty()) {
    unconnectedOutput(out->owner, index, s, ac, av);
    return nullptr;
  }
  ++sendDepth;
  for (const HostConnection &c : targets) {
    if (sendOverflow) break;
    if (!isLive(c.dst)) continue;  // freed by an earlier receiver of this message
    inlet_typedmess(c.dst, c.inlet, s, ac, av);
  }
  if (--sendDepth == 0) sendOverflow = false;
  return nullptr;
}

}  // namespace

namespace hosttest {

std::vector<std::string> registeredClasses(const char *nameSpace) {
  std::vector<std::string> names;
  Registry &r = registry();
  std::lock_guard<std::recursive_mutex> guard(r.lock);
  auto ns = r.namespaces.find(gensym(nameSpace));
  if (ns != r.namespaces.end())
    for (auto &entry : ns->second)
      if (!entry.second->internal) names.push_back(entry.first->s_name);
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::string> classMessages(const char *nameSpace, const char *className, bool calls) {
  std::vector<std::string> names;
  t_class *c = class_findbyname(gensym(nameSpace), gensym(className));
  if (!c) return names;
  for (auto &entry : c->methods)
    if (calls || entry.second.types.empty() || entry.second.types[0] != A_CANT)
      names.push_back(entry.first->s_name);
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace hosttest

// ---- classes -------------------------------------------------------------------------------

t_class *class_new(const char *name, method mnew, method mfree, long size, method mmenu, int type, ...) {
  if (!name || !*name) return nullptr;
  auto *c = new host_class;
  c->name = name;
  c->sym = gensym(name);
  c->mnew = mnew;
  c->mfree = mfree;
  c->size = size < long(sizeof(t_object)) ? long(sizeof(t_object)) : size;
  va_list ap;
  va_start(ap, type);
  if (type != A_NOTHING) {
    c->newTypes.push_back(type);
    std::vector<short> rest = readTypes(ap);
    c->newTypes.insert(c->newTypes.end(), rest.begin(), rest.end());
  }
  va_end(ap);
  return c;
}

t_max_err class_addmethod(t_class *c, method m, const char *name, ...) {
  if (!c || !m || !name) return MAX_ERR_GENERIC;
  va_list ap;
  va_start(ap, name);
  HostMethod hm{m, readTypes(ap)};
  va_end(ap);
  c->methods[gensym(name)] = hm;
  return MAX_ERR_NONE;
}

t_max_err class_register(t_symbol *name_space, t_class *c) {
  if (!c || !name_space) return MAX_ERR_GENERIC;
  Registry &r = registry();
  {
    std::lock_guard<std::recursive_mutex> guard(r.lock);
    auto &ns = r.namespaces[name_space];
    if (!ns.count(c->sym)) {
      ns[c->sym] = c;
      c->nameSpace = name_space;
      return MAX_ERR_NONE;
    }
  }
  error("class '%s' is already registered in namespace '%s'", c->sym->s_name, name_space->s_name);
  return MAX_ERR_GENERIC;
}

t_max_err class_free(t_class *c) {
  if (!c) return MAX_ERR_GENERIC;
  if (c->nameSpace) return MAX_ERR_GENERIC;  // registered classes live as long as the process
  for (host_attr *a : c->attrs) freeAttr(a);
  delete c;
  return MAX_ERR_NONE;
}

t_class *class_findbyname(t_symbol *name_space, t_symbol *classname) {
  if (!name_space || !classname) return nullptr;
  Registry &r = registry();
  std::lock_guard<std::recursive_mutex> guard(r.lock);
  auto ns = r.namespaces.find(name_space);
  if (ns == r.namespaces.end()) return nullptr;
  auto c = ns->second.find(classname);
  return c == ns->second.end() ? nullptr : c->second;
}

t_symbol *class_nameget(t_class *c) { return c ? c->sym : nullptr; }

// ---- objects -------------------------------------------------------------------------------

void *object_alloc(t_class *c) {
  if (!c) return nullptr;
  auto *x = static_cast<t_object *>(sysmem_newptrclear(c->size));
  if (!x) return nullptr;
  x->o_host = new host_object;
  x->o_host->cls = c;
  x->o_magic = OB_MAGIC;
  {
    Registry &r = registry();
    std::lock_guard<std::recursive_mutex> guard(r.lock);
    std::unique_lock<std::shared_mutex> liveGuard(r.liveLock);
    r.live.insert(x);
  }
  attrApplyDefaults(x, c);
  return x;
}

void *object_new_typed(t_symbol *name_space, t_symbol *classname, long ac, t_atom *av) {
  if (!name_space || !classname) return nullptr;
  t_class *c = class_findbyname(name_space, classname);
  if (!c) {
    // The module of a class may not be loaded yet: look for it by the class's name.
    extern bool hostLoadModuleForClass(t_symbol *);
    if (hostLoadModuleForClass(classname)) c = class_findbyname(name_space, classname);
  }
  if (!c) {
    error("no such object '%s'", classname->s_name);
    return nullptr;
  }
  if (!c->mnew) {
    error("class '%s' has no constructor", classname->s_name);
    return nullptr;
  }
  void *x = nullptr;
  if (isGimme(c->newTypes)) {
    x = reinterpret_cast<void *(*)(t_symbol *, long, t_atom *)>(c->mnew)(classname, ac, av);
  } else {
    std::vector<TypedArg> args;
    size_t bad = 0;
    Convert conv = convertArgs(c->newTypes, ac, av, args, &bad);
    if (conv != Convert::Ok) {
      error("%s argument %d for new object '%s'", conv == Convert::Missing ? "missing" : "bad", int(bad) + 1,
            classname->s_name);
      return nullptr;
    }
    if (args.empty())
      x = reinterpret_cast<void *(*)()>(c->mnew)();
    else
      x = callTyped<void *>(c->mnew, args.data(), int(args.size()));
  }
  if (!x) error("could not create object '%s'", classname->s_name);
  return x;
}

t_max_err object_free(void *p) {
  auto *x = static_cast<t_object *>(p);
  Registry &r = registry();
  {
    std::lock_guard<std::recursive_mutex> guard(r.lock);
    if (!x || !r.live.count(x) || x->o_host->freeing) return MAX_ERR_INVALID_PTR;
    x->o_host->freeing = true;
  }
  host_class *c = x->o_host->cls;
  object_notify(x, gensym("free"), nullptr);
  cancelScheduled(x);
  if (c->mfree) reinterpret_cast<void (*)(t_object *)>(c->mfree)(x);
  t_object *patcher;
  {
    std::lock_guard<std::recursive_mutex> guard(r.lock);
    patcher = x->o_host->patcher;
  }
  if (patcher) leavePatcher(patcher, x);
  forgetBindings(x);
  freeOwnedScheduled(x);
  host_object *h = x->o_host;
  {
    std::lock_guard<std::recursive_mutex> guard(r.lock);
    // Cut connections both ways.
    for (host_outlet *in : h->incoming)
      std::erase_if(in->connections, [x](const HostConnection &conn) { return conn.dst == x; });
    for (host_outlet *out : h->outlets) {
      for (const HostConnection &conn : out->connections) std::erase(conn.dst->o_host->incoming, out);
      delete out;
    }
    std::unique_lock<std::shared_mutex> liveGuard(r.liveLock);
    r.live.erase(x);
  }
  delete h;
  x->o_host = nullptr;
  x->o_magic = 0;
  sysmem_freeptr(x);
  return MAX_ERR_NONE;
}

t_symbol *object_classname(void *x) {
  host_class *c = classOf(x);
  return c ? c->sym : nullptr;
}

t_class *object_class(void *x) { return classOf(x); }

long object_isvalid(void *x) { return isLive(x) ? 1 : 0; }

long object_classname_compare(void *x, t_symbol *classname) {
  host_class *c = classOf(x);
  return c && c->sym == classname ? 1 : 0;
}

method object_getmethod(void *x, t_symbol *s) {
  host_class *c = classOf(x);
  if (!c || !s) return nullptr;
  const HostMethod *m = findMethod(c, s);
  return m ? m->fn : nullptr;
}

namespace {
t_max_err deliver(void *p, long inlet, t_symbol *s, long ac, t_atom *av, t_atom *rv);

// The messages this thread is delivering, innermost last: the inlet an object is being called
// through belongs to the thread that calls it, so threads sending to one object at once each see
// their own.
struct Delivery {
  const t_object *object;
  long inlet;
};
thread_local std::vector<Delivery> deliveries;
}  // namespace

t_max_err object_method_typed(void *x, t_symbol *s, long ac, t_atom *av, t_atom *rv) {
  return deliver(x, 0, s, ac, av, rv);
}

t_max_err inlet_typedmess(void *x, long inlet, t_symbol *s, long ac, t_atom *av) {
  return deliver(x, inlet, s, ac, av, nullptr);
}

namespace {
t_max_err deliver(void *p, long inlet, t_symbol *s, long ac, t_atom *av, t_atom *rv) {
  auto *x = static_cast<t_object *>(p);
  host_class *c = classOf(x);
  if (!c || !s) return MAX_ERR_INVALID_PTR;
  if (ac < 0) ac = 0;
  if (ac > 0 && !av) return MAX_ERR_GENERIC;
  t_symbol *sel = s;
  if (inlet > 0) {
    HostInlet in{HostInlet::Proxy, 0};
    {
      Registry &r = registry();
      std::lock_guard<std::recursive_mutex> guard(r.lock);
      if (size_t(inlet) > x->o_host->inlets.size()) {
        object_error(x, "no inlet %ld", inlet);
        return MAX_ERR_GENERIC;
      }
      in = x->o_host->inlets[size_t(inlet - 1)];
    }
    static t_symbol *s_int = gensym("int"), *s_float = gensym("float"), *s_list = gensym("list");
    if (in.kind != HostInlet::Proxy) {
      // A number inlet takes one number, as its "in<n>" or "ft<n>" method.
      if (!((s == s_int || s == s_float || s == s_list) && ac >= 1 &&
            (av[0].a_type == A_LONG || av[0].a_type == A_FLOAT))) {
        object_error(x, "inlet %ld expects a number", inlet);
        return MAX_ERR_GENERIC;
      }
      char name[16];
      std::snprintf(name, sizeof name, "%s%d", in.kind == HostInlet::Int ? "in" : "ft", int(in.n));
      sel = gensym(name);
      ac = 1;
    }
  }
  deliveries.push_back({x, inlet});
  int result = dispatch(x, c, sel, ac, av, rv);
  deliveries.pop_back();
  if (result == 1) object_error(x, "doesn't understand '%s'", s->s_name);
  return result == 0 ? MAX_ERR_NONE : MAX_ERR_GENERIC;
}
}  // namespace

// ---- inlets and outlets ----------------------------------------------------------------------

namespace {
void *addInlet(void *p, HostInlet::Kind kind, short n) {
  auto *x = static_cast<t_object *>(p);
  Registry &r = registry();
  std::lock_guard<std::recursive_mutex> guard(r.lock);
  if (!r.live.count(x)) return nullptr;
  x->o_host->inlets.push_back({kind, n});
  return reinterpret_cast<void *>(x->o_host->inlets.size());  // an opaque handle, never dereferenced
}
}  // namespace

void *inlet_new(void *x, const char *type) { return addInlet(x, HostInlet::Proxy, 0); }
void *intin(void *x, short n) { return addInlet(x, HostInlet::Int, n); }
void *floatin(void *x, short n) { return addInlet(x, HostInlet::Float, n); }

long proxy_getinlet(t_object *x) {
  for (auto d = deliveries.rbegin(); d != deliveries.rend(); ++d)
    if (d->object == x) return d->inlet;
  return 0;
}

void *outlet_new(void *p, const char *type) {
  auto *x = static_cast<t_object *>(p);
  Registry &r = registry();
  std::lock_guard<std::recursive_mutex> guard(r.lock);
  if (!r.live.count(x)) return nullptr;
  auto *o = new host_outlet{x, {}};
  o->signal = type && std::strcmp(type, "signal") == 0;
  x->o_host->outlets.insert(x->o_host->outlets.begin(), o);  // made right to left
  return o;
}

void *outlet_bang(void *o) { return sendOut(o, gensym("bang"), 0, nullptr); }

void *outlet_int(void *o, t_atom_long n) {
  t_atom a;
  atom_setlong(&a, n);
  return sendOut(o, gensym("int"), 1, &a);
}

void *outlet_float(void *o, double f) {
  t_atom a;
  atom_setfloat(&a, f);
  return sendOut(o, gensym("float"), 1, &a);
}

void *outlet_list(void *o, t_symbol *s, short ac, t_atom *av) { return sendOut(o, gensym("list"), ac, av); }

void *outlet_anything(void *o, t_symbol *s, short ac, t_atom *av) {
  return sendOut(o, s ? s : gensym(""), ac, av);
}

void *outlet_atoms(void *o, short ac, t_atom *av) {
  if (ac <= 0 || !av) return outlet_bang(o);
  if (ac == 1 && av[0].a_type == A_LONG) return outlet_int(o, av[0].a_w.w_long);
  if (ac == 1 && av[0].a_type == A_FLOAT) return outlet_float(o, av[0].a_w.w_float);
  if (av[0].a_type == A_SYM) return outlet_anything(o, av[0].a_w.w_sym, short(ac - 1), av + 1);
  return outlet_list(o, nullptr, ac, av);
}

long object_getnumoutlets(void *p) {
  auto *x = static_cast<t_object *>(p);
  Registry &r = registry();
  std::lock_guard<std::recursive_mutex> guard(r.lock);
  return r.live.count(x) ? long(x->o_host->outlets.size()) : 0;
}

long object_getnuminlets(void *p) {
  auto *x = static_cast<t_object *>(p);
  Registry &r = registry();
  std::lock_guard<std::recursive_mutex> guard(r.lock);
  return r.live.count(x) ? long(x->o_host->inlets.size()) + 1 : 0;
}

namespace {
t_max_err connect(t_object *src, long outlet, t_object *dst, long inlet, bool *signal) {
  Registry &r = registry();
  std::lock_guard<std::recursive_mutex> guard(r.lock);
  if (!r.live.count(src) || !r.live.count(dst)) return MAX_ERR_INVALID_PTR;
  if (outlet < 0 || size_t(outlet) >= src->o_host->outlets.size()) return MAX_ERR_GENERIC;
  if (inlet < 0 || size_t(inlet) > dst->o_host->inlets.size()) return MAX_ERR_GENERIC;
  host_outlet *o = src->o_host->outlets[size_t(outlet)];
  for (const HostConnection &c : o->connections)
    if (c.dst == dst && c.inlet == inlet) return MAX_ERR_GENERIC;
  o->connections.push_back({dst, inlet});
  dst->o_host->incoming.push_back(o);
  *signal = o->signal;
  return MAX_ERR_NONE;
}

t_max_err disconnect(t_object *src, long outlet, t_object *dst, long inlet, bool *signal) {
  Registry &r = registry();
  std::lock_guard<std::recursive_mutex> guard(r.lock);
  if (!r.live.count(src) || !r.live.count(dst)) return MAX_ERR_INVALID_PTR;
  if (outlet < 0 || size_t(outlet) >= src->o_host->outlets.size()) return MAX_ERR_GENERIC;
  host_outlet *o = src->o_host->outlets[size_t(outlet)];
  for (size_t i = 0; i < o->connections.size(); ++i) {
    if (o->connections[i].dst == dst && o->connections[i].inlet == inlet) {
      o->connections.erase(o->connections.begin() + long(i));
      auto &inc = dst->o_host->incoming;
      for (size_t k = 0; k < inc.size(); ++k)
        if (inc[k] == o) {
          inc.erase(inc.begin() + long(k));
          break;
        }
      *signal = o->signal;
      return MAX_ERR_NONE;
    }
  }
  return MAX_ERR_GENERIC;
}
}  // namespace

// A signal connection changes the DSP graph: the chain is rebuilt once the registry is unlocked,
// since the audio thread may look objects up while it holds the chain.
t_max_err object_connect(t_object *src, long outlet, t_object *dst, long inlet) {
  bool signal = false;
  t_max_err err = connect(src, outlet, dst, inlet, &signal);
  if (err == MAX_ERR_NONE && signal) signalGraphChanged();
  return err;
}

t_max_err object_disconnect(t_object *src, long outlet, t_object *dst, long inlet) {
  bool signal = false;
  t_max_err err = disconnect(src, outlet, dst, inlet, &signal);
  if (err == MAX_ERR_NONE && signal) signalGraphChanged();
  return err;
}
