// The track access object rixa.track, loaded from its module as a patch loads it: a table of
// messages with what they post and send out of each outlet, attributes, and a column name that a
// later track lacks.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "hxtrack.h"
#include "rixatrackfixture.h"

namespace {

using holdertest::console;
using holdertest::HolderTest;
using holdertest::parse;
using holdertest::send;
using rixatracktest::RixaTrackTest;

// One row of the table test: what is sent to a fresh box and what must come back. Console lines
// and outlet messages are compared as two separate lists, so a row fixes the order within each
// list but not between them.
struct TrackCase {
  const char *what;
  // These run before the box exists, so the box already finds its track when it is created.
  std::vector<const char *> setup;  // holder messages, then the box is made
  // Read as creation arguments: an optional container name and track, then attributes starting
  // with @. An empty string makes a box with no container name.
  const char *box;                  // the box's arguments
  std::vector<const char *> messages;
  // Errors posted while the box is created count here as well, ahead of those its messages cause.
  std::vector<std::string> console;
  // Each entry is the outlet number, a colon and the message text. Data rows expect outlet 0, info
  // rows outlet 1 and property rows outlet 2.
  std::vector<std::string> outlets;
  // Left null when the outlets and console already show the result; the reply is then not checked.
  const char *after = nullptr;  // holder message whose reply shows the result
  std::vector<std::string> holderReply = {};
};

// Three frames in a track with room for eight. Each group of four atoms in the append is a time, a
// pitch, a velocity and a label, so frame 1 is time 100, values 64 and 80, label b. Expected
// sizes, indices and statistics in the table follow from these numbers.
const std::vector<const char *> kNotes = {
    "addtrack notes 8 2 @timetagged yes @extradata label @matrixcolnames pitch vel",
    "track notes append 0 60 90 a 100 64 80 b 200 67 70 c"};

// Each row gets its own holder named box and its own track box, so edits made by one row cannot
// reach the next.
TEST_F(RixaTrackTest, MessagesEditQueryAndReport) {
  // Some expected values worked out: the pitch mean is (60 + 64 + 67) / 3 = 63.666666666666664 and
  // the velocity mean (90 + 80 + 70) / 3 = 80. Time 150 lies halfway between frames 1 and 2, hence
  // index 1, next index 2 and float index 1.5, while time -5 comes before the first frame and
  // sends nothing. The sampled 5, 15 and 25 are the ramp 0 10 20 30 read at 0.5, 1.5 and 2.5.
  // Tracks count from 1, frames and columns from 0.
  const std::vector<TrackCase> cases = {
      {"get sends every frame",
       kNotes,
       "box notes",
       {"get"},
       {},
       {"0: list 0. 60. 90. a 100. 64. 80. b 200. 67. 70. c"}},
      {"one frame from the end", kNotes, "box notes", {"get -1"}, {}, {"0: list 200. 67. 70. c"}},
      {"a column by name", kNotes, "box notes @matrixcol vel", {"getmatrix"}, {}, {"0: list 90. 80. 70."}},
      {"a row and a column by number",
       kNotes,
       "box 1 @matrixrow 0 @matrixcol 1",
       {"getmatrix 1"},
       {},
       {"0: list 80."}},
      {"statistics follow their word",
       kNotes,
       "box notes",
       {"getmax", "getmean"},
       {},
       {"0: max 67. 90.", "0: mean 63.666666666666664 80."}},
      {"times and labels",
       kNotes,
       "box notes",
       {"gettime", "getlabel 1 2"},
       {},
       {"0: list 0. 100. 200.", "0: b c"}},
      {"sampled values",
       {"addtrack ramp 8", "track ramp append 0 10 20 30"},
       "box ramp",
       {"sample 0.5 1 3"},
       {},
       {"0: list 5. 15. 25."}},
      {"index queries",
       kNotes,
       "box notes",
       {"getindex 150", "getnextindex 150", "getfloatindex 150", "getindex -5"},
       {},
       {"0: int 1", "0: int 2", "0: float 1.5"}},
      {"properties go out of the right outlet",
       kNotes,
       "box notes",
       {"getsize", "getmatrixcolnames", "gettimetagged", "getextradata"},
       {},
       {"2: size 3", "2: matrixcolnames pitch vel", "2: timetagged 1", "2: extradata label"}},
      {"info in and out",
       kNotes,
       "box notes",
       {"info gui score n 2", "getinfo", "getinfo n"},
       {},
       {"1: gui score", "1: n 2", "1: n 2"}},
      {"append under a column selection",
       kNotes,
       "box notes @matrixcol vel",
       {"append 300 55 d", "get -1"},
       {},
       {"0: list 300. 55. d"}},
      {"setting a property", kNotes, "box notes", {"size 1", "getsize"}, {}, {"2: size 1"}},
      {"edits reach the holder",
       kNotes,
       "box notes",
       {"remove 0 2"},
       {},
       {},
       "track notes getsize",
       {"track 1 size 1"}},
      {"print",
       kNotes,
       "box notes",
       {"print"},
       {"Rixa track 'notes' (buffer 1/1) of 3/8 time-tagged 1 x 2 vectors (pitch vel) with labels"},
       {}},
      {"@rixaname at creation names the container",
       kNotes,
       "@rixaname box @trackid notes",
       {"getsize"},
       {},
       {"2: size 3"}},
      {"@rixaname at creation overrides the name argument",
       kNotes,
       "elsewhere notes @rixaname box",
       {"getsize"},
       {},
       {"2: size 3"}},
      {"no container of that name",
       {},
       "elsewhere 1",
       {"get", "append 1"},
       {"error: cannot find Rixa container 'elsewhere'", "error: cannot find Rixa container 'elsewhere'"},
       {}},
      {"no container at all", {}, "", {"getsize"}, {"error: no Rixa container"}, {}},
      {"a track past the last",
       kNotes,
       "box 3",
       {"get"},
       {"error: cannot connect to track 3 of Rixa container 'box'"},
       {}},
      {"a track name that is not there",
       kNotes,
       "box drums",
       {"getsize"},
       {"error: cannot connect to track 'drums' of Rixa container 'box'"},
       {}},
      {"a negative column reaches no body, said once",
       kNotes,
       "box notes @matrixcol -1",
       {"fillmatrix 5", "getmatrix", "getmean"},
       {"error: cannot find matrix column -1"},
       {}},
      {"an immutable property attribute is refused at creation",
       kNotes,
       "box notes @maxsize 3",
       {"getmaxsize"},
       {"error: cannot change immutable track property 'maxsize'"},
       {"2: maxsize 8"}},
      {"property values a track cannot take change nothing",
       kNotes,
       "box notes",
       {"size -3", "size", "samplerate -5", "sampleperiod 0", "matrixrows 0 -1", "getsize", "getsamplerate"},
       {"error: invalid arguments for track property 'size'",
        "error: invalid arguments for track property 'size'",
        "error: invalid arguments for track property 'samplerate'",
        "error: invalid arguments for track property 'sampleperiod'",
        "error: invalid arguments for track property 'matrixrows'"},
       {"2: size 3", "2: samplerate 1000."}},
      {"silent is a property message, as for the holder",
       kNotes,
       "box notes",
       {"silent 1", "getsilent", "silent"},
       {"error: invalid arguments for track property 'silent'"},
       {"2: silent 1"}},
      {"arguments a message cannot take are refused whole",
       kNotes,
       "box notes",
       {"remove", "remove foo", "set foo 1 2", "get 0 1 2", "getmean 1", "clear 1", "getsize 1", "getsize"},
       {"error: invalid arguments for remove", "error: invalid arguments for remove",
        "error: invalid arguments for set", "error: invalid arguments for get",
        "error: invalid arguments for getmean", "error: invalid arguments for clear",
        "error: invalid arguments for getsize"},
       {"2: size 3"}},
      {"read without a file name reports and asks nothing",
       kNotes,
       "box notes",
       {"read 3"},
       {"error: empty Rixa container in message read"},
       {}},
      {"write by extension",
       kNotes,
       "box notes",
       {"write /tmp/rixatrack-test.bogus"},
       {"error: invalid file extension 'bogus' in message write"},
       {}},
  };
  for (const TrackCase &k : cases) {
    SCOPED_TRACE(k.what);
    // The container is always called box; rows that need a missing container name another one,
    // such as elsewhere.
    RixaHolderSt *h = holder("@name box");
    for (const char *line : k.setup) send(h, line);
    // Reading the console also empties it. This drops what the setup posted, and it comes before
    // the box is made so that errors from creation are kept for the comparison.
    console();
    t_object *box = trackBox(k.box);
    // Everything below uses the box, so a failed creation ends the whole test here, not just this
    // row.
    ASSERT_NE(box, nullptr);
    // Drops anything the box sent while it was being created, leaving just the replies to the
    // row's messages.
    sent(box);
    for (const char *line : k.messages) send(box, line);
    // Work put off to the main queue must finish before the comparison, or its errors and edits
    // would show up too late or in the next row.
    hosttest::runMainQueue();
    EXPECT_EQ(console(), k.console);
    EXPECT_EQ(sent(box), k.outlets);
    // The holder is asked directly, which proves that the edit changed the shared track and not
    // just the box's own view. For "remove 0 2" two of three frames go, so the size is 1.
    if (k.after) {
      send(h, k.after);
      EXPECT_EQ(holdertest::output(), k.holderReply);
    }
    // The boxes go before the holder they are connected to, and the list is emptied so that no
    // later pass frees the same pointers again.
    for (t_object *x : boxes_) object_free(x);
    boxes_.clear();
    // Frees the name box for the holder that the next row makes.
    release(h);
  }
}

// Reads attributes through the host's attribute calls instead of messages: first those that mirror
// the track, then those that hold the box's selection, then attempts to change fixed properties,
// and last a box with no container.
TEST_F(RixaTrackTest, AttributesReadTheTrackAndTheSelection) {
  RixaHolderSt *h = holder("@name box");
  for (const char *line : kNotes) send(h, line);
  t_object *box = trackBox("box notes @matrixcol pitch");
  // Turns an attribute's atoms into one line of text, separated by spaces; an attribute without
  // atoms gives an empty string.
  auto attr = [&](const char *name) {
    long ac = 0;
    // A null pointer with a zero count asks the host to allocate the atoms, which the caller then
    // has to free.
    t_atom *av = nullptr;
    object_attr_getvalueof(box, gensym(name), &ac, &av);
    std::string text;
    for (long i = 0; i < ac; i++) {
      char buf[64];
      // The union member read must match the atom's type. A type not handled here becomes "?", so
      // it fails a comparison visibly.
      if (av[i].a_type == A_SYM)
        snprintf(buf, sizeof buf, "%s", av[i].a_w.w_sym->s_name);
      else if (av[i].a_type == A_LONG)
        snprintf(buf, sizeof buf, "%lld", (long long)av[i].a_w.w_long);
      else if (av[i].a_type == A_FLOAT)
        snprintf(buf, sizeof buf, "%g", av[i].a_w.w_float);
      else
        snprintf(buf, sizeof buf, "?");
      text += (i ? " " : "") + std::string(buf);
    }
    // The atoms belong to this caller; the text was copied out before they are released.
    sysmem_freeptr(av);
    return text;
  };
  EXPECT_EQ(attr("name"), "notes");
  EXPECT_EQ(attr("maxsize"), "8");
  EXPECT_EQ(attr("matrixcolnames"), "pitch vel");
  EXPECT_EQ(attr("timetagged"), "1");
  // Printed with %g, so a whole number has no trailing point here, unlike the "1000." of the
  // outlet texts.
  EXPECT_EQ(attr("samplerate"), "1000");
  EXPECT_EQ(attr("trackid"), "notes");
  EXPECT_EQ(attr("matrixcol"), "pitch");
  // No row was chosen at creation, and the unset selection reads as empty text rather than as row
  // 0.
  EXPECT_EQ(attr("matrixrow"), "");
  // Buffers count from 1, and 1 is what a box gets without asking.
  EXPECT_EQ(attr("bufferindex"), "1");
  EXPECT_EQ(attr("rixaname"), "box");
  t_atom three = hosttest::longAtom(3);
  object_attr_setvalueof(box, gensym("maxsize"), 1, &three);
  EXPECT_EQ(console(), std::vector<std::string>{"error: cannot change immutable track property 'maxsize'"})
      << "a fixed property is refused aloud";
  // The refusal must leave the old value readable, not the 3 that was tried.
  EXPECT_EQ(attr("maxsize"), "8");
  object_attr_setvalueof(box, gensym("matrixcols"), 1, &three);
  EXPECT_EQ(console(),
            std::vector<std::string>{"error: cannot change immutable track property 'matrixcols'"});
  object_attr_setvalueof(box, gensym("size"), 1, &three);
  EXPECT_EQ(attr("size"), "3");
  t_object *lone = trackBox("nowhere");
  // Creating an unconnected box must not disturb the one already connected.
  EXPECT_EQ(attr("name"), "notes");
  long ac = 0;
  t_atom *av = nullptr;
  object_attr_getvalueof(lone, gensym("name"), &ac, &av);
  ASSERT_EQ(ac, 1);
  // Comparing pointers is enough, because gensym returns the same symbol for the same text.
  EXPECT_EQ(av[0].a_w.w_sym, gensym("<unconnected>"));
  sysmem_freeptr(av);
  // The pointer was just freed; setting it to null makes the next call allocate again instead of
  // writing into released memory.
  av = nullptr;
  object_attr_getvalueof(lone, gensym("bufferindex"), &ac, &av);
  ASSERT_EQ(ac, 1);
  EXPECT_EQ(av[0].a_type, A_NOTHING) << "an unconnected client has no buffer to report";
  sysmem_freeptr(av);
  console();
}

// A column name resolved on one track and missing on the next one the box is moved to: the name
// is looked up again, the missing column is reported once for that track and no body writes
// through it; setting the column again, or another track, reports again.
TEST_F(RixaTrackTest, AColumnNameALaterTrackLacksReachesNoBody) {
  RixaHolderSt *h = holder("@name box");
  // The two tracks share just the column a. Column c has index 2 in wide and does not exist in
  // narrow.
  send(h, "addtrack wide 8 3 @matrixcolnames a b c");
  send(h, "addtrack narrow 8 1 @matrixcolnames a");
  // Track 0 addresses both tracks. The same three values make one frame of three columns in wide
  // but three frames of one column in narrow, which is why narrow later reads 1 2 3.
  send(h, "track 0 append 1 2 3");
  t_object *box = trackBox("box wide @matrixcol c");
  send(box, "fillmatrix 9");
  send(box, "getmatrix");
  // The fill replaced the 3 in column c, so the selection did resolve on this track.
  EXPECT_EQ(sent(box), std::vector<std::string>{"0: list 9."});
  send(box, "trackid narrow");
  // Must not fall back to another column: the 5 would appear in the final read of narrow if it
  // did.
  send(box, "fillmatrix 5");
  send(box, "getmatrix");
  send(box, "get");
  hosttest::runMainQueue();
  // Three messages needed the column, yet one error is expected, since the report is made once per
  // track and selection.
  EXPECT_EQ(console(), std::vector<std::string>{"error: cannot find matrix column 'c'"});
  EXPECT_EQ(sent(box), std::vector<std::string>{});
  // Same name as before, but setting it clears the memory of having reported, so the first get
  // below reports and the second stays quiet.
  send(box, "matrixcol c");
  send(box, "get");
  send(box, "get");
  EXPECT_EQ(console(), std::vector<std::string>{"error: cannot find matrix column 'c'"})
      << "the column set again is said again, once";
  send(box, "matrixcol a");
  send(box, "getmatrix");
  // The values from the original append prove that the refused fill wrote nothing.
  EXPECT_EQ(sent(box), std::vector<std::string>{"0: list 1. 2. 3."}) << "the narrow track as it was";
  // A negative number is wrong on every track, yet it is still reported again after the move to
  // wide: one error from narrow, one from wide, and none for the second get there.
  send(box, "matrixcol -2");
  send(box, "get");
  send(box, "trackid wide");
  send(box, "get");
  send(box, "get");
  hosttest::runMainQueue();
  EXPECT_EQ(console(), (std::vector<std::string>{"error: cannot find matrix column -2",
                                                 "error: cannot find matrix column -2"}))
      << "once on each track";
}

// A box made before its container waits for the name: it connects when a container of that name
// is made or another one is renamed to it, and each message that needs the track says once what
// is missing.
TEST_F(RixaTrackTest, MadeBeforeItsContainerConnectsWhenOneTakesTheName) {
  // No holder exists yet. The box must still be created and keep the two names for later.
  t_object *box = trackBox("later notes");
  // A small script run in order. Steps starting with holder, add or rename act on the current
  // holder, and anything else is sent to the box. Both lists start from nothing at each step, so
  // an empty pair means that the step is silent.
  const struct {
    const char *step;
    std::vector<std::string> sent, console;
  } steps[] = {
      {"get", {}, {"error: cannot find Rixa container 'later'"}},
      {"holder later", {}, {}},
      {"get", {}, {"error: cannot connect to track 'notes' of Rixa container 'later'"}},
      {"add notes 5", {}, {}},
      {"get", {"0: list 5."}, {}},
      {"rename elsewhere", {}, {}},
      {"get", {}, {"error: cannot find Rixa container 'later'"}},
      {"holder other", {}, {}},
      {"add notes 7", {}, {}},
      {"rename later", {}, {}},
      {"get", {"0: list 7."}, {}},
  };
  RixaHolderSt *h = nullptr;
  // State carries over from step to step, so the order matters and a failure early on can cause
  // later ones.
  for (const auto &s : steps) {
    SCOPED_TRACE(s.step);
    // The argument is the text after the first space. Without a space, find gives npos and adding
    // 1 wraps to 0, so it becomes the whole step; that does no harm, as a bare "get" does not use
    // it.
    const std::string step = s.step, arg = step.substr(step.find(' ') + 1);
    if (step.rfind("holder", 0) == 0) {
      // From here on the steps act on the new holder. The first one lives on under the name
      // elsewhere, so a reply of 7 instead of 5 shows which container the box found.
      h = holder("@name " + arg);
    } else if (step.rfind("add", 0) == 0) {
      send(h, "addtrack notes 8 1");
      // For "add notes 5" the argument is "notes 5", and cutting at its first space leaves the
      // value 5.
      send(h, "track notes append " + arg.substr(arg.find(' ') + 1));
    } else if (step.rfind("rename", 0) == 0) {
      send(h, "name " + arg);
    } else {
      send(box, step);
    }
    // Run after each step, so that a pending change of connection is settled before the outputs
    // are compared.
    hosttest::runMainQueue();
    EXPECT_EQ(sent(box), s.sent);
    EXPECT_EQ(console(), s.console);
  }
}

}  // namespace

// The holders' "track" message and rixa.track take their data messages from one table: every row
// is a method of rixa.track, and each row the holder takes changes a track through the holder as
// it does through rixa.track. A row added for the holder needs its arguments here.
TEST_F(RixaTrackTest, TheHolderAndRixaTrackTakeEachDataMessageAlike) {
  // Arguments that fit the time-tagged, labelled notes track. "60 1 2 d 70 3 4 e", for instance,
  // is two frames of time, two values and a label.
  const std::map<std::string, std::string> kArgs = {{"set", "1 61 91 x"},
                                                    {"insert", "1 50 51 y"},
                                                    {"append", "60 1 2 d 70 3 4 e"},
                                                    {"insertpoints", "150 5 6 f"},
                                                    {"appendpoints", "50 7 8 g"},
                                                    {"remove", "1"},
                                                    {"removepoints", "100 200"},
                                                    {"clear", ""},
                                                    {"info", "key 5"}};
  // Two containers start with the same content; one is edited through the holder, the other
  // through the box, and both are then read in the same way.
  RixaHolderSt *viaHolder = holder("@name viaholder");
  RixaHolderSt *viaBox = holder("@name viabox");
  t_object *box = trackBox("viabox notes");
  // Used for reading only, so that both results have the same format and any difference comes from
  // the edit.
  t_object *reader = trackBox("viaholder notes");
  int rows = 0;
  const MaxrixaTrackMessageSt *row = maxrixaTrack_messages(&rows);
  // An empty table would let the loop pass without checking anything.
  ASSERT_GT(rows, 0);
  for (int i = 0; i < rows; ++i) {
    const std::string name = row[i].name;
    SCOPED_TRACE(name);
    EXPECT_NE(object_getmethod(box, gensym(row[i].name)), nullptr) << "rixa.track takes every row";
    // Rows that the holder does not take end here, after the check that the box has a method for
    // them.
    if (!row[i].holder) continue;
    ASSERT_EQ(kArgs.count(name), 1u) << "the holder takes it: give it arguments here";
    for (RixaHolderSt *h : {viaHolder, viaBox}) {
      // The previous row changed both containers, so each is emptied and rebuilt from kNotes. Both
      // boxes were made before any track existed and select it by name, which lets them find the
      // rebuilt one.
      send(h, "clear");
      for (const char *line : kNotes) send(h, line);
    }
    // The words are the same on both routes; the holder just needs the track named in front.
    send(viaHolder, "track notes " + name + " " + kArgs.at(name));
    send(box, name + " " + kArgs.at(name));
    hosttest::runMainQueue();
    EXPECT_EQ(console(), std::vector<std::string>{});
    for (t_object *x : {box, reader}) {
      // Two reads are needed: the frames do not show what the info row changed, and getinfo does
      // not show edits to the frames.
      send(x, "get");
      send(x, "getinfo key");
    }
    std::vector<std::string> changed, expected;
    // Sorts the messages by sender, keeping the outlet number so that a reply from the wrong
    // outlet counts as a difference.
    for (const hosttest::OutletMessage &m : hosttest::takeOutput())
      if (m.object == box || m.object == reader)
        (m.object == box ? changed : expected).push_back(std::to_string(m.outlet) + ": " + m.text);
    // Two empty lists would compare equal, so an edit that left nothing to read has to be ruled
    // out first. After clear, nothing to read is a valid result.
    EXPECT_FALSE(changed.empty() && name != "clear") << "the result shows";
    EXPECT_EQ(changed, expected);
  }
}

// Every property of the table is a query of rixa.track, and every settable one a message, as the
// holders' "track" message takes them: set through either, each property reads the same through
// both. A settable property added to the table needs its arguments here.
TEST_F(RixaTrackTest, TheHolderAndRixaTrackTakeEachPropertyAlike) {
  // Values for the settable properties alone; the others are read but never set. The string holds
  // everything after the property's name, as in "matrixrows 1 1".
  const std::map<std::string, std::string> kArgs = {{"size", "2"},         {"matrixrows", "1 1"},
                                                    {"samplerate", "500"}, {"sampleperiod", "4"},
                                                    {"sampleoffset", "7"}, {"silent", "1"}};
  RixaHolderSt *viaHolder = holder("@name viaholder");
  RixaHolderSt *viaBox = holder("@name viabox");
  t_object *box = trackBox("viabox ramp");
  t_object *reader = trackBox("viaholder ramp");
  // Queries the properties in table order, starting at 1 because entry 0 is left out throughout.
  // The position of each reply therefore tells which property it belongs to.
  auto readAll = [&](t_object *x) {
    for (int prop = 1; prop < RIXA_PROP_COUNT; ++prop)
      send(x, std::string("get") + rixaTrackProperties[prop].name);
  };
  for (int prop = 1; prop < RIXA_PROP_COUNT; ++prop) {
    const std::string name = rixaTrackProperties[prop].name;
    SCOPED_TRACE(name);
    EXPECT_NE(object_getmethod(box, gensym(("get" + name).c_str())), nullptr) << "rixa.track queries it";
    // Checked in both directions: a settable property without a method fails, and so does a fixed
    // property that has one.
    EXPECT_EQ(object_getmethod(box, gensym(name.c_str())) != nullptr, rixaTrackProperties[prop].settable)
        << "rixa.track sets it when the holder does";
    // Rebuilt for each property, since the last one may have changed the track. A frame holds 2
    // times 3 values, so the twelve appended make two frames.
    for (RixaHolderSt *h : {viaHolder, viaBox}) {
      send(h, "clear");
      send(h, "addtrack ramp 8 2 3");
      send(h, "track ramp append 1 2 3 4 5 6 7 8 9 10 11 12");
    }
    if (rixaTrackProperties[prop].settable) {
      ASSERT_EQ(kArgs.count(name), 1u) << "a settable property: give it arguments here";
      send(viaHolder, "track ramp " + name + " " + kArgs.at(name));
      send(box, name + " " + kArgs.at(name));
      hosttest::runMainQueue();
    }
    EXPECT_EQ(console(), std::vector<std::string>{});
    // Discards whatever setting the property sent out, so that just the replies to the queries
    // below are sorted.
    hosttest::takeOutput();
    readAll(box);
    readAll(reader);
    // This reply comes from neither box, which is how the sorting below tells it apart.
    send(viaHolder, "track ramp get" + name);
    std::vector<std::string> changed, expected, answer;
    for (const hosttest::OutletMessage &m : hosttest::takeOutput())
      (m.object == box ? changed : m.object == reader ? expected : answer).push_back(m.text);
    EXPECT_EQ(changed, expected);
    // Must hold before the first answer is indexed.
    ASSERT_EQ(answer.size(), 1u);
    // The queries start at property 1, so property 3 is entry 2 of the replies. The holder puts
    // the track's number in front of the same text.
    EXPECT_EQ(answer[0], "track 1 " + changed[size_t(prop - 1)]) << "the holder answers as rixa.track does";
  }
}

// The track messages a holder takes are those its page lists: a row of the data messages marked
// for the holder, or a settable property, that the page does not give (or the other way round)
// fails here.
TEST_F(RixaTrackTest, TheHolderTakesTheTrackMessagesItsPageGives) {
  // If the page cannot be opened, no line is read and the check for an empty row below reports it.
  std::ifstream in(std::string(RIXA_DOCS_DIR) + "/holder.md");
  std::stringstream page;
  page << in.rdbuf();
  std::string row;
  for (std::string line; std::getline(page, line);)
    if (line.rfind("| `track` |", 0) == 0) row = line;
  ASSERT_FALSE(row.empty()) << "holder.md has the track message's row";
  // The backticked words of the row between two of its phrases.
  auto words = [&](const std::string &from, const std::string &to) {
    std::set<std::string> out;
    // The search for the end starts at the first phrase, so an earlier occurrence of the end
    // phrase is not taken.
    const size_t a = row.find(from), b = row.find(to, a);
    EXPECT_NE(a, std::string::npos) << from;
    EXPECT_NE(b, std::string::npos) << to;
    // The checks above do not stop the function, and cutting the text at npos would go wrong, so
    // it returns the empty set.
    if (a == std::string::npos || b == std::string::npos) return out;
    const std::string part = row.substr(a + from.size(), b - a - from.size());
    // Walks the backticks in pairs. For "`a`, `b`" the first pair is at 0 and 2 and yields a; the
    // search then goes on at 3 and finds b.
    for (size_t i = part.find('`'); i != std::string::npos; i = part.find('`', i + 1)) {
      const size_t j = part.find('`', i + 1);
      // An opening backtick without a partner ends the walk.
      if (j == std::string::npos) break;
      out.insert(part.substr(i + 1, j - i - 1));
      // Moves to the closing backtick, so that it is not mistaken for the opening of the next
      // word.
      i = j;
    }
    return out;
  };
  // The file messages are the glue's own, not rows of the data messages.
  const std::set<std::string> kFileMessages = {"read", "write"};
  std::set<std::string> listed = words("(every row and column):", "the settable properties"), rows;
  // Erasing returns the number removed, so this both requires the page to list the file messages
  // and takes them out before the comparison with the table.
  for (const std::string &f : kFileMessages) EXPECT_EQ(listed.erase(f), 1u) << f;
  int count = 0;
  const MaxrixaTrackMessageSt *message = maxrixaTrack_messages(&count);
  for (int i = 0; i < count; ++i)
    if (message[i].holder) rows.insert(message[i].name);
  // Comparing sets ignores order and repeats but catches a name missing on either side.
  EXPECT_EQ(rows, listed);
  std::set<std::string> settable;
  for (int prop = 1; prop < RIXA_PROP_COUNT; ++prop)
    if (rixaTrackProperties[prop].settable) settable.insert(rixaTrackProperties[prop].name);
  // The list ends at the first closing parenthesis after the phrase, so the page must not put one
  // between the property names.
  EXPECT_EQ(settable, words("the settable properties (", ")"));
}
