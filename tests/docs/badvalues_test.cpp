// Every message a patch can send, with a value it cannot take: each must post exactly one error
// line and leave everything as it was (the saved patch, every attribute of every object). The
// table names bad values for each registered message; a message missing from it fails the test,
// so a new message comes with its bad values. Values the pages say are clamped or ignored are not
// bad, and stand in no row.
#include <gtest/gtest.h>

#include <cstdio>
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

// The objects of the fixture, by the name the rows use.
enum Object { kBox, kTrack, kSynth };
const char *const kClassOf[] = {"tovel", "rixa.track", "rixa.concat~"};

struct Bad {
  Object object;
  const char *message;
  std::vector<const char *> arguments;  // each a bad argument text (may be empty: no arguments)
};

// Messages with no value to get wrong: the reason stands beside each.
struct NoBadValue {
  Object object;
  const char *message;
  const char *why;
};

const std::vector<Bad> kBad = {
    // ---- the box: views
    {kBox,
     "view",
     {"", "1", "1 colormode plaid", "bp shape staves", "99 visible 0", "nosuch visible 0", "1 nosuchword 1",
      "1 bounds foo 1", "1 visible foo", "1 fgcolor 1 2", "1 thickness foo", "1 interface nosuch"}},
    {kBox, "getview", {"", "1 nosuchword", "99 bounds", "nosuch bounds"}},
    {kBox, "foremost", {"", "foo", "99", "-3"}},
    {kBox, "getforemost", {"1"}},
    // ---- the box: the editor as a whole
    {kBox, "orientation", {"", "diagonal", "5"}},
    {kBox, "getorientation", {"1"}},
    {kBox, "layout", {"", "stacked", "juxtaposed foo", "superposed 1"}},
    {kBox, "getlayout", {"1"}},
    {kBox, "opacity", {"", "foo"}},
    {kBox, "getopacity", {"1"}},
    {kBox, "bgcolor", {"", "foo", "1", "1 0 0 0 0"}},
    {kBox, "getbgcolor", {"1"}},
    {kBox, "alignviewbounds", {"", "foo"}},
    {kBox, "autoviewbounds", {"", "foo"}},
    {kBox, "domain", {"", "sideways 1", "bounds foo 5"}},
    {kBox, "getdomain", {"nosuch"}},
    {kBox, "forceredraw", {"1"}},
    {kBox, "resizewithwindow", {"", "foo"}},
    {kBox, "refer", {"5", "nosuchcontainer"}},
    {kBox, "outputvalues", {"", "foo"}},
    {kBox, "outputmouse", {"", "foo"}},
    {kBox, "autoupdate", {"", "foo"}},
    // ---- the box: the parts around the views
    {kBox, "toolbar", {"", "position middle", "nosuch 1", "visible foo", "size foo"}},
    {kBox, "gettoolbar", {"", "nosuch"}},
    {kBox, "tabs", {"", "position bottom", "nosuch 1", "visible foo"}},
    {kBox, "gettabs", {"", "nosuch"}},
    {kBox, "bufferchooser", {"", "position middle", "nosuch 1"}},
    {kBox, "domainscrollbar", {"", "nosuch 1", "visible foo"}},
    {kBox, "dscroll", {"", "nosuch 1"}},
    {kBox, "getdomainscrollbar", {"", "nosuch"}},
    {kBox, "getscrollbar", {"nosuch"}},
    {kBox, "domainruler", {"", "unit hours", "position left", "nosuch 1"}},
    {kBox, "ruler", {"", "unit hours"}},
    {kBox, "getdomainruler", {"", "nosuch"}},
    {kBox, "getruler", {"nosuch"}},
    {kBox, "rangeruler", {"", "nosuch 1", "visible foo"}},
    {kBox, "infopanel", {"", "nosuch 1"}},
    {kBox, "getrangeruler", {"", "nosuch"}},
    {kBox, "getinfopanel", {"nosuch"}},
    {kBox, "region", {"", "300", "foo", "color 1", "visible foo"}},
    {kBox, "getregion", {"nosuch"}},
    {kBox, "cursor", {"", "foo", "size foo", "visible foo"}},
    {kBox, "getcursor", {"nosuch"}},
    {kBox, "split", {"", "nosuch 1", "visible foo"}},
    {kBox, "tool", {"", "hammer"}},
    // ---- the box: holder messages
    {kBox, "addtrack", {"x 10 @samplerate foo", "x 10 @nosuchkeyword 1"}},
    {kBox, "replacetrack", {"", "99", "bp @samplerate foo"}},
    {kBox, "modifytrack", {"", "99", "bp @timetagged maybe"}},
    {kBox, "removetrack", {"", "99", "nosuch"}},
    {kBox, "deltrack", {"", "99"}},
    {kBox, "renametrack", {"", "99 x", "bp"}},
    {kBox, "merge", {"foo"}},
    {kBox, "getname", {"1"}},
    {kBox, "getnumbuffers", {"1"}},
    {kBox, "getnumtracks", {"1"}},
    {kBox, "print", {"1"}},
    {kBox, "clear", {"99", "nosuch"}},
    {kBox, "read", {"nosuchfile.sdif", RIXA_EXAMPLES_DIR "/rixa-duet.mid @samplerate foo"}},
    {kBox, "readall", {"nosuchfile.rixa"}},
    {kBox, "write", {"x.nosuchformat"}},
    {kBox,
     "track",
     {"", "99 size 3", "bp nosuchmessage", "bp size -3", "bp samplerate -5", "bp sampleperiod 0",
      "bp size foo", "bp matrixrows 0 -1"}},
    // ---- rixa.track
    {kTrack, "size", {"", "-3", "foo"}},
    {kTrack, "matrixrows", {"", "0", "0 -1", "foo 1"}},
    {kTrack, "samplerate", {"", "-5", "0", "foo"}},
    {kTrack, "sampleperiod", {"", "-5", "foo"}},
    {kTrack, "sampleoffset", {"", "foo"}},
    {kTrack, "silent", {"", "foo"}},
    {kTrack, "maxsize", {"5"}},
    {kTrack, "rixaname", {"other"}},
    {kTrack, "getindex", {"", "foo"}},
    {kTrack, "getnextindex", {"", "foo"}},
    {kTrack, "getfloatindex", {"", "foo"}},
    {kTrack, "read", {"5", "nosuchfile.sdif"}},
    {kTrack, "write", {"x.nosuchformat"}},
    {kTrack, "getinfo", {"5", "a b"}},
    {kTrack, "refer", {"5"}},
    {kTrack, "print", {"1"}},
    {kTrack, "set", {"", "foo 1 2"}},
    {kTrack, "insert", {"", "foo 1 2"}},
    {kTrack, "setmatrix", {"", "foo 1"}},
    {kTrack, "settime", {"", "foo 5"}},
    {kTrack, "setlabel", {"", "foo x"}},
    {kTrack, "insertpoints", {"", "foo 1 2"}},
    {kTrack, "appendpoints", {"", "foo 1 2"}},
    {kTrack, "removepoints", {"", "foo", "1 2 3", "1 foo"}},
    {kTrack, "remove", {"", "foo", "0 1 2"}},
    {kTrack, "filltime", {"", "foo", "1 2"}},
    {kTrack, "clear", {"1"}},
    {kTrack, "get", {"foo", "0 1 2"}},
    {kTrack, "gettime", {"foo", "0 1 2"}},
    {kTrack, "getmatrix", {"foo", "0 1 2"}},
    {kTrack, "getlabel", {"foo", "0 1 2"}},
    {kTrack, "sample", {"foo", "0 1 2 3"}},
    {kTrack, "getmean", {"1"}},
    {kTrack, "getstddev", {"1"}},
    {kTrack, "getmin", {"1"}},
    {kTrack, "getmax", {"1"}},
    {kTrack, "getmatrixrows", {"foo", "0 1"}},
    {kTrack, "getname", {"1"}},
    {kTrack, "getmaxsize", {"1"}},
    {kTrack, "getsize", {"1"}},
    {kTrack, "getmatrixcols", {"1"}},
    {kTrack, "getmatrixrowsvar", {"1"}},
    {kTrack, "getmatrixcolnames", {"1"}},
    {kTrack, "getextradata", {"1"}},
    {kTrack, "gettimetagged", {"1"}},
    {kTrack, "getsamplerate", {"1"}},
    {kTrack, "getsampleperiod", {"1"}},
    {kTrack, "getsampleoffset", {"1"}},
    {kTrack, "getsilent", {"1"}},
    // ---- rixa.concat~
    {kSynth, "filtermode", {"", "99", "-1", "plaid"}},
    {kSynth, "window", {"", "plaid"}},
    {kSynth, "spatialmode", {"", "plaid", "3"}},
    {kSynth, "segment", {"foo", "0 99", "0 0", "0 foo"}},
    {kSynth, "markerindex", {"", "foo"}},
    {kSynth, "markertime", {"", "foo"}},
    {kSynth, "position", {"", "foo", "100 foo"}},
    {kSynth, "resetoutputs", {"1"}},
    {kSynth, "refer", {"5"}},
    {kSynth, "period", {"", "foo"}},
    {kSynth, "periodfactor", {"", "foo"}},
    {kSynth, "duration", {"", "foo"}},
    {kSynth, "durationfactor", {"", "foo"}},
    {kSynth, "offset", {"", "foo"}},
    {kSynth, "level", {"", "foo"}},
    {kSynth, "bang", {"1"}},
};

const std::vector<NoBadValue> kNoBadValue = {
    {kBox, "writeall", "a first argument that is no file name opens the save dialog, as none does"},
    {kTrack, "info", "any key and value is an entry; a key alone removes it"},
    {kTrack, "append", "any atoms: numbers are values, a word is a label"},
    {kTrack, "fill", "any atoms: numbers are values, a word is a label"},
    {kTrack, "fillmatrix", "any atoms: numbers are values, others are passed over"},
    {kTrack, "filllabel", "any atom is a label"},
};

// The atoms of a message's argument text.
std::vector<t_atom> atomsOf(const std::string &text) {
  long ac = 0;
  t_atom *av = nullptr;
  std::vector<t_atom> atoms;
  if (!text.empty() && atom_setparse(&ac, &av, text.c_str()) == MAX_ERR_NONE) atoms.assign(av, av + ac);
  sysmem_freeptr(av);
  return atoms;
}

// The lines of after that are not lines of before, as a short report.
std::string changedLines(const std::string &before, const std::string &after) {
  std::set<std::string> was;
  std::istringstream in(before);
  for (std::string line; std::getline(in, line);) was.insert(line);
  std::string report;
  std::istringstream now(after);
  for (std::string line; std::getline(now, line);)
    if (!was.count(line)) report += "\n  now " + line.substr(0, 200);
  return report;
}

t_object *make(const char *nameSpace, const char *className, const std::string &arguments) {
  std::vector<t_atom> av = atomsOf(arguments);
  return hostpatch::newObject(gensym(nameSpace), gensym(className), long(av.size()), av.data());
}

void send(t_object *x, const std::string &text) {
  std::vector<t_atom> atoms = atomsOf(text);
  ASSERT_FALSE(atoms.empty() || atoms[0].a_type != A_SYM) << text;
  object_method_typed(x, atoms[0].a_w.w_sym, long(atoms.size() - 1), atoms.data() + 1, nullptr);
  hosttest::runMainQueue();
}

class BadValues : public ModulesLoaded {
 protected:
  void SetUp() override {
    char folder[] = "/tmp/rixa-badvalues-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    folder_ = folder;
    objects_[kBox] = make("box", "tovel", "@name bad @embed yes");
    ASSERT_NE(objects_[kBox], nullptr);
    for (const char *m :
         {"addtrack bp 64 1 @timetagged yes", "track bp appendpoints 0 0.5 100 0.25 200 1",
          "addtrack mk 16 2 @timetagged yes @extradata label", "track mk append 0 1 2 a 100 3 4 b 300 5 6 c",
          "addtrack w 100 1 @samplerate 100", "track w size 50"})
      send(objects_[kBox], m);
    objects_[kTrack] = make("box", "rixa.track", "bad mk");
    objects_[kSynth] = make("box", "rixa.concat~", "1 bad mk");
    ASSERT_NE(objects_[kTrack], nullptr);
    ASSERT_NE(objects_[kSynth], nullptr);
    hosttest::runMainQueue();
    hosttest::takeConsole();
    hosttest::takeOutput();
  }

  void TearDown() override {
    for (t_object *x : objects_)
      if (x) object_free(x);
    hosttest::runMainQueue();
    hosttest::takeConsole();
    hosttest::takeOutput();
    std::system(("rm -rf " + folder_).c_str());
  }

  // Everything a bad value could change: the saved patch (settings, views, tracks and data) and
  // every attribute of every object as it reads now.
  std::string state() {
    std::string path = folder_ + "/state.patch", why;
    std::vector<hostpatch::NamedObject> named = {
        {"box", objects_[kBox]}, {"track", objects_[kTrack]}, {"synth", objects_[kSynth]}};
    EXPECT_TRUE(hostpatch::savePatch(path, named, &why)) << why;
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    for (t_object *x : objects_) {
      long count = 0;
      t_symbol **names = nullptr;
      class_attr_getnames(object_class(x), &count, &names);
      std::map<std::string, t_symbol *> sorted;
      for (long i = 0; i < count; ++i) sorted[names[i]->s_name] = names[i];
      sysmem_freeptr(names);
      for (auto &[name, attr] : sorted) {
        std::string value;
        if (hostpatch::attributeText(x, attr, &value))
          text << object_classname(x)->s_name << "." << name << " " << value << "\n";
      }
    }
    hosttest::takeConsole();
    hosttest::takeOutput();
    return text.str();
  }

  std::string folder_;
  t_object *objects_[3] = {};
};

TEST_F(BadValues, EveryRegisteredMessageHasARow) {
  for (int o = kBox; o <= kSynth; ++o) {
    std::set<std::string> rows;
    for (const Bad &b : kBad)
      if (b.object == o) rows.insert(b.message);
    for (const NoBadValue &n : kNoBadValue)
      if (n.object == o) rows.insert(n.message);
    for (const std::string &m : hosttest::classMessages("box", kClassOf[o]))
      EXPECT_TRUE(rows.count(m)) << kClassOf[o] << ": message '" << m << "' has no bad values in the table";
  }
}

TEST_F(BadValues, EachPostsOneErrorAndChangesNothing) {
  for (const Bad &b : kBad)
    for (const char *arguments : b.arguments) {
      const std::string message = std::string(b.message) + (*arguments ? " " : "") + arguments;
      const std::string before = state();
      send(objects_[b.object], message);
      std::vector<hosttest::ConsoleLine> lines = hosttest::takeConsole();
      int errors = 0;
      std::string said;
      for (const hosttest::ConsoleLine &line : lines) {
        errors += line.kind == hosttest::ConsoleKind::Error;
        said += "\n  " + hosttest::consoleText(line);
      }
      EXPECT_EQ(errors, 1) << kClassOf[b.object] << " '" << message << "' posted:" << said;
      const std::string after = state();
      EXPECT_TRUE(before == after) << kClassOf[b.object] << " '" << message
                                   << "' changed the state:" << changedLines(before, after);
      if (before != after) {
        // Start the next row from the fixture again.
        TearDown();
        SetUp();
      }
    }
}

}  // namespace
