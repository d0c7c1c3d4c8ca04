// The domain scrollbar.
#include "EditorDomainScrollbar.h"

#include <cmath>

#include "EditorContainer.h"

// Mirrors the container's domain length and visible part as a total and a thumb, draws the thumb
// to scale and tells its listeners the thumb's start. The values are pulled, not pushed: the
// container's state must be up to date before one of the update methods is called.
EditorDomainScrollbar::EditorDomainScrollbar(EditorContainer *container_, bool vertical_)
    : container(container_), vertical(vertical_) {}

void EditorDomainScrollbar::setScrollbarColor(bool follow, juce::Colour c) {
  followBackground = follow;
  colour = c;
  colourSet = true;
  repaint();
}

juce::Colour EditorDomainScrollbar::getScrollbarColor() const {
  return followBackground ? container->getBackgroundColor() : colour;
}

void EditorDomainScrollbar::setOrientation(bool v) {
  vertical = v;
  repaint();
}

void EditorDomainScrollbar::update() {
  total = container->domainLength;
  updateCurrentRange();
}

void EditorDomainScrollbar::updateCurrentRange() {
  double start = container->visibleMin, size = container->visibleWidth;
  // The new range is stored before the listeners run, so one that calls back here with the range
  // unchanged returns at this test instead of looping.
  if (start == thumbStart && size == thumbSize) return;
  thumbStart = start;
  thumbSize = size;
  repaint();
  tellListeners();
}

void EditorDomainScrollbar::updateToListeners() {
  double length = container->domainLength;
  thumbSize = container->visibleWidth;
  thumbStart = container->visibleMin;
  if (length == total) return;
  // The total is kept whole, as the host's scrollbar counts in whole domain units.
  total = std::isfinite(length) ? std::trunc(length) : 0.0;
  // Keeps the thumb inside the total: with total 1000 and size 300, a start of 800 becomes 700. A
  // thumb longer than the total starts at 0.
  thumbStart = juce::jlimit(0.0, juce::jmax(0.0, total - thumbSize), thumbStart);
  repaint();
  tellListeners();
}

void EditorDomainScrollbar::tellListeners() {
  // Runs backwards and checks the size again, since a listener may remove itself or others during
  // its call and getUnchecked does no range check.
  for (int i = listeners.size(); --i >= 0;)
    if (i < listeners.size()) listeners.getUnchecked(i)->scrollBarMoved(thumbStart);
}

void EditorDomainScrollbar::paint(juce::Graphics &g) {
  g.fillAll(getScrollbarColor());
  if (total <= 0.0 || !std::isfinite(total)) return;
  auto r = getLocalBounds().toDouble();
  double along = vertical ? r.getHeight() : r.getWidth();
  // On a 200 pixel bar with total 1000, a start of 250 and a size of 500 give a thumb from pixel
  // 50, 100 pixels long.
  double from = along * thumbStart / total, extent = along * thumbSize / total;
  if (!std::isfinite(from) || !std::isfinite(extent)) return;
  g.setColour(getScrollbarColor().contrasting(0.3f));
  if (vertical)
    g.fillRect(juce::Rectangle<double>(r.getX(), from, r.getWidth(), extent).toFloat());
  else
    g.fillRect(juce::Rectangle<double>(from, r.getY(), extent, r.getHeight()).toFloat());
}

EditorDomainScrollbar *createEditorDomainScrollbar(EditorContainer *container, bool vertical) {
  auto *bar = new EditorDomainScrollbar(container, vertical);
  bar->addListener(container);
  return bar;
}
