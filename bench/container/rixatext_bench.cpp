// Plain-text export and import of a track file of about 10 MB.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "rixatext.h"

namespace {

std::string path() { return "/tmp/rixatext_bench_" + std::to_string(getpid()) + ".txt"; }

// 160k frames of a time tag, 5 values and a label: about 10 MB of text.
RixaTrackSt *bigTrack() {
  const int32_t n = 160000;
  RixaTrackSt *t = rixaTrack_createEmpty(n, 1, 5, RIXA_NONNUM_LABEL, 1, 0);
  rixaTrack_append(t, n, 1, 1);
  const char *labels[] = {"onset", "attack", "sustain", "release"};
  for (int32_t i = 0; i < n; i++) {
    t->timeTags[i] = i * 11.61;
    for (int k = 0; k < 5; k++) t->mxData[i * 5 + k] = (float)std::sin(i * 0.37 + k) * 1000.0f;
    t->nonNumData[i] = gensym(labels[i % 4]);
  }
  return t;
}

void BM_ExportText10MB(benchmark::State &state) {
  RixaTrackSt *t = bigTrack();
  std::string p = path();
  for (auto _ : state) benchmark::DoNotOptimize(rixaTrack_exportPlainText(t, p.c_str()));
  FILE *f = fopen(p.c_str(), "rb");
  fseek(f, 0, SEEK_END);
  state.SetBytesProcessed(state.iterations() * ftell(f));
  fclose(f);
  std::remove(p.c_str());
  rixaTrack_delete(t);
}
BENCHMARK(BM_ExportText10MB)->Unit(benchmark::kMillisecond);

void BM_ImportText10MB(benchmark::State &state) {
  RixaTrackSt *t = bigTrack();
  std::string p = path();
  rixaTrack_exportPlainText(t, p.c_str());
  rixaTrack_delete(t);
  RixaTrackDescriptionSt d;
  RixaTrackDescription_init(&d);
  d.timeTagged = 1;
  RixaContainerSt c;
  rixaContainer_init(&c);
  for (auto _ : state) {
    benchmark::DoNotOptimize(rixaContainer_importPlainText(&c, 0, "big", p.c_str(), "", &d));
    state.PauseTiming();
    rixaContainer_clear(&c);
    state.ResumeTiming();
  }
  FILE *f = fopen(p.c_str(), "rb");
  fseek(f, 0, SEEK_END);
  state.SetBytesProcessed(state.iterations() * ftell(f));
  fclose(f);
  std::remove(p.c_str());
  rixaContainer_deinit(&c);
  RixaTrackDescription_deinit(&d);
}
BENCHMARK(BM_ImportText10MB)->Unit(benchmark::kMillisecond);

// Baseline of the import: the same file read in large blocks and its tokens converted with strtod
// in one streaming pass, the numbers stored into freshly allocated arrays of the track's size (a
// time and 5 values per line) and the labels skipped. The import's ratio to this is the one quoted.
void BM_StrtodLoop10MB(benchmark::State &state) {
  RixaTrackSt *t = bigTrack();
  std::string p = path();
  rixaTrack_exportPlainText(t, p.c_str());
  const size_t frames = (size_t)t->size;
  rixaTrack_delete(t);
  std::vector<char> block(1 << 16);
  for (auto _ : state) {
    std::unique_ptr<double[]> times(new double[frames]);
    std::unique_ptr<float[]> values(new float[frames * 5]);
    size_t line = 0, column = 0;
    FILE *f = fopen(p.c_str(), "rb");
    std::string carry;
    size_t n;
    while ((n = fread(block.data(), 1, block.size(), f)) > 0) {
      carry.append(block.data(), n);
      const char *s = carry.c_str(), *end = s + carry.size();
      // Whole lines only; the rest waits for the next block.
      const char *last = static_cast<const char *>(memrchr(s, '\n', carry.size()));
      if (!last) continue;
      while (s <= last) {
        char *next;
        double v = strtod(s, &next);
        if (next == s) {  // a label: skip it
          while (s < end && *s != ' ' && *s != '\n') s++;
        } else {
          if (column == 0)
            times[line] = v;
          else if (column <= 5)
            values[line * 5 + column - 1] = (float)v;
          column++;
          s = next;
        }
        if (s <= last && *s == '\n') line++, column = 0;
        if (s <= last) s++;
      }
      carry.erase(0, (size_t)(last + 1 - carry.c_str()));
    }
    fclose(f);
    benchmark::DoNotOptimize(times.get());
    benchmark::DoNotOptimize(values.get());
    if (line != frames) state.SkipWithError("the baseline did not read every line");
  }
  FILE *f = fopen(p.c_str(), "rb");
  fseek(f, 0, SEEK_END);
  state.SetBytesProcessed(state.iterations() * ftell(f));
  fclose(f);
  std::remove(p.c_str());
}
BENCHMARK(BM_StrtodLoop10MB)->Unit(benchmark::kMillisecond);

}  // namespace
