// The domain ruler: its step for the visible extent, labels by unit, label spacing, and what it
// draws on each side of the views.
#include "EditorDomainRuler.h"

#include <cmath>

#include "StepLabel.h"
#include "guimouse.h"
#include "guitest.h"

namespace {

// A 500 x 300 container with one view of `length`, and a ruler of its own 500 x 15.
struct RulerFixture : ContainerFixture {
  // Shows from .. to, also a part that begins before the domain (as a scroll there does).
  void show(float from, float to) {
    ec.zoom = ec.domainLength / (to - from);
    ec.offset = -from;
    ruler->containerChanged();
  }
  explicit RulerFixture(float length = 10000.0f) : ContainerFixture(500, 300) {
    view = addViews(ec, 1, length)[0];
    view->mapper = &ec;
    ruler.reset(createEditorDomainRuler(&ec));
    ruler->setSize(500, 15);
  }
  FakeView *view;
  std::unique_ptr<EditorDomainRuler> ruler;
};

}  // namespace

TEST(EditorDomainRuler, StepFitsTheVisibleExtent) {
  struct Case {
    float from, to;
    EditorContainer::time_unit_type unit;
    double step;
  } cases[] = {
      {0, 10000, EditorContainer::ms, 1000},  // ten major ticks
      {0, 3000, EditorContainer::ms, 200},
      {1000, 4000, EditorContainer::ms, 200},
      {0, 3000, EditorContainer::sec, 200},
      {0, 9000, EditorContainer::min, 6000},  // a tenth of a minute and up
      // A visible start before the domain is stepped as a later one.
      {-100, 900, EditorContainer::ms, 100},
      {-500, 500, EditorContainer::ms, 100},
      {-1000, 0, EditorContainer::ms, 100},
      {-50, 50, EditorContainer::ms, 10},
      {-3000, 0, EditorContainer::sec, 200},
  };
  for (auto &c : cases) {
    RulerFixture f;
    f.ruler->setDomainRulerTimeUnit(c.unit);
    // The ruler hears of it as a container listener.
    f.show(c.from, c.to);
    EXPECT_NEAR(f.ruler->getStep(), c.step, c.step * 1e-6) << c.from << " " << c.to << " " << c.unit;
  }
}

TEST(EditorDomainRuler, LabelsReadInTheirUnit) {
  struct Case {
    EditorContainer::time_unit_type unit;
    double t;
    const char *text;
  } cases[] = {
      {EditorContainer::ms, 200, "200"},         {EditorContainer::ms, 0.25, "0.2"},
      {EditorContainer::ms, 0.05, "0.05"},       {EditorContainer::ms, 1234.5, "1234.5"},
      {EditorContainer::sec, 3000, "3"},         {EditorContainer::sec, 1500, "1:500"},
      {EditorContainer::sec, 2050, "2:050"},     {EditorContainer::sec, 3005, "3:005"},
      {EditorContainer::sec, -1500, "-1:500"},   {EditorContainer::min, 90000, "1:30"},
      {EditorContainer::ms, -500, "-500"},       {EditorContainer::ms, -0.25, "-0.2"},
      {EditorContainer::sec, -500, "-0:500"},    {EditorContainer::min, -61500, "-1:01:500"},
      {EditorContainer::min, 61500, "1:01:500"}, {EditorContainer::min, 60500, "1:500"},
      {EditorContainer::min, 30000, "0:30"},     {EditorContainer::min, 125007, "2:05:007"},
  };
  RulerFixture f;
  for (auto &c : cases) {
    f.ruler->setDomainRulerTimeUnit(c.unit);
    EXPECT_EQ(f.ruler->getTimeString(c.t), c.text) << c.unit << " " << c.t;
  }
}

TEST(EditorDomainRuler, WideLabelsAreSpreadOverSeveralSteps) {
  struct Case {
    int labelWidth;
    double stepPixels;
    int every;
  } cases[] = {{18, 20, 1}, {19, 20, 2}, {38, 20, 2}, {39, 20, 4}, {78, 20, 4}, {79, 20, 6}, {500, 20, 6}};
  for (auto &c : cases)
    EXPECT_EQ(EditorDomainRuler::labelSpacing(c.labelWidth, c.stepPixels), c.every) << c.labelWidth;
}

TEST(EditorDomainRuler, FirstVisibleStepIsTheMultipleAtOrBeforeTheStart) {
  RulerFixture f;
  f.ec.setDomainBounds(0.0f, 3000.0f);
  EXPECT_EQ(f.ruler->getFirstVisibleTimeStep(1), 0.0);
  f.ec.setDomainBounds(1100.0f, 4100.0f);  // step 200
  EXPECT_NEAR(f.ruler->getFirstVisibleTimeStep(1), 1000.0, 1e-3);
  EXPECT_NEAR(f.ruler->getFirstVisibleTimeStep(2), 800.0, 1e-3);
  // Before 0 the labels keep to the same multiples.
  f.show(-1100.0f, 1900.0f);  // step 200
  EXPECT_NEAR(f.ruler->getFirstVisibleTimeStep(1), -1200.0, 1e-3);
  EXPECT_NEAR(f.ruler->getFirstVisibleTimeStep(2), -1200.0, 1e-3);
  EXPECT_NEAR(f.ruler->getFirstVisibleTimeStep(4), -1600.0, 1e-3);
}

TEST(EditorDomainRuler, TimesBeforeZeroGetTheirTicksAsLaterOnesDo) {
  struct Case {
    float from, to;
    double step;
  } cases[] = {{-500, 500, 100}, {-1000, 0, 100}, {-50, 50, 10}, {0, 1000, 100}};
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.from) + ".." + std::to_string(c.to));
    RulerFixture f;
    f.ruler->setDomainRulerBackgroundColor(juce::Colours::white);
    f.ruler->setDomainRulerForegroundColor(juce::Colours::black);
    f.ec.setDomainRulerPosition(true);
    f.show(c.from, c.to);
    const juce::Image image = paintedImage(*f.ruler);
    // Every step inside the ruler has its tick rising from the edge facing the views.
    for (double t = c.from + c.step; t < c.to; t += c.step) {
      const int x = f.ruler->rulerGetX(t);
      EXPECT_TRUE(pixelNear(image, x, 13, juce::Colours::black, 60))
          << "tick at " << t << " (x " << x << "): " << image.getPixelAt(x, 13).toDisplayString(true);
    }
  }
}

TEST(EditorDomainRuler, DrawsTicksTowardTheViewsWithItsColours) {
  RulerFixture f;
  f.ruler->setDomainRulerBackgroundColor(juce::Colours::white);
  f.ruler->setDomainRulerForegroundColor(juce::Colours::black);
  f.ec.setDomainBounds(0.0f, 10000.0f);  // a major tick every 50 pixels
  const int x = f.ruler->rulerGetX(2000.0);
  ASSERT_EQ(x, 100);
  // Above the views: the border at the bottom edge, the ticks rising from it.
  f.ec.setDomainRulerPosition(true);
  juce::Image above = paintedImage(*f.ruler);
  EXPECT_TRUE(pixelNear(above, x, 12, juce::Colours::black, 60))
      << above.getPixelAt(x, 12).toDisplayString(true);
  EXPECT_TRUE(pixelNear(above, x + 25, 2, juce::Colours::white, 2));
  EXPECT_TRUE(pixelNear(above, x + 2, 14, juce::Colours::white.darker(0.4f), 2));
  // Below the views: the border on top, the ticks hanging from it.
  f.ec.setDomainRulerPosition(false);
  juce::Image below = paintedImage(*f.ruler);
  EXPECT_TRUE(pixelNear(below, x, 3, juce::Colours::black, 60))
      << below.getPixelAt(x, 3).toDisplayString(true);
  EXPECT_TRUE(pixelNear(below, x + 2, 0, juce::Colours::white.darker(0.4f), 2));
  // Without a colour of its own it takes the container's background, and labels contrast with it.
  RulerFixture g;
  g.ec.setTabsBarBackgroundColor(juce::Colours::darkblue);
  EXPECT_EQ(g.ruler->getLabelColour(), juce::Colours::darkblue.contrasting(0.5f));
  EXPECT_TRUE(pixelNear(paintedImage(*g.ruler), 250, 1, juce::Colours::darkblue, 2));
}

// Over a sweep of visible domains, from 0, scrolled, before 0, around a million and an hour in,
// from a hundredth of a millisecond to hours wide, and rulers of a few lengths: every two
// neighbouring labels read differently, each reads as the time of its tick to its last digit, none
// reads "-0", each stands at its tick, and a ruler that draws ticks labels one at least.
TEST(EditorDomainRuler, NeighbouringLabelsDifferAndEachReadsAsItsTick) {
  const double starts[] = {0.0, 1234.5, -333.0, 1.0e6, 3.6e6};
  const double extents[] = {0.01, 0.1, 0.37, 1.0, 7.0, 110.0, 1000.0, 1.0e5, 3.6e6};
  int wrong = 0;
  for (int length : {97, 333, 500})
    for (double start : starts)
      for (double extent : extents)
        for (bool before : {false, true}) {
          // Before 0: the whole extent ends at the start's negative.
          const double from = before ? -start - extent : start;
          // Single-precision times hold a quarter of a millisecond at an hour: no finer extents there.
          if (std::abs(from) * 1.0e-6 > extent) continue;
          RulerFixture f;
          f.ruler->setSize(length, 15);
          f.show(float(from), float(from + extent));
          double stepPixels = 0.0;
          const std::vector<EditorDomainRuler::Label> labels = f.ruler->labels(&stepPixels);
          const std::string what = std::to_string(length) + " px over " + std::to_string(from) + " +" +
                                   std::to_string(extent) + " ms";
          const double step = f.ruler->getStep();
          const double unit = std::pow(10.0, -StepLabel::digits(step));
          auto fail = [&](const std::string &fault) {
            if (++wrong <= 8) ADD_FAILURE() << what << ": " << fault;
          };
          if (stepPixels >= 2.0 && extent >= 2.0 * step && labels.empty()) fail("ticks and no label");
          for (size_t i = 0; i < labels.size(); ++i) {
            const auto &l = labels[i];
            const std::string text = l.text.toStdString();
            if (i > 0 && l.text == labels[i - 1].text) fail("two neighbours read " + text);
            if (text == "-0" || (l.text.startsWith("-0") && l.text.removeCharacters("-0.").isEmpty()))
              fail("a label reads " + text);
            if (std::abs(l.text.getDoubleValue() - l.time) >
                0.5 * unit * (1.0 + 1.0e-9) + std::abs(l.time) * 1e-15)
              fail(text + " labels the tick at " + std::to_string(l.time));
            if (l.pixel != f.ruler->rulerGetX(l.time)) fail(text + " stands off its tick");
          }
        }
  EXPECT_EQ(wrong, 0);
}

// The reported rulers: value bounds of a hundredth about 0, a tenth of a millisecond about 1 ms,
// and a millisecond at a million.
TEST(EditorDomainRuler, ReportedRulersLabelEachTickApart) {
  struct Case {
    float from, to;
  } cases[] = {{0.95f, 1.05f}, {0.0f, 0.1f}, {1.0e6f, 1.0e6f + 1.0f}, {-0.005f, 0.005f}};
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.from) + ".." + std::to_string(c.to));
    RulerFixture f;
    f.show(c.from, c.to);
    const auto labels = f.ruler->labels();
    EXPECT_GE(labels.size(), 2u);
    for (size_t i = 1; i < labels.size(); ++i) EXPECT_NE(labels[i].text, labels[i - 1].text);
    for (const auto &l : labels) EXPECT_NE(l.text, "-0");
  }
}

// The domain grid painted into a view stands on the ruler's steps, before 0 as after it, over a
// sweep of visible domains; a domain that holds a few grid steps has lines, also when it ends at
// or before 0.
TEST(EditorDomainRuler, TheGridPaintedInAViewStandsOnTheRulersSteps) {
  const double starts[] = {0.0, 1234.5, -333.0, -1000.0, -20.0, 1.0e6};
  const double extents[] = {1.0, 7.0, 110.0, 1000.0, 1110.0, 1.0e5};
  int wrong = 0;
  for (double from : starts)
    for (double extent : extents) {
      if (std::abs(from) * 1.0e-6 > extent) continue;
      RulerFixture f;
      f.view->background = juce::Colours::white;
      f.ec.domainRulerGridVisible = true;
      const int width = f.view->getWidth();
      f.ruler->setSize(width, 15);
      f.show(float(from), float(from + extent));
      const juce::Image image = paintedImage(*f.view);
      const double step = f.ruler->getStep();
      const std::string what = std::to_string(from) + " +" + std::to_string(extent) + " ms";
      auto onStep = [&](int x) {
        const double t = double(f.ruler->rulerGetInvX(float(x)));
        for (double m = std::floor(t / step) - 1.0; m <= std::floor(t / step) + 2.0; m += 1.0)
          if (f.ruler->rulerGetX(m * step) == x) return true;
        return false;
      };
      int lines = 0;
      for (int x = 0; x < width; ++x) {
        if (image.getPixelAt(x, 10) == juce::Colours::white) continue;
        // A line at x covers the halves of columns x - 1 and x.
        const int at = x + 1 < width && image.getPixelAt(x + 1, 10) != juce::Colours::white ? x + 1 : x;
        ++lines;
        if (!onStep(at) && ++wrong <= 8)
          ADD_FAILURE() << what << ": a grid line at " << at << " off the ruler";
        x = at;
      }
      const double gridStep = EditorContainer::findBestTimeStepWithUnit(extent, EditorContainer::ms);
      if (extent >= 4.0 * gridStep && lines == 0 && ++wrong <= 8) ADD_FAILURE() << what << ": no grid line";
    }
  EXPECT_EQ(wrong, 0);
}
