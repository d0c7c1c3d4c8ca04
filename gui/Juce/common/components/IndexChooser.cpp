// The buffer index chooser.
#include "IndexChooser.h"

#include <cmath>

#include "IndexChooserListener.h"
#include "RotatedText.h"
#include "ZenkEditorData.h"

namespace {

// Shows numbered tabs for the listener's indexes, with scroll arrows when they do not fit. paint
// asks the listener for count, current index and orientation, and redraws the cached picture only
// when one of them or the size differs. The setters, scrolling and a mouse release redraw that
// picture directly. Geometry flows from label widths through getNeedsArrows to firstVisibleIndex,
// and drawing and hit testing both walk the tabs from there. A press goes to the arrows first,
// then to the tabs; a held arrow repeats through the timer until release.
constexpr float kPi = juce::MathConstants<float>::pi;
// A press on an arrow scrolls at once, again after this delay, then ever faster.
constexpr int kFirstRepeatMs = 500;
// Milliseconds. arrowButtonTimerCallback lowers the interval before using it, so the delays run
// 500, 145, 140 and so on down to 50.
constexpr int kStartInterval = 150;
constexpr int kFastestInterval = 50;
constexpr int kIntervalStep = 5;

}  // namespace

// Holds a plain reference and forwards each tick; the chooser owns the timer, so the reference
// outlives it.
ArrowButtonTimer::ArrowButtonTimer(IndexChooser &owner_) : owner(owner_) {}
void ArrowButtonTimer::timerCallback() { owner.arrowButtonTimerCallback(); }

IndexChooser::IndexChooser(IndexChooserListener *listener_)
    : listener(listener_), font(ZenkEditorData::editorFont(10.0f, false)) {
  if (listener) reread();
}

// The timer exists only once an arrow has been pressed.
IndexChooser::~IndexChooser() {
  if (repeatTimer) repeatTimer->stopTimer();
}

// ---- Settings ---------------------------------------------------------------------------------

void IndexChooser::reread() {
  if (listener) {
    numIndexes = listener->getNumIndexes();
    firstVisibleIndex = 0;
    currentIndex = listener->getCurrentIndex();
    vertical = listener->isVertical();
    // Comes after the count and the orientation are stored, because it measures the tabs along a
    // strip whose direction depends on them.
    getNeedsArrows();
  } else {
    vertical = false;
    numIndexes = 0;
    currentIndex = -1;
    needsArrows = false;
    startArrowArea = endArrowArea = {};
    firstVisibleIndex = 0;
  }
}

void IndexChooser::setListener(IndexChooserListener *newListener) {
  listener = newListener;
  reread();
  // Redrawn here because paint, when there is no listener, only shows the picture that already
  // exists.
  initBackgroundOffscreen();
  repaint();
}

// The arguments are ignored: the range is asked of the listener again, which also scrolls back to
// the first tab.
void IndexChooser::setRange(int, int) { setListener(listener); }

void IndexChooser::initChooser() { reread(); }

void IndexChooser::setSize(int newSize) {
  size = newSize;
  // Leaves 4 pixels around the text but never goes below 4: size 20 gives 16, and size 3 gives 4.
  // New label widths can change whether arrows are needed, hence the call that follows.
  font.setHeight(float(newSize > 4 ? newSize - 4 : 4));
  getNeedsArrows();
  initBackgroundOffscreen();
  repaint();
}

void IndexChooser::setPosition(EditorContainer::position_type newPosition) {
  position = newPosition;
  // The position decides whether the tabs run across or down, and so the arrow areas.
  getNeedsArrows();
  initBackgroundOffscreen();
  repaint();
}

void IndexChooser::setIndexChooserBackgroundColor(juce::Colour colour) {
  backgroundColour = colour;
  const float hue = colour.getHue(), brightness = colour.getBrightness(), saturation = colour.getSaturation();
  // The current tab stands out: darker on very light colours, else lighter; greens and yellows
  // count as light from a lower brightness than the greyer colours.
  const bool darken =
      (hue > 0.1f && hue <= 0.5f) ? brightness >= 0.9f : (brightness >= 0.9f && saturation <= 0.6f);
  // White (hue 0, brightness 1, saturation 0) gets a darker tab. A pure blue (hue about 0.67,
  // saturation 1) gets a lighter one at the same brightness, being too saturated.
  selectedTabColour = darken ? colour.darker(0.6f) : colour.brighter(0.6f);
  lineColour = brightness <= 0.6f ? colour.brighter(0.6f) : colour.darker(0.3f);
  initBackgroundOffscreen();
  repaint();
}

void IndexChooser::setIndexChooserForegroundColor(juce::Colour colour) {
  foregroundColour = colour;
  initBackgroundOffscreen();
  repaint();
}

void IndexChooser::setCurrentIndex(int index) {
  currentIndex = index;
  // Without arrows the tabs fit, so there is nothing to scroll.
  if (needsArrows) scrollCurrentIntoView();
}

// ---- Geometry ---------------------------------------------------------------------------------

bool IndexChooser::isHorizontalStrip() const {
  // A vertical editor turns the strip a quarter, so left and right positions then run across and
  // top and bottom run down.
  const bool acrossPosition = position == EditorContainer::top || position == EditorContainer::bottom;
  return vertical ? !acrossPosition : acrossPosition;
}

// After that clockwise turn the first tab lies at the right end, so tabs are laid out from the far
// end back.
bool IndexChooser::isReversed() const {
  return vertical && (position == EditorContainer::left || position == EditorContainer::right);
}

// Labels count from one, so index 9 is measured as the two digits of 10.
int IndexChooser::labelWidth(int index) const { return font.getStringWidth(juce::String(index + 1)); }
int IndexChooser::arrowWidth() const { return font.getStringWidth("+"); }

// A tab takes its label width plus 6: a box 4 wider than the label and a gap to the next. Ten
// labels 6 wide need 2 + 10 * 12 = 122, so a strip 120 long gets arrows. Must run again after any
// change of count, font, position, orientation or length.
bool IndexChooser::getNeedsArrows() {
  int total = 2;
  for (int i = 0; i < numIndexes; ++i) total += labelWidth(i) + 6;
  const int len = length();
  needsArrows = total > len;
  if (!needsArrows) {
    // Empty rectangles contain no point, so no arrow can be hit.
    startArrowArea = endArrowArea = {};
    return false;
  }
  const int a = arrowWidth() + 6;
  if (isHorizontalStrip()) {
    startArrowArea = {1, 1, a, getHeight()};
    endArrowArea = {len - a, 1, a, getHeight()};
  } else {
    startArrowArea = {1, 1, getWidth(), a};
    endArrowArea = {1, len - a, getWidth(), a};
  }
  return true;
}

// Gives the first tab whose space runs past the start of the end arrow, or numIndexes when the
// rest fit. With length 120, arrows of 12 and tabs of 12, the sum starts at 12 and first exceeds
// 108 at the ninth tab, so from tab 0 the result is 8.
int IndexChooser::getLastVisibleIndex() {
  const int a = arrowWidth() + 6;
  int acc = a;
  for (int i = firstVisibleIndex; i < numIndexes; ++i) {
    acc += labelWidth(i) + 6;
    if (acc > length() - a) return i;
  }
  return numIndexes;
}

void IndexChooser::scrollCurrentIntoView() {
  if (currentIndex < firstVisibleIndex) {
    firstVisibleIndex = juce::jmax(0, currentIndex);
    return;
  }
  // A current index past the tabs only brings the last tab into view, and cannot scroll forever.
  const int target = juce::jmin(currentIndex, numIndexes - 1);
  // Each pass moves on by the tabs still lacking: with equal tabs, first 0, last 8 and target 12,
  // it moves 4 and ends. The result is never below firstVisibleIndex, so the step cannot pass the
  // target, and it is at least one, so the loop ends.
  for (int last = getLastVisibleIndex(); last < target; last = getLastVisibleIndex())
    firstVisibleIndex += target - last;
}

// Returns the tab's number counted from one, or -1. Only the coordinate along the strip counts.
// With labels 6 wide and no arrows the forward boxes are 2 to 12 and 14 to 24, so 15 gives 2 and
// the gap at 13 gives -1.
int IndexChooser::getClickedIndex(int x, int y) {
  const int along = isHorizontalStrip() ? x : y;
  const int a = arrowWidth() + 6;
  if (isReversed()) {
    // Mirrors the walk from the far end: at length 120 without arrows the first tab covers 108 to
    // 118 and the second ends at 106.
    int e = length() - 2 - (needsArrows ? a : 0);
    for (int i = firstVisibleIndex; i < numIndexes; ++i) {
      const int w = labelWidth(i);
      if (along >= e - w - 4 && along <= e) return i + 1;
      e -= w + 6;
    }
  } else {
    int s = needsArrows ? a : 2;
    for (int i = firstVisibleIndex; i < numIndexes; ++i) {
      const int w = labelWidth(i);
      if (along >= s && along <= s + w + 4) return i + 1;
      s += w + 6;
    }
  }
  return -1;
}

// ---- Input ------------------------------------------------------------------------------------

ArrowButtonTimer *IndexChooser::getArrowButtonTimer() {
  if (!repeatTimer) repeatTimer = std::make_unique<ArrowButtonTimer>(*this);
  return repeatTimer.get();
}

// Tells whether the tabs moved. The picture is redrawn here, but asking for a repaint is left to
// the caller.
bool IndexChooser::scrollOneTab(bool back) {
  if (back ? firstVisibleIndex <= 0 : getLastVisibleIndex() >= numIndexes - 1) return false;
  firstVisibleIndex += back ? -1 : 1;
  initBackgroundOffscreen();
  return true;
}

void IndexChooser::pressArrow(bool decrement) {
  (decrement ? decrementPressed : incrementPressed) = true;
  // Runs after the flag is set, so the picture it redraws shows the arrow held.
  scrollOneTab(decrement);
  repaint();
  // Every press starts slow again, whatever speed the previous one reached.
  repeatInterval = kStartInterval;
  getArrowButtonTimer()->startTimer(kFirstRepeatMs);
}

bool IndexChooser::clickOnArrow(int x, int y) {
  // The decrement arrow sits where the tabs begin: at the far end in the reversed layouts.
  const juce::Rectangle<int> decrementArea = isReversed() ? endArrowArea : startArrowArea;
  const juce::Rectangle<int> incrementArea = isReversed() ? startArrowArea : endArrowArea;
  if (decrementArea.contains(x, y)) {
    pressArrow(true);
    return true;
  }
  if (incrementArea.contains(x, y)) {
    pressArrow(false);
    return true;
  }
  return false;
}

void IndexChooser::mouseDown(const juce::MouseEvent &e) {
  // Arrows come first because the tab boxes in getClickedIndex are not cut off at the end arrow.
  if (needsArrows && clickOnArrow(e.x, e.y)) return;
  const int number = getClickedIndex(e.x, e.y);
  if (listener && number >= 0) {
    // The number is one above the listener's index, so the next paint re-reads the listener.
    currentIndex = number;
    listener->indexChanged(number);
  }
  repaint();
}

void IndexChooser::mouseUp(const juce::MouseEvent &) {
  // Any release ends the repeat, also one after a press on a tab; the redraw then drops the held
  // look of the arrows.
  if (repeatTimer) repeatTimer->stopTimer();
  decrementPressed = incrementPressed = false;
  initBackgroundOffscreen();
  repaint();
}

void IndexChooser::arrowButtonTimerCallback() {
  ArrowButtonTimer *timer = getArrowButtonTimer();
  timer->stopTimer();
  // The timer keeps running at either end of the range, where the scroll returns false and nothing
  // moves.
  if ((decrementPressed || incrementPressed) && scrollOneTab(decrementPressed)) repaint();
  // No mouse event follows a repeat, so the host is asked to show it.
  if (listener) listener->refresh();
  if (repeatInterval > kFastestInterval) repeatInterval -= kIntervalStep;
  // Restarted with a new delay on each tick, because a running timer would keep its old one.
  timer->startTimer(repeatInterval);
}

// ---- Drawing ----------------------------------------------------------------------------------

void IndexChooser::paint(juce::Graphics &g) {
  // Images are drawn at the context's opacity, which a parent's painting may have left lowered.
  g.setOpacity(1.0f);
  if (listener) {
    const int n = listener->getNumIndexes();
    const int k = listener->getCurrentIndex();
    const bool v = listener->isVertical();
    // Arrow scrolling leaves these values alone and redraws the picture itself, so a scrolled
    // position survives the next paint even if the current tab is out of view.
    if (cachedImage.isValid() && n == numIndexes && cachedImage.getWidth() == getWidth() &&
        cachedImage.getHeight() == getHeight() && v == vertical && k == currentIndex) {
      g.drawImageAt(cachedImage, 0, 0);
      return;
    }
    if (!cachedImage.isValid() || n != numIndexes) {
      numIndexes = n;
      // Another count makes the old scroll position meaningless, so the tabs start from the first.
      firstVisibleIndex = 0;
      currentIndex = k;
      vertical = v;
      getNeedsArrows();
    } else {
      vertical = v;
      getNeedsArrows();
      currentIndex = k;
      // Relies on the arrows having just been worked out for the present size and orientation.
      if (needsArrows) scrollCurrentIntoView();
    }
    initBackgroundOffscreen();
  }
  if (cachedImage.isValid()) g.drawImageAt(cachedImage, 0, 0);
}

void IndexChooser::initBackgroundOffscreen() {
  // Without a size the previous picture, if there is one, stays.
  if (getWidth() <= 0 || getHeight() <= 0) return;
  cachedImage = juce::Image(juce::Image::ARGB, getWidth(), getHeight(), true);
  juce::Graphics g(cachedImage);
  paintChooser(g);
}

void IndexChooser::paintChooser(juce::Graphics &g) {
  g.fillAll(backgroundColour);
  g.setFont(font);
  switch (position) {
    case EditorContainer::top:
      paintTopChooser(g);
      break;
    case EditorContainer::bottom:
      paintBottomChooser(g);
      break;
    case EditorContainer::left:
      paintLeftChooser(g);
      break;
    default:
      paintRightChooser(g);
      break;
  }
  // Drawn last, to cover a tab that reaches under the end arrow.
  if (needsArrows) paintArrows(g);
}

// Separator sides per layout: at across coordinate 0 ("low") or at the far edge.
void IndexChooser::paintTopChooser(juce::Graphics &g) { paintTabs(g, vertical); }
// In a vertical editor the bottom strip stands at the left, so the edge facing the views is the
// far one; for the top strip it is the other way round.
void IndexChooser::paintBottomChooser(juce::Graphics &g) { paintTabs(g, !vertical); }
void IndexChooser::paintLeftChooser(juce::Graphics &g) { paintTabs(g, false); }
void IndexChooser::paintRightChooser(juce::Graphics &g) { paintTabs(g, true); }

// Callers pass a literal zero for upright text, so the exact comparison holds. That path rounds
// the place down to whole pixels.
void IndexChooser::drawLabel(juce::Graphics &g, const juce::String &text, float angle, float x, float y) {
  if (angle == 0.0f)
    g.drawSingleLineText(text, int(x), int(y));
  else
    RotatedText::fill(g, font, text, angle, x, y);
}

void IndexChooser::paintTabs(juce::Graphics &g, bool sepLow) {
  const bool horizontalStrip = isHorizontalStrip();
  const int len = length(), T = thickness();
  const int a = arrowWidth() + 6;
  const float labelHeight = font.getHeight();

  // The separator runs the full length on the side facing the views.
  g.setColour(lineColour);
  const int sep = sepLow ? 0 : T - 1;
  if (horizontalStrip)
    g.fillRect(0, sep, getWidth(), 1);
  else
    g.fillRect(sep, 0, 1, getHeight());

  auto drawTab = [&](int i, int from, int to) {
    const bool current = i == currentIndex;
    // The closing line lies opposite the separator: with T = 20 and the separator at 19 it is at
    // 1, and with the separator at 0 it is at 18.
    const int outer = sepLow ? T - 2 : 1;
    // Across: the fill spans the thickness less 2 pixels; the side toward the separator stays open.
    if (current) {
      g.setColour(selectedTabColour);
      if (horizontalStrip)
        g.fillRect(from, 1, to - from, T - 2);
      else
        g.fillRect(1, from, T - 2, to - from);
    }
    g.setColour(current ? juce::Colours::black : lineColour);
    if (horizontalStrip) {
      g.fillRect(from, 1, 1, T - 2);
      g.fillRect(to, 1, 1, T - 2);
      // One longer than the distance, so that it also covers the corner where the line at the far
      // end stands.
      g.fillRect(from, outer, to - from + 1, 1);
    } else {
      g.fillRect(1, from, T - 2, 1);
      g.fillRect(1, to, T - 2, 1);
      g.fillRect(outer, from, 1, to - from + 1);
    }
    g.setColour(current ? foregroundColour : foregroundColour.brighter(0.4f));
    const juce::String text(i + 1);
    const int w = labelWidth(i);
    const float baseline = float(getHeight() - getHeight() / 4);
    if (!vertical) {
      switch (position) {
        case EditorContainer::top:
        case EditorContainer::bottom:
          drawLabel(g, text, 0.0f, float(from + 2), baseline);
          break;
        case EditorContainer::left:
          // Turned three quarters, the text reads upward, so it is anchored at the tab's far end
          // and runs back.
          drawLabel(g, text, 1.5f * kPi, labelHeight - 1.0f, float(from + w + 3));
          break;
        default:
          drawLabel(g, text, 0.5f * kPi, 4.0f, float(from + 2));
          break;
      }
    } else {
      switch (position) {
        case EditorContainer::top:
        case EditorContainer::bottom:
          drawLabel(g, text, 0.5f * kPi, 6.0f, float(from + 2));
          break;
        case EditorContainer::left:
          drawLabel(g, text, 0.0f, float(to - w - 2), baseline);
          break;
        default:
          // Turned by half a circle the text runs leftward, so it is anchored near the tab's right
          // end.
          drawLabel(g, text, kPi, float(to - 1), 4.0f);
          break;
      }
    }
  };

  if (isReversed()) {
    int e = len - 2 - (needsArrows ? a : 0);
    const int stop = needsArrows ? a : 1;
    for (int i = firstVisibleIndex; i < numIndexes && e >= stop; ++i) {
      const int w = labelWidth(i);
      drawTab(i, e - w - 4, e);
      e -= w + 6;
    }
  } else {
    int s = needsArrows ? a : 1;
    // A tab is drawn if it starts before the end arrow, even if it does not fit. With length 120,
    // arrow areas of 12 and labels 7 wide, one starts at 103 and ends at 114, and the arrow box
    // from 109 covers its end.
    const int limit = needsArrows ? len - a : len;
    for (int i = firstVisibleIndex; i < numIndexes && s < limit; ++i) {
      const int w = labelWidth(i);
      drawTab(i, s, s + w + 4);
      s += w + 6;
    }
  }
}

void IndexChooser::paintArrows(juce::Graphics &g) {
  const bool horizontalStrip = isHorizontalStrip();
  const int len = length(), T = thickness();
  const int a = arrowWidth();
  const int boxLength = a + 4;
  // With length 120 and a plus sign 6 wide the box is 10 long and starts at 109, leaving one pixel
  // free at the end. The click areas from getNeedsArrows are 2 longer than the boxes.
  const int endStart = int(std::trunc(double(len) - boxLength - 1));
  const bool reversed = isReversed();
  auto drawBox = [&](juce::Rectangle<int> box, bool decrement) {
    const bool held = decrement ? decrementPressed : incrementPressed;
    g.setColour(backgroundColour);
    g.fillRect(box);
    g.setColour(held ? lineColour.darker(0.3f) : lineColour.brighter(0.4f));
    g.fillRect(box);
    g.setColour(held ? lineColour.darker(0.8f) : lineColour);
    g.drawRect(box, 1);
  };
  // In the reversed layouts the tabs begin at the far end, so the minus belongs there.
  const juce::String startGlyph = reversed ? "+" : "-", endGlyph = reversed ? "-" : "+";
  if (horizontalStrip) {
    // The box takes in the separator's pixel and leaves the outermost one free, hence the shift by
    // one when the separator is at the far edge.
    const int across = (position == EditorContainer::top || position == EditorContainer::left) ? 1 : 0;
    drawBox({1, across, boxLength, T - 1}, !reversed);
    drawBox({endStart, across, boxLength, T - 1}, reversed);
    g.setColour(foregroundColour);
    const int baseline = int(std::trunc(0.75 * T));
    g.drawSingleLineText(startGlyph, 5, baseline);
    g.drawSingleLineText(endGlyph, endStart + 3, baseline);
  } else {
    const bool low = position == EditorContainer::bottom || position == EditorContainer::left;
    const int across = low ? 1 : 0;
    // A strip running down is never reversed, so the first box is the decrement arrow in both
    // positions.
    drawBox({across, 1, T - 1, boxLength}, true);
    drawBox({across, endStart, T - 1, boxLength}, false);
    g.setColour(foregroundColour);
    // The minus is turned with the strip; a plus looks the same either way and is drawn upright.
    drawLabel(g, startGlyph, 0.5f * kPi, 7.0f, 4.0f);
    g.drawSingleLineText(endGlyph, low ? 5 : 4, int(std::trunc(endStart + 0.75 * boxLength + 1)));
  }
}

// The caller owns the result. A null listener is accepted and leaves the chooser unfilled until
// setListener.
IndexChooser *createIndexChooser(IndexChooserListener *listener) { return new IndexChooser(listener); }
