// The score view's keyboard: deleting, cutting, copying and pasting notes, walking the selection,
// and changing time, pitch and duration of the selected notes by arrow keys.
#include <climits>
#include <cmath>

#include "EditorClipboard.h"
#include "EditorContainer.h"
#include "EditorKeys.h"
#include "EditorModifiers.h"
#include "IndexRuns.h"
#include "ScoreEditor.h"
#include "ViewReport.h"
#include "ZenkGuiInterfaceScore.h"

bool ScoreEditor::keyPressed(const juce::KeyPress &key) {
  using K = juce::KeyPress;
  const int code = key.getKeyCode();
  const EditorModifiers mods = EditorModifiers::fromJuce(key.getModifiers());
  if (code == K::deleteKey || code == K::backspaceKey) {
    if (!selectedIndexes.isEmpty()) deleteSelection(false);
    return true;
  }
  if (isLetterKey(key, 'c')) {
    if (mods.isCommandDown()) copyScoreSelection();
    return true;
  }
  if (isLetterKey(key, 'x')) {
    if (mods.isCommandDown()) {
      copyScoreSelection();
      deleteSelection(true);
    }
    return true;
  }
  if (isLetterKey(key, 'v')) {
    if (mods.isCommandDown()) {
      pasteToScore();
      refresh();
    }
    return true;
  }
  if (code != K::leftKey && code != K::rightKey && code != K::upKey && code != K::downKey) return false;
  if (selectedIndexes.isEmpty()) return true;

  const bool vertical = isVertical();
  // Along the time axis: right (horizontal) or down (vertical) is later; across it: up
  // (horizontal) or right (vertical) is higher.
  const bool timeKey =
      vertical ? (code == K::upKey || code == K::downKey) : (code == K::leftKey || code == K::rightKey);
  const int direction = (code == K::rightKey || code == K::downKey) ? 1 : -1;
  if (!mods.isCommandDown()) {
    if (timeKey) stepSelection(direction, mods.isShiftDown());
    refresh();
    return true;
  }
  const bool shift = mods.isShiftDown();
  ViewReport report({"set"});
  beginEdit();
  limitSelection();
  if (timeKey) {
    const int pixels = (shift ? 5 : 1) * direction;
    if (mods.isAltDown())
      scoreIncrementDurationInSelection(pixels, report);
    else
      scoreMoveSelection(vertical ? 0 : pixels, vertical ? pixels : 0, report);
  } else {
    const bool higher = vertical ? code == K::rightKey : code == K::upKey;
    scoreIncrementPitchInSelection((shift ? 2 : 1) * (higher ? 1 : -1), report);
  }
  endEdit();
  refresh();
  sendReport(report);
  return true;
}

void ScoreEditor::stepSelection(int direction, bool extend) {
  lockData();
  const int n = dataSize();
  unlockData();
  selectedIndexes.limitTo(n);
  if (selectedIndexes.isEmpty() || n <= 0) return;
  const bool forward = direction > 0;
  // Forward walks on from the last selected note, backward from the first.
  const int k = forward ? selectedIndexes.last() : selectedIndexes.first();
  if (extend) {
    if (forward ? k < n - 1 : k > 0) selectedIndexes.add(k + direction);
  } else {
    selectedIndexes.setOnly(forward ? juce::jmin(k + 1, n - 1) : juce::jmax(k - 1, 0));
  }
}

void ScoreEditor::scoreIncrementPitchInSelection(int step, ViewReport &report) {
  report = ViewReport({"set", "pitch"});
  if (!scoreTable() || !scoreTable()->set_pitch) return;
  limitSelection();
  for (int k : selectedIndexes.indexes()) {
    Note note;
    if (!readNote(k, note)) continue;
    double pitch = note.pitch + step;
    if (pitch > double(viewMax))
      pitch = double(viewMax);
    else if (pitch < double(viewMin))
      pitch = double(viewMin);
    if (!std::isfinite(pitch)) continue;
    scoreTable()->set_pitch(object, data, nullptr, k, pitch);
    report.add({EditorAtom::fromInt(k), EditorAtom::fromFloat(pitch)});
  }
}

void ScoreEditor::scoreIncrementDurationInSelection(int pixels, ViewReport &report) {
  report = ViewReport({"set", "duration"});
  if (!scoreTable() || !scoreTable()->set_duration) return;
  limitSelection();
  // A duration is a length: it grows by the pixels' worth of time. Rounded to pixels apart from
  // time 0, it would lose a pixel to the rounding wherever the view is scrolled.
  const double worth = timeOfPixels(pixels);
  for (int k : selectedIndexes.indexes()) {
    Note note;
    if (!readNote(k, note)) continue;
    const double changed = note.duration + worth;
    if (!std::isfinite(changed)) continue;
    const double duration = juce::jmax(10.0, changed);
    scoreTable()->set_duration(object, data, nullptr, k, duration);
    report.add({EditorAtom::fromInt(k), EditorAtom::fromFloat(duration)});
  }
  contentChangedHere();
}

void ScoreEditor::deleteSelection(bool reportEvenWhenEmpty) {
  ViewReport report({"delete"});
  beginEdit();
  limitSelection();
  const juce::Array<int> &entries = selectedIndexes.indexes();
  // Ascending and unique: removing from the last run down removes exactly the selected notes.
  removeNotes(entries);
  for (int e = entries.size() - 1; e >= 0; --e) report.add({EditorAtom::fromInt(entries[e])});
  endEdit();
  contentChangedHere();
  selectedIndexes.clear();
  refresh();
  sendReport(report, reportEvenWhenEmpty);
}

void ScoreEditor::copyScoreSelection() {
  if (selectedIndexes.isEmpty()) return;
  if (container) container->cursorChanged(juce::MouseCursor::WaitCursor);
  std::vector<NoteRecord> records;
  lockData();
  limitSelection();
  for (int k : selectedIndexes.indexes()) {
    Note note;
    if (readNote(k, note)) records.push_back({note.onset, note.pitch, note.duration});
  }
  unlockData();
  EditorClipboard::get().copyTextToClipboard(MarkersClipboard::encodeNotes(records));
  if (container) container->cursorChanged(juce::MouseCursor::NormalCursor);
}

void ScoreEditor::pasteToScore() {
  const juce::String text = EditorClipboard::get().getTextFromClipboard();
  // A markers view's copy shares the keyword; read in threes it would make notes of its fields.
  if (MarkersClipboard::isMarkersText(text)) {
    postError("score: the clipboard holds markers copied from a markers view, not notes; nothing pasted");
    return;
  }
  std::vector<NoteRecord> records;
  if (!MarkersClipboard::decodeNotes(text, records)) return;
  if (container) container->cursorChanged(juce::MouseCursor::WaitCursor);
  beginEdit();
  const std::vector<int> added = addNotes(std::move(records));
  // The selection keeps naming its notes and takes the pasted ones.
  selectedIndexes.setFromList(IndexRuns::afterInserts(selectedIndexes.indexes(), added, true), INT_MAX);
  endEdit();
  if (container) container->cursorChanged(juce::MouseCursor::NormalCursor);
}
