// Where a scroll bar's thumb lies and what its move repaints: the geometry the view scroll bar and
// the domain scrollbar share.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace ScrollThumb {

/// A stretch along a bar, in pixels.
struct Span {
  int start = 0, size = 0;
};

/// The track the thumb runs in: the bar's length less a button at each end, or, when the bar is
/// shorter than the least thumb plus 32 pixels, no track at all (starting at the bar's middle).
inline Span track(int length, int buttonSize, int minimumThumb) {
  if (length < minimumThumb + 32) return {length / 2, 0};
  return {buttonSize, length - 2 * buttonSize};
}

/// The thumb of the range [start, start + size) of [minimum, maximum] over `area`: as long as the
/// range's share of the track (truncated), but at least `minimumThumb` (kept under the track's
/// length), and placed in proportion along the track.
inline Span thumb(double minimum, double maximum, double start, double size, Span area, int minimumThumb) {
  const double total = maximum - minimum;
  int length = maximum > minimum ? int(size * area.size / total) : area.size;
  if (length < minimumThumb) length = juce::jmin(minimumThumb, area.size - 1);
  length = juce::jmin(length, area.size);
  int from = area.start;
  if (total > size) from += int((start - minimum) * (area.size - length) / (total - size));
  return {from, length};
}

/// The range start a thumb drag asks for: the start at the press moved in proportion to the
/// pixels dragged over the track's free length.
inline double dragged(double startAtPress, int pixels, double minimum, double maximum, double size, Span area,
                      int thumbLength) {
  return startAtPress + pixels * ((maximum - minimum) - size) / double(area.size - thumbLength);
}

/// Repaints, across the whole of `bar`, the stretch along it that a thumb moving from `before` to
/// `after` changes: both thumbs with a margin before and after (JUCE clips it to the bar).
inline void repaintChanged(juce::Component &bar, bool vertical, Span before, Span after, int marginBefore,
                           int marginAfter) {
  const int from = juce::jmin(before.start, after.start) - marginBefore;
  const int to = juce::jmax(before.start + before.size, after.start + after.size) + marginAfter;
  if (vertical)
    bar.repaint(0, from, bar.getWidth(), to - from);
  else
    bar.repaint(from, 0, to - from, bar.getHeight());
}

}  // namespace ScrollThumb
