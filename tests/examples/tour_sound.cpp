// Checks the tour's recorded sound (tour-concat.wav) as a listener would: its first note starts in
// the first block, at the pitch of the note it plays (the A at 440 Hz, whatever the audio rate),
// and nothing clips.
//   tour_sound <wav>   exits 1, saying why, when a check fails
#include <sndfile.h>

#include <cmath>
#include <cstdio>
#include <vector>

int main(int argc, char **argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: tour_sound <wav>\n");
    return 2;
  }
  SF_INFO info{};
  SNDFILE *f = sf_open(argv[1], SFM_READ, &info);
  if (!f || info.channels != 1) {
    std::fprintf(stderr, "tour_sound: cannot read %s as a mono sound\n", argv[1]);
    return 1;
  }
  std::vector<float> s(size_t(info.frames));
  s.resize(size_t(sf_readf_float(f, s.data(), info.frames)));
  sf_close(f);
  const double rate = info.samplerate;
  bool ok = true;

  size_t first = 0;
  while (first < s.size() && std::fabs(s[first]) < 1e-4f) ++first;
  if (first >= 64) {
    std::fprintf(stderr, "tour_sound: the first note starts at %.1f ms, not in the first block\n",
                 first * 1000.0 / rate);
    ok = false;
  }
  size_t over = 0;
  float peak = 0;
  for (float v : s) {
    peak = std::max(peak, std::fabs(v));
    if (std::fabs(v) > 1.0f) ++over;
  }
  if (over > 0) {
    std::fprintf(stderr, "tour_sound: %zu samples clip (peak %.3f)\n", over, peak);
    ok = false;
  }
  // The first note, 20 to 420 ms in, by its zero crossings.
  const size_t from = first + size_t(0.02 * rate), to = first + size_t(0.42 * rate);
  if (to > s.size()) {
    std::fprintf(stderr, "tour_sound: the sound is too short (%zu frames)\n", s.size());
    return 1;
  }
  int crossings = 0;
  for (size_t i = from + 1; i < to; ++i)
    if ((s[i - 1] < 0) != (s[i] < 0)) ++crossings;
  const double hz = crossings / 2.0 / (double(to - from) / rate);
  if (std::fabs(hz - 440.0) > 5.0) {
    std::fprintf(stderr, "tour_sound: the first note sounds at %.1f Hz, not 440 Hz\n", hz);
    ok = false;
  }
  return ok ? 0 : 1;
}
