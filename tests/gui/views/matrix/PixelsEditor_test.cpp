// The pixels view: construction from the track, the configuration text, the cell picture (cells,
// row groups, sampled columns, empty and true-matrix tracks), the value drag and its brackets.
#include "PixelsEditor.h"

#include <cmath>
#include <limits>

#include "colourtest.h"

namespace {

// White background, black foreground, fgcolor mode: a value v in 0 .. 1 paints grey 255 x (1 - v).
struct PixelsFixture : ColourFixture<PixelsEditor> {
  PixelsEditor &makeView(int width, int height) {
    PixelsEditor &v = make(&fakePixelsTable.head, width, height, float(track.length));
    v.setColorMode("fgcolor");
    return v;
  }
  static int greyOf(float v) { return int((0.0f - 255.0f) / 1.0f * v + 255.0f); }
  static int grey(const juce::Image &image, int x, int y) { return image.getPixelAt(x, y).getRed(); }
};

}  // namespace

TEST_F(PixelsFixture, ConstructionReadsBoundsDepthAndLength) {
  track.fill(5, 3, 3, {0, 0.25f, 1, 0.5f, 0.5f, 0.5f, 0.1f, 0.2f, 0.3f});
  PixelsEditor &v = make(&fakePixelsTable.head, 30, 50, 3.0f);
  float lo = 0, hi = 0;
  v.getViewBounds(&lo, &hi);
  EXPECT_EQ(lo, 0.0f);
  EXPECT_EQ(hi, 5.0f) << "one row a frame";
  EXPECT_EQ(v.depthMin, 0.0f);
  EXPECT_EQ(v.depthMax, 1.0f);
  EXPECT_EQ(v.getOriginalLength(), 3.0f) << "the vector length lies along the domain";
  EXPECT_EQ(v.getConfigAsString(false).toStdString(),
            "bgcolor 255 255 255 1, fgcolor 0 0 0 1, colormode rainbow, bounds 0 5, depth 0 1, visible 1, "
            "autobounds 0");
  EXPECT_TRUE(v.getConfigAsString(true).startsWith("interface pixels, bgcolor "));
  EXPECT_EQ(v.getChangedProperties().joinIntoString(",").toStdString(), "bounds,depth");
  v.setColorMode("binary");
  EXPECT_EQ(v.getColorMode().toStdString(), "binary");
  EXPECT_EQ(v.getChangedProperties().joinIntoString(",").toStdString(), "colormode,bounds,depth");
  EXPECT_EQ(v.getViewName().toStdString(), "pixels");
  EXPECT_TRUE(v.hasRangeRuler());
  EXPECT_EQ(track.badReads, 0) << "every read inside the read bracket";
}

TEST_F(PixelsFixture, AutoBoundsFollowTheData) {
  track.fill(2, 2, 2, {-3, 1, 7, 2});
  PixelsEditor &v = makeView(20, 20);
  v.setDepth(0, 1);
  v.objectChanged(ZenkEditor::other);
  EXPECT_EQ(v.depthMax, 1.0f) << "without auto-bounds a change keeps the depth";
  v.setViewAutoBounds(1);
  EXPECT_EQ(v.depthMin, -3.0f);
  EXPECT_EQ(v.depthMax, 7.0f);
  EXPECT_EQ(v.depthRange, 10.0f);
  track.values[0] = -5;
  v.objectChanged(ZenkEditor::other);
  EXPECT_EQ(v.depthMin, -5.0f) << "with auto-bounds every change fits the depth again";
}

TEST_F(PixelsFixture, EmptyTrackGetsDepthZeroToOneAndPaintsNothing) {
  track.fill(0, 4, 4, {});
  PixelsEditor &v = makeView(40, 20);
  EXPECT_EQ(v.depthMin, 0.0f);
  EXPECT_EQ(v.depthMax, 1.0f);
  EXPECT_EQ(v.getOriginalLength(), 4.0f);
  const juce::Image image = paint();
  EXPECT_EQ(grey(image, 20, 10), 255);
  EXPECT_EQ(track.badIndexes, 0) << "no extreme read of a track without values, no cell outside";
}

TEST_F(PixelsFixture, CellsAreRowsOfFramesAndColumnsOfElements) {
  // 4 frames of 5 elements in 50 x 40: cells of 10 x 10.
  std::vector<float> v;
  for (int f = 0; f < 4; ++f)
    for (int c = 0; c < 5; ++c) v.push_back(float(f * 5 + c) / 19.0f);
  track.fill(4, 5, 5, v);
  makeView(50, 40);
  view->setDepth(0, 1);
  const juce::Image image = paint();
  for (int f = 0; f < 4; ++f)
    for (int c = 0; c < 5; ++c)
      EXPECT_NEAR(grey(image, c * 10 + 5, f * 10 + 5), greyOf(v[size_t(f * 5 + c)]), 1) << f << " " << c;
  EXPECT_EQ(track.badIndexes, 0);
  EXPECT_EQ(track.badReads, 0);
}

TEST_F(PixelsFixture, TrueMatrixFramesShowOneRowEach) {
  // Frames of 2 x 2 values: the vector is the frame's first value, and row j shows frame j.
  track.fill(3, 4, 1, {0, 9, 9, 9, 0.5f, 9, 9, 9, 1, 9, 9, 9});
  makeView(10, 30);
  view->setDepth(0, 1);
  const juce::Image image = paint();
  EXPECT_EQ(grey(image, 5, 5), greyOf(0));
  EXPECT_EQ(grey(image, 5, 15), greyOf(0.5f));
  EXPECT_EQ(grey(image, 5, 25), greyOf(1));
}

TEST_F(PixelsFixture, RowsBeyondThePixelsAreAveragedInGroups) {
  struct Case {
    int rows, height;
    std::vector<std::pair<int, float>> lines;  // y, mean of its group
  } cases[] = {
      // 1000 rows over 100 pixels: groups of 10, rows 0 .. 9 on y = 0.
      {1000, 100, {{0, 4.5f}, {1, 14.5f}, {99, 994.5f}}},
      // 29 rows over 10 pixels: groups of int(2.9 + 0.5) = 3; the last holds rows 27 and 28 only,
      // and its mean is theirs.
      {29, 10, {{0, 1.0f}, {8, 25.0f}, {9, 27.5f}}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.rows);
    std::vector<float> v;
    for (int j = 0; j < c.rows; ++j) v.push_back(float(j));
    track.fill(c.rows, 1, 1, v);
    makeView(4, c.height);
    view->setDepth(0, float(c.rows - 1));
    const juce::Image image = paint();
    for (auto [y, mean] : c.lines)
      EXPECT_NEAR(grey(image, 2, y), int(-255.0f / float(c.rows - 1) * mean + 255.0f), 1) << "line " << y;
    EXPECT_EQ(track.badIndexes, 0) << "the last group reads no row beyond the data";
  }
}

TEST_F(PixelsFixture, EveryRowInTheBoundsIsDrawnWhereTheMappingPutsIt) {
  // 1000 rows over 238 pixels; one row at 1 at a time, the rest 0: exactly one line is not white,
  // and the value span the mapping gives that line holds the row.
  for (int peak : {0, 500, 951, 952, 970, 999}) {
    std::vector<float> v(1000, 0.0f);
    v[size_t(peak)] = 1.0f;
    track.fill(1000, 1, 1, v);
    PixelsEditor &view = makeView(4, 238);
    view.setDepth(0, 1);
    const juce::Image image = paint();
    std::vector<int> drawn;
    for (int y = 0; y < 238; ++y)
      if (grey(image, 2, y) < 255) drawn.push_back(y);
    ASSERT_EQ(drawn.size(), 1u) << "row " << peak << " shows in one line";
    const float top = view.editorGetInvY(float(drawn[0])), bottom = view.editorGetInvY(float(drawn[0] + 1));
    EXPECT_LE(top, float(peak) + 1.0f) << peak;
    EXPECT_GE(bottom, float(peak)) << peak;
  }
}

TEST_F(PixelsFixture, ShownRowsFollowTheValueBounds) {
  track.fill(10, 1, 1, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
  PixelsEditor &v = makeView(4, 10);
  struct Case {
    float min, max;
    int first, last;
  } cases[] = {{0, 10, 0, 10}, {2, 6, 2, 6}, {-1, 0, 0, 10}, {10, 20, 0, 10}, {2.7f, 5.5f, 2, 5}};
  for (const Case &c : cases) {
    v.setViewBounds(c.min, c.max);
    int first = -1, last = -1;
    v.shownRows(10, first, last);
    EXPECT_EQ(first, c.first) << c.min;
    EXPECT_EQ(last, c.last) << c.max;
  }
}

TEST_F(PixelsFixture, ManyColumnsAreSampledOnePerPixel) {
  // 300 columns in 100 pixels: each pixel shows the column under it, the last pixel the last
  // column's share; scrolled, the pixels follow.
  std::vector<float> v;
  for (int c = 0; c < 300; ++c) v.push_back(float(c) / 299.0f);
  track.fill(1, 300, 300, v);
  makeView(100, 10);
  struct Case {
    float domainLength, offset;
    int pixel, column;  // -1: nothing drawn
  } cases[] = {{300, 0, 0, 0},       {300, 0, 1, 3},    {300, 0, 50, 150},
               {300, 0, 98, 294},    {300, 0, 99, 297}, {200, -100, 0, 100},
               {200, -100, 99, 298}, {330, 0, 90, 297}, {330, 0, 91, -1}};
  for (const Case &c : cases) {
    container.domainLength = c.domainLength;
    container.offset = c.offset;
    const juce::Image image = paint();
    EXPECT_NEAR(grey(image, c.pixel, 5), c.column < 0 ? 255 : greyOf(float(c.column) / 299.0f), 1)
        << "pixel " << c.pixel << " of " << c.domainLength << " from " << -c.offset;
  }
  EXPECT_EQ(track.badIndexes, 0);
}

TEST_F(PixelsFixture, UnusableScalesPaintNothingAndNeverCast) {
  track.fill(2, 4, 4, {0.2f, 0.4f, 0.6f, 0.8f, 1, 1, 1, 1});
  makeView(40, 20);
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  for (float length : {nan, inf, 0.0f, -4.0f}) {
    container.domainLength = length;
    const juce::Image image = paint();
    EXPECT_EQ(track.badIndexes, 0) << length;
  }
  container.domainLength = 4.0f;
  view->setViewBounds(0, 0);  // a row range of 0 shows every row
  view->setDepth(1, 1);       // a depth range of 0: the low end
  const juce::Image image = paint();
  EXPECT_EQ(grey(image, 5, 5), 255);
}

TEST_F(PixelsFixture, VerticalOrientationPutsRowsFromTheRight) {
  track.fill(2, 3, 3, {0, 0, 0, 1, 1, 1});
  PixelsEditor &v = makeView(20, 30);
  container.setOrientation(EditorContainer::vertical);
  v.setBounds(0, 0, 20, 30);
  container.domainLength = 3.0f;
  EXPECT_EQ(v.editorGetX(0.0), 20) << "row 0 at the right edge";
  EXPECT_EQ(v.editorGetX(1.0), 10);
  EXPECT_NEAR(v.editorGetInvX(15.0f), 0.5f, 1e-6f);
  v.setDepth(0, 1);
  const juce::Image image = paint();
  EXPECT_EQ(grey(image, 15, 5), greyOf(0)) << "row 0, column 0";
  EXPECT_EQ(grey(image, 5, 25), greyOf(1)) << "row 1, column 2";
}

TEST_F(PixelsFixture, DragStepsFollowTheDepthRange) {
  struct Case {
    float range;
    bool shift;
    float step;
  } cases[] = {{1, false, 0.01f},  {9.99f, false, 0.01f}, {50, false, 0.1f},   {50, true, 1.0f},
               {999, false, 1.0f}, {1000, false, 10.0f},  {1e9f, true, 100.0f}};
  for (const Case &c : cases) EXPECT_FLOAT_EQ(PixelsEditor::dragStep(c.range, c.shift), c.step) << c.range;
}

TEST_F(PixelsFixture, ValueDragWritesTheCellInTheEditBracket) {
  // 2 frames of 4 elements in 40 x 20: cells of 10 x 10; depth -1 .. 1 (step 0.01 a pixel).
  track.fill(2, 4, 4, {0, 0, 0, 0, 0, 0.5f, 0, 0});
  PixelsEditor &v = makeView(40, 20);
  v.setDepth(-1, 1);
  v.startDragging(15, 15, 0, 0, false, false);
  EXPECT_TRUE(v.isMovingSelection());
  EXPECT_EQ(v.dragRow, 1);
  EXPECT_EQ(v.dragColumn, 1);
  struct Step {
    int dy;
    bool shift;
    float value;
  } steps[] = {
      {-10, false, 0.6f},   // up 10 pixels
      {-5, false, 0.55f},   // dy is the distance from the press: 5 pixels back down
      {-7, true, 0.75f},    // shift: 0.1 a pixel, 2 pixels up
      {-200, false, 1.0f},  // held at the depth maximum
      {300, true, -1.0f},   // and at the minimum
  };
  for (const Step &s : steps) {
    v.dragSelection(15, 15, 0, s.dy, s.shift);
    EXPECT_NEAR(track.values[5], s.value, 1e-5f) << s.dy;
  }
  EXPECT_EQ(track.badWrites, 0) << "every write inside the edit bracket";
  EXPECT_EQ(track.writes, 5);
  const juce::Image image = paint();  // the value display paints over the cell's bands
  v.endMovingSelection();
  EXPECT_FALSE(v.isMovingSelection());
  EXPECT_EQ(v.dragRow, -1);
  EXPECT_EQ(listener.actions, (std::vector<std::string>{"unboundMouseDrag", "infiniteMouseDrag"}));
  EXPECT_EQ(listener.reports, 0) << "the view reports no edit";
}

TEST_F(PixelsFixture, VerticalValueDragRaisesToTheRight) {
  // 2 frames of 3 elements over 20 x 30: row 0 on the right half, column c from y = 10 c.
  track.fill(2, 3, 3, {0, 0, 0, 0, 0, 0});
  PixelsEditor &v = makeView(20, 30);
  container.setOrientation(EditorContainer::vertical);
  v.setBounds(0, 0, 20, 30);
  container.domainLength = 3.0f;
  v.setDepth(-1, 1);
  v.startDragging(15, 25, 0, 0, false, false);
  EXPECT_EQ(v.dragRow, 0);
  EXPECT_EQ(v.dragColumn, 2);
  v.dragSelection(15, 25, 10, 0, false);
  EXPECT_NEAR(track.values[2], 0.1f, 1e-6f) << "right 10 pixels, 0.01 a pixel";
  v.dragSelection(15, 25, 4, 0, false);
  EXPECT_NEAR(track.values[2], 0.04f, 1e-6f);
  v.endMovingSelection();
  EXPECT_EQ(track.badWrites, 0);
}

TEST_F(PixelsFixture, BinaryClickTogglesAroundTheMiddle) {
  struct Case {
    float min, max, value, result;
  } cases[] = {{0, 1, 0.7f, 0}, {0, 1, 0.5f, 1}, {2, 6, 4.5f, 2}, {2, 6, 4, 6}};
  for (const Case &c : cases) {
    track.fill(1, 1, 1, {c.value});
    PixelsEditor &v = makeView(10, 10);
    v.setColorMode("binary_colors");
    v.setDepth(c.min, c.max);
    v.startDragging(5, 5, 0, 0, false, false);
    v.endMovingSelection();
    EXPECT_EQ(track.values[0], c.result) << c.value;
    EXPECT_EQ(track.badWrites, 0);
  }
}

TEST_F(PixelsFixture, PressOutsideTheDataReadsAndWritesNothing) {
  track.fill(2, 2, 2, {0.1f, 0.2f, 0.3f, 0.4f});
  PixelsEditor &v = makeView(40, 20);
  v.setColorMode("binary");
  v.setViewBounds(0, 4);  // rows 2 and 3 show nothing
  for (auto [x, y] : {std::pair{10, 15}, std::pair{-5, 2}, std::pair{45, 2}}) {
    v.startDragging(x, y, 0, 0, false, false);
    v.dragSelection(x, y, 0, -30, false);
    paint();
    v.endMovingSelection();
  }
  EXPECT_EQ(track.writes, 0);
  EXPECT_EQ(track.badIndexes, 0);
  EXPECT_EQ(track.values, (std::vector<float>{0.1f, 0.2f, 0.3f, 0.4f}));
}

TEST_F(PixelsFixture, VerticalRangeRulerLinesSitOneRowHigher) {
  // The common ruler (here the sonogram view's) against the pixels view's, both vertical and grey.
  track.fill(2, 2, 2, {0, 1, 1, 0});
  container.rangeRulerVisible = true;
  PixelsEditor &p = makeView(40, 30);
  ZenkEditor *made = container.createEditor(&track, nullptr, &fakeSonogramTable.head);
  container.appendEditor(made, false);
  auto *common = dynamic_cast<SonogramEditor *>(made);
  ASSERT_NE(common, nullptr);
  container.setOrientation(EditorContainer::vertical);
  for (CommonView *v : {static_cast<CommonView *>(&p), static_cast<CommonView *>(common)}) {
    v->getComponent()->setBounds(0, 0, 40, 30);
    v->setBackgroundColor(juce::Colours::grey);
    v->objectRefresh(false, true);
  }
  const juce::Image *mine = p.getRangeRulerImage(), *theirs = common->getRangeRulerImage();
  ASSERT_TRUE(mine && theirs);
  ASSERT_EQ(mine->getBounds(), theirs->getBounds());
  const int h = mine->getHeight();
  for (int y = 0; y + 1 < h; ++y)
    EXPECT_EQ(mine->getPixelAt(20, y).getARGB(), theirs->getPixelAt(20, y + 1).getARGB()) << "row " << y;
  EXPECT_NE(mine->getPixelAt(20, h - 2).getARGB(), mine->getPixelAt(20, 0).getARGB()) << "a line is drawn";
}

// A replaced object comes with its own table (a buffer's in place of a track's): the view reads
// and brackets through the new one only.
TEST_F(PixelsFixture, AReplacedTableIsTheOneTheViewReads) {
  track.fill(2, 2, 2, {0, 1, 1, 0});
  PixelsEditor &v = makeView(20, 20);
  _zenk_guiInterfacePixels other = fakePixelsTable;
  static int sizeCalls;
  sizeCalls = 0;
  other.get_size = [](void *o, void *d) {
    ++sizeCalls;
    return fakecolour::getSize(o, d);
  };
  v.replaceObject(&track, &other);
  v.objectChanged(ZenkEditor::other);
  (void)paint();
  EXPECT_GT(sizeCalls, 0);
  EXPECT_EQ(v.getInterface(), &other.head);
  EXPECT_EQ(track.badReads, 0);
}
