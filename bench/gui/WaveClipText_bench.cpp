// Reading copied samples back from the clipboard's text for a paste: one second of stereo sound
// (88,200 values) parsed and written into the track's frames, beside a bare strtod pass over the
// same text (the baseline, in this program). Lengths of 0.25 to 4 seconds show whether the time
// per value stays flat.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "WaveClipText.h"

namespace {

// `seconds` of a stereo tone at 44.1 kHz, as a copy of it puts it on the clipboard.
juce::String clipText(double seconds) {
  const int frames = int(seconds * 44100.0);
  std::vector<float> samples(size_t(frames) * 2);
  for (int i = 0; i < frames; ++i) {
    samples[size_t(2 * i)] = float(0.5 * std::sin(0.01 * i));
    samples[size_t(2 * i + 1)] = float(-0.25 * std::sin(0.013 * i));
  }
  return WaveClipText::write(samples.data(), frames, 2, 2);
}

// Arguments: milliseconds of sound.
void BM_PasteStereo(benchmark::State &state) {
  const juce::String text = clipText(double(state.range(0)) / 1000.0);
  std::vector<double> values;
  std::vector<float> frames;
  for (auto _ : state) {
    values.clear();
    WaveClipText::parse(text, values);
    // The paste's write: every value into the track's interleaved frames.
    frames.resize(values.size());
    for (size_t i = 0; i < values.size(); ++i) frames[i] = float(values[i]);
    benchmark::DoNotOptimize(frames.data());
  }
  state.SetItemsProcessed(state.iterations() * int64_t(values.size()));
  state.SetLabel("parse and write");
}

// The baseline: strtod from number to number over the same bytes.
void BM_PasteStereoBaseline(benchmark::State &state) {
  const juce::String text = clipText(double(state.range(0)) / 1000.0);
  const char *start = text.toRawUTF8() + 9;
  int64_t count = 0;
  for (auto _ : state) {
    double sum = 0.0;
    count = 0;
    for (char *p = const_cast<char *>(start), *end = nullptr;; p = end) {
      const double v = std::strtod(p, &end);
      if (end == p) break;
      sum += v;
      ++count;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * count);
  state.SetLabel("baseline: bare strtod pass");
}

}  // namespace

BENCHMARK(BM_PasteStereo)->Arg(250)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PasteStereoBaseline)->Arg(250)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
