// The scroll bar a view places inside itself to scroll its own content: a thumb in a track between
// two arrow buttons, with track clicks that repeat while held, wheel and keys.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "EditorTimer.h"

class ViewScrollBar;
class ZenkEditor;

/// Told at once, inside the call that moved the bar. Implemented by views.
class ViewScrollBarListener {
 public:
  virtual ~ViewScrollBarListener() = default;
  /// The bar's visible range now starts at `newRangeStart`.
  virtual void scrollBarMoved(ViewScrollBar *bar, double newRangeStart) = 0;
};

/// An arrow button at one end of a `ViewScrollBar`, owned by the bar; it fills itself with the
/// view's background.
class ViewScrollBarButton : public juce::Button {
 public:
  /// Directions: 0 up, 1 right, 2 down, 3 left.
  enum { up = 0, right = 1, down = 2, left = 3 };
  ViewScrollBarButton(int direction, ViewScrollBar &bar);

  /// Moves the bar one step: forward for right and down, back for up and left.
  void clicked() override;
  void paintButton(juce::Graphics &g, bool isMouseOver, bool isButtonDown) override;

  int direction;

 private:
  ViewScrollBar &bar;
};

/// A range (start and size) inside total limits, shown as a thumb. Invariants after every setter:
/// 0 <= size <= maximum - minimum and minimum <= start <= maximum - size. Owns its two buttons;
/// the view and the listeners are not owned. Listeners are called synchronously, last first, on
/// every change of the range. Main thread only (its repeat timer is an editor timer).
class ViewScrollBar : public juce::Component, public EditorTimer {
 public:
  /// `view` paints the buttons' background and may be null.
  ViewScrollBar(ZenkEditor *view, bool vertical, bool buttonsVisible);
  ~ViewScrollBar() override;

  /// Stores the limits and limits the range to them (telling the listeners when it moved).
  void setRangeLimits(double minimum, double maximum);
  /// Limits size, then start, to the limits; tells the listeners when either changed.
  void setCurrentRange(double start, double size);
  void setCurrentRangeStart(double start);
  void setSingleStepSize(double step);
  void moveScrollbarInSteps(int steps);
  void moveScrollbarInPages(int pages);
  void scrollToTop();
  void scrollToBottom();
  void setOrientation(bool vertical);
  /// Deletes the buttons and, when asked, makes new ones.
  void setButtonVisibility(bool visible);
  /// Delays of a held arrow button, in milliseconds.
  void setButtonRepeatSpeed(int initialDelay, int repeatDelay, int minimumDelay);
  /// Without auto-hide the bar shows even when the whole range is visible.
  void setAutoHide(bool autoHide);
  /// A null listener is refused; one already there is not added twice.
  void addListener(ViewScrollBarListener *listener);
  void removeListener(ViewScrollBarListener *listener);

  double getMinimum() const { return minimum; }
  double getMaximum() const { return maximum; }
  double getCurrentRangeStart() const { return rangeStart; }
  double getCurrentRangeSize() const { return rangeSize; }
  double getSingleStepSize() const { return singleStepSize; }
  bool isVertical() const { return vertical; }
  int getThumbAreaStart() const { return thumbAreaStart; }
  int getThumbAreaSize() const { return thumbAreaSize; }
  int getThumbStart() const { return thumbStart; }
  int getThumbSize() const { return thumbSize; }
  ViewScrollBarButton *getUpButton() const { return upButton.get(); }
  ViewScrollBarButton *getDownButton() const { return downButton.get(); }
  ZenkEditor *getView() const { return view; }

  /// Twice the bar's thickness.
  int getMinimumScrollbarThumbSize(juce::Component &bar) const;
  /// The bar's thickness plus 2.
  int getScrollbarButtonSize(juce::Component &bar) const;
  /// Draws the slot and, for a thumb size above 0, the thumb, in the area given.
  void drawScrollbar(juce::Graphics &g, juce::Component &bar, int x, int y, int width, int height,
                     bool isVertical, int thumbStartPosition, int thumbSizePixels, bool isMouseOver,
                     bool isMouseDown);

  void mouseDown(const juce::MouseEvent &e) override;
  void mouseDrag(const juce::MouseEvent &e) override;
  void mouseUp(const juce::MouseEvent &e) override;
  void mouseWheelMove(const juce::MouseEvent &e, const juce::MouseWheelDetails &wheel) override;
  /// A wheel turn of these increments: the one along the bar scrolls at least one step.
  void wheelMoved(float incrementX, float incrementY);
  void lookAndFeelChanged() override;
  void paint(juce::Graphics &g) override;
  bool keyPressed(const juce::KeyPress &key) override;
  void resized() override;
  /// One repeat of a held track click: pages toward the mouse, then re-arms after 40 ms.
  void timerCallback() override;

 private:
  void updateThumbPosition();
  void notifyListeners();
  int positionAlong(const juce::MouseEvent &e) const { return vertical ? e.y : e.x; }

  ZenkEditor *view;
  double minimum = 0.0, maximum = 1.0;
  double rangeStart = 0.0, rangeSize = 0.1;
  double singleStepSize = 0.1;
  double dragStartRange = 0.0;
  int thumbAreaStart = 0, thumbAreaSize = 0;
  int thumbStart = 0, thumbSize = 0;
  int dragStartMousePos = 0, lastMousePos = 0;
  int initialDelayInMillisecs = 100, repeatDelayInMillisecs = 50, minimumDelayInMillisecs = 10;
  bool vertical;
  bool isDraggingThumb = false;
  bool alwaysVisible = false;
  // The host's events are synthesized, so JUCE's own button state is not kept: the bar tracks its
  // press itself for the repeat timer.
  bool mousePressed = false;
  std::unique_ptr<ViewScrollBarButton> upButton, downButton;
  juce::SortedSet<ViewScrollBarListener *> listeners;
};
