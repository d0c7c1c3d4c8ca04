// Shared set-up of the SDIF tests: a ready library, recorded handler calls, memory-backed files.
#pragma once

#include "sdif/sdif.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace sdiftest {

struct Report {
  SdifErrorTagET tag;
  SdifErrorLevelET level;
  std::string text;
  SdifFileP file;
  bool warning;  // went to the warning handler
};

inline std::vector<Report>& reports() {
  static std::vector<Report> r;
  return r;
}

inline int recordError(SdifErrorTagET tag, SdifErrorLevelET level, char* text, SdifFileP file, SdifErrorP, const char*,
                       int) {
  reports().push_back({tag, level, text, file, false});
  return 0;
}

inline int recordWarning(SdifErrorTagET tag, SdifErrorLevelET level, char* text, SdifFileP file, SdifErrorP,
                         const char*, int) {
  reports().push_back({tag, level, text, file, true});
  return 0;
}

// Makes the library usable the way its initialisation does: thread key, byte order, the coded
// predefined types, and an error stream the test can read back.
inline void initLibraryOnce() {
  static bool done = false;
  if (done) return;
  done = true;
  SdifCreateThreadKeys();
  SdifInitMachineType();
  SdifStdErr = tmpfile();
  gSdifInitialised = 1;
  gSdifPredefinedTypes = SdifFOpen("Predefined", ePredefinedTypes);
  SdifCreatePredefinedTypes(gSdifPredefinedTypes->MatrixTypesTable, gSdifPredefinedTypes->FrameTypesTable);
}

// The text written on the library's error stream since the last call.
inline std::string takeErrStream() {
  std::string out;
  fflush(SdifStdErr);
  long end = ftell(SdifStdErr);
  if (end > 0) {
    out.resize((size_t)end);
    rewind(SdifStdErr);
    size_t got = fread(out.data(), 1, (size_t)end, SdifStdErr);
    out.resize(got);
  }
  fclose(SdifStdErr);
  SdifStdErr = tmpfile();
  return out;
}

// Every test starts with recording handlers, no exit function and an empty record.
class SdifFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    initLibraryOnce();
    SdifSetErrorFunc(recordError);
    SdifSetWarningFunc(recordWarning);
    SdifSetExitFunc(nullptr);
    SdifEnableErrorOutput();
    reports().clear();
    takeErrStream();
  }
  void TearDown() override {
    SdifSetErrorFunc(SdifDefaultErrorFunc);
    SdifSetWarningFunc(SdifDefaultWarningFunc);
    SdifSetExitFunc(SdifExit);
  }
  static std::vector<Report>& got() { return reports(); }
  static bool reported(SdifErrorTagET tag) {
    for (const Report& r : reports())
      if (r.tag == tag) return true;
    return false;
  }
};

// A file record without a name whose binary stream is a memory buffer.
struct MemFile {
  SdifFileP file = nullptr;
  char* data = nullptr;
  size_t size = 0;

  // For writing: everything written is found in bytes() after flush().
  static MemFile writer() {
    MemFile m;
    m.file = SdifFOpen("mem", ePredefinedTypes);
    m.file->Mode = eWriteFile;
    m.file->Stream = open_memstream(&m.data, &m.size);
    return m;
  }
  // For reading the given bytes.
  static MemFile reader(const std::vector<unsigned char>& bytes) {
    MemFile m;
    m.file = SdifFOpen("mem", ePredefinedTypes);
    m.file->Mode = eReadFile;
    m.data = static_cast<char*>(malloc(bytes.size() + 1));
    if (!bytes.empty()) memcpy(m.data, bytes.data(), bytes.size());
    m.size = bytes.size();
    m.file->Stream = fmemopen(m.data, bytes.size() ? bytes.size() : 1, "r");
    if (bytes.empty()) fgetc(m.file->Stream);  // an empty buffer: start at its end
    return m;
  }
  std::vector<unsigned char> bytes() {
    fflush(file->Stream);
    return std::vector<unsigned char>(data, data + size);
  }
  void close() {
    SdifFClose(file);
    file = nullptr;
    free(data);
    data = nullptr;
  }
};

}  // namespace sdiftest
