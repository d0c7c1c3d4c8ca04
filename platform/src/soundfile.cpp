// Sound files of buffer~ objects and of the runner's recordings, through libsndfile.
#include "soundfile.h"

#include <sndfile.h>
#include <strings.h>

#include <cstring>

namespace hostimpl {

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
  out->samples.clear();
  out->expectedFrames = info.frames;
  // In pieces, so that a header that claims more frames than the file holds costs nothing.
  constexpr sf_count_t kPiece = 4096;
  std::vector<float> piece(size_t(kPiece) * size_t(info.channels));
  for (;;) {
    sf_count_t n = sf_readf_float(f, piece.data(), kPiece);
    if (n <= 0) break;
    out->samples.insert(out->samples.end(), piece.begin(), piece.begin() + long(n) * info.channels);
  }
  out->frames = long(out->samples.size() / size_t(info.channels));
  if (sf_error(f) != SF_ERR_NO_ERROR) out->stopped = sf_strerror(f);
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
