// MusicXML element trees read from files or text, and the element handle the visitors receive.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace musicxml {

class xmltree;

// One element as a scan of a document meets it (see xmltree::scan), read straight from the
// parsed document: valid during the scan's call only; owns nothing. Its values read as those of
// the xmlelement of the same element.
class xmlnode {
 public:
  /// Made by the reader's scan from the parser's node and its name.
  xmlnode(void *node, const char *name) : node_(node), name_(name) {}
  /// Element name.
  const char *name() const { return name_; }
  /// Text of the element's first text child, blanks around it removed; "" when none.
  std::string_view text() const;
  int intValue(int fallback = 0) const;
  double floatValue(double fallback = 0.0) const;
  bool hasAttribute(std::string_view attributeName) const;
  /// Attribute value, "" when absent.
  std::string_view attribute(std::string_view attributeName) const;
  int intAttribute(std::string_view attributeName, int fallback = 0) const;

 private:
  int readInt(const char *text, int fallback) const;

  void *node_;
  const char *name_;
};

// Receives a scan: every element in document order, its start before its children and, when
// scanStart asks for it, its end after them. depth: 0 for the document element. open: the element
// was still open where a damaged document stopped (the ends of the open elements come last,
// innermost first).
class xmlscanner {
 public:
  virtual ~xmlscanner() = default;
  /// Returns whether the element's end is wanted.
  virtual bool scanStart(const xmlnode &element, int depth) = 0;
  virtual void scanEnd(const xmlnode &element, int depth, bool open) = 0;
};

// Handle of one element of a tree; a null handle is false and answers empty values.
// Valid while the tree that made it lives; owns nothing.
class xmlelement {
 public:
  xmlelement() = default;
  xmlelement(const xmltree *tree, uint32_t index) : tree_(tree), index_(index) {}

  explicit operator bool() const { return tree_ != nullptr; }
  bool operator==(const xmlelement &other) const { return tree_ == other.tree_ && index_ == other.index_; }

  /// Element name, "" for a null handle.
  std::string_view name() const { return nameData(); }
  /// Element name as stored, "" for a null handle: for comparisons that need no length.
  const char *nameData() const;
  /// Whether the element has that name; false for a null handle.
  bool is(const char *elementName) const;
  /// Text of the element's first text child, blanks around it removed; "" when none.
  std::string_view text() const;
  /// The element's text as an integer (a fraction is cut off); the fallback when it is no number.
  int intValue(int fallback = 0) const;
  /// The element's text as a number; the fallback when it is no number.
  double floatValue(double fallback = 0.0) const;

  bool hasAttribute(std::string_view attributeName) const;
  /// Attribute value, "" when absent.
  std::string_view attribute(std::string_view attributeName) const;
  /// Attribute value as an integer, the fallback when absent or no number.
  int intAttribute(std::string_view attributeName, int fallback = 0) const;

  xmlelement parent() const;
  /// First child element (text and comments are skipped), null when none.
  xmlelement firstChild() const;
  /// Next sibling element, null when none.
  xmlelement nextSibling() const;
  /// First child element with that name, null when none.
  xmlelement child(std::string_view childName) const;

  /// The tree the element belongs to, null for a null handle.
  const xmltree *tree() const { return tree_; }
  /// Number of the element's name in its tree: elements of one tree with equal names have equal
  /// numbers, below the tree's nameCount().
  uint32_t nameId() const;

 private:
  const xmltree *tree_ = nullptr;
  uint32_t index_ = 0;
};

// A parsed document, kept as a table of its elements: a reader of a score visits its measures
// several times over (repeats, jumps), and the table is walked without a call into the parser
// for every step. Owns every element its handles point to, and the text they point into.
class xmltree {
 public:
  ~xmltree();
  xmltree(const xmltree &) = delete;
  xmltree &operator=(const xmltree &) = delete;

  /// The document element (score-partwise for a score). Null until the element table is built.
  xmlelement root() const { return nodes_.empty() ? xmlelement() : xmlelement(this, 0); }

  /// True when the text stopped being well-formed XML part way: the tree holds what came before.
  bool damaged() const { return !damage_.empty(); }
  /// What went wrong, "" for a sound document.
  const std::string &damage() const { return damage_; }
  /// Byte offset where reading stopped (in the text as read, after any encoding conversion).
  long long damageOffset() const { return damageOffset_; }
  /// The elements that were still open where reading stopped, outermost first (empty when sound).
  /// The last of them may have been complete, cut at a tag boundary. Empty until the element table
  /// is built (a scan tells them by its ends).
  std::vector<xmlelement> openElements() const;

  /// Name of the document element, read without the element table.
  const char *rootName() const;
  /// Builds the element table the handles and browsers walk, when it is not built yet (a tree read
  /// with elementTable false).
  void buildElementTable();
  /// Passes every element to the scanner in one pass over the parsed document, without the
  /// element table: for a reader that needs a single pass in document order (see also
  /// scanInLine).
  void scan(xmlscanner &scanner) const;

  /// Size of the text read, in bytes: for a first guess of how much a reader will collect.
  size_t textSize() const { return bytes_; }
  /// How many different element names the tree holds.
  uint32_t nameCount() const { return static_cast<uint32_t>(names_.size()); }
  /// Number that tells this tree from every other one made in the process, never 0.
  uint64_t serial() const { return serial_; }

 private:
  friend class xmlelement;
  friend class xmlreader;
  static constexpr uint32_t kNone = UINT32_MAX;
  // 32 bytes: two to a cache line, for the walks that go over every element.
  struct Node {
    const char *text;                          // the first text below the element, untrimmed; "" when none
    uint32_t nameId;                           // in names_, whose spellings stay in the cache
    uint32_t parent, firstChild, nextSibling;  // kNone when there is none
    uint32_t firstAttribute, attributeCount;   // in attributes_
  };
  struct Attribute {
    const char *name;
    const char *value;
  };
  struct Document;
  class Builder;
  template <class Scanner>
  friend void scanInLine(const xmltree &tree, Scanner &scanner);
  // The parser's document element (a pugi::xml_node_struct), null when none.
  void *documentElement() const;
  explicit xmltree(std::unique_ptr<Document> document);

  std::unique_ptr<Document> document_;
  std::vector<Node> nodes_;  // in document order, the document element first
  std::vector<Attribute> attributes_;
  std::vector<const char *> names_;  // by name number
  uint64_t serial_;
  std::string damage_;
  long long damageOffset_ = 0;
  size_t bytes_ = 0;  // size of the text read, for a first guess of the table's size
  bool tableBuilt_ = false;
};

// Reads documents. A file or text whose document element was read gives a tree, also when the
// text stops being well-formed after it (the tree then holds what came before, damaged() says
// so); anything else gives no tree. Nothing is posted. Throws nothing.
class xmlreader {
 public:
  /// The tree of the file, or null. The caller owns the tree. Without elementTable, the tree's
  /// element table is left to buildElementTable (a reader that only scans never pays for it).
  std::unique_ptr<xmltree> readFile(const char *path, bool elementTable = true);
  /// The tree of the text, or null. The caller owns the tree.
  std::unique_ptr<xmltree> readString(std::string_view text);

 private:
  static std::unique_ptr<xmltree> finish(std::unique_ptr<xmltree::Document> document, size_t bytes,
                                         bool sound, const char *description, long long offset,
                                         bool elementTable);
};

/// Whether two element names are the same. Names are short: compared in line, without a library
/// call for each of the many comparisons a walk makes.
inline bool sameName(const char *a, const char *b) {
  while (*a && *a == *b) ++a, ++b;
  return *a == *b;
}

inline const char *xmlelement::nameData() const {
  return tree_ ? tree_->names_[tree_->nodes_[index_].nameId] : "";
}

inline bool xmlelement::is(const char *elementName) const {
  return tree_ && sameName(tree_->names_[tree_->nodes_[index_].nameId], elementName);
}

inline uint32_t xmlelement::nameId() const { return tree_ ? tree_->nodes_[index_].nameId : 0; }

inline xmlelement xmlelement::parent() const {
  if (!tree_) return {};
  const uint32_t p = tree_->nodes_[index_].parent;
  return p == xmltree::kNone ? xmlelement() : xmlelement(tree_, p);
}

inline xmlelement xmlelement::firstChild() const {
  if (!tree_) return {};
  const uint32_t c = tree_->nodes_[index_].firstChild;
  return c == xmltree::kNone ? xmlelement() : xmlelement(tree_, c);
}

inline xmlelement xmlelement::nextSibling() const {
  if (!tree_) return {};
  const uint32_t s = tree_->nodes_[index_].nextSibling;
  return s == xmltree::kNone ? xmlelement() : xmlelement(tree_, s);
}

/// Text as a number the way element values are read: blanks around it allowed, a fraction cut
/// off and the result kept within int; the fallback for anything else.
int parseInt(std::string_view text, int fallback);
/// Text as a number; the fallback for anything but a complete finite number.
double parseFloat(std::string_view text, double fallback);

}  // namespace musicxml
