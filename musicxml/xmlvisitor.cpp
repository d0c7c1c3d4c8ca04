// Start and end visits dispatched by element name.
#include "musicxml/xmlvisitor.h"

#include <utility>

namespace musicxml {

void xmlvisitor::run(const Table &table, const xmlelement &element) {
  auto it = table.find(element.name());
  if (it == table.end()) return;
  for (const Handler &h : it->second) h(element);
}

void xmlvisitor::visitStart(const xmlelement &element) { run(starts_, element); }

void xmlvisitor::visitEnd(const xmlelement &element) { run(ends_, element); }

void xmlvisitor::onStart(std::string_view elementName, Handler handler) {
  starts_[std::string(elementName)].push_back(std::move(handler));
}

void xmlvisitor::onEnd(std::string_view elementName, Handler handler) {
  ends_[std::string(elementName)].push_back(std::move(handler));
}

}  // namespace musicxml
