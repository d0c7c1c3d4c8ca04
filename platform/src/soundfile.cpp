// Sound files of buffer~ objects and of the runner's recordings, through libsndfile.
#include "soundfile.h"

#include <sndfile.h>
#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "host/host.h"

namespace hostimpl {

SoundData::~SoundData() { sysmem_freeptr(samples); }

float *SoundData::release() {
  float *taken = samples;
  samples = nullptr;
  return taken;
}

bool readSoundFile(const std::string &path, SoundData *out, std::string *why) {
  SF_INFO info;
  std::memset(&info, 0, sizeof info);
  SNDFILE *f = sf_open(path.c_str(), SFM_READ, &info);
  if (!f) {
    *why = sf_strerror(nullptr);
    return false;
  }
  if (info.channels < 1 || info.samplerate < 1) {
    sf_close(f);
    *why = "no channels or no sample rate";
    return false;
  }
  out->channels = info.channels;
  out->sampleRate = info.samplerate;
  out->expectedFrames = info.frames;
  sysmem_freeptr(out->release());
  out->frames = 0;
  // Straight into one block sized from the header's frame count, read in one call: no copy, no
  // piece-by-piece growth. A header may claim more frames than the file holds: the block is then
  // at most what the file's bytes can decode to at first, grows (by reallocation, which moves no
  // pages of a large block) while frames keep coming, and is cut to what was read.
  const size_t channels = size_t(info.channels);
  struct stat st;
  long long fileBytes = ::stat(path.c_str(), &st) == 0 ? (long long)st.st_size : 0;
  // Uncompressed formats take at least one byte per sample; compressed ones are read in growing steps.
  long long plausible = std::max<long long>(fileBytes / (long long)channels, 1 << 16);
  long long capacity = std::min<long long>(info.frames > 0 ? info.frames : 0, plausible);
  if (capacity < 1) capacity = 1 << 16;
  constexpr long long kMostFrames = (1LL << 40);
  float *block = nullptr;
  long long read = 0;
  block = capacity <= kMostFrames / (long long)channels
              ? static_cast<float *>(sysmem_newptr(long(size_t(capacity) * channels * sizeof(float))))
              : nullptr;
  if (!block) {
    sf_close(f);
    *why = "out of memory for " + std::to_string(capacity) + " frames";
    return false;
  }
  while (block) {
    sf_count_t n = sf_readf_float(f, block + size_t(read) * channels, capacity - read);
    if (n > 0) read += n;
    if (read < capacity) break;  // the file ended (or broke off) before the block was full
    // Full, as it is when the header told the truth: one more frame says whether more follow.
    std::vector<float> next(channels);
    if (sf_readf_float(f, next.data(), 1) != 1) break;
    capacity *= 2;
    float *grown =
        capacity <= kMostFrames / (long long)channels
            ? static_cast<float *>(sysmem_resizeptr(block, long(size_t(capacity) * channels * sizeof(float))))
            : nullptr;
    if (!grown) {
      out->stopped = "out of memory";
      break;
    }
    block = grown;
    std::memcpy(block + size_t(read) * channels, next.data(), channels * sizeof(float));
    read++;
  }
  if (block && read == 0) {
    sysmem_freeptr(block);
    block = nullptr;
  } else if (block && read < capacity) {
    if (float *cut =
            static_cast<float *>(sysmem_resizeptr(block, long(size_t(read) * channels * sizeof(float)))))
      block = cut;
  }
  out->samples = block;
  out->frames = long(read);
  if (out->stopped.empty() && sf_error(f) != SF_ERR_NO_ERROR) out->stopped = sf_strerror(f);
  sf_close(f);
  return true;
}

bool writeSoundFile(const std::string &path, const float *frames, long count, long channels, double sr,
                    std::string *why) {
  // Messages name the file as a script gave it, not the folder it was resolved in.
  std::string name =
      path.substr(path.find_last_of('/') == std::string::npos ? 0 : path.find_last_of('/') + 1);
  size_t dot = path.find_last_of('.');
  const char *ext = dot == std::string::npos ? "" : path.c_str() + dot + 1;
  struct Kind {
    const char *ext;
    int format;
  };
  static const Kind kinds[] = {
      {"wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT},   {"aif", SF_FORMAT_AIFF | SF_FORMAT_FLOAT},
      {"aiff", SF_FORMAT_AIFF | SF_FORMAT_FLOAT}, {"caf", SF_FORMAT_CAF | SF_FORMAT_FLOAT},
      {"au", SF_FORMAT_AU | SF_FORMAT_FLOAT},     {"flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_24}};
  SF_INFO info;
  std::memset(&info, 0, sizeof info);
  for (const Kind &k : kinds)
    if (strcasecmp(ext, k.ext) == 0) info.format = k.format;
  if (!info.format) {
    *why = "cannot tell the sound file format of '" + name + "' (use .wav, .aif, .aiff, .caf, .au or .flac)";
    return false;
  }
  info.channels = int(channels);
  info.samplerate = int(sr + 0.5);
  SNDFILE *f = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!f) {
    *why = "cannot write sound file '" + name + "': " + sf_strerror(nullptr);
    return false;
  }
  sf_count_t written = count > 0 ? sf_writef_float(f, frames, count) : 0;
  bool ok = written == sf_count_t(count > 0 ? count : 0);
  if (!ok) *why = "cannot write sound file '" + name + "': " + sf_strerror(f);
  if (sf_close(f) != 0 && ok) {
    *why = "cannot close sound file '" + name + "'";
    ok = false;
  }
  return ok;
}

}  // namespace hostimpl
