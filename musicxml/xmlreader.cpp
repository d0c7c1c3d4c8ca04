// Element trees over pugixml: reading, and the handle that hides pugixml from the visitors.
#include "musicxml/xmlreader.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <pugixml.hpp>
#include <string>

namespace musicxml {

namespace {

pugi::xml_node wrap(pugi::xml_node_struct *node) { return pugi::xml_node(node); }

xmlelement firstElementFrom(pugi::xml_node node) {
  while (node && node.type() != pugi::node_element) node = node.next_sibling();
  return xmlelement(node.internal_object());
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Values are read by the thousand: a loop, where searching for a set of blanks costs a library
// call per character.
std::string_view trim(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && isBlank(s[b])) ++b;
  while (e > b && isBlank(s[e - 1])) --e;
  return s.substr(b, e - b);
}

// A score file starts with '<' after blanks and an optional byte-order mark; anything else is
// turned away before the whole file is loaded (the readers after us get binary files too).
bool looksLikeXml(const char *path) {
  FILE *f = std::fopen(path, "rb");
  if (!f) return false;
  unsigned char head[64];
  size_t n = std::fread(head, 1, sizeof head, f);
  std::fclose(f);
  size_t i = 0;
  if (n >= 2 && ((head[0] == 0xFE && head[1] == 0xFF) || (head[0] == 0xFF && head[1] == 0xFE)))
    return true;  // UTF-16 text: pugixml converts it
  if (n >= 3 && head[0] == 0xEF && head[1] == 0xBB && head[2] == 0xBF) i = 3;
  while (i < n && (head[i] == ' ' || head[i] == '\t' || head[i] == '\r' || head[i] == '\n')) ++i;
  return i < n && head[i] == '<';
}

}  // namespace

int parseInt(std::string_view text, int fallback) {
  // Plain whole numbers, nearly every value of a score, are read here; the rest goes through
  // the number reading below with the same result.
  std::string_view t = trim(text);
  size_t i = !t.empty() && (t[0] == '-' || t[0] == '+') ? 1 : 0;
  if (t.size() > i && t.size() - i <= 9) {
    int v = 0;
    size_t k = i;
    while (k < t.size() && t[k] >= '0' && t[k] <= '9') v = v * 10 + (t[k++] - '0');
    if (k == t.size()) return t[0] == '-' ? -v : v;
  }
  double v = parseFloat(t, NAN);
  if (std::isnan(v)) return fallback;
  v = std::trunc(v);
  if (v >= static_cast<double>(INT_MAX)) return INT_MAX;
  if (v <= static_cast<double>(INT_MIN)) return INT_MIN;
  return static_cast<int>(v);
}

double parseFloat(std::string_view text, double fallback) {
  text = trim(text);
  if (text.empty() || text.size() > 64) return fallback;
  char s[65];
  std::memcpy(s, text.data(), text.size());
  s[text.size()] = '\0';
  char *end = nullptr;
  errno = 0;
  double v = std::strtod(s, &end);
  if (end != s + text.size() || !std::isfinite(v)) return fallback;
  return v;
}

std::string_view xmlelement::name() const { return nameData(); }

const char *xmlelement::nameData() const { return node_ ? wrap(node_).name() : ""; }

bool xmlelement::is(const char *elementName) const {
  return node_ && sameName(wrap(node_).name(), elementName);
}

std::string_view xmlelement::text() const {
  if (!node_) return {};
  return trim(wrap(node_).child_value());
}

int xmlelement::intValue(int fallback) const { return parseInt(text(), fallback); }

double xmlelement::floatValue(double fallback) const { return parseFloat(text(), fallback); }

bool xmlelement::hasAttribute(std::string_view attributeName) const {
  if (!node_) return false;
  for (pugi::xml_attribute a : wrap(node_).attributes())
    if (attributeName == a.name()) return true;
  return false;
}

std::string_view xmlelement::attribute(std::string_view attributeName) const {
  if (!node_) return {};
  for (pugi::xml_attribute a : wrap(node_).attributes())
    if (attributeName == a.name()) return a.value();
  return {};
}

int xmlelement::intAttribute(std::string_view attributeName, int fallback) const {
  return parseInt(attribute(attributeName), fallback);
}

xmlelement xmlelement::parent() const {
  if (!node_) return {};
  pugi::xml_node p = wrap(node_).parent();
  return p.type() == pugi::node_element ? xmlelement(p.internal_object()) : xmlelement();
}

xmlelement xmlelement::firstChild() const {
  return node_ ? firstElementFrom(wrap(node_).first_child()) : xmlelement();
}

xmlelement xmlelement::nextSibling() const {
  return node_ ? firstElementFrom(wrap(node_).next_sibling()) : xmlelement();
}

xmlelement xmlelement::child(std::string_view childName) const {
  for (xmlelement c = firstChild(); c; c = c.nextSibling())
    if (c.name() == childName) return c;
  return {};
}

struct xmltree::Document {
  pugi::xml_document doc;
};

xmltree::xmltree(std::unique_ptr<Document> document) : document_(std::move(document)) {}
xmltree::~xmltree() = default;

xmlelement xmltree::root() const { return xmlelement(document_->doc.document_element().internal_object()); }

std::vector<xmlelement> xmltree::openElements() const {
  std::vector<xmlelement> open;
  if (!damaged()) return open;
  // The parser builds in document order, so what it had not closed is the chain of last children.
  for (pugi::xml_node n = document_->doc.document_element(); n; n = n.last_child()) {
    while (n && n.type() != pugi::node_element) n = n.previous_sibling();
    if (!n) break;
    open.push_back(xmlelement(n.internal_object()));
  }
  return open;
}

// A tree of the parse, when its document element was read; a parse that stopped part way keeps
// what it built before (pugixml leaves it in place) and says why.
std::unique_ptr<xmltree> xmlreader::finish(std::unique_ptr<xmltree::Document> document,
                                           const pugi::xml_parse_result &r) {
  if (!document->doc.document_element()) return nullptr;
  std::unique_ptr<xmltree> tree(new xmltree(std::move(document)));
  if (!r) {
    tree->damage_ = r.description();
    tree->damageOffset_ = static_cast<long long>(r.offset);
  }
  return tree;
}

std::unique_ptr<xmltree> xmlreader::readFile(const char *path) {
  if (!path || !looksLikeXml(path)) return nullptr;
  try {
    auto document = std::make_unique<xmltree::Document>();
    pugi::xml_parse_result r = document->doc.load_file(path, pugi::parse_default, pugi::encoding_auto);
    if (r.status == pugi::status_file_not_found || r.status == pugi::status_io_error ||
        r.status == pugi::status_out_of_memory)
      return nullptr;
    return finish(std::move(document), r);
  } catch (const std::bad_alloc &) {
    return nullptr;
  }
}

std::unique_ptr<xmltree> xmlreader::readString(std::string_view text) {
  try {
    auto document = std::make_unique<xmltree::Document>();
    pugi::xml_parse_result r =
        document->doc.load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_auto);
    if (r.status == pugi::status_out_of_memory) return nullptr;
    return finish(std::move(document), r);
  } catch (const std::bad_alloc &) {
    return nullptr;
  }
}

}  // namespace musicxml
