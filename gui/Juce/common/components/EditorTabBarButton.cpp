// One tab of the tab bar.
#include "EditorTabBarButton.h"

#include "EditorModifiers.h"
#include "EditorTabbedButtonBar.h"
#include "TabbedContainerOwner.h"
#include "ZenkEditorData.h"

// Turns a click into one of four actions on a tab, tells the bar how long the tab wants to be and
// answers which points belong to it, while the bar does the drawing. `paintButton` and `hitTest`
// both start from `getActiveArea` and the bar's tab outline, so what is seen and what can be
// clicked agree at the tab's ends. The bar assigns the overlap and renumbers the tab index; it is
// used unchecked, so it must outlive the button.
EditorTabBarButton::EditorTabBarButton(const juce::String &name, EditorTabbedButtonBar *bar_, int index)
    : juce::Button(name), bar(bar_), tabIndex(index) {
  shadow.setShadowProperties(juce::DropShadow(juce::Colours::black.withAlpha(0.7f), 2, {0, 0}));
  setWantsKeyboardFocus(false);
}

void EditorTabBarButton::resized() {
  // JUCE's shadow writes past its image when the tab is under 3 pixels in either direction.
  juce::ImageEffectFilter *wanted = getWidth() >= 3 && getHeight() >= 3 ? &shadow : nullptr;
  if (getComponentEffect() != wanted) setComponentEffect(wanted);
}

void EditorTabBarButton::clicked(const juce::ModifierKeys &keys) {
  const EditorModifiers mods = EditorModifiers::fromJuce(keys);
  TabbedContainerOwner *owner = bar->getOwner();
  // The order decides when several modifiers are held: popup before command, command before alt.
  if (mods.isPopupMenu()) {
    bar->popupMenuClickOnTab(tabIndex, getButtonText());
    return;
  }
  if (mods.isCommandDown()) {
    if (!owner) return;
    const int index = tabIndex;
    const bool was = owner->isViewVisible(index);
    owner->setViewVisible(index, was ? 0 : 1);
    // The owner may keep the current tab's view shown: only a change that happened is reported.
    const bool now = owner->isViewVisible(index);
    if (now == was) return;
    EditorAtom atoms[2] = {EditorAtom::fromString("visible"), EditorAtom::fromInt(now ? 1 : 0)};
    owner->outputViewAtoms(index, 2, atoms);
    return;
  }
  // The owner may rebuild the bar while told of the change; keep the index and the owner at hand.
  const int index = tabIndex;
  bar->setCurrentTabIndex(index, true);
  if (mods.isAltDown() && owner) {
    owner->setSoloView(index);
    EditorAtom atoms[2] = {EditorAtom::fromString("visible"), EditorAtom::fromString("solo")};
    owner->outputViewAtoms(index, 2, atoms);
  }
}

int EditorTabBarButton::getBestTabLength(int depth) {
  // Seven depths must fit an int.
  depth = juce::jlimit(0, 1 << 24, depth);
  const juce::Font font = ZenkEditorData::editorFont(float(depth) * 0.6f, false);
  // Both slanted ends are kept free of text. At depth 20 the overlap is 7, so a 50 pixel label
  // wants 64, within the limits of 40 and 140; a 10 pixel one gets 40.
  const int best = font.getStringWidth(getButtonText().trim()) + 2 * bar->getTabButtonOverlap(depth);
  return juce::jlimit(depth * 2, depth * 7, best);
}

void EditorTabBarButton::getActiveArea(int &x, int &y, int &w, int &h) const {
  const int s = EditorTabbedButtonBar::spaceAroundTab;
  x = 0;
  y = 0;
  w = getWidth();
  h = getHeight();
  switch (bar->getOrientation()) {
    case EditorTabbedButtonBar::TabsAtLeft:
      x = s;
      y = s;
      w -= s;
      h -= 2 * s;
      break;
    case EditorTabbedButtonBar::TabsAtRight:
      y = s;
      w -= s;
      h -= 2 * s;
      break;
    case EditorTabbedButtonBar::TabsAtBottom:
      x = s;
      w -= 2 * s;
      h -= s;
      break;
    case EditorTabbedButtonBar::TabsAtTop:
    default:
      x = s;
      y = s;
      w -= 2 * s;
      h -= s;
      break;
  }
}

void EditorTabBarButton::paintButton(juce::Graphics &g, bool isMouseOver, bool isButtonDown) {
  int x, y, w, h;
  getActiveArea(x, y, w, h);
  // The bar draws from (0, 0) of the active area; `hitTest` subtracts the same offset.
  g.setOrigin(x, y);
  bar->drawTabButton(g, w, h, bar->getTabBackgroundColour(tabIndex), tabIndex, getButtonText(), *this,
                     bar->getOrientation(), isMouseOver, isButtonDown, getToggleState());
}

// Tests in two steps. Between the overlaps the tab takes the full depth, space around it included;
// with x = 2, w = 56 and p = 10 that is mx from 12 to 47. Nearer the ends the tab's outline
// decides, so a press beside the slant can fall through to the neighbour underneath.
bool EditorTabBarButton::hitTest(int mx, int my) {
  int x, y, w, h;
  getActiveArea(x, y, w, h);
  const int p = overlapPixels;
  const auto o = bar->getOrientation();
  if (o == EditorTabbedButtonBar::TabsAtLeft || o == EditorTabbedButtonBar::TabsAtRight) {
    if (mx >= 0 && mx < getWidth() && my >= y + p && my < y + h - p) return true;
  } else {
    if (mx >= x + p && mx < x + w - p && my >= 0 && my < getHeight()) return true;
  }
  juce::Path shape;
  bar->createTabButtonShape(shape, w, h, tabIndex, getButtonText(), *this, o, false, false, getToggleState());
  return shape.contains(float(mx - x), float(my - y));
}
