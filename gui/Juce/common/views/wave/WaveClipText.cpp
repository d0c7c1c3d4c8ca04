// The sample clipboard text, written and read.
#include "WaveClipText.h"

#include <cstdio>

juce::String WaveClipText::write(const float *values, int frames, int waves, int stride) {
  juce::MemoryOutputStream out;
  out << prefix;
  char number[40];
  for (int f = 0; f < frames; ++f)
    for (int w = 0; w < waves; ++w) {
      std::snprintf(number, sizeof number, " %.9g", double(values[size_t(f) * size_t(stride) + size_t(w)]));
      out << number;
    }
  return out.toString();
}

bool WaveClipText::parse(const juce::String &text, std::vector<double> &values) {
  if (!text.startsWith(prefix)) return false;
  const juce::String rest = text.substring(9);
  int from = 0;
  const int length = rest.length();
  while (from < length) {
    int blank = rest.indexOfChar(from, ' ');
    if (blank < 0) blank = length;
    values.push_back(rest.substring(from, blank).getDoubleValue());
    from = blank + 1;
  }
  return true;
}
