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
    // The offset's end, dashed two pixels on and two off along the whole view: the whole pixels a
    // dashed line of one pixel through their middles covers, filled without a path per dash.
    juce::RectangleList<int> dashes;
    for (int a = 0; a < across; a += 4)
      dashes.addWithoutMerging(vertical ? juce::Rectangle<int>(a, xo, juce::jmin(2, across - a), 1)
                                        : juce::Rectangle<int>(xo, a, 1, juce::jmin(2, across - a)));
    g.fillRectList(dashes);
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
