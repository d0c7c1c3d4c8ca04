// The box's settings set from another thread while the main thread refreshes the views: every
// setter that reaches into the editor takes JUCE's message lock, as the main thread's work does.
#include <atomic>
#include <thread>

#include "tovelfixture.h"

using namespace toveltest;

TEST_F(TovelTest, ViewBoundsSettingsFromAnotherThreadTakeTheMessageLock) {
  tovel_st *x = box("@name boundsRace");
  send(x, "addtrack a 64 1 @timetagged yes");
  send(x, "addtrack b 64 1 @timetagged yes");
  send(x, "track a append 0 0 100 1 200 -1");
  send(x, "track b append 0 2 100 3");
  std::atomic<bool> done{false};
  std::thread setter([&] {
    for (int i = 0; i < 50; ++i) {
      object_attr_setlong(ob(x), gensym("alignviewbounds"), i % 2);
      object_attr_setlong(ob(x), gensym("autoviewbounds"), (i + 1) % 2);
    }
    done = true;
  });
  // The main thread refreshes and pumps its queue, through which another thread's lock is given.
  while (!done) {
    tovel_set_view_changed(x, -1, TOVEL_CHANGE_OTHER);
    tovel_refresh(x);
    hosttest::runMainQueue();
  }
  setter.join();
  hosttest::runMainQueue();
}
