// rixa.concat~ loaded from its module: creation arguments, the synthesis attributes in engine
// units, marker selection by index, time and play position, columns, polybuffer members, and a
// render whose tones are checked from the samples.
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "concatfixture.h"

namespace {

using concattest::ConcatTest;
using concattest::console;
using concattest::send;

// All expected values in this file assume 44.1 frames a millisecond. Literals such as 220.5, 441,
// 4410 and 13230 are 5, 10, 100 and 300 ms at this rate, so changing it means working them out
// again.
constexpr double kRate = 44100;

// ---------------------------------------------------------------------------------------------
// Creation arguments and "refer"
// ---------------------------------------------------------------------------------------------

TEST_F(ConcatTest, CreationArgumentsGiveOutletsContainerAndBuffer) {
  // One creation line and what it must give. outputs counts the signal outlets alone, so the test
  // adds one for the list outlet. name is checked twice, as the container attribute and as the
  // buffer reference, because one argument sets both.
  struct Case {
    const char *args;
    long outputs;
    const char *name;  // container and audio buffer; "" for none
    std::vector<std::string> console;
  };
  // A fractional count is cut, so 2.7 gives 2. Counts below 1 become 1 with an error, and counts
  // above 64 become 64 with a warning. A number is taken as the count only when it comes first:
  // "foo 2" keeps the name, makes one output and warns, while the second number of "2 3" is
  // dropped without a word.
  const std::vector<Case> cases = {
      {"", 1, "", {}},
      {"3", 3, "", {}},
      {"2.7", 2, "", {}},
      {"0", 1, "", {"error: invalid number of outputs 0: using 1"}},
      {"-3", 1, "", {"error: invalid number of outputs -3: using 1"}},
      {"foo", 1, "foo", {}},
      {"2 foo", 2, "foo", {}},
      {"2 3", 2, "", {}},
      {"foo 2",
       1,
       "foo",
       {"warning: arguments [ [ <int: number of output channels> ] <sym: Rixa container name> ]"}},
      {"100", 64, "", {"warning: 100 outputs are too many: using 64"}},
      {"2 foo @period 20", 2, "foo", {}},
  };
  // The objects of earlier cases stay alive until TearDown, so console() has to be read in each
  // round. It then holds only what the creation of this round's object posted.
  for (const Case &c : cases) {
    SCOPED_TRACE(c.args);
    t_object *x = concat(c.args);
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(object_getnumoutlets(x), c.outputs + 1) << "signal outlets, then the list outlet";
    // An empty symbol reads back through attr() as a pair of quotes, which is why the expected
    // text is not simply the empty name.
    EXPECT_EQ(attr(x, "rixaname"), *c.name ? c.name : "\"\"");
    const AudioBufferReference &ref = glue(x)->synthBase.audioBuffer;
    EXPECT_STREQ(ref.name ? ref.name->s_name : "", c.name);
    EXPECT_EQ(console(), c.console);
  }
}

// The container and the audio buffer share one name, so both are checked after each refer. If only
// one of them followed, the markers of one sound would be played from the samples of another.
TEST_F(ConcatTest, ReferSwitchesContainerAndBufferTogether) {
  holder("@name bar");
  t_object *x = concat("2 foo");
  send(x, "refer bar");
  EXPECT_EQ(attr(x, "rixaname"), "bar");
  EXPECT_EQ(glue(x)->synthBase.audioBuffer.name, gensym("bar"));
  EXPECT_EQ(console(), std::vector<std::string>{});
  // Without a name the object would play nothing and say nothing: it is refused, and it stays.
  send(x, "refer");
  EXPECT_EQ(glue(x)->synthBase.audioBuffer.name, gensym("bar"));
  EXPECT_EQ(attr(x, "rixaname"), "bar");
  EXPECT_EQ(console(),
            std::vector<std::string>{"error: invalid arguments for refer: a Rixa container name first"});
  // A container made later is joined then, which one warning says.
  send(x, "refer later");
  EXPECT_EQ(console(),
            std::vector<std::string>{"warning: no Rixa container 'later' yet: joined when it is made"});
  // The container appears after the object was told its name. The checks that follow show that its
  // making brings no further message and that the name given earlier still stands for both
  // container and buffer.
  holder("@name later");
  EXPECT_EQ(attr(x, "rixaname"), "later");
  EXPECT_EQ(glue(x)->synthBase.audioBuffer.name, gensym("later"));
  EXPECT_EQ(console(), std::vector<std::string>{});
}

// ---------------------------------------------------------------------------------------------
// Synthesis attributes: what reaches the engine, at 44100 Hz
// ---------------------------------------------------------------------------------------------

TEST_F(ConcatTest, AttributesReachTheEngineInItsUnits) {
  // The messages go out in order to a new object with four outputs, and check runs while audio is
  // on. It gets the object for reading attributes back and the glue struct for the engine's own
  // values. Errors from all the messages of a case are compared together, in order.
  struct Case {
    std::vector<const char *> messages;
    std::function<void(t_object *, const RixaOndrelSt &)> check;
    std::vector<std::string> console = {};
  };
  // The rising cosine ramp at its middle: 1024 of 2048 steps is a quarter turn, its cosine is 0,
  // and the value is 0.5. It is worked out with the formula so that it matches the table entry in
  // the window case below.
  const double kHalf = 0.5 - 0.5 * std::cos(1024 * M_PI / 2048);
  // Times become frames: attack 5 is 5 * 44.1 = 220.5. A negative attack passes unscaled, so -0.25
  // stays -0.25. The filter frequency becomes a share of half the sample rate, 2 * 5000 / 44100,
  // and level goes from decibels to a factor, -20 giving 0.1. The variations of filter frequency
  // and resampling pass as given, while that of the position is a time and is scaled.
  const std::vector<Case> cases = {
      {{"attack 5"}, [](t_object *, const RixaOndrelSt &g) { EXPECT_DOUBLE_EQ(g.engine.attack, 220.5); }},
      {{"attack -0.25"}, [](t_object *, const RixaOndrelSt &g) { EXPECT_DOUBLE_EQ(g.engine.attack, -0.25); }},
      {{"release 0"}, [](t_object *, const RixaOndrelSt &g) { EXPECT_DOUBLE_EQ(g.engine.release, 0); }},
      {{"positionvar 10"},
       [](t_object *, const RixaOndrelSt &g) { EXPECT_DOUBLE_EQ(g.engine.positionVar, 441); }},
      {{"filterfreq 5000"},
       [](t_object *, const RixaOndrelSt &g) { EXPECT_DOUBLE_EQ(g.engine.filterFreq, 10000 / kRate); }},
      {{"filterfreqvar -0.5"},
       [](t_object *, const RixaOndrelSt &g) { EXPECT_DOUBLE_EQ(g.engine.filterFreqVar, -0.5); }},
      {{"level -20"}, [](t_object *, const RixaOndrelSt &g) { EXPECT_NEAR(g.engine.level, 0.1, 1e-12); }},
      {{"resamplingvar 100"},
       [](t_object *, const RixaOndrelSt &g) { EXPECT_DOUBLE_EQ(g.engine.resamplingVar, 100); }},
      {{"advance 10"},
       [](t_object *x, const RixaOndrelSt &g) {
         EXPECT_DOUBLE_EQ(g.engine.advance, 441);
         EXPECT_EQ(attr(x, "advance"), "10.");
       }},
      {{"advance -3"}, [](t_object *x, const RixaOndrelSt &) { EXPECT_EQ(attr(x, "advance"), "0."); }},
      {{"maxduration 5"},
       [](t_object *x, const RixaOndrelSt &g) {
         // 5 ms is below the least maximum duration and is raised to 10 ms, which makes 441
         // frames. The attribute shows the raised value, not the one sent.
         EXPECT_EQ(attr(x, "maxduration"), "10.");
         EXPECT_EQ(g.engine.maxGrainFrames, 441);
       }},
      {{"filtermode bandstop"}, [](t_object *, const RixaOndrelSt &g) { EXPECT_EQ(g.engine.filterMode, 5); }},
      {{"filtermode notch"}, [](t_object *, const RixaOndrelSt &g) { EXPECT_EQ(g.engine.filterMode, 5); }},
      {{"filtermode bs"}, [](t_object *, const RixaOndrelSt &g) { EXPECT_EQ(g.engine.filterMode, 5); }},
      {{"filtermode 5"}, [](t_object *, const RixaOndrelSt &g) { EXPECT_EQ(g.engine.filterMode, 5); }},
      {{"filtermode peaknotch"},
       [](t_object *x, const RixaOndrelSt &g) {
         // A mode given by name reads back as its number, so a patch that stores the attribute
         // stores 7 and not the word.
         EXPECT_EQ(g.engine.filterMode, 7);
         EXPECT_EQ(attr(x, "filtermode"), "7");
       }},
      {{"filtermode sideways"},
       [](t_object *x, const RixaOndrelSt &) { EXPECT_EQ(attr(x, "filtermode"), "0"); },
       {"error: invalid filter mode 'sideways'"}},
      {{"filtermode 4", "filtermode 99", "filtermode -1"},
       [](t_object *x, const RixaOndrelSt &g) {
         EXPECT_EQ(attr(x, "filtermode"), "4") << "a number past the modes keeps the mode";
         EXPECT_EQ(g.engine.filterMode, 4);
       },
       {"error: invalid argument for filter mode", "error: invalid argument for filter mode"}},
      {{"window cosine", "window cosine"},
       [kHalf](t_object *x, const RixaOndrelSt &g) {
         // Choosing the same window twice must leave the table usable and the name unchanged. The
         // table has 2^11 = 2048 steps and one entry more, so that index 2048 holds the end of the
         // ramp, exactly 1.
         EXPECT_EQ(attr(x, "window"), "cosine");
         const float *t = g.engine.attackTable;
         ASSERT_NE(t, nullptr);
         EXPECT_EQ(t, g.engine.releaseTable.load()) << "one table serves both ramps";
         EXPECT_EQ(g.engine.tableBits, 11);
         EXPECT_EQ(t[0], 0.0f);
         EXPECT_FLOAT_EQ(t[1024], float(kHalf));
         EXPECT_FLOAT_EQ(t[2048], 1.0f);
       }},
      {{"window cosine", "window 2"},
       [](t_object *x, const RixaOndrelSt &) { EXPECT_EQ(attr(x, "window"), "cosine"); },
       {"error: invalid window function: 2"}},
      {{"window -1"},
       [](t_object *x, const RixaOndrelSt &) { EXPECT_EQ(attr(x, "window"), "trapezoid"); },
       {"error: invalid window function: -1"}},
      {{"window round"},
       [](t_object *, const RixaOndrelSt &) {},
       {"error: invalid window function: 'round'"}},
      {{"spatialmode gains", "spatialparams 1 0.5"},
       [](t_object *x, const RixaOndrelSt &g) {
         // In gains mode the list is filled up with zeros to the number of outputs, here four. In
         // direct mode, as the next case shows, the parameter is a single whole number and reads
         // back without a decimal point.
         EXPECT_EQ(attr(x, "spatialparams"), "1. 0.5 0. 0.");
         EXPECT_EQ(g.engine.distributionMode, 2);
       }},
      {{"spatialparams 3"},
       [](t_object *x, const RixaOndrelSt &g) {
         EXPECT_EQ(attr(x, "spatialparams"), "3");
         EXPECT_EQ(g.engine.distributionMode, 0);
       }},
      {{"spatialmode gains", "spatialmode direct", "spatialmode gains"},
       [](t_object *x, const RixaOndrelSt &) { EXPECT_EQ(attr(x, "spatialparams"), "0. 0. 0. 0."); }},
      {{"spatialmode 3"},
       [](t_object *x, const RixaOndrelSt &) { EXPECT_EQ(attr(x, "spatialmode"), "0"); },
       {"error: invalid argument for spatial mode"}},
      {{"spatialmode round"},
       [](t_object *, const RixaOndrelSt &) {},
       {"error: invalid spatial mode 'round'"}},
      {{"attack"},
       [](t_object *x, const RixaOndrelSt &) { EXPECT_EQ(attr(x, "attack"), "5."); },
       {"error: invalid or missing argument for attack"}},
      {{"level loud"},
       [](t_object *, const RixaOndrelSt &) {},
       {"error: invalid or missing argument for level"}},
  };
  // Each case gets an object of its own, so no setting leaks into the next. The console is emptied
  // after the creation, which leaves only what the messages and the DSP start post.
  for (const Case &c : cases) {
    SCOPED_TRACE(c.messages.front());
    t_object *x = concat("4");
    console();
    // Set before the DSP start, which sends the rate-dependent values again with the real rate.
    for (const char *m : c.messages) send(x, m);
    ASSERT_TRUE(hosttest::startAudio(kRate, 64));
    c.check(x, *glue(x));
    hosttest::stopAudio();
    EXPECT_EQ(console(), c.console);
    object_free(x);
    // The object is already freed, so its pointer has to leave boxes_ or TearDown would free it a
    // second time. pop_back is right only while x is the last box made; freeBox() finds a box at
    // any place.
    boxes_.pop_back();
  }
}

TEST_F(ConcatTest, BuffersAreMadeAgainOnlyWhenTheirSizeChanges) {
  t_object *x = concat("2");
  ASSERT_TRUE(hosttest::startAudio(kRate, 64));
  const RixaOndrelSt &g = *glue(x);
  EXPECT_EQ(g.engine.maxGrainFrames, 220500) << "5000 ms at 44100 Hz";
  EXPECT_EQ(g.engine.ringChannels, 2);
  // The address is kept to tell a kept buffer from one made again: the second DSP start, with the
  // same rate and vector size, must leave it as it is.
  const float *grain = g.grainBuffer;
  ASSERT_TRUE(hosttest::startAudio(kRate, 64));
  EXPECT_EQ(g.grainBuffer, grain) << "the same rate and vector size keep the buffers";
  // The running audio keeps its 220500 frames, as the grain buffer may be in use. The new length
  // of 100 * 44.1 = 4410 frames counts from the next DSP start.
  send(x, "maxduration 100");
  EXPECT_EQ(g.engine.maxGrainFrames, 220500) << "maxduration waits for the next DSP start";
  ASSERT_TRUE(hosttest::startAudio(kRate, 64));
  EXPECT_EQ(g.engine.maxGrainFrames, 4410);
  ASSERT_TRUE(hosttest::startAudio(kRate, 128));
  EXPECT_EQ(g.engine.vectorSize, 128);
  // A finite number whose length in frames fits no integer type. The DSP start has to notice this
  // before it converts or allocates; it then leaves both pointers null, and the blocks must cope
  // with that.
  send(x, "maxduration 1e300");
  ASSERT_TRUE(hosttest::startAudio(kRate, 128));
  EXPECT_EQ(g.grainBuffer, nullptr);
  EXPECT_EQ(g.engine.ring, nullptr) << "no buffers rather than short ones";
  EXPECT_EQ(console(), std::vector<std::string>{
                           "error: maximum duration 1e+300 ms is too long for the audio buffers: no output"});
  const std::vector<float> out = render(x, 20);
  for (float v : out) ASSERT_EQ(v, 0.0f) << "blocks without buffers are silent";
}

// ---------------------------------------------------------------------------------------------
// Marker selection, columns and the list outlet
// ---------------------------------------------------------------------------------------------

// Ten markers, 100 ms apart, with three columns (period, duration, offset in ms), over one second
// of a constant buffer named seg.
class ConcatMarkerTest : public ConcatTest {
 protected:
  // The base SetUp has to come first, as holder() and buffer() build on it. The track is
  // time-tagged, so each marker takes four numbers when appended: its time, then the three
  // columns. Marker 3 is "300 50 20 0".
  void SetUp() override {
    ConcatTest::SetUp();
    RixaHolderSt *h = holder("@name seg");
    send(h, "addtrack markers 16 3 @timetagged yes @matrixcolnames period duration offset");
    std::string append = "track markers append";
    for (int i = 0; i < 10; ++i) append += " " + std::to_string(i * 100) + " 50 20 0";
    send(h, append);
    send(h, "addtrack plain 4 1");
    send(h, "track plain append 1");
    // The buffer~ carries the name of the container, because the object looks up both under one
    // name. Its 44100 samples last 1000 ms, so the last marker, at 900 ms, has a segment of 100 ms
    // like the others.
    buffer("seg", std::vector<float>(44100, 0.25f));
  }
};

TEST_F(ConcatMarkerTest, MessagesChooseTheMarkerPlayed) {
  // ms is how long audio runs after the last message. Each entry of lists is one onset, written as
  // marker index and buffer index, the first counted from 0 and the second from 1.
  struct Case {
    std::vector<const char *> messages;
    double ms;
    std::vector<std::string> lists;
    std::vector<std::string> console = {};
  };
  // Indices wrap around the ten markers: -1 gives 9 and 12 gives 2. Time 150 lies between markers
  // 1 and 2 and takes 1. Choosing a marker is silent until a bang, whereas segment plays at once.
  // Periodic onsets start at 0: a factor of 1 on 100 ms segments gives 0, 100 and 200 within 250
  // ms, and period 40 gives 0, 40 and 80 within 100. The ramp crosses 1000 ms in 500, so it meets
  // a marker every 50 ms.
  const std::vector<Case> cases = {
      {{"bang"}, 50, {"0 1"}},
      {{"markerindex -1", "bang"}, 50, {"9 1"}},
      {{"markerindex 12", "bang"}, 50, {"2 1"}},
      {{"markerindex 3"}, 50, {}},
      {{"markertime 150", "bang"}, 50, {"1 1"}},
      {{"segment 4"}, 50, {"4 1"}},
      {{"segment 4 2"}, 50, {}, {"error: invalid buffer index 2 for segment"}},
      {{"segment 4 0", "segment foo", "bang"},
       50,
       {"0 1"},
       {"error: invalid buffer index 0 for segment", "error: invalid arguments for segment"}},
      {{"markerindex foo"}, 10, {}, {"error: invalid argument for marker index"}},
      {{"markertime"}, 10, {}, {"error: invalid or missing argument for markertime"}},
      {{"markerindex 7", "periodfactor 1"}, 250, {"7 1", "7 1", "7 1"}},
      {{"markerindex 7", "period 40"}, 100, {"7 1", "7 1", "7 1"}},
      {{"markerindex 7", "period 40", "period 0"}, 100, {}},
      {{"markerindex 2", "periodcol period", "periodfactor 1"}, 120, {"2 1", "2 1", "2 1"}},
      {{"periodcol nothere", "periodfactor 1"},
       250,
       {"0 1", "0 1", "0 1"},
       {"error: cannot find column 'nothere' in marker track"}},
      {{"durationcol -4", "bang"}, 20, {"0 1"}, {"error: cannot find column -4 in marker track"}},
      {{"markers 2", "bang"}, 20, {}, {"error: cannot connect to marker track 2 of Rixa container 'seg'"}},
      {{"markers"}, 10, {}, {"error: missing argument for markers"}},
      {{"period -5"}, 10, {}, {"error: invalid or missing argument for period: 0 or more ms"}},
      {{"position 0", "position 1000 500"},
       520,
       {"0 1", "1 1", "2 1", "3 1", "4 1", "5 1", "6 1", "7 1", "8 1", "9 1"}},
      {{"position 500", "bang"}, 50, {"5 1"}},
      {{"position 0 100", "bang"}, 50, {"0 1"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.messages.front());
    t_object *x = concat("1 seg markers");
    ASSERT_TRUE(hosttest::startAudio(kRate, 64));
    console();
    // No audio runs between these messages, so the first block sees their joint result. That is
    // why "period 40" followed by "period 0" gives no onset at all.
    for (const char *m : c.messages) send(x, m);
    hosttest::advanceTime(c.ms, true);
    // Lets the main thread do what the blocks put off to it, before the lists and the console are
    // compared.
    hosttest::runMainQueue();
    EXPECT_EQ(lists(x), c.lists);
    EXPECT_EQ(console(), c.console);
    hosttest::stopAudio();
    object_free(x);
    boxes_.pop_back();
  }
}

// The factor is ramp time over distance: 500 ms for 1000 ms of sound gives 0.5. A segment of 100
// ms then lasts 50 ms, the time the head needs to cross it. The stop comes before any block has
// run, so the head has not moved on.
TEST_F(ConcatMarkerTest, RampSetsThePeriodFactorFromItsSpeed) {
  t_object *x = concat("1 seg markers");
  ASSERT_TRUE(hosttest::startAudio(kRate, 64));
  send(x, "position 1000 500");
  EXPECT_EQ(attr(x, "periodfactor"), "0.5");
  send(x, "position stop");
  hosttest::advanceTime(100, true);
  EXPECT_LE(lists(x).size(), 1u) << "a stopped head plays the marker it stands on at most once";
}

// With a factor of 1 the onsets fall at 0, 100 and 200 ms, three in 300 ms, all on marker 3. Only
// the first may sound. Attack and release are 0, so the grain is a flat 0.25 without ramps and can
// be compared sample by sample.
TEST_F(ConcatMarkerTest, RepeatedIndexPlaysOnceWithMarkerChange) {
  t_object *x = concat("1 seg markers @markerchange 1 @attack 0 @release 0");
  ASSERT_TRUE(hosttest::startAudio(kRate, 64));
  send(x, "markerindex 3");
  send(x, "periodfactor 1");
  const std::vector<float> out = render(x, 300);
  EXPECT_EQ(lists(x), (std::vector<std::string>{"3 1", "3 1", "3 1"})) << "the list still goes out";
  ASSERT_GE(out.size(), size_t(13000));
  EXPECT_FLOAT_EQ(out[2205], 0.25f) << "the first onset plays";
  // The first grain lasts 100 ms, 4410 samples, and starts on a block boundary. One block of 64 is
  // allowed on top before silence is demanded.
  for (size_t i = 4410 + 64; i < out.size(); ++i) ASSERT_EQ(out[i], 0.0f) << "at sample " << i;
}

// The grain's offset and duration in frames of the 44100 Hz sound (44.1 a millisecond): "offset"
// gives the offset and leaves a column given before, a column given after takes over again, and
// the columns read back as they were given.
TEST_F(ConcatMarkerTest, OffsetAndDurationFromValuesOrColumns) {
  // offset and duration are what the engine holds after an onset, in frames. The three strings are
  // the attributes as a user reads them, in ms or as a column name or number. The two can differ,
  // since a column may override a value without erasing it.
  struct Case {
    std::vector<const char *> messages;
    double offset, duration;
    std::string offsetAttr, offsetColAttr, durationColAttr;
    std::vector<std::string> console = {};
  };
  const std::string none = "<none>";  // a column not given
  // Column "period" holds 50, so offsetcol period gives 50 * 44.1 = 2205 frames while the offset
  // attribute still reads 5. Columns count from 0, and negative ones from the end: -1 is the
  // offset column, whose 0 makes the duration 0 whatever the factor. The number 1.5 picks column
  // 1, 20 ms or 882 frames, yet reads back as 1.5.
  const std::vector<Case> cases = {
      {{}, 5 * 44.1, -1, "5.", none, none},
      {{"offset 7"}, 7 * 44.1, -1, "7.", none, none},
      {{"offset -2.5"}, -2.5 * 44.1, -1, "-2.5", none, none},
      {{"offsetcol period"}, 50 * 44.1, -1, "5.", "period", none},
      {{"offsetcol period", "offset 7"}, 7 * 44.1, -1, "7.", "period", none},
      {{"offset 7", "offsetcol 0"}, 50 * 44.1, -1, "7.", "0", none},
      {{"offsetcol period", "offsetcol"}, 5 * 44.1, -1, "5.", none, none},
      {{"offset 7", "offset loud"},
       7 * 44.1,
       -1,
       "7.",
       none,
       none,
       {"error: invalid or missing argument for offset"}},
      {{"offset"}, 5 * 44.1, -1, "5.", none, none, {"error: invalid or missing argument for offset"}},
      {{"durationcol duration"}, 5 * 44.1, 20 * 44.1, "5.", none, "duration"},
      {{"durationcol -1", "durationfactor 2"}, 5 * 44.1, 0, "5.", none, "-1"},
      {{"durationcol 1.5"}, 5 * 44.1, 20 * 44.1, "5.", none, "1.5"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.messages.empty() ? "defaults" : c.messages.front());
    t_object *x = concat("1 seg markers");
    ASSERT_TRUE(hosttest::startAudio(kRate, 64));
    console();
    for (const char *m : c.messages) send(x, m);
    // Columns belong to a marker, so their values reach the engine with an onset. The bang asks
    // for one, and the 10 ms that follow give the blocks time to carry it out.
    send(x, "bang");
    hosttest::advanceTime(10, true);
    const OndrelSt &e = glue(x)->engine;
    EXPECT_DOUBLE_EQ(e.offset.load(), c.offset);
    // -1 segment lengths unless a column gives the duration.
    EXPECT_DOUBLE_EQ(e.duration.load(), c.duration);
    EXPECT_EQ(attr(x, "offset"), c.offsetAttr);
    EXPECT_EQ(attr(x, "offsetcol"), c.offsetColAttr);
    EXPECT_EQ(attr(x, "durationcol"), c.durationColAttr);
    EXPECT_EQ(console(), c.console);
    hosttest::stopAudio();
    object_free(x);
    boxes_.pop_back();
  }
}

// Alternates between two tracks of different length, ten markers and two, and refers to the same
// container again at every fifth round. The last round, 19, is odd and picks "markers", so "other"
// is not the chosen track when it is removed.
TEST_F(ConcatMarkerTest, MarkerTrackSwappedWhileAudioRuns) {
  RixaHolderSt *h = made_.front();
  send(h, "addtrack other 4 1 @timetagged yes");
  send(h, "track other append 0 1 500 1");
  t_object *x = concat("1 seg markers @periodfactor 1");
  ASSERT_TRUE(hosttest::startAudio(kRate, 64));
  for (int i = 0; i < 20; ++i) {
    send(x, i % 2 ? "markers markers" : "markers other");
    if (i % 5 == 0) send(x, "refer seg");
    hosttest::advanceTime(30, true);
  }
  send(h, "removetrack other");
  hosttest::advanceTime(30, true);
  EXPECT_FALSE(lists(x).empty());
  console();
}

// What is missing is said once for each binding, not at every block or DSP start: again only when
// the situation changed (a container came, the track went and came back).
TEST_F(ConcatTest, MissingContainerAndTrackAreSaidOncePerBinding) {
  // The period factor keeps onsets coming, so the missing container would be met again and again
  // during the 500 ms. The second DSP start gives it one more chance to be reported. One line in
  // the console shows that neither repeats it.
  t_object *x = concat("1 later markers @periodfactor 1");
  ASSERT_TRUE(hosttest::startAudio(kRate, 64));
  hosttest::advanceTime(500, true);
  ASSERT_TRUE(hosttest::startAudio(kRate, 64));
  hosttest::advanceTime(500, true);
  EXPECT_EQ(console(), std::vector<std::string>{"error: cannot find Rixa container 'later'"});
  RixaHolderSt *h = holder("@name later");
  hosttest::advanceTime(500, true);
  ASSERT_TRUE(hosttest::startAudio(kRate, 64));
  hosttest::advanceTime(500, true);
  EXPECT_EQ(console(), std::vector<std::string>{"error: cannot connect to marker track 'markers' of Rixa "
                                                "container 'later'"});
  send(h, "addtrack markers 4 1 @timetagged yes");
  send(h, "track markers append 0 0");
  // The blocks must find the new track before it goes. Without this stretch of audio the object
  // would see no change between missing and missing, and the second message would not be due.
  hosttest::advanceTime(100, true);
  send(h, "removetrack markers");
  hosttest::advanceTime(500, true);
  EXPECT_EQ(console(), std::vector<std::string>{"error: cannot connect to marker track 'markers' of Rixa "
                                                "container 'later'"})
      << "the track came and went: said again";
  (void)x;
}

// Each buffer of the container has its own copy of the marker track, so both are filled:
// bufferindex 2 turns the following append to the second one. The two sounds differ only in level,
// 0.1 and 0.2, which tells from a single sample which member was played.
TEST_F(ConcatTest, SegmentPlaysAPolybufferMember) {
  RixaHolderSt *h = holder("@name poly @numbuffers 2");
  send(h, "addtrack markers 8 1 @timetagged yes");
  send(h, "track markers append 0 0 100 0 200 0 300 0 400 0");
  send(h, "bufferindex 2");
  send(h, "track markers append 0 0 100 0 200 0 300 0 400 0");
  t_object *p = box("polybuffer", "poly");
  send(p, "append " + sounds_.write("one.wav", std::vector<float>(22050, 0.1f)));
  send(p, "append " + sounds_.write("two.wav", std::vector<float>(22050, 0.2f)));
  t_object *x = concat("1 poly markers @attack 0 @release 0");
  ASSERT_TRUE(hosttest::startAudio(kRate, 64));
  send(x, "segment 3 2");
  const std::vector<float> out = render(x, 60);
  EXPECT_EQ(lists(x), std::vector<std::string>{"3 2"});
  EXPECT_EQ(attr(x, "bufferindex"), "2");
  send(x, "segment 3 3");
  EXPECT_EQ(console(), std::vector<std::string>{"error: invalid buffer index 3 for segment"});
  EXPECT_EQ(attr(x, "bufferindex"), "2") << "a buffer the container lacks leaves the one played";
  ASSERT_GT(out.size(), size_t(2000));
  EXPECT_FLOAT_EQ(out[2000], 0.2f) << "the second member's samples";
  EXPECT_EQ(console(), std::vector<std::string>{});
}

// ---------------------------------------------------------------------------------------------
// A render as a user would make one
// ---------------------------------------------------------------------------------------------

// Frequency of a stretch of samples from its zero crossings.
double frequency(const std::vector<float> &s, size_t from, size_t to) {
  // Zero counts as positive here, so a sample that is exactly 0 does not add a crossing of its
  // own.
  int crossings = 0;
  // The loop reads s[i - 1] and s[i] without looking at the size, so the caller must keep to
  // within the vector. peak() below does check.
  for (size_t i = from + 1; i < to; ++i)
    if ((s[i - 1] < 0) != (s[i] < 0)) ++crossings;
  // A cycle has two crossings. Over the 7938 samples used below, 0.18 s, one crossing more or less
  // shifts the result by about 2.8 Hz, well within the tolerance of 10.
  return crossings / 2.0 / (double(to - from) / kRate);
}

// An empty stretch gives 0, the same as silence, and the part past the end of the vector is
// ignored.
double peak(const std::vector<float> &s, size_t from, size_t to) {
  double p = 0;
  for (size_t i = from; i < to && i < s.size(); ++i) p = std::max(p, double(std::fabs(s[i])));
  return p;
}

// "resetoutputs" drops what the grains have still to play: the output is silent from the next block.
TEST_F(ConcatTest, ResetOutputsSilencesTheGrainsStillPlaying) {
  std::vector<float> sound;
  for (int i = 0; i < 8820; ++i) sound.push_back(float(0.5 * std::sin(2 * M_PI * 440 * i / kRate)));
  RixaHolderSt *h = holder("@name reset");
  send(h, "addtrack markers 4 1 @timetagged yes");
  send(h, "track markers append 0 0");
  buffer("reset", sound);
  t_object *x = concat("1 reset markers");
  ASSERT_TRUE(hosttest::startAudio(kRate, 64));
  const std::string path = sounds_.path() + "/reset.wav";
  // Recording starts before the bang and no audio runs between them, so sample 0 of the file is
  // the start of the block in which the grain begins.
  ASSERT_TRUE(hosttest::recordSignals(x, {0}, path));
  send(x, "bang");
  hosttest::advanceTime(50, true);
  send(x, "resetoutputs");
  hosttest::advanceTime(100, true);
  ASSERT_TRUE(hosttest::stopRecording());
  SF_INFO info{};
  SNDFILE *f = sf_open(path.c_str(), SFM_READ, &info);
  ASSERT_NE(f, nullptr);
  std::vector<float> out(size_t(info.frames));
  sf_readf_float(f, out.data(), info.frames);
  sf_close(f);
  // The blocks that end by 50 ms ran before the reset; the grain of 100 ms would sound to 4410.
  const size_t reset = 2205 / 64 * 64;
  ASSERT_GT(out.size(), size_t(4410));
  // The first 10 ms are left out because the attack ramp is still rising there. The sine has an
  // amplitude of 0.5, so a peak above 0.45 means the grain plays at full level.
  EXPECT_GT(peak(out, 441, reset), 0.45) << "the grain plays until the reset";
  EXPECT_EQ(peak(out, reset + 64, 4410), 0) << "and nothing of it after";
  EXPECT_EQ(console(), std::vector<std::string>{});
}

TEST_F(ConcatTest, RenderedTonesStartAtTheirOnsets) {
  // Three tones of 200 ms, each at a marker; played as markers 0, 2 and 1, 300 ms apart.
  const double tones[] = {440, 880, 1320};
  // The tones lie one after another, 8820 samples each, so that they start at 0, 200 and 400 ms,
  // where the markers are. The sine index restarts at 0 for each tone.
  std::vector<float> sound;
  for (double f : tones)
    for (int i = 0; i < 8820; ++i) sound.push_back(float(0.5 * std::sin(2 * M_PI * f * i / kRate)));
  RixaHolderSt *h = holder("@name tones");
  send(h, "addtrack markers 4 1 @timetagged yes");
  send(h, "track markers append 0 0 200 0 400 0");
  buffer("tones", sound);
  t_object *x = concat("1 tones markers");
  ASSERT_TRUE(hosttest::startAudio(kRate, 64));
  const std::string path = sounds_.path() + "/played.wav";
  ASSERT_TRUE(hosttest::recordSignals(x, {0}, path));
  // Markers are played out of order, so a render that simply ran through the buffer would fail. A
  // segment of 200 ms in a slot of 300 leaves 100 ms of silence before the next onset.
  for (int marker : {0, 2, 1}) {
    send(x, "markerindex " + std::to_string(marker));
    send(x, "bang");
    hosttest::advanceTime(300, true);
  }
  ASSERT_TRUE(hosttest::stopRecording());
  SF_INFO info{};
  SNDFILE *f = sf_open(path.c_str(), SFM_READ, &info);
  ASSERT_NE(f, nullptr);
  std::vector<float> out(size_t(info.frames));
  sf_readf_float(f, out.data(), info.frames);
  sf_close(f);
  ASSERT_GE(out.size(), size_t(2 * 13230 + 8820 + 64)) << "whole blocks of 900 ms";

  // A bang takes effect at the start of the next block: the blocks that end by its time have run.
  auto blockAt = [](int k) { return size_t(k) * 13230 / 64 * 64; };
  // The tones in playing order: marker 2 is the third tone, 1320 Hz, and marker 1 the second, 880
  // Hz.
  const double expected[] = {440, 1320, 880};
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    // The onsets come out at 0, 13184 and 26432, each at or just below 300 ms times k, as the
    // partial block is dropped.
    const size_t onset = blockAt(k);
    // The first sample of a tone is 0 itself, so the search for a sample that is not 0 ends
    // slightly after the true onset. If nothing sounds it runs to the end of the vector, and the
    // distance is then far above 64.
    size_t first = onset;
    while (first < out.size() && out[first] == 0) ++first;
    EXPECT_LT(first - onset, 64u) << "the tone starts in the block after its bang";
    // Looks back 10 ms. The first onset is 0, where subtracting 441 from an unsigned number would
    // wrap around; the minimum makes the stretch empty instead.
    EXPECT_EQ(peak(out, onset - std::min<size_t>(onset, 441), onset), 0) << "silence before it";
    // The window leaves out 441 samples at both ends of the 8820, so the ramps do not disturb the
    // count of crossings or the peak.
    EXPECT_NEAR(frequency(out, onset + 441, onset + 8379), expected[k], 10);
    EXPECT_GT(peak(out, onset + 441, onset + 8379), 0.45);
    // The silence runs from one block after the segment's end to the next onset, 8884 to 13184 for
    // the first tone. For the last one there is no next onset, so the minimum keeps the end within
    // the recording.
    EXPECT_EQ(peak(out, onset + 8820 + 64, std::min(out.size(), blockAt(k + 1))), 0)
        << "silence after the segment";
  }
}

}  // namespace
