// Start and end visits dispatched by element name.
#include "musicxml/xmlvisitor.h"

#include <utility>

namespace musicxml {

// Keeps handlers by element name, one table for starts and one for ends. The first visit of a name
// in a tree searches the table and remembers the entry, or null, under the name's number; later
// visits skip the search. Only the address of this entry matters, as the mark of a name not yet
// searched.
const xmlvisitor::Entry xmlvisitor::kUnresolved{};

void xmlvisitor::run(const Table &table, Resolved &resolved, const xmlelement &element) {
  const xmltree *tree = element.tree();
  if (!tree) return;
  // A tree's serial is never 0, so a fresh Resolved always gets filled here.
  if (resolved.treeSerial != tree->serial()) {
    resolved.treeSerial = tree->serial();
    resolved.byName.assign(tree->nameCount(), &kUnresolved);
  }
  // A reference, so the result found below stays in byName.
  const Entry *&entry = resolved.byName[element.nameId()];
  if (entry == &kUnresolved) {
    entry = nullptr;
    const char *name = element.nameData();
    // 'n' is 110, and 110 & 31 gives bucket 14, shared with 'N' (78).
    for (const Entry &e : table[static_cast<unsigned char>(name[0]) & 31u])
      if (sameName(e.name.c_str(), name)) {
        entry = &e;
        break;
      }
  }
  if (entry)
    for (const Handler &h : entry->handlers) h(element);
}

void xmlvisitor::add(Table &table, std::string_view elementName, Handler handler) {
  // The empty name's bucket 0 is also where run's terminating zero leads.
  std::vector<Entry> &bucket =
      table[elementName.empty() ? 0 : static_cast<unsigned char>(elementName[0]) & 31u];
  for (Entry &e : bucket)
    if (e.name == elementName) {
      e.handlers.push_back(std::move(handler));
      return;
    }
  bucket.push_back(Entry{std::string(elementName), {std::move(handler)}});
}

void xmlvisitor::visitStart(const xmlelement &element) { run(starts_, startsResolved_, element); }

void xmlvisitor::visitEnd(const xmlelement &element) { run(ends_, endsResolved_, element); }

// A new handler may move the entries: what was resolved is forgotten.
void xmlvisitor::onStart(std::string_view elementName, Handler handler) {
  add(starts_, elementName, std::move(handler));
  startsResolved_ = Resolved();
}

void xmlvisitor::onEnd(std::string_view elementName, Handler handler) {
  add(ends_, elementName, std::move(handler));
  // Also drops remembered nulls, which would hide a handler added after its name was visited.
  endsResolved_ = Resolved();
}

}  // namespace musicxml
