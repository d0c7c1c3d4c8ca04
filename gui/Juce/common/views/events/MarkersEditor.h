// The markers view: a marker track drawn along the domain axis (lines with duration and offset
// areas, cue and label texts), selected and edited with the edit tool, the keyboard, the
// clipboard and an in-place field for labels and cues.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

#include "CommonView.h"
#include "EditorTextFieldListener.h"
#include "IndexSelection.h"
#include "MarkersClipboard.h"

class EditorTextField;
class ViewReport;
struct _zenkGuiInterfaceMarkers;

/// Made by `createMarkersEditor` and owned by its `EditorContainer`. Owns its images, its font and
/// its text field (a child); the table, the container and the listener are not owned. Reads the
/// track only inside the table's lock_data/unlock_data and writes it only inside
/// begin_edit/end_edit; reports go to the listener after the bracket is closed. Every index it
/// keeps (selection, dragged marker) is checked against the size read in the bracket where it is
/// used. Main thread only.
class MarkersEditor : public juce::Component, public CommonView, public EditorTextFieldListener {
 public:
  /// What the field edits.
  enum edited_column { labelColumnEdited = 0, cueColumnEdited = 1, noColumnEdited = 2 };

  MarkersEditor(void *object, void *data, _zenkGuiInterfaceMarkers *table, EditorContainer *container,
                ZenkEditorListener *listener);
  ~MarkersEditor() override;

  // Component
  void paint(juce::Graphics &g) override;
  void resized() override;
  bool keyPressed(const juce::KeyPress &key) override;
  bool keyStateChanged(bool) override { return false; }

  // ZenkEditor: data and settings
  void objectChanged(change_type kind) override;
  void replaceObject(void *newObject, void *table) override;
  juce::String getConfigAsString(bool withInterface) override;
  void setForemost(bool foremost) override;
  void setLineThickness(int thickness) override;
  void setFontSize(int size) override;
  void setParameterColumnNames(juce::StringArray names, juce::Array<int> indexes) override;
  juce::StringArray getParameterColumnNames() override;
  juce::Array<int> getParameterColumnIndexes() override;
  void setViewValues(int count, EditorAtom *atoms) override;
  void addViewValues(int count, EditorAtom *atoms) override;
  void deleteViewValues(int count, EditorAtom *atoms) override;
  void initOriginalLength() override;
  bool hasRangeRuler() override { return false; }
  void exportAsPostScript(juce::Graphics &g) override;
  bool changePosition(int x, int y, bool changing) override;
  bool isChangingPosition() override { return positionChanging; }
  void mouseExitFromEditor(int x, int y, bool) override;

  // ZenkEditor: selection and the edit tool's gestures
  juce::Array<int> getSelection() override;
  void setSelection(juce::Array<int> indexes, bool asRanges) override;
  void startDragging(int x, int y, int dx, int dy, bool extend, bool altClick) override;
  bool isSelecting() override { return rubberBandActive; }
  bool isMovingSelection() override { return moveActive; }
  void dragSelection(int x, int y, int dx, int dy, bool extend) override;
  void endSelecting() override;
  void endMovingSelection() override;
  void addToLocation(int x, int y, bool keepSelection) override;
  void commandAltInteraction(int x, int y, bool extend) override;

  // EditorTextFieldListener
  void textEditorTextChanged(EditorTextField &field) override;
  void textEditorReturnKeyPressed(EditorTextField &field) override;
  void textEditorEscapeKeyPressed(EditorTextField &field) override;
  void textEditorFocusLost(EditorTextField &field) override;

  /// The marker at a pixel along the domain axis, -1 for none. Locks the data itself.
  int markersGetIndexAt(int pixel);
  /// -1: the markers table reaches markers by index only.
  int getIndexOf(void *) { return -1; }
  /// The width of a text in the markers font, in whole pixels.
  int getMarkerTextWidth(const juce::String &text);
  /// The three edits of the selection by a pixel offset along the domain axis; the caller holds
  /// the edit bracket and sends `report` after closing it.
  void markersMoveSelection(int delta, ViewReport &report);
  void markersChangeDurationInSelection(int delta, ViewReport &report);
  void markersChangeOffsetInSelection(int delta, ViewReport &report);
  /// The walk both share, last selected first: each marker's new value from `newValue`, skipped
  /// when not finite, else written with `write` and reported.
  template <class NewValue, class Write>
  void changeEachSelected(int delta, ViewReport &report, NewValue newValue, Write write);
  /// Right or down arrow, left or up arrow (command: edit the selection; else walk it).
  void incrementSelectionWithKey(const juce::KeyPress &key);
  void decrementSelectionWithKey(const juce::KeyPress &key);
  /// Both arrows: `direction` +1 forward, -1 backward.
  void stepSelectionWithKey(const juce::KeyPress &key, int direction);
  void copyMarkersSelection();
  void pasteToMarkers();
  /// Opens the field on the first selected marker for the column `editedColumn` names.
  void editCell(double time, const juce::String &label, double cue);
  /// Commits a text to the marker the field was opened on.
  void setNewText(const juce::String &text);
  /// Commits a changed text and closes the field.
  void disableEditCell();
  /// Draws the visible markers into g; the caller holds the read bracket.
  void drawMarkersAsVector(juce::Graphics &g);

  /// The view's table, the common one seen with its own slots (a replaced object may bring
  /// another).
  _zenkGuiInterfaceMarkers *markersTable() const {
    return reinterpret_cast<_zenkGuiInterfaceMarkers *>(dataInterface);
  }
  juce::Colour selectionColour, selectedMarkerColour, durationColour, offsetColour, selectedOffsetColour;
  IndexSelection selectedIndexes;
  double reachForward = 0.0, reachBack = 0.0;
  bool reachKnown = false;
  int cueColumn = -1, labelColumn = -1, durationColumn = -1, offsetColumn = -1;
  juce::String cueColumnName = "cue", labelColumnName = "label", durationColumnName = "duration",
               offsetColumnName = "offset";
  bool rubberBandActive = false, moveActive = false;
  int dragDeltaX = 0, dragDeltaY = 0;
  juce::Font markersFont;
  bool positionChanging = false;
  int positionX = -1;
  bool durationDrag = false, offsetDrag = false;
  int draggedIndex = -1;
  juce::Image contentImage, backgroundImage;
  int editedColumn = noColumnEdited;
  std::unique_ptr<EditorTextField> textField;
  bool cellEditing = false, textChanged = false;
  /// The marker the open field edits, pinned when it opened.
  int editedIndex = -1;

 protected:
  void backgroundShadesChanged() override;
  void foregroundShadesChanged() override;

 private:
  struct Marker {
    double time = 0.0, cue = -1.0, duration = 0.0, offset = 0.0;
    juce::String label;
  };
  /// The visible markers, first to last; empty when the track has none.
  struct VisibleRange {
    int first = 0, last = -1;
    bool isEmpty() const { return last < first; }
  };

  // Data access (callers hold a bracket).
  int dataSize();
  bool readMarker(int index, Marker &m);
  double timeAt(int index);
  /// Adds a marker; the new index, or -1 when the track took none (full, or a bad time).
  int addMarker(const MarkerRecord &record);
  /// Adds the records in time order, each run that falls between the same two markers in one
  /// table call where the table takes runs; stops at a full track. The new indexes, ascending.
  std::vector<int> addMarkers(std::vector<MarkerRecord> records);
  /// Removes the ascending, unique indexes, one table call per run where the table takes runs.
  void removeMarkers(const juce::Array<int> &ascending);
  /// The first marker later than the time (the track's size when none is).
  int firstAfter(double time);
  /// The first marker at or after the time (the track's size when none is).
  int firstFrom(double time);
  /// How far the track's markers reach from their times by duration or offset: the longest
  /// forward and the longest back, measured again after the data changed.
  void reaches(double *forward, double *back);
  /// Ends an edit bracket of this view; its markers' reaches are measured again.
  void finishEdit();
  void resolveColumns();
  VisibleRange visibleRange();
  /// The hit test; the caller holds the read bracket.
  int indexAt(int pixel);
  /// The selection held to the markers the track has now.
  void limitSelection();

  // Gestures
  void closeCellEditor();
  void refresh() { objectRefresh(true, false); }
  void openField(int index);
  void deleteSelection(bool reportEvenWhenEmpty);

  // Drawing
  void renderContentImage();
  void drawMarker(juce::Graphics &g, int index, const Marker &m, int &textEdge);
  void drawTextBox(juce::Graphics &g, juce::Rectangle<int> box, bool selected, bool covers);
  void drawRotatedText(juce::Graphics &g, const juce::String &text, int x, int y, int width);
  void drawPreviews(juce::Graphics &g);
  void drawValueText(juce::Graphics &g, double value);

  juce::Rectangle<int> cachedSize;
};

/// The factory the container uses for the interface "markers"; the caller owns the view.
MarkersEditor *createMarkersEditor(void *object, void *data, _zenkGuiInterfaceMarkers *table,
                                   EditorContainer *container, ZenkEditorListener *listener);
