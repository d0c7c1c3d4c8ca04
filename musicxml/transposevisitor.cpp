// The transposition visitor.
#include "musicxml/transposevisitor.h"

#include <algorithm>

namespace musicxml {

transposevisitor::transposevisitor() {
  onStart("transpose", [this](const xmlelement &) {
    inTranspose_ = true;
    chromatic_ = octaveChange_ = 0;
  });
  onEnd("transpose", [this](const xmlelement &) { inTranspose_ = false; });
  // Values are bounded so that the sum stays a sensible number of semitones.
  onStart("chromatic", [this](const xmlelement &e) {
    if (inTranspose_) chromatic_ = std::clamp(e.intValue(0), -127, 127);
  });
  onStart("octave-change", [this](const xmlelement &e) {
    if (inTranspose_) octaveChange_ = std::clamp(e.intValue(0), -10, 10);
  });
}

}  // namespace musicxml
