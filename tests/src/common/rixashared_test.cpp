// The shared data object: made once per process with the banner, found again by later registrations.
#include "rixashared.h"

#include <gtest/gtest.h>

#include "host/host.h"
#include "host/testing.h"
#include "rixacont.h"

// Needs a process in which nothing has registered the container class yet, since the banner and
// the shared object come with the first registration.
TEST(SharedData, FirstRegistrationMakesItOnceWithTheBanner) {
  hosttest::takeConsole();
  EXPECT_EQ(class_findbyname(CLASS_NOBOX, gensym("rixacont")), nullptr)
      << "a fresh process has no container class";
  maxrixaContainer_initGlobalClass();
  auto lines = hosttest::takeConsole();
  ASSERT_EQ(lines.size(), 1u) << "one banner, no warning for the release that made the object";
  EXPECT_EQ(lines[0].text, "Rixa, version 1.0.0 beta");
  EXPECT_EQ(lines[0].kind, hosttest::ConsoleKind::Post);
  EXPECT_NE(class_findbyname(CLASS_NOBOX, gensym("rixacont")), nullptr);

  // The first call's lines have been taken, so whatever the console holds after these two calls
  // comes from them.
  maxrixaContainer_initGlobalClass();
  RixaSharedDataSt *shared = maxrixaSharedData_get();
  EXPECT_TRUE(hosttest::takeConsole().empty()) << "registering again or fetching the object posts nothing";

  ASSERT_NE(shared, nullptr);
  // The object is bound to the symbol's s_thing, which is how it can be found by name alone.
  EXPECT_EQ(gensym("_RixaSharedDataClass")->s_thing, &shared->header)
      << "later modules find it by the class's name";
  EXPECT_EQ(object_classname(shared), gensym("_RixaSharedDataClass"));
  EXPECT_EQ(shared->majorVersion, 1);
  EXPECT_EQ(shared->minorVersion, 0) << "the object carries the release the version check compares with";
  EXPECT_EQ(shared->patchVersion, 0);
  EXPECT_STREQ(shared->status, "beta");
  EXPECT_STREQ(shared->releaseDate, "12/2026");
  EXPECT_EQ(shared->orphans.numEntries, 0) << "the store starts empty";
  EXPECT_EQ(maxrixaSharedData_getOrphans(), &shared->orphans);

  EXPECT_EQ(maxrixaSharedData_getLocked(), shared);
  // A trylock from the thread that holds the lock fails just because the mutex is not recursive.
  EXPECT_NE(pthread_mutex_trylock(&shared->mutex), 0) << "getLocked hands the object over locked";
  maxrixaSharedData_unlock(shared);
  // This trylock succeeds and so takes the lock, which is why one more unlock follows.
  EXPECT_EQ(pthread_mutex_trylock(&shared->mutex), 0) << "unlock releases it";
  maxrixaSharedData_unlock(shared);
}
