// The clipboard text of copied samples: "insert 0" and the values, each "%.9g", blank-separated.
#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace WaveClipText {

/// The prefix a sample text starts with.
inline constexpr const char *prefix = "insert 0";

/// The prefix, then frame after frame the `waves` values of each frame: value w of frame f at
/// values[f x stride + w].
juce::String write(const float *values, int frames, int waves, int stride);
/// The values of a text that starts with the prefix, false (and nothing) for any other text. The
/// prefix and the character after it are dropped; each blank ends a token, a token that is not a
/// number (an empty one too) gives 0.
bool parse(const juce::String &text, std::vector<double> &values);

}  // namespace WaveClipText
