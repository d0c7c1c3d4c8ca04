// Reading and writing sound files for the stand-in's buffer~ objects and recordings.
#pragma once

#include <string>
#include <vector>

namespace hostimpl {

// The samples of a sound file, interleaved by channel, as floats: `samples` is a block of the
// host's memory (sysmem_newptr) that the caller takes over or frees with sysmem_freeptr.
struct SoundData {
  SoundData() = default;
  SoundData(const SoundData &) = delete;
  SoundData &operator=(const SoundData &) = delete;
  ~SoundData();
  // The samples, handed over: the caller frees them.
  float *release();
  float *samples = nullptr;
  long frames = 0;
  long channels = 0;
  double sampleRate = 0;
  long long expectedFrames = 0;  // what the header claims
  std::string stopped;           // why reading stopped early, empty when it did not
};

// Reads a whole file of any format the library knows; false with the reason when it cannot be
// opened. A damaged file gives what was read before the damage, with `stopped` saying why.
bool readSoundFile(const std::string &path, SoundData *out, std::string *why);
// Writes 32-bit float frames (24-bit for FLAC) in the format of the file's extension.
bool writeSoundFile(const std::string &path, const float *frames, long count, long channels, double sr,
                    std::string *why);

}  // namespace hostimpl
