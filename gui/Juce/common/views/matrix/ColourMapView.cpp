// The colour-map views' common part.
#include "ColourMapView.h"

// Holds the colour mode as an index and packs the view's depth and colours into a
// ColourMapping::Scale, which the static mapping functions then read. The scale is built anew on
// each call, so a changed depth or colour counts from the next value mapped. withBinary, read once
// from the kind's row, decides both which names setColorMode accepts and which getColorMode
// reports.
ColourMapView::ColourMapView(void *object, void *data, _zenk_guiInterface *table, EditorContainer *container,
                             ZenkEditorListener *listener, EditorViewKind kind, bool limit)
    : CommonView(object, data, table, container, listener, ViewMapping::Rounding::rounded),
      kind(kind),
      withBinary(editorWordListed(editorViewKinds[kind].colormodes, "binary")),
      limit(limit) {}

void ColourMapView::foregroundShadesChanged() { foregroundShade = foregroundColour.withAlpha(0.6f); }

juce::Colour ColourMapView::colourOf(float value) const {
  return ColourMapping::valueToColour(value, colorModeIndex, colourScale());
}

ColourMapping::Scale ColourMapView::colourScale() const {
  return {depthMin, depthMax, depthRange, backgroundColour, foregroundColour, limit};
}

void ColourMapView::setColorMode(juce::String name) {
  const int mode = ColourMapping::modeOfName(name, withBinary);
  if (mode >= 0) colorModeIndex = mode;
}

juce::String ColourMapView::getColorMode() { return ColourMapping::nameOfMode(colorModeIndex, withBinary); }

// Rainbow is the mode a view starts with, so the key is listed only while another mode is set.
juce::StringArray ColourMapView::changedViewKeys() {
  if (colorModeIndex != ColourMapping::rainbow) return {"colormode"};
  return {};
}

juce::String ColourMapView::getConfigAsString(bool withInterface) {
  return ColourMapping::configText(withInterface ? editorViewKinds[kind].word : "", colourScale(),
                                   getColorMode(), viewMin, viewMax, viewVisible, autoBounds);
}

void ColourMapView::setUp(juce::Component &component) {
  component.setOpaque(false);
  component.setInterceptsMouseClicks(true, true);
  component.setWantsKeyboardFocus(true);
  component.setMouseClickGrabsKeyboardFocus(true);
  component.setFocusContainerType(juce::Component::FocusContainerType::focusContainer);
  // foregroundShade stays a default Colour, transparent black, until the shade calls here derive
  // it from the foreground.
  backgroundShadesChanged();
  lightColour = lightColour.withAlpha(0.5f);
  foregroundShadesChanged();
}
