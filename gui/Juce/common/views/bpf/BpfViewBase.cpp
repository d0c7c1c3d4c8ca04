// What the break-point views share: construction, settings, selection, mapping, visibility and
// the value ruler's image.
#include "BpfViewBase.h"

#include <cmath>

#include "BpfConfigText.h"
#include "EditorContainer.h"
#include "EditorPlaceholder.h"
#include "EditorRangeRuler.h"
#include "ZenkEditorData.h"

// Holds the state the break-point views draw from and turns it into cached layers. Settings mostly
// store a value and mark an image stale; paintLayers then has refreshImages render the curves
// through paintCurves and refill the background before the gesture and readout layers go on top.
// Conversions between pixels and data go through mapping(), built anew from the current size and
// value bounds, so fitBounds and setBoundsTo take effect at the next call. The value ruler is a
// separate image, remade with the curves and whenever its extent across the time axis changes.
BpfViewBase::BpfViewBase(void *object_, void *data_, EditorContainer *container_,
                         ZenkEditorListener *listener_)
    : ZenkEditor(object_, data_, listener_), container(container_) {
  setOpaque(false);
  setInterceptsMouseClicks(true, true);
  setWantsKeyboardFocus(true);
  setMouseClickGrabsKeyboardFocus(true);
  setFocusContainerType(juce::Component::FocusContainerType::focusContainer);
  const juce::Colour bg = container ? container->getBackgroundColor() : juce::Colours::white;
  backgroundColor = bg;
  // This virtual call made during construction runs the base version, so a derived override takes
  // no part in setting up the two shades.
  backgroundColorChanged(bg);
  // Chosen against both colours, so the rubber band and readouts stand out from the background and
  // from the curves.
  contrastingColor = juce::Colour::contrasting(backgroundColor, foregroundColor);
  font = ZenkEditorData::editorFont(10.0f, true);
  opacity = container ? container->getOpacity() : 0.0f;
  if (container)
    if (auto *tool = container->getCurrentTool()) addMouseListener(tool, false);
}

BpfViewBase::~BpfViewBase() {
  // The placeholder may still be a child while the unique_ptr owns it, so it is detached before
  // the members are destroyed. Removing it when it is no child does nothing.
  if (placeholder) removeChildComponent(placeholder.get());
}

// ---- Data ---------------------------------------------------------------------------------------

void BpfViewBase::FiniteRange::add(const BpfRenderer::Points &points) {
  for (int i = 0; i < points.size(); ++i) {
    double t, v;
    points.get(i, t, v);
    // The test is on the single-precision value, because the bounds are floats: a double such as
    // 1e300 is finite but becomes infinite in the cast, and is left out.
    if (!std::isfinite(float(v))) continue;
    any = true;
    if (v < lo) lo = float(v);
    if (v > hi) hi = float(v);
  }
}

void BpfViewBase::setBoundsTo(const FiniteRange &range) {
  float lo = range.lo, hi = range.hi;
  if (!range.any) {
    lo = 0.0f;
    hi = 1.0f;
  }
  // A flat lane of 3 gives 3 .. 4, so viewRange is 1 and not 0 when mapping() passes it on as the
  // scale of the value axis.
  if (hi == lo) hi = hi + 1.0f;
  viewMin = lo;
  viewMax = hi;
  viewRange = viewMax - viewMin;
}

// The length is the last time itself, not its distance from the first: times 2, 5 and 9 give
// originalLength 9 and originalHMin 2. Only the two end points are read, which relies on the
// points ascending in time.
void BpfViewBase::takeOriginalLength(const BpfRenderer::Points &points) {
  const int n = points.size();
  if (n < 1) {
    originalLength = 1.0f;
    originalHMin = 0.0f;
    return;
  }
  double t, v;
  points.get(n - 1, t, v);
  originalLength = float(t);
  if (originalLength <= 0.0f) originalLength = 1.0f;
  points.get(0, t, v);
  originalHMin = float(t);
}

// ---- Drawing helpers ----------------------------------------------------------------------------

void BpfViewBase::hline(juce::Graphics &g, int x0, int x1, int y) {
  // The extra 1 takes in both end pixels: from 7 to 3 the line starts at 3 and is 5 wide, covering
  // 3 to 7.
  g.fillRect(juce::jmin(x0, x1), y, std::abs(x1 - x0) + 1, 1);
}

void BpfViewBase::vline(juce::Graphics &g, int x, int y0, int y1) {
  g.fillRect(x, juce::jmin(y0, y1), 1, std::abs(y1 - y0) + 1);
}

juce::Colour BpfViewBase::highlightOf(juce::Colour b) {
  return (b.getBrightness() > 0.6f ? b.darker(0.4f) : b.brighter(0.4f)).withAlpha(0.3f);
}

void BpfViewBase::drawShape(BpfRenderer &renderer) {
  switch (shape) {
    case peaksShape:
      renderer.drawPeaks();
      break;
    case stepsShape:
      renderer.drawSteps();
      break;
    case linesShape:
      renderer.drawCurve(false);
      break;
    default:
      renderer.drawCurve(true);
  }
}

// The cases match those of drawShape one for one, so a dragged point keeps the look it has at
// rest; a new shape needs a case in both.
void BpfViewBase::drawMovedShape(BpfRenderer &renderer, bool valueMoves) {
  switch (shape) {
    case peaksShape:
      renderer.drawMovedPeaks(dragDeltaX, dragDeltaY, valueMoves);
      break;
    case stepsShape:
      renderer.drawMovedSteps(dragDeltaX, dragDeltaY, valueMoves);
      break;
    case linesShape:
      renderer.drawMovedCurve(false, dragDeltaX, dragDeltaY, valueMoves);
      break;
    default:
      renderer.drawMovedCurve(true, dragDeltaX, dragDeltaY, valueMoves);
  }
}

// ---- Selection ----------------------------------------------------------------------------------

void BpfViewBase::setSelection(juce::Array<int> indexes, bool asRange) {
  const int n = lockedSize();
  selection.setFrom(indexes, asRange, n);
  repaint();
}

void BpfViewBase::setSelectionRect(int x, int y, int w, int h) {
  // From a corner and a size that may run backward: the same pixels taken forward.
  juce::Rectangle<int> r(juce::Point<int>(x, y), juce::Point<int>(x + w, y + h));
  // The limits come from the lane's start and size, measured along x in a vertical view and along
  // y in a horizontal one; the time axis of the band is left alone.
  if (multiColumn()) {
    // Along the value axis the band keeps to the edited column's lane.
    const BpfMapping map = laneFor(juce::jmax(0, editedColumn())).map;
    const int lo = map.laneStart, hi = map.laneStart + map.laneSize;
    int a = map.vertical ? r.getX() : r.getY(), b = map.vertical ? r.getRight() : r.getBottom();
    if (b > hi)
      b = hi;
    else if (a < lo)
      a = lo;
    // A band wholly past the lane would otherwise get a negative size: with a lane ending at 150,
    // a band from 160 to 180 has its end cut to 150 and then raised to 160, which leaves it empty.
    b = juce::jmax(a, b);
    r = map.vertical ? juce::Rectangle<int>(a, r.getY(), b - a, r.getHeight())
                     : juce::Rectangle<int>(r.getX(), a, r.getWidth(), b - a);
  }
  selectionRect = r;
}

// ---- Settings -----------------------------------------------------------------------------------

void BpfViewBase::backgroundColorChanged(juce::Colour colour) {
  brighterBackgroundColor = colour.brighter(0.2f);
  darkerBackgroundColor = colour.darker(0.2f);
}

void BpfViewBase::setOpacity(float value) {
  opacity = value;
  // The background image is filled again at the next paint; the curve image does not depend on the
  // opacity and is kept.
  backgroundChanged = true;
}

void BpfViewBase::setForemost(bool flag) {
  foremost = flag;
  // Becoming foremost keeps the selection. Losing it clears the selection, so edits by key have no
  // points left to act on in a view behind the others.
  if (flag) return;
  selection.clear();
  objectRefresh(true, false);
}

void BpfViewBase::setViewAutoBounds(int mode) {
  // A mode of 0 leaves the present bounds as they are; any other fits them at once.
  autoBounds = mode;
  if (mode != 0) fitBounds();
}

// setShape and getShape look names up in the bpf row for both kinds of view, so differing rows
// must stop the build.
static_assert(std::string_view(editorViewKinds[editorKind_bpf].shapes) ==
                  editorViewKinds[editorKind_multibpf].shapes,
              "the bpf views share their shapes");

void BpfViewBase::setShape(juce::String name) {
  const int s = editorWordIndex(editorViewKinds[editorKind_bpf].shapes, name.toStdString());
  if (s >= 0) shape = s;
}

juce::String BpfViewBase::getShape() {
  return juce::String(std::string(editorWordAt(editorViewKinds[editorKind_bpf].shapes, shape)));
}

void BpfViewBase::setLineThickness(int thickness) {
  if (thickness == lineThickness) return;
  lineThickness = lineThicknessWithin(thickness);
  objectRefresh(true, false);
}

juce::StringArray BpfViewBase::getChangedProperties() {
  juce::StringArray names;
  if (viewName.isNotEmpty()) names.add("name");
  if (shape != bpfShape) names.add("shape");
  // Without a container there is no default to compare with, so the background counts as changed.
  // The bounds are listed in every case.
  if (!container || backgroundColor != container->getBackgroundColor()) names.add("bgcolor");
  if (foregroundColor != defaultForeground()) names.add("fgcolor");
  names.add("bounds");
  return names;
}

int BpfViewBase::getCurrentToolIndex() { return container ? int(container->currentToolName) : 0; }

void BpfViewBase::postError(juce::String text) {
  if (container) container->postError(text);
}

// ---- Visibility ---------------------------------------------------------------------------------

bool BpfViewBase::isJuxtaposed() const {
  return container && container->layout == EditorContainer::juxtaposed;
}

juce::Rectangle<int> BpfViewBase::placeholderBounds() {
  const bool vertical = container && container->isVertical();
  return vertical ? juce::Rectangle<int>(0, 0, 10, getHeight()) : juce::Rectangle<int>(0, 0, getWidth(), 10);
}

// Made on first demand and kept until the view goes; callers get a pointer to an object the view
// owns.
juce::Component *BpfViewBase::getPlaceholder() {
  if (!placeholder) placeholder = std::make_unique<EditorPlaceholder>(this, container);
  return placeholder.get();
}

void BpfViewBase::setViewVisible(bool visible) {
  if (visible == viewVisible) return;
  viewVisible = visible;
  if (visible) {
    if (placeholder) removeChildComponent(placeholder.get());
    return;
  }
  // The placeholder is added invisible, sized, and shown last, so it does not appear with old
  // bounds. Views that are not juxtaposed keep it hidden. Showing the view again detaches it but
  // keeps the object for the next time.
  getPlaceholder();
  addChildComponent(placeholder.get());
  placeholder->setBounds(placeholderBounds());
  placeholder->setVisible(isJuxtaposed());
}

// The ruler image swaps its long and short sides with the orientation, so the old one cannot be
// reused.
void BpfViewBase::orientationChanged(bool) { rebuildRulerImage(); }

// ---- Mapping ------------------------------------------------------------------------------------

BpfMapping BpfViewBase::mapping() {
  return BpfMapping::forView(container, getWidth(), getHeight(), viewMin, viewRange);
}

// The argument is a time in a horizontal view and a value in a vertical one; editorGetY takes the
// other of the two.
int BpfViewBase::editorGetX(double value) {
  const auto m = mapping();
  return m.vertical ? m.valuePixel(value) : m.timePixel(value);
}

int BpfViewBase::editorGetY(double value) {
  const auto m = mapping();
  return m.vertical ? m.timePixel(value) : m.valuePixel(value);
}

float BpfViewBase::editorGetInvX(float pixel) {
  const auto m = mapping();
  return float(m.vertical ? m.valueAt(pixel) : m.timeAt(pixel));
}

float BpfViewBase::editorGetInvY(float pixel) {
  const auto m = mapping();
  return float(m.vertical ? m.timeAt(pixel) : m.valueAt(pixel));
}

// ---- Painting -----------------------------------------------------------------------------------

juce::Colour BpfViewBase::backgroundFill() const {
  const float drawn = drawnOpacity(opacity);
  // The alpha is lowered but not raised: with a drawn opacity of 0.8, an opaque colour becomes 0.8
  // and one at 0.5 stays at 0.5.
  return backgroundColor.getFloatAlpha() > drawn ? backgroundColor.withAlpha(drawn) : backgroundColor;
}

void BpfViewBase::rebuildRulerImage() {
  const int w = getWidth(), h = getHeight();
  // Returning here leaves an earlier image in place, which is why callers that must not keep an
  // outdated one reset it first.
  if (w < 1 || h < 1 || !container || !container->rangeRulerVisible) return;
  const int size = container->rangeRulerSize;
  if (size < 1) return;
  const bool vertical = container->isVertical();
  // For a view of 400 by 100 and a ruler size of 30, this gives 30 by 100 when horizontal and 400
  // by 30 when vertical.
  rangeRulerImage =
      std::make_unique<juce::Image>(juce::Image::ARGB, vertical ? w : size, vertical ? size : h, true);
  juce::Graphics g(*rangeRulerImage);
  drawInfoBackground(g);
}

void BpfViewBase::keepRulerToSize() {
  if (!rangeRulerImage || !container) return;
  const bool v = container->isVertical();
  // Only the extent along the value axis counts: widening a horizontal view leaves its ruler image
  // valid.
  if ((v ? rangeRulerImage->getWidth() : rangeRulerImage->getHeight()) == (v ? getWidth() : getHeight()))
    return;
  // Dropped before the rebuild, so that if the rebuild cannot run, the next getRangeRulerImage
  // tries again instead of handing out the wrong size.
  rangeRulerImage.reset();
  rebuildRulerImage();
  if (container->rangeRuler) container->rangeRuler->repaint();
}

juce::Image *BpfViewBase::getRangeRulerImage() {
  if (!rangeRulerImage) rebuildRulerImage();
  return rangeRulerImage.get();
}

void BpfViewBase::refreshImages(int w, int h) {
  // A missing image is rendered even during a gesture. A stale one waits with needsRedraw still
  // set, so the first paint after the gesture renders it. The size of an existing image is not
  // compared with w and h.
  if (!bpfImage || (needsRedraw && !selecting && !movingSelection)) {
    bpfImage = std::make_unique<juce::Image>(juce::Image::ARGB, w, h, true);
    {
      juce::Graphics ig(*bpfImage);
      paintCurves(ig);
    }
    ++curveRenders;
    if (container && container->rangeRulerVisible) {
      // The ruler shows the same value bounds as the curves, so both are renewed together.
      rangeRulerImage.reset();
      rebuildRulerImage();
    }
    needsRedraw = false;
  }
  if (!backgroundImage || backgroundChanged) {
    backgroundImage = std::make_unique<juce::Image>(juce::Image::ARGB, w, h, true);
    juce::Graphics bg(*backgroundImage);
    bg.fillAll(backgroundFill());
    backgroundChanged = false;
  }
}

void BpfViewBase::drawReadout(juce::Graphics &g, double a, double b) {
  g.setFont(font);
  lastReadout = BpfConfigText::readout(a, b);
  g.drawText(lastReadout, juce::Rectangle<int>(2, 2, getWidth() - 4, 10), juce::Justification::centredLeft,
             true);
}

void BpfViewBase::refreshRuler(bool redrawInfo) {
  if (redrawInfo) {
    backgroundChanged = true;
    rebuildRulerImage();
  }
  if (container) container->repaint();
}

bool BpfViewBase::paintLayers(juce::Graphics &g, bool withBackground) {
  // Cleared first, so that a paint without a readout leaves the text empty.
  lastReadout = {};
  const int w = getWidth(), h = getHeight();
  if (w < 1 || h < 1) return false;
  refreshImages(w, h);
  if (withBackground) g.drawImageAt(*backgroundImage, 0, 0);
  g.drawImageAt(*bpfImage, 0, 0);
  // Superimposed views share one area, so the frame marks the foremost view only when each has its
  // own.
  if (foremost && isJuxtaposed()) {
    g.setColour(backgroundColor.contrasting(0.2f));
    g.drawRect(0, 0, w, h, 2);
  }
  g.setColour(contrastingColor);
  if (selecting) {
    g.setOpacity(0.3f);
    g.fillRect(selectionRect);
  }
  return true;
}

void BpfViewBase::drawDragReadout(juce::Graphics &g, const BpfMapping &map,
                                  const BpfRenderer::Points &points) {
  // The index is -1 outside a move, and the track may have become shorter since the press.
  if (dragPointIndex < 0 || dragPointIndex >= points.size()) return;
  double t, v;
  points.get(dragPointIndex, t, v);
  BpfEditing::moved(map, dragDeltaX, dragDeltaY, t, v);
  drawReadout(g, t, double(float(v)));
}

void BpfViewBase::paintLastLayers(juce::Graphics &g, bool vertical) {
  // In a horizontal view the x position converts to the time and the y position to the value, the
  // order the readout takes them in.
  if (changingPosition && !vertical && !selecting && !movingSelection)
    drawReadout(g, editorGetInvX(float(positionX)), editorGetInvY(float(positionY)));
  if (container && container->doRegionSelection(this)) container->drawRegionSelection(g, this);
}

bool BpfViewBase::infoBackgroundStarted(juce::Graphics &g) {
  if (!container) return false;
  // The fill comes before the size check, so the ruler of an empty track still gets its
  // background.
  g.fillAll(backgroundFill());
  return lockedSize() >= 1;
}
