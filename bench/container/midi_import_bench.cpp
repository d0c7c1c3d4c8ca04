// MIDI import of a large file: 16 music tracks, 200k events, written with our own writer.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "midifile.h"
#include "rixacontainer.h"
#include "rixamidi.h"

namespace {

// Times the import against a bare read of the same generated file. Whichever benchmark runs first
// has largeFile() write it before the timed loop starts; later calls reuse the stored path, so
// writing stays off the clock.
const int kTracks = 16;
// 12500 is a multiple of 4, so the 3125 groups of four messages match the item totals; another
// count would overshoot them.
const int kEventsPerTrack = 200000 / kTracks;

const std::string &largeFile() {
  static const std::string path = [] {
    std::string p = "/tmp/rixa_midi_import_bench_" + std::to_string(getpid()) + ".mid";
    // One file per process, removed when it ends.
    static struct Remover {
      std::string path;
      ~Remover() { std::remove(path.c_str()); }
    } remover{p};
    MidiFileSt *f = midifile_open_write(p.c_str());
    // The extra track is the one holding only the tempo, so this count must match the track
    // begin/end pairs below.
    midifile_write_header(f, 1, kTracks + 1, 480);
    midifile_write_track_begin(f);
    midifile_write_tempo(f, 0, 500000);
    midifile_write_track_end(f);
    for (int t = 0; t < kTracks; ++t) {
      midifile_write_track_begin(f);
      const int channel = 1 + t;
      double ms = 0;
      for (int e = 0; e < kEventsPerTrack; e += 4) {
        // Keys cycle through 36 to 83: e = 188 gives 83, e = 192 wraps to 36.
        const int key = 36 + (e / 4) % 48;
        midifile_write_channel_message(f, ms, 0, channel, key, 90);
        midifile_write_channel_message(f, ms + 5, 2, channel, 7, (e / 4) % 128);
        midifile_write_channel_message(f, ms + 10, 5, channel, 0, 64 + (e / 4) % 32);
        // Velocity 0 ends the note, 25 ms before the next group starts.
        midifile_write_channel_message(f, ms + 100, 0, channel, key, 0);
        ms += 125;
      }
      midifile_write_track_end(f);
    }
    midifile_close(f);
    return p;
  }();
  return path;
}

void BM_MidiImport(benchmark::State &state) {
  const std::string &path = largeFile();
  for (auto _ : state) {
    // A fresh container keeps tracks from piling up across iterations; its creation and deletion
    // are timed too.
    RixaContainerSt *c = rixaContainer_new();
    benchmark::DoNotOptimize(rixaContainer_importMIDI(c, 0, "m", path.c_str(), ""));
    rixaContainer_delete(c);
  }
  state.SetItemsProcessed(state.iterations() * kTracks * kEventsPerTrack);
}
BENCHMARK(BM_MidiImport)->Unit(benchmark::kMillisecond);

// The reader alone, with no callbacks: the floor under the import's two passes.
void BM_MidiReadOnly(benchmark::State &state) {
  const std::string &path = largeFile();
  for (auto _ : state) {
    MidiFileSt *f = midifile_open_read(path.c_str());
    benchmark::DoNotOptimize(midifile_read(f));
    midifile_close(f);
  }
  state.SetItemsProcessed(state.iterations() * kTracks * kEventsPerTrack);
}
BENCHMARK(BM_MidiReadOnly)->Unit(benchmark::kMillisecond);

}  // namespace
