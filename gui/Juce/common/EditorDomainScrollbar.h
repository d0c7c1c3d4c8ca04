// The domain scrollbar: the visible part of the domain as a thumb along the views.
#pragma once

#include "ZenkComponent.h"

class EditorContainer;
class ScrollZoomListener;

/// Reads the container's domain and visible part and tells its listeners (not owned; the
/// container is one) when the visible start moves. Owned by the container.
class EditorDomainScrollbar : public ZenkComponent {
 public:
  EditorDomainScrollbar(EditorContainer *container, bool vertical);

  void addListener(ScrollZoomListener *l) { listeners.addIfNotAlreadyThere(l); }
  void removeListener(ScrollZoomListener *l) { listeners.removeAllInstancesOf(l); }
  /// Stores both and records that a colour was set.
  void setScrollbarColor(bool followBackground, juce::Colour colour);
  /// The container's background while following it, else the stored colour.
  juce::Colour getScrollbarColor() const;
  bool isColourSet() const { return colourSet; }
  void setOrientation(bool vertical);
  /// Takes the domain length as its total, then `updateCurrentRange`.
  void update();
  /// Recomputes the thumb from the visible part; tells the listeners when it moved.
  void updateCurrentRange();
  /// Re-reads the domain; when it changed, resets the total, clamps the thumb and tells the
  /// listeners.
  void updateToListeners();
  void paint(juce::Graphics &g) override;

  double getTotal() const { return total; }
  double getThumbStart() const { return thumbStart; }
  double getThumbSize() const { return thumbSize; }

 private:
  void tellListeners();

  EditorContainer *container;  // not owned
  juce::Array<ScrollZoomListener *> listeners;
  bool vertical;
  bool followBackground = true, colourSet = false;
  juce::Colour colour = juce::Colours::grey;
  double total = 1.0, thumbStart = 0.0, thumbSize = 1.0;
};

/// A scrollbar for `container` in the given orientation, with the container as its listener;
/// the caller owns it.
EditorDomainScrollbar *createEditorDomainScrollbar(EditorContainer *container, bool vertical);
