// Thread-local slots by name: one per name and thread, at a fixed address, and what a thread
// leaves in them is freed when it ends (the leak check of the sanitizer's tree would see it).
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "host/host.h"

TEST(ThreadSlots, OnePerNameAndThreadFreedWithTheThread) {
  t_symbol *first = gensym("_slot-first"), *second = gensym("_slot-second");
  void **mine = systhread_slot(first);
  ASSERT_NE(mine, nullptr);
  EXPECT_EQ(*mine, nullptr) << "a slot starts empty";
  *mine = sysmem_newptr(16);
  for (int i = 0; i < 100; ++i) systhread_slot(gensym(("_slot-" + std::to_string(i)).c_str()));
  EXPECT_EQ(systhread_slot(first), mine) << "the same name gives the same slot, which never moves";
  EXPECT_NE(systhread_slot(second), mine);
  void **theirs = nullptr;
  void *theirValue = nullptr;
  std::thread([&] {
    theirs = systhread_slot(first);
    theirValue = *theirs;
    *theirs = sysmem_newptr(32);  // freed as the thread ends
  }).join();
  EXPECT_NE(theirs, mine) << "each thread has its own slot";
  EXPECT_EQ(theirValue, nullptr);
  sysmem_freeptr(*mine);
  *mine = nullptr;
}
