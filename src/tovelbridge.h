// The component that joins a tovel box to its editor: the root of the box's component tree, owner
// of the editor container, and the listener through which the container, its bars and every view
// report to the host.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

#include "EditorContainer.h"
#include "IndexChooserListener.h"
#include "ZenkEditorListener.h"
#include "tovelbox.h"

/// Lives exactly as long as its box, which owns it. Main thread only: every report comes from the
/// editor side, which runs there.
class TovelEditorContainer : public juce::Component, public ZenkEditorListener, public IndexChooserListener {
 public:
  /// Builds the editor container as the only child, with this as its listener and as the index
  /// chooser's, and hides the chooser. Not opaque; buffered to an image.
  explicit TovelEditorContainer(tovel_st *box);
  ~TovelEditorContainer() override;

  void resized() override;

  // ZenkEditorListener
  void changeEditorInterface(juce::Component *view, void *object, void *data, juce::String asked,
                             juce::String current) override;
  void outputObject(void *object) override;
  void outputEditorSelection(juce::Component *view) override;
  void outputProperty(int view, juce::String name) override;
  void outputChangedValues(int view, int count, EditorAtom *atoms) override;
  void outputAtoms(int count, EditorAtom *atoms) override;
  void outputViewAtoms(int view, int count, EditorAtom *atoms) override;
  void postError(juce::String text) override;
  void doAction(juce::String action) override;
  void cursorChanged(juce::MouseCursor::StandardCursorType cursor) override;
  void setInnerEditorOpen(void *editor, bool open) override;

  // IndexChooserListener
  void indexChanged(int number) override;
  int getNumIndexes() override;
  int getCurrentIndex() override;
  bool isVertical() override;
  void refresh() override;

  /// The host symbol of a text.
  static t_symbol *getSymbolFromString(const juce::String &text);
  /// The number by which messages name the view at this index: "~" for the audio view, else its
  /// track's position counted from 1; -1 for a view that is in no list.
  t_atom viewNumber(int view) const;
  /// A container property as atoms (at most max); how many were written.
  int getProperty(t_symbol *part, t_symbol *property, int max, t_atom *out);
  /// Hands the views to the editor container at once, in order.
  void createMultiEditor(const juce::Array<ZenkEditor *> &views);

  EditorContainer *getEditorContainer() const { return editor.get(); }

 private:
  tovel_st *box;
  std::unique_ptr<EditorContainer> editor;
};

/// One editor atom as a host atom by its type code (an unset atom as the int 0).
t_atom tovel_host_atom(const EditorAtom &a);
