// Visitors of element trees: start and end visits dispatched to handlers by element name.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "musicxml/xmlreader.h"

namespace musicxml {

// Base of every visitor. Subclasses register handlers for the element names they care about;
// several handlers of one name run in the order they were registered, so a base class's handler
// (registered in its constructor) runs before its subclass's. Derive virtually so that visitors
// can be combined in one class with one handler table. Owns its handlers; one thread.
class xmlvisitor {
 public:
  using Handler = std::function<void(const xmlelement &)>;

  virtual ~xmlvisitor() = default;

  /// Runs the start handlers registered for the element's name.
  void visitStart(const xmlelement &element);
  /// Runs the end handlers registered for the element's name.
  void visitEnd(const xmlelement &element);

 protected:
  void onStart(std::string_view elementName, Handler handler);
  void onEnd(std::string_view elementName, Handler handler);

 private:
  // Handlers of one element name.
  struct Entry {
    std::string name;
    std::vector<Handler> handlers;
  };
  // Names bucketed by their first letter's low five bits, to find a name's entry among the few
  // that share it.
  using Table = std::array<std::vector<Entry>, 32>;
  // The entries of one tree's element names, by the names' numbers in that tree, found on the
  // first visit of each name: a visit then costs no comparison of names.
  struct Resolved {
    uint64_t treeSerial = 0;
    std::vector<const Entry *> byName;  // kUnresolved until first looked up, null: no handler
  };
  static const Entry kUnresolved;
  static void run(const Table &table, Resolved &resolved, const xmlelement &element);
  static void add(Table &table, std::string_view elementName, Handler handler);

  Table starts_;
  Table ends_;
  Resolved startsResolved_;
  Resolved endsResolved_;
};

}  // namespace musicxml
