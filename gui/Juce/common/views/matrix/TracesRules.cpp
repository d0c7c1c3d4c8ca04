// The traces view's pure rules.
#include "TracesRules.h"

#include <cmath>

TracesRules::Columns TracesRules::chooseColumns(Columns c, const juce::StringArray &names,
                                                const juce::Array<int> &indexes) {
  if (names.isEmpty()) return c;
  for (int k = 0; k < 3; ++k) {
    if (k < names.size()) {
      c.names[k] = names[k];
      // A real name keeps the slot's old number here; only "-" takes one from the list.
      if (names[k] == "-") c.columns[k] = k < indexes.size() ? indexes[k] : 0;
    } else {
      c.names[k] = "-";
      c.columns[k] = -1;
    }
  }
  return c;
}

juce::Colour TracesRules::colourOf(double q, double depthMin, double depthMax, int mode, juce::Colour fg) {
  const double range = depthMax - depthMin;
  const bool usable = std::isfinite(range) && range > 0.0;
  // Written as a negated test because NaN fails every comparison; it is then coloured as the
  // maximum.
  if (!(q <= depthMax)) q = depthMax;  // NaN too
  if (q < depthMin) q = depthMin;
  if (mode == foreground) {
    const double a = usable ? (q - depthMin) / range : 1.0;
    return fg.withAlpha(float(juce::jlimit(0.0, 1.0, a)));
  }
  // Hue falls from 0.78 at the minimum to 0 at the maximum: for bounds 0 and 2, a value of 1 gives
  // 0.39.
  const double hue = usable ? (depthMax - q) * (0.78 / range) : 0.0;
  return juce::Colour::fromHSV(float(juce::jlimit(0.0, 1.0, hue)), 1.0f, 1.0f, 0.9f);
}

double TracesRules::colourStep(double r) {
  if (r < 10.0) return 0.01;
  if (r < 100.0) return 0.1;
  if (r < 1000.0) return 1.0;
  return 10.0;
}

int TracesRules::frameHolding(double t, int length, const FrameTimes &times) {
  // The last frame whose time is at or before t; it holds t when the next frame's time is past it.
  int lo = 0, hi = length;
  // Frames below lo start at or before t, and those from hi on start after it. With times 0, 10,
  // 20 and t = 12, lo ends at 2 and frame 1 is the candidate.
  while (lo < hi) {
    const int mid = lo + (hi - lo) / 2;
    double t0 = -1.0, t1 = -1.0;
    times(mid, &t0, &t1);
    if (t0 <= t)
      lo = mid + 1;
    else
      hi = mid;
  }
  if (lo == 0) return -1;
  double t0 = -1.0, t1 = -1.0;
  times(lo - 1, &t0, &t1);
  return t0 <= t && t < t1 ? lo - 1 : -1;
}

std::pair<int, int> TracesRules::dragFrames(double start, double end, int length, const FrameTimes &times) {
  const std::pair<int, int> none{0, -1};
  if (length <= 0) return none;
  double first0 = 0.0, first1 = 0.0, last0 = 0.0, last1 = 0.0;
  times(0, &first0, &first1);
  times(length - 1, &last0, &last1);
  if (end < first0 || end > last0) return none;
  int from = frameHolding(start, length, times);
  if (from < 0) {
    // frameHolding answers -1 both before and after the data, so the two cases are told apart
    // here.
    if (start >= first0) return none;  // a start past the data
    from = 0;
  }
  // The last frame's span is empty, so frameHolding cannot find an end on its time. With times 0,
  // 10, 20, a span from 10 to 20 has end frame 2 and changes frame 1 alone.
  const int endFrame = end == last0 ? length - 1 : frameHolding(end, length, times);
  if (endFrame < 0) return none;
  return {from, endFrame - 1};
}

std::pair<double, double> TracesRules::snapOutward(double start, double end, int length,
                                                   const FrameTimes &times) {
  // Without this, an empty span at 12 would grow to the whole frame from 10 to 20.
  if (start == end) return {start, end};
  auto strictly = [&](double t, bool wantStart) {
    for (int i = 0; i < length; ++i) {
      double t0 = -1.0, t1 = -1.0;
      times(i, &t0, &t1);
      // Strict on both sides, so an edge already on a frame time stays: with times 0, 10, 20, a
      // span from 3 to 10 becomes 0 to 10.
      if (t0 < t && t < t1) return wantStart ? t0 : t1;
    }
    return t;
  };
  return {strictly(start, true), strictly(end, false)};
}
