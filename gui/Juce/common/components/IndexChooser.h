// The buffer index chooser: one numbered tab per buffer of the container along one side of the
// views, with arrow buttons that scroll the tabs when they do not fit.
#pragma once

#include <memory>

#include "EditorContainer.h"
#include "EditorTimer.h"
#include "ZenkComponent.h"

class IndexChooser;
class IndexChooserListener;

/// The repeat of a held arrow of its chooser (not owned); owned by the chooser.
class ArrowButtonTimer : public EditorTimer {
 public:
  explicit ArrowButtonTimer(IndexChooser &owner);
  void timerCallback() override;

 private:
  IndexChooser &owner;
};

/// Reads the number of tabs, the current tab and the orientation from its listener (not owned,
/// may be null) at every paint, and reports clicks to it. Draws itself once into a cached image
/// and paints by copying it. Owns its timer, image and font. Owned by the editor container; main
/// thread only.
class IndexChooser : public ZenkComponent {
 public:
  explicit IndexChooser(IndexChooserListener *listener);
  ~IndexChooser() override;

  /// Installs the listener and re-reads everything from it.
  void setListener(IndexChooserListener *newListener);
  /// Re-reads as `setListener` does. Neither argument is kept: the re-read sets the number of
  /// tabs (the listener's own count, or none without a listener).
  void setRange(int first, int count);
  /// Re-reads from the listener without drawing.
  void initChooser();
  using juce::Component::setSize;
  /// The thickness; the font follows it.
  void setSize(int size);
  void setPosition(EditorContainer::position_type newPosition);
  /// Also derives the current tab's fill and the line colour.
  void setIndexChooserBackgroundColor(juce::Colour colour);
  void setIndexChooserForegroundColor(juce::Colour colour);
  juce::Colour getIndexChooserBackgroundColor() const { return backgroundColour; }
  juce::Colour getIndexChooserForegroundColor() const { return foregroundColour; }
  juce::Colour getSelectedTabColor() const { return selectedTabColour; }
  juce::Colour getLineColor() const { return lineColour; }
  /// Stores the current tab and scrolls it into view when arrows show.
  void setCurrentIndex(int index);

  /// Whether the tabs overflow the strip; sets the arrow areas.
  bool getNeedsArrows();
  /// The first index whose tab does not end before the far arrow, or the number of tabs.
  int getLastVisibleIndex();
  /// The number (from 1) of the tab under the point, or -1.
  int getClickedIndex(int x, int y);
  /// Presses the arrow under the point, if any; true when there was one.
  bool clickOnArrow(int x, int y);
  void initBackgroundOffscreen();
  void paintChooser(juce::Graphics &g);
  void paintTopChooser(juce::Graphics &g);
  void paintBottomChooser(juce::Graphics &g);
  void paintLeftChooser(juce::Graphics &g);
  void paintRightChooser(juce::Graphics &g);
  void paintArrows(juce::Graphics &g);
  /// One repeat of a held arrow; re-arms the timer ever faster down to 50 ms.
  void arrowButtonTimerCallback();
  /// The repeat timer, made on first use.
  ArrowButtonTimer *getArrowButtonTimer();

  void mouseDown(const juce::MouseEvent &e) override;
  void mouseUp(const juce::MouseEvent &e) override;
  void paint(juce::Graphics &g) override;

  int getNumIndexes() const { return numIndexes; }
  int getCurrentIndex() const { return currentIndex; }
  int getFirstVisibleIndex() const { return firstVisibleIndex; }
  int getRepeatInterval() const { return repeatInterval; }
  bool hasArrows() const { return needsArrows; }
  const juce::Font &getFont() const { return font; }
  const juce::Image &getCachedImage() const { return cachedImage; }
  juce::Rectangle<int> getStartArrowArea() const { return startArrowArea; }
  juce::Rectangle<int> getEndArrowArea() const { return endArrowArea; }

 private:
  // Tabs run along the width (else along the height).
  bool isHorizontalStrip() const;
  // Tabs start at the far end and run back (vertical orientation, positions left and right).
  bool isReversed() const;
  int length() const { return isHorizontalStrip() ? getWidth() : getHeight(); }
  int thickness() const { return isHorizontalStrip() ? getHeight() : getWidth(); }
  int labelWidth(int index) const;
  int arrowWidth() const;
  // Everything from the listener, or the empty chooser without one.
  void reread();
  void scrollCurrentIntoView();
  // Draws the tabs of one layout; `sepLow` puts the separator at across coordinate 0.
  void paintTabs(juce::Graphics &g, bool sepLow);
  void drawLabel(juce::Graphics &g, const juce::String &text, float angle, float x, float y);
  void pressArrow(bool decrement);
  // Scrolls the tabs by one, back or forward, when there is a tab to bring in; rebuilds the image
  // then. True when they moved.
  bool scrollOneTab(bool back);

  std::unique_ptr<ArrowButtonTimer> repeatTimer;
  int repeatInterval = 150;
  juce::Colour backgroundColour = juce::Colours::lightgrey;
  juce::Colour foregroundColour = juce::Colours::black;
  juce::Colour selectedTabColour = juce::Colours::lightgrey.brighter(0.6f);
  juce::Colour lineColour = juce::Colours::lightgrey.darker(0.3f);
  IndexChooserListener *listener;
  juce::Font font;
  int numIndexes = 0;
  int currentIndex = -1;
  juce::Image cachedImage;
  EditorContainer::position_type position = EditorContainer::top;
  bool vertical = false;
  int size = 12;
  bool needsArrows = false;
  int firstVisibleIndex = 0;
  juce::Rectangle<int> startArrowArea, endArrowArea;
  bool decrementPressed = false, incrementPressed = false;
};

/// A chooser reporting to `listener` (may be null); the caller owns it.
IndexChooser *createIndexChooser(IndexChooserListener *listener);
