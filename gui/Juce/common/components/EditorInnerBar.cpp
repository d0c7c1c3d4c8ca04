// The title bar above an inner editor.
#include "EditorInnerBar.h"

#include "RaisedPanel.h"
#include "ZenkEditor.h"
#include "ZenkEditorData.h"

// Draws a raised title strip with a cross at its right end and turns a press on that cross into a
// request to the outer view to close its inner editor.
EditorInnerBar::EditorInnerBar(ZenkEditor *outer_, ZenkEditor *inner_)
    : outer(outer_),
      font(ZenkEditorData::editorFont(10.0f, true)),
      title(inner_ ? inner_->title : juce::String()) {}

EditorInnerBar *createEditorInnerBar(ZenkEditor *outer, ZenkEditor *inner) {
  return new EditorInnerBar(outer, inner);
}

bool EditorInnerBar::isInCloseBox(int x, int y) const {
  const int w = getWidth(), h = getHeight();
  // At 100 by 16 the box spans x from 88 to 96 and y from 4 to 12, which covers the cross that
  // `paint` draws from 88 to 95.
  return x <= w - 4 && x >= w - (h - 4) && y > 3 && y <= h - 4;
}

void EditorInnerBar::mouseDown(const juce::MouseEvent &e) {
  // The outer view may delete this bar while closing, so nothing may follow the call.
  if (outer && isInCloseBox(e.getMouseDownX(), e.getMouseDownY())) outer->closeInnerEditor();
}

void EditorInnerBar::paint(juce::Graphics &g) {
  const int iw = getWidth(), ih = getHeight();
  const float w = float(iw), h = float(ih);
  const juce::Colour face = juce::Colours::lightgrey;
  RaisedPanel::paint(g, iw, ih, face, juce::Colours::darkgrey, face.brighter(0.3f), face.darker(0.3f));
  g.setColour(juce::Colours::darkgrey);
  g.drawLine(w - h + 4.0f, 4.0f, w - 5.0f, h - 5.0f, 2.0f);
  g.drawLine(w - h + 4.0f, h - 5.0f, w - 5.0f, 4.0f, 2.0f);
  g.setColour(juce::Colours::black);
  g.setFont(font);
  juce::GlyphArrangement glyphs;
  glyphs.addLineOfText(font, title, 3.0f, h - 5.0f);
  glyphs.draw(g);
}
