// Saving and loading a container holding 100 MB of float data, next to writing and reading the
// same bytes raw, so that the format's cost over plain file input and output shows.
#include <benchmark/benchmark.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "../benchfile.h"
#include "rixacontainer.h"
#include "rixasdif.h"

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
  // The floats and, for the tracks that have them, the times: what the container file holds.
  for (auto _ : state) {
    benchfile::File out(path.c_str(), "wb");
    for (int32_t t = 0; t < kTracks; t++) {
      const RixaTrackSt *track = c->buffers[0][t];
      std::fwrite(track->mxData, 4, (size_t)kFrames * kCols, out.get());
      if (track->timeTags) std::fwrite(track->timeTags, 8, (size_t)kFrames, out.get());
    }
  }
  state.SetBytesProcessed(state.iterations() * kBytes);
  std::remove(path.c_str());
  rixaContainer_delete(c);
}
BENCHMARK(BM_WriteRaw)->Unit(benchmark::kMillisecond);

// The container's floats written raw, track after track.
std::string writeRawFile(const char *name) {
  RixaContainerSt *c = makeContainer();
  std::string path = benchPath(name);
  FILE *f = std::fopen(path.c_str(), "wb");
  for (int32_t t = 0; t < kTracks; t++) std::fwrite(c->buffers[0][t]->mxData, 4, (size_t)kFrames * kCols, f);
  std::fclose(f);
  rixaContainer_delete(c);
  return path;
}

void BM_ReadRaw(benchmark::State &state) {
  std::string path = writeRawFile("_rawread.bin");
  std::vector<float> data((size_t)kTracks * kFrames * kCols);
  for (auto _ : state) {
    FILE *in = std::fopen(path.c_str(), "rb");
    benchmark::DoNotOptimize(std::fread(data.data(), 4, data.size(), in));
    std::fclose(in);
  }
  state.SetBytesProcessed(state.iterations() * kBytes);
  std::remove(path.c_str());
}
BENCHMARK(BM_ReadRaw)->Unit(benchmark::kMillisecond);

// The same raw read into pages fresh from the system every time, as a load fills new tracks:
// touching fresh memory is slow on some machines, and this is the baseline a load compares with.
void BM_ReadRawFreshPages(benchmark::State &state) {
  std::string path = writeRawFile("_rawfresh.bin");
  size_t bytes = (size_t)kBytes;
  for (auto _ : state) {
    void *pages = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    FILE *in = std::fopen(path.c_str(), "rb");
    benchmark::DoNotOptimize(std::fread(pages, 4, bytes / 4, in));
    std::fclose(in);
    munmap(pages, bytes);
  }
  state.SetBytesProcessed(state.iterations() * kBytes);
  std::remove(path.c_str());
}
BENCHMARK(BM_ReadRawFreshPages)->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------------------------------------
// Many small frames, the common case: 4 time-tagged tracks of 250,000 frames of 4 columns. Each
// iteration loads into a fresh container (fresh memory), and each baseline reads or writes the
// same floats and times raw, reading into freshly allocated memory.

constexpr int32_t kSmallFrames = 250000;
constexpr int32_t kSmallCols = 4;

RixaContainerSt *makeSmallFrames() {
  RixaContainerSt *c = rixaContainer_new();
  for (int32_t t = 0; t < kTracks; t++) {
    RixaTrackSt *track = rixaTrack_createEmpty(kSmallFrames, 1, kSmallCols, 0, 1, 0);
    rixaTrack_append(track, kSmallFrames, 1, 1);
    for (int64_t i = 0; i < (int64_t)kSmallFrames * kSmallCols; i++) track->mxData[i] = (float)i * 0.25f;
    for (int32_t f = 0; f < kSmallFrames; f++) track->timeTags[f] = f * 5.0 + t;
    rixaContainer_addTrack(c, 0, track, nullptr);
  }
  return c;
}

// Floats and times: what the container holds.
const int64_t kSmallBytes = (int64_t)kTracks * kSmallFrames * (kSmallCols * 4 + 8);

void BM_SaveSmallFrames(benchmark::State &state) {
  RixaContainerSt *c = makeSmallFrames();
  std::string path = benchPath("_small_save.rixa");
  for (auto _ : state) benchmark::DoNotOptimize(rixaContainer_export(c, -1, path.c_str()));
  state.SetBytesProcessed(state.iterations() * kSmallBytes);
  std::remove(path.c_str());
  rixaContainer_delete(c);
}
BENCHMARK(BM_SaveSmallFrames)->Unit(benchmark::kMillisecond);

// Baseline: the same floats and times written raw, frame by frame as the format interleaves them,
// through a stream buffer as large as the library's.
void BM_SaveSmallFramesBaseline(benchmark::State &state) {
  RixaContainerSt *c = makeSmallFrames();
  std::string path = benchPath("_small_raw.bin");
  for (auto _ : state) {
    benchfile::File out(path.c_str(), "wb");
    for (int32_t t = 0; t < kTracks; t++) {
      const RixaTrackSt *track = c->buffers[0][t];
      for (int32_t fr = 0; fr < kSmallFrames; fr++) {
        std::fwrite(&track->timeTags[fr], 8, 1, out.get());
        std::fwrite(track->mxData + (size_t)fr * kSmallCols, 4, kSmallCols, out.get());
      }
    }
  }
  state.SetBytesProcessed(state.iterations() * kSmallBytes);
  std::remove(path.c_str());
  rixaContainer_delete(c);
}
BENCHMARK(BM_SaveSmallFramesBaseline)->Unit(benchmark::kMillisecond);

void BM_LoadSmallFrames(benchmark::State &state) {
  RixaContainerSt *c = makeSmallFrames();
  std::string path = benchPath("_small_load.rixa");
  rixaContainer_export(c, -1, path.c_str());
  for (auto _ : state) {
    RixaContainerSt *d = rixaContainer_new();
    benchmark::DoNotOptimize(rixaContainer_import(d, 0, path.c_str()));
    rixaContainer_delete(d);
  }
  state.SetBytesProcessed(state.iterations() * kSmallBytes);
  std::remove(path.c_str());
  rixaContainer_delete(c);
}
BENCHMARK(BM_LoadSmallFrames)->Unit(benchmark::kMillisecond);

// Baseline: the same floats and times read raw, frame by frame, into freshly allocated tracks of
// floats and times, each value byte-swapped as the file's order needs, through a stream buffer as
// large as the library's.
void BM_LoadSmallFramesBaseline(benchmark::State &state) {
  RixaContainerSt *c = makeSmallFrames();
  std::string path = benchPath("_small_rawread.bin");
  FILE *out = std::fopen(path.c_str(), "wb");
  for (int32_t t = 0; t < kTracks; t++)
    for (int32_t fr = 0; fr < kSmallFrames; fr++) {
      std::fwrite(&c->buffers[0][t]->timeTags[fr], 8, 1, out);
      std::fwrite(c->buffers[0][t]->mxData + (size_t)fr * kSmallCols, 4, kSmallCols, out);
    }
  std::fclose(out);
  for (auto _ : state) {
    benchfile::File file(path.c_str(), "rb");
    FILE *in = file.get();
    for (int32_t t = 0; t < kTracks; t++) {
      std::vector<uint64_t> times(kSmallFrames);
      std::vector<uint32_t> values((size_t)kSmallFrames * kSmallCols);
      for (int32_t fr = 0; fr < kSmallFrames; fr++) {
        if (std::fread(&times[fr], 8, 1, in) != 1) break;
        times[fr] = __builtin_bswap64(times[fr]);
        uint32_t *v = values.data() + (size_t)fr * kSmallCols;
        if (std::fread(v, 4, kSmallCols, in) != (size_t)kSmallCols) break;
        for (int32_t k = 0; k < kSmallCols; k++) v[k] = __builtin_bswap32(v[k]);
      }
      benchmark::DoNotOptimize(values.data());
      benchmark::DoNotOptimize(times.data());
    }
  }
  state.SetBytesProcessed(state.iterations() * kSmallBytes);
  std::remove(path.c_str());
  rixaContainer_delete(c);
}
BENCHMARK(BM_LoadSmallFramesBaseline)->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------------------------------------
// A plain SDIF file read into a container (two passes, tracks made from the counts), into fresh
// memory each time, next to reading the same bytes into freshly allocated memory with a swap.

// The small-frames container written as a plain SDIF file, one stream per track.
std::string writePlainSdif(const char *name) {
  RixaContainerSt *c = makeSmallFrames();
  for (int32_t t = 0; t < kTracks; t++) {
    t_atom a;
    atom_setsym(&a, gensym("1TRC"));
    rixaTrack_setInfo(c->buffers[0][t], gensym("SDIF.FrameSignature"), &a);
    atom_setlong(&a, t);
    rixaTrack_setInfo(c->buffers[0][t], gensym("SDIF.StreamId"), &a);
  }
  std::string path = benchPath(name);
  rixaContainer_exportSDIF(c, 0, path.c_str());
  rixaContainer_delete(c);
  return path;
}

void BM_ImportPlainSdif(benchmark::State &state) {
  std::string path = writePlainSdif("_plain.sdif");
  for (auto _ : state) {
    RixaContainerSt *d = rixaContainer_new();
    benchmark::DoNotOptimize(rixaContainer_importSDIF(d, 0, "p", path.c_str(), "", nullptr));
    rixaContainer_delete(d);
  }
  state.SetBytesProcessed(state.iterations() * kSmallBytes);
  std::remove(path.c_str());
}
BENCHMARK(BM_ImportPlainSdif)->Unit(benchmark::kMillisecond);

// Baseline: the whole file read into pages fresh from the system (mapped and unmapped every time,
// so that every page is touched for the first time) and every 4-byte word swapped.
void BM_ImportPlainSdifBaseline(benchmark::State &state) {
  std::string path = writePlainSdif("_plainraw.sdif");
  for (auto _ : state) {
    FILE *in = std::fopen(path.c_str(), "rb");
    std::fseek(in, 0, SEEK_END);
    size_t size = (size_t)std::ftell(in);
    std::fseek(in, 0, SEEK_SET);
    void *pages = mmap(nullptr, size + 4, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    uint32_t *words = static_cast<uint32_t *>(pages);
    size_t n = std::fread(words, 1, size, in) / 4;
    for (size_t i = 0; i < n; i++) words[i] = __builtin_bswap32(words[i]);
    benchmark::DoNotOptimize(words);
    munmap(pages, size + 4);
    std::fclose(in);
  }
  state.SetBytesProcessed(state.iterations() * kSmallBytes);
  std::remove(path.c_str());
}
BENCHMARK(BM_ImportPlainSdifBaseline)->Unit(benchmark::kMillisecond);

}  // namespace
