// A scan of a parsed document with the scanner's calls made in line: the walk of xmltree::scan
// for a reader whose scanner is known where it scans (the import of a large score makes millions
// of these calls). Brings in pugixml.
#pragma once

#include <cstring>
#include <pugixml.hpp>
#include <type_traits>
#include <vector>

#include "musicxml/xmlreader.h"

namespace musicxml {

namespace scandetail {

// The parser's node behind a handle, copied out rather than asked for: one call less per element.
inline void *handleOf(const pugi::xml_node &node) {
  static_assert(sizeof(pugi::xml_node) == sizeof(void *) && std::is_trivially_copyable_v<pugi::xml_node>);
  void *p;
  std::memcpy(&p, &node, sizeof p);
  return p;
}

// pugixml's own walk, one call per node, turned into starts and ends: an element at some depth
// closes every open element at that depth or deeper. Only the open elements whose ends are wanted
// are kept, most elements of a score have none.
template <class Scanner>
class Walker : public pugi::xml_tree_walker {
 public:
  explicit Walker(Scanner &scanner) : scanner_(scanner) {}

  void run(pugi::xml_node top, bool damaged) {
    const xmlnode e(top.internal_object(), top.name());
    ends_.clear();
    if (scanner_.scanStart(e, 0)) ends_.push_back(End{e, 0});
    top.traverse(*this);
    close(0, damaged);
  }

  bool for_each(pugi::xml_node &node) override {
    const char *name = node.name();
    if (!*name) return true;  // text: read through its element
    const int d = depth() + 1;
    close(d, false);
    const xmlnode e(handleOf(node), name);
    if (scanner_.scanStart(e, d)) ends_.push_back(End{e, d});
    return true;
  }

 private:
  void close(int depth, bool open) {
    while (!ends_.empty() && ends_.back().depth >= depth) {
      const End o = ends_.back();
      ends_.pop_back();
      scanner_.scanEnd(o.element, o.depth, open);
    }
  }

  struct End {
    xmlnode element;
    int depth;
  };
  Scanner &scanner_;
  std::vector<End> ends_;  // open elements whose ends are wanted, outermost first
};

}  // namespace scandetail

/// Passes every element of the tree to the scanner as xmltree::scan does. Scanner has the
/// member functions of xmlscanner (it may be one); a final class has them called in line.
template <class Scanner>
void scanInLine(const xmltree &tree, Scanner &scanner) {
  const pugi::xml_node top(static_cast<pugi::xml_node_struct *>(tree.documentElement()));
  if (top) scandetail::Walker<Scanner>(scanner).run(top, tree.damaged());
}

}  // namespace musicxml
