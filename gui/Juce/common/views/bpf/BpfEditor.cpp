// The break-point view: binding to its table, settings, value bounds, the domain extent it
// reports, its configuration text, and its painting from cached images.
#include "BpfEditor.h"

#include <cmath>
#include <vector>

#include "BpfConfigText.h"
#include "BpfRenderer.h"
#include "EditorContainer.h"
#include "EditorPlaceholder.h"
#include "RotatedText.h"
#include "StepLabel.h"
#include "ZenkEditorListener.h"

namespace {

// The grid and the ruler never draw more lines than this, whatever the bounds.
constexpr int kMaxSteps = 1000;

}  // namespace

// A null `table` is accepted here: the title then falls back to "bpf". The bounds are fitted to
// column 0, since `dataOnset` still holds its default at this point.
BpfEditor::BpfEditor(void *object_, void *data_, _zenk_guiInterfaceBpf *table, EditorContainer *container_,
                     ZenkEditorListener *listener_)
    : BpfViewBase(object_, data_, container_, listener_), guiInterface(table) {
  initOriginalLength();
  fitBounds();
  title = table && table->head.name ? juce::String(table->head.name) : juce::String("bpf");
  viewName = title;
}

ZenkEditor *createBpfEditor(void *object, void *data, _zenk_guiInterface *table, EditorContainer *container,
                            ZenkEditorListener *listener) {
  // The cast changes only the pointer type, so `table` must really be a "bpf" table; any other
  // kind would be read with the wrong layout.
  return new BpfEditor(object, data, reinterpret_cast<_zenk_guiInterfaceBpf *>(table), container, listener);
}

// ---- Data ---------------------------------------------------------------------------------------

void BpfEditor::initOriginalLength() { originalLengthOf(guiInterface, dataOnset); }

void BpfEditor::fitBounds() {
  FiniteRange range;
  {
    // The inner block keeps the lock only while the points are gathered; the bounds are set from
    // the local `range` after it is released.
    ReadLock lock(guiInterface, object, data);
    std::vector<std::pair<double, double>> store;
    range.add(bpfPointsOf(guiInterface, object, data, dataOnset, store));
  }
  setBoundsTo(range);
}

void BpfEditor::replaceObject(void *newObject, void *table) {
  // Object and table are both switched before anything is read, because the length, the selection
  // limit and the bounds below all go through these two members. `data` stays as it was.
  object = newObject;
  guiInterface = static_cast<_zenk_guiInterfaceBpf *>(table);
  initOriginalLength();
  objectChanged(other);
}

// The kind of change is ignored: every change marks the curve stale and is handled alike.
void BpfEditor::objectChanged(change_type) {
  needsRedraw = true;
  // The track may have become shorter, so the selection is held to the size read just now under
  // the lock.
  selection.limitTo(lockedSize());
  // With `autoBounds` at 0 the bounds in use stay, even when new values lie outside them.
  if (autoBounds != 0) fitBounds();
}

int BpfEditor::lockedSize() { return lockedSizeOf(guiInterface); }

void BpfEditor::objectRefresh(bool redrawData, bool redrawInfo) {
  if (redrawData) needsRedraw = true;
  refreshRuler(redrawInfo);
}

// ---- Settings -----------------------------------------------------------------------------------

void BpfEditor::setBackgroundColor(juce::Colour colour) {
  backgroundColor = colour;
  // Derived from both colours, so each of the two setters has to recompute it after storing its
  // own.
  contrastingColor = juce::Colour::contrasting(backgroundColor, foregroundColor);
  backgroundColorChanged(colour);
  if (placeholder) placeholder->updateColors();
}

void BpfEditor::setForegroundColor(juce::Colour colour) {
  foregroundColor = colour;
  contrastingColor = juce::Colour::contrasting(backgroundColor, foregroundColor);
  if (placeholder) placeholder->updateColors();
}

juce::String BpfEditor::getConfigAsString(bool withInterface) {
  // Settings are separated by commas and a keyword's values by blanks, so `bounds` carries two
  // numbers. Visibility is written as 1 or 0.
  juce::String text = withInterface ? "interface bpf, " : "";
  text << "bgcolor " << BpfConfigText::colour(backgroundColor) << ", fgcolor "
       << BpfConfigText::colour(foregroundColor) << ", shape " << getShape() << ", bounds "
       << BpfConfigText::real(viewMin) << " " << BpfConfigText::real(viewMax) << ", thickness "
       << lineThickness << ", visible " << (viewVisible ? 1 : 0) << ", autobounds " << autoBounds;
  return text;
}

// ---- Visibility and size ------------------------------------------------------------------------

void BpfEditor::layoutChanged(bool superposed) {
  // The placeholder matters only while the view is hidden, and then it shows only when the views
  // are not superposed.
  if (!viewVisible && placeholder) placeholder->setVisible(!superposed);
}

void BpfEditor::resized() {
  // An empty size leaves the image and its flags untouched, so collapsing the view and restoring
  // it to the same size does not mark anything stale.
  if (getWidth() <= 0 || getHeight() <= 0) return;
  // A cached image of another size makes both the background and the curve stale. Without an image
  // there is nothing to compare yet.
  if (bpfImage && (bpfImage->getWidth() != getWidth() || bpfImage->getHeight() != getHeight())) {
    backgroundChanged = true;
    needsRedraw = true;
  }
  keepRulerToSize();
  if (!viewVisible && placeholder) placeholder->setBounds(placeholderBounds());
}

// ---- Painting -----------------------------------------------------------------------------------

void BpfEditor::getRangeValueSteps(float *valueStep, int *stepMultiple, float *tickStep, int *tickCount) {
  const int h = int(font.getHeight());
  // A range that is infinite or NaN never reaches the step search; it gets a step of 1.
  float step = std::isfinite(viewRange) ? float(EditorContainer::findBestTimeStep(viewRange)) : 1.0f;
  float tick = step / 10.0f;
  // Written as a negation so that a NaN step is caught along with zero and negative ones.
  if (!(step > 0.0f)) {
    step = 1.0f;
    tick = 0.1f;
  }
  const bool vertical = container && container->isVertical();
  // The subtraction is swapped between the orientations because x grows with the value while y
  // falls, so the distance of a positive step comes out positive in both.
  auto distance = [&](float v) {
    return vertical ? editorGetX(v) - editorGetX(0.0) : editorGetY(0.0) - editorGetY(v);
  };
  const int p = distance(step);
  // Picks how many steps lie between labels so that one text height fits. With a 14 pixel font and
  // 5 pixels per step, 5 and 10 are too small and 20 is enough, giving 4. Anything tighter gets 6,
  // whether or not that fits.
  const int multiple = p >= h ? 1 : 2 * p >= h ? 2 : 4 * p >= h ? 4 : 6;
  int count = 10;
  // Minor ticks must be more than 2 pixels apart, so tenths give way to fifths, thirds and then
  // halves. A 15 pixel step rejects tenths (1.5 pixels) and takes fifths (3 pixels), count 5.
  // Halves are kept without a further test. `tick` and `count` must change together, since callers
  // multiply one by the other.
  if (!(distance(tick) > 2)) {
    tick = step / 5.0f;
    count = 5;
    if (!(distance(tick) > 2)) {
      tick = step / 3.0f;
      count = 3;
      if (!(distance(tick) > 2)) {
        tick = step * 0.5f;
        count = 2;
      }
    }
  }
  // Each result is optional; a null pointer skips it.
  if (valueStep) *valueStep = step;
  if (stepMultiple) *stepMultiple = multiple;
  if (tickStep) *tickStep = tick;
  if (tickCount) *tickCount = count;
}

void BpfEditor::paintBpf(juce::Graphics &g) {
  const int w = getWidth(), h = getHeight();
  const bool vertical = container && container->isVertical();
  g.fillAll(isJuxtaposed() ? backgroundColor : backgroundColor.withAlpha(0.0f));
  if (container) container->drawDomainRulerGrid(g, this);

  // Among superposed views only the foremost draws the value grid, so that grids of different
  // bounds do not mix.
  if (container && container->rangeRulerGridVisible &&
      (isJuxtaposed() || container->getIndexOfView(this) == container->getForemost())) {
    float step, tick;
    int multiple, count;
    getRangeValueSteps(&step, &multiple, &tick, &count);
    g.setColour(backgroundColor.contrasting(0.2f));
    // Lines are counted from `viewMin`, not from zero: with a minimum of 0, a step of 10 and a
    // multiple of 2 they fall at 10, 30, 50.
    float v = viewMin + step;
    for (int k = 0; v < viewMax && k < kMaxSteps; ++k) {
      if (vertical)
        vline(g, editorGetX(v), 0, h);
      else
        hline(g, 0, w, editorGetY(v));
      const float next = v + float(multiple) * step;
      // In float a small step can vanish in a large value (16777216 + 1 gives 16777216 again).
      // Stopping here avoids drawing the same line until the step limit.
      if (!(next > v)) break;
      v = next;
    }
  }

  auto zeroLine = [&] {
    if (vertical)
      vline(g, editorGetX(0.0), 0, h);
    else
      hline(g, 0, w, editorGetY(0.0));
  };
  g.setColour(brighterBackgroundColor.withAlpha(1.0f));
  zeroLine();

  // Held to the end of the method, because the points are read from the table and drawn below.
  ReadLock lock(guiInterface, object, data);
  g.setColour(highlightOf(backgroundColor));
  zeroLine();

  std::vector<std::pair<double, double>> store;
  const auto points = bpfPointsOf(guiInterface, object, data, dataOnset, store);
  BpfRenderer::Style style;
  style.pointSize = pointSize;
  style.thickness = lineThickness;
  style.curve = foregroundColor;
  style.contrasting = contrastingColor;
  style.font = font;
  const auto map = mapping();
  // A copy is trimmed to the points read under this lock, so painting neither uses an index past
  // the end nor alters the view's own selection.
  IndexSelection shown = selection;
  shown.limitTo(points.size());
  BpfRenderer renderer(g, map, points, shown.indexes(), style);
  drawShape(renderer);
}

void BpfEditor::paint(juce::Graphics &g) {
  if (!paintLayers(g, isJuxtaposed() || foremost)) return;
  const bool vertical = container && container->isVertical();
  // During a drag the selected points are drawn over the cached layers at their moved place, so
  // the curve image need not be rebuilt for each mouse step.
  if (movingSelection && !selecting) {
    ReadLock lock(guiInterface, object, data);
    std::vector<std::pair<double, double>> store;
    const auto points = bpfPointsOf(guiInterface, object, data, dataOnset, store);
    const auto map = mapping();
    g.setFont(font);
    // Drawn before the opacity is halved, so that the text is not faded with the moved shape.
    if (!vertical) drawDragReadout(g, map, points);
    g.setOpacity(0.5f);
    BpfRenderer::Style style;
    style.font = font;
    BpfRenderer renderer(g, map, points, selection.indexes(), style);
    drawMovedShape(renderer, true);
  }
  paintLastLayers(g, vertical);
}

// ---- Value ruler --------------------------------------------------------------------------------

void BpfEditor::drawInfoBackground(juce::Graphics &g) {
  if (!infoBackgroundStarted(g)) return;
  const bool vertical = container->isVertical();
  const int S = container->rangeRulerSize, w = getWidth(), H = getHeight();
  g.setFont(font);
  const int h = int(font.getHeight());
  auto cut = [](float v, int digits) {
    return EditorContainer::formatDecimalString(BpfConfigText::real(v), digits);
  };
  const juce::String minText = cut(viewMin, 2), maxText = cut(viewMax, 2);
  const int minWidth = font.getStringWidth(minText), maxWidth = font.getStringWidth(maxText);
  float step, tick;
  int multiple, count;
  getRangeValueSteps(&step, &multiple, &tick, &count);
  // A major tick takes a fifth of the ruler, at least 3 pixels, and labels get the rest: a ruler
  // of 40 has ticks of 8 and an `inner` of 32.
  const float tickLength = float(juce::jmax(3, S / 5));
  const float inner = float(S) - tickLength;
  const int innerPx = int(inner);
  // Aligns a label to the right, 2 pixels short of the tick: with `inner` 32 a text 20 wide starts
  // at 10. Text that is too wide starts at 0.
  auto left = [&](int width) { return juce::jmax(0, int(inner - float(width) - 2.0f)); };
  // The label of a major step: the digits of the step, so that neighbours never read alike;
  // "..." when it does not fit (fewer digits would show another value).
  auto label = [&](float value) {
    // `value` comes from repeated float additions, so it is rounded against the step before it is
    // turned into text.
    const float v = float(EditorContainer::roundedStepValue(double(value), double(step)));
    const juce::String text = StepLabel::text(double(v), double(step));
    if (tickLength + float(font.getStringWidth(text)) <= float(S)) return text;
    return juce::String("...");
  };

  g.setColour(foregroundColor);
  if (!vertical) {
    g.drawSingleLineText(minText, left(minWidth), H);
    hline(g, innerPx, S, H - 1);
    g.drawSingleLineText(maxText, left(maxWidth), h - 2);
    hline(g, innerPx, S, 0);
    g.setColour(darkerBackgroundColor);
    vline(g, S - 1, 0, H);
    g.setColour(brighterBackgroundColor);
    vline(g, S, 0, H);
    g.setColour(foregroundColor);
    // The loop below starts one step above `viewMin`, so the minor ticks of the first interval are
    // drawn here.
    for (int i = 0; i <= count; ++i) hline(g, S - 2, S, editorGetY(viewMin + float(i) * tick));
    float v = viewMin + step;
    for (int k = 0; v < viewMax && k < kMaxSteps; ++k) {
      const int y = editorGetY(v);
      // Keeps step labels clear of the minimum and maximum texts at the two ends. With a text
      // height of 14 and a view height of 200, labels appear for y from 22 to 178; the major tick
      // is drawn regardless.
      if (h < y - h / 2 && int(float(y) + float(h) / 2.0f) < H - h) {
        const juce::String text = label(v);
        g.drawSingleLineText(text, left(font.getStringWidth(text)), int(float(y) + float(h) / 2.0f) - 2);
      }
      hline(g, innerPx, S, y);
      // Steps skipped by the labels still get their minor ticks, so the whole stretch up to the
      // next label is filled.
      for (int j = 0; j < multiple; ++j)
        for (int i = 0; i <= count; ++i)
          hline(g, S - 2, S, editorGetY(v + float(j) * step + float(i) * tick));
      const float next = v + float(multiple) * step;
      if (!(next > v)) break;
      v = next;
    }
    return;
  }
  // From here the value axis runs across the width, so labels are turned a quarter and their
  // length runs along the ruler's depth. That is why text widths now set the y coordinate.
  RotatedText::fill(g, font, minText, 1.5707964f, 1.0f, float(juce::jmax(0, int(inner - float(minWidth)))));
  RotatedText::fill(g, font, maxText, 1.5707964f, float(w - h + 2),
                    float(juce::jmax(0, int(inner - float(maxWidth)))));
  vline(g, w - 1, innerPx, S);
  vline(g, 0, innerPx, S);
  g.setColour(darkerBackgroundColor);
  hline(g, 0, w, S - 1);
  g.setColour(brighterBackgroundColor);
  hline(g, 0, w, S);
  g.setColour(foregroundColor);
  for (int i = 0; i <= count; ++i) vline(g, editorGetX(viewMin + float(i) * tick), S - 2, S);
  float v = viewMin + step;
  for (int k = 0; v < viewMax && k < kMaxSteps; ++k) {
    const int x = editorGetX(v);
    // The same clearance as in the horizontal layout, measured along x against the end labels at
    // the left and right edges.
    if (h < x - h / 2 && x + h / 2 < w - h) {
      const juce::String text = label(v);
      RotatedText::fill(g, font, text, 1.5707964f, float(x - h / 2 + 2),
                        float(juce::jmax(0, int(inner - float(font.getStringWidth(text))))));
    }
    vline(g, x, innerPx, S);
    for (int j = 0; j < multiple; ++j)
      for (int i = 0; i <= count; ++i) vline(g, editorGetX(v + float(j) * step + float(i) * tick), S - 2, S);
    const float next = v + float(multiple) * step;
    // The same guard as in the grid: a step lost to float rounding ends the loop.
    if (!(next > v)) break;
    v = next;
  }
}
