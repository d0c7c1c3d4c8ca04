// Plain-text export and import of a track file of about 10 MB.
#include "rixatext.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <unistd.h>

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

}  // namespace
