// JUCE's asynchronous messages run when the host's main loop pumps them, and only then.
#include "JuceHost.h"

#include <thread>

#include "guitest.h"

namespace {

struct Update : juce::AsyncUpdater {
  int handled = 0;
  void handleAsyncUpdate() override { ++handled; }
};

}  // namespace

TEST(JuceHost, PumpRunsWaitingMessagesOnTheMessageThread) {
  JuceHost::start();
  JuceHost::start();  // a second module's start changes nothing
  Update update;
  update.triggerAsyncUpdate();
  EXPECT_EQ(update.handled, 0) << "nothing runs before the pump";
  EXPECT_GT(JuceHost::pump(), 0);
  EXPECT_EQ(update.handled, 1);
  EXPECT_EQ(JuceHost::pump(), 0) << "nothing left to run";

  long fromOtherThread = -1;
  update.triggerAsyncUpdate();
  std::thread([&] { fromOtherThread = JuceHost::pump(); }).join();
  EXPECT_EQ(fromOtherThread, 0) << "only the message thread dispatches";
  EXPECT_EQ(update.handled, 1);
  JuceHost::pump();
  EXPECT_EQ(update.handled, 2);
}
