// The score view's painting, probed pixel by pixel: staff and ledger lines of the staves, the
// piano-roll lines and keyboard, notes and their accidentals, the clef rulers, the glyph pictures,
// the notes that reach into the view from before it, the previews and the layouts.
#include "ScoreEditor.h"
#include "ScoreGlyphs.h"
#include "scoretest.h"

namespace {

// A juxtaposed container: the white background is painted under the notes.
struct DrawingFixture : ScoreFixture {
  // The settings are on the container before a test calls make(), so the view is built with them;
  // opacity 1 gives the solid white ground that the colour checks compare against.
  void SetUp() override {
    ScoreFixture::SetUp();
    container.layout = EditorContainer::juxtaposed;
    container.rangeRulerVisible = true;
    container.opacity = 1.0f;
  }
  // Calls the view's paint directly on an image of its size, so no window is needed. The image
  // starts cleared to transparent, which lets a test tell unfilled pixels by alpha 0.
  juce::Image paint() {
    juce::Image image(juce::Image::ARGB, view->getWidth(), view->getHeight(), true);
    juce::Graphics g(image);
    view->paint(g);
    return image;
  }
  // Two steps of tolerance per channel absorb rounding. Alpha is not compared, so the checks of
  // the superposed fill read it from the pixel themselves.
  static bool isColour(const juce::Image &image, int x, int y, juce::Colour c) {
    const juce::Colour p = image.getPixelAt(x, y);
    return std::abs(p.getRed() - c.getRed()) <= 2 && std::abs(p.getGreen() - c.getGreen()) <= 2 &&
           std::abs(p.getBlue() - c.getBlue()) <= 2;
  }
  // Whether any pixel of the area is clearly darker than the shade of the lines.
  static bool hasInk(const juce::Image &image, juce::Rectangle<int> area) {
    // The right and bottom edges are exclusive: {8, 0, 26, 4} covers x 8 to 33 and y 0 to 3, which
    // leaves out ruler bars at 7 and 34. Black staff lines count as ink, so it matters where an
    // area is put.
    for (int y = area.getY(); y < area.getBottom(); ++y)
      for (int x = area.getX(); x < area.getRight(); ++x)
        if (image.getPixelAt(x, y).getBrightness() < 0.5f) return true;
    return false;
  }
  juce::Colour shade() const { return view->shadeColour; }
};

const juce::Colour white = juce::Colours::white, black = juce::Colours::black;

}  // namespace

TEST_F(DrawingFixture, StavesLinesAcrossTheWholeRange) {
  make(1000, 400);
  view->setShape("staves");
  // The track is empty, so column 500 shows lines alone. Lines of a staff are 8 rows apart: the
  // one from 128 to 160 has them at 128, 136, 144, 152 and 160.
  const juce::Image image = paint();
  // Ledger groups in the shade, staves in the foreground (a line both share is the staff's).
  std::vector<std::pair<int, juce::Colour>> rows = {
      {320, black},   {312, black},   {288, black},   {284, white},   {280, shade()},
      {272, shade()}, {264, black},   {232, black},   {224, shade()}, {216, shade()},
      {208, black},   {176, black},   {172, white},   {168, shade()}, {160, black},
      {128, black},   {120, shade()}, {112, shade()}, {104, black},   {72, black},
      {64, shade()},  {56, shade()},  {48, black},    {16, black},    {15, white}};
  // The staff 87-102 runs from line 27 (y 104) to line 31 (y 72): 72 is its top line.
  for (auto [y, colour] : rows)
    EXPECT_TRUE(isColour(image, 500, y, colour))
        << "row " << y << " is " << image.getPixelAt(500, y).toDisplayString(true);
}

TEST_F(DrawingFixture, FittedStavesShowOnlyTheGroupsOfTheBounds) {
  track.put(100, 60);
  track.put(200, 72);
  make(1000, 400);
  view->setShape("staves");
  view->setViewBoundsToContent();
  // The pixel rows below hold for these bounds, so the test stops if the fit differs: pitches 60
  // and 72 give 58 to 78, not 60 to 72.
  ASSERT_EQ(view->viewMin, 58.0f);
  ASSERT_EQ(view->viewMax, 78.0f);
  const juce::Image image = paint();
  EXPECT_TRUE(isColour(image, 500, 56, shade())) << "middle C";
  for (int y : {48, 40, 32, 24, 16}) EXPECT_TRUE(isColour(image, 500, y, black)) << "treble staff row " << y;
  for (int y : {96, 88, 80, 64}) EXPECT_TRUE(isColour(image, 500, y, white)) << "nothing else, row " << y;
  EXPECT_TRUE(isColour(image, 150, 56, black)) << "the note of pitch 60 on middle C's line";
  EXPECT_TRUE(isColour(image, 250, 40, black)) << "the note of pitch 72 on the third space";

  // The ruler: the treble clef at (11, 5), bars at 7 (foreground) and 34 (shade).
  juce::Image *ruler = view->getRangeRulerImage();
  ASSERT_NE(ruler, nullptr);
  EXPECT_EQ(ruler->getWidth(), 35);
  EXPECT_EQ(ruler->getHeight(), 400);
  // The area ends at row 15, just above the staff's top line at 16, so that line can't be taken
  // for the clef.
  EXPECT_TRUE(hasInk(*ruler, {11, 5, 21, 11})) << "the clef's upper loop above the staff";
  EXPECT_FALSE(hasInk(*ruler, {8, 0, 26, 4})) << "nothing above the clef";
  for (int y : {48, 56, 64}) EXPECT_TRUE(isColour(*ruler, 7, y, black)) << "the bar at 7, row " << y;
  EXPECT_TRUE(isColour(*ruler, 34, 60, shade()));
  EXPECT_TRUE(isColour(*ruler, 32, 56, shade())) << "the middle-C line";
}

TEST_F(DrawingFixture, StavesRulerClefsWholeRange) {
  make(1000, 400);
  view->setShape("staves");
  juce::Image *ruler = view->getRangeRulerImage();
  ASSERT_NE(ruler, nullptr);
  // Treble clef of the staff 63-78 at (11, 117): 21 x 56; bass clef of 43-57 at (12, 176): 19 x 27.
  EXPECT_TRUE(hasInk(*ruler, {11, 117, 21, 8})) << "treble clef's top";
  // Rows 165 to 172 lie below the staff's lowest line at 160, and the ledger line at 168 is in the
  // shade and no ink, so what is found is the clef.
  EXPECT_TRUE(hasInk(*ruler, {11, 165, 21, 8})) << "treble clef's tail below the staff";
  EXPECT_TRUE(hasInk(*ruler, {12, 180, 6, 8})) << "bass clef's head on the F line";
  EXPECT_TRUE(hasInk(*ruler, {27, 178, 4, 4})) << "bass clef's upper dot";
  for (int y : {176, 192, 208}) EXPECT_TRUE(isColour(*ruler, 7, y, black)) << "bar at x 7";
  EXPECT_TRUE(isColour(*ruler, 34, 190, shade())) << "bar at x 34";
  // The container may draw its ruler before the view paints: the image follows the view's size.
  view->setBounds(0, 0, 1000, 300);
  // The image is fetched again after each change of size or orientation. The clef stays at row 117
  // with 300 rows as with 400: the staves are not scaled to the view's height.
  ruler = view->getRangeRulerImage();
  EXPECT_EQ(ruler->getHeight(), 300);
  EXPECT_TRUE(hasInk(*ruler, {11, 117, 21, 8})) << "drawn anew, not only resized";
  container.rangeRulerSize = 50;
  ruler = view->getRangeRulerImage();
  EXPECT_EQ(ruler->getWidth(), 50);
  EXPECT_TRUE(isColour(*ruler, 48, 208, black)) << "the staff lines reach the ruler's end";
  EXPECT_TRUE(isColour(*ruler, 34, 190, shade())) << "the bars stay";

  vertical(true);
  view->orientationChanged(true);
  ruler = view->getRangeRulerImage();
  // The view is still 1000 by 300, so the ruler now runs along its width and the size of 50
  // becomes its height. Row 208 turns into x 792.
  EXPECT_EQ(ruler->getWidth(), 1000);
  EXPECT_EQ(ruler->getHeight(), 50);
  EXPECT_TRUE(isColour(*ruler, 1000 - 208, 30, black)) << "staff lines run along y at width - row";
  EXPECT_TRUE(isColour(*ruler, 1000 - 190, 7, black)) << "the bar along y 7";
}

TEST_F(DrawingFixture, PianoRollLinesAndKeyboard) {
  make(1000, 420);
  const juce::Image image = paint();
  // At three rows a pitch, the 128 pitches fill rows 16 to 399, with border lines at 15 and 400.
  // The lines at 363 and 327 are 36 rows apart, an octave of 12 pitches.
  for (int y : {390, 381, 21}) EXPECT_TRUE(isColour(image, 500, y, shade())) << "row " << y;
  for (int y : {400, 363, 327, 39, 15}) EXPECT_TRUE(isColour(image, 500, y, black)) << "row " << y;
  for (int y : {399, 385, 16}) EXPECT_TRUE(isColour(image, 500, y, white)) << "row " << y;

  // The 24 pitches from 60 to 83 take 72 rows, 16 to 87, between the borders at 15 and 88. Row 51
  // is pitch 72: (83 - 72) * 3 + 18.
  view->setViewBounds(60, 83);
  view->objectRefresh(true, true);
  const juce::Image narrow = paint();
  for (int y : {78, 69, 24}) EXPECT_TRUE(isColour(narrow, 500, y, shade())) << "row " << y;
  for (int y : {88, 51, 15}) EXPECT_TRUE(isColour(narrow, 500, y, black)) << "row " << y;

  view->setViewBounds(58, 66);
  view->objectRefresh(true, true);
  juce::Image *keys = view->getRangeRulerImage();
  ASSERT_NE(keys, nullptr);
  // The nine pitches from 58 to 66 take rows 16 to 42. Black keys have three rows each: 66 at 16
  // to 18, 63 at 25 to 27, 61 at 31 to 33 and 58 at 40 to 42.
  for (int y : {16, 17, 18, 25, 31, 40}) EXPECT_TRUE(isColour(*keys, 20, y, black)) << "black key row " << y;
  EXPECT_TRUE(isColour(*keys, 30, 17, white)) << "a black key is shorter than a white one";
  EXPECT_TRUE(isColour(*keys, 20, 20, white)) << "the white key of 65";
  for (auto [x, y] : std::vector<std::pair<int, int>>{{11, 15}, {30, 15}, {11, 43}, {34, 30}, {10, 30}})
    EXPECT_TRUE(isColour(*keys, x, y, black)) << "border at " << x << "," << y;
}

TEST_F(DrawingFixture, NotesAndTheirAccidentals) {
  track.put(100, 60, 50);
  track.put(300, 61, 50);
  track.put(500, 70, 50);
  track.put(700, 64, 50);
  make(1000, 400);
  view->setShape("staves");
  juce::Image image = paint();
  for (int y : {167, 168, 169}) EXPECT_TRUE(isColour(image, 120, y, black)) << "pitch 60's bar, row " << y;
  EXPECT_TRUE(isColour(image, 120, 166, white));
  EXPECT_TRUE(isColour(image, 320, 168, black)) << "61 on the line of 60";
  EXPECT_TRUE(hasInk(image, {292, 162, 8, 13})) << "its sharp at (x1 - 8, 162)";
  EXPECT_FALSE(hasInk(image, {292, 153, 8, 6})) << "nothing above the sharp (between two staff lines)";
  EXPECT_TRUE(isColour(image, 520, 144, black)) << "70 on the line of 71";
  EXPECT_TRUE(hasInk(image, {492, 135, 8, 13})) << "its flat at (x1 - 8, 135)";
  EXPECT_FALSE(hasInk(image, {692, 153, 8, 6})) << "64 gets no accidental";
  EXPECT_FALSE(hasInk(image, {692, 161, 8, 7}));

  view->setShape("pianoroll");
  image = paint();
  // The row follows from the pitch: (127 - 61) * 3 + 18 = 216, three above pitch 60 at 219.
  EXPECT_TRUE(isColour(image, 320, 216, black)) << "61 on its own row";
  // The area ends before the note's start at x 300 and above the black line at row 219, so neither
  // can count as ink.
  EXPECT_FALSE(hasInk(image, {292, 211, 7, 8})) << "the piano roll draws no accidental";

  // Selected notes take the selection colour.
  select({0});
  view->objectRefresh(true, false);
  image = paint();
  EXPECT_TRUE(isColour(image, 120, 219, view->selectionColour));
  EXPECT_TRUE(isColour(image, 320, 216, black));
}

TEST_F(DrawingFixture, VerticalNotesAndAccidentals) {
  vertical(true);
  track.put(100, 61, 50);
  track.put(300, 70, 50);
  // With 400 across and 1000 down, the range axis is as long as in the horizontal tests, so a
  // column is 400 minus the known row: 168 becomes 232.
  make(400, 1000);
  view->setShape("staves");
  const juce::Image image = paint();
  for (int x : {231, 232, 233})
    EXPECT_TRUE(isColour(image, x, 120, black)) << "61 at x 400 - 168, column " << x;
  EXPECT_TRUE(hasInk(image, {226, 92, 13, 8})) << "the turned sharp at (x - 6, y1 - 8)";
  EXPECT_TRUE(isColour(image, 256, 320, black)) << "70 at x 400 - 144";
  EXPECT_TRUE(hasInk(image, {253, 292, 13, 8})) << "the turned flat at (x - 3, y1 - 8)";
}

// 1000 notes of 200 ms over 600 seconds, 600 ms a pixel: most notes are shorter than their pixel,
// and every one of them shows, at least one pixel long, in both shapes and orientations.
TEST_F(DrawingFixture, NotesShorterThanAPixelShowAtLeastOnePixelLong) {
  struct Case {
    const char *shape;
    bool vertical;
    int row;  // of pitch 60 across the time axis
  } cases[] = {{"pianoroll", false, 219},
               {"staves", false, 168},
               {"pianoroll", true, 400 - 219},
               {"staves", true, 400 - 168}};
  for (const Case &c : cases) {
    track.notes.clear();
    // Note k starts 0 to 500 ms into its 600 ms pixel, so some notes end within the pixel and
    // others run over into the next: from 500 ms on, 200 ms reach 100 ms past its end.
    for (int k = 0; k < 1000; ++k) track.put(600.0 * k + 100.0 * (k % 6), 60, 200);
    if (!view) make(1000, 400);
    vertical(c.vertical);
    view->setBounds(0, 0, c.vertical ? 400 : 1000, c.vertical ? 1000 : 400);
    mapDomain(600000.0f);
    view->setShape(c.shape);
    view->objectRefresh(true, true);
    const juce::Image image = paint();
    int missing = 0;
    for (const auto &note : track.notes) {
      const int at = view->timeToPixel(note.onset);
      if (at < 0 || at >= 1000) continue;
      const juce::Colour p = c.vertical ? image.getPixelAt(c.row, at) : image.getPixelAt(at, c.row);
      if (p.getBrightness() >= 0.5f) ++missing;
    }
    EXPECT_EQ(missing, 0) << c.shape << (c.vertical ? " vertical" : "");
  }
}

TEST_F(DrawingFixture, NotesFromBeforeTheViewAreDrawn) {
  // This note lasts until 5000 and reaches into the view, though the later notes at 100 and 200
  // end before the view's start at 600. Looking back just one note from the first visible onset
  // would miss it.
  track.put(0, 40, 5000);
  for (double t : {100.0, 200.0, 700.0, 800.0}) track.put(t, 60, 50);
  make(1000, 400);
  mapDomain(1000.0f, 1.0f, -600.0f);  // the view starts at 600 ms
  const juce::Image image = paint();
  const int row = (127 - 40) * 3 + 18;
  EXPECT_TRUE(isColour(image, 10, row, black)) << "the long note reaches into the view";
  EXPECT_TRUE(isColour(image, 120, 219, black)) << "the note at 700 ms";
}

TEST_F(DrawingFixture, RepaintAfterScrollReadsTheVisibleNotesOnly) {
  for (int i = 0; i < 20000; ++i) track.notes.push_back({10.0 * i, float(40 + i % 40), 10.0f});
  make(1000, 400);
  paint();
  int reads = 0;
  _zenkGuiInterfaceScore counting = fakeScoreTable;
  // The table takes a plain function pointer, so the lambda can't capture. It reaches the count
  // through this static pointer, which is set to the local before the view gets the table.
  static int *counter = nullptr;
  counter = &reads;
  counting.get_by_index = [](void *o, void *d, int i, double *a, double *b, double *c) {
    ++*counter;
    return fakescore::getByIndex(o, d, i, a, b, c);
  };
  view->replaceObject(&track, &counting);
  paint();  // the longest duration is measured once after a change
  reads = 0;
  mapDomain(1000.0f, 1.0f, -100000.0f);
  view->objectRefresh(true, false);
  const juce::Image image = paint();
  // Bisecting 20000 notes takes about 15 reads, as 2 to the 15th is 32768, so two bisections and
  // 100 visible notes stay far below 400. The lower limit shows that the counting table is in use.
  EXPECT_LT(reads, 400) << "about 100 visible notes and two bisections of a 20000-note track";
  EXPECT_GT(reads, 100);
  view->replaceObject(&track, &fakeScoreTable);
}

TEST_F(DrawingFixture, PreviewsWhileMovingAndNoRedrawOfTheNotes) {
  track.put(100, 60, 100);
  track.put(600, 60, 100);
  make(1000, 400);
  paint();
  view->startDragging(150, 219, 0, 0, false, false);
  ASSERT_TRUE(view->isMovingSelection());
  view->dragSelection(150, 219, 10, 3, false);
  EXPECT_EQ(view->dragDeltaX, 10);
  track.notes[1].pitch = 40;  // changed elsewhere: the note layer waits for the gesture to end
  // Asked for during the gesture, this refresh does not redraw the notes; the changed pitch 40
  // shows on row 279 after endMovingSelection, without another refresh call.
  view->objectRefresh(true, false);
  juce::Image image = paint();
  EXPECT_TRUE(isColour(image, 650, 219, black)) << "the last picture of the notes stays";
  // The move outline: (x1 + 10, y - 2, x2 - x1, 5), two pixels thick, in the shade.
  EXPECT_TRUE(isColour(image, 110, 217, shade()));
  EXPECT_TRUE(isColour(image, 150, 217, shade()));
  EXPECT_TRUE(isColour(image, 209, 219, shade()));
  view->endMovingSelection();
  image = paint();
  EXPECT_TRUE(isColour(image, 650, 279, black)) << "and is drawn again once the move ended";

  view->commandAltInteraction(150, 219, false);
  ASSERT_TRUE(view->durationDrag);
  // The note now spans 110 to 210, so 20 pixels less puts the outline's last column at 189.
  view->dragSelection(150, 219, -20, 7, false);
  EXPECT_EQ(view->dragDeltaY, 0) << "a duration drag keeps to the time axis";
  image = paint();
  EXPECT_TRUE(isColour(image, 110, 219, shade())) << "the outline keeps its start (the note moved to 110)";
  EXPECT_TRUE(isColour(image, 189, 219, shade())) << "and ends 20 pixels earlier";
  EXPECT_FALSE(isColour(image, 205, 217, shade()));
  view->endMovingSelection();
}

TEST_F(DrawingFixture, LayoutsFillAndFrame) {
  make(200, 100);
  view->setBackgroundColor(juce::Colours::yellow);
  view->setForemost(true);
  juce::Image image = paint();
  EXPECT_TRUE(isColour(image, 100, 50, juce::Colours::yellow)) << "juxtaposed: the fill";
  EXPECT_TRUE(isColour(image, 0, 50, juce::Colours::yellow.contrasting(0.2f))) << "and the foremost frame";
  container.layout = EditorContainer::superposed;
  view->setForemost(false);
  view->objectRefresh(true, true);
  image = paint();
  // The image was cleared before painting, so alpha 0 shows that nothing was filled here.
  EXPECT_EQ(image.getPixelAt(100, 50).getAlpha(), 0) << "superposed and not foremost: no fill";
  view->setOpacity(0.5f);
  view->setForemost(true);
  image = paint();
  EXPECT_NEAR(image.getPixelAt(100, 50).getFloatAlpha(), 0.5f, 0.01f) << "the fill at the opacity";
}

TEST(ScoreGlyphs, SizesTransparencyAndQuarterTurns) {
  struct Case {
    ScoreGlyphs::Glyph glyph;
    int width, height;
  } cases[] = {{ScoreGlyphs::treble, 21, 56},
               {ScoreGlyphs::bass, 19, 27},
               {ScoreGlyphs::sharp, 8, 13},
               {ScoreGlyphs::flat, 8, 13}};
  for (const Case &c : cases) {
    const juce::Image up = ScoreGlyphs::image(c.glyph, false), turned = ScoreGlyphs::image(c.glyph, true);
    ASSERT_EQ(up.getWidth(), c.width);
    ASSERT_EQ(up.getHeight(), c.height);
    // A quarter turn swaps the sides: the treble clef's 21 by 56 becomes 56 by 21. The sizes are
    // asserted because the loops below read pixels by them.
    ASSERT_EQ(turned.getWidth(), c.height);
    ASSERT_EQ(turned.getHeight(), c.width);
    int ink = 0, mismatches = 0, clear = 0;
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < c.width; ++x) {
        const juce::Colour p = up.getPixelAt(x, y);
        if (p.getAlpha() > 0) {
          EXPECT_LT(p.getBrightness(), 0.01f) << "black glyphs, smoothed through alpha";
        }
        if (p.getAlpha() > 200) ++ink;
        if (p.getAlpha() == 0) ++clear;
        // A quarter turn clockwise: (x, y) lands on (height - 1 - y, x).
        if (std::abs(int(p.getAlpha()) - int(turned.getPixelAt(c.height - 1 - y, x).getAlpha())) > 40)
          ++mismatches;
      }
    EXPECT_GT(ink, 8) << c.glyph;
    // Alpha may differ by 40, and by more at two pixels, which leaves room for smoothing that is
    // not identical in both pictures. For the treble clef, (0, 0) is compared with (55, 0).
    EXPECT_LE(mismatches, 2) << c.glyph;
    EXPECT_GT(clear, c.width * c.height / 3) << "on a transparent background";
  }
}

TEST_F(DrawingFixture, BoundsThatAreNoNumbersReachNoCast) {
  track.put(100, 60);
  make(300, 200);
  // Converting a NaN, an infinity or a value beyond the int range to int is undefined in C++, so
  // such bounds have to be dealt with before pixel rows are computed from them.
  const float bad[][2] = {{std::nanf(""), 127}, {0, std::numeric_limits<float>::infinity()}, {-1e30f, 1e30f}};
  for (const char *shape : {"staves", "pianoroll"})
    for (auto [min, max] : bad) {
      view->setShape(shape);
      view->setViewBounds(min, max);
      view->objectRefresh(true, true);
      paint();
      EXPECT_NE(view->getRangeRulerImage(), nullptr);
      // The inverse mapping must stay finite too: arithmetic with a NaN bound would carry the NaN
      // into the result.
      EXPECT_TRUE(std::isfinite(view->editorGetInvY(100.0f))) << shape << " " << min << " " << max;
      float lo = 0, hi = 0;
      view->getViewBounds(&lo, &hi);
    }
}
