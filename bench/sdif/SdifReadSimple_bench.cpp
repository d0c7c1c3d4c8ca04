// Writing and reading a 100 MB file of Float4 matrices through the library, next to a raw read
// of the same file with byte swapping, so that the library's share can be quoted.
#include "sdif/SdifLib.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr SdifUInt4 kRows = 256, kCols = 100;                   // 100 KiB of data per matrix
constexpr int kFrames = (100 << 20) / (kRows * kCols * 4);       // 100 MiB of data in all

std::string benchPath() { return "/tmp/sdif-bench-" + std::to_string(getpid()) + ".sdif"; }

void init() {
  static bool done = false;
  if (done) return;
  done = true;
  SdifStdErr = tmpfile();
  SdifGenInit("");
}

size_t writeFile(const std::string& name) {
  std::vector<float> data(kRows * kCols);
  for (size_t i = 0; i < data.size(); ++i) data[i] = (float)i;
  SdifFileP f = SdifFOpen(name.c_str(), eWriteFile);
  size_t bytes = SdifFWriteGeneralHeader(f) + SdifFWriteAllASCIIChunks(f);
  for (int i = 0; i < kFrames; ++i)
    bytes += SdifFWriteFrameAndOneMatrix(f, SdifStringToSignature("1TRC"), 1, i * 0.01,
                                         SdifStringToSignature("1TRC"), Float4, kRows, kCols, data.data());
  SdifFClose(f);
  return bytes;
}

void BM_WriteFloat4File(benchmark::State& state) {
  init();
  std::string name = benchPath();
  size_t bytes = 0;
  for (auto _ : state) bytes = writeFile(name);
  state.SetBytesProcessed((int64_t)bytes * state.iterations());
  unlink(name.c_str());
}
BENCHMARK(BM_WriteFloat4File)->Unit(benchmark::kMillisecond);

int sumFirst(SdifFileP f, int, void* user) {
  *static_cast<double*>(user) += static_cast<const float*>(SdifFCurrMatrixDataPointer(f))[0];
  return 1;
}

void BM_ReadFloat4File(benchmark::State& state) {
  init();
  std::string name = benchPath();
  writeFile(name);
  size_t bytes = 0;
  for (auto _ : state) {
    double sum = 0;
    bytes = SdifReadSimple(name.c_str(), sumFirst, &sum);
    benchmark::DoNotOptimize(sum);
  }
  state.SetBytesProcessed((int64_t)bytes * state.iterations());
  unlink(name.c_str());
}
BENCHMARK(BM_ReadFloat4File)->Unit(benchmark::kMillisecond);

// The floor: the same bytes read with fread into one buffer and swapped in place.
void BM_RawReadWithSwap(benchmark::State& state) {
  init();
  std::string name = benchPath();
  writeFile(name);
  std::vector<uint32_t> buffer(1 << 16);
  size_t total = 0;
  for (auto _ : state) {
    FILE* f = fopen(name.c_str(), "rb");
    total = 0;
    size_t got;
    while ((got = fread(buffer.data(), 4, buffer.size(), f)) > 0) {
      for (size_t i = 0; i < got; ++i) buffer[i] = __builtin_bswap32(buffer[i]);
      total += got * 4;
    }
    fclose(f);
    benchmark::DoNotOptimize(buffer.data());
  }
  state.SetBytesProcessed((int64_t)total * state.iterations());
  unlink(name.c_str());
}
BENCHMARK(BM_RawReadWithSwap)->Unit(benchmark::kMillisecond);

}  // namespace
