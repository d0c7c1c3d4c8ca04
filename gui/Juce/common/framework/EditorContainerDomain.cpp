// The editor container's domain: mapping between domain values and pixels, alignment of the
// views to one domain, zoom and scrolling, the "domain" "bounds" report and the domain grid.
#include <cmath>
#include <cstdio>
#include <limits>

#include "EditorContainer.h"
#include "EditorDomainScrollbar.h"
#include "ZenkEditor.h"
#include "ZenkEditorListener.h"

namespace {

// The zoom never goes below this: the whole domain then fills a hundredth of the views.
constexpr float kMinZoom = 0.01f;
// Enough grid lines for any label spacing; a bound so that no zoom keeps the grid loop going.
constexpr int kMaxGridLines = 1000;

// A pixel as an int: held to the int range, NaN as no pixel.
int toPixel(double p) {
  if (std::isnan(p)) return -1;
  return int(
      juce::jlimit(double(std::numeric_limits<int>::min()), double(std::numeric_limits<int>::max()), p));
}

// The next zoom of a relative step, or NaN when it would not be finite.
float steppedZoom(float zoom, int steps) {
  const float next = zoom + float(steps) * (zoom / 500.0f);
  return std::isfinite(next) ? juce::jmax(kMinZoom, next) : std::numeric_limits<float>::quiet_NaN();
}

}  // namespace

// ---- Mapping -------------------------------------------------------------------------------

float EditorContainer::availableExtent() {
  float a = float(isVertical() ? getHeight() : getWidth());
  if (rangeRulerVisible) a -= float(rangeRulerSize);
  if (toolbarVisible && (toolbarPosition == left || toolbarPosition == right)) a -= float(toolbarSize);
  if (indexChooserVisible && (indexChooserPosition == left || indexChooserPosition == right))
    a -= float(indexChooserSize);
  return a;
}

int EditorContainer::leadMargin() const {
  int m = rangeRulerVisible ? rangeRulerSize : 0;
  if (toolbarVisible && toolbarPosition == left) m += toolbarSize;
  if (indexChooserVisible && indexChooserPosition == left) m += indexChooserSize;
  return m;
}

int EditorContainer::getX(double value) {
  if (!(domainLength > 0.0f)) return -1;
  const float scale = availableExtent() / domainLength;
  const double along = std::trunc((double(offset) + value) * double(scale) * double(zoom));
  return toPixel(along + double(leadMargin()));
}

double EditorContainer::getInvX(float pixel) {
  const float scale = availableExtent() / domainLength;
  // Without room for the domain every pixel stands for the visible start.
  if (!(scale > 0.0f) || !std::isfinite(scale)) return double(-offset);
  return double((pixel - float(leadMargin())) / scale / zoom - offset);
}

float EditorContainer::getRangeMax() { return domainLength; }

void EditorContainer::getHorizontalRange(float *min, float *max) {
  if (min) *min = visibleMin;
  if (max) *max = visibleMax;
}

// The visible part is measured between the lead margin and the end of the available extent, so
// that bars before or after the views (toolbar, chooser at the sides) are not counted as domain.
float EditorContainer::getVisibleMin() {
  if (views.empty()) return 0.0f;
  if (getWidth() <= 0 || getHeight() <= 0) return visibleMin;
  return float(getInvX(float(leadMargin())));
}

float EditorContainer::getVisibleMax() {
  if (views.empty()) return 0.0f;
  if (getWidth() <= 0 || getHeight() <= 0) return visibleMax;
  return float(getInvX(float(leadMargin()) + availableExtent()));
}

float EditorContainer::getVisibleRange() { return getVisibleMax() - getVisibleMin(); }

void EditorContainer::outputRange() {
  if (views.empty() || !listener) return;
  EditorAtom atoms[4] = {EditorAtom::fromString("domain"), EditorAtom::fromString("bounds"),
                         EditorAtom::fromFloat(getVisibleMin()), EditorAtom::fromFloat(getVisibleMax())};
  listener->outputAtoms(4, atoms);
}

// ---- Alignment -----------------------------------------------------------------------------

void EditorContainer::alignEditors(bool keepVisible) {
  if (views.empty()) return;
  const float lengthBefore = domainLength, minBefore = domainMin;
  float longest = 0.0f, smallest = 0.0f;
  for (auto &v : views) {
    v->initOriginalLength();
    // A view whose data gives no finite extent does not stretch the common domain.
    const float length = v->getOriginalLength(), start = v->getOriginalHMin();
    if (std::isfinite(length)) longest = juce::jmax(longest, length);
    if (std::isfinite(start)) smallest = juce::jmin(smallest, start);
  }
  domainLength = longest > 0.0f ? longest : 1.1f;
  domainMin = smallest;
  if (keepVisible) {
    // The zoom counts in whole domains: content that grows or shrinks would zoom the views out or
    // in. The user's zoom, the pixels a millisecond, stays, and with it the visible domain. Views
    // that show the whole domain unzoomed go on showing all of it.
    const bool whole = zoom == 1.0f && offset == -minBefore;
    const float kept = zoom * (domainLength / lengthBefore);
    if (!whole && domainLength != lengthBefore && lengthBefore > 0.0f && std::isfinite(kept) && kept > 0.0f)
      zoom = kept;
    return;
  }
  visibleMin = domainMin;
  visibleMax = domainLength;
  visibleWidth = std::abs(visibleMax - visibleMin);
}

// ---- Zoom ----------------------------------------------------------------------------------

void EditorContainer::setXZoom(float newZoom) {
  if (!std::isfinite(newZoom) || newZoom == zoom) return;
  zoom = juce::jmax(kMinZoom, newZoom);
  containerRefresh(-1, true, false);
}

void EditorContainer::incrementXZoom(int steps) {
  const float next = steppedZoom(zoom, steps);
  if (std::isnan(next)) return;
  zoom = next;
  containerRefresh(-1, true, false);
  repaint();
}

void EditorContainer::ZoomChanged(float) { containerRefresh(-1, true, false); }

void EditorContainer::incrementXZoomFixedPoint(int steps, int pixel) {
  ZenkEditor *first = viewAt(0);
  if (!first) return;
  const float next = steppedZoom(zoom, steps);
  if (std::isnan(next)) return;
  const bool v = isVertical();
  auto valueAt = [&](float p) { return v ? first->editorGetInvY(p) : first->editorGetInvX(p); };
  const float before = valueAt(float(pixel));
  zoom = next;
  if (domainScrollbar) domainScrollbar->updateCurrentRange();
  const float far = valueAt(float(v ? getHeight() : getWidth()));
  if (domainLength > far)
    visibleMin = juce::jmax(0.0f, visibleMin - (valueAt(float(pixel)) - before));
  else
    visibleMin = 0.0f;
  offset = -visibleMin;
  visibleMax = far;
  visibleWidth = far - visibleMin;
  if (domainScrollbar) domainScrollbar->update();
  containerRefresh(-1, true, false);
  repaint();
}

void EditorContainer::setDefaultZoom() {
  if (zoom == 1.0f) return;
  zoom = 1.0f;
  visibleMin = domainMin;
  visibleMax = domainLength;
  visibleWidth = std::abs(visibleMax - visibleMin);
  // The offset stays: the scrollbar that asked sets it through scrollBarMoved afterwards.
  containerRefresh(-1, true, false);
  repaint();
}

// ---- Scrolling and visible-range setters ---------------------------------------------------

void EditorContainer::scrollBarMoved(double start) {
  if (!std::isfinite(start) || float(-start) == offset) return;
  offset = float(-start);
  visibleMin = float(start);
  if (ZenkEditor *first = viewAt(0)) {
    visibleMax =
        isVertical() ? first->editorGetInvY(float(getHeight())) : first->editorGetInvX(float(getWidth()));
    visibleWidth = visibleMax - visibleMin;
  }
  containerRefresh(-1, true, false);
  repaint();
}

void EditorContainer::showDomain(float min, float width) {
  // Exactly what was asked: the zoom floor of the zoom steps does not hold here.
  zoom = domainLength / width;
  visibleMin = min;
  visibleMax = min + width;
  visibleWidth = width;
  offset = -min;
  containerRefresh(-1, true, false);
  refreshDomainScrollbar();
}

void EditorContainer::setDomainBounds(float min, float max) {
  // Host input: an empty, reversed or unbounded range would give a zoom that is not finite.
  if (!std::isfinite(min) || !std::isfinite(max) || !(max > min)) return;
  const float width = max - min;
  if (!std::isfinite(width) || !std::isfinite(domainLength / width)) return;
  showDomain(min, width);
}

void EditorContainer::setDomainMin(float min) {
  if (!std::isfinite(min)) return;
  visibleMin = juce::jmin(min, domainLength - visibleWidth);
  visibleMax = visibleMin + visibleWidth;
  offset = -visibleMin;
  containerRefresh(-1, true, false);
  refreshDomainScrollbar();
}

void EditorContainer::setDomainMax(float max) {
  // The zoom divides by the distance from the visible start (-offset): nothing at or below it.
  const float span = max + offset;
  if (!std::isfinite(max) || !(span > 0.0f) || !std::isfinite(domainLength / span)) return;
  visibleMax = max;
  visibleWidth = max - visibleMin;
  zoom = domainLength / span;
  containerRefresh(-1, true, false);
  refreshDomainScrollbar();
}

void EditorContainer::setDomainCenter(float centre, float width) {
  if (centre == -1.0f) centre = float(getInvX(float(getWidth() / 2)));
  if (width == -1.0f)
    width = float(getInvX(float(getWidth())) - getInvX(0.0f));
  else if (width <= 0.0f)
    width = 1.0f;
  const float min = centre + (-0.5f * width);
  const float shown = (min + width) - min;
  if (!std::isfinite(min) || !std::isfinite(shown) || !(shown > 0.0f) || !std::isfinite(domainLength / shown))
    return;
  showDomain(min, shown);
}

// ---- Grid ----------------------------------------------------------------------------------

double EditorContainer::findBestTimeStep(double extent) {
  if (!(extent > 0.0) || !std::isfinite(extent)) return 1.0;
  // The single-precision tenth, as the grid has always stepped by it.
  const double tenth = double(0.1f);
  double s;
  if (extent <= 1.0) {
    s = tenth;
    while (extent / s < 1.0) s *= tenth;
  } else {
    s = 1.0;
    do s *= 10.0;
    while (extent / s > 1.0);
    s /= 10.0;
    if (extent / s < 5.0) s /= 5.0;
  }
  return s > 0.0 && std::isfinite(s) ? s : 1.0;
}

double EditorContainer::findBestTimeStepWithUnit(double extent, time_unit_type unit) {
  const double u = unit == sec ? 1000.0 : unit == min ? 60000.0 : 0.0;
  if (u == 0.0) return findBestTimeStep(extent);
  return u * findBestTimeStep(extent / u);
}

int EditorContainer::getNumOfDigits(double value) {
  if (value > 0.1) return 1;
  if (value > 0.01) return 2;
  if (value > 0.001) return 3;
  return 4;
}

// At most `digits` digits after the point, the value rounded to them (ties to even, as printf
// rounds): trailing zeros go, and the point too unless no digit was asked for.
juce::String EditorContainer::formatDecimalString(const juce::String &text, int digits) {
  const int point = text.indexOfChar('.');
  if (point < 0) return text;
  const int exponent = text.indexOfAnyOf("eE", point);
  if (exponent >= 0) {
    // Cutting "9.99999997e-07" would show a tenth of the value, or drop the exponent altogether.
    const double value = text.getDoubleValue();
    if (!std::isfinite(value)) return text;
    char rounded[40];
    std::snprintf(rounded, sizeof rounded, "%.*e", juce::jlimit(0, 9, digits), value);
    return rounded;
  }
  const int kept = juce::jmax(0, digits);
  if (text.length() - point - 1 <= kept) return text;
  // Rounded to the digits shown, so that 0.699999988 reads 0.7 (a cut would show 0.69). Zeros the
  // rounding leaves at the end go; with no digits asked for the point stays, as it marks the cut.
  const double value = text.getDoubleValue();
  if (!std::isfinite(value)) return text.substring(0, point + 1 + kept);
  char rounded[400];
  std::snprintf(rounded, sizeof rounded, "%.*f", juce::jmin(kept, 20), value);
  juce::String result(rounded);
  if (result.containsChar('.')) {
    result = result.trimCharactersAtEnd("0");
    if (kept > 0 && result.endsWithChar('.')) result = result.dropLastCharacters(1);
  } else if (kept == 0) {
    result << ".";
  }
  return result;
}

double EditorContainer::roundedStepValue(double value, double step) {
  if (!std::isfinite(value) || !std::isfinite(step) || !(step > 0.0)) return value;
  const double grain = step * 1.0e-3;
  const double rounded = std::round(value / grain) * grain;
  return std::isfinite(rounded) ? rounded + 0.0 : value;
}

void EditorContainer::drawDomainRulerGrid(juce::Graphics &g, ZenkEditor *view) {
  if (!domainRulerGridVisible || !view) return;
  if (layout == superposed && viewAt(foremost) != view) return;
  const bool v = isVertical();
  double lo = v ? view->editorGetInvY(0.0f) : view->editorGetInvX(0.0f);
  const double hi = v ? view->editorGetInvY(float(getHeight())) : view->editorGetInvX(float(getWidth()));
  if (!std::isfinite(lo) || !std::isfinite(hi) || lo > hi) return;
  double step = findBestTimeStepWithUnit(hi - lo, domainRulerTimeUnit);
  if (!(step > 0.0)) step = 1.0;

  // Labels that would overlap go on every second line, and so does the grid.
  const double first = step + lo;
  const int labelWidth =
      getContainerTextWidth(formatDecimalString(juce::String(first), getNumOfDigits(first)), font);
  const int64_t spacing = int64_t(view->editorGetX(first)) - int64_t(view->editorGetX(lo)) - 10;
  const int every = labelWidth > spacing ? 2 : 1;
  const double stride = every * step;
  // Down to the multiple of the stride at or before the start, before 0 as after it, as the
  // domain ruler places its labels: every line lies on a step of the ruler.
  lo = stride * std::floor(lo / stride);
  if (!std::isfinite(lo)) return;

  g.setColour(view->getBackgroundColor().contrasting(0.2f));
  const float w = float(getWidth()), h = float(getHeight());
  double value = lo + step;
  // At extreme zooms a step may no longer move the value: stop there, and after enough lines.
  // Each value from its count, so that no sum drifts off the ruler's step.
  for (int lines = 0; value < hi && lines < kMaxGridLines; ++lines) {
    if (v) {
      const float y = float(view->editorGetY(value));
      g.drawLine(0.0f, y, w, y);
    } else {
      const float x = float(view->editorGetX(value));
      g.drawLine(x, 0.0f, x, h);
    }
    const double next = lo + step + double(lines + 1) * stride;
    if (!(next > value)) break;
    value = next;
  }
}
