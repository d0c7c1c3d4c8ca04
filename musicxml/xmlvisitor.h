// Visitors of element trees: start and end visits dispatched to handlers by element name.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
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
  // Element names of one vocabulary differ early, late or in length: hashing those three spares a
  // hash of every byte on each of the many visits. Equal hashes are told apart by comparison.
  struct NameHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const {
      if (s.empty()) return 0;
      return s.size() * 1031u + static_cast<unsigned char>(s[0]) * 131u +
             static_cast<unsigned char>(s.back()) * 7u + static_cast<unsigned char>(s[s.size() / 2]);
    }
  };
  using Table = std::unordered_map<std::string, std::vector<Handler>, NameHash, std::equal_to<>>;
  static void run(const Table &table, const xmlelement &element);

  Table starts_;
  Table ends_;
};

}  // namespace musicxml
