// The inner editor's title bar, headless: the close box's click zone and its picture.
#include "EditorInnerBar.h"

#include "guitest.h"

namespace {
// Counts the close requests a view receives.
class ClosingView : public FakeView {
 public:
  void closeInnerEditor() override { ++closes; }
  int closes = 0;
};
}  // namespace

TEST(EditorInnerBar, ThePressInTheCloseBoxClosesTheInnerEditor) {
  ClosingView outer;
  FakeView inner(juce::Colours::green, 10.0f, "inner");
  std::unique_ptr<EditorInnerBar> bar(createEditorInnerBar(&outer, &inner));
  bar->setBounds(0, 0, 200, 20);
  // The zone runs from x 184 to 196 and from y 4 to 16 on a bar 200 by 20.
  struct Probe {
    int x, y;
    bool closes;
  } probes[] = {{184, 4, true},   {196, 16, true}, {190, 10, true},  {183, 10, false},
                {197, 10, false}, {190, 3, false}, {190, 17, false}, {20, 10, false}};
  for (auto &p : probes) {
    SCOPED_TRACE(std::to_string(p.x) + "," + std::to_string(p.y));
    const int before = outer.closes;
    // The press counts where the button went down, not where the event ends up.
    bar->mouseDown(mouseEventOn(*bar, 0, 0, float(p.x), float(p.y)));
    EXPECT_EQ(outer.closes - before, p.closes ? 1 : 0);
  }
}

TEST(EditorInnerBar, PictureShowsTheFaceTheCrossAndTheTitle) {
  ClosingView outer;
  FakeView inner(juce::Colours::green, 10.0f, "inner view");
  std::unique_ptr<EditorInnerBar> bar(createEditorInnerBar(&outer, &inner));
  bar->setBounds(0, 0, 200, 20);
  const juce::Image image = paintedImage(*bar);
  EXPECT_EQ(image.getPixelAt(100, 10), juce::Colours::lightgrey) << "face";
  EXPECT_EQ(image.getPixelAt(1, 10), juce::Colours::darkgrey) << "frame";
  // The cross runs from (184, 4) to (195, 15): its middle is dark.
  EXPECT_LT(image.getPixelAt(190, 10).getBrightness(), juce::Colours::lightgrey.getBrightness());
  bool titleInk = false;
  for (int x = 3; x < 60; ++x)
    for (int y = 5; y < 15; ++y) titleInk |= image.getPixelAt(x, y).getBrightness() < 0.5f;
  EXPECT_TRUE(titleInk) << "the inner view's title";
}
