// Container holders: messages and replies, the track message, files in and out, drag and drop,
// naming and switching containers, the attributes, and construction from saved attributes.
#include "maxrixaholder.h"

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

namespace {

using holdertest::console;
using holdertest::HolderTest;
using holdertest::output;
using holdertest::send;
using holdertest::TempFolder;

// Drives a container holder mostly as a patch would, with text messages, and judges it by what it
// posts, what leaves its outlet and what its container then holds. The console and output calls
// hand over what has gathered since the last call, so tests call them once to drop old lines
// before the message under test. Messages number tracks and buffers from 1, with track 0 meaning
// every track, while the tests read buffers[buffer][track] from 0. The last test sends random
// atoms and checks the container's invariants after each message.
bool isSymbolAtom(const t_atom &a) { return a.a_type == A_SYM && a.a_w.w_sym; }

// True for a folder as well as a file, and false whenever stat fails, whatever the reason.
bool exists(const std::string &path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

// Strips the line ends, so the result compares directly with what console() returns. A file that
// cannot be opened gives an empty list, which shows up as a mismatch and not as an error of its
// own.
std::vector<std::string> lines(const std::string &path) {
  std::ifstream in(path);
  std::vector<std::string> out;
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

// A MIDI file of one track with one note.
std::string tinyMidi() {
  // The element type is unsigned because values such as 0x90 and 0xff would be narrowing errors in
  // a braced list of signed char.
  const unsigned char bytes[] = {'M', 'T',  'h', 'd', 0,  0,    0,  6,  0, 0,    0,    1,
                                 0,   96,                                // format 0, 1 track
                                 'M', 'T',  'r', 'k', 0,  0,    0,  12,  // 12 bytes of events
                                 0,   0x90, 60,  100, 96, 0x80, 60, 0,  0, 0xff, 0x2f, 0};
  // The explicit length is needed because the data contains zero bytes: built from the pointer
  // alone, the string would end after its first four characters.
  return std::string(reinterpret_cast<const char *>(bytes), sizeof bytes);
}

// The number of parts matters here: the reading test expects the MusicXML reader to add one track
// per part, and this score has one.
const char kTinyScore[] =
    "<?xml version=\"1.0\"?>\n"
    "<score-partwise version=\"2.0\"><part-list><score-part id=\"P1\"><part-name>Solo</part-name>"
    "</score-part></part-list><part id=\"P1\"><measure number=\"1\"><attributes><divisions>1</divisions>"
    "</attributes><note><pitch><step>C</step><octave>4</octave></pitch><duration>1</duration></note>"
    "</measure></part></score-partwise>\n";

// ---------------------------------------------------------------------------------------------
// Messages, replies and console output
// ---------------------------------------------------------------------------------------------

struct Scenario {
  // Goes into SCOPED_TRACE, so it is the text that tells which row failed.
  const char *what;
  std::vector<const char *> setup;   // sent first; their console and outlet output is dropped
  const char *message;               // the message under test
  // Compared whole and in order; an empty list claims that the message posts nothing. The same
  // goes for the outlet list.
  std::vector<std::string> console;  // what it posts
  std::vector<std::string> outlet;   // what it sends
};

// Each row runs on a new holder named box, so its tracks number from 1 and no row sees another's
// leftovers. A row therefore has to create in its setup everything its message refers to.
TEST_F(HolderTest, MessagesReplyAndReportAsTheConsoleShows) {
  // The rows pin some rules that are easy to break. Numbers outside the int range saturate, so
  // -1e300 is reported as track -2147483648. Negative sizes and columns count as 0, but rows never
  // drop below 1, so "modifytrack a 4 2 0" prints 1 row. Track 0 with two tracks gives two replies
  // to getsize, yet it is refused for name, since two tracks may not share one. Renaming a track
  // to the name it already has is silent.
  const std::vector<Scenario> scenarios = {
      {"the name of a named holder", {}, "getname", {}, {"name box"}},
      {"the number of tracks", {"addtrack a", "addtrack b"}, "getnumtracks", {}, {"numtracks 2"}},
      {"the number of buffers", {"numbuffers 3"}, "getnumbuffers", {}, {"numbuffers 3"}},
      {"a size asked by track name",
       {"addtrack drums 8", "track drums size 3"},
       "track drums getsize",
       {},
       {"track 1 size 3"}},
      {"one info entry",
       {"addtrack a", "track a info gui bpf"},
       "track a getinfo gui",
       {},
       {"track 1 info gui bpf"}},
      {"every info entry in order",
       {"addtrack a", "track a info x 1 y two"},
       "track 1 getinfo",
       {},
       {"track 1 info x 1", "track 1 info y two"}},
      {"every track answers",
       {"addtrack a 4", "addtrack b 4", "track 0 size 2"},
       "track 0 getsize",
       {},
       {"track 1 size 2", "track 2 size 2"}},
      {"negative leading numbers make a track without temporal data",
       {"addtrack a -5 -2 -3"},
       "print",
       {"Rixa container 'box' of 1 track (buffer 1/1)", "{", "  1: 'a' no temporal data", "}"},
       {}},
      {"negative columns and rows give no column and one row",
       {"addtrack a 4 -2 -3"},
       "print",
       {"Rixa container 'box' of 1 track (buffer 1/1)", "{", "  1: 'a' of 0/4 sampled elements", "}"},
       {}},
      {"negative sizes after keywords",
       {"addtrack a @maxsize -5 @matrixcols -1 @matrixrows -2"},
       "print",
       {"Rixa container 'box' of 1 track (buffer 1/1)", "{", "  1: 'a' no temporal data", "}"},
       {}},
      {"modifying to 0 rows gives 1 row",
       {"addtrack a 4 2 3", "modifytrack a 4 2 0"},
       "print",
       {"Rixa container 'box' of 1 track (buffer 1/1)", "{",
        "  1: 'a' of 0/4 sampled  2 cols | 1 row vectors (<unnamed> <unnamed>)", "}"},
       {}},
      {"modifying to @matrixrows 0 gives 1 row",
       {"addtrack a 4 2 3", "modifytrack a @matrixrows 0"},
       "print",
       {"Rixa container 'box' of 1 track (buffer 1/1)", "{",
        "  1: 'a' of 0/4 sampled  2 cols | 1 row vectors (<unnamed> <unnamed>)", "}"},
       {}},
      {"a name another track has",
       {"addtrack a", "addtrack drums"},
       "renametrack 1 drums",
       {"error: cannot rename track to name of existing track: drums"},
       {}},
      {"renaming a track to its own name", {"addtrack a"}, "renametrack a a", {}, {}},
      {"modifying a track under its own name", {"addtrack a"}, "modifytrack a @name a", {}, {}},
      {"a track name another track has",
       {"addtrack a", "addtrack drums"},
       "track 1 name drums",
       {"error: cannot rename track to name of existing track: drums"},
       {}},
      {"naming every track",
       {"addtrack a"},
       "track 0 name x",
       {"error: invalid track id for track name"},
       {}},
      {"the lowest track number",
       {"addtrack a"},
       "removetrack -2147483648",
       {"error: invalid track index -2147483648 in message removetrack"},
       {}},
      {"a track number below every int",
       {"addtrack a"},
       "renametrack -1e300 b",
       {"error: invalid track index -2147483648 in message renametrack"},
       {}},
      {"a bad argument to track name",
       {"addtrack a"},
       "track 1 name 3",
       {"error: invalid argument for track name"},
       {}},
      {"a track number past the last",
       {"addtrack a"},
       "track 4 getsize",
       {"error: invalid track index 4 in message track"},
       {}},
      {"an unknown track name",
       {},
       "track nope getsize",
       {"error: invalid track name 'nope' in message track"},
       {}},
      {"a track message without a track", {}, "track", {"error: missing track id in message track"}, {}},
      {"an unknown track message",
       {"addtrack a"},
       "track a frobnicate",
       {"error: invalid track message 'frobnicate'"},
       {}},
      {"a property that cannot be set",
       {"addtrack a"},
       "track a maxsize 3",
       {"error: invalid track message 'maxsize'"},
       {}},
      {"removing without a track id",
       {},
       "removetrack",
       {"error: missing track id in message removetrack"},
       {}},
      {"a keyword where the track id goes",
       {"addtrack a"},
       "clear @name x",
       {"error: missing track id in message clear"},
       {}},
      {"replacing a track that is not there",
       {},
       "replacetrack 2",
       {"error: invalid track index 2 in message replacetrack"},
       {}},
      {"merging past the last track",
       {"addtrack a", "addtrack b", "addtrack c", "addtrack d"},
       "merge 5 3",
       {"error: cannot merge 0 tracks from track 5"},
       {}},
      {"writing text",
       {"addtrack a"},
       "write x.txt",
       {"warning: writing text files is not supported for Rixa container"},
       {}},
      {"writing without an extension", {"addtrack a"}, "write x", {"error: missing file extension"}, {}},
      {"writing another extension",
       {"addtrack a"},
       "write x.wav",
       {"error: invalid file extension 'wav'"},
       {}},
      {"writing nothing", {}, "write x.rixa", {"error: empty Rixa container"}, {}},
      {"saving nothing", {}, "writeall x", {"error: cannot save empty Rixa container"}, {}},
      {"reading a file that is not there",
       {},
       "read nothere.sdif",
       {"error: cannot find file 'nothere.sdif'"},
       {}},
      {"an unknown track keyword", {}, "addtrack a @foo 1", {"error: invalid track attribute '@foo'"}, {}},
      {"a track file that is not there",
       {"addtrack a"},
       "track a read nothere.sdif",
       {"error: cannot find file 'nothere.sdif'"},
       {}},
  };
  // Plain file names resolve in this folder, so the rows that name x.txt or nothere.sdif start
  // from an empty place and do not depend on where the tests run.
  TempFolder folder;
  for (const Scenario &s : scenarios) {
    SCOPED_TRACE(s.what);
    RixaHolderSt *h = holder("@name box");
    for (const char *m : s.setup) send(h, m);
    console();
    output();
    send(h, s.message);
    EXPECT_EQ(console(), s.console) << "what the message posts";
    EXPECT_EQ(output(), s.outlet) << "what the message sends";
    // Releasing inside the loop lets the container go with its last holder and frees the name box.
    // Otherwise the next row's holder would join the old container and find its tracks.
    release(h);
  }
}

// All three tracks are added before the first check, because the checks find them by position, 0
// to 2 in the order of the messages.
TEST_F(HolderTest, AddTrackReadsNameNumbersAndKeywords) {
  RixaHolderSt *h = holder();
  send(h, "addtrack markers @timetagged yes @maxsize 1000");
  send(h, "addtrack 100 3");
  // The column names are matched to the columns by index: with 2 columns, a and b land on 0 and 1,
  // and c has no column to go to.
  send(h, "addtrack m 10 2 3 @matrixcolnames a b c @info gui bpf @samplerate 100");
  RixaContainerSt *c = container(h);
  ASSERT_EQ(c->numTracks, 3);
  RixaTrackSt *markers = c->buffers[0][0];
  // gensym returns the same pointer for the same text, so names are compared by address throughout
  // these tests.
  EXPECT_EQ(markers->name, gensym("markers"));
  EXPECT_EQ(markers->capacity, 1000) << "@maxsize gives the capacity";
  EXPECT_TRUE(markers->timeTags != nullptr) << "@timetagged yes";
  EXPECT_EQ(markers->mxRows, 1);
  RixaTrackSt *plain = c->buffers[0][1];
  EXPECT_EQ(plain->name, nullptr) << "a list without a leading symbol makes an unnamed track";
  EXPECT_EQ(plain->capacity, 100) << "first number: maximum size";
  EXPECT_EQ(plain->mxCols, 3) << "second number: columns";
  EXPECT_EQ(plain->mxRows, 1);
  RixaTrackSt *m = c->buffers[0][2];
  EXPECT_EQ(m->mxRows, 3) << "third number: rows";
  EXPECT_EQ(rixaTrack_getMxColName(m, 1), gensym("b"));
  EXPECT_EQ(rixaTrack_getMxColName(m, 2), nullptr) << "names beyond the columns are cut";
  EXPECT_DOUBLE_EQ(m->sampleRate, 100.0);
  // The period is in milliseconds and follows from the rate: 1000 / 100 = 10.
  EXPECT_DOUBLE_EQ(m->samplePeriod, 10.0);
  t_symbol *gui = nullptr;
  EXPECT_TRUE(rixaTrack_getInfoSymbol(m, gensym("gui"), &gui) && gui == gensym("bpf"))
      << "@info lands in the info";
}

TEST_F(HolderTest, ModifyKeepsDataShapeAndRenamesOnlyToAFreeName) {
  RixaHolderSt *h = holder();
  send(h, "addtrack a 8 2");
  send(h, "addtrack b");
  // Without time tags and with 2 columns, four values make two frames, 1 2 and 3 4, which is the
  // size expected after the change.
  send(h, "track a append 1 2 3 4");
  send(h, "modifytrack a @timetagged yes @name c");
  RixaTrackSt *t = container(h)->buffers[0][0];
  EXPECT_EQ(t->name, gensym("c")) << "a free name is taken";
  EXPECT_EQ(t->size, 2) << "the frames stay";
  EXPECT_EQ(t->mxCols, 2);
  EXPECT_TRUE(t->timeTags != nullptr);
  // Nothing above is expected to post, but dropping what has gathered lets the next comparison
  // speak for the refused rename alone.
  console();
  send(h, "modifytrack c @name b");
  EXPECT_EQ(console(), std::vector<std::string>{"error: cannot rename track to name of existing track: b"});
  // Addressing the track as c also relies on the refused rename having left its name alone. The
  // numbers give a capacity of 4 and 1 column.
  send(h, "replacetrack c 4 1");
  // Looked up again because a replace may put another track object into the slot, in which case
  // the old pointer must not be read.
  t = container(h)->buffers[0][0];
  EXPECT_EQ(t->name, gensym("c")) << "a replaced track keeps the old name";
  EXPECT_EQ(t->capacity, 4);
  EXPECT_EQ(t->size, 0) << "replacing starts from the defaults, not from the data";
}

// The clear message has two meanings. With a track id it sets that track's size to 0 and keeps the
// track; without atoms it removes the tracks themselves. The deltrack step leaves one track, so
// the last check sees the count go from 1 to 0.
TEST_F(HolderTest, ClearEmptiesOneTrackOrRemovesAll) {
  RixaHolderSt *h = holder();
  send(h, "addtrack a 4");
  send(h, "addtrack b 4");
  // Gives both tracks 3 of their 4 frames, so that emptying one and sparing the other can be told
  // apart.
  send(h, "track 0 size 3");
  send(h, "clear a");
  EXPECT_EQ(container(h)->buffers[0][0]->size, 0) << "a track id empties that track";
  EXPECT_EQ(container(h)->buffers[0][1]->size, 3) << "the other track is untouched";
  send(h, "track 0 clear");
  EXPECT_EQ(container(h)->buffers[0][1]->size, 0) << "track 0 addresses every track";
  send(h, "deltrack b");
  EXPECT_EQ(container(h)->numTracks, 1);
  send(h, "clear");
  EXPECT_EQ(container(h)->numTracks, 0) << "no atoms removes every track";
}

// The whole listing is compared line by line with a stored file, so adding, changing or reordering
// a track in this test means updating that file as well. The tracks vary time tags, extra data,
// rows, column names and missing data to reach the different forms of a track line.
TEST_F(HolderTest, PrintMatchesTheGoldenListing) {
  RixaHolderSt *h = holder("@name golden");
  // The notes track has time tags and 2 columns, so each frame takes three numbers: 0 60 500 is a
  // frame at time 0, and 100 62 250 is one at time 100.
  for (const char *m : {"addtrack notes 100 2 @timetagged yes @matrixcolnames pitch duration",
                        "track notes append 0 60 500 100 62 250",
                        "addtrack markers @timetagged yes @extradata label @maxsize 10",
                        "addtrack 16 3 @matrixrows 2 @matrixrowsvar yes", "addtrack 0",
                        "addtrack labels 8 0 @extradata label", "addtrack empty 8 0",
                        "addtrack single 4 1 @matrixcolnames freq", "track single append 5"})
    send(h, m);
  console();
  send(h, "print");
  EXPECT_EQ(console(), lines(std::string(RIXA_TEST_DATA_DIR) + "/maxrixaholder_print.golden"));
  send(h, "clear");
  send(h, "print");
  // With no tracks the listing is a single line without the braces.
  EXPECT_EQ(console(), std::vector<std::string>{"empty Rixa container 'golden' (buffer 1/1)"});
}

TEST_F(HolderTest, PrintLinesStayBoundedWhateverTheNames) {
  RixaHolderSt *h = holder();
  // The name alone is longer than the 1023 characters allowed for a printed line, so the cut
  // already has to happen inside the name.
  std::string longName(2000, 'n');
  send(h, "addtrack " + longName + " 4 40");
  std::string names;
  // The leading blank makes each name an atom of its own. A name has 47 or 48 characters, so the
  // forty of them come to 1910, again more than one line can take.
  for (int i = 0; i < 40; ++i) names += " column" + std::to_string(i) + std::string(40, 'c');
  send(h, "track 1 info x 1");
  send(h, "modifytrack 1 @matrixcolnames" + names);
  console();
  send(h, "print");
  std::vector<std::string> printed = console();
  // Four lines are the heading, the opening brace, one track and the closing brace, which is why
  // index 2 below is the track line.
  ASSERT_EQ(printed.size(), 4u);
  EXPECT_LE(printed[2].size(), 1023u) << "a track line is cut at the line buffer, not written past it";
  EXPECT_EQ(printed[2].compare(0, 8, "  1: 'nn"), 0) << "the line still starts as usual";
}

// ---------------------------------------------------------------------------------------------
// Files
// ---------------------------------------------------------------------------------------------

TEST_F(HolderTest, ReadTriesEachReaderUntilOneReadsTheFile) {
  // Files written here are found by their plain names in the messages. The order of the reads
  // matters, as each check counts tracks from the result of the one before.
  TempFolder folder;
  std::string midi = folder.write("song.rixa", tinyMidi());  // the container reader passes it on
  std::string score = folder.write("score.xml", kTinyScore);
  std::string text = folder.write("values.txt", "1 2\n3 4\n5 6\n");
  std::string junk = folder.write("junk.bin", std::string(64, '\0'));
  RixaHolderSt *h = holder();
  send(h, "read song.rixa");
  // The number of tracks the MIDI reader makes is not fixed by this test; it is stored, and the
  // later counts are stated relative to it.
  int32_t afterMidi = container(h)->numTracks;
  EXPECT_GT(afterMidi, 0) << "a MIDI file behind a container extension falls through to the MIDI reader";
  send(h, "read score.xml @name sc");
  int32_t afterScore = container(h)->numTracks;
  EXPECT_EQ(afterScore, afterMidi + 1) << "one note track per part from the MusicXML reader";
  send(h, "read values.txt @name vals");
  ASSERT_EQ(container(h)->numTracks, afterScore + 1) << "the text reader comes last and adds one track";
  // A read adds tracks at the end, so the count before the read is the index of the first new
  // track.
  RixaTrackSt *vals = container(h)->buffers[0][afterScore];
  EXPECT_EQ(vals->name, gensym("vals")) << "@name names the track";
  // The file has three lines, and each line becomes one frame.
  EXPECT_EQ(vals->size, 3);
  console();
  send(h, "read junk.bin");
  std::vector<std::string> posted = console();
  ASSERT_FALSE(posted.empty());
  // Readers that tried the file may have posted lines of their own, so the comparison takes the
  // last line only. It names the full path, although the message gave a plain name.
  EXPECT_EQ(posted.back(), "error: cannot read track data from file '" + junk + "'") << "no reader took it";
  EXPECT_EQ(container(h)->numTracks, afterScore + 1) << "a file nobody reads changes nothing";
}

TEST_F(HolderTest, WriteAllAppendsTheContainerExtensionAndReadAllReplaces) {
  TempFolder folder;
  std::string song = folder.file("song.txt.rixa");
  folder.file("copy.rixa");
  RixaHolderSt *h = holder();
  send(h, "numbuffers 2");
  send(h, "addtrack a 8 2");
  send(h, "track a append 1 2 3 4");
  // The extension txt is not the container's, so it counts as part of the name and the result is
  // song.txt.rixa.
  send(h, "writeall song.txt");
  EXPECT_TRUE(exists(song)) << "writeall names a non-container file <name>.rixa";
  EXPECT_FALSE(exists(folder.path() + "/song.txt"));
  send(h, "write copy.rixa");
  EXPECT_TRUE(exists(folder.path() + "/copy.rixa"));

  // An unnamed holder gets a container of its own, so what it shows after reading must come from
  // the file and not from h.
  RixaHolderSt *other = holder();
  send(other, "addtrack old");
  send(other, "readall song.txt");  // the extension is appended for reading as well
  ASSERT_EQ(container(other)->numTracks, 1);
  EXPECT_EQ(container(other)->buffers[0][0]->name, gensym("a")) << "readall replaces the content";
  EXPECT_EQ(container(other)->numBuffers, 2) << "every buffer comes back";
  EXPECT_EQ(container(other)->buffers[0][0]->size, 2);
  send(other, "read copy.rixa");
  // The two buffers from readall stay, and write had saved just the one buffer h was on, so the
  // sum is 2 + 1 = 3.
  EXPECT_EQ(container(other)->numBuffers, 3) << "read of a container file adds its buffer after the others";
  console();
  send(other, "readall nothing");
  EXPECT_EQ(console(), std::vector<std::string>{"error: cannot find file 'nothing.rixa'"})
      << "the name looked for is the one that would be read";
}

TEST_F(HolderTest, OverLongPathsAreRefusedNeverCut) {
  TempFolder folder;
  // A folder whose path is 1000 characters long, so that a path cut short would still name a
  // file that can be written.
  std::string deep = folder.path();
  // Each round adds a slash and at most 200 letters, which keeps a single folder name within
  // common file system limits, and mkdir creates one level at a time. From a start of 20
  // characters, four rounds reach 824; the room is then 1000 - 824 - 1 = 175, and the fifth round
  // ends at exactly 1000.
  while (deep.size() < 1000) {
    size_t room = 1000 - deep.size() - 1;
    deep += "/" + std::string(room < 200 ? room : 200, 'd');
    ASSERT_EQ(mkdir(deep.c_str(), 0700), 0) << deep;
  }
  RixaHolderSt *h = holder();
  send(h, "addtrack a 8 1");
  send(h, "track a append 1 2");
  console();
  // The lengths are chosen around the limit of 1023. With deep at 1000 characters, the name a to z
  // with .txt adds 31 and gives 1031, too long by itself. The name a to q with .txt adds 22 and
  // gives 1022, which fits, but the appended .rixa takes it to 1027. Changing the length of deep
  // or of these names would move the cases off the limit.
  struct Case {
    const char *what;
    std::string message;
  } cases[] = {
      {"writeall beyond the buffer", "writeall " + deep + "/abcdefghijklmnopqrstuvwxyz.txt"},
      {"writeall whose extension would not fit", "writeall " + deep + "/abcdefghijklmnopq.txt"},
      {"write beyond the buffer", "write " + deep + "/abcdefghijklmnopqrstuvwxyz.rixa"},
      {"readall whose extension would not fit", "readall " + deep + "/abcdefghijklmnopq.txt"},
      {"a track's write beyond the buffer", "track a write " + deep + "/abcdefghijklmnopqrstuvwxyz.txt"},
  };
  for (const Case &c : cases) {
    send(h, c.message);
    std::vector<std::string> posted = console();
    ASSERT_FALSE(posted.empty()) << c.what;
    // rfind with position 0 can match at the very start only, so this is a prefix test; the rest
    // of the line is left open.
    EXPECT_EQ(posted[0].rfind("error: file path too long (at most 1023 characters)", 0), 0u)
        << c.what << ": " << posted[0];
    // A path cut at 1023 characters would still lie in deep, for example as a file named a to v,
    // which is 22 letters after the slash. Looking for leftovers in the folder catches this even
    // when the error was posted.
    EXPECT_TRUE(std::filesystem::is_empty(deep)) << c.what << ": nothing was written under a shorter name";
  }
  // The nested folders hang below the first one made, whose name is a full 200 letters, so
  // removing that one takes the whole chain.
  std::filesystem::remove_all(folder.path() + "/" + std::string(200, 'd'));
}

TEST_F(HolderTest, SdifGoesOutAndComesBackForTracksAndBuffers) {
  TempFolder folder;
  std::string trackFile = folder.file("track.sdif");
  std::string bufferFile = folder.file("buffer.sdif");
  RixaHolderSt *h = holder();
  send(h, "addtrack a 10 2 @timetagged yes @info SDIF.FrameSignature XABC");
  // With time tags and 2 columns this makes two frames: 1 2 at time 0 and 3 4 at time 10. The size
  // of 2 read back into track b rests on it.
  send(h, "track a append 0 1 2 10 3 4");
  send(h, "track a write track.sdif");
  EXPECT_TRUE(exists(trackFile)) << "a track's write with a plain name goes to the default folder";
  // Track b has time tags and room for 10 frames before the read, so both frames from the file
  // fit.
  send(h, "addtrack b 10 2 @timetagged yes");
  send(h, "track b read track.sdif");
  EXPECT_EQ(container(h)->buffers[0][1]->size, 2) << "the track read its frames back";
  send(h, "write buffer.sdif");
  send(h, "read buffer.sdif @name back");
  EXPECT_EQ(container(h)->numTracks, 3) << "the buffer written as SDIF reads back as a track per stream";
  // The console is not emptied anywhere in this test, so this covers the writes and reads above
  // together.
  EXPECT_TRUE(console().empty());
}

TEST_F(HolderTest, DialogsAnswerFileMessagesWithoutAName) {
  TempFolder folder;
  std::string text = folder.write("dialog.txt", "1\n2\n");
  std::string out = folder.file("picked.rixa");
  RixaHolderSt *h = holder();
  // The answer is set before the message because the dialog is asked while the message is being
  // handled. It serves one dialog, so each step below sets its own.
  hosttest::answerNextDialog(text);
  send(h, "read");
  EXPECT_EQ(container(h)->numTracks, 1) << "the open dialog gave the file";
  EXPECT_EQ(hosttest::lastDialogPrompt(), "Import Data File");
  hosttest::cancelNextDialog();
  // A keyword in first place is not taken for a file name, so this form asks the dialog too.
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

// The drop hands the holder a full path without a read message being sent. The file's one line of
// two numbers gives one track with one frame.
TEST_F(HolderTest, ADroppedFileIsRead) {
  TempFolder folder;
  std::string text = folder.write("drop.txt", "1 2\n");
  RixaHolderSt *h = holder();
  EXPECT_TRUE(hostpatch::dropFile(&h->header, text)) << "a holder takes files";
  ASSERT_EQ(container(h)->numTracks, 1) << "the dropped file was read";
  EXPECT_EQ(container(h)->buffers[0][0]->size, 1);
}

// ---------------------------------------------------------------------------------------------
// Replies that come back
// ---------------------------------------------------------------------------------------------

TEST_F(HolderTest, AReplyLoopedBackIntoTheHolderFindsTheContainerFree) {
  RixaHolderSt *h = holder();
  send(h, "addtrack a 16");
  int loops = 0;
  // The patch answers every size reply with a change of the same track, while the first message
  // is still being handled: the container's lock must have been let go before the reply left.
  hosttest::setOutputHook([&](const hosttest::OutletMessage &m) {
    // The first three replies each append a value and ask for the size again from inside the hook;
    // the fourth is counted and ends the recursion. That makes 4 replies and 3 appends, hence the
    // size of 3 below. Replies with another selector are not counted, since the left side is
    // tested first.
    if (m.selector == "track" && ++loops < 4) {
      send(h, "track a append 1");
      send(h, "track a getsize");
    }
  });
  send(h, "track a getsize");
  // The hook refers to local variables of this test, so it has to be taken out before they go out
  // of scope.
  hosttest::setOutputHook(nullptr);
  EXPECT_EQ(loops, 4) << "every reply arrived, each after the previous message's lock was released";
  EXPECT_EQ(container(h)->buffers[0][0]->size, 3);
}

// ---------------------------------------------------------------------------------------------
// Names and containers
// ---------------------------------------------------------------------------------------------

TEST_F(HolderTest, NameAttributeJoinsRenamesOrLeaves) {
  // Moves holder b through four situations in turn: the shared container, one named fresh, an
  // unnamed one and the shared one again. Each step starts from where the previous one left b, so
  // the order cannot be changed freely.
  RixaHolderSt *a = holder("@name shared");
  RixaHolderSt *b = holder("@name shared");
  EXPECT_EQ(a->containerObject, b->containerObject) << "a name that exists is joined";
  EXPECT_EQ(container(a)->refCount, 2);
  send(a, "addtrack data");

  // Renaming a shared container leaves the data with the others.
  object_attr_setsym(b, gensym("name"), gensym("fresh"));
  EXPECT_NE(a->containerObject, b->containerObject);
  EXPECT_EQ(container(b)->name, gensym("fresh"));
  EXPECT_EQ(container(b)->numTracks, 0) << "the renaming holder starts afresh";
  EXPECT_EQ(container(a)->name, gensym("shared"));
  EXPECT_EQ(container(a)->numTracks, 1);

  // Kept to compare addresses only. Once b leaves this container below, the object is freed and
  // the pointer must not be followed.
  rixacont_st *before = b->containerObject;
  object_attr_setsym(b, gensym("name"), gensym(""));
  EXPECT_EQ(b->containerObject, before) << "the empty symbol changes nothing";
  // Setting the attribute with no atoms is a different request from setting the empty symbol: the
  // first gives the name up, the second is ignored.
  object_attr_setvalueof(b, gensym("name"), 0, nullptr);
  EXPECT_EQ(container(b)->name, nullptr) << "no value leaves the name for a new unnamed container";
  EXPECT_EQ(maxrixaContainer_getByName(gensym("fresh")), nullptr) << "the old one went with its last holder";

  console();
  // Joins a again by name, so the checks that follow run on a container with two holders.
  object_attr_setsym(b, gensym("name"), gensym("shared"));
  EXPECT_EQ(b->containerObject, a->containerObject);
  maxrixa_refer(b, gensym("nobody"), 1);
  EXPECT_EQ(console(), std::vector<std::string>{"error: cannot find Rixa container 'nobody'"});
  EXPECT_EQ(b->containerObject, a->containerObject) << "an unknown name keeps the holder where it was";
  maxrixa_rename(b, gensym("shared"));
  EXPECT_TRUE(console().empty()) << "renaming to its own name does nothing";

  RixaHolderSt *c = holder("@name third");
  // The two ways to a name differ when it is taken. Setting the attribute, as b did above, joins
  // the container that has it, while maxrixa_rename refuses and leaves the holder where it is.
  maxrixa_rename(c, gensym("shared"));
  EXPECT_EQ(console(), std::vector<std::string>{"error: name shared is already taken"});
}

TEST_F(HolderTest, ANameTooLongIsRefusedBeforeASharedHolderLetsGo) {
  RixaHolderSt *a = holder("@name longshared");
  RixaHolderSt *b = holder("@name longshared");
  send(a, "addtrack data");
  console();
  // One character more than the maximum, the shortest length that has to be refused.
  std::string tooLong(MAXRIXA_MAX_NAME_LENGTH + 1, 'n');
  object_attr_setsym(b, gensym("name"), gensym(tooLong.c_str()));
  EXPECT_EQ(console().size(), 1u) << "the name is refused with an error";
  EXPECT_EQ(b->containerObject, a->containerObject) << "the holder stays on the container it shared";
  // Had b let go of the container before the length was checked, the count would be down to 1,
  // even if b had then found its way back.
  EXPECT_EQ(container(a)->refCount, 2);
  maxrixa_rename(a, gensym(tooLong.c_str()));
  EXPECT_EQ(container(a)->name, gensym("longshared")) << "a refused rename keeps the name";
}

TEST_F(HolderTest, DereferLeavesANamedContainerOnly) {
  RixaHolderSt *h = holder();
  rixacont_st *unnamed = h->containerObject;
  maxrixa_derefer(h);
  EXPECT_EQ(h->containerObject, unnamed) << "an unnamed container stays";
  // The unnamed container gets a name in place, since h is its only holder and no data has to stay
  // behind for others.
  maxrixa_rename(h, gensym("named"));
  send(h, "addtrack a");
  // h is the only holder, so leaving frees the container together with track a. The holder is
  // never left without a container: it goes on with a new one, unnamed and empty.
  maxrixa_derefer(h);
  EXPECT_EQ(container(h)->name, nullptr);
  EXPECT_EQ(container(h)->numTracks, 0);
  EXPECT_EQ(maxrixaContainer_getByName(gensym("named")), nullptr) << "released by its only holder";
}

TEST_F(HolderTest, BufferIndexAndNumberOfBuffersStayInRange) {
  RixaHolderSt *h = holder();
  send(h, "numbuffers 4");
  EXPECT_EQ(object_attr_getlong(h, gensym("numbuffers")), 4);
  struct Case {
    double set;
    t_atom_long expected;
  };
  // The attribute counts from 1 and is clamped to the number of buffers, here 4. A fraction is
  // cut, so 2.9 gives 2; 0 and -3 are raised to 1, and 9 is lowered to 4.
  for (const Case &k : {Case{0, 1}, Case{1, 1}, Case{2.9, 2}, Case{4, 4}, Case{9, 4}, Case{-3, 1}}) {
    object_attr_setfloat(h, gensym("bufferindex"), k.set);
    EXPECT_EQ(object_attr_getlong(h, gensym("bufferindex")), k.expected) << "bufferindex " << k.set;
  }
  // The field behind the attribute counts from 0, so 4 is stored as 3. With one buffer left, it
  // has to drop to 0, or later messages would reach past the last buffer.
  object_attr_setlong(h, gensym("bufferindex"), 4);
  send(h, "numbuffers 1");
  EXPECT_EQ(h->bufferIndex, 0) << "the index follows the buffers down";
  send(h, "numbuffers 0");
  EXPECT_EQ(object_attr_getlong(h, gensym("numbuffers")), 1) << "at least one buffer";
  object_attr_setsym(h, gensym("numbuffers"), gensym("many"));
  EXPECT_EQ(object_attr_getlong(h, gensym("numbuffers")), 1) << "a word is ignored";
  console();
  // The request has to fail as a whole: the error is posted once and the single buffer from before
  // stays in use.
  send(h, "numbuffers 2147483647");
  EXPECT_EQ(console().size(), 1u) << "buffers that cannot be had are refused with an error";
  EXPECT_EQ(object_attr_getlong(h, gensym("numbuffers")), 1) << "and the container keeps its buffers";
}

TEST_F(HolderTest, MessagesGoToTheHoldersBuffer) {
  RixaHolderSt *h = holder();
  send(h, "numbuffers 2");
  // Sent while the holder is on the first buffer, yet the checks below find the track in both.
  // Adding a track changes every buffer, whereas setting its size touches the holder's current
  // one.
  send(h, "addtrack a 4");
  send(h, "bufferindex 2");
  send(h, "track a size 2");
  EXPECT_EQ(container(h)->buffers[0][0]->size, 0);
  EXPECT_EQ(container(h)->buffers[1][0]->size, 2) << "the track message works on the holder's buffer";
  console();
  send(h, "print");
  EXPECT_EQ(console().front(), "Rixa container 'unnamed' of 1 track (buffer 2/2)");
}

// ---------------------------------------------------------------------------------------------
// Construction from saved attributes
// ---------------------------------------------------------------------------------------------

// A dictionary as a patch gives it: the saved attributes under "saved_object_attributes".
t_dictionary *savedDictionary(const char *name, long buffers) {
  // The caller owns the returned dictionary and frees it with object_free. The inner dictionary is
  // handed over to it and is not freed separately.
  t_dictionary *d = dictionary_new();
  t_dictionary *saved = dictionary_new();
  dictionary_appendsym(saved, gensym("name"), gensym(name));
  dictionary_appendlong(saved, gensym("numbuffers"), buffers);
  dictionary_appendlong(saved, gensym("embed"), 1);
  dictionary_appenddictionary(d, gensym("saved_object_attributes"), reinterpret_cast<t_object *>(saved));
  return d;
}

// The dictionary travels as the single argument, an object atom. It still belongs to the caller
// after construction, and the result may be null, so it should be checked before use.
RixaHolderSt *holderFrom(t_dictionary *d) {
  t_atom arg;
  atom_setobj(&arg, d);
  return static_cast<RixaHolderSt *>(object_new_typed(CLASS_BOX, gensym("rixatestholder"), 1, &arg));
}

TEST_F(HolderTest, SavedNameJoinsAnExistingContainerAndSetsItsBuffers) {
  RixaHolderSt *first = holder("@name x");
  t_dictionary *d = savedDictionary("x", 3);
  RixaHolderSt *loaded = holderFrom(d);
  ASSERT_NE(loaded, nullptr);
  // This holder was not made through holder(), so it is entered in made_ by hand.
  made_.push_back(loaded);
  EXPECT_EQ(loaded->containerObject, first->containerObject) << "the holder joins x";
  EXPECT_EQ(container(first)->refCount, 2);
  EXPECT_EQ(container(first)->numBuffers, 3) << "x gets the saved buffers";
  EXPECT_EQ(loaded->embed, 1);
  t_object *saved = nullptr;
  // Reads the inner dictionary back from d after construction, which works because the holder
  // takes entries out of it but leaves d itself to the caller.
  dictionary_getdictionary(d, gensym("saved_object_attributes"), &saved);
  EXPECT_EQ(dictionary_getentrycount(reinterpret_cast<t_dictionary *>(saved)), 0)
      << "the entries the holder took are not applied again by the host";
  object_free(d);

  d = savedDictionary("y", 2);
  RixaHolderSt *alone = holderFrom(d);
  made_.push_back(alone);
  // Freed before the checks, so the name and the buffers must already have been taken over when
  // the constructor returned.
  object_free(d);
  EXPECT_EQ(container(alone)->name, gensym("y")) << "a new container of the saved name";
  EXPECT_EQ(container(alone)->numBuffers, 2);
}

// ---------------------------------------------------------------------------------------------
// Sweep: the holder messages with random atoms, no files
// ---------------------------------------------------------------------------------------------

// One random atom. Messages that make tracks get sizes that stay small: a size no track may have
// is refused by the keywords, while a size that fits is the user's and is allocated as asked.
t_atom randomHolderAtom(std::mt19937 &rng, bool makesTracks) {
  // Values at both edges of int32 and int64, plus small ones near valid track numbers. The cast
  // widens INT32_MAX before the addition, which would otherwise overflow in int.
  static const t_atom_long longs[] = {
      0, 1, -1, 2, 3, 4, 7, INT32_MAX, INT32_MIN, (t_atom_long)INT32_MAX + 1, LLONG_MAX, LLONG_MIN};
  // The largest positive value is 100, so even a full set of sizes stays affordable. The negative
  // extremes remain, because they cannot ask for memory.
  static const t_atom_long smallLongs[] = {0, 1, -1, 2, 3, 4, 7, 100, -5, INT32_MIN, LLONG_MIN};
  // These aim at conversions to integers: 2147483647.5 and -2147483648.5 lie just outside the
  // int32 range, and NAN fails every ordered comparison, so a plain range check can let it
  // through.
  static const double floats[] = {0.5,           -0.5, 1.9,      1e300,     -1e300, 2147483647.5,
                                  -2147483648.5, NAN,  INFINITY, -INFINITY, 1e-320};
  static const double smallFloats[] = {0.5, -0.5, 1.9, 3.7, -1e300, NAN, -INFINITY, 1e-320};
  // Mixes track names, keywords and track messages so that random lists often get past the first
  // checks. File messages are left out on purpose: read and write must not be added here.
  static const char *const words[] = {"a",           "b",           "",
                                      "<unnamed>",   "@name",       "@maxsize",
                                      "@matrixcols", "@matrixrows", "@timetagged",
                                      "@extradata",  "label",       "yes",
                                      "@info",       "@samplerate", "@matrixcolnames",
                                      "@bogus",      "size",        "getsize",
                                      "set",         "append",      "insertpoints",
                                      "info",        "getinfo",     "name",
                                      "samplerate",  "matrixrows",  "getmatrixcolnames",
                                      "clear",       "bogus"};
  t_atom x;
  // Out of ten draws, three give an integer, two a float, four a word and one an atom without a
  // type.
  switch (rng() % 10) {
    case 0:
    case 1:
    case 2:
      if (makesTracks)
        atom_setlong(&x, smallLongs[rng() % (sizeof smallLongs / sizeof *smallLongs)]);
      else
        atom_setlong(&x, longs[rng() % (sizeof longs / sizeof *longs)]);
      break;
    case 3:
    case 4:
      if (makesTracks)
        atom_setfloat(&x, smallFloats[rng() % (sizeof smallFloats / sizeof *smallFloats)]);
      else
        atom_setfloat(&x, floats[rng() % (sizeof floats / sizeof *floats)]);
      break;
    case 5:
    case 6:
    case 7:
    case 8:
      atom_setsym(&x, gensym(words[rng() % (sizeof words / sizeof *words)]));
      break;
    default:
      // Neither number nor symbol, to show that messages test the type before using a value. The
      // content is set too, so that copying the atom never reads an indeterminate value.
      x.a_type = A_NOTHING;
      x.a_w.w_long = 0;
  }
  return x;
}

// What a message may have broken in the holder or its container; empty when nothing.
std::string holderFaults(RixaHolderSt *h) {
  std::ostringstream out;
  RixaContainerSt *c = &h->containerObject->container;
  // Trying for the write lock fails if a message left either a read or a write lock behind, and it
  // returns at once where a blocking call could hang the test. It is let go again straight away,
  // as the reads below run with no other thread at work.
  if (pthread_rwlock_trywrlock(&c->lock) != 0) return "the container's lock is still held";
  pthread_rwlock_unlock(&c->lock);
  if (c->numBuffers < 1 || c->numBuffers > c->bufferCapacity) out << "buffers " << c->numBuffers << "; ";
  if (c->numTracks < 0 || c->numTracks > c->trackCapacity) out << "tracks " << c->numTracks << "; ";
  if (h->bufferIndex < 0 || h->bufferIndex >= c->numBuffers) out << "buffer index " << h->bufferIndex << "; ";
  for (int32_t b = 0; b < c->numBuffers; b++)
    for (int32_t t = 0; t < c->numTracks; t++) {
      const RixaTrackSt *k = c->buffers[b][t];
      // Checked before the other tests, which all read through the pointer; a missing track is
      // noted and the loop goes on.
      if (!k) {
        out << "no track " << t << " in buffer " << b << "; ";
        continue;
      }
      if (k->size < 0 || k->size > k->capacity) out << "size of track " << t << "; ";
      // A track has one name across all buffers, so the first buffer serves as the reference for
      // the others.
      if (k->name != c->buffers[0][t]->name) out << "names differ for track " << t << "; ";
      // Tags must not decrease, and equal neighbours are allowed. The test is written as a negated
      // >= so that a NAN tag counts as a fault, which a plain < would miss.
      if (k->timeTags)
        for (int32_t i = 1; i < k->size; i++)
          if (!(k->timeTags[i] >= k->timeTags[i - 1])) out << "tags of track " << t << "; ";
    }
  return out.str();
}

TEST_F(HolderTest, RandomMessagesKeepTheContainerSoundAndItsLockFree) {
  RixaHolderSt *h = holder("@name sweep");
  ASSERT_NE(h, nullptr);
  const char *const messages[] = {"addtrack", "replacetrack", "modifytrack",   "removetrack",
                                  "deltrack", "renametrack",  "clear",         "merge",
                                  "track",    "getname",      "getnumbuffers", "getnumtracks",
                                  "print",    "numbuffers",   "bufferindex"};
  // A fixed seed makes a failing round repeatable with the same standard library. The rounds
  // depend on all draws before them, so an added or removed draw changes everything that follows.
  std::mt19937 rng(2112);
  for (int round = 0; round < 6000; round++) {
    // Comes up in rounds 0, 100, 200 and so on, 60 times in all. It brings back tracks that random
    // removals have taken and numbers them from 1 again.
    if (round % 100 == 0) {  // a fresh start now and then, with a few tracks to work on
      send(h, "clear");
      send(h, "numbuffers 2");
      send(h, "addtrack a 8 2 @timetagged yes @extradata label");
      send(h, "addtrack b 6 1 2 @matrixrowsvar yes");
      send(h, "addtrack 5 0");
    }
    const char *m = messages[rng() % (sizeof messages / sizeof *messages)];
    // strcmp gives 0 for equal words, hence the negations. These three messages can allocate
    // tracks from their atoms, so their lists draw from the small values.
    bool makesTracks = !strcmp(m, "addtrack") || !strcmp(m, "replacetrack") || !strcmp(m, "modifytrack");
    // From 0 to 40 atoms, so that empty lists and overlong ones both occur.
    std::vector<t_atom> av(std::uniform_int_distribution<size_t>(0, 40)(rng));
    for (t_atom &a : av) a = randomHolderAtom(rng, makesTracks);
    // The track message names a track and a sub-message most of the time; never a file one.
    if (!strcmp(m, "track") && !av.empty() && rng() % 4) {
      // In about three of four cases the first atom becomes a plausible track id. The numbers
      // include 0 for every track and reach the three tracks of a fresh start.
      const t_atom ids[] = {hosttest::longAtom(0), hosttest::longAtom(1),  hosttest::longAtom(2),
                            hosttest::longAtom(3), hosttest::symAtom("a"), hosttest::symAtom("b")};
      av[0] = ids[rng() % 6];
    }
    if (!strcmp(m, "track") && av.size() >= 2 && rng() % 4) {
      const char *subs[] = {"set",          "insert",     "append",       "insertpoints",
                            "appendpoints", "remove",     "removepoints", "clear",
                            "info",         "getinfo",    "size",         "getsize",
                            "matrixrows",   "samplerate", "name",         "getmatrixcolnames",
                            "getname",      "silent",     "bogus"};
      // Likewise for the second atom. The remaining quarter keeps its random atoms, so that a
      // malformed track message is tried as well.
      atom_setsym(&av[1], gensym(subs[rng() % (sizeof subs / sizeof *subs)]));
    }
    if (!strcmp(m, "track") && av.size() >= 2 && isSymbolAtom(av[1]) &&
        (av[1].a_w.w_sym == gensym("read") || av[1].a_w.w_sym == gensym("write")))
      continue;
    // The null pointer goes with a count of 0 and tries the case of a message without atoms.
    object_method_typed(h, gensym(m), long(av.size()), av.empty() ? nullptr : av.data(), nullptr);
    // ASSERT ends the test at the first fault, while the round and the message that caused it are
    // still known; later rounds would only build on a broken container.
    ASSERT_EQ(holderFaults(h), "") << "round " << round << ": " << m;
    // Emptied in each round without a look at the text, so that the lines of 6000 rounds do not
    // pile up.
    console();
    output();
  }
}

}  // namespace
