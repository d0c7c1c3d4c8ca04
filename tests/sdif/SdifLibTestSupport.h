// Shared set-up of the tests of whole-file reading and writing: a library initialised the way
// the importers do it, recorded reports, and helpers for files on disk and big-endian bytes.
#pragma once

#include "sdif/SdifLib.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace sdiflib {

struct Report {
  SdifErrorTagET tag;
  SdifErrorLevelET level;
  std::string text;
};

inline std::vector<Report>& reports() {
  static std::vector<Report> r;
  return r;
}

inline int record(SdifErrorTagET tag, SdifErrorLevelET level, char* text, SdifFileP, SdifErrorP, const char*, int) {
  reports().push_back({tag, level, text});
  return 0;
}

// Initialises the library once per test binary with the built-in type text; its error stream
// goes to a scratch file so that notices do not clutter the test output.
inline void initOnce() {
  static bool done = false;
  if (done) return;
  done = true;
  unsetenv("SDIFTYPES");
  SdifStdErr = tmpfile();
  SdifGenInit("");
}

inline std::string tempPath(const char* stem) {
  char buf[256];
  snprintf(buf, sizeof buf, "/tmp/sdiflib-%d-%s", (int)getpid(), stem);
  return buf;
}

inline void writeBytes(const std::string& path, const std::vector<unsigned char>& bytes) {
  FILE* f = fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  if (!bytes.empty()) fwrite(bytes.data(), 1, bytes.size(), f);
  fclose(f);
}

inline std::vector<unsigned char> readBytes(const std::string& path) {
  std::vector<unsigned char> out;
  FILE* f = fopen(path.c_str(), "rb");
  if (!f) return out;
  int c;
  while ((c = fgetc(f)) != EOF) out.push_back((unsigned char)c);
  fclose(f);
  return out;
}

// Builds big-endian byte sequences of SDIF structures.
struct Bytes {
  std::vector<unsigned char> v;
  Bytes& sig(const char* s) {
    for (int i = 0; i < 4; ++i) v.push_back((unsigned char)s[i]);
    return *this;
  }
  Bytes& u32(uint32_t x) {
    for (int i = 3; i >= 0; --i) v.push_back((unsigned char)(x >> (8 * i)));
    return *this;
  }
  Bytes& f32(float f) {
    uint32_t x;
    memcpy(&x, &f, 4);
    return u32(x);
  }
  Bytes& f64(double d) {
    uint64_t x;
    memcpy(&x, &d, 8);
    u32((uint32_t)(x >> 32));
    return u32((uint32_t)x);
  }
  Bytes& text(const char* s, size_t n) {
    v.insert(v.end(), s, s + n);
    return *this;
  }
  Bytes& zeros(size_t n) {
    v.insert(v.end(), n, 0);
    return *this;
  }
  Bytes& header() { return sig("SDIF").u32(8).u32(3).u32(1); }
  Bytes& frame(const char* s, uint32_t size, double time, uint32_t id, uint32_t count) {
    return sig(s).u32(size).f64(time).u32(id).u32(count);
  }
  Bytes& matrix(const char* s, uint32_t type, uint32_t rows, uint32_t cols) { return sig(s).u32(type).u32(rows).u32(cols); }
};

class LibFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    initOnce();
    SdifSetErrorFunc(record);
    SdifSetWarningFunc(record);
    SdifSetExitFunc(nullptr);
    reports().clear();
  }
  void TearDown() override {
    for (const std::string& p : paths_) unlink(p.c_str());
  }
  std::string path(const char* stem) {
    paths_.push_back(tempPath(stem));
    return paths_.back();
  }
  static bool reported(SdifErrorTagET tag) {
    for (const Report& r : reports())
      if (r.tag == tag) return true;
    return false;
  }
  static std::string allReports() {
    std::string s;
    for (const Report& r : reports()) s += r.text;
    return s;
  }

 private:
  std::vector<std::string> paths_;
};

}  // namespace sdiflib
