// The score view: a note track (onset, pitch, duration) drawn as a piano roll or on staves with
// clefs, ledger lines and accidentals, selected and edited with the edit tool, the keyboard and
// the clipboard.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

#include "CommonView.h"
#include "EditorInterfaces.h"
#include "IndexSelection.h"
#include "MarkersClipboard.h"

class ViewReport;
struct _zenkGuiInterfaceScore;

/// Made by `createScoreEditor` and owned by its `EditorContainer`. Owns its six cached images and
/// holds references to the glyph images of the image cache; the table, the container and the
/// listener are not owned. Reads the track only inside the table's lock_data/unlock_data and
/// writes it only inside begin_edit/end_edit; reports go to the listener after the bracket is
/// closed. Every index it keeps is checked against the size read in the bracket where it is used.
/// Main thread only.
class ScoreEditor : public juce::Component, public CommonView {
 public:
  /// The two pictures of the notes.
  /// The shapes, numbered by the kinds' table.
  enum shape_type {
    staves = editorShapeNumber(editorKind_score, "staves"),
    pianoroll = editorShapeNumber(editorKind_score, "pianoroll")
  };

  ScoreEditor(void *object, void *data, _zenkGuiInterfaceScore *table, EditorContainer *container,
              ZenkEditorListener *listener);
  ~ScoreEditor() override;

  // Component
  void paint(juce::Graphics &g) override;
  void resized() override;
  bool keyPressed(const juce::KeyPress &key) override;
  bool keyStateChanged(bool) override { return false; }

  // ZenkEditor: data and settings
  /// Marks the note layer and/or the backgrounds stale; backgrounds and rulers are drawn anew at
  /// once while the view has an area. Repaints the container.
  void objectRefresh(bool contentChanged, bool backgroundChanged) override;
  /// Raises the content length when the track grew; refits with auto-bounds on.
  void objectChanged(change_type kind) override;
  /// Takes the new track and table (the container stays), then measures and refreshes.
  void replaceObject(void *newObject, void *table) override;
  juce::String getConfigAsString(bool withInterface) override;
  void orientationChanged(bool vertical) override;
  void setBackgroundColor(juce::Colour colour) override;
  void setForegroundColor(juce::Colour colour) override;
  void setOpacity(float value) override;
  /// Losing the foremost place empties the selection.
  void setForemost(bool foremost) override;
  /// Fits the pitch bounds to the notes by the range table of the shape.
  void setViewBoundsToContent() override;
  /// Pitch bounds 0 .. 127.
  void setViewBoundsDefault() override;
  void setViewAutoBounds(int on) override;
  /// The pitch range the view's extent across the time axis covers.
  void getViewBounds(float *min, float *max) override;
  /// "staves" or "pianoroll"; other names keep the shape. Bounds are fitted again or reset.
  void setShape(juce::String name) override;
  juce::String getShape() override;
  void initOriginalLength() override;
  void exportAsPostScript(juce::Graphics &g) override;
  bool hasRangeRuler() override { return true; }
  /// The ruler image of the shape, made when missing; owned by the view; null while it has no area.
  juce::Image *getRangeRulerImage() override;

  // ZenkEditor: mapping. Time along x (horizontal) or y (vertical), pitch across it.
  int editorGetX(double value) override;
  int editorGetY(double value) override;
  float editorGetInvX(float pixel) override;
  float editorGetInvY(float pixel) override;

  // ZenkEditor: selection and the edit tool's gestures
  juce::Array<int> getSelection() override;
  void setSelection(juce::Array<int> indexes, bool asRanges) override;
  void startDragging(int x, int y, int dx, int dy, bool extend, bool altClick) override;
  bool isSelecting() override { return rubberBandActive; }
  bool isMovingSelection() override { return moveActive; }
  bool isChangingPosition() override { return false; }
  void dragSelection(int x, int y, int dx, int dy, bool extend) override;
  void endSelecting() override;
  void endMovingSelection() override;
  void addToLocation(int x, int y, bool keepSelection) override;
  void commandAltInteraction(int x, int y, bool extend) override;

  // Staff geometry (pure).
  /// The diatonic step of a pitch class 0 .. 11 (C 0, D 1, ... B 6; a black key shares its
  /// natural's step); 0 outside 0 .. 11.
  static int staffStep(int pitchClass);
  /// 7 x octave + step of a pitch.
  static int staffIndex(double pitch);
  /// The pixel shift that puts the upper bound `max` at the top of the staves; 0 from 127 on.
  static int staffOffset(float max);
  /// The pitch bounds of the shape's ranges that hold the notes' extremes (whole pitches). With
  /// no note (lo above hi) the bounds are 0 .. 127.
  static void fitBounds(int shape, int lo, int hi, float &min, float &max);

  /// -1: the score table reaches notes by index only.
  int getIndexOf(void *) { return -1; }
  /// The note under a point, -1 for none (2 pixels of tolerance). The caller holds a bracket.
  int noteAt(int x, int y);
  void scoreDeselectAll() { selectedIndexes.clear(); }
  /// Adds the notes in `r` to the selection. The caller holds a bracket.
  void scoreSelectInRect(juce::Rectangle<int> r);
  /// Moves the selection by pixels: along the time axis when that offset is not 0, else by whole
  /// semitones. The caller holds the edit bracket and sends `report` (its keywords set here).
  void scoreMoveSelection(int dx, int dy, ViewReport &report);
  /// Lengthens the selected notes by pixels along the time axis; at least 1 ms.
  void scoreChangeDurationForSelection(int delta, ViewReport &report);
  /// Key edits: pitch by semitones within the view bounds, duration by pixels (at least 10 ms).
  void scoreIncrementPitchInSelection(int step, ViewReport &report);
  void scoreIncrementDurationInSelection(int pixels, ViewReport &report);
  void copyScoreSelection();
  void pasteToScore();

  // Drawing (the caller holds the read bracket where notes are read).
  void drawStavesBackground(juce::Graphics &g);
  void drawStavesInfoBackground(juce::Graphics &g);
  void drawBlackStaff(juce::Graphics &g, int lineIndex, int from, int to, int offs, bool bassClef,
                      bool withClef);
  void drawPianorollBackground(juce::Graphics &g);
  void drawPianorollInfoBackground(juce::Graphics &g);
  void drawScoreAsVector(juce::Graphics &g);
  void scoreDrawSelection(juce::Graphics &g);
  void scoreDrawSelectedDurationChange(juce::Graphics &g);

  /// The view's table, the common one seen with its own slots (a replaced object may bring
  /// another).
  _zenkGuiInterfaceScore *scoreTable() const {
    return reinterpret_cast<_zenkGuiInterfaceScore *>(dataInterface);
  }
  juce::Colour shadeColour, selectionColour;
  IndexSelection selectedIndexes;
  bool rubberBandActive = false, moveActive = false;
  int dragDeltaX = 0, dragDeltaY = 0;
  bool dragAxisFixed = false;
  int dragAlongX = -1;
  bool durationDrag = false;
  int shape = pianoroll;
  bool boundsFitted = false;
  juce::Image contentImage, backgroundImage;
  juce::Image stavesImage, pianorollImage, stavesRulerImage, pianorollRulerImage;
  /// Upright and turned glyphs, held while the view lives.
  juce::Image glyphs[4][2];

 protected:
  void backgroundShadesChanged() override;
  void foregroundShadesChanged() override;
  juce::StringArray changedViewKeys() override;
  juce::StringArray alwaysListedKeys() override { return {"bounds"}; }

 private:
  struct Note {
    double onset = 0.0, pitch = 0.0, duration = 0.0;
  };
  /// Notes first .. last; empty when the track has none.
  struct IndexRange {
    int first = 0, last = -1;
    bool isEmpty() const { return last < first; }
  };

  // Data access (callers hold a bracket).
  int dataSize();
  bool readNote(int index, Note &n);
  double onsetAt(int index);
  /// The first index among 0 .. n - 1 whose onset is at or after (`after`: beyond) `time`; n for none.
  int firstOnsetFrom(double time, bool after);
  /// The longest duration of the track, measured again after the data changed.
  double longestDuration();
  /// The notes that can show between two times along the time axis, long notes from before
  /// included.
  IndexRange rangeBetween(double t0, double t1);
  IndexRange visibleRange();
  /// Adds a note; its index, or -1 when the track took none.
  int addNote(const NoteRecord &record);
  /// Adds the records in onset order, each run that falls between the same two notes in one table
  /// call where the table takes runs; stops at a full track. The new indexes, ascending.
  std::vector<int> addNotes(std::vector<NoteRecord> records);
  /// Removes the ascending, unique indexes, one table call per run where the table takes runs.
  void removeNotes(const juce::Array<int> &ascending);
  /// Where a note moved to `onset` now lies (the last of the notes at or before that onset).
  int indexAfterMove(double onset);

  // Mapping helpers.
  int horizontalPitchPixel(double pitch);
  /// The pitch of a pixel across the time axis, measured as in horizontal orientation (0 at the
  /// top); `clamp` holds it to the view bounds.
  double pitchOfRow(float row, bool clamp);
  int pitchToPixel(double pitch);
  float pixelToPitch(float pixel);
  int pitchExtent();

  // Gestures and reports.
  void refresh() { objectRefresh(true, false); }
  void deleteSelection(bool reportEvenWhenEmpty);
  void stepSelection(int direction, bool extend);
  void limitSelection();
  void contentChangedHere() { longestKnown = false; }

  // Drawing helpers.
  void renderShapeImages();
  juce::Image &shapeImage(int whichShape) { return whichShape == staves ? stavesImage : pianorollImage; }
  juce::Image &rulerImage(int whichShape) {
    return whichShape == staves ? stavesRulerImage : pianorollRulerImage;
  }
  void makeShapeImage(int whichShape);
  void makeRulerImage(int whichShape);
  juce::Image glyph(int which) { return glyphs[which][isVertical() ? 1 : 0]; }
  /// A one-pixel line across the view at a pitch row (`at`), from `from` to `to` along the time axis.
  void rowLine(juce::Graphics &g, int at, int from, int to);
  /// A one-pixel line along the time axis at `along`, from row `from` to row `to`.
  void barLine(juce::Graphics &g, int along, int from, int to);
  void drawPreview(juce::Graphics &g, bool durations);

  double longest = 0.0;
  bool longestKnown = false;
};

/// The factory the container uses for the interface "score"; the caller owns the view.
ScoreEditor *createScoreEditor(void *object, void *data, _zenkGuiInterfaceScore *table,
                               EditorContainer *container, ZenkEditorListener *listener);
