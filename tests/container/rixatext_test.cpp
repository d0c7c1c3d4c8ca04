// Tests of plain-text tracks: the tokenizer, the import's shape guessing and its faults, the
// export's line format and the round trip.
#include "rixatext.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "host/testing.h"

namespace {

// The process id in the name keeps test processes that run at the same time out of each other's
// files. Within one process the same name gives the same path, so a later write replaces the
// earlier file.
std::string tempPath(const std::string &name) {
  return ::testing::TempDir() + "rixatext_" + std::to_string(getpid()) + "_" + name;
}

// Writes in binary mode so that line ends, NUL bytes and stray bytes reach the disk as given. The
// stream is a temporary that dies at the end of its statement, so the file is flushed and closed
// before the path is returned.
std::string writeFile(const std::string &name, const std::string &content) {
  std::string path = tempPath(name);
  std::ofstream(path, std::ios::binary) << content;
  return path;
}

// Reads the whole file as raw bytes. A file that cannot be opened comes back as an empty string,
// the same as an empty file, so callers compare against content they know is there.
std::string readFile(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// "L5", "F1.5", "S<text>", "N" (nothing), each with "/<terminator>".
std::string describe(const t_atom &a, int term) {
  std::string s;
  switch (a.a_type) {
    case A_LONG:
      s = "L" + std::to_string(a.a_w.w_long);
      break;
    case A_FLOAT: {
      // A stream prints six significant digits and drops trailing zeros, which keeps the expected
      // strings short: 99999999999999999999 becomes F1e+20, where std::to_string would write out
      // every digit.
      std::ostringstream o;
      o << "F" << a.a_w.w_float;
      s = o.str();
      break;
    }
    case A_SYM:
      s = std::string("S") + a.a_w.w_sym->s_name;
      break;
    // The empty atom "()" ends here, as its type is none of the three above.
    default:
      s = "N";
  }
  // The terminator is shown as its decimal code: 32 a space, 10 a line feed, 13 a carriage return,
  // 9 a tab. A 0 stands for a token with no such blank behind it: the end of the file, a
  // separator, a quote, or a NUL byte.
  return s + "/" + std::to_string(term);
}

// Puts the content in a file and reads it back token by token until textfile_read returns 0. The
// open is checked with EXPECT since gtest's ASSERT macros need a function that returns void.
std::vector<std::string> tokens(const std::string &content) {
  std::string path = writeFile("tok.txt", content);
  RixaTextFileSt r;
  EXPECT_EQ(textfile_open(&r, path.c_str()), 1);
  std::vector<std::string> out;
  t_atom a;
  int term;
  while (textfile_read(&r, &a, &term)) out.push_back(describe(a, term));
  textfile_close(&r);
  return out;
}

using V = std::vector<std::string>;

TEST(RixaTextTokenizer, Table) {
  struct Case {
    const char *what;
    std::string in;
    V out;
  } cases[] = {
      {"numbers and symbols",
       "1 -2 +3 1.5 -.5 .25 abc\n",
       {"L1/32", "L-2/32", "L3/32", "F1.5/32", "F-0.5/32", "F0.25/32", "Sabc/10"}},
      {"exponent forms are floats; an exponent without a point only whole",
       "1.5e3 1e3 2.5x 1E-2 2.5E+1 3e 1e5x\n",
       {"F1500/32", "F1000/32", "S2.5x/32", "F0.01/32", "F25/32", "S3e/32", "S1e5x/10"}},
      {"infinities and not-a-numbers are floats, quoted ones and other words not",
       "inf -inf +Inf nan -NaN infinity \"inf\" info\n",
       {"Finf/32", "F-inf/32", "Finf/32", "Fnan/32", "F-nan/32", "Finf/32", "Sinf/32", "Sinfo/10"}},
      {"a byte-order mark before the first token is skipped",
       "\xef\xbb\xbf"
       "1 a\n",
       {"L1/32", "Sa/10"}},
      {"a byte-order mark alone", "\xef\xbb\xbf", {}},
      {"sign alone", "- + .\n", {"S-/32", "S+/32", "S./10"}},
      {"empty atom", "1 () 3", {"L1/32", "N/32", "L3/0"}},
      {"line feed wins over other blanks", "a \t\r\n b\t c \r d", {"Sa/10", "Sb/9", "Sc/13", "Sd/0"}},
      {"carriage return over tab over space", "a \t\r b\t c", {"Sa/13", "Sb/9", "Sc/0"}},
      {"quoted string with blanks", "\"x y 1\" z", {"Sx y 1/32", "Sz/0"}},
      {"escaped quote inside a string", "\"a\\\"b\"\n", {"Sa\"b/10"}},
      {"quoted digits stay a symbol", "\"12\" \"()\"", {"S12/32", "S()/0"}},
      {"separators are tokens of their own",
       "a,b;c$ 'd",
       {"Sa/0", "S,/0", "Sb/0", "S;/0", "Sc/0", "S$/32", "S'/0", "Sd/0"}},
      {"escaped separator and blank join a token", "a\\,b c\\ d", {"Sa,b/32", "Sc d/0"}},
      {"escaped blank before a token is skipped", "\\ x", {"Sx/0"}},
      {"escaped sign still starts a number", "\\-5", {"L-5/0"}},
      {"quote ends a token", "ab\"cd\"", {"Sab/0", "Scd/0"}},
      {"NUL is a blank", std::string("a\0b", 3), {"Sa/0", "Sb/0"}},
      {"long that overflows becomes a float", "99999999999999999999", {"F1e+20/0"}},
      {"a float is read as far as it is one",
       "1.5e 2.5e+ 1.2-3 1. +-5 -+5\n",
       {"F1.5/32", "F2.5/32", "F1.2/32", "F1/32", "S+-5/32", "S-+5/10"}},
      {"floats beyond range", "1.0e999 -1.0e999 0.5e-999", {"Finf/32", "F-inf/32", "F0/0"}},
      {"longs at the ends of their range",
       "9223372036854775807 -9223372036854775808 +12",
       {"L9223372036854775807/32", "L-9223372036854775808/32", "L12/0"}},
      {"empty file", "", {}},
      {"blanks only", " \n\t ", {}},
  };
  // The loop goes on after a mismatch, so one run shows every row that fails, each named by its
  // description.
  for (const Case &c : cases) {
    EXPECT_EQ(tokens(c.in), c.out) << c.what;
  }
}

TEST(RixaTextTokenizer, TokensAcrossBlocksAndOverlongTokens) {
  std::string longWord(1500, 'w');
  // The blanks fill the first block but for two bytes, so "ab" ends that block and "cdef" starts
  // the next. The 1500-character word then tests a token that has to grow.
  std::string content = std::string(RIXA_TEXTFILE_BUFFER - 2, ' ') + "abcdef " + longWord + " 7";
  V got = tokens(content);
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0], "Sabcdef/32") << "a token split over two blocks is whole";
  EXPECT_EQ(got[1], "S" + longWord + "/32") << "a token longer than the ones held in place is whole";
  EXPECT_EQ(got[2], "L7/0");

  // Every place of a block's end within a number, an escape and a line's blanks.
  for (int before = 1; before <= 8; ++before) {
    // The text slides across the end of the block one byte at a time. With 3 before the end the
    // block closes after "-12"; with 8 its last byte is the backslash, and the comma it escapes
    // opens the next block. The tokens have to be the same each time.
    std::string text = std::string(RIXA_TEXTFILE_BUFFER - before, ' ') + "-12.5 a\\,b \r\n 3";
    EXPECT_EQ(tokens(text), (V{"F-12.5/32", "Sa,b/10", "L3/0"})) << before << " bytes before the block's end";
  }
}

// A container with one buffer for imports.
struct Import : ::testing::Test {
  RixaContainerSt c;
  RixaTrackDescriptionSt d;
  // Takes whatever an earlier test left on the console, so that the line counts checked in a test
  // start from zero.
  void SetUp() override {
    rixaContainer_init(&c);
    RixaTrackDescription_init(&d);
    hosttest::takeConsole();
  }
  void TearDown() override {
    RixaTrackDescription_deinit(&d);
    rixaContainer_deinit(&c);
  }
  // Starts the description afresh with this shape; -1 leaves a setting to the file's guess.
  void describeAs(int32_t timeTagged, int32_t nonNumType, int32_t rows, int32_t cols, int32_t varRows) {
    // Giving up the old description and starting a new one keeps column names and info entries of
    // one case from leaking into the next; setting the five fields alone would leave them in
    // place.
    RixaTrackDescription_deinit(&d);
    RixaTrackDescription_init(&d);
    d.timeTagged = timeTagged;
    d.nonNumType = nonNumType;
    d.mxRows = rows;
    d.mxCols = cols;
    d.mxVarRows = varRows;
  }
  // Writes the content to a file, imports it into buffer 0 as "t" and checks the result against
  // the one wanted. The track returned belongs to the container, so the pointer must not be used
  // once the container is cleared or "t" is imported again. A failed import returns null.
  RixaTrackSt *import(const std::string &content, int want = 1) {
    std::string path = writeFile("in.txt", content);
    int r = rixaContainer_importPlainText(&c, 0, "t", path.c_str(), "", &d);
    EXPECT_EQ(r, want) << "import result";
    return r > 0 ? rixaContainer_getTrackByName(&c, 0, gensym("t")) : nullptr;
  }
  // Copies all rows times columns slots of a frame, including rows that a track of varying rows
  // does not use in it. That is why a one-row frame of a 2x2 track is expected as {1, 2, 0, 0}:
  // the unused row has to read as 0.
  static std::vector<float> frame(const RixaTrackSt *t, int32_t i) {
    const float *v = rixaTrack_getFrameData(t, i);
    return std::vector<float>(v, v + t->mxRows * t->mxCols);
  }
};

TEST_F(Import, SampledTrackFromTwoLines) {
  RixaTrackSt *t = import("0 1.5 2\n10 2.5 3\n");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->timeTags, nullptr) << "sampled unless asked";
  EXPECT_EQ(t->size, 2);
  EXPECT_EQ(t->capacity, 128);
  EXPECT_EQ(t->mxRows, 1);
  EXPECT_EQ(t->mxCols, 3);
  // The 0 and 10 in the first column stay ordinary values because no time column was asked for;
  // the first row of the table below asks for one and gets them as times.
  EXPECT_EQ(frame(t, 0), (std::vector<float>{0, 1.5f, 2}));
  EXPECT_EQ(frame(t, 1), (std::vector<float>{10, 2.5f, 3}));
}

TEST_F(Import, ShapeTable) {
  struct Case {
    const char *what;
    std::string in;
    // Settings handed to describeAs in this order, where -1 leaves the choice to the file. The
    // fields after them are what the import has to make of it.
    int32_t timeTagged, nonNumType, rows, cols, varRows;
    // The shape follows from the longest line. With 2 columns given, "1 2" and "1 2 3 4" make 4 /
    // 2 = 2 rows. With 2 rows given, the five values of "1 2 3 4 5" need 5 / 2 rounded up, 3
    // columns, and the sixth slot is 0.
    int32_t wantRows, wantCols, wantSize;
    bool wantTags, wantLabels, wantVarRows;
    // May list fewer frames than the track has, and only the listed ones are compared. The
    // not-a-number row uses this: NaN is unequal to itself, so its second frame is left out and
    // just the shape and size are checked.
    std::vector<std::vector<float>> frames;
    // One entry per frame. A frame with a number in the label column expects the empty symbol
    // there, not a missing one.
    std::vector<const char *> labels;
    std::vector<double> tags;
    // Rows in use in each frame, for tracks of varying rows. With zero columns no row can hold
    // anything, so the counts are 0 even though the lines have values.
    std::vector<int32_t> rowCounts;
    const char *warns = nullptr;  // part of the one warning line, null for a silent import
  } cases[] = {
      // clang-format off
      {"time column", "0 1.5 2\n10 2.5 3\n", 1, -1, -1, -1, -1,
       1, 2, 2, true, false, false, {{1.5f, 2}, {2.5f, 3}}, {}, {0, 10}, {}},
      {"label column", "a 1 2\nb 3 4\n", -1, -1, -1, -1, -1,
       1, 2, 2, false, true, false, {{1, 2}, {3, 4}}, {"a", "b"}, {}, {}},
      {"labels refused fill slots with 0, and say so", "a 1 2\nb 3 4\n", -1, 0, -1, -1, -1,
       1, 3, 2, false, false, false, {{0, 1, 2}, {0, 3, 4}}, {}, {}, {},
       "2 words where numbers stand were read as 0, the first 'a' in frame 1, column 1"},
      {"a word before the label column is read as 0, and said", "1 2 a\n3 x b\n", -1, -1, -1, -1, -1,
       1, 2, 2, false, true, false, {{1, 2}, {3, 0}}, {"a", "b"}, {}, {},
       "1 word where numbers stand was read as 0, the first 'x' in frame 2, column 2"},
      {"carriage returns alone end lines", "1 2\r3 4\r5 6", -1, -1, -1, -1, -1,
       1, 2, 3, false, false, false, {{1, 2}, {3, 4}, {5, 6}}, {}, {}, {}},
      {"line ends of either kind, mixed", "1 2\r\n3 4\r5 6\n\r7 8", -1, -1, -1, -1, -1,
       1, 2, 4, false, false, false, {{1, 2}, {3, 4}, {5, 6}, {7, 8}}, {}, {}, {}},
      {"growing lines hint variable rows", "1 2\n1 2 3 4\n", -1, -1, -1, 2, -1,
       2, 2, 2, false, false, true, {{1, 2, 0, 0}, {1, 2, 3, 4}}, {}, {}, {1, 2}},
      {"rows given: columns rounded up", "1 2 3 4 5\n", -1, -1, 2, -1, -1,
       2, 3, 1, false, false, false, {{1, 2, 3, 4, 5, 0}}, {}, {}, {}},
      {"empty atom keeps its slot", "1 () 3\n", -1, -1, -1, -1, -1,
       1, 3, 1, false, false, false, {{1, 0, 3}}, {}, {}, {}},
      {"last line without line feed counts", "1 2\n3 4", -1, -1, -1, -1, -1,
       1, 2, 2, false, false, false, {{1, 2}, {3, 4}}, {}, {}, {}},
      {"single line without line feed", "5 6 7", -1, -1, -1, -1, -1,
       1, 3, 1, false, false, false, {{5, 6, 7}}, {}, {}, {}},
      {"zero columns: no division, labels only", "a 1\nb 2\n", -1, -1, -1, 0, -1,
       1, 0, 2, false, true, false, {}, {"a", "b"}, {}, {}},
      {"zero columns and variable rows", "1 2\n1 2 3\n", -1, -1, -1, 0, -1,
       1, 0, 2, false, false, true, {}, {}, {}, {0, 0}},
      {"zero rows given is one row", "1 2 3\n", -1, -1, 0, -1, -1,
       1, 3, 1, false, false, false, {{1, 2, 3}}, {}, {}, {}},
      {"quoted label with digit and space", "1 \"x 2\\\"y\"\n", -1, -1, -1, -1, -1,
       1, 1, 1, false, true, false, {{1}}, {"x 2\"y"}, {}, {}},
      {"extra tokens beyond the slots are ignored", "1 2\n3 4 5 6\n", -1, -1, 1, 2, 0,
       1, 2, 2, false, false, false, {{1, 2}, {3, 4}}, {}, {}, {}},
      {"exponent forms are numbers", "0 1e-05 2\n1 2e+06 3\n2 3.5 4\n", -1, -1, -1, -1, -1,
       1, 3, 3, false, false, false, {{0, 1e-05f, 2}, {1, 2e+06f, 3}, {2, 3.5f, 4}}, {}, {}, {}},
      {"a byte-order mark before the first number", "\xef\xbb\xbf" "1 2\n3 4\n", -1, -1, -1, -1, -1,
       1, 2, 2, false, false, false, {{1, 2}, {3, 4}}, {}, {}, {}},
      {"infinities are numbers", "1 2\ninf 3\n-inf 5\n", -1, -1, -1, -1, -1,
       1, 2, 3, false, false, false, {{1, 2}, {INFINITY, 3}, {-INFINITY, 5}}, {}, {}, {}},
      {"not-a-numbers are numbers", "1 2\nnan NaN\n", -1, -1, -1, -1, -1,
       1, 2, 2, false, false, false, {{1, 2}}, {}, {}, {}},
      {"a time that is no finite number leaves the time the append gave", "5 1\ninf 2\n", 1, -1, -1, -1, -1,
       1, 1, 2, true, false, false, {{1}, {2}}, {}, {5, 5}, {}},
      {"numbers in the label column are counted", "1 2\n3 x\n5 6\n7 y\n8 9\n", -1, -1, -1, -1, -1,
       1, 1, 5, false, true, false, {{1}, {3}, {5}, {7}, {8}}, {"", "x", "", "y", ""}, {}, {},
       "column 2 holds labels, so 3 numbers in it were not kept"},
      {"one number in the label column", "3 1\n2 b\n", -1, -1, -1, -1, -1,
       1, 1, 2, false, true, false, {{3}, {2}}, {"", "b"}, {}, {},
       "column 2 holds labels, so 1 number in it was not kept"},
      // clang-format on
  };
  for (const Case &cs : cases) {
    SCOPED_TRACE(cs.what);
    describeAs(cs.timeTagged, cs.nonNumType, cs.rows, cs.cols, cs.varRows);
    // Each case starts from an empty container, so the track found afterwards comes from this
    // import and not from the case before.
    rixaContainer_clear(&c);
    RixaTrackSt *t = import(cs.in);
    // Everything below reads through the pointer, so a null track has to end the test here. ASSERT
    // leaves the whole test, not just this case.
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->mxRows, cs.wantRows);
    EXPECT_EQ(t->mxCols, cs.wantCols);
    EXPECT_EQ(t->size, cs.wantSize);
    // A track has a time or row-count array only when its kind calls for one, so a null pointer is
    // itself the sign of a sampled track or of fixed rows.
    EXPECT_EQ(t->timeTags != nullptr, cs.wantTags);
    EXPECT_EQ(t->nonNumType == RIXA_NONNUM_LABEL, cs.wantLabels);
    EXPECT_EQ(t->mxVarRows != nullptr, cs.wantVarRows);
    for (size_t i = 0; i < cs.frames.size(); i++) {
      EXPECT_EQ(frame(t, (int32_t)i), cs.frames[i]) << "frame " << i;
    }
    for (size_t i = 0; i < cs.labels.size(); i++) {
      // Labels are compared as pointers: gensym returns the same symbol for the same text, so
      // equal text means equal address.
      EXPECT_EQ(t->nonNumData[i], gensym(cs.labels[i])) << "label " << i;
    }
    for (size_t i = 0; i < cs.tags.size(); i++) {
      EXPECT_EQ(t->timeTags[i], cs.tags[i]) << "tag " << i;
    }
    for (size_t i = 0; i < cs.rowCounts.size(); i++) {
      EXPECT_EQ(t->mxVarRows[i], cs.rowCounts[i]) << "rows " << i;
    }
    // The console is taken in every case, also the silent ones, or a stray line would be counted
    // against a later case.
    auto lines = hosttest::takeConsole();
    if (!cs.warns) {
      EXPECT_TRUE(lines.empty()) << "a good import says nothing";
      continue;
    }
    // One line per import however many words it covers: two words read as 0 give a single warning
    // with the count 2 and the place of the first.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].kind, hosttest::ConsoleKind::Warning);
    EXPECT_NE(lines[0].text.find(cs.warns), std::string::npos) << lines[0].text;
  }
}

TEST_F(Import, DescriptionSettingsReachTheTrack) {
  // The three numbers differ from one another, so a setting stored in the wrong field shows up as
  // a failure.
  d.sampleRate = 50;
  d.samplePeriod = 20;
  d.sampleOffset = 300;
  // Three names are given but the file has two columns, so the last name has no column to go to
  // and must not disturb the others.
  RixaTrackDescription_appendMxColName(&d, gensym("x"));
  RixaTrackDescription_appendMxColName(&d, gensym("y"));
  RixaTrackDescription_appendMxColName(&d, gensym("z"));
  t_atom k, v;
  atom_setsym(&k, gensym("gui"));
  atom_setsym(&v, gensym("bpf"));
  rixaHash_insert(&d.info, &k, &v);
  RixaTrackSt *t = import("1 2\n");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->sampleRate, 50.0);
  EXPECT_EQ(t->samplePeriod, 20.0);
  EXPECT_EQ(t->sampleOffset, 300.0);
  EXPECT_EQ(rixaTrack_getMxColName(t, 1), gensym("y")) << "names for the columns there are";
  // Starts as null so that a lookup that reports success without storing a symbol fails the last
  // check.
  t_symbol *gui = nullptr;
  EXPECT_EQ(rixaTrack_getInfoSymbol(t, gensym("gui"), &gui), 1);
  EXPECT_EQ(gui, gensym("bpf"));
}

// Floats as the bytes a binary file holds them in.
std::string floatBytes(std::initializer_list<float> values) {
  std::string out;
  // Appends each float as it lies in memory, byte for byte, so the text holds the machine's own
  // byte order and may contain NUL bytes. append with a length keeps those, where a C string would
  // end at the first.
  for (float v : values) out.append(reinterpret_cast<const char *>(&v), sizeof v);
  return out;
}

TEST_F(Import, FaultsAndBinaryFiles) {
  struct Case {
    const char *what;
    // Cases with NUL bytes give the length explicitly, as the string would otherwise stop at the
    // first one. The byte places in the messages count from 0: in "1 2\n3 \0 4\n" the NUL is byte
    // 6, and behind 2000 blanks the DEL after "1 2" is byte 2003.
    std::string in;
    // 1 for a track made, -1 for a file that was opened but refused. Stray bytes alone do not
    // decide it: two in a row, as in the Latin-1 case, still import, while the cases with a run of
    // four or five are refused.
    int result;
    const char *says;             // part of the one console line, "" for none
    const char *warns = nullptr;  // part of the one warning line of a file read
  } cases[] = {
      {"no tokens at all", " \n\n", -1, "no data"},
      {"600 bytes without a blank look binary", std::string(600, 'x'), -1, "is not a text file"},
      {"200 bytes without a blank are text", std::string(200, 'x'), 1, ""},
      {"a NUL byte", std::string("1 2\n3 \0 4\n", 10), -1, "control byte at byte 6"},
      {"an escape byte", "1 2\n3 \x1b 4\n", -1, "control byte at byte 6"},
      {"a DEL byte late in a long file", std::string(2000, ' ') + "1 2\x7f\n", -1,
       "control byte at byte 2003"},
      {"floats in binary", floatBytes({1.5f, -2.25f, 1e10f, 3.0f}), -1, "is not a text file"},
      {"a MIDI header", std::string("MThd\0\0\0\6\0\0\0\1\0\x60", 14), -1, "control byte at byte 4"},
      {"a run of bytes that are not UTF-8", "1 2 \xff\xfe\x80\x81\n", -1, "not UTF-8 at byte 4"},
      {"a UTF-8 sequence cut at the end of the file", "1 \xe2\x82\xac x\x80\x80\x80\xe2\x82", -1,
       "not UTF-8 at byte 7"},
      {"UTF-8 labels", "1 caf\xc3\xa9\n2 \xe2\x82\xac\n", 1, ""},
      {"isolated Latin-1 letters",
       "1 caf\xe9\n2 Gr\xf6\xdf"
       "e\n",
       1, ""},
      {"tabs, form feeds and carriage returns", "1\t2\r\n\f3\v4\n", 1, "",
       "column 1 holds labels, so 1 number in it was not kept"},
  };
  for (const Case &cs : cases) {
    SCOPED_TRACE(cs.what);
    // The check on numTracks at the end of the loop counts from an empty container; a track of the
    // case before would hide a failed import that added one.
    rixaContainer_clear(&c);
    import(cs.in, cs.result);
    auto lines = hosttest::takeConsole();
    if (*cs.says) {
      ASSERT_EQ(lines.size(), 1u) << "a failure says why, once";
      EXPECT_EQ(lines[0].kind, hosttest::ConsoleKind::Error);
      EXPECT_NE(lines[0].text.find("text file import"), std::string::npos) << lines[0].text;
      EXPECT_NE(lines[0].text.find(cs.says), std::string::npos) << lines[0].text;
    } else if (cs.warns) {
      ASSERT_EQ(lines.size(), 1u);
      EXPECT_EQ(lines[0].kind, hosttest::ConsoleKind::Warning);
      EXPECT_NE(lines[0].text.find(cs.warns), std::string::npos) << lines[0].text;
    } else {
      EXPECT_TRUE(lines.empty());
    }
    // A refused file must not leave a half-made track behind, so the count is 0 after a failure.
    EXPECT_EQ(c.numTracks, cs.result > 0 ? 1 : 0) << "the container changes only on success";
  }
  // A file that cannot be opened gives 0, apart from the -1 for one that was opened and refused,
  // so a caller can tell the two.
  EXPECT_EQ(rixaContainer_importPlainText(&c, 0, "t", "/nonexistent/dir/f.txt", "", &d), 0) << "cannot open";

  // Rows times columns would be about 4.6e18, far beyond an int32_t and beyond what can be
  // allocated. The import has to notice this and give up with a message, without adding a track.
  d.mxRows = INT32_MAX;
  d.mxCols = INT32_MAX;
  rixaContainer_clear(&c);
  import("1 2\n", -1);
  // The console was last taken inside the loop, so this count also covers the failed open above,
  // which therefore has to be silent: the one line belongs to the impossible shape.
  auto lines = hosttest::takeConsole();
  ASSERT_EQ(lines.size(), 1u) << "an impossible shape is reported";
  EXPECT_NE(lines[0].text.find("cannot make a track"), std::string::npos) << lines[0].text;
  EXPECT_EQ(c.numTracks, 0);
}

TEST_F(Import, ReplacesATrackOfTheSameName) {
  import("1 2\n");
  std::vector<int32_t> codes;
  // The listener joins after the first import, so the list holds just the codes sent by the
  // second. The lambda captures nothing, because it is passed as a plain function, and gets the
  // list through the user pointer.
  rixaContainer_addListener(&c, &codes, [](void *u, RixaContainerSt *, int32_t code, int32_t, t_atom *) {
    ((std::vector<int32_t> *)u)->push_back(code);
  });
  import("1 2 3\n");
  EXPECT_EQ(c.numTracks, 1);
  EXPECT_EQ(codes, (std::vector<int32_t>{5})) << "another kind under the same name changes the track";
  // The container lives in the fixture and outlasts this function, while the list is local. The
  // listener has to go before the list does, or a notice sent during TearDown would write to a
  // dead vector.
  rixaContainer_removeListener(&c, &codes);
}

TEST(RixaTextExport, LineFormat) {
  RixaTrackSt *labels = rixaTrack_createEmpty(4, 1, 2, RIXA_NONNUM_LABEL, 0, 0);
  rixaTrack_append(labels, 4, 1, 1);
  // Eight values for four frames of two columns. 16777217 is 2^24 + 1, which a float cannot hold,
  // so it is stored as 16777216 and the expected line shows that number. It is also written with
  // more than the six significant digits the other values get, since six would lose its end.
  const float values[] = {1, 0.5f, -3, 1e20f, 0.1f, 16777217.0f, 2, 3};
  // The frames lie one behind the other in a single block, so one copy fills all four.
  std::memcpy(labels->mxData, values, sizeof values);
  // A label with a blank, and further down one with a comma, has to come out in quotes, or reading
  // it back would split it into several tokens; "plain" is written bare.
  labels->nonNumData[0] = gensym("x y");
  labels->nonNumData[1] = gensym("plain");
  labels->nonNumData[2] = gensym("a,b");
  labels->nonNumData[3] = gensym("");
  std::string path = tempPath("labels.txt");
  EXPECT_EQ(rixaTrack_exportPlainText(labels, path.c_str()), 4);
  EXPECT_EQ(readFile(path),
            "1.00000 0.500000 \"x y\"\n"
            "-3.00000 1.00000e+20 plain\n"
            "0.100000 16777216.0 \"a,b\"\n"
            "2.00000 3.00000 \"\"\n");

  RixaTrackSt *tags = rixaTrack_createEmpty(2, 1, 0, 0, 1, 0);
  rixaTrack_append(tags, 2, 1, 1);
  // One third needs sixteen digits to read back as the same double, while 12.5 is exact with six.
  // The track has zero columns, so each line is the time and the blank behind it.
  tags->timeTags[0] = 1.0 / 3.0;
  tags->timeTags[1] = 12.5;
  EXPECT_EQ(rixaTrack_exportPlainText(tags, path.c_str()), 2);
  EXPECT_EQ(readFile(path), "0.3333333333333333 \n12.5000 \n") << "tags exact as doubles, no values";

  RixaTrackSt *empty = rixaTrack_createEmpty(2, 1, 1, 0, 0, 0);
  EXPECT_EQ(rixaTrack_exportPlainText(empty, path.c_str()), 0) << "an empty track writes nothing";
  EXPECT_EQ(readFile(path), "0.3333333333333333 \n12.5000 \n") << "and the file there stays as it was";
  // A directory that does not exist gives 0, the same result as an empty track, so the number
  // alone does not tell a caller which of the two happened.
  EXPECT_EQ(rixaTrack_exportPlainText(labels, "/nonexistent/dir/x.txt"), 0);
  // These tracks were never added to a container, so the test has to delete them itself.
  for (RixaTrackSt *t : {labels, tags, empty}) rixaTrack_delete(t);
}

// A write that cannot be finished (the disk full, a file-size limit) leaves the file there was, and
// no temporary file beside it.
TEST(RixaTextExport, FailedWriteKeepsTheOldFile) {
  std::string path = tempPath("keep.txt");
  std::ofstream(path, std::ios::binary) << "1 2\n3 4\n";
  // 20000 frames of one time and eight values are 180000 numbers. Even at two bytes each, a digit
  // and a blank, that is 360000 bytes, well past the limit of 65536 set below.
  RixaTrackSt *big = rixaTrack_createEmpty(20000, 1, 8, 0, 1, 0);
  rixaTrack_append(big, 20000, 1, 1);
  struct rlimit old;
  getrlimit(RLIMIT_FSIZE, &old);
  struct rlimit small = old;
  // Only the soft limit is lowered. The hard limit stays as it was, which lets an ordinary user
  // raise the soft one again afterwards.
  small.rlim_cur = 64 * 1024;
  // Passing the file-size limit raises this signal, which by default ends the process. With it
  // ignored, the write fails with an error instead and the export can handle it.
  signal(SIGXFSZ, SIG_IGN);
  setrlimit(RLIMIT_FSIZE, &small);
  int32_t written = rixaTrack_exportPlainText(big, path.c_str());
  // The limit holds for the whole process, including any file the test program writes its own
  // results to, so it is lifted before anything is checked.
  setrlimit(RLIMIT_FSIZE, &old);
  EXPECT_EQ(written, 0) << "a short write is a failure";
  EXPECT_EQ(readFile(path), "1 2\n3 4\n") << "the old file is untouched";
  // The added dot is what tells a temporary file from the target: a name beginning "keep.txt." is
  // a leftover, while the target itself ends before the dot and does not match.
  std::string dir = path.substr(0, path.rfind('/') + 1), base = path.substr(path.rfind('/') + 1) + ".";
  if (DIR *d = opendir(dir.c_str())) {
    while (dirent *e = readdir(d))
      EXPECT_NE(std::strncmp(e->d_name, base.c_str(), base.size()), 0) << e->d_name;
    closedir(d);
  }
  // The same track and path succeed once the limit is gone, so the failure above came from the
  // limit and not from the track or the directory.
  EXPECT_EQ(rixaTrack_exportPlainText(big, path.c_str()), 20000) << "without the limit it is written";
  // A file larger than the limit proves that the earlier write really had to run into it.
  EXPECT_GT(readFile(path).size(), small.rlim_cur);
  rixaTrack_delete(big);
}

// The text writer's own file steps, each made to fail: opening its temporary file (no descriptor
// left), and closing it (the bytes waiting in the stream's buffer pass the file-size limit). Each
// says why in one error line, keeps the old file and leaves no temporary file.
TEST(RixaTextExport, FailuresToOpenOrCloseTheFileSayWhy) {
  RixaTrackSt *t = rixaTrack_createEmpty(8, 1, 4, 0, 1, 0);
  rixaTrack_append(t, 8, 1, 1);
  std::string path = tempPath("steps.txt");
  std::string dir = path.substr(0, path.rfind('/') + 1), base = path.substr(path.rfind('/') + 1) + ".";
  // Counts the names that begin with the target's name and a dot; each comparison adds 1 or 0. The
  // target itself is not counted, as it lacks the dot.
  auto temporaries = [&]() {
    int n = 0;
    if (DIR *d = opendir(dir.c_str())) {
      while (dirent *e = readdir(d)) n += std::strncmp(e->d_name, base.c_str(), base.size()) == 0;
      closedir(d);
    }
    return n;
  };
  // A first export without any limit gives the length of the text, from which the limit for the
  // close step is worked out.
  ASSERT_EQ(rixaTrack_exportPlainText(t, path.c_str()), 8);
  size_t whole = readFile(path).size();
  // If the text were longer than the stream's buffer, part of it would be written before the
  // close, and the second step would fail in a write instead of in the close it is meant to test.
  ASSERT_LT(whole, (size_t)BUFSIZ) << "the whole text waits in the stream's buffer until the close";
  struct Step {
    const char *what;
    // Picks which process limit is lowered for the step, and with it how that limit is worked out
    // below.
    int resource;
    const char *says;
  } steps[] = {
      {"open", RLIMIT_NOFILE, "the write failed: Too many open files"},
      {"close", RLIMIT_FSIZE, "the write failed: the file would be larger than the file-size limit allows"},
  };
  signal(SIGXFSZ, SIG_IGN);
  for (const Step &step : steps) {
    SCOPED_TRACE(step.what);
    // Puts different content in place of the good export, so that the check after the failure can
    // tell an untouched file from a rewritten one.
    std::ofstream(path, std::ios::binary) << "old\n";
    struct rlimit old;
    getrlimit(step.resource, &old);
    struct rlimit small = old;
    if (step.resource == RLIMIT_NOFILE) {
      // The temporary file takes the lowest free descriptor, the last one the limit leaves.
      int lowest = dup(0);
      close(lowest);
      // The limit is one more than the highest descriptor allowed. If 5 is the lowest free one, a
      // limit of 6 leaves just that one to open, and any further open fails with "Too many open
      // files".
      small.rlim_cur = (rlim_t)lowest + 1;
    } else {
      // Half the text is sure to be too little, so the bytes flushed at the close pass the limit.
      small.rlim_cur = whole / 2;
    }
    // Drops earlier lines so that the single line counted below is the one this export writes.
    hosttest::takeConsole();
    setrlimit(step.resource, &small);
    int32_t written = rixaTrack_exportPlainText(t, path.c_str());
    // Restored straight after the export, since readFile and the directory scan below need
    // descriptors of their own.
    setrlimit(step.resource, &old);
    std::vector<hosttest::ConsoleLine> lines = hosttest::takeConsole();
    EXPECT_EQ(written, 0);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].kind, hosttest::ConsoleKind::Error);
    // The text is compared whole, with the path at its end, so a change to the wording of the
    // message has to be made here too.
    EXPECT_EQ(lines[0].text, std::string("text file export error: ") + step.says + ", file '" + path + "'");
    EXPECT_EQ(readFile(path), "old\n");
    EXPECT_EQ(temporaries(), 0);
  }
  rixaTrack_delete(t);
}

TEST(RixaTextExport, RoundTripGivesTheSameTrack) {
  // The label column is one column for the whole file, so labels go with fixed rows.
  struct Case {
    const char *what;
    int32_t nonNumType;
    int timeTagged, varRows;
  } cases[] = {{"tags, labels, fixed rows", RIXA_NONNUM_LABEL, 1, 0},
               {"tags, variable rows", 0, 1, 1},
               {"sampled, labels", RIXA_NONNUM_LABEL, 0, 0}};
  // Labels longer than a token held in place come back whole, quoted or not.
  const std::string longWord(RIXA_TEXTFILE_MAX_TOKEN * 2 + 5, 'L'), longText = longWord + " 2";
  // Many of these would read back as something else if written bare: "1e5", "inf" and "NaN" as
  // floats, "()" as the empty atom, and those with a blank, a tab or a separator as several
  // tokens. Each has to return as the same symbol.
  const char *labelTexts[] = {"plain",
                              "with space",
                              "7digits",
                              "-dash",
                              "q\"uote",
                              "back\\slash",
                              "semi;colon",
                              "()",
                              "",
                              ".dot",
                              "$",
                              "tab\there",
                              "\xc3\xa9t\xc3\xa9",
                              "inf",
                              "NaN",
                              "1e5",
                              longWord.c_str(),
                              longText.c_str()};
  // Labels are dealt out by frame number modulo this count. The 18 labels over 150 frames are each
  // used at least eight times.
  const int32_t numLabels = (int32_t)(sizeof labelTexts / sizeof labelTexts[0]);
  for (const Case &cs : cases) {
    SCOPED_TRACE(cs.what);
    RixaTrackSt *src = rixaTrack_createEmpty(200, 2, 3, cs.nonNumType, cs.timeTagged, cs.varRows);
    int32_t n = 150;
    rixaTrack_append(src, n, 1, 1);
    double tag = 0;
    for (int32_t i = 0; i < n; i++) {
      // Frame 0 gets two rows, where 0 % 3 would give none, because the special values set below
      // take its first four slots and the fourth lies in the second row. The later frames go 1, 2,
      // 0, 1 and so on, so frames without any rows are covered as well.
      int32_t rows = src->mxVarRows ? (src->mxVarRows[i] = i == 0 ? 2 : i % 3) : 2;
      // Six slots per frame, two rows of three, whether or not all are in use. The power of ten
      // runs from -10 to 9 with the frame number, so the values need both plain and exponent
      // forms.
      for (int32_t s = 0; s < rows * 3; s++)
        src->mxData[i * 6 + s] = (float)(std::sin(i * 7.1 + s) * std::pow(10.0, (i % 20) - 10));
      if (src->nonNumData) src->nonNumData[i] = gensym(labelTexts[i % numLabels]);
      // Steps of 0.1 or of 0.1 plus one third give rising times that mostly have no short decimal
      // form: 0.1, 0.5333..., 0.9666..., 1.4. They read back equal only if enough digits are
      // written.
      tag += 0.1 + (i % 4 == 0 ? 0 : 1.0 / 3.0);
      if (src->timeTags) src->timeTags[i] = tag;
    }
    // Infinities, a negative zero and a NaN go into the first frame. The comparison further down
    // looks at the bytes because == would take -0 for 0 and would call a NaN different from
    // itself.
    src->mxData[0] = INFINITY;
    src->mxData[1] = -INFINITY;
    src->mxData[2] = -0.0f;
    src->mxData[3] = NAN;
    std::string path = tempPath("round.txt");
    ASSERT_EQ(rixaTrack_exportPlainText(src, path.c_str()), n);

    RixaContainerSt c;
    rixaContainer_init(&c);
    RixaTrackDescriptionSt d;
    RixaTrackDescription_init(&d);
    // The text does not say that its first column is a time or how wide a row is: six values on a
    // line could be one row of six. Those settings are given here, while the label column and the
    // number of rows are left for the import to find.
    d.timeTagged = cs.timeTagged;
    d.mxCols = 3;
    d.mxVarRows = cs.varRows;
    ASSERT_EQ(rixaContainer_importPlainText(&c, 0, nullptr, path.c_str(), "", &d), 1);
    // The import was given no name, so the track is fetched by its place in the container.
    RixaTrackSt *back = rixaContainer_getTrackByIndex(&c, 0, 0);
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(rixaTrack_checkKind(back, src)) << "same kind";
    // The loop below indexes the arrays of both tracks up to n, so a shorter track has to stop the
    // test here.
    ASSERT_EQ(back->size, n);
    for (int32_t i = 0; i < n; i++) {
      if (src->timeTags) {
        // Exact equality is meant: the text has to carry enough digits for the very same double.
        EXPECT_EQ(back->timeTags[i], src->timeTags[i]) << "tag " << i << " exact";
      }
      if (src->mxVarRows) {
        EXPECT_EQ(back->mxVarRows[i], src->mxVarRows[i]) << "rows " << i;
      }
      if (src->nonNumData) {
        EXPECT_EQ(back->nonNumData[i], src->nonNumData[i])
            << "label " << i << " '" << labelTexts[i % numLabels] << "'";
      }
      // Only the rows in use are compared, as many as the source frame has.
      int32_t rows = src->mxVarRows ? src->mxVarRows[i] : 2;
      for (int32_t s = 0; s < rows * 3; s++)
        EXPECT_EQ(std::memcmp(&back->mxData[i * 6 + s], &src->mxData[i * 6 + s], sizeof(float)), 0)
            << "value " << i << "," << s << " bit-exact";
    }
    RixaTrackDescription_deinit(&d);
    rixaContainer_deinit(&c);
    // The source track is the test's own, while the one read back went with its container.
    rixaTrack_delete(src);
  }
}

// ---- Sweeps of damaged and random files: each import adds one sound track or says why and leaves
// the container as it was.

// What is wrong with a track's shape and per-frame vectors; empty when nothing is.
std::string trackFaults(const RixaTrackSt *t) {
  std::ostringstream out;
  if (t->size < 0 || t->size > t->capacity) out << "size " << t->size << " of " << t->capacity << "; ";
  if (t->mxRows < 1 || t->mxCols < 0) out << "shape " << t->mxRows << "x" << t->mxCols << "; ";
  // A track with zero columns has nothing to store, so a missing data block counts as a fault only
  // when there are columns and room for frames.
  if (t->capacity > 0 && t->mxCols > 0 && !t->mxData) out << "no data; ";
  // Bounded by the capacity as well as the size, so that a track whose size is wrong is reported
  // above and not read past the end of its arrays.
  for (int32_t i = 0; i < t->size && i < t->capacity; i++) {
    if (t->mxVarRows && (t->mxVarRows[i] < 0 || t->mxVarRows[i] > t->mxRows))
      out << "rows " << t->mxVarRows[i] << " at " << i << "; ";
    // A frame without a label of its own still needs a symbol, so a null entry is a fault.
    if (t->nonNumType == RIXA_NONNUM_LABEL && (!t->nonNumData || !t->nonNumData[i]))
      out << "no label at " << i << "; ";
    if (t->timeTags && std::isnan(t->timeTags[i])) out << "NaN tag at " << i << "; ";
  }
  return out.str();
}

// Telling tokens and bytes for the damaged and random files.
// clang-format off
const char *const kSoupWords[] = {"0", "-1", "1.5", "-.5", ".", "+", "-", "e", "1e5", "1.5e", "1.0e999",
                                  "-1.0e999", "1e-999", "9999999999999999999999", "-9223372036854775809",
                                  "2147483648", "()", "(", ")", "nan", "-nan", "inf", "-inf", "NaN", "x",
                                  "label", "\"q s\"", "\"", "\\", "\\\"", "\\ ", "$", "'", ",", ";", "a,b",
                                  "\"\\\"\"", "\"\"", "@name", "1.5.5", "--3", "0x1p3", "\xff\xfe",
                                  "\xc3\xa9"};
// clang-format on
const char kSoupBlanks[] = {' ', ' ', ' ', '\n', '\n', '\t', '\r', '\0'};
// Listed as single characters, not as a string, so no closing NUL is added and sizeof is the exact
// number of choices for the random pick.
const char kTellingBytes[] = {'\0', '"', '\\', '\n', '\r', '\t', ' ', '$', ',', ';',
                              '\'', '9', '-',  '+',  '.',  'e',  '(', ')', 'x', '\xff'};

std::string soup(std::mt19937 &rng) {
  std::string s;
  int tokens = std::uniform_int_distribution<int>(0, 60)(rng);
  for (int i = 0; i < tokens; i++) {
    // One token in four is a whole number of either sign, one in four a decimal number, and the
    // other half come from the word list.
    switch (rng() % 4) {
      case 0:
        s += std::to_string((int32_t)rng());
        break;
      case 1:
        s += std::to_string(std::uniform_real_distribution<double>(-1e6, 1e6)(rng));
        break;
      default:
        s += kSoupWords[rng() % (sizeof kSoupWords / sizeof *kSoupWords)];
    }
    // One token in five gets no blank behind it and runs into the next, which makes joined forms
    // the word list does not hold. The repeated entries make spaces and line feeds the likelier
    // blanks: three and two of eight.
    if (rng() % 5) s += kSoupBlanks[rng() % sizeof kSoupBlanks];
  }
  return s;
}

// A small exported track of every column kind: time, two rows of three values, label.
std::string goodExport() {
  RixaTrackSt *t = rixaTrack_createEmpty(8, 2, 3, RIXA_NONNUM_LABEL, 1, 1);
  rixaTrack_append(t, 5, 1, 1);
  const char *labels[] = {"a", "with space", "q\"uote", "()", ""};
  for (int32_t i = 0; i < 5; i++) {
    t->timeTags[i] = i * 12.5;
    // Frames alternate between one and two rows, so the text has lines of different lengths for
    // the sweeps to damage.
    t->mxVarRows[i] = 1 + i % 2;
    // Dividing by 3 gives mostly endless fractions, so the numbers are long and many of the cuts
    // and replaced bytes fall inside one.
    for (int32_t k = 0; k < 6; k++) t->mxData[i * 6 + k] = (float)(i * 10 + k) / 3;
    t->nonNumData[i] = gensym(labels[i]);
  }
  std::string path = tempPath("good.txt");
  rixaTrack_exportPlainText(t, path.c_str());
  rixaTrack_delete(t);
  return readFile(path);
}

// Adds a second track next to the one imported and runs each content through a table of
// descriptions. Between two imports the container goes back to holding just "keep", which is what
// the checks on its count rely on.
struct ImportSweep : Import {
  // Belongs to the container once it is added. The test keeps the pointer to check that an import
  // leaves that very track in place, so it must not delete it.
  RixaTrackSt *keep = nullptr;
  // Descriptions the files go through: none, unset, and a few that override the guess.
  struct Desc {
    const char *what;
    // When false, the import gets a null description instead of one whose settings are all -1;
    // both have to work.
    bool given;
    int32_t timeTagged, nonNumType, rows, cols, varRows;
  };
  static constexpr Desc kDescs[] = {{"no description", false, -1, -1, -1, -1, -1},
                                    {"unset description", true, -1, -1, -1, -1, -1},
                                    {"tags and labels", true, 1, 1, -1, 3, 1},
                                    {"two rows, no labels", true, 0, 0, 2, -1, 0},
                                    {"zero columns", true, 1, -1, -1, 0, 1},
                                    {"shape too large", true, -1, -1, INT32_MAX, INT32_MAX, -1}};

  void SetUp() override {
    // The base has to come first, as the container must be initialised before a track can be added
    // to it.
    Import::SetUp();
    keep = rixaTrack_createEmpty(4, 1, 1, 0, 0, 0);
    ASSERT_GE(rixaContainer_addTrack(&c, 0, keep, gensym("keep")), 0);
  }
  // Imports the content under every description and checks the outcome.
  void importAll(const std::string &content, const std::string &what) {
    // The file is written once and then imported under each of the six descriptions.
    std::string path = writeFile("sweep.txt", content);
    for (const Desc &ds : kDescs) {
      describeAs(ds.timeTagged, ds.nonNumType, ds.rows, ds.cols, ds.varRows);
      int r = rixaContainer_importPlainText(&c, 0, "t", path.c_str(), "", ds.given ? &d : nullptr);
      // Taken after every import, so that the one line expected for a failure is not mixed with
      // warnings from an import that worked.
      auto lines = hosttest::takeConsole();
      RixaTrackSt *t = rixaContainer_getTrackByName(&c, 0, gensym("t"));
      ASSERT_EQ(rixaContainer_getTrackByName(&c, 0, gensym("keep")), keep) << what << ", " << ds.what;
      if (r == 1) {
        ASSERT_NE(t, nullptr) << what << ", " << ds.what << ": a success adds the track";
        EXPECT_EQ(c.numTracks, 2) << what << ", " << ds.what;
        EXPECT_EQ(trackFaults(t), "") << what << ", " << ds.what;
        // Removed so that the next description starts with "keep" alone; otherwise a later failure
        // would find two tracks and a leftover "t".
        rixaContainer_removeTrack(&c, rixaContainer_getTrackIndexByName(&c, gensym("t")));
      } else {
        // The file was just written and can be opened, so the 0 of a failed open is not accepted
        // here: a bad file has to give -1.
        ASSERT_EQ(r, -1) << what << ", " << ds.what;
        EXPECT_EQ(t, nullptr) << what << ", " << ds.what << ": a failure adds nothing";
        EXPECT_EQ(c.numTracks, 1) << what << ", " << ds.what << ": the container stays as it was";
        ASSERT_EQ(lines.size(), 1u) << what << ", " << ds.what << ": one line per failure";
        EXPECT_NE(lines[0].text.find("text file import"), std::string::npos) << lines[0].text;
      }
      if (::testing::Test::HasFatalFailure()) return;
    }
  }
};

TEST_F(ImportSweep, EveryCutOfAGoodFile) {
  const std::string good = goodExport();
  // If the export had failed, readFile could return an empty string and the loop would try nothing
  // but the empty file. This makes sure there is a real text to cut.
  ASSERT_GT(good.size(), 50u);
  // Runs from 0 to the full size inclusive, so the empty file and the undamaged one are tried too.
  // An ASSERT inside importAll leaves just that function, hence the check for a fatal failure in
  // the loop condition.
  for (size_t n = 0; n <= good.size() && !HasFatalFailure(); n++)
    importAll(good.substr(0, n), "cut at " + std::to_string(n));
}

TEST_F(ImportSweep, EveryByteOfAGoodFileReplacedByATellingOne) {
  const std::string good = goodExport();
  // A fixed seed makes the generator give the same numbers in every run, so a failure at a given
  // byte can be repeated.
  std::mt19937 rng(1106);
  for (size_t i = 0; i < good.size() && !HasFatalFailure(); i++) {
    // Each round starts from the good text again, so one byte at a time is damaged and a failure
    // points to that place.
    std::string bad = good;
    bad[i] = kTellingBytes[rng() % sizeof kTellingBytes];
    importAll(bad, "byte " + std::to_string(i) + " replaced");
  }
}

TEST_F(ImportSweep, RandomTokenSoups) {
  std::mt19937 rng(7);
  for (int round = 0; round < 300 && !HasFatalFailure(); round++) {
    std::string s;
    int lines = std::uniform_int_distribution<int>(0, 6)(rng);
    // One soup in four gets no line feed behind it, so lines also run together and the last one
    // may end without one.
    for (int l = 0; l < lines; l++) s += soup(rng) + (rng() % 4 ? "\n" : "");
    // The text itself goes into the message, so a failing soup can be copied from the log and
    // tried alone.
    importAll(s, "soup " + std::to_string(round) + " '" + s + "'");
  }
}

TEST_F(ImportSweep, LongLinesTokensAndNulBytes) {
  std::mt19937 rng(42);
  // Lambdas called on the spot build the longer texts inside the table. In the NUL case each octal
  // escape takes three digits, so "\0002" is a NUL followed by the character 2, and the whole is
  // 12 bytes.
  const struct {
    const char *what;
    std::string content;
  } cases[] = {
      {"one line of 5000 numbers",
       [] {
         std::string s;
         for (int i = 0; i < 5000; i++) s += std::to_string(i) + ' ';
         return s + "\n";
       }()},
      {"a 5000-character token", std::string(5000, '7') + " 1\n"},
      {"a 5000-character quoted token", "\"" + std::string(5000, 'q') + "\" 1\n"},
      {"an unterminated quote", "1 2 \"abc def\n3 4\n"},
      {"a trailing backslash", "1 2\\"},
      {"NUL bytes between numbers", std::string("1\0002\0003\n4\0\0\0005\n", 12)},
      {"only NUL bytes", std::string(100, '\0')},
      {"many short lines then a long one",
       [] {
         // The longest line comes last, 300 values after 300 lines of one, so a shape judged by
         // the first lines would be too narrow for it.
         std::string s;
         for (int i = 0; i < 300; i++) s += "1\n";
         for (int i = 0; i < 300; i++) s += "2 ";
         return s;
       }()},
      {"separators only", "$ ' , ;\n,,,;;;$$$'''\n"},
      {"blank-poor text of 600 bytes", std::string(300, 'a') + " " + std::string(299, 'b')},
      {"random bytes",
       [&rng] {
         std::string s(2000, ' ');
         // Takes any of the 256 byte values, so control bytes and broken UTF-8 are all but sure to
         // be among the 2000.
         for (char &ch : s) ch = (char)(rng() % 256);
         return s;
       }()},
  };
  for (const auto &cs : cases) {
    importAll(cs.content, cs.what);
    if (HasFatalFailure()) return;
  }
}

}  // namespace
