// The client record: binding to a named container through the host's global-symbol notices, and
// track references resolved by index or name under the container's lock.
#include "rixaclient.h"

#include <limits.h>

#include <string>

#include "maxrixa.h"
#include "maxrixaglue.h"

namespace {

RixaClientSt *clientOf(RixaClientObjectSt *x) { return &x->client; }

// "<name>-rixacont", made to the name's length.
std::string bindingText(t_symbol *name) { return std::string(name->s_name) + "-rixacont"; }

// Holds the client's lock alone, for binding, which takes the container's lock itself.
class ClientLock {
 public:
  explicit ClientLock(RixaClientObjectSt *x) : m_(&x->client.lock) {
    if (pthread_mutex_lock(m_) != 0) error("rixa client: cannot take its lock");
  }
  ~ClientLock() { pthread_mutex_unlock(m_); }
  ClientLock(const ClientLock &) = delete;
  ClientLock &operator=(const ClientLock &) = delete;

 private:
  pthread_mutex_t *m_;
};

// Publishes the track the reference names in the client's buffer, or none. The caller holds the
// container's lock (the changing caller's, in the container callback).
void resolve(RixaClientSt *client, RixaClientTrackSt *ref) {
  RixaContainerSt *c = &client->containerObject->container;
  if (ref->trackName) ref->trackIndex = rixaContainer_getTrackIndexByName(c, ref->trackName);
  RixaTrackSt *t = nullptr;
  // A buffer past the last holds no tracks: the reference then holds none.
  if (ref->trackIndex >= 0 && ref->trackIndex < c->numTracks && client->bufferIndex < c->numBuffers)
    t = rixaContainer_getTrackByIndex(c, client->bufferIndex, ref->trackIndex);
  if (t && ref->condition && !ref->condition(t, ref->trackIndex, ref->conditionArg)) t = nullptr;
  rixaReference_setTrack(&ref->reference, t);
}

void resolveAll(RixaClientSt *client) {
  for (RixaClientTrackSt *ref = client->references; ref; ref = ref->next) resolve(client, ref);
}

// Runs under the lock of whatever changed the container; it only republishes, never locks.
void containerCallback(void *user, RixaContainerSt *, int32_t, int32_t, t_atom *) {
  resolveAll(clientOf(static_cast<RixaClientObjectSt *>(user)));
}

void connect(RixaClientObjectSt *x, rixacont_st *object) {
  RixaClientSt *client = clientOf(x);
  ClientLock held(x);
  if (!object || object == client->containerObject) return;
  RixaContainerSt *c = &object->container;
  rixaContainer_lockExclusive(c);
  if (!rixaContainer_addListener(c, x, containerCallback)) {
    rixaContainer_unlock(c);
    object_error(&x->header, "out of memory");
    return;
  }
  client->containerObject = object;
  resolveAll(client);
  rixaContainer_unlock(c);
}

void disconnect(RixaClientObjectSt *x) {
  RixaClientSt *client = clientOf(x);
  ClientLock held(x);
  if (!client->containerObject) return;
  RixaContainerSt *c = &client->containerObject->container;
  rixaContainer_lockExclusive(c);
  rixaContainer_removeListener(c, x);
  for (RixaClientTrackSt *ref = client->references; ref; ref = ref->next)
    rixaReference_setTrack(&ref->reference, nullptr);
  client->containerObject = nullptr;
  rixaContainer_unlock(c);
}

// No current track and nothing pending, or none pending.
bool holdsNothing(const RixaClientTrackSt *ref) {
  RixaTrackSt *pending = __atomic_load_n(&ref->reference.pending, __ATOMIC_SEQ_CST);
  if (pending != RIXA_REFERENCE_IDLE) return pending == nullptr;
  return rixaReference_getCurrent(&ref->reference) == nullptr;
}

// "cannot connect to ..." for a reference, with the container name given.
void complainTrack(RixaClientObjectSt *x, const RixaClientTrackSt *ref, const char *container) {
  if (ref->trackName)
    object_error(&x->header, "cannot connect to %s '%s' of Rixa container '%s'", ref->label,
                 ref->trackName->s_name, container);
  else if (ref->trackIndex >= 0)
    object_error(&x->header, "cannot connect to %s %d of Rixa container '%s'", ref->label,
                 ref->trackIndex + 1, container);
  else
    object_error(&x->header, "cannot connect to %s of Rixa container '%s'", ref->label, container);
}

t_max_err getBufferIndexAttribute(RixaClientObjectSt *x, t_object *, long *count, t_atom **atoms) {
  if (!count || !atoms) return MAX_ERR_GENERIC;
  t_atom *a = maxrixaGlue_getterAtoms(count, atoms, 1);
  if (!a) return MAX_ERR_GENERIC;
  MaxrixaClientLock held(x, false);
  RixaClientSt *client = clientOf(x);
  if (!client->containerObject) {
    a->a_type = A_NOTHING;
    a->a_w.w_long = 0;
    return MAX_ERR_NONE;
  }
  int32_t last = client->containerObject->container.numBuffers - 1;
  atom_setlong(a, (client->bufferIndex < last ? client->bufferIndex : last) + 1);
  return MAX_ERR_NONE;
}

// A buffer index from 1; one past the container's last buffer holds no track until the container has
// that many buffers.
t_max_err setBufferIndexAttribute(RixaClientObjectSt *x, t_object *, long count, t_atom *atoms) {
  if (count != 1 || !atoms || !rixaAtom_isFinite(atoms) || rixaAtom_int32(atoms) < 1) {
    object_error(&x->header, "invalid or missing argument for bufferindex: a buffer index is 1 or more");
    return MAX_ERR_NONE;
  }
  maxrixaClient_setBufferIndex(x, rixaAtom_int32(atoms));
  return MAX_ERR_NONE;
}

// A container name, as at creation; anything else is refused and the binding kept.
t_max_err setNameAttribute(RixaClientObjectSt *x, t_object *, long count, t_atom *atoms) {
  if (count != 1 || !atoms || !rixaAtom_isSymbol(atoms) || atoms->a_w.w_sym == gensym("")) {
    object_error(&x->header, "invalid or missing argument for rixaname: a Rixa container name");
    return MAX_ERR_NONE;
  }
  maxrixaClient_setContainerName(x, atoms->a_w.w_sym);
  return MAX_ERR_NONE;
}

}  // namespace

int maxrixaClientTrack_hasDataCondition(RixaTrackSt *track, int32_t, void *) {
  return track && track->mxData;
}
int maxrixaClientTrack_hasTimeTagsCondition(RixaTrackSt *track, int32_t, void *) {
  return track && track->timeTags;
}
int maxrixaClientTrack_constantCondition(RixaTrackSt *track, int32_t, void *arg) {
  return track && track == arg;
}

void maxrixaClient_initClass(t_class *c) {
  gensym("rixacont");
  class_addmethod(c, asMethod(maxrixaClient_notify), "notify", A_CANT, 0);
  class_addmethod(c, asMethod(maxrixaClient_refer), "refer", A_GIMME, 0);
  class_addattr(
      c, attr_offset_new("rixaname", gensym("symbol"), ATTR_SET_OPAQUE_USER, nullptr,
                         asMethod(setNameAttribute), calcoffset(RixaClientObjectSt, client.containerName)));
  CLASS_ATTR_LABEL(c, "rixaname", 0, "Rixa Container Name");
  CLASS_ATTR_ORDER(c, "rixaname", 0, "1");
  class_addattr(c, attr_offset_new("bufferindex", gensym("long"), 0, asMethod(getBufferIndexAttribute),
                                   asMethod(setBufferIndexAttribute), -1));
  CLASS_ATTR_LABEL(c, "bufferindex", 0, "Buffer Index");
  CLASS_ATTR_ORDER(c, "bufferindex", 0, "2");
  maxrixaGlue_declareRange(c, "bufferindex", 1, INFINITY);
}

void maxrixaClient_init(RixaClientObjectSt *x) {
  RixaClientSt *client = clientOf(x);
  client->containerName = nullptr;
  client->containerObject = nullptr;
  client->bufferIndex = 0;
  client->references = nullptr;
  pthread_mutex_init(&client->lock, nullptr);
}

void maxrixaClient_addTrack(RixaClientObjectSt *x, RixaClientTrackSt *ref, RixaClientCondition condition,
                            void *conditionArg, const char *label) {
  rixaReference_init(&ref->reference);
  ref->trackId.a_type = A_NOTHING;
  ref->trackId.a_w.w_long = 0;
  ref->trackName = nullptr;
  ref->trackIndex = -1;
  ref->condition = condition;
  ref->conditionArg = conditionArg;
  ref->label = label;
  ref->next = nullptr;
  ClientLock held(x);
  RixaClientTrackSt **end = &x->client.references;
  while (*end) end = &(*end)->next;
  *end = ref;
}

void maxrixaClient_deinit(RixaClientObjectSt *x) {
  RixaClientSt *client = clientOf(x);
  if (client->containerName)
    globalsymbol_dereference(&x->header, bindingText(client->containerName).c_str(), "rixacont");
  disconnect(x);
  for (RixaClientTrackSt *ref = client->references; ref; ref = ref->next)
    rixaReference_deinit(&ref->reference);
  client->references = nullptr;
  pthread_mutex_destroy(&client->lock);
}

void maxrixaClient_setContainerName(RixaClientObjectSt *x, t_symbol *name) {
  RixaClientSt *client = clientOf(x);
  if (name == gensym("")) name = nullptr;
  if (name == client->containerName) return;
  if (client->containerName) {
    globalsymbol_dereference(&x->header, bindingText(client->containerName).c_str(), "rixacont");
    disconnect(x);
  }
  client->containerName = name;
  if (name) {
    auto *bound =
        static_cast<rixacont_st *>(globalsymbol_reference(&x->header, bindingText(name).c_str(), "rixacont"));
    if (bound && maxrixaContainer_getByName(name) == bound) connect(x, bound);
  }
}

void maxrixaClient_connectContainer(RixaClientObjectSt *x, rixacont_st *object) {
  if (!object) return;
  // Following the object's name keeps the client bound to it through the host's notices.
  if (object->container.name && object->container.name != x->client.containerName)
    maxrixaClient_setContainerName(x, object->container.name);
  connect(x, object);
}

t_max_err maxrixaClient_notify(RixaClientObjectSt *x, t_symbol *, t_symbol *msg, void *sender, void *) {
  if (msg == gensym("globalsymbol_binding")) {
    if (rixacont_st *bound = maxrixaContainer_getByName(x->client.containerName)) connect(x, bound);
  } else if (msg == gensym("globalsymbol_unbinding")) {
    if (sender && sender == x->client.containerObject) disconnect(x);
  }
  return MAX_ERR_NONE;
}

void maxrixaClient_refer(RixaClientObjectSt *x, t_symbol *s, long ac, t_atom *av) {
  // Binding belongs to the main thread.
  if (!systhread_ismainthread()) {
    if (ac <= SHRT_MAX) defer_medium(x, asMethod(maxrixaClient_refer), s, short(ac), av);
    return;
  }
  RixaClientSt *client = clientOf(x);
  // The first atom names the container: without one the client would leave its container and play
  // or show nothing without a word, so the message is refused and the binding kept.
  if (ac < 1 || !rixaAtom_isSymbol(av) || av->a_w.w_sym == gensym(""))
    return object_error(&x->header, "invalid arguments for %s: a Rixa container name first", s->s_name);
  maxrixaClient_setContainerName(x, av->a_w.w_sym);
  // A container made later is joined when it is: said once, as a warning, and its tracks are
  // looked for then.
  if (!client->containerObject)
    object_warn(&x->header, "no Rixa container '%s' yet: joined when it is made", av->a_w.w_sym->s_name);
  long i = 1;
  for (RixaClientTrackSt *ref = client->references; ref && i < ac; ref = ref->next, i++) {
    // A track past the last is looked for as tracks come, and said missing now.
    if (!maxrixaClient_trackIdFits(x, &av[i], false)) {
      object_error(&x->header, "invalid %s id in message %s", ref->label, s->s_name);
      continue;
    }
    maxrixaClient_setTrackId(x, ref, &av[i]);
    if (client->containerObject && holdsNothing(ref)) complainTrack(x, ref, client->containerName->s_name);
  }
}

void maxrixaClient_setTrackId(RixaClientObjectSt *x, RixaClientTrackSt *ref, t_atom *id) {
  // The ids change under the container's lock too: the container callback reads them.
  MaxrixaClientLock held(x, false);
  if (!id || id->a_type == A_NOTHING) {
    ref->trackId.a_type = A_NOTHING;
    ref->trackId.a_w.w_long = 0;
    ref->trackName = nullptr;
    ref->trackIndex = -1;
    rixaReference_setTrack(&ref->reference, nullptr);
    return;
  }
  if (rixaAtom_isNumber(id)) {
    int32_t n = rixaAtom_int32(id);
    if (n < 1) {
      n = 1;
      atom_setlong(id, 1);
    }
    ref->trackName = nullptr;
    ref->trackIndex = n - 1;
  } else if (rixaAtom_isSymbol(id)) {
    ref->trackName = id->a_w.w_sym;
    ref->trackIndex = -1;
  } else {
    return;
  }
  ref->trackId = *id;
  if (x->client.containerObject) resolve(&x->client, ref);
}

bool maxrixaClient_trackIdFits(RixaClientObjectSt *x, const t_atom *id, bool withinTracks) {
  if (!id) return false;
  if (rixaAtom_isSymbol(id)) return id->a_w.w_sym != gensym("");
  if (!rixaAtom_isFinite(id) || rixaAtom_int32(id) < 1) return false;
  if (!withinTracks) return true;
  MaxrixaClientLock held(x, false);
  const rixacont_st *object = clientOf(x)->containerObject;
  return !object || rixaAtom_int32(id) <= object->container.numTracks;
}

void maxrixaClient_setBufferIndex(RixaClientObjectSt *x, t_atom_long n) {
  MaxrixaClientLock held(x, false);
  const int32_t index = n < 1 ? 0 : n > INT32_MAX ? INT32_MAX - 1 : int32_t(n - 1);
  // A synthesiser's audio thread reads it without the lock.
  __atomic_store_n(&x->client.bufferIndex, index, __ATOMIC_RELAXED);
  if (x->client.containerObject) resolveAll(&x->client);
}

int32_t maxrixaClient_numBuffers(RixaClientObjectSt *x) {
  MaxrixaClientLock held(x, false);
  const rixacont_st *object = clientOf(x)->containerObject;
  return object ? object->container.numBuffers : 0;
}

void maxrixaClient_complainMissingTrack(RixaClientObjectSt *x, RixaClientTrackSt *ref) {
  RixaClientSt *client = clientOf(x);
  if (!client->containerObject) {
    if (client->containerName)
      object_error(&x->header, "cannot find Rixa container '%s'", client->containerName->s_name);
    else
      object_error(&x->header, "no Rixa container");
    return;
  }
  t_symbol *name = client->containerObject->container.name;
  complainTrack(x, ref, name ? name->s_name : "");
}

void maxrixaClient_checkTracks(RixaClientObjectSt *x, int complainUnnamed) {
  RixaClientSt *client = clientOf(x);
  if (!client->containerObject) {
    if (client->containerName || complainUnnamed) maxrixaClient_complainMissingTrack(x, client->references);
    return;
  }
  for (RixaClientTrackSt *ref = client->references; ref; ref = ref->next)
    if (ref->trackId.a_type != A_NOTHING && holdsNothing(ref)) maxrixaClient_complainMissingTrack(x, ref);
}

RixaTrackSt *maxrixaClient_currentTrack(RixaClientTrackSt *ref) {
  rixaReference_update(&ref->reference);
  return rixaReference_getCurrent(&ref->reference);
}
