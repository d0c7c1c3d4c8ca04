// Tick labels with the digits of their step, as the value rulers make them: over a sweep of value
// bounds (about 0, offset, small, large, far from 0) every two neighbouring major ticks read
// differently, each reads as its value to its last digit, and none reads "-0".
#include "StepLabel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "EditorContainer.h"

TEST(StepLabel, DigitsAreThoseOfTheStep) {
  const std::pair<double, int> cases[] = {
      {100, 0},    {1, 0},     {0.5, 1},   {double(0.1f), 1},
      {0.25, 2},   {0.02, 2},  {0.001, 3}, {double(0.1f) * double(0.1f), 2},
      {2.5e-7, 8}, {1e-12, 9}, {0, 0},     {-1, 0}};
  for (auto [step, digits] : cases) EXPECT_EQ(StepLabel::digits(step), digits) << step;
  EXPECT_EQ(StepLabel::text(-0.0004, 0.001).toStdString(), "0");
  EXPECT_EQ(StepLabel::text(-1e-17, 0.1).toStdString(), "0");
  EXPECT_EQ(StepLabel::text(1000000.75, 0.05).toStdString(), "1000000.75");
  EXPECT_EQ(StepLabel::text(0.5, 0.25).toStdString(), "0.5");
  EXPECT_EQ(StepLabel::text(-200, 100).toStdString(), "-200");
}

// The labels of the value ruler's major ticks: from the minimum by the grid's step for the range,
// each value held to single precision and rounded to the step's grain, as the views draw them.
TEST(StepLabel, NeighbouringValueRulerLabelsDifferAndReadAsTheirTicks) {
  const double centres[] = {0.0, 0.3, -1.3, 1.0, 1.0e6, -3.6e6};
  const double ranges[] = {1e-5, 0.001, 0.01, 0.37, 1.0, 2.6, 10.0, 1000.0, 1.0e7};
  int wrong = 0;
  for (double centre : centres)
    for (double range : ranges) {
      const float lo = float(centre - range / 2.0), hi = float(centre + range / 2.0);
      if (!(hi > lo) || (hi - lo) < range * 0.5) continue;  // beyond single precision there
      const float s = float(EditorContainer::findBestTimeStep(double(hi) - double(lo)));
      // Steps of a couple of single-precision units or less: the ticks themselves coincide.
      if (double(s) < std::abs(centre) * 2.4e-7) continue;
      const double unit = std::pow(10.0, -StepLabel::digits(s));
      juce::String previous;
      int j = 0;
      for (double v = double(lo) + double(s); v < double(hi) && j < 1000; v += double(s), ++j) {
        const float u = float(EditorContainer::roundedStepValue(double(float(v)), double(s)));
        const juce::String text = StepLabel::text(double(u), double(s));
        const std::string what = std::to_string(lo) + ".." + std::to_string(hi) + ", step " +
                                 std::to_string(s) + ": " + text.toStdString();
        if (j > 0 && text == previous && ++wrong <= 8) ADD_FAILURE() << what << " twice";
        if (text.startsWith("-") && text.removeCharacters("-0.").isEmpty() && ++wrong <= 8)
          ADD_FAILURE() << what;
        if (std::abs(text.getDoubleValue() - double(u)) >
                0.5 * unit * (1.0 + 1e-9) + std::abs(double(u)) * 1e-15 &&
            ++wrong <= 8)
          ADD_FAILURE() << what << " for " << u;
        previous = text;
      }
    }
  EXPECT_EQ(wrong, 0);
}
