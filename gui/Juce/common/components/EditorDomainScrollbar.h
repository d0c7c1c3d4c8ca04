// The domain scrollbar: the visible part of the domain as a thumb along the views; dragging it
// scrolls them, dragging with command zooms them.
#pragma once

#include "ZenkComponent.h"

class EditorContainer;
class ScrollZoomListener;

/// Mirrors the container's domain (limits 0 and the domain length) and its visible part (the
/// range), kept so that 0 <= size <= maximum - minimum and minimum <= start <= maximum - size.
/// Tells its listeners (not owned; the container is the first) whenever the range moves. One
/// gesture lasts from press to release. Owned by the container; main thread only.
class EditorDomainScrollbar : public ZenkComponent {
 public:
  /// Listens with the container and takes the container's whole domain as its range.
  EditorDomainScrollbar(EditorContainer *container, bool vertical);

  /// The domain length becomes the maximum; then `updateCurrentRange`.
  void update();
  /// The range follows the container's visible part.
  void updateCurrentRange();
  /// Limits of 0 and the whole part of the domain length, then the range from the visible part.
  void updateToListeners();
  void setRangeLimits(double minimum, double maximum);
  void setCurrentRange(double start, double size);
  void setCurrentRangeStart(double start);
  void moveScrollbarInPages(int pages);
  void moveScrollbarInSteps(int steps);
  void setSingleStepSize(double step);
  void setOrientation(bool vertical);
  /// Stores both (no repaint) and records that a colour was set.
  void setScrollbarColor(bool followBackground, juce::Colour colour);
  /// The container's background while following it, else the stored colour.
  juce::Colour getScrollbarColor() const;
  /// Whether a colour was ever set.
  bool isColourSet() const { return colourSet; }
  /// Twice the bar's thickness.
  int getMinimumThumbSize() const;
  /// Appends (duplicates allowed); `removeListener` takes out the first occurrence.
  void addListener(ScrollZoomListener *listener);
  void removeListener(ScrollZoomListener *listener);
  void clearListeners();

  double getMinimum() const { return minimum; }
  double getMaximum() const { return maximum; }
  double getCurrentRangeStart() const { return rangeStart; }
  double getCurrentRangeSize() const { return rangeSize; }
  int getThumbAreaStart() const { return thumbAreaStart; }
  int getThumbAreaSize() const { return thumbAreaSize; }
  int getThumbStart() const { return thumbStart; }
  int getThumbSize() const { return thumbSize; }
  bool isVertical() const { return vertical; }

  void mouseDown(const juce::MouseEvent &e) override;
  void mouseDrag(const juce::MouseEvent &e) override;
  void mouseUp(const juce::MouseEvent &e) override;
  void mouseDoubleClick(const juce::MouseEvent &e) override;
  void paint(juce::Graphics &g) override;
  void resized() override;

 private:
  // The range constraint, in single precision as the container's domain is; tells the listeners
  // when start or size changed.
  void applyRange(double start, double size);
  void updateThumbPosition();
  void drawEditorScrollbar(juce::Graphics &g, int x, int y, int width, int height, int drawnThumbSize);
  int positionAlong(const juce::MouseEvent &e) const { return vertical ? e.y : e.x; }

  EditorContainer *container;  // not owned
  double minimum = 0.0, maximum = 0.0;
  double rangeStart = 0.0, rangeSize = 0.0;
  double singleStepSize = 0.1;
  double dragStartRange = 0.0;
  int thumbAreaStart = 0, thumbAreaSize = 0, thumbStart = 0, thumbSize = 0;
  int dragStartPosition = 0, lastPosition = 0;
  bool vertical;
  bool draggingThumb = false;
  juce::Array<ScrollZoomListener *> listeners;
  bool zoomDrag = false;
  int lastZoomDistance = 0;
  bool crossAxisZoom = false, axisChosen = false;
  juce::Colour colour;
  bool followBackground = false, colourSet = false;
  // The host's events are synthesized, so the press is tracked here for the drawing.
  bool pressed = false;
};

/// A scrollbar for `container` in the given orientation, with the container as its listener;
/// the caller owns it.
EditorDomainScrollbar *createEditorDomainScrollbar(EditorContainer *container, bool vertical);
