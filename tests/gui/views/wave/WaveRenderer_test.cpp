// The waveform renderers' walk and primitives, recorded: density by shape, thickness and mean,
// the seed of dense lines, non-finite samples, and long series zoomed in at their end.
#include "WaveRenderer.h"

#include <cstdio>

#include "WaveSummary.h"
#include "wavetest.h"

namespace {

// A request over `samples` (stride 1) shown in S columns and a lane of 100 pixels, step 1 ms,
// the visible domain [0, length) at zoom 1.
WaveRenderer::Request request(const std::vector<float> &samples, int S, float length, int shape) {
  WaveRenderer::Request r;
  r.map.domainExtent = S;
  r.map.domainLength = length;
  r.map.step = 1.0;
  r.map.viewMin = -1.0f;
  r.map.viewRange = 2.0f;
  r.map.laneSize = 100;
  r.values = samples.data();
  r.size = int64_t(samples.size());
  r.shape = shape;
  r.colour = juce::Colours::black;
  r.meanFill = juce::Colours::grey;
  r.meanEdge = juce::Colours::red;
  return r;
}

std::vector<float> ramp(int n) {
  std::vector<float> v(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) v[size_t(i)] = float(std::sin(0.37 * i));
  return v;
}

}  // namespace

TEST(WaveRenderer, DensityPicksTheFigureOfEachShape) {
  // Ten columns; the visible length sets the samples per pixel: (length + 2) / 10 for "lines",
  // length / 10 for the others (a thousandth more, so that the single-precision scale of the
  // domain still reaches the last index).
  struct Case {
    const char *what;
    int shape;
    float length;
    int thickness;
    bool mean;
    std::vector<std::pair<std::string, int>> counts;
  } cases[] = {
      {"zeropeaks just below 1: a rectangle per sample",
       WaveRenderer::zeropeaks,
       9.001f,
       1,
       false,
       {{"rect", 10}, {"line1", 0}}},
      {"zeropeaks at 1: a line per sample",
       WaveRenderer::zeropeaks,
       10.001f,
       1,
       false,
       {{"rect", 0}, {"line1", 11}}},
      {"zeropeaks at 1.5: still per sample", WaveRenderer::zeropeaks, 15.001f, 1, false, {{"line1", 16}}},
      {"zeropeaks above 1.5: a line per column", WaveRenderer::zeropeaks, 16.001f, 1, false, {{"line1", 10}}},
      {"peaks less than a sample: one rectangle", WaveRenderer::peaks, 0.5f, 1, false, {{"rect", 1}}},
      {"points at 1.5: a segment per sample", WaveRenderer::points, 15.001f, 1, false, {{"line1", 16}}},
      {"points dense: two dots per column", WaveRenderer::points, 30.001f, 1, false, {{"line1", 20}}},
      {"points dense and thick", WaveRenderer::points, 30.001f, 3, false, {{"line3", 20}}},
      {"lines at 2: polyline", WaveRenderer::lines, 18.001f, 1, true, {{"line1", 19}, {"bar", 0}}},
      {"lines at 2, thick: discs at the joints",
       WaveRenderer::lines,
       18.001f,
       3,
       true,
       {{"line3", 19}, {"disc3", 19}}},
      {"lines at 10, thick: bars, round joints, no band",
       WaveRenderer::lines,
       98.001f,
       3,
       true,
       {{"bar", 10}, {"disc3", 20}, {"line3", 20}, {"bar@808080", 0}}},
      {"lines above 10 with the mean: thin joints and the band",
       WaveRenderer::lines,
       99.001f,
       3,
       true,
       {{"bar", 10}, {"disc3", 0}, {"line1", 20}, {"bar@808080", 10}, {"line1@FF0000", 20}}},
      {"lines above 10 without the mean",
       WaveRenderer::lines,
       99.001f,
       1,
       false,
       {{"bar", 10}, {"line1", 20}, {"bar@808080", 0}}},
  };
  const std::vector<float> samples = ramp(100000);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    WaveRenderer::Request r = request(samples, 10, c.length, c.shape);
    r.lineThickness = c.thickness;
    r.drawMean = c.mean;
    RecordingCanvas canvas;
    WaveRenderer::render(canvas, r);
    for (auto &[kind, n] : c.counts) EXPECT_EQ(canvas.count(kind), n) << kind;
  }
}

TEST(WaveRenderer, PointsShowEverySampleAtLeastAsADot) {
  // Between 1 and 1.5 samples a pixel some samples share their pixel with the next one; each is
  // still drawn with a length of at least one pixel.
  for (float length : {10.001f, 12.001f, 14.001f, 15.001f}) {
    SCOPED_TRACE(length);
    const std::vector<float> samples = ramp(100);
    WaveRenderer::Request r = request(samples, 10, length, WaveRenderer::points);
    RecordingCanvas canvas;
    WaveRenderer::render(canvas, r);
    EXPECT_EQ(canvas.count("line1"), int(length) + 1) << "one figure a sample in view";
    for (const std::string &call : canvas.calls) {
      int d0 = 0, v0 = 0, d1 = 0, v1 = 0;
      ASSERT_EQ(std::sscanf(call.c_str(), "line1 %d %d %d %d", &d0, &v0, &d1, &v1), 4) << call;
      EXPECT_GT(d1, d0) << call;
      EXPECT_EQ(v0, v1) << call;
    }
  }
}

TEST(WaveRenderer, ZeroPeaksDrawTheLargerMagnitudeTiesGoingToTheMaximum) {
  struct Case {
    float low, high;
    int expected;  // the value pixel drawn in a lane of 100 over -1..1
  } cases[] = {{-0.8f, 0.8f, 10}, {-0.9f, 0.8f, 95}, {-0.1f, 0.5f, 25}};
  for (const Case &c : cases) {
    std::vector<float> samples;
    for (int i = 0; i < 40; ++i) samples.push_back(i % 2 ? c.low : c.high);
    WaveRenderer::Request r = request(samples, 10, 40.0f, WaveRenderer::zeropeaks);
    RecordingCanvas canvas;
    WaveRenderer::render(canvas, r);
    ASSERT_FALSE(canvas.calls.empty());
    EXPECT_EQ(canvas.calls[0], "line1 0 " + std::to_string(c.expected) + " 0 50");
  }
}

TEST(WaveRenderer, NonFiniteSamplesAreNeverDrawn) {
  const float nan = std::nanf(""), inf = std::numeric_limits<float>::infinity();
  // Four samples a pixel, sample i at pixel i / 4 rounded: column 0 (samples 0 and 1) starts with
  // NaN (nothing), column 1 (2 to 5) holds a NaN later (its other samples drawn), column 2 (6 to 9)
  // an infinity (nothing).
  std::vector<float> samples = {nan, 0.5f, 0.4f, 0.4f, 0.2f, nan, 0.4f, 0.1f, 0.0f, inf, 0.1f, 0.1f};
  WaveRenderer::Request r = request(samples, 3, 12.0f, WaveRenderer::zeropeaks);
  RecordingCanvas canvas;
  WaveRenderer::render(canvas, r);
  EXPECT_EQ(canvas.calls, std::vector<std::string>({"line1 1 30 1 50"}));
  // Sparse: single non-finite samples are skipped, and so are polyline segments touching them.
  r = request(samples, 24, 12.0f, WaveRenderer::lines);
  RecordingCanvas poly;
  WaveRenderer::render(poly, r);
  EXPECT_EQ(poly.count("line1"), 6) << "segments with both ends finite";
}

TEST(WaveRenderer, DenseLinesSeedFromTheRangeBeforeTheFirstColumn) {
  // A one-sample track at high density: no sample lies before the first column, so the seed is 0
  // and the bar of column 0 reaches from the zero line to the sample.
  std::vector<float> one = {0.5f};
  WaveRenderer::Request r = request(one, 10, 100.0f, WaveRenderer::lines);
  r.drawMean = false;
  RecordingCanvas canvas;
  WaveRenderer::render(canvas, r);
  ASSERT_FALSE(canvas.calls.empty());
  EXPECT_EQ(canvas.calls[0], "bar 0 25 50");
  // Scrolled by 40 samples, the column before the first holds samples 0 to 10: the seed. A
  // non-finite seed starts the first bar's joints from pixel 0.
  std::vector<float> samples(300, 0.5f);
  samples[0] = std::nanf("");
  r = request(samples, 10, 198.0f, WaveRenderer::lines);
  r.map.domainOffset = -40.0f;
  r.drawMean = false;
  ASSERT_EQ(r.map.firstSampleAt(-1), -9.0);  // samples -9 to 10, of which 0 to 10 exist
  ASSERT_EQ(r.map.firstSampleAt(0), 11.0);
  RecordingCanvas seeded;
  WaveRenderer::render(seeded, r);
  ASSERT_GE(seeded.calls.size(), 3u);
  EXPECT_EQ(seeded.calls[1], "line1 -1 0 0 0");
  // A finite seed: the first bar joins from the seed's extremes, those of samples 1 to 10.
  samples[0] = 0.5f;
  samples[5] = -0.5f;
  RecordingCanvas finite;
  WaveRenderer::render(finite, r);
  ASSERT_GE(finite.calls.size(), 3u);
  EXPECT_EQ(finite.calls[0], "bar 0 25 75");
}

TEST(WaveRenderer, ALongWaveZoomedAtItsEndDrawsEveryColumn) {
  // 20 million samples, 3000 of them near the end over 1000 columns (the view stops short of the
  // end, where dense lines leave their last column to the data's end).
  const int64_t n = 20000000;
  std::vector<float> samples(static_cast<size_t>(n));
  for (int64_t i = 0; i < n; ++i) samples[size_t(i)] = float(std::sin(0.01 * double(i % 100000)));
  WaveSummary summary;
  summary.build(samples.data(), n, 1);
  for (bool summarised : {false, true}) {
    SCOPED_TRACE(summarised ? "summarised" : "every sample");
    WaveRenderer::Request r = request(samples, 1000, float(n), WaveRenderer::lines);
    r.map.domainZoom = float(double(n) / 3000.0);
    r.map.domainOffset = -float(n - 3040);
    r.summary = summarised ? &summary : nullptr;
    RecordingCanvas canvas;
    WaveRenderer::render(canvas, r);
    std::vector<int> perColumn(1000);
    for (int d : canvas.barColumns)
      if (d >= 0 && d < 1000) ++perColumn[size_t(d)];
    int empty = 0;
    std::string which;
    for (int d = 0; d < 1000; ++d)
      if (perColumn[size_t(d)] == 0) {
        ++empty;
        which += " " + std::to_string(d);
      }
    EXPECT_EQ(empty, 0) << "columns without a bar:" << which;
  }
}

TEST(WaveRenderer, AViewBeginningBeforeTheDataStartsTheWaveAtItsFirstSample) {
  // Sample 0 at 50 ms; the view shows 0..200 ms over 100 columns: the wave begins at column 25.
  const std::vector<float> samples = ramp(300);
  for (int shape :
       {WaveRenderer::lines, WaveRenderer::points, WaveRenderer::peaks, WaveRenderer::zeropeaks}) {
    SCOPED_TRACE(WaveRenderer::shapeName(shape).toStdString());
    WaveRenderer::Request r = request(samples, 100, 200.0f, shape);
    r.map.offset = 50.0;
    RecordingCanvas canvas;
    WaveRenderer::render(canvas, r);
    int leftmost = 1000;
    for (const std::string &call : canvas.calls) {
      int d = 0;
      if (std::sscanf(call.c_str(), "%*s %d", &d) == 1 && call.rfind("disc", 0) != 0)
        leftmost = std::min(leftmost, d);
    }
    // Dense lines join each bar from the column before it.
    EXPECT_GE(leftmost, shape == WaveRenderer::lines ? 23 : 24)
        << "nothing left of the first sample's column";
    EXPECT_LE(leftmost, 26);
  }
}
