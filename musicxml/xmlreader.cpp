// Element trees read with pugixml into a table of their elements, and the handle the visitors get.
#include "musicxml/xmlreader.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <new>
#include <pugixml.hpp>
#include <string>
#include <type_traits>

#include "musicxml/xmlscan.h"

namespace musicxml {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Values are read by the thousand: a loop, where searching for a set of blanks costs a library
// call per character.
std::string_view trim(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && isBlank(s[b])) ++b;
  while (e > b && isBlank(s[e - 1])) --e;
  return s.substr(b, e - b);
}

// The same for text the parser ended with a zero, in one pass without measuring it first.
std::string_view trim(const char *s) {
  while (isBlank(*s)) ++s;
  const char *end = s;
  for (const char *p = s; *p; ++p)
    if (!isBlank(*p)) end = p + 1;
  return {s, static_cast<size_t>(end - s)};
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

std::string_view xmlelement::text() const {
  if (!tree_) return {};
  return trim(tree_->nodes_[index_].text);
}

int xmlelement::intValue(int fallback) const { return parseInt(text(), fallback); }

double xmlelement::floatValue(double fallback) const { return parseFloat(text(), fallback); }

bool xmlelement::hasAttribute(std::string_view attributeName) const {
  if (!tree_) return false;
  const xmltree::Node &n = tree_->nodes_[index_];
  for (uint32_t i = 0; i < n.attributeCount; ++i)
    if (attributeName == tree_->attributes_[n.firstAttribute + i].name) return true;
  return false;
}

std::string_view xmlelement::attribute(std::string_view attributeName) const {
  if (!tree_) return {};
  const xmltree::Node &n = tree_->nodes_[index_];
  for (uint32_t i = 0; i < n.attributeCount; ++i) {
    const xmltree::Attribute &a = tree_->attributes_[n.firstAttribute + i];
    if (attributeName == a.name) return a.value;
  }
  return {};
}

int xmlelement::intAttribute(std::string_view attributeName, int fallback) const {
  return parseInt(attribute(attributeName), fallback);
}

xmlelement xmlelement::child(std::string_view childName) const {
  for (xmlelement c = firstChild(); c; c = c.nextSibling())
    if (c.name() == childName) return c;
  return {};
}

struct xmltree::Document {
  pugi::xml_document doc;
};

namespace {
std::atomic<uint64_t> lastSerial{0};
}  // namespace

xmltree::xmltree(std::unique_ptr<Document> document)
    : document_(std::move(document)), serial_(++lastSerial) {}
xmltree::~xmltree() = default;

std::vector<xmlelement> xmltree::openElements() const {
  std::vector<xmlelement> open;
  if (!damaged()) return open;
  // The parser builds in document order, so what it had not closed is the chain of last children.
  for (uint32_t n = nodes_.empty() ? kNone : 0; n != kNone;) {
    open.push_back(xmlelement(this, n));
    uint32_t last = kNone;
    for (uint32_t c = nodes_[n].firstChild; c != kNone; c = nodes_[c].nextSibling) last = c;
    n = last;
  }
  return open;
}

// Fills a tree's element table from the parsed document in one pass of pugixml's own walk, which
// costs one call per node where stepping through the tree by its accessors costs several. The
// document is parsed with text embedded in its element where it comes first, and without
// comments or processing instructions: every nameless node under an element is text.
class xmltree::Builder : public pugi::xml_tree_walker {
 public:
  explicit Builder(xmltree &tree) : tree_(tree) {}

  // bytes: the size of the text, for a first guess of the table's size.
  void build(size_t bytes) {
    pugi::xml_node top = tree_.document_->doc.document_element();
    if (!top) return;
    // An element takes a dozen bytes or more; what is reserved and not used is never touched.
    tree_.nodes_.reserve(std::min<size_t>(bytes / 16, size_t{1} << 24));
    tree_.attributes_.reserve(std::min<size_t>(bytes / 64, size_t{1} << 22));
    add(top, intern(top.name()), kNone);
    open_.assign(1, 0);
    last_.assign(1, kNone);
    top.traverse(*this);
  }

  bool for_each(pugi::xml_node &node) override {
    const char *name = node.name();
    const size_t d = static_cast<size_t>(depth());  // 0 under the document element
    const uint32_t parent = open_[d];
    if (!*name) {
      Node &p = tree_.nodes_[parent];
      if (!*p.text) p.text = node.value();
      return true;
    }
    const uint32_t index = add(node, intern(name), parent);
    if (last_[d] == kNone)
      tree_.nodes_[parent].firstChild = index;
    else
      tree_.nodes_[last_[d]].nextSibling = index;
    last_[d] = index;
    open_.resize(d + 1);
    last_.resize(d + 1);
    open_.push_back(index);
    last_.push_back(kNone);
    return true;
  }

 private:
  uint32_t add(const pugi::xml_node &node, uint32_t id, uint32_t parent) {
    const uint32_t index = static_cast<uint32_t>(tree_.nodes_.size());
    const uint32_t firstAttribute = static_cast<uint32_t>(tree_.attributes_.size());
    for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute())
      tree_.attributes_.push_back(Attribute{a.name(), a.value()});
    tree_.nodes_.push_back(Node{node.value(), id, parent, kNone, kNone, firstAttribute,
                                static_cast<uint32_t>(tree_.attributes_.size()) - firstAttribute});
    return index;
  }

  // The number of the name; a score uses a few dozen names, looked up among those sharing the
  // first letter.
  uint32_t intern(const char *name) {
    std::vector<uint32_t> &bucket = buckets_[static_cast<unsigned char>(name[0]) & 31u];
    for (uint32_t id : bucket)
      if (sameName(tree_.names_[id], name)) return id;
    const uint32_t id = static_cast<uint32_t>(tree_.names_.size());
    tree_.names_.push_back(name);
    bucket.push_back(id);
    return id;
  }

  xmltree &tree_;
  std::vector<uint32_t> open_;  // open element at each depth, the document element first
  std::vector<uint32_t> last_;  // last child so far of each open element
  std::array<std::vector<uint32_t>, 32> buckets_;
};

const char *xmltree::rootName() const { return document_->doc.document_element().name(); }

void xmltree::buildElementTable() {
  if (tableBuilt_) return;
  tableBuilt_ = true;
  Builder(*this).build(bytes_);
}

namespace {
pugi::xml_node nodeOf(void *node) { return pugi::xml_node(static_cast<pugi::xml_node_struct *>(node)); }
}  // namespace

// As the element table keeps it: the element's own text (parsed into it when it comes first),
// else its first text child.
std::string_view xmlnode::text() const {
  const pugi::xml_node n = nodeOf(node_);
  const char *t = n.value();
  if (!*t)
    for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling())
      if (!*c.name() && *c.value()) {
        t = c.value();
        break;
      }
  return trim(t);
}

// Nearly every value of a score is a plain whole number of its own: read in place, the rest as
// parseInt reads it.
int xmlnode::intValue(int fallback) const {
  const char *t = nodeOf(node_).value();
  // Digits alone, the most common of all.
  unsigned v = static_cast<unsigned>(static_cast<unsigned char>(*t)) - '0';
  if (v < 10) {
    const char *d = t + 1;
    for (unsigned c; (c = static_cast<unsigned>(static_cast<unsigned char>(*d)) - '0') < 10 && d - t < 9; ++d)
      v = v * 10 + c;
    if (!*d) return static_cast<int>(v);
  }
  return readInt(t, fallback);
}

int xmlnode::readInt(const char *t, int fallback) const {
  while (isBlank(*t)) ++t;
  const bool negative = *t == '-';
  const char *digits = t + (*t == '-' || *t == '+');
  const char *d = digits;
  int v = 0;
  while (*d >= '0' && *d <= '9' && d - digits < 9) v = v * 10 + (*d++ - '0');
  const char *end = d;
  while (isBlank(*end)) ++end;
  if (d > digits && !*end && !(*d >= '0' && *d <= '9')) return negative ? -v : v;
  return parseInt(text(), fallback);
}

double xmlnode::floatValue(double fallback) const { return parseFloat(text(), fallback); }

bool xmlnode::hasAttribute(std::string_view attributeName) const {
  for (pugi::xml_attribute a = nodeOf(node_).first_attribute(); a; a = a.next_attribute())
    if (attributeName == a.name()) return true;
  return false;
}

std::string_view xmlnode::attribute(std::string_view attributeName) const {
  for (pugi::xml_attribute a = nodeOf(node_).first_attribute(); a; a = a.next_attribute())
    if (attributeName == a.name()) return a.value();
  return {};
}

int xmlnode::intAttribute(std::string_view attributeName, int fallback) const {
  return parseInt(attribute(attributeName), fallback);
}

void *xmltree::documentElement() const { return document_->doc.document_element().internal_object(); }

void xmltree::scan(xmlscanner &scanner) const { scanInLine(*this, scanner); }

// A tree of the parse, when its document element was read; a parse that stopped part way keeps
// what it built before (pugixml leaves it in place) and says why.
std::unique_ptr<xmltree> xmlreader::finish(std::unique_ptr<xmltree::Document> document, size_t bytes,
                                           bool sound, const char *description, long long offset,
                                           bool elementTable) {
  if (!document->doc.document_element()) return nullptr;
  std::unique_ptr<xmltree> tree(new xmltree(std::move(document)));
  tree->bytes_ = bytes;
  if (elementTable) tree->buildElementTable();
  if (!sound) {
    tree->damage_ = description;
    tree->damageOffset_ = offset;
  }
  return tree;
}

namespace {
const unsigned kParseOptions = pugi::parse_default | pugi::parse_embed_pcdata;
}  // namespace

std::unique_ptr<xmltree> xmlreader::readFile(const char *path, bool elementTable) {
  if (!path || !looksLikeXml(path)) return nullptr;
  try {
    auto document = std::make_unique<xmltree::Document>();
    pugi::xml_parse_result r = document->doc.load_file(path, kParseOptions, pugi::encoding_auto);
    if (r.status == pugi::status_file_not_found || r.status == pugi::status_io_error ||
        r.status == pugi::status_out_of_memory)
      return nullptr;
    std::error_code ignored;
    const auto bytes = std::filesystem::file_size(path, ignored);
    return finish(std::move(document), ignored ? 0 : static_cast<size_t>(bytes), bool(r), r.description(),
                  static_cast<long long>(r.offset), elementTable);
  } catch (const std::bad_alloc &) {
    return nullptr;
  }
}

std::unique_ptr<xmltree> xmlreader::readString(std::string_view text) {
  try {
    auto document = std::make_unique<xmltree::Document>();
    pugi::xml_parse_result r =
        document->doc.load_buffer(text.data(), text.size(), kParseOptions, pugi::encoding_auto);
    if (r.status == pugi::status_out_of_memory) return nullptr;
    return finish(std::move(document), text.size(), bool(r), r.description(),
                  static_cast<long long>(r.offset), true);
  } catch (const std::bad_alloc &) {
    return nullptr;
  }
}

}  // namespace musicxml
