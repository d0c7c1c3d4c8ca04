// Speed of big-endian matrix writes and reads through a memory-backed file.
#include "sdif/sdif.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// Wraps a memory stream as a library file for both benchmarks, doing the library's global setup on
// the first call only. Each timed iteration opens a stream, makes one bulk call and closes the
// file, so open and close costs count too.
SdifFileP memoryFile(FILE* stream) {
  static bool ready = false;
  if (!ready) {
    SdifCreateThreadKeys();
    SdifInitMachineType();
    gSdifInitialised = 1;
    ready = true;
  }
  SdifFileP file = SdifFOpen("bench", ePredefinedTypes);
  file->Stream = stream;
  return file;
}

void BM_WriteFloat4(benchmark::State& state) {
  std::vector<SdifFloat4> values((size_t)state.range(0), 0.5f);
  for (auto _ : state) {
    char* data = nullptr;
    size_t size = 0;
    SdifFileP file = memoryFile(open_memstream(&data, &size));
    benchmark::DoNotOptimize(SdiffWriteFloat4(values.data(), values.size(), file));
    SdifFClose(file);
    // open_memstream allocates this buffer and leaves it to the caller, so it is freed each
    // iteration, after the close.
    free(data);
  }
  state.SetBytesProcessed(state.iterations() * state.range(0) * 4);
}
BENCHMARK(BM_WriteFloat4)->Arg(1024)->Arg(1 << 16);

void BM_ReadFloat8(benchmark::State& state) {
  // Eight 0x3F bytes form the same finite double, about 0.00048, in either byte order.
  std::vector<unsigned char> bytes((size_t)state.range(0) * 8, 0x3F);
  std::vector<SdifFloat8> values((size_t)state.range(0));
  for (auto _ : state) {
    SdifFileP file = memoryFile(fmemopen(bytes.data(), bytes.size(), "r"));
    benchmark::DoNotOptimize(SdiffReadFloat8(values.data(), values.size(), file));
    SdifFClose(file);
  }
  state.SetBytesProcessed(state.iterations() * state.range(0) * 8);
}
BENCHMARK(BM_ReadFloat8)->Arg(1024)->Arg(1 << 16);

}  // namespace
