// The stand-in's audio: the DSP chain in signal order with fan-in, rebuilt on connection changes
// and when objects go, blocks in step with logical time, recordings, and the buffer~ and
// polybuffer objects reading sound files.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "host/testing.h"
#include "soundfiles.h"

namespace {

// A test signal object: `value` plus the sum of its signal inlets, out of its one signal outlet.
struct t_tone {
  t_pxobject ob;
  // Added to every sample; with distinct values per source, a recorded sum tells which sources
  // reached the sink.
  double value;
  // Counts how often the chain was built with this object in it; the rate and size below are those
  // of the latest build.
  long dspCalls;
  double dspRate;
  long dspSize;
  long blocks;  // the audio thread's
};

// Registered by the first SetUp and kept for the rest of the process, as a class is registered
// only once.
t_class *s_tone = nullptr;

// w[0] holds the routine itself and w[1] to w[4] the four values given to dsp_add. Returning w + 5
// steps over them to the next routine in the chain, so the two counts must change together.
t_int *tonePerform(t_int *w) {
  auto *x = reinterpret_cast<t_tone *>(w[1]);
  auto *in = reinterpret_cast<t_sample *>(w[2]), *out = reinterpret_cast<t_sample *>(w[3]);
  // A tone without signal inlets was given a null input vector and puts out its value alone.
  for (t_int i = 0; i < w[4]; ++i) out[i] = float(x->value) + (in ? in[i] : 0.0f);
  std::atomic_ref<long>(x->blocks).fetch_add(1, std::memory_order_relaxed);  // read while audio runs free
  return w + 5;
}

void toneDsp(t_tone *x, t_signal **sp, short *count) {
  ++x->dspCalls;
  x->dspRate = sp[0]->s_sr;
  x->dspSize = sp[0]->s_n;
  // The signal list holds the inlets first and then the outlets, so the inlet count is also the
  // index of the first outlet: 0 for a source, 1 for a sink with one inlet. That is also why sp[0]
  // exists in both cases.
  long outlet = x->ob.z_in;
  dsp_add(tonePerform, 4, x, x->ob.z_in ? sp[0]->s_vec : nullptr, sp[outlet]->s_vec, sp[outlet]->s_n);
}

void *toneNew(t_atom_long inlets, double value) {
  auto *x = static_cast<t_tone *>(object_alloc(s_tone));
  // Sets the number of signal inlets, which toneDsp later reads back as z_in.
  dsp_setup(&x->ob, long(inlets));
  outlet_new(x, "signal");
  x->value = value;
  return x;
}

// A signal class with its own free routine has to call dsp_free itself, so that the object leaves
// the signal chain before its memory goes.
void toneFree(t_tone *x) { dsp_free(&x->ob); }

// Returns the samples interleaved. A file that cannot be opened gives an empty vector and leaves
// *channels unwritten, so a comparison with expected samples fails instead of crashing.
std::vector<float> readFile(const std::string &path, int *channels = nullptr) {
  SF_INFO info{};
  SNDFILE *f = sf_open(path.c_str(), SFM_READ, &info);
  std::vector<float> v;
  if (!f) return v;
  // sf_readf_float counts in frames, so the room needed is frames times channels.
  v.resize(size_t(info.frames) * size_t(info.channels));
  sf_readf_float(f, v.data(), info.frames);
  sf_close(f);
  if (channels) *channels = info.channels;
  return v;
}

class AudioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    hosttest::setMainThread();
    // Several tests compare the whole console, so lines left over from an earlier test must not
    // reach them.
    hosttest::takeConsole();
    if (!s_tone) {
      s_tone = class_new("test.tone~", (method)toneNew, (method)toneFree, sizeof(t_tone), nullptr, A_LONG,
                         A_FLOAT, 0);
      // A_CANT keeps "dsp" from being called by an ordinary message, since its arguments are raw
      // pointers.
      class_addmethod(s_tone, (method)toneDsp, "dsp", A_CANT, 0);
      // Adds what the host needs of a signal class, and so has to come before class_register.
      class_dspinit(s_tone);
      class_register(CLASS_BOX, s_tone);
    }
  }
  void TearDown() override {
    // Audio ends before any object is freed, so no perform routine can run on an object that is
    // going away. The objects then go in reverse order of creation.
    hosttest::stopAudio();
    hosttest::stopRecording();
    for (auto it = objects_.rbegin(); it != objects_.rend(); ++it) object_free(*it);
  }

  t_tone *tone(long inlets, double value) {
    // The two atoms match the A_LONG and A_FLOAT arguments that toneNew was registered with.
    t_atom a[2] = {hosttest::longAtom(inlets), hosttest::floatAtom(value)};
    auto *x = static_cast<t_tone *>(object_new_typed(CLASS_BOX, gensym("test.tone~"), 2, a));
    objects_.push_back(&x->ob.z_ob);
    return x;
  }

  t_object *box(const char *cls, std::vector<t_atom> args) {
    auto *x =
        static_cast<t_object *>(object_new_typed(CLASS_BOX, gensym(cls), long(args.size()), args.data()));
    // A refused creation returns null, which is handed to the test but not kept for TearDown.
    if (x) objects_.push_back(x);
    return x;
  }

  void send(t_object *x, const char *msg, std::vector<t_atom> args = {}) {
    // The result is ignored; the tests judge a message by the console and by the object's state.
    object_method_typed(x, gensym(msg), long(args.size()), args.data(), nullptr);
  }

  // What one block of an outlet carries, through a recording.
  std::vector<float> oneBlock(t_tone *x) {
    // The recording is stopped before the file is read, so that its frames and header are
    // complete. With one outlet the result has one float per sample of the vector, 32 at a vector
    // size of 32. Each call reuses the same path.
    std::string path = folder_.path() + "/block.wav";
    EXPECT_TRUE(hosttest::recordSignals(&x->ob.z_ob, {0}, path));
    hosttest::runAudioBlocks(1);
    EXPECT_TRUE(hosttest::stopRecording());
    return readFile(path);
  }

  std::vector<std::string> console() {
    std::vector<std::string> lines;
    for (const auto &l : hosttest::takeConsole()) lines.push_back(l.text);
    return lines;
  }

  soundtest::SoundFolder folder_;
  std::vector<t_object *> objects_;
};

TEST_F(AudioTest, ChainFollowsSignalConnectionsAndSumsFanIn) {
  t_tone *sink = tone(1, 0.0);  // made first, runs last
  t_tone *a = tone(0, 1.0), *b = tone(0, 2.0);
  object_connect(&a->ob.z_ob, 0, &sink->ob.z_ob, 0);
  object_connect(&b->ob.z_ob, 0, &sink->ob.z_ob, 0);
  ASSERT_TRUE(hosttest::startAudio(48000, 32));
  EXPECT_EQ(sink->dspRate, 48000);
  EXPECT_EQ(sink->dspSize, 32);
  EXPECT_EQ(oneBlock(sink), std::vector<float>(32, 3.0f)) << "both sources reach the sink in the same block";
  long calls = sink->dspCalls;
  object_disconnect(&b->ob.z_ob, 0, &sink->ob.z_ob, 0);
  EXPECT_EQ(sink->dspCalls, calls + 1) << "a signal connection change rebuilds the chain";
  EXPECT_EQ(oneBlock(sink), std::vector<float>(32, 1.0f));
  // Taken off the list first, because TearDown would otherwise free the object a second time.
  std::erase(objects_, &a->ob.z_ob);
  object_free(&a->ob.z_ob);
  EXPECT_EQ(oneBlock(sink), std::vector<float>(32, 0.0f)) << "a freed source leaves silence, not its memory";
}

TEST_F(AudioTest, NewObjectsJoinBeforeTheNextBlockAndTimeMovesInStep) {
  ASSERT_TRUE(hosttest::startAudio());
  t_tone *x = tone(0, 0.5);
  // An object made while audio runs is not in the chain yet; its dsp method is called when time
  // next advances.
  EXPECT_EQ(x->dspCalls, 0);
  double start = gettime_forobject(nullptr);
  hosttest::advanceTime(100);
  EXPECT_EQ(x->dspCalls, 1);
  // 100 ms is 4410 samples, or 68.9 blocks, so 68 run. After 200 ms it is 8820 samples, or 137.8
  // blocks, which makes 137 in all: the remainder is carried over and not dropped.
  EXPECT_EQ(x->blocks, 68) << "the whole 64-sample blocks that end within 100 ms at 44100 Hz";
  EXPECT_DOUBLE_EQ(gettime_forobject(nullptr), start + 100);
  hosttest::advanceTime(100);
  EXPECT_EQ(x->blocks, 137) << "the part block left over is run by the next advance";
  hosttest::stopAudio();
  hosttest::advanceTime(100);
  EXPECT_EQ(x->blocks, 137) << "no audio while stopped";
  EXPECT_EQ(sys_getdspstate(), 0);
}

// Free running, blocks follow one another at the pace of real time without being asked for, and
// logical time moves only as told; started again without "free", audio waits for requests again.
TEST_F(AudioTest, FreeRunningAudioRunsBesideTheMainThreadUntilToldToWait) {
  t_tone *x = tone(0, 0.5);
  // The audio thread increments the count while this thread reads it, so the read has to be atomic
  // too. Relaxed order is enough, as no other data depends on the count.
  auto blocks = [x] { return std::atomic_ref<long>(x->blocks).load(std::memory_order_relaxed); };
  auto waitFor = [&](long count) {
    // Gives up after 1000 waits of 5 ms, about five seconds, so audio that never starts fails the
    // test instead of hanging it.
    for (int i = 0; i < 1000 && blocks() < count; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return blocks();
  };
  ASSERT_TRUE(hosttest::startAudio(44100, 64, nullptr, true));
  EXPECT_GE(waitFor(20), 20) << "blocks run with no request and no advance";
  t_tone *later = tone(0, 0.25);
  double start = gettime_forobject(nullptr);
  hosttest::advanceTime(10);
  EXPECT_DOUBLE_EQ(gettime_forobject(nullptr), start + 10);
  EXPECT_EQ(later->dspCalls, 1) << "an object made while audio runs free joins at the next advance";
  long before = blocks();
  EXPECT_EQ(hosttest::runAudioBlocks(50), 50);
  // At least 50, not exactly 50, since paced blocks may run between the two readings.
  EXPECT_GE(blocks(), before + 50) << "blocks asked for run at once, beside the paced ones";

  ASSERT_TRUE(hosttest::startAudio(44100, 64));
  long stopped = blocks();
  // At the free pace a block of 64 samples takes about 1.45 ms, so 50 ms would let some 34 blocks
  // through if the thread were still running by itself.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(blocks(), stopped) << "waiting again: no block unless asked";
  EXPECT_EQ(hosttest::runAudioBlocks(3), 3);
  // The count can be exact here, because nothing but the request runs blocks.
  EXPECT_EQ(blocks(), stopped + 3);
  ASSERT_TRUE(hosttest::startAudio(44100, 64, nullptr, true));
  EXPECT_GE(waitFor(stopped + 10), stopped + 10) << "free again";
  hosttest::stopAudio();
  stopped = blocks();
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_EQ(blocks(), stopped) << "stopped: the thread has ended";
}

TEST_F(AudioTest, RecordingsAndSettingsRefuseBadRequests) {
  t_tone *x = tone(0, 1.0);
  // A real object without signal outlets, so the refusal is about its kind and not about a missing
  // object.
  t_object *plain = box("buffer~", {hosttest::symAtom("not-signal")});
  std::string why;
  struct Case {
    t_object *object;
    std::vector<long> outlets;
    const char *why;
  };
  const Case cases[] = {{plain, {0}, "not a signal object"},
                        {&x->ob.z_ob, {1}, "outlet 1 is not a signal outlet"},
                        {&x->ob.z_ob, {}, "nothing to record"}};
  for (const Case &c : cases) {
    EXPECT_FALSE(hosttest::recordSignals(c.object, c.outlets, folder_.path() + "/x.wav", &why));
    EXPECT_EQ(why, c.why);
  }
  EXPECT_FALSE(hosttest::startAudio(0, 64, &why));
  EXPECT_FALSE(hosttest::startAudio(44100, 0, &why));
  EXPECT_EQ(sys_getdspstate(), 0);
  // No chain is being built at this point, so the routine has nowhere to go.
  dsp_add(tonePerform, 0);
  // The single line also shows that the refused recordings and starts above print nothing: they
  // give their reason only through why.
  EXPECT_EQ(console(), std::vector<std::string>{"dsp_add outside a dsp method: routine not added"});
}

// A sound file has one rate: once a recording holds frames, another rate is refused and the file
// is labelled with the rate its frames were made at. Before any frame, or after the recording, the
// rate may change.
TEST_F(AudioTest, ARecordingKeepsTheRateItBeganWith) {
  t_tone *x = tone(0, 0.5);
  const std::string path = folder_.path() + "/kept.wav";
  ASSERT_TRUE(hosttest::recordSignals(&x->ob.z_ob, {0}, path));
  ASSERT_TRUE(hosttest::startAudio(22050, 64)) << "no frames yet: any rate";
  // Puts the first frames into the recording, and from here on its rate is fixed.
  hosttest::advanceTime(100);
  std::string why;
  EXPECT_FALSE(hosttest::startAudio(44100, 64, &why));
  EXPECT_EQ(why, "cannot change the sample rate while recording: stop the recording first");
  // The refused start leaves the running rate as it was.
  EXPECT_EQ(sys_getsr(), 22050);
  EXPECT_TRUE(hosttest::startAudio(22050, 128)) << "the same rate with another vector size";
  hosttest::advanceTime(100);
  ASSERT_TRUE(hosttest::stopRecording());
  SF_INFO info{};
  SNDFILE *f = sf_open(path.c_str(), SFM_READ, &info);
  ASSERT_NE(f, nullptr);
  sf_close(f);
  EXPECT_EQ(info.samplerate, 22050);
  // Only whole blocks are recorded, and one block of 128 samples at 22050 Hz lasts about 5.8 ms,
  // so the length may fall a little short of 0.2 s. The tolerance allows 10 ms.
  EXPECT_NEAR(double(info.frames) / info.samplerate, 0.2, 0.01) << "200 ms at the rate it says";
  EXPECT_TRUE(hosttest::startAudio(44100, 64)) << "after the recording";
}

TEST_F(AudioTest, BufferReadsSoundFilesIntoItsChannels) {
  // Two frames of a stereo file at 48000 Hz: left 0.25, right -0.5.
  std::string stereo = folder_.write("stereo.wav", {0.25f, -0.5f, 0.25f, -0.5f}, 2, 48000);
  struct Case {
    long channels;
    // Interleaved by the buffer's own channel count: one channel keeps only the left side, two
    // keep the file as it is, and a third is filled with silence.
    std::vector<float> samples;
  };
  const Case cases[] = {
      {1, {0.25f, 0.25f}}, {2, {0.25f, -0.5f, 0.25f, -0.5f}}, {3, {0.25f, -0.5f, 0.0f, 0.25f, -0.5f, 0.0f}}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.channels);
    auto *b = reinterpret_cast<t_buffer *>(
        box("buffer~", {hosttest::symAtom("reads"), hosttest::longAtom(c.channels)}));
    send(&b->b_obj, "read", {hosttest::symAtom(stereo.c_str())});
    // The samples may be read only between this call and buffer_leaveuse, which keeps a read from
    // replacing them meanwhile.
    ASSERT_TRUE(buffer_enteruse(b));
    EXPECT_EQ(b->b_nchans, c.channels);
    EXPECT_EQ(b->b_frames, 2);
    // The rate in samples per millisecond, taken from the file: 48000 Hz is 48.
    EXPECT_EQ(b->b_msr, 48.0);
    EXPECT_EQ(std::vector<float>(b->b_samples, b->b_samples + b->b_frames * b->b_nchans), c.samples);
    buffer_leaveuse(b);
  }
  EXPECT_TRUE(console().empty());
}

TEST_F(AudioTest, ReadIntoABufferThisThreadIsReadingIsRefused) {
  std::string file = folder_.constant("held.wav", 4, 0.5f);
  auto *b = reinterpret_cast<t_buffer *>(box("buffer~", {hosttest::symAtom("held")}));
  const std::vector<std::string> refused = {"cannot read '" + file +
                                            "' into the buffer while this thread is reading it"};
  // Nested brackets: the read waits for every reader, and this thread is one until its last leave.
  buffer_enteruse(b);
  buffer_enteruse(b);
  // The first round tries the read with both brackets held, the second with one still open; each
  // round closes one at its end.
  for (int left = 2; left > 0; --left) {
    SCOPED_TRACE(left);
    send(&b->b_obj, "read", {hosttest::symAtom(file.c_str())});
    EXPECT_EQ(console(), refused);
    EXPECT_EQ(b->b_frames, 0) << "the buffer is left as it was";
    buffer_leaveuse(b);
  }
  // Another thread's bracket is waited for.
  std::atomic<bool> entered{false};
  std::thread reader([&] {
    buffer_enteruse(b);
    // Set only once the bracket is open, so the main thread cannot send its read before there is a
    // reader to wait for.
    entered = true;
    // Holds the bracket long enough that the read below normally meets it and has to wait.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    buffer_leaveuse(b);
  });
  while (!entered) std::this_thread::yield();
  send(&b->b_obj, "read", {hosttest::symAtom(file.c_str())});
  // Joined before the checks, so the reader has finished with the buffer when its use count is
  // compared with 0.
  reader.join();
  EXPECT_EQ(b->b_frames, 4);
  EXPECT_TRUE(console().empty());
  EXPECT_EQ(b->b_inuse, 0);
}

TEST_F(AudioTest, BufferReportsBadFilesAndArguments) {
  // The stream is a temporary that closes at the end of the statement, so the text is on disk
  // before the buffer tries to read it.
  std::ofstream(folder_.path() + "/text.wav") << "not a sound file";
  folder_.constant("whole.wav", 1000, 0.5f);
  {  // the same file cut short inside its sample data
    std::ifstream in(folder_.path() + "/whole.wav", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Dropping the last 2000 bytes takes away 500 of the 1000 frames, at four bytes a frame. The
    // header still describes the whole file, and the block closes the stream before the read.
    std::ofstream(folder_.path() + "/cut.wav", std::ios::binary) << bytes.substr(0, bytes.size() - 2000);
  }
  auto *b =
      reinterpret_cast<t_buffer *>(box("buffer~", {hosttest::symAtom("bad"), hosttest::longAtom(5000)}));
  EXPECT_EQ(b->b_nchans, 1);
  EXPECT_EQ(console(), std::vector<std::string>{"channel count 5000 out of range 1 to 1024: 1 channel"});
  send(&b->b_obj, "read", {hosttest::symAtom("missing.wav")});
  EXPECT_EQ(console(), std::vector<std::string>{"cannot find file 'missing.wav'"});
  send(&b->b_obj, "read", {hosttest::symAtom("text.wav")});
  std::vector<std::string> lines = console();
  ASSERT_EQ(lines.size(), 1u);
  // Only the beginning is compared, because the rest is the sound library's own wording. Searching
  // backwards from position 0 matches nowhere but at the start.
  EXPECT_EQ(lines[0].rfind("cannot read sound file 'text.wav': ", 0), 0u) << lines[0];
  EXPECT_EQ(b->b_frames, 0) << "a failed read leaves the buffer as it was";
  send(&b->b_obj, "read", {hosttest::symAtom("cut.wav")});
  EXPECT_EQ(b->b_frames, 500) << "the frames before the cut are kept";
  console();  // the library trims the frame count of a cut file itself, with or without a warning
  send(&b->b_obj, "read");
  send(&b->b_obj, "set");
  EXPECT_EQ(console(), (std::vector<std::string>{"read needs a file name", "set needs a name"}));
}

TEST_F(AudioTest, PolybufferMembersAreNamedBuffersCountedAndAnnounced) {
  EXPECT_EQ(box("polybuffer", {}), nullptr);
  EXPECT_EQ(console(),
            (std::vector<std::string>{"polybuffer needs a name", "could not create object 'polybuffer'"}));
  t_object *p = box("polybuffer", {hosttest::symAtom("pb")});
  folder_.constant("one.wav", 3, 1.0f);
  folder_.write("two.wav", {1, 2, 3, 4}, 2);
  send(p, "append", {hosttest::symAtom("one.wav")});
  send(p, "append", {hosttest::symAtom("two.wav")});
  // A file that is not found adds no member, so the count below stays at 2 and no "pb.3" exists.
  send(p, "append", {hosttest::symAtom("absent.wav")});
  EXPECT_EQ(console(), std::vector<std::string>{"cannot find file 'absent.wav'"});
  EXPECT_EQ(object_attr_getlong(p, gensym("count")), 2);
  // Members are bound to the name, a dot and a number counting from 1, so the second file appended
  // is "pb.2". Other objects find it under that name like any buffer~.
  auto *second = static_cast<t_buffer *>(globalsymbol_reference(nullptr, "pb.2", "buffer~"));
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->b_nchans, 2) << "a member takes its file's channels";
  EXPECT_EQ(second->b_frames, 2);
  EXPECT_EQ(globalsymbol_reference(nullptr, "pb.3", "buffer~"), nullptr);
  send(p, "count", {hosttest::longAtom(7)});
  EXPECT_EQ(object_attr_getlong(p, gensym("count")), 2) << "the count is read-only";
  // Drops any report of the refused count, which is not what this test compares.
  console();
  send(p, "clear");
  EXPECT_EQ(object_attr_getlong(p, gensym("count")), 0);
  // Clearing must also take the members' names away, or a lookup would still reach a buffer that
  // is gone.
  EXPECT_EQ(globalsymbol_reference(nullptr, "pb.1", "buffer~"), nullptr);
}

}  // namespace
