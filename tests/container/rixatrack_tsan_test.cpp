// A track's change stamps written and read from several threads at once.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "rixatrack.h"

namespace {

TEST(TrackStamps, AnnouncedFromSeveralThreadsAndReadMeanwhile) {
  RixaTrackSt *t = rixaTrack_createEmpty(4, 1, 1, 0, 0, 0);
  ASSERT_NE(t, nullptr);
  int subject = 0;
  const int kRounds = 2000;
  std::vector<std::thread> threads;
  threads.emplace_back([&] {
    for (int i = 0; i < kRounds; ++i) rixaTrack_changed(t, RIXA_TRACK_DATA);
  });
  threads.emplace_back([&] {
    for (int i = 0; i < kRounds; ++i) rixaTrack_changedWithSubject(t, &subject);
  });
  // A plain bool needs no lock here, since the reading thread alone writes it and the main thread
  // looks at it only after join().
  bool sawOther = false;
  threads.emplace_back([&] {
    for (int i = 0; i < kRounds; ++i) {
      // Cleared every round so that a pointer from the round before can't count. Null passes,
      // because only one of the two writers names a subject.
      void *s = nullptr;
      rixaTrack_getLastChange(t, &s);
      if (s && s != &subject) sawOther = true;
    }
  });
  for (auto &th : threads) th.join();
  EXPECT_FALSE(sawOther);
  void *last = &subject;
  EXPECT_GT(rixaTrack_getLastChange(t, &last), -1.0) << "stamped by the system timer";
  rixaTrack_delete(t);
}

}  // namespace
