// Makes the tour's example sound, rixa-tones.wav: four plucked notes of an A major arpeggio, one
// every 500 ms, mono, 16 bits at 22050 Hz.
//   make-tones <file>          writes the file
//   make-tones --check <file>  exits 1 unless the file holds the same sound (within one step)
#include <sndfile.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr int kRate = 22050;
constexpr int kNoteFrames = kRate / 2;
constexpr double kFrequencies[] = {220.0, 277.1826, 329.6276, 440.0};

std::vector<short> tones() {
  std::vector<short> out;
  for (double f : kFrequencies) {
    for (int i = 0; i < kNoteFrames; ++i) {
      const double t = double(i) / kRate;
      // A short rise against clicks, then an exponential decay; the octave gives it some colour.
      const double envelope = std::min(1.0, t / 0.005) * std::exp(-4.0 * t);
      const double v = 0.6 * envelope * (std::sin(2 * M_PI * f * t) + 0.3 * std::sin(4 * M_PI * f * t));
      out.push_back(short(std::lround(v * 32767.0)));
    }
  }
  return out;
}

}  // namespace

int main(int argc, char **argv) {
  const bool check = argc == 3 && !std::strcmp(argv[1], "--check");
  if (argc != 2 && !check) {
    std::fprintf(stderr, "usage: make-tones [--check] <file>\n");
    return 2;
  }
  const char *path = argv[argc - 1];
  const std::vector<short> samples = tones();
  SF_INFO info{};
  if (check) {
    SNDFILE *f = sf_open(path, SFM_READ, &info);
    if (!f) return std::fprintf(stderr, "cannot read %s\n", path), 1;
    std::vector<short> read(samples.size() + 1);
    const sf_count_t n = sf_read_short(f, read.data(), sf_count_t(read.size()));
    sf_close(f);
    if (info.samplerate != kRate || info.channels != 1 || n != sf_count_t(samples.size()))
      return std::fprintf(stderr, "%s: not the example sound's shape\n", path), 1;
    for (size_t i = 0; i < samples.size(); ++i)
      if (std::abs(read[i] - samples[i]) > 1)
        return std::fprintf(stderr, "%s: differs at frame %zu\n", path, i), 1;
    return 0;
  }
  info.samplerate = kRate;
  info.channels = 1;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE *f = sf_open(path, SFM_WRITE, &info);
  if (!f) return std::fprintf(stderr, "cannot write %s\n", path), 1;
  const bool ok = sf_write_short(f, samples.data(), sf_count_t(samples.size())) == sf_count_t(samples.size());
  sf_close(f);
  return ok ? 0 : 1;
}
