// Container holders: files in and out, over-long paths, dialogs and drag and drop.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "holderfixture.h"
#include "maxrixaholder.h"

namespace {

using holdertest::console;
using holdertest::HolderTest;
using holdertest::send;
using holdertest::TempFolder;

// True for whatever stat can reach, folders included, so a true result shows that the name is
// taken and not that it is a readable file. Each kind of stat failure counts as absent.
bool exists(const std::string &path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

// A MIDI file of one track with one note.
std::string tinyMidi() {
  // The event length must agree with the bytes that follow it: note on (4 bytes), note off (4) and
  // end of track (4) make 12. The note off comes 96 ticks after the note on, which at 96 ticks per
  // quarter is one quarter note. Change the events and the length byte has to follow.
  const unsigned char bytes[] = {'M', 'T',  'h', 'd', 0,  0,    0,  6,  0, 0,    0,    1,
                                 0,   96,                                // format 0, 1 track
                                 'M', 'T',  'r', 'k', 0,  0,    0,  12,  // 12 bytes of events
                                 0,   0x90, 60,  100, 96, 0x80, 60, 0,  0, 0xff, 0x2f, 0};
  // The length is passed because the data is full of zero bytes; built from a plain C string, the
  // result would end at the first of them, just after "MThd".
  return std::string(reinterpret_cast<const char *>(bytes), sizeof bytes);
}

// One score-part and one matching part, since the test that reads it counts one new track per
// part. With divisions at 1, a duration of 1 is a quarter note.
const char kTinyScore[] =
    "<?xml version=\"1.0\"?>\n"
    "<score-partwise version=\"2.0\"><part-list><score-part id=\"P1\"><part-name>Solo</part-name>"
    "</score-part></part-list><part id=\"P1\"><measure number=\"1\"><attributes><divisions>1</divisions>"
    "</attributes><note><pitch><step>C</step><octave>4</octave></pitch><duration>1</duration></note>"
    "</measure></part></score-partwise>\n";

// ---------------------------------------------------------------------------------------------
// Files
// ---------------------------------------------------------------------------------------------

TEST_F(HolderTest, ReadTriesEachReaderUntilOneReadsTheFile) {
  TempFolder folder;
  std::string midi = folder.write("song.rixa", tinyMidi());  // the container reader passes it on
  std::string score = folder.write("score.xml", kTinyScore);
  std::string text = folder.write("values.txt", "1 2\n3 4\n5 6\n");
  // Zero bytes from the start, so the text reader stops at the first one; this is the "byte 0" in
  // the line expected below.
  std::string junk = folder.write("junk.bin", std::string(64, '\0'));
  RixaHolderSt *h = holder();
  send(h, "read song.rixa");
  // The number of tracks the MIDI reader makes is not fixed here, only that there is at least one.
  // The counts that follow are relative to it, so they hold if the reader comes to make more.
  int32_t afterMidi = container(h)->numTracks;
  EXPECT_GT(afterMidi, 0) << "a MIDI file behind a container extension falls through to the MIDI reader";
  send(h, "read score.xml @name sc");
  int32_t afterScore = container(h)->numTracks;
  EXPECT_EQ(afterScore, afterMidi + 1) << "one note track per part from the MusicXML reader";
  send(h, "read values.txt @name vals");
  ASSERT_EQ(container(h)->numTracks, afterScore + 1) << "the text reader comes last and adds one track";
  // Tracks are indexed from zero and new ones go to the end, so the count from before the read is
  // the index of the track it added.
  RixaTrackSt *vals = container(h)->buffers[0][afterScore];
  EXPECT_EQ(vals->name, gensym("vals")) << "@name names the track";
  EXPECT_EQ(vals->size, 3);
  // Empties the console, so that what is taken after the next message comes from that message
  // alone.
  console();
  send(h, "read junk.bin");
  std::vector<hosttest::ConsoleLine> lines = hosttest::takeConsole();
  ASSERT_EQ(lines.size(), 2u) << "no reader took it; the last one says why, once, then the holder";
  for (const hosttest::ConsoleLine &l : lines) {
    EXPECT_EQ(l.kind, hosttest::ConsoleKind::Error);
    EXPECT_EQ(l.source, "rixatestholder") << "the line names the holder that got the message";
  }
  // The message gave only "junk.bin", but the line must quote the full path that the name resolved
  // to.
  EXPECT_EQ(lines[0].text, "text file import: '" + junk + "' is not a text file (control byte at byte 0)");
  EXPECT_EQ(lines[1].text, "cannot read track data from file '" + junk + "'");
  EXPECT_EQ(container(h)->numTracks, afterScore + 1) << "a file nobody reads changes nothing";

  // Files that belong to a reader that cannot read them go to no other reader.
  struct Refused {
    const char *file;
    // The SDIF contents are built with explicit lengths to keep their zero bytes. The first has 10
    // bytes: the signature, a size of 8, and then only 2 of those 8. The second is a full 16-byte
    // header in which only the signature is wrong, so each file can fail for one reason only.
    std::string content;
    const char *says;
  } refused[] = {
      {"page.musicxml", "<?xml version=\"1.0\"?>\n<html><body><p>1 2 3</p></body></html>\n",
       "not a MusicXML score"},
      {"short.sdif", std::string("SDIF\0\0\0\x08\0\0", 10),
       "not a readable SDIF file: it ends after 10 bytes"},
      {"signed.sdif", std::string("SDIX\0\0\0\x08\0\0\0\x03\0\0\0\x01", 16),
       "not a readable SDIF file: its header is signed 'SDIX'"},
  };
  for (const Refused &r : refused) {
    std::string path = folder.write(r.file, r.content);
    send(h, std::string("read ") + r.file);
    std::vector<std::string> posted = console();
    // Stops the test here if the count is off, because the checks below index both lines. A third
    // line would mean that a further reader had been tried on the file.
    ASSERT_EQ(posted.size(), 2u) << r.file;
    EXPECT_NE(posted[0].find(r.says), std::string::npos) << posted[0];
    EXPECT_NE(posted[0].find(path), std::string::npos) << posted[0];
    EXPECT_EQ(posted[1], "error: cannot read track data from file '" + path + "'");
    EXPECT_EQ(container(h)->numTracks, afterScore + 1) << r.file;
  }
}

// Files no reader of tracks takes: the reader that looked at them last says why and the holder says
// it read nothing; a sound file gets one line that points to the buffer~ that reads it. Every line
// names the file by the same path.
TEST_F(HolderTest, SoundAndCompressedScoreFilesSayWhereTheyAreRead) {
  TempFolder folder;
  const std::string wave =
      std::string("RIFF\x24\0\0\0WAVEfmt \x10\0\0\0\x01\0\x01\0", 22) + std::string(20, '\0');
  // The literal is split after \x2e on purpose: a hex escape takes in every hex digit that
  // follows, so an "A" directly after it would become part of the escape and not the first letter
  // of "AIFF".
  const std::string aiff = std::string(
                               "FORM\0\0\0\x2e"
                               "AIFFCOMM\0\0\0\x12\0\x01",
                               22) +
                           std::string(20, '\0');
  // The same bytes are used under three names below, so the different wording for score.mscz can
  // only come from its name.
  const std::string zip =
      std::string("PK\x03\x04\x14\0\0\0\0\0", 10) + "META-INF/container.xml" + std::string(8, '\0');
  const struct {
    const char *file;
    std::string content;
    // One entry per expected line, so the size of the list is also the expected number of lines.
    // Each entry starts with the quote that closes the path; a bare "'" means that the line ends
    // with the path.
    std::vector<std::string> says;  // after the path, line by line
  } cases[] = {
      {"tone.wav",
       wave,
       {"': it is a sound file, which a buffer~ named like the container ('sounds') reads"}},
      {"tone.aif",
       aiff,
       {"': it is a sound file, which a buffer~ named like the container ('sounds') reads"}},
      {"score.mxl",
       zip,
       {"': compressed MusicXML (.mxl) is not read here, only uncompressed MusicXML (.musicxml or .xml)",
        "'"}},
      {"score.zip",
       zip,
       {"': compressed MusicXML (.mxl) is not read here, only uncompressed MusicXML (.musicxml or .xml)",
        "'"}},
      {"score.mscz",
       zip,
       {"': a MuseScore file (.mscz) is not a score format read here; export it as uncompressed MusicXML "
        "(.musicxml or .xml)",
        "'"}},
  };
  // The name matters: the lines about sound files quote it as the name the buffer~ should have.
  RixaHolderSt *h = holder("@name sounds");
  for (const auto &c : cases) {
    SCOPED_TRACE(c.file);
    std::string path = folder.write(c.file, c.content);
    send(h, std::string("read ") + c.file);
    std::vector<std::string> posted = console();
    ASSERT_EQ(posted.size(), c.says.size());
    for (size_t i = 0; i < posted.size(); i++) {
      size_t at = posted[i].find("'" + path + "'");
      EXPECT_NE(at, std::string::npos) << posted[i];
      // Without this guard a missing path would give npos, npos + 1 wraps to 0, and the slice
      // would start at path.size(): a misleading second failure, or an out_of_range exception if
      // the line is shorter than that.
      if (at != std::string::npos) {
        // The search hit is the opening quote, so one more plus the path's length lands on the
        // closing quote. For a hit at 10 and a path of 4 characters, the path fills 11 to 14 and
        // the slice starts at 15.
        EXPECT_EQ(posted[i].substr(at + 1 + path.size()), c.says[i]);
      }
    }
    // One line for a sound, which no reader looks at; two for the others, the reader's and this.
    const std::string &last = posted.back();
    EXPECT_EQ(last.find("error: cannot read track data from file"), 0u) << last;
    EXPECT_EQ(container(h)->numTracks, 0);
  }
}

// Names of things that are there but are no files: the line says so, whoever reads, and nothing
// waits on a pipe.
TEST_F(HolderTest, FoldersPipesAndDevicesAreNoFilesToRead) {
  TempFolder folder;
  std::string sub = folder.file("sub.txt"), subRixa = folder.file("sub.rixa"), pipe = folder.file("pipe");
  ASSERT_EQ(mkdir(sub.c_str(), 0700), 0);
  ASSERT_EQ(mkdir(subRixa.c_str(), 0700), 0);
  // Nobody ever writes to this pipe. Opening it for reading in the ordinary way would block until
  // a writer came, so a regression shows up as a test that hangs and not as a failed check.
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  RixaHolderSt *h = holder();
  // Gives the "track t read" case a track to address, and makes the count of 1 checked after each
  // message meaningful: a case that read something would raise it, one that cleared the container
  // would lower it.
  send(h, "addtrack t 8 1 @timetagged yes");
  console();
  const struct {
    std::string message;
    // The line in full, with its kind in front. For "readall sub" it names sub.rixa, because
    // readall appends the container extension before it looks; that is why a second folder of that
    // name exists.
    std::string says;
  } cases[] = {
      {"read sub.txt", "error: cannot read '" + sub + "': not a regular file (a folder)"},
      {"read " + sub, "error: cannot read '" + sub + "': not a regular file (a folder)"},
      {"read pipe", "error: cannot read '" + pipe + "': not a regular file (a pipe)"},
      {"read " + pipe + " @name p", "error: cannot read '" + pipe + "': not a regular file (a pipe)"},
      {"read /dev/null", "error: cannot read '/dev/null': not a regular file (a device)"},
      {"readall sub", "error: cannot read '" + subRixa + "': not a regular file (a folder)"},
      {"track t read sub.txt", "error: cannot read '" + sub + "': not a regular file (a folder)"},
      {"read missing.txt", "error: cannot find file 'missing.txt'"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.message);
    send(h, c.message);
    EXPECT_EQ(console(), std::vector<std::string>{c.says});
    EXPECT_EQ(container(h)->numTracks, 1);
  }
}

// A container file of tracks that hold no frames is a file all the same: written, in place of the
// old one, readable, and no failure is reported.
TEST_F(HolderTest, ContainerFilesOfTracksWithoutFramesAreWrittenWithoutComplaint) {
  TempFolder folder;
  // Both files exist beforehand with content that is no container, so a write that silently
  // skipped an empty track would leave "old" behind and the readall below would not find its one
  // track.
  std::string one = folder.write("one.rixa", "old"), all = folder.write("all.rixa", "old");
  // The second message ends in a number below the smallest normal double (about 2.2e-308), which
  // becomes zero when narrowed to float. The container must still hold exactly one track and
  // survive the round trip.
  const char *makes[] = {"addtrack e 8 2", "addtrack 1 100000 1e-320"};
  for (const char *make : makes) {
    SCOPED_TRACE(make);
    RixaHolderSt *h = holder();
    send(h, make);
    console();
    send(h, "write one.rixa");
    send(h, "writeall all");
    EXPECT_EQ(console(), std::vector<std::string>{});
    for (const std::string &file : {std::string("one.rixa"), std::string("all.rixa")}) {
      // A fresh holder for each file, so the one track counted can only have come from that file.
      RixaHolderSt *back = holder();
      send(back, "readall " + file);
      EXPECT_EQ(container(back)->numTracks, 1) << file;
      EXPECT_EQ(console(), std::vector<std::string>{}) << file;
    }
  }
}

// The SDIF writer's lines name the object that wrote, as the other lines of a message do, and say
// which info keys a track needs to be written.
TEST_F(HolderTest, SdifExportLinesNameTheirObjectAndTheKeysATrackNeeds) {
  TempFolder folder;
  std::string track = folder.file("p.sdif"), buffer = folder.file("b.sdif");
  RixaHolderSt *h = holder();
  // Two columns and four appended values make two frames, the size expected when the track is read
  // back at the end.
  send(h, "addtrack p 10 2");
  send(h, "track p append 1 2 3 4");
  console();
  const struct {
    std::string message;
    std::vector<std::string> says;
  } cases[] = {
      {"track p write p.sdif",
       {"error: Rixa SDIF export: track has no valid SDIF data: the track names no SDIF frame type in its "
        "info "
        "(set SDIF.FrameSignature to four characters, such as XTRK; SDIF.MatrixSignature and SDIF.StreamId "
        "are optional), file '" +
        track + "'"}},
      {"write b.sdif",
       {"error: Rixa SDIF export: container has no valid SDIF tracks: no track names an SDIF frame type in "
        "its info (set SDIF.FrameSignature to four characters, such as XTRK; SDIF.MatrixSignature and "
        "SDIF.StreamId are optional), file '" +
        buffer + "'"}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.message);
    send(h, c.message);
    // Takes the raw lines instead of calling console(), because the source of each line is checked
    // too. The texts are then put together in the form console() gives, with "error: " in front of
    // errors.
    std::vector<hosttest::ConsoleLine> lines = hosttest::takeConsole();
    std::vector<std::string> texts;
    for (const hosttest::ConsoleLine &l : lines) {
      texts.push_back(std::string(l.kind == hosttest::ConsoleKind::Error ? "error: " : "") + l.text);
      EXPECT_FALSE(l.source.empty()) << l.text;
    }
    EXPECT_EQ(texts, c.says);
  }
  send(h, "track p info SDIF.FrameSignature XTRK");
  send(h, "track p write p.sdif");
  EXPECT_EQ(console(), std::vector<std::string>{}) << "with the key the track is written";
  send(h, "read p.sdif @name back");
  ASSERT_EQ(container(h)->numTracks, 2);
  EXPECT_EQ(container(h)->buffers[0][1]->size, 2);
}

// Follows one container through both pairs of messages. writeall and readall carry every buffer
// and complete the name; write and read carry one buffer, and read adds to what is there instead
// of replacing it.
TEST_F(HolderTest, WriteAllAppendsTheContainerExtensionAndReadAllReplaces) {
  TempFolder folder;
  std::string song = folder.file("song.txt.rixa");
  folder.file("copy.rixa");
  RixaHolderSt *h = holder();
  // Two buffers make the difference between write and writeall visible: both come back from
  // song.txt.rixa, but only one from copy.rixa.
  send(h, "numbuffers 2");
  send(h, "addtrack a 8 2");
  send(h, "track a append 1 2 3 4");
  send(h, "writeall song.txt");
  EXPECT_TRUE(exists(song)) << "writeall names a non-container file <name>.rixa";
  EXPECT_FALSE(exists(folder.path() + "/song.txt"));
  send(h, "write copy.rixa");
  EXPECT_TRUE(exists(folder.path() + "/copy.rixa"));

  RixaHolderSt *other = holder();
  // A track under another name, so that replacing can be told from adding: one track called "a" is
  // left only if "old" went away.
  send(other, "addtrack old");
  send(other, "readall song.txt");  // the extension is appended for reading as well
  ASSERT_EQ(container(other)->numTracks, 1);
  EXPECT_EQ(container(other)->buffers[0][0]->name, gensym("a")) << "readall replaces the content";
  EXPECT_EQ(container(other)->numBuffers, 2) << "every buffer comes back";
  EXPECT_EQ(container(other)->buffers[0][0]->size, 2);
  send(other, "read copy.rixa");
  // The two buffers that readall restored plus the single one that write put into copy.rixa.
  EXPECT_EQ(container(other)->numBuffers, 3) << "read of a container file adds its buffer after the others";
  console();
  send(other, "readall nothing");
  EXPECT_EQ(console(), std::vector<std::string>{"error: cannot find file 'nothing.rixa'"})
      << "the name looked for is the one that would be read";
}

TEST_F(HolderTest, OverLongPathsAreRefusedNeverCut) {
  TempFolder folder;
  // A folder whose path is 24 characters short of the longest path the system opens, so that a
  // path cut short would still name a file that can be written.
  const size_t length = PATH_MAX - 24;
  std::string deep = folder.path();
  // Adds folders of at most 200 characters, as file systems commonly limit one name to 255, and
  // sizes the last to land exactly on the target. With PATH_MAX at 4096 the target is 4072: from a
  // 20-character start, 20 full folders reach 4040, room is 4072 - 4040 - 1 = 31, and the slash
  // plus 31 letters end at 4072.
  while (deep.size() < length) {
    size_t room = length - deep.size() - 1;
    deep += "/" + std::string(room < 200 ? room : 200, 'd');
    ASSERT_EQ(mkdir(deep.c_str(), 0700), 0) << deep;
  }
  RixaHolderSt *h = holder();
  send(h, "addtrack a 8 1");
  send(h, "track a append 1 2");
  console();
  struct Case {
    const char *what;
    // The names are chosen by length. With PATH_MAX at 4096, a slash and 26 letters with ".txt"
    // add 31 to the folder's 4072 and give 4103, too long as it stands. With 17 letters the path
    // is 4094 and fits, but the appended ".rixa" takes it to 4099, so the length has to be checked
    // after the extension is added.
    std::string message;
  } cases[] = {
      {"writeall beyond the buffer", "writeall " + deep + "/abcdefghijklmnopqrstuvwxyz.txt"},
      {"writeall whose extension would not fit", "writeall " + deep + "/abcdefghijklmnopq.txt"},
      {"write beyond the buffer", "write " + deep + "/abcdefghijklmnopqrstuvwxyz.rixa"},
      {"write of SDIF beyond the buffer", "write " + deep + "/abcdefghijklmnopqrstuvwxyz.sdif"},
      {"read beyond the buffer", "read " + deep + "/abcdefghijklmnopqrstuvwxyz.sdif"},
      {"readall whose extension would not fit", "readall " + deep + "/abcdefghijklmnopq.txt"},
      {"a track's write beyond the buffer", "track a write " + deep + "/abcdefghijklmnopqrstuvwxyz.txt"},
      {"a track's read beyond the buffer", "track a read " + deep + "/abcdefghijklmnopqrstuvwxyz.sdif"},
  };
  // PATH_MAX counts the terminating zero, so the longest usable path has one character less.
  const std::string says = "file path too long (at most " + std::to_string(PATH_MAX - 1) + " characters)";
  for (const Case &c : cases) {
    send(h, c.message);
    std::vector<hosttest::ConsoleLine> lines = hosttest::takeConsole();
    ASSERT_EQ(lines.size(), 1u) << c.what << ": one line, and a true one";
    EXPECT_EQ(lines[0].kind, hosttest::ConsoleKind::Error) << c.what;
    // Searching backwards from position 0 can match only at the very start, which makes this a
    // test for a prefix; the rest of the line is free to show part of the path.
    EXPECT_EQ(lines[0].text.rfind(says, 0), 0u) << c.what << ": " << lines[0].text;
    EXPECT_FALSE(lines[0].source.empty()) << c.what << ": the line names its object: " << lines[0].text;
    EXPECT_LT(lines[0].text.size(), 200u) << c.what << ": the path is cut in the line: " << lines[0].text;
    // This is where a cut path would show: shortened to 4095 characters, the 26-letter name would
    // still keep its first 22 letters and be created in this folder.
    EXPECT_TRUE(std::filesystem::is_empty(deep)) << c.what << ": nothing was written under a shorter name";
  }
  // The first folder added has the full 200 letters, as far more than that is still to be filled
  // at that point. Removing it takes the whole chain along.
  std::filesystem::remove_all(folder.path() + "/" + std::string(200, 'd'));
}

// Paths longer than the host's own limit for names in its folders, up to the longest one the
// system opens, are read like short ones when given whole, and written when the new file beside
// them fits too (its suffix takes up to 24 bytes more than the target's folder): a path too long
// for that is refused in one line and nothing is written.
TEST_F(HolderTest, PathsAsLongAsTheSystemTakesAreWrittenAndRead) {
  TempFolder folder;
  RixaHolderSt *h = holder("@name longpaths");
  // The frame signature is needed for the .sdif passes; without it the track would not be written
  // as SDIF.
  send(h, "addtrack a 8 1 @info SDIF.FrameSignature XTRK");
  send(h, "track a append 1 2");
  ASSERT_EQ(container(h)->buffers[0][0]->size, 2);
  console();
  // The order matters: the last length cannot be written and reads a copy saved by the PATH_MAX -
  // 32 pass. With 24 bytes for the suffix, PATH_MAX - 32 still ends at PATH_MAX - 8 and fits,
  // while PATH_MAX - 1 does not.
  for (size_t length : {size_t(MAX_PATH_CHARS), size_t(2000), size_t(PATH_MAX - 32), size_t(PATH_MAX - 1)})
    for (const char *extension : {"rixa", "sdif", "txt"}) {
      SCOPED_TRACE(std::to_string(length) + " bytes, ." + extension);
      std::string name = std::string("x.") + extension;
      std::string deep = folder.path() + "/" + std::to_string(length) + extension;
      ASSERT_EQ(mkdir(deep.c_str(), 0700), 0);
      // Fills up as in the test above, but keeps room for a slash and the file name, so that the
      // complete path, not the folder, has the wanted length. The check below confirms this before
      // anything is sent.
      while (deep.size() + 1 + name.size() < length) {
        size_t room = length - deep.size() - 1 - name.size() - 1;
        deep += "/" + std::string(room < 200 ? room : 200, 'd');
        ASSERT_EQ(mkdir(deep.c_str(), 0700), 0) << deep;
      }
      std::string path = deep + "/" + name;
      ASSERT_EQ(path.size(), length);
      // Text is written by the track's own write, the container and SDIF forms by the holder's.
      send(h, (std::string(extension) == "txt" ? "track a write " : "write ") + path);
      std::vector<std::string> lines = console();
      if (length == PATH_MAX - 1) {
        ASSERT_EQ(lines.size(), 1u) << "no room for the file beside: one line";
        EXPECT_EQ(lines[0].rfind("error: cannot write '", 0), 0u) << lines[0];
        EXPECT_FALSE(std::filesystem::exists(path));
        // Read all the same: a file put there by other means.
        std::filesystem::copy_file(folder.path() + "/" + std::to_string(PATH_MAX - 32) + extension + ".copy",
                                   path);
      } else {
        EXPECT_EQ(lines, std::vector<std::string>{});
        ASSERT_TRUE(std::filesystem::exists(path));
        // Kept under a short path in the top folder, where the longest pass can fetch it.
        std::filesystem::copy_file(path, folder.path() + "/" + std::to_string(length) + extension + ".copy");
      }
      RixaHolderSt *back = holder();
      send(back, "read " + path);
      EXPECT_EQ(console(), std::vector<std::string>{});
      ASSERT_GE(container(back)->numTracks, 1);
      EXPECT_EQ(container(back)->buffers[0][0]->size, 2);
    }
}

TEST_F(HolderTest, SdifGoesOutAndComesBackForTracksAndBuffers) {
  TempFolder folder;
  std::string trackFile = folder.file("track.sdif");
  std::string bufferFile = folder.file("buffer.sdif");
  RixaHolderSt *h = holder();
  send(h, "addtrack a 10 2 @timetagged yes @info SDIF.FrameSignature XABC");
  // On a time-tagged track each frame's values start with its time, so with two columns these six
  // numbers are two frames: 1 2 at time 0 and 3 4 at time 10.
  send(h, "track a append 0 1 2 10 3 4");
  send(h, "track a write track.sdif");
  EXPECT_TRUE(exists(trackFile)) << "a track's write with a plain name goes to the default folder";
  send(h, "addtrack b 10 2 @timetagged yes");
  send(h, "track b read track.sdif @samplerate foo");
  EXPECT_EQ(container(h)->buffers[0][1]->size, 0) << "a refused keyword reads nothing";
  EXPECT_EQ(console(),
            std::vector<std::string>{"error: missing or invalid argument for track attribute @samplerate"});
  send(h, "read track.sdif @name back @samplerate foo");
  EXPECT_EQ(container(h)->numTracks, 2) << "nor does the holder's read";
  EXPECT_EQ(console(),
            std::vector<std::string>{"error: missing or invalid argument for track attribute @samplerate"});
  // The message refused above, now without its bad keyword. That it works shows that the keyword,
  // not the file, stopped the first attempt.
  send(h, "track b read track.sdif");
  EXPECT_EQ(container(h)->buffers[0][1]->size, 2) << "the track read its frames back";
  console();
  send(h, "write buffer.sdif");
  // Track b holds frames but no signature: reading them from SDIF did not put the frame type into
  // its info.
  EXPECT_EQ(console(),
            std::vector<std::string>{"warning: Rixa SDIF export: track 'b' is not written: its info has "
                                     "no SDIF.FrameSignature (four characters, such as XTRK)"})
      << "the track that names no frame type is left out, with a line";
  send(h, "read buffer.sdif @name back");
  // Two tracks were there and one is added, since only track a made it into the file.
  EXPECT_EQ(container(h)->numTracks, 3) << "the buffer written as SDIF reads back as a track per stream";
  EXPECT_TRUE(console().empty());
}

// A script given as sub/w.patch makes "sub" the default folder, relative to the working folder: a
// track's file goes there once, as the buffer's does, never to sub/sub.
TEST_F(HolderTest, TrackFilesGoOnceIntoARelativeDefaultFolder) {
  TempFolder folder;
  std::filesystem::path parent = std::filesystem::path(folder.path()).parent_path();
  std::string relative = std::filesystem::path(folder.path()).filename().string();
  std::filesystem::path before = std::filesystem::current_path();
  // The working folder belongs to the whole process, so it must be put back at the end. The checks
  // from here on are EXPECT ones, which carry on after a failure; an ASSERT would leave the
  // function before the folder is restored and disturb later tests.
  std::filesystem::current_path(parent);
  path_setdefault(path_fromfolder(relative.c_str()), 0);
  RixaHolderSt *h = holder();
  send(h, "addtrack t 8 1 @timetagged yes @info SDIF.FrameSignature XABC");
  send(h, "track t append 0 1 5 2");
  const struct {
    const char *file;
    bool readBack;  // a track reads SDIF only
  } cases[] = {{"w1.txt", false}, {"w1.sdif", true}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.file);
    std::string written = folder.file(c.file);
    send(h, std::string("track 1 write ") + c.file);
    EXPECT_TRUE(exists(written)) << "written into the default folder";
    EXPECT_FALSE(exists(folder.path() + "/" + relative + "/" + c.file)) << "never under it again";
    if (c.readBack) {
      send(h, "addtrack back 8 1 @timetagged yes");
      send(h, std::string("track back read ") + c.file);
      EXPECT_EQ(container(h)->buffers[0][1]->size, 2) << "read back from the same place";
      // Leaves only track t, so a further pass would again find its read-back track at index 1.
      send(h, "removetrack back");
    }
    EXPECT_TRUE(console().empty());
  }
  std::filesystem::current_path(before);
}

// A track's read takes SDIF only, into the track; a text file, even one a track's write made, is
// read by the holder's read, as a new track with the same frames.
TEST_F(HolderTest, TextFilesComeBackThroughTheHolderNotTheTrack) {
  TempFolder folder;
  std::string text = folder.file("t.txt");
  RixaHolderSt *h = holder();
  send(h, "addtrack t 8 2 @timetagged yes");
  send(h, "track t append 0 1 2 10 3 4");
  send(h, "track t write t.txt");
  console();
  send(h, "track t read t.txt");
  EXPECT_EQ(console(), std::vector<std::string>{"error: cannot read track data from file '" + text + "'"});
  EXPECT_EQ(container(h)->buffers[0][0]->size, 2) << "the track is as it was";
  // The attribute is needed here because it makes the first number of each text line the frame's
  // time instead of a value. The checks below confirm it: frame 1 has time 10, and its second
  // column holds 4.
  send(h, "read t.txt @name back @timetagged yes");
  EXPECT_EQ(console(), std::vector<std::string>{});
  ASSERT_EQ(container(h)->numTracks, 2);
  RixaTrackSt *back = container(h)->buffers[0][1];
  ASSERT_EQ(back->size, 2);
  EXPECT_EQ(back->timeTags[1], 10.0);
  EXPECT_EQ(rixaTrack_getMatrixElement(back, 1, 0, 1), 4.0f);
}

// Each answer has to be queued before the message that opens the dialog, and serves one dialog
// only. The second read shows that a message with attributes but no file name still asks.
TEST_F(HolderTest, DialogsAnswerFileMessagesWithoutAName) {
  TempFolder folder;
  std::string text = folder.write("dialog.txt", "1\n2\n");
  std::string out = folder.file("picked.rixa");
  RixaHolderSt *h = holder();
  hosttest::answerNextDialog(text);
  send(h, "read");
  EXPECT_EQ(container(h)->numTracks, 1) << "the open dialog gave the file";
  EXPECT_EQ(hosttest::lastDialogPrompt(), "Import Data File");
  hosttest::cancelNextDialog();
  send(h, "read @name x");
  EXPECT_EQ(container(h)->numTracks, 1) << "a cancelled dialog reads nothing";
  EXPECT_TRUE(console().empty()) << "and says nothing";
  hosttest::answerNextDialog(out);
  send(h, "write");
  EXPECT_TRUE(exists(out)) << "the save dialog gave the file";
  hosttest::answerNextDialog(folder.file("track.txt"));
  send(h, "track 1 write");
  EXPECT_TRUE(exists(folder.path() + "/track.txt")) << "a track's write asks its dialog too";
}

// Dropping takes the place of a read message: no name is sent, and the file's single line must
// arrive as one track with one frame.
TEST_F(HolderTest, ADroppedFileIsRead) {
  TempFolder folder;
  std::string text = folder.write("drop.txt", "1 2\n");
  RixaHolderSt *h = holder();
  EXPECT_TRUE(hostpatch::dropFile(&h->header.b_ob, text)) << "a holder takes files";
  ASSERT_EQ(container(h)->numTracks, 1) << "the dropped file was read";
  EXPECT_EQ(container(h)->buffers[0][0]->size, 1);
}

}  // namespace
