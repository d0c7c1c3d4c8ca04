// The shadow line behind the front tab.
#include "TabAreaBehindFrontButtonComponent.h"

#include "EditorTabbedButtonBar.h"

TabAreaBehindFrontButtonComponent::TabAreaBehindFrontButtonComponent(EditorTabbedButtonBar *bar_)
    : bar(bar_) {
  // Clicks pass through to whatever lies beneath, so a press on the shadow still reaches the tab
  // it falls on.
  setInterceptsMouseClicks(false, false);
}

// The strength of the shadow in `paint` depends on whether the bar is enabled, so a change needs a
// fresh paint.
void TabAreaBehindFrontButtonComponent::enablementChanged() { repaint(); }

void TabAreaBehindFrontButtonComponent::paint(juce::Graphics &g) {
  // The shadow fills the fifth of the strip nearest the content and fades away from it. With tabs
  // at the top and a height of 40, the band covers y 32 to 40, darkest at 40 and clear at 32.
  const int w = getWidth(), h = getHeight();
  const float fw = float(w), fh = float(h);
  juce::Rectangle<int> band;
  juce::Point<float> from, to;
  switch (bar->getOrientation()) {
    case EditorTabbedButtonBar::TabsAtLeft:
      // The width is what remains after the truncated start, so the band reaches the edge at every
      // size: a width of 33 gives a start of 26 and a width of 7.
      band = {int(0.8f * fw), 0, w - int(0.8f * fw), h};
      from = {fw, 0.0f};
      to = {0.8f * fw, 0.0f};
      break;
    case EditorTabbedButtonBar::TabsAtRight:
      band = {0, 0, int(0.2f * fw), h};
      from = {0.0f, 0.0f};
      to = {0.2f * fw, 0.0f};
      break;
    case EditorTabbedButtonBar::TabsAtBottom:
      band = {0, 0, w, int(0.2f * fh)};
      from = {0.0f, 0.0f};
      to = {0.0f, 0.2f * fh};
      break;
    case EditorTabbedButtonBar::TabsAtTop:
    default:
      band = {0, int(0.8f * fh), w, h - int(0.8f * fh)};
      from = {0.0f, fh};
      to = {0.0f, 0.8f * fh};
      break;
  }
  const float alpha = bar->isEnabled() ? 0.3f : 0.15f;
  g.setGradientFill(juce::ColourGradient(juce::Colours::black.withAlpha(alpha), from,
                                         juce::Colours::transparentBlack, to, false));
  g.fillRect(band.expanded(2));
  g.setColour(juce::Colour(0x80000000u));
  // Drawn after the gradient so that the one-pixel line on the content edge stays crisp on top of
  // the shadow.
  switch (bar->getOrientation()) {
    case EditorTabbedButtonBar::TabsAtLeft:
      g.fillRect(w - 1, 0, 1, h);
      break;
    case EditorTabbedButtonBar::TabsAtRight:
      g.fillRect(0, 0, 1, h);
      break;
    case EditorTabbedButtonBar::TabsAtBottom:
      g.fillRect(0, 0, w, 1);
      break;
    case EditorTabbedButtonBar::TabsAtTop:
    default:
      g.fillRect(0, h - 1, w, 1);
      break;
  }
}
