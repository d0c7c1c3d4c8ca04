// The markers clipboard codec.
#include "MarkersClipboard.h"

#include <cstdio>

namespace {

// The reader's cursor over the text after the keyword.
struct FieldReader {
  const juce::String &text;
  int pos;

  bool atEnd() const { return pos >= text.length(); }

  // A field ends at the next blank, which is consumed; a field that opens with a double quote
  // ends at its closing quote, and a backslash takes the next character as it is.
  juce::String next() {
    juce::String field;
    const int n = text.length();
    if (pos < n && text[pos] == '"') {
      ++pos;
      while (pos < n && text[pos] != '"') {
        if (text[pos] == '\\' && pos + 1 < n) ++pos;
        field += juce::String::charToString(text[pos]);
        ++pos;
      }
      if (pos < n) ++pos;  // the closing quote
      if (pos < n && text[pos] == ' ') ++pos;
      return field;
    }
    const int blank = text.indexOfChar(pos, ' ');
    const int end = blank < 0 ? n : blank;
    field = text.substring(pos, end);
    pos = blank < 0 ? n : blank + 1;
    return field;
  }
};

}  // namespace

juce::String MarkersClipboard::formatNumber(double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.9g", value);
  return juce::String(buffer);
}

juce::String MarkersClipboard::quoteLabel(const juce::String &label) {
  const bool bare = !label.containsAnyOf(" \t\r\n") && !label.startsWithChar('"');
  if (bare) return label;
  juce::String quoted = "\"";
  for (auto c : label) {
    if (c == '"' || c == '\\') quoted += "\\";
    quoted += juce::String::charToString(c);
  }
  return quoted + "\"";
}

juce::String MarkersClipboard::encode(const std::vector<MarkerRecord> &markers) {
  juce::String text(keyword);
  for (const MarkerRecord &m : markers) {
    text << " " << formatNumber(m.time) << " " << formatNumber(m.cue) << " " << quoteLabel(m.label) << " "
         << formatNumber(m.duration) << " " << formatNumber(m.offset);
  }
  return text;
}

bool MarkersClipboard::decode(const juce::String &text, std::vector<MarkerRecord> &markers) {
  markers.clear();
  if (!text.startsWith(keyword)) return false;
  // Line ends and blanks after the last field are no further record.
  const juce::String body = text.trimEnd();
  const int start = juce::String(keyword).length();
  FieldReader reader{body, start < body.length() && body[start] == ' ' ? start + 1 : start};
  while (!reader.atEnd()) {
    MarkerRecord m;
    m.time = reader.next().getDoubleValue();
    m.cue = reader.atEnd() ? 0.0 : reader.next().getDoubleValue();
    m.label = reader.atEnd() ? juce::String() : reader.next();
    m.duration = reader.atEnd() ? 0.0 : reader.next().getDoubleValue();
    m.offset = reader.atEnd() ? 0.0 : reader.next().getDoubleValue();
    markers.push_back(m);
  }
  return true;
}
