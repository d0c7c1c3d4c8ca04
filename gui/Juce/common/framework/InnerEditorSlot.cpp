// An outer view's inner editor and its title bar.
#include "InnerEditorSlot.h"

#include "EditorInnerBar.h"
#include "ZenkEditor.h"

InnerEditorSlot::InnerEditorSlot(juce::Component &host_, ZenkEditor &outer_) : host(host_), outer(outer_) {}

// Runs the full close, so an editor still open is unhooked from the host and the outer view before
// it is deleted. The object pointer close returns is dropped here.
InnerEditorSlot::~InnerEditorSlot() { close(); }

juce::Component *InnerEditorSlot::component() const { return inner ? inner->getComponent() : nullptr; }

void InnerEditorSlot::open(ZenkEditor *made, const juce::String &title) {
  if (!made) return;
  if (inner) close();
  inner.reset(made);
  made->title = title;
  made->setOpacity(1.0f);
  made->setParentEditor(&outer);
  if (juce::Component *c = made->getComponent()) host.addAndMakeVisible(c);
  innerBar.reset(createEditorInnerBar(&outer, made));
  host.addAndMakeVisible(innerBar.get());
}

void *InnerEditorSlot::close() {
  // The bar goes first because it was created with a pointer to the inner editor, which is deleted
  // below.
  if (innerBar) {
    host.removeChildComponent(innerBar.get());
    innerBar.reset();
  }
  if (!inner) return nullptr;
  // Read before the reset below deletes the editor that holds the pointer.
  void *object = inner->object;
  inner->setParentEditor(nullptr);
  if (juce::Component *c = inner->getComponent()) host.removeChildComponent(c);
  inner.reset();
  return object;
}

bool InnerEditorSlot::replace(juce::Component *oldEditor, juce::Component *newEditor) {
  ZenkEditor *next = ZenkEditor::fromComponent(newEditor);
  // Passing the open editor again is refused too: the slot would otherwise remove it from the host
  // and adopt it a second time.
  if (!inner || !next || next == inner.get() || inner->getComponent() != oldEditor) return false;
  const juce::String kept = inner->title;
  host.removeChildComponent(oldEditor);
  (void)inner.release();
  // The release above gave up ownership, so this reset deletes nothing.
  inner.reset(next);
  next->title = kept;
  next->setOpacity(1.0f);
  next->setParentEditor(&outer);
  host.addAndMakeVisible(newEditor);
  return true;
}

// At 200 by 100 the bar takes the top 15 pixels and the editor the remaining 85. Heights under 15
// leave the editor zero high, never negative.
void InnerEditorSlot::layout(int width, int height) {
  if (innerBar) innerBar->setBounds(0, 0, juce::jmax(0, width), barHeight);
  if (juce::Component *c = component())
    c->setBounds(0, barHeight, juce::jmax(0, width), juce::jmax(0, height - barHeight));
}
