// Tick labels with the digits of their step.
#include "StepLabel.h"

#include <cmath>
#include <cstdio>

int StepLabel::digits(double step) {
  if (!(step > 0.0) || !std::isfinite(step)) return 0;
  constexpr int most = 9;
  double scaled = step;
  for (int d = 0; d < most; ++d, scaled *= 10.0) {
    const double whole = std::round(scaled);
    // A step stored in single precision is a few parts in 1e8 off its decimal.
    if (whole >= 1.0 && std::abs(scaled - whole) <= 1.0e-6 * scaled) return d;
  }
  return most;
}

juce::String StepLabel::text(double value, double step) {
  if (!std::isfinite(value)) return juce::String(value);
  const int d = digits(step);
  char written[400];
  std::snprintf(written, sizeof written, "%.*f", d, value);
  juce::String result(written);
  if (d > 0) result = result.trimCharactersAtEnd("0").trimCharactersAtEnd(".");
  // Only zeros left after a minus sign: a value that rounds to zero has no sign.
  if (result.startsWithChar('-') && result.substring(1).removeCharacters("0.").isEmpty())
    result = result.substring(1);
  return result;
}
