// Browsers that drive a visitor over an element tree: in document order, and in performance
// order with each part's repeats, endings and jumps played out.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "musicxml/xmlvisitor.h"

namespace musicxml {

// Visits an element and everything below it in document order: start, children, end.
// Walks without recursion, so nesting depth is no risk. Holds the visitor, does not own it.
class tree_browser {
 public:
  explicit tree_browser(xmlvisitor &visitor) : visitor_(visitor) {}
  virtual ~tree_browser() = default;

  virtual void browse(const xmlelement &element);

 protected:
  xmlvisitor &visitor_;
};

// Visits a partwise score: the root and every child as the tree browser does, except that the
// measures of each part are visited in performance order, one order for every part (see
// performanceOrder of the parts).
class unrolled_xml_tree_browser : public tree_browser {
 public:
  using tree_browser::tree_browser;

  void browse(const xmlelement &root) override;
};

/// Longest repeat honoured; larger "times" values are read as this many.
constexpr int kMaxRepeatTimes = 64;

/// The part's measures (its "measure" children, counted from 0) in the order they are played:
/// backward repeats taken "times" times (default 2), numbered endings taken on their passes,
/// and the sound attributes played out: dacapo and dalsegno jump back once (to the start, or
/// to the segno of the same name, else any segno), after which repeats are no longer taken,
/// endings that close with a backward repeat are passed over, fine ends the part and tocoda
/// jumps to the coda of the same name (else any coda). Jumps act at the end of their measure.
std::vector<int> performanceOrder(const xmlelement &part);
/// The same order for the measures of a score's parts, measure i of every part played together:
/// the marks of measure i are those of any part, since a score writes its directions once, as a
/// rule in its top part, for all of them.
std::vector<int> performanceOrder(const std::vector<xmlelement> &parts);

// What one measure says about the road through the part: read from its barline children (repeat,
// ending, sound), its sound children and its direction children's sound children, in document
// order. The readers below take an xmlelement or an xmlnode.
struct MeasureMarks {
  bool forwardRepeat = false;
  int backwardTimes = 0;  // 0: no backward repeat
  bool endingStart = false;
  std::vector<int> endingNumbers;  // empty with endingStart: every pass
  bool endingStop = false;
  bool hasSegno = false, hasCoda = false, hasToCoda = false, hasDalSegno = false;
  std::string segno, coda, tocoda, dalsegno;
  bool fine = false;
  bool dacapo = false;
};

std::vector<int> parseEndingNumbers(std::string_view s);

template <class Element>
void readSoundMarks(const Element &s, MeasureMarks &m) {
  if (s.hasAttribute("segno")) m.hasSegno = true, m.segno = s.attribute("segno");
  if (s.hasAttribute("coda")) m.hasCoda = true, m.coda = s.attribute("coda");
  if (s.hasAttribute("tocoda")) m.hasToCoda = true, m.tocoda = s.attribute("tocoda");
  if (s.hasAttribute("dalsegno")) m.hasDalSegno = true, m.dalsegno = s.attribute("dalsegno");
  if (s.hasAttribute("fine")) m.fine = true;
  if (s.attribute("dacapo") == "yes") m.dacapo = true;
}

template <class Element>
void readRepeatMarks(const Element &b, MeasureMarks &m) {
  if (b.attribute("direction") == "forward") m.forwardRepeat = true;
  if (b.attribute("direction") == "backward") {
    int times = b.intAttribute("times", 2);
    m.backwardTimes = times < 1 ? 2 : std::min(times, kMaxRepeatTimes);
  }
}

template <class Element>
void readEndingMarks(const Element &b, MeasureMarks &m) {
  std::string_view type = b.attribute("type");
  if (type == "start") {
    m.endingStart = true;
    m.endingNumbers = parseEndingNumbers(b.attribute("number"));
  } else if (type == "stop" || type == "discontinue") {
    m.endingStop = true;
  }
}

/// Adds the marks of one measure in another part: any part's mark counts; a label or ending
/// numbers are the first part's that gives them.
void mergeMarks(MeasureMarks &into, const MeasureMarks &m);
/// The order of measures with these marks (see performanceOrder of the parts).
std::vector<int> performanceOrder(const std::vector<MeasureMarks> &marks);

}  // namespace musicxml
