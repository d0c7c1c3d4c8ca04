// The editable text field that views place over an item to edit it in place: sections of uniform
// font and colour, undoable edits, selection and caret, keys and mouse, drawn without any
// keyboard-focus test since the editor is painted off screen and never holds the focus.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

#include "UniformTextSection.h"

class EditorTextFieldListener;
class TextEditorViewport;
class TextHolderComponent;
class ZenkEditor;

/// Owns its viewport (which owns the text holder), its sections and its undo history; neither the
/// owning view nor the listeners. Its owner calls `focusGained` and `focusLost` and forwards key
/// presses; the field reports cursor changes and, at each caret blink, asks for a "refresh"
/// through the owning view's listener. Invariants: 0 <= caret <= total characters and
/// 0 <= selection start <= selection end <= total characters. Main thread only.
class EditorTextField : public juce::Component {
 public:
  /// Colours looked up on the field (a colour set on it wins over the defaults it starts with).
  enum ColourIds {
    backgroundColourId = 0x1000200,  ///< the field is opaque exactly when this colour is
    textColourId = 0x1000201,        ///< given to inserted text
    highlightColourId = 0x1000202,
    highlightedTextColourId = 0x1000203,
    caretColourId = 0x1000204,  ///< a transparent caret suppresses caret repaints
    outlineColourId = 0x1000206,
    shadowColourId = 0x1000207
  };
  /// Messages the field posts to itself and hands to its listeners.
  enum CommandIds {
    textChangeMessageId = 0x10003001,
    returnKeyMessageId = 0x10003002,
    escapeKeyMessageId = 0x10003003,
    focusLossMessageId = 0x10003004
  };

  /// `owner` (not owned, may be null) receives cursor changes and "refresh" through its listener.
  EditorTextField(ZenkEditor *owner, const juce::String &name);
  ~EditorTextField() override;

  // Settings
  void setMultiLine(bool multiLine, bool wordWrap);
  bool isMultiLine() const { return multiline; }
  void setReturnKeyStartsNewLine(bool on) { returnKeyStartsNewLine = on; }
  void setTabKeyUsedAsCharacter(bool on) { tabKeyUsedAsCharacter = on; }
  void setSelectAllWhenFocused(bool on) { selectAllTextWhenFocused = on; }
  void setScrollToShowCursor(bool on) { keepCursorOnScreen = on; }
  /// Also starts the caret timer when on.
  void setCaretVisible(bool on);
  bool isCaretVisible() const { return caretVisible; }
  /// The viewport shows scrollbars only when this and multi-line are both on.
  void setScrollbarsShown(bool on);
  void setScrollBarThickness(int thickness);
  /// Kept for the owners; the arrow buttons follow the look-and-feel.
  void setScrollBarButtonVisibility(bool visible);
  /// Stored only; nothing is laid out again.
  void setIndents(int left, int top);
  void setBorder(const juce::BorderSize<int> &border);
  juce::BorderSize<int> getBorder() const { return borderSize; }
  /// The font of text inserted from now on; existing text keeps its font.
  void setFont(const juce::Font &font);
  const juce::Font &getFont() const { return currentFont; }
  /// Gives all text this font and the text colour.
  void applyFontToAllText(const juce::Font &font);
  /// `maxLength` 0 means no limit; a non-empty `allowedCharacters` filters inserted text.
  void setInputRestrictions(int maxLength, const juce::String &allowedCharacters);
  void setTextToShowWhenEmpty(const juce::String &text, juce::Colour colour);
  int getTextWidth() const;
  int getTextHeight() const;
  /// Not owned; adding one twice changes nothing.
  void addListener(EditorTextFieldListener *listener);
  void removeListener(EditorTextFieldListener *listener);

  // Content and selection
  /// Replaces the content; with the same text only the undo history is cleared.
  void setText(const juce::String &text, bool sendTextChangeMessage);
  juce::String getText() const;
  juce::String getTextSubstring(int start, int end) const;
  int getTotalNumChars() const;
  bool isEmpty() const { return getTotalNumChars() == 0; }
  juce::String getHighlightedText() const;
  int getSelectionStart() const { return selectionStart; }
  int getSelectionEnd() const { return selectionEnd; }
  /// Removes everything, without undo, and clears the undo history.
  void clear();
  /// Replaces the selection by `text` (filtered and limited as set), as one undoable step.
  void insertTextAtCursor(const juce::String &text);
  void cut();
  void copy();
  void paste();
  void setCaretPosition(int index);
  int getCaretPosition() const { return caretPosition; }
  void setHighlightedRegion(int start, int length);
  /// Moves the caret (clamped) without touching the selection.
  void moveCaret(int index);
  /// Moves the caret; when selecting, the selection's moving end follows it.
  void moveCursorTo(int index, bool selecting);
  void doUndoRedo(bool redo);
  void newTransaction();
  /// Inserts a run of text in its own font and colour, through `undoManager` when given.
  void insert(const juce::String &text, int index, const juce::Font &font, juce::Colour colour,
              juce::UndoManager *undoManager, int caretPositionToMoveTo);
  /// Removes [start, end), through `undoManager` when given.
  void remove(int start, int end, juce::UndoManager *undoManager, int caretPositionToMoveTo);
  /// Puts copies of saved sections back at `index`.
  void reinsert(int index, const juce::OwnedArray<UniformTextSection> &sections);
  /// Resizes the text holder and posts the text-changed message.
  void textChanged();
  virtual void returnPressed();
  virtual void escapePressed();

  // Content model
  void splitSection(int sectionIndex, int characterOffset);
  void coalesceSimilarSections();
  int findWordBreakBefore(int position) const;
  int findWordBreakAfter(int position) const;
  /// The caret's x, y and line height before `index`, in text coordinates.
  void getCharPosition(int index, float &x, float &y, float &lineHeight) const;
  /// The index nearest to a point in text coordinates.
  int indexAtPosition(float x, float y) const;
  const juce::OwnedArray<UniformTextSection> &getSections() const { return sections; }

  // View
  float getWordWrapWidth() const;
  void updateTextHolderSize();
  void scrollToMakeSureCursorIsVisible();
  /// The index under a point in field coordinates.
  int getTextIndexAt(int x, int y) const;
  void repaintText(int start, int end);
  void repaintCaret();
  /// One tick of the caret timer.
  void timerCallbackInt();
  /// Draws the text and the selection on the text holder.
  void drawContent(juce::Graphics &g);
  void drawTextEditorOutline(juce::Graphics &g, int width, int height);
  juce::Viewport &getViewport() const;
  juce::Component &getTextHolder() const;
  /// Whether the caret timer runs.
  bool isCaretTimerRunning() const;
  /// Whether the caret is in its shown half of the blink.
  bool isCaretFlashOn() const { return caretFlashState; }
  bool wasFocusedByUser() const { return wasFocused; }
  /// The caret rectangle in text coordinates.
  juce::Rectangle<float> getCaretRectangle() const { return {cursorX, cursorY, 2.0f, cursorHeight}; }
  /// The millisecond clock that stamps transactions; the approximate counter unless replaced.
  void setMillisecondClock(std::function<juce::uint32()> clock);

  // Component
  void mouseEnter(const juce::MouseEvent &e) override;
  void mouseExit(const juce::MouseEvent &e) override;
  void mouseDown(const juce::MouseEvent &e) override;
  void mouseDrag(const juce::MouseEvent &e) override;
  void mouseUp(const juce::MouseEvent &e) override;
  void mouseDoubleClick(const juce::MouseEvent &e) override;
  void mouseWheelMove(const juce::MouseEvent &e, const juce::MouseWheelDetails &wheel) override;
  void enablementChanged() override;
  void paint(juce::Graphics &g) override;
  void paintOverChildren(juce::Graphics &g) override;
  bool keyPressed(const juce::KeyPress &key) override;
  bool keyStateChanged(bool isKeyDown) override;
  void focusGained(FocusChangeType cause) override;
  void focusLost(FocusChangeType cause) override;
  void resized() override;
  void handleCommandMessage(int commandId) override;
  void colourChanged() override;

 private:
  enum DragType { notDragging, draggingSelectionStart, draggingSelectionEnd };

  /// Puts `toInsert` (owned by the caller, copied here) at `index`, splitting a section there.
  void insertSections(int index, const juce::OwnedArray<UniformTextSection> &toInsert);
  void tellOwnerCursor(juce::MouseCursor::StandardCursorType cursor);
  juce::uint32 clockNow() const;
  void startCaretTimer();

  std::unique_ptr<TextEditorViewport> viewport;
  TextHolderComponent *textHolder;  // owned by the viewport
  juce::BorderSize<int> borderSize{1, 1, 1, 3};
  ZenkEditor *owner;
  bool multiline = false, wordWrap = false, returnKeyStartsNewLine = false, caretVisible = true;
  bool selectAllTextWhenFocused = false, scrollbarVisible = true, wasFocused = false, caretFlashState = true;
  bool keepCursorOnScreen = true, tabKeyUsedAsCharacter = false;
  juce::UndoManager undoManager{30000, 30};
  float cursorX = 0.0f, cursorY = 0.0f, cursorHeight = 0.0f;
  int maxTextLength = 0;
  int selectionStart = 0, selectionEnd = 0;
  int leftIndent = 4, topIndent = 4;
  juce::uint32 lastTransactionTime = 0;
  juce::Font currentFont;
  mutable int totalNumChars = 0;
  int caretPosition = 0;
  juce::OwnedArray<UniformTextSection> sections;
  juce::String textToShowWhenEmpty;
  juce::Colour colourForTextWhenEmpty;
  DragType dragType = notDragging;
  juce::String allowedCharacters;
  juce::Array<EditorTextFieldListener *> listeners;
  std::function<juce::uint32()> millisecondClock;
};
