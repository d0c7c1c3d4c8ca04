// The colour-map views' common part.
#include "ColourMapView.h"

ColourMapView::ColourMapView(void *object, void *data, _zenk_guiInterface *table, EditorContainer *container,
                             ZenkEditorListener *listener, bool withBinary, bool limit)
    : CommonView(object, data, table, container, listener, ViewMapping::Rounding::rounded),
      withBinary(withBinary),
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

juce::StringArray ColourMapView::changedViewKeys() {
  if (colorModeIndex != ColourMapping::rainbow) return {"colormode"};
  return {};
}
