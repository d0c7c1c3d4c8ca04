// The colour map of the pixels and sonogram views.
#include "ColourMapping.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "EditorInterfaces.h"

namespace {

// The rainbow spans hues from red (the depth maximum) to violet (the minimum).
constexpr float kRainbowSpan = 0.78f;
constexpr float kRainbowAlpha = 0.9f;

// Zero, infinite and NaN ranges are refused, since dividing by them gives no usable step. A
// negative range passes.
bool usableRange(float range) { return range != 0.0f && std::isfinite(range); }

// One 8-bit channel of the blend, held to 0 .. 255 before the cast.
juce::uint8 blendChannel(juce::uint8 back, juce::uint8 fore, float value, const ColourMapping::Scale &s) {
  // Linear from back at depthMin to fore at depthMin + depthRange. With depth 0 to 1, back 255,
  // fore 0 and value 0.25 this is -255 x 0.25 + 255 = 191.25, cut to 191. The division comes
  // first, so 255 / depthRange itself has to stay finite, which is what orderedDepth tests.
  const float c = (float(fore) - float(back)) / s.depthRange * (value - s.depthMin) + float(back);
  if (!(c > 0.0f)) return 0;  // NaN too
  if (c > 255.0f) return 255;
  return juce::uint8(c);
}

// Nine significant digits are enough to read a float back exactly; trailing zeros are dropped, so
// 1.0 gives "1".
juce::String number9(double v) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.9g", v);
  return juce::String(buffer);
}

// The three channels are written as 0 to 255 but the alpha as 0 to 1: opaque white is "255 255 255
// 1".
juce::String colourWords(juce::Colour c) {
  return juce::String(c.getRed()) + " " + juce::String(c.getGreen()) + " " + juce::String(c.getBlue()) + " " +
         number9(c.getFloatAlpha());
}

}  // namespace

juce::String ColourMapping::configText(const juce::String &interfaceWord, const Scale &s,
                                       const juce::String &mode, float viewMin, float viewMax, bool visible,
                                       int autoBounds) {
  juce::String text;
  if (interfaceWord.isNotEmpty()) text << "interface " << interfaceWord << ", ";
  text << "bgcolor " << colourWords(s.background) << ", fgcolor " << colourWords(s.foreground)
       << ", colormode " << mode << ", bounds " << number9(viewMin) << " " << number9(viewMax) << ", depth "
       << number9(s.depthMin) << " " << number9(s.depthMax) << ", visible " << (visible ? 1 : 0)
       << ", autobounds " << autoBounds;
  return text;
}

std::pair<float, float> ColourMapping::orderedDepth(float a, float b) {
  if (std::isnan(a) || std::isnan(b)) return {a, b};
  const float lo = std::min(a, b), hi = std::max(a, b);
  if (!std::isfinite(lo) || !std::isfinite(hi)) return {lo, hi};
  // Two finite bounds can still overflow here, as -3e38 and 3e38 do; that infinite span is not too
  // narrow, so the pair is returned as it stands.
  const float span = hi - lo;
  // The blend divides 255 by the span and the rainbow 0.78: both steps must stay finite. Only a
  // span too narrow for that is widened.
  if (std::isinf(span) || (std::isnormal(span) && std::isfinite(255.0f / span))) return {lo, hi};
  // Equal bounds 5 and 5 become 5 and 6. At 1e8 neighbouring floats are 8 apart, so adding 1
  // changes nothing and the second form adds about 95 instead.
  const float wider = lo + 1.0f;
  return {lo, wider > lo ? wider : lo + std::abs(lo) * 0x1p-20f};
}

int ColourMapping::wholeIndex(double v) {
  if (std::isnan(v)) return -1;
  // Casting a double outside the int range is undefined, so both ends are caught before the cast,
  // which then drops the fraction toward zero: 2.9 gives 2 and -0.5 gives 0.
  if (v >= 2147483647.0) return 2147483647;
  if (v <= -2147483648.0) return -2147483647 - 1;
  return int(v);
}

int ColourMapping::modeOfName(const juce::String &name, bool withBinary) {
  juce::String mode = name;
  // Aliases are compared with the given name, not with the translated one, so one alias never
  // leads on to another. An alias of "binary" still needs withBinary below.
  for (const auto &alias : editorColourModeAliases)
    if (name == alias[0]) mode = alias[1];
  if (mode == "rainbow") return rainbow;
  if (mode == "fgcolor") return fgcolor;
  if (withBinary && mode == "binary") return binary;
  return -1;
}

juce::String ColourMapping::nameOfMode(int mode, bool withBinary) {
  if (withBinary) return mode == fgcolor ? "fgcolor" : mode == binary ? "binary" : "rainbow";
  return mode == rainbow ? "rainbow" : "fgcolor";
}

bool ColourMapping::aboveMiddle(float value, const Scale &s) {
  // The comparison is strict: with depth 0 to 1 a value of exactly 0.5 is not above the middle,
  // and neither is NaN.
  return value > s.depthMin + s.depthRange * 0.5f;
}

juce::Colour ColourMapping::valueToColour(float v, int mode, const Scale &s) {
  // NaN passes through the limit, because std::max returns its first argument when the comparison
  // fails; the modes below then give it their low end.
  if (s.limit) v = v > s.depthMax ? s.depthMax : std::max(v, s.depthMin);
  if (mode == binary) return aboveMiddle(v, s) ? s.foreground : s.background;
  if (mode == fgcolor) {
    if (!usableRange(s.depthRange) || std::isnan(v))
      return juce::Colour(s.background.getRed(), s.background.getGreen(), s.background.getBlue(),
                          s.foreground.getAlpha());
    // The alpha is the foreground's for the whole map, whereas binary mode returns each colour
    // with its own alpha.
    return juce::Colour(blendChannel(s.background.getRed(), s.foreground.getRed(), v, s),
                        blendChannel(s.background.getGreen(), s.foreground.getGreen(), v, s),
                        blendChannel(s.background.getBlue(), s.foreground.getBlue(), v, s),
                        s.foreground.getAlpha());
  }
  float hue = kRainbowSpan;
  if (usableRange(s.depthRange) && !std::isnan(v)) {
    // With depth 0 to 1, value 1 gives hue 0, 0.5 gives 0.39 and 0 gives 0.78. Without the limit,
    // a value above depthMax gives a negative hue.
    hue = (s.depthMax - v) * (kRainbowSpan / s.depthRange);
    // A value beyond every float range (only unlimited maps meet one) takes the end it lies past.
    if (!std::isfinite(hue)) hue = v > s.depthMax ? 0.0f : kRainbowSpan;
  }
  return juce::Colour(hue, 1.0f, 1.0f, kRainbowAlpha);
}
