// Container holders: messages and replies, the track message, console output and a reply that
// loops back into its holder. Files are in maxrixaholder_files_test.cpp, names, attributes,
// construction and random messages in maxrixaholder_names_test.cpp.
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
#include <thread>

#include "holderfixture.h"

namespace {

using holdertest::console;
using holdertest::HolderTest;
using holdertest::output;
using holdertest::send;
using holdertest::TempFolder;

// Sends text messages to holders and compares, line by line, what they post to the console and
// send from the outlet. Two tables run a fresh holder through setup messages and one message under
// test, while other tests read the tracks in the container directly. Reading either capture
// empties it, so leftovers have to be dropped before the message under test. This helper loads the
// expected print listing from disk. The last tests cover order: calls queued from another thread,
// and replies that send new messages while the first is still being handled.
std::vector<std::string> lines(const std::string &path) {
  std::ifstream in(path);
  std::vector<std::string> out;
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

// ---------------------------------------------------------------------------------------------
// Messages, replies and console output
// ---------------------------------------------------------------------------------------------

struct Scenario {
  // Shown with a failure through SCOPED_TRACE, so it should tell the rows apart.
  const char *what;
  std::vector<const char *> setup;   // sent first; their console and outlet output is dropped
  const char *message;               // the message under test
  std::vector<std::string> console;  // what it posts
  std::vector<std::string> outlet;   // what it sends
};

// Each row is compared in full, both console and outlet, so an empty list demands silence.
// Renaming a track to its own name, for instance, must post nothing and send nothing.
TEST_F(HolderTest, MessagesReplyAndReportAsTheConsoleShows) {
  // Tracks are numbered from 1 and track 0 means all of them, so a size asked by name comes back
  // as "track 1 size 3". Numbers beyond the int range are clamped: -1e300 is reported as
  // -2147483648. Merging from track 5 when there are four finds 0 tracks to merge and is an error.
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
      {"negative leading numbers are refused: no track",
       {"addtrack a -5 -2 -3"},
       "print",
       {"empty Rixa container 'box' (buffer 1/1)"},
       {}},
      {"negative columns and rows are refused: no track",
       {"addtrack a 4 -2 -3"},
       "print",
       {"empty Rixa container 'box' (buffer 1/1)"},
       {}},
      {"negative sizes after keywords are refused: no track",
       {"addtrack a @maxsize -5 @matrixcols -1 @matrixrows -2"},
       "print",
       {"empty Rixa container 'box' (buffer 1/1)"},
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
      {"a rixa.track message the holder does not take, whatever its arguments",
       {"addtrack a"},
       "track a get 0 1 2",
       {"error: invalid track message 'get'"},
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
  TempFolder folder;
  for (const Scenario &s : scenarios) {
    SCOPED_TRACE(s.what);
    RixaHolderSt *h = holder("@name box");
    for (const char *m : s.setup) send(h, m);
    // Drops whatever the setup messages caused, replies included, so that both comparisons below
    // see the message under test alone.
    console();
    output();
    send(h, s.message);
    EXPECT_EQ(console(), s.console) << "what the message posts";
    EXPECT_EQ(output(), s.outlet) << "what the message sends";
    // The next row asks for the name "box" again. If this holder were still there, the new one
    // would join its container and start with the tracks of this row.
    release(h);
  }
}

// Keyword values have to be checked before anything is applied. In the last case the refused
// @samplerate -5 comes before @name b, and the track must still be called a; in the replacetrack
// case the new size 8 must not take hold either.
TEST_F(HolderTest, ARefusedKeywordValueChangesNoTrack) {
  const struct {
    std::vector<const char *> setup;
    const char *message, *error;
  } cases[] = {
      {{},
       "addtrack a @samplerate foo",
       "error: missing or invalid argument for track attribute @samplerate"},
      {{"addtrack a 4"},
       "addtrack b 4 @timetagged maybe",
       "error: invalid argument for track attribute @timetagged 'maybe'"},
      {{}, "addtrack a @foo 1", "error: invalid track attribute '@foo'"},
      {{"addtrack a 4"},
       "replacetrack a 8 @extradata color",
       "error: invalid argument for track attribute @extradata 'color'"},
      {{"addtrack a 4 @samplerate 100"},
       "modifytrack a @samplerate -5 @name b",
       "error: missing or invalid argument for track attribute @samplerate"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.message);
    RixaHolderSt *h = holder("@name box");
    for (const char *m : c.setup) send(h, m);
    send(h, "print");
    // The console is not emptied after the setup, so setup messages here have to be silent: a line
    // posted by one would end up in this list and break the comparison at the end.
    const std::vector<std::string> before = console();
    send(h, c.message);
    // Exactly one line is expected. Taking it here also clears the console for the second listing.
    EXPECT_EQ(console(), std::vector<std::string>{c.error});
    send(h, "print");
    EXPECT_EQ(console(), before) << "the container is as it was";
    release(h);
  }
}

// The order of atoms decides their meaning: an optional leading symbol is the name, the numbers
// after it are maximum size, columns and rows, and the @ keywords follow. Values that are not
// given fall back to defaults, such as 1 row for the first two tracks.
TEST_F(HolderTest, AddTrackReadsNameNumbersAndKeywords) {
  RixaHolderSt *h = holder();
  send(h, "addtrack markers @timetagged yes @maxsize 1000");
  send(h, "addtrack 100 3");
  send(h, "addtrack m 10 2 3 @matrixcolnames a b c @info gui bpf @samplerate 100");
  RixaContainerSt *c = container(h);
  // Has to stop the test here, since the code below indexes three tracks.
  ASSERT_EQ(c->numTracks, 3);
  RixaTrackSt *markers = c->buffers[0][0];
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
  // Column names are indexed from 0. Three names were given for two columns, so index 1 is "b" and
  // index 2, meant for "c", has none.
  EXPECT_EQ(rixaTrack_getMxColName(m, 1), gensym("b"));
  EXPECT_EQ(rixaTrack_getMxColName(m, 2), nullptr) << "names beyond the columns are cut";
  EXPECT_DOUBLE_EQ(m->sampleRate, 100.0);
  // The period is in milliseconds and follows from the rate: 1000 / 100 = 10.
  EXPECT_DOUBLE_EQ(m->samplePeriod, 10.0);
  t_symbol *gui = nullptr;
  // The return value is tested first, so the symbol is compared only when the entry was found.
  EXPECT_TRUE(rixaTrack_getInfoSymbol(m, gensym("gui"), &gui) && gui == gensym("bpf"))
      << "@info lands in the info";
}

TEST_F(HolderTest, ModifyKeepsDataShapeAndRenamesOnlyToAFreeName) {
  RixaHolderSt *h = holder();
  send(h, "addtrack a 8 2");
  send(h, "addtrack b");
  // Four values on a track of two columns make two frames, the size checked after the
  // modification.
  send(h, "track a append 1 2 3 4");
  send(h, "modifytrack a @timetagged yes @name c");
  // The track is fetched after the message, and again after replacetrack, because a pointer taken
  // earlier may belong to a track that has been rebuilt.
  RixaTrackSt *t = container(h)->buffers[0][0];
  EXPECT_EQ(t->name, gensym("c")) << "a free name is taken";
  EXPECT_EQ(t->size, 2) << "the frames stay";
  EXPECT_EQ(t->mxCols, 2);
  EXPECT_TRUE(t->timeTags != nullptr);
  console();
  // The refused rename must leave the name c in place; the next message still addresses the track
  // by it.
  send(h, "modifytrack c @name b");
  EXPECT_EQ(console(), std::vector<std::string>{"error: cannot rename track to name of existing track: b"});
  send(h, "replacetrack c 4 1");
  t = container(h)->buffers[0][0];
  EXPECT_EQ(t->name, gensym("c")) << "a replaced track keeps the old name";
  EXPECT_EQ(t->capacity, 4);
  // modifytrack kept the two frames, while replacetrack takes over just the name and begins with
  // size 0.
  EXPECT_EQ(t->size, 0) << "replacing starts from the defaults, not from the data";
}

// With a track id clear sets the size to 0 and keeps the track; without one it removes the tracks
// themselves. The size of b, still 3 after "clear a", shows that only the named track was emptied.
TEST_F(HolderTest, ClearEmptiesOneTrackOrRemovesAll) {
  RixaHolderSt *h = holder();
  send(h, "addtrack a 4");
  send(h, "addtrack b 4");
  // Track 0 sets both tracks to 3, so one message prepares a for the clear by name and b for the
  // clear through track 0.
  send(h, "track 0 size 3");
  send(h, "clear a");
  EXPECT_EQ(container(h)->buffers[0][0]->size, 0) << "a track id empties that track";
  EXPECT_EQ(container(h)->buffers[0][1]->size, 3) << "the other track is untouched";
  send(h, "track 0 clear");
  EXPECT_EQ(container(h)->buffers[0][1]->size, 0) << "track 0 addresses every track";
  send(h, "deltrack b");
  // The count drops from 2 to 1 here, which tells deltrack apart from the clears above that left
  // both tracks in place.
  EXPECT_EQ(container(h)->numTracks, 1);
  send(h, "clear");
  EXPECT_EQ(container(h)->numTracks, 0) << "no atoms removes every track";
}

TEST_F(HolderTest, PrintMatchesTheGoldenListing) {
  RixaHolderSt *h = holder("@name golden");
  // The tracks cover the forms a listing line can take: time tags, column names, extra data,
  // variable rows, no name, zero size and zero columns. The append to notes gives two frames, each
  // a tag and two values: 0 60 500 and 100 62 250. A change to this list needs the same change in
  // the golden file.
  for (const char *m : {"addtrack notes 100 2 @timetagged yes @matrixcolnames pitch duration",
                        "track notes append 0 60 500 100 62 250",
                        "addtrack markers @timetagged yes @extradata label @maxsize 10",
                        "addtrack 16 3 @matrixrows 2 @matrixrowsvar yes", "addtrack 0",
                        "addtrack labels 8 0 @extradata label", "addtrack empty 8 0",
                        "addtrack single 4 1 @matrixcolnames freq", "track single append 5"})
    send(h, m);
  console();
  send(h, "print");
  // A golden file that cannot be opened reads as an empty list, which does not match the printed
  // lines, so the test fails instead of passing unnoticed.
  EXPECT_EQ(console(), lines(std::string(RIXA_TEST_DATA_DIR) + "/maxrixaholder_print.golden"));
  send(h, "clear");
  // Clearing removes the tracks but not the container's name, which still appears in the line.
  send(h, "print");
  EXPECT_EQ(console(), std::vector<std::string>{"empty Rixa container 'golden' (buffer 1/1)"});
}

// The track name and the column names each exceed the line limit by themselves, so the line has to
// be cut while the name is written and stay within bounds for everything added after it.
TEST_F(HolderTest, PrintLinesStayBoundedWhateverTheNames) {
  RixaHolderSt *h = holder();
  std::string longName(2000, 'n');
  send(h, "addtrack " + longName + " 4 40");
  std::string names;
  // Each name has 47 or 48 characters, which makes 1910 for the 40 columns before any separators.
  for (int i = 0; i < 40; ++i) names += " column" + std::to_string(i) + std::string(40, 'c');
  send(h, "track 1 info x 1");
  // The track is addressed by its number, which avoids repeating the 2000-character name.
  send(h, "modifytrack 1 @matrixcolnames" + names);
  console();
  send(h, "print");
  std::vector<std::string> printed = console();
  // Heading, opening brace, one track line and closing brace. The count is asserted because the
  // track line is read by index below.
  ASSERT_EQ(printed.size(), 4u);
  EXPECT_LE(printed[2].size(), 1023u) << "a track line is cut at the line buffer, not written past it";
  EXPECT_EQ(printed[2].compare(0, 8, "  1: 'nn"), 0) << "the line still starts as usual";
}

// ---------------------------------------------------------------------------------------------
// Replies that come back
// ---------------------------------------------------------------------------------------------

// Messages from another thread wait as queued calls for the main thread: a container message runs
// on the container it arrived for, even when its holder is gone by then; the holder's own calls
// (replies, setters) go with the holder.
TEST_F(HolderTest, QueuedCallsKeepTheirContainerAndGoWithTheirHolder) {
  // The second holder on the same container keeps it alive after h is released, so the test can
  // still look at what the queued calls did to it.
  RixaHolderSt *keeper = holder("@name queued");
  RixaHolderSt *h = holder("@name queued");
  // Joining at once makes sure that all three calls are in the queue before the checks begin.
  std::thread([&] {
    send(h, "addtrack late 4");
    send(h, "getnumtracks");
    send(h, "numbuffers 3");
  }).join();
  EXPECT_EQ(container(keeper)->numTracks, 0) << "nothing runs before the main thread's queue";
  // The release has to happen between queueing and running the queue; that order is the case under
  // test.
  release(h);
  hosttest::runMainQueue();
  // The track was added although h is gone, as addtrack belongs to the container. The two other
  // calls belonged to h and were dropped: the buffers stay at 1 instead of 3, and no reply or
  // error appears.
  EXPECT_EQ(container(keeper)->numTracks, 1);
  EXPECT_EQ(container(keeper)->numBuffers, 1);
  EXPECT_TRUE(output().empty());
  EXPECT_TRUE(console().empty());
  // Two holds had to end for this: that of h at its release and that of the queued addtrack after
  // it ran. What remains is keeper's.
  EXPECT_EQ(container(keeper)->refCount, 1) << "the queued message's hold on the container was let go";
}

// Replies run the hook inside the send that caused them, so the messages nest on one thread. A
// lock still held during a reply would stand in the way of the append sent from the hook, which
// changes the same container.
TEST_F(HolderTest, AReplyLoopedBackIntoTheHolderFindsTheContainerFree) {
  RixaHolderSt *h = holder();
  send(h, "addtrack a 16");
  int loops = 0;
  // The patch answers every size reply with a change of the same track, while the first message
  // is still being handled: the container's lock must have been let go before the reply left.
  hosttest::setOutputHook([&](const hosttest::OutletMessage &m) {
    // The counter ends the recursion. Replies 1 to 3 each append a frame and ask again, and reply
    // 4 is counted but answered with nothing.
    if (m.selector == "track" && ++loops < 4) {
      send(h, "track a append 1");
      send(h, "track a getsize");
    }
  });
  send(h, "track a getsize");
  // The hook refers to local variables of this test, so it must be gone before they are.
  hosttest::setOutputHook(nullptr);
  EXPECT_EQ(loops, 4) << "every reply arrived, each after the previous message's lock was released";
  // Three of the four replies appended one value each to a track of one column, well within its
  // capacity of 16.
  EXPECT_EQ(container(h)->buffers[0][0]->size, 3);
}

}  // namespace
