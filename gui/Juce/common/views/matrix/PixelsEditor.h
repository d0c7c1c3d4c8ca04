// The pixels view: a track of vector frames as a picture, one row of coloured cells per frame and
// one column per element of the frame's vector; a drag on a cell changes its value.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "ColourMapView.h"

struct _zenk_guiInterfacePixels;

/// Made by `createPixelsEditor` and owned by its `EditorContainer`. Owns its images; the table, the
/// container and the listener are not owned. Reads the track only inside lock_data/unlock_data and
/// writes it only inside begin_edit/end_edit; every cell it reads is checked against the size and
/// length read in the same bracket. Reports no edit: the track's own notice reaches the box.
/// Main thread only.
class PixelsEditor : public juce::Component, public ColourMapView {
 public:
  PixelsEditor(void *object, void *data, _zenk_guiInterfacePixels *table, EditorContainer *container,
               ZenkEditorListener *listener);
  ~PixelsEditor() override;

  // Component
  void paint(juce::Graphics &g) override;
  void resized() override;

  // ZenkEditor: data and settings
  void objectChanged(change_type kind) override;
  void objectRefresh(bool contentChanged, bool appearanceChanged) override;
  void orientationChanged(bool vertical) override;
  /// With a non-zero flag the depth follows the track's smallest and largest value.
  void setViewAutoBounds(int flag) override;
  void initOriginalLength() override;
  juce::Image *getRangeRulerImage() override;
  void exportAsPostScript(juce::Graphics &) override {}

  // ZenkEditor: the view keeps no selection; a press starts the value drag.
  juce::Array<int> getSelection() override { return {}; }
  void setSelection(juce::Array<int>, bool) override {}
  void addToLocation(int, int, bool) override {}
  void commandAltInteraction(int, int, bool) override {}
  void startDragging(int x, int y, int dx, int dy, bool shift, bool onData) override;
  bool isSelecting() override { return false; }
  bool isSelectingRegion() override { return false; }
  void setSelectingRegion(bool) override {}
  void endSelectingRegion() override {}
  bool isMovingSelection() override { return valueDragActive; }
  bool isChangingPosition() override { return false; }
  void setSelectionRect(int, int, int, int) override {}
  void dragSelection(int x, int y, int dx, int dy, bool shift) override;
  void endSelecting() override {}
  void endMovingSelection() override;

  /// Domain (columns) along x in horizontal orientation; rows across, the first at the top
  /// (horizontal) or at the right edge (vertical).
  int editorGetX(double value) override;
  float editorGetInvX(float pixel) override;

  /// The drag step a pixel for the depth range: 0.01, 0.1, 1 or 10, ten times that with shift.
  static float dragStep(float depthRange, bool shift);
  /// The first and the end (exclusive) of the rows shown, from the value bounds and the row count.
  void shownRows(int size, int &first, int &last) const;

  /// The view's table, the common one seen with its own slots (a replaced object may bring
  /// another).
  _zenk_guiInterfacePixels *pixelsTable() const {
    return reinterpret_cast<_zenk_guiInterfacePixels *>(dataInterface);
  }
  bool valueDragActive = false;
  int dragColumn = -1, dragRow = -1;
  int lastDragX = -1, lastDragY = -1;
  juce::Font valueFont;
  juce::Image contentImage, backgroundImage;

 protected:
  void backgroundShadesChanged() override;
  juce::StringArray alwaysListedKeys() override { return {"bounds", "depth"}; }

 private:
  /// The track's row count and vector length; the caller holds a bracket.
  int dataSize();
  int dataLength();
  /// Whether the cell lies in the data; the caller holds a bracket.
  bool cellInData(int row, int column);
  /// One cell's value; the caller holds a bracket and has checked the cell.
  float cellValue(int row, int column);
  /// The depth from the track's extremes (0 .. 1 for a track without values).
  void depthFromData();
  /// The range-ruler background with the vertical orientation's lines one row higher.
  void drawRangeRuler();

  // Drawing, into the content image inside the read bracket.
  void paintPixels(juce::Graphics &g);
  void pixels_draw_column(juce::Graphics &g, int from, int to, int column, int length);
  void paintValueDisplay(juce::Graphics &g);
  juce::Rectangle<int> cellBounds(int row, int column);
  int textWidth(const juce::String &text);
};

/// The factory the container uses for the interface "pixels"; the caller owns the view.
PixelsEditor *createPixelsEditor(void *object, void *data, _zenk_guiInterfacePixels *table,
                                 EditorContainer *container, ZenkEditorListener *listener);
