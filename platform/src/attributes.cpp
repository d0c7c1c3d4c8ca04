// Attributes: typed storage or accessors, attributes of attributes, and their setting from
// messages, "@name value" arguments and saved dictionaries.
#include <cstring>

#include "object_internal.h"

using namespace hostimpl;

namespace {

// gensym gives one pointer per distinct string, which is why type and attribute names are compared
// by pointer throughout.
t_symbol *sym(const char *s) { return gensym(s); }

// The result points into the attribute's own list, so it must not be kept across a change to that
// meta attribute. Null means absent, which differs from present but empty.
const std::vector<t_atom> *metaOf(const host_attr *a, t_symbol *name) {
  for (auto &m : a->meta)
    if (m.first == name) return &m.second;
  return nullptr;
}

bool metaFlag(const host_attr *a, const char *name) {
  const std::vector<t_atom> *m = metaOf(a, sym(name));
  return m && !m->empty() && atom_getlong(&(*m)[0]) != 0;
}

// Array elements are packed at this stride, so it must agree with the widths read by loadElement
// and written by storeElement. With offset 40, element 3 of a float32 array lies at 40 + 3 * 4 =
// 52.
size_t elementSize(t_symbol *type) {
  if (type == sym("char")) return 1;
  if (type == sym("int32")) return 4;
  if (type == sym("float32")) return 4;
  if (type == sym("atom")) return sizeof(t_atom);
  return 8;  // long, float64, symbol, object
}

// Reads one stored element into an atom.
void loadElement(const char *p, t_symbol *type, t_atom *out) {
  // Chars are read as unsigned, so a stored byte of 200 comes back as 200 and not -56.
  if (type == sym("char"))
    atom_setlong(out, *reinterpret_cast<const unsigned char *>(p));
  else if (type == sym("int32"))
    atom_setlong(out, *reinterpret_cast<const int32_t *>(p));
  else if (type == sym("long"))
    atom_setlong(out, *reinterpret_cast<const t_atom_long *>(p));
  else if (type == sym("float32"))
    atom_setfloat(out, *reinterpret_cast<const float *>(p));
  else if (type == sym("float64"))
    atom_setfloat(out, *reinterpret_cast<const double *>(p));
  else if (type == sym("symbol")) {
    // A symbol field that was never set may hold null; it is reported as the empty symbol so that
    // readers get a usable pointer.
    t_symbol *s = *reinterpret_cast<t_symbol *const *>(p);
    atom_setsym(out, s ? s : gensym(""));
  } else if (type == sym("object"))
    atom_setobj(out, *reinterpret_cast<void *const *>(p));
  else
    std::memcpy(out, p, sizeof(t_atom));
}

// Clips a number to the attribute's min and max.
t_atom clip(const host_attr *a, t_atom v) {
  if (!isNumber(v)) return v;
  const std::vector<t_atom> *lo = metaOf(a, sym("min")), *hi = metaOf(a, sym("max"));
  double f = atom_getfloat(&v);
  bool changed = false;
  // The minimum is applied first and the maximum to its result, so the maximum wins if the two
  // cross: with min 10 and max 5, a 7 becomes 10 and then 5.
  if (lo && !lo->empty() && f < atom_getfloat(&(*lo)[0])) f = atom_getfloat(&(*lo)[0]), changed = true;
  if (hi && !hi->empty() && f > atom_getfloat(&(*hi)[0])) f = atom_getfloat(&(*hi)[0]), changed = true;
  // The atom is rewritten only when a bound moved it. An untouched long thus keeps its 64 bits,
  // which a trip through double could round, and a clipped long stays a long.
  if (changed) {
    if (v.a_type == A_LONG)
      atom_setlong(&v, t_atom_long(f));
    else
      atom_setfloat(&v, f);
  }
  return v;
}

// Stores one atom; false when it does not fit the type.
bool storeElement(char *p, t_symbol *type, const t_atom &a) {
  // The atom's type is tested before memory is written, so a refused value leaves the old one in
  // place. Symbols and objects are not converted, while numbers convert freely: a float 3.7 stored
  // in a long attribute becomes 3.
  if (type == sym("symbol")) {
    if (a.a_type != A_SYM) return false;
    *reinterpret_cast<t_symbol **>(p) = a.a_w.w_sym;
  } else if (type == sym("object")) {
    if (a.a_type != A_OBJ) return false;
    *reinterpret_cast<void **>(p) = a.a_w.w_obj;
  } else if (type == sym("atom")) {
    std::memcpy(p, &a, sizeof(t_atom));
  } else {
    if (!isNumber(a)) return false;
    // The cast keeps the low eight bits, so 300 is stored as 44 unless min and max have clipped it
    // beforehand.
    if (type == sym("char"))
      *reinterpret_cast<unsigned char *>(p) = (unsigned char)atom_getlong(&a);
    else if (type == sym("int32"))
      *reinterpret_cast<int32_t *>(p) = int32_t(atom_getlong(&a));
    else if (type == sym("long"))
      *reinterpret_cast<t_atom_long *>(p) = atom_getlong(&a);
    else if (type == sym("float32"))
      *reinterpret_cast<float *>(p) = float(atom_getfloat(&a));
    else if (type == sym("float64"))
      *reinterpret_cast<double *>(p) = atom_getfloat(&a);
    else
      return false;
  }
  return true;
}

// Readies the caller's array for n atoms: allocated (sysmem, zeroed) when *ac or *av is 0, else
// n is cut to the *ac it has room for. False when out of memory.
bool sizeAtomsOut(long *ac, t_atom **av, long *n) {
  // Both must be nonzero for the caller's array to be used. With *ac at 0, a pointer already in
  // *av is overwritten by the new one, so callers start with both zeroed to get an allocation.
  if (*ac && *av) {
    if (*ac < *n) *n = *ac;
    return true;
  }
  *av = static_cast<t_atom *>(sysmem_newptrclear(long(sizeof(t_atom)) * (*n > 0 ? *n : 1)));
  return *av != nullptr;
}

t_max_err plainGet(t_object *x, host_attr *a, long *ac, t_atom **av) {
  char *base = reinterpret_cast<char *>(x);
  long n = 1;
  if (a->isArray) {
    n = a->size;
    // The live count sits in the object, where its own code can write it, so it is held between 0
    // and the declared size before it drives the read. For a size of 8, a count of 12 reads 8
    // elements and -1 reads none.
    if (a->countOffset >= 0) n = long(*reinterpret_cast<t_atom_long *>(base + a->countOffset));
    if (n < 0) n = 0;
    if (n > a->size) n = a->size;
  }
  if (!sizeAtomsOut(ac, av, &n)) return MAX_ERR_GENERIC;
  for (long i = 0; i < n; ++i)
    loadElement(base + a->offset + size_t(i) * elementSize(a->type), a->type, *av + i);
  *ac = n;
  return MAX_ERR_NONE;
}

t_max_err plainSet(t_object *x, host_attr *a, long ac, t_atom *av) {
  char *base = reinterpret_cast<char *>(x);
  // A single-valued attribute needs one value and ignores further ones, whereas an array accepts
  // an empty list.
  if (!a->isArray) {
    if (ac < 1 || !av) {
      object_error(x, "missing value for attribute '%s'", a->name->s_name);
      return MAX_ERR_GENERIC;
    }
    if (!storeElement(base + a->offset, a->type, clip(a, av[0]))) {
      object_error(x, "bad value for attribute '%s'", a->name->s_name);
      return MAX_ERR_GENERIC;
    }
    return MAX_ERR_NONE;
  }
  // Values past the declared size are dropped. If one value is refused midway, the elements before
  // it have already been written.
  long n = ac < a->size ? ac : a->size;
  for (long i = 0; i < n; ++i)
    if (!storeElement(base + a->offset + size_t(i) * elementSize(a->type), a->type, clip(a, av[i]))) {
      object_error(x, "bad value for attribute '%s'", a->name->s_name);
      return MAX_ERR_GENERIC;
    }
  // The count is updated last, once the elements are stored, so a refused value leaves it as it
  // was. An empty list sets it to 0; without a count field it changes nothing.
  if (a->countOffset >= 0) *reinterpret_cast<t_atom_long *>(base + a->countOffset) = n;
  return MAX_ERR_NONE;
}

t_max_err attrGet(t_object *x, host_attr *a, long *ac, t_atom **av) {
  // An accessor takes precedence over storage at the offset. The cast fixes the signature it must
  // have: the object, the attribute's header, then the count and array pointers.
  if (a->get)
    return t_max_err(reinterpret_cast<t_max_err (*)(t_object *, t_object *, long *, t_atom **)>(a->get)(
        x, &a->header, ac, av));
  if (a->offset < 0) return MAX_ERR_GENERIC;
  return plainGet(x, a, ac, av);
}

t_max_err attrSetNow(t_object *x, host_attr *a, long ac, t_atom *av) {
  t_max_err err;
  if (a->set)
    err = reinterpret_cast<t_max_err (*)(t_object *, t_object *, long, t_atom *)>(a->set)(x, &a->header, ac,
                                                                                          av);
  else if (a->offset >= 0)
    err = plainSet(x, a, ac, av);
  else
    return MAX_ERR_GENERIC;
  // The setter may have freed the object, so it is checked again before being notified. The
  // notification does not depend on err.
  if (isLive(x)) object_notify(x, gensym("attr_modified"), &a->header);
  return err;
}

// A deferred setting carries the attribute as the message symbol.
void deferredSet(t_object *x, t_symbol *s, long ac, t_atom *av) {
  // Time may have passed since the setting was queued, so class and attribute are looked up afresh
  // by name. Going to attrSetNow matters: attrSet would see the defer flag and queue the setting
  // again without end.
  host_class *c = classOf(x);
  if (!c) return;
  if (host_attr *a = findAttr(c, s)) attrSetNow(x, a, ac, av);
}

// An attribute of the attribute as the object sees it: its own value, else the class's. False when
// neither has one.
bool objectMeta(t_object *x, const host_attr *a, t_symbol *name, std::vector<t_atom> *out) {
  {
    Registry &r = registry();
    std::lock_guard<std::recursive_mutex> guard(r.lock);
    // o_host is read only once the object is known to be live, and the lock keeps it registered
    // while the value is copied out. A value found here hides the class's, even when it is empty.
    if (r.live.count(x)) {
      auto it = x->o_host->attrMeta.find({a->name, name});
      if (it != x->o_host->attrMeta.end()) {
        *out = it->second;
        return true;
      }
    }
  }
  const std::vector<t_atom> *m = metaOf(a, name);
  if (!m) return false;
  *out = *m;
  return true;
}

// An enumindex attribute takes one of its enum values by name, as the inspector sets it: each such
// symbol becomes its index. Anything else is left for the setter to judge.
bool mapEnumNames(t_object *x, const host_attr *a, long ac, const t_atom *av, std::vector<t_atom> *out) {
  std::vector<t_atom> style, vals;
  if (ac < 1 || !av || !objectMeta(x, a, sym("style"), &style) || style.empty() ||
      atom_getsym(&style[0]) != sym("enumindex") || !objectMeta(x, a, sym("enumvals"), &vals))
    return false;
  bool mapped = false;
  // Works on a copy so that the caller's atoms stay as they were. With enumvals off, low, high,
  // the symbol high becomes the long 2.
  out->assign(av, av + ac);
  for (t_atom &v : *out) {
    if (v.a_type != A_SYM) continue;
    for (size_t i = 0; i < vals.size(); ++i)
      if (vals[i].a_type == A_SYM && vals[i].a_w.w_sym == v.a_w.w_sym) {
        atom_setlong(&v, t_atom_long(i));
        mapped = true;
        break;
      }
  }
  // False tells attrSet to go on with the original atoms. A symbol that matched no name stays a
  // symbol, which numeric storage then refuses.
  return mapped;
}

t_max_err attrSet(t_object *x, host_attr *a, long ac, t_atom *av) {
  std::vector<t_atom> byIndex;
  // Names are mapped before any deferral, so the queued setting already carries indexes. byIndex
  // must outlive the calls below because av now points into it.
  if (mapEnumNames(x, a, ac, av, &byIndex)) av = byIndex.data();
  // A deferred setting reports success as soon as it is queued; an error from the setter does not
  // reach this caller. If both flags are set, the low-priority queue is used.
  if (a->flags & (ATTR_SET_DEFER | ATTR_SET_DEFER_LOW)) {
    // The count is passed as a short, so longer lists are cut at 32767 instead of wrapping to a
    // negative number.
    short n = short(ac > 32767 ? 32767 : ac);
    if (a->flags & ATTR_SET_DEFER_LOW)
      defer_low(x, (method)deferredSet, a->name, n, av);
    else
      defer(x, (method)deferredSet, a->name, n, av);
    return MAX_ERR_NONE;
  }
  return attrSetNow(x, a, ac, av);
}

host_attr *attrOf(void *x, t_symbol *s) {
  host_class *c = classOf(x);
  return c && s ? findAttr(c, s) : nullptr;
}

std::vector<t_atom> parseMeta(t_symbol *type, const char *text) {
  std::vector<t_atom> out;
  if (!text) return out;
  // Symbol text is taken whole, spaces included, and loses one pair of enclosing quotes. Text of
  // another type is split into atoms, so "0 10" yields two longs.
  if (type == sym("symbol")) {
    std::string t = text;
    if (t.size() >= 2 && t.front() == '"' && t.back() == '"') t = t.substr(1, t.size() - 2);
    t_atom a;
    atom_setsym(&a, gensym(t.c_str()));
    out.push_back(a);
    return out;
  }
  long ac = 0;
  t_atom *av = nullptr;
  // Starting from a null av makes atom_setparse allocate, so the array is freed here after its
  // atoms are copied.
  if (atom_setparse(&ac, &av, text) == MAX_ERR_NONE) out.assign(av, av + ac);
  sysmem_freeptr(av);
  return out;
}

}  // namespace

namespace hostimpl {

host_attr *findAttr(host_class *c, t_symbol *name) {
  for (host_attr *a : c->attrs)
    if (a->name == name) return a;
  return nullptr;
}

t_max_err attrSetFromMessage(t_object *x, host_attr *a, long ac, t_atom *av) {
  // Messages face stricter tests than object_attr_setvalueof, which checks ATTR_SET_OPAQUE alone.
  // Code can therefore still set an attribute that is readonly or opaque to the user.
  if ((a->flags & (ATTR_SET_OPAQUE | ATTR_SET_OPAQUE_USER)) || metaFlag(a, "readonly")) {
    object_error(x, "attribute '%s' cannot be set by a message", a->name->s_name);
    return MAX_ERR_GENERIC;
  }
  const t_max_err err = attrSet(x, a, ac, av);
  // An object's own setter says on the console what it refuses, as any method that refuses its
  // arguments does: the message was taken either way. Only the host's own refusals fail it.
  return a->set ? MAX_ERR_NONE : err;
}

// Writes defaults straight into storage through plainSet, so they are clipped to min and max but
// send no attr_modified. Attributes without a default or without storage keep what the object had.
void attrApplyDefaults(t_object *x, host_class *c) {
  for (host_attr *a : c->attrs) {
    const std::vector<t_atom> *d = metaOf(a, sym("default"));
    if (!d || d->empty() || a->offset < 0 || a->set) continue;  // accessors may need a built object
    std::vector<t_atom> v = *d;
    plainSet(x, a, long(v.size()), v.data());
  }
}

void freeAttr(host_attr *a) { delete a; }

}  // namespace hostimpl

// The new attribute belongs to the caller until class_addattr hands it to a class. A negative
// offset means it has no storage, so reading and setting then depend on mget and mset.
t_object *attr_offset_new(const char *name, t_symbol *type, long flags, method mget, method mset,
                          long offset) {
  if (!name || !type) return nullptr;
  auto *a = new host_attr;
  a->name = gensym(name);
  a->type = type;
  a->flags = flags;
  a->get = mget;
  a->set = mset;
  a->offset = offset;
  // Callers hold the header as a plain object, and other functions cast it back to host_attr,
  // which requires the header to stay at the start of that struct.
  return &a->header;
}

t_object *attr_offset_array_new(const char *name, t_symbol *type, long size, long flags, method mget,
                                method mset, long offset_count, long offset) {
  t_object *h = attr_offset_new(name, type, flags, mget, mset, offset);
  if (!h) return nullptr;
  auto *a = reinterpret_cast<host_attr *>(h);
  a->isArray = true;
  a->size = size < 1 ? 1 : size;
  // A negative count offset means there is no count field, and reads then return the full declared
  // size.
  a->countOffset = offset_count;
  return h;
}

t_max_err class_addattr(t_class *c, t_object *attr) {
  if (!c || !attr) return MAX_ERR_GENERIC;
  auto *a = reinterpret_cast<host_attr *>(attr);
  // Adding a name the class already has replaces the attribute in the same position, which keeps
  // the listing order. The old one is deleted, so pointers obtained earlier from class_attr_get
  // become invalid.
  for (size_t i = 0; i < c->attrs.size(); ++i)
    if (c->attrs[i]->name == a->name) {
      freeAttr(c->attrs[i]);
      c->attrs[i] = a;
      return MAX_ERR_NONE;
    }
  c->attrs.push_back(a);
  return MAX_ERR_NONE;
}

t_object *class_attr_get(t_class *c, t_symbol *attrname) {
  host_attr *a = c && attrname ? findAttr(c, attrname) : nullptr;
  return a ? &a->header : nullptr;
}

t_max_err class_attr_accessors(t_class *c, const char *attrname, method mget, method mset) {
  host_attr *a = c && attrname ? findAttr(c, gensym(attrname)) : nullptr;
  if (!a) return MAX_ERR_GENERIC;
  // Both accessors are replaced at once. Passing null for one returns that direction to direct
  // storage, provided the attribute has an offset.
  a->get = mget;
  a->set = mset;
  return MAX_ERR_NONE;
}

t_symbol *attr_getname(t_object *attr) { return attr ? reinterpret_cast<host_attr *>(attr)->name : nullptr; }
t_symbol *attr_gettype(t_object *attr) { return attr ? reinterpret_cast<host_attr *>(attr)->type : nullptr; }

t_max_err class_attr_addattr_atoms(t_class *c, const char *attrname, const char *metaname, t_symbol *type,
                                   long flags, long ac, t_atom *av) {
  host_attr *a = c && attrname && metaname ? findAttr(c, gensym(attrname)) : nullptr;
  if (!a || ac < 0 || (ac > 0 && !av)) return MAX_ERR_GENERIC;
  std::vector<t_atom> v(av, av + ac);
  t_symbol *m = gensym(metaname);
  // Setting the same meta attribute again replaces its whole list rather than extending it.
  for (auto &entry : a->meta)
    if (entry.first == m) {
      entry.second = v;
      return MAX_ERR_NONE;
    }
  a->meta.emplace_back(m, v);
  return MAX_ERR_NONE;
}

t_max_err class_attr_addattr_parse(t_class *c, const char *attrname, const char *metaname, t_symbol *type,
                                   long flags, const char *text) {
  std::vector<t_atom> v = parseMeta(type, text);
  return class_attr_addattr_atoms(c, attrname, metaname, type, flags, long(v.size()), v.data());
}

t_max_err class_attr_attr_getvalueof(t_class *c, t_symbol *attrname, t_symbol *metaname, long *ac,
                                     t_atom **av) {
  host_attr *a = c && attrname ? findAttr(c, attrname) : nullptr;
  if (!a || !ac || !av) return MAX_ERR_GENERIC;
  // Reads the class's value alone; object_attr_attr_getvalueof is the one that puts an object's
  // own value first.
  const std::vector<t_atom> *m = metaOf(a, metaname);
  if (!m) return MAX_ERR_GENERIC;
  long n = long(m->size());
  if (!sizeAtomsOut(ac, av, &n)) return MAX_ERR_GENERIC;
  // A meta attribute may be there and empty (an empty "order"): nothing to copy then.
  if (n > 0) std::memcpy(*av, m->data(), sizeof(t_atom) * size_t(n));
  *ac = n;
  return MAX_ERR_NONE;
}

t_max_err class_attr_getnames(t_class *c, long *count, t_symbol ***names) {
  if (!c || !count || !names) return MAX_ERR_GENERIC;
  *count = long(c->attrs.size());
  *names = static_cast<t_symbol **>(sysmem_newptr(long(sizeof(t_symbol *)) * (*count > 0 ? *count : 1)));
  if (!*names) return MAX_ERR_GENERIC;
  // The array is newly allocated whatever *names held, lists the names in the order they were
  // added, and is left for the caller to free.
  for (long i = 0; i < *count; ++i) (*names)[i] = c->attrs[size_t(i)]->name;
  return MAX_ERR_NONE;
}

t_max_err object_attr_getvalueof(void *x, t_symbol *s, long *ac, t_atom **av) {
  host_attr *a = attrOf(x, s);
  if (!a || !ac || !av || (a->flags & ATTR_GET_OPAQUE)) return MAX_ERR_GENERIC;
  return attrGet(static_cast<t_object *>(x), a, ac, av);
}

t_max_err object_attr_setvalueof(void *x, t_symbol *s, long ac, t_atom *av) {
  host_attr *a = attrOf(x, s);
  if (!a || (a->flags & ATTR_SET_OPAQUE) || ac < 0 || (ac > 0 && !av)) return MAX_ERR_GENERIC;
  return attrSet(static_cast<t_object *>(x), a, ac, av);
}

namespace {
bool getFirst(void *x, t_symbol *s, t_atom *out) {
  // A zero count and null array make the getter allocate, so the array is freed here on both
  // paths. The first atom is copied out before that.
  long ac = 0;
  t_atom *av = nullptr;
  if (object_attr_getvalueof(x, s, &ac, &av) != MAX_ERR_NONE) {
    if (av) sysmem_freeptr(av);
    return false;
  }
  bool ok = ac > 0;
  if (ok) *out = av[0];
  sysmem_freeptr(av);
  return ok;
}
}  // namespace

// A missing attribute, a failed getter and an empty array come back as 0, just like a stored 0.
// Callers that must tell them apart need object_attr_getvalueof.
t_atom_long object_attr_getlong(void *x, t_symbol *s) {
  t_atom a;
  return getFirst(x, s, &a) ? atom_getlong(&a) : 0;
}

t_atom_float object_attr_getfloat(void *x, t_symbol *s) {
  t_atom a;
  return getFirst(x, s, &a) ? atom_getfloat(&a) : 0;
}

t_symbol *object_attr_getsym(void *x, t_symbol *s) {
  t_atom a;
  return getFirst(x, s, &a) ? atom_getsym(&a) : gensym("");
}

t_max_err object_attr_setlong(void *x, t_symbol *s, t_atom_long v) {
  t_atom a;
  atom_setlong(&a, v);
  return object_attr_setvalueof(x, s, 1, &a);
}

t_max_err object_attr_setfloat(void *x, t_symbol *s, t_atom_float v) {
  t_atom a;
  atom_setfloat(&a, v);
  return object_attr_setvalueof(x, s, 1, &a);
}

t_max_err object_attr_setsym(void *x, t_symbol *s, t_symbol *v) {
  t_atom a;
  atom_setsym(&a, v);
  return object_attr_setvalueof(x, s, 1, &a);
}

t_max_err object_attr_setdisabled(void *p, t_symbol *s, long disabled) {
  auto *x = static_cast<t_object *>(p);
  if (!attrOf(x, s)) return MAX_ERR_GENERIC;
  Registry &r = registry();
  std::lock_guard<std::recursive_mutex> guard(r.lock);
  // attrOf ran before the lock was taken, so the object may have gone since. It is looked up again
  // under the lock before o_host is touched.
  if (!r.live.count(x)) return MAX_ERR_INVALID_PTR;
  if (disabled)
    x->o_host->disabledAttrs.insert(s);
  else
    x->o_host->disabledAttrs.erase(s);
  return MAX_ERR_NONE;
}

long object_attr_getdisabled(void *p, t_symbol *s) {
  auto *x = static_cast<t_object *>(p);
  Registry &r = registry();
  std::lock_guard<std::recursive_mutex> guard(r.lock);
  if (!r.live.count(x)) return 0;
  return x->o_host->disabledAttrs.count(s) ? 1 : 0;
}

t_max_err object_attr_attr_setvalueof(void *p, t_symbol *attrname, t_symbol *metaname, long ac, t_atom *av) {
  auto *x = static_cast<t_object *>(p);
  if (!attrOf(x, attrname) || !metaname || ac < 0 || (ac > 0 && !av)) return MAX_ERR_GENERIC;
  // The disabled state lives in its own set, not in attrMeta, so it is routed there and both ways
  // of setting it agree. An empty list means enabled.
  if (metaname == sym("disabled")) return object_attr_setdisabled(x, attrname, ac > 0 ? atom_getlong(av) : 0);
  Registry &r = registry();
  std::lock_guard<std::recursive_mutex> guard(r.lock);
  if (!r.live.count(x)) return MAX_ERR_INVALID_PTR;
  // Stores a value for this object alone, leaving the class and its other objects as they were.
  // Later calls replace the list.
  x->o_host->attrMeta[{attrname, metaname}].assign(av, av + ac);
  return MAX_ERR_NONE;
}

t_max_err object_attr_attr_getvalueof(void *p, t_symbol *attrname, t_symbol *metaname, long *ac,
                                      t_atom **av) {
  auto *x = static_cast<t_object *>(p);
  host_attr *a = attrOf(x, attrname);
  if (!a || !metaname || !ac || !av) return MAX_ERR_GENERIC;
  std::vector<t_atom> values;
  // Answered from the disabled set to match the setter, so this query succeeds even if the state
  // was never set.
  if (metaname == sym("disabled")) {
    t_atom d;
    atom_setlong(&d, object_attr_getdisabled(x, attrname));
    values.push_back(d);
  } else if (!objectMeta(x, a, metaname, &values)) {
    return MAX_ERR_GENERIC;
  }
  long n = long(values.size());
  if (!sizeAtomsOut(ac, av, &n)) return MAX_ERR_GENERIC;
  if (n > 0) std::memcpy(*av, values.data(), sizeof(t_atom) * size_t(n));
  *ac = n;
  return MAX_ERR_NONE;
}

t_max_err object_attr_addattr_parse(t_object *x, const char *attrname, const char *metaname, t_symbol *type,
                                    long, const char *text) {
  if (!attrname || !metaname) return MAX_ERR_GENERIC;
  std::vector<t_atom> v = parseMeta(type, text);
  return object_attr_attr_setvalueof(x, gensym(attrname), gensym(metaname), long(v.size()), v.data());
}

namespace {
bool isAttrKey(const t_atom &a) { return a.a_type == A_SYM && a.a_w.w_sym->s_name[0] == '@'; }

// Calls f(name, count, values) for each "@name values..." group of an argument list.
template <class F>
void forEachAttrArg(short ac, t_atom *av, F f) {
  // For 5 @size 10 20 @mode 1, the offset is 1; the first call gets size with two values and the
  // second gets mode with one. A key directly followed by another key gets a count of 0.
  for (long i = attr_args_offset(ac, av); i < ac;) {
    long j = i + 1;
    while (j < ac && !isAttrKey(av[j])) ++j;
    f(gensym(av[i].a_w.w_sym->s_name + 1), j - i - 1, av + i + 1);
    i = j;
  }
}
}  // namespace

// Gives the number of ordinary arguments before the first "@name", which is ac itself when there
// is none.
long attr_args_offset(short ac, t_atom *av) {
  if (!av) return 0;
  for (short i = 0; i < ac; ++i)
    if (isAttrKey(av[i])) return i;
  return ac < 0 ? 0 : ac;
}

void attr_args_process(void *x, short ac, t_atom *av) {
  host_class *c = classOf(x);
  if (!c || !av) return;
  forEachAttrArg(ac, av, [&](t_symbol *name, long n, t_atom *values) {
    // An unknown name is reported and the remaining groups are still applied. Known ones go
    // through attrSet, so enum names and deferral work as they do elsewhere.
    if (host_attr *a = findAttr(c, name))
      attrSet(static_cast<t_object *>(x), a, n, values);
    else
      object_error(static_cast<t_object *>(x), "no attribute '%s'", name->s_name);
  });
}

t_max_err attr_args_dictionary(t_dictionary *d, short ac, t_atom *av) {
  if (!d || (ac > 0 && !av)) return MAX_ERR_GENERIC;
  // No class is involved here, so names are not checked against attributes; that happens when
  // attr_dictionary_process reads the dictionary.
  forEachAttrArg(ac, av,
                 [d](t_symbol *name, long n, t_atom *values) { dictionary_appendatoms(d, name, n, values); });
  return MAX_ERR_NONE;
}

t_max_err attr_dictionary_process(void *x, t_dictionary *d) {
  host_class *c = classOf(x);
  if (!c || !d) return MAX_ERR_GENERIC;
  auto apply = [&](t_dictionary *from) {
    long n = 0;
    t_symbol **keys = nullptr;
    if (dictionary_getkeys(from, &n, &keys) != MAX_ERR_NONE) return;
    for (long i = 0; i < n; ++i) {
      host_attr *a = findAttr(c, keys[i]);
      long ac = 0;
      t_atom *av = nullptr;
      // Keys that name no attribute are skipped without an error, since a dictionary may hold
      // other data as well.
      if (a && dictionary_getatoms(from, keys[i], &ac, &av) == MAX_ERR_NONE) {
        std::vector<t_atom> copy(av, av + ac);  // the setter may change the dictionary
        attrSet(static_cast<t_object *>(x), a, long(copy.size()), copy.data());
      }
    }
    dictionary_freekeys(from, n, keys);
  };
  // Top-level keys are applied before the nested dictionary, so a value under
  // saved_object_attributes is set last when both name the same attribute.
  apply(d);
  t_object *saved = nullptr;
  if (dictionary_getdictionary(d, gensym("saved_object_attributes"), &saved) == MAX_ERR_NONE && saved)
    apply(reinterpret_cast<t_dictionary *>(saved));
  return MAX_ERR_NONE;
}
