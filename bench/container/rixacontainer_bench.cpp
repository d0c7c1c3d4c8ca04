// Adding many named tracks to a container, one at a time as an import does, next to keeping the
// same tracks in a plain growing array with a hash of their names. The tracks are made before the
// clock runs, so both measure only the keeping. Run at several sizes so that the time per track
// shows whether it stays flat.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "rixacontainer.h"

namespace {

const std::vector<t_symbol *> &names(int64_t n) {
  static std::vector<t_symbol *> made;
  while (static_cast<int64_t>(made.size()) < n)
    made.push_back(gensym(("track" + std::to_string(made.size())).c_str()));
  return made;
}

RixaTrackSt *smallTrack() { return rixaTrack_createEmpty(1, 1, 1, 0, 1, 0); }

std::vector<RixaTrackSt *> tracks(int64_t n) {
  std::vector<RixaTrackSt *> made;
  for (int64_t i = 0; i < n; i++) made.push_back(smallTrack());
  return made;
}

// Times keeping n fresh named tracks; keep(tracks, names) returns the cleanup, run off the clock.
template <class Keep>
void timeKeeping(benchmark::State &state, Keep keep) {
  const int64_t n = state.range(0);
  const std::vector<t_symbol *> &symbols = names(n);
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<RixaTrackSt *> made = tracks(n);
    state.ResumeTiming();
    auto cleanup = keep(made, symbols);
    state.PauseTiming();
    cleanup();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * n);
  state.SetComplexityN(n);
}

void BM_ContainerAddNamedTracks(benchmark::State &state) {
  timeKeeping(state, [](const std::vector<RixaTrackSt *> &made, const std::vector<t_symbol *> &symbols) {
    RixaContainerSt *c = rixaContainer_new();
    for (size_t i = 0; i < made.size(); i++) rixaContainer_addTrackSilently(c, 0, made[i], symbols[i]);
    benchmark::DoNotOptimize(c->numTracks);
    return [c] { rixaContainer_delete(c); };
  });
}
BENCHMARK(BM_ContainerAddNamedTracks)
    ->RangeMultiplier(4)
    ->Range(1 << 12, 1 << 18)
    ->Complexity()
    ->Unit(benchmark::kMillisecond);

// Baseline: the same tracks retained, named and kept in a growing array with a name hash.
void BM_ArrayAddNamedTracks(benchmark::State &state) {
  timeKeeping(state, [](const std::vector<RixaTrackSt *> &made, const std::vector<t_symbol *> &symbols) {
    auto kept = std::make_shared<std::vector<RixaTrackSt *>>();
    std::unordered_map<t_symbol *, int32_t> byName;
    for (size_t i = 0; i < made.size(); i++) {
      RixaTrackSt *t = made[i];
      rixaTrack_retain(t);
      t->name = symbols[i];
      byName.try_emplace(t->name, int32_t(kept->size()));
      kept->push_back(t);
    }
    benchmark::DoNotOptimize(kept->data());
    return [kept] {
      for (RixaTrackSt *t : *kept) rixaTrack_release(t);
    };
  });
}
BENCHMARK(BM_ArrayAddNamedTracks)
    ->RangeMultiplier(4)
    ->Range(1 << 12, 1 << 18)
    ->Complexity()
    ->Unit(benchmark::kMillisecond);

// Looking every track up by name in a container of n tracks.
void BM_ContainerFindByName(benchmark::State &state) {
  const int64_t n = state.range(0);
  const std::vector<t_symbol *> &symbols = names(n);
  RixaContainerSt *c = rixaContainer_new();
  for (int64_t i = 0; i < n; i++) rixaContainer_addTrackSilently(c, 0, smallTrack(), symbols[size_t(i)]);
  for (auto _ : state)
    for (int64_t i = 0; i < n; i++)
      benchmark::DoNotOptimize(rixaContainer_getTrackIndexByName(c, symbols[size_t(i)]));
  state.SetItemsProcessed(state.iterations() * n);
  rixaContainer_delete(c);
}
BENCHMARK(BM_ContainerFindByName)->Arg(1 << 17)->Unit(benchmark::kMillisecond);

}  // namespace
