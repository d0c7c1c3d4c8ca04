// The text fields' clipboard.
#include "EditorClipboard.h"

namespace {

// Holds the text for the life of the process.
class InProcessClipboard : public EditorClipboard {
 public:
  void copyTextToClipboard(const juce::String &t) override { text = t; }
  juce::String getTextFromClipboard() override { return text; }

 private:
  juce::String text;
};

InProcessClipboard &inProcess() {
  static InProcessClipboard clipboard;
  return clipboard;
}

EditorClipboard *installed = nullptr;

}  // namespace

EditorClipboard &EditorClipboard::get() { return installed ? *installed : inProcess(); }

void EditorClipboard::install(EditorClipboard *clipboard) { installed = clipboard; }
