// The markers view's painting, probed pixel by pixel on solid fills: lines and selection bars by
// thickness, duration and offset areas, text boxes, the layouts and no redraw during a move.
#include "MarkersEditor.h"
#include "markerstest.h"

namespace {

// 200 ms over 200 by 60 pixels; the juxtaposed layout paints the white background.
struct DrawingFixture : MarkersFixture {
  void SetUp() override {
    MarkersFixture::SetUp();
    container.layout = EditorContainer::juxtaposed;
  }
  MarkersEditor &makeView(int width = 200, int height = 60) {
    MarkersEditor &v = make(width, height);
    mapDomain(float(container.isVertical() ? height : width));
    return v;
  }
  juce::Image paint() {
    juce::Image image(juce::Image::ARGB, view->getWidth(), view->getHeight(), true);
    juce::Graphics g(image);
    view->paint(g);
    return image;
  }
  // The grey of black at alpha a over white.
  static int greyOf(float alpha) { return juce::roundToInt(255.0f * (1.0f - alpha)); }
  static int grey(const juce::Image &image, int x, int y) { return image.getPixelAt(x, y).getRed(); }
  // Whether any pixel of the area is clearly darker than the background.
  static bool hasInk(const juce::Image &image, juce::Rectangle<int> area) {
    for (int y = area.getY(); y < area.getBottom(); ++y)
      for (int x = area.getX(); x < area.getRight(); ++x)
        if (image.getPixelAt(x, y).getBrightness() < 0.6f) return true;
    return false;
  }
};

constexpr int row = 45;  // below the text rows

}  // namespace

TEST_F(DrawingFixture, LinesAndSelectionBarsByThickness) {
  track.put(50.0);
  makeView();
  struct Case {
    int thickness;
    bool selected;
    std::vector<std::pair<int, int>> columns;  // x, expected grey
  } cases[] = {
      {1, false, {{49, 255}, {50, 0}, {51, 255}}},
      {1, true, {{47, 255}, {48, 255}, {49, greyOf(0.4f)}, {50, 0}, {51, greyOf(0.4f)}, {52, 255}}},
      {3, false, {{48, 255}, {49, 0}, {50, 0}, {51, 0}, {52, 255}}},
      {3, true, {{46, 255}, {47, greyOf(0.4f)}, {48, greyOf(0.4f)}, {50, 0}, {52, greyOf(0.4f)}, {53, 255}}},
  };
  for (const Case &c : cases) {
    view->setLineThickness(c.thickness);
    view->setSelection(c.selected ? juce::Array<int>{0} : juce::Array<int>{}, false);
    view->objectRefresh(true, false);
    const juce::Image image = paint();
    for (auto [x, expected] : c.columns)
      EXPECT_NEAR(grey(image, x, row), expected, 2)
          << "thickness " << c.thickness << (c.selected ? " selected" : "") << " x " << x;
  }
}

TEST_F(DrawingFixture, DurationAndOffsetAreas) {
  track.put(50.0, "", -1.0f, 30.0f);
  track.put(150.0, "", -1.0f, 0.0f, -20.0f);
  makeView();
  juce::Image image = paint();
  EXPECT_NEAR(grey(image, 60, row), greyOf(0.2f), 2);
  EXPECT_NEAR(grey(image, 79, row), greyOf(0.2f), 2);
  EXPECT_EQ(grey(image, 80, row), 255);
  EXPECT_NEAR(grey(image, 140, row), greyOf(0.1f), 2);
  EXPECT_EQ(grey(image, 129, row), 255);
  // The offset's end is dashed: two pixels on, two off, along the whole height.
  int dark = 0;
  for (int y = 0; y < 60; ++y) dark += grey(image, 130, y) < 200;
  EXPECT_GT(dark, 20);
  EXPECT_LT(dark, 45);

  view->setSelection({0, 1}, false);
  view->objectRefresh(true, false);
  image = paint();
  EXPECT_NEAR(grey(image, 60, row), greyOf(0.4f), 2);
  EXPECT_NEAR(grey(image, 140, row), greyOf(0.3f), 2);
}

// A duration that begins before the window is drawn into it, whatever lies between.
TEST_F(DrawingFixture, ADurationFromBeforeTheWindowReachesIntoIt) {
  track.put(10.0, "", -1.0f, 400.0f);  // 10 .. 410
  track.put(100.0);
  track.put(200.0);
  track.put(350.0);
  track.put(600.0);
  makeView();
  mapDomain(200.0f, 1.0f, -300.0f);  // the view shows 300 .. 500 ms
  view->objectRefresh(true, false);
  const juce::Image image = paint();
  EXPECT_NEAR(grey(image, 40, row), greyOf(0.2f), 2);
  EXPECT_NEAR(grey(image, 109, row), greyOf(0.2f), 2);
  EXPECT_EQ(grey(image, 111, row), 255);
}

// Markers on one pixel line are drawn once: the last selected of them, or the last, so that their
// durations do not darken each other.
TEST_F(DrawingFixture, MarkersOnOnePixelLineAreDrawnOnce) {
  track.put(50.0, "", -1.0f, 30.0f);  // 50 .. 80
  track.put(50.2, "", -1.0f, 10.0f);  // 50 .. 60, on the same pixel line
  track.put(50.4, "", -1.0f, 20.0f);  // 50 .. 70
  makeView();
  struct Case {
    juce::Array<int> selection;
    std::vector<std::pair<int, int>> columns;  // x, expected grey
  } cases[] = {
      {{}, {{55, greyOf(0.2f)}, {65, greyOf(0.2f)}, {75, 255}}},
      {{0}, {{55, greyOf(0.4f)}, {75, greyOf(0.4f)}, {85, 255}}},
      {{0, 1}, {{55, greyOf(0.4f)}, {65, 255}}},
  };
  for (const Case &c : cases) {
    view->setSelection(c.selection, false);
    view->objectRefresh(true, false);
    const juce::Image image = paint();
    for (auto [x, expected] : c.columns)
      EXPECT_NEAR(grey(image, x, row), expected, 2) << "selected " << c.selection.size() << " x " << x;
  }
}

// The offset's end is the dashed line JUCE draws, two pixels on and two off, to the last pixel, in
// both orientations and whatever the view's extent across.
TEST_F(DrawingFixture, TheOffsetEndIsJucesDashedLine) {
  track.put(50.0, "", -1.0f, 0.0f, 80.0f);  // the offset ends at 130
  for (const bool vertical : {false, true})
    for (const int across : {60, 61, 62, 63}) {
      container.orientation = vertical ? EditorContainer::vertical : EditorContainer::horizontal;
      MarkersEditor &v = vertical ? makeView(across, 200) : makeView(200, across);
      v.objectRefresh(true, false);
      const juce::Image image = paint();
      juce::Image expected(juce::Image::ARGB, image.getWidth(), image.getHeight(), true);
      {
        juce::Graphics g(expected);
        g.fillAll(juce::Colours::white);
        g.setColour(juce::Colours::black);
        const float dashes[] = {2.0f, 2.0f};
        const auto line = vertical ? juce::Line<float>(0.0f, 130.5f, float(across), 130.5f)
                                   : juce::Line<float>(130.5f, 0.0f, 130.5f, float(across));
        g.drawDashedLine(line, dashes, 2, 1.0f);
      }
      // Below (or left of) the text rows, along the whole rest of the line.
      for (int a = 20; a < across; ++a) {
        const int x = vertical ? a : 130, y = vertical ? 130 : a;
        EXPECT_EQ(image.getPixelAt(x, y).getARGB(), expected.getPixelAt(x, y).getARGB())
            << (vertical ? "vertical" : "horizontal") << " across " << across << " at " << a;
      }
    }
}

TEST_F(DrawingFixture, SelectedMarkersGetBoxesBehindTheirTexts) {
  track.put(50.0);             // empty label: a box of 4 pixels when one is due
  track.put(120.0, "", 3.0f);  // with a cue the label goes one row down
  makeView();
  const int fontH = int(view->markersFont.getHeight());
  juce::Image image = paint();
  EXPECT_EQ(grey(image, 53, 5), 255) << "no box for an unselected marker clear of other texts";
  view->setSelection({0, 1}, false);
  view->objectRefresh(true, false);
  image = paint();
  EXPECT_NEAR(grey(image, 53, 5), greyOf(0.4f), 2) << "the label box of a selected marker";
  EXPECT_EQ(grey(image, 55, 5), 255) << "the box is the label's width plus 4";
  EXPECT_NEAR(grey(image, 123, fontH + 5), greyOf(0.4f), 2) << "the label box one row down";
}

TEST_F(DrawingFixture, ALaterMarkerCoversTheEarlierTextsItMeets) {
  track.put(50.0, "abcdefghij");
  makeView();
  const juce::Image alone = paint();
  const int labelEnd = 50 + view->getMarkerTextWidth("abcdefghij") + 2;
  const juce::Rectangle<int> tail(60, 1, labelEnd - 62, 9);
  ASSERT_TRUE(hasInk(alone, tail)) << "the label reaches past the next marker";

  track.put(58.0);  // empty label: a box of 4 pixels from 59, extended to the earlier text's end
  view->objectRefresh(true, false);
  const juce::Image covered = paint();
  EXPECT_FALSE(hasInk(covered, tail)) << "the box and its extension hide the earlier label";

  view->setSelection({1}, false);
  view->objectRefresh(true, false);
  const juce::Image selected = paint();
  EXPECT_EQ(selected.getPixelAt(61, 5), view->selectionColour.withAlpha(1.0f))
      << "a selected marker's box over other texts is the opaque selection colour";
}

TEST_F(DrawingFixture, VerticalMarkersAreRows) {
  container.orientation = EditorContainer::vertical;
  track.put(50.0, "", -1.0f, 30.0f);
  makeView(60, 200);
  const juce::Image image = paint();
  EXPECT_EQ(grey(image, 5, 50), 0);
  EXPECT_EQ(grey(image, 5, 49), 255);
  EXPECT_NEAR(grey(image, 5, 60), greyOf(0.2f), 2);
  EXPECT_EQ(grey(image, 5, 80), 255);
}

TEST_F(DrawingFixture, LayoutsDecideTheBackgroundAndTheForemostFrame) {
  track.put(50.0);
  makeView();
  view->setForemost(true);
  juce::Image image = paint();
  const juce::Colour frame = juce::Colours::white.contrasting(0.2f);
  EXPECT_EQ(image.getPixelAt(0, 30), frame);
  EXPECT_EQ(image.getPixelAt(1, 30), frame);
  EXPECT_EQ(image.getPixelAt(2, 30), juce::Colours::white);

  container.layout = EditorContainer::superposed;
  view->setForemost(false);
  view->objectRefresh(true, true);
  image = paint();
  EXPECT_EQ(image.getPixelAt(10, 30).getAlpha(), 0) << "a view beneath the foremost one shows through";
  EXPECT_EQ(grey(image, 50, 30), 0);

  view->setForemost(true);
  view->setOpacity(0.5f);
  image = paint();
  EXPECT_NEAR(image.getPixelAt(10, 30).getFloatAlpha(), 0.5f, 0.01f)
      << "the foremost view draws its background";
}

TEST_F(DrawingFixture, TheMarkersAreNotRedrawnDuringAMove) {
  track.put(50.0);
  makeView();
  view->startDragging(51, 30, 0, 0, false, false);
  ASSERT_TRUE(view->isMovingSelection());
  paint();
  track.put(150.0);  // added elsewhere meanwhile
  view->objectChanged(ZenkEditor::added);
  view->dragSelection(51, 30, 20, 0, false);
  juce::Image image = paint();
  EXPECT_EQ(grey(image, 150, row), 255) << "the old drawing is kept while the move is under way";
  EXPECT_EQ(grey(image, 50, row), 0);
  EXPECT_LT(grey(image, 70, row), 255) << "the preview follows the pointer";

  view->endMovingSelection();
  image = paint();
  EXPECT_EQ(grey(image, 50, row), 255);
  EXPECT_EQ(grey(image, 70, row), 0);
  EXPECT_EQ(grey(image, 150, row), 0);
}
