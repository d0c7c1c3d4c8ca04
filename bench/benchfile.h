// What the baselines share: a stdio stream with a buffer as large as the one the SDIF library gives
// its files, and the plainest fast split of an SDIF file (block reads, frames and matrices found in
// place), so that a baseline does the work a reader must do on the same bytes and the ratio shows
// the reader's own cost.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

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

inline uint32_t be32(const unsigned char *p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return __builtin_bswap32(v);
}

inline double beDouble(const unsigned char *p) {
  uint64_t v;
  std::memcpy(&v, p, 8);
  v = __builtin_bswap64(v);
  double d;
  std::memcpy(&d, &v, 8);
  return d;
}

// Swaps `count` big-endian 4-byte words at `from` into `to`.
inline void swapWords(const unsigned char *from, size_t count, void *to) {
  uint32_t *out = static_cast<uint32_t *>(to);
  for (size_t i = 0; i < count; i++) {
    uint32_t v;
    std::memcpy(&v, from + 4 * i, 4);
    out[i] = __builtin_bswap32(v);
  }
}

struct SdifMatrix {
  double time;
  uint32_t stream;
  uint32_t signature, dataType, rows, cols;
  const unsigned char *data;  // rows x cols values in file order
};

// Reads an SDIF file in blocks of kBufferBytes, skips its header and text chunks and hands every
// matrix of every frame, found in place in the block, to `onMatrix(const SdifMatrix &)`. The block
// is kept from one file to the next. Returns the bytes read, 0 when the file cannot be opened.
class SdifSplitter {
 public:
  SdifSplitter() : block_(kBufferBytes) {}

  template <class OnMatrix>
  size_t split(const char *path, OnMatrix onMatrix) {
    int fd = open(path, O_RDONLY);
    if (fd < 0) return 0;
    fd_ = fd;
    have_ = pos_ = total_ = 0;
    while (need(8)) {
      const unsigned char *chunk = block_.data() + pos_;
      uint32_t signature = be32(chunk), size = be32(chunk + 4);
      pos_ += 8;
      if (!need(size)) break;
      const unsigned char *p = block_.data() + pos_, *end = p + size;
      pos_ += size;
      bool frame = signature != 0x53444946u && signature != 0x31545950u && signature != 0x314E5654u &&
                   signature != 0x31494453u;  // "SDIF", "1TYP", "1NVT", "1IDS"
      if (!frame || size < 16) continue;
      SdifMatrix m;
      m.time = beDouble(p);
      m.stream = be32(p + 8);
      uint32_t matrices = be32(p + 12);
      p += 16;
      for (uint32_t i = 0; i < matrices && end - p >= 16; i++) {
        m.signature = be32(p);
        m.dataType = be32(p + 4);
        m.rows = be32(p + 8);
        m.cols = be32(p + 12);
        m.data = p + 16;
        size_t bytes = (size_t)m.rows * m.cols * (m.dataType & 0xff);
        p += 16 + ((bytes + 7) & ~(size_t)7);
        if (p > end) break;
        onMatrix(m);
      }
    }
    close(fd);
    return total_;
  }

 private:
  // Makes `n` bytes from pos_ available in the block, moving the rest to its start and reading on.
  bool need(size_t n) {
    if (have_ - pos_ >= n) return true;
    std::memmove(block_.data(), block_.data() + pos_, have_ - pos_);
    have_ -= pos_;
    pos_ = 0;
    if (n > block_.size()) block_.resize(n);
    while (have_ < n) {
      ssize_t got = read(fd_, block_.data() + have_, block_.size() - have_);
      if (got <= 0) return false;
      have_ += (size_t)got;
      total_ += (size_t)got;
    }
    return true;
  }

  std::vector<unsigned char> block_;
  int fd_ = -1;
  size_t have_ = 0, pos_ = 0, total_ = 0;
};

}  // namespace benchfile
