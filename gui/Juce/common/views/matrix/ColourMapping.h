// How the pixels and sonogram views turn a value into a colour: the colour modes, their names and
// the mapping of a value through the view's depth to a colour between its background and
// foreground (or along the rainbow).
#pragma once

#include <juce_graphics/juce_graphics.h>

#include <utility>

/// Pure functions; no state.
class ColourMapping {
 public:
  /// The colour modes; a view keeps one of these as an int.
  enum Mode { rainbow = 0, fgcolor = 1, binary = 2 };

  /// What the mapping reads of a view at the moment of mapping. `limit`: the value is held to the
  /// depth before it is mapped (the sonogram does, the pixels view does not).
  struct Scale {
    float depthMin = 0.0f, depthMax = 1.0f, depthRange = 1.0f;
    juce::Colour background = juce::Colours::white, foreground = juce::Colours::black;
    bool limit = false;
  };

  /// The mode of an accepted name ("all_colors", "rainbow", "fore_color", "fgcolor", and with
  /// `withBinary` "binary_colors", "binary"), compared exactly; -1 for any other name.
  static int modeOfName(const juce::String &name, bool withBinary);
  /// The name a mode is reported as. With `withBinary` (pixels): "fgcolor" for 1, "binary" for 2,
  /// "rainbow" for anything else; without (sonogram): "rainbow" for 0, "fgcolor" for anything else.
  static juce::String nameOfMode(int mode, bool withBinary);

  /// The colour of one value. A depth range that is zero or not finite gives the low end of the
  /// map (the rainbow's violet, or the background's red, green and blue); a NaN value too.
  static juce::Colour valueToColour(float value, int mode, const Scale &scale);
  /// The configuration text both views write: "bgcolor R G B A, fgcolor R G B A, colormode M,
  /// bounds MIN MAX, depth DMIN DMAX, visible V, autobounds N" (alpha and floats "%.9g"), after
  /// "interface <word>, " when `interfaceWord` is not empty.
  static juce::String configText(const juce::String &interfaceWord, const Scale &scale,
                                 const juce::String &mode, float viewMin, float viewMax, bool visible,
                                 int autoBounds);
  /// A depth as the sonogram keeps it: ordered as value bounds are (a reversed pair is swapped),
  /// and a span too narrow for the colour map to divide by (equal bounds, a subnormal span, one
  /// whose reciprocal steps overflow) becomes min .. min + 1 (or, where 1 is lost in min's
  /// precision, a span of min's magnitude x 2^-20), as equal value bounds do. NaN leaves the pair
  /// as given, an infinite bound leaves it ordered: the map draws its low end then.
  static std::pair<float, float> orderedDepth(float a, float b);
  /// The integer part of a floating index held inside the int range; NaN gives -1. Positions and
  /// ratios that no scale kept finite never reach a cast through it.
  static int wholeIndex(double value);

  /// Whether a value lies above the middle of the depth (min + range x 0.5): the binary map's
  /// foreground, and the side a binary click toggles from.
  static bool aboveMiddle(float value, const Scale &scale);
};
