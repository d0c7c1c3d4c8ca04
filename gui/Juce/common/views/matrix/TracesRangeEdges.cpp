// Every step changes at most one thing besides the stored distance: the row of the table that its
// direction, its rising and the mode select.
#include "TracesRangeEdges.h"

TracesRangeEdges::State TracesRangeEdges::press(State s, double g, int pixel, bool extend) {
  s.extending = false;
  s.lastOffset = pixel;
  const bool hasSelection = s.start != -1.0 && s.end != -1.0;
  if (extend && hasSelection) {
    s.extending = true;
    // Distances are compared in whole units. With a span from 10 to 20.5, a press at 15.2 is 5.2
    // and 5.3 away, both truncated to 5, so the end follows. A press before the start fails the
    // first test and takes the start.
    if (g >= s.start && (g > s.end || int(g - s.start) >= int(s.end - g))) {
      s.end = g;
      s.mode = 2;
    } else {
      s.start = g;
      s.mode = 0;
    }
  } else if (extend) {
    s.start = s.end = g;
    s.mode = 0;
  } else {
    s.start = g;
    s.end = -1.0;
    s.mode = 2;
  }
  return s;
}

TracesRangeEdges::State TracesRangeEdges::step(State s, int distance, double atPointer, double atPress,
                                               Limits limits) {
  const int q = distance;
  const double p = atPointer, x = atPress;
  const bool ext = s.extending;
  auto endClamp = [&](double v) { return v >= limits.endAt ? limits.endTo : v; };
  auto startClamp = [](double v) { return v < 0.0 ? 0.0 : v; };
  // Standing still counts as rising after the press but not before it, and a distance of 0 is not
  // rising. Right after a press at pixel 200, a distance of 3 is compared with 200 and so counts
  // as falling.
  const bool rising = q >= 0 ? (q > 0 && q >= s.lastOffset) : (q > s.lastOffset);

  if (q >= 0 && rising) {
    switch (s.mode) {
      case 2:
      case 3:
        s.mode = 2;
        s.end = endClamp(p);
        break;
      case 0:
        // A plain drag that comes back over the press hands over to the end edge.
        if (!ext) {
          s.mode = 2;
          s.end = endClamp(p);
        } else if (s.end < p) {
          // The pointer has passed the fixed end, so the edges swap roles: with the end at 20 and
          // the pointer at 23, the span becomes 20 to 23.
          s.start = s.end;
          s.mode = 2;
          s.end = endClamp(p);
        } else {
          s.start = p;
        }
        break;
      case 1:
        s.mode = 0;
        // A plain drag first puts the start back on the press; the next rising step then moves the
        // end.
        s.start = ext ? p : x;
        break;
      default:
        break;
    }
  } else if (q >= 0) {
    switch (s.mode) {
      case 2:
        s.mode = 3;
        s.end = p;
        break;
      case 0:
        s.mode = 1;
        s.start = startClamp(ext ? p : x);
        break;
      case 3:
        // The mirror of the swap above: a span from 10 to 20 with the pointer at 7 becomes 7 to
        // 10.
        if (ext && p < s.start) {
          s.end = s.start;
          s.mode = 1;
          s.start = startClamp(p);
        } else {
          s.end = p;
        }
        break;
      case 1:
        s.start = startClamp(ext ? p : x);
        break;
      default:
        break;
    }
  } else if (rising) {
    switch (s.mode) {
      case 1:
        s.mode = 0;
        s.start = p;
        break;
      case 0:
        if (ext && s.end < p) {
          s.start = s.end;
          s.mode = 2;
          s.end = endClamp(p);
        } else {
          s.start = p;
        }
        break;
      case 2:
        s.end = endClamp(ext ? p : x);
        break;
      case 3:
        s.end = ext ? p : x;
        break;
      default:
        break;
    }
  } else {
    // Must come first: it sends an extending end edge to the mode 3 branches below, which either
    // swap the edges or follow the pointer.
    if (ext && s.mode == 2) s.mode = 3;
    if (ext && s.mode == 0) {
      s.mode = 1;
      s.start = startClamp(p);
    } else if (s.start == s.end) {
      s.mode = 1;
      s.start = startClamp(p);
    } else if (s.mode == 3 && !ext) {
      s.mode = 1;
      s.start = startClamp(p);
    } else if (s.mode == 3 && p < s.start) {
      s.end = s.start;
      s.mode = 1;
      s.start = startClamp(p);
    } else if (s.mode == 3) {
      s.end = p;
    } else if (s.mode == 0) {
      s.start = p;
    } else if (s.mode == 1) {
      s.start = startClamp(p);
    } else if (s.mode == 2) {
      // A plain press at 30 dragged backwards arrives here first, with its end still -1. The end
      // becomes 30, equal to the start, and the next backward step opens the span through the
      // equal-edges branch.
      s.end = endClamp(x);
    }
  }
  s.lastOffset = q;
  return s;
}
