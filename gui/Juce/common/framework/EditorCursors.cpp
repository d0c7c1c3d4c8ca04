// The host's mouse cursor numbers of JUCE's standard cursors.
#include "EditorCursors.h"

namespace EditorCursors {

// Translates a JUCE cursor type to the host's number through a switch on the enumerators, keeping
// no state, so the result depends on the argument alone.
int hostCursor(juce::MouseCursor::StandardCursorType type) {
  using C = juce::MouseCursor;
  switch (type) {
    case C::NoCursor:
      return 0;
    case C::NormalCursor:
      return 1;
    case C::WaitCursor:
      return 2;
    case C::IBeamCursor:
      return 3;
    case C::CrosshairCursor:
      return 4;
    case C::CopyingCursor:
      return 5;
    case C::PointingHandCursor:
      return 6;
    case C::DraggingHandCursor:
      return 7;
    case C::LeftRightResizeCursor:
      return 8;
    case C::UpDownResizeCursor:
      return 9;
    case C::UpDownLeftRightResizeCursor:
      return 10;
    // Edges and corners each keep a number of their own, 11 to 18, apart from the two-way resize
    // cursors 8 to 10.
    case C::TopEdgeResizeCursor:
      return 11;
    case C::BottomEdgeResizeCursor:
      return 12;
    case C::LeftEdgeResizeCursor:
      return 13;
    case C::RightEdgeResizeCursor:
      return 14;
    case C::TopLeftCornerResizeCursor:
      return 15;
    case C::TopRightCornerResizeCursor:
      return 16;
    case C::BottomLeftCornerResizeCursor:
      return 17;
    case C::BottomRightCornerResizeCursor:
      return 18;
    // JUCE's ParentCursor ends up here, so its result equals NormalCursor's.
    default:
      return 1;
  }
}

}  // namespace EditorCursors
