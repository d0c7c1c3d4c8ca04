// What every view of the event and matrix families does alike: its base settings, data binding,
// visibility and placeholder, colours and their shades, opacity, foremost flag, tool hooks,
// gesture queries, coordinate mapping, range-ruler background and changed-property names.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

#include "ViewMapping.h"
#include "ZenkEditor.h"

class EditorContainer;
class EditorPlaceholder;
struct _zenk_guiInterface;

/// The second base of a view (after juce::Component): a view class derives from juce::Component
/// first and from this second, and answers the operations that differ in its own class.
/// Owns the placeholder and the range-ruler image; the table, the container and the listener are
/// not owned. Main thread only (under JUCE's message-manager lock, as the container calls).
class ViewReport;

class CommonView : public ZenkEditor {
 public:
  /// The foreground a new view draws with; only another one is a changed property.
  static juce::Colour defaultForeground() { return juce::Colours::black; }
  /// The background of a view outside any container.
  static juce::Colour defaultBackground() { return juce::Colours::white; }
  /// `table` is the view's data-access table, `container` its owner; `rounding` how the view's
  /// coordinate mapping makes whole pixels.
  CommonView(void *object, void *data, _zenk_guiInterface *table, EditorContainer *container,
             ZenkEditorListener *listener, ViewMapping::Rounding rounding);
  ~CommonView() override;

  void *getInterface() override;
  EditorContainer *getContainer() override;
  /// Takes the new object and table (the data stays), measures again, then `objectChanged(other)`.
  void replaceObject(void *newObject, void *table) override;
  /// Marks the content and/or the background stale (rebuilding the range-ruler background at
  /// once for the latter) and asks the container to repaint.
  void objectRefresh(bool contentChanged, bool appearanceChanged) override;
  void setDataOnset(int) override {}
  int getDataOnset() override { return 0; }
  /// A hidden view shows its placeholder only in the juxtaposed layout.
  void layoutChanged(bool superposed) override;
  void orientationChanged(bool vertical) override;
  /// Stores the colour, derives the shades and gives the placeholder the new colours.
  void setBackgroundColor(juce::Colour colour) override;
  void setForegroundColor(juce::Colour colour) override;
  juce::Colour getBackgroundColor() override { return backgroundColour; }
  juce::Colour getForegroundColor() override { return foregroundColour; }
  void backgroundColorChanged(juce::Colour colour) override { setBackgroundColor(colour); }
  /// Stores the opacity; the background is filled at it at the next paint.
  void setOpacity(float value) override;
  void setForemost(bool foremost) override { foremostFlag = foremost; }
  void setViewVisible(bool visible) override;
  bool isViewVisible() override { return viewVisible; }
  /// Made on first demand; owned by the view.
  juce::Component *getPlaceholder() override;
  /// "name", the view's own keys, "bgcolor", "fgcolor", then the keys the view always lists.
  juce::StringArray getChangedProperties() override;
  /// Domain along x (horizontal) or y (vertical), the range across it.
  int editorGetX(double value) override;
  int editorGetY(double value) override;
  float editorGetInvX(float pixel) override;
  float editorGetInvY(float pixel) override;
  void setTool(juce::MouseListener *) override {}
  int getCurrentToolIndex() override;
  bool isDrawing() override { return false; }
  void endDrawing() override {}
  void dragWithCommand(int, int, int, int) override {}
  void doubleClick(int, int, bool, bool) override {}
  bool isSelectingRegion() override { return regionActive; }
  void setSelectingRegion(bool selecting) override { regionActive = selecting; }
  void endSelectingRegion() override { regionActive = false; }
  void mouseExitFromEditor(int, int, bool) override {}
  void closeInnerEditor() override {}
  float getOriginalLength() override { return originalLength; }
  float getOriginalHMin() override { return originalHMin; }
  /// Passed on to the container, which gives it to its listener.
  void postError(juce::String text) override;
  bool hasRangeRuler() override { return true; }
  /// Built first when absent; owned by the view; null while it cannot be built.
  juce::Image *getRangeRulerImage() override;

  /// Rebuilds the range-ruler background: nothing while the view has no area or the container's
  /// range ruler is hidden (an earlier image is kept then).
  void createAndDrawRangeRulerBackground();
  /// The common part of juce::Component::resized: marks the images stale when the view's size
  /// differs from `cachedSize` and lays the placeholder of a hidden view out again.
  void commonResized(juce::Rectangle<int> cachedSize);
  /// Whether the container lays time out from top to bottom.
  bool isVertical();
  /// Whether the container shows its views side by side.
  bool isJuxtaposed();
  /// The view's size along the domain axis.
  int domainExtent();
  /// Domain value to the pixel along the domain axis and back, per the orientation.
  int timeToPixel(double time);
  float pixelToTime(float pixel);
  /// The time that `pixels` pixels stand for along the domain axis, no pixel rounded: what a move
  /// or a length change by pixels adds, so that every time changed keeps its distance to the others.
  double timeOfPixels(int pixels);
  /// The domain value at a pixel along the domain axis in double precision, for walks over frames
  /// and columns that single precision would no longer tell apart.
  double domainAtPixel(double pixel);
  /// The background fill at the view's opacity: the colour at alpha = opacity when the colour is
  /// more opaque than that, else the colour unchanged.
  juce::Colour backgroundAtOpacity() const;
  /// The cached layers every view paints first: its background, remade at the view's size when it
  /// is dirty or the view was resized, where the view shows it (juxtaposed, or foremost), then its
  /// content.
  void drawBackgroundAndContent(juce::Graphics &g, juce::Image &background, const juce::Image &content);
  /// The frame that marks the foremost view of a juxtaposed container.
  void drawForemostFrame(juce::Graphics &g);
  /// The table's read bracket and write bracket (the container's exclusive lock) around the view's
  /// object; nothing when the table offers none.
  void lockData();
  void unlockData();
  void beginEdit();
  void endEdit();
  /// The rubber band from the press corner and a size that may run backward: the same pixels
  /// taken forward.
  void setSelectionRect(int x, int y, int dx, int dy) override;
  /// The view's index in the container, -1 when it is in none.
  int viewIndex();
  /// Whether edits are to be reported (the container's output-changed-values flag).
  bool reportsEdits();
  /// Sends an edit's report, when edits are reported; after the data bracket was closed.
  void sendReport(const ViewReport &report, bool evenWhenEmpty = false);

  _zenk_guiInterface *dataInterface;
  EditorContainer *container;
  ViewMapping::Rounding rounding;
  bool viewVisible = true;
  bool foremostFlag = false;
  bool regionActive = false;
  /// The rubber band, in the view's pixels.
  juce::Rectangle<int> selectionBounds;
  bool contentDirty = true;
  bool backgroundDirty = true;
  float originalLength = 1.0f;
  float originalHMin = 0.0f;
  juce::Colour backgroundColour = defaultBackground();
  juce::Colour foregroundColour = defaultForeground();
  juce::Colour darkColour, lightColour;
  std::unique_ptr<EditorPlaceholder> placeholder;
  std::unique_ptr<juce::Image> rangeRulerImage;

 protected:
  /// The shades that follow the background (default: dark and light by 0.2).
  virtual void backgroundShadesChanged();
  /// The shades that follow the foreground (default: none).
  virtual void foregroundShadesChanged() {}
  /// Keys listed after "name" when their settings differ from the defaults.
  virtual juce::StringArray changedViewKeys() { return {}; }
  /// Keys listed at the end always.
  virtual juce::StringArray alwaysListedKeys() { return {}; }
  /// The component side, once the view is fully made.
  juce::Component *component();
};
