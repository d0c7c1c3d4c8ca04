// The clipboard the text fields copy to and paste from: the host's where it offers one, else one
// kept in the process (the stand-in host and the tests).
#pragma once

#include <juce_core/juce_core.h>

/// Main thread only.
class EditorClipboard {
 public:
  virtual ~EditorClipboard() = default;
  virtual void copyTextToClipboard(const juce::String &text) = 0;
  virtual juce::String getTextFromClipboard() = 0;

  /// The clipboard in use: the installed one, else the in-process one.
  static EditorClipboard &get();
  /// Makes `clipboard` (not owned; it must outlive its use) the one in use; null goes back to the
  /// in-process clipboard.
  static void install(EditorClipboard *clipboard);
};
