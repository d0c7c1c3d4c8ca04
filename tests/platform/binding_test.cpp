// Global binding notices, attachment, object_notify and what freeing an object tells others.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/host.h"
#include "host/testing.h"

namespace {

// These tests drive host objects through name binding, attachment and freeing, and check what
// other objects are told. A watcher's notify method appends one line to the shared notices vector,
// recording whether the watched symbol still held the sender at that moment, so a test can compare
// both the order of notices and the state of the slot. The vector outlives each test, so a test
// clears it before the steps it wants to judge.
std::vector<std::string> notices;  // "<client> <msg> <slot state>" in arrival order

struct t_watcher {
  t_object ob;
  const char *tag;
  t_symbol *watched;
};

// The slot state must be read during the call, because it changes right after an unbinding notice.
// "empty" means that s_thing is not the sender, so it would also appear if another object held the
// name; "-" means that the watcher watches no symbol.
t_max_err watcher_notify(t_watcher *x, t_symbol *s, t_symbol *msg, void *sender, void *data) {
  std::string slot = x->watched ? (x->watched->s_thing == sender ? "bound" : "empty") : "-";
  notices.push_back(std::string(x->tag) + " " + msg->s_name + " " + slot);
  return MAX_ERR_NONE;
}

// Reuses a class that is already registered, since several tests ask for the same names in one
// process. The classes differ in name only, which is what the class filter of
// globalsymbol_reference is tested with.
t_class *watcherClass(const char *name) {
  if (t_class *c = class_findbyname(CLASS_NOBOX, gensym(name))) return c;
  t_class *c = class_new(name, nullptr, nullptr, sizeof(t_watcher), nullptr, 0, 0);
  class_addmethod(c, (method)watcher_notify, "notify", A_CANT, 0);
  class_register(CLASS_NOBOX, c);
  return c;
}

// Leaves watched unset; the "-" expected in the Attach test relies on object_alloc handing back a
// null pointer there.
t_watcher *newWatcher(const char *tag, const char *cls = "test.watcher") {
  auto *x = static_cast<t_watcher *>(object_alloc(watcherClass(cls)));
  x->tag = tag;
  return x;
}

}  // namespace

TEST(GlobalBinding, NoticesArriveInOrderWithTheSlotSet) {
  notices.clear();
  t_symbol *name = gensym("box-test-binding");
  t_watcher *client = newWatcher("client");
  client->watched = name;
  t_watcher *server = newWatcher("server", "test.server");
  EXPECT_EQ(globalsymbol_reference(&client->ob, name->s_name, "test.server"), nullptr) << "nothing bound yet";

  globalsymbol_bind(&server->ob, name->s_name, 0);
  EXPECT_EQ(name->s_thing, &server->ob);
  EXPECT_EQ(globalsymbol_reference(&client->ob, name->s_name, "test.server"), &server->ob)
      << "a second reference returns the bound object";
  EXPECT_EQ(globalsymbol_reference(&client->ob, name->s_name, "other.class"), nullptr)
      << "an object of another class is not returned";
  globalsymbol_unbind(&server->ob, name->s_name, 0);
  EXPECT_EQ(name->s_thing, nullptr) << "unbinding empties the slot";

  std::vector<std::string> expected = {"client globalsymbol_binding bound", "client globalsymbol_unbinding bound"};
  EXPECT_EQ(notices, expected) << "binding is told after the slot is set, unbinding before it is emptied";

  globalsymbol_dereference(&client->ob, name->s_name, "test.server");
  notices.clear();
  globalsymbol_bind(&server->ob, name->s_name, 0);
  EXPECT_TRUE(notices.empty()) << "a dereferenced client hears nothing";

  globalsymbol_reference(&client->ob, name->s_name, "test.server");
  notices.clear();
  // The server is still bound here, so freeing it has to unbind it and tell the client while
  // s_thing still points at the server.
  object_free(server);
  EXPECT_EQ(name->s_thing, nullptr) << "a freed object never stays bound";
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0], "client globalsymbol_unbinding bound");
  object_free(client);
}

TEST(Attach, NotifyReachesAttachedClientsAndFreeIsAnnounced) {
  notices.clear();
  t_watcher *server = newWatcher("server");
  t_watcher *a = newWatcher("a");
  t_watcher *b = newWatcher("b");
  object_attach_byptr(a, server);
  object_attach_byptr(b, server);
  object_attach_byptr(b, server);  // twice counts once
  object_notify(server, gensym("changed"), nullptr);
  object_detach_byptr(a, server);
  object_notify(server, gensym("again"), nullptr);
  object_free(b);
  // Nobody is attached any more: a was detached and b was freed, so "alone" must leave no entry in
  // the expected list.
  object_notify(server, gensym("alone"), nullptr);
  object_attach_byptr(a, server);
  object_free(server);
  std::vector<std::string> expected = {"a changed -", "b changed -", "b again -", "a free -"};
  EXPECT_EQ(notices, expected) << "notices follow attachments; a freed server says 'free'";
  object_free(a);
}

TEST(GlobalBinding, OnlyTheBoundObjectUnbindsTheName) {
  t_symbol *name = gensym("box-test-rebinding");
  t_watcher *client = newWatcher("client");
  client->watched = name;
  t_watcher *first = newWatcher("first", "test.server");
  t_watcher *second = newWatcher("second", "test.server");
  globalsymbol_reference(&client->ob, name->s_name, "test.server");
  globalsymbol_bind(&first->ob, name->s_name, 0);
  // The second bind takes the name over without an unbind of the first, so first now believes in a
  // binding that the symbol no longer shows.
  globalsymbol_bind(&second->ob, name->s_name, 0);
  // Drops the notices of the two binds, so the list compared at the end holds only what unbinding
  // and freeing cause.
  notices.clear();
  globalsymbol_unbind(&first->ob, name->s_name, 0);
  EXPECT_EQ(name->s_thing, &second->ob)
      << "an object no longer bound there leaves the name to the one that is";
  EXPECT_TRUE(notices.empty()) << "clients are not told the name went away while it still holds an object";
  object_free(first);
  EXPECT_EQ(name->s_thing, &second->ob) << "freeing the first object does not unbind the second";
  object_free(second);
  EXPECT_EQ(name->s_thing, nullptr);
  // One notice for two freed servers: freeing first is silent, and freeing second reports "bound"
  // because the slot still held the sender.
  EXPECT_EQ(notices, std::vector<std::string>{"client globalsymbol_unbinding bound"});
  object_free(client);
}
