// The sample clipboard text, written and read.
#include "WaveClipText.h"

#include <cstdio>
#include <cstring>
#include <string>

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
  // One pass over the UTF-8 bytes: a blank never occurs inside a multi-byte character.
  const char *p = text.toRawUTF8(), *const end = p + text.getNumBytesAsUTF8();
  p += std::strlen(prefix);
  // The character after the prefix is dropped, whatever its width.
  if (p < end)
    for (++p; p < end && (static_cast<unsigned char>(*p) & 0xC0) == 0x80;) ++p;
  std::string token;
  while (p < end) {
    const char *blank = static_cast<const char *>(std::memchr(p, ' ', size_t(end - p)));
    if (!blank) blank = end;
    double value = 0.0;
    if (blank > p) {
      // A number stops at the blank, so it reads in place; one that begins with other white
      // space would read on past the blank, so it reads from its own copy.
      if (juce::CharPointer_UTF8(p).isWhitespace()) {
        token.assign(p, blank);
        value = juce::CharacterFunctions::getDoubleValue(juce::CharPointer_UTF8(token.c_str()));
      } else {
        value = juce::CharacterFunctions::getDoubleValue(juce::CharPointer_UTF8(p));
      }
    }
    values.push_back(value);
    p = blank + 1;
  }
  return true;
}
