// The modifier word the editors carry from the host to the tools and views: the host's keys and
// buttons with command, control and alt kept apart, which JUCE on Linux does not do.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/// A plain value. Its bits are those of the editors' events: shift 1, control 2, alt 4, command 8,
/// left button 16, right button 32, middle button 64. Inside JUCE events the word travels as the
/// raw flags of a juce::ModifierKeys unchanged, so read it back with `fromJuce` and ask this class,
/// never JUCE's isCommandDown or isPopupMenu (on Linux those mean control and the right button).
class EditorModifiers {
 public:
  enum : int {
    shift = 1,
    control = 2,
    alt = 4,
    command = 8,
    leftButton = 16,
    rightButton = 32,
    middleButton = 64
  };

  constexpr EditorModifiers() = default;
  constexpr explicit EditorModifiers(int flags_) : flags(flags_ & allFlags) {}

  /// From the host's bits: command 0x01, shift 0x02, control 0x04, option 0x08, the buttons 0x10,
  /// 0x20 and 0x40, and the popup-menu click 0x80 (right button and control).
  static EditorModifiers fromHost(long hostBits);
  /// The word a JUCE event carries.
  static EditorModifiers fromJuce(const juce::ModifierKeys &keys) {
    return EditorModifiers(keys.getRawFlags());
  }
  /// The word as JUCE event flags.
  juce::ModifierKeys toJuce() const { return juce::ModifierKeys(flags); }

  int getFlags() const { return flags; }
  bool isShiftDown() const { return (flags & shift) != 0; }
  bool isCtrlDown() const { return (flags & control) != 0; }
  bool isAltDown() const { return (flags & alt) != 0; }
  bool isCommandDown() const { return (flags & command) != 0; }
  /// The click that opens a popup menu: the right button or control.
  bool isPopupMenu() const { return (flags & (rightButton | control)) != 0; }
  bool isAnyMouseButtonDown() const { return (flags & (leftButton | rightButton | middleButton)) != 0; }
  bool operator==(const EditorModifiers &other) const { return flags == other.flags; }

 private:
  static constexpr int allFlags = shift | control | alt | command | leftButton | rightButton | middleButton;
  int flags = 0;
};
