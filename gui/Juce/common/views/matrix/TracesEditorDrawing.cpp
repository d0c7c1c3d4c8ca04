// How the traces view paints: a cached traces image and a cached background, composed with the
// selection band, the foremost frame and the container's region selection. Frames denser than
// the pixels are drawn as one reduced bar (extremes and mean) per pixel column.
#include <algorithm>
#include <cmath>

#include "EditorContainer.h"
#include "TracesEditor.h"
#include "ZenkGuiInterfaceTraces.h"

namespace {

// Paints the traces into a cached image and lays the selection and the container's overlays on
// top. The data path splits in paintTraces: time-tagged tracks are read trace by trace through the
// table, sampled ones straight from the track's float buffer. Both end in drawSegment where frames
// are wide enough, or in drawBar where several share a pixel column. The paint routines expect the
// caller to hold the read bracket, as renderContentImage and exportAsPostScript do. Value and
// colour mapping come from the view's current ranges, so these must be measured before painting.
bool isFiniteValue(double v) { return std::isfinite(v); }

// A frame position held to what an int can count.
int frameIndex(double position) {
  // The negated test also catches NaN, which fails every comparison. Converting a float outside
  // the int range would be undefined, and at these limits the difference of two indexes, about
  // 2e9, still fits an int.
  if (!(position > -1e9)) return -1000000000;
  if (position > 1e9) return 1000000000;
  return int(position);
}

}  // namespace

void TracesEditor::renderContentImage() {
  const int w = getWidth(), h = getHeight();
  // The image starts transparent, so the cached background shows through between the traces.
  contentImage = juce::Image(juce::Image::ARGB, w, h, true);
  {
    // The inner scope ends the Graphics object, and with it the drawing into the image, before the
    // image is used. The data is locked only while the traces are read.
    juce::Graphics g(contentImage);
    lockData();
    paintTraces(g);
    unlockData();
  }
  createAndDrawRangeRulerBackground();
  contentDirty = false;
}

void TracesEditor::paint(juce::Graphics &g) {
  const int w = getWidth(), h = getHeight();
  if (w <= 0 || h <= 0) return;
  // The traces stay as they are while a range selection is dragged: only the band follows.
  const bool sized = contentImage.isValid() && contentImage.getWidth() == w && contentImage.getHeight() == h;
  // A wrong size forces a new image even during a selection drag. A change of data then waits:
  // contentDirty stays set, and the first paint after the drag redraws.
  if (!sized || (contentDirty && !selectingRange)) renderContentImage();
  drawBackgroundAndContent(g, backgroundImage, contentImage);
  paintSelection(g);
  drawForemostFrame(g);
  if (container && container->doRegionSelection(this)) container->drawRegionSelection(g, this);
}

void TracesEditor::paintSelection(juce::Graphics &g) {
  const double start = edges.start, end = edges.end;
  // An edge of -1 means there is no selected span.
  if (start == -1.0 || end == -1.0) return;
  int a, b;
  if (timeTagged()) {
    a = timeToPixel(start);
    b = timeToPixel(end);
  } else {
    // A sampled span includes its last frame, so the band runs to the start of the frame after it.
    // Start and end both at 3 cover frame 3 up to 4; without the added one the band would have no
    // width.
    a = framePixel(frameIndex(start));
    b = framePixel(double(frameIndex(end)) + 1.0);
  }
  // The edges may lie in either order, and the rectangle needs a width that is not negative.
  if (a > b) std::swap(a, b);
  const juce::Rectangle<int> band = isVertical() ? juce::Rectangle<int>(0, a, getWidth(), b - a)
                                                 : juce::Rectangle<int>(a, 0, b - a, getHeight());
  g.setColour(selectionColour);
  // The opacity must follow setColour, which would replace it.
  g.setOpacity(0.3f);
  g.fillRect(band);
}

void TracesEditor::exportAsPostScript(juce::Graphics &g) {
  lockData();
  // Draws directly into the target instead of copying the cached image, and leaves out the
  // selection band.
  paintTraces(g);
  unlockData();
}

void TracesEditor::paintTraces(juce::Graphics &g) {
  // A juxtaposed view fills its own background; otherwise the fill is fully transparent, leaving
  // what lies beneath visible.
  g.fillAll(isJuxtaposed() ? backgroundColour : backgroundColour.withAlpha(0.0f));
  if (tracesTable()) {
    const int n = traceCount();
    if (timeTagged())
      paintTimeTagged(g, n);
    else
      paintSampled(g, n);
  }
  // The grid comes last, over the traces, and is drawn even when there is no table.
  if (container) container->drawDomainRulerGrid(g, this);
}

// ---- Time-tagged tracks ------------------------------------------------------------------------

void TracesEditor::paintTimeTagged(juce::Graphics &g, int n) {
  const int length = frameCount();
  if (length <= 0) return;
  auto timeOf = [this](int frame) {
    double t0, t1;
    frameTimes(frame, &t0, &t1);
    return t0;
  };
  // Frame times ascend: the first frame at or after the near edge, less one, and the last frame
  // before the far edge, plus one or two, bound the frames that reach into the view.
  const double near = float(pixelToTime(0.0f)), far = float(pixelToTime(float(domainExtent())));
  // With frames at 0, 10, 20 and 30 and a view from 12 to 25, the first search stops at frame 2
  // and one is taken off: frame 1 starts before the view but reaches into it.
  int lo = 0, hi = length;
  while (lo < hi) {
    const int mid = lo + (hi - lo) / 2;
    if (timeOf(mid) >= near)
      hi = mid;
    else
      lo = mid + 1;
  }
  // When all frames start before the near edge, only the last one can still reach into the view.
  const int first = lo < length ? juce::jmax(0, lo - 1) : length - 1;
  lo = 0, hi = length;
  while (lo < hi) {
    const int mid = lo + (hi - lo) / 2;
    if (timeOf(mid) < far)
      lo = mid + 1;
    else
      hi = mid;
  }
  const int before = juce::jmax(0, lo - 1);
  // In the same example the last frame before 25 is frame 2; adding two gives 4, which is held to
  // the last index, 3.
  const int last = juce::jmin(length - 1, before + 1 < length ? before + 2 : before + 1);

  // The pairing tables matter only with an index column. They still hold rows from the previous
  // painting, which must not be matched against this one's frames.
  if (indexColumn >= 0 && tracesTable()->clear_hashtable) {
    tracesTable()->clear_hashtable(object, data, currentRows);
    tracesTable()->clear_hashtable(object, data, nextRows);
  }
  int runStart = -1, runCount = 0;
  for (int i = first; i <= last; ++i) {
    if (runStart < 0) runStart = i, runCount = 0;
    double t0, t1;
    frameTimes(i, &t0, &t1);
    // A frame whose two times round to the same pixel is only counted here, and drawing is put off
    // until the run ends.
    if (timeToPixel(t0) == timeToPixel(t1)) {
      ++runCount;
      continue;
    }
    // If frames 10 to 13 fall within a pixel each and 14 does not, runCount is 4 on reaching 14.
    // The bar then covers 10 to 14, and a new run starts at 15.
    if (runCount > 2) {
      drawTimeTaggedTracesForInterval(g, runStart, runCount, n);
      runStart = -1;
      continue;
    }
    for (int k = 0; k < n; ++k) {
      Segment s;
      if (readTrace(i, k, s)) drawSegment(g, s);
    }
    runStart = -1;
    if (indexColumn >= 0) {
      // Frame i + 1 is read next, so its table becomes the current one, and the other is emptied
      // to take the frame after it.
      std::swap(currentRows, nextRows);
      if (tracesTable()->clear_hashtable) tracesTable()->clear_hashtable(object, data, nextRows);
    }
  }
}

void TracesEditor::drawSegment(juce::Graphics &g, Segment s) {
  // The segment is a copy, so its thicknesses can be adjusted here. A step needs only its starting
  // value, while a line needs both ends to be finite.
  if (!isFiniteValue(s.u0)) return;
  s.h0 = TracesRules::bandThickness(s.h0);
  s.h1 = TracesRules::bandThickness(s.h1);
  if (shape != stepsShape) {
    if (isFiniteValue(s.u1)) drawLinesTrace(g, s);
  } else {
    drawStepsTrace(g, s.t0, s.t1, s.u0, s.c0, s.h0);
  }
}

void TracesEditor::drawLinesTrace(juce::Graphics &g, const Segment &s) {
  const juce::Colour k0 = colourOf(s.c0), k1 = colourOf(s.c1);
  const float x0 = float(timeToPixel(s.t0));
  float x1 = float(timeToPixel(s.t1));
  // A segment within one pixel is widened to one, or it would have no length to draw.
  if (x1 == x0) x1 = x0 + 1.0f;
  const float y0 = float(valueToPixel(s.u0)), y1 = float(valueToPixel(s.u1));
  const juce::Point<float> a = at(x0, y0), b = at(x1, y1);
  // Written as a negated test so that NaN counts as thin too. The start alone decides: a segment
  // that starts without thickness is a plain line.
  const bool thin = !(s.h0 > 0.0);
  const int top0 = valueToPixel(s.u0 + s.h0 / 2), bottom0 = valueToPixel(s.u0 - s.h0 / 2);
  const int top1 = valueToPixel(s.u1 + s.h1 / 2), bottom1 = valueToPixel(s.u1 - s.h1 / 2);
  // A band whose edges round to the same pixel at both ends would enclose no area, so a line is
  // drawn to keep it visible.
  if (thin || (top0 == bottom0 && top1 == bottom1)) {
    g.setColour(k0);
    g.drawLine(a.x, a.y, b.x, b.y);
    return;
  }
  juce::Path band;
  // The corners go round the outline, along the top and back along the bottom; another order would
  // make the shape cross itself.
  band.startNewSubPath(at(x0, float(top0)));
  band.lineTo(at(x1, float(top1)));
  band.lineTo(at(x1, float(bottom1)));
  band.lineTo(at(x0, float(bottom0)));
  band.closeSubPath();
  // The gradient runs from the start point to the end point of the centre line. Without it the
  // start's colour fills the whole band.
  if (foregroundColorGradient)
    g.setGradientFill(juce::ColourGradient(k0, a, k1, b, false));
  else
    g.setColour(k0);
  g.fillPath(band);
}

void TracesEditor::drawStepsTrace(juce::Graphics &g, double t0, double t1, double u0, double c0, double h0) {
  const juce::Colour k = colourOf(c0);
  const float x0 = float(timeToPixel(t0));
  float x1 = float(timeToPixel(t1));
  if (x1 == x0) x1 = x0 + 1.0f;
  // The starting value is held across the whole span, so the next frame's value plays no part.
  const float y = float(valueToPixel(u0));
  g.setColour(k);
  if (h0 > 0.0) {
    const float top = float(valueToPixel(u0 + h0 / 2)), bottom = float(valueToPixel(u0 - h0 / 2));
    g.fillRect(juce::Rectangle<float>(at(x0, top), at(x1, bottom)));
    // In a band more than 4 pixels high the centre line is darkened to stand out; in a lower one
    // it keeps the band's colour.
    if (std::abs(bottom - top) > 4.0f) g.setColour(k.darker(0.4f));
  }
  const juce::Point<float> a = at(x0, y), b = at(x1, y);
  g.drawLine(a.x, a.y, b.x, b.y);
}

void TracesEditor::drawBar(juce::Graphics &g, int pixel, double max, double min, double mean,
                           double meanColour, bool hasNext, double nextMax, double nextMin, double nextMean) {
  const juce::Colour k = colourOf(meanColour);
  const float x = float(pixel);
  const float pMax = float(valueToPixel(max)), pMin = float(valueToPixel(min)),
              pMean = float(valueToPixel(mean));
  auto line = [&g, this](juce::Point<float> a, juce::Point<float> b) { g.drawLine(a.x, a.y, b.x, b.y); };
  // The line between the extremes is drawn first and lighter, so that the marks for mean, maximum
  // and minimum lie over it.
  g.setColour(k.brighter(0.5f));
  line(at(x, pMax), at(x, pMin));
  g.setColour(k);
  // Without a next bar the marks are flat and one pixel long, and the three next values are not
  // used. Otherwise each mark slopes to its counterpart in the next bar, which joins the bars into
  // continuous curves.
  if (shape == stepsShape || !hasNext) {
    for (float p : {pMean, pMax, pMin}) line(at(x, p), at(x + 1.0f, p));
    return;
  }
  line(at(x, pMean), at(x + 1.0f, float(valueToPixel(nextMean))));
  line(at(x, pMax), at(x + 1.0f, float(valueToPixel(nextMax))));
  line(at(x, pMin), at(x + 1.0f, float(valueToPixel(nextMin))));
}

void TracesEditor::drawTimeTaggedTracesForInterval(juce::Graphics &g, int a, int count, int n) {
  const int length = frameCount();
  double ta, tb;
  frameTimes(a, &ta, &tb);
  // The whole run is drawn at the pixel of its first frame.
  const int x = timeToPixel(ta);
  for (int k = 0; k < n; ++k) {
    // Only the frames that hold the trace count: a trace absent from some frames of the run (a
    // partial that starts or ends there) is not drawn down to 0 nor averaged with 0.
    Segment s;
    // A failed read leaves any false, and the first later frame that holds the trace then supplies
    // the starting extremes.
    bool any = readTrace(a, k, s);
    s.h0 = TracesRules::bandThickness(s.h0);
    double max = s.u0 + s.h0 / 2, min = s.u0 - s.h0 / 2, sum = 0.0, colourSum = 0.0;
    int held = 0;
    // The upper limit is inclusive: count frames follow frame a, so the frame that ended the run
    // belongs to the bar.
    for (int w = a + 1; w <= a + count && w < length; ++w) {
      Segment o;
      if (!readTrace(w, k, o)) continue;
      o.h0 = TracesRules::bandThickness(o.h0);
      if (!any) max = o.u0 + o.h0 / 2, min = o.u0 - o.h0 / 2, any = true;
      max = std::max(max, o.u0 + o.h0 / 2);
      min = std::min(min, o.u0 - o.h0 / 2);
      sum += o.u0;
      colourSum += o.c0;
      ++held;
    }
    if (!any) continue;
    // Dividing by held keeps absent frames out of the mean. A trace found in frame a alone uses
    // that point's own value and colour.
    const double mean = held > 0 ? sum / held : s.u0, meanColour = held > 0 ? colourSum / held : s.c0;
    // A NaN in a later frame can pass unnoticed through std::max and std::min, but it remains in
    // the sum, so testing the mean catches it.
    if (!isFiniteValue(max) || !isFiniteValue(min) || !isFiniteValue(mean)) continue;
    // "lines" joins the bar to the trace's next point; a trace without one gets the ticks alone.
    Segment o;
    const bool hasNext = shape != stepsShape && a + count + 1 < length && readTrace(a + count + 1, k, o);
    o.h0 = TracesRules::bandThickness(o.h0);
    const double nextMax = o.u0 + o.h0 / 2, nextMin = o.u0 - o.h0 / 2, nextMean = o.u0;
    if (hasNext && (!isFiniteValue(nextMax) || !isFiniteValue(nextMin) || !isFiniteValue(nextMean))) continue;
    drawBar(g, x, max, min, mean, meanColour, hasNext, nextMax, nextMin, nextMean);
  }
}

// ---- Sampled tracks ------------------------------------------------------------------------------

void TracesEditor::paintSampled(juce::Graphics &g, int n) {
  const int size = domainExtent();
  const int length = frameCount();
  if (size <= 0 || length <= 0 || !tracesTable()->get_ptr) return;
  const float p0 = framePosition(0.0f), p1 = framePosition(float(size));
  // An unusable scale (no length, zoom or step) places no frame.
  if (!std::isfinite(p0) || !std::isfinite(p1)) return;
  // One extra frame on each side keeps the segments that cross the view's edges.
  const int from = frameIndex(p0) - 1, to = frameIndex(p1) + 1;
  // For positions 0 to 1000 across 500 pixels, from is -1 and to is 1001, giving 1002 / 500 =
  // 2.004 frames per pixel.
  const float framesPerPixel = float(to - from) / float(size);
  int frameSize = 0, columns = 0;
  float *values = nullptr;
  tracesTable()->get_ptr(object, data, &frameSize, &columns, &values);
  // The buffer is read by index below, so each frame must be large enough for n rows of columns
  // values; otherwise nothing is drawn.
  if (values && columns > 0 && frameSize >= n * columns) {
    const int first = juce::jmax(from, 0), last = juce::jmin(to, length - 1);
    if (first <= last && TracesRules::sampledReduced(framesPerPixel)) {
      const int firstPixel = framePixel(first), lastPixel = framePixel(last);
      double position = first;
      for (int pixel = juce::jmax(firstPixel, -1); pixel <= juce::jmin(lastPixel, size + 1); ++pixel) {
        // The fractional position is carried along and rounded for each pixel. At 2.5 frames per
        // pixel from frame 0 the bars start at frames 0, 3, 5 and 8, so rounding errors do not add
        // up.
        const int start = int(position + 0.5);
        if (start >= length) break;
        drawTracesIntervalForPixel(g, pixel, framesPerPixel, start, frameSize, columns, values, n, length);
        position += framesPerPixel;
      }
    } else if (first <= last) {
      auto read = [&](int frame, int row, int column) {
        // A column the track lacks reads as 0, so a missing thickness gives thin lines.
        if (column < 0 || column >= columns) return 0.0;
        // Values lie frame by frame, then row by row. The index is computed in 64 bits because
        // 3,000,000 frames of 1000 values already exceed an int.
        return double(values[int64_t(frame) * frameSize + int64_t(row) * columns + column]);
      };
      const int vc = juce::jmax(valueColumn, 0);
      // Each segment joins frame f - 1 to f, so the loop starts one past the first frame.
      for (int f = first + 1; f <= last; ++f)
        for (int k = 0; k < n; ++k) {
          Segment s;
          // Frame numbers become domain positions here, because drawSegment maps with timeToPixel.
          // With step 10 and offset 2, the segment from frame 0 to 1 runs from 20 to 30.
          s.t0 = ((f - 1) + offset) * step;
          s.t1 = (f + offset) * step;
          s.u0 = read(f - 1, k, vc), s.u1 = read(f, k, vc);
          s.c0 = read(f - 1, k, colorColumn), s.c1 = read(f, k, colorColumn);
          s.h0 = read(f - 1, k, thicknessColumn), s.h1 = read(f, k, thicknessColumn);
          drawSegment(g, s);
        }
    }
  }
  // Reached whether or not the buffer could be used, so each get_ptr above is matched by its
  // release.
  if (tracesTable()->release_ptr) tracesTable()->release_ptr(object, data);
}

void TracesEditor::drawTracesIntervalForPixel(juce::Graphics &g, int pixel, float framesPerPixel, int start,
                                              int frameSize, int columns, const float *values, int n,
                                              int length) {
  // A bar reads whole frames: 2.5 frames per pixel gives a chunk of 2.
  const int chunk = int(framesPerPixel);
  auto read = [&](int frame, int row, int column) {
    if (column < 0 || column >= columns) return 0.0;
    return double(values[int64_t(frame) * frameSize + int64_t(row) * columns + column]);
  };
  const int vc = juce::jmax(valueColumn, 0);
  const bool thick = thicknessColumn >= 0 && thicknessColumn < columns;
  struct Summary {
    double max = 0, min = 0, mean = 0, meanColour = 0;
  };
  auto summarise = [&](int from, int k) {
    Summary s;
    if (chunk <= 0 || from >= length) return s;
    // The last chunk may pass the end of the track, so reading stops at length.
    const int end = juce::jmin(from + chunk, length);
    bool firstOne = true;
    double sum = 0, colourSum = 0;
    for (int f = from; f < end; ++f) {
      const double u = read(f, k, vc),
                   w = thick ? TracesRules::bandThickness(read(f, k, thicknessColumn)) / 2 : 0.0;
      // The extremes start from the first frame and not from 0, which would stretch the bar of a
      // wholly positive trace down to 0. Values 3 and 5 with a half thickness of 1 give a maximum
      // of 6 and a minimum of 2.
      if (firstOne) s.max = u + w, s.min = u - w, firstOne = false;
      s.max = std::max(s.max, u + w);
      s.min = std::min(s.min, u - w);
      sum += u;
      colourSum += read(f, k, colorColumn);
    }
    s.mean = sum / chunk;
    s.meanColour = colourSum / chunk;
    return s;
  };
  const int next = int(start + framesPerPixel);
  // "lines" joins each bar to the next pixel's; the last one gets the ticks alone.
  const bool hasNext = shape != stepsShape && double(length) > double(start) + framesPerPixel;
  for (int k = 0; k < n; ++k) {
    const Summary s = summarise(start, k);
    // A trace with an unusable extreme or mean is left out at this pixel only; the other traces
    // are still drawn.
    if (!isFiniteValue(s.max) || !isFiniteValue(s.min) || !isFiniteValue(s.mean)) continue;
    Summary o;
    if (hasNext) {
      o = summarise(next, k);
      if (!isFiniteValue(o.max) || !isFiniteValue(o.min) || !isFiniteValue(o.mean)) continue;
    }
    drawBar(g, pixel, s.max, s.min, s.mean, s.meanColour, hasNext, o.max, o.min, o.mean);
  }
}
