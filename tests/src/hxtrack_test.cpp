// Track messages, properties and queries: tables of state, message, result, change codes and output.
#include <gtest/gtest.h>

#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "hxtrack.h"
#include "host/host.h"
#include "host/testing.h"

namespace {

// ---- Atoms from text: integers become longs, other numbers floats, the rest symbols.
std::vector<t_atom> atoms(const std::string &text) {
  // Each word is tried as an integer, then as a double, and becomes a symbol if neither parse uses
  // it up. Splitting on white space means that no atom can be an empty symbol or hold a space, so
  // paths passed through here must not contain one.
  std::vector<t_atom> out;
  std::istringstream in(text);
  std::string word;
  while (in >> word) {
    t_atom a;
    char *end = nullptr;
    long long l = strtoll(word.c_str(), &end, 10);
    // The whole word must be consumed, or else a prefix would pass for a number: in "1e12" strtoll
    // stops at the e after reading 1, so the word goes on to strtod and becomes the float 1e12. A
    // lone "-" converts nothing in either parse and ends as a symbol, which the tables use as a
    // value that is no number.
    if (end && *end == '\0') {
      atom_setlong(&a, l);
    } else {
      double d = strtod(word.c_str(), &end);
      // "nan" and "inf" stay symbols although strtod would accept them. "-inf" is not held back,
      // and "1e999" overflows to infinity in strtod, so these two do reach the track as infinite
      // floats; the sampleoffset cases need that.
      if (end && *end == '\0' && word != "nan" && word != "inf")
        atom_setfloat(&a, d);
      else
        atom_setsym(&a, gensym(word.c_str()));
    }
    out.push_back(a);
  }
  return out;
}

std::string atomText(const t_atom &a) {
  char buf[64];
  switch (a.a_type) {
    case A_LONG: snprintf(buf, sizeof buf, "%lld", (long long)a.a_w.w_long); return buf;
    case A_FLOAT: snprintf(buf, sizeof buf, "%g", a.a_w.w_float); return buf;
    case A_SYM: return a.a_w.w_sym->s_name;
    default: return "?";
  }
}

// ---- Tracks: a shape and frames, built directly so that the bodies under test build nothing.
struct Shape {
  // A column count of 0 makes a track without matrix data, which the cases named "without data"
  // rely on; rixaTrack_getFrameData is then expected to give null, and makeTrack and describe both
  // check for it.
  int capacity, rows, cols;
  bool labels, timeTagged, varRows;
};

// One frame to be laid down by makeTrack. Fields that the shape has no room for are ignored: time
// on a sampled track, label without labels, rows on a fixed track. That lets the same frame lists
// serve several shapes.
struct Frame {
  double time;
  std::vector<float> values;
  const char *label = nullptr;
  int rows = -1;  // row count on variable-rows tracks (-1: all)
};

// Writes the frames straight into the track's arrays, with no ordering or clipping of times, so
// callers must give times in ascending order themselves. The returned track carries one reference
// taken here, and the caller gives it back with rixaTrack_release.
RixaTrackSt *makeTrack(const Shape &s, const std::vector<Frame> &frames = {}) {
  RixaTrackSt *t = rixaTrack_createEmpty(s.capacity, s.rows, s.cols, s.labels ? RIXA_NONNUM_LABEL : 0,
                                         s.timeTagged, s.varRows);
  rixaTrack_retain(t);
  for (const Frame &f : frames) {
    // The index has to be read before the append, which moves size past the new frame.
    int i = t->size;
    rixaTrack_append(t, 1, 1, 1);
    if (t->timeTags) t->timeTags[i] = f.time;
    float *data = rixaTrack_getFrameData(t, i);
    // Values beyond rows times columns are dropped, and missing ones leave what the append put
    // there. The limit is the full matrix and not the frame's row count, so a case can plant
    // values such as 99 in rows not in use and then see whether a message that grows the frame
    // zeroes them.
    for (size_t k = 0; data && k < f.values.size() && k < size_t(t->mxRows * t->mxCols); k++) data[k] = f.values[k];
    if (t->nonNumData && f.label) t->nonNumData[i] = gensym(f.label);
    if (t->mxVarRows) t->mxVarRows[i] = f.rows < 0 ? t->mxRows : f.rows;
  }
  return t;
}

// Frames as "[@time ]values[ r=rows][ 'label']" joined by "; ", only the rows in use.
std::string describe(const RixaTrackSt *t) {
  // The tables compare this text, so it has to show all that a message may change in the frames.
  // Example: a time-tagged label track with one frame at 10 holding 0.5 and label a gives "@10 0.5
  // 'a'".
  std::string out;
  char buf[64];
  for (int i = 0; i < t->size; i++) {
    if (i) out += "; ";
    if (t->timeTags) {
      snprintf(buf, sizeof buf, "@%g ", t->timeTags[i]);
      out += buf;
    }
    // Rows beyond the frame's own count are left out, so stale values there do not show until a
    // message raises the count. A varying frame of 3 by 2 with one row in use prints two values
    // and "r=1".
    int rows = t->mxVarRows ? t->mxVarRows[i] : t->mxRows;
    const float *data = rixaTrack_getFrameData(t, i);
    for (int k = 0; data && k < rows * t->mxCols; k++) {
      snprintf(buf, sizeof buf, k ? ",%g" : "%g", data[k]);
      out += buf;
    }
    if (t->mxVarRows) {
      snprintf(buf, sizeof buf, " r=%d", rows);
      out += buf;
    }
    // The quotes are written even when there is no label, so a missing label and an empty one read
    // alike, as ''. A track without matrix data still prints its label, after the blank that opens
    // this part.
    if (t->nonNumType == RIXA_NONNUM_LABEL) {
      out += " '";
      out += t->nonNumData[i] ? static_cast<t_symbol *>(t->nonNumData[i])->s_name : "";
      out += "'";
    }
  }
  return out;
}

// 17 significant digits identify a double exactly, so the clamped limits are compared to the last
// bit. With %g a limit that is slightly off would pass.
std::string samplingOf(const RixaTrackSt *t) {
  char buf[128];
  snprintf(buf, sizeof buf, "%.17g %.17g %.17g", t->sampleRate, t->samplePeriod, t->sampleOffset);
  return buf;
}

// Records every announced change code.
void recordCode(void *user, RixaTrackSt *, int32_t code, t_atom *) {
  // The user pointer is the vector that Listening registered. Codes are appended in the order of
  // arrival, so a message that announces twice, or in another order, fails its comparison.
  static_cast<std::vector<int> *>(user)->push_back(code);
}

// Collects change codes for as long as it lives. The address of codes serves both as the
// listener's user data and as the key for its removal, so an object must stay where it was built;
// a copy would try to remove a listener it never added.
struct Listening {
  RixaTrackSt *track;
  std::vector<int> codes;
  // Holds its own reference, so that the test may release the track first.
  explicit Listening(RixaTrackSt *t) : track(t) {
    rixaTrack_retain(t);
    // The listener list is changed under the write lock, which the code here takes itself around
    // both the adding and the removing.
    pthread_rwlock_wrlock(&t->listenersLock);
    rixaTrack_addListener(t, &codes, recordCode);
    pthread_rwlock_unlock(&t->listenersLock);
  }
  ~Listening() {
    // The listener goes before the reference: once the track is released it may be gone, and a
    // listener left behind would point at a vector that is about to be destroyed.
    pthread_rwlock_wrlock(&track->listenersLock);
    rixaTrack_removeListener(track, &codes);
    pthread_rwlock_unlock(&track->listenersLock);
    rixaTrack_release(track);
  }
};

// Empties the captured console as it reads it, so each call gives the lines since the last one.
// Tests that call hosttest::takeConsole() and drop the result do so to start from nothing.
std::vector<std::string> consoleTexts() {
  std::vector<std::string> out;
  for (auto &line : hosttest::takeConsole()) out.push_back(line.text);
  return out;
}

// Runs the message body of that name on the track; false when the name is no body.
bool runBody(RixaTrackSt *t, const std::string &msg, int row, int col, long ac, const t_atom *a,
             t_object *obj = nullptr) {
  // Row and column reach just the bodies that select matrix elements; those for times, labels,
  // removal, info and files have no use for them. The frame counts returned by read and write are
  // dropped here, and the file tests call these two directly to check them.
  if (msg == "set") maxrixaTrack_set(t, row, col, ac, a);
  else if (msg == "insert") maxrixaTrack_insert(t, row, col, ac, a);
  else if (msg == "append") maxrixaTrack_append(t, row, col, ac, a);
  else if (msg == "remove") maxrixaTrack_remove(t, ac, a);
  else if (msg == "insertpoints") maxrixaTrack_insertpoints(t, row, col, ac, a);
  else if (msg == "appendpoints") maxrixaTrack_appendpoints(t, row, col, ac, a);
  else if (msg == "removepoints") maxrixaTrack_removepoints(t, ac, a);
  else if (msg == "setmatrix") maxrixaTrack_setmatrix(t, row, col, ac, a);
  else if (msg == "settime") maxrixaTrack_settime(t, ac, a);
  else if (msg == "setlabel") maxrixaTrack_setlabel(t, ac, a);
  else if (msg == "fill") maxrixaTrack_fill(t, row, col, ac, a);
  else if (msg == "filltime") maxrixaTrack_filltime(t, ac, a);
  else if (msg == "fillmatrix") maxrixaTrack_fillmatrix(t, row, col, ac, a);
  else if (msg == "filllabel") maxrixaTrack_filllabel(t, ac, a);
  else if (msg == "clear") maxrixaTrack_clear(t);
  else if (msg == "info") maxrixaTrack_setInfo(t, ac, a);
  else if (msg == "read") maxrixaTrack_read(t, ac, a, obj);
  else if (msg == "write") maxrixaTrack_write(t, ac, a, obj);
  else return false;
  return true;
}

// Sends a message the way the "track" dispatcher and the track access object do: bodies by
// name, then settable properties.
void runMessage(RixaTrackSt *t, const std::string &msg, const std::string &args, int row, int col,
                t_object *obj = nullptr) {
  // The vector owns the atoms for the whole call, and a is only a view into it. With empty args
  // the count is 0 and the pointer may be null.
  std::vector<t_atom> av = atoms(args);
  long ac = long(av.size());
  t_atom *a = av.data();
  if (!runBody(t, msg, row, col, ac, a, obj)) {
    // Reaching this with a name that is neither a body nor a settable property means a misspelt
    // table entry. The assertion leaves this helper but not the calling test, whose own
    // comparisons still run afterwards.
    ASSERT_EQ(maxrixaTrack_setProp(t, maxrixaTrack_getPropId(gensym(msg.c_str())), ac, a), 1)
        << msg << " must be a settable property";
  }
}

const int ALL = RIXA_ALL;

// Shapes used by the tables.
const Shape kSampled22{8, 2, 2, false, false, false};
// Most cases use one value per frame, so the expected text shows frame order directly. Capacity 8
// is well above the frames given, which keeps the capacity out of play except where a case aims at
// it.
const Shape kSampled1{8, 1, 1, false, false, false};
const Shape kTimed1{8, 1, 1, false, true, false};
const Shape kTimedLabel1{8, 1, 1, true, true, false};
const Shape kTimedLabel2{8, 1, 2, true, true, false};
const Shape kLabel1{8, 1, 1, true, false, false};
// Differs from kFixed32 in the varying row count alone. The matrixrows cases use the pair to show
// that the message works on a varying track and turns a fixed one into a varying one.
const Shape kVar32{8, 3, 2, false, false, true};
const Shape kFixed32{8, 3, 2, false, false, false};
// Two frames fill this track, so the insert and append cases reach the limit after one or two
// groups of values.
const Shape kFull1{2, 1, 1, false, false, false};

// Each value tells where it came from: tens for the frame, units for the slot, counted along the
// rows. 32 is frame 3, slot 2, which is row 1, column 0. A value that lands in a wrong place is
// therefore recognisable in the expected text.
std::vector<Frame> sampled22Frames() {
  std::vector<Frame> f;
  for (int i = 0; i < 5; i++) f.push_back({0, {float(i * 10), float(i * 10 + 1), float(i * 10 + 2), float(i * 10 + 3)}});
  return f;
}

// The value is the original time divided by ten, so a frame can be followed when its tag changes:
// after "settime 1 50 5" the values 1, 2, 3 show that the frames kept their order while their
// times all became 30.
std::vector<Frame> tags(std::initializer_list<double> times) {
  std::vector<Frame> f;
  for (double t : times) f.push_back({t, {float(t / 10)}});
  return f;
}

// One row of the message table. Without a listener call the codes are empty, and that is how a
// message that changes nothing is told from one that rewrites the same values. In the table append
// announces 2 and the other edits announce 1, once per message however many frames they touch.
struct MessageCase {
  const char *what;
  Shape shape;
  std::vector<Frame> frames;
  const char *msg;
  const char *args;
  int row, col;
  const char *after;        // describe() of the track afterwards
  std::vector<int> codes;   // announced change codes
};

class TrackMessages : public ::testing::TestWithParam<MessageCase> {};

// Builds a track, sends one message and compares the frames, the announced codes and the console.
// The fresh track per case keeps one row of the table from depending on another.
TEST_P(TrackMessages, ChangeTrackAndAnnounce) {
  const MessageCase &c = GetParam();
  maxrixaTrack_init();
  RixaTrackSt *t = makeTrack(c.shape, c.frames);
  hosttest::takeConsole();
  {
    // Listening starts after makeTrack, so the appends that build the frames are not among the
    // recorded codes. The inner block ends it before the track is released.
    Listening listen(t);
    runMessage(t, c.msg, c.args, c.row, c.col);
    EXPECT_EQ(describe(t), c.after) << c.what;
    EXPECT_EQ(listen.codes, c.codes) << c.what << ": announced change codes";
  }
  EXPECT_TRUE(consoleTexts().empty()) << c.what << ": edits report nothing on the console";
  rixaTrack_release(t);
}

// The text of sampled22Frames() left unchanged, for cases where nothing may be written. The table
// keeps a pointer into this string, so it has to outlive the cases, as it does at namespace scope.
const std::string s22 = "0,1,2,3; 10,11,12,13; 20,21,22,23; 30,31,32,33; 40,41,42,43";

// Times are fitted between neighbours, not sorted. In "set 0 50 7 x 5 8 y" on tags 0, 10, 20 the
// third frame is not written, so its 20 is the upper bound: 50 becomes 20, and 5 is then raised to
// the 20 before it. insertpoints instead finds each group's place: 15, 5 and 10 go into 0, 10, 20
// separately, the new 10 after the old one. For one column, values go frame after frame: "0 8 9 6
// 7" on column 1 fills slots 1 and 3 of frame 0, then of frame 1.
INSTANTIATE_TEST_SUITE_P(
    Bodies, TrackMessages,
    ::testing::Values(
        // set
        MessageCase{"set writes one whole frame at the index", kSampled22, sampled22Frames(), "set", "2 1 2 3 4", ALL, ALL,
                    "0,1,2,3; 10,11,12,13; 1,2,3,4; 30,31,32,33; 40,41,42,43", {1}},
        MessageCase{"set with 8 values writes two frames", kSampled22, sampled22Frames(), "set", "2 1 2 3 4 5 6 7 8", ALL, ALL,
                    "0,1,2,3; 10,11,12,13; 1,2,3,4; 5,6,7,8; 40,41,42,43", {1}},
        MessageCase{"set stops at the last frame", kSampled22, sampled22Frames(), "set",
                    "3 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25 26 27 28 29 30", ALL, ALL,
                    "0,1,2,3; 10,11,12,13; 20,21,22,23; 1,2,3,4; 5,6,7,8", {1}},
        MessageCase{"set with a negative index counts from the end", kSampled22, sampled22Frames(), "set", "-1 9 9 9 9", ALL,
                    ALL, "0,1,2,3; 10,11,12,13; 20,21,22,23; 30,31,32,33; 9,9,9,9", {1}},
        MessageCase{"set: a non-number index is frame 0, non-number values keep their slot", kSampled22, sampled22Frames(),
                    "set", "x 7 - 8", ALL, ALL, "7,1,8,3; 10,11,12,13; 20,21,22,23; 30,31,32,33; 40,41,42,43", {1}},
        MessageCase{"set of one row", kSampled22, sampled22Frames(), "set", "0 8 9", 1, ALL,
                    "0,1,8,9; 10,11,12,13; 20,21,22,23; 30,31,32,33; 40,41,42,43", {1}},
        MessageCase{"set of one column, frame after frame", kSampled22, sampled22Frames(), "set", "0 8 9 6 7", ALL, 1,
                    "0,8,2,9; 10,6,12,7; 20,21,22,23; 30,31,32,33; 40,41,42,43", {1}},
        MessageCase{"set of one element; indexes beyond the matrix are clipped", kSampled22, sampled22Frames(), "set",
                    "0 5 6", 7, 7, "0,1,2,5; 10,11,12,6; 20,21,22,23; 30,31,32,33; 40,41,42,43", {1}},
        MessageCase{"set on an empty track does nothing", kSampled22, {}, "set", "0 1 2 3 4", ALL, ALL, "", {}},
        MessageCase{"set with only an index writes nothing", kSampled22, sampled22Frames(), "set", "1", ALL, ALL, s22.c_str(),
                    {}},
        MessageCase{"set on a time-tagged label track: time, value, label; times stay in order", kTimedLabel1,
                    {{0, {1}, "a"}, {10, {2}, "b"}, {20, {3}, "c"}}, "set", "0 50 7 x 5 8 y", ALL, ALL,
                    "@20 7 'x'; @20 8 'y'; @20 3 'c'", {1}},
        MessageCase{"set: a non-number time keeps the frame's time, a non-symbol label the label", kTimedLabel1,
                    {{0, {1}, "a"}, {10, {2}, "b"}}, "set", "1 - 9 5", ALL, ALL, "@0 1 'a'; @10 9 'b'", {1}},
        MessageCase{"set of a whole frame sets a variable row count, zeroing rows that grow", kVar32,
                    {{0, {1, 2, 99, 99, 99, 99}, nullptr, 1}}, "set", "0 5 6 7", ALL, ALL, "5,6,7,0 r=2", {1}},
        MessageCase{"set of a whole frame can lower the row count", kVar32, {{0, {1, 2, 3, 4, 5, 6}}}, "set", "0 8", ALL,
                    ALL, "8,2 r=1", {1}},
        MessageCase{"set of a row raises the row count to that row", kVar32, {{0, {1, 2, 9, 9, 9, 9}, nullptr, 1}}, "set",
                    "0 5", 2, ALL, "1,2,0,0,5,0 r=3", {1}},
        MessageCase{"set of an element raises the row count to its row", kVar32, {{0, {1, 2, 9, 9, 9, 9}, nullptr, 1}},
                    "set", "0 5", 1, 1, "1,2,0,5 r=2", {1}},
        MessageCase{"set of a column raises the row count to every row", kVar32, {{0, {1, 2}, nullptr, 1}}, "set",
                    "0 5", ALL, 1, "1,5,0,0,0,0 r=3", {1}},
        MessageCase{"set with an unresolved (negative) column writes no values", kSampled22, sampled22Frames(), "set",
                    "0 5 6", ALL, -1, s22.c_str(), {}},
        MessageCase{"an unresolved column does not turn values into times", kTimed1, tags({0, 10}), "set", "0 5 6", ALL,
                    -1, "@0 0; @10 1", {}},
        MessageCase{"append with an unresolved column adds nothing", kTimedLabel1, {}, "append", "1 2 a", ALL, -1, "", {}},
        // insert
        MessageCase{"insert beyond the size appends", kSampled1, {{0, {1}}, {0, {2}}, {0, {3}}}, "insert", "9 5", ALL, ALL,
                    "1; 2; 3; 5", {1}},
        MessageCase{"insert at the size appends", kSampled1, {{0, {1}}, {0, {2}}, {0, {3}}}, "insert", "3 5", ALL, ALL,
                    "1; 2; 3; 5", {1}},
        MessageCase{"insert at -1 goes before the last frame", kSampled1, {{0, {1}}, {0, {2}}, {0, {3}}}, "insert", "-1 5 6",
                    ALL, ALL, "1; 2; 5; 6; 3", {1}},
        MessageCase{"insert far below the start goes first", kSampled1, {{0, {1}}, {0, {2}}}, "insert", "-9 5", ALL, ALL,
                    "5; 1; 2", {1}},
        MessageCase{"insert into an empty track appends", kSampled1, {}, "insert", "4 5 6", ALL, ALL, "5; 6", {1}},
        MessageCase{"insert stops at the capacity", kFull1, {{0, {1}}}, "insert", "0 5 6 7", ALL, ALL, "5; 1", {1}},
        MessageCase{"insert into a full track does nothing", kFull1, {{0, {1}}, {0, {2}}}, "insert", "0 5", ALL, ALL, "1; 2",
                    {}},
        MessageCase{"insert on a time-tagged track bounds the time by the next frame", kTimed1, tags({0, 10, 20}), "insert",
                    "1 15 7", ALL, ALL, "@0 0; @10 7; @10 1; @20 2", {1}},
        MessageCase{"insert fills a partial last frame with what there is", kTimedLabel2, {}, "insert", "0 5 1 2 a 6 3",
                    ALL, ALL, "@5 1,2 'a'; @6 3,0 ''", {1}},
        // append
        MessageCase{"append on a time-tagged label track", kTimedLabel1, {}, "append", "10 0.5 a 20 0.7 b", ALL, ALL,
                    "@10 0.5 'a'; @20 0.7 'b'", {2}},
        MessageCase{"append raises a time below the previous frame's", kTimed1, tags({0, 30}), "append", "10 1 50 2", ALL,
                    ALL, "@0 0; @30 3; @30 1; @50 2", {2}},
        MessageCase{"append stops at the capacity", kFull1, {{0, {1}}}, "append", "5 6 7", ALL, ALL, "1; 5", {2}},
        MessageCase{"append to a full track does nothing", kFull1, {{0, {1}}, {0, {2}}}, "append", "5", ALL, ALL, "1; 2", {}},
        MessageCase{"append to a varying-rows track sets each frame's rows", kVar32, {}, "append", "1 2 3 4 5 6 7 8 9",
                    ALL, ALL, "1,2,3,4,5,6 r=3; 7,8,9,0 r=2", {2}},
        // remove
        MessageCase{"remove index count", kSampled1, {{0, {1}}, {0, {2}}, {0, {3}}, {0, {4}}}, "remove", "1 2", ALL, ALL,
                    "1; 4", {1}},
        MessageCase{"remove with an index alone removes one frame", kSampled1, {{0, {1}}, {0, {2}}, {0, {3}}}, "remove", "1",
                    ALL, ALL, "1; 3", {1}},
        MessageCase{"remove with no arguments removes nothing", kSampled1, {{0, {1}}, {0, {2}}}, "remove", "", ALL, ALL,
                    "1; 2", {}},
        MessageCase{"remove with a negative index starts at 0", kSampled1, {{0, {1}}, {0, {2}}}, "remove", "-3", ALL, ALL, "2",
                    {1}},
        MessageCase{"remove beyond the end removes nothing", kSampled1, {{0, {1}}, {0, {2}}}, "remove", "5 1", ALL, ALL,
                    "1; 2", {}},
        MessageCase{"remove with count 0 removes nothing", kSampled1, {{0, {1}}, {0, {2}}}, "remove", "0 0", ALL, ALL, "1; 2",
                    {}},
        // points
        MessageCase{"insertpoints places each group by its time", kTimed1, tags({0, 10, 20}), "insertpoints",
                    "15 7 5 3 10 4", ALL, ALL, "@0 0; @5 3; @10 1; @10 4; @15 7; @20 2", {1}},
        MessageCase{"insertpoints with labels", kTimedLabel1, {{0, {1}, "a"}}, "insertpoints", "-5 7 x 3 8 y", ALL, ALL,
                    "@-5 7 'x'; @0 1 'a'; @3 8 'y'", {1}},
        MessageCase{"insertpoints stops at the capacity", Shape{2, 1, 1, false, true, false}, {}, "insertpoints",
                    "3 1 1 2 2 3", ALL, ALL, "@1 2; @3 1", {1}},
        MessageCase{"insertpoints skips a group without a time", kTimed1, {}, "insertpoints", "x 1 4 2", ALL, ALL, "@4 2",
                    {1}},
        MessageCase{"insertpoints on a sampled track does nothing", kSampled1, {}, "insertpoints", "1 2", ALL, ALL, "", {}},
        MessageCase{"appendpoints steps from the last time; a step <= 0 keeps it", kTimed1, {}, "appendpoints",
                    "10 1 -3 2", ALL, ALL, "@10 1; @10 2", {1}},
        MessageCase{"appendpoints continues an existing track", kTimedLabel1, {{100, {1}, "a"}}, "appendpoints", "5 2 b",
                    ALL, ALL, "@100 1 'a'; @105 2 'b'", {1}},
        MessageCase{"appendpoints on a full track adds nothing", Shape{1, 1, 1, false, true, false}, tags({0}),
                    "appendpoints", "1 1", ALL, ALL, "@0 0", {}},
        MessageCase{"removepoints removes the frames inside the range", kTimed1, tags({0, 10, 20, 30, 40}), "removepoints",
                    "15 35", ALL, ALL, "@0 0; @10 1; @40 4", {1}},
        MessageCase{"removepoints from before the first frame", kTimed1, tags({0, 10, 20}), "removepoints", "-5 10", ALL,
                    ALL, "@20 2", {1}},
        MessageCase{"removepoints at the first frame's time", kTimed1, tags({0, 10, 20}), "removepoints", "0", ALL, ALL,
                    "@10 1; @20 2", {1}},
        MessageCase{"removepoints at the last frame's time", kTimed1, tags({0, 10, 20, 20}), "removepoints", "20", ALL, ALL,
                    "@0 0; @10 1", {1}},
        MessageCase{"removepoints of an empty range", kTimed1, tags({0, 10, 20}), "removepoints", "12 18", ALL, ALL,
                    "@0 0; @10 1; @20 2", {}},
        MessageCase{"removepoints repeatedtimes", kTimed1, tags({0, 10, 10, 20, 20}), "removepoints", "repeatedtimes", ALL,
                    ALL, "@0 0; @10 1; @20 2", {1}},
        MessageCase{"removepoints with another word does nothing", kTimed1, tags({0, 0}), "removepoints", "foo", ALL, ALL,
                    "@0 0; @0 0", {}},
        MessageCase{"removepoints on a sampled track goes by frame times", kSampled1, {{0, {1}}, {0, {2}}, {0, {3}}},
                    "removepoints", "0.5 5", ALL, ALL, "1", {1}},
        // setmatrix, settime, setlabel
        MessageCase{"setmatrix writes a column frame after frame", kSampled22, sampled22Frames(), "setmatrix",
                    "1 7 8 9 10", ALL, 1, "0,1,2,3; 10,7,12,8; 20,9,22,10; 30,31,32,33; 40,41,42,43", {1}},
        MessageCase{"setmatrix stops at the last frame", kSampled1, {{0, {1}}, {0, {2}}}, "setmatrix", "1 7 8 9", ALL, ALL,
                    "1; 7", {1}},
        MessageCase{"setmatrix on a track without data does nothing", Shape{8, 1, 0, true, false, false}, {{0, {}, "a"}},
                    "setmatrix", "0 1", ALL, ALL, " 'a'", {}},
        MessageCase{"settime keeps the tags in order", kTimed1, tags({0, 10, 20, 30}), "settime", "1 50 5", ALL, ALL,
                    "@0 0; @30 1; @30 2; @30 3", {1}},
        MessageCase{"settime up to the end has no upper bound; a non-number keeps the tag", kTimed1, tags({0, 10, 20}),
                    "settime", "1 - 70", ALL, ALL, "@0 0; @10 1; @70 2", {1}},
        MessageCase{"settime on a sampled track does nothing", kSampled1, {{0, {1}}}, "settime", "0 5", ALL, ALL, "1", {}},
        MessageCase{"setlabel writes labels from the index", kLabel1, {{0, {1}, "a"}, {0, {2}, "b"}, {0, {3}, "c"}},
                    "setlabel", "1 x 3", ALL, ALL, "1 'a'; 2 'x'; 3 'c'", {1}},
        MessageCase{"setlabel on a track without labels does nothing", kSampled1, {{0, {1}}}, "setlabel", "0 x", ALL, ALL,
                    "1", {}},
        // fill family
        MessageCase{"fill sets times from the start, values and labels of every frame", kTimedLabel1,
                    {{0, {1}, "a"}, {5, {2}, "b"}, {9, {3}, "c"}}, "fill", "100 7 z", ALL, ALL,
                    "@100 7 'z'; @101 7 'z'; @102 7 'z'", {1}},
        MessageCase{"fill: a non-number start sets no times but is consumed", kTimedLabel2, {{0, {1, 2}, "a"}, {5, {3, 4}, "b"}},
                    "fill", "- 7 z", ALL, ALL, "@0 7,2 'z'; @5 7,4 'z'", {1}},
        MessageCase{"fill on a sampled track starts with the values", kSampled22, sampled22Frames(), "fill", "5 6", 1, ALL,
                    "0,1,5,6; 10,11,5,6; 20,21,5,6; 30,31,5,6; 40,41,5,6", {1}},
        MessageCase{"fillmatrix sets every frame's selection", kSampled1, {{0, {1}}, {0, {2}}}, "fillmatrix", "9", ALL, ALL,
                    "9; 9", {1}},
        MessageCase{"fillmatrix on varying rows sets every frame's row count", kVar32,
                    {{0, {1, 2, 3, 4, 5, 6}}, {0, {1, 2}, nullptr, 1}}, "fillmatrix", "7 8 9", ALL, ALL,
                    "7,8,9,4 r=2; 7,8,9,0 r=2", {1}},
        MessageCase{"fillmatrix without a number does nothing", kSampled1, {{0, {1}}}, "fillmatrix", "x", ALL, ALL, "1", {}},
        MessageCase{"filltime steps by the sample period", kTimed1, tags({0, 0, 0}), "filltime", "5", ALL, ALL,
                    "@5 0; @6 0; @7 0", {1}},
        MessageCase{"filllabel", kLabel1, {{0, {1}, "a"}, {0, {2}, "b"}}, "filllabel", "q", ALL, ALL, "1 'q'; 2 'q'", {1}},
        MessageCase{"clear empties the track", kSampled1, {{0, {1}}}, "clear", "", ALL, ALL, "", {1}},
        MessageCase{"clear of an empty track says nothing", kSampled1, {}, "clear", "", ALL, ALL, "", {}},
        // properties
        MessageCase{"size grows with zeroed frames", kSampled1, {}, "size", "3", ALL, ALL, "0; 0; 0", {1}},
        MessageCase{"size is limited to the capacity", kSampled1, {}, "size", "20", ALL, ALL, "0; 0; 0; 0; 0; 0; 0; 0", {1}},
        MessageCase{"size cuts", kSampled1, {{0, {1}}, {0, {2}}, {0, {3}}}, "size", "1", ALL, ALL, "1", {1}},
        MessageCase{"size without an argument empties the track", kSampled1, {{0, {1}}}, "size", "", ALL, ALL, "", {1}},
        MessageCase{"matrixrows switches a fixed track to varying rows", kFixed32,
                    {{0, {1, 2, 3, 4, 5, 6}}, {0, {1, 2, 3, 4, 5, 6}}}, "matrixrows", "1 2", ALL, ALL,
                    "1,2,3,4,5,6 r=3; 1,2,3,4 r=2", {1}},
        MessageCase{"matrixrows grows a frame with zeroed rows", kVar32, {{0, {1, 2, 3, 4, 5, 6}, nullptr, 1}}, "matrixrows",
                    "0 9", ALL, ALL, "1,2,0,0,0,0 r=3", {1}},
        MessageCase{"matrixrows needs two numbers", kFixed32, {{0, {1, 2, 3, 4, 5, 6}}}, "matrixrows", "0", ALL, ALL,
                    "1,2,3,4,5,6", {}}));

// Rate and period are two views of one setting, with the period in ms, so their product stays
// 1000: a rate of 100 gives a period of 10, and a period of 4 a rate of 250. Numbers out of range
// are clamped and still announced with code 3; a symbol or an infinite offset is ignored and not
// announced.
TEST(TrackProperties, SamplingSettersClampAndAnnounce) {
  struct Case {
    const char *prop;
    const char *args;
    bool timeTagged;
    const char *sampling;  // rate period offset afterwards
    std::vector<int> codes;
  } cases[] = {
      {"samplerate", "0", false, "3.1709791983764586e-11 31536000000000 0", {3}},
      {"samplerate", "1e12", false, "96000000000 1.0416666666666667e-08 0", {3}},
      {"samplerate", "100", false, "100 10 0", {3}},
      {"samplerate", "x", false, "1000 1 0", {}},
      {"sampleperiod", "0", false, "96000000000000 1.0416666666666666e-11 0", {3}},
      {"sampleperiod", "1e11", false, "3.1709791983764586e-08 31536000000 0", {3}},
      {"sampleperiod", "4", false, "250 4 0", {3}},
      {"sampleoffset", "25.5", false, "1000 1 25.5", {3}},
      {"sampleoffset", "25.5", true, "1000 1 0", {}},
      {"sampleoffset", "1e999", false, "1000 1 0", {}},
      {"sampleoffset", "-inf", false, "1000 1 0", {}},
  };
  for (const Case &c : cases) {
    // A new track for each case, because the sampling values are state of the track and would
    // carry over. It starts at rate 1000, period 1, offset 0, which is what the ignored messages
    // are expected to leave behind.
    RixaTrackSt *t = makeTrack({8, 1, 1, false, c.timeTagged, false});
    Listening listen(t);
    runMessage(t, c.prop, c.args, ALL, ALL);
    EXPECT_EQ(samplingOf(t), c.sampling) << c.prop << " " << c.args;
    EXPECT_EQ(listen.codes, c.codes) << c.prop << " " << c.args;
    rixaTrack_release(t);
  }
}

// Three steps on one track: switching silent on gives no code, the set that follows changes the
// value to 5 without a code, and switching it off gives the single code 0. The listener thus hears
// once that something may have changed, not what.
TEST(TrackProperties, SilentHidesDataChangesAndIsHeardWhenSwitchedOff) {
  RixaTrackSt *t = makeTrack(kSampled1, {{0, {1}}});
  Listening listen(t);
  runMessage(t, "silent", "1", ALL, ALL);
  runMessage(t, "set", "0 5", ALL, ALL);
  EXPECT_TRUE(listen.codes.empty()) << "nothing is announced while silent, not even switching it on";
  EXPECT_EQ(describe(t), "5") << "a silent track still changes";
  // 0.9 is chosen because truncation makes it 0, which switches silent off, while rounding would
  // make it 1 and leave the track silent.
  runMessage(t, "silent", "0.9", ALL, ALL);
  EXPECT_EQ(t->silent, 0) << "a float is truncated";
  EXPECT_EQ(listen.codes, std::vector<int>{0}) << "switching silent off is heard with code 0";
  rixaTrack_release(t);
}

// The result of maxrixaTrack_setProp says whether the property can be set at all, not whether a
// value changed: the settable names give 1 even with no atoms and a null pointer. runMessage
// depends on this to tell a property message from a misspelt one.
TEST(TrackProperties, SettableAndImmutable) {
  RixaTrackSt *t = makeTrack(kSampled1);
  for (const char *name : {"size", "matrixrows", "samplerate", "sampleperiod", "sampleoffset", "silent"})
    EXPECT_EQ(maxrixaTrack_setProp(t, maxrixaTrack_getPropId(gensym(name)), 0, nullptr), 1) << name << " is settable";
  for (const char *name : {"name", "maxsize", "matrixcols", "matrixrowsvar", "matrixcolnames", "extradata",
                           "timetagged", "<unknown>"})
    EXPECT_EQ(maxrixaTrack_setProp(t, maxrixaTrack_getPropId(gensym(name)), 0, nullptr), 0) << name << " is not";
  // The sign carries the direction: the plain name maps to the positive number, its "get" form to
  // the same number negated, and a name that is no property to 0. The sweep below chooses between
  // setting and reading by this sign.
  EXPECT_EQ(maxrixaTrack_getPropId(gensym("getsize")), -RIXA_PROP_SIZE) << "get names map to minus the number";
  EXPECT_EQ(maxrixaTrack_getPropId(gensym("samplerate")), RIXA_PROP_SAMPLERATE);
  EXPECT_EQ(maxrixaTrack_getPropId(gensym("bogus")), 0);
  rixaTrack_release(t);
}

// Floats are marked with a trailing f, so "1f" for the sample period cannot be mistaken for the
// long 1 of a flag. A property that yields no atoms gives an empty string, as for an unnamed
// track.
std::string propText(RixaTrackSt *t, const char *name, const char *args = "") {
  t_atom out[RIXA_PROP_MAX_ATOMS];
  std::vector<t_atom> av = atoms(args);
  int n = maxrixaTrack_getProp(t, out, maxrixaTrack_getPropId(gensym(name)), long(av.size()), av.data());
  std::string text;
  for (int i = 0; i < n; i++) text += (i ? " " : "") + atomText(out[i]) + (out[i].a_type == A_FLOAT ? "f" : "");
  return text;
}

TEST(TrackProperties, GetValues) {
  // Just column 1 is given a name, so "0 b 2" shows that the unnamed columns answer with their
  // index.
  RixaTrackSt *labels = makeTrack({16, 2, 3, true, true, false}, {{0, {}}, {1, {}}});
  rixaTrack_setMxColName(labels, 1, gensym("b"));
  // Two frames with 3 rows and 1 row tell the readings of matrixrows apart: no index gives the
  // track's 3, index 1 the second frame's 1, and index -2 counts from the end to the first frame's
  // 3.
  RixaTrackSt *var = makeTrack({8, 3, 1, false, false, true}, {{0, {}, nullptr, 3}, {0, {}, nullptr, 1}});
  var->sampleOffset = 12;
  // Both tracks get the same offset in the field, but the time-tagged one must still answer 0,
  // since its times come from the tags. With the field left at 0 this case would prove nothing.
  labels->sampleOffset = 12;
  labels->name = gensym("drums");
  struct Case {
    RixaTrackSt *track;
    const char *prop;
    const char *args;
    const char *value;
  } cases[] = {
      {labels, "getname", "", "drums"},
      {var, "getname", "", ""},  // unnamed: no atom
      {labels, "getmaxsize", "", "16"},
      {labels, "size", "", "2"},
      {labels, "getmatrixrows", "", "2"},
      {var, "getmatrixrows", "", "3"},
      {var, "getmatrixrows", "1", "1"},
      {var, "getmatrixrows", "-2", "3"},
      {labels, "getmatrixrows", "1", "2"},
      {labels, "getmatrixcols", "", "3"},
      {var, "getmatrixrowsvar", "", "1"},
      {labels, "getmatrixrowsvar", "", "0"},
      {labels, "getmatrixcolnames", "", "0 b 2"},
      {labels, "getextradata", "", "label"},
      {var, "getextradata", "", "none"},
      {labels, "gettimetagged", "", "1"},
      {var, "gettimetagged", "", "0"},
      {var, "getsamplerate", "", "1000f"},
      {var, "getsampleperiod", "", "1f"},
      {var, "getsampleoffset", "", "12f"},
      {labels, "getsampleoffset", "", "0f"},
      {var, "getsilent", "", "0"},
      {var, "<unknown>", "", ""},
  };
  // Reading works with either form of the name: "size" arrives here with a positive number and
  // "getsize" would with a negative one, and both are read by maxrixaTrack_getProp.
  for (const Case &c : cases) EXPECT_EQ(propText(c.track, c.prop, c.args), c.value) << c.prop << " " << c.args;
  // The name was written directly into the field for this test, so it is taken out again, and the
  // track is released unnamed as makeTrack built it.
  labels->name = nullptr;
  rixaTrack_release(labels);
  rixaTrack_release(var);
}

// With 300 columns there are more names than the buffer has room for. The result counts the atoms
// written, so callers can loop up to it without going past the array.
TEST(TrackProperties, ColumnNamesStopAt256) {
  RixaTrackSt *t = makeTrack({1, 1, 300, false, false, false});
  t_atom out[RIXA_PROP_MAX_ATOMS];
  EXPECT_EQ(maxrixaTrack_getProp(t, out, RIXA_PROP_MATRIXCOLNAMES, 0, nullptr), 256)
      << "the caller's buffer holds 256 atoms";
  rixaTrack_release(t);
}

// The atoms are read as key and value pairs: gui bpf, gain 0.5, 3 x. The last pair has no symbol
// as key and is skipped, which leaves two entries. One message announces one change however many
// pairs it holds, so the two codes at the end come from the first message and from the removal of
// gui.
TEST(TrackInfo, SetAndRemoveEntries) {
  RixaTrackSt *t = makeTrack(kSampled1);
  Listening listen(t);
  runMessage(t, "info", "gui bpf gain 0.5 3 x", ALL, ALL);
  t_atom value;
  ASSERT_TRUE(rixaTrack_getInfo(t, gensym("gui"), &value));
  EXPECT_EQ(atomText(value), "bpf");
  ASSERT_TRUE(rixaTrack_getInfo(t, gensym("gain"), &value));
  EXPECT_EQ(atomText(value), "0.5");
  EXPECT_EQ(t->info.numEntries, 2) << "a pair with a number key is skipped";
  // A key without a value after it is a request to remove, so an odd count of atoms is meaningful
  // and not an error.
  runMessage(t, "info", "gui", ALL, ALL);
  EXPECT_FALSE(rixaTrack_getInfo(t, gensym("gui"), &value)) << "a single key removes its entry";
  runMessage(t, "info", "nothere", ALL, ALL);
  EXPECT_EQ(listen.codes, (std::vector<int>{1, 1})) << "removing an absent key changes nothing";
  rixaTrack_release(t);
}

// ---- Queries: a host object with one outlet; its messages are captured by the stand-in.

struct Sink {
  // The object header has to come first: the Max API hands out and takes t_object pointers, and
  // the same address must serve as both.
  t_object ob;
  void *out;
};

// Registers the class on first use and keeps it, so that any number of sinks share one
// registration. CLASS_NOBOX makes it an object that is not a box in a patcher. The name given here
// is the source that ErrorsGoToTheObject expects on the console line.
t_class *sinkClass() {
  static t_class *c = [] {
    t_class *k = class_new("hxtrack.sink", nullptr, nullptr, sizeof(Sink), nullptr, 0, 0);
    class_register(CLASS_NOBOX, k);
    return k;
  }();
  return c;
}

class Outlet {
 public:
  Outlet() {
    sink_ = static_cast<Sink *>(object_alloc(sinkClass()));
    sink_->out = outlet_new(sink_, nullptr);
    // Drops messages left by earlier tests, so that the first take() holds what was sent after
    // construction.
    hosttest::takeOutput();
  }
  ~Outlet() { object_free(sink_); }
  void *outlet() { return sink_->out; }
  t_object *object() { return &sink_->ob; }
  // Every message sent since the last call, as "selector atoms...".
  std::vector<std::string> take() {
    // The selector comes first, so a list without a prefix reads "list 5 15 25" and one with the
    // prefix data reads "data a b c". Two messages give two entries, so splitting a result in two
    // is noticed.
    std::vector<std::string> out;
    for (auto &m : hosttest::takeOutput()) {
      std::string text = m.selector;
      for (auto &a : m.atoms) text += " " + atomText(a);
      out.push_back(text);
    }
    return out;
  }

 private:
  Sink *sink_;
};

using Query = std::function<void(RixaTrackSt *, int, int, long, const t_atom *, void *, long, const t_atom *)>;

// Brings the queries to one signature, so that one table and one sweep can call them all. gettime
// and getlabel take no row or column, and the two small lambdas drop those arguments.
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
  // An unknown name is reported as a failure, but a valid function is still returned, because
  // calling an empty std::function would throw and hide the message.
  ADD_FAILURE() << "no query " << name;
  return maxrixaTrack_get;
}

// One row of the query table. The prefix is put before the results, and its first symbol becomes
// the selector; with none the selector is list. An empty sent means that no message at all goes
// out, which differs from a message without atoms.
struct QueryCase {
  const char *what;
  Shape shape;
  std::vector<Frame> frames;
  const char *query;
  const char *args;
  const char *prefix;
  int row, col;
  std::vector<std::string> sent;
};

class TrackQueries : public ::testing::TestWithParam<QueryCase> {};

// Checks the messages sent and also that the query left no change code and no console line, since
// these are reads and must not wake the track's listeners.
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

const std::vector<Frame> kLabel2Frames = {{0, {1, 2}, "a"}, {10, {3, 4}, "b"}, {20, {5, 6}, "c"}};
// Value is ten times the frame index, so with the default period of 1 ms a sample taken at time t
// must be 10 t: 1.5 gives 15, halfway between 10 and 20.
const std::vector<Frame> kRamp = {{0, {0}}, {0, {10}}, {0, {20}}, {0, {30}}, {0, {40}}};
// The second frame has one row in use but six values stored. 9 to 12 lie beyond its row count, so
// their presence or absence in a result shows whether a query follows that count.
const std::vector<Frame> kVarFrames = {{0, {1, 2, 3, 4, 5, 6}, nullptr, 3}, {0, {7, 8, 9, 10, 11, 12}, nullptr, 1}};

// A count below 1 is added to the size: with three frames -1 gives two, 0 gives all up to the end,
// and -3 gives none. Sampling at 0.5 between rows 3 and 1 blends the shared values: (1+7)/2 is 4
// and (2+8)/2 is 5. The statistics use the full matrix instead, so column 0 gives 4, 6 and 8. The
// deviation divides by the number of frames: 0 and 2 have mean 1 and deviation 1.
INSTANTIATE_TEST_SUITE_P(
    Outputs, TrackQueries,
    ::testing::Values(
        QueryCase{"get sends time, values and label of every frame", kTimedLabel2, kLabel2Frames, "get", "", "", ALL, ALL,
                  {"list 0 1 2 a 10 3 4 b 20 5 6 c"}},
        QueryCase{"get of one frame", kTimedLabel2, kLabel2Frames, "get", "1", "", ALL, ALL, {"list 10 3 4 b"}},
        QueryCase{"get of the last frame", kTimedLabel2, kLabel2Frames, "get", "-1", "", ALL, ALL, {"list 20 5 6 c"}},
        QueryCase{"get with a count below 1 counts from the size", kTimedLabel2, kLabel2Frames, "get", "0 -1", "", ALL, ALL,
                  {"list 0 1 2 a 10 3 4 b"}},
        QueryCase{"get with count 0 sends the rest", kTimedLabel2, kLabel2Frames, "get", "1 0", "", ALL, ALL,
                  {"list 10 3 4 b 20 5 6 c"}},
        QueryCase{"get with a count beyond the end is cut", kTimedLabel2, kLabel2Frames, "get", "2 9", "", ALL, ALL,
                  {"list 20 5 6 c"}},
        QueryCase{"get of one column with a prefix", kTimedLabel2, kLabel2Frames, "get", "", "data", ALL, 1,
                  {"data 0 2 a 10 4 b 20 6 c"}},
        QueryCase{"get of an empty range sends nothing", kTimedLabel2, kLabel2Frames, "get", "0 -3", "", ALL, ALL, {}},
        QueryCase{"get on an empty track sends nothing", kTimedLabel2, {}, "get", "", "x", ALL, ALL, {}},
        QueryCase{"get with an unresolved column sends nothing", kTimedLabel2, kLabel2Frames, "get", "", "", ALL, -1, {}},
        QueryCase{"getmatrix follows each frame's row count for a column", kVar32, kVarFrames, "getmatrix", "", "", ALL, 1,
                  {"list 2 4 6 8"}},
        QueryCase{"getmatrix of a whole varying frame", kVar32, kVarFrames, "getmatrix", "1", "", ALL, ALL, {"list 7 8"}},
        QueryCase{"getmatrix of a row ignores the row count", kVar32, kVarFrames, "getmatrix", "1", "", 2, ALL,
                  {"list 11 12"}},
        QueryCase{"getmatrix on a track without data sends nothing", Shape{8, 1, 0, true, false, false}, {{0, {}, "a"}},
                  "getmatrix", "", "", ALL, ALL, {}},
        QueryCase{"gettime", kTimedLabel2, kLabel2Frames, "gettime", "1", "", ALL, ALL, {"list 10"}},
        QueryCase{"gettime on a sampled track sends nothing", kSampled1, kRamp, "gettime", "", "", ALL, ALL, {}},
        QueryCase{"getlabel with a prefix", kTimedLabel2, kLabel2Frames, "getlabel", "", "data", ALL, ALL,
                  {"data a b c"}},
        QueryCase{"getlabel without a prefix: the first label is the selector", kTimedLabel2, kLabel2Frames, "getlabel", "",
                  "", ALL, ALL, {"a b c"}},
        QueryCase{"sample with time, step and count", kSampled1, kRamp, "sample", "0.5 1 3", "", ALL, ALL,
                  {"list 5 15 25"}},
        QueryCase{"sample with no arguments gives every frame time", kSampled1, kRamp, "sample", "", "", ALL, ALL,
                  {"list 0 10 20 30 40"}},
        QueryCase{"sample before the first frame starts at it", kSampled1, kRamp, "sample", "-7", "", ALL, ALL, {"list 0"}},
        QueryCase{"sample: the count is limited to the track", kSampled1, kRamp, "sample", "1 1.5 100", "", ALL, ALL,
                  {"list 10 25 40"}},
        QueryCase{"sample with a step <= 0 takes one sample", kSampled1, kRamp, "sample", "1.5 0 9", "", ALL, ALL,
                  {"list 15"}},
        QueryCase{"sample past the last frame of a sampled track gives the last values", kSampled1, kRamp, "sample", "4.5",
                  "", ALL, ALL, {"list 40"}},
        QueryCase{"sample on a time-tagged track", kTimedLabel2, kLabel2Frames, "sample", "5 10 0", "s", ALL, 1,
                  {"s 3 5"}},
        QueryCase{"sample between frames of different row counts takes the fewer values", kVar32, kVarFrames, "sample",
                  "0.5", "", ALL, ALL, {"list 4 5"}},
        QueryCase{"sample of one frame sends nothing", kSampled1, {{0, {1}}}, "sample", "", "", ALL, ALL, {}},
        QueryCase{"getmin per column", kSampled22, sampled22Frames(), "getmin", "", "min", ALL, ALL, {"min 0 1 2 3"}},
        QueryCase{"getmax of one row", kSampled22, sampled22Frames(), "getmax", "", "max", 1, ALL, {"max 42 43"}},
        QueryCase{"getmean of one element", kSampled22, sampled22Frames(), "getmean", "9 9", "mean", 0, 1, {"mean 21"}},
        QueryCase{"getstddev of equal values is 0", kSampled1, {{0, {1}}, {0, {1}}, {0, {1}}}, "getstddev", "", "stddev",
                  ALL, ALL, {"stddev 0"}},
        QueryCase{"getstddev of 0 and 2 is 1", kSampled1, {{0, {0}}, {0, {2}}}, "getstddev", "", "stddev", ALL, ALL,
                  {"stddev 1"}},
        QueryCase{"getmean counts rows beyond a frame's row count", kVar32, kVarFrames, "getmean", "", "", ALL, 0,
                  {"list 4 6 8"}},
        QueryCase{"statistics of one frame send nothing", kSampled1, {{0, {1}}}, "getmean", "", "mean", ALL, ALL, {}}));

// The ramp spans 4 ms, so a step of 1e-12 asks for some 4e12 samples, far more than a message or
// memory could hold. The count has to be cut before any output is built.
TEST(TrackQueries, SampleWithATinyStepIsCut) {
  RixaTrackSt *t = makeTrack(kSampled1, kRamp);
  Outlet out;
  hosttest::takeConsole();
  // The last 0 asks for as many samples as the track allows, so the limit that applies here is the
  // cap and not the argument.
  std::vector<t_atom> av = atoms("0 1e-12 0");
  maxrixaTrack_getsampled(t, ALL, ALL, long(av.size()), av.data(), out.outlet(), 0, nullptr);
  auto messages = hosttest::takeOutput();
  ASSERT_EQ(messages.size(), 1u) << "the samples that fit still go out";
  EXPECT_EQ(messages[0].atoms.size(), size_t(RIXA_QUERY_MAX_ATOMS)) << "one message holds at most the cap";
  EXPECT_EQ(consoleTexts(), std::vector<std::string>{"output of message sample cut to 32767 values"});
  rixaTrack_release(t);
}

// 20000 frames of one time and two values need 60000 atoms. Below a cap of 32767, with one atom
// taken by the prefix, at most 10922 whole frames fit: 32766 atoms. The test accepts fewer frames
// but no partial one.
TEST(TrackQueries, GetOfAHugeTrackSendsWholeFramesUpToTheCap) {
  RixaTrackSt *t = makeTrack({20000, 1, 2, false, true, false});
  rixaTrack_append(t, 20000, 1, 1);
  Outlet out;
  hosttest::takeConsole();
  // The temporary vector lives until the end of this statement, so its pointer is valid for the
  // length of the call but must not be kept by it.
  maxrixaTrack_get(t, ALL, ALL, 0, nullptr, out.outlet(), 1, atoms("all").data());
  auto messages = hosttest::takeOutput();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].atoms.size() % 3, 0u) << "frames of time and two values are never split";
  // The added one is the prefix, which went out as the selector and is therefore missing from the
  // captured atoms though it counts towards the cap.
  EXPECT_LE(messages[0].atoms.size() + 1, size_t(RIXA_QUERY_MAX_ATOMS));
  EXPECT_EQ(consoleTexts(), std::vector<std::string>{"output of message get cut to 32767 values"});
  rixaTrack_release(t);
}

// The prefix alone is one atom too long, so there is no room for even the first result. The three
// names cover the frame queries, the sampling and the statistics, and each must name itself in the
// console line.
TEST(TrackQueries, APrefixBeyondTheCapSendsNothing) {
  RixaTrackSt *t = makeTrack(kSampled1, kRamp);
  std::vector<t_atom> prefix(RIXA_QUERY_MAX_ATOMS + 1);
  for (t_atom &a : prefix) atom_setsym(&a, gensym("p"));
  for (const char *name : {"get", "sample", "getmean"}) {
    // A new outlet in each pass also discards the output captured so far, so that a message sent
    // by one query cannot be charged to the next.
    Outlet out;
    hosttest::takeConsole();
    queryFor(name)(t, ALL, ALL, 0, nullptr, out.outlet(), long(prefix.size()), prefix.data());
    EXPECT_TRUE(out.take().empty()) << name << ": results without their prefix would go to the wrong receiver";
    EXPECT_EQ(consoleTexts(), std::vector<std::string>{std::string("output of message ") + name + " cut to 32767 values"})
        << name;
  }
  rixaTrack_release(t);
}

// ---- File messages

class TrackFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the Xs in place, so this must be a writable array and not a pointer to a
    // literal. Each test gets a directory of its own and cannot find files that another one wrote.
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
  // A file that does not exist reads as an empty string, so a test that expects text also fails
  // when nothing was written.
  static std::string read(const std::string &p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::string dir_;
};

// The result is the number of frames written: 2 for the known extension and 0 for the rest. An
// unknown and a missing extension each have their own console line, while an unanswered dialog is
// silent.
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
  // Looks for a label at the end of a line and leaves the rest of the text layout open, so the
  // format may change elsewhere without breaking this test.
  EXPECT_NE(text.find("a\n"), std::string::npos) << "the text export wrote the labels: " << text;
  rixaTrack_release(t);
}

// Without a file name the message asks through the save dialog. The answer set here holds for the
// next dialog alone, so the second write needs its own, a cancel, and must then return 0 without a
// console line.
TEST_F(TrackFiles, WriteToTheFileTheDialogChose) {
  RixaTrackSt *t = makeTrack(kSampled1, {{0, {1}}});
  hosttest::answerNextDialog(path("chosen.txt"));
  EXPECT_EQ(maxrixaTrack_write(t, 0, nullptr, nullptr), 1);
  EXPECT_FALSE(read(path("chosen.txt")).empty());
  hosttest::cancelNextDialog();
  EXPECT_EQ(maxrixaTrack_write(t, 0, nullptr, nullptr), 0);
  EXPECT_TRUE(consoleTexts().empty()) << "a cancelled dialog ends the message silently";
  rixaTrack_release(t);
}

// The extension is valid here, so the message gets as far as the export and fails on the missing
// frames. The console line names the full path that was asked for.
TEST_F(TrackFiles, WriteOfAnEmptyTrackFails) {
  RixaTrackSt *t = makeTrack(kSampled1);
  std::vector<t_atom> av = atoms(path("e.txt"));
  EXPECT_EQ(maxrixaTrack_write(t, 1, av.data(), nullptr), 0);
  EXPECT_EQ(consoleTexts(), std::vector<std::string>{"cannot write track data into file '" + path("e.txt") + "'"});
  rixaTrack_release(t);
}

// Each way of failing returns 0 and has its own console lines. A number as first atom is handled
// differently from write: there it leads to the dialog, here to an error about an empty container
// name.
TEST_F(TrackFiles, ReadErrors) {
  RixaTrackSt *t = makeTrack(kSampled1, {{0, {1}}});
  {
    // The stream is a temporary that closes at the end of this statement, so the text is on disk
    // before the read opens the file. Its content is plain numbers, which the reader cannot take
    // as track data.
    std::ofstream(path("plain.txt")) << "1 2 3\n";
  }
  struct Case {
    std::string args;
    std::vector<std::string> console;
  } cases[] = {
      {"no-such-file-anywhere.sdif", {"cannot find file 'no-such-file-anywhere.sdif'"}},
      {"3", {"empty Rixa container in message read"}},
      {"@name x", {}},  // keyword first: the open dialog asks, and nobody answers
      {path("plain.txt") + " @foo 1",
       {"invalid track attribute '@foo'", "cannot read track data from file '" + path("plain.txt") + "'"}},
  };
  for (const Case &c : cases) {
    std::vector<t_atom> av = atoms(c.args);
    EXPECT_EQ(maxrixaTrack_read(t, long(av.size()), av.data(), nullptr), 0) << c.args;
    std::vector<std::string> lines = consoleTexts();
    // Lines the SDIF reader adds about the file come between; the two of the message are fixed.
    if (c.console.size() == 2 && lines.size() > 2) lines.erase(lines.begin() + 1, lines.end() - 1);
    EXPECT_EQ(lines, c.console) << c.args;
  }
  // Checked once after all cases, which share the track: if any of the failed reads had cleared or
  // replaced the frame, it would show here.
  EXPECT_EQ(describe(t), "1") << "a failed read leaves the track alone";
  rixaTrack_release(t);
}

// The name has an unknown extension, so the message is refused and the relative path is not
// written. Passing an owner makes the line an error whose source is the owner's class name; the
// other file tests pass null.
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

// ---- Sweep: every message and property name with random atoms on small tracks of each kind.

t_atom randomTrackAtom(std::mt19937 &rng) {
  // Zero, small indexes, and values at and just past the limits of 32 and 64 bits. An index or
  // count that is narrowed too early, or negated or added to without a check, turns into a wrong
  // frame number with one of these.
  static const t_atom_long longs[] = {0, 1, -1, 2, 3, 7, 100, INT32_MAX, INT32_MIN, (t_atom_long)INT32_MAX + 1,
                                      LLONG_MAX, LLONG_MIN};
  // Holds what breaks conversions and comparisons: fractions, numbers too large for an integer, a
  // denormal, values half a step beyond the 32-bit range, NaN and both infinities. NaN compares
  // false with everything, so a clamp written with plain comparisons can let it through.
  static const double floats[] = {0.5, -0.5, 2.5, 1e10, -1e10, 1e300, -1e300, 1e-320, 2147483647.5, -2147483648.5,
                                  DBL_MAX, -DBL_MAX, NAN, INFINITY, -INFINITY};
  static const char *const words[] = {"x", "", "repeatedtimes", "a", "@name", "yes", "gui", "nan"};
  t_atom a;
  // Out of ten draws four give longs, three floats, two symbols and one an atom of no type.
  // Numbers dominate so that many messages get past their first argument. A change to these lists
  // or weights changes every later draw from the same seed.
  switch (rng() % 10) {
  case 0:
  case 1:
  case 2:
  case 3: atom_setlong(&a, longs[rng() % (sizeof longs / sizeof *longs)]); break;
  case 4:
  case 5:
  case 6: atom_setfloat(&a, floats[rng() % (sizeof floats / sizeof *floats)]); break;
  case 7:
  case 8: atom_setsym(&a, gensym(words[rng() % (sizeof words / sizeof *words)])); break;
  default:
    // An atom that is neither number nor symbol: each message has to treat it as a value it cannot
    // use, and not read the union by guess.
    a.a_type = A_NOTHING;
    a.a_w.w_long = 0;
  }
  return a;
}

// What a message may have broken in a track; empty when nothing.
std::string trackFaults(const RixaTrackSt *t) {
  // Checks the rules that hold between any two messages: size within capacity, row counts within
  // the matrix, a label in every slot of a label track, times that are numbers in ascending order,
  // and sampling values that are finite. Faults are gathered as text so that one failure shows
  // them all.
  std::ostringstream out;
  if (t->size < 0 || t->size > t->capacity) out << "size " << t->size << " of " << t->capacity << "; ";
  // Bounded by the capacity as well as by size, so that a size which is itself broken does not
  // lead the check beyond the arrays.
  for (int32_t i = 0; i < t->size && i < t->capacity; i++) {
    if (t->mxVarRows && (t->mxVarRows[i] < 0 || t->mxVarRows[i] > t->mxRows)) out << "rows at " << i << "; ";
    if (t->nonNumType == RIXA_NONNUM_LABEL && !t->nonNumData[i]) out << "no label at " << i << "; ";
    if (t->timeTags && std::isnan(t->timeTags[i])) out << "NaN tag at " << i << "; ";
    // Equal neighbours are allowed, since clamped times often coincide. A NaN would pass this
    // comparison unnoticed, which is why it is tested on its own.
    if (t->timeTags && i > 0 && t->timeTags[i] < t->timeTags[i - 1]) out << "tags out of order at " << i << "; ";
  }
  if (!(std::isfinite(t->sampleRate) && t->sampleRate > 0 && std::isfinite(t->samplePeriod) && t->samplePeriod > 0))
    out << "sampling " << t->sampleRate << " " << t->samplePeriod << "; ";
  if (!std::isfinite(t->sampleOffset)) out << "offset " << t->sampleOffset << "; ";
  return out.str();
}

// Expected results cannot be stated for random atoms, so each round checks what must hold after
// any message: the track obeys trackFaults. Messages, properties and queries are first brought to
// one callable form, then run on every shape, 40 rounds each with a new track.
TEST(TrackSweep, EveryMessageWithRandomAtomsKeepsTheTrackSound) {
  maxrixaTrack_init();
  using Body = std::function<void(RixaTrackSt *, int, int, long, const t_atom *, Outlet &)>;
  std::vector<std::pair<std::string, Body>> messages;
  for (const char *name : {"set", "insert", "append", "remove", "insertpoints", "appendpoints", "removepoints",
                           "setmatrix", "settime", "setlabel", "fill", "filltime", "fillmatrix", "filllabel", "clear",
                           "info"}) {
    // The lambda keeps the pointer to the name and not a copy; it points to a string literal, so
    // it stays valid as long as the program runs.
    messages.push_back({name, [name](RixaTrackSt *t, int row, int col, long ac, const t_atom *av, Outlet &) {
                          runBody(t, name, row, col, ac, av);
                        }});
  }
  // Every property name and its "get" form, set or read.
  for (int prop = 0; prop < RIXA_PROP_COUNT; prop++) {
    std::string name = maxrixaTrack_getPropName(prop)->s_name;
    for (const std::string &n : {name, "get" + name}) {
      messages.push_back({n, [n](RixaTrackSt *t, int, int, long ac, const t_atom *av, Outlet &) {
                            int id = maxrixaTrack_getPropId(gensym(n.c_str()));
                            // A positive number means the plain name, so the property is set, or
                            // refused when it is immutable. The "get" forms are negative and are
                            // read, as is a name that maps to 0.
                            if (id > 0) {
                              maxrixaTrack_setProp(t, id, ac, av);
                            } else {
                              t_atom out[RIXA_PROP_MAX_ATOMS];
                              int got = maxrixaTrack_getProp(t, out, id, ac, av);
                              // An assertion inside the lambda ends the lambda and not the test,
                              // so the round continues to the check of the track.
                              ASSERT_GE(got, 0);
                              ASSERT_LE(got, RIXA_PROP_MAX_ATOMS) << n;
                            }
                          }});
    }
  }
  for (const char *name : {"get", "getmatrix", "gettime", "getlabel", "sample", "getmin", "getmax", "getmean",
                           "getstddev"}) {
    Query q = queryFor(name);
    messages.push_back({name, [q](RixaTrackSt *t, int row, int col, long ac, const t_atom *av, Outlet &out) {
                          // The first atoms double as the prefix, so that prefixes of every kind go out too.
                          long prefixc = ac < 3 ? ac : 3;
                          // Prefix and arguments share the same atoms, at most three of them. With
                          // no atoms both the count and the pointer are empty, which is a valid
                          // call without a prefix.
                          q(t, row, col, ac, av, out.outlet(), prefixc, av);
                        }});
  }
  // Besides the usual kinds this includes a track without matrix data and one of capacity 0, where
  // each loop over frames or values has to do nothing.
  const Shape shapes[] = {kSampled22, kTimed1, kTimedLabel2, kLabel1, {8, 3, 2, false, true, true}, kVar32,
                          {6, 1, 0, true, true, false}, {0, 1, 1, true, true, true}, {3, 2, 2, false, false, false}};
  // ALL stands twice, so that whole selections come up more often than any single index. The
  // others go past every matrix used here, with 5, and below it, with -1 and the lowest integer.
  const int rowsCols[] = {ALL, ALL, 0, 1, 2, 5, -1, INT32_MIN};
  // A fixed seed makes a failure repeatable. The engine's numbers are set by the C++ standard but
  // those of uniform_int_distribution are not, so another standard library may run other rounds.
  std::mt19937 rng(2102);
  Outlet out;
  for (const Shape &shape : shapes) {
    for (const auto &[name, body] : messages) {
      for (int round = 0; round < 40; round++) {
        // Each round starts from a track holding some frames in order, or none.
        std::vector<Frame> frames;
        int n = std::uniform_int_distribution<int>(0, shape.capacity)(rng);
        // The frames must obey trackFaults before the message is sent, or a failure would be
        // blamed on it: times rise by 10, and row counts run 0, 1, 2, which fits the three rows of
        // the varying shapes. Extra values are dropped by makeTrack on smaller matrices.
        for (int i = 0; i < n; i++) frames.push_back({i * 10.0, {float(i), float(-i), 0.5f, 2}, "l", i % 3});
        RixaTrackSt *t = makeTrack(shape, frames);
        std::vector<t_atom> av(std::uniform_int_distribution<size_t>(0, 40)(rng));
        for (t_atom &a : av) a = randomTrackAtom(rng);
        int row = rowsCols[rng() % 8], col = rowsCols[rng() % 8];
        // An empty vector is passed as a null pointer on purpose, so that a message which looks at
        // its first atom without checking the count fails at once.
        body(t, row, col, long(av.size()), av.empty() ? nullptr : av.data(), out);
        ASSERT_EQ(trackFaults(t), "") << name << " on shape " << shape.capacity << "/" << shape.rows << "x"
                                      << shape.cols << ", round " << round;
        // Random messages may well print and send; both captures are emptied each round, because
        // their content is not checked and would pile up over thousands of rounds.
        hosttest::takeConsole();
        hosttest::takeOutput();
        rixaTrack_release(t);
      }
    }
  }
}

// Messages in a row on one track: later messages meet what earlier ones left.
TEST(TrackSweep, MessageChainsKeepTheTrackSound) {
  // Where the sweep starts every message from an orderly track, here 30 messages follow one
  // another, so a message meets states such as a track cut by size, switched to varying rows by
  // matrixrows or given an extreme sample period. Queries are left out, as they change nothing.
  maxrixaTrack_init();
  const char *names[] = {"set", "insert", "append", "remove", "insertpoints", "appendpoints", "removepoints",
                         "setmatrix", "settime", "setlabel", "fill", "filltime", "fillmatrix", "filllabel", "clear",
                         "info", "size", "matrixrows", "samplerate", "sampleperiod", "sampleoffset", "silent"};
  const Shape shapes[] = {kTimedLabel2, {8, 3, 2, false, true, true}, kSampled22, {0, 1, 1, true, true, true}};
  std::mt19937 rng(77);
  for (const Shape &shape : shapes) {
    for (int chain = 0; chain < 150; chain++) {
      RixaTrackSt *t = makeTrack(shape, tags({0, 10, 20}));
      for (int step = 0; step < 30; step++) {
        const char *name = names[rng() % (sizeof names / sizeof *names)];
        std::vector<t_atom> av(std::uniform_int_distribution<size_t>(0, 12)(rng));
        for (t_atom &a : av) a = randomTrackAtom(rng);
        long ac = long(av.size());
        const t_atom *a = av.empty() ? nullptr : av.data();
        // Two times in three the whole matrix is selected, otherwise an index from 0 to 2, which
        // can lie beyond the matrix. Row is drawn before column, so the order of the two is part
        // of what the seed reproduces.
        int row = rng() % 3 ? ALL : int(rng() % 3), col = rng() % 3 ? ALL : int(rng() % 3);
        // The same order as in runMessage: bodies first, then properties. The result is not
        // asserted, since what counts here is the state of the track.
        if (!runBody(t, name, row, col, ac, a)) maxrixaTrack_setProp(t, maxrixaTrack_getPropId(gensym(name)), ac, a);
        // Checked after every step, so the failure names the message that broke the track and not
        // a later one that stumbled over it.
        ASSERT_EQ(trackFaults(t), "") << "chain " << chain << ", step " << step << ": " << name;
      }
      hosttest::takeConsole();
      rixaTrack_release(t);
    }
  }
}

}  // namespace
