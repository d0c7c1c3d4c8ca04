// The score view's geometry and settings: staff positions, the mapping of pitch and time in both
// shapes and orientations with its inverse bands, fitting the bounds, the configuration text and
// the content length.
#include "ScoreEditor.h"

#include "scoretest.h"

// Checks how the score view turns pitch and time into pixels and back, and how its bounds, shape,
// colours and length react to calls. The first two tests call static functions of ScoreEditor with
// plain numbers and need no view. The rest use a fixture: make() builds the view over a track in
// memory, and vertical(), bounds() and mapDomain() then set the state that the coordinate calls
// read. Tests that change the track directly follow with objectChanged() or a fitting or measuring
// call, so that the view reads the notes again.
TEST(ScoreGeometry, StaffIndexAndOffset) {
  // An octave has seven staff steps and a black key shares a natural's step: 61 sits with 60 on 5
  // x 7 + 0 = 35, but 63 sits with 64 on 37, a flat rather than a sharp. Negative pitches hold to
  // 0, and the huge one gives the index of pitch 1000000, which is 83333 octaves and 4 semitones.
  struct Case {
    double pitch;
    int index;
  } indexes[] = {{0, 0},   {1, 0},   {2, 1},   {3, 2},    {4, 2},     {5, 3},  {6, 3},
                 {7, 4},   {8, 4},   {9, 5},   {10, 6},   {11, 6},    {12, 7}, {60, 35},
                 {61, 35}, {63, 37}, {64, 37}, {127, 74}, {60.5, 35}, {-3, 0}, {1e300, 7 * 83333 + 2}};
  for (const Case &c : indexes) EXPECT_EQ(ScoreEditor::staffIndex(c.pitch), c.index) << c.pitch;
  // The offset lifts the staves so that the row of the highest pitch lands at y 16. Unshifted, a
  // row is 308 - 4 x index: pitch 78 has index 45 and row 128, so its offset is 112. Pitch 127 has
  // row 12, which would give -4 and is held to 0; a NaN maximum also gives 0.
  struct Offset {
    float max;
    int offs;
  } offsets[] = {{127, 0}, {200, 0}, {78, 112}, {62, 148}, {126, 0}, {9, 272}, {std::nanf(""), 0}};
  for (const Offset &o : offsets) EXPECT_EQ(ScoreEditor::staffOffset(o.max), o.offs) << o.max;
}

// The piano roll widens to whole octaves: 60..72 becomes 60..83, and 119..120 becomes 108..131,
// cut to 127. The staves widen to limits of their own, and a range already ending on them, such as
// 43..57, stays as it is.
TEST(ScoreGeometry, FittedBoundsPerShape) {
  struct Case {
    int shape, lo, hi;
    float min, max;
  } cases[] = {
      {ScoreEditor::staves, 60, 72, 58, 78},    {ScoreEditor::pianoroll, 60, 72, 60, 83},
      {ScoreEditor::staves, 0, 9, 0, 9},        {ScoreEditor::staves, 10, 110, 10, 110},
      {ScoreEditor::staves, 43, 57, 43, 57},    {ScoreEditor::pianoroll, 0, 127, 0, 127},
      {ScoreEditor::staves, -5, 130, 0, 127},   {ScoreEditor::pianoroll, 119, 120, 108, 127},
      {ScoreEditor::staves, 127, 0, 0, 127},  // no note: the whole range, never upside down
      {ScoreEditor::pianoroll, 127, 0, 0, 127},
  };
  for (const Case &c : cases) {
    // Both start at -1, which no case expects, so a bound left unwritten fails the comparison.
    float min = -1, max = -1;
    ScoreEditor::fitBounds(c.shape, c.lo, c.hi, min, max);
    EXPECT_EQ(min, c.min) << c.shape << " " << c.lo << ".." << c.hi;
    EXPECT_EQ(max, c.max) << c.shape << " " << c.lo << ".." << c.hi;
  }
}

namespace {

struct MappingFixture : ScoreFixture {
  // The shape must come first, because setShape() replaces bounds that were set by hand with the
  // whole range.
  void bounds(const char *shape, float min, float max) {
    view->setShape(shape);
    view->setViewBounds(min, max);
  }
};

}  // namespace

// Staves place pitch 60 at 308 - 4 x 35 = 168, or at 56 once the offset of 112 for a maximum of 78
// is taken off. The piano roll gives each semitone three pixels below y 18: 18 + 3 x (127 - 60) =
// 219, and 60.5 gives 217.5, cut to 217.
TEST_F(MappingFixture, PitchRowsOfBothShapes) {
  make(1000, 400);
  struct Case {
    const char *shape;
    float max;
    double pitch;
    int y;
  } cases[] = {
      {"staves", 127, 0, 308},     {"staves", 127, 60, 168},  {"staves", 127, 61, 168},
      {"staves", 127, 63, 160},    {"staves", 127, 64, 160},  {"staves", 127, 127, 12},
      {"staves", 78, 78, 16},      {"staves", 78, 60, 56},    {"pianoroll", 127, 127, 18},
      {"pianoroll", 127, 60, 219}, {"pianoroll", 78, 78, 18}, {"pianoroll", 127, 60.5, 217},
  };
  for (const Case &c : cases) {
    bounds(c.shape, 0, c.max);
    vertical(false);
    EXPECT_EQ(view->editorGetY(c.pitch), c.y) << c.shape << " max " << c.max << " pitch " << c.pitch;
    vertical(true);
    EXPECT_EQ(view->editorGetX(c.pitch), 1000 - c.y) << "vertical: the width minus the horizontal row";
  }
}

// Rows of neighbouring naturals are four pixels apart. Where a black key lies between them the gap
// is shared: 168 reads as 60, 167 and 166 as 61, 165 and 164 as 62. Between E and F or B and C
// there is none, so 159 down to 156 all read as 65.
TEST_F(MappingFixture, StaffRowsReadBackAsNaturalsAndTheBlackKeysBelowThem) {
  make(1000, 400);
  bounds("staves", 0, 127);
  struct Case {
    int y;
    int pitch;
  } cases[] = {{171, 60}, {170, 60}, {169, 60}, {168, 60}, {167, 61}, {166, 61}, {165, 62}, {164, 62},
               {163, 63}, {162, 63}, {161, 64}, {160, 64}, {159, 65}, {156, 65}, {155, 66}, {152, 67},
               {151, 68}, {150, 68}, {149, 69}, {148, 69}, {147, 70}, {146, 70}, {145, 71}, {144, 71},
               {143, 72}, {140, 72}, {308, 0},  {12, 127}, {0, 127},  {399, 0}};
  for (const Case &c : cases) {
    vertical(false);
    EXPECT_EQ(view->editorGetInvY(float(c.y)), c.pitch) << "y " << c.y;
    vertical(true);
    EXPECT_EQ(view->editorGetInvX(float(1000 - c.y)), c.pitch) << "vertical x " << 1000 - c.y;
  }
  // Every pitch's own row reads back as that pitch or, for a black key, its natural.
  vertical(false);
  for (int p = 0; p <= 127; ++p) {
    const int back = int(view->editorGetInvY(float(view->editorGetY(p))));
    const int pc = p % 12;
    const bool black = pc == 1 || pc == 3 || pc == 6 || pc == 8 || pc == 10;
    // Pitch classes 3 and 10 are drawn on the natural above and so read back one higher; the other
    // black keys read back one lower.
    EXPECT_EQ(back, black ? (pc == 3 || pc == 10 ? p + 1 : p - 1) : p) << p;
  }
}

// A pitch's own row is the last of its three pixels: with a maximum of 80, y 19 to 21 read as 79
// and 22 starts 78.
TEST_F(MappingFixture, PianoRollRowsAndTheBoundsHold) {
  make(1000, 400);
  bounds("pianoroll", 40, 80);
  struct Case {
    int y;
    int pitch;
  } cases[] = {{18, 80}, {19, 79}, {21, 79}, {22, 78}, {0, 80}, {-50, 80}, {399, 40}, {150, 36 + 0}};
  // Above and below the bounds the inverse holds to them.
  for (const Case &c : cases) {
    // By its row y 150 would be 80 - (150 - 18) / 3 = 36, which lies under the minimum of 40 and
    // is held to it.
    const int expected = c.y == 150 ? 40 : c.pitch;
    vertical(false);
    EXPECT_EQ(view->editorGetInvY(float(c.y)), expected) << "y " << c.y;
    vertical(true);
    EXPECT_EQ(view->editorGetInvX(float(1000 - c.y)), expected) << "vertical x " << 1000 - c.y;
  }
}

// A pixel is (time + offset) x size / domain length x zoom, where size is the width, or the height
// when vertical. The inverse takes the offset off again: 501 / 1 - 100 = 401.
TEST_F(MappingFixture, TimeAlongTheDomainAxis) {
  make(1000, 400);
  mapDomain(2000.0f, 2.0f, 100.0f);
  vertical(false);
  EXPECT_EQ(view->editorGetX(0.0), 100) << "(0 + 100) x 0.5 x 2";
  EXPECT_EQ(view->editorGetX(400.25), 500);
  EXPECT_FLOAT_EQ(view->editorGetInvX(501.0f), 401.0f);
  vertical(true);
  mapDomain(400.0f, 1.0f, 0.0f);
  EXPECT_EQ(view->editorGetY(120.0), 120);
  EXPECT_EQ(view->editorGetInvY(120.7f), 120.0f) << "time down the y axis in whole milliseconds";
  // Unusable scales reach no division.
  mapDomain(0.0f, 0.0f, 0.0f);
  EXPECT_TRUE(std::isfinite(view->editorGetInvY(10.0f)));
  vertical(false);
  EXPECT_TRUE(std::isfinite(view->editorGetInvX(10.0f)));
}

// The bounds are answered as set, whatever the height shows of them: an answer sent back sets the
// same bounds.
TEST_F(MappingFixture, ViewBoundsAnswerTheBoundsAsSet) {
  make(1000, 400);
  for (const char *shape : {"pianoroll", "staves"})
    for (auto [lo, hi] : {std::pair{0.0f, 127.0f}, std::pair{58.0f, 78.0f}, std::pair{50.0f, 80.0f}}) {
      float min = -1, max = -1;
      bounds(shape, lo, hi);
      view->getViewBounds(&min, &max);
      EXPECT_EQ(min, lo) << shape;
      EXPECT_EQ(max, hi) << shape;
    }
}

TEST_F(ScoreFixture, BoundsFollowTheNotesAndTheShape) {
  for (float p : {60.0f, 64.5f, 72.0f}) track.put(100.0 * p, p);
  make();
  EXPECT_EQ(view->getShape(), "pianoroll");
  view->setViewBoundsToContent();
  EXPECT_EQ(view->viewMin, 60.0f);
  EXPECT_EQ(view->viewMax, 83.0f);
  view->setShape("staves");
  EXPECT_EQ(view->getShape(), "staves");
  EXPECT_EQ(view->viewMin, 58.0f) << "fitted bounds are fitted again for the new shape";
  EXPECT_EQ(view->viewMax, 78.0f);
  view->setViewBoundsDefault();
  EXPECT_EQ(view->viewMin, 0.0f);
  EXPECT_EQ(view->viewMax, 127.0f);
  // Bounds set by hand do not count as fitted, so the next setShape() resets them, even when it
  // rejects the name.
  view->setViewBounds(10, 20);
  view->setShape("bogus");
  EXPECT_EQ(view->getShape(), "staves") << "an unknown name keeps the shape";
  EXPECT_EQ(view->viewMin, 0.0f) << "and resets unfitted bounds";
  EXPECT_EQ(view->viewMax, 127.0f);
  EXPECT_EQ(view->viewRange, 127.0f);

  track.notes.clear();
  view->setViewBoundsToContent();
  EXPECT_EQ(view->viewMin, 0.0f) << "an empty track fits to the whole range";
  EXPECT_EQ(view->viewMax, 127.0f);

  // The shape is still staves here, so the single note at 40 fits to a minimum of 34, not to the
  // piano roll's octave start of 36.
  track.put(0, 40.0f);
  view->setViewAutoBounds(1);
  EXPECT_EQ(view->getViewAutoBounds(), 1);
  EXPECT_EQ(view->viewMin, 34.0f);
  track.put(10, 100.0f);
  view->objectChanged(ZenkEditor::other);
  EXPECT_EQ(view->viewMax, 102.0f) << "auto-bounds fit again when the data changes";
  // Turning auto-bounds off goes back to the whole range instead of keeping the last fit.
  view->setViewAutoBounds(0);
  EXPECT_EQ(view->viewMin, 0.0f);
  EXPECT_EQ(view->viewMax, 127.0f);
}

// The argument true puts the "interface score" entry in front; the other properties follow in the
// same order either way.
TEST_F(ScoreFixture, ConfigurationTextAndChangedProperties) {
  make();
  EXPECT_EQ(
      view->getConfigAsString(true),
      "interface score, bgcolor 255 255 255 1, fgcolor 0 0 0 1, shape pianoroll, autobounds 0, bounds 0 127, "
      "visible 1");
  EXPECT_TRUE(view->getConfigAsString(false).startsWith("bgcolor "));
  // A fresh view already lists its bounds as changed, though they still have their starting
  // values.
  EXPECT_EQ(view->getChangedProperties(), juce::StringArray({"bounds"}));
  view->setShape("staves");
  view->setForegroundColor(juce::Colours::red);
  view->setViewBounds(0.1f, 100.0f);
  EXPECT_EQ(view->getChangedProperties(), juce::StringArray({"shape", "fgcolor", "bounds"}));
  // Bounds are written with up to nine significant digits, enough to read the same 32-bit float
  // back, hence 0.100000001 for 0.1f.
  EXPECT_EQ(view->getConfigAsString(false),
            "bgcolor 255 255 255 1, fgcolor 255 0 0 1, shape staves, autobounds 0, bounds 0.100000001 100, "
            "visible 1");
}

// The length is the last note's onset plus its duration, 500 + 250 = 750. objectChanged() can only
// raise it; initOriginalLength() can also lower it.
TEST_F(ScoreFixture, ContentLengthOnlyGrows) {
  make();
  // The table answers 0 for an empty track, but the view's length is 1, never a zero span.
  EXPECT_EQ(view->getOriginalLength(), 1.0f) << "an empty track";
  track.put(500, 60, 250);
  view->objectChanged(ZenkEditor::other);
  EXPECT_EQ(view->getOriginalLength(), 750.0f);
  track.notes.back().duration = 10;
  view->objectChanged(ZenkEditor::other);
  EXPECT_EQ(view->getOriginalLength(), 750.0f) << "a shorter track leaves the length";
  view->initOriginalLength();
  EXPECT_EQ(view->getOriginalLength(), 510.0f) << "measuring again takes the track as it is";
  track.hasDuration = false;
  view->initOriginalLength();
  EXPECT_EQ(view->getOriginalLength(), 500.0f) << "without durations, the last onset";
  EXPECT_EQ(view->getOriginalHMin(), 0.0f);
}

// The shade depends on the background alone, the selection colour on background and foreground
// together, so each setter has to derive them again.
TEST_F(ScoreFixture, ColoursAndTheirShades) {
  make();
  EXPECT_EQ(view->shadeColour, juce::Colours::white.contrasting(0.15f));
  EXPECT_EQ(view->selectionColour, juce::Colour::contrasting(juce::Colours::white, juce::Colours::black));
  view->setBackgroundColor(juce::Colours::black);
  EXPECT_EQ(view->shadeColour, juce::Colours::black.contrasting(0.15f));
  view->setForegroundColor(juce::Colours::yellow);
  EXPECT_EQ(view->selectionColour, juce::Colour::contrasting(juce::Colours::black, juce::Colours::yellow));
  EXPECT_TRUE(view->hasRangeRuler());
  // False tells JUCE that the view did not use the key change, so it is passed on to the parent
  // component.
  EXPECT_FALSE(view->keyStateChanged(true));
}
