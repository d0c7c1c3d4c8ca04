// Start and end visits dispatched by element name.
#include "musicxml/xmlvisitor.h"

#include <utility>

namespace musicxml {

void xmlvisitor::run(const Table &table, const xmlelement &element) {
  const char *name = element.nameData();
  for (const Entry &e : table[static_cast<unsigned char>(name[0]) & 31u]) {
    if (!sameName(e.name.c_str(), name)) continue;
    for (const Handler &h : e.handlers) h(element);
    return;
  }
}

void xmlvisitor::add(Table &table, std::string_view elementName, Handler handler) {
  std::vector<Entry> &bucket =
      table[elementName.empty() ? 0 : static_cast<unsigned char>(elementName[0]) & 31u];
  for (Entry &e : bucket)
    if (e.name == elementName) {
      e.handlers.push_back(std::move(handler));
      return;
    }
  bucket.push_back(Entry{std::string(elementName), {std::move(handler)}});
}

void xmlvisitor::visitStart(const xmlelement &element) { run(starts_, element); }

void xmlvisitor::visitEnd(const xmlelement &element) { run(ends_, element); }

void xmlvisitor::onStart(std::string_view elementName, Handler handler) {
  add(starts_, elementName, std::move(handler));
}

void xmlvisitor::onEnd(std::string_view elementName, Handler handler) {
  add(ends_, elementName, std::move(handler));
}

}  // namespace musicxml
