// What a split bar calls back on the editor container while it is dragged.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class EditorResizerBar;

/// Implemented by `EditorContainer`. Main thread only.
class EditorResizerListener {
 public:
  virtual ~EditorResizerListener() = default;
  /// The bar's position along the stacking axis: its x in vertical orientation, else its y.
  virtual int getBarCurrentPosition(EditorResizerBar *bar) = 0;
  /// The user drags the bar to `position`.
  virtual void setBarPosition(EditorResizerBar *bar, int position) = 0;
  /// The drag ended.
  virtual void endResizing(EditorResizerBar *bar) = 0;
  /// The bar wants this mouse cursor shown.
  virtual void cursorChanged(juce::MouseCursor::StandardCursorType cursor) = 0;
};
