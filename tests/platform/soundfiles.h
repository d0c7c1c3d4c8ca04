// Sound files for tests: a temporary folder on the host's search path and small files written into it.
#pragma once

#include <sndfile.h>
#include <stdlib.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "host/host.h"

namespace soundtest {

// A folder of its own under /tmp, put on the search path; removed with its files at the end.
class SoundFolder {
 public:
  SoundFolder() {
    char name[] = "/tmp/rixa-sound-XXXXXX";
    if (mkdtemp(name)) path_ = name;
    path_addsearchfolder(path_.c_str());
  }
  ~SoundFolder() {
    path_clearsearchpath();
    std::system(("rm -rf '" + path_ + "'").c_str());
  }
  const std::string &path() const { return path_; }

  // Writes a 32-bit float WAV file of interleaved samples; returns its file name.
  std::string write(const std::string &name, const std::vector<float> &samples, int channels = 1,
                    int rate = 44100) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE *f = sf_open((path_ + "/" + name).c_str(), SFM_WRITE, &info);
    if (f) {
      sf_writef_float(f, samples.data(), sf_count_t(samples.size() / size_t(channels)));
      sf_close(f);
    }
    return name;
  }

  // A mono file of `frames` frames all holding `value`.
  std::string constant(const std::string &name, long frames, float value) {
    return write(name, std::vector<float>(size_t(frames), value));
  }

 private:
  std::string path_;
};

}  // namespace soundtest
