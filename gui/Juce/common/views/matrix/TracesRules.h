// The traces view's rules that need no view: which columns a "paramcols" list chooses, the colour
// of a colour value, the colour drag's step, when frames are drawn reduced, and which frames of a
// time-tagged track a selected span covers. Pure functions, checked as tables.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <functional>

class TracesRules {
 public:
  /// The value, colour and thickness columns: a name each, "-" for a column given by number.
  struct Columns {
    juce::String names[3] = {"value", "color", "thickness"};
    int columns[3] = {0, -1, -1};
  };

  /// The columns after a "paramcols" list (before the names are matched against the track): the
  /// entries given, in order; absent ones become "-" with no column; "-" takes its number from
  /// `indexes` (0 when there is none). No names change nothing.
  static Columns chooseColumns(Columns current, const juce::StringArray &names,
                               const juce::Array<int> &indexes);

  enum ColourMode { rainbow = 0, foreground = 1 };

  /// The colour of a colour value q held to the depth bounds: rainbow runs from violet at the
  /// minimum to red at the maximum (alpha 0.9); foreground takes the foreground colour with an
  /// alpha that follows q's distance from the minimum. An empty or unusable depth range gives the
  /// colour of the maximum.
  static juce::Colour colourOf(double q, double depthMin, double depthMax, int mode, juce::Colour fg);

  /// The thickness a point is drawn and picked with: a thickness that is not finite makes no band
  /// (it counts as 0, as in the value range, which leaves it out).
  static double bandThickness(double thickness) { return std::isfinite(thickness) ? thickness : 0.0; }

  /// A colour drag's change per pixel for a depth range.
  static double colourStep(double depthRange);

  /// Whether a sampled track is drawn as one reduced bar per pixel column.
  static bool sampledReduced(double framesPerPixel) { return !(framesPerPixel <= 2.0); }

  /// The span [t0, t1) of a time-tagged frame: its time and the next frame's.
  using FrameTimes = std::function<void(int frame, double *t0, double *t1)>;

  /// The frame whose span [t0, t1) holds t, -1 for none (the last frame's span is empty). Frame
  /// times ascend, so the search halves.
  static int frameHolding(double t, int length, const FrameTimes &times);

  /// The frames a moving drag changes for the selected span on a time-tagged track of `length`
  /// frames, as first and last (last < first: none): from the frame whose span holds the start
  /// (frame 0 for a start before the first frame) to the frame before the one whose span holds
  /// the end. An end on the last frame's time ends there too, so that a pick in the last segment
  /// changes its frame. An end outside the data changes nothing.
  static std::pair<int, int> dragFrames(double start, double end, int length, const FrameTimes &times);

  /// The selected span grown outward to frame times at a range drag's release: an end strictly
  /// inside a frame's span moves to that span's edge; others stay.
  static std::pair<double, double> snapOutward(double start, double end, int length, const FrameTimes &times);
};
