// Saving and loading a container holding 100 MB of float data, next to writing and reading the
// same bytes raw, so that the format's cost over plain file input and output shows.
#include "rixasdif.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "rixacontainer.h"

namespace {

constexpr int32_t kTracks = 4;
constexpr int32_t kFrames = 64 * 1024;
constexpr int32_t kCols = 100;  // 4 tracks x 65536 frames x 100 floats = 100 MiB

std::string benchPath(const char *name) { return "/tmp/rixasdif_bench_" + std::to_string(getpid()) + name; }

RixaContainerSt *makeContainer() {
  RixaContainerSt *c = rixaContainer_new();
  for (int32_t t = 0; t < kTracks; t++) {
    RixaTrackSt *track = rixaTrack_createEmpty(kFrames, 1, kCols, 0, t % 2, 0);
    rixaTrack_append(track, kFrames, 1, 1);
    for (int64_t i = 0; i < (int64_t)kFrames * kCols; i++) track->mxData[i] = (float)i * 0.5f;
    if (track->timeTags)
      for (int32_t f = 0; f < kFrames; f++) track->timeTags[f] = f * 10.0;
    rixaContainer_addTrack(c, 0, track, nullptr);
  }
  return c;
}

const int64_t kBytes = (int64_t)kTracks * kFrames * kCols * 4;

void BM_SaveContainer(benchmark::State &state) {
  RixaContainerSt *c = makeContainer();
  std::string path = benchPath("_save.rixa");
  for (auto _ : state) benchmark::DoNotOptimize(rixaContainer_export(c, -1, path.c_str()));
  state.SetBytesProcessed(state.iterations() * kBytes);
  std::remove(path.c_str());
  rixaContainer_delete(c);
}
BENCHMARK(BM_SaveContainer)->Unit(benchmark::kMillisecond);

void BM_LoadContainer(benchmark::State &state) {
  RixaContainerSt *c = makeContainer();
  std::string path = benchPath("_load.rixa");
  rixaContainer_export(c, -1, path.c_str());
  RixaContainerSt *d = rixaContainer_new();
  for (auto _ : state) benchmark::DoNotOptimize(rixaContainer_import(d, 0, path.c_str()));
  state.SetBytesProcessed(state.iterations() * kBytes);
  std::remove(path.c_str());
  rixaContainer_delete(d);
  rixaContainer_delete(c);
}
BENCHMARK(BM_LoadContainer)->Unit(benchmark::kMillisecond);

void BM_WriteRaw(benchmark::State &state) {
  RixaContainerSt *c = makeContainer();
  std::string path = benchPath("_raw.bin");
  for (auto _ : state) {
    FILE *f = std::fopen(path.c_str(), "wb");
    for (int32_t t = 0; t < kTracks; t++) std::fwrite(c->buffers[0][t]->mxData, 4, (size_t)kFrames * kCols, f);
    std::fclose(f);
  }
  state.SetBytesProcessed(state.iterations() * kBytes);
  std::remove(path.c_str());
  rixaContainer_delete(c);
}
BENCHMARK(BM_WriteRaw)->Unit(benchmark::kMillisecond);

void BM_ReadRaw(benchmark::State &state) {
  RixaContainerSt *c = makeContainer();
  std::string path = benchPath("_rawread.bin");
  FILE *f = std::fopen(path.c_str(), "wb");
  for (int32_t t = 0; t < kTracks; t++) std::fwrite(c->buffers[0][t]->mxData, 4, (size_t)kFrames * kCols, f);
  std::fclose(f);
  std::vector<float> data((size_t)kTracks * kFrames * kCols);
  for (auto _ : state) {
    FILE *in = std::fopen(path.c_str(), "rb");
    benchmark::DoNotOptimize(std::fread(data.data(), 4, data.size(), in));
    std::fclose(in);
  }
  state.SetBytesProcessed(state.iterations() * kBytes);
  std::remove(path.c_str());
  rixaContainer_delete(c);
}
BENCHMARK(BM_ReadRaw)->Unit(benchmark::kMillisecond);

}  // namespace
