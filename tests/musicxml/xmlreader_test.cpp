// Element trees: reading files and text, element values, and document-order browsing.
#include "musicxml/xmlreader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "musicxml/xmlbrowser.h"

using namespace musicxml;

namespace {

// TempDir already ends with a path separator.
std::string tempPath(const char *name) { return std::string(::testing::TempDir()) + name; }

// Binary mode writes the bytes unchanged, and the string carries its own length, so zero bytes
// survive. The temporary stream is closed at the end of the statement, which puts the whole file
// on disk before a reader opens it.
void writeFile(const std::string &path, const std::string &bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Records every visit as "<name" and ">name".
class TraceVisitor : public xmlvisitor {
 public:
  // Elements whose names are not listed leave no trace. The handlers hold this pointer, so the
  // visitor must stay where it was built while they are in use.
  explicit TraceVisitor(std::initializer_list<const char *> names) {
    for (const char *n : names) {
      onStart(n, [this](const xmlelement &e) { trace += "<" + std::string(e.name()); });
      onEnd(n, [this](const xmlelement &e) { trace += ">" + std::string(e.name()); });
    }
  }
  std::string trace;
};

}  // namespace

TEST(XmlReader, ReadsFilesWithDoctypeAndKeepsWhatCameBeforeDamage) {
  // A tree results as soon as one element has been opened, however the text ends. The list of open
  // elements runs from the outermost inwards, and a tag cut short counts with the letters read so
  // far: "<no" is listed as "no". In "<a><b></a></b>" reading stops at </a>, where a and b are
  // both still open.
  struct Case {
    const char *what;
    std::string bytes;
    const char *root;  // "" for no tree
    const char *open;  // elements open where a damaged text stopped, "" for a sound one
  } cases[] = {
      {"doctype and declaration",
       "<?xml version=\"1.0\"?>\n<!DOCTYPE score-partwise PUBLIC \"-//x//DTD y//EN\" \"z.dtd\">\n"
       "<score-partwise version=\"3.1\"><part-list/></score-partwise>",
       "score-partwise", ""},
      {"byte-order mark", "\xEF\xBB\xBF<score-partwise/>", "score-partwise", ""},
      {"unclosed element", "<score-partwise><part><measure/>", "score-partwise",
       "score-partwise part measure"},
      {"cut inside a tag", "<score-partwise><part><measure><no", "score-partwise",
       "score-partwise part measure no"},
      {"mismatched tags", "<a><b></a></b>", "a", "a b"},
      {"cut in the declaration", "<?xml version=\"1.0\"?><!DOCTYPE score-part", "", ""},
      {"empty file", "", "", ""},
      {"only blanks and a comment", "  <!-- nothing -->  ", "", ""},
      {"binary", std::string("MThd\0\0\0\6\0\0\0\1\1\x80", 14), "", ""},
  };
  // One reader serves every case, so a damaged file must leave nothing behind that affects the
  // next one.
  xmlreader reader;
  for (const Case &c : cases) {
    std::string path = tempPath("xmlreader_case.xml");
    writeFile(path, c.bytes);
    auto tree = reader.readFile(path.c_str());
    // An empty expected root stands for no tree.
    ASSERT_EQ(tree != nullptr, *c.root != 0) << c.what;
    std::remove(path.c_str());
    if (!tree) continue;
    EXPECT_EQ(tree->root().name(), c.root) << c.what << ": the root is the document element";
    EXPECT_EQ(tree->damaged(), *c.open != 0) << c.what;
    std::string open;
    // Joins the names with single blanks, the form used in the table.
    for (const xmlelement &e : tree->openElements())
      open += (open.empty() ? "" : " ") + std::string(e.name());
    EXPECT_EQ(open, c.open) << c.what;
    if (tree->damaged()) {
      EXPECT_FALSE(tree->damage().empty()) << c.what << ": says why";
      // The offset may equal the size, as when the text simply breaks off at its end.
      EXPECT_LE(tree->damageOffset(), static_cast<long long>(c.bytes.size())) << c.what;
    }
  }
  EXPECT_EQ(reader.readFile(tempPath("no_such_file.xml").c_str()), nullptr) << "a missing file gives no tree";
  EXPECT_EQ(reader.readFile(nullptr), nullptr) << "no path gives no tree";
}

TEST(XmlReader, ElementValuesAndAttributes) {
  auto tree = xmlreader().readString(
      "<r a=\"12\" b=\"x\"><n> 4 </n><f>2.75</f><bad>four</bad><big>99999999999</big>"
      "<!-- c --><m/></r>");
  ASSERT_TRUE(tree);
  xmlelement r = tree->root();
  EXPECT_EQ(r.intAttribute("a"), 12);
  EXPECT_EQ(r.attribute("b"), "x");
  EXPECT_EQ(r.attribute("zz"), "") << "an absent attribute reads empty";
  EXPECT_FALSE(r.hasAttribute("zz"));
  EXPECT_EQ(r.intAttribute("b", -5), -5) << "a non-number attribute gives the fallback";
  EXPECT_EQ(r.child("n").intValue(), 4) << "blanks around a number are allowed";
  EXPECT_EQ(r.child("f").intValue(), 2) << "a fraction is cut off";
  EXPECT_DOUBLE_EQ(r.child("f").floatValue(), 2.75);
  EXPECT_EQ(r.child("bad").intValue(7), 7) << "text that is no number gives the fallback";
  // 99999999999 does not fit an int and stops at the largest one, without wrapping round or taking
  // the fallback.
  EXPECT_EQ(r.child("big").intValue(), 2147483647) << "a huge number is kept within int";
  EXPECT_EQ(r.child("f").nextSibling().name(), "bad");
  // The first step leads to big; the second passes the comment and reaches m.
  EXPECT_EQ(r.child("bad").nextSibling().nextSibling().name(), "m") << "comments are not elements";
  EXPECT_FALSE(r.child("missing")) << "a missing child is a null handle";
  // Lookups can thus be chained without testing each step, as the next checks and other tests do.
  EXPECT_EQ(r.child("missing").intValue(3), 3) << "a null handle answers empty values";
  EXPECT_EQ(r.child("n").parent(), r);
  EXPECT_FALSE(r.parent()) << "the document is not an element";
}

// Only one piece of text counts, and blanks around it are cut: "x<b>z</b>y" gives x and not xy,
// and text inside b belongs to b alone. A CDATA section counts as text like the rest, so in the
// sixth case it wins over the y behind it. Text made only of blanks reads as empty.
TEST(XmlReader, AnElementsTextIsTheFirstTextDirectlyBelowIt) {
  struct Case {
    const char *xml;
    const char *rootText;
    const char *childText;  // of the root's first child element, when it has one
  };
  const Case cases[] = {
      {"<a>x</a>", "x", ""},
      {"<a><b/>y</a>", "y", ""},
      {"<a>x<b>z</b>y</a>", "x", "z"},
      {"<a><b>z</b></a>", "", "z"},
      {"<a><![CDATA[ c ]]></a>", "c", ""},
      {"<a><b/><![CDATA[c]]>y</a>", "c", ""},
      {"<a>&lt;3 &amp; more</a>", "<3 & more", ""},
      {"<a> \n </a>", "", ""},
      {"<a><!-- c -->x</a>", "x", ""},
  };
  for (const Case &c : cases) {
    auto tree = xmlreader().readString(c.xml);
    ASSERT_TRUE(tree) << c.xml;
    EXPECT_EQ(tree->root().text(), c.rootText) << c.xml;
    // Where the root has no child element, firstChild is a null handle and its text is empty.
    EXPECT_EQ(tree->root().firstChild().text(), c.childText) << c.xml;
  }
}

TEST(XmlReader, ChildrenSiblingsAndParentsAcrossDepths) {
  auto tree = xmlreader().readString("<r k=\"1\"><a><b><c/></b><d/></a><e f=\"2\" g=\"3\"/>t<h/></r>");
  ASSERT_TRUE(tree);
  const xmlelement r = tree->root();
  // One line per element: name, parent, next sibling, first child.
  std::string shape;
  // A stack in place of recursion. The children are pushed in reverse, so the first child is
  // popped next and the elements come out in document order.
  std::vector<xmlelement> todo{r};
  while (!todo.empty()) {
    xmlelement e = todo.back();
    todo.pop_back();
    // A missing relative is a null handle with an empty name, so "r:,,a" means no parent, no
    // sibling and first child a.
    shape += std::string(e.name()) + ":" + std::string(e.parent().name()) + "," +
             std::string(e.nextSibling().name()) + "," + std::string(e.firstChild().name()) + " ";
    std::vector<xmlelement> children;
    for (xmlelement c = e.firstChild(); c; c = c.nextSibling()) children.push_back(c);
    todo.insert(todo.end(), children.rbegin(), children.rend());
  }
  // The text t between e and h does not show: h is the next sibling of e.
  EXPECT_EQ(shape, "r:,,a a:r,e,b b:a,d,c c:b,, d:a,, e:r,h, h:r,, ");
  EXPECT_EQ(r.attribute("k"), "1") << "the document element keeps its attributes";
  EXPECT_EQ(r.child("e").attribute("g"), "3");
  EXPECT_EQ(r.child("e").intAttribute("f"), 2);
  EXPECT_FALSE(r.child("a").hasAttribute("f")) << "attributes belong to their own element";
  // Within one tree equal names share an id and different names have different ones, so ids can
  // stand in for comparing names.
  EXPECT_EQ(r.child("a").nameId(), tree->root().firstChild().nameId());
  EXPECT_NE(r.child("a").nameId(), r.child("e").nameId());
}

TEST(XmlReader, NumbersReadFromText) {
  struct Case {
    const char *text;
    // -99 is the value of no valid case, so it shows without doubt that the fallback was used.
    int asInt;  // with fallback -99
  };
  // The whole text must be one number, apart from blanks around it: "12a" and "1 2" fall back and
  // are not read as 12 or 1. Fractions are cut towards zero, so -1.9 gives -1, and values outside
  // int stop at its limits. The lowest int is written as a difference because 2147483648 is itself
  // too large for an int.
  const Case cases[] = {
      {"12", 12},
      {" 7\n", 7},
      {"-3", -3},
      {"+4", 4},
      {"0", 0},
      {"-0", 0},
      {"1.9", 1},
      {"-1.9", -1},
      {"1e3", 1000},
      {"123456789", 123456789},
      {"2147483647", 2147483647},
      {"99999999999", 2147483647},
      {"-99999999999", -2147483647 - 1},
      {"", -99},
      {"  ", -99},
      {"-", -99},
      {"+", -99},
      {"12a", -99},
      {"four", -99},
      {"1 2", -99},
      {"--1", -99},
  };
  for (const Case &c : cases) EXPECT_EQ(parseInt(c.text, -99), c.asInt) << "'" << c.text << "'";
}

TEST(XmlVisitor, HandlersFoundByWholeNamesAlsoWhenNamesShareLetters) {
  auto tree = xmlreader().readString("<r><tie/><tied/><ti/><t/><Tie/><tiex/><note/><n/></r>");
  ASSERT_TRUE(tree);
  // The names are registered in another order than they occur in, and the trace must follow the
  // document. The elements ti and tiex have no handler and stay silent.
  TraceVisitor v({"tied", "tie", "t", "Tie", "n", "note"});
  tree_browser(v).browse(tree->root());
  EXPECT_EQ(v.trace, "<tie>tie<tied>tied<t>t<Tie>Tie<note>note<n>n")
      << "a name is no prefix or case variant of another";

  // The handler for y stands between the two for x, to show that it neither runs nor breaks their
  // order.
  struct Ordered : xmlvisitor {
    Ordered() {
      onStart("x", [this](const xmlelement &) { trace += "1"; });
      onStart("y", [this](const xmlelement &) { trace += "y"; });
      onStart("x", [this](const xmlelement &) { trace += "2"; });
    }
    std::string trace;
  } ordered;
  // The tree is a temporary that lives until the end of this statement, which is long enough for
  // the walk.
  tree_browser(ordered).browse(xmlreader().readString("<x/>")->root());
  EXPECT_EQ(ordered.trace, "12") << "handlers of one name run in the order they were registered";
}

TEST(XmlVisitor, OneVisitorOverSeveralTreesAndHandlersAddedBetweenVisits) {
  // The trees number their names in the order they meet them: "a" is 1 in one, 2 in the other.
  auto first = xmlreader().readString("<r><a/><b/></r>");
  auto second = xmlreader().readString("<r><b/><a/></r>");
  ASSERT_TRUE(first && second);
  struct Late : TraceVisitor {
    Late() : TraceVisitor({"a"}) {}
    void addB() {
      onStart("b", [this](const xmlelement &) { trace += "<B"; });
    }
  } v;
  // Going from one tree to the other and back shows that name numbers learnt from one tree are not
  // applied to the next.
  tree_browser(v).browse(first->root());
  tree_browser(v).browse(second->root());
  tree_browser(v).browse(first->root());
  EXPECT_EQ(v.trace, "<a>a<a>a<a>a");
  v.trace.clear();
  v.addB();
  tree_browser(v).browse(first->root());
  // b has a start handler only, so no end is recorded for it.
  EXPECT_EQ(v.trace, "<a>a<B") << "a handler added after a visit is found";
  v.trace.clear();
  // Freeing this tree lets the next one be created at the same address. A visitor that knew trees
  // by address alone would then take the new one for one it had already seen.
  second.reset();
  auto third = xmlreader().readString("<r><b/><a/></r>");
  tree_browser(v).browse(third->root());
  EXPECT_EQ(v.trace, "<B<a>a") << "a tree made where a freed one was is its own";
}

TEST(TreeBrowser, VisitsInDocumentOrderAndSurvivesDeepNesting) {
  auto tree = xmlreader().readString("<a><b><c/></b><d/>text<b/></a>");
  ASSERT_TRUE(tree);
  TraceVisitor v({"a", "b", "c", "d"});
  tree_browser(v).browse(tree->root());
  EXPECT_EQ(v.trace, "<a<b<c>c>b<d>d<b>b>a") << "start, children, end, in document order";

  TraceVisitor only({"b"});
  // child gives the first b. The walk must end with it and not go on to d or the second b, which
  // are its siblings.
  tree_browser(only).browse(tree->root().child("b"));
  EXPECT_EQ(only.trace, "<b>b") << "browsing an inner element stays within it";

  std::string deep;
  // Deep enough that one stack frame per level in reading, walking or freeing the tree could
  // exhaust the stack.
  const int depth = 200000;
  for (int i = 0; i < depth; ++i) deep += "<x>";
  for (int i = 0; i < depth; ++i) deep += "</x>";
  auto deepTree = xmlreader().readString(deep);
  ASSERT_TRUE(deepTree);
  struct Counter : xmlvisitor {
    Counter() {
      onStart("x", [this](const xmlelement &) { ++starts; });
      onEnd("x", [this](const xmlelement &) { ++ends; });
    }
    int starts = 0, ends = 0;
  } counter;
  tree_browser(counter).browse(deepTree->root());
  EXPECT_EQ(counter.starts, depth) << "deep nesting is walked without running out of stack";
  EXPECT_EQ(counter.ends, depth);
}

TEST(UnrolledBrowser, VisitsPartsInPerformanceOrderAndOtherElementsOnce) {
  // The backward repeat in measure 2 has no forward partner, so it returns to the start of the
  // part and gives 1 2 1 2 3.
  auto tree = xmlreader().readString(
      "<score-partwise><part-list><score-part id=\"P1\"/></part-list>"
      "<part id=\"P1\"><measure number=\"1\"/>"
      "<measure number=\"2\"><barline location=\"right\"><repeat direction=\"backward\"/></barline></measure>"
      "<measure number=\"3\"/></part></score-partwise>");
  ASSERT_TRUE(tree);
  struct MeasureTrace : xmlvisitor {
    MeasureTrace() {
      onStart("score-partwise", [this](const xmlelement &) { trace += "<score "; });
      onStart("score-part", [this](const xmlelement &) { trace += "score-part "; });
      onStart("part", [this](const xmlelement &) { trace += "<part "; });
      onStart("measure", [this](const xmlelement &e) { trace += std::string(e.attribute("number")) + " "; });
      onEnd("part", [this](const xmlelement &) { trace += ">part "; });
      onEnd("score-partwise", [this](const xmlelement &) { trace += ">score"; });
    }
    std::string trace;
  } v;
  unrolled_xml_tree_browser(v).browse(tree->root());
  // Measures come twice, but the part's start and end handlers run once around the whole unrolled
  // sequence.
  EXPECT_EQ(v.trace, "<score score-part <part 1 2 1 2 3 >part >score");
}

namespace {

// Records a scan as the document-order walk of the element table would: "<name@depth=text",
// ">name@depth" and ">name@depth!" for an end where a damaged document stopped.
class TraceScanner : public xmlscanner {
 public:
  // Each value is read through the node during the call and stored as text. After "#" comes the
  // integer value, with -7 where the text is no number; a real -7 is still told apart because the
  // text itself is recorded too. "|b" marks the attribute as present even when its value is empty.
  bool scanStart(const xmlnode &e, int depth) override {
    trace.push_back("<" + std::string(e.name()) + "@" + std::to_string(depth) + "=" + std::string(e.text()) +
                    "#" + std::to_string(e.intValue(-7)) + "|" + std::string(e.attribute("a")) +
                    (e.hasAttribute("b") ? "|b" : ""));
    return true;
  }
  void scanEnd(const xmlnode &e, int depth, bool open) override {
    trace.push_back(">" + std::string(e.name()) + "@" + std::to_string(depth) + (open ? "!" : ""));
  }
  std::vector<std::string> trace;
};

// The same trace from the element table: depths by parents, open ends from openElements.
std::vector<std::string> tableTrace(const xmltree &tree) {
  std::vector<std::string> trace;
  // Where the document is sound this list is empty and no end gets the "!" mark.
  const std::vector<xmlelement> open = tree.openElements();
  // Counts the steps up to the root, which has depth 0 as in the scan.
  auto depthOf = [](xmlelement e) {
    int d = 0;
    while ((e = e.parent())) ++d;
    return d;
  };
  xmlelement e = tree.root();
  // The format must match TraceScanner's letter for letter, since the two traces are compared as
  // strings.
  auto start = [&](const xmlelement &x) {
    trace.push_back("<" + std::string(x.name()) + "@" + std::to_string(depthOf(x)) + "=" +
                    std::string(x.text()) + "#" + std::to_string(x.intValue(-7)) + "|" +
                    std::string(x.attribute("a")) + (x.hasAttribute("b") ? "|b" : ""));
  };
  auto end = [&](const xmlelement &x) {
    const bool isOpen = std::find(open.begin(), open.end(), x) != open.end();
    trace.push_back(">" + std::string(x.name()) + "@" + std::to_string(depthOf(x)) + (isOpen ? "!" : ""));
  };
  start(e);
  // Walks without recursion: go down to first children as far as possible, then close elements
  // until one has a next sibling, and go on from there. For <r><x><y/></x><z/></r> this starts r,
  // x, y, ends y and x, starts and ends z, and ends r.
  for (;;) {
    if (xmlelement c = e.firstChild()) {
      start(e = c);
      continue;
    }
    for (;;) {
      end(e);
      // Tested before looking for a sibling, so the climb stops at the root and never reaches the
      // null handle above it.
      if (e == tree.root()) return trace;
      if (xmlelement s = e.nextSibling()) {
        start(e = s);
        break;
      }
      e = e.parent();
    }
  }
}

}  // namespace

// A scan meets the elements the element table holds, in the same order, with the same values,
// and tells which were still open where a damaged document stopped.
TEST(XmlScan, MeetsWhatTheElementTableHolds) {
  const std::string path = tempPath("xmlscan_case.xml");
  // Sound texts are mixed with ones cut inside text, after a start tag and inside a tag. The
  // number cases matter because a scan and the table must agree on fallback, limits and cut
  // fractions. In "<n><x/>8</n>" the text stands behind a child and must still be known when the
  // start of n is reported.
  const char *cases[] = {
      "<r a=\"1\"><x b=\"\">t<y/></x><z> <w a=\"2\">  text </w>after</z></r>",
      "<?xml version=\"1.0\"?><r>lead<x><y><z>deep</z></y></x>tail<![CDATA[data]]><x><y/>late text</x></r>",
      "<r><x><y>1</y><y>2",
      "<r><x a=\"1\"><y>1</y><note><pitch>",
      "<r><n> 42 </n><n>-7</n><n>+3</n><n>-</n><n>123456789</n><n>1234567890</n><n>99999999999</n><n>1.9</n>"
      "<n>-2.5e1</n><n>4x</n><n>\t\n5\r\n</n><n>0012</n><n><x/>8</n><n>3<x/></n><n>--1</n><n>+</n></r>",
      "<r><x><y>1</y></x><x b",
      "<r/>",
  };
  for (const char *text : cases) {
    writeFile(path, text);
    // With false as second argument the file is read without building the element table: the
    // root's name is known, but root() is a null handle until the table is asked for.
    std::unique_ptr<xmltree> scanned = xmlreader().readFile(path.c_str(), false);
    ASSERT_TRUE(scanned) << text;
    EXPECT_STREQ(scanned->rootName(), "r");
    EXPECT_FALSE(scanned->root()) << "no element table asked for";
    TraceScanner scanner;
    scanned->scan(scanner);
    // A second, separate read with the table gives the expected trace, so the scanned tree is not
    // compared with itself.
    std::unique_ptr<xmltree> table = xmlreader().readFile(path.c_str());
    ASSERT_TRUE(table);
    EXPECT_EQ(scanner.trace, tableTrace(*table)) << text;
    // Building the table after a scan must give the same elements as building it on reading,
    // including which of them were left open.
    scanned->buildElementTable();
    EXPECT_EQ(tableTrace(*scanned), tableTrace(*table)) << text << ": the table built afterwards";
  }
  std::remove(path.c_str());
}
