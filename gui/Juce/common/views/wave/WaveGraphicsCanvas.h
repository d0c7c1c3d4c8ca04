// The waveform canvas over a JUCE graphics context, in either orientation.
#pragma once

#include "WaveCanvas.h"

/// Draws into a context it does not own; horizontal: d is x and v is y; vertical: d is y, v is x.
class WaveGraphicsCanvas : public WaveCanvas {
 public:
  WaveGraphicsCanvas(juce::Graphics &g, bool vertical);

  void setColour(juce::Colour colour) override;
  void line(int d0, int v0, int d1, int v1, int width) override;
  void bar(int d, int v0, int v1) override;
  void rect(int d, int v, int dExtent, int vExtent) override;
  void disc(int d, int v, int diameter) override;

 private:
  juce::Graphics &g;
  bool vertical;
};
