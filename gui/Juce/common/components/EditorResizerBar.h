// The split bar between two neighbouring views of the juxtaposed layout: dragging it asks its
// listener to move the border between the two views.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class EditorResizerListener;

/// Knows both its views and its listener (none owned); owned by the editor container, which
/// places it. The bar never moves anything itself: every drag step goes to the listener as an
/// absolute position computed from the drag start. Main thread only.
class EditorResizerBar : public juce::Component {
 public:
  /// `vertical`: the views lie side by side and the bar moves horizontally.
  EditorResizerBar(EditorResizerListener *listener, juce::Component *before, juce::Component *after,
                   bool vertical);

  /// `shades` paints the bar only while hovered, in the fixed shade; else `colour` always, half
  /// transparent unless hovered. No repaint: the container repaints itself.
  void setColor(bool shades, juce::Colour colour);
  /// Also sets the resize cursor that matches.
  void setOrientation(bool vertical);
  /// The view before the bar (above it, or right of it when vertical).
  juce::Component *getFirst() const { return before; }
  /// The view after the bar.
  juce::Component *getSecond() const { return after; }
  bool isHovered() const { return hovered; }

  void mouseEnter(const juce::MouseEvent &e) override;
  void mouseExit(const juce::MouseEvent &e) override;
  void mouseDown(const juce::MouseEvent &e) override;
  void mouseDrag(const juce::MouseEvent &e) override;
  void mouseUp(const juce::MouseEvent &e) override;
  void paint(juce::Graphics &g) override;

 private:
  juce::MouseCursor::StandardCursorType resizeCursor() const;

  EditorResizerListener *listener;
  juce::Component *before, *after;
  int dragStart = 0;
  bool vertical;
  bool shades = true;
  bool hovered = false;
  juce::Colour colour{0x190000ffu};
};
