// MusicXML element trees read from files or text, and the element handle the visitors receive.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace pugi {
struct xml_node_struct;
struct xml_parse_result;
}  // namespace pugi

namespace musicxml {

// Handle of one element of a tree; a null handle is false and answers empty values.
// Valid while the tree that made it lives; owns nothing.
class xmlelement {
 public:
  xmlelement() = default;
  explicit xmlelement(pugi::xml_node_struct *node) : node_(node) {}

  explicit operator bool() const { return node_ != nullptr; }
  bool operator==(const xmlelement &other) const { return node_ == other.node_; }

  /// Element name, "" for a null handle.
  std::string_view name() const;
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

  pugi::xml_node_struct *node() const { return node_; }

 private:
  pugi::xml_node_struct *node_ = nullptr;
};

// A parsed document. Owns every element its handles point to.
class xmltree {
 public:
  ~xmltree();
  xmltree(const xmltree &) = delete;
  xmltree &operator=(const xmltree &) = delete;

  /// The document element (score-partwise for a score).
  xmlelement root() const;

  /// True when the text stopped being well-formed XML part way: the tree holds what came before.
  bool damaged() const { return !damage_.empty(); }
  /// What went wrong, "" for a sound document.
  const std::string &damage() const { return damage_; }
  /// Byte offset where reading stopped (in the text as read, after any encoding conversion).
  long long damageOffset() const { return damageOffset_; }
  /// The elements that were still open where reading stopped, outermost first (empty when sound).
  /// The last of them may have been complete, cut at a tag boundary.
  std::vector<xmlelement> openElements() const;

 private:
  friend class xmlreader;
  struct Document;
  explicit xmltree(std::unique_ptr<Document> document);
  std::unique_ptr<Document> document_;
  std::string damage_;
  long long damageOffset_ = 0;
};

// Reads documents. A file or text whose document element was read gives a tree, also when the
// text stops being well-formed after it (the tree then holds what came before, damaged() says
// so); anything else gives no tree. Nothing is posted. Throws nothing.
class xmlreader {
 public:
  /// The tree of the file, or null. The caller owns the tree.
  std::unique_ptr<xmltree> readFile(const char *path);
  /// The tree of the text, or null. The caller owns the tree.
  std::unique_ptr<xmltree> readString(std::string_view text);

 private:
  static std::unique_ptr<xmltree> finish(std::unique_ptr<xmltree::Document> document,
                                         const pugi::xml_parse_result &result);
};

/// Whether two element names are the same. Names are short: compared in line, without a library
/// call for each of the many comparisons a walk makes.
inline bool sameName(const char *a, const char *b) {
  while (*a && *a == *b) ++a, ++b;
  return *a == *b;
}

/// Text as a number the way element values are read: blanks around it allowed, a fraction cut
/// off and the result kept within int; the fallback for anything else.
int parseInt(std::string_view text, int fallback);
/// Text as a number; the fallback for anything but a complete finite number.
double parseFloat(std::string_view text, double fallback);

}  // namespace musicxml
