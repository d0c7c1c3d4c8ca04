// Saving and loading a container holding 100 MB of float data, next to writing and reading the
// same bytes raw, so that the format's cost over plain file input and output shows.
//
// A load's baseline reads the very file the load reads, in blocks, splits it into frames and
// matrices in place and swaps every time and value into tracks' worth of memory kept from one
// iteration to the next: the least any reader of the format must do.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unordered_set>
#include <vector>

#include "../benchfile.h"
#include "rixacontainer.h"
#include "rixasdif.h"

namespace {

// Every benchmark here reuses the memory its previous iteration freed, loads and baselines alike:
// left to its own rules the C library hands large blocks back to the system and takes fresh ones,
// and the time then goes to the system's page faults, not to the code measured.
const bool kMemoryKept = [] {
  mallopt(M_MMAP_THRESHOLD, 256 << 20);
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
  return true;
}();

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

// Baseline of a load: the container file at `path` read in blocks and split in place; each
// frame's time (seconds to ms) and values swapped into the track its stream names, in `frames` x
// `cols` floats and `frames` times per track allocated once and reused by every iteration.
void loadBaseline(benchmark::State &state, const std::string &path, int32_t frames, int32_t cols) {
  benchfile::SdifSplitter splitter;
  std::vector<std::vector<float>> values(kTracks, std::vector<float>((size_t)frames * cols));
  std::vector<std::vector<double>> times(kTracks, std::vector<double>((size_t)frames));
  std::vector<int32_t> size(kTracks);
  for (auto _ : state) {
    std::fill(size.begin(), size.end(), 0);
    splitter.split(path.c_str(), [&](const benchfile::SdifMatrix &m) {
      uint32_t t = m.stream % 10000;
      if (t >= (uint32_t)kTracks || size[t] >= frames || m.cols > (uint32_t)cols || m.rows != 1) return;
      int32_t f = size[t]++;
      times[t][f] = m.time * 1000.0;
      benchfile::swapWords(m.data, m.cols, values[t].data() + (size_t)f * cols);
    });
    for (int32_t t = 0; t < kTracks; t++) {
      benchmark::DoNotOptimize(values[t].data());
      benchmark::DoNotOptimize(times[t].data());
    }
    benchmark::ClobberMemory();
  }
  int64_t kept = 0;
  for (int32_t n : size) kept += n;
  state.counters["frames"] = (double)kept;
}

void BM_LoadContainerBaseline(benchmark::State &state) {
  RixaContainerSt *c = makeContainer();
  std::string path = benchPath("_loadbase.rixa");
  rixaContainer_export(c, -1, path.c_str());
  rixaContainer_delete(c);
  loadBaseline(state, path, kFrames, kCols);
  state.SetBytesProcessed(state.iterations() * kBytes);
  std::remove(path.c_str());
}
BENCHMARK(BM_LoadContainerBaseline)->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------------------------------------
// Many small frames, the common case: 4 time-tagged tracks of 250,000 frames of 4 columns. Each
// iteration loads into a new container (in memory the last one freed).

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

// Baseline: the same container file split and swapped into reused tracks (loadBaseline).
void BM_LoadSmallFramesBaseline(benchmark::State &state) {
  RixaContainerSt *c = makeSmallFrames();
  std::string path = benchPath("_small_loadbase.rixa");
  rixaContainer_export(c, -1, path.c_str());
  rixaContainer_delete(c);
  loadBaseline(state, path, kSmallFrames, kSmallCols);
  state.SetBytesProcessed(state.iterations() * kSmallBytes);
  std::remove(path.c_str());
}
BENCHMARK(BM_LoadSmallFramesBaseline)->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------------------------------------
// A plain SDIF file read into a container (one reading, tracks made from the counts), next to the
// same file split and swapped once into reused tracks.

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

// Baseline: the same plain SDIF file split and swapped into reused tracks (loadBaseline), one
// stream per track as the file holds them.
void BM_ImportPlainSdifBaseline(benchmark::State &state) {
  std::string path = writePlainSdif("_plainbase.sdif");
  loadBaseline(state, path, kSmallFrames, kSmallCols);
  state.SetBytesProcessed(state.iterations() * kSmallBytes);
  std::remove(path.c_str());
}
BENCHMARK(BM_ImportPlainSdifBaseline)->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------------------------------------
// A track of many columns: writing it with unnamed columns (each numbered apart from the others
// in the file's type) next to the same frames with named ones, at several widths so that the
// time per column shows whether it stays flat. Even a bare loop over the names slows per column
// as its tables outgrow the caches, so the write is measured against such a loop over the same
// columns (the baseline).

constexpr int32_t kWideFrames = 16;

RixaContainerSt *makeWide(int32_t cols, bool named) {
  RixaContainerSt *c = rixaContainer_new();
  RixaTrackSt *track = rixaTrack_createEmpty(kWideFrames, 1, cols, 0, 1, 0);
  rixaTrack_append(track, kWideFrames, 1, 1);
  for (int64_t i = 0; i < (int64_t)kWideFrames * cols; i++) track->mxData[i] = (float)i * 0.25f;
  for (int32_t f = 0; f < kWideFrames; f++) track->timeTags[f] = f * 5.0;
  if (named)
    for (int32_t col = 0; col < cols; col++)
      rixaTrack_setMxColName(track, col, gensym(("c" + std::to_string(col)).c_str()));
  rixaContainer_addTrack(c, 0, track, nullptr);
  return c;
}

// Arguments: columns, and 1 for named columns (the baseline).
void BM_SaveManyColumns(benchmark::State &state) {
  const auto cols = int32_t(state.range(0));
  const bool named = state.range(1) != 0;
  RixaContainerSt *c = makeWide(cols, named);
  std::string path = benchPath("_wide.rixa");
  for (auto _ : state) benchmark::DoNotOptimize(rixaContainer_export(c, -1, path.c_str()));
  state.SetItemsProcessed(state.iterations() * cols);
  state.SetLabel(named ? "baseline: named columns" : "unnamed columns");
  std::remove(path.c_str());
  rixaContainer_delete(c);
}
BENCHMARK(BM_SaveManyColumns)
    ->ArgsProduct({{1000, 4000, 16000, 128000, 512000}, {0, 1}})
    ->ArgNames({"cols", "named"})
    ->Unit(benchmark::kMillisecond);

// The baseline: a bare loop that names each column, puts the name in a hash set and appends it
// to a text, as any writer of the columns' names must at least do; written as a competent
// engineer writes it, with the set's buckets and the text reserved for the columns up front, so
// that neither rehashes nor copies as it grows.
void BM_SaveManyColumnsBaseline(benchmark::State &state) {
  const auto cols = int32_t(state.range(0));
  for (auto _ : state) {
    std::unordered_set<std::string> names;
    names.reserve(size_t(cols));
    std::string text;
    text.reserve(size_t(cols) * 9);
    for (int32_t col = 0; col < cols; col++) {
      std::string name = "c" + std::to_string(col);
      text += name;
      text += ' ';
      names.insert(std::move(name));
    }
    benchmark::DoNotOptimize(text.data());
    benchmark::DoNotOptimize(names.size());
  }
  state.SetItemsProcessed(state.iterations() * cols);
  state.SetLabel("baseline: name, reserved hash set and text per column");
}
BENCHMARK(BM_SaveManyColumnsBaseline)
    ->ArgsProduct({{1000, 4000, 16000, 128000, 512000}})
    ->ArgNames({"cols"})
    ->Unit(benchmark::kMillisecond);

}  // namespace
