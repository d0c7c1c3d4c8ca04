// The range ruler: each view's own scale image in its slot, the nearest lower scale for a
// superposed view without one, and presses that bring a view forward.
#include "EditorRangeRuler.h"

#include "EditorTabbedContainer.h"
#include "guimouse.h"
#include "guitest.h"

namespace {

// A view that may carry a range ruler image of one colour.
class ScaleView : public FakeView {
 public:
  ScaleView(bool has, juce::Colour c) : hasScale(has), scale(juce::Image::ARGB, 35, 400, true) {
    scale.clear(scale.getBounds(), c);
  }
  bool hasRangeRuler() override { return hasScale; }
  juce::Image *getRangeRulerImage() override { return hasScale ? &scale : nullptr; }
  bool hasScale;
  juce::Image scale;
};

// A 500 x 300 container with the range ruler shown and views with and without scales.
struct RulerFixture : ContainerFixture {
  RulerFixture(EditorContainer::layout_type layout, std::vector<std::pair<bool, juce::Colour>> kinds)
      : ContainerFixture(500, 300, layout) {
    juce::Array<ZenkEditor *> made;
    for (auto [has, c] : kinds) {
      auto *v = new ScaleView(has, c);
      views.push_back(v);
      made.add(v);
    }
    ec.createMultiEditor(made);
    ec.setRangeRulerVisible(true);
    ruler = ec.rangeRuler.get();
  }
  juce::Colour at(int y) { return paintedImage(*ruler).getPixelAt(10, y); }
  std::vector<ScaleView *> views;
  EditorRangeRuler *ruler;
};

}  // namespace

TEST(EditorRangeRuler, JuxtaposedViewsShowTheirOwnScalesInTheirSlots) {
  RulerFixture f(EditorContainer::juxtaposed,
                 {{true, juce::Colours::red}, {false, {}}, {true, juce::Colours::blue}});
  ASSERT_EQ(f.ruler->getWidth(), 35);
  for (int k = 0; k < 3; ++k) {
    auto *c = f.views[size_t(k)]->getComponent();
    const juce::Colour expected = k == 0   ? juce::Colours::red
                                  : k == 2 ? juce::Colours::blue
                                           : f.ec.getBackgroundColor();
    EXPECT_TRUE(pixelNear(paintedImage(*f.ruler), 10, c->getY() + c->getHeight() / 2, expected, 2)) << k;
  }
  // A hidden view's scale is not drawn; the edge facing the views is a dark line.
  f.views[0]->shown = false;
  f.ruler->repaint();
  const auto *first = f.views[0]->getComponent();
  juce::Image img = paintedImage(*f.ruler);
  EXPECT_FALSE(pixelNear(img, 10, first->getY() + 2, juce::Colours::red, 2));
  EXPECT_TRUE(pixelNear(img, 34, 150, f.ec.getBackgroundColor().darker(0.4f), 2));
}

TEST(EditorRangeRuler, SuperposedForemostWithoutAScaleShowsTheNearestLowerOne) {
  struct Case {
    int foremost;
    bool drawn;
    juce::Colour colour;
  } cases[] = {{3, true, juce::Colours::green},
               {2, true, juce::Colours::green},
               {1, true, juce::Colours::red},
               {0, true, juce::Colours::red}};
  for (auto &c : cases) {
    RulerFixture f(EditorContainer::superposed,
                   {{true, juce::Colours::red}, {false, {}}, {true, juce::Colours::green}, {false, {}}});
    f.ec.setForemost(c.foremost);
    const int middle = f.ec.tabbedContainer->getY() + f.views[0]->getComponent()->getBottom() - 20;
    EXPECT_TRUE(pixelNear(paintedImage(*f.ruler), 10, middle, c.colour, 2)) << c.foremost;
  }
  RulerFixture none(EditorContainer::superposed, {{false, {}}, {false, {}}});
  none.ec.setForemost(0);
  EXPECT_TRUE(pixelNear(paintedImage(*none.ruler), 10, 150, none.ec.getBackgroundColor(), 2));
}

TEST(EditorRangeRuler, PressBringsForwardOnlyAViewWithoutItsOwnScale) {
  RulerFixture f(EditorContainer::juxtaposed,
                 {{true, juce::Colours::red}, {false, {}}, {true, juce::Colours::blue}});
  auto centre = [&](int k) { return f.views[size_t(k)]->getComponent()->getBounds().getCentre(); };
  f.l.properties.clear();
  f.ruler->mouseDown(mouseAt(f.ruler, centre(2).x, centre(2).y));
  EXPECT_EQ(f.ec.getForemost(), 0);  // it has a scale of its own
  f.ruler->mouseDown(mouseAt(f.ruler, centre(1).x, centre(1).y));
  EXPECT_EQ(f.ec.getForemost(), 1);
  EXPECT_EQ(f.l.properties, std::vector<std::string>{"-1 foremost"});
  f.ruler->mouseDown(mouseAt(f.ruler, -50, -50));  // no view there
  f.ruler->mouseDrag(dragAt(f.ruler, 5, 5, 0, 0));
  f.ruler->mouseDoubleClick(mouseAt(f.ruler, centre(0).x, centre(0).y));
  EXPECT_EQ(f.ec.getForemost(), 1);
}
