// The domain ruler: the time axis beside the views, with major ticks at a step chosen for the
// visible extent, labels in ms, sec or min, minor ticks between them and the unit in a corner.
#pragma once

#include <vector>

#include "EditorContainer.h"
#include "EditorContainerListener.h"
#include "ZenkComponent.h"

/// Maps the container's domain over its own extent (without the container's margins). Keeps the
/// mapping it last chose a step for and recomputes only when that changes or on resize.
/// Registered with its container's listeners for the container's life; owned by the container.
/// Main thread only.
class EditorDomainRuler : public ZenkComponent, public EditorContainerListener {
 public:
  explicit EditorDomainRuler(EditorContainer *container);
  ~EditorDomainRuler() override;

  void setDomainRulerBackgroundColor(juce::Colour colour);
  void setDomainRulerForegroundColor(juce::Colour colour);
  juce::Colour getDomainRulerBackgroundColor() const { return background; }
  juce::Colour getDomainRulerForegroundColor() const { return foreground; }
  /// The unit it labels time in; recomputes the step.
  void setDomainRulerTimeUnit(EditorContainer::time_unit_type unit);
  EditorContainer::time_unit_type getDomainRulerTimeUnit() const { return timeUnit; }
  /// Recomputes the step when the container's length, zoom or offset changed; repaints.
  void containerChanged() override;
  void resized() override;
  void paint(juce::Graphics &g) override;

  /// The label of time `t` (ms) in the current unit.
  juce::String getTimeString(double t) const;
  /// The label of the tick at time `t`: in milliseconds with the digits of the ruler's step (so
  /// that neighbouring ticks never read alike, and never "-0"); in the other units as
  /// getTimeString.
  juce::String getLabelString(double t) const;
  /// Width of a label in the label font.
  int getRulerTextWidth(const juce::String &text);
  /// The visible start rounded toward zero to a multiple of k steps.
  double getFirstVisibleTimeStep(int k);
  /// Chooses the step for the visible extent.
  void initRuler();
  /// A label the ruler draws: its time, the pixel of its tick and its text.
  struct Label {
    double time = 0.0;
    int pixel = 0;
    juce::String text;
  };
  /// The labels drawRuler writes, in order along the ruler (none where the ticks would be closer
  /// than two pixels). `stepPixels` and `every` receive the pixels of a step and the steps between
  /// two labels.
  std::vector<Label> labels(double *stepPixels = nullptr, int *every = nullptr);
  void drawRuler(juce::Graphics &g);
  void drawTimeUnit(juce::Graphics &g);
  /// Pixel of a time along the ruler, and back.
  int rulerGetX(double t) const;
  float rulerGetInvX(float pixel) const;
  double getStep() const { return step; }
  /// Labels every 1, 2, 4 or 6 steps, so that a label of that width fits between two.
  static int labelSpacing(int labelWidth, double stepPixels);
  /// The colour of the labels and ticks.
  juce::Colour getLabelColour() const;

  /// Set once a foreground, or a background, colour was given.
  bool foregroundSet = false, backgroundSet = false;

 private:
  // Extent along the domain axis and thickness across it.
  int extent() const;
  int thick() const;

  EditorContainer *container;  // not owned
  juce::Colour background = juce::Colours::white;
  juce::Colour foreground = juce::Colours::black;
  float recordedZoom = 1.0f, recordedOffset = 0.0f, recordedLength = 0.0f;
  double step = 1.0;
  EditorContainer::time_unit_type timeUnit = EditorContainer::ms;
  juce::Font labelFont, unitFont;
};

/// A domain ruler for `container`; the caller owns it.
EditorDomainRuler *createEditorDomainRuler(EditorContainer *container);
