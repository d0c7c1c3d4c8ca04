// The placeholder of a hidden view, headless: its colours, where the view puts it, and the double
// click that shows the view again.
#include "EditorPlaceholder.h"

#include "guitest.h"

using R = juce::Rectangle<int>;

TEST(EditorPlaceholder, ColoursComeFromTheView) {
  // Both edges derive from the view's background by the same amount, 0.3, one brighter and one
  // darker. The null container does not matter, as the colours are read from the view alone.
  struct Case {
    const char *name;
    juce::Colour background, foreground;
  } cases[] = {{"white: the light edge cannot go beyond white", juce::Colours::white, juce::Colours::black},
               {"a mid colour gets both edges", juce::Colour(0xff806040u), juce::Colours::yellow}};
  for (auto &c : cases) {
    SCOPED_TRACE(c.name);
    FakeView view(c.background);
    view.setForegroundColor(c.foreground);
    EditorPlaceholder p(&view, nullptr);
    EXPECT_EQ(p.getBackgroundColour(), c.background);
    EXPECT_EQ(p.getTextColour(), c.foreground);
    EXPECT_EQ(p.getLightEdgeColour(), c.background.brighter(0.3f));
    EXPECT_EQ(p.getDarkEdgeColour(), c.background.darker(0.3f));
  }
  // Bears out the white case: its light edge merges with the background, while the dark edge still
  // sets the strip apart.
  EXPECT_EQ(juce::Colours::white.brighter(0.3f), juce::Colours::white);
  EXPECT_LT(juce::Colours::white.darker(0.3f).getBrightness(), 1.0f);
}

TEST(EditorPlaceholder, HiddenViewsShowItOnlyInTheJuxtaposedLayout) {
  struct Case {
    const char *name;
    EditorContainer::layout_type layout;
    EditorContainer::orientation_type orientation;
    bool expectShown;
    int expectW, expectH;  // 0: the view's extent
  } cases[] = {
      {"juxtaposed, horizontal: a strip along the top", EditorContainer::juxtaposed,
       EditorContainer::horizontal, true, 0, 10},
      {"juxtaposed, vertical: a strip down the left", EditorContainer::juxtaposed, EditorContainer::vertical,
       true, 10, 0},
      {"superposed: kept but not shown", EditorContainer::superposed, EditorContainer::horizontal, false, 0,
       10},
  };
  for (auto &c : cases) {
    SCOPED_TRACE(c.name);
    ContainerFixture f(300, 400, c.layout);
    f.ec.setOrientation(c.orientation);
    auto views = addViews(f.ec, 3);
    for (auto *v : views) v->container = &f.ec;
    // Hides the second of three views; the placeholder then exists and is a child of that view in
    // either layout, and only its visibility differs.
    f.ec.setViewVisible(1, 0);
    auto *p = views[1]->placeholder.get();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->getParentComponent(), views[1]);
    EXPECT_EQ(p->isVisible(), c.expectShown);
    // A zero is replaced by the view's extent read after hiding, so the check fixes the strip's
    // origin and its 10-pixel thickness, whatever size the layout gives the view.
    EXPECT_EQ(p->getBounds(), R(0, 0, c.expectW ? c.expectW : views[1]->getWidth(),
                                c.expectH ? c.expectH : views[1]->getHeight()));
  }
}

TEST(EditorPlaceholder, DoubleClickShowsTheViewAgain) {
  ContainerFixture f(300, 400, EditorContainer::juxtaposed);
  auto views = addViews(f.ec, 2);
  for (auto *v : views) v->container = &f.ec;
  f.ec.setViewVisible(1, 0);
  // The pointer is borrowed from the view and used again after the double click, so showing the
  // view must detach the placeholder without deleting it.
  auto *p = views[1]->placeholder.get();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(views[1]->getHeight(), 10) << "a hidden view keeps a 10-pixel strip";
  p->mouseDoubleClick(mouseEventOn(*p, 5, 5, 5, 5, 0, 2));
  EXPECT_TRUE(views[1]->isViewVisible());
  EXPECT_EQ(p->getParentComponent(), nullptr);
  EXPECT_GT(views[1]->getHeight(), 10);

  // A placeholder of a view its container does not hold does nothing.
  FakeView stray;
  EditorPlaceholder lost(&stray, &f.ec);
  // With view 0 hidden, a double click that wrongly showed another view instead of doing nothing
  // would fail the last check.
  f.ec.setViewVisible(0, 0);
  lost.mouseDoubleClick(mouseEventOn(lost, 5, 5, 5, 5, 0, 2));
  EXPECT_FALSE(views[0]->isViewVisible());
}

TEST(EditorPlaceholder, PictureShowsTheEdgesAndTheTitle) {
  FakeView view(juce::Colour(0xff808080u), 10.0f, "hidden view");
  view.setForegroundColor(juce::Colours::black);
  EditorPlaceholder p(&view, nullptr);
  p.setBounds(0, 0, 200, 10);
  const juce::Image image = paintedImage(p);
  EXPECT_EQ(image.getPixelAt(150, 5), juce::Colour(0xff808080u)) << "background past the title";
  EXPECT_EQ(image.getPixelAt(1, 5), p.getDarkEdgeColour()) << "outer frame";
  EXPECT_EQ(image.getPixelAt(100, 2), p.getLightEdgeColour()) << "light inner edge";
  // Only the title can be this dark. The background's 0x80 has a brightness of about 0.5, and the
  // dark edge, 128 / 1.3 = 98, about 0.38, so the scan may cross the frame rows without a false
  // hit. Any single dark pixel is enough, which keeps the test independent of the font's exact
  // shapes.
  bool titleInk = false;
  for (int x = 3; x < 40; ++x)
    for (int y = 0; y < 10; ++y) titleInk |= image.getPixelAt(x, y).getBrightness() < 0.3f;
  EXPECT_TRUE(titleInk);
}
