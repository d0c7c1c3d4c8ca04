// Tests of the track-parameter keywords: values set, counts returned and console errors.
#include "rixaparams.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "host/testing.h"

namespace {

// Atoms from words: numbers with a point are floats, other numbers longs, "nan"/"inf" floats.
std::vector<t_atom> atoms(const std::vector<std::string> &words) {
  // Each word is tried as a long, then as a float, and is otherwise a symbol. A number must use up
  // the whole word: "100" is a long, "2.0" stops strtoll at the point and becomes a float, and
  // "1FQ0" stays a symbol.
  std::vector<t_atom> out(words.size());
  for (size_t i = 0; i < words.size(); i++) {
    const std::string &w = words[i];
    char *end;
    long long l = strtoll(w.c_str(), &end, 10);
    // For an empty word strtoll also ends at the terminator, so without the first test "" would
    // become the number 0 instead of an empty symbol.
    if (!w.empty() && *end == 0) {
      atom_setlong(&out[i], l);
      continue;
    }
    double d = strtod(w.c_str(), &end);
    if (!w.empty() && *end == 0)
      atom_setfloat(&out[i], d);
    else
      atom_setsym(&out[i], gensym(w.c_str()));
  }
  return out;
}

// Every test gets its own initialised parameter set, but settings accumulate over the parse calls
// within a test.
struct Params : ::testing::Test {
  RixaTrackParamsSt p;
  void SetUp() override {
    ASSERT_EQ(maxrixaTrackParams_init(&p), 1);
    // Drops lines left from before the test, so errors() reports just what the test itself caused.
    hosttest::takeConsole();
  }
  void TearDown() override { maxrixaTrackParams_deinit(&p); }
  long parse(const std::vector<std::string> &words) {
    // Kept in a variable so that the atoms outlive the call that reads them.
    auto a = atoms(words);
    return maxrixaTrackParams_parse(&p, (long)a.size(), a.data(), nullptr);
  }
  // Takes the lines off the console, so a second call returns just what came since the first. A
  // line of another kind than an error fails the test here.
  static std::vector<std::string> errors() {
    std::vector<std::string> out;
    for (auto &l : hosttest::takeConsole()) {
      EXPECT_EQ(l.kind, hosttest::ConsoleKind::Error) << l.text;
      out.push_back(l.text);
    }
    return out;
  }
};

// Unset is -1 for sizes and switches, -DBL_MAX for rates, periods and offsets, and an empty text
// for the selection. Zero would not do, as it is a value that a keyword can set.
TEST_F(Params, DefaultsAreUnset) {
  EXPECT_STREQ(p.selection, "");
  EXPECT_EQ(p.desc.mxCols, -1);
  EXPECT_EQ(p.desc.sampleRate, -DBL_MAX);
  EXPECT_EQ(parse({"1", "2"}), 0) << "no keyword: nothing parsed";
}

// The return value counts the arguments taken, not the keywords. All calls work on the same set,
// so later expectations build on earlier calls.
TEST_F(Params, KeywordsSetTheirFields) {
  EXPECT_EQ(parse({"@matrixcols", "3", "@timetagged", "yes"}), 2);
  EXPECT_EQ(p.desc.mxCols, 3);
  EXPECT_EQ(p.desc.timeTagged, 1);
  EXPECT_EQ(parse({"@samplerate", "100"}), 1);
  EXPECT_EQ(p.desc.sampleRate, 100.0);
  // Rate and period are kept as one setting, period = 1000 / rate: 1000 / 100 = 10.
  EXPECT_EQ(p.desc.samplePeriod, 10.0);
  parse({"@samplerate", "100", "@sampleperiod", "2"});
  EXPECT_EQ(p.desc.samplePeriod, 2.0) << "the later keyword wins";
  // The rate of 100 is replaced as well, since the period of 2 gives 1000 / 2 = 500.
  EXPECT_EQ(p.desc.sampleRate, 500.0);
  EXPECT_EQ(parse({"@matrixcolnames", "x", "y"}), 2) << "every argument counts";
  EXPECT_EQ(p.desc.numMxColNames, 2);
  // gensym returns one symbol per text, so comparing pointers compares names.
  EXPECT_EQ(p.desc.mxColNames[1], gensym("y"));
  parse({"@matrixcolnames", "z"});
  EXPECT_EQ(p.desc.numMxColNames, 3) << "names accumulate";
  // The values run up to the next keyword, so the first entry has two. The second gui replaces it,
  // which leaves the keys gui and k.
  parse({"@info", "gui", "bpf", "extra", "@info", "k", "1", "@info", "gui", "wave"});
  EXPECT_EQ(p.desc.info.numEntries, 2) << "one entry per key, later value wins";
  t_atom key, val;
  atom_setsym(&key, gensym("gui"));
  rixaHash_get(&p.desc.info, &key, &val);
  EXPECT_EQ(val.a_w.w_sym, gensym("wave"));
  // A negative offset is accepted, unlike a negative size.
  parse({"@maxsize", "12.9", "@matrixrows", "2.0", "@matrixrowsvar", "0.5", "@extradata", "label",
         "@sampleoffset", "-30", "@selection", "1FQ0", "@name", "trk"});
  EXPECT_EQ(p.desc.maxSize, 12) << "floats truncate toward zero";
  EXPECT_EQ(p.desc.mxRows, 2);
  EXPECT_EQ(p.desc.mxVarRows, 0) << "0.5 truncates to no";
  EXPECT_EQ(p.desc.nonNumType, 1);
  EXPECT_EQ(p.desc.sampleOffset, -30.0);
  EXPECT_STREQ(p.selection, "1FQ0");
  EXPECT_EQ(p.desc.name, gensym("trk"));
  // Nothing has taken the console since SetUp, so this covers every parse call in the test.
  EXPECT_TRUE(errors().empty()) << "good arguments say nothing";
  EXPECT_EQ(p.refused, 0);
}

// Some refusals follow from less obvious rules. "@x" after @name counts as a keyword, so @name has
// no argument and both words are reported. A period of 1e-320 is positive and finite, but 1000 /
// 1e-320 overflows to infinity as a rate. "2" after @selection arrives as a number, not a symbol.
// Sizes of 2000000000 each fit 32 bits, yet together they ask for about 3.2e28 bytes.
TEST_F(Params, BadArgumentsAreReportedAndLeaveTheFieldUnset) {
  struct Case {
    std::vector<std::string> in;
    std::vector<std::string> errors;
  } cases[] = {
      {{"@timetagged", "maybe"}, {"invalid argument for track attribute @timetagged 'maybe'"}},
      {{"@timetagged"}, {"missing argument for track attribute @timetagged"}},
      {{"@matrixrowsvar", "perhaps"}, {"invalid argument for track attribute @matrixrowsvar 'perhaps'"}},
      {{"@foo", "1", "@matrixrows", "2"}, {"invalid track attribute '@foo'"}},
      {{"@@@"}, {"invalid track attribute '@@@'"}},
      {{"@name", "@x"},
       {"missing or invalid argument for track attribute @name", "invalid track attribute '@x'"}},
      {{"@maxsize", "1e12"}, {"missing or invalid argument for track attribute @maxsize"}},
      {{"@maxsize", "nan"}, {"missing or invalid argument for track attribute @maxsize"}},
      {{"@matrixcols", "abc"}, {"missing or invalid argument for track attribute @matrixcols"}},
      {{"@matrixcols", "-1"}, {"missing or invalid argument for track attribute @matrixcols"}},
      {{"@maxsize", "-5"}, {"missing or invalid argument for track attribute @maxsize"}},
      {{"@matrixcolnames"}, {"missing or invalid argument for track attribute @matrixcolnames"}},
      {{"@matrixcolnames", "x", "1"}, {"missing or invalid argument for track attribute @matrixcolnames"}},
      {{"@samplerate", "0"}, {"missing or invalid argument for track attribute @samplerate"}},
      {{"@samplerate", "-10"}, {"missing or invalid argument for track attribute @samplerate"}},
      {{"@samplerate", "inf"}, {"missing or invalid argument for track attribute @samplerate"}},
      {{"@sampleperiod", "nan"}, {"missing or invalid argument for track attribute @sampleperiod"}},
      {{"@sampleperiod", "1e-320"}, {"missing or invalid argument for track attribute @sampleperiod"}},
      {{"@sampleoffset"}, {"missing or invalid argument for track attribute @sampleoffset"}},
      {{"@extradata", "color"}, {"invalid argument for track attribute @extradata 'color'"}},
      {{"@extradata", "3"}, {"missing or invalid argument for track attribute @extradata"}},
      {{"@info", "gui"}, {"missing or invalid argument for track attribute @info"}},
      {{"@info", "1", "x"}, {"missing or invalid argument for track attribute @info"}},
      {{"@selection", "2"}, {"missing or invalid argument for track attribute @selection"}},
      {{"@maxsize", "2000000000", "@matrixrows", "2000000000", "@matrixcols", "2000000000"},
       {"missing or invalid argument for track attribute @maxsize"}},
  };
  for (const Case &c : cases) {
    // Settings and the refusal count would carry over from the previous case, so the set is made
    // anew.
    maxrixaTrackParams_deinit(&p);
    maxrixaTrackParams_init(&p);
    parse(c.in);
    EXPECT_EQ(errors(), c.errors) << c.in[0] << (c.in.size() > 1 ? " " + c.in[1] : "");
    EXPECT_EQ(p.refused, int32_t(c.errors.size())) << "each refusal is counted for the message to see";
    // Inputs of one or two words can set just one thing, so all the fields below must still be
    // unset. Longer inputs check the maximum size alone, and the @foo case checks that the keyword
    // after the bad one is still read.
    if (c.in[0] == "@foo")
      EXPECT_EQ(p.desc.mxRows, 2) << "a bad keyword does not stop the parse";
    else if (c.in.size() < 3) {
      EXPECT_EQ(p.desc.timeTagged, -1);
      EXPECT_EQ(p.desc.mxVarRows, -1);
      EXPECT_EQ(p.desc.maxSize, -1);
      EXPECT_EQ(p.desc.mxRows, -1);
      EXPECT_EQ(p.desc.sampleRate, -DBL_MAX);
      EXPECT_EQ(p.desc.samplePeriod, -DBL_MAX);
      EXPECT_EQ(p.desc.nonNumType, -1);
      EXPECT_EQ(p.desc.name, nullptr);
      EXPECT_EQ(p.desc.info.numEntries, 0);
    } else {
      EXPECT_EQ(p.desc.maxSize, -1) << "sizes too large together are refused";
    }
  }
}

// A count below 0 is no size: refused with the keyword's line, the field left unset. A fraction
// above -1 is cut toward zero, to 0.
TEST_F(Params, NegativeSizesAreRefused) {
  // The expected sizes use -1 for a field left unset, so a refused value and an untouched field
  // look the same; the refused flag tells them apart.
  struct Case {
    std::vector<std::string> in;
    int32_t maxSize, rows, cols;
    bool refused;
  } cases[] = {
      {{"@maxsize", "-1"}, -1, -1, -1, true},
      {{"@maxsize", "-7.9"}, -1, -1, -1, true},
      {{"@maxsize", "-0.5"}, 0, -1, -1, false},
      {{"@matrixrows", "-2"}, -1, -1, -1, true},
      {{"@matrixcols", "-2147483649"}, -1, -1, -1, true},
  };
  // The cut happens before the sign is judged: -0.5 becomes 0 and is accepted, -7.9 becomes -7 and
  // is refused. -2147483649 is one below the 32-bit range and must not wrap round to a positive
  // count.
  for (const Case &c : cases) {
    maxrixaTrackParams_deinit(&p);
    maxrixaTrackParams_init(&p);
    parse(c.in);
    EXPECT_EQ(errors().size(), c.refused ? 1u : 0u) << c.in[0] << " " << c.in[1];
    EXPECT_EQ(p.refused, c.refused ? 1 : 0) << c.in[0] << " " << c.in[1];
    EXPECT_EQ(p.desc.maxSize, c.maxSize) << c.in[0] << " " << c.in[1];
    EXPECT_EQ(p.desc.mxRows, c.rows) << c.in[0] << " " << c.in[1];
    EXPECT_EQ(p.desc.mxCols, c.cols) << c.in[0] << " " << c.in[1];
  }
}

TEST(RixaParamsKeyword, NextKeyword) {
  auto a = atoms({"1", "x", "@matrixcols", "3", "@nope"});
  // A value that no result below expects, so the first call is seen to write it.
  int kw = 99;
  // The result is an index counted from the pointer passed in: @matrixcols is atom 2 here, and the
  // call below, which starts at atom 3, finds @nope at 1.
  EXPECT_EQ(getNextKeyWord((long)a.size(), a.data(), &kw), 2);
  EXPECT_EQ(kw, RIXA_PARAM_MATRIXCOLS);
  EXPECT_EQ(getNextKeyWord(2, a.data() + 3, &kw), 1);
  EXPECT_EQ(kw, RIXA_PARAM_UNKNOWN) << "unknown words beginning with @";
  // The first two atoms hold no keyword, so the result equals the count and can serve as the end
  // of an argument list.
  EXPECT_EQ(getNextKeyWord(2, a.data(), &kw), 2) << "none: the count";
  EXPECT_EQ(kw, -1);
}

// ---- Sweep: random keyword lists never leave a field out of its range.

// One atom of a random list: keywords known and unknown, telling symbols, extreme numbers.
t_atom randomParamAtom(std::mt19937 &rng) {
  static const char *const words[] = {"@name",
                                      "@maxsize",
                                      "@matrixrows",
                                      "@matrixcols",
                                      "@matrixrowsvar",
                                      "@matrixcolnames",
                                      "@timetagged",
                                      "@samplerate",
                                      "@sampleperiod",
                                      "@sampleoffset",
                                      "@extradata",
                                      "@info",
                                      "@selection",
                                      "@",
                                      "@@@",
                                      "@bogus",
                                      "@MAXSIZE",
                                      "yes",
                                      "no",
                                      "label",
                                      "none",
                                      "x",
                                      "",
                                      "nan",
                                      "inf"};
  // The cast comes before the + 1, so the sum is formed in the wider type and does not overflow an
  // int.
  static const t_atom_long longs[] = {
      0,         1,         -1,      2,    3, 255, 256, 257, INT32_MAX, INT32_MIN, (t_atom_long)INT32_MAX + 1,
      LLONG_MAX, LLONG_MIN, 1 << 20, 46341};
  // The values sit on both sides of limits: 2147483647.9 cuts to the largest 32-bit integer and
  // 2147483648.0 is just past it; 1000 / 1e-300 is still finite, while 1000 / 1e-320 is not.
  static const double floats[] = {0.0,          -0.0,         0.5,           -0.5,     1.5,
                                  2147483647.9, 2147483648.0, -2147483649.0, 1e300,    -1e300,
                                  1e-300,       1e-320,       4.9e-324,      DBL_MAX,  -DBL_MAX,
                                  NAN,          -NAN,         INFINITY,      -INFINITY};
  t_atom a;
  // Of eight draws, on average three give symbols, two longs, two floats and one an atom of no
  // type.
  switch (rng() % 8) {
    case 0:
    case 1:
    case 2:
      atom_setsym(&a, gensym(words[rng() % (sizeof words / sizeof *words)]));
      break;
    case 3:
    case 4:
      atom_setlong(&a, longs[rng() % (sizeof longs / sizeof *longs)]);
      break;
    case 5:
    case 6:
      atom_setfloat(&a, floats[rng() % (sizeof floats / sizeof *floats)]);
      break;
    default:
      a.a_type = A_NOTHING;
      // Gives the untyped atom a defined value too.
      a.a_w.w_long = 0;
  }
  return a;
}

// What is out of range in a parsed set; empty when nothing is.
std::string paramFaults(const RixaTrackParamsSt &p) {
  const RixaTrackDescriptionSt &d = p.desc;
  std::string out;
  // Faults are collected instead of stopping at the first, so a failed comparison with "" shows
  // them all.
  auto check = [&out](bool ok, const char *what) {
    if (!ok) out += std::string(what) + "; ";
  };
  for (int32_t v : {d.maxSize, d.mxRows, d.mxCols}) check(v >= -1, "a size below -1");
  for (int32_t v : {d.mxVarRows, d.timeTagged, d.nonNumType})
    check(v >= -1 && v <= 1, "a switch out of range");
  // One of the two being set without the other is a fault.
  bool unset = d.sampleRate == -DBL_MAX && d.samplePeriod == -DBL_MAX;
  // Either division may hold exactly: the field that was given is kept and the other is computed
  // from it, and rounding can make the reverse division differ in the last bit.
  bool set = std::isfinite(d.sampleRate) && d.sampleRate > 0 && std::isfinite(d.samplePeriod) &&
             d.samplePeriod > 0 &&
             (d.samplePeriod == 1000.0 / d.sampleRate || d.sampleRate == 1000.0 / d.samplePeriod);
  check(unset || set, "rate and period not one setting");
  check(d.sampleOffset == -DBL_MAX || std::isfinite(d.sampleOffset), "offset not finite");
  // Rows or columns that are unset or 0 count as 1. The product is formed in double, because three
  // 32-bit sizes multiplied together can exceed a 64-bit integer.
  if (d.maxSize > 0) {
    double bytes =
        double(d.maxSize) * (d.mxRows > 0 ? d.mxRows : 1) * (d.mxCols > 0 ? d.mxCols : 1) * sizeof(float);
    check(bytes <= double(LONG_MAX), "sizes too large together");
  }
  check(d.numMxColNames >= 0 && d.numMxColNames <= d.mxColNamesRoom, "column names beyond their room");
  // Also bounded by the room, since a count found too large above does not stop the function and
  // must not lead to a read past the array.
  for (int32_t i = 0; i < d.numMxColNames && i < d.mxColNamesRoom; i++)
    check(d.mxColNames[i] != nullptr, "null column name");
  check(p.selection != nullptr, "no selection text");
  return out;
}

TEST_F(Params, RandomListsKeepEveryFieldInRange) {
  // A fixed seed makes the generator give the same numbers in each run, so a failing round can be
  // repeated.
  std::mt19937 rng(2101);
  for (int round = 0; round < 3000; round++) {
    if (round % 20 == 0) {  // settings accumulate over a few messages, then start afresh
      maxrixaTrackParams_deinit(&p);
      ASSERT_EQ(maxrixaTrackParams_init(&p), 1);
    }
    // A length of 0 is included, where data() may be null and the parse must cope with a count of
    // 0.
    std::vector<t_atom> a(std::uniform_int_distribution<size_t>(0, 40)(rng));
    for (t_atom &x : a) x = randomParamAtom(rng);
    long taken = maxrixaTrackParams_parse(&p, (long)a.size(), a.data(), nullptr);
    EXPECT_GE(taken, 0) << "round " << round;
    EXPECT_LE(taken, (long)a.size()) << "round " << round << ": only atoms that are there";
    // Stops at the first bad round, because the set carries over and later rounds would report the
    // same fault again.
    ASSERT_EQ(paramFaults(p), "") << "round " << round;
    for (const hosttest::ConsoleLine &l : hosttest::takeConsole())
      ASSERT_EQ(l.kind, hosttest::ConsoleKind::Error) << "round " << round << ": " << l.text;
  }
}

}  // namespace
