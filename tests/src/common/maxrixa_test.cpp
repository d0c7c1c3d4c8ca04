// Named container objects: binding by name, counting, lookup, and switching holders with parking.
#include "maxrixa.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/host.h"
#include "host/testing.h"
#include "rixashared.h"

namespace {

// F must be a plain function pointer. The step through void (*)(void) keeps compilers such as GCC
// from warning about a cast between unlike function types.
template <class F>
method asMethod(F f) {
  return reinterpret_cast<method>(reinterpret_cast<void (*)(void)>(f));
}

// A stand-in for any object that references a container's name: records every notice it hears,
// and what the name resolved to at that moment.
struct TestClient {
  t_object header;
  // Pointers to vectors owned by Client: object_alloc hands out raw memory and runs no C++
  // constructor, so vectors stored here directly would not be constructed.
  std::vector<std::string> *notices;
  std::vector<rixacont_st *> *resolved;
};

t_class *testClientClass() {
  static t_class *c = [] {
    // Looks the name up from inside the notice, so resolved records whether the binding was in
    // force at that moment. Lookup wants the bare name: "late1-rixacont" loses its last 9
    // characters and becomes "late1". The symbol must end in the suffix, which holds because
    // Client attaches only to such symbols.
    auto notify = [](TestClient *x, t_symbol *s, t_symbol *msg, void *sender, void *data) -> t_max_err {
      x->notices->push_back(msg->s_name);
      std::string name(s->s_name);
      name.resize(name.size() - strlen("-rixacont"));
      x->resolved->push_back(maxrixaContainer_getByName(gensym(name.c_str())));
      return MAX_ERR_NONE;
    };
    t_class *k = class_new("maxrixatestclient", nullptr, nullptr, long(sizeof(TestClient)), nullptr, 0);
    // The plus turns the captureless lambda into a function pointer, which asMethod needs. A_CANT
    // marks a method with a C signature of its own that a typed message cannot call.
    class_addmethod(k, asMethod(+notify), "notify", A_CANT, 0);
    class_register(CLASS_NOBOX, k);
    return k;
  }();
  return c;
}

// Ties a TestClient to the vectors it writes into. The object holds addresses of this struct's
// members, so a Client must not be copied or moved.
struct Client {
  std::vector<std::string> notices;
  std::vector<rixacont_st *> resolved;
  TestClient *object;
  std::string binding;
  explicit Client(const std::string &name) : binding(name + "-rixacont") {
    object = static_cast<TestClient *>(object_alloc(testClientClass()));
    object->notices = &notices;
    object->resolved = &resolved;
  }
  // Returns the object bound to the name, or null, and attaches the client to notices about that
  // name. It is separate from the constructor so that a test chooses what is heard: attaching
  // after creation leaves the binding notice out.
  rixacont_st *reference() {
    return static_cast<rixacont_st *>(globalsymbol_reference(&object->header, binding.c_str(), "rixacont"));
  }
  ~Client() { object_free(object); }
};

// A holder on whose behalf warnings are posted.
t_object *testHolder() {
  // Created once and not freed, so its address stays good for all tests in the binary. Warnings
  // carry its class name as their source.
  static t_object *holder = [] {
    t_class *k = class_new("maxrixatestholder", nullptr, nullptr, long(sizeof(t_object)), nullptr, 0);
    class_register(CLASS_NOBOX, k);
    return static_cast<t_object *>(object_alloc(k));
  }();
  return holder;
}

// Adds tracks without any frames; a container holding such tracks already counts as having data
// when its last holder leaves. The exclusive lock is held around the whole loop because the track
// list changes.
void addTracks(rixacont_st *x, int n) {
  rixaContainer_lockExclusive(&x->container);
  for (int i = 0; i < n; ++i)
    rixaContainer_addTrack(&x->container, 0, rixaTrack_createEmpty(4, 1, 1, 0, 0, 0), nullptr);
  rixaContainer_unlock(&x->container);
}

int32_t count(rixacont_st *x) { return x->container.refCount; }

// Empties the console as it reads, so a second call gives only lines posted in between; the tests
// use this to tie a line to a step.
std::vector<std::string> consoleTexts() {
  std::vector<std::string> texts;
  for (const auto &line : hosttest::takeConsole()) texts.push_back(line.text);
  return texts;
}

class NamedContainer : public ::testing::Test {
 protected:
  void SetUp() override {
    maxrixaContainer_initGlobalClass();
    hosttest::takeConsole();
  }
};

}  // namespace

// The count is 0 on creation, 1 after retain, 2 when replace joins the second holder, then 1 and 0
// again. Creation itself gives no count, so whoever wants to keep the object must retain it.
TEST_F(NamedContainer, HoldersOfOneNameShareOneObjectUntilTheLastLeaves) {
  Client client("shared1");
  rixacont_st *a = maxrixaContainer_create(gensym("shared1"));
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(count(a), 0) << "a new object has no holders";
  maxrixaContainer_retain(a);
  rixacont_st *b = maxrixaContainer_replace(nullptr, gensym("shared1"), 0, testHolder());
  EXPECT_EQ(b, a) << "a second holder of the name finds the same object";
  EXPECT_EQ(count(a), 2);
  // Attached only after the binding, so the unbinding is the one notice the client gets.
  client.reference();
  maxrixaContainer_release(a);
  EXPECT_TRUE(object_isvalid(a)) << "one holder is left";
  EXPECT_EQ(maxrixaContainer_getByName(gensym("shared1")), a);
  maxrixaContainer_release(a);
  EXPECT_FALSE(object_isvalid(a)) << "the last release frees the object";
  EXPECT_EQ(maxrixaContainer_getByName(gensym("shared1")), nullptr) << "and unbinds its name";
  ASSERT_EQ(client.notices, std::vector<std::string>{"globalsymbol_unbinding"});
  EXPECT_EQ(client.resolved[0], a)
      << "clients hear of the unbinding while the object still answers to the name";
  EXPECT_TRUE(consoleTexts().empty()) << "sharing and leaving are silent";
}

TEST_F(NamedContainer, FreeingTheObjectLetsGoOfListenersStillAttached) {
  rixacont_st *x = maxrixaContainer_create(nullptr);
  maxrixaContainer_retain(x);
  // The track goes in before the listeners are attached, so the counters show the effect of the
  // release alone.
  addTracks(x, 1);
  int heard[2] = {0, 0};
  auto listener = [](void *user, RixaContainerSt *, int32_t, int32_t, t_atom *) {
    ++*static_cast<int *>(user);
  };
  ASSERT_TRUE(rixaContainer_addListener(&x->container, &heard[0], listener));
  ASSERT_TRUE(rixaContainer_addListener(&x->container, &heard[1], listener));
  maxrixaContainer_release(x);
  EXPECT_EQ(heard[0] + heard[1], 2) << "listeners left attached hear the container cleared, once each";
  // The leak checker of the sanitised build fails this binary when the listener nodes are lost.
}

// A client may refer to a name that nobody has bound: the lookup gives null, and the later
// creation tells the client. Resolving the name inside the notice requires the container to be
// bound before the notice goes out.
TEST_F(NamedContainer, ClientReferencingTheNameEarlyHearsTheBinding) {
  Client client("late1");
  EXPECT_EQ(client.reference(), nullptr) << "nothing is bound yet";
  rixacont_st *x = maxrixaContainer_create(gensym("late1"));
  maxrixaContainer_retain(x);
  ASSERT_EQ(client.notices, std::vector<std::string>{"globalsymbol_binding"});
  EXPECT_EQ(client.resolved[0], x) << "at the binding notice the name already leads to the container";
  maxrixaContainer_release(x);
}

TEST_F(NamedContainer, RenamingMovesTheBindingAndNullUnbinds) {
  Client oldClient("ren-old"), newClient("ren-new");
  oldClient.reference();
  newClient.reference();
  rixacont_st *x = maxrixaContainer_create(gensym("ren-old"));
  maxrixaContainer_retain(x);
  // setName returns 1 on success. Each client is attached to one symbol, so a rename is an
  // unbinding for the old name's client and a binding for the new one's.
  EXPECT_EQ(maxrixaContainer_setName(x, gensym("ren-new")), 1);
  EXPECT_EQ(oldClient.notices, (std::vector<std::string>{"globalsymbol_binding", "globalsymbol_unbinding"}));
  EXPECT_EQ(newClient.notices, std::vector<std::string>{"globalsymbol_binding"});
  EXPECT_EQ(newClient.resolved.back(), x);
  EXPECT_EQ(maxrixaContainer_getByName(gensym("ren-old")), nullptr) << "the old name is free";

  EXPECT_EQ(maxrixaContainer_setName(x, nullptr), 1);
  EXPECT_EQ(newClient.notices.back(), "globalsymbol_unbinding");
  EXPECT_EQ(x->container.name, nullptr);
  EXPECT_TRUE(object_isvalid(x)) << "an unnamed object lives on while held";
  EXPECT_EQ(maxrixaContainer_getByName(gensym("ren-new")), nullptr);
  // Remembers the number of notices, since the client is still attached and would record another
  // unbinding if the release sent one.
  size_t heard = newClient.notices.size();
  maxrixaContainer_release(x);
  EXPECT_EQ(newClient.notices.size(), heard) << "freeing an unnamed object tells no client";
}

TEST_F(NamedContainer, LookupAcceptsOnlyLiveContainerObjects) {
  EXPECT_EQ(maxrixaContainer_getByName(nullptr), nullptr);
  EXPECT_EQ(maxrixaContainer_getByName(gensym("nobody-here")), nullptr);
  // Another class bound to the binding symbol is not a container.
  t_object *other = testHolder();
  // Other objects can be bound to this symbol too, so the lookup has to check the class; treating
  // a plain t_object as a container would read past its end.
  globalsymbol_bind(other, "impostor-rixacont", 0);
  EXPECT_EQ(maxrixaContainer_getByName(gensym("impostor")), nullptr) << "an object of another class";
  // The test holder outlives this test, so its binding has to be taken off here or it would stay
  // on the symbol.
  globalsymbol_unbind(other, "impostor-rixacont", 0);
}

// Tests both sides of the limit: the longest allowed name and one character more. Refusal is
// needed because cutting the text could make two long names share one symbol and so one container.
TEST_F(NamedContainer, NamesTooLongForTheSuffixAreRefused) {
  std::string fits(MAXRIXA_MAX_NAME_LENGTH, 'n'), tooLong(MAXRIXA_MAX_NAME_LENGTH + 1, 'n');
  rixacont_st *x = maxrixaContainer_create(gensym(fits.c_str()));
  ASSERT_NE(x, nullptr) << "a name that leaves room for the suffix is bound";
  maxrixaContainer_retain(x);
  EXPECT_EQ(maxrixaContainer_getByName(gensym(fits.c_str())), x);
  // Looks at the symbol itself: if binding and lookup both cut the text in the same way, getByName
  // would still succeed.
  EXPECT_EQ(gensym((fits + "-rixacont").c_str())->s_thing, &x->header)
      << "bound under its full text, never a cut one";
  EXPECT_TRUE(consoleTexts().empty());

  EXPECT_EQ(maxrixaContainer_create(gensym(tooLong.c_str())), nullptr);
  EXPECT_EQ(consoleTexts().size(), 1u) << "a refused name is reported";
  // A longer name that agrees in its first characters must not reach the shorter one's object.
  EXPECT_EQ(maxrixaContainer_getByName(gensym((fits + "-rixacont-and-more").c_str())), nullptr);

  EXPECT_EQ(maxrixaContainer_setName(x, gensym(tooLong.c_str())), 0);
  EXPECT_EQ(x->container.name, gensym(fits.c_str())) << "a refused rename keeps the old name and binding";
  EXPECT_EQ(maxrixaContainer_getByName(gensym(fits.c_str())), x);
  // One line for the refused rename; the too-long lookup before it posts nothing.
  EXPECT_EQ(consoleTexts().size(), 1u);
  maxrixaContainer_release(x);
}

TEST_F(NamedContainer, NumBuffersHandlerIsReachedByName) {
  rixacont_st *x = maxrixaContainer_create(nullptr);
  maxrixaContainer_retain(x);
  auto handler = reinterpret_cast<rixacont_handler>(object_getmethod(x, gensym("numBuffers")));
  ASSERT_NE(handler, nullptr) << "the class answers \"numBuffers\"";
  t_atom a;
  struct Case {
    t_atom value;
    int32_t buffers;
  };
  t_atom three, zero, text, two5;
  atom_setlong(&three, 3);
  atom_setlong(&zero, 0);
  atom_setsym(&text, gensym("four"));
  atom_setfloat(&two5, 2.5);
  // Zero gives 1, a symbol also gives 1, and 2.5 loses its fraction. The 2.5 case comes last
  // because the call without atoms below expects its 2 to be still there.
  for (const Case &c : {Case{three, 3}, Case{zero, 1}, Case{text, 1}, Case{two5, 2}}) {
    a = c.value;
    handler(x, 0, 1, &a);
    EXPECT_EQ(x->container.numBuffers, c.buffers) << "numBuffers with an atom of type " << a.a_type;
  }
  handler(x, 0, 0, nullptr);
  EXPECT_EQ(x->container.numBuffers, 2) << "no atoms change nothing";
  maxrixaContainer_release(x);
}

// ---- switching holders -----------------------------------------------------------------------

namespace {

enum class Old { Named, Unnamed, None };
enum class Target { Other, Same, Unknown, Empty };
// Parked means kept in the store of unreferred containers, under a name and with the count of the
// holder that left. Unchanged also covers the row with no old container.
enum class Fate { Parked, Freed, StillHeld, Unchanged };

struct SwitchCase {
  const char *label;
  Old old;
  int tracks;        // in the old container
  int otherHolders;  // beside the switching holder
  int keep;
  Target target;
  bool switched;  // the result is the target's object (else null, or old for Same)
  Fate oldFate;
  std::vector<std::string> console;  // "%o" stands for the old container's name (or parked name)
};

}  // namespace

// Parking needs all of these at once: the target exists and is another container, the leaving
// holder is the last one, the old container has a track, and keep is on. With an unknown target
// the holder stays on its old container.
TEST_F(NamedContainer, ReplaceTable) {
  const std::vector<SwitchCase> cases = {
      {"named, alone, with data, keep",
       Old::Named,
       2,
       0,
       1,
       Target::Other,
       true,
       Fate::Parked,
       {"saved data of unreferred Rixa container '%o'"}},
      {"unnamed, alone, with data, keep",
       Old::Unnamed,
       1,
       0,
       1,
       Target::Other,
       true,
       Fate::Parked,
       {"saved data of unreferred Rixa container under '%o'"}},
      {"shared with another holder", Old::Named, 2, 1, 1, Target::Other, true, Fate::StillHeld, {}},
      {"empty", Old::Named, 0, 0, 1, Target::Other, true, Fate::Freed, {}},
      {"keep off", Old::Named, 2, 0, 0, Target::Other, true, Fate::Freed, {}},
      {"unnamed, keep off", Old::Unnamed, 2, 0, 0, Target::Other, true, Fate::Freed, {}},
      {"unknown name", Old::Named, 2, 0, 1, Target::Unknown, false, Fate::Unchanged, {}},
      {"empty symbol", Old::Named, 2, 0, 1, Target::Empty, false, Fate::Unchanged, {}},
      {"the name already held", Old::Named, 2, 0, 1, Target::Same, false, Fate::Unchanged, {}},
      {"no old container", Old::None, 0, 0, 1, Target::Other, true, Fate::Unchanged, {}},
  };
  // The fraction shows that the made-up name takes whole milliseconds: 7000.9 becomes 7000, not
  // 7001.
  hosttest::setSystemTime(7000.9);
  int n = 0;
  for (const SwitchCase &c : cases) {
    SCOPED_TRACE(c.label);
    // Names are bound for the whole process and parked containers outlive their row, so each row
    // gets names of its own: switch1-old, switch1-target, switch2-old and so on.
    std::string prefix = "switch" + std::to_string(++n);
    t_symbol *oldName = c.old == Old::Named ? gensym((prefix + "-old").c_str()) : nullptr;
    t_symbol *targetName = gensym((prefix + "-target").c_str());
    rixacont_st *target = maxrixaContainer_create(targetName);
    maxrixaContainer_retain(target);  // another holder keeps the target alive

    rixacont_st *old = nullptr;
    if (c.old != Old::None) {
      old = maxrixaContainer_create(oldName);
      maxrixaContainer_retain(old);
      for (int h = 0; h < c.otherHolders; ++h) maxrixaContainer_retain(old);
      addTracks(old, c.tracks);
    }
    // Attached while the old name is already bound, so notices stays empty unless the switch
    // itself changes the binding. A row without an old name watches a symbol that nothing here
    // binds.
    Client oldClient(oldName ? oldName->s_name : "unused");
    oldClient.reference();
    hosttest::takeConsole();

    t_symbol *asked = c.target == Target::Other     ? targetName
                      : c.target == Target::Same    ? oldName
                      : c.target == Target::Unknown ? gensym((prefix + "-nobody").c_str())
                                                    : gensym("");
    rixacont_st *result = maxrixaContainer_replace(old, asked, c.keep, testHolder());

    if (c.switched) {
      EXPECT_EQ(result, target);
      EXPECT_EQ(count(target), 2) << "the switching holder is counted on its new container";
    } else {
      // Null says that no switch took place, not that the holder has no container: the old one
      // keeps its count. Asking for the name already held returns that same object without
      // counting it twice.
      EXPECT_EQ(result, c.target == Target::Same ? old : nullptr);
      EXPECT_EQ(count(target), 1) << "the target is not touched";
    }

    // An unnamed container gets its name while being parked, so that name is read back below
    // before it goes into the expected text.
    std::string parkedAs = oldName ? oldName->s_name : "";
    switch (c.oldFate) {
      case Fate::Parked: {
        ASSERT_TRUE(object_isvalid(old)) << "a parked container lives on";
        EXPECT_EQ(count(old), 1) << "the store keeps the leaving holder's count";
        ASSERT_NE(old->container.name, nullptr) << "a parked container is bound to a name";
        parkedAs = old->container.name->s_name;
        EXPECT_EQ(maxrixaContainer_getByName(old->container.name), old)
            << "clients of the name still reach it";
        t_atom key, value;
        atom_setsym(&key, old->container.name);
        EXPECT_EQ(rixaHash_get(maxrixaSharedData_getOrphans(), &key, &value), 1) << "it is in the store";
        EXPECT_EQ(atom_getobj(&value), old);
        EXPECT_TRUE(oldClient.notices.empty() || c.old == Old::Unnamed)
            << "clients of the name stay connected";
        break;
      }
      case Fate::Freed:
        EXPECT_FALSE(object_isvalid(old)) << "released by its last holder";
        if (oldName) {
          EXPECT_EQ(oldClient.notices, std::vector<std::string>{"globalsymbol_unbinding"});
        }
        break;
      case Fate::StillHeld:
        ASSERT_TRUE(object_isvalid(old));
        // The count starts at 1 + otherHolders and loses one: with one other holder 2 becomes 1.
        EXPECT_EQ(count(old), c.otherHolders) << "only the switching holder's count went";
        EXPECT_EQ(maxrixaContainer_getByName(oldName), old);
        break;
      case Fate::Unchanged:
        if (old) {
          EXPECT_EQ(count(old), 1 + c.otherHolders) << "nothing changed for the holder";
          EXPECT_EQ(old->container.name, oldName);
        }
        break;
    }
    if (c.old == Old::Unnamed && c.oldFate == Fate::Parked) {
      EXPECT_EQ(parkedAs, "unnamed-garbage-7000") << "named from the millisecond timer";
    }

    std::vector<std::string> expected;
    for (std::string line : c.console) {
      size_t at = line.find("%o");
      if (at != std::string::npos) line.replace(at, 2, parkedAs);
      expected.push_back(line);
    }
    auto lines = hosttest::takeConsole();
    std::vector<std::string> texts;
    for (const auto &l : lines) {
      texts.push_back(l.text);
      EXPECT_EQ(l.kind, hosttest::ConsoleKind::Warning) << "switching only ever warns";
      EXPECT_EQ(l.source, "maxrixatestholder") << "warnings go out on the holder";
    }
    EXPECT_EQ(texts, expected);
  }
  hosttest::setSystemTime(-1);
}

// Follows one holder between two containers. It leaves a, which is parked, and joins b; then it
// goes back to a. By then b has a track and no other holder, so the second switch parks b while it
// recovers a.
TEST_F(NamedContainer, ParkedNamedContainerIsTakenBackByName) {
  rixacont_st *a = maxrixaContainer_create(gensym("back-a"));
  rixacont_st *b = maxrixaContainer_create(gensym("back-b"));
  maxrixaContainer_retain(a);
  maxrixaContainer_retain(b);  // another holder on b
  addTracks(a, 1);
  rixacont_st *held = maxrixaContainer_replace(a, gensym("back-b"), 1, testHolder());
  ASSERT_EQ(held, b);
  addTracks(b, 1);
  maxrixaContainer_release(b);  // the other holder leaves: this holder is b's last
  hosttest::takeConsole();

  held = maxrixaContainer_replace(held, gensym("back-a"), 1, testHolder());
  EXPECT_EQ(held, a) << "the parked container comes back";
  EXPECT_EQ(count(a), 1) << "the store's count went over to the holder";
  EXPECT_EQ(a->container.name, gensym("back-a")) << "a named container keeps its name";
  t_atom key;
  atom_setsym(&key, gensym("back-a"));
  // A null value pointer asks only whether the key is present.
  EXPECT_EQ(rixaHash_get(maxrixaSharedData_getOrphans(), &key, nullptr), 0) << "and it left the store";
  EXPECT_EQ(consoleTexts(),
            (std::vector<std::string>{"recovered unreferred Rixa container data from 'back-a'",
                                      "saved data of unreferred Rixa container 'back-b'"}))
      << "b was the holder's alone and had data: parked in turn";
  EXPECT_EQ(count(b), 1);

  // Referring again to the name now held changes nothing and says nothing.
  EXPECT_EQ(maxrixaContainer_replace(held, gensym("back-a"), 1, testHolder()), a);
  EXPECT_EQ(count(a), 1);
  EXPECT_TRUE(consoleTexts().empty());
  maxrixaContainer_release(a);
}

// The clock is fixed, so both containers are parked in the same millisecond and a name made from
// the time alone would clash. The second name is read from its container, because the test only
// requires it to differ from the first.
TEST_F(NamedContainer, ParkedUnnamedContainerComesBackUnnamed) {
  hosttest::setSystemTime(123456.0);
  rixacont_st *target1 = maxrixaContainer_create(gensym("garbage-t1"));
  rixacont_st *target2 = maxrixaContainer_create(gensym("garbage-t2"));
  maxrixaContainer_retain(target1);
  maxrixaContainer_retain(target2);
  rixacont_st *u1 = maxrixaContainer_create(nullptr), *u2 = maxrixaContainer_create(nullptr);
  maxrixaContainer_retain(u1);
  maxrixaContainer_retain(u2);
  addTracks(u1, 1);
  addTracks(u2, 1);
  maxrixaContainer_replace(u1, gensym("garbage-t1"), 1, testHolder());
  maxrixaContainer_replace(u2, gensym("garbage-t2"), 1, testHolder());
  ASSERT_NE(u1->container.name, nullptr);
  ASSERT_NE(u2->container.name, nullptr);
  EXPECT_NE(u1->container.name, u2->container.name) << "two parkings in one millisecond get two names";
  EXPECT_STREQ(u1->container.name->s_name, "unnamed-garbage-123456");
  t_symbol *parkedName = u2->container.name;
  hosttest::takeConsole();

  Client client(parkedName->s_name);
  client.reference();
  // target2 has two holders here, the one from the setup and the one that came from u2, so leaving
  // it takes off one count and parks nothing.
  rixacont_st *held = maxrixaContainer_replace(target2, parkedName, 1, testHolder());
  EXPECT_EQ(held, u2);
  EXPECT_EQ(u2->container.name, nullptr) << "a container parked without a name is unnamed again";
  EXPECT_EQ(maxrixaContainer_getByName(parkedName), nullptr) << "its made-up name is free";
  EXPECT_EQ(client.notices, std::vector<std::string>{"globalsymbol_unbinding"});
  EXPECT_EQ(count(u2), 1);
  EXPECT_EQ(count(target2), 1) << "the holder's old container was shared: released, not parked";
  EXPECT_EQ(consoleTexts(), std::vector<std::string>{"recovered data of unreferred Rixa container '" +
                                                     std::string(parkedName->s_name) + "'"});
  hosttest::setSystemTime(-1);
  maxrixaContainer_release(u2);
}

TEST_F(NamedContainer, ParkedEntryBoundOverIsNotTakenBack) {
  // A name bound over the parked object (creation does not refuse a taken name) leaves a stale
  // entry: taking back must check that the parked object is the one bound to the name.
  rixacont_st *target = maxrixaContainer_create(gensym("stale-t"));
  maxrixaContainer_retain(target);
  rixacont_st *a = maxrixaContainer_create(gensym("stale-a"));
  maxrixaContainer_retain(a);
  addTracks(a, 1);
  // From here the store holds a under stale-a. The next creation binds another object to that
  // name, so the store entry and the binding disagree.
  maxrixaContainer_replace(a, gensym("stale-t"), 1, testHolder());
  rixacont_st *usurper = maxrixaContainer_create(gensym("stale-a"));
  maxrixaContainer_retain(usurper);
  hosttest::takeConsole();

  rixacont_st *held = maxrixaContainer_replace(target, gensym("stale-a"), 1, testHolder());
  EXPECT_EQ(held, usurper) << "the name's bound object is what the holder gets";
  EXPECT_EQ(count(usurper), 2);
  // The store held the last count on a, so dropping the entry frees it. Freeing may unbind the
  // name only when the name leads to the object being freed, or the usurper would be cut off.
  EXPECT_FALSE(object_isvalid(a)) << "the unreachable parked object is let go";
  EXPECT_EQ(maxrixaContainer_getByName(gensym("stale-a")), usurper)
      << "letting it go leaves the name's binding alone";
  for (const std::string &text : consoleTexts())
    EXPECT_EQ(text.find("recovered"), std::string::npos) << "nothing was recovered";
  // One release for the test's own retain and one for the count that replace added.
  maxrixaContainer_release(usurper);
  maxrixaContainer_release(usurper);
}
