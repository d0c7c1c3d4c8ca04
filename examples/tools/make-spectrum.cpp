// Makes the tour's spectrum track, rixa-tones-spectrum.txt, from rixa-tones.wav: a short-time
// spectrum of the sound as plain text, one line a frame, read by a holder as a sampled track.
// Frames are centred every 256 samples (11.6 ms at 22050 Hz), each a 1024-sample Hann window
// (zeros past the sound's ends), and hold the first 64 bins of its discrete Fourier transform
// (0 to 1357 Hz at 22050 Hz). A bin's level is in dB above -60 dB of the loudest bin of the sound,
// as an integer from 0 (-60 dB or less) to 60 (the loudest).
//   make-spectrum <sound> <text>          writes the text
//   make-spectrum --check <sound> <text>  exits 1 unless the text holds the same spectrum (within 1)
#include <sndfile.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kWindow = 1024;
constexpr int kHop = 256;
constexpr int kBins = 64;
constexpr double kFloorDb = -60.0;

bool readMono(const char *path, std::vector<double> &out) {
  SF_INFO info{};
  SNDFILE *f = sf_open(path, SFM_READ, &info);
  if (!f) return false;
  if (info.channels < 1 || info.frames < 0) {
    sf_close(f);
    return false;
  }
  std::vector<double> interleaved(size_t(info.frames) * size_t(info.channels));
  const sf_count_t n = sf_readf_double(f, interleaved.data(), info.frames);
  sf_close(f);
  out.assign(size_t(n), 0.0);
  // Channels are mixed down: the tour's sound has one.
  for (sf_count_t i = 0; i < n; ++i)
    for (int c = 0; c < info.channels; ++c) out[size_t(i)] += interleaved[size_t(i) * info.channels + c];
  for (double &v : out) v /= info.channels;
  return true;
}

// Magnitudes of the first kBins bins of every frame, frame after frame.
std::vector<double> magnitudes(const std::vector<double> &s, int &frames) {
  frames = int((s.size() + kHop - 1) / kHop);
  std::vector<double> window(kWindow), cosines(kWindow), sines(kWindow);
  for (int n = 0; n < kWindow; ++n) {
    window[size_t(n)] = 0.5 - 0.5 * std::cos(2.0 * M_PI * n / kWindow);
    cosines[size_t(n)] = std::cos(2.0 * M_PI * n / kWindow);
    sines[size_t(n)] = std::sin(2.0 * M_PI * n / kWindow);
  }
  std::vector<double> out(size_t(frames) * kBins), x(kWindow);
  for (int f = 0; f < frames; ++f) {
    const long start = long(f) * kHop - kWindow / 2;
    for (int n = 0; n < kWindow; ++n) {
      const long i = start + n;
      x[size_t(n)] = i >= 0 && i < long(s.size()) ? s[size_t(i)] * window[size_t(n)] : 0.0;
    }
    for (int k = 0; k < kBins; ++k) {
      double re = 0.0, im = 0.0;
      for (int n = 0; n < kWindow; ++n) {
        const size_t phase = size_t(k) * size_t(n) % kWindow;  // the table's index of k n / N turns
        re += x[size_t(n)] * cosines[phase];
        im -= x[size_t(n)] * sines[phase];
      }
      out[size_t(f) * kBins + size_t(k)] = std::sqrt(re * re + im * im);
    }
  }
  return out;
}

std::vector<int> levels(const std::vector<double> &m) {
  double peak = 0.0;
  for (double v : m) peak = std::max(peak, v);
  std::vector<int> out;
  for (double v : m) {
    const double db = v > 0.0 && peak > 0.0 ? 20.0 * std::log10(v / peak) : kFloorDb;
    out.push_back(int(std::lround(std::max(db, kFloorDb) - kFloorDb)));
  }
  return out;
}

}  // namespace

int main(int argc, char **argv) {
  const bool check = argc == 4 && !std::strcmp(argv[1], "--check");
  if (argc != 3 && !check) {
    std::fprintf(stderr, "usage: make-spectrum [--check] <sound> <text>\n");
    return 2;
  }
  const char *soundPath = argv[argc - 2], *textPath = argv[argc - 1];
  std::vector<double> sound;
  if (!readMono(soundPath, sound)) return std::fprintf(stderr, "cannot read %s\n", soundPath), 1;
  int frames = 0;
  const std::vector<int> expected = levels(magnitudes(sound, frames));
  if (check) {
    FILE *f = std::fopen(textPath, "r");
    if (!f) return std::fprintf(stderr, "cannot read %s\n", textPath), 1;
    std::vector<int> read;
    int v;
    while (std::fscanf(f, "%d", &v) == 1) read.push_back(v);
    std::fclose(f);
    if (read.size() != expected.size())
      return std::fprintf(stderr, "%s: %zu levels, not %zu\n", textPath, read.size(), expected.size()), 1;
    for (size_t i = 0; i < read.size(); ++i)
      if (std::abs(read[i] - expected[i]) > 1)
        return std::fprintf(stderr, "%s: differs at frame %zu, bin %zu\n", textPath, i / kBins, i % kBins), 1;
    return 0;
  }
  FILE *f = std::fopen(textPath, "w");
  if (!f) return std::fprintf(stderr, "cannot write %s\n", textPath), 1;
  for (int fr = 0; fr < frames; ++fr) {
    std::string line;
    for (int k = 0; k < kBins; ++k) {
      if (k) line += ' ';
      line += std::to_string(expected[size_t(fr) * kBins + size_t(k)]);
    }
    line += '\n';
    std::fputs(line.c_str(), f);
  }
  return std::fclose(f) == 0 ? 0 : 1;
}
