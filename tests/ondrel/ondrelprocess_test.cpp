// Scheduling and output: onsets, periods, triggers, the play head, marker segments and the block copy.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <vector>

#include "enginefixture.h"
#include "ondrel.h"

namespace {

// Records every onset with the play position the callback sees, and answers a fixed segment length.
struct Recorder {
  // Must be set before the first onset, since the callback reads the play position through it.
  OndrelSt *e = nullptr;
  double length = 0;
  int segment = -1;  // >= 0: also plays that marker segment
  std::vector<double> onsets, positions;
  // Static, so that it passes as a plain function with the recorder as its user pointer. The
  // result is the length a negative period scales: with period -1, a result of 441 puts the next
  // onset 441 samples later, and 0 ends the stream.
  static double callback(void *user, double onset) {
    auto *r = static_cast<Recorder *>(user);
    r->onsets.push_back(onset);
    r->positions.push_back(r->e->playPosition.load());
    if (r->segment >= 0) return ondrel_synthGrainSegmented(r->e, onset, r->segment);
    return r->length;
  }
};

// Each test gets a fresh engine, but the cases looped over inside one test share its clock and
// settings. They therefore clear the onsets and sync again before measuring.
struct Schedule : ::testing::Test {
  TestEngine t{1000, 1, 1, 4.0, 64};
  OndrelSt *e = &t.e;
  Recorder rec;
  void SetUp() override {
    rec.e = e;
    t.setSource(1000, 1, [](int, int) { return 1.0f; });
  }
  int block(int n = 64) { return t.render(n, &Recorder::callback, &rec); }
  // Gives one value fewer than there are onsets, and an empty list for none or one.
  std::vector<double> gaps() const {
    std::vector<double> g;
    for (size_t i = 1; i < rec.onsets.size(); ++i) g.push_back(rec.onsets[i] - rec.onsets[i - 1]);
    return g;
  }
};

}  // namespace

TEST_F(Schedule, TriggerWithoutPeriodGivesOneOnset) {
  // The lead is the smaller of two limits. In the third case 1200 cents double the advance, 20 * 2
  // = 40, which is below the offset of 100; in the second the offset 30.7 is cut to 30, below 100.
  // The sign of the offset is dropped: -12.9 leads by 12.
  struct Case {
    double advance, cents, offset, lead;
  } cases[] = {{0, 0, 0, 0}, {100, 0, 30.7, 30}, {20, 1200, 100, 40}, {100, 0, -12.9, 12}};
  for (const Case &c : cases) {
    rec.onsets.clear();
    ondrel_setAdvance(e, c.advance);
    ondrel_setResampling(e, c.cents);
    ondrel_setOffset(e, c.offset);
    // Time runs on from case to case, so the onset is measured from here and not from 0.
    const double start = e->time;
    ondrel_syncGrainTime(e);
    for (int i = 0; i < 6; ++i) block();
    ASSERT_EQ(rec.onsets.size(), 1u) << "period 0: exactly one onset per trigger, offset " << c.offset;
    EXPECT_NEAR(rec.onsets[0], start + c.lead, 1e-6) << "at min(advance * resampling, |trunc(offset)|)";
    EXPECT_EQ(e->nextOnset, DBL_MAX) << "then none";
  }
}

TEST_F(Schedule, PeriodsAndTheirVariation) {
  // A negative period is a factor on the callback's length, and a negative variation a factor too:
  // 441 * 0.1 = 44.1 either way gives 396.9 to 485.1. Positive values are samples, 25 +- 10. The
  // result never falls below 2, so 1 +- 5 ends up in 2 to 6 and 0.001 * 441 becomes 2.
  struct Case {
    double period, periodVar, length;
    double lo, hi;  // every gap between onsets lies in [lo, hi]
  } cases[] = {{-1, 0, 441, 441, 441}, {-1, -0.1, 441, 396.9, 485.1}, {0.5, 0, 0, 2, 2},
               {-0.001, 0, 441, 2, 2}, {25, 10, 0, 15, 35},           {1, -5, 0, 2, 6}};
  for (const Case &c : cases) {
    rec.onsets.clear();
    rec.length = c.length;
    ondrel_setPeriod(e, c.period);
    ondrel_setPeriodVar(e, c.periodVar);
    ondrel_syncGrainTime(e);
    // 40 blocks are 2560 samples, so even the longest gap of 485.1 fits five times and passes the
    // count below.
    for (int i = 0; i < 40; ++i) block();
    const auto g = gaps();
    ASSERT_GT(g.size(), 3u) << "period " << c.period;
    double lo = 1e9, hi = 0;
    for (double v : g) {
      lo = std::min(lo, v);
      hi = std::max(hi, v);
    }
    EXPECT_GE(lo, c.lo - 1e-9) << "period " << c.period << " var " << c.periodVar;
    EXPECT_LE(hi, c.hi + 1e-9) << "period " << c.period << " var " << c.periodVar;
    if (c.periodVar != 0) {
      // The gaps must spread over more than a tenth of the allowed range, 2 samples for 25 +- 10;
      // a constant gap inside the bounds would fail.
      EXPECT_GT(hi - lo, 0.1 * (c.hi - c.lo)) << "variation varies";
    }
  }
}

TEST_F(Schedule, OnsetsWithinTheBlockAndTheAdvance) {
  ondrel_setPeriod(e, 10);
  ondrel_syncGrainTime(e);
  block();
  EXPECT_EQ(rec.onsets, (std::vector<double>{0, 10, 20, 30, 40, 50, 60}))
      << "advance 0: onsets inside the block";
  EXPECT_EQ(e->nextOnset, 70.0) << "the next one waits for the next block";

  // A second engine starts its clock at 0, which makes the expected onsets plain multiples of 10.
  TestEngine u{1000, 1, 1, 4.0, 64};
  Recorder r2;
  r2.e = &u.e;
  ondrel_setAdvance(&u.e, 128);
  ondrel_setPeriod(&u.e, 10);
  ondrel_syncGrainTime(&u.e);
  u.render(64, &Recorder::callback, &r2);
  ASSERT_EQ(r2.onsets.size(), 20u) << "every onset before 64 + 128 in the first block";
  EXPECT_EQ(r2.onsets.back(), 190.0);

  // A period of 0 stops the stream after the current onset; a non-positive result ends it too.
  ondrel_setPeriod(e, 0);
  block();
  EXPECT_EQ(e->nextOnset, DBL_MAX) << "period 0 cancels what was scheduled";
  rec.onsets.clear();
  ondrel_setPeriod(e, -1);
  rec.length = 0;
  ondrel_syncGrainTime(e);
  block();
  // The only onset falls in the block before; this one shows that none follows.
  block();
  EXPECT_EQ(rec.onsets.size(), 1u) << "a segment length of 0 ends the stream of a negative period";

  // A null callback only moves the onsets on.
  ondrel_setPeriod(e, 16);
  // The ended stream left the next onset at DBL_MAX; syncing brings it back to the current time.
  ondrel_syncGrainTime(e);
  const double at = e->time;
  ondrel_processWithCallback(e, nullptr, 64, nullptr, nullptr);
  EXPECT_EQ(e->nextOnset, at + 64) << "four onsets passed without a callback";
}

TEST_F(Schedule, PlayModesAtTheSegmentBounds) {
  // Nine onsets fall in 256 samples, and the head moves 30 after each. Mode 1 wraps: 210 becomes
  // 110, and reaching 200 exactly gives 100. Mode 2 reflects: 210 becomes 190, the head then runs
  // down to 100, turns, and 220 becomes 180. Mode 0 holds the head at the bound of 200.
  struct Case {
    int mode;
    std::vector<double> positions;
    int result;
  } cases[] = {{1, {180, 110, 140, 170, 100, 130, 160, 190, 120}, 0},
               {2, {180, 190, 160, 130, 100, 130, 160, 190, 180}, 0},
               {0, {180, 200, 200, 200, 200, 200, 200, 200, 200}, 1},
               {7, {180, 210, 240, 270, 300, 330, 360, 390, 420}, 0}};  // other modes: the head runs on
  for (const Case &c : cases) {
    TestEngine u{1000, 1, 1, 4.0, 256};
    Recorder r;
    r.e = &u.e;
    ondrel_setPlayMode(&u.e, c.mode);
    ondrel_setPlaySegment(&u.e, 100, 200);
    ondrel_setPlayPosition(&u.e, 180);
    ondrel_setPlaySpeed(&u.e, 1);
    ondrel_setPeriod(&u.e, 30);
    ondrel_syncGrainTime(&u.e);
    const int result = u.render(256, &Recorder::callback, &r);
    EXPECT_EQ(r.positions, c.positions) << "play mode " << c.mode;
    EXPECT_EQ(result, c.result) << "play mode " << c.mode << ": 1 only when the head stopped";
  }
  // The play mode is left at its default, which stops at the bound: the step after the first onset
  // goes from 180 to 210, past 200.
  const double speedAfterStop = [] {
    TestEngine u{1000, 1, 1, 4.0, 64};
    ondrel_setPlaySegment(&u.e, 100, 200);
    ondrel_setPlayPosition(&u.e, 180);
    ondrel_setPlaySpeed(&u.e, 1);
    ondrel_setPeriod(&u.e, 30);
    ondrel_syncGrainTime(&u.e);
    u.render(64);
    return ondrel_getPlaySpeed(&u.e);
  }();
  EXPECT_EQ(speedAfterStop, 0.0) << "a stopped head has speed 0";
}

TEST_F(Schedule, HugeStepsStayInsideTheSegment) {
  for (int mode : {1, 2}) {
    TestEngine u{1000, 1, 1, 4.0, 64};
    Recorder r;
    r.e = &u.e;
    ondrel_setPlayMode(&u.e, mode);
    ondrel_setPlaySegment(&u.e, 0, 10);
    ondrel_setPlayPosition(&u.e, 3);
    // Each onset moves the head by 7e12 in a segment of length 10, so taking off the length once,
    // or reflecting once, would not bring it back inside.
    ondrel_setPlaySpeed(&u.e, 1e12);
    ondrel_setPeriod(&u.e, 7);
    ondrel_syncGrainTime(&u.e);
    for (int i = 0; i < 20; ++i) u.render(64, &Recorder::callback, &r);
    for (double p : r.positions) ASSERT_TRUE(p >= 0 && p <= 10) << "mode " << mode << " position " << p;
    // The recorder sees the head only at onsets, so the position left by the final step is checked
    // separately.
    const double last = u.e.playPosition.load();
    EXPECT_TRUE(last >= 0 && last <= 10) << "mode " << mode;
  }
}

TEST_F(Schedule, PendingPositionsAndSpeeds) {
  ondrel_setPlaySegment(e, 0, 20);
  ondrel_setPlayPosition(e, 50);
  ondrel_setPlayPosition(e, 7);
  EXPECT_EQ(ondrel_getPlayPosition(e), 7.0) << "a pending position reads back before the block";
  // Sets are counted even when the value is the same, and a block takes one of them. The second
  // therefore stays pending and starts the stopped head again in the next block.
  ondrel_setPlaySpeed(e, 1);
  ondrel_setPlaySpeed(e, 1);
  ondrel_setPeriod(e, 30);
  ondrel_syncGrainTime(e);
  EXPECT_EQ(block(), 1) << "from 7 a step of 30 stops at 20";
  EXPECT_EQ(rec.positions.front(), 7.0) << "the last position set is taken";
  EXPECT_EQ(block(), 1) << "the second speed set restarts the head in the next block, which stops again";
  EXPECT_EQ(block(), 0) << "no set left: the head stays";

  ondrel_setPlaySpeed(e, -2);
  ondrel_setPlaySpeedAbsolute(e, 3);
  EXPECT_EQ(e->pendingSpeed.load(), -3.0) << "absolute speed keeps the previous direction";
  ondrel_setPlaySpeedAbsolute(e, -1);
  EXPECT_EQ(e->pendingSpeed.load(), 0.0) << "a non-positive absolute speed stops";
  // No block ran since the speed of -2 was set, yet three calls leave a count of 1: absolute sets
  // do not add up as two plain ones do.
  EXPECT_EQ(e->speedSets.load(), 1) << "and counts as one set";
}

TEST_F(Schedule, MarkerSegmentsAndSearch) {
  const double twoMarkers[] = {0, 500};
  t.setSource(44100, 1, [](int, int) { return 1.0f; });
  // The arguments after the table are stride, count and the factor from table units to seconds:
  // 500 * 0.001 * 44100 = 22050 frames.
  ondrel_setSourceMarkerTable(e, twoMarkers, 1, 2, 0.001);
  EXPECT_EQ(ondrel_synthGrainSegmented(e, 0, 0), 22050.0) << "first segment";
  EXPECT_EQ(ondrel_synthGrainSegmented(e, 0, 1), 22050.0) << "the last runs to the source end: 44100 - 22050";
  EXPECT_EQ(ondrel_synthGrainSegmented(e, 0, 2), 0.0) << "index beyond the table";
  EXPECT_EQ(ondrel_synthGrainSegmented(e, 0, -1), 0.0) << "negative index";

  const double three[] = {0, -1, 100, -1, 200, -1};  // stride 2
  ondrel_setSourceMarkerTable(e, three, 2, 3, 0.001);
  // The index is that of the last mark at or below t, or 0 when t lies before the first. The hint
  // does not change the answer, whether it is -1, too high (2 for 99.9) or outside the table (57).
  struct Case {
    int hint;
    double t;
    int index;
  } cases[] = {{-1, 150, 1}, {-1, 200, 2}, {-1, -5, 0}, {-1, 100, 1},
               {2, 99.9, 0}, {0, 199, 1},  {57, 150, 1}};
  for (const Case &c : cases) EXPECT_EQ(ondrel_getMarkerIndex(e, c.hint, c.t), c.index) << "t " << c.t;

  ondrel_setSourceMarkerTable(e, nullptr, 1, 5, 0.001);
  EXPECT_EQ(ondrel_getMarkerIndex(e, -1, 3), -1) << "no table, no marker";
  EXPECT_EQ(ondrel_synthGrainSegmented(e, 0, 0), 0.0) << "no table, no grain";
  ondrel_setSourceMarkerTable(e, three, -2, 3, 0.001);
  EXPECT_EQ(e->markerCount, 0) << "a backward stride is refused";
}

TEST_F(Schedule, SegmentsPlayBackToBack) {
  const double marks[] = {0, 100, 200, 300};  // ms at 1 kHz: 100 frames each
  // With output and source both at 1000 Hz one frame becomes one sample, so a segment of 100 ms
  // lasts exactly 100 samples.
  ondrel_setBuffers(e, t.grain.data(), t.ring.data(), 1000, 1, 1, 4.0, 64, 1000.0);  // output at 1 kHz too
  ondrel_setSourceAudioFrames(e, t.source.data(), 1000, 1, 1000.0);
  ondrel_setSourceMarkerTable(e, marks, 1, 4, 0.001);
  // Without attack and release the grains are rectangular; any fade would pull the joins below the
  // exact 1.0 expected at the end.
  ondrel_setAttack(e, 0);
  ondrel_setRelease(e, 0);
  ondrel_setPeriod(e, -1);
  rec.segment = 1;
  ondrel_syncGrainTime(e);
  for (int i = 0; i < 10; ++i) block();
  // The expected list takes its length from the measured one, so this compares the spacing only;
  // that grains sound at all is shown by the samples below.
  EXPECT_EQ(gaps(), std::vector<double>(gaps().size(), 100.0)) << "one segment length apart";
  for (size_t i = 0; i < t.recorded[0].size(); ++i)
    ASSERT_EQ(t.recorded[0][i], 1.0f) << "grains join without gap or overlap at " << i;
}

TEST_F(Schedule, ResetSilencesTheBlockAndClearsTheRing) {
  ondrel_synthGrainUnsegmented(e, 0, 0);  // duration -1 makes none
  ondrel_setDuration(e, 500);
  ondrel_setAttack(e, 0);
  ondrel_synthGrainUnsegmented(e, 0, 0);
  // The grain of 500 samples already lies in the ring, but no block has played any of it yet.
  ondrel_resetOutputs(e);
  block();
  for (float v : t.recorded[0]) ASSERT_EQ(v, 0.0f) << "a reset block writes zeros";
  EXPECT_EQ(e->ringPosition, 0) << "and restarts the ring";
  // Without the clearing, the grain would still be sounding in this second block.
  block();
  for (float v : t.recorded[0]) ASSERT_EQ(v, 0.0f) << "the grain was cleared with the ring";
}

// Nothing to render for a while: what was playing is cut, the outputs are silent, and time and a
// pending onset move on together, so nothing left over sounds when rendering resumes.
TEST_F(Schedule, SilentBlocksCutWhatPlaysAndKeepTime) {
  ondrel_setDuration(e, 500);
  ondrel_setAttack(e, 0);
  ondrel_setRelease(e, 0);
  // Far longer than everything rendered here, so only the onset at 0 makes a grain and the next
  // stays pending.
  ondrel_setPeriod(e, 2000);
  ondrel_syncGrainTime(e);
  rec.segment = -1;
  rec.length = 0;
  t.render(
      64,
      [](void *user, double onset) {
        auto *en = static_cast<OndrelSt *>(user);
        ondrel_synthGrainUnsegmented(en, onset, 0);
        return 0.0;
      },
      e);
  ASSERT_EQ(t.recorded[0][10], 1.0f) << "a grain of 500 samples began";
  const double next = e->nextOnset;
  std::vector<float> out(64, -1.0f);
  float *outs[1] = {out.data()};
  for (int i = 0; i < 3; ++i) ondrel_processSilent(e, outs, 64);
  EXPECT_EQ(out, std::vector<float>(64, 0.0f)) << "silent outputs";
  EXPECT_EQ(e->time, 256);
  // The distance is the same before and after: 2000 - 64 = 1936 and 2192 - 256 = 1936.
  EXPECT_EQ(e->nextOnset, next + 192) << "the pending onset keeps its distance";
  ondrel_processSilent(e, nullptr, 64);
  for (int i = 0; i < 10; ++i) block();
  // Silent blocks are not recorded, so index 64 is the first sample rendered after the cut. The
  // ten blocks end long before the pending onset, which means any sound here could only come from
  // the old grain.
  for (size_t i = 64; i < t.recorded[0].size(); ++i)
    ASSERT_EQ(t.recorded[0][i], 0.0f) << "the rest of the cut grain never plays, at " << i;
}

// A source at another rate than the output is read in steps of its rate over the output's, and a
// period of segment lengths lasts as long as the segment sounds.
TEST(ScheduleRates, SegmentsSoundAsLongAsInTheirFile) {
  // In the first case 100 ms are 4410 source frames, read in steps of 44100 / 22050 = 2, which
  // gives 2205 output samples. In the third, 4800 frames in steps of 48000 / 44100 give 4410.
  struct Case {
    double sourceRate, outputRate;
    double gap;  // output samples between onsets: 100 ms at the output rate
  } cases[] = {{44100, 22050, 2205}, {22050, 44100, 4410}, {48000, 44100, 4410}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.sourceRate);
    TestEngine u{20000, 1, 1, 4.0, 64, c.outputRate};
    u.setSource(48000, 1, [](int, int) { return 1.0f; });
    ondrel_setSourceAudioFrames(&u.e, u.source.data(), 48000, 1, c.sourceRate);
    const double marks[] = {0, 100, 200, 300, 400};
    ondrel_setSourceMarkerTable(&u.e, marks, 1, 5, 0.001);
    ondrel_setAttack(&u.e, 0);
    ondrel_setRelease(&u.e, 0);
    ondrel_setPeriod(&u.e, -1);
    Recorder r;
    r.e = &u.e;
    r.segment = 1;
    ondrel_syncGrainTime(&u.e);
    u.renderTo(size_t(4 * c.gap), &Recorder::callback, &r);
    ASSERT_GE(r.onsets.size(), 3u);
    EXPECT_DOUBLE_EQ(r.onsets[1] - r.onsets[0], c.gap);
    for (size_t i = 0; i < size_t(3 * c.gap); ++i) {
      // 1 but where the interpolator reaches over a grain's edge, within two samples of a join.
      const double fromJoin = std::fabs(std::remainder(double(i), c.gap));
      // std::remainder measures to the nearest multiple, so both sides of a join count: with a gap
      // of 2205, sample 2204 gives 1 and so does 2206.
      if (fromJoin > 2) {
        ASSERT_GT(u.recorded[0][i], 0.9f) << "grains as long as their period leave no gap at " << i;
      }
      // Holds at the joins too, where two overlapping grains of ones would add up to about 2.
      ASSERT_LT(u.recorded[0][i], 1.1f) << "nor overlap at " << i;
    }
  }
}

TEST_F(Schedule, LongBlocksRenderAsTheirPieces) {
  auto run = [](bool whole, std::vector<double> &onsets) {
    TestEngine u{300, 1, 2, 4.0, 64};
    u.setSource(1000, 1, [](int k, int) { return std::sin(0.05f * k); });
    Recorder r;
    r.e = &u.e;
    r.length = 77;
    ondrel_setDuration(&u.e, 120);
    ondrel_setPeriod(&u.e, -1);
    // The variation is random, so the two runs match only if a fresh engine starts from the same
    // random state and draws equally often however the block is split.
    ondrel_setPeriodVar(&u.e, -0.3);
    ondrel_setAdvance(&u.e, 40);
    ondrel_setOffset(&u.e, 25);
    ondrel_syncGrainTime(&u.e);
    auto cb = [](void *user, double onset) {
      auto *rr = static_cast<Recorder *>(user);
      ondrel_synthGrainUnsegmented(rr->e, onset, 300);
      // The grain's own result is dropped; the fixed 77 sets the period, which varies by 0.3 * 77
      // = 23.1 either way.
      return Recorder::callback(user, onset);
    };
    for (int i = 0; i < 3; ++i) {
      if (whole) {
        u.render(320, cb, &r);
      } else {
        for (int k = 0; k < 5; ++k) u.render(64, cb, &r);
      }
    }
    onsets = r.onsets;
    return u.recorded;
  };
  std::vector<double> a, b;
  EXPECT_EQ(run(true, a), run(false, b)) << "a block longer than the vector size renders as its pieces";
  EXPECT_EQ(a, b) << "with the same onsets";
}

// A block of the host longer than the vector size is rendered in pieces, yet it takes the play
// head's pending changes once, at its start, like any block.
TEST(ScheduleModes, PendingChangesAreTakenOncePerHostBlock) {
  TestEngine u{300, 1, 2, 4.0, 64};
  // An end this far away keeps the head from stopping, which would set its speed to 0.
  ondrel_setPlaySegment(&u.e, 0, 1e9);
  ondrel_setPeriod(&u.e, 10);
  ondrel_setPlaySpeed(&u.e, 1);
  ondrel_setPlaySpeed(&u.e, 2);
  ondrel_syncGrainTime(&u.e);
  u.render(320);
  EXPECT_EQ(u.e.speedSets.load(), 1) << "five pieces, one speed set taken";
  EXPECT_EQ(u.e.playSpeed.load(), 2.0);
  ondrel_setPlayPosition(&u.e, 5);
  u.render(320);
  EXPECT_EQ(u.e.speedSets.load(), 0) << "the second set goes to the second block";
  EXPECT_EQ(u.e.positionSets.load(), 0);
  // 32 onsets of 10 samples at speed 2 bring the head to 5 + 640 = 645. Taking the position again
  // in each piece would leave it near 5 + 128.
  EXPECT_GT(u.e.playPosition.load(), 5.0 + 2 * 300)
      << "the head moved on from the position all through the block";
}

TEST(ScheduleModes, BlocksLongerThanTheRingWithoutAVectorSize) {
  // Buffers sized for a vector size of 0: the ring is only a few frames long, yet every mode must
  // render any block length without reading or writing past it.
  TestEngine u{4, 1, 2, 1.0, 0};
  u.setSource(100, 1, [](int, int) { return 1.0f; });
  ondrel_setDuration(&u.e, 3);
  ondrel_setPeriod(&u.e, 5);
  ondrel_syncGrainTime(&u.e);
  auto cb = [](void *user, double onset) {
    return ondrel_synthGrainUnsegmented(static_cast<OndrelSt *>(user), onset, 10);
  };
  for (int n : {1, 7, 64, 300}) {
    u.render(n, cb, &u.e);
    // The value -7 marks samples nobody wrote; a source of ones cannot produce it.
    std::vector<std::vector<float>> block(2, std::vector<float>(static_cast<size_t>(n), -7.0f));
    float *outs[2] = {block[0].data(), block[1].data()};
    ondrel_processIdle(&u.e, outs, n);
    ondrel_processSingleGranular(&u.e, outs, n);
    ondrel_processSingleSynchronous(&u.e, outs, n);
    for (float v : block[1])
      ASSERT_NE(v, -7.0f) << "every output sample of a " << n << "-sample block is written";
  }
  double sum = 0;
  for (float v : u.recorded[0]) sum += v;
  EXPECT_GT(sum, 0) << "the grains still sound";
}

TEST(ScheduleModes, CallbackFreeRendering) {
  {
    TestEngine u{1000, 1, 1, 4.0, 64};
    u.setSource(1000, 1, [](int, int) { return 1.0f; });
    ondrel_setPeriod(&u.e, 10);
    ondrel_syncGrainTime(&u.e);
    float *outs[1];
    // Filled with 5 so that the zeros expected below must have been written by the call.
    std::vector<float> out(64, 5.0f);
    outs[0] = out.data();
    ondrel_processIdle(&u.e, outs, 64);
    EXPECT_EQ(u.e.time, 64.0) << "idle still counts time";
    EXPECT_EQ(u.e.nextOnset, DBL_MAX) << "and drops onsets";
    EXPECT_EQ(out, std::vector<float>(64, 0.0f)) << "an empty ring gives silence";
  }
  {
    TestEngine u{1000, 1, 1, 4.0, 64};
    u.setSource(1000, 1, [](int, int) { return 1.0f; });
    ondrel_setPeriod(&u.e, 100);
    ondrel_setDuration(&u.e, 50);
    // With an unbounded segment the head never meets an end, so its position is simply 200 + 0.5 *
    // 640 = 520.
    ondrel_setPlaySegment(&u.e, -DBL_MAX, DBL_MAX);
    ondrel_setPlayPosition(&u.e, 200);
    ondrel_setPlaySpeed(&u.e, 0.5);
    std::vector<float> out(640);
    for (int b = 0; b < 10; ++b) {
      float *outs[1] = {out.data() + 64 * b};
      ondrel_processSingleGranular(&u.e, outs, 64);
    }
    EXPECT_DOUBLE_EQ(u.e.playPosition.load(), 200 + 0.5 * 640) << "the head runs with time";
    int grains = 0;
    // Counts each step from zero to nonzero. Grains of 50 samples every 100 leave silence between
    // them, so each is counted once.
    for (size_t i = 1; i < out.size(); ++i) grains += out[i] != 0 && out[i - 1] == 0;
    // A grain sounding from the very first sample has no zero before it and is added here.
    grains += out[0] != 0;
    EXPECT_EQ(grains, 7) << "one grain every 100 samples from the first block";
  }
  {
    TestEngine u{1000, 1, 1, 4.0, 64, 1000.0};  // at the source's rate
    u.setSource(1000, 1, [](int k, int) { return std::sin(0.3f * k); });
    std::vector<double> pitch;
    for (int i = 0; i < 50; ++i) pitch.push_back(i * 20.0);  // a mark every 20 ms at 1 kHz
    ondrel_setSourceAudioFrames(&u.e, u.source.data(), 1000, 1, 1000.0);
    // Only the first of the 50 marks is announced, and one mark spans no interval to take a period
    // from.
    ondrel_setSourceMarkerTable(&u.e, pitch.data(), 1, 1, 0.001);
    ondrel_setAdvance(&u.e, 100);
    ondrel_setPeriod(&u.e, -1);
    ondrel_setPlaySegment(&u.e, -DBL_MAX, DBL_MAX);
    ondrel_setPlayPosition(&u.e, 300);
    std::vector<float> out(640);
    float *outs[1] = {out.data()};
    ondrel_processSingleSynchronous(&u.e, outs, 64);
    EXPECT_EQ(std::count(out.begin(), out.begin() + 64, 0.0f), 64) << "one mark: no onsets";
    // No table is passed again, so the vector given earlier must still be alive here.
    ondrel_setSourceMarkerTableSize(&u.e, 50);
    for (int b = 1; b < 10; ++b) {
      outs[0] = out.data() + 64 * b;
      ondrel_processSingleSynchronous(&u.e, outs, 64);
    }
    double energy = 0;
    for (float v : out) {
      ASSERT_TRUE(std::isfinite(v));
      energy += v * v;
    }
    EXPECT_GT(energy, 1.0) << "pitch marks give overlapping grains";
    // The marks are 20 ms apart, so 300 / 20 = 15 is the mark at the starting position; the bound
    // leaves room for the one before.
    EXPECT_GE(u.e.syncMarkerIndex, 14) << "the search found the mark under the head (300 ms)";
  }
}
