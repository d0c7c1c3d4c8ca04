// Container holders: construction from saved attributes, switching and naming containers, the
// holder messages moved to the main thread, their replies, the track message and the attributes.
#include "maxrixaholder.h"

#include <limits.h>
#include <pthread.h>
#include <stdint.h>
#include <string.h>

#include <deque>
#include <initializer_list>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "host/patcher.h"
#include "hostaux.h"
#include "hxtrack.h"
#include "maxrixa.h"
#include "maxrixaglue.h"

namespace {

t_object *ob(RixaHolderSt *h) { return &h->header.b_ob; }

// The empty symbol and "<unnamed>" stand for no name.
bool meansNoName(t_symbol *name) { return !name || name == gensym("") || name == gensym("<unnamed>"); }

// A number atom widened, so that counting from 1 down to 0 cannot overflow.
t_atom_long clampedLong(const t_atom *a) { return rixacont_atomInt32(a); }

int32_t numBuffersOf(const RixaHolderSt *h) {
  return h->containerObject ? h->containerObject->container.numBuffers : 0;
}

void clampBufferIndex(RixaHolderSt *h) {
  int32_t n = numBuffersOf(h);
  if (h->bufferIndex >= n) h->bufferIndex = n > 0 ? n - 1 : 0;
  if (h->bufferIndex < 0) h->bufferIndex = 0;
}

// A new unnamed container held by nobody yet; null with an error when it cannot be made.
rixacont_st *newUnnamed(RixaHolderSt *h) {
  rixacont_st *c = maxrixaContainer_create(nullptr);
  if (!c) object_error(ob(h), "out of memory");
  return c;
}

// Makes h hold c (already retained for it) and lets the old container go.
void holdInstead(RixaHolderSt *h, rixacont_st *c) {
  rixacont_st *old = h->containerObject;
  h->containerObject = c;
  if (old && old != c) maxrixaContainer_release(old);
  clampBufferIndex(h);
}

// ---------------------------------------------------------------------------------------------
// Moving messages to the main thread. A message from another thread is queued as a record of the
// call and one task is deferred on its target to run the oldest record queued for that target.
// The target is the holder, or for a container handler the container object of the message's
// arrival, retained while queued so that its index and container are those of the arrival.
// ---------------------------------------------------------------------------------------------

typedef void (*holder_fn)(RixaHolderSt *, t_symbol *, long, t_atom *);

struct QueuedCall;
typedef void (*call_fn)(QueuedCall &);

struct QueuedCall {
  call_fn run;
  RixaHolderSt *holder;
  rixacont_st *container;  // the container handlers' target; retained while queued
  int32_t bufferIndex;     // the holder's buffer index at the message's arrival
  t_symbol *s;
  holder_fn fn;  // maxrixa_onMainThread's function
  long ac;
  t_atom *av;  // the caller's atoms, or `copied` once queued
  std::vector<t_atom> copied;
};

// The calls waiting on each target. Guarded by its mutex; never freed (tasks may run at exit).
struct CallQueues {
  std::mutex lock;
  std::unordered_map<void *, std::deque<QueuedCall>> byTarget;
};

CallQueues &callQueues() {
  static CallQueues *q = new CallQueues;
  return *q;
}

void *targetOf(const QueuedCall &c) { return c.container ? static_cast<void *>(c.container) : c.holder; }

void runQueued(void *target, t_symbol *, long, t_atom *) {
  QueuedCall call;
  {
    CallQueues &q = callQueues();
    std::lock_guard<std::mutex> guard(q.lock);
    auto it = q.byTarget.find(target);
    if (it == q.byTarget.end() || it->second.empty()) return;
    call = std::move(it->second.front());
    it->second.pop_front();
    if (it->second.empty()) q.byTarget.erase(it);
  }
  call.av = call.copied.data();
  call.run(call);
  if (call.container) maxrixaContainer_release(call.container);
}

void runDeferred(QueuedCall call) {
  if (systhread_ismainthread()) {
    call.run(call);
    return;
  }
  call.copied.assign(call.av, call.av + call.ac);
  call.av = nullptr;
  if (call.container) maxrixaContainer_retain(call.container);
  void *target = targetOf(call);
  {
    CallQueues &q = callQueues();
    std::lock_guard<std::mutex> guard(q.lock);
    q.byTarget[target].push_back(std::move(call));
  }
  defer_medium(target, asMethod(runQueued), nullptr, 0, nullptr);
}

// Drops what was queued for a holder that goes away: its tasks go with it.
void dropQueuedCalls(RixaHolderSt *h) {
  CallQueues &q = callQueues();
  std::lock_guard<std::mutex> guard(q.lock);
  q.byTarget.erase(h);
}

QueuedCall callOf(call_fn run, RixaHolderSt *h, t_symbol *s, long ac, t_atom *av) {
  QueuedCall c{};
  c.run = run;
  c.holder = h;
  c.s = s;
  c.ac = ac;
  c.av = av;
  return c;
}

void runHolderFn(QueuedCall &c) { c.fn(c.holder, nullptr, c.ac, c.av); }

// Attribute setters that reach the parked-container store or the container's shape follow the
// holder messages' thread model: run at once on the main thread, deferred from any other.
template <t_max_err (*Set)(RixaHolderSt *, t_object *, long, t_atom *)>
void runSetter(RixaHolderSt *h, t_symbol *, long ac, t_atom *av) {
  Set(h, nullptr, ac, av);
}

template <rixacont_handler H>
void runHandler(QueuedCall &c) {
  RixacontSpeaker speaking(ob(c.holder));
  H(c.container, c.bufferIndex, c.ac, c.av);
}

template <rixacont_handler H>
void holderMessage(RixaHolderSt *h, t_symbol *s, long ac, t_atom *av) {
  if (!h->containerObject) return;
  QueuedCall c = callOf(runHandler<H>, h, s, ac, av);
  c.container = h->containerObject;
  c.bufferIndex = h->bufferIndex;
  runDeferred(std::move(c));
}

template <void (*F)(RixaHolderSt *)>
void runReply(QueuedCall &c) {
  F(c.holder);
}

// A query of the container, which takes no arguments.
template <void (*F)(RixaHolderSt *)>
void holderReply(RixaHolderSt *h, t_symbol *s, long ac, t_atom *) {
  if (ac > 0) return object_error(ob(h), "invalid arguments for %s", s->s_name);
  runDeferred(callOf(runReply<F>, h, s, 0, nullptr));
}

void runTrack(QueuedCall &c) { _maxrixa_track(c.holder, c.s, c.ac, c.av); }

void trackMessage(RixaHolderSt *h, t_symbol *s, long ac, t_atom *av) {
  runDeferred(callOf(runTrack, h, s, ac, av));
}

// ---------------------------------------------------------------------------------------------
// The track message
// ---------------------------------------------------------------------------------------------

// Replies collected under the container's lock and sent once it is released, so that a patch
// that answers a reply with another message to this holder finds the container free.
class Replies {
 public:
  void add(int32_t index, t_symbol *what, long ac, const t_atom *av) {
    std::vector<t_atom> r(2);
    atom_setlong(&r[0], index + 1);
    atom_setsym(&r[1], what);
    r.insert(r.end(), av, av + ac);
    list_.push_back(std::move(r));
  }
  void send(void *outlet) {
    for (std::vector<t_atom> &r : list_) outlet_anything(outlet, gensym("track"), short(r.size()), r.data());
  }

 private:
  std::vector<std::vector<t_atom>> list_;
};

struct InfoPairs {
  int32_t index;
  Replies *replies;
};

void collectInfo(t_atom *key, t_atom *value, void *user) {
  auto *p = static_cast<InfoPairs *>(user);
  t_atom pair[2] = {*key, *value};
  p->replies->add(p->index, gensym("info"), 2, pair);
}

void getInfo(RixaTrackSt *t, int32_t index, long ac, const t_atom *av, Replies &replies) {
  pthread_rwlock_rdlock(&t->infoLock);
  if (ac > 0 && rixaAtom_isSymbol(av)) {
    t_atom pair[2];
    pair[0] = av[0];
    if (rixaTrack_getInfo(t, av[0].a_w.w_sym, &pair[1])) replies.add(index, gensym("info"), 2, pair);
  } else {
    InfoPairs p{index, &replies};
    rixaHash_apply(&t->info, collectInfo, &p);
  }
  pthread_rwlock_unlock(&t->infoLock);
}

// Runs one sub-message on one track; 0 for a message no track takes.
int executeTrackMessage(RixaHolderSt *h, RixaTrackSt *t, int32_t index, t_symbol *msg, long ac,
                        const t_atom *av, Replies &replies) {
  const char *m = msg->s_name;
  auto is = [m](const char *word) { return strcmp(m, word) == 0; };
  // A data message the holder does not take is no track message of its own, whatever its arguments.
  const MaxrixaTrackMessageSt *data = maxrixaTrack_message(msg);
  if (data && !data->holder) data = nullptr;
  if (data ? !maxrixaTrack_argsFit(data, ac, av) : !rixaTrackMsg_checkArgs(msg, ac, av)) {
    object_error(ob(h), "invalid arguments for track message '%s'", m);
    return 0;
  }
  const char *why = data ? rixaTrackMsg_refusal(t, msg, ac, av) : nullptr;
  if (why) {
    object_error(ob(h), "invalid arguments for track message '%s': %s", m, why);
    return 0;
  }
  if (data) maxrixaTrack_runEdit(data, t, RIXA_ALL, RIXA_ALL, ac, av);
  // resolveTrackFile has put the resolved path first: resolving it again would put the default
  // folder in front of a relative one twice.
  else if (is("read") || is("write")) {
    const char *path = ac > 0 && rixaAtom_isSymbol(av) ? av->a_w.w_sym->s_name : nullptr;
    if (path && is("read"))
      maxrixaTrack_readPath(t, path, ac, av, ob(h));
    else if (path)
      maxrixaTrack_writePath(t, path, ob(h));
  } else if (is("getinfo"))
    getInfo(t, index, ac, av, replies);
  else {
    int prop = maxrixaTrack_getPropId(msg);
    if (prop > 0) {
      int set = maxrixaTrack_setProp(t, prop, ac, av);
      if (set > 0) return 1;
      if (set < 0) {
        object_error(ob(h), "invalid arguments for track property '%s'", m);
        return 0;
      }
    } else if (prop < 0) {
      t_atom values[RIXA_PROP_MAX_ATOMS];
      int n = maxrixaTrack_getProp(t, values, -prop, ac, av);
      replies.add(index, maxrixaTrack_getPropName(-prop), n, values);
      return 1;
    }
    object_error(ob(h), "invalid track message '%s'", m);
    return 0;
  }
  return 1;
}

// "read" and "write" of a track find their file here, before the lock: a name on the search path
// or in the default folder, else through the dialog; the full path goes in front of the arguments.
// False when the file is not found (reported) or the dialog was cancelled.
bool resolveTrackFile(RixaHolderSt *h, t_symbol *msg, std::vector<t_atom> &args) {
  bool reading = msg == gensym("read"), writing = msg == gensym("write");
  if (!reading && !writing) return true;
  char path[HXFILE_PATH_MAX];
  long ac = long(args.size());
  const t_atom *av = args.data();
  if (reading ? !maxrixaGlue_fileToRead(ob(h), ac, av, path, "empty Rixa container in message read")
              : !maxrixaGlue_fileToWrite(ob(h), ac, av, path, "empty Rixa container in message write"))
    return false;
  std::vector<t_atom> resolved(1);
  atom_setsym(&resolved[0], gensym(path));
  if (reading) resolved.insert(resolved.end(), av, av + ac);
  args.swap(resolved);
  return true;
}

// ---------------------------------------------------------------------------------------------
// Saved attributes at construction
// ---------------------------------------------------------------------------------------------

bool savedAtoms(t_dictionary *d, const char *key, long *ac, t_atom **av) {
  return d && dictionary_getatoms(d, gensym(key), ac, av) == MAX_ERR_NONE && *ac > 0 && *av;
}

t_dictionary *savedAttributes(t_dictionary *d) {
  t_object *saved = nullptr;
  if (!d || dictionary_getdictionary(d, gensym("saved_object_attributes"), &saved) != MAX_ERR_NONE)
    return nullptr;
  return reinterpret_cast<t_dictionary *>(saved);
}

// Holds the container of the saved name: the one bound to it, else a new one of that name,
// else (a name that cannot be had) a new unnamed one.
rixacont_st *containerForName(RixaHolderSt *h, t_symbol *name) {
  if (!meansNoName(name)) {
    if (maxrixaContainer_getByName(name)) {
      if (rixacont_st *c = maxrixaContainer_replace(nullptr, name, 0, ob(h))) return c;
      object_error(ob(h), "cannot find Rixa container '%s'", name->s_name);
    } else if (rixacont_st *c = maxrixaContainer_create(name, ob(h))) {
      maxrixaContainer_retain(c);
      return c;
    }
  }
  rixacont_st *c = newUnnamed(h);
  if (c) maxrixaContainer_retain(c);
  return c;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Holder lifetime and containers
// ---------------------------------------------------------------------------------------------

int maxrixa_init(RixaHolderSt *h, t_symbol *defaultName, t_dictionary *d) {
  h->containerObject = nullptr;
  h->bufferIndex = 0;
  h->embed = 0;
  h->loading = 0;
  t_dictionary *saved = savedAttributes(d);
  long ac = 0;
  t_atom *av = nullptr;
  t_symbol *name = defaultName;
  if (savedAtoms(saved, "name", &ac, &av)) name = rixaAtom_isSymbol(av) ? av->a_w.w_sym : nullptr;
  h->containerObject = containerForName(h, name);
  if (!h->containerObject) return 0;
  if (saved) {
    if (savedAtoms(saved, "numbuffers", &ac, &av)) maxrixa_set_numbuffers_attribute(h, nullptr, ac, av);
    if (savedAtoms(saved, "embed", &ac, &av)) maxrixa_set_embed_attribute(h, nullptr, ac, av);
    if (savedAtoms(saved, "content", &ac, &av)) {
      std::vector<t_atom> content(av, av + ac);  // the entry goes below; its arrays stay the host's
      maxrixa_set_content_attribute(h, nullptr, long(content.size()), content.data());
    }
    for (const char *key : {"name", "numbuffers", "embed", "content"})
      dictionary_deleteentry(saved, gensym(key));
  }
  h->outlet = outlet_new(h, nullptr);
  return 1;
}

void maxrixa_delete(RixaHolderSt *h) {
  dropQueuedCalls(h);
  if (!h->containerObject) return;
  maxrixaContainer_release(h->containerObject);
  h->containerObject = nullptr;
}

void maxrixa_refer(RixaHolderSt *h, t_symbol *name, int keep) {
  rixacont_st *c = maxrixaContainer_replace(h->containerObject, name, keep, ob(h));
  if (!c) {
    object_error(ob(h), "cannot find Rixa container '%s'", name ? name->s_name : "");
    return;
  }
  // The old container was released or parked by the switch; only the pointer changes here.
  h->containerObject = c;
  clampBufferIndex(h);
}

void maxrixa_derefer(RixaHolderSt *h) {
  if (h->containerObject && !h->containerObject->container.name) return;
  // The new container first: when it cannot be made the holder keeps the old one.
  rixacont_st *c = newUnnamed(h);
  if (!c) return;
  maxrixaContainer_retain(c);
  holdInstead(h, c);
}

void maxrixa_rename(RixaHolderSt *h, t_symbol *name) {
  if (meansNoName(name)) name = nullptr;
  if (!h->containerObject || h->containerObject->container.name == name) return;
  // Refused before anything moves: a shared holder would otherwise leave its container for nothing.
  if (!maxrixaContainer_nameFits(name, ob(h))) return;
  if (name && maxrixaContainer_getByName(name)) {
    object_error(ob(h), "name %s is already taken", name->s_name);
    return;
  }
  int32_t holders = __atomic_load_n(&h->containerObject->container.refCount, __ATOMIC_SEQ_CST);
  if (holders > 1) {
    // The others keep the data under the old name; this holder starts afresh.
    rixacont_st *c = newUnnamed(h);
    if (!c) return;
    maxrixaContainer_retain(c);
    holdInstead(h, c);
  }
  maxrixaContainer_setName(h->containerObject, name);
}

void maxrixa_onMainThread(RixaHolderSt *h, void (*fn)(RixaHolderSt *, t_symbol *, long, t_atom *), long ac,
                          t_atom *av) {
  QueuedCall c = callOf(runHolderFn, h, nullptr, ac, av);
  c.fn = fn;
  runDeferred(std::move(c));
}

void maxrixa_refer_or_rename(RixaHolderSt *h, t_symbol *name) {
  if (!name) return;
  if (!meansNoName(name) && maxrixaContainer_getByName(name))
    maxrixa_refer(h, name, 1);
  else
    maxrixa_rename(h, name);
}

// ---------------------------------------------------------------------------------------------
// Attributes
// ---------------------------------------------------------------------------------------------

t_max_err maxrixa_get_name_attribute(RixaHolderSt *h, t_object *, long *count, t_atom **atoms) {
  if (!count || !atoms) return MAX_ERR_GENERIC;
  t_symbol *name = h->containerObject ? h->containerObject->container.name : nullptr;
  if (meansNoName(name)) {
    *count = 0;
    return MAX_ERR_NONE;
  }
  t_atom *a = maxrixaGlue_getterAtoms(count, atoms, 1);
  if (!a) return MAX_ERR_GENERIC;
  atom_setsym(a, name);
  return MAX_ERR_NONE;
}

t_max_err maxrixa_set_name_attribute(RixaHolderSt *h, t_object *, long count, t_atom *atoms) {
  if (!systhread_ismainthread()) {
    maxrixa_onMainThread(h, runSetter<maxrixa_set_name_attribute>, count, atoms);
    return MAX_ERR_NONE;
  }
  // A name is a word: anything else would drop the container and every track with it.
  if (count != 1 || !atoms || !rixaAtom_isSymbol(atoms)) {
    object_error(ob(h), "invalid or missing argument for name: a container name is one word");
    return MAX_ERR_NONE;
  }
  if (atoms->a_w.w_sym == gensym("")) {
    object_error(ob(h), "invalid or missing argument for name: a container name is one word");
    return MAX_ERR_NONE;
  }
  if (!meansNoName(atoms->a_w.w_sym)) maxrixa_refer_or_rename(h, atoms->a_w.w_sym);
  return MAX_ERR_NONE;
}

t_max_err maxrixa_get_numbuffers_attribute(RixaHolderSt *h, t_object *, long *count, t_atom **atoms) {
  if (!count || !atoms) return MAX_ERR_GENERIC;
  t_atom *a = maxrixaGlue_getterAtoms(count, atoms, 1);
  if (!a) return MAX_ERR_GENERIC;
  atom_setlong(a, numBuffersOf(h));
  return MAX_ERR_NONE;
}

t_max_err maxrixa_set_numbuffers_attribute(RixaHolderSt *h, t_object *, long count, t_atom *atoms) {
  if (!systhread_ismainthread()) {
    maxrixa_onMainThread(h, runSetter<maxrixa_set_numbuffers_attribute>, count, atoms);
    return MAX_ERR_NONE;
  }
  if (count != 1 || !atoms || !rixaAtom_isFinite(atoms) || clampedLong(atoms) < 1) {
    object_error(ob(h), "invalid or missing argument for numbuffers: a number of buffers is 1 or more");
    return MAX_ERR_NONE;
  }
  if (!h->containerObject) return MAX_ERR_NONE;
  rixacont_st *c = h->containerObject;
  rixaContainer_lockExclusive(&c->container);
  rixacont_setNumBuffersLocked(c, clampedLong(atoms), ob(h));
  rixaContainer_unlock(&c->container);
  clampBufferIndex(h);
  return MAX_ERR_NONE;
}

t_max_err maxrixa_get_bufferindex_attribute(RixaHolderSt *h, t_object *, long *count, t_atom **atoms) {
  if (!count || !atoms) return MAX_ERR_GENERIC;
  t_atom *a = maxrixaGlue_getterAtoms(count, atoms, 1);
  if (!a) return MAX_ERR_GENERIC;
  int32_t last = numBuffersOf(h) - 1;
  atom_setlong(a, (h->bufferIndex < last ? h->bufferIndex : last) + 1);
  return MAX_ERR_NONE;
}

t_max_err maxrixa_set_bufferindex_attribute(RixaHolderSt *h, t_object *, long count, t_atom *atoms) {
  if (!systhread_ismainthread()) {
    maxrixa_onMainThread(h, runSetter<maxrixa_set_bufferindex_attribute>, count, atoms);
    return MAX_ERR_NONE;
  }
  const int32_t buffers = numBuffersOf(h);
  if (count != 1 || !atoms || !rixaAtom_isFinite(atoms) || clampedLong(atoms) < 1 ||
      clampedLong(atoms) > buffers) {
    object_error(ob(h), "invalid or missing argument for bufferindex: a buffer index is 1 to %d",
                 int(buffers));
    return MAX_ERR_NONE;
  }
  h->bufferIndex = int32_t(clampedLong(atoms) - 1);
  return MAX_ERR_NONE;
}

// "embed": no (0), yes (1) or layout (2); the host has turned the words into their numbers.
t_max_err maxrixa_set_embed_attribute(RixaHolderSt *h, t_object *, long count, t_atom *atoms) {
  if (count != 1 || !atoms || !rixaAtom_isFinite(atoms) || clampedLong(atoms) < 0 || clampedLong(atoms) > 2) {
    object_error(ob(h), "invalid or missing argument for embed: no, yes or layout (0, 1 or 2)");
    return MAX_ERR_NONE;
  }
  h->embed = int32_t(clampedLong(atoms));
  return MAX_ERR_NONE;
}

// ---------------------------------------------------------------------------------------------
// Replies and the track message
// ---------------------------------------------------------------------------------------------

void maxrixa_output_name(RixaHolderSt *h) {
  t_symbol *name = h->containerObject ? h->containerObject->container.name : nullptr;
  if (!name) return;
  t_atom a;
  atom_setsym(&a, name);
  outlet_anything(h->outlet, gensym("name"), 1, &a);
}

void maxrixa_output_numbuffers(RixaHolderSt *h) {
  t_atom a;
  atom_setlong(&a, numBuffersOf(h));
  outlet_anything(h->outlet, gensym("numbuffers"), 1, &a);
}

void maxrixa_output_numtracks(RixaHolderSt *h) {
  t_atom a;
  atom_setlong(&a, h->containerObject ? h->containerObject->container.numTracks : 0);
  outlet_anything(h->outlet, gensym("numtracks"), 1, &a);
}

void _maxrixa_track(RixaHolderSt *h, t_symbol *, long count, t_atom *atoms) {
  if (count < 1 || !atoms) {
    object_error(ob(h), "missing track id in message %s", "track");
    return;
  }
  rixacont_st *x = h->containerObject;
  if (!x) return;
  t_symbol *msg = count > 1 && rixaAtom_isSymbol(&atoms[1]) ? atoms[1].a_w.w_sym : nullptr;
  std::vector<t_atom> args;
  if (msg) args.assign(atoms + 2, atoms + count);
  if (msg && !resolveTrackFile(h, msg, args)) return;

  Replies replies;
  {
    RixaContainerSt *c = &x->container;
    rixaContainer_lockExclusive(c);
    int32_t buffer = h->bufferIndex;
    // 0 names every track; a negative number or one that is no number names none.
    bool every = rixaAtom_isFinite(&atoms[0]) && clampedLong(&atoms[0]) == 0;
    int32_t index = -1;
    RixaTrackSt *track = every ? nullptr : rixacont_trackById(c, &atoms[0], buffer, &index, ob(h), "track");
    bool found = every || track;

    long ac = long(args.size());
    const t_atom *av = args.empty() ? nullptr : args.data();
    if (!found) {
      // a bad track id is reported above
    } else if (!msg) {
      object_error(ob(h), "missing or invalid track message in message %s", "track");
    } else if (msg == gensym("name")) {
      if (every) {
        object_error(ob(h), "invalid track id for track name");
      } else if (ac == 0) {
        rixaContainer_renameTrack(c, index, nullptr);
      } else if (rixaAtom_isSymbol(av)) {
        rixacont_renameTrackUnlessTaken(c, index, av->a_w.w_sym, ob(h));
      } else {
        object_error(ob(h), "invalid argument for track name");
      }
    } else if (every) {
      for (int32_t t = 0; t < c->numTracks; t++)
        if (!executeTrackMessage(h, rixaContainer_getTrackByIndex(c, buffer, t), t, msg, ac, av, replies))
          break;
    } else {
      executeTrackMessage(h, track, index, msg, ac, av, replies);
    }
    rixaContainer_unlock(c);
  }
  replies.send(h->outlet);
}

long _maxrixa_acceptsdrag(RixaHolderSt *h, t_object *drag, t_object *) {
  if (!drag || !jdrag_matchdragrole(drag, gensym("file"), 0)) return 0;
  jdrag_object_add(drag, ob(h), gensym("read"));
  return 1;
}

// ---------------------------------------------------------------------------------------------
// Class set-up
// ---------------------------------------------------------------------------------------------

void maxrixa_class_init(t_class *c) {
  maxrixaContainer_initGlobalClass();
  maxrixaTrack_init();
  for (const char *word : {"rixacont",
                           "",
                           "<unnamed>",
                           "<undefined>",
                           "name",
                           "track",
                           "info",
                           "read",
                           "write",
                           "set",
                           "append",
                           "insert",
                           "remove",
                           "insertpoints",
                           "appendpoints",
                           "removepoints",
                           "clear",
                           "getinfo",
                           "numbuffers",
                           "numtracks",
                           "embed",
                           "content",
                           "saved_object_attributes"})
    gensym(word);
  if (!c) return;

  struct Message {
    const char *name;
    void (*fn)(RixaHolderSt *, t_symbol *, long, t_atom *);
  };
  const Message messages[] = {
      {"getname", holderReply<maxrixa_output_name>},
      {"getnumbuffers", holderReply<maxrixa_output_numbuffers>},
      {"getnumtracks", holderReply<maxrixa_output_numtracks>},
      {"print", holderMessage<rixacont_print>},
      {"addtrack", holderMessage<rixacont_add_track>},
      {"replacetrack", holderMessage<rixacont_replace_track>},
      {"modifytrack", holderMessage<rixacont_modify_track>},
      {"removetrack", holderMessage<rixacont_remove_track>},
      {"deltrack", holderMessage<rixacont_remove_track>},
      {"renametrack", holderMessage<rixacont_rename_track>},
      {"clear", holderMessage<rixacont_clear>},
      {"merge", holderMessage<rixacont_merge>},
      {"read", holderMessage<rixacont_read>},
      {"write", holderMessage<rixacont_write>},
      {"readall", holderMessage<rixacont_readall>},
      {"writeall", holderMessage<rixacont_writeall>},
      {"track", trackMessage},
  };
  for (const Message &m : messages) class_addmethod(c, asMethod(m.fn), m.name, A_GIMME, 0);
  class_addmethod(c, asMethod(_maxrixa_acceptsdrag), "acceptsdrag_unlocked", A_CANT, 0);
  class_addmethod(c, asMethod(_maxrixa_acceptsdrag), "acceptsdrag_locked", A_CANT, 0);

  // The attributes, declared once and registered by one loop.
  struct Attribute {
    const char *name;
    const char *type;
    long flags;
    method get, set;
    long offset;
    const char *label;
    const char *order;
  };
  const long contentFlags = ATTR_GET_OPAQUE_USER | ATTR_SET_OPAQUE_USER | ATTR_SET_DEFER_LOW;
  const Attribute attributes[] = {
      {"name", "symbol", 0, asMethod(maxrixa_get_name_attribute), asMethod(maxrixa_set_name_attribute), -1,
       "Rixa Container Name", "1"},
      {"numbuffers", "long", 0, asMethod(maxrixa_get_numbuffers_attribute),
       asMethod(maxrixa_set_numbuffers_attribute), -1, "Number of Buffers", "2"},
      {"bufferindex", "long", 0, asMethod(maxrixa_get_bufferindex_attribute),
       asMethod(maxrixa_set_bufferindex_attribute), -1, "Buffer Index", "3"},
      {"embed", "int32", 0, nullptr, asMethod(maxrixa_set_embed_attribute), calcoffset(RixaHolderSt, embed),
       "Save Content With Patcher", "4"},
      {"content", "atom", contentFlags, asMethod(maxrixa_get_content_attribute),
       asMethod(maxrixa_set_content_attribute), -1, nullptr, "999"},
  };
  for (const Attribute &a : attributes) {
    class_addattr(c, attr_offset_new(a.name, gensym(a.type), a.flags, a.get, a.set, a.offset));
    if (a.label) CLASS_ATTR_LABEL(c, a.name, 0, a.label);
    CLASS_ATTR_ORDER(c, a.name, 0, a.order);
  }
  CLASS_ATTR_ENUMINDEX(c, "embed", 0, "no yes layout");
  CLASS_ATTR_SAVE(c, "embed", 0);
  CLASS_ATTR_INVISIBLE(c, "content", 0);
  CLASS_ATTR_SAVE(c, "content", 0);
}
