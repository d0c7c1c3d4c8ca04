// The component that joins a tovel box to its editor: the root of the box's component tree, owner
// of the editor container, and the listener through which the container, its bars and every view
// report to the host.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <memory>
#include <vector>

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
  /// A property of a part of the editor ("" for none) from its live state, as atoms; empty for
  /// a pair that is no property.
  std::vector<t_atom> getProperty(t_symbol *part, t_symbol *property);
  /// The audio view (when the box has an audio buffer) and one view per track of the current
  /// buffer through the named interfaces, handed to the editor container at once. The box takes
  /// its listener and reference on every track shown.
  void createMultiEditor(int count, t_symbol **names);
  /// Points the audio view (view 0) and its alternatives at the box's audio buffer.
  void replaceBuffer();
  /// Puts an editor of the asked interface in place of the view, keeping its name, settings,
  /// selection and step; the editors of earlier interfaces are kept for a switch back. An inner
  /// editor is swapped by the view it is nested in and the one it replaces is deleted.
  void changeEditorInterfaceDelayed(juce::Component *view, void *object, void *data, juce::String asked,
                                    juce::String current);
  /// The shown view whose open inner editor is this component; null when none is (the component
  /// is never looked into, so it may be gone).
  ZenkEditor *outerViewOf(juce::Component *inner) const;
  /// Sets a view property on the view at this index (below 0: every view): 1 handled, -1 bad
  /// arguments, 0 no such property; 1 at once when there are no views.
  int setViewProperty(int view, t_symbol *property, long ac, t_atom *av);
  /// A property of an existing view as atoms: its view number, the word, the values; empty for
  /// a word that is no property (and "header" or "grid" without a valid word).
  std::vector<t_atom> getViewProperty(t_symbol *selector, t_symbol *property, int view, long ac, t_atom *av);
  /// Points the view's editors of other interfaces at another object.
  void repointAlternatives(ZenkEditor *view, void *object);
  /// Forgets (and deletes) the editors of other interfaces of views no longer shown.
  void pruneAlternatives();

  EditorContainer *getEditorContainer() const { return editor.get(); }

 private:
  /// An editor of the same object under another interface, kept while its view is shown.
  struct Alternative {
    juce::String name;
    std::unique_ptr<ZenkEditor> editor;
  };

  tovel_st *box;
  std::unique_ptr<EditorContainer> editor;
  /// Per shown view, its editors under other interfaces.
  std::map<ZenkEditor *, std::vector<Alternative>> alternatives;
};

/// One editor atom as a host atom by its type code (an unset atom as the int 0).
t_atom tovel_host_atom(const EditorAtom &a);
