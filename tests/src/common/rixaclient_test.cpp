// The client record's lifecycle as a table: a client made before its container, containers freed
// and made again, renamed, buffers past the last, track ids 0 and negative, a refused track.
#include "rixaclient.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "holderfixture.h"

namespace {

using holdertest::console;
using holdertest::HolderTest;
using holdertest::send;

// A minimal client class: the client record and one reference, with a condition chosen per test.
struct TestClient {
  // The record comes first in the struct because the host's object header has to lie at the start
  // of the memory that object_alloc returns and object_free gets.
  RixaClientObjectSt base;
  RixaClientTrackSt track;
};

// clientNew reads this while the object is being made, so a test sets it before newObject;
// changing it later does not reach a client that exists.
RixaClientCondition gCondition = nullptr;

// The class is looked up by name, so registerClientClass must have run. The record is initialised
// before the track reference is added to it, and a failed allocation is passed on as null.
void *clientNew(t_symbol *, long, t_atom *) {
  auto *x = static_cast<TestClient *>(object_alloc(class_findbyname(CLASS_BOX, gensym("rixatestclient"))));
  if (!x) return nullptr;
  maxrixaClient_init(&x->base);
  maxrixaClient_addTrack(&x->base, &x->track, gCondition, nullptr, "track");
  return x;
}

void clientFree(TestClient *x) { maxrixaClient_deinit(&x->base); }

// The static's initialiser runs once per process, so a second call does not register the class
// again. initClass works on the class between class_new and class_register, before objects can be
// made from it.
void registerClientClass() {
  static bool done = [] {
    t_class *c = class_new("rixatestclient", holdertest::asMethod(clientNew),
                           holdertest::asMethod(clientFree), long(sizeof(TestClient)), nullptr, A_GIMME, 0);
    maxrixaClient_initClass(c);
    class_register(CLASS_BOX, c);
    return true;
  }();
  (void)done;
}

// The track the client's reference holds now, by name ("-" for none, "?" for an unnamed one).
std::string held(TestClient *x) {
  // The client's lock is held while its current track is looked up.
  pthread_mutex_lock(&x->base.client.lock);
  RixaTrackSt *t = maxrixaClient_currentTrack(&x->track);
  pthread_mutex_unlock(&x->base.client.lock);
  return !t ? "-" : t->name ? t->name->s_name : "?";
}

// Steps run in order on one client and one holder, so what a step expects depends on the steps
// before it.
struct Step {
  // "holder <args>", "send <holder message>", "free", "client <message>", "id <atom>", "connect" (to the
  // holder's container object), "check" (what is missing, also without a container name)
  const char *action;
  const char *holds;  // the track the reference holds afterwards
  // Compared exactly: the empty default means that the step must print nothing.
  std::vector<std::string> console = {};
};

struct Lifecycle {
  const char *what;
  // Null in the cases where the reference takes whatever track its id finds.
  RixaClientCondition condition;
  const char *client;  // the client's container name ("" for none)
  std::vector<Step> steps;
};

class ClientTest : public HolderTest {};

TEST_F(ClientTest, FollowsItsContainerAndTrack) {
  registerClientClass();
  // In the first case id 2 finds nothing while a is the only track, then finds b. Removing track 1
  // moves b to place 1, so id 2 is empty until c arrives. In the second case the id is a name: b
  // stays held when a goes, but is lost when it is renamed to d.
  const std::vector<Lifecycle> cases = {
      {"made before its container",
       nullptr,
       "x",
       {{"id 2", "-"},
        {"holder @name x", "-"},
        {"send addtrack a", "-"},
        {"send addtrack b", "b"},
        {"send removetrack 1", "-"},
        {"send addtrack c", "c"}}},
      {"a name follows its track when an earlier one goes",
       nullptr,
       "x",
       {{"holder @name x", "-"},
        {"send addtrack a", "-"},
        {"send addtrack b", "-"},
        {"id b", "b"},
        {"send removetrack a", "b"},
        {"send renametrack b d", "-"}}},
      {"container freed and made again",
       nullptr,
       "x",
       {{"holder @name x", "-"},
        {"send addtrack a", "-"},
        {"id 1", "a"},
        {"free", "-"},
        {"holder @name x", "-"},
        {"send addtrack n", "n"}}},
      {"container renamed away and back",
       nullptr,
       "x",
       {{"holder @name x", "-"},
        {"send addtrack a", "-"},
        {"id a", "a"},
        {"send name y", "-"},
        {"send name x", "a"}}},
      {"track ids 0 and negative read the first track",
       nullptr,
       "x",
       {{"holder @name x", "-"}, {"send addtrack a", "-"}, {"id 0", "a"}, {"id -5", "a"}, {"id 2", "-"}}},
      {"buffer index past the last",
       nullptr,
       "x",
       {{"holder @name x", "-"},
        {"send addtrack a", "-"},
        {"id 1", "a"},
        {"client bufferindex 3", "-"},
        {"send numbuffers 3", "a"},
        {"client bufferindex 0",
         "a",
         {"error: invalid or missing argument for bufferindex: a buffer index is 1 or more"}}}},
      {"a refused track, then a buffer change",
       maxrixaClientTrack_hasTimeTagsCondition,
       "x",
       {{"holder @name x", "-"},
        {"send addtrack a", "-"},
        {"id 1", "-"},
        {"send numbuffers 2", "-"},
        {"client bufferindex 2", "-"},
        {"send modifytrack a @timetagged yes", "-"},
        {"client bufferindex 1", "a"}}},
      {"refer reports what it cannot find",
       nullptr,
       "",
       {{"holder @name x", "-"},
        {"send addtrack a", "-"},
        {"client refer nope 1", "-", {"warning: no Rixa container 'nope' yet: joined when it is made"}},
        {"client refer x 3", "-", {"error: cannot connect to track 3 of Rixa container 'x'"}},
        {"client refer x a", "a"},
        {"client refer x 0", "a", {"error: invalid track id in message refer"}},
        {"client refer", "a", {"error: invalid arguments for refer: a Rixa container name first"}},
        {"client refer 5", "a", {"error: invalid arguments for refer: a Rixa container name first"}}}},
      {"connected to a container object, then checked",
       nullptr,
       "",
       {{"holder @name x", "-"},
        {"send addtrack a", "-"},
        {"id b", "-"},
        {"check", "-", {"error: no Rixa container"}},
        {"connect", "-"},
        {"check", "-", {"error: cannot connect to track 'b' of Rixa container 'x'"}},
        {"send addtrack b", "b"},
        {"check", "b"},
        {"send name y", "-"},
        {"check", "-", {"error: cannot find Rixa container 'x'"}},
        {"send name x", "b"}}},
  };
  for (const Lifecycle &k : cases) {
    SCOPED_TRACE(k.what);
    // Has to come before newObject, which runs clientNew.
    gCondition = k.condition;
    auto *client =
        reinterpret_cast<TestClient *>(hostpatch::newObject(CLASS_BOX, gensym("rixatestclient"), 0, nullptr));
    ASSERT_NE(client, nullptr);
    // Cases with an empty name start without a container and get one by refer or connect.
    if (*k.client) maxrixaClient_setContainerName(&client->base, gensym(k.client));
    RixaHolderSt *h = nullptr;
    for (const Step &step : k.steps) {
      std::string action = step.action;
      // Everything after the first space: "client refer x 3" gives "refer x 3", and "free", which
      // has no space, gives an empty string.
      std::string rest =
          action.substr(action.find(' ') == std::string::npos ? action.size() : action.find(' ') + 1);
      // rfind with position 0 tests for a prefix, so the first word picks the branch.
      if (action.rfind("holder", 0) == 0) {
        h = holder(rest);
      } else if (action.rfind("send", 0) == 0) {
        send(h, rest);
      } else if (action == "free") {
        release(h);
        // Cleared so that the cleanup after the steps does not release the holder a second time.
        h = nullptr;
      } else if (action == "connect") {
        // Needs a holder step earlier in the case, as h is null until then.
        maxrixaClient_connectContainer(&client->base, h->containerObject);
      } else if (action == "check") {
        maxrixaClient_checkTracks(&client->base, 1);
      } else if (action.rfind("id", 0) == 0) {
        // The id is passed as a pointer to the first atom, so an id step must give at least one.
        std::vector<t_atom> id = holdertest::parse(rest);
        maxrixaClient_setTrackId(&client->base, &client->track, &id[0]);
      } else {
        send(client, rest);
      }
      // Work that the step left for the main queue is run first, so its effects count as part of
      // this step.
      hosttest::runMainQueue();
      EXPECT_EQ(held(client), step.holds) << step.action;
      // Taking the lines also empties the console, so each step lists just its own.
      EXPECT_EQ(console(), step.console) << step.action;
    }
    // The client goes first here, while its container still exists; the free step covers the
    // opposite order.
    object_free(client);
    if (h) release(h);
  }
  gCondition = nullptr;
}

}  // namespace
