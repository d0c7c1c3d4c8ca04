// The title bar with a close box that a view puts above an inner editor it opened.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class ZenkEditor;

/// Made by `createEditorInnerBar`; the outer view owns it, adds it as its child and deletes it
/// when the inner editor closes. It keeps the outer view (not owned) and a copy of the inner
/// editor's title, never the inner editor, which its parent may swap or release first. Main
/// thread only.
class EditorInnerBar : public juce::Component {
 public:
  EditorInnerBar(ZenkEditor *outer, ZenkEditor *inner);

  /// A press in the close box asks the outer view to close the inner editor.
  void mouseDown(const juce::MouseEvent &e) override;
  void paint(juce::Graphics &g) override;
  /// Whether a press at (x, y) lies in the close box.
  bool isInCloseBox(int x, int y) const;

 private:
  ZenkEditor *outer;
  juce::Font font;
  juce::String title;
};

/// A new inner bar titled after `inner`; the caller owns it.
EditorInnerBar *createEditorInnerBar(ZenkEditor *outer, ZenkEditor *inner);
