// Shared pieces of the MIDI and MusicXML file tests: scratch files, MIDI files made with our own
// writer, and a container fixture that records its notices.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "midifile.h"
#include "rixacontainer.h"

namespace importtest {

using Bytes = std::vector<unsigned char>;

inline std::string tempPath(const std::string &name) { return std::string(::testing::TempDir()) + name; }

inline Bytes readBytes(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

inline void writeBytes(const std::string &path, const Bytes &bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Writes a file with the project's writer; each track is a function writing its events.
using TrackWriter = std::function<void(MidiFileSt *)>;
inline void writeMidi(const std::string &path, int format, int division,
                      const std::vector<TrackWriter> &tracks) {
  MidiFileSt *f = midifile_open_write(path.c_str());
  ASSERT_NE(f, nullptr);
  midifile_write_header(f, format, static_cast<int>(tracks.size()), division);
  for (const TrackWriter &t : tracks) {
    midifile_write_track_begin(f);
    t(f);
    ASSERT_EQ(midifile_write_track_end(f), 1) << "the track's length is written back";
  }
  ASSERT_EQ(midifile_close(f), 1);
}

// An event's bytes as they are (running status, note off, sysex).
inline void raw(MidiFileSt *f, double ms, Bytes bytes) {
  midifile_write_event_bytes(f, ms, bytes.data(), static_cast<int>(bytes.size()));
}

// Division 500 at the default tempo makes one tick one millisecond.
constexpr int kMsDivision = 500;

// Listener that records the container's change codes.
struct Notices {
  std::vector<int> codes;
  static void callback(void *user, RixaContainerSt *, int32_t code, int32_t, t_atom *) {
    static_cast<Notices *>(user)->codes.push_back(code);
  }
};

// A fresh container with a recording listener, and a scratch file removed afterwards.
class ImportFixture : public ::testing::Test {
 protected:
  explicit ImportFixture(const char *fileName) : path(tempPath(fileName)) {}

  void SetUp() override {
    c = rixaContainer_new();
    ASSERT_NE(c, nullptr);
    rixaContainer_addListener(c, &notices, Notices::callback);
  }
  void TearDown() override {
    rixaContainer_removeListener(c, &notices);
    rixaContainer_delete(c);
    std::remove(path.c_str());
  }
  // Track names in order, "<unnamed>" for a track without one.
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (int32_t i = 0; i < c->numTracks; ++i) {
      t_symbol *s = rixaContainer_getTrackName(c, i);
      out.push_back(s ? s->s_name : "<unnamed>");
    }
    return out;
  }

  RixaContainerSt *c = nullptr;
  Notices notices;
  std::string path;
};

}  // namespace importtest
