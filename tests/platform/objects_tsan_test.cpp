// Message delivery under threads: two threads sending to the inlets of one object at once each see
// their own inlet, and validity checks on the way order nothing between them.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "host/host.h"
#include "host/testing.h"

namespace {

struct t_inlets {
  t_object ob;
  std::atomic<int> wrong;
  std::atomic<int> calls;
};

// "poke n": n is the inlet the sender used; the method checks that the host reports that one.
void inlets_poke(t_inlets *x, t_atom_long sentTo) {
  x->calls++;
  if (proxy_getinlet(&x->ob) != sentTo) x->wrong++;
}

TEST(Delivery, TwoThreadsSendingToOneObjectEachSeeTheirInlet) {
  t_class *c = class_new("inlets.probe", nullptr, nullptr, sizeof(t_inlets), nullptr, 0, 0);
  class_addmethod(c, (method)inlets_poke, "poke", A_LONG, 0);
  ASSERT_EQ(class_register(CLASS_NOBOX, c), MAX_ERR_NONE);
  auto *x = static_cast<t_inlets *>(object_alloc(c));
  ASSERT_NE(x, nullptr);
  x->wrong = 0;
  x->calls = 0;
  inlet_new(x, nullptr);
  inlet_new(x, nullptr);
  const int kMessages = 2000;
  std::vector<std::thread> senders;
  for (long inlet : {1L, 2L})
    senders.emplace_back([x, inlet] {
      t_atom a;
      atom_setlong(&a, inlet);
      for (int i = 0; i < kMessages; ++i) inlet_typedmess(x, inlet, gensym("poke"), 1, &a);
    });
  for (auto &t : senders) t.join();
  EXPECT_EQ(x->calls, 2 * kMessages);
  EXPECT_EQ(x->wrong, 0) << "each call saw the inlet its own thread sent to";
  EXPECT_EQ(proxy_getinlet(&x->ob), 0) << "outside a delivery the left inlet";
  object_free(x);
}

}  // namespace
