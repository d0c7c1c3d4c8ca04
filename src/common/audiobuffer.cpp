// Audio buffer references: one shared, counted array per buffer~ or polybuffer name, in a table
// that every module finds through a symbol, with a name check every 400 ms and the host's
// buffer notifications passed on to the clients.
#include "audiobuffer.h"

#include <sched.h>

#include <cstdio>

namespace {

const char kArrayClass[] = "_AudioBufferArrayClass";
const char kTableClass[] = "_AudioBufferArrayTable";
constexpr double kCheckInterval = 400;
constexpr int32_t kCapacityStep = 256;

// This module's symbols and empty buffer, made on its first use (also when another module made
// the table and the classes).
struct ModuleState {
  t_symbol *s_count, *s_buffer, *s_polybuffer, *s_audiobuffer;
  t_symbol *s_binding, *s_unbinding, *s_countChanged, *s_polyFree, *s_modified, *s_free;
  t_buffer *empty;
};

ModuleState makeState() {
  ModuleState m;
  m.s_count = gensym("count");
  m.s_buffer = gensym("buffer~");
  m.s_polybuffer = gensym("polybuffer");
  m.s_audiobuffer = gensym("audiobuffer");
  m.s_binding = gensym("globalsymbol_binding");
  m.s_unbinding = gensym("globalsymbol_unbinding");
  m.s_countChanged = gensym("count_changed");
  m.s_polyFree = gensym("polybuffer_free");
  m.s_modified = gensym("buffer_modified");
  m.s_free = gensym("free");
  m.empty = static_cast<t_buffer *>(object_new_typed(CLASS_BOX, m.s_buffer, 0, nullptr));
  if (!m.empty) error("audiobuffer: cannot make the empty buffer");
  return m;
}

const ModuleState &state() {
  static const ModuleState s = makeState();  // never freed: it stands in for missing members
  return s;
}

void checkLock(int result, const char *what) {
  if (result != 0) error("audiobuffer: %s failed (%d)", what, result);
}

// ---- member lists ------------------------------------------------------------------------------

AudioBufferMembersSt *newMembers(int32_t kind, int32_t count) {
  auto *m = static_cast<AudioBufferMembersSt *>(sysmem_newptrclear(sizeof(AudioBufferMembersSt)));
  if (!m) return nullptr;
  m->kind = kind;
  m->capacity = count > 0 ? (count + kCapacityStep - 1) / kCapacityStep * kCapacityStep : 0;
  if (m->capacity) {
    m->member = static_cast<AudioBufferMemberSt *>(
        sysmem_newptrclear(long(m->capacity) * long(sizeof(AudioBufferMemberSt))));
    if (!m->member) {
      sysmem_freeptr(m);
      return nullptr;
    }
  }
  m->count = count;
  return m;
}

void freeMembers(AudioBufferMembersSt *m) {
  if (!m) return;
  sysmem_freeptr(m->member);
  sysmem_freeptr(m);
}

AudioBufferMembersSt *published(AudioBufferArraySt *a) {
  return __atomic_load_n(&a->members, __ATOMIC_SEQ_CST);
}

// Publishes a new list; the old one is freed once no reader is inside getBuffer. stateLock held.
void publish(AudioBufferArraySt *a, AudioBufferMembersSt *m) {
  AudioBufferMembersSt *old = __atomic_exchange_n(&a->members, m, __ATOMIC_SEQ_CST);
  a->kind = m ? m->kind : 0;
  while (__atomic_load_n(&a->readers, __ATOMIC_SEQ_CST) != 0) sched_yield();
  freeMembers(old);
}

// A copy of the current list with another kind and count; slots beyond the old count are empty.
AudioBufferMembersSt *copyMembers(AudioBufferArraySt *a, int32_t kind, int32_t count) {
  AudioBufferMembersSt *old = published(a), *m = newMembers(kind, count);
  if (!m) {
    error("audiobuffer: out of memory for %d members of '%s'", int(count), a->name->s_name);
    return nullptr;
  }
  for (int32_t i = 0; old && i < old->count && i < count; ++i) m->member[i] = old->member[i];
  return m;
}

// Every object an array hands out is watched: the array is attached to it and hears "free" before
// the object goes, so no list ever holds a freed buffer~. False when the object is already being
// freed; such an object is not taken.
bool watch(AudioBufferArraySt *a, t_object *x) { return object_attach_byptr(&a->header, x) == MAX_ERR_NONE; }

void unwatch(AudioBufferArraySt *a, t_object *x) { object_detach_byptr(&a->header, x); }

// Lets go of the members of a polybuffer from `from` on: their global references and watches. A
// buffer~'s one member is the bound object, let go with the binding. stateLock held.
void dereferenceMembers(AudioBufferArraySt *a, int32_t from) {
  AudioBufferMembersSt *m = published(a);
  if (!m || m->kind != 1) return;
  for (int32_t i = from; i < m->count; ++i)
    if (m->member[i].buffer) {
      globalsymbol_dereference(&a->header, m->member[i].name->s_name, "buffer~");
      unwatch(a, m->member[i].buffer);
    }
}

void releaseAllMembers(AudioBufferArraySt *a, int32_t kind) {
  dereferenceMembers(a, 0);
  publish(a, newMembers(kind, 0));
}

// Members 0..n-1 of a polybuffer: kept where they were, looked up by name where new.
void resolveMembers(AudioBufferArraySt *a, int32_t n) {
  AudioBufferMembersSt *old = published(a);
  int32_t oldCount = old ? old->count : 0;
  dereferenceMembers(a, n);
  AudioBufferMembersSt *m = copyMembers(a, 1, n);
  if (!m) {
    releaseAllMembers(a, 1);  // members past n may go next: none is left listed
    return;
  }
  for (int32_t i = oldCount; i < n; ++i) {
    char name[1024];
    std::snprintf(name, sizeof name, "%s.%d", a->name->s_name, int(i + 1));
    auto *b = static_cast<t_object *>(globalsymbol_reference(nullptr, name, "buffer~"));
    if (b && watch(a, b)) {
      globalsymbol_reference(&a->header, name, "buffer~");
      m->member[i].buffer = b;
      m->member[i].name = gensym(name);
    }
  }
  publish(a, m);
}

// Takes a member that is being freed out of the list: its slot gives the empty buffer from now on.
// True when it was a member. stateLock held.
bool dropMember(AudioBufferArraySt *a, t_object *gone) {
  AudioBufferMembersSt *old = published(a);
  if (!old || old->kind != 1) return false;
  for (int32_t i = 0; i < old->count; ++i)
    if (old->member[i].buffer == gone) {
      AudioBufferMembersSt *m = copyMembers(a, 1, old->count);
      if (!m) {
        releaseAllMembers(a, 1);  // without memory for a copy, no member is listed
        return true;
      }
      globalsymbol_dereference(&a->header, old->member[i].name->s_name, "buffer~");
      unwatch(a, gone);
      m->member[i].buffer = nullptr;
      m->member[i].name = nullptr;
      publish(a, m);
      return true;
    }
  return false;
}

// ---- the table and the uses of an array --------------------------------------------------------

struct Finder {
  AudioBufferArraySt *wanted;
  bool found;
};

void findArray(t_atom *key, t_atom *value, void *user) {
  auto *f = static_cast<Finder *>(user);
  if (atom_getobj(value) == &f->wanted->header) f->found = true;
}

// Takes a use on an array that may have been freed meanwhile: the pointer is only compared with
// the table's entries until it is known to be there. False when it is gone.
bool acquireIfLive(AudioBufferArraySt *a) {
  AudioBufferArrayTableSt *t = audioBuffer_table();
  if (!t) return false;
  Finder f{a, false};
  checkLock(pthread_rwlock_rdlock(&t->lock), "table read lock");
  rixaHash_apply(&t->arrays, findArray, &f);
  if (f.found) __atomic_add_fetch(&a->users, 1, __ATOMIC_SEQ_CST);
  checkLock(pthread_rwlock_unlock(&t->lock), "table unlock");
  return f.found;
}

// Drops one use; the last one takes the name out of the table and frees the array.
void releaseArray(AudioBufferArraySt *a) {
  AudioBufferArrayTableSt *t = audioBuffer_table();
  checkLock(pthread_rwlock_wrlock(&t->lock), "table write lock");
  bool last = __atomic_sub_fetch(&a->users, 1, __ATOMIC_SEQ_CST) == 0;
  if (last) {
    t_atom key;
    atom_setsym(&key, a->name);
    rixaHash_remove(&t->arrays, &key);
  }
  checkLock(pthread_rwlock_unlock(&t->lock), "table unlock");
  if (last) object_free(a);
}

void callClients(AudioBufferArraySt *a, int code, int32_t onlyIndex) {
  checkLock(pthread_rwlock_rdlock(&a->clientLock), "client read lock");
  for (AudioBufferClientSt *c = a->clients; c; c = c->next)
    if (onlyIndex < 0 || __atomic_load_n(c->index, __ATOMIC_RELAXED) == onlyIndex)
      c->callback(c->client, code);
  checkLock(pthread_rwlock_unlock(&a->clientLock), "client unlock");
}

bool hasClients(AudioBufferArraySt *a) {
  checkLock(pthread_rwlock_rdlock(&a->clientLock), "client read lock");
  bool any = a->clients != nullptr;
  checkLock(pthread_rwlock_unlock(&a->clientLock), "client unlock");
  return any;
}

// Forgets the bound object: kind 0, its watch dropped. Returns whether the binding held a use,
// which the caller releases once stateLock is unlocked. stateLock held.
bool endBinding(AudioBufferArraySt *a) {
  if (!a->bound) return false;
  releaseAllMembers(a, 0);
  unwatch(a, a->bound);
  a->bound = nullptr;
  return true;
}

// Takes the object bound to the name now when it is a buffer~ or polybuffer other than the bound
// one, and tells the clients when what they are given changed. Returns the uses to release once
// stateLock is unlocked. stateLock held.
int takeBinding(AudioBufferArraySt *a) {
  const ModuleState &m = state();
  auto *thing = static_cast<t_object *>(globalsymbol_reference(nullptr, a->name->s_name, nullptr));
  if (!thing || thing == a->bound) return 0;
  t_symbol *cls = object_classname(thing);
  // The object found before is replaced: its binding's use goes with it.
  const int dropped = endBinding(a) ? 1 : 0;
  const bool taken = (cls == m.s_polybuffer || cls == m.s_buffer) && watch(a, thing);
  if (taken) {
    a->bound = thing;
    __atomic_add_fetch(&a->users, 1, __ATOMIC_SEQ_CST);
    if (cls == m.s_polybuffer) {
      publish(a, newMembers(1, 0));
      resolveMembers(a, int32_t(object_attr_getlong(thing, m.s_count)));
    } else if (AudioBufferMembersSt *one = newMembers(2, 1)) {
      one->member[0].buffer = thing;
      one->member[0].name = a->name;
      publish(a, one);
    }
  }
  if (taken || dropped) callClients(a, AudioBufRefLiSub_changed, -1);
  return dropped;
}

// The name check; the caller holds a use. Returns the uses to release after it.
int nameCheck(AudioBufferArraySt *a) {
  checkLock(pthread_mutex_lock(&a->stateLock), "state lock");
  const int dropped = takeBinding(a);
  clock_fdelay(a->clock, kCheckInterval);
  checkLock(pthread_mutex_unlock(&a->stateLock), "state unlock");
  return dropped;
}

void checkClock(AudioBufferArraySt *a) {
  if (!acquireIfLive(a)) return;
  for (int n = nameCheck(a); n > 0; --n) releaseArray(a);
  releaseArray(a);
}

// Host notifications of the name, of the members' names and of the watched objects.
t_max_err arrayNotify(AudioBufferArraySt *a, t_symbol *s, t_symbol *msg, void *sender, void *data) {
  const ModuleState &m = state();
  if (!acquireIfLive(a)) return MAX_ERR_NONE;
  int dropped = 0;
  checkLock(pthread_mutex_lock(&a->stateLock), "state lock");
  if (msg == m.s_binding) {
    // Another buffer~ or polybuffer bound to the name replaces the bound one at once: the one
    // before may be freed next without a word, since the name is no longer its own.
    if (s == a->name && sender != a->bound) dropped += takeBinding(a);
  } else if (msg == m.s_unbinding) {
    if (a->kind == 2 && sender == a->bound) {
      releaseAllMembers(a, 2);
      if (hasClients(a)) callClients(a, AudioBufRefLiSub_changed, -1);
      clock_fdelay(a->clock, kCheckInterval);
      dropped += endBinding(a) ? 1 : 0;
    }
  } else if (msg == m.s_free) {
    // A watched object about to go: the bound one, or a member freed on its own.
    if (sender && sender == a->bound) {
      dropped += endBinding(a) ? 1 : 0;
      if (hasClients(a)) {
        callClients(a, AudioBufRefLiSub_changed, -1);
        clock_fdelay(a->clock, kCheckInterval);
      }
    } else if (dropMember(a, static_cast<t_object *>(sender))) {
      callClients(a, AudioBufRefLiSub_changed, -1);
    }
  } else if (msg == m.s_countChanged) {
    if (a->kind == 1 && sender == a->bound) {
      int32_t n = int32_t(object_attr_getlong(sender, m.s_count));
      if (n > 0)
        resolveMembers(a, n);
      else
        releaseAllMembers(a, 1);
      callClients(a, AudioBufRefLiSub_changed, -1);
    }
  } else if (msg == m.s_polyFree) {
    if (a->kind == 1 && sender == a->bound) {
      releaseAllMembers(a, 1);
      if (hasClients(a)) {
        callClients(a, AudioBufRefLiSub_changed, -1);
        clock_fdelay(a->clock, kCheckInterval);
      }
      dropped += endBinding(a) ? 1 : 0;
    }
  } else if (msg == m.s_modified) {
    AudioBufferMembersSt *members = published(a);
    for (int32_t i = 0; members && i < members->count; ++i)
      if (members->member[i].buffer == sender) {
        // A buffer~ serves every index: all its clients use the modified content.
        callClients(a, AudioBufRefLiSub_modified, members->kind == 2 ? -1 : i);
        break;
      }
  }
  checkLock(pthread_mutex_unlock(&a->stateLock), "state unlock");
  for (; dropped > 0; --dropped) releaseArray(a);
  releaseArray(a);
  return MAX_ERR_NONE;
}

void arrayFree(AudioBufferArraySt *a) {
  globalsymbol_dereference(&a->header, a->name->s_name, nullptr);
  if (a->clock) object_free(a->clock);
  a->clock = nullptr;
  freeMembers(published(a));
  a->members = nullptr;
  while (AudioBufferClientSt *c = a->clients) {
    a->clients = c->next;
    sysmem_freeptr(c);
  }
  checkLock(pthread_rwlock_destroy(&a->clientLock), "client lock destroy");
  checkLock(pthread_mutex_destroy(&a->stateLock), "state lock destroy");
}

t_class *findOrRegister(const char *name, method mfree, long size, bool withNotify) {
  t_class *c = class_findbyname(CLASS_NOBOX, gensym(name));
  if (c) return c;
  c = class_new(name, nullptr, mfree, size, nullptr, 0, 0);
  if (!c) return nullptr;
  if (withNotify) class_addmethod(c, (method)arrayNotify, "notify", A_CANT, 0);
  if (class_register(CLASS_NOBOX, c) != MAX_ERR_NONE) {
    class_free(c);
    return class_findbyname(CLASS_NOBOX, gensym(name));
  }
  return c;
}

AudioBufferArrayTableSt *findOrMakeTable() {
  t_symbol *slot = gensym(kTableClass);
  critical_enter(nullptr);
  auto *t = reinterpret_cast<AudioBufferArrayTableSt *>(slot->s_thing);
  if (!t || !object_classname_compare(t, slot)) {
    t = nullptr;
    findOrRegister(kArrayClass, (method)arrayFree, sizeof(AudioBufferArraySt), true);
    t_class *c = findOrRegister(kTableClass, nullptr, sizeof(AudioBufferArrayTableSt), false);
    if (c) t = static_cast<AudioBufferArrayTableSt *>(object_alloc(c));
    if (t && (!rixaHash_init(&t->arrays, 2) || pthread_rwlock_init(&t->lock, nullptr) != 0)) {
      error("audiobuffer: cannot make the table of audio buffers");
      t = nullptr;  // kept allocated: the class's free would touch uninitialised locks
    }
    if (t) slot->s_thing = &t->header;
  }
  critical_exit(nullptr);
  return t;
}

AudioBufferArraySt *newArray(t_symbol *name) {
  t_class *c = class_findbyname(CLASS_NOBOX, gensym(kArrayClass));
  auto *a = c ? static_cast<AudioBufferArraySt *>(object_alloc(c)) : nullptr;
  if (!a) return nullptr;
  a->name = name;
  // For its whole life, so that a buffer~ or polybuffer bound to the name later is taken at once.
  globalsymbol_reference(&a->header, name->s_name, nullptr);
  checkLock(pthread_rwlock_init(&a->clientLock, nullptr), "client lock init");
  checkLock(pthread_mutex_init(&a->stateLock, nullptr), "state lock init");
  a->clock = clock_new(a, (method)checkClock);
  a->users = 1;
  return a;
}

}  // namespace

AudioBufferArrayTableSt *audioBuffer_table(void) {
  static AudioBufferArrayTableSt *t = findOrMakeTable();
  return t;
}

t_buffer *audioBuffer_empty(void) { return state().empty; }

// Each side announces itself, then looks at the other (sequentially consistent, so at least one of
// the two sees the other): a reader that sees an edit backs off to atomic reads, and an edit that
// sees a steady reader waits until it leaves, so a plain copy never overlaps a write.
int audioBuffer_enterSteadyRead(void) {
  AudioBufferArrayTableSt *t = audioBuffer_table();
  if (!t) return 0;
  __atomic_add_fetch(&t->steadyReaders, 1, __ATOMIC_SEQ_CST);
  if (__atomic_load_n(&t->sampleEdits, __ATOMIC_SEQ_CST) == 0) return 1;
  __atomic_sub_fetch(&t->steadyReaders, 1, __ATOMIC_RELEASE);
  return 0;
}

void audioBuffer_leaveSteadyRead(void) {
  if (AudioBufferArrayTableSt *t = audioBuffer_table())
    __atomic_sub_fetch(&t->steadyReaders, 1, __ATOMIC_RELEASE);
}

void audioBuffer_beginSampleEdit(void) {
  AudioBufferArrayTableSt *t = audioBuffer_table();
  if (!t) return;
  __atomic_add_fetch(&t->sampleEdits, 1, __ATOMIC_SEQ_CST);
  while (__atomic_load_n(&t->steadyReaders, __ATOMIC_SEQ_CST) != 0) sched_yield();
}

void audioBuffer_endSampleEdit(void) {
  if (AudioBufferArrayTableSt *t = audioBuffer_table())
    __atomic_sub_fetch(&t->sampleEdits, 1, __ATOMIC_RELEASE);
}

void audioBufferReference_init(AudioBufferReference *ref, t_object *client, AudioBufferCallback callback) {
  ref->name = nullptr;
  ref->client = client;
  ref->callback = callback;
  ref->array = nullptr;
  __atomic_store_n(&ref->index, -1, __ATOMIC_RELAXED);
}

void audioBufferReference_connect(AudioBufferReference *ref, t_symbol *name) {
  if (!name || (ref->array && ref->name == name)) return;
  audioBufferReference_disconnect(ref);
  state();
  AudioBufferArrayTableSt *t = audioBuffer_table();
  if (!t) return;
  t_atom key, value;
  atom_setsym(&key, name);
  AudioBufferArraySt *a = nullptr;
  bool made = false;
  checkLock(pthread_rwlock_wrlock(&t->lock), "table write lock");
  if (rixaHash_get(&t->arrays, &key, &value)) {
    a = static_cast<AudioBufferArraySt *>(atom_getobj(&value));
    __atomic_add_fetch(&a->users, 1, __ATOMIC_SEQ_CST);
  } else if ((a = newArray(name))) {
    atom_setobj(&value, a);
    if (rixaHash_insert(&t->arrays, &key, &value) < 0) {
      object_free(a);
      a = nullptr;
    } else {
      made = true;
    }
  }
  checkLock(pthread_rwlock_unlock(&t->lock), "table unlock");
  if (!a) {
    error("audiobuffer: cannot reference '%s'", name->s_name);
    return;
  }
  if (made)
    for (int n = nameCheck(a); n > 0; --n) releaseArray(a);
  auto *node = static_cast<AudioBufferClientSt *>(sysmem_newptrclear(sizeof(AudioBufferClientSt)));
  if (!node) {
    releaseArray(a);
    return;
  }
  node->client = ref->client;
  node->callback = ref->callback;
  node->index = &ref->index;
  checkLock(pthread_rwlock_wrlock(&a->clientLock), "client write lock");
  node->next = a->clients;
  a->clients = node;
  checkLock(pthread_rwlock_unlock(&a->clientLock), "client unlock");
  ref->name = name;
  ref->array = a;
}

void audioBufferReference_disconnect(AudioBufferReference *ref) {
  AudioBufferArraySt *a = ref->array;
  if (!a) return;
  // By the reference's own slot, so that a client with two references to one name keeps the other.
  checkLock(pthread_rwlock_wrlock(&a->clientLock), "client write lock");
  for (AudioBufferClientSt **p = &a->clients; *p;) {
    if ((*p)->index == &ref->index) {
      AudioBufferClientSt *gone = *p;
      *p = gone->next;
      sysmem_freeptr(gone);
    } else {
      p = &(*p)->next;
    }
  }
  checkLock(pthread_rwlock_unlock(&a->clientLock), "client unlock");
  ref->array = nullptr;
  ref->name = nullptr;
  __atomic_store_n(&ref->index, -1, __ATOMIC_RELAXED);
  releaseArray(a);
}

void audioBufferReference_deinit(AudioBufferReference *ref) { audioBufferReference_disconnect(ref); }

t_buffer *audioBufferReference_getBuffer(AudioBufferReference *ref, int32_t index) {
  __atomic_store_n(&ref->index, index, __ATOMIC_RELAXED);
  AudioBufferArraySt *a = ref->array;
  if (!a) return nullptr;
  __atomic_add_fetch(&a->readers, 1, __ATOMIC_SEQ_CST);
  AudioBufferMembersSt *m = published(a);
  t_object *b = nullptr;
  if (m && m->kind == 2 && m->count > 0)
    b = m->member[0].buffer;
  else if (m && m->kind == 1)
    b = index >= 0 && index < m->count && m->member[index].buffer ? m->member[index].buffer
                                                                  : &state().empty->b_obj;
  __atomic_sub_fetch(&a->readers, 1, __ATOMIC_SEQ_CST);
  return reinterpret_cast<t_buffer *>(b);
}

t_buffer *audioBufferReference_updateBuffer(AudioBufferReference *ref) {
  if (!ref->array) return nullptr;
  for (int n = nameCheck(ref->array); n > 0; --n) releaseArray(ref->array);
  return audioBufferReference_getBuffer(ref, __atomic_load_n(&ref->index, __ATOMIC_RELAXED));
}
