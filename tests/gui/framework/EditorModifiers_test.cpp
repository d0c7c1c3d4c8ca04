// The modifier word from the host and through JUCE events, and the host's cursor numbers.
#include "EditorModifiers.h"

#include "EditorCursors.h"
#include "guitest.h"

// Each row decodes one host word and checks all five questions. 0x04 and 0x80 both read as
// control, and control also counts as a popup menu, as 0x20 does alone; 0x01 is command and sets
// neither control nor popup.
TEST(EditorModifiers, HostBitsKeepCommandControlAndAltApart) {
  struct Case {
    long host;
    bool shift, ctrl, alt, command, popup;
  } cases[] = {
      {0x00, false, false, false, false, false}, {0x01, false, false, false, true, false},
      {0x02, true, false, false, false, false},  {0x04, false, true, false, false, true},
      {0x08, false, false, true, false, false},  {0x20, false, false, false, false, true},
      {0x80, false, true, false, false, true},   {0x0f, true, true, true, true, true},
  };
  for (auto &c : cases) {
    EditorModifiers m = EditorModifiers::fromHost(c.host);
    EXPECT_EQ(m.isShiftDown(), c.shift) << c.host;
    EXPECT_EQ(m.isCtrlDown(), c.ctrl) << c.host;
    EXPECT_EQ(m.isAltDown(), c.alt) << c.host;
    EXPECT_EQ(m.isCommandDown(), c.command) << c.host;
    EXPECT_EQ(m.isPopupMenu(), c.popup) << c.host;
    // Compares the whole word, so a bit lost on the way through JUCE fails here even if none of
    // the five questions asks about it.
    EXPECT_EQ(EditorModifiers::fromJuce(m.toJuce()), m) << "the word survives a JUCE event, " << c.host;
  }
  // 0x10 stands outside the table because it answers a question the rows have no column for.
  EXPECT_EQ(EditorModifiers::fromHost(0x10).isAnyMouseButtonDown(), true);
}

TEST(EditorCursors, HostNumbersFollowTheCursorNames) {
  using C = juce::MouseCursor;
  // NormalCursor and ParentCursor both give 1, so a host number cannot be turned back into one
  // type.
  struct Case {
    C::StandardCursorType type;
    int host;
  } cases[] = {{C::NoCursor, 0},           {C::NormalCursor, 1},
               {C::WaitCursor, 2},         {C::IBeamCursor, 3},
               {C::CrosshairCursor, 4},    {C::DraggingHandCursor, 7},
               {C::UpDownResizeCursor, 9}, {C::BottomRightCornerResizeCursor, 18},
               {C::ParentCursor, 1}};
  for (auto &c : cases) EXPECT_EQ(EditorCursors::hostCursor(c.type), c.host) << int(c.type);
}
