// Container-holder glue: named container objects found, bound, counted, parked and taken back.
#include "maxrixa.h"

#include <stdio.h>
#include <string.h>

#include <atomic>

#include "rixashared.h"

namespace {

const char kGarbagePrefix[] = "unnamed-garbage-";

// The empty symbol and "<unnamed>" stand for no name.
t_symbol *normalName(t_symbol *name) {
  if (!name || name == gensym("") || name == gensym("<unnamed>")) return nullptr;
  return name;
}

// Writes "<name>-rixacont" into text (256 bytes); 0 when the name is too long to carry the suffix,
// so that a cut text can never make two names share one binding.
int bindingText(t_symbol *name, char (&text)[256]) {
  if (strlen(name->s_name) > MAXRIXA_MAX_NAME_LENGTH) return 0;
  snprintf(text, sizeof text, "%s-rixacont", name->s_name);
  return 1;
}

// Unbinds the object's name, telling the name's clients, and clears it. A slot that meanwhile
// holds another object is left to that object and its clients are not disturbed.
void unbindName(rixacont_st *x) {
  char text[256];
  t_symbol *name = x->container.name;
  if (name && bindingText(name, text) && gensym(text)->s_thing == &x->header)
    globalsymbol_unbind(&x->header, text, 0);
  x->container.name = nullptr;
}

int32_t holders(rixacont_st *x) {
  return std::atomic_ref<int32_t>(x->container.refCount).load(std::memory_order_seq_cst);
}

// The end of the last holder's release, on the main thread. Only the main thread looks names up,
// so a holder may have taken the object again (from its binding) before this ran: then it stays.
// A second release to 0 queues this again; freeing the object drops what it still has queued.
void freeUnheld(rixacont_st *x, t_symbol *, long, t_atom *) {
  if (holders(x) != 0) return;
  // Clients hear of the unbinding before the destructor releases the tracks.
  unbindName(x);
  object_free(x);
}

t_atom nameKey(t_symbol *name) {
  t_atom key;
  atom_setsym(&key, name);
  return key;
}

// The object parked under the name, or null.
rixacont_st *parkedUnder(RixaHashSt *orphans, t_symbol *name) {
  if (!orphans) return nullptr;
  t_atom key = nameKey(name), value;
  if (!rixaHash_get(orphans, &key, &value) || atom_gettype(&value) != A_OBJ) return nullptr;
  return static_cast<rixacont_st *>(atom_getobj(&value));
}

// A name for an unnamed container to be parked: from the millisecond timer, moved on while the
// name is bound or parked already, so that parkings within one millisecond stay apart.
t_symbol *garbageName(RixaHashSt *orphans) {
  long long stamp = (long long)systimer_gettime();
  for (;;) {
    char text[64];
    snprintf(text, sizeof text, "%s%lld", kGarbagePrefix, stamp);
    t_symbol *name = gensym(text);
    if (!maxrixaContainer_getByName(name) && !parkedUnder(orphans, name)) return name;
    ++stamp;
  }
}

// Parks old in the store, where it keeps the holder's count and stays bound. 0 when it cannot be
// parked (the caller releases it then).
int park(RixaHashSt *orphans, rixacont_st *old, t_object *holder) {
  bool unnamed = old->container.name == nullptr;
  if (unnamed && !maxrixaContainer_setName(old, garbageName(orphans))) return 0;
  t_symbol *name = old->container.name;
  rixacont_st *stale = parkedUnder(orphans, name);
  t_atom key = nameKey(name), value;
  atom_setobj(&value, old);
  if (rixaHash_insert(orphans, &key, &value) < 0) {
    if (unnamed) maxrixaContainer_setName(old, nullptr);
    return 0;
  }
  // An entry left under this name can no longer be reached by it: let its count go.
  if (stale && stale != old) maxrixaContainer_release(stale);
  object_warn(holder,
              unnamed ? "saved data of unreferred Rixa container under '%s'"
                      : "saved data of unreferred Rixa container '%s'",
              name->s_name);
  return 1;
}

}  // namespace

rixacont_st *maxrixaContainer_getByName(t_symbol *name) {
  char text[256];
  if (!name || !bindingText(name, text)) return nullptr;
  t_object *bound = gensym(text)->s_thing;
  if (!bound || !object_isvalid(bound) || bound->o_magic != OB_MAGIC ||
      !object_classname_compare(bound, gensym("rixacont")))
    return nullptr;
  return reinterpret_cast<rixacont_st *>(bound);
}

int maxrixaContainer_nameFits(t_symbol *name, t_object *reporter) {
  name = normalName(name);
  size_t length = name ? strlen(name->s_name) : 0;
  if (length <= MAXRIXA_MAX_NAME_LENGTH) return 1;
  // Such a name is long: the line shows its start.
  const char *format =
      "name '%.40s...' (%zu characters) is too long for a Rixa container (at most %d characters)";
  if (reporter)
    object_error(reporter, format, name->s_name, length, MAXRIXA_MAX_NAME_LENGTH);
  else
    error(format, name->s_name, length, MAXRIXA_MAX_NAME_LENGTH);
  return 0;
}

rixacont_st *maxrixaContainer_create(t_symbol *name) { return maxrixaContainer_create(name, nullptr); }

rixacont_st *maxrixaContainer_create(t_symbol *name, t_object *reporter) {
  name = normalName(name);
  if (!maxrixaContainer_nameFits(name, reporter)) return nullptr;
  auto *x = static_cast<rixacont_st *>(object_new_typed(CLASS_NOBOX, gensym("rixacont"), 0, nullptr));
  if (x && name) maxrixaContainer_setName(x, name);
  return x;
}

int maxrixaContainer_setName(rixacont_st *x, t_symbol *name) {
  name = normalName(name);
  char text[256];
  if (!maxrixaContainer_nameFits(name, &x->header) || (name && !bindingText(name, text))) return 0;
  if (name && name == x->container.name && gensym(text)->s_thing == &x->header) return 1;
  if (x->container.name) unbindName(x);
  if (name) {
    // The name is set before the binding is announced: clients look it up from their notice.
    x->container.name = name;
    globalsymbol_bind(&x->header, text, 0);
  }
  return 1;
}

void maxrixaContainer_retain(rixacont_st *x) {
  if (x) std::atomic_ref<int32_t>(x->container.refCount).fetch_add(1, std::memory_order_seq_cst);
}

void maxrixaContainer_release(rixacont_st *x) {
  if (!x) return;
  // Only the value this subtraction produced decides: a second read could race with another holder.
  int32_t left = std::atomic_ref<int32_t>(x->container.refCount).fetch_sub(1, std::memory_order_seq_cst) - 1;
  if (left != 0) return;
  // Unbinding tells clients and freeing tells the container's listeners: both on the main thread.
  defer_medium(x, (method)freeUnheld, nullptr, 0, nullptr);
}

rixacont_st *maxrixaContainer_replace(rixacont_st *old, t_symbol *name, int keep, t_object *holder) {
  name = normalName(name);
  if (old && old->container.name == name) return old;
  if (!name) return nullptr;

  RixaHashSt *orphans = maxrixaSharedData_getOrphans();
  rixacont_st *parked = parkedUnder(orphans, name);
  rixacont_st *bound = maxrixaContainer_getByName(name);
  if (!bound) return nullptr;
  if (parked && parked != bound) {
    // The name was bound over the parked object, which nobody can reach any more.
    t_atom key = nameKey(name);
    rixaHash_remove(orphans, &key);
    maxrixaContainer_release(parked);
    parked = nullptr;
  }
  bool wasUnnamed = parked && strncmp(name->s_name, kGarbagePrefix, sizeof kGarbagePrefix - 1) == 0;
  if (parked)
    object_warn(holder,
                wasUnnamed ? "recovered data of unreferred Rixa container '%s'"
                           : "recovered unreferred Rixa container data from '%s'",
                name->s_name);

  if (old) {
    bool lastHolderWithData = keep && orphans && holders(old) == 1 && old->container.numTracks > 0;
    if (!lastHolderWithData || !park(orphans, old, holder)) maxrixaContainer_release(old);
  }

  maxrixaContainer_retain(bound);
  if (parked) {
    // Out of the store only now that the holder has it; the store's count goes with the entry.
    t_atom key = nameKey(name);
    rixaHash_remove(orphans, &key);
    maxrixaContainer_release(parked);
    if (wasUnnamed) maxrixaContainer_setName(parked, nullptr);
  }
  return bound;
}
