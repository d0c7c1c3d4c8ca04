// Audio buffer references under ThreadSanitizer: two threads connect and disconnect while a third
// runs the name checks, the audio thread reads samples through references, and the main thread
// re-reads, appends, clears, makes and frees the buffers behind the names.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "../../platform/soundfiles.h"
#include "audiobuffer.h"
#include "host/testing.h"

namespace {

// A signal object that reads every sample of two referenced names on the audio thread.
struct t_reader {
  // Must come first: the host handles the object through this header, and the code casts between
  // the two.
  t_pxobject ob;
  AudioBufferReference single, poly;
  double sum;  // the audio thread's
  // Counts perform calls. It is a plain long, so the tests read it after the thread that drives
  // the audio has been joined.
  long blocks;
};

// Shared by both tests, which run in one process; null until the class is registered.
t_class *s_readerClass = nullptr;

void noCallback(t_object *, int) {}

// Sums frames times channels samples, reading them only once buffer_enteruse has succeeded,
// because the main thread may be replacing the contents. A null buffer, from a name with nothing
// behind it, adds 0.
double readAll(t_buffer *b) {
  double sum = 0;
  if (!b) return sum;
  if (buffer_enteruse(b))
    for (long i = 0; i < b->b_frames * b->b_nchans; ++i) sum += b->b_samples[i];
  buffer_leaveuse(b);
  return sum;
}

// Asks for indexes 0 to 3 whatever the polybuffer holds, so members and the empty buffer are both
// read as the count changes.
t_int *readerPerform(t_int *w) {
  auto *x = reinterpret_cast<t_reader *>(w[1]);
  x->sum += readAll(audioBufferReference_getBuffer(&x->single, 0));
  for (int32_t i = 0; i < 4; ++i) x->sum += readAll(audioBufferReference_getBuffer(&x->poly, i));
  ++x->blocks;
  // Steps over the function and its two arguments, matching the 2 given to dsp_add.
  return w + 3;
}

void readerDsp(t_reader *x, t_signal **sp, short *count) { dsp_add(readerPerform, 2, x, sp[0]->s_vec); }

// Connects both references at once, so a test makes its buffers first if they are to be found
// straight away. The callbacks do nothing, since the reader asks for its buffers anew in each
// block.
void *readerNew(t_symbol *, long, t_atom *) {
  auto *x = static_cast<t_reader *>(object_alloc(s_readerClass));
  dsp_setup(&x->ob, 0);
  outlet_new(x, "signal");
  audioBufferReference_init(&x->single, &x->ob.z_ob, noCallback);
  audioBufferReference_init(&x->poly, &x->ob.z_ob, noCallback);
  audioBufferReference_connect(&x->single, gensym("race-a"));
  audioBufferReference_connect(&x->poly, gensym("race-p"));
  return x;
}

void readerFree(t_reader *x) {
  // Has to come first: it takes the object out of the signal chain before the references that
  // perform reads are given up.
  dsp_free(&x->ob);
  audioBufferReference_deinit(&x->single);
  audioBufferReference_deinit(&x->poly);
}

// An empty file name sends the message without arguments, as "clear" needs.
void send(t_object *x, const char *msg, const std::string &file = "") {
  t_atom a = hosttest::symAtom(file.c_str());
  object_method_typed(x, gensym(msg), file.empty() ? 0 : 1, &a, nullptr);
}

t_object *make(const char *cls, const char *name) {
  t_atom a = hosttest::symAtom(name);
  return static_cast<t_object *>(object_new_typed(CLASS_BOX, gensym(cls), 1, &a));
}

void registerReader() {
  // The second test calls this too, and the class must not be made twice.
  if (s_readerClass) return;
  s_readerClass =
      class_new("tsan.reader~", (method)readerNew, (method)readerFree, sizeof(t_reader), nullptr, A_GIMME, 0);
  class_addmethod(s_readerClass, (method)readerDsp, "dsp", A_CANT, 0);
  class_dspinit(s_readerClass);
  class_register(CLASS_BOX, s_readerClass);
}

TEST(AudioBufferThreads, ConnectsNameChecksNotificationsAndAudioReadsRunTogether) {
  hosttest::setMainThread();
  soundtest::SoundFolder folder;
  std::string shortFile = folder.constant("short.wav", 64, 0.5f),
              longFile = folder.constant("long.wav", 4096, 0.25f);
  registerReader();
  t_object *single = make("buffer~", "race-a");
  t_object *poly = make("polybuffer", "race-p");
  send(single, "read", shortFile);
  send(poly, "append", shortFile);
  auto *reader = static_cast<t_reader *>(object_new_typed(CLASS_BOX, gensym("tsan.reader~"), 0, nullptr));
  ASSERT_NE(reader, nullptr);
  ASSERT_TRUE(hosttest::startAudio(44100, 64));

  std::atomic<bool> stop{false};
  // The seed keeps the two threads one name apart on the same round number: round 0 connects the
  // first to "race-a" and the second to "race-p". "race-none" is bound by nobody, so the lookup
  // that finds nothing runs as well.
  auto clients = [&](int seed) {
    const char *names[] = {"race-a", "race-p", "race-x", "race-none"};
    // Declared before the reference, so it outlives it; it serves just as the client's address.
    t_object dummy{};
    AudioBufferReference ref;
    audioBufferReference_init(&ref, &dummy, noCallback);
    for (int i = 0; !stop.load(); ++i) {
      audioBufferReference_connect(&ref, gensym(names[(i + seed) % 4]));
      audioBufferReference_getBuffer(&ref, i % 3);
      // Disconnects on rounds 0, 3, 6 and so on, and otherwise goes straight from one name to the
      // next. Periods of 3 and 4 share no factor, so within 12 rounds each name meets both ways of
      // leaving.
      if (i % 3 == 0) audioBufferReference_disconnect(&ref);
    }
    audioBufferReference_deinit(&ref);
  };
  std::thread first(clients, 0), second(clients, 1);
  // Runs the clock, and with it the name checks, away from the main thread while the loop below
  // changes the names.
  std::thread scheduler([&] {
    while (!stop.load()) hosttest::advanceClock(100);
  });
  std::thread driver([&] {
    while (!stop.load()) hosttest::runAudioBlocks(1);
  });

  for (int round = 0; round < 40; ++round) {
    // Even rounds load 4096 frames and odd ones 64, so the storage changes size each time.
    send(single, "read", round % 2 ? shortFile : longFile);  // buffer_modified, resized under readers
    send(poly, "append", longFile);                          // count_changed
    // Happens on rounds 4, 9 and so on to 39. The first clear drops 6 members, the one appended
    // before the loop and five since; later ones drop 5.
    if (round % 5 == 4) send(poly, "clear");                 // members freed while the audio reads them
    t_object *extra = make("buffer~", "race-x");             // binding, then unbinding
    object_free(extra);
    // Runs the work queued for the main thread, which nothing else in this loop does.
    hosttest::runMainQueue();
  }
  // All four threads loop on this flag. They are joined before the audio stops and before any
  // object they use is freed.
  stop = true;
  first.join();
  second.join();
  scheduler.join();
  driver.join();
  hosttest::stopAudio();
  EXPECT_GT(reader->blocks, 0) << "the audio thread ran the reader";
  // The reader goes before the buffers it refers to, once no thread runs its perform routine.
  object_free(reader);
  object_free(poly);
  object_free(single);
  hosttest::advanceClock(1000, true);
  // Console lines are failures here too, since errors from the host or the objects would otherwise
  // pass unnoticed.
  for (const auto &line : hosttest::takeConsole()) ADD_FAILURE() << line.source << ": " << line.text;
}

// The buffer the audio thread reads gives its name to a new buffer~ or polybuffer and is freed, again
// and again, while name checks run: the reader is handed the newcomer and never a freed buffer.
TEST(AudioBufferThreads, BufferReplacedByNameAndFreedUnderTheAudioThread) {
  hosttest::setMainThread();
  soundtest::SoundFolder folder;
  std::string file = folder.constant("swap.wav", 512, 0.5f);
  registerReader();
  // Bound and filled before the reader connects, so there is a buffer to replace from the first
  // round. Nothing here makes "race-p", so the reader's other reference has no buffer to read.
  t_object *current = make("buffer~", "race-a");
  send(current, "read", file);
  auto *reader = static_cast<t_reader *>(object_new_typed(CLASS_BOX, gensym("tsan.reader~"), 0, nullptr));
  ASSERT_NE(reader, nullptr);
  ASSERT_TRUE(hosttest::startAudio(44100, 64));
  std::atomic<bool> stop{false};
  std::thread scheduler([&] {
    while (!stop.load()) hosttest::advanceClock(100);
  });
  std::thread driver([&] {
    while (!stop.load()) hosttest::runAudioBlocks(1);
  });
  for (int round = 0; round < 60; ++round) {
    // True on rounds 2, 5, 8 and so on, 20 of the 60, so the name passes from buffer~ to buffer~,
    // to a polybuffer and back.
    const bool poly = round % 3 == 2;
    // Takes the name while the current owner still exists and may be being read. Freeing the old
    // one first would test unbinding instead of replacement.
    t_object *next = make(poly ? "polybuffer" : "buffer~", "race-a");
    send(next, poly ? "append" : "read", file);
    object_free(current);
    current = next;
    hosttest::runMainQueue();
  }
  stop = true;
  scheduler.join();
  driver.join();
  hosttest::stopAudio();
  EXPECT_GT(reader->blocks, 0) << "the audio thread ran the reader";
  object_free(reader);
  // The last newcomer still owns the name; its predecessors were freed in the loop.
  object_free(current);
  hosttest::advanceClock(1000, true);
  for (const auto &line : hosttest::takeConsole()) ADD_FAILURE() << line.source << ": " << line.text;
}

}  // namespace
