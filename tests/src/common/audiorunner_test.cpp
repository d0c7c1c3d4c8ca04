// The runner plays a known sine through a buffer~ and a signal object for one second of audio and
// records it: the output matches the expected lines and the recording holds every sample.
#include <gtest/gtest.h>
#include <sndfile.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "runnertest.h"

using runnertest::golden;
using runnertest::playScript;

namespace {

std::vector<float> readMono(const std::string &path, SF_INFO *info) {
  *info = SF_INFO{};
  SNDFILE *f = sf_open(path.c_str(), SFM_READ, info);
  std::vector<float> samples;
  if (!f) return samples;
  samples.resize(size_t(info->frames) * size_t(info->channels));
  samples.resize(size_t(sf_readf_float(f, samples.data(), info->frames)) * size_t(info->channels));
  sf_close(f);
  return samples;
}

}  // namespace

TEST(AudioRunner, SineThroughBufferIsRecordedWhole) {
  char folderTemplate[] = "/tmp/rixa-audio-XXXXXX";
  ASSERT_NE(mkdtemp(folderTemplate), nullptr);
  std::string folder = folderTemplate;

  // A 441 Hz sine of 1.5 s at 44100 Hz, mono, 32-bit float: exact through the whole path.
  const int kRate = 44100, kFrames = 66150;
  std::vector<float> sine(kFrames);
  for (int i = 0; i < kFrames; ++i) sine[size_t(i)] = float(0.5 * std::sin(2 * M_PI * 441.0 * i / kRate));
  SF_INFO info{};
  info.samplerate = kRate;
  info.channels = 1;
  info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
  SNDFILE *f = sf_open((folder + "/sine.wav").c_str(), SFM_WRITE, &info);
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(sf_writef_float(f, sine.data(), kFrames), kFrames);
  sf_close(f);

  int status = -1;
  std::string output = playScript(folder, "audiorunner", PLAY_MODULE_PATH, &status);
  EXPECT_EQ(output, golden("audiorunner")) << "runner output differs from audiorunner.golden";
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1) << "the script's bad lines make the run fail";

  // One second is 689 whole blocks of 64: every one of their samples is the sine's.
  std::vector<float> recorded = readMono(folder + "/played.wav", &info);
  EXPECT_EQ(info.channels, 1);
  EXPECT_EQ(info.samplerate, kRate);
  ASSERT_EQ(recorded.size(), size_t(689 * 64)) << "the blocks that fit in one second";
  size_t differing = 0;
  for (size_t i = 0; i < recorded.size(); ++i) differing += recorded[i] != sine[i];
  EXPECT_EQ(differing, 0u) << "samples lost or changed between the file, the buffer and the recording";
  // The second recording starts after the first second and keeps playing where it was.
  std::vector<float> later = readMono(folder + "/later.wav", &info);
  ASSERT_EQ(later.size(), size_t(2 * (1033 - 689) * 64)) << "two channels of the blocks that end by 1.5 s";
  for (size_t i = 0; i < later.size() / 2; ++i) {
    size_t frame = 689 * 64 + i;
    float want = frame < sine.size() ? sine[frame] : 0.0f;
    ASSERT_EQ(later[2 * i], want) << "frame " << frame;
    ASSERT_EQ(later[2 * i + 1], want) << "the same outlet twice gives two equal channels";
  }
  std::system(("rm -rf " + folder).c_str());
}
