// The clipboard codec of the event views.
#include "MarkersClipboard.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// The reader's cursor over the text after the keyword.
struct FieldReader {
  const juce::String &text;
  int pos;
  // Whether the last field read was written in quotes.
  bool quoted = false;

  bool atEnd() const { return pos >= text.length(); }

  // A field ends at the next blank, which is consumed; a field that opens with a double quote
  // ends at its closing quote, and a backslash takes the next character as it is.
  juce::String next() {
    juce::String field;
    const int n = text.length();
    quoted = pos < n && text[pos] == '"';
    if (quoted) {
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

// A field that is a number and nothing else (as the writers write numbers).
bool isPlainNumber(const juce::String &field) {
  if (field.isEmpty()) return false;
  const std::string s = field.toStdString();
  char *end = nullptr;
  std::strtod(s.c_str(), &end);
  return end == s.c_str() + s.size() && !std::isspace((unsigned char)s[0]);
}

struct Field {
  juce::String text;
  bool plainNumber;
};

// The fields after the keyword, read as the markers reader reads them (quotes kept whole).
std::vector<Field> fieldsOf(const juce::String &text) {
  std::vector<Field> fields;
  const juce::String keyword(MarkersClipboard::keyword);
  if (!text.startsWith(keyword)) return fields;
  const juce::String body = text.trimEnd();
  const int start = keyword.length();
  FieldReader reader{body, start < body.length() && body[start] == ' ' ? start + 1 : start};
  while (!reader.atEnd()) {
    juce::String f = reader.next();
    const bool plain = !reader.quoted && isPlainNumber(f);
    fields.push_back({f, plain});
  }
  return fields;
}

}  // namespace

bool MarkersClipboard::isMarkersText(const juce::String &text) {
  const std::vector<Field> fields = fieldsOf(text);
  if (fields.empty() || fields.size() % 5 != 0) return false;
  bool labelText = false;
  for (size_t i = 0; i < fields.size(); ++i) {
    if (i % 5 == 2)
      labelText = labelText || !fields[i].plainNumber;
    else if (!fields[i].plainNumber)
      return false;
  }
  return labelText;
}

bool MarkersClipboard::isNotesText(const juce::String &text) {
  const std::vector<Field> fields = fieldsOf(text);
  if (fields.empty() || fields.size() % 3 != 0) return false;
  for (const Field &f : fields)
    if (!f.plainNumber) return false;
  return true;
}

juce::String MarkersClipboard::encodeNotes(const std::vector<NoteRecord> &notes) {
  juce::String text(keyword);
  for (const NoteRecord &n : notes)
    text << " " << formatNumber(n.onset) << " " << formatNumber(n.pitch) << " " << formatNumber(n.duration);
  return text;
}

bool MarkersClipboard::decodeNotes(const juce::String &text, std::vector<NoteRecord> &notes) {
  notes.clear();
  if (!text.startsWith(keyword)) return false;
  // Line ends and blanks after the last field are no further note.
  const juce::String body = text.trimEnd();
  int pos = juce::String(keyword).length() + 1;
  const int n = body.length();
  // Each field runs to the next blank, which is consumed; two blanks make an empty field.
  auto next = [&]() {
    const int blank = body.indexOfChar(pos, ' ');
    const int end = blank < 0 ? n : blank;
    const double v = body.substring(pos, end).getDoubleValue();
    pos = blank < 0 ? n : blank + 1;
    return v;
  };
  while (pos < n) {
    NoteRecord r;
    r.onset = next();
    r.pitch = pos < n ? next() : 0.0;
    r.duration = pos < n ? next() : 0.0;
    notes.push_back(r);
  }
  return true;
}

juce::String MarkersClipboard::formatNumber(double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.9g", value);
  return juce::String(buffer);
}

juce::String MarkersClipboard::quoteLabel(const juce::String &label) {
  // A label that reads as a number is quoted, so that no markers text is ever all numbers and a
  // notes text is never taken for one.
  const bool bare = !label.containsAnyOf(" \t\r\n") && !label.startsWithChar('"') && !isPlainNumber(label);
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
