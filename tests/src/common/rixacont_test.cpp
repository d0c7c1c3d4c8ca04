// The holder's "read": which reader answers a file, what a damaged file leaves in the container and
// what the console says about it, and reading into large containers.
#include "rixacont.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "holderfixture.h"
#include "rixacontainer.h"

namespace {

using holdertest::console;
using holdertest::HolderTest;
using holdertest::send;
using holdertest::TempFolder;

std::string bytes(std::initializer_list<int> values) {
  std::string out;
  for (int v : values) out += char(v);
  return out;
}

// A format-0 MIDI file: a track named Piano with eight notes, 96 ticks apart.
std::string midiFile() {
  std::string events = bytes({0, 0xFF, 3, 5}) + "Piano";
  for (int i = 0; i < 8; ++i) events += bytes({0, 0x90, 60 + i, 100, 96, 0x80, 60 + i, 0});
  events += bytes({0, 0xFF, 0x2F, 0});
  const size_t n = events.size();
  return "MThd" + bytes({0, 0, 0, 6, 0, 0, 0, 1, 0, 96}) + "MTrk" +
         bytes({0, 0, int(n >> 8) & 0xFF, int(n & 0xFF)}) + events;
}

// A partwise score of one part with eight quarter notes, one per measure.
std::string score() {
  std::string xml =
      "<?xml version=\"1.0\"?>\n<score-partwise version=\"3.1\"><part-list><score-part id=\"P1\">"
      "<part-name>Solo</part-name></score-part></part-list><part id=\"P1\">";
  for (int i = 0; i < 8; ++i)
    xml += "<measure number=\"" + std::to_string(i + 1) + "\">" +
           (i ? "" : "<attributes><divisions>1</divisions></attributes>") + "<note><pitch><step>" +
           std::string(1, "CDEFGABC"[i]) +
           "</step><octave>4</octave></pitch>"
           "<duration>1</duration></note></measure>";
  return xml + "</part></score-partwise>\n";
}

std::string cut(const std::string &s, size_t lost) { return s.substr(0, s.size() - lost); }

// Every damaged file is answered by its own reader: what it could read is kept, the console has
// one line saying what happened, and no other reader makes a track of it.
TEST_F(HolderTest, DamagedFilesAreAnsweredByTheirOwnReader) {
  const std::string midi = midiFile(), xml = score();
  struct Case {
    const char *what;
    const char *file;
    std::string content;
    int frames;        // frames kept in the first track, -1 for no track
    const char *says;  // part of the console line
  } cases[] = {
      {"a MIDI file cut inside its track", "cut.mid", cut(midi, 14), 7, "kept"},
      {"a MIDI file whose track length runs past its end", "long.mid",
       midi.substr(0, 18) + bytes({0, 0, 0x7F, 0}) + midi.substr(22), 8, ""},
      {"a MIDI file cut inside its first track header", "header.mid", midi.substr(0, 18), -1,
       "cannot read MIDI file"},
      {"a MIDI header of an unknown format", "format.mid", midi.substr(0, 9) + bytes({7}) + midi.substr(10),
       -1, "cannot read MIDI file"},
      {"a MIDI file with a stray status byte", "stray.mid",
       midi.substr(0, 40) + bytes({0xF4}) + midi.substr(41), 1, "found unexpected byte"},
      {"a score cut in its fourth measure", "cut.musicxml",
       xml.substr(0, xml.find("<measure number=\"4\"") + 60), 3, "is damaged"},
      {"a score without parts", "empty.musicxml", "<score-partwise><part-list/></score-partwise>", -1,
       "no parts"},
      {"a score cut in its declaration", "decl.xml", "<?xml version=\"1.0\" enc", -1,
       "before its first element"},
      {"binary bytes", "noise.dat", bytes({0x12, 0, 0x7F, 0x40, 0x33, 0x20, 1, 2, 3, 10, 0, 0, 0x80, 0x3F}),
       -1, "is not a text file"},
  };
  TempFolder folder;
  for (const Case &cs : cases) {
    SCOPED_TRACE(cs.what);
    RixaHolderSt *h = holder();
    std::string path = folder.write(cs.file, cs.content);
    send(h, "read " + path + " @name m");
    std::vector<std::string> lines = console();
    RixaContainerSt *c = container(h);
    if (cs.frames < 0) {
      EXPECT_EQ(c->numTracks, 0) << "nothing was read, nothing was added";
    } else {
      ASSERT_GE(c->numTracks, 1);
      EXPECT_EQ(c->buffers[0][0]->size, cs.frames) << "the frames before the damage";
      EXPECT_NE(c->buffers[0][0]->timeTags, nullptr)
          << "a track of the file's own reader, not of the text reader";
    }
    if (*cs.says) {
      // The reader's own line says why; when it read nothing, the holder's line follows it.
      ASSERT_EQ(lines.size(), cs.frames < 0 ? 2u : 1u);
      EXPECT_EQ(lines[0].rfind("error: ", 0), 0u) << lines[0];
      EXPECT_NE(lines[0].find(cs.says), std::string::npos) << lines[0];
      EXPECT_EQ(lines[0].find("cannot read track data"), std::string::npos) << lines[0];
      if (cs.frames < 0) {
        EXPECT_EQ(lines[1], "error: cannot read track data from file '" + path + "'");
      }
    } else {
      EXPECT_TRUE(lines.empty());
    }
    release(h);
  }
}

TEST_F(HolderTest, AFileWithoutDataIsReportedOnce) {
  TempFolder folder;
  RixaHolderSt *h = holder();
  std::string path = folder.write("nothing.txt", "");
  send(h, "read " + path);
  EXPECT_EQ(console(), (std::vector<std::string>{"error: text file import: no data in file '" + path + "'",
                                                 "error: cannot read track data from file '" + path + "'"}));
  EXPECT_EQ(container(h)->numTracks, 0);
}

// Appending a container file's buffers works however many tracks the container has; the bound of
// 1000 tracks is the file's.
TEST_F(HolderTest, AContainerFileAppendsToAContainerOfManyTracks) {
  TempFolder folder;
  std::string file = folder.file("two.rixa");
  RixaHolderSt *small = holder();
  send(small, "addtrack a 4");
  send(small, "addtrack b 4");
  send(small, "track a append 1 2");
  send(small, "writeall " + file);
  ASSERT_TRUE(console().empty());

  RixaHolderSt *big = holder();
  RixaContainerSt *c = container(big);
  for (int i = 0; i < 1200; ++i) {
    RixaTrackSt *t = rixaTrack_createEmpty(4, 1, 1, 0, 0, 0);
    ASSERT_EQ(rixaContainer_addTrack(c, 0, t,
                                     gensym(i == 0   ? "a"
                                            : i == 1 ? "b"
                                                     : ("t" + std::to_string(i)).c_str())),
              i);
  }
  send(big, "read " + file);
  EXPECT_TRUE(console().empty());
  EXPECT_EQ(c->numBuffers, 2) << "the file's buffer came after the one there was";
  EXPECT_EQ(c->numTracks, 1200);
  EXPECT_EQ(c->buffers[1][0]->size, 2) << "track a of the file";
  EXPECT_EQ(c->buffers[1][1199]->size, 0) << "tracks the file does not have are empty in its buffer";
}

}  // namespace
