// The waveform renderers. Samples, indexes and the walk's positions are doubles, so that long
// sounds draw every column; pixel conversions go through WaveMapping's guarded ones.
#include "WaveRenderer.h"

#include <algorithm>
#include <cmath>

#include "WaveSummary.h"

namespace {

// Indexes beyond this are far outside any series a view can hold, and still exact as doubles.
constexpr double kIndexLimit = 1.0e15;

double clampIndex(double i) { return std::isfinite(i) ? std::clamp(i, -kIndexLimit, kIndexLimit) : 0.0; }

bool finite(double v) { return std::isfinite(v); }

// The walk over pixel columns: column p shows the samples the mapping places there,
// [firstSampleAt(p), firstSampleAt(p + 1)), the same samples a press at p picks from, never
// before sample 0. Columns that hold no sample of the data (a view that begins before the data)
// are not drawn, so the wave starts at the column of its first sample. The walk ends after the
// last column, or at the first column that reaches the end of the data, cut there and drawn last.
template <class Visit>
void walkColumns(const WaveMapping &m, int columns, int64_t size, Visit visit) {
  // No data: the first column shows the value 0 of an empty range.
  if (size <= 0) {
    if (columns > 0) visit(0, 0, 0);
    return;
  }
  double next = m.firstSampleAt(0);
  for (int p = 0; p < columns; ++p) {
    const double from = next;
    next = m.firstSampleAt(p + 1);
    if (next <= 0.0 || next <= from) continue;
    const int64_t a = from > 0.0 ? int64_t(from) : 0;
    if (a >= size) return;
    if (next >= double(size)) {
      visit(p, a, size);
      return;
    }
    visit(p, a, int64_t(next));
  }
}

class Walker {
 public:
  explicit Walker(const WaveRenderer::Request &r) : r(r), m(r.map) {}

  WaveReduction reduce(int64_t a, int64_t b, bool withRms) const {
    if (r.summary) return r.summary->reduce(a, b, withRms);
    return WaveSummary::reduceDirect(r.values, r.size, r.stride, a, b, withRms);
  }
  double sample(int64_t i) const { return double(r.values[i * r.stride]); }
  int pixV(double v) const { return m.valuePixel(v); }
  int pixD(int64_t i) const { return m.samplePixel(double(i)); }
  // The higher- and lower-valued of two value pixels.
  int higher(int a, int b) const { return m.vertical ? std::max(a, b) : std::min(a, b); }
  int lower(int a, int b) const { return m.vertical ? std::min(a, b) : std::max(a, b); }
  int baseEdge() const { return m.vertical ? m.laneStart : m.laneStart + m.laneSize; }

  const WaveRenderer::Request &r;
  const WaveMapping &m;
};

void drawZeroOrBasePeaks(WaveCanvas &c, const Walker &w, const WaveRenderer::Range &range, bool toBase) {
  const WaveRenderer::Request &r = w.r;
  const int S = r.map.domainExtent;
  const int z = toBase ? w.baseEdge() : w.pixV(0.0);
  const double spp = range.samplesPerPixel;
  // One figure from the value's pixel to z (the zero pixel or the base edge).
  auto rectFor = [&](int d, int dExtent, int pv) {
    if (toBase) {
      if (r.map.vertical)
        c.rect(d, z, dExtent, pv - z);
      else
        c.rect(d, pv, dExtent, z - pv);
    } else {
      c.rect(d, std::min(pv, z), dExtent, std::abs(pv - z));
    }
  };
  if (spp > 1.5) {
    walkColumns(r.map, S, r.size, [&](int p, int64_t a, int64_t b) {
      const WaveReduction red = w.reduce(a, b, false);
      double v = red.maximum;
      if (!toBase && std::abs(red.minimum) > std::abs(red.maximum)) v = red.minimum;
      if (!finite(v)) return;
      c.line(p, w.pixV(v), p, z, 1);
    });
  } else if (spp >= 1.0) {
    for (int64_t i = range.first; i <= range.last; ++i) {
      const double v = w.sample(i);
      if (!finite(v)) continue;
      const int d = w.pixD(i);
      c.line(d, w.pixV(v), d, z, 1);
    }
  } else if (spp > 0.0) {
    for (int64_t i = range.first; i <= range.last; ++i) {
      const double v = w.sample(i);
      if (!finite(v)) continue;
      const int d = w.pixD(i);
      rectFor(d, w.pixD(i + 1) - d, w.pixV(v));
    }
  } else {
    // Less than one sample interval in view: the sample under it fills the view.
    const double i = range.iStart;
    if (r.size > 0 && i >= 0.0 && i < double(r.size)) {
      const double v = w.sample(int64_t(i));
      if (finite(v)) rectFor(0, S, w.pixV(v));
    }
  }
}

void drawPoints(WaveCanvas &c, const Walker &w, const WaveRenderer::Range &range) {
  const WaveRenderer::Request &r = w.r;
  const int t = std::max(1, r.lineThickness);
  if (!(range.samplesPerPixel <= 1.5)) {
    walkColumns(r.map, r.map.domainExtent, r.size, [&](int p, int64_t a, int64_t b) {
      const WaveReduction red = w.reduce(a, b, false);
      if (finite(red.maximum)) c.line(p, w.pixV(red.maximum), p + 1, w.pixV(red.maximum), t);
      if (finite(red.minimum)) c.line(p, w.pixV(red.minimum), p + 1, w.pixV(red.minimum), t);
    });
    return;
  }
  for (int64_t i = range.first; i <= range.last; ++i) {
    const double v = w.sample(i);
    if (!finite(v)) continue;
    const int pv = w.pixV(v);
    // A sample sharing its pixel with the next one still shows, as a one-pixel dot.
    const int d0 = w.pixD(i);
    c.line(d0, pv, std::max(w.pixD(i + 1), d0 + 1), pv, t);
  }
}

void drawPolyline(WaveCanvas &c, const Walker &w, const WaveRenderer::Range &range) {
  const int t = std::max(1, w.r.lineThickness);
  for (int64_t i = range.first; i < range.last; ++i) {
    const double v0 = w.sample(i), v1 = w.sample(i + 1);
    if (!finite(v0) || !finite(v1)) continue;
    const int d0 = w.pixD(i), p0 = w.pixV(v0);
    c.line(d0, p0, w.pixD(i + 1), w.pixV(v1), t);
    if (t > 1) c.disc(d0 - t / 2, p0 - t / 2, t);
  }
}

// The bars of dense "lines": each column's bar reaches the previous column's extremes, joined to
// the previous bar's ends; the mean band likewise.
void drawBars(WaveCanvas &c, const Walker &w, const WaveRenderer::Range &range) {
  const WaveRenderer::Request &r = w.r;
  const double spp = range.samplesPerPixel;
  const int t = std::max(1, r.lineThickness);
  const bool mean = r.drawMean;
  const bool band = mean && spp > 10.0;
  const bool thickJoints = t > 1 && spp <= 10.0;

  // The seed: the samples of the column before the first one (zeros when it holds none), unless
  // the data ends before the first column.
  const double seedFrom = r.map.firstSampleAt(-1), seedTo = r.map.firstSampleAt(0);
  int seedMax = 0, seedMin = 0, seedR = 0, seedN = 0;
  if (seedTo <= double(range.last) + 1.0) {
    const int64_t a0 = seedFrom > 0.0 ? int64_t(seedFrom) : 0;
    const int64_t b0 = seedTo > 0.0 ? int64_t(seedTo) : 0;
    const WaveReduction red = a0 < b0 ? w.reduce(a0, b0, mean) : WaveReduction{0.0, 0.0, 0.0};
    // A seed that is not finite starts from pixel 0, so the first bar joins from the edge.
    if (finite(red.maximum) && finite(red.minimum) && finite(red.rms)) {
      seedMax = w.pixV(red.maximum);
      seedMin = w.pixV(red.minimum);
      seedR = w.pixV(red.rms);
      seedN = w.pixV(-red.rms);
    }
  }
  int rawMax = seedMax, rawMin = seedMin, top = seedMax, bottom = seedMin;
  int rawR = seedR, rawN = seedN, bandTop = seedR, bandBottom = seedN;

  walkColumns(r.map, r.map.domainExtent, r.size, [&](int p, int64_t a, int64_t b) {
    const WaveReduction red = w.reduce(a, b, mean);
    if (!finite(red.maximum) || !finite(red.minimum) || !finite(red.rms)) return;
    const int pMax = w.pixV(red.maximum), pMin = w.pixV(red.minimum);
    const int newTop = w.higher(pMax, rawMax), newBottom = w.lower(pMin, rawMin);
    c.setColour(r.colour);
    c.bar(p, newTop, newBottom);
    if (thickJoints) {
      c.disc(p - 1 - t / 2, top - t / 2, t);
      c.disc(p - 1 - t / 2, bottom - t / 2, t);
    }
    const int jw = thickJoints ? t : 1;
    c.line(p - 1, top, p, newTop, jw);
    c.line(p - 1, bottom, p, newBottom, jw);
    rawMax = pMax;
    rawMin = pMin;
    top = newTop;
    bottom = newBottom;
    if (!band) return;
    const int pR = w.pixV(red.rms), pN = w.pixV(-red.rms);
    const int newBandTop = w.higher(pR, rawR), newBandBottom = w.lower(pN, rawN);
    c.setColour(r.meanFill);
    c.bar(p, newBandTop, newBandBottom);
    c.setColour(r.meanEdge);
    c.line(p - 1, bandTop, p, newBandTop, 1);
    c.line(p - 1, bandBottom, p, newBandBottom, 1);
    rawR = pR;
    rawN = pN;
    bandTop = newBandTop;
    bandBottom = newBandBottom;
  });
}

}  // namespace

static_assert(std::string_view(editorViewKinds[editorKind_wave].shapes) ==
                  editorViewKinds[editorKind_multiwave].shapes,
              "the wave views share their shapes");

int WaveRenderer::shapeFromName(const juce::String &name) {
  return editorWordIndex(editorViewKinds[editorKind_wave].shapes, name.toStdString());
}

juce::String WaveRenderer::shapeName(int shape) {
  return juce::String(std::string(editorWordAt(editorViewKinds[editorKind_wave].shapes, shape)));
}

WaveRenderer::Range WaveRenderer::rangeOf(const Request &r) {
  Range range;
  const int S = r.map.domainExtent;
  const double iStart = clampIndex(std::trunc(r.map.indexAt(0.0)));
  const double iEnd = clampIndex(std::trunc(r.map.indexAt(double(S))));
  const bool wide = r.shape == peaks || r.shape == zeropeaks ? false
                    : r.shape == points                      ? r.widePoints
                                                             : true;
  range.iStart = iStart;
  range.lo = wide ? iStart - 1.0 : iStart;
  range.hi = wide ? iEnd + 1.0 : iEnd;
  range.first = int64_t(std::max(range.lo, 0.0));
  range.last = range.hi < double(r.size) ? int64_t(range.hi) : r.size - 1;
  range.samplesPerPixel = S > 0 ? (range.hi - range.lo) / double(S) : 0.0;
  return range;
}

void WaveRenderer::render(WaveCanvas &canvas, const Request &r) {
  if (r.map.domainExtent <= 0 || !r.map.mapsSamples()) return;
  Request request = r;
  if (!request.values) request.size = 0;
  const Walker w(request);
  const Range range = rangeOf(request);
  canvas.setColour(request.colour);
  switch (request.shape) {
    case peaks:
      drawZeroOrBasePeaks(canvas, w, range, true);
      break;
    case zeropeaks:
      drawZeroOrBasePeaks(canvas, w, range, false);
      break;
    case points:
      drawPoints(canvas, w, range);
      break;
    default:
      if (range.samplesPerPixel <= 2.0)
        drawPolyline(canvas, w, range);
      else
        drawBars(canvas, w, range);
  }
}
