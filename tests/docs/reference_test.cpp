// The reference in docs/ against the classes the modules register: docs/classes.md is made from the
// registry (messages, attributes with their metadata and a new object's values) and must be what
// the code makes now; every message a patch can send must be described on its class's page.
// RIXA_UPDATE_DOCS=1 writes docs/classes.md again instead of failing on it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "host/host.h"
#include "host/patcher.h"
#include "host/testing.h"
#include "modulesfixture.h"

namespace {

const std::string kDocs = RIXA_DOCS_DIR;

// The pages that describe each class made by the modules; a message must be on one of them.
struct Described {
  const char *nameSpace, *className;
  std::vector<std::string> pages;
  bool calls;  // the class's methods are called by code (the JavaScript class), not sent by patches
};
const Described kClasses[] = {
    {"box", "tovel", {"tovel.md", "holder.md"}},     {"box", "rixa.track", {"rixa.track.md"}},
    {"box", "rixa.concat~", {"rixa.concat.md"}},     {"nobox", "rixacont", {"javascript.md"}, true},
    {"nobox", "rixa.javascript", {"javascript.md"}},
};
// The host's own classes, described by the host, not here.
const std::set<std::string> kHostClasses = {"buffer~",  "polybuffer",  "js",    "jpatcher",
                                            "pcontrol", "patcherview", "jbogus"};

std::string readFile(const std::string &path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string metaText(t_class *c, t_symbol *attr, const char *meta) {
  long ac = 0;
  t_atom *av = nullptr;
  std::string text;
  if (class_attr_attr_getvalueof(c, attr, gensym(meta), &ac, &av) == MAX_ERR_NONE)
    // Words as they are: a label with blanks is one symbol, shown without quotes.
    for (long i = 0; i < ac; ++i) {
      if (i) text += ' ';
      if (av[i].a_type == A_SYM) {
        text += av[i].a_w.w_sym->s_name;
        continue;
      }
      long size = 0;
      char *word = nullptr;
      atom_gettext(1, &av[i], &size, &word, 0);
      text += word ? word : "";
      sysmem_freeptr(word);
    }
  sysmem_freeptr(av);
  return text;
}

std::string cell(std::string s) {
  for (char &ch : s)
    if (ch == '|') ch = '/';
  return s.empty() ? " " : s;
}

class Reference : public ModulesLoaded {};

// The generated page: per class, its messages and a table of its attributes.
std::string generated() {
  std::ostringstream out;
  out << "# Messages and attributes by class\n\n"
         "Made from the classes as the modules register them: every message a patch can send to each\n"
         "class, and every attribute with its type, label, style or values, and the value of a new object\n"
         "(\"-\" where it has no fixed one). The test `docs_reference_test` checks that this page is what\n"
         "the code registers; `RIXA_UPDATE_DOCS=1 build/asan/tests/docs/docs_reference_test` writes it\n"
         "again. What each message does is on the class's own page.\n";
  for (const Described &d : kClasses) {
    t_class *c = class_findbyname(gensym(d.nameSpace), gensym(d.className));
    if (!c) continue;
    out << "\n## " << d.className << "\n\n";
    std::vector<std::string> messages = hosttest::classMessages(d.nameSpace, d.className, d.calls);
    if (messages.empty()) {
      out << "Messages: none a patch sends.\n";
    } else {
      out << (d.calls ? "Methods code calls:" : "Messages:");
      for (size_t i = 0; i < messages.size(); ++i) out << (i ? ", `" : " `") << messages[i] << "`";
      out << ".\n";
    }
    long count = 0;
    t_symbol **names = nullptr;
    class_attr_getnames(c, &count, &names);
    if (count == 0) {
      sysmem_freeptr(names);
      continue;
    }
    // A box made without arguments shows each attribute's starting value.
    t_object *x = d.nameSpace == std::string("box")
                      ? hostpatch::newObject(gensym(d.nameSpace), gensym(d.className), 0, nullptr)
                      : nullptr;
    hosttest::runMainQueue();
    std::map<std::string, t_symbol *> sorted;
    for (long i = 0; i < count; ++i) sorted[names[i]->s_name] = names[i];
    sysmem_freeptr(names);
    out << "\n| attribute | type | label | style and values | new object |\n|---|---|---|---|---|\n";
    for (auto &entry : sorted) {
      t_symbol *a = entry.second;
      std::string style = metaText(c, a, "style"), values = metaText(c, a, "enumvals");
      if (!values.empty()) style += (style.empty() ? "" : ": ") + values;
      if (metaText(c, a, "invisible") == "1") style += style.empty() ? "hidden" : ", hidden";
      if (metaText(c, a, "save") == "1") style += style.empty() ? "saved" : ", saved";
      std::string value = "-";
      // A new holder's name is made up anew for each object; content is the tracks themselves.
      if (x && entry.first != "name" && entry.first != "content" && !hostpatch::attributeText(x, a, &value))
        value = "-";
      t_object *attr = class_attr_get(c, a);
      std::string type = attr && attr_gettype(attr) ? attr_gettype(attr)->s_name : "";
      out << "| `" << entry.first << "` | " << cell(type) << " | " << cell(metaText(c, a, "label")) << " | "
          << cell(style) << " | " << cell(value) << " |\n";
    }
    if (x) object_free(x);
    hosttest::runMainQueue();
  }
  return out.str();
}

TEST_F(Reference, ClassesPageIsWhatTheCodeRegisters) {
  std::string now = generated(), path = kDocs + "/classes.md";
  hosttest::takeConsole();
  if (std::getenv("RIXA_UPDATE_DOCS")) {
    std::ofstream(path) << now;
    GTEST_SKIP() << "wrote " << path;
  }
  EXPECT_EQ(readFile(path), now)
      << path
      << " is not what the classes register; run the test with RIXA_UPDATE_DOCS=1 to "
         "write it again, then describe what changed on the class's page";
}

TEST_F(Reference, EveryClassHasAPageAndEveryMessageIsOnIt) {
  std::set<std::string> known;
  for (const Described &d : kClasses) known.insert(d.className);
  for (const char *ns : {"box", "nobox"})
    for (const std::string &c : hosttest::registeredClasses(ns))
      // Names beginning with "_" are the modules' own shared records, made by no patch.
      EXPECT_TRUE(known.count(c) || kHostClasses.count(c) || c[0] == '_')
          << "class '" << c << "' has no page in docs/";

  for (const Described &d : kClasses) {
    std::string pages;
    for (const std::string &p : d.pages) {
      std::string text = readFile(kDocs + "/" + p);
      EXPECT_FALSE(text.empty()) << "docs/" << p << " is missing";
      pages += text;
    }
    // The name in code type, alone or followed by its arguments: `getview`, `view <view> ...`,
    // `addTrack(name, ...)`.
    auto described = [&pages](const std::string &m) {
      for (const char *after : {"`", " ", "("})
        if (pages.find("`" + m + after) != std::string::npos) return true;
      return false;
    };
    for (const std::string &m : hosttest::classMessages(d.nameSpace, d.className, d.calls))
      EXPECT_TRUE(described(m)) << d.className << ": message '" << m << "' is not described on its page";
  }
}

// The tovel page names, in the paragraph on bad values, example messages that post an error and
// change nothing: each posts exactly one error line, and the box's settings stay as they were.
TEST_F(Reference, TheTovelPagesBadValuesArePostedAndChangeNothing) {
  const std::string page = readFile(kDocs + "/tovel.md");
  const size_t start = page.find("An unknown word");
  ASSERT_NE(start, std::string::npos) << "tovel.md no longer describes bad values";
  const std::string paragraph = page.substr(start, page.find("\n\n", start) - start);
  std::vector<std::string> examples;
  for (size_t open = paragraph.find('`'); open != std::string::npos; open = paragraph.find('`', open + 1)) {
    const size_t close = paragraph.find('`', open + 1);
    if (close == std::string::npos) break;
    std::string quoted = paragraph.substr(open + 1, close - open - 1);
    open = close;
    // Messages, not the error texts: a registered message's name followed by its arguments.
    const std::string head = quoted.substr(0, quoted.find(' '));
    if (quoted.find(' ') == std::string::npos || head == "undefined" || head == "invalid") continue;
    for (char &ch : quoted)
      if (ch == '\n') ch = ' ';
    examples.push_back(quoted);
  }
  ASSERT_FALSE(examples.empty()) << "no example messages in: " << paragraph;
  const std::vector<std::string> messages = hosttest::classMessages("box", "tovel", false);
  for (const std::string &example : examples) {
    SCOPED_TRACE(example);
    const std::string head = example.substr(0, example.find(' '));
    EXPECT_NE(std::find(messages.begin(), messages.end(), head), messages.end()) << "not a tovel message";
    t_object *x = hostpatch::newObject(gensym("box"), gensym("tovel"), 0, nullptr);
    ASSERT_NE(x, nullptr);
    hosttest::runMainQueue();
    long ac = 0;
    t_atom *av = nullptr;
    ASSERT_EQ(atom_setparse(&ac, &av, example.c_str()), MAX_ERR_NONE);
    // Every saved attribute before and after: the box's own record of its settings.
    auto settings = [x] {
      long count = 0;
      t_symbol **names = nullptr;
      class_attr_getnames(class_findbyname(gensym("box"), gensym("tovel")), &count, &names);
      std::map<std::string, std::string> values;
      for (long i = 0; i < count; ++i) {
        std::string value;
        if (hostpatch::attributeText(x, names[i], &value)) values[names[i]->s_name] = value;
      }
      sysmem_freeptr(names);
      return values;
    };
    const auto before = settings();
    hosttest::takeConsole();
    object_method_typed(x, av[0].a_w.w_sym, ac - 1, av + 1, nullptr);
    hosttest::runMainQueue();
    std::vector<std::string> errors;
    for (const auto &line : hosttest::takeConsole())
      if (line.kind == hosttest::ConsoleKind::Error) errors.push_back(line.text);
    EXPECT_EQ(errors.size(), 1u) << "one error line";
    EXPECT_EQ(settings(), before);
    sysmem_freeptr(av);
    object_free(x);
    hosttest::runMainQueue();
  }
}

}  // namespace
