// Dictionaries, linked lists and atom arrays: host objects that modules use as plain containers.
#include <algorithm>
#include <cstring>
#include <mutex>

#include "object_internal.h"

using namespace hostimpl;

// ---- dictionaries ----------------------------------------------------------------------------

namespace {

// One entry; owns child (a dictionary or any object) when set.
struct DictEntry {
  // Compared by pointer, which works because gensym returns the same symbol for the same name.
  t_symbol *key;
  // Says which of atoms, text and child carries the value; the other two stay empty.
  enum Kind { Atoms, String, Child } kind;
  std::vector<t_atom> atoms;
  std::string text;
  t_object *child = nullptr;
  // Noted when the entry is made, so that lookups can tell a dictionary from another object
  // without touching the child.
  bool childIsDictionary = false;
};

}  // namespace

// A dictionary object; owns its entries and their children. Not locked: used by one thread at a time.
struct host_dictionary_handle {
  t_object ob;
  // Held by pointer: dictionary_new creates the vector after object_alloc, and dictionaryFree
  // deletes it.
  std::vector<DictEntry> *entries;
};

namespace {

void dictionaryFree(host_dictionary_handle *d) {
  for (DictEntry &e : *d->entries)
    if (e.child) object_free(e.child);
  delete d->entries;
}

// Creates the class on first use. All dictionaries share this one pointer, and isDictionary
// compares against it to recognise them.
host_class *dictionaryClass() {
  static host_class *c = internalClass("dictionary", sizeof(host_dictionary_handle), (method)dictionaryFree);
  return c;
}

bool isDictionary(const void *d) { return d && classOf(d) == dictionaryClass(); }

// Searches from the front by key. The result points into the vector, so it holds only until an
// entry is added or removed.
DictEntry *findEntry(const t_dictionary *d, t_symbol *key) {
  if (!isDictionary(d) || !key) return nullptr;
  for (DictEntry &e : *d->entries)
    if (e.key == key) return &e;
  return nullptr;
}

// Takes over the entry's child in every case: with a bad dictionary or a null key the child is
// freed here, so the caller must not use it after that error.
t_max_err put(t_dictionary *d, DictEntry e) {
  if (!isDictionary(d) || !e.key) {
    if (e.child) object_free(e.child);
    return MAX_ERR_INVALID_PTR;
  }
  for (DictEntry &old : *d->entries)
    if (old.key == e.key) {
      // Putting the same child under its key again must not free it, since the new entry goes on
      // holding it.
      if (old.child && old.child != e.child) object_free(old.child);
      // Replaced in place, so the key keeps its position in dictionary_getkeys.
      old = std::move(e);
      return MAX_ERR_NONE;
    }
  d->entries->push_back(std::move(e));
  return MAX_ERR_NONE;
}

// Copies the atoms into a new entry. A count of 0 is allowed, even with a null av, and stores an
// entry that exists but has no atoms.
t_max_err putAtoms(t_dictionary *d, t_symbol *key, long ac, const t_atom *av) {
  if (ac < 0 || (ac > 0 && !av)) return MAX_ERR_GENERIC;
  DictEntry e{key, DictEntry::Atoms, std::vector<t_atom>(av, av + ac), {}, nullptr, false};
  return put(d, std::move(e));
}

// The single-value getters go through this, so they read only the first atom of a longer entry:
// with 3 4 5 stored, dictionary_getlong gives 3. Strings, children and empty entries give null.
const t_atom *firstAtom(const t_dictionary *d, t_symbol *key) {
  DictEntry *e = findEntry(d, key);
  return e && e->kind == DictEntry::Atoms && !e->atoms.empty() ? &e->atoms[0] : nullptr;
}

}  // namespace

t_dictionary *dictionary_new(void) {
  auto *d = static_cast<t_dictionary *>(object_alloc(dictionaryClass()));
  if (d) d->entries = new std::vector<DictEntry>;
  return d;
}

t_max_err dictionary_appendlong(t_dictionary *d, t_symbol *key, t_atom_long v) {
  t_atom a;
  atom_setlong(&a, v);
  return putAtoms(d, key, 1, &a);
}

t_max_err dictionary_appendfloat(t_dictionary *d, t_symbol *key, double v) {
  t_atom a;
  atom_setfloat(&a, v);
  return putAtoms(d, key, 1, &a);
}

t_max_err dictionary_appendsym(t_dictionary *d, t_symbol *key, t_symbol *v) {
  t_atom a;
  // A null symbol is stored as the empty one, so dictionary_getsym never hands back a null for it.
  atom_setsym(&a, v ? v : gensym(""));
  return putAtoms(d, key, 1, &a);
}

t_max_err dictionary_appendatom(t_dictionary *d, t_symbol *key, const t_atom *a) {
  return a ? putAtoms(d, key, 1, a) : t_max_err(MAX_ERR_GENERIC);
}

t_max_err dictionary_appendatoms(t_dictionary *d, t_symbol *key, long ac, const t_atom *av) {
  return putAtoms(d, key, ac, av);
}

t_max_err dictionary_appendstring(t_dictionary *d, t_symbol *key, const char *s) {
  DictEntry e{key, DictEntry::String, {}, s ? s : "", nullptr, false};
  return put(d, std::move(e));
}

t_max_err dictionary_appenddictionary(t_dictionary *d, t_symbol *key, t_object *child) {
  // A dictionary that owned itself would be freed again from within its own free. A child refused
  // here stays with the caller, unlike one that put refuses.
  if (!isDictionary(child) || child == &d->ob) return MAX_ERR_GENERIC;
  DictEntry e{key, DictEntry::Child, {}, {}, child, true};
  return put(d, std::move(e));
}

t_max_err dictionary_appendobject(t_dictionary *d, t_symbol *key, t_object *o) {
  if (!isLive(o) || o == &d->ob) return MAX_ERR_GENERIC;
  // The object may itself be a dictionary; recording that lets dictionary_getdictionary find it
  // too.
  DictEntry e{key, DictEntry::Child, {}, {}, o, isDictionary(o)};
  return put(d, std::move(e));
}

t_max_err dictionary_getlong(const t_dictionary *d, t_symbol *key, t_atom_long *v) {
  const t_atom *a = firstAtom(d, key);
  // Longs and floats both count as numbers here and are converted on reading; on failure v is left
  // untouched.
  if (!a || !v || (a->a_type != A_LONG && a->a_type != A_FLOAT)) return MAX_ERR_GENERIC;
  *v = atom_getlong(a);
  return MAX_ERR_NONE;
}

t_max_err dictionary_getfloat(const t_dictionary *d, t_symbol *key, double *v) {
  const t_atom *a = firstAtom(d, key);
  if (!a || !v || (a->a_type != A_LONG && a->a_type != A_FLOAT)) return MAX_ERR_GENERIC;
  *v = atom_getfloat(a);
  return MAX_ERR_NONE;
}

t_max_err dictionary_getsym(const t_dictionary *d, t_symbol *key, t_symbol **v) {
  const t_atom *a = firstAtom(d, key);
  if (!a || !v || a->a_type != A_SYM) return MAX_ERR_GENERIC;
  *v = a->a_w.w_sym;
  return MAX_ERR_NONE;
}

t_max_err dictionary_getatom(const t_dictionary *d, t_symbol *key, t_atom *out) {
  const t_atom *a = firstAtom(d, key);
  if (!a || !out) return MAX_ERR_GENERIC;
  *out = *a;
  return MAX_ERR_NONE;
}

// Gives out the dictionary's own storage, not a copy: the caller must not free it, and it holds
// only until the entry is replaced or removed.
t_max_err dictionary_getatoms(const t_dictionary *d, t_symbol *key, long *ac, t_atom **av) {
  DictEntry *e = findEntry(d, key);
  if (!e || e->kind != DictEntry::Atoms || !ac || !av) return MAX_ERR_GENERIC;
  *ac = long(e->atoms.size());
  *av = e->atoms.data();
  return MAX_ERR_NONE;
}

t_max_err dictionary_getstring(const t_dictionary *d, t_symbol *key, const char **s) {
  DictEntry *e = findEntry(d, key);
  if (!e || !s) return MAX_ERR_GENERIC;
  // A string entry gives its text, and an entry of exactly one symbol gives that symbol's name; a
  // list that begins with a symbol is refused.
  if (e->kind == DictEntry::String) *s = e->text.c_str();
  else if (e->kind == DictEntry::Atoms && e->atoms.size() == 1 && e->atoms[0].a_type == A_SYM)
    *s = e->atoms[0].a_w.w_sym->s_name;
  else return MAX_ERR_GENERIC;
  return MAX_ERR_NONE;
}

t_max_err dictionary_getdictionary(const t_dictionary *d, t_symbol *key, t_object **child) {
  DictEntry *e = findEntry(d, key);
  if (!e || e->kind != DictEntry::Child || !e->childIsDictionary || !child) return MAX_ERR_GENERIC;
  *child = e->child;
  return MAX_ERR_NONE;
}

// Finds an owned child or the object in a single-atom entry. Neither changes owner, so the caller
// must not free the result.
t_max_err dictionary_getobject(const t_dictionary *d, t_symbol *key, t_object **o) {
  DictEntry *e = findEntry(d, key);
  if (!e || !o) return MAX_ERR_GENERIC;
  if (e->kind == DictEntry::Child) *o = e->child;
  else if (e->kind == DictEntry::Atoms && e->atoms.size() == 1 && e->atoms[0].a_type == A_OBJ)
    *o = e->atoms[0].a_w.w_obj;
  else return MAX_ERR_GENERIC;
  return MAX_ERR_NONE;
}

long dictionary_hasentry(const t_dictionary *d, t_symbol *key) { return findEntry(d, key) ? 1 : 0; }

long dictionary_entryisdictionary(const t_dictionary *d, t_symbol *key) {
  DictEntry *e = findEntry(d, key);
  return e && e->kind == DictEntry::Child && e->childIsDictionary ? 1 : 0;
}

t_atom_long dictionary_getentrycount(const t_dictionary *d) {
  return isDictionary(d) ? t_atom_long(d->entries->size()) : 0;
}

// The caller gets an array of its own, to be given back through dictionary_freekeys; the symbols
// in it are shared. An empty dictionary still gets one slot, so that null means the allocation
// failed.
t_max_err dictionary_getkeys(const t_dictionary *d, long *numkeys, t_symbol ***keys) {
  if (!isDictionary(d) || !numkeys || !keys) return MAX_ERR_GENERIC;
  *numkeys = long(d->entries->size());
  *keys = static_cast<t_symbol **>(sysmem_newptr(long(sizeof(t_symbol *)) * (*numkeys > 0 ? *numkeys : 1)));
  if (!*keys) return MAX_ERR_GENERIC;
  for (long i = 0; i < *numkeys; ++i) (*keys)[i] = (*d->entries)[size_t(i)].key;
  return MAX_ERR_NONE;
}

void dictionary_freekeys(t_dictionary *d, long numkeys, t_symbol **keys) { sysmem_freeptr(keys); }

namespace {
t_max_err removeEntry(t_dictionary *d, t_symbol *key, bool freeChild) {
  if (!isDictionary(d)) return MAX_ERR_INVALID_PTR;
  auto &v = *d->entries;
  for (size_t i = 0; i < v.size(); ++i)
    if (v[i].key == key) {
      // The child is saved before the erase destroys its entry, and freed only once the dictionary
      // no longer lists it.
      t_object *child = v[i].child;
      v.erase(v.begin() + long(i));
      if (freeChild && child) object_free(child);
      return MAX_ERR_NONE;
    }
  return MAX_ERR_GENERIC;
}
}  // namespace

t_max_err dictionary_deleteentry(t_dictionary *d, t_symbol *key) { return removeEntry(d, key, true); }
// Takes the entry out without freeing its child, which from then on belongs to the caller.
t_max_err dictionary_chuckentry(t_dictionary *d, t_symbol *key) { return removeEntry(d, key, false); }

t_max_err dictionary_clear(t_dictionary *d) {
  if (!isDictionary(d)) return MAX_ERR_INVALID_PTR;
  std::vector<DictEntry> old;
  // The entries are moved out first, so that a child whose free comes back to this dictionary
  // finds it empty rather than half freed.
  old.swap(*d->entries);
  for (DictEntry &e : old)
    if (e.child) object_free(e.child);
  return MAX_ERR_NONE;
}

// ---- linked lists ----------------------------------------------------------------------------

// A linked list object; owns its items by flag. Every call holds its mutex.
struct host_linklist_handle {
  t_object ob;
  struct Impl {
    std::mutex lock;
    std::vector<void *> items;
    // By default the list only refers to its items and frees none of them; linklist_flags changes
    // that for all items, including those already in the list.
    long flags = OBJ_FLAG_REF;
  } *impl;
};

namespace {

// Memory items go to sysmem_freeptr, and this flag wins over the others. Items flagged as
// references or data are left alone, and with none of the three flags the item is freed as an
// object.
void freeItem(long flags, void *item) {
  if (!item) return;
  if (flags & OBJ_FLAG_MEMORY) sysmem_freeptr(item);
  else if (!(flags & (OBJ_FLAG_REF | OBJ_FLAG_DATA))) object_free(item);
}

// Takes no lock, so no other call may still be using the list when it is freed.
void linklistFree(host_linklist_handle *ll) {
  for (void *item : ll->impl->items) freeItem(ll->impl->flags, item);
  delete ll->impl;
}

host_class *linklistClass() {
  static host_class *c = internalClass("linklist", sizeof(host_linklist_handle), (method)linklistFree);
  return c;
}

bool isList(const void *ll) { return ll && classOf(ll) == linklistClass(); }

}  // namespace

t_linklist *linklist_new(void) {
  auto *ll = static_cast<t_linklist *>(object_alloc(linklistClass()));
  if (ll) ll->impl = new host_linklist_handle::Impl;
  return ll;
}

void linklist_flags(t_linklist *ll, long flags) {
  if (!isList(ll)) return;
  std::lock_guard<std::mutex> g(ll->impl->lock);
  ll->impl->flags = flags;
}

t_atom_long linklist_append(t_linklist *ll, void *o) {
  if (!isList(ll)) return -1;
  std::lock_guard<std::mutex> g(ll->impl->lock);
  ll->impl->items.push_back(o);
  // The index of the new item: 0 for the first. As -1 means that ll is not a list, the two cannot
  // be confused.
  return t_atom_long(ll->impl->items.size()) - 1;
}

t_atom_long linklist_insertindex(t_linklist *ll, void *o, long index) {
  if (!isList(ll)) return -1;
  std::lock_guard<std::mutex> g(ll->impl->lock);
  auto &v = ll->impl->items;
  // An index outside the list means append: with 3 items, both -1 and 9 insert at 3, and 3 is
  // returned.
  if (index < 0 || size_t(index) > v.size()) index = long(v.size());
  v.insert(v.begin() + index, o);
  return index;
}

void *linklist_getindex(t_linklist *ll, long index) {
  if (!isList(ll)) return nullptr;
  std::lock_guard<std::mutex> g(ll->impl->lock);
  auto &v = ll->impl->items;
  return index >= 0 && size_t(index) < v.size() ? v[size_t(index)] : nullptr;
}

t_atom_long linklist_getsize(t_linklist *ll) {
  if (!isList(ll)) return 0;
  std::lock_guard<std::mutex> g(ll->impl->lock);
  return t_atom_long(ll->impl->items.size());
}

t_atom_long linklist_objptr2index(t_linklist *ll, void *p) {
  if (!isList(ll)) return -1;
  std::lock_guard<std::mutex> g(ll->impl->lock);
  auto &v = ll->impl->items;
  // Finds the first match when the same pointer is in the list more than once.
  auto it = std::find(v.begin(), v.end(), p);
  return it == v.end() ? -1 : t_atom_long(it - v.begin());
}

// Hands the item back without freeing it, whatever the flags say; the caller decides what becomes
// of it.
void *linklist_chuckindex(t_linklist *ll, long index) {
  if (!isList(ll)) return nullptr;
  std::lock_guard<std::mutex> g(ll->impl->lock);
  auto &v = ll->impl->items;
  if (index < 0 || size_t(index) >= v.size()) return nullptr;
  void *item = v[size_t(index)];
  v.erase(v.begin() + index);
  return item;
}

long linklist_chuckobject(t_linklist *ll, void *o) {
  if (!isList(ll)) return 0;
  std::lock_guard<std::mutex> g(ll->impl->lock);
  auto &v = ll->impl->items;
  auto it = std::find(v.begin(), v.end(), o);
  if (it == v.end()) return 0;
  // Removes only the first occurrence; a duplicate further on stays.
  v.erase(it);
  return 1;
}

t_atom_long linklist_deleteindex(t_linklist *ll, long index) {
  if (!isList(ll)) return -1;
  void *item;
  long flags;
  {
    std::lock_guard<std::mutex> g(ll->impl->lock);
    auto &v = ll->impl->items;
    if (index < 0 || size_t(index) >= v.size()) return -1;
    item = v[size_t(index)];
    // Read under the same lock as the item, so that a later linklist_flags call cannot change how
    // this item is freed.
    flags = ll->impl->flags;
    v.erase(v.begin() + index);
  }
  freeItem(flags, item);  // outside the lock: freeing an object may come back to this list
  return index;
}

void linklist_clear(t_linklist *ll) {
  if (!isList(ll)) return;
  std::vector<void *> old;
  long flags;
  {
    std::lock_guard<std::mutex> g(ll->impl->lock);
    // Swapping empties the list in one step under the lock; the items are then freed without it,
    // as a free that called back into the list would deadlock on the mutex.
    old.swap(ll->impl->items);
    flags = ll->impl->flags;
  }
  for (void *item : old) freeItem(flags, item);
}

// Walks a copy without holding the lock, so fun may add or remove items. Changes do not affect the
// running walk: an item removed meanwhile is still passed to fun, so its memory must last until
// the walk ends.
void linklist_funall(t_linklist *ll, method fun, void *arg) {
  if (!isList(ll) || !fun) return;
  std::vector<void *> copy;
  {
    std::lock_guard<std::mutex> g(ll->impl->lock);
    copy = ll->impl->items;
  }
  // The generic pointer is cast back to the type it is called by, so fun must really take two
  // pointers, the item and arg.
  for (void *item : copy) reinterpret_cast<void (*)(void *, void *)>(fun)(item, arg);
}

// Tests a copy, so cmp may call the list. The index is the position in that copy and may no longer
// fit if the list changes meanwhile.
t_atom_long linklist_findfirst(t_linklist *ll, void **found, long (*cmp)(void *, void *), void *arg) {
  // Cleared before the checks, so that found is null whenever the result is -1.
  if (found) *found = nullptr;
  if (!isList(ll) || !cmp) return -1;
  std::vector<void *> copy;
  {
    std::lock_guard<std::mutex> g(ll->impl->lock);
    copy = ll->impl->items;
  }
  for (size_t i = 0; i < copy.size(); ++i)
    if (cmp(copy[i], arg)) {
      if (found) *found = copy[i];
      return t_atom_long(i);
    }
  return -1;
}

// ---- atom arrays -----------------------------------------------------------------------------

// An atom array object; owns its atoms (not the objects they point to). Not locked.
struct host_atomarray_handle {
  t_object ob;
  std::vector<t_atom> *atoms;
};

namespace {

void atomarrayFree(host_atomarray_handle *x) { delete x->atoms; }

host_class *atomarrayClass() {
  static host_class *c = internalClass("atomarray", sizeof(host_atomarray_handle), (method)atomarrayFree);
  return c;
}

bool isArray(const void *x) { return x && classOf(x) == atomarrayClass(); }

}  // namespace

t_atomarray *atomarray_new(long ac, const t_atom *av) {
  auto *x = static_cast<t_atomarray *>(object_alloc(atomarrayClass()));
  if (!x) return nullptr;
  x->atoms = new std::vector<t_atom>;
  // A count without atoms, or a count of 0 or less, gives an empty array rather than a failure.
  if (ac > 0 && av) x->atoms->assign(av, av + ac);
  return x;
}

t_max_err atomarray_setatoms(t_atomarray *x, long ac, const t_atom *av) {
  if (!isArray(x) || ac < 0 || (ac > 0 && !av)) return MAX_ERR_GENERIC;
  // Replaces the whole content. The atoms must not come from this array itself, as assign does not
  // allow a source range inside its own vector.
  x->atoms->assign(av, av + ac);
  return MAX_ERR_NONE;
}

// Gives direct access to the array's storage: writing through av changes the array, and the
// pointer must not be freed or kept across a call that changes the content.
t_max_err atomarray_getatoms(t_atomarray *x, long *ac, t_atom **av) {
  if (!isArray(x) || !ac || !av) return MAX_ERR_GENERIC;
  *ac = long(x->atoms->size());
  *av = x->atoms->data();
  return MAX_ERR_NONE;
}

t_max_err atomarray_copyatoms(t_atomarray *x, long *ac, t_atom **av) {
  if (!isArray(x) || !ac || !av) return MAX_ERR_GENERIC;
  long n = long(x->atoms->size());
  *av = static_cast<t_atom *>(sysmem_newptr(long(sizeof(t_atom)) * (n > 0 ? n : 1)));
  if (!*av) return MAX_ERR_GENERIC;
  // Skipped for an empty array, whose data pointer may be null, which memcpy does not allow even
  // for 0 bytes.
  if (n) std::memcpy(*av, x->atoms->data(), sizeof(t_atom) * size_t(n));
  *ac = n;
  return MAX_ERR_NONE;
}

t_atom_long atomarray_getsize(t_atomarray *x) { return isArray(x) ? t_atom_long(x->atoms->size()) : 0; }

t_max_err atomarray_getindex(t_atomarray *x, long index, t_atom *av) {
  if (!isArray(x) || !av || index < 0 || size_t(index) >= x->atoms->size()) return MAX_ERR_GENERIC;
  *av = (*x->atoms)[size_t(index)];
  return MAX_ERR_NONE;
}

void atomarray_appendatom(t_atomarray *x, const t_atom *a) {
  if (isArray(x) && a) x->atoms->push_back(*a);
}

void atomarray_appendatoms(t_atomarray *x, long ac, const t_atom *av) {
  // Appends in order and ignores bad input silently. As with assign, the source must not lie in
  // this array.
  if (isArray(x) && ac > 0 && av) x->atoms->insert(x->atoms->end(), av, av + ac);
}

void atomarray_clear(t_atomarray *x) {
  if (isArray(x)) x->atoms->clear();
}

t_atomarray *atomarray_duplicate(t_atomarray *x) {
  if (!isArray(x)) return nullptr;
  // The new array has its own atoms, but symbols and objects they point to are shared with the old
  // one.
  return atomarray_new(long(x->atoms->size()), x->atoms->data());
}
