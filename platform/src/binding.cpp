// Global binding of objects to names, attachment of clients to servers, and notification.
#include <algorithm>
#include <map>

#include "object_internal.h"

using namespace hostimpl;

namespace {

// Who listens to whom. Guarded by the registry lock; notices are sent after it is released.
struct Links {
  // An entry exists for a name even while nothing is bound to it, so a client may reference a name
  // first and hear of the binding later. A client is listed at most once per name, which gives it
  // one notice per announcement.
  std::map<t_symbol *, std::vector<t_object *>> referencers;  // name -> clients
  std::map<t_object *, std::vector<t_object *>> attached;     // server -> clients
  // The reverse of s_thing: it lets forgetBindings find an object's names without searching the
  // symbols. It may still list a name that another object has since taken over, so readers compare
  // s_thing before acting on it.
  std::map<t_object *, std::vector<t_symbol *>> boundNames;   // object -> names it is bound to
};

// Allocated once and never deleted, so the maps stay usable while static objects are being
// destroyed.
Links &links() {
  static Links *l = new Links;
  return *l;
}

using NotifyFn = t_max_err (*)(t_object *, t_symbol *, t_symbol *, void *, void *);

// Calls the client's notify method when it is still alive and still listening.
void sendNotice(t_object *client, t_symbol *s, t_symbol *msg, void *sender, void *data,
                const std::function<bool()> &stillListening) {
  // Both checks are made just before each call, because the notify method of an earlier client in
  // the same round may have freed this one or made it stop listening.
  if (!isLive(client) || !stillListening()) return;
  method m = object_getmethod(client, gensym("notify"));
  if (m) reinterpret_cast<NotifyFn>(m)(client, s, msg, sender, data);
}

// Works on a copy of the client list and calls the clients after its own lock is released. A
// notify method can therefore reference or dereference names without disturbing the loop; a client
// added meanwhile misses this round.
void announce(t_symbol *name, t_symbol *msg, t_object *sender, void *data = nullptr) {
  std::vector<t_object *> clients;
  {
    Registry &r = registry();
    std::lock_guard<std::recursive_mutex> guard(r.lock);
    auto it = links().referencers.find(name);
    if (it != links().referencers.end()) clients = it->second;
  }
  for (t_object *c : clients)
    sendNotice(c, name, msg, sender, data, [&] {
      std::lock_guard<std::recursive_mutex> guard(registry().lock);
      auto &v = links().referencers[name];
      return std::find(v.begin(), v.end(), c) != v.end();
    });
}

}  // namespace

// Looks up the object bound to a name and, when x is given, also subscribes x to the name. The
// subscription comes first and holds even when null is returned, whether because nothing is bound
// or because the class does not match.
void *globalsymbol_reference(t_object *x, const char *name, const char *classname) {
  if (!name) return nullptr;
  t_symbol *s = gensym(name);
  t_object *bound;
  {
    std::lock_guard<std::recursive_mutex> guard(registry().lock);
    if (x) {
      auto &v = links().referencers[s];
      if (std::find(v.begin(), v.end(), x) == v.end()) v.push_back(x);
    }
    bound = s->s_thing;  // written under the same lock by binding
  }
  if (!bound || !isLive(bound)) return nullptr;
  if (classname && !object_classname_compare(bound, gensym(classname))) return nullptr;
  return bound;
}

void globalsymbol_dereference(t_object *x, const char *name, const char *classname) {
  if (!name) return;
  std::lock_guard<std::recursive_mutex> guard(registry().lock);
  auto it = links().referencers.find(gensym(name));
  if (it != links().referencers.end()) std::erase(it->second, x);
}

// The newest binding wins. The earlier holder keeps the name in its boundNames list, but the
// s_thing comparisons in globalsymbol_unbind and forgetBindings stop it from clearing the new
// binding.
t_max_err globalsymbol_bind(t_object *x, const char *name, long flags) {
  if (!name || !x) return MAX_ERR_GENERIC;
  t_symbol *s = gensym(name);
  {
    std::lock_guard<std::recursive_mutex> guard(registry().lock);
    s->s_thing = x;
    auto &names = links().boundNames[x];
    if (std::find(names.begin(), names.end(), s) == names.end()) names.push_back(s);
  }
  // Sent once s_thing is set and the lock is released, so a client that looks the name up in its
  // notify method finds x. Binding the same object again sends the notice again.
  announce(s, gensym("globalsymbol_binding"), x);
  return MAX_ERR_NONE;
}

void globalsymbol_unbind(t_object *x, const char *name, long flags) {
  if (!name) return;
  t_symbol *s = gensym(name);
  // Only the bound object unbinds the name: another object bound there since stays, unannounced.
  if (s->s_thing == x) announce(s, gensym("globalsymbol_unbinding"), x);
  std::lock_guard<std::recursive_mutex> guard(registry().lock);
  // Compared again after the announcement, since a client's notify method may have bound the name
  // to another object. The notice goes out before this line so that clients can still look x up
  // while they let go of it.
  if (s->s_thing == x) s->s_thing = nullptr;
  auto it = links().boundNames.find(x);
  if (it != links().boundNames.end()) {
    auto &names = it->second;
    std::erase(names, s);
    if (names.empty()) links().boundNames.erase(it);
  }
}

t_max_err object_attach_byptr(void *client, void *server) {
  auto *c = static_cast<t_object *>(client), *s = static_cast<t_object *>(server);
  if (!isLive(s) || !c) return MAX_ERR_INVALID_PTR;
  // Liveness is tested again under the lock because the server may have been freed between the
  // first test and this point.
  std::lock_guard<std::recursive_mutex> guard(registry().lock);
  // A server being freed has sent or is sending "free": a client attached now would never hear it.
  if (!isLive(s) || s->o_host->freeing) return MAX_ERR_INVALID_PTR;
  auto &v = links().attached[s];
  if (std::find(v.begin(), v.end(), c) == v.end()) v.push_back(c);
  return MAX_ERR_NONE;
}

// Fails only when the server has no clients at all; detaching a client that is not among the
// server's clients changes nothing and succeeds.
t_max_err object_detach_byptr(void *client, void *server) {
  auto *c = static_cast<t_object *>(client), *s = static_cast<t_object *>(server);
  std::lock_guard<std::recursive_mutex> guard(registry().lock);
  auto it = links().attached.find(s);
  if (it == links().attached.end()) return MAX_ERR_GENERIC;
  std::erase(it->second, c);
  if (it->second.empty()) links().attached.erase(it);
  return MAX_ERR_NONE;
}

t_max_err object_notify(void *server, t_symbol *msg, void *data) {
  auto *s = static_cast<t_object *>(server);
  std::vector<t_object *> clients;
  {
    std::lock_guard<std::recursive_mutex> guard(registry().lock);
    auto it = links().attached.find(s);
    if (it != links().attached.end()) clients = it->second;
  }
  // Attached clients get the server's class name in the argument where announce passes the bound
  // name.
  t_symbol *name = object_classname(s);
  for (t_object *c : clients)
    sendNotice(c, name, msg, s, data, [&] {
      std::lock_guard<std::recursive_mutex> guard(registry().lock);
      auto it = links().attached.find(s);
      return it != links().attached.end() &&
             std::find(it->second.begin(), it->second.end(), c) != it->second.end();
    });
  return MAX_ERR_NONE;
}

namespace hostimpl {

void notifyReferencers(t_symbol *name, t_symbol *msg, t_object *sender, void *data) {
  if (name && msg) announce(name, msg, sender, data);
}

void forgetBindings(t_object *x) {
  // Names still bound to x would point at freed memory: unbind them, telling their clients.
  std::vector<t_symbol *> names;
  {
    std::lock_guard<std::recursive_mutex> guard(registry().lock);
    auto it = links().boundNames.find(x);
    if (it != links().boundNames.end()) names = it->second;
  }
  // Walks a copy, because globalsymbol_unbind edits the boundNames entry and erases it with its
  // last name.
  for (t_symbol *s : names)
    if (s->s_thing == x) globalsymbol_unbind(x, s->s_name, 0);
  std::lock_guard<std::recursive_mutex> guard(registry().lock);
  links().boundNames.erase(x);
  links().attached.erase(x);
  // x may also have been a client, so it is taken out of every list; a pointer left there could
  // later match a new object at the same address.
  for (auto &entry : links().attached) std::erase(entry.second, x);
  for (auto &entry : links().referencers) std::erase(entry.second, x);
}

}  // namespace hostimpl
