// A buffer~ reading a long sound file, against a bare libsndfile read of the same file into memory
// sized from its frame count: time, and the memory the read takes at its peak over its samples.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sndfile.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "host/host.h"
#include "host/testing.h"

namespace {

constexpr int kRate = 44100, kChannels = 2;

// A 16-bit stereo WAV of `seconds`, made once per length.
const std::string &soundFile(int seconds) {
  static std::string paths[2];
  std::string &path = paths[seconds > 60 ? 1 : 0];
  if (!path.empty()) return path;
  path = "/tmp/rixa-bench-buffer-" + std::to_string(getpid()) + "-" + std::to_string(seconds) + ".wav";
  SF_INFO info{};
  info.samplerate = kRate;
  info.channels = kChannels;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE *f = sf_open(path.c_str(), SFM_WRITE, &info);
  std::vector<float> block(size_t(kRate) * kChannels);
  for (size_t i = 0; i < block.size(); i++) block[i] = float((i * 7919) % 2000) / 2000.0f - 0.5f;
  for (int s = 0; s < seconds; s++) sf_writef_float(f, block.data(), kRate);
  sf_close(f);
  std::atexit([] {
    for (const std::string &p : paths)
      if (!p.empty()) std::remove(p.c_str());
  });
  return path;
}

// Resident memory now, and at its peak since the last reset, in bytes (Linux).
long long statusBytes(const char *key) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.compare(0, std::strlen(key), key) == 0)
      return std::atoll(line.c_str() + std::strlen(key)) * 1024;
  return -1;
}
void resetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

// Blocks of a megabyte and more come straight from the system and go back to it when freed, so
// that one read's peak is not hidden in memory an earlier one left to the heap.
const int kFixedMmapThreshold = mallopt(M_MMAP_THRESHOLD, 1 << 20);

t_object *newBuffer() {
  t_atom args[2];
  atom_setsym(&args[0], gensym("bench"));
  atom_setlong(&args[1], kChannels);
  return static_cast<t_object *>(object_new_typed(CLASS_BOX, gensym("buffer~"), 2, args));
}

// The peak memory over the samples' bytes, as a counter.
void countPeak(benchmark::State &state, long long before, long long peak, long long frames) {
  double samples = double(frames) * kChannels * sizeof(float);
  if (before >= 0 && peak >= 0) state.counters["peak_over_samples"] = double(peak - before) / samples;
  state.counters["samples_MB"] = samples / 1e6;
}

void BM_BufferRead(benchmark::State &state) {
  hosttest::setMainThread();
  const std::string &path = soundFile(int(state.range(0)));
  long long before = -1, peak = -1, frames = 0;
  for (auto _ : state) {
    state.PauseTiming();
    t_object *b = newBuffer();
    resetPeak();
    before = statusBytes("VmRSS:");
    t_atom a;
    atom_setsym(&a, gensym(path.c_str()));
    state.ResumeTiming();
    object_method_typed(b, gensym("read"), 1, &a, nullptr);
    state.PauseTiming();
    peak = statusBytes("VmHWM:");
    frames = reinterpret_cast<t_buffer *>(b)->b_frames;
    object_free(b);
    state.ResumeTiming();
  }
  countPeak(state, before, peak, frames);
}
BENCHMARK(BM_BufferRead)->Arg(60)->Arg(600)->Unit(benchmark::kMillisecond)->UseRealTime();

// The baseline: the file read by libsndfile alone, into memory sized from its frame count.
void BM_BufferReadBaseline(benchmark::State &state) {
  const std::string &path = soundFile(int(state.range(0)));
  long long before = -1, peak = -1, frames = 0;
  for (auto _ : state) {
    state.PauseTiming();
    resetPeak();
    before = statusBytes("VmRSS:");
    state.ResumeTiming();
    SF_INFO info{};
    SNDFILE *f = sf_open(path.c_str(), SFM_READ, &info);
    auto *samples =
        static_cast<float *>(std::malloc(size_t(info.frames) * size_t(info.channels) * sizeof(float)));
    frames = sf_readf_float(f, samples, info.frames);
    sf_close(f);
    benchmark::DoNotOptimize(samples);
    state.PauseTiming();
    peak = statusBytes("VmHWM:");
    std::free(samples);
    state.ResumeTiming();
  }
  countPeak(state, before, peak, frames);
}
BENCHMARK(BM_BufferReadBaseline)->Arg(60)->Arg(600)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
