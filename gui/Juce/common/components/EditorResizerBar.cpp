// The split bar between two neighbouring views.
#include "EditorResizerBar.h"

#include "EditorResizerListener.h"

EditorResizerBar::EditorResizerBar(EditorResizerListener *listener_, juce::Component *before_,
                                   juce::Component *after_, bool vertical_)
    : listener(listener_), before(before_), after(after_), vertical(vertical_) {
  setRepaintsOnMouseActivity(true);
  setMouseCursor(resizeCursor());
}

void EditorResizerBar::setColor(bool shades_, juce::Colour c) {
  shades = shades_;
  colour = c;
  repaint();
}

void EditorResizerBar::setOrientation(bool v) {
  vertical = v;
  setMouseCursor(resizeCursor());
}

juce::MouseCursor::StandardCursorType EditorResizerBar::resizeCursor() const {
  return vertical ? juce::MouseCursor::LeftRightResizeCursor : juce::MouseCursor::UpDownResizeCursor;
}

void EditorResizerBar::mouseEnter(const juce::MouseEvent &) {
  if (listener) listener->cursorChanged(resizeCursor());
  // The hover fill changes with the state: repainted after it, as the host calls these directly.
  hovered = true;
  repaint();
}

void EditorResizerBar::mouseExit(const juce::MouseEvent &) {
  if (listener) listener->cursorChanged(juce::MouseCursor::NormalCursor);
  hovered = false;
  repaint();
}

void EditorResizerBar::mouseDown(const juce::MouseEvent &) {
  if (listener) dragStart = listener->getBarCurrentPosition(this);
}

void EditorResizerBar::mouseDrag(const juce::MouseEvent &e) {
  // Always from the start of the drag, so that rounding in the listener never accumulates.
  if (listener)
    listener->setBarPosition(
        this, dragStart + (vertical ? e.getDistanceFromDragStartX() : e.getDistanceFromDragStartY()));
}

void EditorResizerBar::mouseUp(const juce::MouseEvent &) {
  if (listener) listener->endResizing(this);
}

void EditorResizerBar::paint(juce::Graphics &g) {
  const float w = float(getWidth()), h = float(getHeight());
  if (shades) {
    if (hovered) g.fillAll(juce::Colour(0x190000ffu));
  } else {
    g.fillAll(colour.withAlpha(hovered ? 1.0f : 0.5f));
  }
  // Edges on whole pixels; the far ones on the last row and column, inside the bar.
  g.setColour(colour.brighter(0.2f));
  g.drawHorizontalLine(0, 0.0f, w);
  g.drawVerticalLine(0, 0.0f, h);
  g.setColour(colour.darker(0.2f));
  g.drawVerticalLine(getWidth() - 1, 0.0f, h);
  g.drawHorizontalLine(getHeight() - 1, 0.0f, w);
}
