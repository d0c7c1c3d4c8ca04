// Cost of one audio block of rixa.concat~ with 1, 64 and 500 overlapping grains at vector sizes 64
// and 1024, as a real-time factor (audio time rendered per time spent), beside a bare loop that
// adds the same grains' samples into the output; and the object's memory at its defaults.
#include <benchmark/benchmark.h>
#include <sndfile.h>
#include <unistd.h>

#include <cmath>
#include <string>
#include <vector>

#include "host/host.h"
#include "host/testing.h"
#include "rixaondrel.h"

namespace {

constexpr double kRate = 44100;
constexpr int kBlocksPerCall = 16;  // blocks per hand-over to the audio thread

void message(t_object *x, const std::string &line) {
  long ac = 0;
  t_atom *av = nullptr;
  atom_setparse(&ac, &av, line.c_str());
  if (ac > 0) object_method_typed(x, av[0].a_w.w_sym, ac - 1, av + 1, nullptr);
  sysmem_freeptr(av);
}

t_object *make(const char *className, const std::string &args) {
  long ac = 0;
  t_atom *av = nullptr;
  atom_setparse(&ac, &av, args.c_str());
  auto *x = static_cast<t_object *>(object_new_typed(CLASS_BOX, gensym(className), ac, av));
  sysmem_freeptr(av);
  return x;
}

// A holder with 50 markers 100 ms apart over 5 s of sound, a buffer~ of the same name, and the
// modules loaded once.
struct Scene {
  t_object *holder = nullptr, *buffer = nullptr;
  std::string file;
  Scene() {
    hosttest::setMainThread();
    module_load(RIXA_TOVEL_MODULE);
    module_load(RIXA_CONCAT_MODULE);
    char dir[] = "/tmp/rixa-bench-XXXXXX";
    file = std::string(mkdtemp(dir) ? dir : "/tmp") + "/sound.wav";
    SF_INFO info{};
    info.samplerate = int(kRate);
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    std::vector<float> samples(size_t(5 * kRate));
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = float(std::sin(0.01 * double(i)));
    if (SNDFILE *f = sf_open(file.c_str(), SFM_WRITE, &info)) {
      sf_writef_float(f, samples.data(), sf_count_t(samples.size()));
      sf_close(f);
    }
    holder = make("tovel", "@name benchsound");
    message(holder, "addtrack markers 64 1 @timetagged yes");
    std::string append = "track markers append";
    for (int i = 0; i < 50; ++i) append += " " + std::to_string(i * 100) + " 0";
    message(holder, append);
    buffer = make("buffer~", "benchsound");
    message(buffer, "read " + file);
    hosttest::takeConsole();
  }
};

Scene &scene() {
  static Scene s;
  return s;
}

// Grains of `grains` ms one every ms, so that that many overlap in steady state.
void BM_ConcatBlock(benchmark::State &state) {
  scene();
  const int grains = int(state.range(0));
  const long n = long(state.range(1));
  t_object *x = make("rixa.concat~", "2 benchsound markers @markerchange 0");
  message(x, "duration " + std::to_string(grains));
  message(x, "period 1");
  hosttest::startAudio(kRate, n);
  hosttest::runAudioBlocks(long(std::ceil(grains * kRate / 1000.0 / double(n))) + 2);
  for (auto _ : state) hosttest::runAudioBlocks(kBlocksPerCall);
  hosttest::stopAudio();
  object_free(x);
  hosttest::advanceClock(1);
  hosttest::takeOutput();
  const double audioSeconds = double(state.iterations()) * kBlocksPerCall * double(n) / kRate;
  state.counters["realtime"] = benchmark::Counter(audioSeconds, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ConcatBlock)
    ->ArgsProduct({{1, 64, 500}, {64, 1024}})
    ->ArgNames({"grains", "vector"})
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

// Baseline: the same grains' samples read, scaled and added into two outputs, block after block.
void BM_BareGrainSum(benchmark::State &state) {
  const int grains = int(state.range(0));
  const int n = int(state.range(1));
  std::vector<float> source(size_t(5 * kRate), 0.25f), out0(static_cast<size_t>(n)),
      out1(static_cast<size_t>(n));
  size_t at = 0;
  for (auto _ : state) {
    for (int b = 0; b < kBlocksPerCall; ++b) {
      for (int g = 0; g < grains; ++g) {
        const float *src = source.data() + (at + size_t(g) * 44) % (source.size() - size_t(n));
        for (int k = 0; k < n; ++k) {
          out0[size_t(k)] += 0.5f * src[k];
          out1[size_t(k)] += 0.5f * src[k];
        }
      }
      at = (at + size_t(n)) % (source.size() - size_t(n));
    }
    benchmark::DoNotOptimize(out0.data());
    benchmark::DoNotOptimize(out1.data());
  }
  const double audioSeconds = double(state.iterations()) * kBlocksPerCall * double(n) / kRate;
  state.counters["realtime"] = benchmark::Counter(audioSeconds, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BareGrainSum)->ArgsProduct({{1, 64, 500}, {64, 1024}})->ArgNames({"grains", "vector"});

// Memory of one object at its defaults (5 s grains, stereo, vector 64, 44100 Hz): the record and
// the grain buffer and ring it makes at the DSP start.
void BM_ConcatMemory(benchmark::State &state) {
  scene();
  t_object *x = make("rixa.concat~", "2 benchsound markers");
  hosttest::startAudio(kRate, 64);
  const OndrelSt &e = reinterpret_cast<RixaOndrelSt *>(x)->engine;
  const double bytes = double(sizeof(RixaOndrelSt)) +
                       double(ondrel_grainBufferSize(e.maxGrainFrames, e.maxGrainChannels)) * sizeof(float) +
                       double(e.ringLength) * e.ringChannels * sizeof(float);
  for (auto _ : state) benchmark::DoNotOptimize(bytes);
  hosttest::stopAudio();
  object_free(x);
  state.counters["bytes"] = bytes;
}
BENCHMARK(BM_ConcatMemory)->Iterations(1);

}  // namespace
