// Browsers that drive a visitor over an element tree: in document order, and in performance
// order with each part's repeats, endings and jumps played out.
#pragma once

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

}  // namespace musicxml
