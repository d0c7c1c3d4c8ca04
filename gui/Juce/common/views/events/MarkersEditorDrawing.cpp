// How the markers view paints: a cached markers image and a cached background, composed with the
// foremost frame, the overlay of the gesture under way and the container's region selection.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "EditorContainer.h"
#include "MarkersEditor.h"
#include "ZenkGuiInterfaceMarkers.h"

namespace {

juce::String format7(double v) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.7g", v);
  return juce::String(buffer);
}

// The dashed line JUCE draws one pixel wide, two pixels on and two off, with its very dashes: a
// dash from pixel edge to pixel edge short of the line's end covers whole pixels and is filled as
// a rectangle; any other (the last, which JUCE's renderer covers not quite whole at the view's
// edge) goes through the same low-level line JUCE's dashed line takes. A path per dash cost tens
// of microseconds a marker.
void drawDashedEnd(juce::Graphics &g, juce::Line<float> line, bool alongX) {
  const juce::Point<double> delta((line.getEnd() - line.getStart()).toDouble());
  const double length = delta.getDistanceFromOrigin();
  if (length < 0.1) return;
  const double onePixel = 1.0 / length;
  const float dash = 2.0f, end = alongX ? line.getEndX() : line.getEndY();
  juce::RectangleList<int> whole;
  bool on = false;
  for (double alpha = 0.0; alpha < 1.0;) {
    const double last = alpha;
    alpha += dash * onePixel;
    on = !on;
    if (!on) continue;
    const juce::Line<float> piece(line.getStart() + (delta * last).toFloat(),
                                  line.getStart() + (delta * juce::jmin(1.0, alpha)).toFloat());
    const float a = alongX ? piece.getStartX() : piece.getStartY();
    const float b = alongX ? piece.getEndX() : piece.getEndY();
    const float across = alongX ? piece.getStartY() : piece.getStartX();
    if (b < end && a == std::floor(a) && b == std::floor(b) && across - 0.5f == std::floor(across)) {
      const int from = int(a), to = int(b), at = int(std::floor(across));
      if (to > from)
        whole.addWithoutMerging(alongX ? juce::Rectangle<int>(from, at, to - from, 1)
                                       : juce::Rectangle<int>(at, from, 1, to - from));
    } else {
      g.getInternalContext().drawLine(piece);
    }
  }
  g.fillRectList(whole);
}

}  // namespace

void MarkersEditor::renderContentImage() {
  const int w = getWidth(), h = getHeight();
  if (w <= 0 || h <= 0) {
    contentImage = juce::Image();
    return;
  }
  contentImage = juce::Image(juce::Image::ARGB, w, h, true);
  {
    juce::Graphics g(contentImage);
    g.fillAll(isJuxtaposed() ? backgroundColour : backgroundColour.withAlpha(0.0f));
    if (container) container->drawDomainRulerGrid(g, this);
    lockData();
    reachKnown = false;
    // The markers table is always index-based; a table that is not has no other path here.
    if (markersTable() && (!markersTable()->is_vector || markersTable()->is_vector(object, data)))
      drawMarkersAsVector(g);
    unlockData();
  }
  createAndDrawRangeRulerBackground();
  contentDirty = false;
}

void MarkersEditor::paint(juce::Graphics &g) {
  const int w = getWidth(), h = getHeight();
  if (w <= 0 || h <= 0) return;
  // A stale markers image is kept while a rubber band or a move is under way.
  if (contentImage.isValid() && contentDirty && !rubberBandActive && !moveActive)
    contentImage = juce::Image();
  if (contentImage.isNull()) renderContentImage();
  drawBackgroundAndContent(g, backgroundImage, contentImage);
  drawForemostFrame(g);

  const bool vertical = isVertical();
  if (rubberBandActive) {
    g.setColour(selectionColour);
    g.setOpacity(0.3f);
    g.fillRect(selectionBounds);
  } else if (moveActive) {
    g.setColour(selectionColour);
    g.setFont(markersFont);
    if (!vertical) {
      lockData();
      const bool known = draggedIndex >= 0 && draggedIndex < dataSize();
      const double time = known ? timeAt(draggedIndex) : 0.0;
      unlockData();
      if (known) drawValueText(g, pixelToTime(float(timeToPixel(time) + dragDeltaX)));
    }
    g.setOpacity(0.3f);
    lockData();
    drawPreviews(g);
    unlockData();
  } else if (positionChanging) {
    g.setColour(selectionColour);
    g.setFont(markersFont);
    if (!vertical) drawValueText(g, pixelToTime(float(positionX)));
  }
  if (container && container->doRegionSelection(this)) container->drawRegionSelection(g, this);
}

void MarkersEditor::drawValueText(juce::Graphics &g, double value) {
  g.drawText(format7(value), 2, 2, getWidth() - 4, 10, juce::Justification::centredLeft, true);
}

void MarkersEditor::exportAsPostScript(juce::Graphics &g) {
  g.fillAll(isJuxtaposed() ? backgroundColour : backgroundColour.withAlpha(0.0f));
  if (container) container->drawDomainRulerGrid(g, this);
  lockData();
  drawMarkersAsVector(g);
  unlockData();
}

void MarkersEditor::drawMarkersAsVector(juce::Graphics &g) {
  const VisibleRange range = visibleRange();
  const int n = dataSize();
  g.setColour(foregroundColour);
  g.setFont(markersFont);
  int textEdge = 0;
  const int last = juce::jmin(range.last, n - 1);
  const juce::Array<int> &selected = selectedIndexes.indexes();
  for (int i = range.first; i <= last;) {
    // The markers on one pixel line are drawn once, as the last selected of them or the last: the
    // end of the line's run is found by doubling steps, then by bisection.
    const int x = timeToPixel(timeAt(i));
    auto beyond = [&](int k) { return timeToPixel(timeAt(k)) > x; };
    int known = i, probe = i + 1;
    for (int step = 2; probe <= last && !beyond(probe); step *= 2) known = probe, probe = known + step;
    int lo = known + 1, hi = juce::jmin(probe, last + 1);
    while (lo < hi) {
      const int mid = lo + (hi - lo) / 2;
      if (beyond(mid))
        hi = mid;
      else
        lo = mid + 1;
    }
    int shown = lo - 1;
    const int *s = std::upper_bound(selected.begin(), selected.end(), shown);
    if (s != selected.begin() && *(s - 1) >= i) shown = *(s - 1);
    Marker m;
    if (readMarker(shown, m)) drawMarker(g, shown, m, textEdge);
    i = lo;
  }
}

void MarkersEditor::drawTextBox(juce::Graphics &g, juce::Rectangle<int> box, bool selected, bool covers) {
  if (!selected && !covers) return;
  g.setColour(selected ? (covers ? selectionColour.withAlpha(1.0f) : selectedMarkerColour)
                       : backgroundColour.withAlpha(1.0f));
  g.fillRect(box);
  g.setColour(foregroundColour);
}

void MarkersEditor::drawRotatedText(juce::Graphics &g, const juce::String &text, int x, int y, int width) {
  juce::GlyphArrangement glyphs;
  glyphs.addFittedText(markersFont, text, 0.0f, -markersFont.getAscent(), float(juce::jmax(1, width)),
                       markersFont.getHeight(), juce::Justification::centredLeft, 1);
  glyphs.draw(
      g, juce::AffineTransform::rotation(juce::MathConstants<float>::halfPi).translated(float(x), float(y)));
}

void MarkersEditor::drawMarker(juce::Graphics &g, int index, const Marker &m, int &textEdge) {
  const bool vertical = isVertical();
  const int across = vertical ? getWidth() : getHeight();
  // A band along the domain axis from `at`, `length` long, over the whole view across it.
  auto span = [&](int at, int length) {
    return vertical ? juce::Rectangle<int>(0, at, across, length)
                    : juce::Rectangle<int>(at, 0, length, across);
  };
  const int t = juce::jmax(1, lineThickness);
  const int half = (t - 1) / 2;
  const int fontH = int(markersFont.getHeight());
  const bool selected = selectedIndexes.contains(index);
  const int x = timeToPixel(m.time);

  if (m.duration > 0.0) {
    g.setColour(selected ? selectedMarkerColour : durationColour);
    g.fillRect(span(x, timeToPixel(m.time + m.duration) - x));
    g.setColour(foregroundColour);
  }
  if (m.offset != 0.0) {
    const int xo = timeToPixel(m.time + m.offset);
    g.setColour(selected ? selectedOffsetColour : offsetColour);
    g.fillRect(span(juce::jmin(x, xo), std::abs(xo - x)));
    g.setColour(foregroundColour);
    if (vertical)
      drawDashedEnd(g, juce::Line<float>(0.0f, float(xo) + 0.5f, float(across), float(xo) + 0.5f), true);
    else
      drawDashedEnd(g, juce::Line<float>(float(xo) + 0.5f, 0.0f, float(xo) + 0.5f, float(across)), false);
  }
  // Lines and bars on whole pixels: a line of thickness t covers the pixels x - half .. x - half + t - 1.
  g.fillRect(span(x - half, t));
  if (selected) {
    g.setColour(selectedMarkerColour);
    const auto bar = t == 1 ? span(x - 1, 3) : span(x - half - 2, t + 3);
    g.fillRoundedRectangle(bar.toFloat(), 2.0f);
    g.setColour(foregroundColour);
  }

  const bool covers = x < textEdge;
  const int start = x + half + 1;
  int row = 1;
  int column = getWidth() - fontH - 1;
  int widest = 0;
  if (m.cue >= 0.0) {
    const juce::String text = MarkersClipboard::formatNumber(m.cue);
    const int w = getMarkerTextWidth(text) + 2;
    if (vertical) {
      drawTextBox(g, {column, start, fontH, w + 2}, selected, covers);
      drawRotatedText(g, text, column, start + 1, w);
      column -= fontH;
    } else {
      drawTextBox(g, {start, 1, w + 2, fontH}, selected, covers);
      g.drawText(text, start + 1, 1, w, fontH, juce::Justification::centredLeft, true);
      row = fontH + 1;
    }
    widest = w;
  }
  const int w = getMarkerTextWidth(m.label) + 2;
  const bool boxed = selected || covers;
  const int boxEnd = start + w + 2;
  if (vertical) {
    drawTextBox(g, {column - 1, start, fontH, w + 2}, selected, covers);
    if (boxed && boxEnd < textEdge) {
      g.setColour(backgroundColour.withAlpha(1.0f));
      g.fillRect(column - 1, boxEnd, fontH, textEdge - boxEnd);
      g.setColour(foregroundColour);
    }
    drawRotatedText(g, m.label, column, start + 1, w);
  } else {
    drawTextBox(g, {start, row, w + 2, fontH}, selected, covers);
    if (boxed && boxEnd < textEdge) {
      // Nothing of an earlier marker's text shows beside the label.
      g.setColour(backgroundColour.withAlpha(1.0f));
      g.fillRect(boxEnd, row, textEdge - boxEnd, fontH);
      g.setColour(foregroundColour);
    }
    g.drawText(m.label, start + 1, row, w, fontH, juce::Justification::centredLeft, true);
  }
  widest = juce::jmax(widest, w);
  textEdge = juce::jmax(textEdge, x + half + widest);
}

void MarkersEditor::drawPreviews(juce::Graphics &g) {
  const bool vertical = isVertical();
  const int across = vertical ? getWidth() : getHeight();
  const int delta = vertical ? dragDeltaY : dragDeltaX;
  auto fill = [&](int at, int length) {
    if (length <= 0) return;
    const auto r =
        vertical ? juce::Rectangle<int>(0, at, across, length) : juce::Rectangle<int>(at, 0, length, across);
    g.fillRoundedRectangle(r.toFloat(), 2.0f);
  };
  const int n = dataSize();
  for (int k : selectedIndexes.indexes()) {
    Marker m;
    if (k >= n || !readMarker(k, m)) continue;
    const int x = timeToPixel(m.time);
    if (durationDrag) {
      fill(x - 1, timeToPixel(m.time + m.duration) + delta - x);
    } else if (offsetDrag) {
      const int xo = timeToPixel(m.time + m.offset) + delta;
      if (xo > x)
        fill(x - 1, xo - x);
      else
        fill(xo - 1, x - xo);
    } else {
      const int xm = x + delta;
      fill(xm - 1, 3);
      if (m.duration > 0.0) fill(xm - 1, timeToPixel(m.time + m.duration) - x);
      if (m.offset != 0.0) {
        const int xo = timeToPixel(m.time + m.offset) + delta;
        if (xm < xo)
          fill(xm - 1, xo - xm);
        else
          fill(xo - 1, xm - xo);
      }
    }
  }
}
