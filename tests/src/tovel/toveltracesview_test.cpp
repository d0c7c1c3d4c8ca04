// The traces view inside a real box over real tracks: "traces" makes it, traces follow their
// "Index" across rows, drags write the rows the table pairs, a column past the track writes
// nothing, and a drag's release makes the other views of the track draw it.
#include <cmath>

#include "TracesEditor.h"
#include "ZenkGuiInterfaceTraces.h"
#include "tovelfixture.h"

namespace {

using toveltest::TovelTest;

class TracesViewTest : public TovelTest {
 protected:
  // A box showing the track `name` of its container as traces, 400 x 200 pixels, 0.1 ms a pixel
  // over 40 ms (time-tagged) or 0.1 frame a pixel over 40 frames (sampled).
  TracesEditor *show(tovel_st *x, const std::string &name) {
    send(x, "view " + name + " interface traces");
    outputs();
    auto *view = dynamic_cast<TracesEditor *>(viewAt(x, 0));
    if (!view) return nullptr;
    view->setBounds(0, 0, 400, 200);
    EditorContainer &ec = editor(x);
    ec.domainLength = 40.0f;
    ec.zoom = 1.0f;
    ec.offset = 0.0f;
    return view;
  }

  static juce::Image painted(TracesEditor &view) {
    view.objectRefresh(true, false);
    juce::Image image(juce::Image::ARGB, view.getWidth(), view.getHeight(), true);
    juce::Graphics g(image);
    view.paint(g);
    return image;
  }

  // Row r of frame f, column c, read through the view's table.
  static float cell(TracesEditor &view, int f, int r, int c) {
    _zenk_guiInterfaceTraces *t = view.tracesTable();
    int stride = 0, columns = 0;
    float *values = nullptr;
    t->head.lock_data(view.object, view.data);
    t->get_ptr(view.object, view.data, &stride, &columns, &values);
    const float v = values[f * stride + r * columns + c];
    t->head.unlock_data(view.object, view.data);
    return v;
  }
};

TEST_F(TracesViewTest, TracesFollowTheirIndexAcrossRows) {
  tovel_st *x = box("@name partials");
  // Two traces; trace 1 sits in row 1 of frame 0 and in row 0 of frames 1 and 2.
  send(x,
       "addtrack p @maxsize 16 @matrixrows 2 @matrixcols 4 @timetagged yes @matrixcolnames value color "
       "thickness Index");
  send(x,
       "track p append 0 10 0 0 0 30 0 0 1 "
       "20 30 0 0 1 10 0 0 0 "
       "40 30 0 0 1 10 0 0 0");
  TracesEditor *view = show(x, "p");
  ASSERT_NE(view, nullptr) << "the interface \"traces\" makes the traces view";
  EXPECT_EQ(view->indexColumn, 3);
  EXPECT_EQ(view->getConfigAsString(true),
            "interface traces, bgcolor 255 255 255 1, fgcolor 0 0 0 1, colormode rainbow, bounds content, "
            "paramcols value color thickness, shape lines, fgcolorgradient 0, depth 0 0, visible 1")
      << "the range axis follows the data: the text says so rather than the range it has now";

  // Values 10..30 over 200 pixels: 10 at y 200, 30 at y 0. Frames 0 and 1 are 200 pixels apart.
  const juce::Image image = painted(*view);
  auto inked = [&image](int px, int py) {
    for (int dy = -1; dy <= 1; ++dy)
      if (image.getPixelAt(px, py + dy).getAlpha() > 100) return true;
    return false;
  };
  EXPECT_FALSE(inked(100, 100)) << "rows 0 and 1 swap, yet no trace crosses the middle";
  EXPECT_TRUE(inked(100, 198)) << "trace 0 stays at 10";
  EXPECT_TRUE(inked(100, 1)) << "trace 1 stays at 30";
}

TEST_F(TracesViewTest, ADragWritesThePairedRowsOfTheSelectedFramesAndTellsOtherViewsAtTheRelease) {
  tovel_st *x = box("@name drag");
  send(x,
       "addtrack p @maxsize 16 @matrixrows 2 @matrixcols 4 @timetagged yes @matrixcolnames value color "
       "thickness Index");
  // Trace 0 (thickness 4) moves from row 0 to row 1 after frame 0; trace 1 is thin.
  send(x,
       "track p append 0 20 0 4 0 10 0 0 1 "
       "10 10 0 0 1 20 0 4 0 "
       "20 10 0 0 1 20 0 4 0 "
       "30 10 0 0 1 20 0 4 0 "
       "40 10 0 0 1 20 0 4 0");
  TracesEditor *view = show(x, "p");
  ASSERT_NE(view, nullptr);
  tovel_st *other = box("@name drag");
  TracesEditor *second = show(other, "p");
  ASSERT_NE(second, nullptr);
  const juce::Image before = painted(*second);

  // Values 10..22 (the thick band included) over 200 pixels: 20 lies at y 33. Frame 1 spans x
  // 100..200.
  EXPECT_EQ(view->valueMin, 10);
  EXPECT_EQ(view->valueMax, 22);
  EXPECT_GT(before.getPixelAt(110, 5).getAlpha(), 100) << "the band 18..22";
  view->startDragging(150, 29, 0, 0, false, false);
  ASSERT_TRUE(view->isMovingSelection()) << "the press lands in trace 0's band";
  EXPECT_EQ(view->getSelection(), (juce::Array<int>{10, 20}));
  view->dragSelection(150, 29, 0, 10, false);
  view->dragSelection(150, 29, 5, 20, false);
  hosttest::runMainQueue();
  EXPECT_FALSE(second->contentDirty) << "nothing is told while dragging";
  view->endMovingSelection();
  hosttest::runMainQueue();

  // 20 pixels down is 20 x 12 / 200 = 1.2 lower for every trace of frame 1, each in its own row.
  EXPECT_NEAR(cell(*view, 1, 1, 0), 18.8f, 1e-4f) << "trace 0, in row 1 of frame 1";
  EXPECT_NEAR(cell(*view, 1, 0, 0), 8.8f, 1e-4f) << "trace 1, in row 0 of frame 1";
  EXPECT_EQ(cell(*view, 0, 0, 0), 20.0f) << "frame 0 is outside the selection";
  EXPECT_EQ(cell(*view, 2, 1, 0), 20.0f);
  EXPECT_TRUE(second->contentDirty) << "the release told the track's other views";
  const juce::Image after = painted(*second);
  EXPECT_GT(after.getPixelAt(110, 50).getAlpha(), 100) << "the second view draws the lowered band";
  EXPECT_EQ(after.getPixelAt(110, 5).getAlpha(), 0);

  // A thickness drag (command-alt press without shift): 10 pixels up widens the band, by as much
  // as 10 pixels are worth on the range axis, which now follows the lowered values.
  view->commandAltInteraction(150, 48, false);
  ASSERT_TRUE(view->isMovingSelection());
  view->dragSelection(150, 48, 0, -10, false);
  view->endMovingSelection();
  EXPECT_GT(cell(*view, 1, 1, 2), 4.5f);
  EXPECT_NEAR(cell(*view, 1, 1, 0), 18.8f, 1e-4f) << "the value stays";
  EXPECT_FALSE(view->thicknessDrag) << "the release ends the thickness drag";
}

TEST_F(TracesViewTest, RangeDragsSnapToFrameTimesAndPressesOffTheTracesSelectNothing) {
  tovel_st *x = box("@name range");
  send(x,
       "addtrack p @maxsize 16 @matrixrows 1 @matrixcols 3 @timetagged yes @matrixcolnames value color "
       "thickness");
  send(x, "track p append 0 1 0 0 10 2 0 0 20 3 0 0 30 4 0 0 40 5 0 0");
  TracesEditor *view = show(x, "p");
  ASSERT_NE(view, nullptr);
  painted(*view);
  view->startDragging(120, 10, 0, 0, false, false);
  EXPECT_TRUE(view->isSelecting()) << "without a thickness no trace is picked";
  view->setSelectionRect(120, 10, 150, 0);
  view->objectChanged(ZenkEditor::other);
  juce::Image image(juce::Image::ARGB, 400, 200, true);
  {
    juce::Graphics g(image);
    view->paint(g);
  }
  EXPECT_TRUE(view->contentDirty) << "the traces are not drawn again while the span is dragged";
  EXPECT_GT(image.getPixelAt(200, 100).getAlpha(), 0) << "the band follows over the kept traces";
  view->endSelecting();
  EXPECT_EQ(view->getSelection(), (juce::Array<int>{10, 30})) << "12..27 grows to 10..30";
  EXPECT_FALSE(view->isSelecting());

  view->startDragging(250, 10, 0, 0, true, false);  // 25 ms, nearer the end
  view->setSelectionRect(250, 10, 100, 0);
  view->endSelecting();
  EXPECT_EQ(view->getSelection(), (juce::Array<int>{10, 40}));
}

TEST_F(TracesViewTest, ASampledDragOnAColumnPastTheTrackWritesNothing) {
  tovel_st *x = box("@name sampled");
  send(x, "addtrack s @maxsize 64 @matrixrows 2 @matrixcols 3 @matrixcolnames value color thickness");
  for (int f = 0; f < 40; ++f) send(x, "track s append 5 1 4 15 1 4");
  TracesEditor *view = show(x, "s");
  ASSERT_NE(view, nullptr);
  hosttest::takeConsole();
  // 0.1 frame a pixel: frame 10 at x 100; values 3..17 over 200 pixels, 5 at y 171.
  view->startDragging(105, 171, 0, 0, false, false);
  ASSERT_TRUE(view->isMovingSelection());
  EXPECT_TRUE(view->getSelection().isEmpty()) << "the pick selects frame 10 to frame 10";
  view->setSelection({8, 12}, true);

  struct Case {
    const char *what;
    juce::StringArray names;
    juce::Array<int> indexes;
    bool thickness;
    float row0, row1;
    int column;
  };
  const Case cases[] = {
      {"value column 9 of 3", {"-", "color", "thickness"}, {9, -1, -1}, false, 5, 15, 0},
      {"thickness column 3 of 3", {"value", "color", "-"}, {-1, -1, 3}, true, 4, 4, 2},
      {"value column 0 moves", {"-", "color", "thickness"}, {0, -1, -1}, false, 3.6f, 13.6f, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    view->setParameterColumnNames(c.names, c.indexes);
    view->moveActive = true;
    view->thicknessDrag = c.thickness;
    view->lastPointerX = 105, view->lastPointerY = 171;
    view->dragSelection(105, 171, 0, 20, false);
    view->endMovingSelection();
    hosttest::runMainQueue();
    painted(*view);
    for (int f : {8, 10, 12}) {
      EXPECT_NEAR(cell(*view, f, 0, c.column), c.row0, 1e-3f) << f;
      EXPECT_NEAR(cell(*view, f, 1, c.column), c.row1, 1e-3f) << f;
    }
    EXPECT_EQ(cell(*view, 13, 0, 0), 5.0f) << "frame 13 is outside the selection";
    const auto console = hosttest::takeConsole();
    EXPECT_EQ(console.size(), c.row0 == 3.6f ? 0u : 1u) << "one line for a column the track lacks";
  }
}

TEST_F(TracesViewTest, ACommandAltPressOffTheTracesKeepsItsDragKindForTheNextPick) {
  tovel_st *x = box("@name kinds");
  send(x, "addtrack s @maxsize 64 @matrixrows 1 @matrixcols 3 @matrixcolnames value color thickness");
  for (int f = 0; f < 40; ++f) send(x, "track s append 5 1 4");
  TracesEditor *view = show(x, "s");
  ASSERT_NE(view, nullptr);
  // 0.1 frame a pixel; values 3..7 over 200 pixels: the band covers the height but for its edges,
  // which it does not hold.
  view->startDragging(105, 0, 0, 0, false, false);
  EXPECT_TRUE(view->isSelecting());
  EXPECT_EQ(view->getSelection(), (juce::Array<int>{10, -1})) << "the truncated start and no end";
  view->endSelecting();

  view->commandAltInteraction(2000, 100, true);  // shift: a colour drag; no frame there
  EXPECT_TRUE(view->isSelecting());
  EXPECT_TRUE(view->colorDrag);
  view->endSelecting();
  view->startDragging(105, 100, 0, 0, false, false);
  ASSERT_TRUE(view->isMovingSelection());
  view->dragSelection(105, 100, 0, -10, false);  // 10 pixels up: colour + 10 x 0.01
  view->endMovingSelection();
  EXPECT_NEAR(cell(*view, 10, 0, 1), 1.1f, 1e-5f);
  EXPECT_EQ(cell(*view, 10, 0, 0), 5.0f) << "the value stays";
  EXPECT_FALSE(view->colorDrag);
}

TEST_F(TracesViewTest, TheVerticalOrientationLaysTimeDownAndValuesAcross) {
  tovel_st *x = box("@name vertical");
  send(x,
       "addtrack p @maxsize 16 @matrixrows 2 @matrixcols 3 @timetagged yes @matrixcolnames value color "
       "thickness");
  send(x, "track p append 0 20 0 4 10 0 0 20 20 0 4 30 0 0 40 20 0 4 10 0 0");
  TracesEditor *view = show(x, "p");
  ASSERT_NE(view, nullptr);
  auto alpha = [](const juce::Image &image, int px, int py) { return image.getPixelAt(px, py).getAlpha(); };
  // Horizontal: values 10..30 over 200 pixels up the view, the band 18..22 at y 80..120.
  const juce::Image across = painted(*view);
  EXPECT_GT(alpha(across, 50, 100), 100);
  EXPECT_EQ(alpha(across, 50, 60), 0);

  editor(x).orientation = EditorContainer::vertical;
  // Vertical: time down the 200 pixels (5 pixels a ms), values 10..30 across 400: the band at x
  // 160..240.
  const juce::Image down = painted(*view);
  EXPECT_GT(alpha(down, 200, 50), 100);
  EXPECT_EQ(alpha(down, 120, 50), 0);
  EXPECT_EQ(alpha(down, 280, 50), 0);
  EXPECT_EQ(view->editorGetX(20.0), 200);
  EXPECT_EQ(view->editorGetY(20.0), 100);
  EXPECT_FLOAT_EQ(view->editorGetInvX(300.0f), 25.0f);

  view->startDragging(200, 50, 0, 0, false, false);
  ASSERT_TRUE(view->isMovingSelection());
  EXPECT_EQ(view->getSelection(), (juce::Array<int>{0, 20}));
  view->dragSelection(200, 50, 20, 0, false);  // 20 pixels right: 1 larger
  view->endMovingSelection();
  EXPECT_NEAR(cell(*view, 0, 0, 0), 21.0f, 1e-5f);
  EXPECT_NEAR(cell(*view, 0, 1, 0), 11.0f, 1e-5f);
  EXPECT_EQ(cell(*view, 1, 0, 0), 20.0f);
}

TEST_F(TracesViewTest, ColumnsTheTrackLacksFallBackAndKeepTheirNames) {
  tovel_st *x = box("@name columns");
  send(x, "addtrack p @maxsize 16 @matrixrows 1 @matrixcols 3 @timetagged yes @matrixcolnames freq amp bw");
  send(x, "track p append 0 100 0.5 2 10 200 1 4");
  TracesEditor *view = show(x, "p");
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->getParameterColumnIndexes(), (juce::Array<int>{0, -1, -1}))
      << "value falls back to column 0, colour and thickness to none";
  EXPECT_EQ(view->valueMin, 100);
  view->setParameterColumnNames({"amp", "bw", "freq"}, {-1, -1, -1});
  EXPECT_EQ(view->getParameterColumnIndexes(), (juce::Array<int>{1, 2, 0}));
  EXPECT_EQ(view->valueMin, -99) << "1 less half of 200";
  EXPECT_EQ(view->depthMin, 2);
  EXPECT_EQ(view->depthMax, 4);
  view->setParameterColumnNames({"freq", "nothing"}, {});
  EXPECT_EQ(view->getParameterColumnIndexes(), (juce::Array<int>{0, -1, -1}));
  view->setParameterColumnNames({"-", "-", "-"}, {2, 1, 0});
  EXPECT_EQ(view->getParameterColumnIndexes(), (juce::Array<int>{2, 1, 0}));
  view->setShape("steps");
  view->setColorMode("fore_color");
  view->setShape("Lines");  // texts are compared exactly
  view->setColorMode("nonesuch");
  view->setForegroundColor(juce::Colour(10, 20, 30));
  EXPECT_EQ(view->getConfigAsString(false),
            "bgcolor 255 255 255 1, fgcolor 10 20 30 1, colormode fgcolor, bounds content, paramcols 2 1 0, "
            "shape steps, fgcolorgradient 0, depth 0.5 1, visible 1")
      << "columns given by number are written as numbers, so that they survive a save";
  EXPECT_EQ(view->getChangedProperties().joinIntoString(" "), "name colormode fgcolor bounds depth");
  view->setDepth(4, 2);
  EXPECT_EQ(view->depthMin, 2) << "a reversed colour range is ordered";
  EXPECT_EQ(view->depthMax, 4);
}

TEST_F(TracesViewTest, FramesDenserThanThePixelsAreDrawnAsBars) {
  // Steps at 0 and 10 alternate: segments draw them as level lines, a reduced bar also inks the
  // values between them.
  auto middleInked = [this](const std::string &name, const std::string &appended, float domainLength) {
    tovel_st *x = box("@name " + name);
    send(x, "addtrack p @maxsize 4096 @matrixrows 1 @matrixcols 1 @matrixcolnames value");
    send(x, "track p append " + appended);
    TracesEditor *view = show(x, "p");
    if (!view) return -1;
    view->setShape("steps");
    editor(x).domainLength = domainLength;
    const juce::Image image = painted(*view);
    int inked = 0;
    for (int px = 10; px < 390; ++px) inked += image.getPixelAt(px, 100).getAlpha() > 0 ? 1 : 0;
    return inked;
  };
  std::string alternating;
  for (int f = 0; f < 1300; ++f) alternating += f % 2 ? " 10" : " 0";
  EXPECT_GT(middleInked("bars", alternating, 1198.0f), 300) << "3 frames a pixel: bars";
  EXPECT_EQ(middleInked("segments", alternating, 798.0f), 0) << "2 frames a pixel: segments";

  // A time-tagged run: frames whose times share a pixel (0.1 ms a pixel), then a wide one.
  auto runDrawn = [this](const std::string &name, const std::string &appended, int *wideMiddle) {
    tovel_st *x = box("@name " + name);
    send(x, "addtrack p @maxsize 16 @matrixrows 1 @matrixcols 1 @timetagged yes @matrixcolnames value");
    send(x, "track p append " + appended);
    TracesEditor *view = show(x, "p");
    if (!view) return -1;
    view->setShape("steps");
    const juce::Image image = painted(*view);
    *wideMiddle = image.getPixelAt(100, 0).getAlpha();
    int column = 0;
    for (int py = 20; py < 180; ++py) column += image.getPixelAt(0, py).getAlpha() > 0 ? 1 : 0;
    return column;
  };
  int wide = 0;
  EXPECT_GT(runDrawn("three", "0 0 0.01 10 0.02 3 0.03 10 20 0 40 0", &wide), 100)
      << "three frames on one pixel and the wide one after them: one bar";
  EXPECT_EQ(wide, 0) << "the frame that closes the run is in the bar, not drawn as a step";
  EXPECT_EQ(runDrawn("two", "0 0 0.01 3 0.02 10 20 0 40 0", &wide), 0)
      << "two frames on one pixel: not drawn";
  EXPECT_GT(wide, 0) << "the wide frame is drawn";

  // A run in which trace 1 starts late (frame 0 holds trace 7 in its place): its bar stands where
  // the trace is, not down to 0.
  tovel_st *x = box("@name late");
  send(x, "addtrack p @maxsize 16 @matrixrows 2 @matrixcols 2 @timetagged yes @matrixcolnames value Index");
  send(x,
       "track p append 0 20 0 10 7 0.01 20 0 30 1 0.02 20 0 30 1 0.03 20 0 30 1 20 20 0 30 1 40 20 0 30 1");
  TracesEditor *view = show(x, "p");
  ASSERT_NE(view, nullptr);
  const juce::Image image = painted(*view);  // values 10..30: 30 at y 0, 20 at y 100
  EXPECT_GT(image.getPixelAt(0, 100).getAlpha(), 0) << "trace 0's bar";
  EXPECT_GT(image.getPixelAt(0, 0).getAlpha(), 0) << "trace 1's bar";
  EXPECT_EQ(image.getPixelAt(0, 150).getAlpha(), 0) << "no bar runs down to 0";
}

// A thickness that is no finite number makes no band: the value range leaves it out, and the
// picture draws the trace's value alone, not a band over the whole height hiding the others.
TEST_F(TracesViewTest, ANonFiniteThicknessDrawsNoBand) {
  struct Case {
    const char *name;
    bool timeTagged;
    const char *shape;
    float domainLength;  // 1198 frames over 400 pixels: reduced bars
    float thickness;
  } cases[] = {
      {"tagged_steps", true, "steps", 40.0f, INFINITY},   {"tagged_lines", true, "lines", 40.0f, INFINITY},
      {"sampled_steps", false, "steps", 40.0f, INFINITY}, {"sampled_lines", false, "lines", 40.0f, INFINITY},
      {"bars_steps", false, "steps", 1198.0f, INFINITY},  {"bars_lines", false, "lines", 1198.0f, INFINITY},
      {"tagged_minus", true, "steps", 40.0f, -INFINITY},  {"sampled_nan", false, "lines", 40.0f, NAN},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    tovel_st *x = box(std::string("@name ") + c.name);
    send(x, std::string("addtrack t @maxsize 2048 @matrixrows 3 @matrixcols 3 @matrixcolnames value color "
                        "thickness") +
                (c.timeTagged ? " @timetagged yes" : ""));
    // Trace 0 at 5 between trace 1 at 0 and trace 2 at 10: 5 lies on row 100 of 200.
    std::string frames;
    const int count = c.timeTagged ? 5 : 1300;
    for (int f = 0; f < count; ++f)
      frames += (c.timeTagged ? " " + std::to_string(10 * f) : std::string()) + " 5 0 0 0 0 0 10 0 0";
    send(x, "track t append" + frames);
    TracesEditor *view = show(x, "t");
    ASSERT_NE(view, nullptr);
    view->setShape(c.shape);
    editor(x).domainLength = c.domainLength;
    _zenk_guiInterfaceTraces *t = view->tracesTable();
    int stride = 0, columns = 0;
    float *values = nullptr;
    t->head.lock_data(view->object, view->data);
    t->get_ptr(view->object, view->data, &stride, &columns, &values);
    for (int f = 0; f < count; ++f) values[f * stride + 2] = c.thickness;
    t->head.unlock_data(view->object, view->data);
    const juce::Image image = painted(*view);
    EXPECT_EQ(image.getPixelAt(200, 50).getAlpha(), 0) << "no band above the trace";
    EXPECT_EQ(image.getPixelAt(200, 150).getAlpha(), 0) << "no band below it";
    EXPECT_GT(image.getPixelAt(200, 100).getAlpha(), 0) << "the trace's value is drawn";
    double first = 0, second = 0;
    EXPECT_EQ(view->getTraceAt(200, 50, &first, &second), -1) << "no band to pick";
  }
}

TEST_F(TracesViewTest, UnusableScalesNeitherDivideNorCast) {
  tovel_st *x = box("@name flat");
  send(x, "addtrack s @maxsize 16 @matrixrows 1 @matrixcols 3 @matrixcolnames value color thickness");
  send(x, "track s append 5 2 0 5 2 0 5 2 0 5 2 0");
  TracesEditor *view = show(x, "s");
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->valueMin, 4.5) << "equal values get a span of one around them";
  EXPECT_EQ(view->valueMax, 5.5);
  EXPECT_GT(painted(*view).getPixelAt(5, 100).getAlpha(), 0) << "drawn across the middle";
  EditorContainer &ec = editor(x);
  for (float step : {0.0f, -1.0f, NAN}) {
    SCOPED_TRACE(step);
    view->setStep(step);
    painted(*view);
    double first = 0, second = 0;
    EXPECT_EQ(view->getTraceAt(100, 100, &first, &second), -1);
    view->startDragging(100, 100, 0, 0, false, false);
    view->setSelectionRect(100, 100, 30, 0);
    view->endSelecting();
    view->getSelection();
  }
  view->setStep(1.0f);
  ec.domainLength = 0.0f;
  painted(*view);
  ec.zoom = NAN;
  painted(*view);
}

}  // namespace
