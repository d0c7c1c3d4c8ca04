// Track shapes asked by messages: start values, leading numbers, keywords, the track made, and
// the words that describe a shape.
#include "rixatrackshape.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <string>
#include <vector>

#include "host/testing.h"

namespace {

// The leading numbers come as size, columns, rows, but the fields here and the expected values
// list rows before columns.
struct ShapeCase {
  const char *what;
  std::vector<t_atom> leading;
  int32_t descMaxSize, descRows, descCols;  // -1: unset
  int32_t maxSize, rows, cols;
};

TEST(TrackShape, LeadingNumbersAndKeywords) {
  using hosttest::floatAtom;
  using hosttest::longAtom;
  using hosttest::symAtom;
  // In the second case 100, 3, 2 gives 2 rows and 3 columns. Size and columns are raised to 0 at
  // the least, rows to 1. A skipped word uses up no place: after 12.9 and "x", 2.5 is the second
  // number and sets 2 columns. In the last case the keyword size 7 replaces the leading 100, and
  // the keyword rows 0 become 1.
  const std::vector<ShapeCase> cases = {
      {"defaults", {}, -1, -1, -1, 256, 1, 1},
      {"size, columns, rows", {longAtom(100), longAtom(3), longAtom(2)}, -1, -1, -1, 100, 2, 3},
      {"negative numbers hold nothing", {longAtom(-5), longAtom(-2), longAtom(-3)}, -1, -1, -1, 0, 1, 0},
      {"zero rows give one", {longAtom(4), longAtom(2), longAtom(0)}, -1, -1, -1, 4, 1, 2},
      {"floats are truncated, words skipped",
       {floatAtom(12.9), symAtom("x"), floatAtom(2.5)},
       -1,
       -1,
       -1,
       12,
       2,
       1},
      {"keywords come after the numbers", {longAtom(100)}, 7, 0, 5, 7, 1, 5},
  };
  for (const ShapeCase &k : cases) {
    SCOPED_TRACE(k.what);
    RixaTrackShapeSt s;
    // Without a track to start from, the shape begins at 256 frames of 1 by 1, as the first case
    // shows.
    rixaTrackShape_init(&s, nullptr);
    rixaTrackShape_setLeading(&s, long(k.leading.size()), k.leading.data());
    RixaTrackDescriptionSt d;
    ASSERT_TRUE(RixaTrackDescription_init(&d));
    // Written over what init left, so the case alone decides which keywords count as given.
    d.maxSize = k.descMaxSize;
    d.mxRows = k.descRows;
    d.mxCols = k.descCols;
    rixaTrackShape_applyDescription(&s, &d);
    EXPECT_EQ(s.maxSize, k.maxSize);
    EXPECT_EQ(s.rows, k.rows);
    EXPECT_EQ(s.cols, k.cols);
    RixaTrackDescription_deinit(&d);
  }
}

TEST(TrackShape, ModifiedTracksKeepTheirFramesAndTakeNamesAndInfo) {
  RixaTrackSt *old = rixaTrack_createEmpty(4, 1, 2, RIXA_NONNUM_NONE, 1, 0);
  rixaTrack_append(old, 2, 1, 1);
  // With two columns, element 2 is the first value of frame 1. The new track has three columns,
  // where frame 1 starts elsewhere, so finding the 7 there again shows that values move by frame
  // and column and not as one flat block.
  old->mxData[2] = 7;
  RixaTrackShapeSt s;
  rixaTrackShape_init(&s, old);
  EXPECT_EQ(s.timeTagged, 1) << "the start values are the track's own";
  t_atom leading[] = {hosttest::longAtom(8), hosttest::longAtom(3)};
  // Size 8 and 3 columns; the rows keep the 1 taken over from the old track.
  rixaTrackShape_setLeading(&s, 2, leading);
  RixaTrackDescriptionSt d;
  ASSERT_TRUE(RixaTrackDescription_init(&d));
  // Four names for three columns. makeTrack shortens the list in the description itself, which is
  // why the count is checked on d further down.
  for (const char *name : {"x", "y", "z", "extra"}) RixaTrackDescription_appendMxColName(&d, gensym(name));
  t_atom key = hosttest::symAtom("gui"), value = hosttest::symAtom("bpf");
  rixaHash_insert(&d.info, &key, &value);
  RixaTrackSt *t = rixaTrackShape_makeTrack(&s, old, &d);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->capacity, 8);
  EXPECT_EQ(t->mxCols, 3);
  EXPECT_EQ(t->size, 2) << "the frames are kept";
  EXPECT_EQ(rixaTrack_getMatrixElement(t, 1, 0, 0), 7.0f);
  EXPECT_EQ(rixaTrack_getMxColName(t, 2), gensym("z"));
  EXPECT_EQ(d.numMxColNames, 3) << "names beyond the columns are dropped";
  t_symbol *gui = nullptr;
  EXPECT_TRUE(rixaTrack_getInfoSymbol(t, gensym("gui"), &gui) && gui == gensym("bpf"));
  RixaTrackDescription_deinit(&d);
  rixaTrack_delete(t);
  rixaTrack_delete(old);
}

// The sampling keywords reach the track made, as a modified track keeps what they leave unset.
TEST(TrackShape, SamplingKeywordsReachTheTrack) {
  // The sizes use -1 for unset, but an offset may rightly be negative, as the -12.5 below, so the
  // sampling fields need a mark far outside real values.
  const double unset = -DBL_MAX;
  struct Case {
    const char *what;
    bool fromExisting;  // a track of 500 Hz with the offset 20 ms
    double rate, period, offset;
    double wantRate, wantOffset;
  } cases[] = {
      {"defaults", false, unset, unset, unset, 1000.0, 0.0},
      {"offset alone", false, unset, unset, 500.0, 1000.0, 500.0},
      {"rate and offset", false, 44100.0, 1000.0 / 44100.0, -12.5, 44100.0, -12.5},
      {"a modified track keeps its sampling", true, unset, unset, unset, 500.0, 20.0},
      {"a modified track takes a new offset", true, unset, unset, 0.0, 500.0, 0.0},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.what);
    RixaTrackSt *old = nullptr;
    if (k.fromExisting) {
      old = rixaTrack_createEmpty(4, 1, 1, RIXA_NONNUM_NONE, 0, 0);
      // Rate and period are written directly and have to agree: 1000 / 500 Hz = 2 ms.
      old->sampleRate = 500.0;
      old->samplePeriod = 2.0;
      old->sampleOffset = 20.0;
    }
    RixaTrackShapeSt s;
    rixaTrackShape_init(&s, old);
    RixaTrackDescriptionSt d;
    ASSERT_TRUE(RixaTrackDescription_init(&d));
    // Setting these fields by hand derives nothing, so a case that gives a rate gives the matching
    // period too.
    d.sampleRate = k.rate;
    d.samplePeriod = k.period;
    d.sampleOffset = k.offset;
    rixaTrackShape_applyDescription(&s, &d);
    RixaTrackSt *t = rixaTrackShape_makeTrack(&s, old, &d);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->sampleRate, k.wantRate);
    EXPECT_EQ(t->sampleOffset, k.wantOffset);
    RixaTrackDescription_deinit(&d);
    rixaTrack_delete(t);
    if (old) rixaTrack_delete(old);
  }
}

TEST(TrackShape, KindWords) {
  struct Case {
    int32_t capacity, size, rows, cols, nonNumType;
    const char *words;
  } cases[] = {
      {4, 1, 1, 1, 0, " scalar"},
      {4, 2, 1, 1, 0, " scalars"},
      {4, 1, 1, 3, 0, " vector (<unnamed> <unnamed> <unnamed>)"},
      {4, 2, 2, 2, 0, " matrices (<unnamed> <unnamed>)"},
      {4, 2, 1, 1, 1, " scalars with labels"},
      {4, 2, 1, 0, 1, " labels"},
      {4, 2, 1, 0, 0, " elements"},
  };
  for (const Case &k : cases) {
    RixaTrackSt *t = rixaTrack_createEmpty(k.capacity, k.rows, k.cols, k.nonNumType, 0, 0);
    rixaTrack_append(t, k.size, 1, 1);
    RixaLineSt line;
    rixaLine_init(&line);
    rixaTrackShape_describeKind(&line, t);
    EXPECT_EQ(std::string(line.text), k.words);
    rixaTrack_delete(t);
  }
}

TEST(TrackShape, LinesAreCutNeverOverrun) {
  RixaLineSt line;
  rixaLine_init(&line);
  std::string word(300, 'w');
  // Ten words of 300 letters make 3000, enough to fill the text as long as it has no more than
  // 3001 bytes. The size expected below leaves one byte for the closing zero.
  for (int i = 0; i < 10; i++) rixaLine_add(&line, "%s", word.c_str());
  EXPECT_EQ(std::string(line.text).size(), sizeof line.text - 1);
}

}  // namespace
