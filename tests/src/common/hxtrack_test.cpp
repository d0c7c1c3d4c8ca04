// Track glue: queries sent out of an outlet with their prefixes, and the file messages.
#include "hxtrack.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "../../container/tracktestsupport.h"
#include "host/host.h"
#include "host/testing.h"

using namespace tracktest;

namespace {

// ---- Queries: a host object with one outlet; its messages are captured by the stand-in.

struct Sink {
  // The header must stay the first member: the host works with a t_object pointer, and the cast
  // from object_alloc relies on both addresses being the same.
  t_object ob;
  void *out;
};

// Registers the class on the first call and hands back the same pointer afterwards, because the
// lambda initialises a function-local static. The class has no new or free method, so objects come
// straight from object_alloc and the caller fills in their fields.
t_class *sinkClass() {
  static t_class *c = [] {
    t_class *k = class_new("hxtrack.sink", nullptr, nullptr, sizeof(Sink), nullptr, 0, 0);
    class_register(CLASS_NOBOX, k);
    return k;
  }();
  return c;
}

// Owns one sink object with one outlet, so a query has somewhere real to send to. take() does not
// filter by outlet: it returns whatever was captured since the capture was last emptied, so tests
// read one Outlet at a time.
class Outlet {
 public:
  Outlet() {
    sink_ = static_cast<Sink *>(object_alloc(sinkClass()));
    sink_->out = outlet_new(sink_, nullptr);
    hosttest::takeOutput();
  }
  ~Outlet() { object_free(sink_); }
  void *outlet() { return sink_->out; }
  t_object *object() { return &sink_->ob; }
  // Every message sent since the last call, as "selector atoms...".
  std::vector<std::string> take() {
    std::vector<std::string> out;
    for (auto &m : hosttest::takeOutput()) {
      // Joins selector and atoms with single spaces, so selector list with atoms 10, 3, 4, b reads
      // "list 10 3 4 b", the form the table expects.
      std::string text = m.selector;
      for (auto &a : m.atoms) text += " " + atomText(a);
      out.push_back(text);
    }
    return out;
  }

 private:
  Sink *sink_;
};

using Query =
    std::function<void(RixaTrackSt *, int, int, long, const t_atom *, void *, long, const t_atom *)>;

// Brings the queries to one signature so that the table can name them by text. Time and label
// belong to a frame rather than to an element, so those two functions take no row and column and
// the lambdas drop them.
Query queryFor(const std::string &name) {
  if (name == "get") return maxrixaTrack_get;
  if (name == "getmatrix") return maxrixaTrack_getmatrix;
  if (name == "gettime")
    return [](RixaTrackSt *t, int, int, long ac, const t_atom *av, void *o, long pc, const t_atom *pv) {
      maxrixaTrack_gettime(t, ac, av, o, pc, pv);
    };
  if (name == "getlabel")
    return [](RixaTrackSt *t, int, int, long ac, const t_atom *av, void *o, long pc, const t_atom *pv) {
      maxrixaTrack_getlabel(t, ac, av, o, pc, pv);
    };
  if (name == "sample") return maxrixaTrack_getsampled;
  if (name == "getmin") return maxrixaTrack_getmin;
  if (name == "getmax") return maxrixaTrack_getmax;
  if (name == "getmean") return maxrixaTrack_getmean;
  if (name == "getstddev") return maxrixaTrack_getstddev;
  // An unknown name is recorded as a failure, and a real query is still returned because calling
  // an empty std::function would throw.
  ADD_FAILURE() << "no query " << name;
  return maxrixaTrack_get;
}

// One call and the messages it must produce. args and prefix are text that atoms() parses; row and
// col count from zero, or are ALL for no restriction. An empty sent means that no message may
// leave the outlet.
struct QueryCase {
  const char *what;
  Shape shape;
  std::vector<Frame> frames;
  const char *query;
  const char *args;
  // The first atom of a prefix becomes the selector in place of list: with "data" the labels a, b,
  // c go out as "data a b c".
  const char *prefix;
  int row, col;
  std::vector<std::string> sent;
};

class TrackQueries : public ::testing::TestWithParam<QueryCase> {};

// Builds the track first and only then empties the captures and attaches the listener, so any
// output, change code or console line found afterwards was caused by the query.
TEST_P(TrackQueries, SendPrefixAndResults) {
  const QueryCase &c = GetParam();
  RixaTrackSt *t = makeTrack(c.shape, c.frames);
  Outlet out;
  hosttest::takeConsole();
  Listening listen(t);
  std::vector<t_atom> av = atoms(c.args), pv = atoms(c.prefix);
  queryFor(c.query)(t, c.row, c.col, long(av.size()), av.data(), out.outlet(), long(pv.size()), pv.data());
  EXPECT_EQ(out.take(), c.sent) << c.what;
  EXPECT_TRUE(listen.codes.empty()) << c.what << ": queries change nothing";
  EXPECT_TRUE(consoleTexts().empty()) << c.what;
  rixaTrack_release(t);
}

// Each frame is time, values, label. With three frames a count of 0 or less means three plus that
// count, cut to what follows the start: "0 -1" gives two frames, "1 0" asks for three and gets the
// two that are left, "0 -3" gives none.
const std::vector<Frame> kLabel2Frames = {{0, {1, 2}, "a"}, {10, {3, 4}, "b"}, {20, {5, 6}, "c"}};
// Frame i holds 10 * i, so a value tells the position it was sampled at. "1 1.5 100" visits
// positions 1, 2.5 and 4 and gives 10, 25, 40; the next position, 5.5, lies past the last frame.
const std::vector<Frame> kRamp = {{0, {0}}, {0, {10}}, {0, {20}}, {0, {30}}, {0, {40}}};
// Both frames store three rows of two values; the last number is the row count in use, 3 and then
// 1. Column 1 is therefore 2, 4, 6 from the first frame and just 8 from the second. Halfway
// between them sampling uses one row, (1 + 7) / 2 = 4 and (2 + 8) / 2 = 5, while the mean of
// column 0 takes in all three rows: 4, 6, 8.
const std::vector<Frame> kVarFrames = {{0, {1, 2, 3, 4, 5, 6}, nullptr, 3},
                                       {0, {7, 8, 9, 10, 11, 12}, nullptr, 1}};

// The standard deviation divides by the number of frames: for 0 and 2 the mean is 1 and the
// variance (1 + 1) / 2 = 1; dividing by one less would give 2. On the time-tagged track "5 10 0"
// samples column 1 at times 5 and 15, halfway between frames, for 3 and 5; time 25 lies past the
// last frame at 20.
INSTANTIATE_TEST_SUITE_P(
    Outputs, TrackQueries,
    ::testing::Values(
        QueryCase{"get sends time, values and label of every frame",
                  kTimedLabel2,
                  kLabel2Frames,
                  "get",
                  "",
                  "",
                  ALL,
                  ALL,
                  {"list 0 1 2 a 10 3 4 b 20 5 6 c"}},
        QueryCase{
            "get of one frame", kTimedLabel2, kLabel2Frames, "get", "1", "", ALL, ALL, {"list 10 3 4 b"}},
        QueryCase{"get of the last frame",
                  kTimedLabel2,
                  kLabel2Frames,
                  "get",
                  "-1",
                  "",
                  ALL,
                  ALL,
                  {"list 20 5 6 c"}},
        QueryCase{"get with a count below 1 counts from the size",
                  kTimedLabel2,
                  kLabel2Frames,
                  "get",
                  "0 -1",
                  "",
                  ALL,
                  ALL,
                  {"list 0 1 2 a 10 3 4 b"}},
        QueryCase{"get with count 0 sends the rest",
                  kTimedLabel2,
                  kLabel2Frames,
                  "get",
                  "1 0",
                  "",
                  ALL,
                  ALL,
                  {"list 10 3 4 b 20 5 6 c"}},
        QueryCase{"get with a count beyond the end is cut",
                  kTimedLabel2,
                  kLabel2Frames,
                  "get",
                  "2 9",
                  "",
                  ALL,
                  ALL,
                  {"list 20 5 6 c"}},
        QueryCase{"get of one column with a prefix",
                  kTimedLabel2,
                  kLabel2Frames,
                  "get",
                  "",
                  "data",
                  ALL,
                  1,
                  {"data 0 2 a 10 4 b 20 6 c"}},
        QueryCase{"get of an empty range sends nothing",
                  kTimedLabel2,
                  kLabel2Frames,
                  "get",
                  "0 -3",
                  "",
                  ALL,
                  ALL,
                  {}},
        QueryCase{"get on an empty track sends nothing", kTimedLabel2, {}, "get", "", "x", ALL, ALL, {}},
        QueryCase{"get with an unresolved column sends nothing",
                  kTimedLabel2,
                  kLabel2Frames,
                  "get",
                  "",
                  "",
                  ALL,
                  -1,
                  {}},
        QueryCase{"getmatrix follows each frame's row count for a column",
                  kVar32,
                  kVarFrames,
                  "getmatrix",
                  "",
                  "",
                  ALL,
                  1,
                  {"list 2 4 6 8"}},
        QueryCase{"getmatrix of a whole varying frame",
                  kVar32,
                  kVarFrames,
                  "getmatrix",
                  "1",
                  "",
                  ALL,
                  ALL,
                  {"list 7 8"}},
        QueryCase{"getmatrix of a row ignores the row count",
                  kVar32,
                  kVarFrames,
                  "getmatrix",
                  "1",
                  "",
                  2,
                  ALL,
                  {"list 11 12"}},
        QueryCase{"getmatrix on a track without data sends nothing",
                  Shape{8, 1, 0, true, false, false},
                  {{0, {}, "a"}},
                  "getmatrix",
                  "",
                  "",
                  ALL,
                  ALL,
                  {}},
        QueryCase{"gettime", kTimedLabel2, kLabel2Frames, "gettime", "1", "", ALL, ALL, {"list 10"}},
        QueryCase{
            "gettime on a sampled track sends nothing", kSampled1, kRamp, "gettime", "", "", ALL, ALL, {}},
        QueryCase{"getlabel with a prefix",
                  kTimedLabel2,
                  kLabel2Frames,
                  "getlabel",
                  "",
                  "data",
                  ALL,
                  ALL,
                  {"data a b c"}},
        QueryCase{"getlabel without a prefix: the first label is the selector",
                  kTimedLabel2,
                  kLabel2Frames,
                  "getlabel",
                  "",
                  "",
                  ALL,
                  ALL,
                  {"a b c"}},
        QueryCase{"sample with time, step and count",
                  kSampled1,
                  kRamp,
                  "sample",
                  "0.5 1 3",
                  "",
                  ALL,
                  ALL,
                  {"list 5 15 25"}},
        QueryCase{"sample with no arguments gives every frame time",
                  kSampled1,
                  kRamp,
                  "sample",
                  "",
                  "",
                  ALL,
                  ALL,
                  {"list 0 10 20 30 40"}},
        QueryCase{"sample before the first frame starts at it",
                  kSampled1,
                  kRamp,
                  "sample",
                  "-7",
                  "",
                  ALL,
                  ALL,
                  {"list 0"}},
        QueryCase{"sample: the count is limited to the track",
                  kSampled1,
                  kRamp,
                  "sample",
                  "1 1.5 100",
                  "",
                  ALL,
                  ALL,
                  {"list 10 25 40"}},
        QueryCase{"sample with a step <= 0 takes one sample",
                  kSampled1,
                  kRamp,
                  "sample",
                  "1.5 0 9",
                  "",
                  ALL,
                  ALL,
                  {"list 15"}},
        QueryCase{"sample past the last frame of a sampled track gives the last values",
                  kSampled1,
                  kRamp,
                  "sample",
                  "4.5",
                  "",
                  ALL,
                  ALL,
                  {"list 40"}},
        QueryCase{"sample on a time-tagged track",
                  kTimedLabel2,
                  kLabel2Frames,
                  "sample",
                  "5 10 0",
                  "s",
                  ALL,
                  1,
                  {"s 3 5"}},
        QueryCase{"sample between frames of different row counts takes the fewer values",
                  kVar32,
                  kVarFrames,
                  "sample",
                  "0.5",
                  "",
                  ALL,
                  ALL,
                  {"list 4 5"}},
        QueryCase{"sample of one frame sends nothing", kSampled1, {{0, {1}}}, "sample", "", "", ALL, ALL, {}},
        QueryCase{"getmin per column",
                  kSampled22,
                  sampled22Frames(),
                  "getmin",
                  "",
                  "min",
                  ALL,
                  ALL,
                  {"min 0 1 2 3"}},
        QueryCase{
            "getmax of one row", kSampled22, sampled22Frames(), "getmax", "", "max", 1, ALL, {"max 42 43"}},
        QueryCase{"getmean of one element",
                  kSampled22,
                  sampled22Frames(),
                  "getmean",
                  "9 9",
                  "mean",
                  0,
                  1,
                  {"mean 21"}},
        QueryCase{"getstddev of equal values is 0",
                  kSampled1,
                  {{0, {1}}, {0, {1}}, {0, {1}}},
                  "getstddev",
                  "",
                  "stddev",
                  ALL,
                  ALL,
                  {"stddev 0"}},
        QueryCase{"getstddev of 0 and 2 is 1",
                  kSampled1,
                  {{0, {0}}, {0, {2}}},
                  "getstddev",
                  "",
                  "stddev",
                  ALL,
                  ALL,
                  {"stddev 1"}},
        QueryCase{"getmean counts rows beyond a frame's row count",
                  kVar32,
                  kVarFrames,
                  "getmean",
                  "",
                  "",
                  ALL,
                  0,
                  {"list 4 6 8"}},
        QueryCase{"statistics of one frame send nothing",
                  kSampled1,
                  {{0, {1}}},
                  "getmean",
                  "",
                  "mean",
                  ALL,
                  ALL,
                  {}}));

// Four frame periods in steps of 1e-12 would be about 4e12 samples, and the count of 0 sets no
// limit of its own. The query has to stop at the cap, send what fits and say so once.
TEST(TrackQueries, SampleWithATinyStepIsCut) {
  RixaTrackSt *t = makeTrack(kSampled1, kRamp);
  Outlet out;
  hosttest::takeConsole();
  std::vector<t_atom> av = atoms("0 1e-12 0");
  maxrixaTrack_getsampled(t, ALL, ALL, long(av.size()), av.data(), out.outlet(), 0, nullptr);
  auto messages = hosttest::takeOutput();
  ASSERT_EQ(messages.size(), 1u) << "the samples that fit still go out";
  EXPECT_EQ(messages[0].atoms.size(), size_t(RIXA_QUERY_MAX_ATOMS)) << "one message holds at most the cap";
  EXPECT_EQ(consoleTexts(), std::vector<std::string>{"output of message sample cut to 32767 values"});
  rixaTrack_release(t);
}

// Each frame is a time and two values, so 20000 frames would need 60000 atoms. The cut falls on a
// frame boundary, because a receiver reading the list in threes would otherwise get a broken last
// group.
TEST(TrackQueries, GetOfAHugeTrackSendsWholeFramesUpToTheCap) {
  RixaTrackSt *t = makeTrack({20000, 1, 2, false, true, false});
  rixaTrack_append(t, 20000, 1, 1);
  Outlet out;
  hosttest::takeConsole();
  // The vector made by atoms("all") is a temporary that lives until the end of this statement,
  // which covers the whole call; its pointer must not be kept for later.
  maxrixaTrack_get(t, ALL, ALL, 0, nullptr, out.outlet(), 1, atoms("all").data());
  auto messages = hosttest::takeOutput();
  ASSERT_EQ(messages.size(), 1u);
  // The one-symbol prefix travels as the selector and is not among the captured atoms, so the
  // division by three is about frame data alone.
  EXPECT_EQ(messages[0].atoms.size() % 3, 0u) << "frames of time and two values are never split";
  // The prefix counts against the cap as well. With a limit of 32767, 32766 atoms are left for
  // data, which is 10922 whole frames.
  EXPECT_LE(messages[0].atoms.size() + 1, size_t(RIXA_QUERY_MAX_ATOMS));
  EXPECT_EQ(consoleTexts(), std::vector<std::string>{"output of message get cut to 32767 values"});
  rixaTrack_release(t);
}

// The prefix alone is one atom over the cap, so no result could follow it. The three names cover
// frame data, resampling and statistics; each must keep quiet on the outlet and still report the
// cut under its own message name.
TEST(TrackQueries, APrefixBeyondTheCapSendsNothing) {
  RixaTrackSt *t = makeTrack(kSampled1, kRamp);
  std::vector<t_atom> prefix(RIXA_QUERY_MAX_ATOMS + 1);
  for (t_atom &a : prefix) atom_setsym(&a, gensym("p"));
  for (const char *name : {"get", "sample", "getmean"}) {
    Outlet out;
    hosttest::takeConsole();
    queryFor(name)(t, ALL, ALL, 0, nullptr, out.outlet(), long(prefix.size()), prefix.data());
    EXPECT_TRUE(out.take().empty()) << name
                                    << ": results without their prefix would go to the wrong receiver";
    EXPECT_EQ(consoleTexts(),
              std::vector<std::string>{std::string("output of message ") + name + " cut to 32767 values"})
        << name;
  }
  rixaTrack_release(t);
}

// ---- File messages

class TrackFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/hxtrack-XXXXXX";
    ASSERT_TRUE(mkdtemp(tmpl));
    dir_ = tmpl;
    hosttest::takeConsole();
  }
  void TearDown() override {
    std::string cmd = "rm -rf '" + dir_ + "'";
    EXPECT_EQ(system(cmd.c_str()), 0);
  }
  std::string path(const char *name) { return dir_ + "/" + name; }
  // A file that cannot be opened reads as an empty string, the same as an empty file, so a check
  // for non-empty text covers both existence and content.
  static std::string read(const std::string &p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::string dir_;
};

// The extension picks the format, so a name with an unknown one or none is refused with an error.
// The return value is the number of frames written, 0 for a refusal and for a dialog without an
// answer.
TEST_F(TrackFiles, WriteByExtension) {
  RixaTrackSt *t = makeTrack(kTimedLabel1, {{0, {1}, "a"}, {10, {0.5}, "b"}});
  struct Case {
    std::string args;
    std::vector<std::string> console;
    int frames;
  } cases[] = {
      {path("x.txt"), {}, 2},
      {path("x.foo"), {"invalid file extension 'foo' in message write"}, 0},
      {path("x"), {"missing file extension in message write"}, 0},
      {"3", {}, 0},  // not a name: the save dialog asks, and nobody answers
  };
  for (const Case &c : cases) {
    std::vector<t_atom> av = atoms(c.args);
    EXPECT_EQ(maxrixaTrack_write(t, long(av.size()), av.data(), nullptr), c.frames) << c.args;
    EXPECT_EQ(consoleTexts(), c.console) << c.args;
  }
  std::string text = read(path("x.txt"));
  EXPECT_NE(text.find("a\n"), std::string::npos) << "the text export wrote the labels: " << text;
  rixaTrack_release(t);
}

TEST_F(TrackFiles, WriteToTheFileTheDialogChose) {
  RixaTrackSt *t = makeTrack(kSampled1, {{0, {1}}});
  // The answer is queued before the call, because the write opens the dialog and uses its result
  // before it returns.
  hosttest::answerNextDialog(path("chosen.txt"));
  EXPECT_EQ(maxrixaTrack_write(t, 0, nullptr, nullptr), 1);
  EXPECT_FALSE(read(path("chosen.txt")).empty());
  // A cancelled dialog gives 0 like a failed write but posts no console line, so the return value
  // alone does not tell the two apart.
  hosttest::cancelNextDialog();
  EXPECT_EQ(maxrixaTrack_write(t, 0, nullptr, nullptr), 0);
  EXPECT_TRUE(consoleTexts().empty()) << "a cancelled dialog ends the message silently";
  rixaTrack_release(t);
}

TEST_F(TrackFiles, WriteOfAnEmptyTrackFails) {
  RixaTrackSt *t = makeTrack(kSampled1);
  std::vector<t_atom> av = atoms(path("e.txt"));
  EXPECT_EQ(maxrixaTrack_write(t, 1, av.data(), nullptr), 0);
  EXPECT_EQ(consoleTexts(), std::vector<std::string>{"cannot write track data into file '" + path("e.txt") +
                                                     "': the track has no frames"});
  rixaTrack_release(t);
}

// Each failing read must return 0 and, unless it ended in an unanswered dialog, name the trouble
// in the console. One track serves all cases, so the check of its single value at the end covers
// the whole series.
TEST_F(TrackFiles, ReadErrors) {
  RixaTrackSt *t = makeTrack(kSampled1, {{0, {1}}});
  { std::ofstream(path("plain.txt")) << "1 2 3\n"; }
  struct Case {
    std::string args;
    std::vector<std::string> console;
  } cases[] = {
      {"no-such-file-anywhere.sdif", {"cannot find file 'no-such-file-anywhere.sdif'"}},
      {"3", {"empty Rixa container in message read"}},
      {"@name x", {}},  // keyword first: the open dialog asks, and nobody answers
      {path("plain.txt") + " @foo 1", {"invalid track attribute '@foo'"}},  // refused: not read at all
      {path("plain.txt") + " @samplerate foo",
       {"missing or invalid argument for track attribute @samplerate"}},
  };
  for (const Case &c : cases) {
    std::vector<t_atom> av = atoms(c.args);
    EXPECT_EQ(maxrixaTrack_read(t, long(av.size()), av.data(), nullptr), 0) << c.args;
    std::vector<std::string> lines = consoleTexts();
    // Lines the SDIF reader adds about the file come between; the two of the message are fixed.
    if (c.console.size() == 2 && lines.size() > 2) lines.erase(lines.begin() + 1, lines.end() - 1);
    EXPECT_EQ(lines, c.console) << c.args;
  }
  EXPECT_EQ(describe(t), "1") << "a failed read leaves the track alone";
  rixaTrack_release(t);
}

// The last argument is the object on whose behalf the message runs, and the error is posted under
// its class name. Outlet serves here only as a ready-made host object; nothing is sent from it.
TEST_F(TrackFiles, ErrorsGoToTheObject) {
  RixaTrackSt *t = makeTrack(kSampled1, {{0, {1}}});
  Outlet owner;
  std::vector<t_atom> av = atoms("x.foo");
  maxrixaTrack_write(t, 1, av.data(), owner.object());
  auto lines = hosttest::takeConsole();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].kind, hosttest::ConsoleKind::Error);
  EXPECT_EQ(lines[0].source, "hxtrack.sink") << "errors are the object's";
  rixaTrack_release(t);
}

}  // namespace
