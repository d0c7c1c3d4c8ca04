// rixa.concat~ as a musician hears it: four sine bursts (440, 660, 880 and 1100 Hz, 500 ms each,
// marked at 0, 500, 1000 and 1500 ms) played and recorded, then measured: pitch by zero crossings,
// onset, length and peak. Sounds at another rate than the audio, the first grain after "dsp
// start", grains cut while nothing can be played, and ramps too short to have a speed.
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "concatfixture.h"

namespace {

using concattest::ConcatTest;
using concattest::console;
using concattest::send;

constexpr double kAmplitude = 0.5;
constexpr double kTones[] = {440, 660, 880, 1100};

// The four bursts at a file rate.
std::vector<float> bursts(int rate) {
  std::vector<float> s;
  for (double f : kTones)
    for (int i = 0; i < rate / 2; ++i) s.push_back(float(kAmplitude * std::sin(2 * M_PI * f * i / rate)));
  return s;
}

// What a stretch of recorded sound measures.
struct Heard {
  std::vector<float> s;
  double rate;

  static constexpr float kQuiet = 1e-4f;
  size_t first(size_t from = 0) const {
    for (size_t i = from; i < s.size(); ++i)
      if (std::fabs(s[i]) > kQuiet) return i;
    return s.size();
  }
  size_t last(size_t to) const {  // last sounding sample before `to`
    for (size_t i = std::min(to, s.size()); i > 0; --i)
      if (std::fabs(s[i - 1]) > kQuiet) return i - 1;
    return 0;
  }
  double ms(size_t samples) const { return samples * 1000.0 / rate; }
  size_t at(double ms) const { return size_t(ms * rate / 1000.0); }
  double peak(size_t from, size_t to) const {
    double p = 0;
    for (size_t i = from; i < to && i < s.size(); ++i) p = std::max(p, double(std::fabs(s[i])));
    return p;
  }
  double pitch(size_t from, size_t to) const {
    int crossings = 0;
    for (size_t i = from + 1; i < to && i < s.size(); ++i)
      if ((s[i - 1] < 0) != (s[i] < 0)) ++crossings;
    return crossings / 2.0 / (double(std::min(to, s.size()) - from) / rate);
  }
};

class ConcatSoundTest : public ConcatTest {
 protected:
  // A holder "tones" with the marker track "markers" over a buffer~ "tones" read at fileRate.
  void tones(int fileRate) {
    RixaHolderSt *h = holder("@name tones");
    send(h, "addtrack markers 8 1 @timetagged yes");
    send(h, "track markers append 0 0 500 0 1000 0 1500 0");
    sound_ = buffer("tones", bursts(fileRate), fileRate);
  }
  void record(t_object *x) { ASSERT_TRUE(hosttest::recordSignals(x, {0}, sounds_.path() + "/heard.wav")); }
  Heard heard() {
    EXPECT_TRUE(hosttest::stopRecording());
    SF_INFO info{};
    SNDFILE *f = sf_open((sounds_.path() + "/heard.wav").c_str(), SFM_READ, &info);
    Heard h{std::vector<float>(size_t(info.frames)), double(info.samplerate)};
    if (f) {
      sf_readf_float(f, h.s.data(), info.frames);
      sf_close(f);
    }
    return h;
  }
  t_object *sound_ = nullptr;
};

// A segment sounds as it sounds in its file whatever the audio rate: pitch and length from the
// file, with the times given in ms (ramps, duration) at the file's rate, and periods of segment
// lengths as long as the segment sounds.
TEST_F(ConcatSoundTest, ASegmentKeepsItsPitchAndLengthAtAnyAudioRate) {
  struct Case {
    int fileRate;
    double audioRate;
    const char *settings;
    double pitch, lengthMs;
  };
  const Case cases[] = {
      {44100, 22050, "", 880, 500},
      {22050, 44100, "", 880, 500},
      {48000, 44100, "", 880, 500},
      {44100, 44100, "", 880, 500},
      {44100, 22050, "@resampling 1200", 1760, 250},
      {22050, 48000, "@resampling -1200", 440, 1000},
      {44100, 22050, "@duration 200", 880, 200},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.fileRate) + " Hz file at " + std::to_string(int(c.audioRate)) + " Hz " +
                 c.settings);
    tones(c.fileRate);
    t_object *x = concat(std::string("1 tones markers ") + c.settings);
    ASSERT_TRUE(hosttest::startAudio(c.audioRate, 64));
    record(x);
    send(x, "markerindex 2");
    send(x, "bang");
    hosttest::advanceTime(1300, true);
    const Heard h = heard();
    const size_t on = h.first(), off = h.last(h.s.size());
    EXPECT_LT(on, 64u) << "the grain starts in the first block";
    EXPECT_NEAR(h.ms(off + 1 - on), c.lengthMs, 2.0) << "as long as in the file";
    EXPECT_NEAR(h.pitch(on + h.at(20), off - h.at(20)), c.pitch, c.pitch * 0.01);
    EXPECT_LE(h.peak(0, h.s.size()), kAmplitude + 1e-3);
    EXPECT_EQ(console(), std::vector<std::string>{});
    hosttest::stopAudio();
    freeBox(x);
    freeBox(sound_);
    release(made_.front());
  }
}

TEST_F(ConcatSoundTest, RampsAndSegmentPeriodsCountTheFilesTime) {
  tones(44100);
  t_object *x = concat("1 tones markers @attack 100 @release 100");
  ASSERT_TRUE(hosttest::startAudio(22050, 64));
  record(x);
  send(x, "markerindex 2");
  send(x, "periodfactor 1");
  hosttest::advanceTime(1200, true);
  hosttest::runMainQueue();
  const Heard h = heard();
  const size_t on = h.first();
  ASSERT_LT(on, 64u);
  // A linear attack of 100 ms: half way up after 50 ms, all the way after 100.
  EXPECT_NEAR(h.peak(on + h.at(48), on + h.at(52)), kAmplitude / 2, 0.03);
  EXPECT_NEAR(h.peak(on + h.at(110), on + h.at(390)), kAmplitude, 0.01);
  EXPECT_NEAR(h.peak(on + h.at(448), on + h.at(452)), kAmplitude / 2, 0.03) << "the release, 100 ms";
  EXPECT_EQ(lists(x), (std::vector<std::string>{"2 1", "2 1", "2 1"})) << "one segment, 500 ms, apart";
}

// A buffer~ made under a name already in use (here by the synthesiser itself) is played from the
// first block after "dsp start", not only once the name is checked again 400 ms later.
TEST_F(ConcatSoundTest, TheFirstGrainAfterDspStartIsOnTime) {
  RixaHolderSt *hd = holder("@name tones");
  send(hd, "addtrack markers 8 1 @timetagged yes");
  send(hd, "track markers append 0 0 500 0 1000 0 1500 0");
  t_object *x = concat("1 tones markers");
  buffer("tones", bursts(44100));
  ASSERT_TRUE(hosttest::startAudio(44100, 64));
  record(x);
  send(x, "markerindex 1");
  send(x, "bang");
  hosttest::advanceTime(300, true);
  const Heard h = heard();
  EXPECT_LT(h.first(), 64u) << "the tone starts in the block after the bang";
  EXPECT_NEAR(h.pitch(h.at(20), h.at(280)), 660, 7);
}

// The same with the buffer~ made while audio runs: the name's references take it when it is made,
// not at their next name check.
TEST_F(ConcatSoundTest, ABufferMadeWhileAudioRunsIsPlayedAtOnce) {
  RixaHolderSt *hd = holder("@name tones");
  send(hd, "addtrack markers 8 1 @timetagged yes");
  send(hd, "track markers append 0 0 500 0 1000 0 1500 0");
  t_object *x = concat("1 tones markers");
  ASSERT_TRUE(hosttest::startAudio(44100, 64));
  hosttest::advanceTime(10, true);
  buffer("tones", bursts(44100));
  record(x);
  send(x, "markerindex 1");
  send(x, "bang");
  hosttest::advanceTime(300, true);
  const Heard h = heard();
  EXPECT_LT(h.first(), 64u) << "the tone starts in the block after the bang";
}

// A grain cut because nothing can be played (the buffer freed, the marker track emptied or gone,
// the container switched) stays cut: when sound returns, nothing plays until the next bang, which
// plays alone.
TEST_F(ConcatSoundTest, ACutGrainDoesNotComeBack) {
  struct Case {
    const char *why;
    std::function<void(t_object *)> cut, restore;
  };
  const std::vector<Case> cases = {
      {"buffer freed",
       [this](t_object *) {
         freeBox(sound_);
         sound_ = nullptr;
       },
       [this](t_object *) { sound_ = buffer("tones", bursts(44100)); }},
      {"marker track emptied", [this](t_object *) { send(made_.front(), "track markers clear"); },
       [this](t_object *) { send(made_.front(), "track markers append 0 0 500 0 1000 0 1500 0"); }},
      {"marker track missing", [](t_object *x) { send(x, "markers nothere"); },
       [](t_object *x) { send(x, "markers markers"); }},
      {"container switched", [](t_object *x) { send(x, "refer elsewhere"); },
       [](t_object *x) { send(x, "refer tones markers"); }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.why);
    tones(44100);
    t_object *x = concat("1 tones markers");
    ASSERT_TRUE(hosttest::startAudio(44100, 64));
    record(x);
    send(x, "markerindex 2");
    send(x, "bang");
    hosttest::advanceTime(100, true);
    c.cut(x);
    hosttest::advanceTime(100, true);
    c.restore(x);
    hosttest::advanceTime(700, true);  // past the 400 ms name check
    send(x, "bang");
    hosttest::advanceTime(600, true);
    const Heard h = heard();
    ASSERT_GT(h.s.size(), h.at(1400));
    EXPECT_GT(h.peak(0, h.at(99)), kAmplitude * 0.9) << "it played until the cut";
    EXPECT_EQ(h.peak(h.at(102), h.at(899)), 0.0) << "and never after it";
    const size_t on = h.first(h.at(899));
    EXPECT_NEAR(h.ms(on), 900, 2) << "the next bang plays";
    EXPECT_NEAR(h.ms(h.last(h.s.size()) + 1 - on), 500, 2) << "its grain alone";
    EXPECT_LE(h.peak(on, h.s.size()), kAmplitude + 1e-3);
    hosttest::stopAudio();
    console();
    freeBox(x);
    if (sound_) freeBox(sound_);
    release(made_.front());
  }
}

// "position" with a ramp shorter than one sample jumps: a later bang plays the marker the head
// stands on once, not a grain every two samples.
TEST_F(ConcatSoundTest, ARampShorterThanASampleIsAJump) {
  tones(44100);
  t_object *x = concat("1 tones markers");
  ASSERT_TRUE(hosttest::startAudio(44100, 64));
  send(x, "position 2000 0.001");
  hosttest::advanceTime(50, true);
  hosttest::runMainQueue();
  lists(x);
  record(x);
  send(x, "bang");
  hosttest::advanceTime(300, true);
  hosttest::runMainQueue();
  const Heard h = heard();
  EXPECT_EQ(lists(x), std::vector<std::string>{"3 1"}) << "the marker at 1500 ms, once";
  EXPECT_LE(h.peak(0, h.s.size()), kAmplitude + 1e-3);
  EXPECT_NEAR(h.pitch(h.at(20), h.at(280)), 1100, 11);
  EXPECT_EQ(attr(x, "periodfactor"), "0.") << "a jump leaves the period alone";
}

}  // namespace
