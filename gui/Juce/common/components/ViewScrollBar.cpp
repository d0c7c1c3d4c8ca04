// The scroll bar a view places inside itself.
#include "ViewScrollBar.h"

#include "ScrollThumb.h"
#include "ZenkEditor.h"

namespace {

// JUCE's scroll bar colour identifiers, looked up on the bar.
constexpr int kBackgroundColourId = 0x1000300;
constexpr int kButtonColourId = 0x1000400;
constexpr int kThumbColourId = 0x1000401;

// A track click pages at once, again after this delay, then at the repeat interval.
constexpr int kFirstRepeatMs = 400;
constexpr int kRepeatMs = 40;

}  // namespace

// ---- Buttons ----------------------------------------------------------------------------------

ViewScrollBarButton::ViewScrollBarButton(int direction_, ViewScrollBar &bar_)
    : juce::Button(juce::String()), direction(direction_), bar(bar_) {
  // The keys are handled by the bar's own `keyPressed`, so a click on an arrow must not take the
  // keyboard focus.
  setWantsKeyboardFocus(false);
}

void ViewScrollBarButton::clicked() {
  // The move ends in `setCurrentRange`, which limits it, so a held arrow at the end of the range
  // changes nothing and tells no listener.
  bar.moveScrollbarInSteps(direction == right || direction == down ? 1 : -1);
}

void ViewScrollBarButton::paintButton(juce::Graphics &g, bool, bool isButtonDown) {
  const float w = float(getWidth()), h = float(getHeight());
  // Without a view there is no colour to ask for, and the arrow is drawn over whatever is behind
  // it.
  if (ZenkEditor *v = bar.getView()) g.fillAll(v->getBackgroundColor());
  juce::Path p;
  switch (direction) {
    case up:
      p.addTriangle(0.5f * w, 0.2f * h, 0.1f * w, 0.7f * h, 0.9f * w, 0.7f * h);
      break;
    case right:
      p.addTriangle(0.8f * w, 0.5f * h, 0.3f * w, 0.1f * h, 0.3f * w, 0.9f * h);
      break;
    case down:
      p.addTriangle(0.5f * w, 0.8f * h, 0.1f * w, 0.3f * h, 0.9f * w, 0.3f * h);
      break;
    default:
      p.addTriangle(0.2f * w, 0.5f * h, 0.7f * w, 0.1f * h, 0.7f * w, 0.9f * h);
      break;
  }
  juce::Colour c = bar.findColour(kButtonColourId);
  g.setColour(isButtonDown ? c.contrasting(0.2f) : c);
  g.fillPath(p);
  g.setColour(juce::Colour(0x80000000));
  g.strokePath(p, juce::PathStrokeType(0.5f));
}

// ---- Bar --------------------------------------------------------------------------------------

ViewScrollBar::ViewScrollBar(ZenkEditor *view_, bool vertical_, bool buttonsVisible)
    : view(view_), vertical(vertical_) {
  setButtonVisibility(buttonsVisible);
  setRepaintsOnMouseActivity(true);
  setFocusContainerType(juce::Component::FocusContainerType::focusContainer);
}

ViewScrollBar::~ViewScrollBar() {
  // The timer stops first so that no repeat can reach a bar that is being taken apart; the
  // buttons, which hold a reference to the bar, go next.
  stopTimer();
  upButton.reset();
  downButton.reset();
}

void ViewScrollBar::setRangeLimits(double newMinimum, double newMaximum) {
  minimum = newMinimum;
  maximum = newMaximum;
  setCurrentRange(rangeStart, rangeSize);
  // Needed even though `setCurrentRange` updates the thumb, because that call returns early when
  // the range itself stays the same. Widening the limits from 0..1 to 0..2 keeps a range of 0.1
  // but halves its share of the track.
  updateThumbPosition();
}

void ViewScrollBar::setCurrentRange(double start, double size) {
  // The size is limited before the start because the highest start depends on it. With limits
  // 0..10, a request for start 8 and size 5 gives start 5; a request for size 20 gives size 10 and
  // start 0.
  size = juce::jlimit(0.0, juce::jmax(0.0, maximum - minimum), size);
  start = start < minimum ? minimum : juce::jmin(start, maximum - size);
  // Besides saving work, this ends the loop when a listener sets the same range back from inside
  // its own call.
  if (start == rangeStart && size == rangeSize) return;
  rangeStart = start;
  rangeSize = size;
  // Range and thumb are both up to date before anyone is told, so a listener may query the bar or
  // move it again.
  updateThumbPosition();
  notifyListeners();
}

void ViewScrollBar::setCurrentRangeStart(double start) { setCurrentRange(start, rangeSize); }
void ViewScrollBar::setSingleStepSize(double step) { singleStepSize = step; }
void ViewScrollBar::moveScrollbarInSteps(int steps) {
  setCurrentRangeStart(rangeStart + steps * singleStepSize);
}
// A page is the visible range, so the new view begins where the old one ended, unless a limit
// stops it.
void ViewScrollBar::moveScrollbarInPages(int pages) { setCurrentRangeStart(rangeStart + pages * rangeSize); }
void ViewScrollBar::scrollToTop() { setCurrentRangeStart(minimum); }
void ViewScrollBar::scrollToBottom() { setCurrentRangeStart(maximum - rangeSize); }

void ViewScrollBar::setOrientation(bool newVertical) {
  if (newVertical == vertical) return;
  vertical = newVertical;
  if (upButton) upButton->direction = vertical ? ViewScrollBarButton::up : ViewScrollBarButton::left;
  if (downButton) downButton->direction = vertical ? ViewScrollBarButton::down : ViewScrollBarButton::right;
  updateThumbPosition();
}

void ViewScrollBar::setButtonVisibility(bool visible) {
  upButton.reset();
  downButton.reset();
  if (visible) {
    upButton = std::make_unique<ViewScrollBarButton>(
        vertical ? ViewScrollBarButton::up : ViewScrollBarButton::left, *this);
    downButton = std::make_unique<ViewScrollBarButton>(
        vertical ? ViewScrollBarButton::down : ViewScrollBarButton::right, *this);
    // The parent only refers to the buttons; the bar's unique pointers own them, and a deleted
    // button takes itself out of the parent.
    addAndMakeVisible(upButton.get());
    addAndMakeVisible(downButton.get());
    // New buttons start with JUCE's own repeat behaviour, so the stored delays are applied to each
    // new pair.
    setButtonRepeatSpeed(initialDelayInMillisecs, repeatDelayInMillisecs, minimumDelayInMillisecs);
  }
  updateThumbPosition();
}

void ViewScrollBar::setButtonRepeatSpeed(int initialDelay, int repeatDelay, int minimumDelay) {
  // Kept even when there are no buttons, for those that `setButtonVisibility` makes later.
  initialDelayInMillisecs = initialDelay;
  repeatDelayInMillisecs = repeatDelay;
  minimumDelayInMillisecs = minimumDelay;
  for (auto *b : {upButton.get(), downButton.get()})
    if (b) b->setRepeatSpeed(initialDelay, repeatDelay, minimumDelay);
}

void ViewScrollBar::setAutoHide(bool autoHide) {
  alwaysVisible = !autoHide;
  // Whether the bar shows is decided in there, together with the thumb.
  updateThumbPosition();
}

void ViewScrollBar::addListener(ViewScrollBarListener *listener) {
  jassert(listener != nullptr);  // a null listener could never be told anything
  // The set sorts by pointer value, so the order in which listeners are told is not the order in
  // which they were added.
  if (listener) listeners.add(listener);
}

void ViewScrollBar::removeListener(ViewScrollBarListener *listener) { listeners.removeValue(listener); }

void ViewScrollBar::notifyListeners() {
  // Last to first, re-checking the size, so that a listener may remove itself while told.
  for (int i = listeners.size(); --i >= 0;) {
    // Passes the member, not a copy taken before the loop: if one listener moves the bar, those
    // told after it get the newer start.
    listeners.getUnchecked(i)->scrollBarMoved(this, rangeStart);
    // If the last of three listeners removes itself and another, the size drops to 1 and the index
    // is pulled back to 1, so the next pass reads element 0 and not one past the end.
    i = juce::jmin(i, listeners.size());
  }
}

int ViewScrollBar::getMinimumScrollbarThumbSize(juce::Component &bar) const {
  return 2 * juce::jmin(bar.getWidth(), bar.getHeight());
}

int ViewScrollBar::getScrollbarButtonSize(juce::Component &bar) const {
  return (vertical ? bar.getWidth() : bar.getHeight()) + 2;
}

// ---- Geometry ---------------------------------------------------------------------------------

void ViewScrollBar::resized() {
  const int length = vertical ? getHeight() : getWidth();
  // Each button takes at most half the length, so the two cannot overlap on a short bar. A bar 12
  // wide and 200 high gets buttons of 14 and a track from 14 to 186.
  const int buttonSize = upButton ? juce::jmin(getScrollbarButtonSize(*this), length / 2) : 0;
  const ScrollThumb::Span area = ScrollThumb::track(length, buttonSize, getMinimumScrollbarThumbSize(*this));
  thumbAreaStart = area.start;
  thumbAreaSize = area.size;
  if (upButton) {
    if (vertical) {
      upButton->setBounds(0, 0, getWidth(), buttonSize);
      downButton->setBounds(0, thumbAreaStart + thumbAreaSize, getWidth(), buttonSize);
    } else {
      upButton->setBounds(0, 0, buttonSize, getHeight());
      downButton->setBounds(thumbAreaStart + thumbAreaSize, 0, buttonSize, getHeight());
    }
  }
  updateThumbPosition();
}

void ViewScrollBar::updateThumbPosition() {
  // With a track of 172 pixels from 14 and limits 0..1, a range of 0.5 starting at 0.5 gives a
  // thumb of 86 at 100, ending exactly at the track's end. A range of 0.1 would give 17 pixels and
  // is raised to the minimum of 24 on a bar 12 wide.
  const ScrollThumb::Span next =
      ScrollThumb::thumb(minimum, maximum, rangeStart, rangeSize, {thumbAreaStart, thumbAreaSize},
                         getMinimumScrollbarThumbSize(*this));
  const int newThumbStart = next.start, newThumbSize = next.size;
  const double total = maximum - minimum;
  // Comes before the early return because visibility can change while the thumb's pixels do not,
  // as when auto-hide is switched. An auto-hiding bar disappears when everything fits or the range
  // is empty.
  setVisible(alwaysVisible || (total > rangeSize && rangeSize > 0.0));
  if (newThumbStart == thumbStart && newThumbSize == thumbSize) return;
  // Only the stretch the old and the new thumb cover changes.
  ScrollThumb::repaintChanged(*this, vertical, {thumbStart, thumbSize}, next, 4, 8);
  // Stored only after the repaint request, which needs the old span to erase the old thumb.
  thumbStart = newThumbStart;
  thumbSize = newThumbSize;
}

// ---- Input ------------------------------------------------------------------------------------

void ViewScrollBar::mouseDown(const juce::MouseEvent &e) {
  isDraggingThumb = false;
  mousePressed = true;
  // The pointer and range at the press are the fixed base from which every later drag position is
  // computed.
  lastMousePos = dragStartMousePos = positionAlong(e);
  dragStartRange = rangeStart;
  if (dragStartMousePos < thumbStart) {
    moveScrollbarInPages(-1);
    startTimer(kFirstRepeatMs);
  } else if (dragStartMousePos >= thumbStart + thumbSize) {
    moveScrollbarInPages(1);
    startTimer(kFirstRepeatMs);
  } else {
    // A drag needs a thumb that is drawn and has room to run. The second test also keeps the free
    // length, by which `ScrollThumb::dragged` divides, above zero.
    isDraggingThumb = thumbAreaSize > getMinimumScrollbarThumbSize(*this) && thumbAreaSize > thumbSize;
  }
}

void ViewScrollBar::mouseDrag(const juce::MouseEvent &e) {
  const int pos = positionAlong(e);
  if (isDraggingThumb) {
    // Computed from the press, not from the last event, so rounding does not add up and a pointer
    // that overshoots the end picks the thumb up again at the same spot. With a track of 172, a
    // thumb of 86, limits 0..1 and size 0.5, dragging 43 pixels moves the start by 0.25.
    setCurrentRangeStart(ScrollThumb::dragged(dragStartRange, pos - dragStartMousePos, minimum, maximum,
                                              rangeSize, {thumbAreaStart, thumbAreaSize}, thumbSize));
  } else {
    // Lets the repeat timer follow a pointer that moves while the track is held.
    lastMousePos = pos;
  }
}

void ViewScrollBar::mouseUp(const juce::MouseEvent &) {
  isDraggingThumb = false;
  mousePressed = false;
  stopTimer();
  repaint();
}

void ViewScrollBar::timerCallback() {
  if (!mousePressed) {
    stopTimer();
    return;
  }
  // Replaces the longer first delay with the short repeat interval. Paging pauses once the thumb
  // has reached the pointer, but the timer keeps running and resumes paging if the pointer moves
  // on.
  startTimer(kRepeatMs);
  if (lastMousePos < thumbStart)
    moveScrollbarInPages(-1);
  else if (lastMousePos > thumbStart + thumbSize)
    moveScrollbarInPages(1);
}

void ViewScrollBar::mouseWheelMove(const juce::MouseEvent &, const juce::MouseWheelDetails &wheel) {
  wheelMoved(wheel.deltaX, wheel.deltaY);
}

void ViewScrollBar::wheelMoved(float incrementX, float incrementY) {
  // Only the increment along the bar counts; the other is ignored. It is scaled by ten and rounded
  // up to at least one step, so 0.05 scrolls one step and 0.3 scrolls three.
  float increment = vertical ? incrementY : incrementX;
  if (increment < 0.0f)
    increment = juce::jmin(increment * 10.0f, -1.0f);
  else if (increment > 0.0f)
    increment = juce::jmax(increment * 10.0f, 1.0f);
  // A positive increment moves toward the minimum, hence the subtraction; a zero one leaves the
  // range as it is.
  setCurrentRangeStart(rangeStart - double(increment) * singleStepSize);
}

bool ViewScrollBar::keyPressed(const juce::KeyPress &key) {
  // A hidden bar leaves its keys to others. A visible one accepts the arrows of both axes,
  // whatever its orientation.
  if (!isVisible()) return false;
  if (key.isKeyCode(juce::KeyPress::upKey) || key.isKeyCode(juce::KeyPress::leftKey))
    moveScrollbarInSteps(-1);
  else if (key.isKeyCode(juce::KeyPress::downKey) || key.isKeyCode(juce::KeyPress::rightKey))
    moveScrollbarInSteps(1);
  else if (key.isKeyCode(juce::KeyPress::pageUpKey))
    moveScrollbarInPages(-1);
  else if (key.isKeyCode(juce::KeyPress::pageDownKey))
    moveScrollbarInPages(1);
  else if (key.isKeyCode(juce::KeyPress::homeKey))
    scrollToTop();
  else if (key.isKeyCode(juce::KeyPress::endKey))
    scrollToBottom();
  else
    return false;
  // The key counts as used even when the range was already at its limit and did not move.
  return true;
}

void ViewScrollBar::lookAndFeelChanged() { setComponentEffect(getLookAndFeel().getScrollbarEffect()); }

// ---- Drawing ----------------------------------------------------------------------------------

void ViewScrollBar::paint(juce::Graphics &g) {
  if (thumbAreaSize <= 0) return;
  // A track no longer than the minimum thumb shows an empty slot, matching `mouseDown`, which
  // refuses a drag there.
  const int drawnThumb = thumbAreaSize > getMinimumScrollbarThumbSize(*this) ? thumbSize : 0;
  if (vertical)
    drawScrollbar(g, *this, 0, thumbAreaStart, getWidth(), thumbAreaSize, true, thumbStart, drawnThumb,
                  isMouseOver(), isMouseButtonDown());
  else
    drawScrollbar(g, *this, thumbAreaStart, 0, thumbAreaSize, getHeight(), false, thumbStart, drawnThumb,
                  isMouseOver(), isMouseButtonDown());
}

void ViewScrollBar::drawScrollbar(juce::Graphics &g, juce::Component &bar, int x, int y, int width,
                                  int height, bool isVertical, int thumbStartPosition, int thumbSizePixels,
                                  bool, bool) {
  g.fillAll(bar.findColour(kBackgroundColourId));
  const juce::Colour thumbColour = bar.findColour(kThumbColourId);
  // Bars thicker than 15 pixels leave a one-pixel rim around the slot, and the thumb sits one
  // pixel further in. At 16 wide the slot is 14 and the thumb 12.
  const float slotIndent = juce::jmin(width, height) > 15 ? 1.0f : 0.0f;
  const float thumbIndent = slotIndent + 1.0f;
  const float fx = float(x), fy = float(y), fw = float(width), fh = float(height);

  juce::Path slot, thumb;
  const float slotThickness = isVertical ? fw - 2.0f * slotIndent : fh - 2.0f * slotIndent;
  slot.addRoundedRectangle(fx + slotIndent, fy + slotIndent, fw - 2.0f * slotIndent, fh - 2.0f * slotIndent,
                           slotThickness * 0.5f);
  // With no thumb the path stays empty, and the fills and the outline below draw nothing for it.
  if (thumbSizePixels > 0) {
    const float ts = float(thumbStartPosition), tl = float(thumbSizePixels);
    if (isVertical)
      thumb.addRoundedRectangle(fx + thumbIndent, ts + thumbIndent, fw - 2.0f * thumbIndent,
                                tl - 2.0f * thumbIndent, (fw - 2.0f * thumbIndent) * 0.5f);
    else
      thumb.addRoundedRectangle(ts + thumbIndent, fy + thumbIndent, tl - 2.0f * thumbIndent,
                                fh - 2.0f * thumbIndent, (fh - 2.0f * thumbIndent) * 0.5f);
  }

  // Gradients run across the bar: along x on a vertical bar, along y on a horizontal one.
  auto across = [&](juce::Colour c1, float at1, juce::Colour c2, float at2) {
    return isVertical ? juce::ColourGradient(c1, fx + at1 * fw, 0.0f, c2, fx + at2 * fw, 0.0f, false)
                      : juce::ColourGradient(c1, 0.0f, fy + at1 * fh, c2, 0.0f, fy + at2 * fh, false);
  };
  // The slot is shaded in two passes: a darkened thumb colour that lightens over the first 70
  // percent of the thickness, then a faint shadow that grows from 60 percent to the far edge.
  g.setGradientFill(across(thumbColour.overlaidWith(juce::Colour(0x44000000)), 0.0f,
                           thumbColour.overlaidWith(juce::Colour(0x19000000)), 0.7f));
  g.fillPath(slot);
  g.setGradientFill(across(juce::Colours::transparentBlack, 0.6f, juce::Colour(0x19000000), 1.0f));
  g.fillPath(slot);

  g.setColour(thumbColour);
  g.fillPath(thumb);
  {
    // The clip to the far half is for the shading alone; restoring the state lets the outline
    // below run around the whole thumb. Subtracting the halved width gives the odd pixel to the
    // shaded half: 13 wide shades 7.
    juce::Graphics::ScopedSaveState state(g);
    if (isVertical)
      g.reduceClipRegion(x + width / 2, y, width - width / 2, height);
    else
      g.reduceClipRegion(x, y + height / 2, width, height - height / 2);
    g.setGradientFill(across(juce::Colour(0x10000000), 0.6f, juce::Colours::transparentBlack, 1.0f));
    g.fillPath(thumb);
  }
  g.setColour(juce::Colour(0x4c000000));
  g.strokePath(thumb, juce::PathStrokeType(0.4f));
}
