// Modules loaded into one host process share the container class, the shared data object and
// named containers; a module of another release is warned about.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <pthread.h>

#include <string>
#include <vector>

#include "host/host.h"
#include "host/testing.h"
#include "maxrixa.h"
#include "testmoduleglue.h"

namespace {

// Loads the module through the host (once per process) and returns its own copy of the glue.
const TestModuleGlue *load(const char *path) {
  if (module_load(path) != MAX_ERR_NONE) return nullptr;
  // RTLD_NOLOAD gives a handle to the copy the host has already mapped and never maps another, so
  // the table returned belongs to the module the host loaded. The handle is kept open, which keeps
  // the module's static table mapped while the tests use pointers into it.
  void *handle = dlopen(path, RTLD_NOW | RTLD_NOLOAD);
  if (!handle) return nullptr;
  // The test modules export this function under one name; searching through the module's own
  // handle is what selects its copy.
  auto get = reinterpret_cast<const TestModuleGlue *(*)(void)>(dlsym(handle, "testmodule_glue"));
  return get ? get() : nullptr;
}

// Takes the pending lines away as it reads them, so a call returns just what was posted since the
// previous one.
std::vector<std::string> consoleTexts() {
  std::vector<std::string> texts;
  for (const auto &line : hosttest::takeConsole()) texts.push_back(line.text);
  return texts;
}

}  // namespace

// The stages below share one process, as modules do: they run in this order.
TEST(ModuleSharing, FirstModuleRegistersAndSecondUsesItsClass) {
  hosttest::takeConsole();
  const TestModuleGlue *a = load(MODULE_A);
  ASSERT_NE(a, nullptr) << "module A loads through the host";
  EXPECT_EQ(consoleTexts(), std::vector<std::string>{"Rixa, version 1.0.0 beta"})
      << "the first module posts the banner";
  t_class *registered = class_findbyname(CLASS_NOBOX, gensym("rixacont"));
  ASSERT_NE(registered, nullptr);

  const TestModuleGlue *b = load(MODULE_B);
  ASSERT_NE(b, nullptr);
  // The table is a function-local static, so two addresses prove that two modules are mapped. With
  // a single copy, the comparisons between A and B below would prove nothing.
  ASSERT_NE(a, b) << "each module carries its own copy of the glue";
  EXPECT_TRUE(consoleTexts().empty()) << "a second module of the same release posts no banner and no warning";
  EXPECT_EQ(class_findbyname(CLASS_NOBOX, gensym("rixacont")), registered) << "the class is registered once";

  // B makes a container: through the host, with the constructor of A, which registered the class.
  rixacont_st *x = b->create(gensym("across"));
  ASSERT_NE(x, nullptr);
  // The new container starts without a holder: this retain makes the count 1 and A's replace below
  // makes it 2.
  b->retain(x);
  EXPECT_EQ(object_class(x), registered);
  EXPECT_EQ(a->getByName(gensym("across")), x) << "A finds B's container by name";
  // A null first argument means that the holder in A has no container to give up, so this call
  // just looks up the name and adds a reference.
  rixacont_st *viaA = a->replace(nullptr, gensym("across"), 0, nullptr);
  EXPECT_EQ(viaA, x) << "a holder in A joins it";
  EXPECT_EQ(x->container.refCount, 2) << "holders of both modules count on one object";

  // Messages sent by name reach the registering module's handlers.
  auto handler = reinterpret_cast<void (*)(rixacont_st *, long, long, t_atom *)>(
      object_getmethod(x, gensym("numBuffers")));
  // Both modules contain a numBuffers function, so the address tells whose code the class was
  // registered with.
  EXPECT_EQ(handler, a->numBuffers) << "A's handler answers";
  EXPECT_NE(handler, b->numBuffers);
  t_atom n;
  atom_setlong(&n, 3);
  handler(x, 0, 1, &n);
  EXPECT_EQ(x->container.numBuffers, 3);

  EXPECT_EQ(b->addTrack(x), 0) << "B changes the content with its own copy of the container library";
  EXPECT_EQ(x->container.numTracks, 1);

  // One release for each holder. A's takes the count from 2 to 1 and the object must survive; B's
  // takes it to 0 and ends it, although A's constructor made it.
  a->release(x);
  EXPECT_TRUE(object_isvalid(x));
  b->release(x);
  EXPECT_FALSE(object_isvalid(x)) << "the last release, in either module, frees the object";
  EXPECT_EQ(a->getByName(gensym("across")), nullptr);
}

TEST(ModuleSharing, ContainerParkedByOneModuleIsTakenBackByAnother) {
  // The stages before this one may have loaded both modules already; load then just returns their
  // tables again.
  const TestModuleGlue *a = load(MODULE_A), *b = load(MODULE_B);
  ASSERT_TRUE(a && b);
  hosttest::takeConsole();
  EXPECT_EQ(a->orphans(), b->orphans()) << "both modules use the one store of the shared data object";

  rixacont_st *target = a->create(gensym("park-target"));
  a->retain(target);
  rixacont_st *data = a->create(gensym("park-data"));
  a->retain(data);
  a->addTrack(data);
  // The holder swaps its only reference to 'park-data' for one to 'park-target'. The count of the
  // old container falls to 0, and with 1 as third argument its data goes to the orphan store under
  // its name instead of being lost. The target now counts 2: the retain above and this call.
  EXPECT_EQ(a->replace(data, gensym("park-target"), 1, nullptr), target);
  EXPECT_EQ(consoleTexts(), std::vector<std::string>{"saved data of unreferred Rixa container 'park-data'"});
  EXPECT_EQ(b->isParked(gensym("park-data")), 1) << "B sees what A parked";

  // No live container needs to be passed here: the name alone leads to the store. Getting the same
  // pointer back shows that the object itself was kept and not a copy of its content.
  rixacont_st *back = b->replace(nullptr, gensym("park-data"), 1, nullptr);
  EXPECT_EQ(back, data) << "a holder of B takes back what a holder of A parked";
  EXPECT_EQ(data->container.refCount, 1);
  EXPECT_EQ(consoleTexts(),
            std::vector<std::string>{"recovered unreferred Rixa container data from 'park-data'"});
  EXPECT_EQ(a->isParked(gensym("park-data")), 0) << "the entry is gone for every module";
  EXPECT_EQ(b->isParked(gensym("park-data")), 0);
  b->release(back);
  // Two releases, for the retain and for the reference that replace added.
  a->release(target);
  a->release(target);
}

TEST(ModuleSharing, LockTakenAgainThroughAnotherModuleIsRefused) {
  const TestModuleGlue *a = load(MODULE_A), *b = load(MODULE_B);
  ASSERT_TRUE(a && b);
  rixacont_st *x = a->create(gensym("held-twice"));
  ASSERT_NE(x, nullptr);
  a->retain(x);
  RixaContainerSt *c = &x->container;
  hosttest::takeConsole();
  const std::string refused =
      "Rixa container 'held-twice': lock taken again by the thread that holds it (listeners must not lock "
      "their container); not taken";
  struct Case {
    bool outerExclusive, innerExclusive;
  };
  // The four pairs of modes; a second take is refused even when both are shared.
  const Case cases[] = {{false, true}, {true, false}, {true, true}, {false, false}};
  for (const Case &k : cases) {
    SCOPED_TRACE(std::string(k.outerExclusive ? "exclusive" : "shared") + " in A, then " +
                 (k.innerExclusive ? "exclusive" : "shared") + " in B");
    (k.outerExclusive ? a->lockExclusive : a->lockShared)(c);
    // A writer behind a reader of the same thread would wait for ever: B's copy knows of A's hold.
    (k.innerExclusive ? b->lockExclusive : b->lockShared)(c);
    EXPECT_EQ(consoleTexts(), std::vector<std::string>{refused});
    // A refused take still needs its own unlock. This one only cancels the refusal, so takes and
    // unlocks stay paired and A's hold is untouched.
    b->unlock(c);
    EXPECT_NE(pthread_rwlock_trywrlock(&c->lock), 0) << "the refused take's unlock leaves A's hold";
    a->unlock(c);
    // A result of 0 means that the try has itself taken the lock, hence the unlock that follows;
    // without it the next round would start on a held lock.
    ASSERT_EQ(pthread_rwlock_trywrlock(&c->lock), 0) << "A's unlock releases the lock";
    pthread_rwlock_unlock(&c->lock);
    EXPECT_TRUE(consoleTexts().empty());
  }
  // Held in B, unlocked in A: the record is one, so A releases B's hold.
  b->lockExclusive(c);
  a->unlock(c);
  ASSERT_EQ(pthread_rwlock_trywrlock(&c->lock), 0);
  pthread_rwlock_unlock(&c->lock);
  EXPECT_TRUE(consoleTexts().empty());
  a->release(x);
}

TEST(ModuleSharing, ModuleOfAnotherReleasePostsTheWarningBlock) {
  // Loading A here makes it the earlier release even when this test runs alone. Its banner, if it
  // posts one now, is then cleared so that only the newer module's lines are compared.
  ASSERT_NE(load(MODULE_A), nullptr);
  hosttest::takeConsole();
  ASSERT_NE(load(MODULE_NEWER), nullptr);
  auto lines = hosttest::takeConsole();
  std::vector<std::string> texts;
  for (const auto &line : lines) texts.push_back(line.text);
  EXPECT_EQ(texts, (std::vector<std::string>{
                       "*********************************",
                       "WARNING:",
                       "Loading external of Rixa 1.1.0 beta.",
                       "This external may be incompatible with the",
                       "previously loaded Rixa 1.0.0 beta.",
                       "Please make sure that all Rixa externals in your",
                       "Max search path belong to the same version.",
                       "*********************************",
                   }))
      << "the later module names itself as loading and the first one as previously loaded";
}
