// The clipboard codec of the event views.
#include "MarkersClipboard.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

namespace {

// Bytes that are a plain decimal (an optional minus, digits, and a point with or without digits
// after it), as the writers write most numbers.
bool isPlainDecimal(const char *p, size_t n) {
  size_t i = n > 0 && p[0] == '-' ? 1 : 0, digits = 0;
  while (i < n && p[i] >= '0' && p[i] <= '9') ++i, ++digits;
  if (i < n && p[i] == '.' && digits > 0) {
    ++i;
    while (i < n && p[i] >= '0' && p[i] <= '9') ++i;
  }
  return i == n && digits > 0;
}

// Bytes that are a number and nothing else (as the writers write numbers); the byte after them is
// a blank or the string's end, where the number reading stops.
bool isPlainNumber(const char *p, size_t n) {
  if (n == 0 || std::isspace((unsigned char)p[0])) return false;
  if (isPlainDecimal(p, n)) return true;
  char *end = nullptr;
  std::strtod(p, &end);
  return end == p + n;
}

// The number of the field [begin, end), 0 for none, read as JUCE reads a number; a plain decimal,
// which is what the writers write, is read directly (both round correctly), so that a paste of a
// hundred thousand records does not copy each number into a buffer first.
double numberOf(const char *begin, const char *end) {
  if (begin == end) return 0.0;
  if (isPlainDecimal(begin, size_t(end - begin))) {
    double value = 0.0;
    const std::from_chars_result read = std::from_chars(begin, end, value);
    if (read.ec == std::errc() && read.ptr == end) return value;
  }
  return juce::CharacterFunctions::getDoubleValue(juce::CharPointer_UTF8(begin));
}

// The reader's cursor over the text after the keyword, as UTF-8 bytes: blanks, quotes and
// backslashes are single bytes never found inside another character, and a byte cursor keeps a
// long paste linear where character indexes into the text would walk it from the start each time.
struct FieldReader {
  std::string_view text;
  size_t pos;
  // Whether the last field read was written in quotes.
  bool quoted = false;

  bool atEnd() const { return pos >= text.size(); }

  // A field ends at the next blank, which is consumed; a field that opens with a double quote
  // ends at its closing quote, and a backslash takes the next character as it is.
  juce::String next() {
    std::string field;
    step(&field, nullptr, nullptr);
    return juce::String::fromUTF8(field.data(), int(field.size()));
  }
  // The next field's number, read as a text's number is read (0 for none), without copying an
  // unquoted field.
  double nextNumber() {
    if (pos < text.size() && text[pos] == '"') return next().getDoubleValue();
    size_t begin = 0, end = 0;
    step(nullptr, &begin, &end);
    return numberOf(text.data() + begin, text.data() + end);
  }
  // Moves past the next field, copying its text into `field` when given; an unquoted field's
  // bytes are [*begin, *end).
  void step(std::string *field, size_t *begin, size_t *end) {
    const size_t n = text.size();
    quoted = pos < n && text[pos] == '"';
    if (quoted) {
      ++pos;
      while (pos < n && text[pos] != '"') {
        if (text[pos] == '\\' && pos + 1 < n) ++pos;
        if (field) *field += text[pos];
        ++pos;
      }
      if (pos < n) ++pos;  // the closing quote
      if (pos < n && text[pos] == ' ') ++pos;
      if (begin && end) *begin = *end = pos;
      return;
    }
    const size_t blank = text.find(' ', pos);
    const size_t stop = blank == std::string_view::npos ? n : blank;
    if (field) field->assign(text.data() + pos, stop - pos);
    if (begin && end) *begin = pos, *end = stop;
    pos = blank == std::string_view::npos ? n : blank + 1;
  }
};

// The text trimmed at the end, as UTF-8 bytes that `trimmed` keeps (no copy of a long paste), and
// in `start` where the fields begin: after the keyword and the blank that follows it;
// `skipAlways` skips the character after the keyword whatever it is.
std::string_view bodyOf(const juce::String &text, bool skipAlways, size_t &start, juce::String &trimmed) {
  trimmed = text.trimEnd();
  const std::string_view body(trimmed.toRawUTF8(), trimmed.getNumBytesAsUTF8());
  start = std::strlen(MarkersClipboard::keyword);
  if (start < body.size() && (skipAlways || body[start] == ' ')) ++start;
  return body;
}

// How many records of `fields` fields a body holds at most, from its blanks, to reserve for them.
size_t recordsIn(std::string_view body, size_t fields) {
  return size_t(std::count(body.begin(), body.end(), ' ')) / fields + 1;
}

void appendNumber(std::string &out, double value) {
  char buffer[64];
  const int n = std::snprintf(buffer, sizeof buffer, " %.9g", value);
  out.append(buffer, size_t(n > 0 ? std::min(n, int(sizeof buffer) - 1) : 0));
}

// A field that is a number and nothing else.
bool isPlainNumber(const juce::String &field) {
  const std::string s = field.toStdString();
  return isPlainNumber(s.c_str(), s.size());
}

// Whether each field after the keyword is a plain number, read as the markers reader reads them
// (quoted fields never are), field by field to `take(plain)`, until it answers false.
template <typename Take>
void fieldsOf(const juce::String &text, Take take) {
  if (!text.startsWith(MarkersClipboard::keyword)) return;
  size_t start = 0;
  juce::String trimmed;
  const std::string_view body = bodyOf(text, false, start, trimmed);
  FieldReader reader{body, start};
  while (!reader.atEnd()) {
    size_t begin = 0, end = 0;
    reader.step(nullptr, &begin, &end);
    if (!take(!reader.quoted && isPlainNumber(body.data() + begin, end - begin))) return;
  }
}

std::vector<bool> fieldsOf(const juce::String &text) {
  std::vector<bool> fields;
  fieldsOf(text, [&](bool plain) {
    fields.push_back(plain);
    return true;
  });
  return fields;
}

}  // namespace

bool MarkersClipboard::isMarkersText(const juce::String &text) {
  const std::vector<bool> fields = fieldsOf(text);
  if (fields.empty() || fields.size() % 5 != 0) return false;
  bool labelText = false;
  for (size_t i = 0; i < fields.size(); ++i) {
    if (i % 5 == 2)
      labelText = labelText || !fields[i];
    else if (!fields[i])
      return false;
  }
  return labelText;
}

bool MarkersClipboard::isNotesText(const juce::String &text) {
  // Every field a plain number: the first that is not decides, without reading the rest (a
  // markers text has a label among its first three).
  size_t count = 0;
  bool allPlain = true;
  fieldsOf(text, [&](bool plain) {
    ++count;
    allPlain = plain;
    return plain;
  });
  return allPlain && count > 0 && count % 3 == 0;
}

juce::String MarkersClipboard::encodeNotes(const std::vector<NoteRecord> &notes) {
  std::string text(keyword);
  text.reserve(notes.size() * 24 + 16);
  for (const NoteRecord &n : notes) {
    appendNumber(text, n.onset);
    appendNumber(text, n.pitch);
    appendNumber(text, n.duration);
  }
  return juce::String::fromUTF8(text.data(), int(text.size()));
}

bool MarkersClipboard::decodeNotes(const juce::String &text, std::vector<NoteRecord> &notes) {
  notes.clear();
  if (!text.startsWith(keyword)) return false;
  // Line ends and blanks after the last field are no further note.
  size_t pos = 0;
  juce::String trimmed;
  const std::string_view body = bodyOf(text, true, pos, trimmed);
  const size_t n = body.size();
  notes.reserve(recordsIn(body, 3));
  // Each field runs to the next blank, which is consumed; two blanks make an empty field.
  auto next = [&]() {
    const size_t blank = body.find(' ', pos);
    const size_t end = blank == std::string_view::npos ? n : blank;
    const double v = numberOf(body.data() + pos, body.data() + end);
    pos = blank == std::string_view::npos ? n : blank + 1;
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
  std::string text(keyword);
  text.reserve(markers.size() * 40 + 16);
  for (const MarkerRecord &m : markers) {
    appendNumber(text, m.time);
    appendNumber(text, m.cue);
    text += ' ';
    text += quoteLabel(m.label).toStdString();
    appendNumber(text, m.duration);
    appendNumber(text, m.offset);
  }
  return juce::String::fromUTF8(text.data(), int(text.size()));
}

bool MarkersClipboard::decode(const juce::String &text, std::vector<MarkerRecord> &markers) {
  markers.clear();
  if (!text.startsWith(keyword)) return false;
  // Line ends and blanks after the last field are no further record.
  size_t start = 0;
  juce::String trimmed;
  const std::string_view body = bodyOf(text, false, start, trimmed);
  markers.reserve(recordsIn(body, 5));
  FieldReader reader{body, start};
  while (!reader.atEnd()) {
    MarkerRecord m;
    m.time = reader.nextNumber();
    m.cue = reader.atEnd() ? 0.0 : reader.nextNumber();
    m.label = reader.atEnd() ? juce::String() : reader.next();
    m.duration = reader.atEnd() ? 0.0 : reader.nextNumber();
    m.offset = reader.atEnd() ? 0.0 : reader.nextNumber();
    markers.push_back(std::move(m));
  }
  return true;
}
