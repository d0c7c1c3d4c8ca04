// A stdio stream with a buffer as large as the one the SDIF library gives its files, so that a
// baseline's many small reads or writes cost what the library's do and the ratio shows the format.
#pragma once

#include <cstdio>
#include <memory>

namespace benchfile {

constexpr size_t kBufferBytes = 256 * 1024;

class File {
 public:
  File(const char *path, const char *mode) : file_(std::fopen(path, mode)), buffer_(new char[kBufferBytes]) {
    if (file_) std::setvbuf(file_, buffer_.get(), _IOFBF, kBufferBytes);
  }
  ~File() {
    if (file_) std::fclose(file_);
  }
  File(const File &) = delete;
  File &operator=(const File &) = delete;

  FILE *get() const { return file_; }

 private:
  FILE *file_;
  std::unique_ptr<char[]> buffer_;
};

}  // namespace benchfile
