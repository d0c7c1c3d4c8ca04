// The strip a hidden view shows in its place in the juxtaposed layout: its title in its colours;
// a double click shows the view again.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class EditorContainer;
class ZenkEditor;

/// Made once by its view on first demand and owned by it; a child of the view only while the
/// view is hidden. Neither the view nor the container is owned; the container may be null (a view
/// not yet placed), in which case a double click does nothing. Main thread only.
class EditorPlaceholder : public juce::Component {
 public:
  EditorPlaceholder(ZenkEditor *view, EditorContainer *container);

  /// Takes the view's colours again; views call it whenever their colours change.
  void updateColors();
  /// The views' side of hiding: while `hidden`, the placeholder lies over the view's leading strip
  /// (10 pixels across the domain axis) as the view's child, shown only in the juxtaposed layout;
  /// otherwise it leaves the view.
  void viewVisibilityChanged(bool hidden);
  juce::Colour getBackgroundColour() const { return background; }
  juce::Colour getTextColour() const { return text; }
  juce::Colour getLightEdgeColour() const { return lightEdge; }
  juce::Colour getDarkEdgeColour() const { return darkEdge; }

  void mouseDoubleClick(const juce::MouseEvent &e) override;
  void paint(juce::Graphics &g) override;

 private:
  ZenkEditor *view;
  EditorContainer *container;
  juce::Font font;
  juce::Colour background, text, lightEdge, darkEdge;
};
