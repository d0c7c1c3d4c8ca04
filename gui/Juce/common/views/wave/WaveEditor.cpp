// The single-wave view: its data binding, bounds, configuration text, painting and value ruler.
#include "WaveEditor.h"

#include <cmath>

#include "EditorContainer.h"
#include "StepLabel.h"
#include "WaveGraphicsCanvas.h"
#include "WaveRenderer.h"

// The virtual calls made here run WaveEditor's own versions, since its members, the summary
// included, are already constructed. The derived colours come from the base's background colour,
// and the first fit may already build the summary of a long series.
WaveEditor::WaveEditor(void *object_, void *data_, _zenkGuiInterfaceWave *table_, EditorContainer *container_,
                       ZenkEditorListener *listener_)
    : WaveTableView(object_, data_, table_, container_, listener_) {
  backgroundColorChanged(backgroundColor);
  initOriginalLength();
  fitBounds();
}

// The cast is unchecked, so the caller must pass a table that really is a wave interface.
ZenkEditor *createWaveEditor(void *object, void *data, _zenk_guiInterface *table, EditorContainer *container,
                             ZenkEditorListener *listener) {
  return new WaveEditor(object, data, reinterpret_cast<_zenkGuiInterfaceWave *>(table), container, listener);
}

// Does nothing when the table offers no such function; otherwise the edit goes to the shown column
// only.
void WaveEditor::tableShift(int from, int count) {
  if (guiInterface && guiInterface->shift_data)
    guiInterface->shift_data(object, data, dataOnset, from, count);
}

void WaveEditor::tableDelete(int from, int to) {
  if (guiInterface && guiInterface->delete_interval)
    guiInterface->delete_interval(object, data, dataOnset, from, to);
}

// Tries the summary first and falls back on the table's own reading. With neither, both extremes
// stay 0 and the view becomes -1 .. 1.
void WaveEditor::fitBounds() {
  double lo = 0.0, hi = 0.0;
  if (guiInterface) {
    // The lock spans both ways of reading, because the summary is built from the table's own
    // memory.
    lockData();
    if (!boundsFromSummary(lo, hi) && guiInterface->get_min_max_values)
      guiInterface->get_min_max_values(object, data, dataOnset, &lo, &hi);
    unlockData();
  }
  float mn = float(lo), mx = float(hi);
  // Tested after narrowing to float, the precision the view keeps. Each end is replaced on its
  // own, before the equality test, so a NaN minimum with a maximum of -1 still gets widened.
  if (!std::isfinite(mn)) mn = -1.0f;
  if (!std::isfinite(mx)) mx = 1.0f;
  // A flat series has no range to scale by: a constant 0.5 is shown as -0.5 .. 1.5, a range of 2.
  if (mn == mx) {
    mn -= 1.0f;
    mx += 1.0f;
  }
  viewMin = mn;
  viewMax = mx;
  viewRange = mx - mn;
}

// A long series is summarised here, in the pass that finds its extremes, so that the first paint
// after it reads the summary instead of the samples again; its whole reduction gives the extremes
// as the table's reading does (from the first sample, NaN passed over). Not while a selection is
// dragged, whose paints leave the summary for its end. Inside the data lock.
bool WaveEditor::boundsFromSummary(double &lo, double &hi) {
  // The caller has already checked guiInterface; only the function pointer is tested here.
  if (selecting || !guiInterface->get_ptr) return false;
  float *values = nullptr;
  int size = 0, stride = 1;
  guiInterface->get_ptr(object, data, dataOnset, &values, &size, &stride);
  // The same size threshold as in paintWave, so a summary built here is one that painting can use.
  const bool summarised = values && size > 2 * WaveSummary::blockSize;
  if (summarised) {
    // The match is asked for by pointer, size and stride, which stay the same when samples are
    // edited in place. That is why a data change has to clear the summary through dataChanged.
    if (!summary.isBuiltFor(values, size, stride)) summary.build(values, size, stride);
    const WaveReduction whole = summary.reduce(0, size, false);
    lo = whole.minimum;
    hi = whole.maximum;
  }
  // Runs for short series and null values too, so that each get_ptr is paired with a release; the
  // samples must not be read after it.
  if (guiInterface->release_ptr) guiInterface->release_ptr(object, data);
  return summarised;
}

// The summary is cleared before the bounds are fitted, otherwise the fit could take its extremes
// from the old samples.
void WaveEditor::objectChanged(change_type) {
  needsRedraw = true;
  dataChanged();
  initOriginalLength();
  if (autoBounds != 0) fitBounds();
}

// Another column needs another summary, while setting the same one again keeps it. The bounds are
// left as they are.
void WaveEditor::setDataOnset(int column) {
  if (column != dataOnset) dataChanged();
  dataOnset = column;
}

// Switching the mode on fits at once; switching it off keeps the current bounds.
void WaveEditor::setViewAutoBounds(int mode) {
  autoBounds = mode;
  if (mode != 0) fitBounds();
}

// Works from the argument and does not store it as the background colour.
void WaveEditor::backgroundColorChanged(juce::Colour colour) {
  brighterBackgroundColor = colour.brighter(0.2f);
  darkerBackgroundColor = colour.darker(0.2f);
  highlightColor = highlightFor(colour);
}

juce::String WaveEditor::getConfigAsString(bool withInterface) {
  juce::String s = withInterface ? "interface wave, " : "";
  s << "bgcolor " << colourText(backgroundColor) << ", fgcolor " << colourText(foregroundColor) << ", shape "
    << getShape() << ", bounds " << number(viewMin) << " " << number(viewMax) << ", thickness "
    << lineThickness << ", showmean " << (drawMean ? 1 : 0) << ", visible " << (viewVisible ? 1 : 0)
    << ", autobounds " << autoBounds;
  return s;
}

juce::StringArray WaveEditor::getChangedProperties() { return changedPropertiesWith({}); }

// ---- Painting ----------------------------------------------------------------------------------

void WaveEditor::paintWave(juce::Graphics &g) {
  const int w = getWidth(), h = getHeight();
  const bool v = container && container->isVertical();
  // A view that is not juxtaposed fills with a fully transparent colour, so what lies beneath
  // stays visible.
  g.fillAll(isJuxtaposed() ? backgroundColor : backgroundColor.withAlpha(0.0f));
  if (container) container->drawDomainRulerGrid(g, this);
  // The index is checked against both ends before it is used on the container's views.
  const bool front = container && container->getForemost() >= 0 &&
                     container->getForemost() < container->getNumViews() &&
                     container->views[size_t(container->getForemost())].get() == this;
  // Among superposed views only the foremost draws its value grid, so that grids of different
  // ranges do not overlap.
  if (container && container->rangeRulerGridVisible && (isJuxtaposed() || front)) {
    const double s = EditorContainer::findBestTimeStep(viewRange);
    g.setColour(backgroundColor.contrasting(0.2f));
    // Anchored at the minimum; a bound on the count keeps extreme ranges from looping long.
    int lines = 0;
    // With bounds -1 .. 1 and a step of 0.5 the lines fall at -0.5, 0 and 0.5; neither bound gets
    // one.
    for (double value = double(viewMin) + s; value < double(viewMax) && lines < 1000; value += s, ++lines) {
      if (v) {
        const float x = float(editorGetX(value));
        g.drawLine(x, 0.0f, x, float(h));
      } else {
        const float y = float(editorGetY(value));
        g.drawLine(0.0f, y, float(w), y);
      }
    }
  }
  g.setColour(highlightColor);
  if (v) {
    const float x0 = float(editorGetX(0.0));
    g.drawLine(x0, 0.0f, x0, float(h));
  } else {
    const float y0 = float(editorGetY(0.0));
    g.drawLine(0.0f, y0, float(w), y0);
  }
  g.setColour(foregroundColor);
  // Leaves before the lock is taken, with background, grids and zero line already drawn.
  if (!guiInterface || !guiInterface->get_ptr) return;

  WaveRenderer::Request r;
  r.map = viewMapping();
  r.shape = shape;
  r.lineThickness = lineThickness;
  r.drawMean = drawMean;
  r.colour = foregroundColor;
  r.meanFill = meanFillColor;
  r.meanEdge = meanEdgeColor;
  // Held until rendering is done, because the request points straight into the table's samples
  // instead of copying them.
  lockData();
  float *values = nullptr;
  int size = 0, stride = 1;
  guiInterface->get_ptr(object, data, dataOnset, &values, &size, &stride);
  r.values = values;
  // A null pointer counts as an empty series, whatever size the table reported.
  r.size = values ? size : 0;
  r.stride = stride;
  // The summary pays off once columns hold many samples; it is kept until the data changes.
  const WaveRenderer::Range range = WaveRenderer::rangeOf(r);
  // The range is computed first, as it decides whether a summary is worth building. Below the
  // threshold the request carries none and the renderer reduces the samples directly.
  if (range.samplesPerPixel > double(WaveSummary::blockSize) && r.size > 2 * WaveSummary::blockSize) {
    if (!summary.isBuiltFor(values, r.size, stride)) summary.build(values, r.size, stride);
    r.summary = &summary;
  }
  WaveGraphicsCanvas canvas(g, v);
  WaveRenderer::render(canvas, r);
  // Must follow the rendering, which still reads the values, and precede the unlock.
  if (guiInterface->release_ptr) guiInterface->release_ptr(object, data);
  unlockData();
}

void WaveEditor::drawInfoBackground(juce::Graphics &g) {
  const int n = readSize();
  g.fillAll(cappedBackground());
  if (n <= 0 || !container) return;
  const bool vertical = container->isVertical();
  const int W = getWidth(), H = getHeight();
  // At least one pixel, so the tick and label positions below start from a positive ruler size.
  const int R = juce::jmax(1, container->rangeRulerSize);
  g.setFont(font);
  const int fh = int(font.getHeight());
  const juce::String minText = EditorContainer::formatDecimalString(number(viewMin), 2);
  const juce::String maxText = EditorContainer::formatDecimalString(number(viewMax), 2);
  const float minWidth = font.getStringWidthFloat(minText), maxWidth = font.getStringWidthFloat(maxText);

  float s = float(EditorContainer::findBestTimeStep(viewRange));
  float tickStep;
  // Written as a negation so that a NaN step also takes the fallback.
  if (!(s > 0.0f)) {
    s = 1.0f;
    tickStep = 0.1f;
  } else {
    tickStep = s / 10.0f;
  }
  // Pixels covered by a value distance, positive in both orientations: y falls as values grow, so
  // the horizontal case subtracts the other way round.
  auto spacing = [&](double d) {
    return vertical ? editorGetX(d) - editorGetX(0.0) : editorGetY(0.0) - editorGetY(d);
  };
  int stepMultiple = 1;
  // Thins the labels until neighbours are a font height apart, at multiples 1, 2, 4 or 6. With a
  // height of 14, steps of 8 pixels give 2 (16 pixels), steps of 4 give 4, and steps of 3 give 6.
  if (spacing(s) < fh) {
    stepMultiple = 2;
    if (2 * spacing(s) < fh) stepMultiple = 4 * spacing(s) < fh ? 6 : 4;
  }
  int tickCount = 10;
  // Small ticks need more than two pixels between them, so tenths give way to fifths, thirds and
  // at last halves, which are kept however close. A 20-pixel step has tenths of 2 pixels and so
  // gets fifths of 4.
  if (spacing(tickStep) <= 2) {
    tickStep = s / 5.0f;
    tickCount = 5;
    if (spacing(tickStep) <= 2) {
      tickStep = s / 3.0f;
      tickCount = 3;
      if (spacing(tickStep) <= 2) {
        tickStep = s * 0.5f;
        tickCount = 2;
      }
    }
  }
  const float T = float(juce::jmax(3, R / 5));
  const float r = float(R);
  // A label has the digits of the step, so that neighbours never read alike; one that does not
  // fit is written "..." (fewer digits would show another value).
  auto fitted = [&](float value, float *width) {
    const float u = float(EditorContainer::roundedStepValue(double(value), double(s)));
    juce::String text = StepLabel::text(double(u), double(s));
    if (T + font.getStringWidthFloat(text) > r) text = "...";
    *width = font.getStringWidthFloat(text);
    return text;
  };
  // Fills the glyph outlines turned a quarter clockwise: the text runs downwards from y, with its
  // baseline at x and its ascenders pointing right.
  auto rotated = [&](const juce::String &text, float x, float y) {
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText(font, text, 0.0f, 0.0f);
    juce::Path path;
    glyphs.createPath(path);
    g.fillPath(path, juce::AffineTransform::rotation(juce::MathConstants<float>::halfPi).translated(x, y));
  };
  g.setColour(foregroundColor);
  if (!vertical) {
    g.drawSingleLineText(minText, int(r - T - minWidth - 2.0f), H);
    g.drawLine(r - T, float(H - 1), r, float(H - 1));
    g.drawSingleLineText(maxText, juce::jmax(0, int(r - T - maxWidth - 2.0f)), fh - 2);
    g.drawLine(r - T, 0.0f, r, 0.0f);
    // A dark and a bright line side by side form the ruler's edge; the foreground colour has to be
    // set again for the ticks.
    g.setColour(darkerBackgroundColor);
    g.drawLine(r - 1.0f, 0.0f, r - 1.0f, float(H));
    g.setColour(brighterBackgroundColor);
    g.drawLine(r, 0.0f, r, float(H));
    g.setColour(foregroundColor);
    // Ticks for the first step above the minimum, which the label loop below leaves out because it
    // starts one step higher.
    for (int i = 0; i <= tickCount; ++i) {
      const float y = float(editorGetY(double(viewMin) + i * double(tickStep)));
      g.drawLine(r - 2.0f, y, r, y);
    }
  } else {
    rotated(minText, 1.0f, r - T - minWidth);
    g.drawLine(float(W - 1), r - T, float(W - 1), r);
    rotated(maxText, float(W - fh + 2), float(juce::jmax(0, int(r - T - maxWidth))));
    g.drawLine(0.0f, r - T, 0.0f, r);
    g.setColour(darkerBackgroundColor);
    g.drawLine(0.0f, r - 1.0f, float(W), r - 1.0f);
    g.setColour(brighterBackgroundColor);
    g.drawLine(0.0f, r, float(W), r);
    g.setColour(foregroundColor);
    for (int i = 0; i <= tickCount; ++i) {
      const float x = float(editorGetX(double(viewMin) + i * double(tickStep)));
      g.drawLine(x, r - 2.0f, x, r);
    }
  }
  int steps = 0;
  // Steps are counted from the minimum, not from zero: with a minimum of 0, a step of 0.5 and a
  // multiple of 2, the marks are at 0.5, 1.5, 2.5. The count limit ends the loop when the step is
  // tiny against the range.
  for (double value = double(viewMin) + s; value < double(viewMax) && steps < 1000;
       value += stepMultiple * double(s), ++steps) {
    const float u = float(value / s * s);
    float width = 0.0f;
    if (!vertical) {
      const int y = editorGetY(u);
      // Keeps labels clear of the two end values, while the mark itself is drawn regardless. With
      // a font height of 14 and H = 200, y must lie in 22 .. 178.
      if (y - fh / 2 > fh && y + fh / 2 < H - fh) {
        const juce::String text = fitted(u, &width);
        g.drawSingleLineText(text, juce::jmax(0, int(r - T - width - 2.0f)), y + fh / 2 - 2);
      }
      g.drawLine(r - T, float(y), r, float(y));
      // Also fills the steps that were skipped for lack of label room, so the small ticks stay
      // evenly spread between labels.
      for (int j = 0; j < stepMultiple; ++j)
        for (int i = 0; i <= tickCount; ++i) {
          const float ty = float(editorGetY(double(u) + j * double(s) + i * double(tickStep)));
          g.drawLine(r - 2.0f, ty, r, ty);
        }
    } else {
      const int x = editorGetX(u);
      // The same clearance along x, where the font height is the label's width on screen because
      // the text is turned.
      if (W - fh > x + fh / 2 && x - fh / 2 > fh) {
        const juce::String text = fitted(u, &width);
        rotated(text, float(x - fh / 2 + 2), float(juce::jmax(0, int(r - T - width))));
      }
      g.drawLine(float(x), r - T, float(x), r);
      for (int j = 0; j < stepMultiple; ++j)
        for (int i = 0; i <= tickCount; ++i) {
          const float tx = float(editorGetX(double(u) + j * double(s) + i * double(tickStep)));
          g.drawLine(tx, r - 2.0f, tx, r);
        }
    }
  }
}
