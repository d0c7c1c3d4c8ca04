// Track frame moves and the four time searches on large tracks.
#include "rixatrack.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace {

const int32_t kFrames = 1 << 20;

void BM_Append1M(benchmark::State &state) {
  RixaTrackSt *t = rixaTrack_createEmpty(kFrames, 1, 4, RIXA_NONNUM_LABEL, 1, 0);
  for (auto _ : state) {
    rixaTrack_clear(t);
    for (int32_t i = 0; i < kFrames; i++) rixaTrack_append(t, 1, 1, 1);
    benchmark::DoNotOptimize(t->size);
  }
  state.SetItemsProcessed(state.iterations() * kFrames);
  rixaTrack_delete(t);
}
BENCHMARK(BM_Append1M)->Unit(benchmark::kMillisecond);

void BM_InsertAtFrontOf1M(benchmark::State &state) {
  RixaTrackSt *t = rixaTrack_createEmpty(kFrames + 1, 1, 4, RIXA_NONNUM_LABEL, 1, 0);
  rixaTrack_append(t, kFrames, 1, 1);
  for (auto _ : state) {
    rixaTrack_insert(t, 0, 1, 1, 1);
    state.PauseTiming();
    rixaTrack_remove(t, kFrames, 1);  // back to 1M frames; removing the last frame moves nothing
    state.ResumeTiming();
  }
  rixaTrack_delete(t);
}
BENCHMARK(BM_InsertAtFrontOf1M)->Unit(benchmark::kMicrosecond);

// 1M irregular time tags; 4096 query times spread over the track, and 4096 close together in
// increasing order as a caller moving through time asks them.
struct SearchData {
  RixaTrackSt *track;
  std::vector<double> spread, moving;
  SearchData() {
    track = rixaTrack_createEmpty(kFrames, 1, 1, 0, 1, 0);
    rixaTrack_append(track, kFrames, 1, 1);
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> step(0.1, 1.9);
    double t = 0;
    for (int32_t i = 0; i < kFrames; i++) track->timeTags[i] = t += step(rng);
    std::uniform_real_distribution<double> at(0, t);
    for (int i = 0; i < 4096; i++) spread.push_back(at(rng));
    for (int i = 0; i < 4096; i++) moving.push_back(t / 3 + i * 2.5);
  }
};
SearchData &data() {
  static SearchData d;
  return d;
}

template <int Which>
int32_t search(const RixaTrackSt *t, double time, int32_t hint) {
  double f;
  switch (Which) {
  case 0: return rixaTrack_getCurrentIndex(t, time, hint);
  case 1: return rixaTrack_getNextIndex(t, time, hint);
  case 2: return rixaTrack_getNearestIndex(t, time, hint);
  default: return rixaTrack_getInterIndex(t, time, hint, &f);
  }
}

// Without a hint every search starts from the linear estimate; with one, from the last result
// of a caller moving forward through time.
template <int Which, bool Hinted>
void BM_Search(benchmark::State &state) {
  SearchData &d = data();
  const std::vector<double> &times = Hinted ? d.moving : d.spread;
  int32_t hint = -1;
  size_t k = 0;
  for (auto _ : state) {
    int32_t i = search<Which>(d.track, times[k], Hinted ? hint : -1);
    if (Hinted) hint = i < 0 ? 0 : i;
    if (++k == times.size()) {
      k = 0;
      hint = -1;
    }
    benchmark::DoNotOptimize(i);
  }
}
BENCHMARK_TEMPLATE(BM_Search, 0, false)->Name("BM_CurrentIndex/nohint");
BENCHMARK_TEMPLATE(BM_Search, 0, true)->Name("BM_CurrentIndex/hint");
BENCHMARK_TEMPLATE(BM_Search, 1, false)->Name("BM_NextIndex/nohint");
BENCHMARK_TEMPLATE(BM_Search, 1, true)->Name("BM_NextIndex/hint");
BENCHMARK_TEMPLATE(BM_Search, 2, false)->Name("BM_NearestIndex/nohint");
BENCHMARK_TEMPLATE(BM_Search, 2, true)->Name("BM_NearestIndex/hint");
BENCHMARK_TEMPLATE(BM_Search, 3, false)->Name("BM_InterIndex/nohint");
BENCHMARK_TEMPLATE(BM_Search, 3, true)->Name("BM_InterIndex/hint");

}  // namespace
