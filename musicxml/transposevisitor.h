// The transposition visitor: collects a transpose element's chromatic and octave-change values.
#pragma once

#include "musicxml/xmlvisitor.h"

namespace musicxml {

// Fields describe the transpose element being read or the last one read; reset at its start.
class transposevisitor : public virtual xmlvisitor {
 public:
  int chromatic() const { return chromatic_; }
  int octaveChange() const { return octaveChange_; }
  /// Semitones from written to sounding pitch: octave change × 12 + chromatic.
  int semitones() const { return octaveChange_ * 12 + chromatic_; }

 protected:
  transposevisitor();

 private:
  bool inTranspose_ = false;
  int chromatic_ = 0;
  int octaveChange_ = 0;
};

}  // namespace musicxml
