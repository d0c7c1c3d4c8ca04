// The colour-map views' common part: a view whose values are colours of one colour mode, read
// through its depth, colours and colour mode.
#pragma once

#include "ColourMapping.h"
#include "CommonView.h"
#include "EditorInterfaces.h"

/// The second base of the pixels and sonogram views, in place of CommonView: the colour mode and
/// the members that read it. `kind`: the view's kind, whose row of the kinds' table lists its
/// colour modes; `limit`: values are held to the depth before they are mapped. Main thread only,
/// as CommonView.
class ColourMapView : public CommonView {
 public:
  ColourMapView(void *object, void *data, _zenk_guiInterface *table, EditorContainer *container,
                ZenkEditorListener *listener, EditorViewKind kind, bool limit);

  /// Takes the mode's own name or its older one (ColourMapping::modeOfName); other names change
  /// nothing. The picture shows the mode at its next rebuild.
  void setColorMode(juce::String name) override;
  juce::String getColorMode() override;
  /// ColourMapping::configText of the view, after its kind's word when `withInterface`.
  juce::String getConfigAsString(bool withInterface) override;

  /// What the colour map reads of the view now: depth, colours, and whether values are held to the
  /// depth.
  ColourMapping::Scale colourScale() const;
  /// The colour of a value with the view's mode, depth and colours.
  juce::Colour colourOf(float value) const;

  juce::Colour foregroundShade;
  int colorModeIndex = ColourMapping::rainbow;

 protected:
  void foregroundShadesChanged() override;
  juce::StringArray changedViewKeys() override;
  /// What the view's constructor does first with its component (the view itself): seen through,
  /// taking clicks and the keyboard, with the shades of its colours.
  void setUp(juce::Component &component);

 private:
  const EditorViewKind kind;
  const bool withBinary, limit;
};
