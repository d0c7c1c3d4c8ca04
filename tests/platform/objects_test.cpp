// Classes, objects, message dispatch with its conversions, inlets, outlets and the feedback guard.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "atom_text.h"
#include "example_counter.h"
#include "host/host.h"
#include "host/testing.h"

namespace {

std::vector<std::string> calls;  // what the probe methods saw, in order

// The t_object has to be the first member: the host allocates the whole struct and treats its
// address as that of a t_object.
struct t_probe {
  t_object ob;
  // Filled in by newProbe after the allocation; probe_bang needs it.
  void *out;
};

void probe_int(t_probe *x, t_atom_long n) { calls.push_back("int " + std::to_string(n)); }
// std::to_string prints six decimals, which is why 2.5 is expected as "float 2.500000".
void probe_float(t_probe *x, double f) { calls.push_back("float " + std::to_string(f)); }
void probe_list(t_probe *x, t_symbol *s, long ac, t_atom *av) {
  calls.push_back("list " + atomsText(ac, av));
}
// s is the selector that found no method of its own. The blank is added only when arguments
// follow, so a bare message leaves no trailing space.
void probe_anything(t_probe *x, t_symbol *s, long ac, t_atom *av) {
  calls.push_back("anything " + std::string(s->s_name) + (ac ? " " + atomsText(ac, av) : ""));
}
// The dispatcher converts the atoms before the call: "2.9 3 sym" arrives as 2, 3.0 and the symbol,
// and is logged as "set 2 3.000000 sym".
void probe_set(t_probe *x, t_atom_long a, double b, t_symbol *c) {
  calls.push_back("set " + std::to_string(a) + " " + std::to_string(b) + " " + c->s_name);
}
// The quotes make a defaulted empty symbol visible, as in "opt 0 ''".
void probe_opt(t_probe *x, t_atom_long a, t_symbol *s) {
  calls.push_back("opt " + std::to_string(a) + " '" + s->s_name + "'");
}
// The answer travels in rv, while the return value is only the error code: three arguments give
// 30.
t_max_err probe_ask(t_probe *x, t_symbol *s, long ac, t_atom *av, t_atom *rv) {
  atom_setlong(rv, ac * 10);
  return MAX_ERR_NONE;
}
// The message carries no inlet number, so the method asks the host which inlet is being served;
// "poke" sent to inlet 1 logs "inlet 1 poke".
void probe_inlet(t_probe *x, t_symbol *s, long ac, t_atom *av) {
  calls.push_back("inlet " + std::to_string(proxy_getinlet(&x->ob)) + " " + s->s_name);
}
// Reached through the inlet made by intin(p, 1), which turns an int into the message "in1".
void probe_in1(t_probe *x, t_atom_long n) { calls.push_back("in1 " + std::to_string(n)); }
// Wired to its own inlet, this one call is a full loop: the outlet's bang runs the same method
// again, one level deeper.
void probe_bang(t_probe *x) { outlet_bang(x->out); }

// A probe class with the given standard methods; each test class gets its own name.
t_class *probeClass(const char *name, bool withInt, bool withFloat, bool withList, bool withAnything) {
  // A name can be registered once per namespace, so a class from an earlier test is reused as it
  // stands. The flags are then ignored, which means that every use of a name has to pass the same
  // ones.
  t_class *existing = class_findbyname(CLASS_NOBOX, gensym(name));
  if (existing) return existing;
  t_class *c = class_new(name, nullptr, nullptr, sizeof(t_probe), nullptr, 0, 0);
  // The types after the selector tell the dispatcher what to convert to, and the 0 ends the list.
  // The A_GIMME methods get the atoms unconverted, with the selector and a count.
  if (withInt) class_addmethod(c, (method)probe_int, "int", A_LONG, 0);
  if (withFloat) class_addmethod(c, (method)probe_float, "float", A_FLOAT, 0);
  if (withList) class_addmethod(c, (method)probe_list, "list", A_GIMME, 0);
  if (withAnything) class_addmethod(c, (method)probe_anything, "anything", A_GIMME, 0);
  class_addmethod(c, (method)probe_set, "set", A_LONG, A_FLOAT, A_SYM, 0);
  class_addmethod(c, (method)probe_opt, "opt", A_DEFLONG, A_DEFSYM, 0);
  class_addmethod(c, (method)probe_ask, "ask", A_GIMMEBACK, 0);
  class_addmethod(c, (method)probe_inlet, "poke", A_GIMME, 0);
  class_addmethod(c, (method)probe_in1, "in1", A_LONG, 0);
  class_addmethod(c, (method)probe_bang, "bang", 0);
  EXPECT_EQ(class_register(CLASS_NOBOX, c), MAX_ERR_NONE);
  return c;
}

// The class has no constructor of its own, so the object is allocated directly and its outlet is
// made by hand. The caller frees it with object_free.
t_probe *newProbe(t_class *c) {
  auto *x = static_cast<t_probe *>(object_alloc(c));
  x->out = outlet_new(x, nullptr);
  return x;
}

std::vector<t_atom> parse(const char *s) {
  long ac = 0;
  // Starting from a null pointer and a zero count asks atom_setparse to allocate the array. It is
  // copied into the vector and freed at once, so callers have nothing to release; an empty string
  // gives an empty vector.
  t_atom *av = nullptr;
  atom_setparse(&ac, &av, s);
  std::vector<t_atom> v(av, av + ac);
  sysmem_freeptr(av);
  return v;
}

}  // namespace

TEST(Dispatch, ConversionsAndFallbacks) {
  struct Case {
    const char *cls;  // i: int only, f: float only, l: list only, a: anything only, full: all four
    // args is message text for parse(), and expected is the single line that the chosen probe
    // method logs.
    const char *selector, *args, *expected;
  } cases[] = {
      {"full", "int", "3", "int 3"},
      {"full", "float", "2.5", "float 2.500000"},
      {"i", "float", "2.75", "int 2"},          // a float reaches an int method truncated
      {"f", "int", "4", "float 4.000000"},      // an int reaches a float method
      {"l", "int", "5", "list 5"},              // no number method: the list method
      {"i", "list", "7", "int 7"},              // without a list method, a one-number list is that number
      {"full", "list", "1 2.5 x", "list 1 2.5 x"},
      {"a", "foo", "1 bar", "anything foo 1 bar"},
      {"a", "list", "1 2", "anything list 1 2"},
      {"full", "set", "2.9 3 sym", "set 2 3.000000 sym"},
      {"full", "opt", "", "opt 0 ''"},          // defaulted arguments read 0 and ""
      {"full", "opt", "5", "opt 5 ''"},
  };
  for (const Case &c : cases) {
    std::string name = std::string("probe.") + c.cls;
    // "full" has to be compared as a whole word: its first letter is also the code for float only,
    // so the letter tests alone would give it no int, list or anything method.
    bool full = std::string(c.cls) == "full";
    t_class *cls = probeClass(name.c_str(), full || *c.cls == 'i', full || *c.cls == 'f', full || *c.cls == 'l',
                              full || *c.cls == 'a');
    t_probe *x = newProbe(cls);
    calls.clear();
    std::vector<t_atom> args = parse(c.args);
    EXPECT_EQ(object_method_typed(x, gensym(c.selector), long(args.size()), args.data(), nullptr), MAX_ERR_NONE)
        << c.selector << " " << c.args << " must be answered by class " << c.cls;
    // Stops the test here if nothing ran, since the next line reads calls[0].
    ASSERT_EQ(calls.size(), 1u) << "exactly one method runs for " << c.selector;
    EXPECT_EQ(calls[0], c.expected) << "conversion of '" << c.selector << " " << c.args << "' on " << c.cls;
    object_free(x);
  }
  hosttest::takeConsole();
}

TEST(Dispatch, RefusedMessagesAreReportedAndNotCalled) {
  struct Case {
    const char *selector, *args, *consoleText;
  } cases[] = {
      {"zap", "", "doesn't understand 'zap'"},
      {"set", "1 2", "missing argument 3 for message 'set'"},
      {"set", "x 2 y", "bad argument 1 for message 'set'"},
      {"set", "1 2 3", "bad argument 3 for message 'set'"},
  };
  // This class has an int method but no "anything", so "zap" has nothing to fall back on. The
  // three "set" cases fail on argument count, on a symbol where a number belongs and on a number
  // where a symbol belongs; positions count from 1.
  t_probe *x = newProbe(probeClass("probe.i", true, false, false, false));
  for (const Case &c : cases) {
    calls.clear();
    // Emptied before each case, so the count of one below covers this message alone.
    hosttest::takeConsole();
    std::vector<t_atom> args = parse(c.args);
    EXPECT_NE(object_method_typed(x, gensym(c.selector), long(args.size()), args.data(), nullptr), MAX_ERR_NONE)
        << "a refused message reports failure";
    EXPECT_TRUE(calls.empty()) << "a method with bad arguments must not run";
    auto lines = hosttest::takeConsole();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].kind, hosttest::ConsoleKind::Error);
    EXPECT_EQ(lines[0].source, "probe.i") << "errors name the object's class";
    EXPECT_EQ(lines[0].text, c.consoleText);
  }
  object_free(x);
}

TEST(Dispatch, GimmebackReturnsAndGetmethodFinds) {
  t_probe *x = newProbe(probeClass("probe.full", true, true, true, true));
  std::vector<t_atom> args = parse("a b c");
  t_atom rv;
  // Starts at a value the method cannot produce, so an untouched return atom would not pass for an
  // answer.
  atom_setlong(&rv, -1);
  ASSERT_EQ(object_method_typed(x, gensym("ask"), 3, args.data(), &rv), MAX_ERR_NONE);
  EXPECT_EQ(atom_getlong(&rv), 30) << "the return atom carries the method's answer";
  EXPECT_EQ(object_getmethod(x, gensym("set")), (method)probe_set);
  EXPECT_EQ(object_getmethod(x, gensym("nothing")), nullptr);
  object_free(x);
}

TEST(Objects, ValidityClassLookupAndCreationByName) {
  example_counter_setup();
  t_class *c = class_findbyname(CLASS_BOX, gensym("example.counter"));
  ASSERT_NE(c, nullptr) << "a registered class is found by name";
  EXPECT_EQ(class_findbyname(CLASS_NOBOX, gensym("example.counter")), nullptr) << "namespaces are separate";
  t_atom args[1];
  atom_setlong(args, 5);
  void *x = object_new_typed(CLASS_BOX, gensym("example.counter"), 1, args);
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(static_cast<t_object *>(x)->o_magic, OB_MAGIC) << "live objects carry the magic";
  EXPECT_TRUE(object_isvalid(x));
  EXPECT_TRUE(object_classname_compare(x, gensym("example.counter")));
  EXPECT_FALSE(object_classname_compare(x, gensym("other")));
  // The address of a plain int: the check must answer false without assuming that an object header
  // is there.
  int local = 0;
  EXPECT_FALSE(object_isvalid(&local)) << "a pointer that is no object is not valid";
  EXPECT_EQ(object_classname(&local), nullptr);
  object_free(x);
  EXPECT_FALSE(object_isvalid(x)) << "a freed object is no longer valid";

  hosttest::takeConsole();
  EXPECT_EQ(object_new_typed(CLASS_BOX, gensym("no.such.class"), 0, nullptr), nullptr);
  auto lines = hosttest::takeConsole();
  // Guards the read of lines[0] below.
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0].text, "no such object 'no.such.class'");

  t_class *dup = class_new("example.counter", nullptr, nullptr, sizeof(t_object), nullptr, 0, 0);
  EXPECT_NE(class_register(CLASS_BOX, dup), MAX_ERR_NONE) << "a class name is registered once per namespace";
  // A refused registration leaves the class with its creator, so it is freed here.
  EXPECT_EQ(class_free(dup), MAX_ERR_NONE);
  hosttest::takeConsole();
}

TEST(Outlets, OrderCaptureConnectionsAndInlets) {
  example_counter_setup();
  t_atom arg;
  atom_setsym(&arg, gensym("@wrap"));
  // Together the two atoms spell "@wrap 2", an attribute given at creation. The second one is used
  // again below as the plain number 2.
  t_atom args[2] = {arg, {}};
  atom_setlong(&args[1], 2);
  auto *a = static_cast<t_object *>(object_new_typed(CLASS_BOX, gensym("example.counter"), 2, args));
  ASSERT_EQ(object_getnumoutlets(a), 2);
  hosttest::takeOutput();
  // With a wrap of 2 the first bang sends 0. The second sends the wrap bang from outlet 1 and then
  // 1 from outlet 0, so there are three outputs in all.
  object_method_typed(a, gensym("bang"), 0, nullptr, nullptr);
  object_method_typed(a, gensym("bang"), 0, nullptr, nullptr);
  auto out = hosttest::takeOutput();
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(out[0].outlet, 0);
  EXPECT_EQ(out[0].text, "int 0");
  EXPECT_EQ(out[1].outlet, 1) << "the first outlet made is the rightmost";
  EXPECT_EQ(out[1].text, "bang") << "the wrap notice leaves before the count";
  EXPECT_EQ(out[2].text, "int 1");

  t_probe *p = newProbe(probeClass("probe.full", true, true, true, true));
  // The probe starts with its left inlet 0; this adds inlet 1 as a proxy and the next line adds
  // inlet 2. The 1 given to intin picks the "in1" method and is not the inlet's position.
  inlet_new(p, nullptr);
  intin(p, 1);  // inlet 2, answered by "in1"
  ASSERT_EQ(object_getnuminlets(p), 3);
  ASSERT_EQ(object_connect(a, 0, &p->ob, 0), MAX_ERR_NONE);
  EXPECT_NE(object_connect(a, 0, &p->ob, 0), MAX_ERR_NONE) << "the same connection is made once";
  EXPECT_NE(object_connect(a, 0, &p->ob, 3), MAX_ERR_NONE) << "no inlet 3";
  calls.clear();
  // Sends 2 to the counter, which passes it on through the cable. Nothing is connected to outlet
  // 1, so its wrap bang still lands in the captured output.
  object_method_typed(a, gensym("int"), 1, &args[1], nullptr);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0], "int 2") << "a connected outlet reaches the inlet";
  EXPECT_TRUE(hosttest::takeOutput().size() == 1) << "only the unconnected wrap outlet is captured";

  calls.clear();
  inlet_typedmess(p, 1, gensym("poke"), 0, nullptr);
  inlet_typedmess(p, 2, gensym("int"), 1, &args[1]);
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0], "inlet 1 poke") << "a proxy inlet passes the message with its number";
  EXPECT_EQ(calls[1], "in1 2") << "an int inlet calls in<n>";

  // The receiver is freed while still connected. The next bang must not reach it, and its count is
  // captured again because outlet 0 has become free.
  object_free(p);
  object_method_typed(a, gensym("bang"), 0, nullptr, nullptr);
  EXPECT_EQ(hosttest::takeOutput().size(), 1u) << "freeing the receiver cut the connection";
  object_free(a);
}

TEST(Outlets, FeedbackFailsLoudly) {
  t_probe *x = newProbe(probeClass("probe.loop", false, false, false, false));
  // Connects the outlet to the object's own inlet, so a single bang recurses until the host's
  // depth limit stops it.
  ASSERT_EQ(object_connect(&x->ob, 0, &x->ob, 0), MAX_ERR_NONE);
  hosttest::takeConsole();
  object_method_typed(x, gensym("bang"), 0, nullptr, nullptr);
  auto lines = hosttest::takeConsole();
  ASSERT_EQ(lines.size(), 1u) << "the loop is cut once, at the depth limit";
  EXPECT_EQ(lines[0].kind, hosttest::ConsoleKind::Error);
  EXPECT_NE(lines[0].text.find("stack overflow"), std::string::npos) << lines[0].text;

  // Fanning out into the loop twice per level must stop the whole chain, not retry at every level.
  inlet_new(x, nullptr);
  // The second cable makes two branches at each level. If every level went on with its other
  // branch after the overflow, the number of calls would double per level and the reports would
  // multiply.
  ASSERT_EQ(object_connect(&x->ob, 0, &x->ob, 1), MAX_ERR_NONE);
  object_method_typed(x, gensym("bang"), 0, nullptr, nullptr);
  EXPECT_EQ(hosttest::takeConsole().size(), 1u) << "one overflow report for a fanned-out loop";
  // Both cables have to go: with either one left, the last bang would loop again and not reach the
  // captured output.
  ASSERT_EQ(object_disconnect(&x->ob, 0, &x->ob, 0), MAX_ERR_NONE);
  ASSERT_EQ(object_disconnect(&x->ob, 0, &x->ob, 1), MAX_ERR_NONE);
  hosttest::takeOutput();
  object_method_typed(x, gensym("bang"), 0, nullptr, nullptr);
  EXPECT_EQ(hosttest::takeOutput().size(), 1u) << "sending works again once the overflowed chain has unwound";
  object_free(x);
}

TEST(Modules, ALibraryWithoutEntryPointFailsEveryTime) {
  Dl_info info{};
  // Asks the loader which file holds gensym. That gives the path of a real library that can be
  // opened, so the failure comes from the missing entry point and not from a missing file.
  ASSERT_NE(dladdr(reinterpret_cast<void *>(&gensym), &info), 0);
  ASSERT_NE(info.dli_fname, nullptr);
  hosttest::takeConsole();
  EXPECT_NE(module_load(info.dli_fname), MAX_ERR_NONE) << "the host library has no entry point";
  EXPECT_NE(module_load(info.dli_fname), MAX_ERR_NONE) << "a failed load is not remembered as done";
  EXPECT_NE(module_load("/nonexistent/module.so"), MAX_ERR_NONE);
  // Three attempts, three lines: the second try of the same path must be reported like the first.
  EXPECT_EQ(hosttest::takeConsole().size(), 3u) << "each failure is reported";
}
