// rixa.concat~ under threads: another thread keeps asking for audio blocks while the main thread
// swaps the marker track (to tracks with and without time tags, and to one that goes away), refers
// to another container and buffer, restarts the DSP with another vector size, and changes the
// column, gain and buffer settings the audio thread reads. The sound is also edited in place, as the
// editor box's sound views do, while grains are copied from it.
#include <atomic>
#include <thread>

#include "audiobuffer.h"
#include "concatfixture.h"

namespace {

using concattest::ConcatTest;
using concattest::console;
using concattest::send;

TEST_F(ConcatTest, SwapsReferencesAndRebuildsWhileBlocksRun) {
  for (const char *name : {"left", "right"}) {
    RixaHolderSt *h = holder(std::string("@name ") + name);
    send(h, "addtrack tens 16 1 @timetagged yes");
    send(h, "track tens append 0 1 10 1 20 1 30 1 40 1 50 1 60 1 70 1 80 1 90 1");
    send(h, "addtrack pair 4 1 @timetagged yes");
    send(h, "track pair append 0 1 50 1");
    send(h, "addtrack sampled 4 1");
    send(h, "track sampled append 1 2");
    buffer(name, std::vector<float>(4410, 0.5f));
  }
  RixaHolderSt *left = made_.front();
  t_object *x = concat("2 left tens @periodfactor 1 @durationfactor 2");
  ASSERT_TRUE(hosttest::startAudio(44100, 64));
  std::atomic<bool> done{false};
  std::atomic<long> blocks{0};
  std::thread audio([&] {
    while (!done) blocks += hosttest::runAudioBlocks(4);
  });
  const char *swaps[] = {"markers pair",     "markers sampled", "markers tens",   "markers 9",
                         "refer right tens", "refer left pair", "markerindex -1", "position 0 20",
                         "markertime 35",    "segment 2"};
  for (int i = 0; i < 200; ++i) {
    send(x, swaps[i % 10]);
    if (i % 50 == 25) send(left, "removetrack sampled");
    if (i % 40 == 39) {
      ASSERT_TRUE(hosttest::startAudio(44100, i % 80 == 79 ? 64 : 128));
    }
    hosttest::runMainQueue();
  }
  while (blocks < 100) std::this_thread::yield();
  done = true;
  audio.join();
  hosttest::advanceClock(10, true);
  hosttest::takeOutput();
  concattest::console();
}

// The column attributes switch between a name the track lacks and a number while onsets resolve
// them on the audio thread; the spatial gains and the buffer index change meanwhile too. Each choice
// must be read whole: an old kind with a new value once formatted a null name.
TEST_F(ConcatTest, ColumnChoicesAndGainsChangeWhileBlocksRun) {
  RixaHolderSt *h = holder("@name cols");
  send(h, "addtrack fine 128 2 @timetagged yes @matrixcolnames period duration");
  std::string append = "track fine append";
  for (int i = 0; i < 100; ++i) append += " " + std::to_string(i) + " 1 2";
  send(h, append);
  buffer("cols", std::vector<float>(4410, 0.5f));
  t_object *x = concat("2 cols fine @periodfactor 1 @spatialmode gains");
  ASSERT_TRUE(hosttest::startAudio(44100, 64));
  std::atomic<bool> done{false};
  std::atomic<long> blocks{0};
  std::thread audio([&] {
    while (!done) blocks += hosttest::runAudioBlocks(4);
  });
  const char *switches[] = {"periodcol a",   "periodcol 0",        "durationcol b", "durationcol -1",
                            "offsetcol c",   "offsetcol 1",        "periodcol",     "spatialparams 1 0.5",
                            "bufferindex 2", "spatialparams 0.25", "bufferindex 1", "segment 3"};
  for (int i = 0; i < 6000; ++i) {
    send(x, switches[i % 12]);
    if (i % 100 == 99) {
      hosttest::runMainQueue();
      console();
    }
  }
  while (blocks < 100) std::this_thread::yield();
  done = true;
  audio.join();
  hosttest::advanceClock(10, true);
  hosttest::takeOutput();
  console();
}

// Grains copy the sound as plain memory only while nothing edits it; an edit in place (relaxed
// stores inside the process's sample-edit gate, as the box's buffer tables write) waits for the
// block that copies plainly, and the blocks during it read atomically. ThreadSanitizer reports a
// block that copies plainly while an edit runs.
TEST_F(ConcatTest, SoundEditedInPlaceWhileGrainsAreCopied) {
  RixaHolderSt *h = holder("@name edited");
  send(h, "addtrack marks 64 1 @timetagged yes");
  std::string append = "track marks append";
  for (int i = 0; i < 40; ++i) append += " " + std::to_string(i * 2) + " 1";
  send(h, append);
  auto *b = reinterpret_cast<t_buffer *>(buffer("edited", std::vector<float>(4410, 0.5f)));
  concat("1 edited marks @periodfactor 1 @durationfactor 4");
  ASSERT_TRUE(hosttest::startAudio(44100, 64));
  std::atomic<bool> done{false};
  std::atomic<long> blocks{0};
  std::thread audio([&] {
    while (!done) blocks += hosttest::runAudioBlocks(2);
  });
  for (int i = 0; i < 300; ++i) {
    audioBuffer_beginSampleEdit();
    ASSERT_TRUE(buffer_enteruse(b));
    for (long k = (i * 37) % 4000, end = k + 400; k < end; ++k)
      std::atomic_ref<float>(b->b_samples[k]).store(float(i % 7) / 7.0f, std::memory_order_relaxed);
    buffer_leaveuse(b);
    audioBuffer_endSampleEdit();
    std::this_thread::yield();
  }
  while (blocks < 100) std::this_thread::yield();
  done = true;
  audio.join();
  hosttest::runMainQueue();
  hosttest::takeOutput();
  console();
}

}  // namespace
