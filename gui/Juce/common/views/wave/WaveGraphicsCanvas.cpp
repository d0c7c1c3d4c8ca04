// The waveform canvas over a JUCE graphics context.
#include "WaveGraphicsCanvas.h"

// Keeps a reference to the context, which must therefore outlive the canvas.
WaveGraphicsCanvas::WaveGraphicsCanvas(juce::Graphics &g_, bool vertical_) : g(g_), vertical(vertical_) {}

void WaveGraphicsCanvas::setColour(juce::Colour colour) { g.setColour(colour); }

// Both end points swap their coordinates together; widths of 1 or less, zero included, take the
// plain line.
void WaveGraphicsCanvas::line(int d0, int v0, int d1, int v1, int width) {
  const float x0 = float(vertical ? v0 : d0), y0 = float(vertical ? d0 : v0);
  const float x1 = float(vertical ? v1 : d1), y1 = float(vertical ? d1 : v1);
  if (width <= 1)
    g.drawLine(x0, y0, x1, y1);
  else
    g.drawLine(x0, y0, x1, y1, float(width));
}

// The ends are sorted because callers pass them by value order, which is reversed in pixels
// between orientations. A bar crosses the domain axis, hence the horizontal line in a vertical
// view.
void WaveGraphicsCanvas::bar(int d, int v0, int v1) {
  const float from = float(juce::jmin(v0, v1)), to = float(juce::jmax(v0, v1));
  if (vertical)
    g.drawHorizontalLine(d, from, to);
  else
    g.drawVerticalLine(d, from, to);
}

// The extents swap along with the position.
void WaveGraphicsCanvas::rect(int d, int v, int dExtent, int vExtent) {
  if (vertical)
    g.fillRect(juce::Rectangle<int>(v, d, vExtent, dExtent));
  else
    g.fillRect(juce::Rectangle<int>(d, v, dExtent, vExtent));
}

void WaveGraphicsCanvas::disc(int d, int v, int diameter) {
  const float t = float(diameter);
  if (vertical)
    g.fillEllipse(float(v), float(d), t, t);
  else
    g.fillEllipse(float(d), float(v), t, t);
}
