// The editable text field: settings, content edits with undo, selection and caret, keys, mouse,
// focus and listeners, and its view (sizes, scrolling, repaints, drawing, the caret timer).
#include "EditorTextField.h"

#include "EditorClipboard.h"
#include "EditorModifiers.h"
#include "EditorTextFieldListener.h"
#include "TextEditorInsertAction.h"
#include "TextEditorIterator.h"
#include "TextEditorRemoveAction.h"
#include "TextEditorViewport.h"
#include "TextHolderComponent.h"
#include "ZenkEditor.h"
#include "ZenkEditorData.h"
#include "ZenkEditorListener.h"

namespace {

// Interval between two caret flips, so one full blink takes two ticks, 760 ms. The same ticks end
// undo transactions after a pause, see timerCallbackInt.
constexpr int caretPeriod = 380;

// 2 for a letter or digit, 0 for whitespace, 1 for anything else.
int characterCategory(juce::juce_wchar c) {
  // An underscore or other punctuation lands in category 1, so a word step through "foo_bar" stops
  // before and after the underscore.
  if (juce::CharacterFunctions::isLetterOrDigit(c)) return 2;
  return juce::CharacterFunctions::isWhitespace(c) ? 0 : 1;
}

}  // namespace

// ---- Construction and settings ---------------------------------------------------------------

EditorTextField::EditorTextField(ZenkEditor *owner_, const juce::String &name)
    : juce::Component(name), owner(owner_), currentFont(ZenkEditorData::editorFont(14.0f, false)) {
  // The classic light look; owners set their own colours on top.
  setColour(backgroundColourId, juce::Colours::white);
  setColour(textColourId, juce::Colours::black);
  // The alpha of 0x40 lets the background show through; drawContent fills the highlight first and
  // draws the text over it.
  setColour(highlightColourId, juce::Colour(0x401111eeu));
  setColour(highlightedTextColourId, juce::Colours::black);
  setColour(caretColourId, juce::Colours::black);
  setColour(outlineColourId, juce::Colour(0xffbbbbffu));
  setColour(shadowColourId, juce::Colour(0x38000000u));
  setOpaque(true);
  viewport = std::make_unique<TextEditorViewport>(*this);
  addAndMakeVisible(viewport.get());
  textHolder = new TextHolderComponent(*this);
  // The true makes the viewport the owner of the text holder: textHolder is a plain pointer that
  // is valid exactly as long as the viewport holds that component.
  viewport->setViewedComponent(textHolder, true);
  setMouseCursor(juce::MouseCursor::IBeamCursor);
  setWantsKeyboardFocus(true);
}

// The timer stops first so that no tick meets a half-destroyed field. Resetting the viewport
// deletes the text holder, which was built with a reference to this field, while the other members
// still exist.
EditorTextField::~EditorTextField() {
  textHolder->stopTimer();
  sections.clear();
  viewport.reset();
}

// An empty function is allowed: clockNow then falls back to JUCE's own millisecond counter.
void EditorTextField::setMillisecondClock(std::function<juce::uint32()> clock) {
  millisecondClock = std::move(clock);
}

// Switching modes sends the view back to the top left before laying out again, since a scroll
// position from the other mode has no meaning in the new one.
void EditorTextField::setMultiLine(bool multiLine, bool wrap) {
  multiline = multiLine;
  // Wrapping needs several lines, so a wrap request on a single-line field is dropped.
  wordWrap = wrap && multiLine;
  viewport->setScrollBarsShown(scrollbarVisible && multiline, scrollbarVisible && multiline);
  viewport->setViewPosition(0, 0);
  resized();
  scrollToMakeSureCursorIsVisible();
}

// Switching off leaves a running timer alone: its ticks still end undo transactions but no longer
// repaint the caret.
void EditorTextField::setCaretVisible(bool on) {
  caretVisible = on;
  if (on) startCaretTimer();
  setMouseCursor(on ? juce::MouseCursor::IBeamCursor : juce::MouseCursor::NormalCursor);
}

// The wish is kept apart from the mode: a single-line field shows no scrollbars, and setMultiLine
// applies the stored wish when the mode changes.
void EditorTextField::setScrollbarsShown(bool on) {
  scrollbarVisible = on;
  viewport->setScrollBarsShown(on && multiline, on && multiline);
}

void EditorTextField::setScrollBarThickness(int thickness) { viewport->setScrollBarThickness(thickness); }

// JUCE's scrollbars take their arrow buttons from the look-and-feel alone.
void EditorTextField::setScrollBarButtonVisibility(bool) {}

// Stores the values without laying out; the holder's size and the cached caret position take them
// in at the next layout.
void EditorTextField::setIndents(int left, int top) {
  leftIndent = left;
  topIndent = top;
}

void EditorTextField::setBorder(const juce::BorderSize<int> &border) {
  borderSize = border;
  resized();
}

// Applies to text inserted from now on, to the hint for an empty field and to the caret height
// without text. Existing sections keep their own font; applyFontToAllText changes those.
void EditorTextField::setFont(const juce::Font &font) {
  currentFont = font;
  scrollToMakeSureCursorIsVisible();
}

// Also resets every section to the current text colour, so any mixed colouring is lost.
void EditorTextField::applyFontToAllText(const juce::Font &font) {
  currentFont = font;
  const juce::Colour colour = findColour(textColourId);
  for (auto *s : sections) {
    s->setFont(font);
    s->colour = colour;
  }
  // All sections now share one font and colour, so they merge into a single one.
  coalesceSimilarSections();
  updateTextHolderSize();
  scrollToMakeSureCursorIsVisible();
  repaint();
}

// Zero, or a negative value, means no length limit. Both restrictions act in insertTextAtCursor,
// that is on typing and pasting; setText and insert do not apply them.
void EditorTextField::setInputRestrictions(int maxLength, const juce::String &allowed) {
  maxTextLength = juce::jmax(0, maxLength);
  allowedCharacters = allowed;
}

void EditorTextField::setTextToShowWhenEmpty(const juce::String &text, juce::Colour colour) {
  textToShowWhenEmpty = text;
  colourForTextWhenEmpty = colour;
}

// Measures the holder, not the bare text: the left indent, the widest line and one spare pixel, as
// of the last updateTextHolderSize.
int EditorTextField::getTextWidth() const { return textHolder->getWidth(); }

int EditorTextField::getTextHeight() const { return textHolder->getHeight(); }

// Adding a listener twice has no effect, so it gets each message once. The list stores bare
// pointers: a listener must be removed before it is destroyed.
void EditorTextField::addListener(EditorTextFieldListener *listener) {
  jassert(listener != nullptr);  // a listener is called back: there must be one
  if (listener != nullptr) listeners.addIfNotAlreadyThere(listener);
}

void EditorTextField::removeListener(EditorTextFieldListener *listener) {
  listeners.removeFirstMatchingValue(listener);
}

// Returning true marks the key state change as used, so JUCE does not offer it to the parent
// components.
bool EditorTextField::keyStateChanged(bool) { return true; }

void EditorTextField::enablementChanged() {
  setMouseCursor(juce::MouseCursor::IBeamCursor);
  repaint();
}

// JUCE skips painting what lies behind an opaque component, so the flag has to follow the
// background: with a translucent colour and the flag still set, stale pixels would show through.
void EditorTextField::colourChanged() {
  setOpaque(findColour(backgroundColourId).isOpaque());
  repaint();
}

juce::Viewport &EditorTextField::getViewport() const { return *viewport; }

juce::Component &EditorTextField::getTextHolder() const { return *textHolder; }

bool EditorTextField::isCaretTimerRunning() const { return textHolder->isTimerRunning(); }

// Starting a running JUCE timer restarts its countdown, so a caret that has just moved stays lit
// for a whole period.
void EditorTextField::startCaretTimer() { textHolder->startTimer(caretPeriod); }

// ---- Content ---------------------------------------------------------------------------------

int EditorTextField::getTotalNumChars() const {
  // A negative count means unknown. Edits that change the length reset it to -1; splitting and
  // merging sections leave the total as it is and need no reset.
  if (totalNumChars < 0) {
    totalNumChars = 0;
    for (auto *s : sections) totalNumChars += s->getTotalLength();
  }
  return totalNumChars;
}

juce::String EditorTextField::getText() const {
  juce::String t;
  for (auto *s : sections) s->appendAllText(t);
  return t;
}

// Positions count over the whole text and end is exclusive. With sections "abc" and "def", the
// range 2 to 5 takes "c" from the first and "de" from the second.
juce::String EditorTextField::getTextSubstring(int start, int end) const {
  juce::String t;
  int sectionStart = 0;
  for (auto *s : sections) {
    const int sectionEnd = sectionStart + s->getTotalLength();
    if (sectionStart >= end) break;
    if (sectionEnd > start) s->appendSubstring(t, sectionStart, juce::jmax(start, sectionStart), end);
    sectionStart = sectionEnd;
  }
  return t;
}

juce::String EditorTextField::getHighlightedText() const {
  return getTextSubstring(selectionStart, selectionStart + juce::jmax(0, selectionEnd - selectionStart));
}

// The section keeps the characters before the offset and the rest becomes a new section right
// after it, owned by the array. The text and its length stay the same.
void EditorTextField::splitSection(int sectionIndex, int characterOffset) {
  auto *section = sections[sectionIndex];
  jassert(section != nullptr);  // only existing sections are split
  if (section == nullptr) return;
  sections.insert(sectionIndex + 1, section->split(characterOffset).release());
}

// Edits cut sections apart at their borders; merging neighbours of equal font and colour
// afterwards keeps the list from growing with every edit.
void EditorTextField::coalesceSimilarSections() {
  for (int i = 0; i < sections.size() - 1; ++i) {
    auto *s1 = sections.getUnchecked(i);
    auto *s2 = sections.getUnchecked(i + 1);
    if (s1->font == s2->font && s1->colour == s2->colour) {
      s1->append(*s2);
      sections.remove(i + 1);
      // Stays on the merged section to compare it with its new neighbour, so a run of three equal
      // sections ends up as one.
      --i;
    }
  }
}

// Skips blanks, then one run of a single category, then the blanks behind it, landing on the start
// of the next word: in "foo bar" position 0 gives 4.
int EditorTextField::findWordBreakAfter(int position) const {
  position = juce::jlimit(0, getTotalNumChars(), position);
  // A step looks at no more than 512 characters, so a longer run is crossed in several steps.
  const juce::String t = getTextSubstring(position, position + 512);
  const int length = t.length();
  int i = 0;
  while (i < length && juce::CharacterFunctions::isWhitespace(t[i])) ++i;
  const int type = characterCategory(t[i]);
  while (i < length && type == characterCategory(t[i])) ++i;
  while (i < length && juce::CharacterFunctions::isWhitespace(t[i])) ++i;
  return position + i;
}

// Mirror of findWordBreakAfter: skips blanks backwards, then one run of a single category. In "foo
// bar" position 7 gives 4, and 4 gives 0.
int EditorTextField::findWordBreakBefore(int position) const {
  if (position <= 0) return 0;
  position = juce::jmin(position, getTotalNumChars());
  const int bufferStart = juce::jmax(0, position - 512);
  const juce::String t = getTextSubstring(bufferStart, position);
  int i = position - bufferStart;
  while (i > 0 && juce::CharacterFunctions::isWhitespace(t[i - 1])) --i;
  if (i > 0) {
    const int type = characterCategory(t[i - 1]);
    while (i > 0 && type == characterCategory(t[i - 1])) --i;
  }
  return bufferStart + i;
}

// The result is relative to the text origin, without indents, border or scrolling; callers add
// those.
void EditorTextField::getCharPosition(int index, float &x, float &y, float &lineHeight) const {
  const float wrap = getWordWrapWidth();
  // A field narrower than its indents has a wrap width of zero or less and cannot be laid out; it
  // gets the same answer as an empty one, the origin with the current font's height.
  if (wrap <= 0.0f || sections.isEmpty()) {
    x = 0.0f;
    y = 0.0f;
    lineHeight = currentFont.getHeight();
    return;
  }
  TextEditorIterator i(sections, wrap);
  i.getCharPosition(index, x, y, lineHeight);
}

// Takes text coordinates, like the ones getCharPosition returns, and walks the pieces in reading
// order until one covers the point.
int EditorTextField::indexAtPosition(float x, float y) const {
  const float wrap = getWordWrapWidth();
  if (wrap > 0.0f) {
    TextEditorIterator i(sections, wrap);
    while (i.next()) {
      // Lines starting a field height or more above the point are passed without updating their
      // height.
      if (i.lineY + float(getHeight()) > y) i.updateLineHeight();
      if (i.lineY + i.lineHeight > y) {
        // The walk has passed the wanted line, so the point lay right of its end. The answer is
        // one before this piece: if the next line starts at index 3, that is 2, in front of the
        // line break.
        if (i.lineY > y) return juce::jmax(0, i.indexInText - 1);
        if (i.atomX >= x) return i.indexInText;
        if (x < i.atomRight) return i.xToIndex(x);
      }
    }
  }
  // Points below the last line, and fields too narrow to lay out, give the end of the text.
  return getTotalNumChars();
}

// ---- Edits -----------------------------------------------------------------------------------

void EditorTextField::insertSections(int index, const juce::OwnedArray<UniformTextSection> &toInsert) {
  // Inserts copies, so the caller keeps its own sections; an undo action can therefore hand in the
  // same ones again.
  int sectionStart = 0;
  for (int i = 0; i < sections.size(); ++i) {
    const int sectionEnd = sectionStart + sections.getUnchecked(i)->getTotalLength();
    if (index == sectionStart) {
      // Inserting back to front at the same place leaves the sections in their given order.
      for (int j = toInsert.size(); --j >= 0;)
        sections.insert(i, new UniformTextSection(*toInsert.getUnchecked(j)));
      return;
    }
    if (index > sectionStart && index < sectionEnd) {
      splitSection(i, index - sectionStart);
      for (int j = toInsert.size(); --j >= 0;)
        sections.insert(i + 1, new UniformTextSection(*toInsert.getUnchecked(j)));
      return;
    }
    sectionStart = sectionEnd;
  }
  // The index equals the total length, which includes index 0 of an empty field: the copies go at
  // the end. A larger index inserts nothing.
  if (index == sectionStart)
    for (auto *s : toInsert) sections.add(new UniformTextSection(*s));
}

void EditorTextField::insert(const juce::String &text, int index, const juce::Font &font, juce::Colour colour,
                             juce::UndoManager *um, int caretPositionToMoveTo) {
  if (text.isEmpty()) return;
  // With an undo manager the edit becomes an action that the manager owns and performs at once;
  // without one the sections are changed right here. The action carries the caret positions from
  // before and after the edit.
  if (um != nullptr) {
    um->perform(
        new TextEditorInsertAction(*this, text, index, caretPosition, caretPositionToMoveTo, font, colour));
    return;
  }
  // Before the change too: word wrap may move the lines below.
  repaintText(index, -1);
  juce::OwnedArray<UniformTextSection> made;
  made.add(new UniformTextSection(text, font, colour));
  insertSections(index, made);
  coalesceSimilarSections();
  // Must come before the caret moves, because moveCaret clamps to the total: after inserting "abc"
  // into an empty field, a stale count of 0 would hold the caret at 0 instead of 3.
  totalNumChars = -1;
  moveCursorTo(caretPositionToMoveTo, false);
  repaintText(index, -1);
}

// Puts saved sections back with their own fonts and colours. The caret and the repaint are left to
// the caller; doUndoRedo repaints the whole field.
void EditorTextField::reinsert(int index, const juce::OwnedArray<UniformTextSection> &saved) {
  insertSections(index, saved);
  coalesceSimilarSections();
  totalNumChars = -1;
}

// Removes start up to but not including end. It first splits sections so that both positions fall
// on borders, then drops the sections that lie between. Removing 2 to 4 from "abcdef" splits it
// into "ab", "cd" and "ef" and drops "cd".
void EditorTextField::remove(int start, int end, juce::UndoManager *um, int caretPositionToMoveTo) {
  if (!(start < end)) return;
  // Start and end on section boundaries.
  int sectionStart = 0;
  for (int i = 0; i < sections.size(); ++i) {
    const int sectionEnd = sectionStart + sections.getUnchecked(i)->getTotalLength();
    if (start > sectionStart && start < sectionEnd) {
      splitSection(i, start - sectionStart);
      // Visits the shortened section again, so that sectionStart advances by its new length.
      --i;
    } else if (end > sectionStart && end < sectionEnd) {
      splitSection(i, end - sectionStart);
      --i;
    } else {
      sectionStart = sectionEnd;
      if (sectionStart > end) break;
    }
  }
  if (um != nullptr) {
    // Copies are taken after the splitting, so they cover exactly the removed range, and undo can
    // restore its fonts and colours too.
    juce::OwnedArray<UniformTextSection> removed;
    sectionStart = 0;
    for (auto *s : sections) {
      const int sectionEnd = sectionStart + s->getTotalLength();
      if (start <= sectionStart && sectionEnd <= end) removed.add(new UniformTextSection(*s));
      sectionStart = sectionEnd;
    }
    um->perform(new TextEditorRemoveAction(*this, start, end, caretPosition, caretPositionToMoveTo, removed));
    return;
  }
  int remainingEnd = end;
  sectionStart = 0;
  for (int i = 0; i < sections.size() && start < remainingEnd; ++i) {
    const int length = sections.getUnchecked(i)->getTotalLength();
    const int sectionEnd = sectionStart + length;
    if (start <= sectionStart && sectionEnd <= remainingEnd) {
      sections.remove(i);
      // What follows a removed section moves left by its length, so the end moves along while
      // sectionStart stays. With "ab", "cd", "ef" and the range 2 to 4, the end becomes 2 and the
      // loop stops.
      remainingEnd -= length;
      --i;
    } else {
      sectionStart = sectionEnd;
    }
  }
  coalesceSimilarSections();
  totalNumChars = -1;
  moveCursorTo(caretPositionToMoveTo, false);
  repaintText(start, -1);
}

void EditorTextField::setText(const juce::String &newText, bool sendTextChangeMessage) {
  // Comparing lengths first avoids joining all sections into one string when the lengths already
  // differ.
  if (newText.length() != getTotalNumChars() || getText() != newText) {
    const int oldCaret = caretPosition;
    // Noted before the removal, which clamps the caret to 0.
    const bool caretWasAtEnd = oldCaret >= getTotalNumChars();
    // Passing no undo manager makes the replacement impossible to undo; the history is cleared
    // below, since its actions refer to positions in the old text.
    remove(0, getTotalNumChars(), nullptr, caretPosition);
    // A line break on a single-line field goes in unchanged, but is a caller's mistake.
    jassert(multiline || !newText.containsAnyOf("\r\n"));
    insert(newText, 0, currentFont, findColour(textColourId), nullptr, caretPosition);
    // On a single line a caret at the end follows the new end. Otherwise it returns to its old
    // index, clamped to the new length.
    if (caretWasAtEnd && !multiline)
      moveCursorTo(getTotalNumChars(), false);
    else
      moveCursorTo(oldCaret, false);
    if (sendTextChangeMessage) textChanged();
    repaint();
  }
  updateTextHolderSize();
  scrollToMakeSureCursorIsVisible();
  undoManager.clearUndoHistory();
}

// Unlike an edit by the user, this sends no text change message to the listeners.
void EditorTextField::clear() {
  remove(0, getTotalNumChars(), nullptr, caretPosition);
  updateTextHolderSize();
  undoManager.clearUndoHistory();
}

// The way in for typing, pasting and deleting: filters the text, replaces the selection with it
// through the undo manager and reports the change.
void EditorTextField::insertTextAtCursor(const juce::String &newText) {
  juce::String t(newText);
  if (allowedCharacters.isNotEmpty()) t = t.retainCharacters(allowedCharacters);
  // On a single line each break character becomes a blank of its own, so "\r\n" leaves two.
  if (multiline)
    t = t.replace("\r\n", "\n");
  else
    t = t.replaceCharacters("\r\n", "  ");
  const int insertIndex = selectionStart;
  const int newCaretPos = insertIndex + t.length();
  remove(selectionStart, selectionEnd, &undoManager, newCaretPos);
  // The selection is already gone here, so its length counts as free room: a full field of 5
  // characters with 2 selected still takes 2 new ones.
  if (maxTextLength > 0) t = t.substring(0, juce::jmax(0, maxTextLength - getTotalNumChars()));
  if (t.isNotEmpty())
    insert(t, insertIndex, currentFont, findColour(textColourId), &undoManager, newCaretPos);
  textChanged();
}

void EditorTextField::copy() {
  const juce::String selected = getHighlightedText();
  if (selected.isNotEmpty()) EditorClipboard::get().copyTextToClipboard(selected);
}

// Deletes the selection without touching the clipboard; callers that want a real cut call copy
// first.
void EditorTextField::cut() {
  // Moves the caret but not the selection, so the removal records a caret at the end of the
  // deleted text for undo.
  moveCaret(selectionEnd);
  insertTextAtCursor({});
}

void EditorTextField::paste() {
  const juce::String clip = EditorClipboard::get().getTextFromClipboard();
  if (clip.isNotEmpty()) insertTextAtCursor(clip);
}

// The size is updated at once, but listeners hear of the change later: the posted message reaches
// handleCommandMessage after the current event has been handled.
void EditorTextField::textChanged() {
  updateTextHolderSize();
  postCommandMessage(textChangeMessageId);
}

void EditorTextField::returnPressed() { postCommandMessage(returnKeyMessageId); }

void EditorTextField::escapePressed() { postCommandMessage(escapeKeyMessageId); }

juce::uint32 EditorTextField::clockNow() const {
  return millisecondClock ? millisecondClock() : juce::Time::getApproximateMillisecondCounter();
}

// Edits made between two calls form one undo step. The time is noted so that timerCallbackInt can
// tell when a pause has been long enough.
void EditorTextField::newTransaction() {
  lastTransactionTime = clockNow();
  undoManager.beginNewTransaction();
}

void EditorTextField::doUndoRedo(bool redo) {
  if (redo ? undoManager.redo() : undoManager.undo()) {
    scrollToMakeSureCursorIsVisible();
    repaint();
    textChanged();
  }
}

// ---- Caret and selection ---------------------------------------------------------------------

void EditorTextField::setCaretPosition(int index) { moveCursorTo(index, false); }

// The first call drops the old selection and sets the anchor, the second extends from it, leaving
// the caret at the far end. A negative length works too: start 5 and length -2 select 3 to 5.
void EditorTextField::setHighlightedRegion(int start, int length) {
  moveCursorTo(start, false);
  moveCursorTo(start + length, true);
}

// Clamps the index and moves the caret alone; the selection is moveCursorTo's business.
void EditorTextField::moveCaret(int index) {
  index = juce::jlimit(0, getTotalNumChars(), index);
  if (index == caretPosition) return;
  // The old place must be repainted before scrolling, because scrollToMakeSureCursorIsVisible
  // overwrites the cached caret position that repaintCaret uses.
  repaintCaret();
  caretFlashState = true;
  caretPosition = index;
  startCaretTimer();
  scrollToMakeSureCursorIsVisible();
  repaintCaret();
}

void EditorTextField::moveCursorTo(int index, bool selecting) {
  if (selecting) {
    moveCaret(index);
    const int oldStart = selectionStart, oldEnd = selectionEnd;
    // The first extending step takes hold of the nearer end of the selection, or of the end on a
    // tie. That choice lasts until a move without extending resets it.
    if (dragType == notDragging)
      dragType = std::abs(caretPosition - selectionStart) < std::abs(caretPosition - selectionEnd)
                     ? draggingSelectionStart
                     : draggingSelectionEnd;
    if (dragType == draggingSelectionStart) {
      selectionStart = caretPosition;
      // The moved end crossed the fixed one, so they trade roles. Dragging the start of 3 to 7 out
      // to 9 gives 7 to 9, now held by its end.
      if (selectionEnd < selectionStart) {
        std::swap(selectionStart, selectionEnd);
        dragType = draggingSelectionEnd;
      }
    } else {
      selectionEnd = caretPosition;
      if (selectionEnd < selectionStart) {
        std::swap(selectionStart, selectionEnd);
        dragType = draggingSelectionStart;
      }
    }
    // Covers the old and the new range together, so that highlight which has just gone is redrawn
    // as well.
    repaintText(juce::jmin(oldStart, selectionStart), juce::jmax(oldEnd, selectionEnd));
  } else {
    dragType = notDragging;
    if (selectionEnd > selectionStart) repaintText(selectionStart, selectionEnd);
    moveCaret(index);
    selectionStart = caretPosition;
    selectionEnd = caretPosition;
  }
}

// ---- Keys ------------------------------------------------------------------------------------

bool EditorTextField::keyPressed(const juce::KeyPress &key) {
  const EditorModifiers mods = EditorModifiers::fromJuce(key.getModifiers());
  const bool wordSteps = mods.isCtrlDown() || mods.isAltDown();
  const bool extending = mods.isShiftDown();
  // Drops every flag but the four keyboard modifiers, so that a held mouse button cannot spoil the
  // exact comparison below.
  const int keys = mods.getFlags() & (EditorModifiers::shift | EditorModifiers::control |
                                      EditorModifiers::alt | EditorModifiers::command);
  const int code = key.getKeyCode();
  // A combination matches only with exactly its modifier; letters without case.
  auto is = [&](int modifier, juce::juce_wchar letter) {
    return keys == modifier && juce::CharacterFunctions::toLowerCase(juce::juce_wchar(code)) == letter;
  };
  const bool insertKey = code == juce::KeyPress::insertKey;

  // On a single line the up key acts as left, and below the down key as right. Targets outside the
  // text are fine, since moveCaret clamps them.
  if (code == juce::KeyPress::leftKey || code == juce::KeyPress::upKey) {
    newTransaction();
    int target;
    // Aims just above the caret's line. On the first line that is y = -1, above every piece, which
    // indexAtPosition turns into index 0.
    if (multiline && code == juce::KeyPress::upKey)
      target = indexAtPosition(cursorX, cursorY - 1.0f);
    else if (wordSteps)
      target = findWordBreakBefore(caretPosition);
    else
      target = caretPosition - 1;
    moveCursorTo(target, extending);
  } else if (code == juce::KeyPress::rightKey || code == juce::KeyPress::downKey) {
    newTransaction();
    int target;
    if (multiline && code == juce::KeyPress::downKey)
      target = indexAtPosition(cursorX, cursorY + cursorHeight + 1.0f);
    else if (wordSteps)
      target = findWordBreakAfter(caretPosition);
    else
      target = caretPosition + 1;
    moveCursorTo(target, extending);
  } else if (code == juce::KeyPress::pageDownKey && multiline) {
    newTransaction();
    moveCursorTo(indexAtPosition(cursorX, cursorY + cursorHeight + float(viewport->getViewHeight())),
                 extending);
  } else if (code == juce::KeyPress::pageUpKey && multiline) {
    newTransaction();
    moveCursorTo(indexAtPosition(cursorX, cursorY - float(viewport->getViewHeight())), extending);
  } else if (code == juce::KeyPress::homeKey) {
    newTransaction();
    moveCursorTo(multiline && !wordSteps ? indexAtPosition(0.0f, cursorY) : 0, extending);
  } else if (code == juce::KeyPress::endKey) {
    newTransaction();
    // The holder is wider than its widest line, so this x lies beyond the end of the caret's line.
    moveCursorTo(multiline && !wordSteps ? indexAtPosition(float(textHolder->getWidth()), cursorY)
                                         : getTotalNumChars(),
                 extending);
  } else if (code == juce::KeyPress::backspaceKey) {
    // Both cases turn what is to be deleted into a selection for cut: the word before the caret
    // or, when nothing is selected, the single character before it.
    if (wordSteps)
      moveCursorTo(findWordBreakBefore(caretPosition), true);
    else if (selectionStart == selectionEnd && selectionStart > 0)
      --selectionStart;
    cut();
  } else if (code == juce::KeyPress::deleteKey) {
    // Shift with delete works as a cut. Copying comes before the selection is widened, so a single
    // deleted character does not replace the clipboard.
    if (extending) copy();
    if (selectionStart == selectionEnd && selectionEnd < getTotalNumChars()) ++selectionEnd;
    cut();
  } else if (is(EditorModifiers::command, 'c') || (insertKey && keys == EditorModifiers::control)) {
    newTransaction();
    copy();
  } else if (is(EditorModifiers::command, 'x')) {
    newTransaction();
    copy();
    cut();
  } else if (is(EditorModifiers::command, 'v') || (insertKey && keys == EditorModifiers::shift)) {
    newTransaction();
    paste();
  } else if (is(EditorModifiers::command, 'z')) {
    newTransaction();
    doUndoRedo(false);
  } else if (is(EditorModifiers::command, 'y')) {
    newTransaction();
    doUndoRedo(true);
  } else if (is(EditorModifiers::command, 'a')) {
    newTransaction();
    // Selects backwards from the end, which leaves the caret at the start of the text.
    moveCursorTo(getTotalNumChars(), false);
    moveCursorTo(0, true);
  } else if (code == juce::KeyPress::returnKey && keys == 0) {
    newTransaction();
    if (returnKeyStartsNewLine)
      insertTextAtCursor("\n");
    else
      returnPressed();
  } else if (code == juce::KeyPress::escapeKey) {
    newTransaction();
    moveCursorTo(caretPosition, false);
    escapePressed();
  } else {
    // Control characters, including a tab the field is not set to accept, are refused with false,
    // so that JUCE can offer the key elsewhere.
    const juce::juce_wchar c = key.getTextCharacter();
    if (c >= ' ' || (tabKeyUsedAsCharacter && c == '\t')) {
      insertTextAtCursor(juce::String::charToString(c));
      // Typing pushes the time forward without starting a transaction, so characters typed in
      // quick succession are undone together.
      lastTransactionTime = clockNow();
    } else {
      return false;
    }
  }
  return true;
}

// ---- Mouse -----------------------------------------------------------------------------------

void EditorTextField::tellOwnerCursor(juce::MouseCursor::StandardCursorType cursor) {
  if (owner && owner->listener) owner->listener->cursorChanged(cursor);
}

void EditorTextField::mouseEnter(const juce::MouseEvent &) {
  setMouseCursor(juce::MouseCursor::IBeamCursor);
  tellOwnerCursor(juce::MouseCursor::IBeamCursor);
}

void EditorTextField::mouseExit(const juce::MouseEvent &) {
  setMouseCursor(juce::MouseCursor::NormalCursor);
  tellOwnerCursor(juce::MouseCursor::NormalCursor);
}

void EditorTextField::mouseDown(const juce::MouseEvent &e) {
  // JUCE repeats the drag event every 100 ms while the button is held, so selecting and scrolling
  // go on with the mouse at rest outside the field.
  beginDragAutoRepeat(100);
  newTransaction();
  // With selectAllTextWhenFocused, the click that brings focus must not undo the selection made by
  // focusGained; later clicks place the caret.
  if (wasFocused || !selectAllTextWhenFocused)
    moveCursorTo(getTextIndexAt(e.x, e.y), EditorModifiers::fromJuce(e.mods).isShiftDown());
}

void EditorTextField::mouseDrag(const juce::MouseEvent &e) {
  if (wasFocused || !selectAllTextWhenFocused) moveCursorTo(getTextIndexAt(e.x, e.y), true);
}

void EditorTextField::mouseUp(const juce::MouseEvent &e) {
  newTransaction();
  startCaretTimer();
  // Moves the caret without touching the selection that the drag has made.
  if (wasFocused || !selectAllTextWhenFocused) moveCaret(getTextIndexAt(e.x, e.y));
  wasFocused = true;
}

// Two clicks select a run of letters and digits, three the line without its breaks, more the whole
// text. In "foo bar" a double click at index 5 runs forward to 7 and back to 4.
void EditorTextField::mouseDoubleClick(const juce::MouseEvent &e) {
  int tokenEnd = getTextIndexAt(e.x, e.y);
  int tokenStart = tokenEnd;
  if (e.getNumberOfClicks() > 3) {
    tokenStart = 0;
    tokenEnd = getTotalNumChars();
  } else {
    const juce::String t = getText();
    const int totalLength = getTotalNumChars();
    while (tokenEnd < totalLength && juce::CharacterFunctions::isLetterOrDigit(t[tokenEnd])) ++tokenEnd;
    tokenStart = tokenEnd;
    while (tokenStart > 0 && juce::CharacterFunctions::isLetterOrDigit(t[tokenStart - 1])) --tokenStart;
    if (e.getNumberOfClicks() > 2) {
      while (tokenEnd < totalLength && t[tokenEnd] != '\r' && t[tokenEnd] != '\n') ++tokenEnd;
      while (tokenStart > 0 && t[tokenStart - 1] != '\r' && t[tokenStart - 1] != '\n') --tokenStart;
    }
  }
  moveCursorTo(tokenEnd, false);
  moveCursorTo(tokenStart, true);
}

// What the viewport cannot use for scrolling goes to JUCE's default handling, which passes it to
// the parent.
void EditorTextField::mouseWheelMove(const juce::MouseEvent &e, const juce::MouseWheelDetails &wheel) {
  if (!viewport->useMouseWheelMoveIfNeeded(e, wheel)) juce::Component::mouseWheelMove(e, wheel);
}

// ---- Focus and listeners ---------------------------------------------------------------------

void EditorTextField::focusGained(FocusChangeType) {
  newTransaction();
  caretFlashState = true;
  if (selectAllTextWhenFocused) {
    moveCursorTo(0, false);
    moveCursorTo(getTotalNumChars(), true);
  }
  repaint();
  if (caretVisible) startCaretTimer();
}

// Once the timer has stopped no tick can end the running transaction, so it is ended here.
// Clearing wasFocused makes the next click count as the one that brings focus.
void EditorTextField::focusLost(FocusChangeType) {
  newTransaction();
  wasFocused = false;
  textHolder->stopTimer();
  caretFlashState = false;
  repaint();
}

// The range test needs the four message numbers to be consecutive, with text change first and
// focus loss last; the default branch below therefore stands for focus loss.
void EditorTextField::handleCommandMessage(int commandId) {
  if (commandId < textChangeMessageId || commandId > focusLossMessageId) {
    jassertfalse;  // the field posts only its own four messages
    return;
  }
  const juce::Component::BailOutChecker checker(this);
  for (int i = listeners.size(); --i >= 0;) {
    EditorTextFieldListener *l = listeners[i];
    if (l == nullptr) continue;
    switch (commandId) {
      case textChangeMessageId:
        l->textEditorTextChanged(*this);
        break;
      case returnKeyMessageId:
        l->textEditorReturnKeyPressed(*this);
        break;
      case escapeKeyMessageId:
        l->textEditorEscapeKeyPressed(*this);
        break;
      default:
        l->textEditorFocusLost(*this);
        break;
    }
    // A listener may have deleted the field, or removed listeners.
    if (i > 0 && checker.shouldBailOut()) return;
    // The list may have shrunk during the call. With 4 listeners, if the call at index 3 leaves
    // just one, the index becomes 1 and the loop goes on at 0.
    i = juce::jmin(i, listeners.size());
  }
}

// ---- View ------------------------------------------------------------------------------------

float EditorTextField::getWordWrapWidth() const {
  // Leaves the indent free on the left and half of it on the right: 200 visible pixels and an
  // indent of 4 give 194. The result can be zero or negative in a narrow field, so callers test
  // it; without wrapping the width is practically endless.
  return wordWrap ? float(viewport->getMaximumVisibleWidth() - leftIndent - leftIndent / 2) : 1.0e10f;
}

void EditorTextField::updateTextHolderSize() {
  const float wrap = getWordWrapWidth();
  if (wrap <= 0.0f) return;
  float maxWidth = 0.0f;
  TextEditorIterator i(sections, wrap);
  while (i.next()) maxWidth = juce::jmax(maxWidth, i.atomRight);
  const int w = leftIndent + juce::roundToInt(maxWidth);
  // After the loop the iterator stands on the last line, whose bottom is the text height; an empty
  // text still gets one line of the current font.
  const int h = topIndent + juce::roundToInt(juce::jmax(i.lineY + i.lineHeight, currentFont.getHeight()));
  textHolder->setSize(w + 1, h + 1);
}

// The order matters: the inset sets the visible width, that width sets the wrapping, and the
// wrapping sets the holder's size and the caret position. A multi-line field keeps its scroll
// position and just refreshes the cached caret.
void EditorTextField::resized() {
  viewport->setBoundsInset(borderSize);
  viewport->setSingleStepSizes(16, juce::roundToInt(currentFont.getHeight()));
  updateTextHolderSize();
  if (!multiline) {
    scrollToMakeSureCursorIsVisible();
  } else {
    getCharPosition(caretPosition, cursorX, cursorY, cursorHeight);
  }
}

void EditorTextField::scrollToMakeSureCursorIsVisible() {
  // Comes before the early return because the caret's drawing and repainting use these cached
  // values even when the field does not scroll.
  getCharPosition(caretPosition, cursorX, cursorY, cursorHeight);
  if (!keepCursorOnScreen) return;
  int x = viewport->getViewPositionX();
  int y = viewport->getViewPositionY();
  const int cx = juce::roundToInt(cursorX);
  const int relativeX = cx - x;
  const int relativeY = juce::roundToInt(cursorY) - y;
  const int visibleWidth = viewport->getMaximumVisibleWidth();
  // A caret less than 5% of the width from the left edge pulls the view back until it stands at
  // 20%. In a field 200 wide, a caret nearer than 10 pixels ends up 40 from the edge.
  if (relativeX < juce::jmax(1, proportionOfWidth(0.05f)))
    x = cx - proportionOfWidth(0.2f);
  else if (relativeX > juce::jmax(0, visibleWidth - (wordWrap ? 2 : 10)))
    x = cx + (multiline ? proportionOfWidth(0.2f) : 10) - visibleWidth;
  x = juce::jlimit(0, juce::jmax(0, textHolder->getWidth() + 8 - visibleWidth), x);
  if (!multiline) {
    // Scrolls by half of what the holder and the top indent exceed the field: height 20, holder 26
    // and indent 4 give (20 - 26 - 4) / -2 = 5.
    y = (getHeight() - textHolder->getHeight() - topIndent) / -2;
  } else {
    const int h = juce::roundToInt(cursorHeight);
    if (relativeY < 0)
      y = juce::jmax(0, juce::roundToInt(cursorY));
    else if (relativeY > juce::jmax(0, viewport->getMaximumVisibleHeight() - topIndent - h))
      y = juce::roundToInt(cursorY) + h + topIndent + 2 - viewport->getMaximumVisibleHeight();
  }
  viewport->setViewPosition(x, y);
}

// Turns field coordinates into text coordinates. With x at 50, a border of 1, a scroll position of
// 30 and an indent of 4, the text x is 75.
int EditorTextField::getTextIndexAt(int x, int y) const {
  // The viewport lies inside the border: its origin is the text holder's at view position 0.
  return indexAtPosition(float(x - borderSize.getLeft() + viewport->getViewPositionX() - leftIndent),
                         float(y - borderSize.getTop() + viewport->getViewPositionY() - topIndent));
}

void EditorTextField::repaintText(int start, int end) {
  // An end of -1 stands for the bottom of the holder and must not be swapped with the start.
  if (start > end && end > 0) std::swap(start, end);
  const float wrap = getWordWrapWidth();
  if (wrap <= 0.0f) return;
  float x = 0.0f, y = 0.0f, lh = currentFont.getHeight();
  TextEditorIterator i(sections, wrap);
  i.getCharPosition(start, x, y, lh);
  const int y1 = int(y);
  int y2;
  if (end >= 0) {
    i.getCharPosition(end, x, y, lh);
    // Reaches one line height below the end's own line: a line at y 32 with height 16 is repainted
    // down to 64.
    y2 = int(y + lh * 2.0f);
  } else {
    y2 = textHolder->getHeight();
  }
  textHolder->repaint(0, y1, textHolder->getWidth(), y2 - y1);
}

void EditorTextField::repaintCaret() {
  if (findColour(caretColourId).isTransparent()) return;
  // The caret is 2 pixels wide; the area leaves one pixel around it for rounding. The holder's
  // position already contains the scrolling.
  repaint(borderSize.getLeft() + textHolder->getX() + leftIndent + juce::roundToInt(cursorX) - 1,
          borderSize.getTop() + textHolder->getY() + topIndent + juce::roundToInt(cursorY) - 1, 4,
          juce::roundToInt(cursorHeight) + 2);
}

void EditorTextField::timerCallbackInt() {
  // No keyboard-focus test: the field is told of focus by its owner.
  const bool newState = !caretFlashState && !isCurrentlyBlockedByAnotherModalComponent();
  // While a modal component blocks the field the new state stays false, so the caret goes out once
  // and then causes no more repaints.
  if (newState != caretFlashState) {
    caretFlashState = newState;
    if (caretFlashState) wasFocused = true;
    if (caretVisible) {
      repaintCaret();
      if (owner && owner->listener) owner->listener->doAction("refresh");
    }
  }
  const juce::uint32 now = clockNow();
  // With the last transaction at 1000 a tick at 1380 starts a new one; had a character been typed
  // at 1300, the tick would leave the transaction open.
  if (now > lastTransactionTime + 200) newTransaction();
}

void EditorTextField::paint(juce::Graphics &g) { g.fillAll(findColour(backgroundColourId)); }

void EditorTextField::drawContent(juce::Graphics &g) {
  const float wrap = getWordWrapWidth();
  if (wrap <= 0.0f) return;
  // Moving the origin past the indents puts the clip and all drawing below into the iterator's
  // coordinates.
  g.setOrigin(leftIndent, topIndent);
  const juce::Rectangle<int> clip = g.getClipBounds();
  TextEditorIterator i(sections, wrap);
  // Lines far above the clip are walked, not drawn.
  while (i.lineY + 200.0f < float(clip.getY()) && i.next()) {
  }
  juce::Colour selectedTextColour;
  if (selectionStart < selectionEnd) {
    g.setColour(findColour(highlightColourId).withMultipliedAlpha(1.0f));
    selectedTextColour = findColour(highlightedTextColourId);
    // The highlight pass runs on a copy, so that the text pass below still starts from the first
    // line near the clip.
    TextEditorIterator i2(i);
    while (i2.next() && i2.lineY < float(clip.getBottom())) {
      i2.updateLineHeight();
      if (i2.lineY + i2.lineHeight >= float(clip.getY()) && selectionEnd >= i2.indexInText &&
          selectionStart <= i2.indexInText + i2.atom->numChars) {
        const int startX = juce::roundToInt(i2.indexToX(selectionStart));
        const int endX = juce::roundToInt(i2.indexToX(selectionEnd));
        const int y = juce::roundToInt(i2.lineY);
        // Rounding the bottom edge itself, not the height, makes lines meet without gaps: a line
        // at 14.4 with height 14.4 fills 14 to 29, and the next one starts at 29.
        const int nextY = juce::roundToInt(i2.lineY + i2.lineHeight);
        g.fillRect(startX, y, endX - startX, nextY - y);
      }
    }
  }
  const UniformTextSection *lastSection = nullptr;
  while (i.next() && i.lineY < float(clip.getBottom())) {
    i.updateLineHeight();
    if (i.lineY + i.lineHeight < float(clip.getY())) continue;
    if (selectionEnd >= i.indexInText && selectionStart <= i.indexInText + i.atom->numChars) {
      i.drawSelectedText(g, selectionStart, selectionEnd, selectedTextColour);
      // Forgets the section after a piece drawn with the selection, so the next plain piece is
      // drawn as if it opened a new section.
      lastSection = nullptr;
    } else {
      i.draw(g, lastSection);
    }
  }
}

// Runs after the viewport has painted, so caret, hint and outline lie on top of the text. It draws
// in field coordinates and therefore adds border, holder position and indent to the caret.
void EditorTextField::paintOverChildren(juce::Graphics &g) {
  if (caretFlashState && caretVisible) {
    g.setColour(findColour(caretColourId));
    g.fillRect(float(borderSize.getLeft() + textHolder->getX() + leftIndent) + cursorX,
               float(borderSize.getTop() + textHolder->getY() + topIndent) + cursorY, 2.0f, cursorHeight);
  }
  if (textToShowWhenEmpty.isNotEmpty() && getTotalNumChars() == 0) {
    g.setColour(colourForTextWhenEmpty);
    g.setFont(currentFont);
    if (multiline)
      g.drawText(textToShowWhenEmpty, 0, 0, getWidth(), getHeight(), juce::Justification::centred, true);
    else
      g.drawText(textToShowWhenEmpty, leftIndent, topIndent, viewport->getWidth() - leftIndent,
                 viewport->getHeight() - topIndent, juce::Justification::centredLeft, true);
  }
  drawTextEditorOutline(g, getWidth(), getHeight());
}

void EditorTextField::drawTextEditorOutline(juce::Graphics &g, int width, int height) {
  if (!isEnabled()) return;
  g.setColour(findColour(outlineColourId));
  g.drawRect(0, 0, width, height, 2);
  g.setOpacity(1.0f);
  const juce::Colour shadow = findColour(shadowColourId).withMultipliedAlpha(0.75f);
  // The bevel is made two pixels taller than the field, so two of the four lines of its lower edge
  // fall outside and the shadow looks thinner there.
  juce::LookAndFeel_V2::drawBevel(g, 0, 0, width, height + 2, 4, shadow, shadow, true, true);
}
