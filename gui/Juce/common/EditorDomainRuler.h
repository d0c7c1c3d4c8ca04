// The domain ruler: the time scale along the views.
#pragma once

#include "EditorContainer.h"
#include "EditorContainerListener.h"
#include "ZenkComponent.h"

/// Registers itself with its container's listeners while it lives; owned by the container.
class EditorDomainRuler : public ZenkComponent, public EditorContainerListener {
 public:
  explicit EditorDomainRuler(EditorContainer *container);
  ~EditorDomainRuler() override;

  void setDomainRulerBackgroundColor(juce::Colour colour);
  void setDomainRulerForegroundColor(juce::Colour colour);
  juce::Colour getDomainRulerBackgroundColor() const { return background; }
  juce::Colour getDomainRulerForegroundColor() const { return foreground; }
  /// The unit in which it labels time.
  void setDomainRulerTimeUnit(EditorContainer::time_unit_type unit);
  void containerChanged() override;
  void paint(juce::Graphics &g) override;

  /// Set once a foreground, or a background, colour was given.
  bool foregroundSet = false, backgroundSet = false;

 private:
  EditorContainer *container;  // not owned
  juce::Colour background = juce::Colours::white;
  juce::Colour foreground = juce::Colours::black;
  EditorContainer::time_unit_type timeUnit = EditorContainer::ms;
};

/// A domain ruler for `container`; the caller owns it.
EditorDomainRuler *createEditorDomainRuler(EditorContainer *container);
