// A view base for views that take no edits from the mouse tools: every tool operation does
// nothing and every gesture query answers "not under way". The build's empty views use it until
// a kind has its own view; tests' fake views start from it too.
#pragma once

#include "ZenkEditor.h"

class ZenkInertEditor : public ZenkEditor {
 public:
  using ZenkEditor::ZenkEditor;

  void addToLocation(int, int, bool) override {}
  void commandAltInteraction(int, int, bool) override {}
  void setTool(juce::MouseListener *) override {}
  int getCurrentToolIndex() override { return 0; }
  void startDragging(int, int, int, int, bool, bool) override {}
  bool isSelecting() override { return false; }
  bool isSelectingRegion() override { return false; }
  bool isMovingSelection() override { return false; }
  bool isDrawing() override { return false; }
  void setSelectingRegion(bool) override {}
  void setSelectionRect(int, int, int, int) override {}
  void dragSelection(int, int, int, int, bool) override {}
  void dragWithCommand(int, int, int, int) override {}
  void endSelecting() override {}
  void endSelectingRegion() override {}
  void endMovingSelection() override {}
  void endDrawing() override {}
  bool isChangingPosition() override { return false; }
  void doubleClick(int, int, bool, bool) override {}
  void mouseExitFromEditor(int, int, bool) override {}
  void closeInnerEditor() override {}
  void initOriginalLength() override {}
  void exportAsPostScript(juce::Graphics &) override {}
  bool hasRangeRuler() override { return false; }
  juce::Image *getRangeRulerImage() override { return nullptr; }
};
