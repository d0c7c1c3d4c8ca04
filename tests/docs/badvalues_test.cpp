// Every message a patch can send, with a value it cannot take: each must post exactly one error
// line, naming the object, and leave everything as it was (the saved patch with the tracks' data,
// every attribute of every object and every view's answers). Two kinds of rows: those generated
// from the class registry (each attribute's values by its kind, read from its metadata: a switch,
// an enumeration, a range, a name; NaN and infinity for every message; view and track numbers past
// either end) and a typed table of bad values for each registered message, which a new message
// must join. The few values the pages give a meaning on purpose stand in one list, with the page
// that says so.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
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

// The objects of the fixture, by the name the rows use: the box holds a bpf track "bp", a marker
// track "mk" with labels, a sampled track "w" and a multibpf track "mb"; one rixa.track shows "mk",
// another "w".
enum Object { kBox, kTrack, kSynth, kSampled };
constexpr int kObjects = 4;
const char *const kClassOf[] = {"tovel", "rixa.track", "rixa.concat~", "rixa.track"};
const char *const kArgumentsOf[] = {"@name bad @embed yes", "bad mk", "1 bad mk", "bad w"};
constexpr int kTracks = 4, kBuffers = 1;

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
     {"",
      "1",
      "1 colormode plaid",
      "bp shape staves",
      "99 visible 0",
      "nosuch visible 0",
      "1 nosuchword 1",
      "1 bounds foo 1",
      "1 visible foo",
      "1 fgcolor 1 2",
      "1 thickness foo",
      "1 interface nosuch",
      "bp interface",
      "bp config \"nonsense 1 2\"",
      "bp bounds 1 0",
      "bp bounds 1 1",
      "bp range -4",
      "bp min 0 -1",
      "bp center 0 -5",
      "bp thickness 0",
      "bp thickness 1000",
      "bp layout diagonal",
      "bp layout juxtaposed",
      "mk paramcols nosuch 99",
      "mk paramcols 1 2 3 4 5",
      "mk fontsize -3",
      "bp scrollbars visible 1",
      "bp scrollbars 1",
      "mb foremost -1",
      "mb layout diagonal",
      "mb opacity 2",
      "mb visibleindices foo"}},
    {kBox, "getview", {"", "1 nosuchword", "99 bounds", "nosuch bounds"}},
    {kBox, "foremost", {"", "foo", "99", "-3"}},
    {kBox, "getforemost", {"1"}},
    // ---- the box: the editor as a whole
    {kBox, "orientation", {"", "diagonal", "5"}},
    {kBox, "getorientation", {"1"}},
    {kBox, "layout", {"", "stacked", "juxtaposed foo", "superposed 1", "juxtaposed 1 -2", "juxtaposed 0 1"}},
    {kBox, "getlayout", {"1"}},
    {kBox, "opacity", {"", "foo"}},
    {kBox, "getopacity", {"1"}},
    {kBox, "bgcolor", {"", "foo", "1", "1 0 0 0 0"}},
    {kBox, "getbgcolor", {"1"}},
    {kBox, "alignviewbounds", {"", "foo"}},
    {kBox, "autoviewbounds", {"", "foo"}},
    {kBox, "domain", {"", "sideways 1", "bounds foo 5", "range -100", "range 0", "center 10 -3"}},
    {kBox, "getdomain", {"nosuch"}},
    {kBox, "forceredraw", {"1"}},
    {kBox, "resizewithwindow", {"", "foo"}},
    {kBox, "refer", {"5", "nosuchcontainer", "\"\""}},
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
    // ---- the box: settings a new user gave values they cannot take (also generated by kind)
    {kBox, "toolbar", {"visible 5", "size -5", "size 100000"}},
    {kBox, "tabs", {"visible -1"}},
    {kBox, "cursor", {"visible 9"}},
    {kBox, "domainruler", {"grid 5"}},
    {kBox, "opacity", {"2", "-1", "<nan>"}},
    {kBox, "alignviewbounds", {"7"}},
    {kBox, "outputvalues", {"7"}},
    {kBox, "resizewithwindow", {"3"}},
    {kBox, "autoupdate", {"-5", "<nan>"}},
    {kBox, "embed", {"maybe", "7"}},
    {kBox, "name", {"5", ""}},
    {kBox, "numbuffers", {"foo", "-4", "0"}},
    {kBox, "bufferindex", {"foo", "0", "2"}},
    {kBox, "region", {"<nan> 5", "0 <inf>"}},
    {kBox, "cursor", {"<inf>"}},
    // ---- the box: holder messages
    {kBox,
     "addtrack",
     {"x 10 @samplerate foo", "x 10 @nosuchkeyword 1", "k @matrixrows -2", "k @maxsize -4",
      "k @matrixcolnames", "k @matrixcols -1", "k @samplerate <inf>", "k @sampleoffset <nan>"}},
    {kBox, "replacetrack", {"", "99", "bp @samplerate foo"}},
    {kBox, "modifytrack", {"", "99", "bp @timetagged maybe"}},
    {kBox, "removetrack", {"", "99", "nosuch"}},
    {kBox, "deltrack", {"", "99"}},
    {kBox, "renametrack", {"", "99 x", "bp", "1 \"\"", "1 5"}},
    {kBox, "merge", {"foo"}},
    {kBox, "getname", {"1"}},
    {kBox, "getnumbuffers", {"1"}},
    {kBox, "getnumtracks", {"1"}},
    {kBox, "print", {"1"}},
    {kBox, "clear", {"99", "nosuch"}},
    {kBox,
     "read",
     {"nosuchfile.sdif", RIXA_EXAMPLES_DIR "/rixa-duet.mid @samplerate foo",
      RIXA_EXAMPLES_DIR "/rixa-tones.wav"}},
    {kBox, "readall", {"nosuchfile.rixa"}},
    {kBox, "write", {"x.nosuchformat"}},
    {kBox,
     "track",
     {"", "99 size 3", "bp nosuchmessage", "bp size -3", "bp samplerate -5", "bp sampleperiod 0",
      "bp size foo", "bp matrixrows 0 -1", "w setlabel 0 x", "w settime 0 5", "w filltime 0", "mk remove 99",
      "mk matrixrows 99 1", "mk matrixrows 0 2", "bp appendpoints <inf> 4"}},
    // ---- rixa.track
    {kTrack, "size", {"", "-3", "foo"}},
    {kTrack, "matrixrows", {"", "0", "0 -1", "foo 1"}},
    {kTrack, "samplerate", {"", "-5", "0", "foo"}},
    {kTrack, "sampleperiod", {"", "-5", "foo"}},
    {kTrack, "sampleoffset", {"", "foo"}},
    {kTrack, "silent", {"", "foo"}},
    {kTrack, "maxsize", {"5"}},
    {kTrack, "rixaname", {"other"}},
    {kTrack, "getindex", {"", "foo", "1 2"}},
    {kTrack, "getnextindex", {"", "foo"}},
    {kTrack, "getfloatindex", {"", "foo"}},
    {kTrack, "read", {"5", "nosuchfile.sdif"}},
    {kTrack, "write", {"x.nosuchformat"}},
    {kTrack, "getinfo", {"5", "a b"}},
    {kTrack, "refer", {"5", "", "\"\"", "bad 0", "bad -1"}},
    {kTrack, "print", {"1"}},
    {kTrack, "set", {"", "foo 1 2"}},
    {kTrack, "insert", {"", "foo 1 2"}},
    {kTrack, "setmatrix", {"", "foo 1"}},
    {kTrack, "settime", {"", "foo 5"}},
    {kTrack, "setlabel", {"", "foo x"}},
    {kTrack, "insertpoints", {"", "foo 1 2"}},
    {kTrack, "appendpoints", {"", "foo 1 2"}},
    {kTrack, "removepoints", {"", "foo", "1 2 3", "1 foo"}},
    {kTrack, "remove", {"", "foo", "0 1 2", "99"}},
    {kSampled, "setlabel", {"0 x"}},
    {kSampled, "settime", {"0 5"}},
    {kSampled, "filltime", {"0"}},
    {kSampled, "gettime", {"", "0 1"}},
    {kSampled, "insertpoints", {"0 1"}},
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
    {kTrack, "trackid", {"-1", "0", "<nan>"}},
    {kTrack, "bufferindex", {"0", "-3", "foo"}},
    {kTrack, "appendpoints", {"<inf> 4 d"}},
    {kTrack, "matrixrows", {"99 1"}},
    // ---- rixa.concat~
    {kSynth, "filtermode", {"", "99", "-1", "plaid"}},
    {kSynth, "window", {"", "plaid"}},
    {kSynth, "spatialmode", {"", "plaid", "3"}},
    {kSynth, "segment", {"foo", "0 99", "0 0", "0 foo"}},
    {kSynth, "markerindex", {"", "foo"}},
    {kSynth, "markertime", {"", "foo"}},
    {kSynth, "position", {"", "foo", "100 foo"}},
    {kSynth, "resetoutputs", {"1"}},
    {kSynth, "spatialparams", {"99", "-1", "0 1", "", "<nan>"}},
    {kSynth, "refer", {"5", "", "\"\""}},
    {kSynth, "period", {"", "foo"}},
    {kSynth, "periodfactor", {"", "foo"}},
    {kSynth, "duration", {"", "foo"}},
    {kSynth, "durationfactor", {"", "foo"}},
    {kSynth, "offset", {"", "foo"}},
    {kSynth, "level", {"", "foo"}},
    {kSynth, "bang", {"1"}},
    {kSynth, "attack", {"-5", "<nan>"}},
    {kSynth, "release", {"-5"}},
    {kSynth, "filterfreq", {"-100", "<inf>"}},
    {kSynth, "filterq", {"-1"}},
    {kSynth, "markers", {"99", "-1"}},
    {kSynth, "markerchange", {"yes", "2"}},
    {kSynth, "period", {"-5", "<nan>"}},
    {kSynth, "duration", {"-1", "<inf>"}},
    {kSynth, "periodfactor", {"-1"}},
    {kSynth, "durationfactor", {"-2"}},
    {kSynth, "level", {"<inf>"}},
    {kSynth, "resampling", {"<nan>"}},
    {kSynth, "offset", {"<-inf>"}},
    {kSynth, "window", {"2", "-1"}},
};

const std::vector<NoBadValue> kNoBadValue = {
    {kBox, "writeall", "a first argument that is no file name opens the save dialog, as none does"},
    {kTrack, "info", "any key and value is an entry; a key alone removes it"},
    {kTrack, "append", "any atoms: numbers are values, a word is a label"},
    {kTrack, "fill", "any atoms: numbers are values, a word is a label"},
    {kTrack, "fillmatrix", "any atoms: numbers are values, others are passed over"},
    {kTrack, "filllabel", "any atom is a label"},
};

// Values the pages give a meaning on purpose, which the generated rows would otherwise call bad:
// the object and the row's text (a prefix of it, from the message or attribute name on), and the
// page that says what the value does.
struct OnPurpose {
  Object object;
  const char *row;
  const char *why;
};
const std::vector<OnPurpose> kOnPurpose = {
    {kBox, "writeall ", "a first argument that is no file name opens the save dialog (holder.md)"},
    {kTrack, "info ", "any key and value is an entry (rixa.track.md)"},
    {kTrack, "append ", "numbers are values, NaN and infinity too (rixa.track.md)"},
    {kTrack, "fill ", "numbers are values (rixa.track.md)"},
    {kTrack, "fillmatrix ", "numbers are values, others are passed over (rixa.track.md)"},
    {kTrack, "filllabel ", "any atom is a label (rixa.track.md)"},
    {kTrack, "set ", "a frame past the end is the last one, as holder.md and rixa.track.md show"},
    {kTrack, "setmatrix ", "a frame past the end is the last one (rixa.track.md)"},
    {kTrack, "insert ", "a frame past the end appends (rixa.track.md)"},
    {kTrack, "get ", "a frame past the end is the last one (rixa.track.md)"},
    {kTrack, "getmatrix ", "a frame past the end is the last one (rixa.track.md)"},
    {kTrack, "sample ", "a time past the end gives the last frame's values (rixa.track.md)"},
    {kBox, "autoupdate 0", "0 switches the automatic refresh off (tovel.md)"},
    {kSynth, "maxduration ", "below 10 ms is taken as 10 ms (rixa.concat.md)"},
    {kSynth, "advance -", "a negative advance is 0 (rixa.concat.md)"},
    {kBox, "read ", "a number in place of the file name opens the open dialog (holder.md)"},
    {kBox, "readall ", "a number in place of the file name opens the open dialog (holder.md)"},
    {kBox, "write ", "a number in place of the file name opens the save dialog (holder.md)"},
    {kTrack, "write ", "a number in place of the file name opens the save dialog (rixa.track.md)"},
};

// Attributes no generated value is sent to: the host's own, the saved texts a patch gives back, and
// the indexes that kNumbered sends numbers past either end.
const std::set<std::string> kNotGenerated = {
    "patching_rect",  // the host's box rectangle
    "presentation_rect",
    "viewconfig",  // the views' saved texts: any atom is a text (tovel.md)
    "audiobuffergui_config",
    "content",     // the saved data, which the round trips check
    "view_track",  // a view number: kNumbered
};

bool onPurpose(int object, const std::string &row) {
  for (const OnPurpose &p : kOnPurpose)
    if (p.object == object && row.rfind(p.row, 0) == 0) return true;
  return false;
}

// The atoms of a message's argument text; the words <nan>, <inf> and <-inf> are those floats, as
// in the runner's scripts.
std::vector<t_atom> atomsOf(const std::string &text) {
  long ac = 0;
  t_atom *av = nullptr;
  std::vector<t_atom> atoms;
  if (!text.empty() && atom_setparse(&ac, &av, text.c_str()) == MAX_ERR_NONE) atoms.assign(av, av + ac);
  sysmem_freeptr(av);
  for (t_atom &a : atoms)
    if (a.a_type == A_SYM) {
      const std::string w = a.a_w.w_sym->s_name;
      if (w == "<nan>") atom_setfloat(&a, std::numeric_limits<double>::quiet_NaN());
      if (w == "<inf>") atom_setfloat(&a, std::numeric_limits<double>::infinity());
      if (w == "<-inf>") atom_setfloat(&a, -std::numeric_limits<double>::infinity());
    }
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

// Sends a message; the host's answer (an object that posts its own line answers none, so that the
// runner adds no second line).
t_max_err send(t_object *x, const std::string &text) {
  std::vector<t_atom> atoms = atomsOf(text);
  if (atoms.empty() || atoms[0].a_type != A_SYM) {
    ADD_FAILURE() << text;
    return MAX_ERR_GENERIC;
  }
  t_max_err err =
      object_method_typed(x, atoms[0].a_w.w_sym, long(atoms.size() - 1), atoms.data() + 1, nullptr);
  hosttest::runMainQueue();
  return err;
}

// An attribute of an attribute as text ("" when it has none).
std::string meta(t_class *c, t_symbol *attr, const char *name) {
  long ac = 0;
  t_atom *av = nullptr;
  std::string text;
  if (class_attr_attr_getvalueof(c, attr, gensym(name), &ac, &av) == MAX_ERR_NONE)
    for (long i = 0; i < ac; ++i) {
      char *word = nullptr;
      long size = 0;
      atom_gettext(1, &av[i], &size, &word, 0);
      text += (i ? " " : "") + std::string(word ? word : "");
      sysmem_freeptr(word);
    }
  sysmem_freeptr(av);
  return text;
}

std::vector<std::string> words(const std::string &text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

std::string number(double v) {
  std::ostringstream out;
  out << v;
  return out.str();
}

// The bad values of an attribute by its kind, as argument texts: a switch, an enumeration, a range
// (each side of each end), a number (NaN and the infinities, first of as many numbers as it has), a
// name (a number, the empty symbol, nothing).
std::vector<std::string> badValuesOf(t_class *c, t_symbol *attr, long count) {
  const std::string style = meta(c, attr, "style"), type = attr_gettype(class_attr_get(c, attr))->s_name;
  const std::string low = meta(c, attr, "min"), high = meta(c, attr, "max");
  std::vector<std::string> values;
  std::string rest;
  for (long i = 1; i < count; ++i) rest += " 0";
  if (type == "symbol") return {"5", "\"\"", ""};
  if (type == "atom" && low.empty()) return {};
  for (const char *v : {"<nan>", "<inf>", "<-inf>"}) values.push_back(v + rest);
  if (style == "onoff") values.insert(values.end(), {"2", "-1"});
  if (style == "enumindex")
    values.insert(values.end(), {"-1", std::to_string(words(meta(c, attr, "enumvals")).size())});
  if (!low.empty())
    values.push_back(number(std::stod(low) - std::max(1.0, std::fabs(std::stod(low)))) + rest);
  if (!high.empty())
    values.push_back(number(std::stod(high) + std::max(1.0, std::fabs(std::stod(high)))) + rest);
  return values;
}

// The numbers past either end of what an index counts: -1, one past the last, the largest int.
std::vector<int64_t> pastTheEnds(int count) { return {-1, count + 1, 2147483647}; }

// Messages whose first argument numbers a view or a track of the box (from 1), and what follows it.
struct Numbered {
  Object object;
  const char *message, *after;
  int count;
};
const Numbered kNumbered[] = {
    {kBox, "view", "visible 1", kTracks}, {kBox, "getview", "bounds", kTracks},
    {kBox, "foremost", "", kTracks},      {kBox, "removetrack", "", kTracks},
    {kBox, "renametrack", "x", kTracks},  {kBox, "track", "size 3", kTracks},
    {kBox, "clear", "", kTracks},         {kBox, "replacetrack", "", kTracks},
    {kSynth, "segment", "0", kBuffers},   {kSynth, "markers", "", kTracks},
    {kTrack, "trackid", "", kTracks},     {kBox, "bufferindex", "", kBuffers},
    {kBox, "view_track", "", kTracks},
};

class BadValues : public ModulesLoaded {
 protected:
  void SetUp() override {
    char folder[] = "/tmp/rixa-badvalues-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    folder_ = folder;
    objects_[kBox] = make("box", "tovel", kArgumentsOf[kBox]);
    ASSERT_NE(objects_[kBox], nullptr);
    for (const char *m :
         {"addtrack bp 64 1 @timetagged yes", "track bp appendpoints 0 0.5 100 0.25 200 1",
          "addtrack mk 16 2 @timetagged yes @extradata label", "track mk append 0 1 2 a 100 3 4 b 300 5 6 c",
          "addtrack w 100 1 @samplerate 100", "track w size 50", "addtrack mb 16 3 @timetagged yes",
          "track mb append 0 1 2 3 100 4 5 6"})
      send(objects_[kBox], m);
    for (int o = kTrack; o < kObjects; ++o) {
      objects_[o] = make("box", kClassOf[o], kArgumentsOf[o]);
      ASSERT_NE(objects_[o], nullptr);
    }
    hosttest::runMainQueue();
    ASSERT_EQ(errors(hosttest::takeConsole()), 0) << "the fixture is made without an error";
    hosttest::takeOutput();
  }

  void TearDown() override {
    for (t_object *&x : objects_)
      if (x) object_free(x), x = nullptr;
    hosttest::runMainQueue();
    hosttest::takeConsole();
    hosttest::takeOutput();
    std::system(("rm -rf " + folder_).c_str());
  }

  static int errors(const std::vector<hosttest::ConsoleLine> &lines) {
    int n = 0;
    for (const hosttest::ConsoleLine &line : lines) n += line.kind == hosttest::ConsoleKind::Error;
    return n;
  }

  // Every attribute of an object as it reads now, one line each.
  static std::string attributes(t_object *x) {
    std::ostringstream text;
    long count = 0;
    t_symbol **names = nullptr;
    class_attr_getnames(object_class(x), &count, &names);
    std::map<std::string, t_symbol *> sorted;
    for (long i = 0; i < count; ++i) sorted[names[i]->s_name] = names[i];
    sysmem_freeptr(names);
    for (auto &[name, attr] : sorted) {
      std::string value;
      if (hostpatch::attributeText(x, attr, &value)) text << name << " " << value << "\n";
    }
    return text.str();
  }

  // The box's answers to getview for every view and every view word (the view attributes' names).
  std::string viewAnswers() {
    std::ostringstream text;
    t_class *c = object_class(objects_[kBox]);
    long count = 0;
    t_symbol **names = nullptr;
    class_attr_getnames(c, &count, &names);
    std::vector<std::string> asked;
    for (long i = 0; i < count; ++i) {
      std::string name = names[i]->s_name;
      if (name.rfind("view_", 0) != 0) continue;
      name = name.substr(5);
      const size_t sub = name.find('_');
      asked.push_back(sub == std::string::npos ? name : name.substr(0, sub) + " " + name.substr(sub + 1));
    }
    sysmem_freeptr(names);
    for (int view = 1; view <= kTracks; ++view)
      for (const std::string &word : asked) {
        send(objects_[kBox], "getview " + std::to_string(view) + " " + word);
        for (const hosttest::OutletMessage &m : hosttest::takeOutput()) text << m.text << "\n";
      }
    return text.str();
  }

  // Everything a bad value could change: the saved patch (settings, views, tracks and data), every
  // attribute of every object and every view's answers.
  std::string state() {
    std::string path = folder_ + "/state.patch", why;
    std::vector<hostpatch::NamedObject> named = {{"box", objects_[kBox]},
                                                 {"track", objects_[kTrack]},
                                                 {"synth", objects_[kSynth]},
                                                 {"sampled", objects_[kSampled]}};
    EXPECT_TRUE(hostpatch::savePatch(path, named, &why)) << why;
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    hosttest::takeConsole();
    hosttest::takeOutput();
    for (int o = 0; o < kObjects; ++o) text << attributes(objects_[o]);
    text << viewAnswers();
    hosttest::takeConsole();
    return text.str();
  }

  // Sends one bad row and checks its one line and the unchanged state; the fixture is made again
  // after a row that changed it, so that the next row starts from it.
  void check(int object, const std::string &message) {
    const std::string before = state();
    const t_max_err answer = send(objects_[object], message);
    std::vector<hosttest::ConsoleLine> lines = hosttest::takeConsole();
    hosttest::takeOutput();
    std::string said;
    bool named = true, byTheHost = false;
    for (const hosttest::ConsoleLine &line : lines) {
      said += "\n  " + hosttest::consoleText(line);
      if (line.kind == hosttest::ConsoleKind::Error) named = named && line.source == kClassOf[object];
      byTheHost = byTheHost || line.text.find("cannot be set by a message") != std::string::npos;
    }
    EXPECT_EQ(errors(lines), 1) << kClassOf[object] << " '" << message << "' posted:" << said;
    EXPECT_TRUE(named) << kClassOf[object] << " '" << message << "': the line names another object:" << said;
    // Only the host's own refusal is a failed message (the runner then adds no line to the host's).
    EXPECT_TRUE(answer == MAX_ERR_NONE || byTheHost)
        << kClassOf[object] << " '" << message
        << "': the host reports a failure as well, a second line in a script";
    const std::string after = state();
    EXPECT_TRUE(before == after) << kClassOf[object] << " '" << message
                                 << "' changed the state:" << changedLines(before, after);
    if (before != after) {
      TearDown();
      SetUp();
    }
  }

  // The generated rows: each attribute's bad values as the attribute and, where a part of the box
  // answers its word, as the part's message; NaN and infinity for every message; numbers past
  // either end of the views, tracks and buffers.
  std::vector<std::pair<int, std::string>> generatedRows() {
    std::vector<std::pair<int, std::string>> rows;
    for (int o = kBox; o <= kSynth; ++o) {
      t_object *x = objects_[o];
      t_class *c = object_class(x);
      long count = 0;
      t_symbol **names = nullptr;
      class_attr_getnames(c, &count, &names);
      for (long i = 0; i < count; ++i) {
        t_symbol *attr = names[i];
        if (kNotGenerated.count(attr->s_name)) continue;
        long n = 0;
        t_atom *now = nullptr;
        object_attr_getvalueof(x, attr, &n, &now);
        sysmem_freeptr(now);
        for (const std::string &v : badValuesOf(c, attr, std::max(n, 1L))) {
          rows.push_back({o, std::string(attr->s_name) + (v.empty() ? "" : " " + v)});
          if (o != kBox || v.empty()) continue;
          // The box's part and view messages take the attribute's word after the part's name.
          std::string name = attr->s_name;
          const size_t cut = name.find('_');
          if (cut == std::string::npos) continue;
          std::string part = name.substr(0, cut), word = name.substr(cut + 1);
          std::replace(word.begin(), word.end(), '_', ' ');
          if (part == "view") {
            for (int view = 1; view <= kTracks; ++view) {
              send(x, "getview " + std::to_string(view) + " " + word);
              if (!hosttest::takeOutput().empty()) {
                rows.push_back({o, "view " + std::to_string(view) + " " + word + " " + v});
                break;
              }
            }
          } else {
            send(x, "get" + part + " " + word);
            if (!hosttest::takeOutput().empty()) rows.push_back({o, part + " " + word + " " + v});
          }
          hosttest::takeConsole();
        }
      }
      sysmem_freeptr(names);
      for (const std::string &m : hosttest::classMessages("box", kClassOf[o]))
        for (const char *v : {"<nan>", "<inf>", "<-inf>"}) rows.push_back({o, m + " " + v});
    }
    for (const Numbered &n : kNumbered)
      for (int64_t i : pastTheEnds(n.count))
        rows.push_back(
            {n.object, std::string(n.message) + " " + std::to_string(i) + (*n.after ? " " : "") + n.after});
    std::erase_if(rows, [](const auto &r) { return onPurpose(r.first, r.second); });
    return rows;
  }

  std::string folder_;
  t_object *objects_[kObjects] = {};
};

TEST_F(BadValues, EveryRegisteredMessageHasARow) {
  for (int o = kBox; o <= kSynth; ++o) {
    std::set<std::string> rows;
    for (const Bad &b : kBad)
      if (kClassOf[b.object] == std::string(kClassOf[o])) rows.insert(b.message);
    for (const NoBadValue &n : kNoBadValue)
      if (n.object == o) rows.insert(n.message);
    for (const std::string &m : hosttest::classMessages("box", kClassOf[o]))
      EXPECT_TRUE(rows.count(m)) << kClassOf[o] << ": message '" << m << "' has no bad values in the table";
  }
}

TEST_F(BadValues, EachPostsOneErrorAndChangesNothing) {
  for (const Bad &b : kBad)
    for (const char *arguments : b.arguments)
      check(b.object, std::string(b.message) + (*arguments ? " " : "") + arguments);
}

// The rows made from the registry: every attribute's bad values by its kind, NaN and infinity for
// every message, numbers past the ends.
TEST_F(BadValues, EachGeneratedRowPostsOneErrorAndChangesNothing) {
  const std::vector<std::pair<int, std::string>> rows = generatedRows();
  ASSERT_GT(rows.size(), 300u) << "the registry gave rows";
  for (const auto &[object, message] : rows) check(object, message);
}

// A bad value among a new object's arguments: one line, and the object is made with what it would
// have without it.
TEST_F(BadValues, ABadCreationArgumentPostsOneErrorAndIsLeftOut) {
  std::vector<std::pair<int, std::string>> rows;
  for (const auto &[object, message] : generatedRows())
    if (message.find(' ') != std::string::npos && message.rfind("view ", 0) != 0) {
      t_class *c = object_class(objects_[object]);
      const std::string name = message.substr(0, message.find(' '));
      if (class_attr_get(c, gensym(name.c_str()))) rows.push_back({object, message});
    }
  rows.push_back({kSynth, ""});  // "rixa.concat~ 0" below
  for (const auto &[object, message] : rows) {
    const std::string arguments =
        message.empty() ? "0 bad mk" : std::string(kArgumentsOf[object]) + " @" + message;
    t_object *plain = make("box", kClassOf[object], message.empty() ? "1 bad mk" : kArgumentsOf[object]);
    hosttest::runMainQueue();
    hosttest::takeConsole();
    const std::string expected = plain ? attributes(plain) : "";
    if (plain) object_free(plain);
    hosttest::runMainQueue();
    hosttest::takeConsole();
    t_object *x = make("box", kClassOf[object], arguments);
    hosttest::runMainQueue();
    std::vector<hosttest::ConsoleLine> lines = hosttest::takeConsole();
    std::string said;
    for (const hosttest::ConsoleLine &line : lines) said += "\n  " + hosttest::consoleText(line);
    EXPECT_EQ(errors(lines), 1) << kClassOf[object] << " " << arguments << " posted:" << said;
    ASSERT_NE(x, nullptr) << kClassOf[object] << " " << arguments
                          << ": a bad argument never fails the object";
    const std::string made = attributes(x);
    EXPECT_TRUE(made == expected) << kClassOf[object] << " " << arguments
                                  << " took it:" << changedLines(expected, made);
    object_free(x);
    hosttest::runMainQueue();
    hosttest::takeConsole();
    hosttest::takeOutput();
  }
}

}  // namespace
