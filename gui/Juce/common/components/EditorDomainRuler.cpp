// The domain ruler.
#include "EditorDomainRuler.h"

#include <cmath>

#include "RotatedText.h"
#include "StepLabel.h"
#include "ZenkEditorData.h"

namespace {

constexpr float kHalfPi = juce::MathConstants<float>::halfPi;

// ":" and the value padded with zeros to the width: three digits of milliseconds, two of seconds.
juce::String part(juce::int64 value, int width) {
  juce::String text(value);
  while (text.length() < width) text = "0" + text;
  return ":" + text;
}

}  // namespace

EditorDomainRuler::EditorDomainRuler(EditorContainer *container_)
    : container(container_),
      labelFont(ZenkEditorData::editorFont(10.0f, true)),
      unitFont(ZenkEditorData::editorFont(8.0f, true)) {
  setOpaque(false);
  setBufferedToImage(true);
  container->containerListeners.add(this);
  initRuler();
}

EditorDomainRuler::~EditorDomainRuler() { container->containerListeners.removeAllInstancesOf(this); }

void EditorDomainRuler::setDomainRulerBackgroundColor(juce::Colour colour) {
  background = colour;
  backgroundSet = true;
  repaint();
}

void EditorDomainRuler::setDomainRulerForegroundColor(juce::Colour colour) {
  foreground = colour;
  foregroundSet = true;
  repaint();
}

void EditorDomainRuler::setDomainRulerTimeUnit(EditorContainer::time_unit_type unit) {
  timeUnit = unit;
  initRuler();
  repaint();
}

void EditorDomainRuler::containerChanged() {
  if (container->domainLength != recordedLength || container->zoom != recordedZoom ||
      container->offset != recordedOffset)
    initRuler();
  repaint();
}

void EditorDomainRuler::resized() { initRuler(); }

int EditorDomainRuler::extent() const { return container->isVertical() ? getHeight() : getWidth(); }
int EditorDomainRuler::thick() const { return container->isVertical() ? getWidth() : getHeight(); }

// ---- Mapping and step -------------------------------------------------------------------------

int EditorDomainRuler::rulerGetX(double t) const {
  const double scale = double(extent()) / double(container->domainLength);
  const double p = (double(container->offset) + t) * scale * double(container->zoom);
  return std::isfinite(p) ? int(juce::jlimit(-1.0e9, 1.0e9, std::trunc(p))) : 0;
}

float EditorDomainRuler::rulerGetInvX(float pixel) const {
  const float scale = float(extent()) / container->domainLength;
  return pixel / scale / container->zoom - container->offset;
}

void EditorDomainRuler::initRuler() {
  // Times before the domain's start are stepped as later ones are: the step follows the visible
  // extent wherever it begins.
  const float s = rulerGetInvX(0.0f), e = rulerGetInvX(float(extent()));
  recordedLength = container->domainLength;
  recordedZoom = container->zoom;
  recordedOffset = container->offset;
  step = std::isfinite(s) && std::isfinite(e) && e > s
             ? EditorContainer::findBestTimeStepWithUnit(double(e) - double(s), timeUnit)
             : 1.0;
  if (!(step > 0.0) || !std::isfinite(step)) step = 1.0;
  // An extent of milliseconds that is itself a power of ten in single precision (0.1 ms) gets one
  // step from the grid's rule, and so no label: a fifth of it, as longer extents get.
  if (timeUnit == EditorContainer::ms && std::isfinite(s) && std::isfinite(e) &&
      double(e) - double(s) < 2.0 * step)
    step /= 5.0;
}

double EditorDomainRuler::getFirstVisibleTimeStep(int k) {
  const double s = rulerGetInvX(0.0f);
  if (s == 0.0) return s;
  const double span = double(k) * step;
  // Down to the multiple at or before the start, so that labels before 0 fall on the same
  // multiples as those after it.
  const double first = span * std::floor(s / span);
  return std::isfinite(first) ? first : s;
}

// ---- Labels -----------------------------------------------------------------------------------

juce::String EditorDomainRuler::getTimeString(double t) const {
  if (!std::isfinite(t)) return {};
  // A time before 0 reads as its distance from 0 does, with a minus sign.
  if (t < 0.0) return "-" + getTimeString(-t);
  const auto whole = juce::int64(std::trunc(t));
  switch (timeUnit) {
    case EditorContainer::sec: {
      juce::String text(juce::int64(std::trunc(t / 1000.0)));
      const juce::int64 m = whole % 1000;
      if (m > 0) text += part(m, 3);
      return text;
    }
    case EditorContainer::min: {
      juce::String text(juce::int64(std::trunc(t / 60000.0)));
      const juce::int64 r = whole % 60000;
      const juce::int64 s = r / 1000;
      if (s > 0) text += part(s, 2);
      const juce::int64 m = r % 1000;
      if (m > 0) text += part(m, 3);
      return text;
    }
    default:
      return EditorContainer::formatDecimalString(juce::String::formatted("%.9g", t),
                                                  EditorContainer::getNumOfDigits(t));
  }
}

juce::String EditorDomainRuler::getLabelString(double t) const {
  if (timeUnit != EditorContainer::ms) return getTimeString(t);
  return StepLabel::text(t, step);
}

int EditorDomainRuler::getRulerTextWidth(const juce::String &text) {
  return container->getContainerTextWidth(text, labelFont);
}

juce::Colour EditorDomainRuler::getLabelColour() const {
  if (foregroundSet) return foreground;
  const juce::Colour bg = container->getBackgroundColor();
  return bg == juce::Colours::white ? juce::Colours::black : bg.contrasting(0.5f);
}

// ---- Drawing ----------------------------------------------------------------------------------

int EditorDomainRuler::labelSpacing(int labelWidth, double stepPixels) {
  const double P = stepPixels;
  return labelWidth <= P - 2 ? 1 : labelWidth <= 2 * P - 2 ? 2 : labelWidth <= 4 * P - 2 ? 4 : 6;
}

std::vector<EditorDomainRuler::Label> EditorDomainRuler::labels(double *stepPixels, int *every) {
  std::vector<Label> out;
  if (stepPixels) *stepPixels = 0.0;
  if (every) *every = 1;
  const int T = thick(), E = extent();
  const float s = rulerGetInvX(0.0f), e = rulerGetInvX(float(E));
  if (!std::isfinite(s) || !std::isfinite(e) || !(step > 0.0)) return out;
  labelFont.setHeight(float(juce::jmax(1, T - 4)));
  // The widest label is at one end: the start's when it lies far before 0.
  const int wl =
      juce::jmax(getRulerTextWidth(getLabelString(e)), s < 0.0f ? getRulerTextWidth(getLabelString(s)) : 0);

  const double scale = double(container->zoom) * (double(E) / double(container->domainLength));
  const double P = std::trunc(scale * (double(container->offset) + s + step)) -
                   std::trunc(scale * (double(container->offset) + s));
  // Ticks closer than two pixels would only smear the ruler (and a long visible range before the
  // domain's start would give very many of them): none are drawn then.
  if (!std::isfinite(P) || P < 2.0) return out;
  const int k = labelSpacing(wl, P);
  if (stepPixels) *stepPixels = P;
  if (every) *every = k;
  const double t0 = getFirstVisibleTimeStep(k);
  // The far end bounds the loop even when the step is tiny against the visible range.
  const int maxLabels = E / juce::jmax(1, int(k * P)) + 2;
  // Each label's time from its count, so that no sum drifts off the tick it names.
  for (int drawn = 0; drawn < maxLabels; ++drawn) {
    const double t = t0 + step + double(drawn) * k * step;
    if (!(t < e)) break;
    out.push_back({t, rulerGetX(t), getLabelString(t)});
  }
  return out;
}

void EditorDomainRuler::drawRuler(juce::Graphics &g) {
  const int T = thick();
  double P = 0.0;
  int k = 1;
  const std::vector<Label> shown = labels(&P, &k);
  if (!(P >= 2.0)) return;
  const bool minutes = timeUnit == EditorContainer::min;
  int n = minutes ? 6 : 10;
  double q = P / n;
  if (q < 4.0) {
    n = minutes ? 3 : 5;
    q = P / n;
  }
  const double t0 = getFirstVisibleTimeStep(k);

  const bool vertical = container->isVertical();
  const bool first = container->domainRulerPosition;  // above the views, or right of them
  const int m = juce::jmax(T / 5, first || vertical ? 3 : 4);
  // Tick from the ruler's edge facing the views to the given depth, at pixel p along it.
  int base, labelTo, stepTo, minorTo;
  if (!vertical) {
    base = first ? T - 1 : 1;
    labelTo = first ? T - T / 3 + 1 : T / 3;
    stepTo = first ? T - T / 4 : T / 4;
    minorTo = first ? T - m : m;
  } else {
    base = first ? 2 : T - 1;
    labelTo = first ? T / 3 - 1 : T - T / 3;
    stepTo = first ? T / 4 : T - T / 4;
    minorTo = first ? m : T - m;
  }
  auto tick = [&](int p, int to) {
    if (vertical)
      g.drawLine(float(base), float(p) + 0.5f, float(to), float(p) + 0.5f, 1.0f);
    else
      g.drawLine(float(p) + 0.5f, float(base), float(p) + 0.5f, float(to), 1.0f);
  };
  auto minors = [&](double from) {
    for (int i = 1; i < n; ++i) tick(int(std::trunc(i * q + from + 0.5)), minorTo);
  };

  g.setColour(getLabelColour());
  g.setFont(labelFont);
  minors(rulerGetX(t0));
  for (const Label &label : shown) {
    const int p = label.pixel;
    const int width = getRulerTextWidth(label.text);
    const int left = p - width / 2;
    if (!vertical) {
      if (left > 0) g.drawSingleLineText(label.text, left, first ? T - T / 3 : T - 2);
    } else {
      RotatedText::fill(g, labelFont, label.text, kHalfPi, first ? float(T / 3 + 1) : 2.0f, float(left));
    }
    tick(p, labelTo);
    for (int j = 0; j < k; ++j) {
      tick(p + int(j * P), stepTo);
      minors(p + j * P);
    }
  }
}

void EditorDomainRuler::drawTimeUnit(juce::Graphics &g) {
  const juce::String unit = timeUnit == EditorContainer::sec   ? "sec"
                            : timeUnit == EditorContainer::min ? "min"
                                                               : "ms";
  const int T = thick();
  g.setColour(getLabelColour());
  g.setFont(unitFont);
  const bool first = container->domainRulerPosition;
  if (!container->isVertical())
    g.drawSingleLineText(unit, 0, first ? 6 : T - 2);
  else
    RotatedText::fill(g, unitFont, unit, kHalfPi, first ? float(T - 6) : 2.0f, 0.0f);
}

void EditorDomainRuler::paint(juce::Graphics &g) {
  const juce::Colour bg = backgroundSet ? background : container->getBackgroundColor();
  g.fillAll(bg);
  const int T = thick();
  const bool first = container->domainRulerPosition;
  // The border along the side facing the views: a dark line, then a light one.
  const int dark = container->isVertical() ? (first ? 1 : T - 1) : (first ? T - 1 : 0);
  const int light = container->isVertical() ? (first ? 2 : T) : (first ? T : 1);
  for (auto [at, colour] : {std::pair{dark, bg.darker(0.4f)}, std::pair{light, bg.brighter(0.4f)}}) {
    g.setColour(colour);
    if (container->isVertical())
      g.fillRect(at, 0, 1, getHeight());
    else
      g.fillRect(0, at, getWidth(), 1);
  }
  drawRuler(g);
  drawTimeUnit(g);
}

EditorDomainRuler *createEditorDomainRuler(EditorContainer *container) {
  return new EditorDomainRuler(container);
}
