// The markers view's keyboard: deleting, cutting, copying and pasting markers, walking and
// editing the selection by arrow keys, and the in-place field for labels and cues.
#include <climits>
#include <cmath>

#include "EditorClipboard.h"
#include "EditorContainer.h"
#include "EditorKeys.h"
#include "EditorModifiers.h"
#include "EditorTextField.h"
#include "IndexRuns.h"
#include "MarkersEditor.h"
#include "ViewReport.h"
#include "ZenkEditorListener.h"
#include "ZenkGuiInterfaceMarkers.h"

// Turns key presses into changes of the selected markers, and runs the in-place field that edits
// one marker's label or cue. Edits are made between beginEdit and finishEdit. Delete,
// command-arrow and field edits collect a ViewReport, sent once the edit is finished. The field is
// opened in two steps: editedColumn must name the column first, then openField finds the marker
// and editCell shows its text. disableEditCell closes it again, handing changed text to
// setNewText. While the field is open, keys other than space go to it and not to the commands.
bool MarkersEditor::keyPressed(const juce::KeyPress &key) {
  const int code = key.getKeyCode();
  const EditorModifiers mods = EditorModifiers::fromJuce(key.getModifiers());
  if (cellEditing) {
    if (code == juce::KeyPress::spaceKey) {
      // Space switches between label and cue; it is never typed into the field.
      const int other = editedColumn == labelColumnEdited ? cueColumnEdited : labelColumnEdited;
      const bool otherExists = other == cueColumnEdited ? cueColumn >= 0 : labelColumn >= 0;
      if (editedColumn != noColumnEdited && otherExists) {
        // Closing the field resets editedIndex to -1 and editedColumn to none, so the index is
        // saved first and the new column is set only after the close. The text typed so far is
        // written to the old column on the way.
        const int index = editedIndex;
        disableEditCell();
        editedColumn = other;
        openField(index);
      }
      return false;
    }
    textField->keyPressed(key);
    return false;
  }
  const bool vertical = isVertical();
  // With no field open, space opens one on the first selected marker: on the label if there is
  // such a column, else on the cue.
  if (code == juce::KeyPress::spaceKey) {
    if (!selectedIndexes.isEmpty() && (labelColumn >= 0 || cueColumn >= 0)) {
      editedColumn = labelColumn >= 0 ? labelColumnEdited : cueColumnEdited;
      openField(selectedIndexes.first());
    }
    return true;
  }
  if (code == juce::KeyPress::deleteKey || code == juce::KeyPress::backspaceKey) {
    if (!selectedIndexes.isEmpty()) deleteSelection(false);
    return true;
  }
  const bool later = code == (vertical ? juce::KeyPress::downKey : juce::KeyPress::rightKey);
  const bool earlier = code == (vertical ? juce::KeyPress::upKey : juce::KeyPress::leftKey);
  // Arrows across the time axis, such as up and down in a horizontal view, are consumed without
  // effect.
  if (later || earlier || code == juce::KeyPress::leftKey || code == juce::KeyPress::rightKey ||
      code == juce::KeyPress::upKey || code == juce::KeyPress::downKey) {
    if (!selectedIndexes.isEmpty() && (later || earlier)) {
      if (later)
        incrementSelectionWithKey(key);
      else
        decrementSelectionWithKey(key);
      refresh();
    }
    return true;
  }
  if (isLetterKey(key, 'c')) {
    if (mods.isCommandDown()) copyMarkersSelection();
    return true;
  }
  if (isLetterKey(key, 'x')) {
    if (mods.isCommandDown()) {
      // The copy reads its records through the selection, which deleteSelection clears, so it has
      // to come first.
      copyMarkersSelection();
      deleteSelection(true);
    }
    return true;
  }
  if (isLetterKey(key, 'v')) {
    if (mods.isCommandDown()) {
      pasteToMarkers();
      refresh();
    }
    return true;
  }
  return false;
}

void MarkersEditor::deleteSelection(bool reportEvenWhenEmpty) {
  ViewReport report({"delete"});
  beginEdit();
  limitSelection();
  // This refers to the selection's own list, not to a copy, so the selection is cleared only after
  // the report has been filled.
  const juce::Array<int> &entries = selectedIndexes.indexes();
  // Ascending and unique: removing from the last run down removes exactly the selected markers.
  removeMarkers(entries);
  // The report carries the numbers from before the removal, highest first: a selection of 2, 3 and
  // 7 is reported as 7, 3, 2. Taken one at a time in that order, no removal shifts a number still
  // to come.
  for (int e = entries.size() - 1; e >= 0; --e) report.add({EditorAtom::fromInt(entries[e])});
  finishEdit();
  selectedIndexes.clear();
  refresh();
  sendReport(report, reportEvenWhenEmpty);
}

void MarkersEditor::incrementSelectionWithKey(const juce::KeyPress &key) { stepSelectionWithKey(key, 1); }

void MarkersEditor::decrementSelectionWithKey(const juce::KeyPress &key) { stepSelectionWithKey(key, -1); }

// With command held, the arrow edits the selected markers; without it, the arrow changes which
// markers are selected and leaves the data alone.
void MarkersEditor::stepSelectionWithKey(const juce::KeyPress &key, int direction) {
  const bool forward = direction > 0;
  const EditorModifiers mods = EditorModifiers::fromJuce(key.getModifiers());
  if (mods.isCommandDown()) {
    // The step is in pixels, signed by direction: command, shift and the earlier arrow give 5 * -1
    // = -5. With alt it shifts the ends of the durations, otherwise the markers themselves.
    const int step = (mods.isShiftDown() ? 5 : 1) * direction;
    ViewReport report = mods.isAltDown() ? ViewReport({"set", "duration"}) : ViewReport({"set"});
    beginEdit();
    if (mods.isAltDown())
      markersChangeDurationInSelection(step, report);
    else
      markersMoveSelection(step, report);
    finishEdit();
    sendReport(report);
    return;
  }
  lockData();
  const int n = dataSize();
  unlockData();
  selectedIndexes.limitTo(n);
  if (selectedIndexes.isEmpty() || n <= 0) return;
  // Forward walks on from the last selected marker, backward from the first.
  const int k = forward ? selectedIndexes.last() : selectedIndexes.first();
  // Shift extends the selection by one marker and stops at either end. With 3 and 4 selected out
  // of 10, forward adds 5 and backward adds 2; without shift, 5 or 2 becomes the only selection.
  // At the last marker, a plain forward step leaves just that marker selected.
  if (mods.isShiftDown()) {
    if (forward ? k < n - 1 : k > 0) selectedIndexes.add(k + direction);
  } else {
    selectedIndexes.setOnly(forward ? juce::jmin(k + 1, n - 1) : juce::jmax(k - 1, 0));
  }
}

void MarkersEditor::copyMarkersSelection() {
  // An empty selection returns before the clipboard is touched, so what was copied earlier
  // survives.
  if (selectedIndexes.isEmpty()) return;
  if (container) container->cursorChanged(juce::MouseCursor::WaitCursor);
  std::vector<MarkerRecord> records;
  lockData();
  limitSelection();
  for (int k : selectedIndexes.indexes()) {
    Marker m;
    if (!readMarker(k, m)) continue;
    records.push_back({m.time, m.cue, m.label, m.duration, m.offset});
  }
  unlockData();
  // The records are copies, so the text is built after the data lock is released.
  EditorClipboard::get().copyTextToClipboard(MarkersClipboard::encode(records));
  if (container) container->cursorChanged(juce::MouseCursor::NormalCursor);
}

void MarkersEditor::pasteToMarkers() {
  std::vector<MarkerRecord> records;
  const juce::String text = EditorClipboard::get().getTextFromClipboard();
  // A score's copy shares the keyword; read in fives it would make markers of note fields.
  if (MarkersClipboard::isNotesText(text)) {
    postError("markers: the clipboard holds notes copied from a score, not markers; nothing pasted");
    return;
  }
  if (!MarkersClipboard::decode(text, records)) return;
  // The wait cursor goes up only after the last early return, so that a refused paste cannot leave
  // it showing.
  if (container) container->cursorChanged(juce::MouseCursor::WaitCursor);
  beginEdit();
  const std::vector<int> added = addMarkers(std::move(records));
  // The selection keeps naming its markers and takes the pasted ones.
  selectedIndexes.setFromList(IndexRuns::afterInserts(selectedIndexes.indexes(), added, true), INT_MAX);
  finishEdit();
  if (container) container->cursorChanged(juce::MouseCursor::NormalCursor);
}

// ---- The in-place field -----------------------------------------------------------------------

void MarkersEditor::openField(int index) {
  Marker m;
  lockData();
  // The range test and the read share one lock, so the data cannot shrink between them.
  const bool found = index >= 0 && index < dataSize() && readMarker(index, m);
  unlockData();
  if (!found) {
    // The callers set the column before the marker is known to exist; it is taken back here so
    // that no column stays marked as edited without a field.
    editedColumn = noColumnEdited;
    return;
  }
  // setNewText writes to this index. markersMoveSelection renumbers it along with the selection,
  // so it keeps naming the same marker.
  editedIndex = index;
  editCell(m.time, m.label, m.cue);
}

void MarkersEditor::editCell(double time, const juce::String &label, double cue) {
  if (editedColumn == noColumnEdited) return;
  const int fontH = int(markersFont.getHeight());
  // A label lies one text line below the cue when there is a cue column. With a font height of 12
  // its field starts at 12 in a horizontal view; a cue, or a label without a cue column, starts at
  // 0.
  const int line = editedColumn == labelColumnEdited && cueColumn >= 0 ? fontH : 0;
  const juce::String text = editedColumn == labelColumnEdited ? label : MarkersClipboard::formatNumber(cue);
  const int width = getMarkerTextWidth(text) + 15;
  textField->setFont(markersFont);
  if (isVertical()) {
    // Time runs down: the field lies on the marker's row, against the right edge where the
    // texts are drawn, one text column further left for a label under a cue.
    textField->setBounds(juce::jmax(0, getWidth() - width - line), timeToPixel(time) + 2, width, fontH + 4);
  } else {
    textField->setBounds(timeToPixel(time) + 2, line, width, fontH + 4);
  }
  textField->setText(text, false);
  textField->setVisible(true);
  textField->focusGained(juce::Component::focusChangedDirectly);
  // Set only once the field is filled: textEditorTextChanged ignores changes while this is false,
  // so filling in the old text does not count as typing. With textChanged false, closing an
  // untouched field writes nothing.
  cellEditing = true;
  textChanged = false;
}

void MarkersEditor::setNewText(const juce::String &text) {
  lockData();
  const int n = dataSize();
  unlockData();
  // The text goes to the marker the field opened on, whatever the selection became meanwhile.
  const int k = editedIndex;
  if (k < 0 || k >= n || !markersTable()) return;
  ViewReport report =
      editedColumn == labelColumnEdited ? ViewReport({"set", "label"}) : ViewReport({"set", "cue"});
  if (editedColumn == labelColumnEdited) {
    beginEdit();
    if (markersTable()->set_label) markersTable()->set_label(object, data, nullptr, k, text.toRawUTF8());
    finishEdit();
    report.add({EditorAtom::fromInt(k), EditorAtom::fromString(text)});
  } else if (editedColumn == cueColumnEdited) {
    const double value = double(text.getFloatValue());
    // Tested before beginEdit, so that this return leaves no edit open and sends no report.
    if (!std::isfinite(value)) {
      postError("Markers Error: is not a float");
      return;
    }
    beginEdit();
    if (markersTable()->set_cue) markersTable()->set_cue(object, data, nullptr, k, value, cueColumn);
    finishEdit();
    report.add({EditorAtom::fromInt(k), EditorAtom::fromFloat(value)});
  } else {
    return;
  }
  sendReport(report);
}

void MarkersEditor::disableEditCell() {
  // Must run before the resets below, since setNewText takes its target from editedIndex and
  // editedColumn. Return, loss of focus, space and a mouse press in the view all close the field
  // through here, so each of them keeps the typed text.
  if (textChanged) setNewText(textField->getText());
  textField->setVisible(false);
  textField->focusLost(juce::Component::focusChangedDirectly);
  cellEditing = false;
  textChanged = false;
  editedColumn = noColumnEdited;
  editedIndex = -1;
  refresh();
  repaint();
}

void MarkersEditor::textEditorTextChanged(EditorTextField &field) {
  if (!cellEditing) return;
  textChanged = true;
  const int width = getMarkerTextWidth(field.getText()) + 15;
  // The field grows with its text but does not shrink: text 80 pixels wide takes it from 65 to 95,
  // and it stays at 95 when characters are deleted.
  if (field.getWidth() < width) field.setSize(width, field.getHeight());
}

void MarkersEditor::textEditorReturnKeyPressed(EditorTextField &) {
  if (!cellEditing) return;
  // Closing writes the text first, so the listener's refresh comes after the new value is in the
  // data.
  disableEditCell();
  if (listener) listener->doAction("refresh");
}

void MarkersEditor::textEditorEscapeKeyPressed(EditorTextField &) {}

void MarkersEditor::textEditorFocusLost(EditorTextField &) {
  if (cellEditing) disableEditCell();
}
