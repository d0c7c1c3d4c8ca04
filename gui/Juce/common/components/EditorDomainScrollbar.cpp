// The domain scrollbar.
#include "EditorDomainScrollbar.h"

#include <cmath>

#include "EditorContainer.h"
#include "EditorModifiers.h"
#include "ScrollThumb.h"
#include "ScrollZoomListener.h"

namespace {
// The look and feel's scroll bar thumb colour.
constexpr int kThumbColourId = 0x1000400;
}  // namespace

// Shows the visible part of the container's domain as a thumb on a track, and turns drags into
// scrolling or zooming. Range changes go through applyRange, which clamps them, moves the thumb
// and tells the listeners, the container being the first of these. After a zoom or an outside
// change the range is read back from the container. Ranges are in domain units, while the track
// and thumb are in pixels along the bar.
EditorDomainScrollbar::EditorDomainScrollbar(EditorContainer *container_, bool vertical_)
    : container(container_), vertical(vertical_), colour(container_->getBackgroundColor()) {
  setOpaque(false);
  setRepaintsOnMouseActivity(true);
  listeners.ensureStorageAllocated(8);
  listeners.add(container);
  const double length = container->getRangeMax();
  // The container is already a listener here, so setting the first range can call its
  // scrollBarMoved during construction.
  setRangeLimits(0.0, length);
  setCurrentRange(0.0, length);
}

// ---- Range ------------------------------------------------------------------------------------

void EditorDomainScrollbar::applyRange(double start, double size) {
  const float lo = float(minimum), hi = float(maximum);
  const float wantedSize = float(size), wantedStart = float(start);
  // The size is clamped before the start, whose upper limit depends on it. With limits 0 to 1000,
  // a start of 900 and a size of 300 keep the size and move the start to 700.
  const float newSize = wantedSize < 0.0f ? 0.0f : juce::jmin(wantedSize, hi - lo);
  const float newStart = wantedStart < lo ? lo : juce::jmin(wantedStart, hi - newSize);
  // An unchanged range tells nobody, so a listener that answers by setting the same range again
  // does not start a loop.
  if (double(newStart) == rangeStart && double(newSize) == rangeSize) return;
  rangeStart = newStart;
  rangeSize = newSize;
  updateThumbPosition();
  // A copy, so that a listener may change the list while told.
  const auto told = listeners;
  for (auto *l : told) l->scrollBarMoved(rangeStart);
}

void EditorDomainScrollbar::update() {
  maximum = container->getRangeMax();
  updateCurrentRange();
}

void EditorDomainScrollbar::updateCurrentRange() {
  const float length = container->getRangeMax();
  float visible = container->getVisibleRange();
  if (visible > length) visible = length;
  applyRange(container->getVisibleMin(), visible);
}

void EditorDomainScrollbar::updateToListeners() {
  const float length = container->getRangeMax();
  // The host's bar counts whole domain units.
  const double whole = std::isfinite(length) ? std::trunc(double(length)) : 0.0;
  // A length of 1234.7 gives a maximum of 1234; an infinite or NaN length gives 0. The limits go
  // first because applyRange clamps against them.
  if (minimum != 0.0 || maximum != whole) setRangeLimits(0.0, whole);
  applyRange(container->getVisibleMin(), container->getVisibleRange());
}

void EditorDomainScrollbar::setRangeLimits(double newMinimum, double newMaximum) {
  if (newMinimum == minimum && newMaximum == maximum) return;
  minimum = newMinimum;
  maximum = newMaximum;
  applyRange(rangeStart, rangeSize);
  // Needed even if the range stayed the same: applyRange then returns before placing the thumb,
  // which depends on the limits too.
  updateThumbPosition();
}

void EditorDomainScrollbar::setCurrentRange(double start, double size) { applyRange(start, size); }
void EditorDomainScrollbar::setCurrentRangeStart(double start) { applyRange(start, rangeSize); }
// A page is the visible size: from start 200 with size 100, two pages ask for 400, and applyRange
// stops the move at either end.
void EditorDomainScrollbar::moveScrollbarInPages(int pages) {
  applyRange(rangeStart + pages * rangeSize, rangeSize);
}
void EditorDomainScrollbar::moveScrollbarInSteps(int steps) {
  applyRange(rangeStart + steps * singleStepSize, rangeSize);
}
void EditorDomainScrollbar::setSingleStepSize(double step) { singleStepSize = step; }

void EditorDomainScrollbar::setOrientation(bool newVertical) {
  if (newVertical == vertical) return;
  vertical = newVertical;
  updateThumbPosition();
}

void EditorDomainScrollbar::setScrollbarColor(bool follow, juce::Colour c) {
  followBackground = follow;
  colour = c;
  colourSet = true;
  repaint();
}

// While following, the stored colour is ignored and the background is read on each call, so a new
// background shows at the next paint.
juce::Colour EditorDomainScrollbar::getScrollbarColor() const {
  return followBackground ? container->getBackgroundColor() : colour;
}

// Twice the bar's thickness whichever way it lies: 300 by 12 pixels gives 24. A track no longer
// than this has no thumb to draw or drag.
int EditorDomainScrollbar::getMinimumThumbSize() const { return 2 * juce::jmin(getWidth(), getHeight()); }

void EditorDomainScrollbar::addListener(ScrollZoomListener *listener) { listeners.add(listener); }
void EditorDomainScrollbar::removeListener(ScrollZoomListener *listener) {
  const int at = listeners.indexOf(listener);
  if (at >= 0) listeners.remove(at);
}
// Drops the container as well, which then hears of no scrolling or zooming from this bar until it
// is added again.
void EditorDomainScrollbar::clearListeners() { listeners.clear(); }

// ---- Geometry ---------------------------------------------------------------------------------

void EditorDomainScrollbar::resized() {
  const int length = vertical ? getHeight() : getWidth();
  const ScrollThumb::Span area = ScrollThumb::track(length, 0, getMinimumThumbSize());
  thumbAreaStart = area.start;
  thumbAreaSize = area.size;
  // Comes last because the thumb is placed within the track just stored.
  updateThumbPosition();
}

void EditorDomainScrollbar::updateThumbPosition() {
  const ScrollThumb::Span next = ScrollThumb::thumb(minimum, maximum, rangeStart, rangeSize,
                                                    {thumbAreaStart, thumbAreaSize}, getMinimumThumbSize());
  const int newStart = next.start, newSize = next.size;
  if (newStart == thumbStart && newSize == thumbSize) return;
  // Only the band the old and the new thumb cover changes.
  ScrollThumb::repaintChanged(*this, vertical, {thumbStart, thumbSize}, next, 4, 4);
  // Stored only now, since the repaint above needs the old span as well as the new one.
  thumbStart = newStart;
  thumbSize = newSize;
}

// ---- Input ------------------------------------------------------------------------------------

void EditorDomainScrollbar::mouseDown(const juce::MouseEvent &e) {
  zoomDrag = false;
  draggingThumb = false;
  pressed = true;
  dragStartPosition = lastPosition = positionAlong(e);
  // The choice holds until release, so letting go of the key during the drag does not turn zooming
  // into scrolling.
  if (EditorModifiers::fromJuce(e.mods).isCommandDown()) {
    zoomDrag = true;
    return;
  }
  // A press beside the thumb takes it as well: the drag moves the range from where it was.
  dragStartRange = rangeStart;
  // The thumb needs room to move: the track must be longer than both the minimum thumb size and
  // the thumb itself.
  draggingThumb = thumbAreaSize > getMinimumThumbSize() && thumbAreaSize > thumbSize;
}

void EditorDomainScrollbar::mouseDrag(const juce::MouseEvent &e) {
  if (zoomDrag) {
    const int dx = e.getDistanceFromDragStartX(), dy = e.getDistanceFromDragStartY();
    const int factor = EditorModifiers::fromJuce(e.mods).isShiftDown() ? 10 : 1;
    // The axis is chosen once per drag, at the first event whose signed distances differ. On a
    // horizontal bar, dx 3 with dy -8 picks the cross axis, and dx 3 with dy -3 the bar's own.
    // Until then both distances are equal, so lastZoomDistance fits either axis.
    if (!axisChosen && dx != dy) {
      crossAxisZoom = vertical ? std::abs(dx) > std::abs(dy) : std::abs(dy) > std::abs(dx);
      axisChosen = true;
    }
    const auto told = listeners;
    if (!crossAxisZoom) {
      const int d = vertical ? dy : dx;
      // Listeners get the movement since the last event, not the total: distances of 5 and then 8
      // send 5 and 3, or 50 and 30 with shift.
      for (auto *l : told) l->incrementXZoom((d - lastZoomDistance) * factor);
      lastZoomDistance = d;
      updateCurrentRange();
    } else {
      // Up on a horizontal bar, or left on a vertical one, zooms in about the press.
      const int d = vertical ? dx : dy;
      for (auto *l : told) l->incrementXZoomFixedPoint((lastZoomDistance - d) * factor, dragStartPosition);
      lastZoomDistance = d;
    }
    container->outputRange();
  } else if (draggingThumb) {
    // Measured from the range at the press, so clamping at an end loses nothing: dragging past the
    // end and back follows the pointer again.
    const double wanted =
        ScrollThumb::dragged(dragStartRange, positionAlong(e) - dragStartPosition, minimum, maximum,
                             rangeSize, {thumbAreaStart, thumbAreaSize}, thumbSize);
    applyRange(wanted, rangeSize);
    container->outputRange();
  } else {
    lastPosition = positionAlong(e);
  }
}

void EditorDomainScrollbar::mouseUp(const juce::MouseEvent &) {
  // The chosen axis and the last zoom distance are reset here and not in mouseDown, so the next
  // zoom drag relies on this.
  zoomDrag = draggingThumb = crossAxisZoom = axisChosen = false;
  pressed = false;
  lastZoomDistance = dragStartPosition = lastPosition = 0;
  repaint();
}

void EditorDomainScrollbar::mouseDoubleClick(const juce::MouseEvent &e) {
  if (!EditorModifiers::fromJuce(e.mods).isCommandDown()) return;
  const auto told = listeners;
  for (auto *l : told) l->setDefaultZoom();
  // Read back only after the listeners have reset the zoom, or the thumb would keep the old range.
  updateCurrentRange();
  container->updateContainer(false, false);
  container->outputRange();
}

// ---- Drawing ----------------------------------------------------------------------------------

void EditorDomainScrollbar::paint(juce::Graphics &g) {
  if (thumbAreaSize <= 0) return;
  // Zero makes drawEditorScrollbar stop after the background fill.
  const int drawnThumb = thumbAreaSize > getMinimumThumbSize() ? thumbSize : 0;
  if (vertical)
    drawEditorScrollbar(g, 0, thumbAreaStart, getWidth(), thumbAreaSize, drawnThumb);
  else
    drawEditorScrollbar(g, thumbAreaStart, 0, thumbAreaSize, getHeight(), drawnThumb);
}

void EditorDomainScrollbar::drawEditorScrollbar(juce::Graphics &g, int x, int y, int width, int height,
                                                int drawnThumbSize) {
  g.fillAll(getScrollbarColor().withAlpha(0.55f));
  if (drawnThumbSize <= 0) return;
  const juce::Colour thumbColour = findColour(kThumbColourId);
  // Rounds to the nearest pixel: on a bar 12 thick the groove starts at 4 (from 4.2) and is 4 wide
  // (from 3.6).
  auto r = [](double v) { return int(v + 0.5); };
  g.setColour(thumbColour.withAlpha(pressed ? 0.4f : 0.15f));
  if (vertical)
    g.fillRect(x + r(0.35 * width), y, r(0.3 * width), height);
  else
    g.fillRect(x, y + r(0.35 * height), width, r(0.3 * height));

  const juce::Rectangle<int> thumb = vertical
                                         ? juce::Rectangle<int>(0, thumbStart, getWidth(), drawnThumbSize)
                                         : juce::Rectangle<int>(thumbStart, 0, drawnThumbSize, getHeight());
  g.setColour(thumbColour.withAlpha(pressed ? 0.95f : 0.7f));
  g.fillRect(thumb);
  g.setColour(juce::Colours::black.withAlpha(pressed ? 0.7f : 0.5f));
  g.drawRect(thumb, 1);

  // The three grip marks cover ten pixels, from centre - 5 to centre + 4, so short thumbs go
  // without them.
  if (drawnThumbSize <= 16) return;
  const int centre = thumbStart + drawnThumbSize / 2;
  const float across = float(vertical ? getWidth() : getHeight());
  for (int mark : {centre + 4, centre, centre - 4}) {
    auto line = [&](int at) {
      if (vertical)
        g.drawLine(0.2f * across, float(at), 0.8f * across, float(at));
      else
        g.drawLine(float(at), 0.2f * across, float(at), 0.8f * across);
    };
    g.setColour(juce::Colours::black.withAlpha(0.15f));
    line(mark);
    g.setColour(juce::Colours::white.withAlpha(0.15f));
    // The light line one pixel before each dark one makes the mark look engraved.
    line(mark - 1);
  }
}

EditorDomainScrollbar *createEditorDomainScrollbar(EditorContainer *container, bool vertical) {
  return new EditorDomainScrollbar(container, vertical);
}
