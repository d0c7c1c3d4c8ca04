// The break-point renderers. Domain pixels are compared to find crowded pixel columns: a run of
// points on one column is drawn as one line over their values, so a dense track costs about one
// line per pixel column instead of one segment per point.
#include "BpfRenderer.h"

#include <algorithm>
#include <cmath>

#include "RotatedText.h"

namespace {

// The running extremes of a crowded pixel column; values that are not finite take no part.
struct RunExtremes {
  // Until this is set, `lo` and `hi` hold no value of the run, so readers have to test it first.
  bool any = false;
  float lo = 0.0f, hi = 0.0f;
  void add(double value) {
    const float v = float(value);
    if (!std::isfinite(v)) return;
    // The first finite value seeds both extremes. Starting from the zeros instead would pull a run
    // of 5 to 8 down to 0.
    if (!any) {
      lo = hi = v;
      any = true;
      return;
    }
    lo = std::min(lo, v);
    hi = std::max(hi, v);
  }
};

}  // namespace

// The mapping and the style are copied, but the points and the selection stay references: a
// temporary passed for either would dangle after the constructor returns.
BpfRenderer::BpfRenderer(juce::Graphics &g_, const BpfMapping &mapping, const Points &points_,
                         const juce::Array<int> &selection_, const Style &style_)
    : g(g_), map(mapping), points(points_), selection(selection_), style(style_) {}

// ---- Visible range ----------------------------------------------------------------------------

BpfRenderer::Range BpfRenderer::visibleRange(const Points &points, const BpfMapping &map) {
  // Two binary searches over the times, one for each edge of the view. Both run over 0 .. n-2 with
  // n-1 meaning "none", so one point is answered beforehand and n - 2 is a valid index below.
  const int n = points.size();
  if (n < 1) return {};
  if (n == 1) return {0, 0};
  const double tL = map.timeAt(0.0f), tR = map.timeAt(float(map.domainExtent()));
  auto timeOf = [&](int i) {
    double t, v;
    points.get(i, t, v);
    return t;
  };
  // The first index of 0 .. n-2 whose time reaches tL; n-1 when none does.
  int lo = 0, hi = n - 1;
  // Finds the first point at or after the left edge. The range then starts one point earlier,
  // because the segment or step entering the view begins there. With times 0, 10, 20, 30, 40 and a
  // view of 15 to 25, the search gives 2 and the range starts at 1.
  while (lo < hi) {
    const int mid = lo + (hi - lo) / 2;
    if (timeOf(mid) < tL)
      lo = mid + 1;
    else
      hi = mid;
  }
  // Every segment but the last ends before the view: only the last one may still cross it.
  const int first = lo == n - 1 ? n - 2 : std::max(0, lo - 1);
  // The first index of 0 .. n-2 whose time passes tR.
  lo = 0;
  hi = n - 1;
  // Finds the first point strictly beyond the right edge, so a point exactly on the edge still
  // counts as visible.
  while (lo < hi) {
    const int mid = lo + (hi - lo) / 2;
    if (timeOf(mid) > tR)
      hi = mid;
    else
      lo = mid + 1;
  }
  // Goes one index beyond the point found, which cannot pass n - 1 because the search result is at
  // most n - 2 here. In the example above the search gives 3 and the range ends at 4.
  const int last = lo == n - 1 ? n - 1 : lo + 1;
  return {first, std::max(first, last)};
}

bool BpfRenderer::isTooDense(const Range &range, const BpfMapping &map, float pointSize) {
  // An empty range has a count of 0, so the count is raised to 1 to keep the division below valid.
  const int count = std::max(1, range.last - range.first + 1);
  // The division is between integers and drops the fraction. With a point size of 5 over 500
  // pixels, 125 points give 4, which keeps the markers, while 126 give 3, which drops them.
  return float(map.domainExtent() / count) < pointSize - 1.0f;
}

// ---- Small drawing helpers --------------------------------------------------------------------

bool BpfRenderer::isSelected(int index) const {
  // A binary search, so it relies on the selection being ascending; in an unsorted one, selected
  // points could be missed.
  return std::binary_search(selection.begin(), selection.end(), index);
}

bool BpfRenderer::finite(double value) { return std::isfinite(float(value)); }

juce::Point<float> BpfRenderer::at(int domain, int value) const {
  return map.vertical ? juce::Point<float>(float(value), float(domain))
                      : juce::Point<float>(float(domain), float(value));
}

void BpfRenderer::line(int d0, int v0, int d1, int v1, float width) {
  g.drawLine(juce::Line<float>(at(d0, v0), at(d1, v1)), width);
}

void BpfRenderer::valueLine(int d, int v0, int v1) {
  // Both end pixels are included, so equal ends still draw one pixel instead of nothing. Ends 20
  // and 80 fill 61 pixels.
  const int lo = std::min(v0, v1), extent = std::abs(v1 - v0) + 1;
  if (map.vertical)
    g.fillRect(lo, d, extent, 1);
  else
    g.fillRect(d, lo, 1, extent);
}

void BpfRenderer::fillRect(int x, int y, int w, int h) { g.fillRect(x, y, w, h); }

void BpfRenderer::highlight(int x, int y, int w, int h) {
  // Rectangles are given from a corner; one that runs backward covers the same pixels forward.
  const auto r = juce::Rectangle<int>(juce::Point<int>(x, y), juce::Point<int>(x + w, y + h)).toFloat();
  // The curve colour is put back at the end because the drawing loops set it only once, before
  // their first point.
  g.setColour(style.contrasting);
  g.fillRoundedRectangle(r, 2.0f);
  g.setColour(style.curve);
}

// A rectangle given along the domain axis from d0 to d1 and along the value axis from v0 to v1
// (either order), turned to screen coordinates.
static juce::Rectangle<int> span(bool vertical, int d0, int d1, int v0, int v1) {
  // Sorting the ends lets callers pass a bar that runs backward. The larger end is left out:
  // domain 10 to 14 with values 30 and 20 covers domain pixels 10..13 and value pixels 20..29.
  const int dl = std::min(d0, d1), dw = std::abs(d1 - d0);
  const int vl = std::min(v0, v1), vw = std::abs(v1 - v0);
  return vertical ? juce::Rectangle<int>(vl, dl, vw, dw) : juce::Rectangle<int>(dl, vl, dw, vw);
}

void BpfRenderer::drawNanOrInfText(juce::Graphics &g, const juce::Font &font, float value, int x, int y,
                                   bool vertical) {
  g.setFont(font);
  const bool minusInf = std::isinf(value) && value < 0.0f;
  const juce::String text = !std::isinf(value) ? "NaN" : value > 0.0f ? "inf" : "-inf";
  // Moves the text back along its reading direction, two pixels further for "-inf" because its
  // sign makes it longer.
  const int shift = minusInf ? 7 : 5;
  if (vertical)
    RotatedText::fill(g, font, text, 1.5707964f, float(x), float(y - shift));
  else
    g.drawSingleLineText(text, x - shift, y);
}

// The text of a non-finite point at domain pixel d, beside the middle of the lane; `shift` widens
// the gap for thick lines.
void BpfRenderer::nanText(double value, int d, int shift) {
  // The text goes to the right of the middle in a vertical lane and above it in a horizontal one.
  // A shift of 4 moves it two more pixels away.
  const int m = map.middle();
  if (map.vertical)
    drawNanOrInfText(g, style.font, float(value), int(float(m) + 2.0f + float(shift) / 2.0f), d, true);
  else
    drawNanOrInfText(g, style.font, float(value), d, int(float(m) - 2.0f - float(shift) / 2.0f), false);
}

void BpfRenderer::marker(int d, int v, bool selected) {
  const int t = style.thickness;
  // A thick line enlarges the marker so that it still stands out: size 5 with thickness 3 gives a
  // diameter of 7. The radius below is then 3, and the ring starts two pixels further out.
  const float diameter = t == 1 ? style.pointSize : float(int(style.pointSize + float(t) - 1.0f));
  const int r = int(diameter - 1.0f) / 2;
  const auto corner = at(d - r, v - r);
  g.fillEllipse(corner.x, corner.y, diameter, diameter);
  if (!selected) return;
  const auto ring = at(d - r - 2, v - r - 2);
  g.drawEllipse(ring.x, ring.y, diameter + 4.0f, diameter + 4.0f, 1.0f);
}

// ---- bpf and lines ----------------------------------------------------------------------------

void BpfRenderer::segment(bool drawPoints, bool tooDense, bool selected, double t0, double v0, double t1,
                          double v1) {
  // Draws the line and only the mark of its start point. The end point is marked by the segment
  // that starts there, or by lastPoint, so that joined segments do not mark a point twice.
  const int t = style.thickness;
  const int d0 = map.timePixel(t0), d1 = map.timePixel(t1);
  const int y0 = map.valuePixel(v0), y1 = map.valuePixel(v1);  // non-finite: the middle
  const int jointShift = t == 1 ? 0 : t;
  if (!finite(v0)) {
    nanText(v0, d0, jointShift);
    // Thick lines get a round dot of their own width at the joint, which fills the notch left
    // where two segments meet at an angle.
    if (t != 1) {
      const auto c = at(d0 - t / 2, y0 - t / 2);
      g.fillEllipse(c.x, c.y, float(t), float(t));
    }
  } else if (t != 1 && !drawPoints) {
    const auto c = at(d0 - t / 2, y0 - t / 2);
    g.fillEllipse(c.x, c.y, float(t), float(t));
  } else if (drawPoints && !tooDense) {
    marker(d0, y0, selected);
  }
  line(d0, y0, d1, y1, float(t));
}

// Marks the end of the track, which starts no segment and so is not marked by `segment`.
void BpfRenderer::lastPoint(bool drawPoints, bool tooDense, int index) {
  double time, value;
  points.get(index, time, value);
  const int t = style.thickness;
  const int d = map.timePixel(time), y = map.valuePixel(value);
  if (t == 1) {
    if (!finite(value))
      nanText(value, d, 0);
    else if (drawPoints && !tooDense)
      marker(d, y, isSelected(index));
    return;
  }
  if (!drawPoints) {
    if (!finite(value)) return;
    const auto c = at(d - t / 2, y - t / 2);
    g.fillEllipse(c.x, c.y, float(t), float(t));
  } else if (!tooDense) {
    if (!finite(value))
      nanText(value, d, t);
    else
      marker(d, y, isSelected(index));
  }
}

// Walks the visible segments and collects those whose two ends fall on the same domain pixel. With
// points on pixels 5, 5, 5, 5, 9, the first three segments form a run drawn as one line at 5, and
// the fourth is drawn normally from 5 to 9.
void BpfRenderer::drawCurve(bool drawPoints) {
  const int n = points.size();
  if (n < 1) return;
  g.setColour(style.curve);
  const Range r = visibleRange(points, map);
  const bool tooDense = isTooDense(r, map, style.pointSize);

  int runLength = 0, runStart = -1;
  RunExtremes run;
  // Segments runStart .. end - 1 share one domain pixel: up to two are drawn as they are, more as
  // one line over their points' values.
  auto flush = [&](int end) {
    // runLength counts segments, not points, so a run of up to three points keeps its own lines,
    // markers and texts. Longer runs show neither markers nor texts.
    if (runLength <= 2) {
      for (int k = runStart; k < end; ++k) {
        double ta, va, tb, vb;
        points.get(k, ta, va);
        points.get(k + 1, tb, vb);
        segment(drawPoints, tooDense, isSelected(k), ta, va, tb, vb);
      }
    } else {
      double ts, vs;
      points.get(runStart, ts, vs);
      const int d = map.timePixel(ts), m = map.middle();
      // A run without a finite value has no extremes to draw between, so a single pixel in the
      // middle of the lane stands for it.
      if (run.any)
        valueLine(d, map.valuePixel(run.hi), map.valuePixel(run.lo));
      else
        valueLine(d, m, m);
    }
    runLength = 0;
    runStart = -1;
    run = {};
  };

  double t0, v0;
  points.get(r.first, t0, v0);
  int d0 = map.timePixel(t0);
  for (int i = r.first; i < r.last; ++i) {
    double t1, v1;
    points.get(i + 1, t1, v1);
    const int d1 = map.timePixel(t1);
    if (d0 != d1) {
      // The pending run is closed before the segment that leaves its column. That segment starts
      // at point i, the last point of the run, so nothing is left out between them.
      if (runLength > 0) flush(i);
      segment(drawPoints, tooDense, isSelected(i), t0, v0, t1, v1);
    } else {
      if (runLength == 0) {
        // The start point's value is added once here, and each segment then adds its end point: a
        // run of three segments covers four values.
        runStart = i;
        run.add(v0);
      }
      run.add(v1);
      ++runLength;
    }
    t0 = t1;
    v0 = v1;
    d0 = d1;
  }
  // A run still pending when the visible points end is drawn too.
  if (runLength > 0) flush(r.last);
  // The range can stop before the track does; then its last index is only the end of a segment and
  // gets no mark of its own.
  if (r.last == n - 1) lastPoint(drawPoints, tooDense, n - 1);
}

// ---- steps ------------------------------------------------------------------------------------

void BpfRenderer::runToZero(int d, bool any, float lo, float hi) {
  // Bars reach from their value to zero, so the overlaid bars of a one-sided run look like the
  // longest one. Values 2 to 5 draw from 5 to zero, -5 to -2 from -5 to zero, and -3 to 4 from -3
  // to 4, which already covers zero.
  const int z = map.zero();
  if (!any) {
    valueLine(d, map.middle(), map.middle());
    return;
  }
  if (lo > 0.0f)
    valueLine(d, map.valuePixel(hi), z);
  else if (hi < 0.0f)
    valueLine(d, map.valuePixel(lo), z);
  else
    valueLine(d, map.valuePixel(lo), map.valuePixel(hi));
}

void BpfRenderer::step(bool selected, double t, double v, double tn) {
  const int a = map.timePixel(t), b = map.timePixel(tn);
  const int m = map.middle(), z = map.zero();
  // A non-finite value keeps the middle of the lane as its bar end, with its text beside it.
  int p = m;
  if (finite(v)) {
    p = map.valuePixel(v);
  } else if (map.vertical) {
    drawNanOrInfText(g, style.font, float(v), m + 2, a + 6, true);
  } else {
    // The text routine moves back by 5 pixels, or 7 for "-inf", so "NaN" starts at a + 1, just
    // inside the step.
    drawNanOrInfText(g, style.font, float(v), a + 6, m - 2, false);
  }
  // A bar leaves out pixel b, where the next step begins. Steps of at most one pixel use valueLine
  // instead, since a bar of zero width would vanish; these get no selection highlight.
  if (b - a > 1) {
    const auto bar = span(map.vertical, a, b, p, z);
    fillRect(bar.getX(), bar.getY(), bar.getWidth(), bar.getHeight());
    if (selected) {
      const auto h = bar.expanded(1);
      highlight(h.getX(), h.getY(), h.getWidth(), h.getHeight());
    }
  } else {
    valueLine(a, p, z);
  }
}

void BpfRenderer::lastStep(int index) {
  double t, v;
  points.get(index, t, v);
  // No later point bounds this step, so it runs to the edge of the view. If the point lies past
  // that edge, a is larger than e and span gives a bar wholly outside the view.
  const int a = map.timePixel(t), e = map.domainExtent();
  const int m = map.middle(), z = map.zero();
  int p = m;
  if (finite(v)) {
    p = map.valuePixel(v);
  } else if (map.vertical) {
    drawNanOrInfText(g, style.font, float(v), m + 2, a + 6, true);
  } else {
    drawNanOrInfText(g, style.font, float(v), a + 6, m - 2, false);
  }
  const auto bar = span(map.vertical, a, e, p, z);
  fillRect(bar.getX(), bar.getY(), bar.getWidth(), bar.getHeight());
  if (!isSelected(index)) return;
  // Grown by one pixel before the point; along the value axis as the horizontal and vertical
  // views have always drawn it.
  const bool positive = v > 0.0 || !finite(v);
  if (!map.vertical) {
    if (positive)
      highlight(a - 1, p - 1, (e - a) + 1, (z - p) + 2);
    else
      highlight(a - 1, z - 1, (e - a) + 1, (p - z) + 2);
  } else {
    if (positive)
      highlight(z - 1, a - 1, (p - z) + 1, (e - a) + 2);
    else
      highlight(p - 1, a - 1, (z - p) + 1, (e - a) + 2);
  }
}

void BpfRenderer::drawSteps() {
  const int n = points.size();
  if (n < 1) return;
  g.setColour(style.curve);
  const Range r = visibleRange(points, map);
  // r.last is at most n - 1, so reading point i + 1 in the loop stays inside the points.
  const int end = std::min(n, r.last);
  // When set, the loop writes the text of non-finite points inside crowded columns too; otherwise
  // only `step` and `lastStep` write one.
  const bool textEveryPoint = map.vertical && !style.multi;

  int runLength = 0;
  RunExtremes run;
  double t0, v0;
  points.get(r.first, t0, v0);
  int d0 = map.timePixel(t0);
  for (int i = r.first; i < end; ++i) {
    double t1, v1;
    points.get(i + 1, t1, v1);
    const int d1 = map.timePixel(t1);
    if (textEveryPoint && !finite(v0))
      drawNanOrInfText(g, style.font, float(v0), map.middle() + 2, d0 + 6, true);
    // Unlike drawCurve, two points on one pixel already form a run. With pixels 7, 7, 7, 12, the
    // three values become one line at 7, and the third point then draws its step from 7 to 12.
    if (d0 == d1) {
      if (runLength == 0) run.add(v0);
      run.add(v1);
      ++runLength;
    } else {
      if (runLength > 0) {
        runToZero(d0, run.any, run.lo, run.hi);
        runLength = 0;
        // The extremes have to be cleared with the length, or the next crowded column would
        // inherit this one's values.
        run = {};
      }
      step(isSelected(i), t0, v0, t1);
    }
    t0 = t1;
    v0 = v1;
    d0 = d1;
  }
  // A run can reach the end of the range without a change of pixel to close it; d0 is still its
  // column.
  if (runLength > 0) runToZero(d0, run.any, run.lo, run.hi);
  // With a single point the loop does not run at all, and this call draws the whole lane.
  if (end == n - 1) lastStep(n - 1);
}

// ---- peaks ------------------------------------------------------------------------------------

void BpfRenderer::peak(bool selected, double t, double v) {
  const int a = map.timePixel(t), m = map.middle(), z = map.zero();
  int p = m;
  if (finite(v)) {
    p = map.valuePixel(v);
  } else if (map.vertical) {
    drawNanOrInfText(g, style.font, float(v), m + 2, a, true);
  } else {
    drawNanOrInfText(g, style.font, float(v), a, m - 2, false);
  }
  valueLine(a, p, z);
  if (!selected) return;
  peakHighlight(a, p, z, v > 0.0);
}

void BpfRenderer::peakHighlight(int a, int p, int z, bool positive) {
  // Three pixels across the domain, centred on the peak, and one pixel beyond its tip. A
  // horizontal peak at a = 50 with p = 20 and z = 80 covers columns 49..51 and rows 19..80.
  if (!map.vertical) {
    if (positive)
      highlight(a - 1, p - 1, 3, (z - p) + 2);
    else
      highlight(a - 1, z - 1, 3, (p - z) + 2);
  } else {
    if (positive)
      highlight(z - 1, a - 1, (p - z) + 2, 3);
    else
      highlight(p - 1, a - 1, (z - p) + 2, 3);
  }
}

void BpfRenderer::drawPeaks() {
  const int n = points.size();
  if (n < 1) return;
  g.setColour(style.curve);
  const Range r = visibleRange(points, map);
  double t0, v0;
  points.get(r.first, t0, v0);
  int d0 = map.timePixel(t0);
  int groupStart = r.first;
  RunExtremes run;
  // The group's first value goes in at once; the loop adds only the values that follow on the same
  // pixel.
  run.add(v0);
  for (int i = r.first; i <= r.last; ++i) {
    double t1 = 0.0, v1 = 0.0;
    // After the last visible point there is no next one. A made-up pixel that differs from d0
    // closes the final group, so no drawing is needed after the loop.
    int d1 = d0 + 1;
    if (i < r.last) {
      points.get(i + 1, t1, v1);
      d1 = map.timePixel(t1);
    }
    // Skipping the rest leaves groupStart and d0 at the group's beginning until a point on another
    // pixel ends it.
    if (d1 == d0) {
      run.add(v1);
      continue;
    }
    // Points groupStart .. i share the pixel d0.
    if (groupStart == i) {
      peak(isSelected(i), t0, v0);
    } else {
      runToZero(d0, run.any, run.lo, run.hi);
      // The single view still marks every selected peak of a crowded column.
      if (!style.multi) {
        // Jumps to the first selected index of the group and stops after i, so the cost follows
        // the selected points in this column. It needs the selection in ascending order.
        auto it = std::lower_bound(selection.begin(), selection.end(), groupStart);
        for (; it != selection.end() && *it <= i; ++it) {
          double ts, vs;
          points.get(*it, ts, vs);
          peakHighlight(d0, map.valuePixel(vs), map.zero(), vs > 0.0);
        }
      }
    }
    // The next group begins with the point just read, so its value has to be in the fresh extremes
    // before the loop goes on.
    groupStart = i + 1;
    run = {};
    run.add(v1);
    t0 = t1;
    v0 = v1;
    d0 = d1;
  }
}

// ---- Moved selection --------------------------------------------------------------------------

BpfRenderer::Shift BpfRenderer::shiftOf(int dx, int dy, bool valueMoves) const {
  // A drag of dx = 5, dy = -3 gives dd = 5, dv = -3 in a horizontal view and dd = -3, dv = 5 in a
  // vertical one.
  return {map.vertical ? dy : dx, valueMoves ? (map.vertical ? dx : dy) : 0};
}

template <class Fn>
void BpfRenderer::forEachSelectedPoint(Fn fn) const {
  const int n = points.size();
  for (int i : selection) {
    // Checked before the read because Points::get indexes its list without a bounds check.
    if (i < 0 || i >= n) continue;
    double t, v;
    points.get(i, t, v);
    fn(i, t, v);
  }
}

void BpfRenderer::drawMovedCurve(bool drawPoints, int dx, int dy, bool valueMoves) {
  const int n = points.size();
  const Shift shift = shiftOf(dx, dy, valueMoves);
  const int dd = shift.dd, dv = shift.dv;
  const int m = map.middle();
  // Only finite values follow the value shift; the others stay in the middle of the lane, though
  // they still move along the domain.
  auto placed = [&](double v, bool moved) { return finite(v) ? map.valuePixel(v) + (moved ? dv : 0) : m; };
  forEachSelectedPoint([&](int s, double t, double v) {
    const int d = map.timePixel(t) + dd, y = placed(v, true);
    if (drawPoints && finite(v)) {
      // A 5-pixel dot with a 9-pixel ring, placed as `marker` places a selected point of size 5 at
      // thickness 1.
      const auto c = at(d - 2, y - 2), ring = at(d - 4, y - 4);
      g.fillEllipse(c.x, c.y, 5.0f, 5.0f);
      g.drawEllipse(ring.x, ring.y, 9.0f, 9.0f, 1.0f);
    }
    // The segment from the previous point is drawn here only if that point is not selected. A
    // selected one draws it as its own outgoing segment, so the line between two moved points
    // appears once.
    if (s >= 1 && !isSelected(s - 1) && finite(v)) {
      double tp, vp;
      points.get(s - 1, tp, vp);
      line(map.timePixel(tp), placed(vp, false), d, y, 1.0f);
    }
    if (s + 1 <= n - 1) {
      double tn, vn;
      points.get(s + 1, tn, vn);
      // The far end moves only if that point is selected too; otherwise the line stretches to
      // where it stands.
      const bool moved = isSelected(s + 1);
      line(d, y, map.timePixel(tn) + (moved ? dd : 0), placed(vn, moved), 1.0f);
    }
  });
}

void BpfRenderer::drawMovedSteps(int dx, int dy, bool valueMoves) {
  const int n = points.size();
  const Shift shift = shiftOf(dx, dy, valueMoves);
  const int z = map.zero();
  forEachSelectedPoint([&](int i, double t, double v) {
    const int d = map.timePixel(t) + shift.dd, y = map.valuePixel(v) + shift.dv;
    int end = map.domainExtent();
    if (i + 1 <= n - 1) {
      double tn, vn;
      points.get(i + 1, tn, vn);
      // The step ends where the next point will be, moved or not. A point dragged from 40 to 70
      // past an unselected one at 60 gives a bar from 60 to 70, since span accepts either order.
      end = map.timePixel(tn) + (isSelected(i + 1) ? shift.dd : 0);
    }
    g.fillRect(span(map.vertical, d, end, y, z));
  });
}

void BpfRenderer::drawMovedPeaks(int dx, int dy, bool valueMoves) {
  const Shift shift = shiftOf(dx, dy, valueMoves);
  const int z = map.zero();
  forEachSelectedPoint([&](int, double t, double v) {
    const int d = map.timePixel(t) + shift.dd, y = map.valuePixel(v) + shift.dv;
    // The far ends are left out, so this covers three domain pixels, d - 1 to d + 1. Sorting y and
    // z keeps the one-pixel margin outside the bar on whichever side of zero the peak ends up.
    const auto h = span(map.vertical, d - 1, d + 2, std::min(y, z) - 1, std::max(y, z) + 1);
    g.fillRoundedRectangle(h.toFloat(), 2.0f);
  });
}
