// The strip shown in place of a hidden view.
#include "EditorPlaceholder.h"

#include "EditorContainer.h"
#include "RaisedPanel.h"
#include "RotatedText.h"
#include "ZenkEditor.h"
#include "ZenkEditorData.h"

// Stands in for a hidden view: it caches colours taken from the view, hangs itself onto the view's
// component when the view hides and leaves it when the view shows. A double click asks the
// container to show the view, by its index. The cached colours follow the view only through
// `updateColors`, while title and orientation are read afresh at each paint.
EditorPlaceholder::EditorPlaceholder(ZenkEditor *view_, EditorContainer *container_)
    : view(view_), container(container_), font(ZenkEditorData::editorFont(8.0f, false)) {
  updateColors();
}

void EditorPlaceholder::updateColors() {
  if (!view) return;
  background = view->getBackgroundColor();
  darkEdge = background.darker(0.3f);
  lightEdge = background.brighter(0.3f);
  text = view->getForegroundColor();
  repaint();
}

void EditorPlaceholder::viewVisibilityChanged(bool hidden) {
  juce::Component *owner = view ? view->getComponent() : nullptr;
  if (!owner) return;
  if (!hidden) {
    owner->removeChildComponent(this);
    return;
  }
  const bool vertical = container && container->isVertical();
  // A 300 by 120 view gets a strip of 300 by 10, or of 10 by 120 in a vertical container.
  setBounds(0, 0, vertical ? 10 : owner->getWidth(), vertical ? owner->getHeight() : 10);
  owner->addChildComponent(this);
  // `addChildComponent` does not make the strip visible, so that is decided here; without a
  // container it stays hidden.
  setVisible(container && container->layout == EditorContainer::juxtaposed);
}

void EditorPlaceholder::mouseDoubleClick(const juce::MouseEvent &) {
  if (!container || !view) return;
  // A view the container does not hold answers -1, which the container would take as every view.
  const int index = container->getIndexOfView(view->getComponent());
  if (index >= 0) container->setViewVisible(index, 1);
}

void EditorPlaceholder::paint(juce::Graphics &g) {
  const int h = getHeight();
  RaisedPanel::paint(g, getWidth(), h, background, darkEdge, lightEdge, darkEdge);
  if (!view) return;
  g.setColour(text);
  if (container && container->isVertical()) {
    // Reads downwards along the strip.
    RotatedText::fill(g, font, view->title, juce::MathConstants<float>::halfPi, 3.0f, 3.0f);
  } else {
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText(font, view->title, 3.0f, float(h) - 3.0f);
    glyphs.draw(g);
  }
}
