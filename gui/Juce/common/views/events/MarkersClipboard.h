// The clipboard text of the event views: "insertpoints", then time, cue, label, duration and
// offset of each marker, or onset, pitch and duration of each note, every field after one blank.
// Both views share the keyword, so the codec also tells the two kinds of text apart.
#pragma once

#include <juce_core/juce_core.h>

#include <vector>

/// One marker as the clipboard carries it.
struct MarkerRecord {
  double time = 0.0;
  double cue = -1.0;
  juce::String label;
  double duration = 0.0;
  double offset = 0.0;
};

/// One note as the clipboard carries it.
struct NoteRecord {
  double onset = 0.0;
  double pitch = 0.0;
  double duration = 0.0;
};

/// Pure functions. Numbers are written "%.9g" so that they read back as the values stored; a
/// label holding a blank, opening with a double quote or reading as a number is written in double quotes,
/// with a backslash before a quote or backslash inside, so that it never shifts the fields after it.
class MarkersClipboard {
 public:
  static constexpr const char *keyword = "insertpoints";

  /// The text for these markers, in their order; the keyword alone for none.
  static juce::String encode(const std::vector<MarkerRecord> &markers);
  /// The markers of a clipboard text; false (and nothing read) unless it begins with the keyword.
  /// Fields are read in fives, bare or quoted; a short last record reads its missing numbers as 0
  /// and a missing label as empty; a number field that is no number reads 0.
  static bool decode(const juce::String &text, std::vector<MarkerRecord> &markers);
  /// The text for these notes, in their order; the keyword alone for none.
  static juce::String encodeNotes(const std::vector<NoteRecord> &notes);
  /// The notes of a clipboard text; false (and nothing read) unless it begins with the keyword.
  /// Fields are split at single blanks and read in threes; a field that is no number reads 0, and
  /// a short last group reads its missing fields as 0.
  static bool decodeNotes(const juce::String &text, std::vector<NoteRecord> &notes);
  /// A text of markers: whole records of five fields whose label fields are not all plain
  /// numbers (the markers writer never writes a label as a plain number).
  static bool isMarkersText(const juce::String &text);
  /// A text of notes: whole groups of three fields, every one a plain number.
  static bool isNotesText(const juce::String &text);
  /// A number as the clipboard, configuration texts and the cue field write it.
  static juce::String formatNumber(double value);
  /// A label as the clipboard writes it: bare, or quoted when it would not read back bare.
  static juce::String quoteLabel(const juce::String &label);
};
