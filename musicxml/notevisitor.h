// The note visitor: collects what a note element says (kind, pitch, duration, grace, cue, chord,
// ties) for a subclass to act on at the note's end.
#pragma once

#include "musicxml/xmlvisitor.h"

namespace musicxml {

// Fields describe the note being read or the last note read; they are reset at each note start
// and stay valid through the note's end handlers. Owns nothing beyond its fields.
class notevisitor : public virtual xmlvisitor {
 public:
  enum class Kind : unsigned char { None, Pitched, Unpitched, Rest };
  enum Tie { TieNone = 0, TieStart = 1, TieStop = 2 };

  /// True between a note's start and end.
  bool inNote() const { return inNote_; }
  Kind kind() const { return kind_; }
  bool isGrace() const { return grace_; }
  bool isCue() const { return cue_; }
  bool isChord() const { return chord_; }
  /// TieStart and TieStop bits of the note's tie (and tied) elements.
  int tie() const { return tie_; }
  /// Duration in divisions, 0 when the note has none (grace notes).
  int duration() const { return duration_; }
  /// Step letter 'A' to 'G' of a pitched note, 0 otherwise.
  char step() const { return step_; }
  float alter() const { return alter_; }
  int octave() const { return octave_; }
  /// MIDI key of a pitched note, C4 = 60, alter included; -1 for any other note.
  float midiPitch() const;

 protected:
  notevisitor();

 private:
  void reset();

  bool inNote_ = false;
  bool inPitch_ = false;
  Kind kind_ = Kind::None;
  bool grace_ = false;
  bool cue_ = false;
  bool chord_ = false;
  int tie_ = TieNone;
  int duration_ = 0;
  char step_ = 0;
  float alter_ = 0.0f;
  int octave_ = 4;
};

}  // namespace musicxml
